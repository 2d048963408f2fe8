/*
 * Tests how a stock lookup at a supplier turns an article number into the messages a shop user
 * sees. A test scripts answers on an HTTPS fake, points the supplier addresses at it and opens a
 * fixture with a small shop database. It then calls LevBeholdning::VisLevBeh, and compares the
 * captured prompt texts and the requests the fake recorded. Small pieces such as answer parsing,
 * address completion and query building are tested directly, without a fake. The last test drives
 * the same lookup through the article search dialog. Settings and the login token outlive a single
 * test, so init() resets them before each one.
 */
#include "articles/frmVareSok.h"
#include "customers/LevBeholdning.h"
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "httpsfake.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "services/AutoDataGateway.h"
#include "services/GSBildelerService.h"
#include "services/SAPGateWayV2Service.h"
#include "testca.h"
#include "testenv.h"
#include "testlocale.h"

#include <QDomDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

using testsupport::FakeResponse;
using testsupport::HttpsFake;
using testsupport::RecordedRequest;

namespace {

// The source holds Norwegian letters as UTF-8 bytes, so literals go through here; a Latin-1
// conversion would turn each ø into two characters and break the comparisons.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// A wholesaler at the gateway, GS Bildeler, a Hellanor branch named in mixed case, a
// plain supplier and one whose gateway customer id is empty; an article of each.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_hella_bruker = 'hbruker', in_hella_passord = 'hpass',
  in_hella_kundenr = '4711';
insert into kunde (ku_id, ku_navn) values (8100, 'Avdeling Lev');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (8100, 81, 1);
insert into leverandor (le_id, le_navn) values (40, 'Hafnor AS'), (41, 'GS Bildeler AS'),
  (42, 'hellanor Oslo'), (43, 'Vanlig Leverandør'), (44, 'Uten Kundenr');
insert into autodata_leverandor (adl_le_id, adl_navn, adl_autodata_ku_id, adl_molvex_le_id)
  values (9700, 'Hafnor', 'K 77', 40), (9701, 'Uten', '', 44);
insert into vare (va_id, va_navn, va_le_id, va_prisut, va_lagerstyres, va_aktiv) values
  ('HAF-12&3', 'LEVTEST BREMSEKLOSS', 40, 199.5, 1, 1),
  ('1234567', 'LEVTEST LYKT', 41, 100, 1, 1),
  ('GSB-123', 'GS PREFIKS', 41, 100, 1, 1),
  ('GSB 4711', 'GS BLANK', 41, 100, 1, 1),
  ('GSB-12A', 'GS BOKSTAV', 41, 100, 1, 1),
  ('GSB-', 'GS TOM', 41, 100, 1, 1),
  ('GSBILDEL', 'GS UTEN TALL', 41, 100, 1, 1),
  ('HEL-100', 'LEVTEST FILTER', 42, 50, 1, 1),
  ('VAN-1', 'LEVTEST VANLIG', 43, 10, 1, 1),
  ('UTE-1', 'LEVTEST UTEN', 44, 10, 1, 1),
  ('EGEN1', 'LEVTEST EGEN', null, 10, 1, 1);
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall)
  select va_id, 8100, 1 from vare where va_navn like 'LEVTEST%' on conflict do nothing;
)";

// Paths the fake answers on. The gateway and kHella clients are given only the fake's root and
// must add these paths themselves, so a wrongly built address never meets its scripted answer.
const char *kAutoData = "/molvex/molvex3.php";
const char *kGs = "/service/service.asmx";
const char *kHella = "/cgi-bin/jsmdirect";

// The default message that ends a lookup without a result. The supplier name must be spelled
// exactly as in le_navn, so "hellanor Oslo" keeps its small h.
QString standard(const char *vaId, const char *lev)
{
    return T("Det finnes dessverre ikke direkte oppslag til beholdning på varenummer \"") +
           T(vaId) + T("\" for leverandør ") + T(lev) + T(".");
}

