/*
 * Exercises what happens to an invoice after it is made: the e-invoice file and its upload, the
 * cash receipt file, the cash drawer, the kept PDF copy, the settling of credit notes, and the
 * question whether to send by e-invoice or e-mail. The tests build a Fixture that loads a small
 * shop with order 10 as the current order, change rows by SQL, call the code and then read back
 * files, server folders, prompts and database rows. FTP, SFTP and SMTP servers and the fixed clock
 * are shared by the whole run, so tests count from a starting value or remove leftovers first.
 * Installation settings and upload options are process-wide, and the Fixture constructor and
 * init() put back the ones that tests here change most often.
 */
#include "documents/Printers.h"
#include "documents/StandardForms.h"
#include "programtilstand.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "netservers.h"
#include "orders/Efaktura.h"
#include "orders/OrdreBeregning.h"
#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/registry.h"
#include "platform/report/pages.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using testsupport::TestCa;

namespace {

// The literals hold Norwegian letters as UTF-8, so they are decoded explicitly instead of
// depending on a default conversion.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The user and password here must equal in_efaktura_ftp_bruker and in_efaktura_ftp_passord in
// shopRows. The test servers are started with these constants while the upload logs in with the
// database values, so changing one side alone makes the uploads fail.
const QString ftpBruker = T("efaktura");
const QString ftpPassord = T("Ftp-Hemmelig-7");
const QString ftpFeil = T("Klarte ikke å koble til ftp server for sending av e-faktura. Sjekk at "
                          "du har korrekte innstillinger for ftp server!");

// Customer 500 receives e-invoices; order 10 (invoice 700) has 2 x 100.00 at 10 %
// discount, one valve at 50.00 and 30.00 of workshop material, all with 25 % VAT.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (1, 'Kontant', 0), (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into poststed (po_id, po_navn) values ('3015', 'DRAMMEN'), ('3050', 'MJØNDALEN') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_orgnr, ku_efaktura_adr, ku_adresse1, ku_po_id,
                   ku_telefon, ku_mobil, ku_epost, ku_ehf_kunderefid)
  values (500, 'Ola Nordmann AS', 3, '911 222 333', '9908 1234 5', 'Storgata 5', '3015',
          '90000000', '41000000', 'ola@kunde.no', 0);
insert into varegruppe (vg_id, vg_navn, vg_salgskonto, vg_salgskonto_fritt) values (5, 'Deler', '3001', '3101');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode) values
  ('A1', 'Vinterdekk', 5, 0, 1), ('B1', 'Ventil', null, 0, 1);
delete from ansatt;
insert into ansatt (an_id, an_navn, an_av_ku_id, an_ra_id) values (7, 'Kari', 100, null);
update innstill set in_navn = 'Berg Bil og Dekk AS', in_orgnr = '987 654 321',
  in_adresse1 = 'Industriveien 12', in_adresse2 = 'Postboks 4', in_adresse3 = '3050 MJØNDALEN',
  in_telefon = '32 00 00 00', in_telefax = null, in_epost = 'post@bergbil.no', in_bank = 'DNB',
  in_bankkonto = '1503.12.34567', in_stdverksted = '3010', in_stdverkstedfritt = '3110',
  in_stdaccountsalesvat = '3000', in_stdaccountsalesvatfree = '3100', in_mvasats = 25,
  in_av_ku_id = 100, in_kontant_ku_id = 500, in_oreavrunding = 0, in_elektronisk_kopi = 1,
  in_efaktura_ftp_adr = '127.0.0.1', in_efaktura_ftp_bruker = 'efaktura',
  in_efaktura_ftp_passord = 'Ftp-Hemmelig-7', in_efaktura_ftp_mappe = 'ut';
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, or_internfaktura,
  or_vare_alltid_med, or_fakturanr, or_fakturadato, or_forfallsdato, or_kunderef, or_bilregnr,
  or_kmstand, or_arbeid, or_sum_inkl_mva, or_sum_mva, or_sum_oreavr, or_faktfritekst)
  values (10, 1010, 500, 500, 3, 1, 100, '2026-04-20 09:00', 4, 25, 1, 7, 0, 1, 700,
          '2026-04-28 10:00', '2026-05-12', 'Per', 'AB12345', 0, 30, 325, 65, 0,
          E'Takk for handelen\r\nHilsen oss');
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) values
  (90001, 10, 'A1', 'Vinterdekk', 2, 2, 100, 10, 1, 'STK', 1),
  (90002, 10, 'B1', 'Ventil', 1, 1, 50, 0, 1, 'STK', 2);
)";

// Order 11, credit note 701: 2 at -100.00 and 1 at 50.00, no reference of any kind.
const char *kreditnotaRows = R"(
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, or_internfaktura,
  or_vare_alltid_med, or_fakturanr, or_fakturadato, or_forfallsdato, or_arbeid,
  or_sum_inkl_mva, or_sum_mva, or_sum_oreavr)
  values (11, 1011, 500, 500, 3, 1, 100, '2026-04-21 09:00', 4, 25, 1, 7, 0, 1, 701,
          '2026-04-28 11:00', '2026-05-12', 0, -187.5, -37.5, 0);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) values
  (90011, 11, 'A1', 'Vinterdekk', 2, 2, -100, 0, 1, 'STK', 1),
  (90012, 11, 'B1', 'Ventil', 1, 1, 50, 0, 1, 'STK', 2);
)";

// Stands in for the program's order context. egenKid is off by default, so the standard KID is
// used until a test turns it on through its Fixture.
class TestContext : public testsupport::OrdreTestContext
{
public:
    bool egenKid = false; // the shop's own KID layout: "9", customer (4), invoice (5)
    // Refuses whatever password is given, so a path that asks for the system password cannot get
    // past it in these tests.
    bool SystemPasswordOk(const QString &) override { return false; }
    bool KidEgenDef() const override { return egenKid; }
    // The widths add up to 1 + 4 + 5 = 10 characters. With customer 500 and invoice 700 the parts
    // are "9", "0500" and "00700", which gives the prefix that efakturaEgenKid expects.
    QVector<TKidElement> KidLayout() const override
    {
        return {{T("<Fast verdi>"), T("9"), 1}, {T("Kundenummer"), QString(), 4},
                {T("Fakturanummer"), QString(), 5}};
    }
};

// The fields of one tab-ended record line.
QStringList felter(const QString &linje)
{
    // Element n of the result is field n + 1 of the record, because the expected map in
    // efakturaFil numbers fields from 1 and the list counts from 0.
    QStringList f = linje.split(QLatin1Char('\t'));
    // A record ends with a tab after its last field, so the split yields one empty element too
    // many. One element is removed and no more: a genuinely empty last field stays, and the count
    // of 98 or 18 fields remains meaningful.
    if (!f.isEmpty() && f.last().isEmpty())
        f.removeLast();
    return f;
}

