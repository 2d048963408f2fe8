/*
 * Runs the direct marketing export from end to end against a test database and local FTP and SFTP
 * servers, and compares what comes out byte for byte with expected texts. Each test builds a
 * Fixture, which loads the shop data and points the documents folder at a temporary one, and then
 * calls EksporterDmData. The client factory gives the program a LoopbackClient, which notes the
 * port asked for and redirects the upload to a local server. Results are read back from both
 * folders, the error log and the database. The servers live through the whole run, so init()
 * resets the shared state before each test.
 */
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "shared/ErrorLog.h"
#include "netservers.h"
#include "orders/DirektMarkedsforing.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/net/fileclient.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using platform::net::FileClient;
using platform::net::FileServer;
using platform::net::UploadOptions;

namespace {

// Literals and SQL in this source are UTF-8, so they are decoded explicitly before they reach the
// database.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The servers are started with this user and password, and the SQL in kShop stores the same pair
// in the settings row. Change them together, or the logins that should succeed are refused.
// failuresKeepTheDate also searches the error log for this password.
const QString user = QStringLiteral("verksted");
const QString password = QStringLiteral("Dm-Passord-77");

// Customer 600 refused marketing and has two vehicles; 610 bought CD33333 from 630 in the
// period and owns GH55555, which is excluded from mail-outs; 620 is marked for the export
// without orders; 501 is the cash customer; ZZ99999 is not in the vehicle register; the
// invoice 1990 is from before the period.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_navn = 'Berg Bil AS', in_orgnr = 'NO 987 654 321 MVA', in_kontant_ku_id = 501,
  in_dm_ftp_adr = '127.0.0.1', in_dm_ftp_bruker = 'verksted', in_dm_ftp_passord = 'Dm-Passord-77',
  in_dm_ftp_mappe = null, in_dm_ftp_intervall = 7, in_dm_ftp_sistedato = '2026-03-01 06:00',
  in_dm_format = 1;
insert into poststed (po_id, po_navn) values ('0150', 'Oslo'), ('5003', 'Bergen ')
  on conflict (po_id) do update set po_navn = excluded.po_navn;
insert into kundegruppe (kg_id, kg_navn) values (1, 'Privat') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_po_id, ku_adresse1, ku_adresse2, ku_telefon, ku_mobil,
  ku_epost, ku_orgnr, ku_kontaktperson, ku_kg_id, ku_eier_id, ku_stop_dm, ku_stop_pkk, ku_eksport_dm) values
  (600, 'Ola Nordmann', '0150', 'Storgata 1', '', null, '90000001', 'ola@example.no', null, null, 1, 600, 1, 0, 0),
  (610, 'Kari Hansen', '5003', 'Fjellveien 3', 'Postboks 7', '55001122', null, null, '912345678', E'Per\tHansen', null, 610, 0, 0, 0),
  (620, 'Eksport Eva', '0150', 'Veien 2', null, null, null, null, null, null, null, 620, 0, 1, 1),
  (630, E'Tidligere\nEier', '0150', 'Gata 9', null, null, null, null, null, null, null, 630, 0, 0, 0),
  (640, 'Uten Register', '0150', 'Gata 10', null, null, null, null, null, null, null, 640, 0, 0, 0),
  (501, 'Kontantkunde', '0150', null, null, null, null, null, null, null, null, 501, 0, 0, 0);
insert into ekskluderpkkregnr (epr_regnr) values ('GH55555');
insert into bilmerke (bm_navn, bm_typegodmerkeid) values ('Volkswagen', 10), ('Toyota', 20);
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn) values
  ('TG1', 10, 'Golf'), ('TG2', 20, 'Corolla');
insert into motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, mv_tg_id) values
  ('AB11111', ' WVW123 ', 20150312, 2015, 'TG1'), ('AB22222', 'JT456', 20180101, 2018, 'TG2'),
  ('CD33333', null, null, 2012, 'TG1'), ('EF44444', 'X1', 20100101, 2010, 'TG1'),
  ('GH55555', 'Y1', 20190101, 2019, 'TG2');
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler') on conflict do nothing;
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode, va_enhet, va_aktiv) values
  ('A1', 'Vinterdekk', 5, 0, 1, 'STK', 1), ('B2', 'Olje', 5, 0, 1, 'L', 1);