// Places the body as the first element of the SOAP body, unescaped, so callers pass finished XML.
// The helpers below supply the operation element, or a fault in its place.
QByteArray soap(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// The default token is the one the item lookups must send back; gsLogsInOnceAndShowsStockAndPrice
// looks for the same string in the requests and in the login object.
QByteArray gsLogin(const QByteArray &token = "0f8fad5b-d9cb-469f-a165-70867728950e")
{
    return soap("<LoginResponse xmlns=\"http://tempuri.org/\"><LoginResult>" + token +
                "</LoginResult></LoginResponse>");
}

// Takes zero or more BasketItem elements as raw XML. An empty argument makes a valid answer with
// an empty result, which is a different case from a fault.
QByteArray gsItems(const QByteArray &items)
{
    return soap("<GetItemInfoByIdResponse xmlns=\"http://tempuri.org/\"><GetItemInfoByIdResult>" +
                items + "</GetItemInfoByIdResult></GetItemInfoByIdResponse>");
}

// The text comes back inside the failure message, which is how the tests see that the service's
// own explanation reaches the user. The word "Fault" in the body is also what gsFaults uses to
// choose the HTTP status.
QByteArray fault(const QByteArray &text)
{
    return soap("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + text +
                "</faultstring></soap:Fault>");
}

// par1 carries the stock text, entries of the form name:quantity separated by semicolons. netValue
// has no decimal point: the default 25050 is expected on screen as 250,50, so the last two digits
// are the decimals.
QByteArray hellaAnswer(const QByteArray &par1, const QByteArray &netValue = "25050")
{
    return soap("<ns:SALESORDERResponse xmlns:ns=\"urn:SAPGateWayV2Service\">"
                "<Z_NF_SALESORDERV2_Response><ID>MVX-1</ID><ORDER_ITEMS_OUT><item>"
                "<MATERIAL>HEL-100</MATERIAL><NET_VALUE>" +
                netValue + "</NET_VALUE><RESPONSE_PAR1>" + par1 +
                "</RESPONSE_PAR1></item></ORDER_ITEMS_OUT><RETURN><CODE>0</CODE></RETURN>"
                "<SALESDOCUMENT/></Z_NF_SALESORDERV2_Response></ns:SALESORDERResponse>");
}

// The query exactly as it reached the gateway.
QByteArray sentQuery(const RecordedRequest &r)
{
    // Works on the raw request line, since a parsed and rebuilt query could hide whether a
    // character was sent escaped. In "GET /path?a=1 HTTP/1.1" the text between the first question
    // mark and the last blank is "a=1".
    const QByteArray line = r.requestLine;
    const qsizetype q = line.indexOf('?');
    const qsizetype end = line.lastIndexOf(' ');
    // The length leaves out both the question mark and the closing blank. Without a question mark
    // the result is empty instead of a piece of the path.
    return q < 0 ? QByteArray() : line.mid(q + 1, end - q - 1);
}

// A missing child gives a null element whose text() is empty, just like an element that is there
// but empty. Tests that expect an empty value therefore also compare childNames, which does tell
// the two apart.
QDomElement child(const QDomElement &e, const char *name)
{
    return e.firstChildElement(QString::fromLatin1(name));
}

// Keeps document order, so comparing the list checks the sequence as well as the names.
// localName() is only filled in when the document was parsed with namespace processing, hence the
// true passed to setContent in the callers.
QStringList childNames(const QDomElement &e)
{
    QStringList out;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        out << c.localName();
    return out;
}

} // namespace

// Qt Test calls the private slots; one with a _data partner runs once per row. The environment is
// made in initTestCase and lives as long as this object, while a fixture lives only for the test,
// or the data row, that declares it.
class tst_LevBeholdning : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // A shop opened for one test and closed when it goes out of scope. The tests that use a fake
    // call pointAt first, so the addresses are already in place when the shop opens.
    struct Fixture : testsupport::OrdreTestModuler
    {
        // Captures the messages in the order they were shown. The list grows over the fixture's
        // life, so two lookups in one test leave the texts of both. As a member it exists before
        // the constructor body opens the shop.
        testsupport::ScriptedPrompt prompt;
        Fixture()
        {
            // Runs first because the script makes sure there is an innstill row; the update that
            // follows has no where clause and would change nothing in an empty table.
            openMain(T(kShop));
            // The shop's account at GS Bildeler, its password stored encrypted.
            dm->dbMain->exec(
                T("update innstill set in_gsbildeler_bruker = 'gsbruker', "
                  "in_gsbildeler_passord = :p"),
                {{T("p"), Credentials::Encrypt(T("IN_GSBILDELER_PASSORD"), T("gspass"))}});
        }
        // The body of a destructor runs before the members and the base are destroyed, so the
        // prompt is still there while the shop closes.
        ~Fixture() { close(); }
        QVariant scalar(const QString &sql) { return db.connection().scalar(sql); }
    };

    // Every kind of supplier at one fake.
    static void pointAt(HttpsFake &fake)
    {
        // Only the root is set; the client appends the path in kAutoData.
        Installasjon().sAutoDataUrl = fake.url(QStringLiteral("/"));
        // A complete service address, which must be used unchanged; the serviceAddresses rows
        // cover the shorter forms.
        platform::Registry().writeString(QStringLiteral("FileServer"), QStringLiteral("GSShopUrl"),
                                         fake.url(QString::fromLatin1(kGs)));
        // The bare host, so the client has to add both the path and the SAPGATEWAYV2 query;
        // hellanorInquiry checks the two in the recorded request.
        platform::Registry().writeString(QString::fromLatin1(sapgateway::RegistryKey),
                                         QString::fromLatin1(sapgateway::RegistryValue),
                                         fake.url(QString()));
    }