// Builds a record from the filled fields alone. With antall 3 and values for 1 and 3, say "a" and
// "b", the result is "a", tab, tab, "b", tab.
QString linje(int antall, const QMap<int, QString> &verdier)
{
    QString s;
    // A number missing from the map gives an empty field, which keeps later fields in place. A key
    // above antall is silently left out, so the count passed must cover the highest key.
    for (int nr = 1; nr <= antall; ++nr)
        s += verdier.value(nr) + QLatin1Char('\t');
    return s;
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty one look
// alike. Comparing two results proves something only if one of them is known to have content.
QByteArray lesFil(const QString &fil)
{
    QFile f(fil);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Gives the same 3016 bytes on each call: a 9-byte head, 3000 bytes of body and a 7-byte tail.
// Tests can therefore write the file with one call and compare against another.
QByteArray pdfBytes()
{
    QByteArray b("%PDF-1.4\n");
    // Since 37 is odd, the sequence 11, 48, 85 and so on passes through all 256 byte values before
    // it repeats. The body thus holds zero bytes, tabs and line breaks, which would break the
    // record layout if the attachment were not encoded.
    for (int i = 0; i < 3000; ++i)
        b.append(char((i * 37 + 11) % 256));
    return b + "\n%%EOF\n";
}

// Prints go nowhere but are counted.
class TestMiljo : public TOrdreUtskriftMiljo
{
public:
    // Folder with the form files. Set by the test, which also uses it to fill the form list's own
    // path.
    QString formularer;
    // Borrowed pointer: the test owns the list and must keep it alive while the print routine
    // runs. It is null until set.
    TFormularListe *liste = nullptr;
    // Raised by printing and by preview alike, so zero means that neither took place.
    int utskrifter = 0;
    TFormularListe *FormularListe() const override { return liste; }
    QVector<int> BinNumbers() const override { return {}; }
    void Suspender(bool) override {}
    void Gjenopprett() override {}
    void Skriv(const report::PageModel &, const QString &, int) override { ++utskrifter; }
    void Forhandsvis(const report::PageModel &, const QString &, const TDokumentEpostValg &) override
    {
        ++utskrifter;
    }
};

} // namespace

// Holds what is costly to start and shared by the tests: the environment and three local servers.
// Everything that belongs to one test lives in a Fixture, created anew inside the test function.
class tst_Levering : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // The servers keep their files, output and messages from one test to the next, so a test that
    // looks at them must first remove the file or note the current count.
    testsupport::FtpTestServer ftp;
    testsupport::SftpTestServer sftp;
    testsupport::SmtpTestServer smtp;

    // One test's shop: database modules opened with shopRows, a context, scripted answers and a
    // temporary documents folder. After construction order 10 is current and its customer data is
    // loaded.
    struct Fixture : testsupport::OrdreTestModuler
    {
        TestContext ctx;
        testsupport::ScriptedPrompt prompt;
        QTemporaryDir dir;
        // Documents folder, kept with a trailing slash because file names are appended to it
        // directly.
        QString dok;
        Fixture()
        {
            // The main module is opened with its rows before the order module, and the current
            // order is chosen last, when both are ready and the paths are set.
            openMain(T(shopRows));
            openOrdre(&ctx);
            dok = dir.filePath(T("Dokumenter")) + QLatin1Char('/');
            QDir().mkpath(dok);
            ctx.dokPath = dok;
            // These settings are global to the process. Setting them here also undoes what an
            // earlier test left, such as the missing folder in efakturaUskrivbarMappe or the port
            // and drawer folder in kasseskuff.
            Installasjon().DokPath = dok;
            Installasjon().sComPort = T("INGEN");
            Installasjon().sKasseSkuff.clear();
            ordre(10);
        }
        // The modules are closed in the destructor body, while ctx, prompt and the temporary
        // folder still exist. Members are destroyed after the body and the base class after them,
        // so leaving the closing to the base would come too late for the context the order module
        // was opened with.
        ~Fixture() { close(); }
        // Makes the given order current, which matters because the code under test takes no order
        // id and works on the current one. Call it again after changing rows by SQL when the code
        // should see the new values in the loaded record.
        void ordre(int id)
        {
            // A missing order stops the whole run, since a test going on with another order as the
            // current one would give misleading results.
            if (!om->LocateOrder(T("OR_ID"), id))
                qFatal("order not found");
            // Locating an order may land on a row that is already loaded. Reading it again brings
            // in changes made by sql(), which bypasses the open dataset.
            om->tblOrdre->refreshRecord();
            // The customer data has its own query, refreshed separately so that a changed name or
            // address follows the order. An inactive query is left alone.
            if (om->qryOrdreKunde && om->qryOrdreKunde->isActive())
                om->qryOrdreKunde->refresh();
        }
        // Runs directly on the connection, so several statements can be given at once but the
        // records already loaded are not updated.
        void sql(const QString &s) { dm->dbMain->execScript(s); }
        QVariant scalar(const QString &s) { return dm->dbMain->scalar(s); }
        // Writes a file into the documents folder and returns its full path. The file is closed
        // when ut goes out of scope on return, so the caller can hand the path straight on.
        QString pdf(const QString &navn, const QByteArray &b = pdfBytes())
        {
            const QString f = dok + navn;
            QFile ut(f);
            if (!ut.open(QIODevice::WriteOnly))
                qFatal("pdf not written");
            ut.write(b);
            return f;
        }
        QString fritekst(int id)
        {
            // A null note becomes an empty string, so tests can compare with QString() whether the
            // column was null or empty.
            return scalar(T("select coalesce(or_fritekst, '') from ordre where or_id = %1").arg(id))
                .toString();
        }
    };

    // The file, read back as Windows-1252 text.
    static QString tekst(const QByteArray &b)
    {
        // The e-invoice and receipt files use one byte per character. Read as UTF-8, the byte for
        // Ø would not come back as that letter.
        QStringDecoder d("windows-1252");
        return d.decode(b);
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::nullstillProgramtilstand();
        // A server that does not start fails here with its own error text, before the tests that
        // need it give less telling failures.
        QVERIFY2(ftp.start(ftpBruker, ftpPassord), qPrintable(ftp.error()));
        QVERIFY2(sftp.start(ftpBruker, ftpPassord), qPrintable(sftp.error()));
        testsupport::SmtpTestServer::Options o;
        o.user = T("verksted@eksempel.no");
        o.password = T("Smtp-Hemmelig-9");
        QVERIFY2(smtp.start(o), qPrintable(smtp.error()));
        // The subfolder must match in_efaktura_ftp_mappe in shopRows. It is created on both
        // servers, because the same setting is used whether the address is FTP or SFTP.
        QDir().mkpath(ftp.folder() + T("/ut"));
        QDir().mkpath(sftp.folder() + T("/ut"));
        // Set once for the run, as no test changes it. The SFTP port and known hosts are set per
        // test instead, and init() resets them.
        Efaktura::opplasting().ftpPort = ftp.port();
        // Freezes the clock at 14:05 Oslo time on 28 April 2026. The notes written on the order
        // contain date and minute, so the exact text can be compared.
        ShopClock::setInstantSource(
            [] { return QDateTime(QDate(2026, 4, 28), QTime(14, 5), QTimeZone("Europe/Oslo")); });
        Printers::setInstalledForTesting({T("Skranke")}, T("Skranke"));
    }
    void init()
    {
        // Qt Test runs this before each test function and each data row. The changes opplasting
        // makes to port and known hosts therefore do not reach the next row.
        Registry().writeString(T("Mail"), T("CaFile"), TestCa::trusted().caFile());
        Efaktura::opplasting().sftpPort = 22;
        Efaktura::opplasting().knownHosts.clear();
    }
    void cleanupTestCase()
    {
        // Takes away the fixed instant by installing an empty source, so the lambda from
        // initTestCase is no longer used after the run.
        ShopClock::setInstantSource({});
    }

    // The whole file against the one worked out by hand; the server stores the same
    // bytes, and the order gets its note.
    void efakturaFil()
    {
        Fixture fx;
        const QByteArray pdf = pdfBytes();
        const QString pdfFil = fx.pdf(T("Faktura_700.pdf"), pdf);
        // Starts with old text to show that a successful call also clears the error, not just
        // leaves it untouched.
        QString feil = T("old");
        QVERIFY2(Efaktura::LagEfakturaFil(feil, pdfFil), qPrintable(feil));
        QVERIFY(feil.isEmpty());
        const QByteArray fil = lesFil(fx.dok + T("eInvoice_700.txt"));

        // The KID the paper invoice prints.
        const QString kid = BeregnKID(QVariant(700));
        // Pins the length of the standard KID, so that an empty or shortened one cannot pass by
        // being equal on both sides of the comparison below.
        QCOMPARE(kid.size(), 10);
        // Field numbers count from 1, and numbers left out must be empty. Several values are
        // reshaped from shopRows: "9908 1234 5" and "911 222 333" lose their blanks, "3050
        // MJØNDALEN" is split into fields 44 and 43, and the line break in the free text becomes a
        // backslash, the letter n and character 20. The amounts follow from 180 + 50 + 30 = 260,
        // 25 % of it is 65, and together 325.
        QMap<int, QString> fh{
            {1, T("FH")}, {2, T("700")}, {3, T("20260428")}, {4, T("DEBIT")}, {6, T("NOK")},
            {7, T("Takk for handelen\\n") + QChar(20) + T("Hilsen oss")}, {8, T("990812345")},
            {10, T("Per")}, {11, T("1010")}, {13, T("20260420")}, {14, T("20260428")},
            {15, T("911222333")}, {16, T("Ola Nordmann AS")}, {17, T("Storgata 5")},
            {21, T("DRAMMEN")}, {22, T("3015")}, {23, T("NO")}, {24, T("911222333")},
            {25, T("Ola Nordmann AS")}, {26, T("Storgata 5")}, {29, T("3015")},
            {30, T("DRAMMEN")}, {31, T("NO")}, {32, T("911222333")},
            {33, T("AB12345, kunderef.: Per")}, {38, T("987654321")},
            {39, T("Berg Bil og Dekk AS")}, {40, T("Postboks 4")}, {43, T("MJØNDALEN")},
            {44, T("3050")}, {45, T("NO")}, {46, T("987654321")}, {49, T("32 00 00 00")},
            {51, T("post@bergbil.no")}, {61, T("20260512")}, {62, T("BANK")},
            {63, T("1503.12.34567")}, {65, T("DNB")}, {66, kid}, {85, T("0.00000")},
            {86, T("0")}, {87, T("0")}, {88, T("0")}, {89, T("0")}, {90, T("0")},
            {91, T("260.00000")}, {92, T("65.00000")}, {93, T("260.00000")},
            {94, T("260.00000")}, {97, T("0.00")}, {98, T("325.00")}};
        // Builds an expected order line. The first line shows the arithmetic: 2 x 100.00 less 10 %
        // gives the amount 180.00000 and the discount 20.00000, while the unit price stays at
        // 100.00000.
        auto fl = [](const char *antall, const char *belop, const char *nr, const char *navn,
                     const char *pris, const char *rabatt) {
            QMap<int, QString> m{{1, T("FL")}, {2, T(antall)}, {3, T(belop)}, {8, T(nr)},
                                 {10, T(navn)}, {11, T("EA")}, {12, T(pris)}, {13, T("25")}};
            // Without a discount both fields 16 and 17 stay empty, so the code in 17 appears
            // together with an amount and not alone.
            if (*rabatt) {
                m[16] = T(rabatt);
                m[17] = T("91");
            }
            return linje(18, m);
        };
        // The records come in a fixed order: metadata, one FH, the FL lines, the FZ with the
        // attachment, and EOF. The workshop material has no row in ordrelinje but comes from
        // or_arbeid, and follows the real lines as item VM. EOF has no line break after it.
        const QString forventet =
            T("MetaData Version:2.8 Seperator:tab Endtag:EOF\r\n") + linje(98, fh) + T("\r\n") +
            fl("2.000", "180.00000", "A1", "Vinterdekk", "100.00000", "20.00000") + T("\r\n") +
            fl("1.000", "50.00000", "B1", "Ventil", "50.00000", "") + T("\r\n") +
            fl("1.000", "30.00000", "VM", "Verkstedmateriell", "30.00000", "") + T("\r\n") +
            T("FZ\tpdf\t\t380\t") + QString::fromLatin1(pdf.toBase64()) + T("\r\nEOF");
        QStringEncoder ansi("windows-1252");
        const QByteArray forventetBytes = ansi.encode(forventet);
        // Compared as text first, since a difference is easier to read there. The byte comparison
        // after it also proves the encoding.
        QCOMPARE(tekst(fil), forventet);
        QCOMPARE(fil, forventetBytes);
        // Ø must be the single byte D8. The hex escape ends at the N, which is not a hex digit, so
        // the rest of the name can follow directly in the literal.
        QVERIFY(fil.contains("MJ\xD8NDALEN"));
        QVERIFY(fil.endsWith("\r\nEOF"));
        // The attachment decodes to the PDF.
        const QList<QByteArray> linjer = fil.split('\n');
        // EOF is the last element, so the attachment record is the one before it. Splitting at the
        // line feed leaves the carriage return at its end, which is cut off before decoding.
        const QByteArray fz = linjer.at(linjer.size() - 2).chopped(1);
        QCOMPARE(QByteArray::fromBase64(fz.mid(fz.lastIndexOf('\t') + 1)), pdf);
        // The server's copy, in the folder set.
        QCOMPARE(lesFil(ftp.folder() + T("/ut/eInvoice_700.txt")), fil);
        // The customer's address appears here as it is typed, with blanks, although the file
        // carries it without them.
        QCOMPARE(fx.fritekst(10),
                 T("Faktura sendt som EHF til Ola Nordmann AS - 9908 1234 5 den 28.04.2026 14:05"));
    }

    // A credit note turns the signs, says "CREDIT" and "381", and without any reference
    // "Etter avtale".
    void efakturaKreditnota()
    {
        Fixture fx;
        fx.sql(T(kreditnotaRows));
        // The fixture left order 10 current, and LagEfakturaFil has no order argument. The credit
        // note must be chosen before the call.
        fx.ordre(11);
        const QString pdfFil = fx.pdf(T("Faktura_701.pdf"));
        QString feil;
        QVERIFY2(Efaktura::LagEfakturaFil(feil, pdfFil), qPrintable(feil));
        const QStringList linjer = tekst(lesFil(fx.dok + T("eInvoice_701.txt"))).split(T("\r\n"));
        // Metadata, FH, two order lines, FZ and EOF. Order 11 has no workshop material, so there
        // is no VM line as there is for order 10.
        QCOMPARE(linjer.size(), 6);
        const QStringList fh = felter(linjer.at(1));
        QCOMPARE(fh.size(), 98);
        QCOMPARE(fh.at(3), T("CREDIT"));
        QCOMPARE(fh.at(4), T("Etter avtale"));
        QCOMPARE(fh.at(6), QString());
        QCOMPARE(fh.at(32), T("Ukjent referanse"));
        QCOMPARE(fh.mid(84, 1), QStringList{T("0.00000")});
        // Fields 91 to 94. The lines sum to 2 x -100 + 50 = -150 with -37.50 VAT, and in a credit
        // note these are written as positive amounts.
        QCOMPARE(fh.mid(90, 4), (QStringList{T("150.00000"), T("37.50000"), T("150.00000"),
                                             T("150.00000")}));
        QCOMPARE(fh.at(96), T("0.00"));
        QCOMPARE(fh.at(97), T("187.50"));
        const QStringList l1 = felter(linjer.at(2)), l2 = felter(linjer.at(3));
        QCOMPARE(l1.size(), 18);
        // Quantity, amount and price, then the two discount fields. The line of 2 at -100.00
        // becomes a positive quantity at a positive price, with 200.00000 as its amount.
        QCOMPARE((QStringList{l1.at(1), l1.at(2), l1.at(11), l1.at(15), l1.at(16)}),
                 (QStringList{T("2.000"), T("200.00000"), T("100.00000"), QString(), QString()}));
        // The line that was positive on the order goes the other way: the minus sign lands on
        // quantity and amount, while the unit price stays positive. With the line above it sums to
        // 200 - 50 = 150, as in the header.
        QCOMPARE((QStringList{l2.at(1), l2.at(2), l2.at(11)}),
                 (QStringList{T("-1.000"), T("-50.00000"), T("50.00000")}));
        QVERIFY(linjer.at(4).startsWith(T("FZ\tpdf\t\t381\t")));
        QCOMPARE(linjer.at(5), T("EOF"));
    }

    // A tab or line break in a name would shift every later field: they become blanks.
    void efakturaTabIName()
    {
        Fixture fx;
        // The name is changed behind the loaded record and fx.ordre is not called, so the test
        // also requires the file to be built from the customer's current row.
        fx.sql(T("update kunde set ku_navn = E'Ola\\tNordmann\\nAS' where ku_id = 500"));
        QString feil;
        QVERIFY2(Efaktura::LagEfakturaFil(feil, QString()), qPrintable(feil));
        const QStringList linjer = tekst(lesFil(fx.dok + T("eInvoice_700.txt"))).split(T("\r\n"));
        // No attachment without a PDF.
        QCOMPARE(linjer.size(), 6);
        QCOMPARE(linjer.last(), T("EOF"));
        const QStringList fh = felter(linjer.at(1));
        QCOMPARE(fh.size(), 98);
        // The customer name is in fields 16 and 25. The total in the last field, checked below,
        // shows that nothing after the name has moved.
        QCOMPARE(fh.at(15), T("Ola Nordmann AS"));
        QCOMPARE(fh.at(24), T("Ola Nordmann AS"));
        QCOMPARE(fh.at(97), T("325.00"));
    }

    // The id selects which parts go into the text: 0 takes what is filled in, 1 the reference, 2
    // the registration number, 3 that number with mileage and 4 that number with the reference.
    // With 0, missing parts and a mileage of 0 are dropped, and the part that comes first gets a
    // capital letter, as in "Km. stand: 500, kunderef.: Per". An unknown id gives an empty text.
    void referansetekst_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<int>("km");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("tekst");
        QTest::newRow("0, all") << 0 << T("AB12345") << 12000 << T("Per")
                                << T("AB12345, km. stand: 12000, kunderef.: Per");
        QTest::newRow("0, no mileage") << 0 << T("AB12345") << 0 << T("Per")
                                       << T("AB12345, kunderef.: Per");
        QTest::newRow("0, no regnr") << 0 << QString() << 500 << T("Per")
                                     << T("Km. stand: 500, kunderef.: Per");
        QTest::newRow("0, reference alone") << 0 << QString() << 0 << T("Per") << T("Kunderef.: Per");
        QTest::newRow("0, nothing") << 0 << QString() << 0 << QString() << QString();
        QTest::newRow("1") << 1 << T("AB12345") << 500 << T("Per") << T("Per");
        QTest::newRow("2") << 2 << T("AB12345") << 500 << T("Per") << T("AB12345");
        QTest::newRow("3") << 3 << T("AB12345") << 500 << T("Per") << T("AB12345, km. stand: 500");
        QTest::newRow("4") << 4 << T("AB12345") << 500 << T("Per") << T("AB12345, kunderef.: Per");
        QTest::newRow("other") << 9 << T("AB12345") << 500 << T("Per") << QString();
    }
    void referansetekst()
    {
        QFETCH(int, id);
        QFETCH(QString, regnr);
        QFETCH(int, km);
        QFETCH(QString, ref);
        QTEST(Efaktura::Referansetekst(id, regnr, km, ref), "tekst");
    }

    // The checks refuse before anything is written.
    void efakturaMangler_data()
    {
        QTest::addColumn<QString>("endring");
        QTest::addColumn<QString>("feil");
        const QString kunde = T("Mangelfult utfylt kundeopplysninger på efaktura mottaker! Du må "
                                "minimum ha fylt ut e-faktura adresse og organisasjonsnummer.");
        const QString egen = T("Du må ha fylt ut eget organisasjonsnummer under innstillinger for "
                               "å kunne sende e-faktura!");
        // A blank address counts as missing, so trimming comes before the check.
        QTest::newRow("no address") << T("update kunde set ku_efaktura_adr = ' ' where ku_id = 500")
                                    << kunde;
        // The number is judged by its digits: a text without a digit is treated like an empty
        // field.
        QTest::newRow("no digits") << T("update kunde set ku_orgnr = 'ukjent' where ku_id = 500")
                                   << kunde;
        // Both numbers are missing here, and the message about the shop's own number is expected.
        // This fixes the order of the checks, since the customer check would fail too.
        QTest::newRow("own number") << T("update innstill set in_orgnr = null; "
                                         "update kunde set ku_orgnr = null where ku_id = 500")
                                    << egen;
        // An order without an invoice number is refused with the same text as incomplete customer
        // data, not with one of its own.
        QTest::newRow("not invoiced") << T("update ordre set or_fakturanr = null where or_id = 10")
                                      << kunde;
    }
    void efakturaMangler()
    {
        QFETCH(QString, endring);
        Fixture fx;
        fx.sql(endring);
        QString feil;
        QVERIFY(!Efaktura::LagEfakturaFil(feil, QString()));
        QTEST(feil, "feil");
        // The folder must be empty, not just lack the final file, so a half-written file under
        // another name would be noticed as well.
        QVERIFY(QDir(fx.dok).entryList(QDir::Files).isEmpty());
        QCOMPARE(fx.fritekst(10), QString());
    }

    // An unwritable folder: the text, no upload.
    void efakturaUskrivbarMappe()
    {
        Fixture fx;
        // The parent folder does not exist either, so the file cannot be created whatever rights
        // the test user has. The path keeps its trailing slash, because the message joins path and
        // file name directly.
        Installasjon().DokPath = fx.dir.filePath(T("finnes/ikke")) + QLatin1Char('/');
        QString feil;
        QVERIFY(!Efaktura::LagEfakturaFil(feil, QString()));
        QCOMPARE(feil, T("Klarte ikke å opprette e-fakturafil på: ") + Installasjon().DokPath +
                           T("eInvoice_700.txt. Sjekk at du har tilgang til å skrive filer til "
                             "dette området!"));
        QCOMPARE(fx.fritekst(10), QString());
    }

    // SFTP with the stored host key stores the same bytes; a wrong password or an unknown
    // key gives the text, adds no note and leaves the file in the documents folder.
    void opplasting_data()
    {
        QTest::addColumn<bool>("brukSftp");
        QTest::addColumn<bool>("riktigPassord");
        QTest::addColumn<bool>("kjentNokkel");
        QTest::addColumn<QString>("tillegg"); // the second sentence, when refused by key
        QTest::newRow("sftp") << true << true << true << QString();
        QTest::newRow("ftp, wrong password") << false << false << true << QString();
        QTest::newRow("sftp, wrong password") << true << false << true << QString();
        // The password is right here, so the refusal can come from the host key alone. This is the
        // one row where the second sentence is expected after the general text.
        QTest::newRow("sftp, unknown key")
            << true << true << false
            << T(" Nøkkelen til SFTP-serveren er ikke godkjent: godkjenn den med «Godkjenn "
                 "SFTP-nøkkel...» under innstillinger.");
    }
    void opplasting()
    {
        QFETCH(bool, brukSftp);
        QFETCH(bool, riktigPassord);
        QFETCH(bool, kjentNokkel);
        QFETCH(QString, tillegg);
        Fixture fx;
        const QString kjente = fx.dir.filePath(T("known_hosts"));
        {
            // The file is created even when the key is unknown, so the refusal is tested against a
            // list that lacks the key and not against a missing file. The inner block closes the
            // file, and thereby flushes it, before the upload reads it.
            QFile f(kjente);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kjentNokkel)
                f.write(sftp.knownHostsLine() + "\n");
        }
        Efaktura::opplasting().knownHosts = kjente;
        Efaktura::opplasting().sftpPort = sftp.port();
        if (brukSftp)
            fx.sql(T("update innstill set in_efaktura_ftp_adr = 'sftp://127.0.0.1'"));
        if (!riktigPassord)
            fx.sql(T("update innstill set in_efaktura_ftp_passord = 'feil-passord'"));
        const QString lagret = (brukSftp ? sftp.folder() : ftp.folder()) + T("/ut/eInvoice_700.txt");
        // The server folders outlive the tests, and efakturaFil stores a file of the same name.
        // Without this removal the check that a refused upload stored nothing could fail on that
        // older file.
        QFile::remove(lagret);
        // The server's output grows through the run, so the number of logins is noted before the
        // call and compared afterwards.
        const qsizetype innlogginger = sftp.output().filter(T("LOGIN ")).size();
        QString feil;
        const bool ok = Efaktura::LagEfakturaFil(feil, QString());
        const QByteArray lokal = lesFil(fx.dok + T("eInvoice_700.txt"));
        // Checked for the failing rows too: the local file is complete even if the upload is
        // refused. It also rules out comparing two empty results below.
        QVERIFY(lokal.endsWith("EOF"));
        if (riktigPassord && kjentNokkel) {
            QVERIFY2(ok, qPrintable(feil));
            QCOMPARE(lesFil(lagret), lokal);
            // Written under a temporary name beside it, then renamed.
            QVERIFY(sftp.written().contains(T("/ut/.eInvoice_700.txt.part")));
            QVERIFY(!QFile::exists(sftp.folder() + T("/ut/.eInvoice_700.txt.part")));
            QVERIFY(fx.fritekst(10).startsWith(T("Faktura sendt som EHF til Ola Nordmann AS")));
            return;
        }
        QVERIFY(!ok);
        QCOMPARE(feil, ftpFeil + tillegg);
        // The error is shown to the user, so it must not contain the stored password.
        QVERIFY(!feil.contains(ftpPassord));
        QVERIFY(!QFile::exists(lagret));
        QCOMPARE(fx.fritekst(10), QString());
        // With an unknown host key the connection stops before login. An unchanged count shows
        // that no credentials were offered to a server whose key was not approved.
        if (!kjentNokkel)
            QCOMPARE(sftp.output().filter(T("LOGIN ")).size(), innlogginger);
    }

    // A shop with its own KID layout: the e-invoice carries that one, as its paper does.
    void efakturaEgenKid()
    {
        Fixture fx;
        fx.ctx.egenKid = true;
        QString feil;
        QVERIFY2(Efaktura::LagEfakturaFil(feil, QString()), qPrintable(feil));
        const QStringList linjer = tekst(lesFil(fx.dok + T("eInvoice_700.txt"))).split(T("\r\n"));
        // Index 65 is field 66, the one that holds the standard KID in efakturaFil.
        const QString kid = felter(linjer.at(1)).at(65);
        QCOMPARE(kid, fx.om->BeregnKIDEgenDef(T("500"), T("700")));
        // "9" + "0500" + "00700" makes ten characters. The eleventh is not worked out here but
        // covered by the comparison with BeregnKIDEgenDef.
        QVERIFY2(kid.startsWith(T("9050000700")), qPrintable(kid));
        QCOMPARE(kid.size(), 11);
    }

    // An existing note text is kept whole, two CRs before the new note.
    void notatBeholderFritekst()
    {
        Fixture fx;
        // Replaces one character in the middle, so the length stays 2000. The length would reveal
        // a cut-off note, and the quote would break an update that pasted the text into its SQL.
        const QString gammel = QString(2000, QLatin1Char('x')).replace(1000, 1, T("'"));
        // Written past the loaded record, which still has the old note. The new text must
        // therefore be added to what the database holds, or this text would be lost.
        fx.dm->dbMain->exec(T("update ordre set or_fritekst = :t where or_id = 10"),
                            {{T("t"), gammel}});
        QString feil;
        QVERIFY2(Efaktura::LagEfakturaFil(feil, QString()), qPrintable(feil));
        QCOMPARE(fx.fritekst(10),
                 gammel + T("\r\rFaktura sendt som EHF til Ola Nordmann AS - 9908 1234 5 den "
                            "28.04.2026 14:05"));
        // The loaded record must show the same note as the database. Otherwise a later save from
        // it could put the old text back.
        QCOMPARE(fx.om->tblOrdre->fieldByName(T("OR_FRITEKST")).asString(), fx.fritekst(10));
    }

    // Three lines and workshop material: a header and four lines of 59 fields, typed; the
    // workstation's decimal comma; a quoted name kept; written under its name at the end.
    void kvitteringsfil_data()
    {
        QTest::addColumn<bool>("skilletegn");
        QTest::newRow("folder with separator") << true;
        QTest::newRow("folder without separator") << false;
    }
    void kvitteringsfil()
    {
        QFETCH(bool, skilletegn);
        Fixture fx;
        // The added line covers three cases at once: a tab inside the name, a quantity and price
        // with decimals, and VAT code 0 in an order that otherwise has VAT.
        fx.sql(T("update kunde set ku_navn = 'Ola \"Kjappen\" Nordmann' where ku_id = 500;"
                 "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
                 "ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) values "
                 "(90003, 10, 'B1', E'Ventil\\tgummi', 4, 4, 12.5, 0, 0, 'STK', 3);"));
        fx.ordre(10);
        const QString mappe = fx.dir.filePath(T("Kasse"));
        QVERIFY(QDir().mkpath(mappe));
        Installasjon().sKasseSkuff = skilletegn ? mappe + QLatin1Char('/') : mappe;
        QVERIFY(Efaktura::SkrivKassekvitteringFil());
        // The list must contain exactly this file, so a temporary file left behind would fail the
        // test.
        QCOMPARE(QDir(mappe).entryList(QDir::Files), QStringList{T("Kassekvittering_700.txt")});
        const QStringList linjer =
            tekst(lesFil(mappe + T("/Kassekvittering_700.txt"))).split(T("\r\n"));
        // A header, three order lines and the workshop material make five rows. The sixth element
        // is the empty remainder after the final line break, which this file has and the e-invoice
        // does not.
        QCOMPARE(linjer.size(), 6);
        QCOMPARE(linjer.last(), QString());
        QCOMPARE(linjer.first().split(QLatin1Char('\t')), Efaktura::Kolonner());
        QCOMPARE(Efaktura::Kolonner().size(), 59);
        const QStringList kol = Efaktura::Kolonner();
        // Looks a value up by column name, so the checks do not depend on column positions. The
        // name must exist in Kolonner(): for an unknown one indexOf gives -1, which is not a valid
        // index.
        auto verdi = [&](int rad, const char *navn) {
            return linjer.at(rad).split(QLatin1Char('\t')).at(kol.indexOf(T(navn)));
        };
        for (int rad = 1; rad <= 4; ++rad)
            QCOMPARE(linjer.at(rad).split(QLatin1Char('\t')).size(), 59);
        // Text is put in quotes, but quotes inside it are kept as they are and not doubled.
        // Numbers and dates stand without quotes.
        QCOMPARE(verdi(1, "FakturaKundeNavn"), T("\"Ola \"Kjappen\" Nordmann\""));
        QCOMPARE(verdi(1, "AntallLevert"), T("2,000000"));
        QCOMPARE(verdi(1, "LinjeBelopEksMva"), T("180,000000"));
        QCOMPARE(verdi(1, "Fakturadato"), T("28.04.2026"));
        QCOMPARE(verdi(1, "Fakturanr"), T("700"));
        QCOMPARE(verdi(1, "FakturaReferanse"), QString());
        // The sales account comes from the item group when there is one, here 3001 for A1. B1 has
        // no group and falls back to the shop's standard 3000, and the workshop material below
        // uses 3010.
        QCOMPARE(verdi(1, "SalgskontoPliktig"), T("\"3001\""));
        QCOMPARE(verdi(2, "SalgskontoPliktig"), T("\"3000\""));
        QCOMPARE(verdi(3, "Varebeskrivelse"), T("\"Ventil gummi\""));
        QCOMPARE(verdi(3, "OrdrelinjeMvaSats"), T("0,000000"));
        QCOMPARE(verdi(4, "Varenr"), T("\"VM\""));
        // The workshop material has no line number of its own and gets this high one, which places
        // it after the real lines.
        QCOMPARE(verdi(4, "Linjenr"), T("999999"));
        QCOMPARE(verdi(4, "SalgskontoPliktig"), T("\"3010\""));
        QCOMPARE(verdi(4, "KID"), T("\"") + BeregnKID(QVariant(700)) + T("\""));
    }

    // The drawer and the receipt file over the port and the folder: the batch file by its
    // full path only with a port, the receipt file only without one (any letter case) and
    // only for a receipt made now.
    void kasseskuff_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("medMappe");
        QTest::addColumn<bool>("naa");
        QTest::addColumn<bool>("bat");
        QTest::addColumn<bool>("kvittering");
        // Both folder choices are combined with three spellings of the port. Without a port the
        // receipt file depends on the folder alone; with COM1 the drawer is opened in both cases
        // and no receipt file is written.
        for (bool mappe : {true, false}) {
            const char *m = mappe ? ", folder" : ", no folder";
            QTest::addRow("INGEN%s", m) << T("INGEN") << mappe << true << false << mappe;
            QTest::addRow("ingen%s", m) << T("ingen") << mappe << true << false << mappe;
            QTest::addRow("COM1%s", m) << T("COM1") << mappe << true << true << false;
        }
        // A reprint still opens the drawer when there is a port, but writes no receipt file even
        // without one.
        QTest::newRow("reprint, COM1") << T("COM1") << true << false << true << false;
        QTest::newRow("reprint, INGEN") << T("INGEN") << true << false << false << false;
    }
    void kasseskuff()
    {
        QFETCH(QString, port);
        QFETCH(bool, medMappe);
        QFETCH(bool, naa);
        QFETCH(bool, bat);
        QFETCH(bool, kvittering);
        Fixture fx;
        // Must exist before the calls, since it records the program starts that are counted below.
        testsupport::RecordingLauncher launcher;
        const QString mappe = fx.dir.filePath(T("Kasse"));
        QVERIFY(QDir().mkpath(mappe));
        Installasjon().sComPort = port;
        // The folder exists on disk in all rows, but is left out of the settings when medMappe is
        // false. A file found there would then have been written without being asked for.
        Installasjon().sKasseSkuff = medMappe ? mappe : QString();
        TOrdreUtskriftMiljo miljo;
        miljo.Kasseskuff(naa);
        miljo.Kvitteringsfil(T("Kassekvittering"), naa);
        QCOMPARE(launcher.started.size(), bat ? 1 : 0);
        if (bat) {
            const QString full = platform::installationPath(T("KASSE.BAT"));
            // The full path is required, so which batch file is started does not depend on the
            // current directory. It is also started without waiting, so the till does not hang on
            // the port.
            QCOMPARE(launcher.started.first().program, full);
            QVERIFY(QFileInfo(full).isAbsolute());
            QVERIFY(!launcher.started.first().wait);
            // The batch file is written with the configured port in it, so its content follows the
            // setting.
            QCOMPARE(lesFil(full), QByteArray("copy Kasse.txt COM1\r\n"));
            QCOMPARE(QFile::exists(mappe + T("/molvex_open.txt")), medMappe);
        }
        QCOMPARE(QFile::exists(mappe + T("/Kassekvittering_700.txt")), kvittering);
        if (!bat)
            QVERIFY(!QFile::exists(mappe + T("/molvex_open.txt")));
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    // The invoice-number copy is made once and never replaced.
    void elektroniskKopi()
    {
        Fixture fx;
        TFormularListe liste;
        const QString formularer = fx.dir.filePath(T("Formular")) + QLatin1Char('/');
        StandardForms::install(formularer);
        TOrdreUtskriftMiljo miljo;
        miljo.ElektroniskKopi(T("Faktura"), formularer + T("Faktura.FAK"));
        const QString kopi = fx.dok + T("Faktura_700.pdf");
        const QByteArray forst = lesFil(kopi);
        QVERIFY(forst.startsWith("%PDF"));
        // Cutting the copy to 10 bytes marks it. If the second call wrote the file again the size
        // would change, so an unchanged size proves that the existing copy was left alone.
        QFile::resize(kopi, 10);
        miljo.ElektroniskKopi(T("Faktura"), formularer + T("Faktura.FAK"));
        QCOMPARE(QFileInfo(kopi).size(), 10);
        // Without the setting nothing is kept.
        fx.sql(T("update innstill set in_elektronisk_kopi = 0"));
        // The setting was changed by SQL, so the loaded settings must be read again before the
        // next call.
        fx.dm->LesInnstill();
        // Another form name is used on purpose: Faktura_700.pdf already exists and could not show
        // whether a copy was made.
        miljo.ElektroniskKopi(T("Kassekvittering"), formularer + T("Kassekvittering.KAS"));
        QVERIFY(!QFile::exists(fx.dok + T("Kassekvittering_700.pdf")));
    }

    // A printed credit note: form-7 payments on itself and on its invoice; a cash note
    // with the same number is left alone; a failing second payment leaves neither.
    void motregnKreditnota_data()
    {
        QTest::addColumn<bool>("feiler");
        QTest::newRow("settled") << false;
        QTest::newRow("second payment fails") << true;
    }
    void motregnKreditnota()
    {
        QFETCH(bool, feiler);
        Fixture fx;
        // Order 10 is invoice 700 and points at credit note order 1011; order 12 is a
        // cash note that got number 700 from its own counter.
        fx.sql(T(kreditnotaRows));
        // The two references use different numbers: the credit note points at invoice number 700,
        // while the invoice points back at order number 1011. The back reference is what tells
        // order 10 from order 12, which has the same number 700.
        fx.sql(T("update ordre set or_fakt_ref = 700 where or_id = 11;"
                 "update ordre set or_fakt_ref = 1011 where or_id = 10;"
                 "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, "
                 "or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, "
                 "or_an_id, or_internfaktura, or_vare_alltid_med, or_fakturanr) values "
                 "(12, 1012, 500, 500, 1, 1, 100, localtimestamp, 4, 25, 1, 7, 0, 1, 700);"));
        if (feiler)
            fx.sql(T("create function nei() returns trigger language plpgsql as "
                     "$$ begin if new.be_or_id = 10 then raise exception 'nei'; end if; "
                     "return new; end $$;"
                     "create trigger nei before insert on betaling for each row "
                     "execute function nei();"));
        fx.ordre(11);
        TOrdreUtskriftMiljo miljo;
        bool kastet = false;
        try {
            miljo.MotregnKreditnota();
        } catch (const Error &) {
            kastet = true;
        }
        // Dropped before the comparisons, because a failing QCOMPARE leaves the function at once
        // and the trigger would stay.
        if (feiler)
            fx.sql(T("drop trigger nei on betaling"));
        QCOMPARE(kastet, feiler);
        // Gives the payments of an order as "form:amount" in the order they were made, so one
        // comparison checks number, form and amount together.
        auto betalinger = [&](int id) {
            QStringList l;
            QSqlQuery q = fx.dm->dbMain->exec(
                T("select be_bf_id, be_belop from betaling where be_or_id = :id order by be_id"),
                {{T("id"), id}});
            while (q.next())
                l << T("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toDouble(), 0, 'f', 2);
            return l;
        };
        // The amounts are the credit note's total of -187.50 on itself and the opposite on the
        // invoice, so the two cancel out.
        QCOMPARE(betalinger(11), feiler ? QStringList() : QStringList{T("7:-187.50")});
        QCOMPARE(betalinger(10), feiler ? QStringList() : QStringList{T("7:187.50")});
        QCOMPARE(betalinger(12), QStringList());
    }

    // When the invoice does not point back and a cash note shares the number, which one
    // was credited is not known: nothing is settled.
    void motregnTvetydig()
    {
        Fixture fx;
        fx.sql(T(kreditnotaRows));
        // Compared with the test above, the back reference 1011 on order 10 is missing. Number 700
        // then fits both order 10 and order 12, and choosing either would be a guess.
        fx.sql(T("update ordre set or_fakt_ref = 700 where or_id = 11;"
                 "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, "
                 "or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, "
                 "or_an_id, or_internfaktura, or_vare_alltid_med, or_fakturanr) values "
                 "(12, 1012, 500, 500, 1, 1, 100, localtimestamp, 4, 25, 1, 7, 0, 1, 700);"));
        fx.ordre(11);
        TOrdreUtskriftMiljo().MotregnKreditnota();
        QCOMPARE(fx.scalar(T("select count(*) from betaling")).toInt(), 0);
    }

    // Through the print routine: one copy asked for and a delivered e-invoice print
    // nothing and offer no e-mail; the e-invoice carries the copy just made.
    void tilbudEfaktura()
    {
        Fixture fx;
        // Takes order 10 back to before invoicing, so that the print routine itself assigns the
        // number, with 700 as the next free one. The customer gets an e-mail address for invoices
        // as well, which shows that the e-invoice is offered first and the e-mail not at all once
        // it is delivered.
        fx.sql(T("update kunde set ku_faktura_epost = 'faktura@kunde.no' where ku_id = 500;"
                 "update ordre set or_status = 2, or_fakturanr = null, or_fakturadato = null, "
                 "or_kmstand = 12000 "
                 "where or_id = 10;"
                 "delete from ledigid where li_navn in ('OR_FAKTURANR', 'OR_KONTANTNR');"
                 "insert into ledigid (li_navn, li_nesteid) values ('OR_FAKTURANR', 700);"));
        fx.ordre(10);
        TestMiljo miljo;
        TFormularListe liste;
        miljo.formularer = fx.dir.filePath(T("Formular")) + QLatin1Char('/');
        StandardForms::install(miljo.formularer);
        Installasjon().FormularPath = miljo.formularer;
        // Set by hand because the test does not run the program's own check of the e-invoice
        // settings.
        Driftsmodus().bEInvoceSettingsOk = true;
        const QString folder = miljo.formularer;
        // The folder is captured by value, so the list does not depend on the lifetime of miljo.
        liste.formularPath = [folder] { return folder; };
        TFormular *f = liste.Add();
        f->JobName = T("Faktura");
        f->Extention = T("FAK");
        f->UserPreferredFileName = T("Faktura.FAK");
        f->Preview = false;
        // Preview is turned off both on the form and in the stored print settings, so that neither
        // leads the routine into a preview.
        Registry().writeBool(T("Printjob\\Faktura"), T("Preview"), false);
        miljo.liste = &liste;
        // One answer is enough: of the two texts expected below, the first is a question and the
        // second a message.
        fx.prompt.answer(Button::Yes);
        TOrdreUtskrift u(*fx.om, &miljo);
        QVERIFY(u.PrintFormularet(-1, 1, false, false, T("Faktura"), QString()));
        // The number is read back from the order instead of being assumed, and the file names
        // below are built from it.
        const int nr = fx.scalar(T("select or_fakturanr from ordre where or_id = 10")).toInt();
        QVERIFY(nr > 0);
        QCOMPARE(miljo.utskrifter, 0);
        QCOMPARE(fx.prompt.texts(),
                 (QStringList{T("Kunden er satt opp med e-faktura adresse. Vil du sende "
                                "fakturaen som en e-faktura til mottaker nå?"),
                              T("E-faktura sendt til: Ola Nordmann AS - 9908 1234 5")}));
        const QByteArray kopi = lesFil(fx.dok + T("Faktura_%1.pdf").arg(nr));
        QVERIFY(kopi.startsWith("%PDF"));
        const QByteArray lagret = lesFil(ftp.folder() + T("/ut/eInvoice_%1.txt").arg(nr));
        const QList<QByteArray> linjer = lagret.split('\n');
        // An older eInvoice_700.txt may already lie on the server from another test. Comparing its
        // attachment with the copy made now shows that the file was really replaced.
        const QByteArray fz = linjer.at(linjer.size() - 2).chopped(1);
        QVERIFY(fz.startsWith("FZ\tpdf\t\t380\t"));
        QCOMPARE(QByteArray::fromBase64(fz.mid(fz.lastIndexOf('\t') + 1)), kopi);
    }

    // Without an e-invoice address the invoice goes by e-mail when the user says so; an
    // invoice not made now is not offered by e-mail, a failed mail is shown.
    void tilbudEpost()
    {
        Fixture fx;
        // Without an e-invoice address the e-mail offer is next in turn. The port is put in by
        // arg() because the SMTP server chooses it when it starts.
        fx.sql(T("update kunde set ku_efaktura_adr = null, ku_faktura_epost = 'faktura@kunde.no' "
                 "where ku_id = 500;"
                 "update innstill set in_mailhost = '127.0.0.1', in_smtp_port = %1, "
                 "in_smtp_tls = 1, in_mailuseraccount = 'verksted@eksempel.no', "
                 "in_mailpassword = 'Smtp-Hemmelig-9', in_epost = 'post@bergbil.no'")
                   .arg(smtp.port()));
        fx.ordre(10);
        // Leveringstilbud attaches the kept copy and does not create it, so the file must be in
        // place before the call.
        fx.pdf(T("Faktura_700.pdf"));
        TOrdreUtskriftMiljo miljo;
        // Not invoiced now: no question.
        QCOMPARE(miljo.Leveringstilbud(T("Faktura"), false, false), 0);
        QVERIFY(fx.prompt.texts().isEmpty());
        // The SMTP server keeps the messages of the whole run, so the test counts from here.
        const qsizetype for_ = smtp.messages().size();
        fx.prompt.answer(Button::Yes);
        // The result is 1 when the invoice was delivered, and 0 when nothing was offered or the
        // sending failed, as the calls below show.
        QCOMPARE(miljo.Leveringstilbud(T("Faktura"), true, false), 1);
        QCOMPARE(fx.prompt.texts(),
                 (QStringList{T("Kunden er satt opp med e-post faktura adresse. Vil du sende "
                                "fakturaen som en e-post faktura til mottaker nå?"),
                              T("Epost faktura sendt til: Ola Nordmann AS - faktura@kunde.no")}));
        QCOMPARE(smtp.messages().size(), for_ + 1);
        const auto m = smtp.messages().last();
        QCOMPARE(m.rcptTo, QStringList{T("faktura@kunde.no")});
        QCOMPARE(m.attachments.size(), 1);
        QCOMPARE(m.attachments.first().data, pdfBytes());
        // Sent by e-mail from the preview: no offer at all.
        fx.prompt.clear();
        QCOMPARE(miljo.Leveringstilbud(T("Faktura"), true, true), 0);
        QVERIFY(fx.prompt.texts().isEmpty());
        // A missing copy: the mail fails and says so.
        QFile::remove(fx.dok + T("Faktura_700.pdf"));
        fx.prompt.answer(Button::Yes);
        // The user said yes, but the attachment is gone. The invoice is then not counted as
        // delivered, and the user is told so.
        QCOMPARE(miljo.Leveringstilbud(T("Faktura"), true, false), 0);
        QCOMPARE(fx.prompt.texts().last(),
                 T("Epost faktura IKKE sendt til: Ola Nordmann AS - faktura@kunde.no. FEILET!!!"));
    }
};

// Creates the main function that runs the slots. The class is declared in this source file, so the
// meta-object code generated for it is included after it.
QTEST_MAIN(tst_Levering)
#include "tst_levering.moc"