insert into ordre (or_id, or_ordrenummer, or_fra_av_ku_id, or_dato, or_status, or_ku_id, or_bileier_id,
  or_fakturanr, or_fakturadato, or_sum_inkl_mva, or_sum_oreavr, or_bilregnr, or_kmstand) values
  (1, 3001, 100, '2026-03-03 08:00', 4, 600, 600, 2001, '2026-03-03 10:00', 1249.60, 0.40, 'AB11111', 150000),
  (2, 3002, 100, '2026-03-04 09:00', 4, 600, 600, 2002, '2026-03-04 10:00', 375, 0, 'AB22222', 80000),
  (3, 3003, 100, '2026-03-02 09:00', 4, 630, 630, 2003, '2026-03-02 10:00', 125, 0, 'CD33333', 60000),
  (4, 3004, 100, '2026-03-05 09:00', 4, 610, 610, 2004, '2026-03-05 10:00', 125, 0, 'CD33333', 61000),
  (5, 3005, 100, '2026-03-05 09:00', 4, 501, 501, 2005, '2026-03-05 11:00', 125, 0, 'EF44444', 1000),
  (6, 3006, 100, '2026-03-06 09:00', 4, 610, 610, 2006, '2026-03-06 10:00', 125, 0, 'GH55555', 2000),
  (7, 3007, 100, '2026-03-06 09:00', 4, 640, 640, 2007, '2026-03-06 11:00', 125, 0, 'ZZ99999', 3000),
  (8, 2990, 100, '2026-02-20 09:00', 4, 600, 600, 1990, '2026-02-20 10:00', 125, 0, 'AB11111', 140000);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_linjenr) values
  (11, 1, 'A1', E'Vinterdekk\tNokian', 4, 4, 200, 10, 1),
  (21, 2, 'B2', 'Olje', 2, 2, 150, 0, 1),
  (31, 3, 'B2', 'Olje', 1, 1, 100, 0, 1),
  (41, 4, 'B2', 'Olje', 1, 1, 100, 0, 1),
  (51, 5, 'B2', 'Olje', 1, 1, 100, 0, 1),
  (61, 6, 'B2', 'Olje', 1, 1, 100, 0, 1),
  (71, 7, 'B2', 'Olje', 1, 1, 100, 0, 1),
  (81, 8, 'B2', 'Olje', 1, 1, 100, 0, 1);
)";

// In the customer file 600 gets Nei for Samtykke DM from ku_stop_dm = 1, and 620 gets Nei for
// Samtykke PKK from ku_stop_pkk = 1. A filled second address line wins, so 610 shows Postboks 7,
// while the empty one of 600 leaves Storgata 1. The tab inside the contact name of 610 becomes a
// space, since it would otherwise start a new column, and the trailing blank of Bergen is dropped.
// Data rows close with a tab before the line break, the header does not.
const char *kKunde =
    "Kundenr\tVerkstedId\tNavn\tAdresse\tPostnr\tSted\tTelefon\tMobil\tE-post\tOrgnrFodselsdato\t"
    "Samtykke DM\tSamtykke PKK\tKontaktperson\tKundekategori\r\n"
    "600\t987654321\tOla Nordmann\tStorgata "
    "1\t0150\tOslo\t\t90000001\tola@example.no\t\tNei\tJa\t\t"
    "Privat\t\r\n"
    "610\t987654321\tKari Hansen\tPostboks 7\t5003\tBergen\t55001122\t\t\t912345678\tJa\tJa\t"
    "Per Hansen\t\t\r\n"
    "620\t987654321\tEksport Eva\tVeien 2\t0150\tOslo\t\t\t\t\tJa\tNei\t\t\t\r\n";

