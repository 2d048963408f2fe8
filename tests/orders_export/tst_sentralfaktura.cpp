/*
 * Runs the sending of central invoices from end to end: due invoices are read from a test
 * database, written to a text file in the documents folder, uploaded to a local FTP server and
 * marked as sent. Each test builds a Fixture, sets the shop clock and starts the sending, either
 * directly or through the invoicing action. It then checks the messages shown, the files and the
 * time stamp, and in some tests the rows in sentralfaktura_sendt. Those rows decide what is still
 * unsent, while the stamp only holds back a new sending within a day. Later tests add a second
 * connection to show that no invoice is lost or sent twice.
 */
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "netservers.h"
#include "orders/OrdreContext.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreFakturaAksjoner.h"
#include "orders/Sentralfaktura.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/net/fileclient.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <atomic>
#include <ctime>
#include <thread>

using platform::net::FileClient;
using platform::net::FileServer;
using platform::net::UploadOptions;

namespace {

// Needed for texts with Norwegian letters: kShop holds names such as Flåten, which must be decoded
// as UTF-8 on their way to the database.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The FTP server accepts this pair, and kShop stores the same one in the settings. Both places
// must agree, or the sendings that should succeed are refused.
const QString ftpUser = QStringLiteral("sentral");
const QString ftpPassword = QStringLiteral("Sentral-Passord-9");

// The two messages tell the stages apart: this one comes when the upload fails, the next when the
// file cannot be made, which includes a failing query. The tests compare the whole text, so a
// changed wording in the program must be repeated here.
const char *kFeilSending = "Det oppstod en feil ved sending av sentralfaktura fil!";
const char *kFeilFil = "Det oppstod en feil oppretting av sentralfaktura fil!";

// Customer 900 receives the central invoices; 920 (no telephone, a ";" in the name) and
// 930 own the vehicles, 920 under the leasing company 910. Invoices 1001 (rounding 0.40)
// and 1002 are due; 1000 was sent before, 1003 is for the receiver's own vehicle and 1004
// went to another customer. (1000 is marked sent.)
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_navn = 'Berg Bil AS', in_orgnr = '987 654 321', in_kontant_ku_id = 501,
  in_sentralfaktura_ku_id = 900, in_sentralfaktura_ftp_adr = '127.0.0.1',
  in_sentralfaktura_ftp_bruker = 'sentral', in_sentralfaktura_ftp_passord = 'Sentral-Passord-9',
  in_sist_oppdatert = timestamp '2026-03-08 08:00:00';
insert into poststed (po_id, po_navn) values ('0150', 'Oslo'), ('5003', 'Bergen')
  on conflict (po_id) do update set po_navn = excluded.po_navn;
insert into kunde (ku_id, ku_navn, ku_po_id, ku_adresse1, ku_telefon, ku_mobil, ku_orgnr, ku_eier_id) values
  (900, 'Sentralmottak AS', '0150', 'Torget 1', '22000000', null, '999888777', 900),
  (910, 'Flåten Leasing AS', '5003', 'Postboks 5', null, null, '911222333', 910),
  (920, 'Per; Hansen', '0150', 'Storgata 1', null, '90011223', null, 910),
  (930, 'Oda Berg', '5003', 'Fjellveien 3', '22334455', '41122334', null, 930);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler') on conflict do nothing;
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode, va_enhet, va_aktiv) values
  ('A1', 'Vinterdekk', 5, 0, 1, 'STK', 1), ('ARB', 'Arbeid', 5, 0, 1, 'T', 1),
  ('B2', 'Olje', 5, 0, 1, 'L', 1);
insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id, or_bileier_id,
  or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, or_sum_oreavr, or_sum_mva,
  or_mvasats, or_mvaberegnes, or_bilregnr, or_kmstand, or_kunderef) values
  (1, 100, '2026-03-09 09:00', 4, 900, 920, 1001, '2026-03-09 10:00', '2026-03-23', 1249.60, 0.40, 249.92, 25, 1, 'AB12345', 120000, 'Ref 7'),
  (2, 100, '2026-03-09 13:00', 4, 900, 930, 1002, '2026-03-09 14:00', '2026-03-23', 375, 0, 75, 25, 1, 'CD67890', 45000, null),
  (3, 100, '2026-03-09 13:00', 4, 900, 900, 1003, '2026-03-09 15:00', '2026-03-23', 125, 0, 25, 25, 1, 'EF11111', 1000, null),
  (4, 100, '2026-03-09 13:00', 4, 930, 930, 1004, '2026-03-09 15:00', '2026-03-23', 125, 0, 25, 25, 1, 'CD67890', 46000, null),
  (5, 100, '2026-03-01 13:00', 4, 900, 920, 1000, '2026-03-01 15:00', '2026-03-15', 125, 0, 25, 25, 1, 'AB12345', 110000, null);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_linjenr) values
  (11, 1, 'A1', 'Vinterdekk Nokian', 4, 4, 200, 10, 1),
  (12, 1, 'ARB', 'Montering', 1, 1, 279.68, 0, 2),
  (21, 2, 'B2', 'Olje "5W30"', 2, 2, 150, 0, 1),
  (31, 3, 'B2', 'Olje', 1, 1, 100, 0, 1),
  (41, 4, 'B2', 'Olje', 1, 1, 100, 0, 1),
  (51, 5, 'B2', 'Olje', 1, 1, 100, 0, 1);
insert into sentralfaktura_sendt (sfs_or_id, sfs_sendt) values (5, '2026-03-08 08:00');
)";

// The file the receiver gets for invoices 1001 and 1002 (the KID layout: customer in
// four positions, invoice in six, check digit).
const char *kGolden =
    "K;920;Per, Hansen;Storgata 1;;0150;Oslo;90011223;\r\n"
    "H;F;1001;920;20260309;20260323;09000010018;1250,00;249,92;1;25,00;NOK;1;Flåten Leasing AS;"
    "Postboks 5;;;5003;Bergen;NORGE;AB12345;120000;Ref 7;;911222333\r\n"
    "F;1;OREAVR;Øreavrunding;1,00;1,00;0,00;0,40\r\n"
    "F;2;A1;Vinterdekk Nokian;4,00;200,00;10,00;720,00\r\n"
    "F;3;ARB;Montering;1,00;279,68;0,00;279,68\r\n"
    "K;930;Oda Berg;Fjellveien 3;;5003;Bergen;22334455;\r\n"
    "H;F;1002;930;20260309;20260323;09000010026;375,00;75,00;1;25,00;NOK;1;Oda Berg;"
    "Fjellveien 3;;;5003;Bergen;NORGE;CD67890;45000;;;\r\n"
    "F;1;B2;Olje \"5W30\";2,00;150,00;0,00;300,00\r\n";

// The receiver's file has one byte per character, so the å in Flåten and the Ø in Øreavrunding
// must be converted before a comparison with the bytes on the server.
QByteArray cp1252(const char *utf8)
{
    QStringEncoder enc("windows-1252");
    return enc.encode(QString::fromUtf8(utf8));
}