private Q_SLOTS:
    // Run once by Qt Test before the first test. The environment is kept in a member because
    // init() needs it again for every test.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianShop();
        testsupport::nullstillProgramtilstand();
    }
    void cleanupTestCase()
    {
    }
    // Qt Test calls this before every test function and every data row, so no row sees the
    // addresses an earlier one wrote.
    void init()
    {
        env->clearSettings();
        // Has to follow clearSettings, which would otherwise take this setting away again. It
        // names the certificate file of the test CA, which the HTTP client needs in order to
        // accept the fake's HTTPS certificate.
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         testsupport::TestCa::trusted().caFile());
        // The login object is shared by the whole process. A token left from an earlier test would
        // skip the login, and the tests that expect Login as the first recorded request would
        // fail.
        TGSBildelerInnlogging::instance().Glem();
    }

    // ------------------------------------------------------------ pieces of the answers

    void fields_data()
    {
        // Fields count from 0 and are split by bars. Field n above 0 starts after the nth bar and
        // ends at the next bar or at the end of the text, so in "4|250,00|R12" field 2 is "R12"
        // with or without a closing bar. Field 0 needs a bar after it: a text with no bar at all,
        // such as an error sentence, has no first field.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("field");
        QTest::newRow("first") << T("4|250,00|R12") << 0 << T("4");
        QTest::newRow("middle") << T("4|250,00|R12") << 1 << T("250,00");
        QTest::newRow("last without a closing bar") << T("4|250,00|R12") << 2 << T("R12");
        QTest::newRow("last with a closing bar") << T("4|250,00|R12|") << 2 << T("R12");
        QTest::newRow("beyond the separators") << T("4|250,00") << 2 << QString();
        QTest::newRow("no bar: no first field") << T("4") << 0 << QString();
        QTest::newRow("empty field") << T("||x") << 1 << QString();
    }
    void fields()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, field);
        QCOMPARE(LevBeholdning::Felt(text, n), field);
    }

    // Position 1 is the first entry and 2 the last, counted from 1 unlike the fields above. The
    // number is what follows the colon, so "Hovedlager:120;Min avdeling:3;" gives 120 and 3. The
    // decimal sign in the answer is a point, and an entry with no colon or no digits counts as 0
    // instead of failing.
    void quantities_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("qty");
        const QString both = T("Hovedlager:120;Min avdeling:3;");
        QTest::newRow("head office first") << both << 1 << 120.0;
        QTest::newRow("branch last") << both << 2 << 3.0;
        QTest::newRow("last without its ;") << T("Hovedlager:120;Min avdeling:37") << 2 << 37.0;
        QTest::newRow("only one, without ;") << T("Hovedlager:120") << 1 << 120.0;
        QTest::newRow("decimal point") << T("A:1.5;B:2.25;") << 2 << 2.25;
        QTest::newRow("no colon, first") << T("Hovedlager 120;") << 1 << 0.0;
        QTest::newRow("no colon, last") << T("Hovedlager 120;") << 2 << 0.0;
        QTest::newRow("empty") << QString() << 2 << 0.0;
        QTest::newRow("no digits") << T("A:;B:ingen;") << 2 << 0.0;
    }
    void quantities()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(double, qty);
        QCOMPARE(LevBeholdning::GetQty(text, position), qty);
    }

    // The address settings: a host alone gets the service's path.
    void serviceAddresses_data()
    {
        QTest::addColumn<QString>("gsSetting");
        QTest::addColumn<QString>("gsUrl");
        QTest::addColumn<QString>("hellaSetting");
        QTest::addColumn<QString>("hellaUrl");
        // The first row shows that a port is kept and that a closing slash is not doubled when the
        // path is added.
        QTest::newRow("hosts") << T("https://shop.example:8443")
                               << T("https://shop.example:8443/service/service.asmx")
                               << T("https://sap.example/")
                               << T("https://sap.example/cgi-bin/jsmdirect?SAPGATEWAYV2");
        // A setting without a scheme gets https, never plain http; a port, even the usual 443,
        // stays in the address.
        QTest::newRow("without scheme")
            << T("shop.example/") << T("https://shop.example/service/service.asmx")
            << T("sap.example:443") << T("https://sap.example:443/cgi-bin/jsmdirect?SAPGATEWAYV2");
        // A setting that already holds a path is left alone, here with /ws instead of the standard
        // /service. The empty second setting falls back to a built-in address.
        QTest::newRow("full service address kept")
            << T("https://shop.example/ws/service.asmx")
            << T("https://shop.example/ws/service.asmx") << QString()
            << T("https://www.hellanor.no/cgi-bin/jsmdirect?SAPGATEWAYV2");
    }
    void serviceAddresses()
    {
        QFETCH(QString, gsSetting);
        QFETCH(QString, gsUrl);
        QFETCH(QString, hellaSetting);
        QFETCH(QString, hellaUrl);
        QCOMPARE(gsbildeler::TjenesteUrl(gsSetting), gsUrl);
        QCOMPARE(sapgateway::TjenesteUrl(hellaSetting), hellaUrl);
    }

    // ------------------------------------------------------------ which suppliers

    void integratedSuppliers()
    {
        // Needs no fake: the answers come from the shop's own tables. Supplier 40 counts through
        // its autodata_leverandor row, 41 and 42 through their names, and 44 has such a row but an
        // empty customer id, which rules it out.
        Fixture fx;
        QVERIFY(LevBeholdning::IsIntegratedSupplier(40)); // AutoData
        QVERIFY(LevBeholdning::IsIntegratedSupplier(41)); // GS Bildeler
        QVERIFY(LevBeholdning::IsIntegratedSupplier(42)); // "hellanor Oslo", any case
        QVERIFY(!LevBeholdning::IsIntegratedSupplier(43));
        QVERIFY(!LevBeholdning::IsIntegratedSupplier(44)); // no customer id at the gateway
        // Read once: a supplier added now is seen after the next start.
        fx.db.connection().execScript(
            QStringLiteral("insert into leverandor (le_id, le_navn) values (45, 'GS BILDELER 2')"));
        // The new name begins like supplier 41's apart from case, so false here comes from the
        // list read by the calls above, not from the name.
        QVERIFY(!LevBeholdning::IsIntegratedSupplier(45));
    }

    // EGEN1 exists with a null supplier, while the second number is not in vare at all. Each gives
    // exactly one message, so the count stands at 2 after both calls.
    void articleWithoutSupplier()
    {
        Fixture fx;
        LevBeholdning::VisLevBeh(QStringLiteral("EGEN1"));
        QCOMPARE(fx.prompt.texts(), QStringList{T("Finner ikke leverandøren til denne varen!")});
        LevBeholdning::VisLevBeh(QStringLiteral("FINNES-IKKE"));
        QCOMPARE(fx.prompt.texts().size(), 2);
    }

    // Neither a failure text nor any other message may precede the default, because no lookup was
    // attempted for this supplier.
    void plainSupplierGetsTheDefault()
    {
        Fixture fx;
        LevBeholdning::VisLevBeh(QStringLiteral("VAN-1"));
        QCOMPARE(fx.prompt.texts(), QStringList{standard("VAN-1", "Vanlig Leverandør")});
    }

    // ------------------------------------------------------------ AutoData

    void autoData_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("messages");
        // The answer reads as stock, price and then R with the Skien stock. From "4|250,00|R12"
        // come 4, 250,00 and 12; the price is shown as it was received, with its comma.
        QTest::newRow("Skien stock") << QByteArray("4|250,00|R12")
                                     << QStringList{T("Hafnor AS\n\nBeholdning: 4\nBeholdning "
                                                      "Romnes Skien: 12\nPris: 250,00")};
        // With no digits after the R the whole Skien line is left out; it must not appear as a
        // stock of 0.
        QTest::newRow("R alone: no Skien line")
            << QByteArray("4|250,00|R")
            << QStringList{T("Hafnor AS\n\nBeholdning: 4\nPris: 250,00")};
        QTest::newRow("closing bar") << QByteArray("4|250,00|R12|")
                                     << QStringList{T("Hafnor AS\n\nBeholdning: 4\nBeholdning "
                                                      "Romnes Skien: 12\nPris: 250,00")};
        // The third field may be missing altogether: stock and price are enough for a result.
        QTest::newRow("two fields")
            << QByteArray("7|99,50") << QStringList{T("Hafnor AS\n\nBeholdning: 7\nPris: 99,50")};
        // The answer has no bar, so it is not read as stock. The user gets the explanation with
        // the raw answer at its end, then the default message as a second prompt.
        QTest::newRow("error text")
            << QByteArray("FEIL: ukjent grossist")
            << QStringList{T("Feil på spørring mot Auto Data! Du spør enten mot en grossist du "
                             "ikke kan spørre mot, eller har feil grossist-/kunde nummer, eller "
                             "så er spørredatabasen til Auto Data midlertidig ute av drift!\n"
                             "Feilmelding: FEIL: ukjent grossist"),
                           standard("HAF-12&3", "Hafnor AS")};
    }
    // HAF-12&3 is chosen for its ampersand, which would end the vare01 parameter early if it were
    // sent unescaped.
    void autoData()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, messages);
        HttpsFake fake;
        fake.answer("GET", QString::fromLatin1(kAutoData), FakeResponse::text(200, answer));
        pointAt(fake);
        Fixture fx;
        LevBeholdning::VisLevBeh(QStringLiteral("HAF-12&3"));
        QCOMPARE(fx.prompt.texts(), messages);
        // A lookup costs one request, whether the answer could be used or not.
        QCOMPARE(fake.requests.size(), 1);
        // The article part and the ids escaped, the separators as they are.
        QCOMPARE(sentQuery(fake.requests[0]),
                 QByteArray("vare01=HAF|12%263|K%2077|9700|1.00&rader=1&merknad="));
    }

    void autoDataQueryOfTheGatewayClient()
    {
        // The article number is split at its dash, and the parts of vare01 are prefix, rest,
        // customer id, supplier id and 1.00. The ids swap places: the function takes 9700 before K
        // 77, but the query sends K%2077|9700. In the second call the closing blank of "X Y " is
        // dropped while the inner one becomes %20.
        QCOMPARE(AutoDataGateway::stockQuery(T("ABC-12&3"), T("9700"), T("K 77")),
                 QByteArray("vare01=ABC|12%263|K%2077|9700|1.00&rader=1&merknad="));
        // A "#" or "|" in the prefix cannot cut the query either; æøå keep their bytes.
        QCOMPARE(AutoDataGateway::stockQuery(T("Ø#|-X Y "), T("1"), T("2")),
                 QByteArray("vare01=%D8%23%7C|X%20Y|2|1|1.00&rader=1&merknad="));
    }

    // A connection that breaks is reported and followed by the default message, as with an error
    // text. Only the start of the first message is compared, since the rest depends on the network
    // error.
    void autoDataUnreachable()
    {
        HttpsFake fake;
        fake.answer("GET", QString::fromLatin1(kAutoData), FakeResponse::dropConnection());
        pointAt(fake);
        Fixture fx;
        LevBeholdning::VisLevBeh(QStringLiteral("HAF-12&3"));
        const QStringList texts = fx.prompt.texts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].startsWith(T("Beholdningsoppslaget hos Hafnor AS feilet.")),
                 qPrintable(texts[0]));
        QCOMPARE(texts[1], standard("HAF-12&3", "Hafnor AS"));
    }

    // ------------------------------------------------------------ GS Bildeler

    void gsLogsInOnceAndShowsStockAndPrice()
    {
        // Two lookups lead to three requests: one login, then two item queries that share its
        // token.
        HttpsFake fake;
        fake.answerSoap(QString::fromLatin1(kGs), QStringLiteral("http://tempuri.org/Login"),
                        gsLogin());
        // The second BasketItem has another price and no stock count; the expected message shows
        // that the first one decides. Its 199.5 and 7 are shown with two decimals and a comma, as
        // 199,50 and 7,00.
        fake.answerSoap(QString::fromLatin1(kGs),
                        QStringLiteral("http://tempuri.org/GetItemInfoById"),
                        gsItems("<BasketItem><Id>1</Id><ItemId>1234567</ItemId>"
                                "<ItemCost>199.5</ItemCost><ItemStockCount>7</ItemStockCount>"
                                "</BasketItem><BasketItem><ItemCost>1</ItemCost></BasketItem>"));
        pointAt(fake);
        Fixture fx;
        LevBeholdning::VisLevBeh(QStringLiteral("1234567"));
        LevBeholdning::VisLevBeh(QStringLiteral("1234567"));
        const QString shown = T("GS Bildeler AS\n\nBeholdning: 7,00\nPris: 199,50");
        // The extra parentheses are needed because QCOMPARE is a macro, and the preprocessor would
        // take the comma inside the braces as the start of another argument.
        QCOMPARE(fx.prompt.texts(), (QStringList{shown, shown}));
        QCOMPARE(fake.requests.size(), 3);
        QCOMPARE(fake.requests[0].soapAction(), QStringLiteral("http://tempuri.org/Login"));
        // Either spelling is valid XML for the same element: one relies on a default namespace,
        // the other uses a prefix.
        QVERIFY(fake.requests[0].body.contains("<username>gsbruker</username>") ||
                fake.requests[0].body.contains(":username>gsbruker<"));
        for (int i : {1, 2}) {
            const RecordedRequest &r = fake.requests[i];
            QCOMPARE(r.soapAction(), QStringLiteral("http://tempuri.org/GetItemInfoById"));
            QDomDocument doc;
            QVERIFY(doc.setContent(r.body, true));
            // Steps from the envelope to its first child, the body, and on to the operation. This
            // holds as long as no SOAP header is sent ahead of the body.
            const QDomElement op = doc.documentElement().firstChildElement().firstChildElement();
            QCOMPARE(op.localName(), QStringLiteral("GetItemInfoById"));
            QCOMPARE(op.namespaceURI(), QStringLiteral("http://tempuri.org/"));
            QCOMPARE(childNames(op), (QStringList{"token", "itemid"}));
            QCOMPARE(child(op, "token").text(),
                     QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
            QCOMPARE(child(op, "token").namespaceURI(), QStringLiteral("http://tempuri.org/"));
            // A double in XML form without an exponent.
            QCOMPARE(child(op, "itemid").text(), QStringLiteral("1234567"));
        }
        // The token stays in the shared login object after a successful lookup, which is what
        // spared the second one its login.
        QCOMPARE(TGSBildelerInnlogging::instance().loginTokenGS,
                 QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    }

    // The item number asked for is the number after the article number's prefix; an
    // article number that holds none is said so, and the service is not asked.
    void gsItemNumberAfterThePrefix_data()
    {
        // Each vaId is an article of supplier 41 in kShop, so the lookup does reach this service's
        // code. An empty itemid marks the rows where no request may be sent.
        QTest::addColumn<QString>("vaId");
        QTest::addColumn<QString>("itemid"); // empty: none
        QTest::newRow("prefix and dash") << QStringLiteral("GSB-123") << QStringLiteral("123");
        QTest::newRow("prefix and blank") << QStringLiteral("GSB 4711") << QStringLiteral("4711");
        QTest::newRow("digits alone") << QStringLiteral("1234567") << QStringLiteral("1234567");
        QTest::newRow("a letter among the digits") << QStringLiteral("GSB-12A") << QString();
        QTest::newRow("nothing after the prefix") << QStringLiteral("GSB-") << QString();
        QTest::newRow("no digits") << QStringLiteral("GSBILDEL") << QString();
    }
    void gsItemNumberAfterThePrefix()
    {
        QFETCH(QString, vaId);
        QFETCH(QString, itemid);
        HttpsFake fake;
        fake.answerSoap(QString::fromLatin1(kGs), QStringLiteral("http://tempuri.org/Login"),
                        gsLogin());
        fake.answerSoap(QString::fromLatin1(kGs),
                        QStringLiteral("http://tempuri.org/GetItemInfoById"),
                        gsItems("<BasketItem><ItemCost>10</ItemCost><ItemStockCount>3"
                                "</ItemStockCount></BasketItem>"));
        pointAt(fake);
        Fixture fx;
        LevBeholdning::VisLevBeh(vaId);
        // The article number is checked before the login, so not even Login reaches the fake. The
        // user first reads why the number cannot be looked up, then the default message.
        if (itemid.isEmpty()) {
            QCOMPARE(fake.requests.size(), 0);
            QCOMPARE(fx.prompt.texts().size(), 2);
            QCOMPARE(fx.prompt.texts().at(0),
                     T("Beholdningsoppslaget hos GS Bildeler AS feilet.\nVarenummeret \"") + vaId +
                         T("\" har ikke noe varenummer hos GS Bildeler (tallene etter prefikset, "
                           "som i \"GSB-123\"), og kan ikke slås opp der."));
            return;
        }
        QCOMPARE(fx.prompt.texts(), QStringList{T("GS Bildeler AS\n\nBeholdning: 3,00\nPris: 10,00")});
        // The login comes first, so the item query is the request at index 1.
        QCOMPARE(fake.requests.size(), 2);
        QDomDocument doc;
        QVERIFY(doc.setContent(fake.requests[1].body, true));
        const QDomElement op = doc.documentElement().firstChildElement().firstChildElement();
        QCOMPARE(child(op, "itemid").text(), itemid);
    }

    // An answer without any item means the article is unknown there. That is not a failure, so the
    // default message stands alone.
    void gsEmptyAnswerGivesTheDefault()
    {
        HttpsFake fake;
        fake.answerSoap(QString::fromLatin1(kGs), QStringLiteral("http://tempuri.org/Login"),
                        gsLogin());
        fake.answerSoap(QString::fromLatin1(kGs),
                        QStringLiteral("http://tempuri.org/GetItemInfoById"), gsItems(""));
        pointAt(fake);
        Fixture fx;
        LevBeholdning::VisLevBeh(QStringLiteral("1234567"));
        QCOMPARE(fx.prompt.texts(), QStringList{standard("1234567", "GS Bildeler AS")});
    }

    // serviceText is a piece that the failure message must contain, which shows that the reason
    // got through to the user.
    void gsFaults_data()
    {
        QTest::addColumn<QByteArray>("login");
        QTest::addColumn<int>("loginStatus");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("serviceText");
        // The login succeeds here and the lookup after it fails, so a token had already been
        // received when the fault arrived.
        QTest::newRow("fault on the lookup")
            << gsLogin() << 200 << fault("Ugyldig token") << T("Ugyldig token");
        QTest::newRow("login refused by a fault")
            << fault("Feil brukernavn eller passord") << 500 << gsItems("")
            << T("Feil brukernavn eller passord");
        // The login answer has status 200 and no fault, and still it must be reported as a login
        // that was not accepted.
        QTest::newRow("login without a token")
            << gsLogin("00000000-0000-0000-0000-000000000000") << 200 << gsItems("")
            << T("godtok ikke innloggingen");
    }
    void gsFaults()
    {
        QFETCH(QByteArray, login);
        QFETCH(int, loginStatus);
        QFETCH(QByteArray, items);
        QFETCH(QString, serviceText);
        HttpsFake fake;
        fake.answerSoap(QString::fromLatin1(kGs), QStringLiteral("http://tempuri.org/Login"), login,
                        loginStatus);
        // A fault is sent with status 500 and an ordinary answer with 200. The bodies made by
        // gsItems do not contain the word "Fault", so searching for it is enough to tell them
        // apart.
        fake.answerSoap(QString::fromLatin1(kGs),
                        QStringLiteral("http://tempuri.org/GetItemInfoById"), items,
                        items.contains("Fault") ? 500 : 200);
        pointAt(fake);
        Fixture fx;
        LevBeholdning::VisLevBeh(QStringLiteral("1234567"));
        const QStringList texts = fx.prompt.texts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].startsWith(T("Beholdningsoppslaget hos GS Bildeler AS feilet.")),
                 qPrintable(texts[0]));
        QVERIFY2(texts[0].contains(serviceText), qPrintable(texts[0]));
        // The failure text may quote the service but must not show the shop's password to the
        // user.
        QVERIFY(!texts[0].contains(QStringLiteral("gspass")));
        QCOMPARE(texts[1], standard("1234567", "GS Bildeler AS"));
        // No token is kept from a failed lookup: the next one logs in again.
        QVERIFY(TGSBildelerInnlogging::instance().loginTokenGS.isEmpty());
    }

    // ------------------------------------------------------------ Hellanor

    void hellanorInquiry()
    {
        // Follows one inquiry from the screen back to the XML that was sent, then makes a second
        // to see the counter move.
        HttpsFake fake;
        fake.answerSoap(QString::fromLatin1(kHella), QStringLiteral("SALESORDER"),
                        hellaAnswer("Hovedlager:120;Min avdeling:3;"));
        pointAt(fake);
        Fixture fx;
        LevBeholdning::VisLevBeh(QStringLiteral("HEL-100"));
        // The branch comes first on screen although it is last in the answer: position 2 of the
        // stock text gives 3,00 and position 1 gives 120,00. The net value 25050 becomes 250,50.
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("hellanor Oslo\n\nBeholdning min Hellanor avdeling: 3,00\n"
                               "Beholdning Hellanor hovedkontor: 120,00\nPris: 250,50")});
        QCOMPARE(fake.requests.size(), 1);
        const RecordedRequest &r = fake.requests[0];
        QCOMPARE(r.path, QString::fromLatin1(kHella));
        QCOMPARE(r.query.toString(), QStringLiteral("SAPGATEWAYV2"));
        QCOMPARE(r.soapAction(), QStringLiteral("SALESORDER"));
        // The user name and password come from the innstill row that kShop fills in, joined by a
        // colon and Base64 coded as HTTP Basic authentication requires.
        QCOMPARE(r.header("Authorization"), "Basic " + QByteArray("hbruker:hpass").toBase64());

        QDomDocument doc;
        QVERIFY(doc.setContent(r.body, true));
        const QDomElement op = doc.documentElement().firstChildElement().firstChildElement();
        QCOMPARE(op.localName(), QStringLiteral("SALESORDER"));
        const QDomElement req = child(op, "Z_NF_SALESORDERV2");
        // The whole list is compared, so elements without a value must be sent as well, and in
        // this order.
        QCOMPARE(childNames(req), (QStringList{"ID", "ORDER_HEADER_IN", "ORDER_ITEMS_IN",
                                               "ORDER_PARTNERS", "ORDER_TEXT", "REQUEST_TYPE",
                                               "SIMULATION", "ownOrderNumber", "testOrder"}));
        // MVX- followed by a GUID in capital hexadecimal letters, without braces. A GUID written
        // in small letters would not match.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^MVX-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                    "[0-9A-F]{12}$"))
                     .match(child(req, "ID").text())
                     .hasMatch(),
                 qPrintable(child(req, "ID").text()));
        QCOMPARE(child(req, "REQUEST_TYPE").text(), QStringLiteral("1"));
        QCOMPARE(child(req, "SIMULATION").text(), QStringLiteral("X"));
        // An empty text alone would also fit a missing element; the name list above is what shows
        // that testOrder was sent.
        QCOMPARE(child(req, "testOrder").text(), QString());

        const QDomElement h = child(req, "ORDER_HEADER_IN");
        QCOMPARE(childNames(h), (QStringList{"ANO",
                                             "BACK",
                                             "CARRIER_ID_ILN",
                                             "CHECK_AVAIL",
                                             "COMPL_DLV",
                                             "CURRENCY",
                                             "DISTR_CHAN",
                                             "DIVISION",
                                             "DOC_NUMBER",
                                             "DOC_TYPE",
                                             "EXPRESS_DLV_COND",
                                             "FREE_TEXT",
                                             "INCOTERMS1",
                                             "INCOTERMS2",
                                             "NAME",
                                             "PARTN_NUMB",
                                             "PO_DATE",
                                             "PO_NUMBER",
                                             "PO_NUMBER_C",
                                             "PO_SUPPLEM",
                                             "PROMOTION_CODE",
                                             "SALES_ORG",
                                             "SHIP_COND",
                                             "SPEDITION",
                                             "STANDARD",
                                             "STORAGE_LOCATION",
                                             "SUPPL_NUMB",
                                             "TELEPHONE"}));
        // The values worth checking one by one. The customer number 4711 from innstill is filled
        // with zeros on the left to nine digits, 000004711. ANO and TELEPHONE are expected empty,
        // and the name list has already shown that they are present.
        const std::pair<const char *, const char *> header[] = {
            {"DOC_TYPE", "ZEH"}, {"SALES_ORG", "0001"},       {"DISTR_CHAN", "01"},
            {"DIVISION", "01"},  {"PARTN_NUMB", "000004711"}, {"ANO", ""},
            {"TELEPHONE", ""}};
        for (const auto &[name, value] : header)
            QCOMPARE(child(h, name).text(), QString::fromLatin1(value));
        QCOMPARE(childNames(child(h, "PO_DATE")), (QStringList{"dateValue", "genericDateValue"}));

        const QDomElement items = child(req, "ORDER_ITEMS_IN");
        QCOMPARE(childNames(items), QStringList{"item"});
        const QDomElement item = child(items, "item");
        QCOMPARE(childNames(item), (QStringList{"ALTERNATE",      "ANO",
                                                "BACK",           "CARRIER_ID_ILN",
                                                "CUST_MATERIAL",  "DISCOUNT_GROUP",
                                                "EAN_CODE",       "EXPRESS_DLV_COND",
                                                "FREE_TEXT",      "INCOTERMS1",
                                                "INCOTERMS2",     "MAKER",
                                                "MATERIAL",       "PART_DLV",
                                                "PO_ITM_NO",      "PRICE_CATEGORY",
                                                "PRICE_PER",      "PRICE_PQTY_UNIT",
                                                "PROMOTION_CODE", "REQ_DATE",
                                                "REQ_QTY",        "SALES_UNIT",
                                                "SPEDITION",      "STORAGE_LOCATION"}));
        QCOMPARE(child(item, "MATERIAL").text(), QStringLiteral("HEL-100"));
        QCOMPARE(child(item, "REQ_QTY").text(), QStringLiteral("1000"));
        QCOMPARE(child(item, "SALES_UNIT").text(), QStringLiteral("PCE"));
        // Compared with the shop's clock, not the computer's own date, and written without
        // separators, so 5 March 2024 would be 20240305.
        QCOMPARE(child(child(item, "REQ_DATE"), "genericDateValue").text(),
                 platform::ShopClock::today().toString(QStringLiteral("yyyyMMdd")));
        // One number of the counter per lookup.
        const int used = child(item, "PO_ITM_NO").text().toInt();
        // toInt() gives 0 for text that is not a number, so this also shows that PO_ITM_NO is
        // numeric before it is used as the base for the next one.
        QVERIFY(used > 0);
        LevBeholdning::VisLevBeh(QStringLiteral("HEL-100"));
        QDomDocument second;
        QVERIFY(second.setContent(fake.requests.last().body, true));
        QCOMPARE(second.elementsByTagName(QStringLiteral("PO_ITM_NO")).at(0).toElement().text(),
                 QString::number(used + 1));
    }

    // The answer still carries a net value, but a price without a stock text is not shown as a
    // result; the user gets only the default message.
    void hellanorWithoutStockTextGivesTheDefault()
    {
        HttpsFake fake;
        fake.answerSoap(QString::fromLatin1(kHella), QStringLiteral("SALESORDER"), hellaAnswer(""));
        pointAt(fake);
        Fixture fx;
        LevBeholdning::VisLevBeh(QStringLiteral("HEL-100"));
        QCOMPARE(fx.prompt.texts(), QStringList{standard("HEL-100", "hellanor Oslo")});
    }

    // The service's explanation is shown without the password, and the default message follows,
    // just as for the other suppliers.
    void hellanorFault()
    {
        HttpsFake fake;
        fake.answerSoap(QString::fromLatin1(kHella), QStringLiteral("SALESORDER"),
                        fault("Kunden er sperret"), 500);
        pointAt(fake);
        Fixture fx;
        LevBeholdning::VisLevBeh(QStringLiteral("HEL-100"));
        const QStringList texts = fx.prompt.texts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].startsWith(T("Beholdningsoppslaget hos hellanor Oslo feilet.")) &&
                     texts[0].contains(T("Kunden er sperret")),
                 qPrintable(texts[0]));
        QVERIFY(!texts[0].contains(QStringLiteral("hpass")));
        QCOMPARE(texts[1], standard("HEL-100", "hellanor Oslo"));
    }

    // ------------------------------------------------------------ the article search

    void articleSearchColumnAndDoubleClick()
    {
        // The stock text lacks its closing semicolon this time, and the last quantity must still
        // be read as 3.
        HttpsFake fake;
        fake.answerSoap(QString::fromLatin1(kHella), QStringLiteral("SALESORDER"),
                        hellaAnswer("Hovedlager:120;Min avdeling:3"));
        pointAt(fake);
        Fixture fx;
        // The dialog reaches the lookup only through these two static function pointers, so they
        // are set before it is created. The first decides which rows are marked, the second runs
        // on a double click.
        TfrmVareSok::IsIntegratedSupplier = LevBeholdning::IsIntegratedSupplier;
        TfrmVareSok::VisLevBeh = LevBeholdning::VisLevBeh;
        {
            // The inner block destroys the dialog while the pointers, the connection and the
            // fixture it uses are still there.
            TfrmVareSok dlg;
            dlg.setConnection(&fx.db.connection());
            dlg.show();
            // The kShop articles named LEVTEST cover a supplier of each kind and one article with
            // none. The GS rows with other names stay out of the result, which keeps the expected
            // list short.
            dlg.findChild<QLineEdit *>(QStringLiteral("edVarenavn"))
                ->setText(QStringLiteral("LEVTEST"));
            dlg.bbtnOK()->click();
            const int col = dlg.findModel->columnOf(QStringLiteral("lbeh"));
            QVERIFY(col >= 0);
            QCOMPARE(dlg.findModel->headerData(col, Qt::Horizontal).toString(), T("Lev., Beh."));
            QVERIFY(dlg.LBehVisible());
            platform::Field &lbeh = dlg.qryFind->fieldByName(QStringLiteral("LBeh"));
            platform::Field &id = dlg.qryFind->fieldByName(QStringLiteral("va_id"));
            QStringList marked;
            int hella = -1, plain = -1;
            for (int row = 0; row < dlg.qryFind->rowCount(); ++row) {
                const QString va = dlg.qryFind->valueAt(row, id).toString();
                if (dlg.qryFind->valueAt(row, lbeh).toBool())
                    marked << va;
                if (va == QLatin1String("HEL-100"))
                    hella = row;
                if (va == QLatin1String("VAN-1"))
                    plain = row;
            }
            // Sorted so that the check does not depend on the order of the search result. The
            // three left are the articles of suppliers 40, 41 and 42; VAN-1, UTE-1 and EGEN1 must
            // be unmarked.
            marked.sort();
            QCOMPARE(marked, (QStringList{"1234567", "HAF-12&3", "HEL-100"}));

            // On a marked cell the double click shows the supplier's stock instead of choosing the
            // article, so the dialog stays open and one request is sent.
            dlg.CellDoubleClicked(hella, col);
            QCOMPARE(fx.prompt.texts(),
                     QStringList{T("hellanor Oslo\n\nBeholdning min Hellanor avdeling: 3,00\n"
                                   "Beholdning Hellanor hovedkontor: 120,00\nPris: 250,50")});
            QVERIFY(dlg.isVisible()); // the lookup picks nothing
            QCOMPARE(fake.requests.size(), 1);

            // Hidden, the column is not computed: no supplier is asked about.
            dlg.dbgResultsNyDBTableView1()->setColumnHidden(col, true);
            // Calculated values are kept once computed. Without this call the check below could
            // still read the mark from the time the column was visible.
            dlg.qryFind->invalidateCalcFields();
            QVERIFY(!dlg.LBehVisible());
            QVERIFY(!dlg.qryFind->valueAt(hella, lbeh).toBool());
            // The column has to be visible again before the last double click, so that the plain
            // row is tested as unmarked by its supplier and not because nothing was computed.
            dlg.dbgResultsNyDBTableView1()->setColumnHidden(col, false);
            dlg.qryFind->invalidateCalcFields();

            // An unmarked cell of the column picks the row, as any other cell.
            dlg.CellDoubleClicked(plain, col);
            // Accepted means the row was chosen and the dialog closed as with OK.
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // The pointers are static and outlast the dialog and the fixture, so they are cleared for
        // whatever creates a search dialog next.
        TfrmVareSok::IsIntegratedSupplier = nullptr;
        TfrmVareSok::VisLevBeh = nullptr;
    }
};

// Supplies main() with the application object that the dialog needs. The moc include below is
// required because the class with Q_OBJECT is defined in a source file instead of a header.
QTEST_MAIN(tst_LevBeholdning)
#include "tst_levbeholdning.moc"