// One row per vehicle, with the reading of its latest order: CD33333 has 60000 km on order 3003
// and 61000 km on order 3004, and the row shows 61000, the date 05.03.2026 and customer 610.
// Chassis numbers lose the blanks around them, 20150312 is written as 12.03.2015, and a missing
// registration date gives an empty column. GH55555 is absent here although its order is in the
// order file.
const char *kBil =
    "VerkstedId\tRegnr\tChassisnr\tMerke\tModell\tÅrsmodell\tBrukerKundenr\tEierKundeNr\tReg1gang\t"
    "NestePkk\tKmStand\tDatoKmStand\r\n"
    "987654321\tAB11111\tWVW123\tVolkswagen\tGolf\t2015\t600\t600\t12.03.2015\t\t150000\t03.03."
    "2026\r\n"
    "987654321\tAB22222\tJT456\tToyota\tCorolla\t2018\t600\t600\t01.01.2018\t\t80000\t04.03."
    "2026\r\n"
    "987654321\tCD33333\t\tVolkswagen\tGolf\t2012\t610\t610\t\t\t61000\t05.03.2026\r\n";

// The total is the order sum plus the rounding, so 3001 shows 1249.60 + 0.40 = 1250. Orders 3005
// (cash customer), 3007 (vehicle not in the register) and 2990 (invoiced before the period) must
// not appear, while 3003 stays with its buyer 630, who has no row in the customer file. The
// organisation number is cut down to its nine digits, here and in the file names.
const char *kOrdre =
    "VerkstedId\tVerksted\tOrdrenummer\tOrdredato\tFakturadato\tFakturanr\tKundeNr\tRegnr\tChassis"
    "\t"
    "SumOrdretotal\r\n"
    "987654321\tBerg Bil AS\t3001\t03.03.2026\t03.03.2026\t2001\t600\tAB11111\tWVW123\t1250\t\r\n"
    "987654321\tBerg Bil AS\t3002\t04.03.2026\t04.03.2026\t2002\t600\tAB22222\tJT456\t375\t\r\n"
    "987654321\tBerg Bil AS\t3003\t02.03.2026\t02.03.2026\t2003\t630\tCD33333\t\t125\t\r\n"
    "987654321\tBerg Bil AS\t3004\t05.03.2026\t05.03.2026\t2004\t610\tCD33333\t\t125\t\r\n"
    "987654321\tBerg Bil AS\t3006\t06.03.2026\t06.03.2026\t2006\t610\tGH55555\tY1\t125\t\r\n";

// Carries the lines of the same five orders as kOrdre, so a change in which orders are chosen has
// to be made in both texts. Quantities, prices and discounts have two decimals and a decimal
// comma, and the tab inside the article text of order 3001 becomes a space.
const char *kOrdrelinje =
    "VerkstedId\tVerksted\tOrdrenummer\tVareKode\tVarebeskrivelse\tAntall\r\n"
    "987654321\tBerg Bil AS\t3001\tA1\tVinterdekk Nokian\t4,00\t200,00\t10,00\t\r\n"
    "987654321\tBerg Bil AS\t3002\tB2\tOlje\t2,00\t150,00\t0,00\t\r\n"
    "987654321\tBerg Bil AS\t3003\tB2\tOlje\t1,00\t100,00\t0,00\t\r\n"
    "987654321\tBerg Bil AS\t3004\tB2\tOlje\t1,00\t100,00\t0,00\t\r\n"
    "987654321\tBerg Bil AS\t3006\tB2\tOlje\t1,00\t100,00\t0,00\t\r\n";