// Gives a time without a zone of its own, read as local time. The test with another time zone
// therefore builds its clock value with an explicit zone instead.
QDateTime at(const char *s)
{
    return QDateTime::fromString(QString::fromLatin1(s), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The receiver's FTP server listens on a port of its own; the program's client is used
// unchanged otherwise.
class LoopbackClient : public FileClient
{
public:
    // The port is a copy, so the client depends on nothing in the test object.
    explicit LoopbackClient(quint16 port) : m_port(port) {}
    void upload(const FileServer &server, const QString &localFile,
                const UploadOptions &options) override
    {
        // The record is const and belongs to the caller, so the port and timeout are changed in a
        // copy. User, password and folder go on as the program set them, which is what lets the
        // login and ftproot tests say something about the program.
        FileServer s = server;
        s.port = m_port;
        s.timeoutSeconds = 20;
        FileClient::upload(s, localFile, options);
    }

private:
    quint16 m_port;
};

// Supplies the payment reference layout that kGolden is built on. Four and six positions plus the
// check digit give eleven: customer 900 and invoice 1001 become 0900 and 001001, and the check
// digit 8 makes 09000010018. The customer is the receiver 900, not the vehicle's owner 920.
class KidContext : public TOrdreContext
{
public:
    QVector<TKidElement> KidLayout() const override
    {
        return {TKidElement{QStringLiteral("Kundenummer"), QString(), 4},
                TKidElement{QStringLiteral("Fakturanummer"), QString(), 6}};
    }
};

} // namespace

// The server and environment last for the whole run, while database, prompt and documents folder
// are new for each Fixture. Files on the server, saved settings, the hook and the clock are shared
// between tests and are reset in init().
class tst_Sentralfaktura : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    testsupport::FtpTestServer ftp;

    // Opens the shop with kid as its order context. The modules are given a pointer to it, so it
    // must exist for as long as they are open.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        testsupport::FriskProgramtilstand friskTilstand;
        KidContext kid;
        QTemporaryDir dok;
        Fixture()
        {
            // Set anew for each fixture, which also undoes the path to a missing folder that one
            // of the tests leaves behind.
            Installasjon().DokPath = dok.path() + QLatin1Char('/');
            open(T(kShop), &kid);
        }
        // The body of the destructor runs before the members are destroyed, so the modules are
        // closed while the context and the temporary folder they use are still there.
        ~Fixture()
        {
            close();
        }
        // Reads the row in the database, so the tests see what another workstation would find
        // there after the sending.
        QDateTime stamp()
        {
            QSqlQuery q =
                dm->dbMain->exec(QStringLiteral("select in_sist_oppdatert from innstill"));
            return q.next() ? q.value(0).toDateTime() : QDateTime();
        }
        QStringList written() const
        {
            return QDir(dok.path()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        }
    };

    // Lists one folder only, without its subfolders. A file in ftproot is therefore not seen when
    // the login folder is asked for, and the default server test depends on that difference.
    QStringList onServer(const QString &folder = QString()) const
    {
        return QDir(ftp.folder() + QLatin1Char('/') + folder)
            .entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    }
    // The marker for a file that cannot be opened makes a missing file show up clearly in a failed
    // comparison, and it cannot be mistaken for an empty file.
    QByteArray serverFile(const QString &name, const QString &folder = QString()) const
    {
        QFile f(ftp.folder() + QLatin1Char('/') + folder + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Deletes the files but leaves the folders, since ftproot is created only once, in
    // initTestCase(). It is also used in the middle of a test, to see whether a second action
    // sends anything.
    void clearServer()
    {
        for (const QString &folder : {QString(), QStringLiteral("ftproot")})
            for (const QString &f : onServer(folder))
                QFile::remove(ftp.folder() + QLatin1Char('/') + folder + QLatin1Char('/') + f);
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        QVERIFY2(ftp.start(ftpUser, ftpPassword), qPrintable(ftp.error()));
        // Created before the first test, so that the upload for the default server has a folder to
        // go to.
        QDir(ftp.folder()).mkpath(QStringLiteral("ftproot"));
        const quint16 port = ftp.port();
        // The factory is static and makes a new client for each sending. It holds the port by
        // value, and cleanupTestCase() takes it away again.
        Sentralfaktura::clientFactory = [port] { return std::make_unique<LoopbackClient>(port); };
    }
    void cleanupTestCase()
    {
        Sentralfaktura::clientFactory = nullptr;
        platform::ShopClock::setInstantSource({});
    }
    void init()
    {
        clearServer();
        // Removes the default server address that one test saves. If it stayed, later files would
        // land in ftproot instead of the login folder.
        env->clearSettings();
        // A check that fails returns from the test at once, which could leave a hook that refers
        // to a fixture already destroyed.
        Sentralfaktura::etterUtvalg = nullptr;
        // One day and 25 hours after the stamp in kShop, so a sending is due. This moment also
        // gives the file name 20260310090000.txt.
        platform::ShopClock::setInstantSource([] { return at("2026-03-10 09:00:00"); });
    }

    // The due invoices reach the receiver's login folder, byte for byte as the golden
    // file; the file stays in the documents folder and the stamp is the period's end.
    void sendsTheDueInvoicesAsTheGoldenFile()
    {
        Fixture fx;
        // Goes through the environment class that the invoicing action uses, while most other
        // tests call the free function directly.
        TOrdreAksjonMiljo().EksporterSentralfaktura();
        // An empty list means that no message was shown; a successful sending is silent.
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(onServer(), QStringList{QStringLiteral("20260310090000.txt")});
        // In the expected file the ";" in the name of 920 is a comma, since it would split the
        // field. The mobile number is used where the telephone is missing. The rounding of 0.40
        // gets a line of its own before the others and is included in 1249.60 + 0.40 = 1250,00.
        // Order 2 has no rounding, so its article line is number 1.
        QCOMPARE(serverFile(QStringLiteral("20260310090000.txt")), cp1252(kGolden));
        QCOMPARE(fx.written(), QStringList{QStringLiteral("20260310090000.txt")});
        QCOMPARE(fx.stamp(), at("2026-03-10 09:00:00"));
    }

    // The invoicing action sends the file when it starts, through its standard hook; the
    // invoicing itself goes on afterwards (stopped here by the environment).
    void theInvoicingActionSendsIt()
    {
        // Counts the calls and still does the real sending through the base class. FinansiertSalg
        // throws to end the action at a known point after the sending, so the test needs no
        // complete invoicing.
        struct Stopp : TOrdreAksjonMiljo
        {
            int kall = 0;
            void EksporterSentralfaktura() override
            {
                ++kall;
                TOrdreAksjonMiljo::EksporterSentralfaktura();
            }
            bool FinansiertSalg() const override { throw platform::SilentAbort(); }
        } miljo;
        Fixture fx;
        // The action works on the current order, so one has to be found first. Which one makes no
        // difference to the file, which contains both due invoices.
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 2));
        try {
            TOrdreFakturaAksjoner(*fx.om, &miljo).actiFakturaExecute(true);
        } catch (const platform::SilentAbort &) {
        }
        QCOMPARE(miljo.kall, 1);
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(serverFile(QStringLiteral("20260310090000.txt")), cp1252(kGolden));

        // Without the receiver's FTP password the action does not try.
        clearServer();
        // The stamp is moved back along with the password, so that the limit of one day cannot be
        // the reason why nothing is sent.
        fx.dm->dbMain->exec(
            QStringLiteral("update innstill set in_sentralfaktura_ftp_passord = null, "
                           "in_sist_oppdatert = '2026-03-08 08:00'"));
        fx.dm->LesInnstill();
        try {
            TOrdreFakturaAksjoner(*fx.om, &miljo).actiFakturaExecute(true);
        } catch (const platform::SilentAbort &) {
        }
        // The count is still 1, so the action checked the password itself and never called the
        // sending.
        QCOMPARE(miljo.kall, 1);
        QCOMPARE(onServer(), QStringList());
    }

    // The installation's default server takes the file in "ftproot"; any other server
    // in the login folder (above).
    void theDefaultServerTakesItInFtproot()
    {
        Fixture fx;
        // The saved address has a scheme and a closing slash, while the settings row holds the
        // bare host. They must still be recognised as the same server.
        platform::Registry().writeString(QStringLiteral("Adresser"),
                                         QStringLiteral("Sentralfaktura"),
                                         QStringLiteral("ftp://127.0.0.1/"));
        EksporterSentralfaktura();
        QCOMPARE(fx.prompt.texts(), QStringList());
        // Nothing in the login folder and one file in ftproot, so the file went to one place only.
        QCOMPARE(onServer(), QStringList());
        QCOMPARE(onServer(QStringLiteral("ftproot")),
                 QStringList{QStringLiteral("20260310090000.txt")});
    }

    // Within a day of the last sending nothing happens; without due invoices nothing is
    // written and the stamp stays.
    void nothingWithinADayOrWithoutInvoices_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("stamp");
        // The clock is at 09:00 the next day, one minute short of a full day. Invoices 1001 and
        // 1002 are still unsent here, so the time limit alone holds them back.
        QTest::newRow("23 hours 59 minutes after")
            << QStringLiteral("update innstill set in_sist_oppdatert = '2026-03-09 09:01'")
            << QStringLiteral("2026-03-09 09:01:00");
        // Here a day has passed, and both invoices are marked as sent. The later stamp alone would
        // not empty the selection, since unsent invoices are found by their missing marks and not
        // by their dates.
        QTest::newRow("no invoices in the period")
            << QStringLiteral("update innstill set in_sist_oppdatert = '2026-03-09 16:00'; "
                              "insert into sentralfaktura_sendt (sfs_or_id, sfs_sendt) "
                              "values (1, '2026-03-09 16:00'), (2, '2026-03-09 16:00')")
            << QStringLiteral("2026-03-09 16:00:00");
    }
    void nothingWithinADayOrWithoutInvoices()
    {
        QFETCH(QString, sql);
        QFETCH(QString, stamp);
        Fixture fx;
        // The settings are not read again after this change, so the first row also requires that
        // the sending sees the stamp as it is in the database now.
        fx.dm->dbMain->execScript(sql);
        if (QTest::currentDataTag() == QLatin1String("no invoices in the period"))
            platform::ShopClock::setInstantSource([] { return at("2026-03-10 17:00:00"); });
        EksporterSentralfaktura();
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(onServer(), QStringList());
        QCOMPARE(fx.written(), QStringList());
        QCOMPARE(fx.stamp(), at(qPrintable(stamp)));
    }

    // A refused login shows the message, keeps the stamp and the written file, and the
    // next sending carries the same invoices.
    void aRefusedLoginSendsTheSameInvoicesNextTime()
    {
        Fixture fx;
        // Only the stored password is changed; the server still expects the right one, so the
        // login itself is refused.
        fx.dm->dbMain->exec(
            QStringLiteral("update innstill set in_sentralfaktura_ftp_passord = 'feil'"));
        fx.dm->LesInnstill();
        EksporterSentralfaktura();
        QCOMPARE(fx.prompt.texts(), QStringList{T(kFeilSending)});
        QCOMPARE(onServer(), QStringList());
        // The file was written before the login was tried, and it stays after the failure.
        QCOMPARE(fx.written(), QStringList{QStringLiteral("20260310090000.txt")});
        QCOMPARE(fx.stamp(), at("2026-03-08 08:00:00"));

        // Empties the list of messages, so the later check sees only what the second sending
        // shows.
        fx.prompt.clear();
        fx.dm->dbMain->exec(
            QStringLiteral("update innstill set in_sentralfaktura_ftp_passord = :p"),
            {{QStringLiteral("p"), ftpPassword}});
        fx.dm->LesInnstill();
        // Only half an hour later. That a sending is allowed at all depends on the stamp being
        // untouched: had the first try moved it to 09:00, this one would be held back for a day.
        platform::ShopClock::setInstantSource([] { return at("2026-03-10 09:30:00"); });
        EksporterSentralfaktura();
        QCOMPARE(fx.prompt.texts(), QStringList());
        // The new moment gives a new file name, but the content is the same to the last byte.
        QCOMPARE(serverFile(QStringLiteral("20260310093000.txt")), cp1252(kGolden));
        QCOMPARE(fx.stamp(), at("2026-03-10 09:30:00"));
    }

    // A file that cannot be written: the message, nothing sent, the stamp unchanged.
    void aFileThatCannotBeWrittenSendsNothing()
    {
        Fixture fx;
        // The folder does not exist and the program must not create it, so opening the file for
        // writing fails.
        Installasjon().DokPath = fx.dok.path() + QStringLiteral("/finnes-ikke/");
        EksporterSentralfaktura();
        QCOMPARE(fx.prompt.texts(), QStringList{T(kFeilFil)});
        QCOMPARE(onServer(), QStringList());
        QCOMPARE(fx.stamp(), at("2026-03-08 08:00:00"));
    }

    // A database error while the invoices are read says so and lets the invoicing go on:
    // nothing sent, the stamp unchanged.
    void aFailingQueryDoesNotStopTheInvoicing()
    {
        Fixture fx;
        platform::Query &q = *fx.dm->qrySentralfakturaer;
        const QString sql = q.sql();
        // Keeps the parameter :ku_id, so the value can still be bound as usual. The unknown column
        // is what makes the database refuse the query.
        q.setSql(QStringLiteral("select * from ordre where or_id = :ku_id and no_such_column"));
        bool stoppet = false;
        try {
            TOrdreAksjonMiljo().EksporterSentralfaktura();
        } catch (...) {
            stoppet = true;
        }
        q.setSql(sql);
        QVERIFY(!stoppet);
        // The message is the one about making the file, since the failure comes before there is
        // anything to send.
        QCOMPARE(fx.prompt.texts(), QStringList{T(kFeilFil)});
        QCOMPARE(onServer(), QStringList());
        QCOMPARE(fx.stamp(), at("2026-03-08 08:00:00"));
    }

    // A workstation in another zone than the shop's stores the shop's time as the stamp
    // and names the file by it.
    void theStampIsTheShopsTimeOnAWorkstationInAnotherZone()
    {
        // Changes the zone of the whole process; tzset makes the C library take the new value into
        // use. Other tests expect the shop's zone, so it is set back at the end.
        qputenv("TZ", "UTC");
        tzset();
        // 09:00 in Oslo is 08:00 UTC on this date, before summer time begins. A conversion to the
        // workstation's local time would therefore show as 08 in both the file name and the stamp.
        platform::ShopClock::setInstantSource(
            [] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0), QTimeZone("Europe/Oslo")); });
        {
            Fixture fx;
            EksporterSentralfaktura();
            QCOMPARE(fx.prompt.texts(), QStringList());
            QCOMPARE(onServer(), QStringList{QStringLiteral("20260310090000.txt")});
            // The database formats the stamp as text, so Qt does no conversion of its own that
            // could hide an hour's difference.
            QSqlQuery q = fx.dm->dbMain->exec(QStringLiteral(
                "select to_char(in_sist_oppdatert, 'YYYYMMDDHH24MISS') from innstill"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("20260310090000"));
        }
        testsupport::useShopTime();
    }

    // An invoice another workstation makes while the file is sent is not lost: it is in
    // the next day's file, and only it.
    void anInvoiceMadeDuringTheSendingGoesNextTime()
    {
        Fixture fx;
        // The hook is called in the course of the sending and makes invoice 1005 one second after
        // the clock's 09:00:00. It goes through a connection of its own, as it would from another
        // machine.
        Sentralfaktura::etterUtvalg = [&fx] {
            // Another workstation's connection, committed at once.
            fx.db.connection().execScript(QStringLiteral(
                "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id, "
                "or_bileier_id, or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, "
                "or_sum_oreavr, or_sum_mva, or_mvasats, or_mvaberegnes, or_bilregnr, or_kmstand) "
                "values (6, 100, '2026-03-10 08:00', 4, 900, 930, 1005, '2026-03-10 09:00:01', "
                "'2026-03-24', 125, 0, 25, 25, 1, 'CD67890', 47000);"
                "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
                "ol_levert, ol_pris, ol_rabattprosent, ol_linjenr) "
                "values (61, 6, 'B2', 'Spylervæske', 1, 1, 100, 0, 1)"));
        };
        EksporterSentralfaktura();
        // The hook must not run a second time: it would insert order 6 again, and it refers to the
        // local fixture.
        Sentralfaktura::etterUtvalg = nullptr;
        QVERIFY(!serverFile(QStringLiteral("20260310090000.txt")).contains("1005"));

        // A day and a second after the first sending, so the next one is allowed.
        platform::ShopClock::setInstantSource([] { return at("2026-03-11 09:00:01"); });
        EksporterSentralfaktura();
        const QByteArray next = serverFile(QStringLiteral("20260311090001.txt"));
        QVERIFY2(next.startsWith("K;930;Oda Berg;"), next.constData());
        QVERIFY(next.contains(";1005;930;20260310;20260324;"));
        QVERIFY(next.contains(cp1252("F;1;B2;Spylervæske;1,00;100,00;0,00;100,00\r\n")));
        QVERIFY(!next.contains(";1001;"));
        // One invoice with one article gives three lines, K, H and F, so nothing but 1005 is in
        // this file.
        QCOMPARE(next.count("\r\n"), 3);
    }

    // An invoice stamped in a transaction that commits only after the first sending has
    // read its rows, and one whose invoice date is typed earlier than that sending, both
    // go with the second; no invoice goes twice, and a third sending has nothing to send.
    void eachInvoiceGoesExactlyOnce()
    {
        Fixture fx;
        const auto faktura = [](int id, int nr, const char *dato) {
            return QStringLiteral(
                       "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id, "
                       "or_bileier_id, or_fakturanr, or_fakturadato, or_forfallsdato, "
                       "or_sum_inkl_mva, or_sum_oreavr, or_sum_mva, or_mvasats, or_mvaberegnes, "
                       "or_bilregnr, or_kmstand) values (%1, 100, '%3', 4, 900, 930, %2, '%3', "
                       "'2026-03-24', 125, 0, 25, 25, 1, 'CD67890', 47000); "
                       "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
                       "ol_levert, ol_pris, ol_rabattprosent, ol_linjenr) "
                       "values (%4, %1, 'B2', 'Olje', 1, 1, 100, 0, 1);")
                .arg(id)
                .arg(nr)
                .arg(QString::fromLatin1(dato))
                .arg(id * 10 + 1);
        };
        platform::Connection &annen = fx.db.connection();
        // Another workstation's invoice, stamped before the sending, not yet committed.
        annen.execScript(QStringLiteral("begin; ") + faktura(6, 1006, "2026-03-10 08:59:00"));
        EksporterSentralfaktura();
        // From here on 1006 is visible, with a date earlier than the last stamp. A selection by
        // date from that stamp would pass it over for good.
        annen.execScript(QStringLiteral("commit"));
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(serverFile(QStringLiteral("20260310090000.txt")), cp1252(kGolden));
        // An invoice whose date is typed earlier than that sending.
        annen.execScript(faktura(7, 1007, "2026-03-09 12:00:00"));

        // Exactly one day after the first sending, which is enough: only less than a day holds a
        // sending back.
        platform::ShopClock::setInstantSource([] { return at("2026-03-11 09:00:00"); });
        EksporterSentralfaktura();
        QCOMPARE(fx.prompt.texts(), QStringList());
        const QByteArray next = serverFile(QStringLiteral("20260311090000.txt"));
        QStringList heads;
        // Picks the invoice number, the third field of each H line, so the comparison covers both
        // which invoices are in the file and their order.
        for (const QByteArray &line : next.split('\n'))
            if (line.startsWith("H;F;"))
                heads << QString::fromLatin1(line.split(';').at(2));
        QCOMPARE(heads, (QStringList{QStringLiteral("1006"), QStringLiteral("1007")}));
        QVERIFY(next.contains(";1007;930;20260309;20260324;"));
        // Two invoices with three lines each. The K line is repeated for every invoice, even
        // though both belong to customer 930.
        QCOMPARE(next.count("\r\n"), 6);

        platform::ShopClock::setInstantSource([] { return at("2026-03-12 09:00:00"); });
        EksporterSentralfaktura();
        QCOMPARE(fx.prompt.texts(), QStringList());
        // A day later again all invoices carry marks, so no third file appears and the stamp stays
        // at the second sending.
        QCOMPARE(onServer(), (QStringList{QStringLiteral("20260310090000.txt"),
                                          QStringLiteral("20260311090000.txt")}));
        QCOMPARE(fx.stamp(), at("2026-03-11 09:00:00"));
        QSqlQuery q = fx.dm->dbMain->exec(QStringLiteral(
            "select string_agg(o.or_fakturanr || '@' || to_char(s.sfs_sendt, 'DD HH24:MI'), ',' "
            "order by o.or_fakturanr) from sentralfaktura_sendt s join ordre o "
            "on o.or_id = s.sfs_or_id"));
        QVERIFY(q.next());
        // Each invoice has a single mark with the time of the sending that took it. 1000 keeps the
        // one from kShop, and 1006 and 1007 have the time of the second file, not their own
        // invoice dates.
        QCOMPARE(q.value(0).toString(),
                 QStringLiteral("1000@08 08:00,1001@10 09:00,1002@10 09:00,1006@11 09:00,"
                                "1007@11 09:00"));
    }

    // Another workstation sends the same invoices at the same moment: this sending waits
    // for its transaction; when it commits, nothing is sent twice; when it fails, this
    // sending carries them.
    void twoWorkstationsAtOnceSendEachInvoiceOnce_data()
    {
        QTest::addColumn<bool>("denAndreLykkes");
        QTest::newRow("the other sending commits") << true;
        QTest::newRow("the other sending fails") << false;
    }
    // A thread with its own connection plays the other workstation. It holds uncommitted marks for
    // orders 1 and 2 until this sending is seen waiting for them, and then commits or rolls back.
    // The overlap is thus arranged through the database's own locks and not through pauses of a
    // guessed length.
    void twoWorkstationsAtOnceSendEachInvoiceOnce()
    {
        QFETCH(bool, denAndreLykkes);
        Fixture fx;
        // Copied before the thread starts, so the thread does not touch the module while the main
        // thread is using it.
        const platform::ConnectionParameters parametre = fx.dm->dbMain->parameters();
        std::atomic<bool> klar{false};
        std::thread annen([&] {
            // Made, opened and closed inside the thread, since a Qt database connection may only
            // be used by the thread that created it. The name must differ from those of the other
            // connections.
            platform::Connection a(QStringLiteral("annen_arbeidsstasjon"));
            a.setParameters(parametre);
            a.open();
            a.execScript(QStringLiteral(
                "begin; insert into sentralfaktura_sendt (sfs_or_id, sfs_sendt) values "
                "(1, '2026-03-10 08:59'), (2, '2026-03-10 08:59')"));
            // Set only when the marks are in place. If the main thread started earlier, it could
            // mark the invoices first and the roles would be reversed.
            klar = true;
            // Until this workstation's sending waits for these marks.
            while (a.scalar(QStringLiteral("select count(*) from pg_locks where not granted and "
                                           "locktype = 'transactionid' and "
                                           "transactionid::text = "
                                           "(txid_current() % 4294967296)::text"))
                       .toInt() == 0)
                std::this_thread::yield();
            a.execScript(denAndreLykkes ? QStringLiteral("commit") : QStringLiteral("rollback"));
            a.close();
        });
        QTRY_VERIFY(klar.load());
        EksporterSentralfaktura();
        // Waits until the other connection is closed, so its transaction is settled when the marks
        // are read below.
        annen.join();
        QCOMPARE(fx.prompt.texts(), QStringList());
        QSqlQuery q = fx.dm->dbMain->exec(QStringLiteral(
            "select string_agg(sfs_or_id || '@' || to_char(sfs_sendt, 'HH24:MI'), ',' "
            "order by sfs_or_id) from sentralfaktura_sendt where sfs_or_id in (1, 2)"));
        QVERIFY(q.next());
        if (denAndreLykkes) {
            // The other workstation has taken both invoices. This one must send nothing and also
            // leave no file behind, and the marks keep the other's time, 08:59.
            QCOMPARE(onServer(), QStringList());
            QCOMPARE(fx.written(), QStringList());
            QCOMPARE(q.value(0).toString(), QStringLiteral("1@08:59,2@08:59"));
        } else {
            // After the rollback the waiting sending takes over with the full file, and the marks
            // carry its own time, 09:00.
            QCOMPARE(serverFile(QStringLiteral("20260310090000.txt")), cp1252(kGolden));
            QCOMPARE(q.value(0).toString(), QStringLiteral("1@09:00,2@09:00"));
            QCOMPARE(fx.stamp(), at("2026-03-10 09:00:00"));
        }
    }

    // A sending that fails marks nothing: the invoices wait for the next file.
    void aFailedSendingMarksNothing()
    {
        Fixture fx;
        fx.dm->dbMain->exec(
            QStringLiteral("update innstill set in_sentralfaktura_ftp_passord = 'feil'"));
        fx.dm->LesInnstill();
        EksporterSentralfaktura();
        QCOMPARE(fx.prompt.texts(), QStringList{T(kFeilSending)});
        QSqlQuery q = fx.dm->dbMain->exec(
            QStringLiteral("select string_agg(sfs_or_id::text, ',') from sentralfaktura_sendt"));
        QVERIFY(q.next());
        // Only the mark for order 5 from kShop is left. The query uses the program's own
        // connection, which would also show marks that were written but not yet committed.
        QCOMPARE(q.value(0).toString(), QStringLiteral("5"));
        // A transaction left open would keep its locks and make the sending from another
        // workstation wait, as in the test above.
        QVERIFY(!fx.dm->dbMain->inTransaction());
    }
};

// Gives this test a program of its own, with a main function that runs the slots. The moc code for
// the class must come after the declaration, so it is included last.
QTEST_MAIN(tst_Sentralfaktura)
#include "tst_sentralfaktura.moc"
