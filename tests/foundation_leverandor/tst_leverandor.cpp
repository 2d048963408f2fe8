/*
 * Tests the wholesaler lookups, the AutoFrontal service job import, the basket price update and
 * the stock column of the order window against a real database and local HTTPS servers. Each test
 * points the program at a fake server or writes a job file, opens a Fixture filled from kShop,
 * calls the data module, and then compares the prompts, the requests received and the rows stored.
 * The environment is made once for the whole run, while init() resets settings, error log, job
 * file and locale before each test. The settings live outside the Fixture, so a server address can
 * be set before or after the modules are opened.
 */
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "httpsfake.h"
#include "shared/ErrorLog.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "ordrehovedvindu.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdrekunde.h"
#include "ordretestcontext.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "services/AutoDataGateway.h"
#include "testca.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using testsupport::FakeResponse;
using testsupport::HttpsFake;
using testsupport::RecordedRequest;

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Two wholesalers at the gateway (Hafnor and the Skien warehouse itself), an article of
// each, one without a supplier, the labour article, and an order with a Hafnor line.
const QString kShop = testsupport::ordreverkstedRader() + T(R"(
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_ikke_bileier) values
  (500, 'Ola Nordmann', 3, 0), (900, 'Kontantkunde', 3, 0);
insert into leverandor (le_id, le_navn) values (40, 'Hafnor AS'), (41, 'Romnes Skien');
update autodata_leverandor set adl_autodata_ku_id = 'K 77', adl_molvex_le_id = 40
  where adl_le_id = 9501;
update autodata_leverandor set adl_autodata_ku_id = 'K88', adl_molvex_le_id = 41
  where adl_le_id = 9631;
insert into varegruppe (vg_id, vg_navn, vg_utprisfaktor) values (5, 'Deler', 1.25);
insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_prisut, va_lagerstyres, va_enhet, va_aktiv) values
  ('HAF-12/3', 'BREMSEKLOSS FORAN', 5, 40, 199.5, 1, 'STK', 1),
  ('ROM-555', 'VISKERBLAD', 5, 41, 89, 1, 'STK', 1),
  ('EGEN1', 'EGEN VARE', 5, null, 10, 1, 'STK', 1),
  ('OLJE5W30', 'MOTOROLJE 5W-30 1L', 5, null, 120, 1, 'STK', 1),
  ('FILTW712', 'OLJEFILTER W712', 5, null, 189, 1, 'STK', 1),
  ('ARB', 'ARBEID', 5, null, 900, 0, 'TIM', 1);
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values ('HAF-12/3', 100, 3)
  on conflict do nothing;
insert into ledigid (li_navn, li_nesteid) values ('OR_ID', 100)
  on conflict (li_navn) do update set li_nesteid = 100;
delete from ansatt;
insert into ansatt (an_id, an_navn, an_sluttet) values (7, 'Kari', 0);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_an_id,
  or_internfaktura, or_autoarbeid) values
  (1, 1001, 500, 500, 3, 2, 100, '2026-12-14 09:00', 2, 25, 1, 0, 7, 0, 0);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_kostpris, ol_mvakode, ol_enhet, ol_linjenr) values
  (100, 1, 'HAF-12/3', 'BREMSEKLOSS FORAN', 2.5, 199.5, 0, 120, 1, 'STK', 1000);
)");

// Tests hand the program only the server's root address, so a request that arrives on this path
// shows that the program added the path itself.
const char *kSide = "/molvex/molvex3.php";

// A log that can't be opened reads as an empty string, the same as an empty log, so a test that
// expects an entry fails in both cases.
QString errorLog()
{
    QFile f(ErrorLog::fileName());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The query exactly as it reached the gateway.
QByteArray sendtSporring(const RecordedRequest &r)
{
    // The text is cut between the first '?' and the last blank, which stands before the protocol
    // version. In "GET /p?a=b HTTP/1.1" q is 6 and end is 10, so mid(7, 3) gives "a=b". Nothing is
    // decoded, which lets the tests check the escapes as well.
    const QByteArray line = r.requestLine;
    const qsizetype q = line.indexOf('?');
    const qsizetype end = line.lastIndexOf(' ');
    return q < 0 ? QByteArray() : line.mid(q + 1, end - q - 1);
}

} // namespace