// Partners 0, 2 and 3: every customer and vehicle with orders, without the cash customer
// and without 600, who refused marketing.
const char *kDirektMedia =
    "VerkstedId\tVerkstedNavn\tKundeId\tFornavn\tEtterNavn\tAdresse\tPostnummer\tPoststed\tTelefon"
    "\t"
    "Mobil\tEPost\tBilId\tBilmerke\tBilmodell\tAarsmodell\tRegnr\tSistInne\r\n"
    "987654321\tBerg Bil AS\t610\t\tKari Hansen\tPostboks 7\t5003\tBergen \t55001122\t\t\t\t"
    "Volkswagen\tGolf\t2012\tCD33333\t2026-03-05 09:00:00\r\n"
    "987654321\tBerg Bil AS\t610\t\tKari Hansen\tPostboks 7\t5003\tBergen \t55001122\t\t\t\t"
    "Toyota\tCorolla\t2019\tGH55555\t2026-03-06 09:00:00\r\n"
    "987654321\tBerg Bil AS\t630\t\tTidligere Eier\tGata 9\t0150\tOslo\t\t\t\t\t"
    "Volkswagen\tGolf\t2012\tCD33333\t2026-03-02 09:00:00\r\n";

// The expected texts are kept as UTF-8 in the source, but the export writes one byte per
// character: the Å in Årsmodell is two bytes in UTF-8 and one in windows-1252. Comparing without
// this step would fail on every header or text with a Norwegian letter.
QByteArray cp1252(const char *utf8)
{
    QStringEncoder enc("windows-1252");
    return enc.encode(QString::fromUtf8(utf8));
}

// Builds a local time from exactly this pattern. A text in another form gives an invalid
// QDateTime, so the seconds must be written out even when they are zero.
QDateTime at(const char *s)
{
    return QDateTime::fromString(QString::fromLatin1(s), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// A file that cannot be opened gives a marker text instead of an empty array, so an absent file
// and an empty one compare differently. The tests rely on both: an error log equal to the marker
// means nothing was logged, and the vehicle file of an empty period must exist with no bytes in
// it.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The partners' servers listen on ports of their own: the port the program chose is
// recorded and replaced; the program's client is used unchanged otherwise.
class LoopbackClient : public FileClient
{
public:
    // The list of ports is borrowed from the test object and must outlive every client that the
    // factory makes.
    LoopbackClient(quint16 ftp, quint16 sftp, QList<int> *ports)
        : m_ftp(ftp), m_sftp(sftp), m_ports(ports)
    {}
    void upload(const FileServer &server, const QString &localFile,
                const UploadOptions &options) override
    {
        // Works on a copy, because the server record comes in as const and belongs to the caller.
        FileServer s = server;
        const bool sftp = s.protocol == FileServer::Protocol::Sftp;
        // The entry is made before the transfer, so an upload that fails afterwards still counts
        // as an attempt. Only SFTP notes the port from the record; for FTP the fixed 21 says which
        // protocol was chosen.
        m_ports->append(sftp ? s.port : 21);
        s.port = sftp ? m_sftp : m_ftp;
        // Puts an upper limit on waiting, whatever timeout the program put in the record.
        s.timeoutSeconds = 20;
        FileClient::upload(s, localFile, options);
    }

private:
    quint16 m_ftp, m_sftp;
    QList<int> *m_ports;
};

} // namespace

// The members live for the whole run while a Fixture lives for one test or one data row. Members
// are destroyed in reverse order, so the servers go before the environment.
class tst_DmEksport : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    testsupport::FtpTestServer ftp;
    testsupport::SftpTestServer sftp;
    // Its login and folder are never used. It is started with another third argument than sftp and
    // lends its public key to the changed host key case.
    testsupport::SftpTestServer otherKey;
    QList<int> ports; // the ports the program asked for, per upload

    // A fresh shop for each test: database, modules, scripted prompt and a documents folder that
    // is deleted with the object. The SQL in extra runs after the base data in the same script, so
    // it can overwrite any setting there.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        testsupport::FriskProgramtilstand friskTilstand;
        QTemporaryDir dok;
        explicit Fixture(const QString &extra = QString())
        {
            // The path ends with a slash, the same form as in the other tests that set it. It
            // points at the temporary folder before the modules are opened.
            Installasjon().DokPath = dok.path() + QLatin1Char('/');
            openMain(T(kShop) + extra);
            // Reads the settings once the script has filled the row. A test that updates innstill
            // later has to call this again, as onePartnerFile does.
            dm->LesInnstill();
        }
        // Closing here, in the destructor body, happens while the members still exist, so the
        // modules are shut down before the prompt and the temporary folder disappear.
        ~Fixture()
        {
            close();
        }
        // Asks the database instead of the module, so a date that was changed only in memory would
        // not pass. Without a settings row the result is an invalid date, which equals none of the
        // expected ones.
        QDateTime stamp()
        {
            QSqlQuery q =
                dm->dbMain->exec(QStringLiteral("select in_dm_ftp_sistedato from innstill"));
            return q.next() ? q.value(0).toDateTime() : QDateTime();
        }
        QByteArray file(const QString &name) const { return readAll(dok.filePath(name)); }
        // Lists every file at the top level, not just the expected names, so a surplus file makes
        // a comparison fail.
        QStringList written() const { return QDir(dok.path()).entryList(QDir::Files, QDir::Name); }
    };

    // Gives paths relative to root, with the files of a folder before those of its subfolders. For
    // inn/dm/x.txt the call for inn returns dm/x.txt, and the caller puts inn/ in front. Empty
    // folders leave no trace, so the folders that clearServers() creates do not disturb a
    // comparison with an empty list.
    static QStringList filesUnder(const QString &root)
    {
        QStringList out;
        QDir d(root);
        for (const QString &f : d.entryList(QDir::Files, QDir::Name))
            out << f;
        for (const QString &sub : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            for (const QString &f : filesUnder(root + QLatin1Char('/') + sub))
                out << sub + QLatin1Char('/') + f;
        return out;
    }
    // Removes whole trees, since uploads also land in subfolders, and then puts back the roots
    // that the running servers use and the target folders dm, ut and inn/dm that the tests name.
    void clearServers()
    {
        for (const QString &root : {ftp.folder(), sftp.folder()}) {
            QDir(root).removeRecursively();
            QDir().mkpath(root);
        }
        QDir(ftp.folder()).mkpath(QStringLiteral("dm"));
        QDir(sftp.folder()).mkpath(QStringLiteral("ut"));
        QDir(sftp.folder()).mkpath(QStringLiteral("inn/dm"));
    }
    QByteArray errorLog() const { return readAll(ErrorLog::fileName()); }
    // The SFTP server's events of a kind so far ("LOGIN ", "WRITE ").
    int sftpEvents(const char *kind)
    {
        int n = 0;
        for (const QString &line : sftp.output())
            n += line.startsWith(QLatin1String(kind)) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    // The order matters: the locale is set before the environment is made, and the servers must be
    // running before their ports can be read and handed to the factory.
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        QVERIFY2(ftp.start(user, password), qPrintable(ftp.error()));
        QVERIFY2(sftp.start(user, password), qPrintable(sftp.error()));
        QVERIFY2(otherKey.start(user, password, 1), qPrintable(otherKey.error()));
        // The ports are copied into the factory, but the list is reached through a pointer to the
        // member, so each upload in any test adds to the same list until init() empties it.
        const quint16 f = ftp.port(), s = sftp.port();
        QList<int> *p = &ports;
        DirektMarkedsforing::clientFactory = [f, s, p] {
            return std::make_unique<LoopbackClient>(f, s, p);
        };
    }
    // The factory is static and holds a pointer into this object, so it has to be taken away
    // before the object is gone. The empty function removes the fixed clock as well.
    void cleanupTestCase()
    {
        DirektMarkedsforing::clientFactory = nullptr;
        platform::ShopClock::setInstantSource({});
    }
    void init()
    {
        clearServers();
        ports.clear();
        // The log has to be absent at the start, since the tests take a missing file as proof that
        // no error was written.
        QFile::remove(ErrorLog::fileName());
        QFile kh(platform::net::KnownHosts::defaultFile());
        // Written anew each time, because the changed host key case leaves the wrong key behind
        // and later SFTP uploads would then be refused.
        QVERIFY(kh.open(QIODevice::WriteOnly | QIODevice::Truncate));
        kh.write(sftp.knownHostsLine());
        kh.close();
        // Exactly seven days after the last export in kShop, 2026-03-01 06:00, with an interval of
        // 7. The export is therefore just due, and the file names carry 20260308.
        platform::ShopClock::setInstantSource([] { return at("2026-03-08 06:00:00"); });
    }

    // Partner 1 by FTP: four golden files in the folder asked for, the date moved on.
    void partnerOneSendsFourFilesByFtp()
    {
        Fixture fx(QStringLiteral("update innstill set in_dm_ftp_mappe = 'dm';"));
        EksporterDmData();
        // Checked first, so that a failed export shows its own error text instead of a missing
        // file further down.
        QCOMPARE(errorLog(), QByteArray("<missing>"));
        const QStringList names = {QStringLiteral("987654321_Kunde_20260308.txt"),
                                   QStringLiteral("987654321_Bil_20260308.txt"),
                                   QStringLiteral("987654321_Ordre_20260308.txt"),
                                   QStringLiteral("987654321_Ordrelinje_20260308.txt")};
        // Runs parallel to names: the loop pairs the two lists by index, so the order must be the
        // same in both.
        const QList<const char *> golden = {kKunde, kBil, kOrdre, kOrdrelinje};
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(fx.file(names[i]), cp1252(golden[i]));
            QCOMPARE(readAll(ftp.folder() + QStringLiteral("/dm/") + names[i]), cp1252(golden[i]));
        }
        // Four entries mean one upload per file, none repeated and none by SFTP.
        QCOMPARE(ports, (QList<int>{21, 21, 21, 21}));
        QCOMPARE(fx.stamp(), at("2026-03-08 06:00:00"));
    }

    // Partner 1 with "SFTP" in the address: port 2222, "/" + folder, replacing files.
    void partnerOneBySftp()
    {
        Fixture fx(QStringLiteral("update innstill set in_dm_ftp_adr = 'sftp://127.0.0.1', "
                                  "in_dm_ftp_mappe = 'ut';"));
        // An older file with a name from today's set lies on the server before the export. It must
        // be replaced without an error, unlike for partner 0, where an existing file makes the
        // sending fail.
        QFile old(sftp.folder() + QStringLiteral("/ut/987654321_Bil_20260308.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("gammel");
        old.close();
        EksporterDmData();
        QCOMPARE(errorLog(), QByteArray("<missing>"));
        QCOMPARE(ports, (QList<int>{2222, 2222, 2222, 2222}));
        // The listing is sorted by name, not in the order of sending, and covers the whole server,
        // so a file outside ut would show up here.
        QCOMPARE(filesUnder(sftp.folder()),
                 (QStringList{QStringLiteral("ut/987654321_Bil_20260308.txt"),
                              QStringLiteral("ut/987654321_Kunde_20260308.txt"),
                              QStringLiteral("ut/987654321_Ordre_20260308.txt"),
                              QStringLiteral("ut/987654321_Ordrelinje_20260308.txt")}));
        QCOMPARE(readAll(sftp.folder() + QStringLiteral("/ut/987654321_Bil_20260308.txt")),
                 cp1252(kBil));
        QCOMPARE(fx.stamp(), at("2026-03-08 06:00:00"));
    }

    // Partners 0, 2 and 3 get the one golden file; partner 0 always by SFTP on port 22 into
    // the folder (a backslash in it is a folder separator), partner 2 by FTP, partner 3 by
    // SFTP when its address says so.
    void onePartnerFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("useSftp");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("landsIn");
        QTest::newRow("partner 0") << 0 << QStringLiteral("127.0.0.1") << QStringLiteral("inn\\dm")
                                   << true << 22 << QStringLiteral("inn/dm/");
        QTest::newRow("partner 2") << 2 << QStringLiteral("127.0.0.1") << QStringLiteral("dm")
                                   << false << 21 << QStringLiteral("dm/");
        QTest::newRow("partner 3 sftp")
            << 3 << QStringLiteral("SFTP://127.0.0.1") << QString() << true << 22 << QString();
    }
    // The fixture starts with partner 1, and the row's values are then bound into the settings.
    // Bound values let the backslash in the folder reach the database unchanged.
    void onePartnerFile()
    {
        QFETCH(int, format);
        QFETCH(QString, address);
        QFETCH(QString, folder);
        QFETCH(bool, useSftp);
        QFETCH(int, port);
        QFETCH(QString, landsIn);
        Fixture fx;
        fx.dm->dbMain->exec(
            QStringLiteral("update innstill set in_dm_format = :f, in_dm_ftp_adr = :a, "
                           "in_dm_ftp_mappe = :m"),
            {{QStringLiteral("f"), format},
             {QStringLiteral("a"), address},
             {QStringLiteral("m"), folder}});
        // Without this the module would keep the settings that the fixture read for partner 1.
        fx.dm->LesInnstill();
        EksporterDmData();
        QCOMPARE(errorLog(), QByteArray("<missing>"));
        const QString name = QStringLiteral("987654321_20260308.txt");
        // Exactly one file, named without a kind, shows that the four files of partner 1 were not
        // written too.
        QCOMPARE(fx.written(), QStringList{name});
        QCOMPARE(fx.file(name), cp1252(kDirektMedia));
        QCOMPARE(ports, QList<int>{port});
        const QString root = useSftp ? sftp.folder() : ftp.folder();
        QCOMPARE(filesUnder(root), QStringList{landsIn + name});
        QCOMPARE(readAll(root + QLatin1Char('/') + landsIn + name), cp1252(kDirektMedia));
        QCOMPARE(fx.stamp(), at("2026-03-08 06:00:00"));
    }

    // Seven days after the last export it runs; six days after, nothing is written.
    void theIntervalDecides_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("exports");
        QTest::newRow("six days") << QStringLiteral("2026-03-07 06:00:00") << false;
        QTest::newRow("seven days less a second") << QStringLiteral("2026-03-08 05:59:59") << false;
        QTest::newRow("seven days") << QStringLiteral("2026-03-08 06:00:00") << true;
    }
    void theIntervalDecides()
    {
        QFETCH(QString, now);
        QFETCH(bool, exports);
        const QDateTime t = at(qPrintable(now));
        // Replaces the clock that init() set, and has to come before the export is called.
        platform::ShopClock::setInstantSource([t] { return t; });
        Fixture fx;
        EksporterDmData();
        QCOMPARE(!fx.written().isEmpty(), exports);
        QCOMPARE(!filesUnder(ftp.folder()).isEmpty(), exports);
        // The stamp becomes the moment of the export itself, not the old date plus seven days.
        // When nothing is exported it stays as kShop set it.
        QCOMPARE(fx.stamp(), exports ? t : at("2026-03-01 06:00:00"));
    }

    // Failures keep the date and the written files, and leave one line in the error log
    // without the password: a file partner 0 has already, a refused login, a changed host
    // key (nothing is sent then), a period without invoices (nothing to send, no line).
    void failuresKeepTheDate_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("kind");
        QTest::newRow("partner 0, file on the server")
            << QStringLiteral("update innstill set in_dm_format = 0;") << QStringLiteral("exists");
        QTest::newRow("refused login")
            << QStringLiteral("update innstill set in_dm_ftp_passord = 'feil';")
            << QStringLiteral("login");
        QTest::newRow("changed host key")
            << QStringLiteral("update innstill set in_dm_format = 0;") << QStringLiteral("hostkey");
        // The last invoice in kShop is from 2026-03-06 11:00, one hour before this date, so the
        // period that starts here is empty.
        QTest::newRow("partner 1, no invoices in the period")
            << QStringLiteral("update innstill set in_dm_ftp_sistedato = '2026-03-06 12:00';")
            << QStringLiteral("empty");
    }
    void failuresKeepTheDate()
    {
        QFETCH(QString, sql);
        QFETCH(QString, kind);
        Fixture fx(sql);
        // Read from the database instead of written as a constant, since the rows start from
        // different dates.
        const QDateTime before = fx.stamp();
        const int loginsBefore = sftpEvents("LOGIN ");
        const int writesBefore = sftpEvents("WRITE ");
        if (kind == QLatin1String("exists")) {
            // No folder is set in this row, so the file lies in the server's root under the name
            // that the export will use.
            QFile f(sftp.folder() + QStringLiteral("/987654321_20260308.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("partnerens");
            f.close();
        }
        if (kind == QLatin1String("hostkey")) {
            QFile kh(platform::net::KnownHosts::defaultFile());
            QVERIFY(kh.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The entry names the port that LoopbackClient really connects to, not the 22 that the
            // program asks for. The brackets are the known hosts form for a host with a port of
            // its own.
            kh.write("[127.0.0.1]:" + QByteArray::number(sftp.port()) + ' ' + otherKey.publicKey() +
                     '\n');
            kh.close();
        }
        if (kind == QLatin1String("empty"))
            platform::ShopClock::setInstantSource([] { return at("2026-03-13 12:00:00"); });
        EksporterDmData();
        QCOMPARE(fx.stamp(), before);
        // The files are made before the sending is tried and stay behind in every one of these
        // cases.
        QVERIFY(!fx.written().isEmpty());
        const QByteArray log = errorLog();
        QVERIFY2(!log.contains(password.toUtf8()), log.constData());
        if (kind == QLatin1String("empty")) {
            QCOMPARE(log, QByteArray("<missing>"));
            // No port was noted, so not even an attempt at an upload was made.
            QCOMPARE(ports, QList<int>());
            // Without vehicles the file has no header either. It still exists, since a missing one
            // would give the marker text.
            QCOMPARE(fx.file(QStringLiteral("987654321_Bil_20260313.txt")), QByteArray());
            // Customer 620 is marked for export through ku_eksport_dm and is listed without any
            // orders, so this file has content even in an empty period.
            QCOMPARE(
                fx.file(QStringLiteral("987654321_Kunde_20260313.txt")),
                cp1252(
                    "Kundenr\tVerkstedId\tNavn\tAdresse\tPostnr\tSted\tTelefon\tMobil\t"
                    "E-post\tOrgnrFodselsdato\tSamtykke DM\tSamtykke PKK\tKontaktperson\t"
                    "Kundekategori\r\n"
                    "620\t987654321\tEksport Eva\tVeien 2\t0150\tOslo\t\t\t\t\tJa\tNei\t\t\t\r\n"));
            QCOMPARE(filesUnder(ftp.folder()), QStringList{});
            return;
        }
        QCOMPARE(log.count('\n'), 1);
        // The second pattern stops just before the ø, so the check holds whichever encoding the
        // log is written in.
        QVERIFY2(log.contains(cp1252("Eksport av direktemarkedsføringsdata feilet")) ||
                     log.contains("Eksport av direktemarkedsf"),
                 log.constData());
        // The partner's own content must be left as it was, neither replaced nor cut short.
        if (kind == QLatin1String("exists"))
            QCOMPARE(readAll(sftp.folder() + QStringLiteral("/987654321_20260308.txt")),
                     QByteArray("partnerens"));
        if (kind == QLatin1String("hostkey")) {
            // Unchanged counts show that the key is checked before the login, so neither the
            // password nor a file goes to a server with the wrong key.
            QCOMPARE(sftpEvents("LOGIN "), loginsBefore);
            QCOMPARE(sftpEvents("WRITE "), writesBefore);
            QCOMPARE(filesUnder(sftp.folder()), QStringList());
        }
        if (kind == QLatin1String("login"))
            QCOMPARE(filesUnder(ftp.folder()), QStringList{});
    }
};

// Makes the main function that runs the slots. The class is declared in a source file, so the
// generated moc code has to be included after it.
QTEST_MAIN(tst_DmEksport)
#include "tst_dmeksport.moc"