class tst_Leverandor : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Holds the job file for the whole run; QTemporaryDir deletes the folder with its content when
    // the test object goes.
    QTemporaryDir temp;

    // One opened program with the kShop data. The destructor body runs before the members are
    // destroyed, so prompt still exists while close() shuts the modules down.
    struct Fixture : testsupport::OrdreTestModuler
    {
        // Collects the messages the program would show, so a test can demand an exact text or,
        // with an empty list, that nothing was shown.
        testsupport::ScriptedPrompt prompt;
        // extraSql runs after the kShop rows and may therefore refer to them.
        explicit Fixture(const QString &extraSql = QString()) { openMain(kShop + extraSql); }
        ~Fixture() { close(); }
        QVariant scalar(const QString &sql) { return db.connection().scalar(sql); }
    };

    // The service job as the AutoFrontal program writes it: nine header lines, then
    // one line per part (name; quantity; generic numbers).
    static QByteArray jobbfil(const QString &arbeidstid = QStringLiteral("1,5"),
                              const QString &delelinjer = QString())
    {
        // The default parts cover the forms a quantity can take: a number inside text, a plain
        // number, "null,00" and nothing. They also cover one part with several generic numbers and
        // one with none. An empty argument selects this list, so a job without parts can't be
        // asked for here.
        const QString deler = delelinjer.isEmpty() ? T("Motorolje;Olje=4,5 liter;101\r\n"
                                                       "Oljefilter;2;102;103; 104 \r\n"
                                                       "Luftfilter;null,00;105\r\n"
                                                       "Tennplugger;;106\r\n"
                                                       "Pakning;1\r\n")
                                                   : delelinjer;
        return (T("AutoFrontal\r\nJobb 17\r\n 12345 \r\nx\r\nService 60 000 km;Stor service\r\n"
                  "Olje;filter\r\nx\r\n") +
                arbeidstid + T("\r\nlink=abc\r\n") + deler)
            .toUtf8();
    }
    static void skrivFil(const QByteArray &innhold)
    {
        // The file is closed when f goes out of scope, so all the content is on disk before the
        // caller starts the import.
        QFile f(TMaindatamodule::AutofrontalFil());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(innhold);
    }
    // Turns each record into one string with the fields joined by '|', in dataset order; an empty
    // field shows as two bars in a row. The loop leaves the cursor past the last record, so call
    // first() or locate() before reading fields afterwards.
    static QStringList rader(platform::Dataset &ds, const QStringList &felt)
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList r;
            for (const QString &f : felt)
                r << ds.fieldByName(f).asString();
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The service job's folder is the temporary folder: one of this program's own.
        QVERIFY(temp.isValid());
        // Must come before anything asks for the temporary folder, since Qt takes it from this
        // variable on Unix. Otherwise the job file would land in the folder shared with other
        // programs.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianShop();
        testsupport::nullstillProgramtilstand();
    }
    void cleanupTestCase()
    {
    }
    void init()
    {
        // Clearing comes first, as it would also remove the CA file setting written next. Without
        // that setting the client would have no reason to accept the certificate of HttpsFake.
        env->clearSettings();
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         testsupport::TestCa::trusted().caFile());
        // With the old log gone, whatever errorLog() returns was written during the current test.
        QFile::remove(ErrorLog::fileName());
        // A job file left by badNumberKeepsTheFile, where it is meant to survive, would otherwise
        // be picked up by the next import.
        QFile::remove(TMaindatamodule::AutofrontalFil());
        // quantityAlwaysWithComma switches the default locale and doesn't put it back; this keeps
        // the change from reaching later tests.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    }

    // ------------------------------------------------------------ the gateway

    void stockCheckMessage_data()
    {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("query");
        // The answer holds stock, price and the second warehouse's stock behind a letter. In the
        // query the article is split at its hyphen into HAF and 12/3, followed by the customer
        // number and supplier id from autodata_leverandor and the quantity. The slash and the
        // blank are escaped, as 12%2F3 and K%2077, but the bars are not.
        QTest::newRow("second warehouse")
            << T("HAF-12/3") << QByteArray("4|250,00|R12")
            << T("Beholdning Hafnor: 4 stk, pris kr. 250,00\nBeholdning Romnes Skien "
                 "hovedlager: 12")
            << QByteArray("vare01=HAF|12%2F3|K%2077|9501|2,50&rader=01&merknad=");
        // The answer still carries R12, yet it must not show: for this supplier the first figure
        // is already the Skien stock.
        QTest::newRow("Skien itself: no second line")
            << T("ROM-555") << QByteArray("4|250,00|R12")
            << T("Beholdning Romnes: 4 stk, pris kr. 250,00")
            << QByteArray("vare01=ROM|555|K88|9631|2,50&rader=01&merknad=");
        // "12,0" becomes 12 and "S3,5" loses both its letter and its decimals to become 3, whereas
        // the price keeps its comma part.
        QTest::newRow("items cut at their comma")
            << T("HAF-12/3") << QByteArray("12,0|99,50|S3,5")
            << T("Beholdning Hafnor: 12 stk, pris kr. 99,50\nBeholdning Romnes Skien "
                 "hovedlager: 3")
            << QByteArray("vare01=HAF|12%2F3|K%2077|9501|2,50&rader=01&merknad=");
        // Nothing stands before the comma in ",5", so the stock reads 0. The answer also lacks a
        // third item, and then the line for the second warehouse is left out.
        QTest::newRow("empty stock is 0")
            << T("HAF-12/3") << QByteArray(",5|10,00")
            << T("Beholdning Hafnor: 0 stk, pris kr. 10,00")
            << QByteArray("vare01=HAF|12%2F3|K%2077|9501|2,50&rader=01&merknad=");
    }
    void stockCheckMessage()
    {
        QFETCH(QString, article);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QFETCH(QByteArray, query);
        HttpsFake fake;
        fake.answer("GET", QString::fromLatin1(kSide), FakeResponse::text(200, answer));
        Installasjon().sAutoDataUrl = fake.url(QStringLiteral("/"));
        Fixture fx;
        fx.dm->SjekkBeholdningPris(article, 2.5);
        // Comparing the whole list also proves that exactly one message was shown.
        QCOMPARE(fx.prompt.texts(), QStringList{message});
        QCOMPARE(fake.requests.size(), 1);
        QCOMPARE(fake.requests[0].path, QString::fromLatin1(kSide));
        // Compared in raw form, because a decoded query would look the same with wrong escaping.
        QCOMPARE(sendtSporring(fake.requests[0]), query);
    }

    // The quantity goes with a decimal comma whatever the locale's separator.
    void quantityAlwaysWithComma_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("comma") << QLocale(QLocale::NorwegianBokmal, QLocale::Norway);
        QTest::newRow("point") << QLocale(QLocale::English, QLocale::UnitedStates);
    }
    void quantityAlwaysWithComma()
    {
        QFETCH(QLocale, locale);
        // Set before the Fixture is built, so the modules open under this locale too.
        QLocale::setDefault(locale);
        HttpsFake fake;
        fake.answer("GET", QString::fromLatin1(kSide), FakeResponse::text(200, "1|2|3"));
        Installasjon().sAutoDataUrl = fake.url(QStringLiteral("/"));
        Fixture fx;
        fx.dm->SjekkBeholdningPris(T("HAF-12/3"), 2.5);
        QCOMPARE(fake.requests.size(), 1);
        // Decoded here, since only the digits matter: 2.5 must arrive as "2,50" under the American
        // locale as well.
        QCOMPARE(
            fake.requests[0].query.queryItemValue(QStringLiteral("vare01"), QUrl::FullyDecoded),
            T("HAF|12/3|K 77|9501|2,50"));
    }

    void shortStockText_data()
    {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");
        // The stock is padded to three characters, "  4" here and " 14" in the next row. The price
        // is the article's own va_prisut, 199.5 written as 199,50, and not the 250,00 in the
        // answer.
        QTest::newRow("with the second warehouse")
            << T("HAF-12/3") << QByteArray("4|250,00|R12") << T("  4(12)stk/kr.199,50");
        QTest::newRow("Skien itself")
            << T("ROM-555") << QByteArray("14|250,00|R12") << T(" 14stk/kr.89,00");
        // An answer that isn't in the bar-separated form gives a fixed text instead of an
        // exception; the request has still been sent and is counted.
        QTest::newRow("technical fault")
            << T("HAF-12/3") << QByteArray("Teknisk feil hos grossist") << T("Ikke tilgjengelig!");
        // EGEN1 has no supplier, so the text is empty and the gateway must not be asked, even
        // though the fake has an answer ready.
        QTest::newRow("no link") << T("EGEN1") << QByteArray("4|250,00|R12") << QString();
    }
    void shortStockText()
    {
        QFETCH(QString, article);
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        HttpsFake fake;
        fake.answer("GET", QString::fromLatin1(kSide), FakeResponse::text(200, answer));
        Installasjon().sAutoDataUrl = fake.url(QStringLiteral("/"));
        Fixture fx;
        QCOMPARE(fx.dm->HentBeholdningPris(article), expected);
        QCOMPARE(fake.requests.size(), expected.isEmpty() ? 0 : 1);
        // Section 4 and onwards of "HAF|12/3|K 77|9501|1,00" is the quantity. The short text has
        // no quantity argument and asks for one piece.
        if (!expected.isEmpty())
            QCOMPARE(fake.requests[0]
                         .query.queryItemValue(QStringLiteral("vare01"), QUrl::FullyDecoded)
                         .section(QLatin1Char('|'), 4),
                     T("1,00"));
        // The short text is only returned to the caller, unlike SjekkBeholdningPris, which shows a
        // message.
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    void articleWithoutLinkDoesNothing()
    {
        HttpsFake fake;
        Installasjon().sAutoDataUrl = fake.url(QStringLiteral("/"));
        Fixture fx;
        // One article exists without a supplier, the other doesn't exist at all; both must end
        // quietly before a request is made.
        fx.dm->SjekkBeholdningPris(T("EGEN1"), 1);
        fx.dm->SjekkBeholdningPris(T("FINNES-IKKE"), 1);
        QCOMPARE(fake.requests.size(), 0);
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    // A failing request raises to the caller: a peer that never answers, and a server
    // whose certificate comes from another CA.
    void failingRequestsRaise()
    {
        Fixture fx;
        {
            // Accepting the connection isn't enough here: the call has to end by the client's own
            // time limit.
            testsupport::SilentServer stille;
            Installasjon().sAutoDataUrl = stille.url(QStringLiteral("/"));
            QElapsedTimer t;
            t.start();
            bool raised = false;
            try {
                fx.dm->HentBeholdningPris(T("HAF-12/3"));
            } catch (const platform::Error &) {
                raised = true;
            }
            QVERIFY(raised);
            // The bound of ten seconds tells a request that timed out from one that hung for long;
            // the time used is printed on failure.
            QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
        }
        {
            // This server's certificate is signed by the foreign CA, while init() registered only
            // the trusted one.
            HttpsFake fremmed(testsupport::TestCa::foreign().server());
            fremmed.answer("GET", QString::fromLatin1(kSide), FakeResponse::text(200, "1|2|3"));
            Installasjon().sAutoDataUrl = fremmed.url(QStringLiteral("/"));
            bool raised = false;
            try {
                fx.dm->SjekkBeholdningPris(T("HAF-12/3"), 1);
            } catch (const platform::Error &) {
                raised = true;
            }
            QVERIFY(raised);
            // The TLS handshake must fail first, so that no article or customer number reaches a
            // server that can't prove who it is.
            QCOMPARE(fremmed.requests.size(), 0);
        }
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    // ------------------------------------------------------------ the service job

    void serviceJobImportAndConversion()
    {
        HttpsFake tecdoc;
        // What the lookup answers for each generic number. 102 and 106 give the same article in
        // different spellings, 103 and 105 name articles that vare doesn't have, and 104 gives
        // nothing.
        const QHash<QString, QByteArray> svar{
            {"101", "OLJE5W30<br>\r\n"}, {"102", "FILT-W712<br>\r\n"},
            {"103", "XXXX999<br>\r\n"},  {"104", ""},
            {"105", "YYYY1<br>\r\n"},    {"106", " FILT W712 <br>"}};
        tecdoc.handle("GET", QStringLiteral("/gettecdocservice.asp"),
                      [&svar](const RecordedRequest &r) {
                          return FakeResponse::text(
                              200, svar.value(r.query.queryItemValue(QStringLiteral("genart_id"))));
                      });
        Fixture fx;
        fx.db.connection().exec(QStringLiteral("update innstill set in_tecdoc_url = :u"),
                                {{QStringLiteral("u"), tecdoc.url(QStringLiteral("/"))}});
        // The modules were opened before the address was updated in innstill, so the settings have
        // to be read again.
        fx.dm->LesInnstill();

        QVERIFY(!fx.dm->HentAutoFrontalService()); // no file yet
        skrivFil(jobbfil());
        QVERIFY(fx.dm->HentAutoFrontalService());
        // A successful import consumes the file, so the same job can't be read in twice.
        QVERIFY(!QFile::exists(TMaindatamodule::AutofrontalFil()));
        // One row per generic number: Oljefilter has three and gives three rows with the same
        // quantity, while Pakning has none and gives no row. "Olje=4,5 liter" yields 4.5, and
        // "null,00" or an empty quantity yields 1. Quantity text that isn't a plain number is kept
        // in brackets after the name.
        QCOMPARE(rader(*fx.dm->mAutofrontalService,
                       {"Delenavn", "AntallEnheter", "GeneriskTecdocNr", "TecdocNr"}),
                 (QStringList{T("Motorolje. (Olje=4,5 liter)|4.5|101|12345"),
                              T("Oljefilter|2|102|12345"), T("Oljefilter|2|103|12345"),
                              T("Oljefilter|2|104|12345"), T("Luftfilter. (null,00)|1|105|12345"),
                              T("Tennplugger|1|106|12345")}));
        platform::Dataset &a = *fx.dm->mAutofrontalService;
        // rader() left the cursor at the end.
        a.first();
        QCOMPARE(a.fieldByName(QStringLiteral("Servicenavn")).asString(),
                 T("Service 60 000 km eller Stor service"));
        QCOMPARE(a.fieldByName(QStringLiteral("ServiceNavnEkstra")).asString(),
                 T("Olje eller filter"));
        QCOMPARE(a.fieldByName(QStringLiteral("ArbeidsTid")).asFloat(), 1.5);
        QCOMPARE(a.fieldByName(QStringLiteral("Linkparameter")).asString(), T("link=abc"));

        fx.dm->KonverterTilRomnesDelenr();
        // One lookup for each of the six imported rows, also for the number that gets an empty
        // answer.
        QCOMPARE(tecdoc.requests.size(), 6);
        QCOMPARE(tecdoc.requests[0].query.queryItemValue(QStringLiteral("tecdoc_id")), T("12345"));
        // The labour line comes first and is already included: 1.5 hours at 900 makes 1350. Other
        // lines start outside the order with a total of 0. FILT-W712 is found as FILTW712, and the
        // same article from 106 adds no second row. The numbers without an article in vare leave a
        // single "-" row, under Oljefilter.
        QCOMPARE(rader(*fx.dm->mRomnesDeler, {"VareNr", "VareNavn", "Mengde", "SkalVereMed",
                                              "Hovedkategori", "Pris", "PrisTot"}),
                 (QStringList{T("ARB|ARBEID|1.5|true||900|1350"),
                              T("OLJE5W30|MOTOROLJE 5W-30 1L|4.5|false|Motorolje. (Olje=4,5 "
                                "liter)|120|0"),
                              T("FILTW712|OLJEFILTER W712|2|false|Oljefilter|189|0"),
                              T("-|NB! mangler link til varenummer!: ***Oljefilter***|2|false|"
                                "Oljefilter||0")}));
        // A line taken into the order counts in the total.
        platform::Dataset &r = *fx.dm->mRomnesDeler;
        QVERIFY(r.locate(QStringLiteral("VareNr"), QStringLiteral("FILTW712")));
        r.fieldByName(QStringLiteral("SkalVereMed")).setValue(true);
        r.post();
        // 2 pieces at 189 make 378, where the total was 0 as long as SkalVereMed was false.
        QCOMPARE(r.fieldByName(QStringLiteral("PrisTot")).asFloat(), 378.0);
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    // A value that is no number stops the import: nothing read, the file kept, the
    // line named.
    void badNumberKeepsTheFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("line");
        QTest::newRow("labour time") << jobbfil(T("1,5 t")) << T("Linje 8 ");
        QTest::newRow("generic number")
            << jobbfil(T("1,5"), T("Olje;1;101\r\nFilter;1;10x2\r\n")) << T("Linje 11 ");
        QTest::newRow("quantity") << jobbfil(T("1,5"), T("Olje;mye;101\r\n")) << T("Linje 10 ");
    }
    void badNumberKeepsTheFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, line);
        Fixture fx;
        skrivFil(file);
        QVERIFY(!fx.dm->HentAutoFrontalService());
        QVERIFY(QFile::exists(TMaindatamodule::AutofrontalFil()));
        // The import is all or nothing, so the user can correct the kept file and read it again
        // without getting double rows.
        QCOMPARE(fx.dm->mAutofrontalService->recordCount(), 0);
        QCOMPARE(fx.prompt.texts().size(), 1);
        QVERIFY2(fx.prompt.texts()[0].startsWith(line), qPrintable(fx.prompt.texts()[0]));
        QVERIFY(fx.prompt.texts()[0].contains(T("Ingenting er lest inn")));
    }

    // Older versions of the program wrote the Windows code page.
    void windowsCodePageFile()
    {
        Fixture fx;
        // In this code page "ø" is the single byte 0xF8, which never occurs in valid UTF-8. The
        // name only comes out right if the import handles both encodings.
        QStringEncoder cp1252("windows-1252");
        skrivFil(
            QByteArray(cp1252(QString::fromUtf8(jobbfil(T("2"), T("Støtdemper bak;2;301\r\n"))))));
        QVERIFY(fx.dm->HentAutoFrontalService());
        QCOMPARE(rader(*fx.dm->mAutofrontalService, {"Delenavn", "ArbeidsTid"}),
                 QStringList{T("Støtdemper bak|2")});
    }

    // ------------------------------------------------------------ basket prices

    void basketPrices()
    {
        Fixture fx;
        // The first price is raised by a quarter before it is stored, 100,00 to 125 in va_prisut,
        // while the second goes into va_prisinn as it is. Both arrive as text, with or without a
        // decimal comma.
        QVERIFY(fx.dm->OppdaterVarePris(T("OLJE5W30"), T("100,00"), T("60")));
        QCOMPARE(fx.scalar(QStringLiteral("select va_prisut from vare where va_id = 'OLJE5W30'"))
                     .toDouble(),
                 125.0);
        QCOMPARE(fx.scalar(QStringLiteral("select va_prisinn from vare where va_id = 'OLJE5W30'"))
                     .toDouble(),
                 60.0);
        // Zero leaves a price as it is.
        QVERIFY(fx.dm->OppdaterVarePris(T("OLJE5W30"), T("0"), T("")));
        QCOMPARE(fx.scalar(QStringLiteral("select va_prisut from vare where va_id = 'OLJE5W30'"))
                     .toDouble(),
                 125.0);

        // A refusal is told to the caller and written down with the article.
        fx.db.connection().execScript(QStringLiteral(
            "create function sperr() returns trigger language plpgsql as $$ begin raise "
            "exception 'prisene er sperret'; end $$; create trigger sperr before update on vare "
            "for each row execute function sperr();"));
        // The trigger makes the database refuse the update. The error must come back as false
        // rather than as an exception.
        QVERIFY(!fx.dm->OppdaterVarePris(T("OLJE5W30"), T("200"), T("100")));
        const QString log = errorLog();
        // The log needs both the article and the database's own message, since the caller learns
        // only that the update failed.
        QVERIFY2(log.contains(T("OLJE5W30")) && log.contains(T("prisene er sperret")),
                 qPrintable(log));
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    // ------------------------------------------------------------ from the order window

    void orderLineShowsTheWholesalersStock()
    {
        HttpsFake fake;
        fake.answer("GET", QString::fromLatin1(kSide), FakeResponse::text(200, "7|180,00|R40"));
        // Here the address is written straight to the registry under the gateway's own key, not
        // through Installasjon as in the other tests.
        platform::Registry().writeString(QString::fromLatin1(AutoDataGateway::RegistryKey),
                                         QString::fromLatin1(AutoDataGateway::RegistryValue),
                                         fake.url(QStringLiteral("/")));
        struct VinduFixture : Fixture
        {
            std::unique_ptr<TfrmMain> main;
            VinduFixture()
            {
                // The order module has to be open before the main window starts, as the window's
                // actions work on it.
                openOrdre();
                main = testsupport::startMainWindow();
            }
            ~VinduFixture()
            {
                // The window goes down first, while the order module it uses is still open. The
                // Fixture destructor then calls close() once more, so close() has to bear being
                // called twice.
                testsupport::stopOrdreHovedvindu(main, *om);
                close();
            }
        };
        {
            VinduFixture fx;
            fx.main->action(QStringLiteral("actiOrdre"))->trigger();
            QVERIFY(frmOrdre);
            // Drops any unsaved record in tblOrdre, so that the move to order 1 doesn't take a
            // pending edit with it.
            fx.om->tblOrdre->cancel();
            QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 1));
            // Lets queued updates reach the grid before its rows are counted.
            QApplication::processEvents();
            QTableView *grid = frmOrdre->findChild<QTableView *>(QStringLiteral("dbgOrdrelinjeNy"));
            QVERIFY(grid);
            QCOMPARE(grid->model()->rowCount(), 1);
            // The column is offered in the header's menu; shown here as a user would.
            int kolonne = -1;
            // The column is found by its caption, so the test doesn't depend on column order. If
            // no caption matches, kolonne stays -1 and the next check stops the test.
            for (int i = 0; i < grid->model()->columnCount(); ++i)
                if (grid->model()->headerData(i, Qt::Horizontal).toString() == T("Beh. Grossist"))
                    kolonne = i;
            QVERIFY(kolonne >= 0);
            // It must start hidden, or the later check would not prove that the menu made it
            // visible.
            QVERIFY(grid->isColumnHidden(kolonne));
            // The header's menu: the column ticked there shows.
            QStringList valg;
            // Queued before the menu opens, because the menu runs its own event loop and holds up
            // the test until it closes; the timer fires inside that loop. If no menu appears, valg
            // stays empty and the check below fails.
            QTimer::singleShot(0, [&valg] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction *a : menu->actions())
                    valg << a->text();
                if (auto *a = menu->findChild<QAction *>(QStringLiteral("InfoBilde1")))
                    a->trigger();
                // Ends the menu's event loop; without it the signal below would not return.
                menu->close();
            });
            // Emitting the signal directly replaces a right click on the header.
            Q_EMIT grid->horizontalHeader()->customContextMenuRequested(QPoint(5, 5));
            // Columns that are not meant for the user, and those without a caption, must not be
            // offered.
            QVERIFY2(valg.contains(T("Beh. Grossist")) && !valg.contains(T("Ordrelinje ID")) &&
                         !valg.contains(QString()),
                     qPrintable(valg.join(QLatin1Char(','))));
            QVERIFY(!grid->isColumnHidden(kolonne));
            const QModelIndex celle = grid->model()->index(0, kolonne);
            QVERIFY(!grid->model()->data(celle, Qt::DecorationRole).isNull());
            // A mouse click only reaches a cell inside the viewport, and the newly shown column
            // may lie outside it.
            grid->scrollTo(celle);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(celle).center());
            // Waits for the message, since it need not be there the moment the click returns.
            QTRY_COMPARE(fx.prompt.texts().size(), 1);
            QCOMPARE(fx.prompt.texts()[0],
                     T("Beholdning Hafnor: 7 stk, pris kr. 180,00\nBeholdning Romnes Skien "
                       "hovedlager: 40"));
            QCOMPARE(fake.requests.size(), 1);
            // The quantity sent is the order line's own ol_levert, 2.5, written as "2,50".
            QVERIFY(sendtSporring(fake.requests[0]).contains("|2,50&"));
        }
    }
};

// Creates the QApplication that the window test needs. The .moc include after it is required
// because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(tst_Leverandor)
#include "tst_leverandor.moc"
