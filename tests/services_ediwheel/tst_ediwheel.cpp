/*
 * Drives the wholesaler inquiry and order calls against a fake HTTPS server and compares the bytes
 * sent, the text lines returned and the files kept on disk. Small helpers build the XML answers
 * and the padded column text, so a data row can state both an answer and the line it should give.
 * The later tests leave the protocol and work on a test database: EAN lookup, supplier settings,
 * and the article search dialog from click to message box. All tests share one private directory,
 * set once at the start, while settings are cleared and the test CA registered again before every
 * test and data row.
 */
#include "articles/FinnEan.h"
#include "articles/frmVareSok.h"
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Credentials.h"
#include "httpsfake.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "services/EdiWheel.h"
#include "testca.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"

#include <QAction>
#include <QDialog>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testsupport::FakeResponse;
using testsupport::HttpsFake;

namespace {

// Literals with Norwegian letters are decoded as UTF-8 explicitly, so that "ønsket" compares equal
// to the text the code under test produces.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// One planned delivery in an answer line. Both values are plain text that goes into the XML
// unescaped, so they must not contain markup characters.
struct Plan
{
    QString date;
    QString qty;
};

// One answer line; an empty code leaves the Error element out.
QByteArray linje(const QString &ean, const QString &beskrivelse, const QString &tilgj,
                 const QString &kode, const QString &feiltekst = QString(),
                 const QList<Plan> &plan = {}, const char *mengde = "AvailableQuantity")
{
    // LineID is 1 in every line built here, also when several lines are joined into one answer.
    // Tests therefore tell lines apart by EAN and not by number.
    QByteArray a = "<OrderLine><LineID>1</LineID><OrderedArticle>";
    a += "<ArticleIdentification><EANUCCArticleID>" + ean.toHtmlEscaped().toUtf8() +
         "</EANUCCArticleID></ArticleIdentification>";
    a += "<ArticleDescription><ArticleDescriptionText>" + beskrivelse.toHtmlEscaped().toUtf8() +
         "</ArticleDescriptionText></ArticleDescription>";
    // Null leaves the element out, which is a different case from the text "0".
    if (!tilgj.isNull())
        a += "<Availability>" + tilgj.toUtf8() + "</Availability>";
    // The quantity element takes its name from mengde, because inquiry answers carry
    // AvailableQuantity and order answers ConfirmedQuantity. Several plans give several
    // ScheduleDetails elements in the order of the list.
    for (const Plan &p : plan)
        a += "<ScheduleDetails><DeliveryDate>" + p.date.toUtf8() + "</DeliveryDate><" + mengde +
             "><QuantityValue>" + p.qty.toUtf8() + "</QuantityValue></" + mengde +
             "></ScheduleDetails>";
    // The test is for null: QString() omits the element, while "" would still write it with an
    // empty ErrorCode.
    if (!kode.isNull())
        a += "<Error><ErrorCode>" + kode.toUtf8() + "</ErrorCode><ErrorText>" + feiltekst.toUtf8() +
             "</ErrorText></Error>";
    return a + "</OrderedArticle></OrderLine>";
}

// Wraps the content in a root element with the ew prefix. The children stay without prefix, just
// as in the messages the client sends.
QByteArray svar(const QByteArray &innhold, const char *rot = "inquiryResponse_A2")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ew:" + QByteArray(rot) + " xmlns:ew=\"" +
           QByteArray(EdiWheel::Namespace) + "\">" + innhold + "</ew:" + QByteArray(rot) + ">";
}

FakeResponse xml(const QByteArray &body, int status = 200)
{
    return FakeResponse::text(status, body, "application/xml; charset=utf-8");
}

// Builds the fixed columns that start a result line: 15 characters of EAN, a space and 35 of
// description, 51 in all. The last argument of leftJustified makes it cut as well as pad, so
// "1003" gets eleven spaces after it and a 20-digit EAN loses its last five digits.
QString kolonner(const QString &ean, const QString &beskrivelse)
{
    return ean.leftJustified(15, QLatin1Char(' '), true) + QLatin1Char(' ') +
           beskrivelse.leftJustified(35, QLatin1Char(' '), true);
}

} // namespace

class tst_EdiWheel : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Receives the answers the code under test saves. It lives as long as the test object, so a
    // file written by one test is still there in the next unless it is removed.
    QTemporaryDir priv;

    // Builds an account that points at the given fake. The password and customer number contain
    // markup characters on purpose: the number must be escaped in the XML, while the password goes
    // unescaped into the Basic header. The resource and agency code keep their defaults, which the
    // first test sees as inquiry_A2 and 91.
    EdiWheel::Konto konto(const HttpsFake &fake)
    {
        EdiWheel::Konto k;
        k.baseUrl = fake.url(QStringLiteral("/edi"));
        k.user = QStringLiteral("butikk");
        k.password = QStringLiteral("hemmelig&pw");
        k.customerNo = QStringLiteral("K<77>");
        k.levNavn = QStringLiteral("Dekkgrossisten");
        return k;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
        testsupport::nullstillProgramtilstand();
        // The tests look for the saved answers directly under this directory, hence the closing
        // slash on the path.
        Installasjon().PrivPath = priv.path() + QLatin1Char('/');
    }
    void cleanupTestCase()
    {
    }
    void init()
    {
        // Clearing comes first, since the CA path written next is itself a setting. With that CA
        // registered the ordinary fake is accepted over HTTPS, and a server signed by another CA
        // is not.
        env->clearSettings();
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         testsupport::TestCa::trusted().caFile());
    }

    // ------------------------------------------------------------ the messages

    void inquiryGoesByteForByteWithBasicOnTheFirstRequest()
    {
        HttpsFake fake;
        fake.answer("POST", QStringLiteral("/edi"), xml(svar(QByteArray())));
        EdiWheel::Konto k = konto(fake);
        // The EAN and quantity lists run in parallel: position 0 gives LineID 1 with quantity 4,
        // position 1 gives LineID 2 with quantity 2.
        EdiWheel::GetStockEdiWheel(k, false, {QStringLiteral("731&1"), QStringLiteral("4002")},
                                   {QStringLiteral("4"), QStringLiteral("2")});
        // A single request shows that the credentials go along at once, without waiting for a 401
        // challenge and sending again.
        QCOMPARE(fake.requests.size(), 1);
        const auto &r = fake.requests[0];
        QCOMPARE(r.requestLine, QByteArray("POST /edi?inquiry_A2 HTTP/1.1"));
        QCOMPARE(r.header("Authorization"), "Basic " + QByteArray("butikk:hemmelig&pw").toBase64());
        QCOMPARE(r.header("Accept"), QByteArray("text/javascript"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/XML"));
        QCOMPARE(r.header("Content-Encoding"), QByteArray("utf-8"));
        // Compared as bytes and not as parsed XML, so a change in element order, whitespace or
        // escaping fails here. The EAN 731&1 must arrive as 731&amp;1 and the customer number
        // K<77> as K&lt;77&gt;.
        const QByteArray expected =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ew:inquiry_A2 xmlns:ew=\"" +
            QByteArray(EdiWheel::Namespace) +
            "\"><DocumentID>A2</DocumentID><Variant>5</Variant><BuyerParty><PartyID>K&lt;77&gt;"
            "</PartyID><AgencyCode>91</AgencyCode></BuyerParty>"
            "<OrderLine><LineID>1</LineID><OrderedArticle><ArticleIdentification>"
            "<EANUCCArticleID>731&amp;1</EANUCCArticleID></ArticleIdentification>"
            "<RequestedQuantity><QuantityValue>4</QuantityValue></RequestedQuantity>"
            "</OrderedArticle></OrderLine>"
            "<OrderLine><LineID>2</LineID><OrderedArticle><ArticleIdentification>"
            "<EANUCCArticleID>4002</EANUCCArticleID></ArticleIdentification>"
            "<RequestedQuantity><QuantityValue>2</QuantityValue></RequestedQuantity>"
            "</OrderedArticle></OrderLine></ew:inquiry_A2>";
        QCOMPARE(r.body, expected);
    }

    void orderGoesByteForByte()
    {
        HttpsFake fake;
        fake.answer("POST", QStringLiteral("/edi"), xml(svar(QByteArray(), "orderResponse_A2")));
        EdiWheel::Konto k = konto(fake);
        // Overriding the resource changes the query part of the address, while the root element of
        // the message stays order_A2. The agency code 9 likewise replaces the default 91.
        k.resource = QStringLiteral("ordre");
        k.agencyCode = QStringLiteral("9");
        QString ref;
        EdiWheel::PostOrderEdiWheel(k, true, {QStringLiteral("7311")}, {QStringLiteral("8")},
                                    {QStringLiteral("1001")}, QStringLiteral("42"), ref);
        QCOMPARE(fake.requests.size(), 1);
        QCOMPARE(fake.requests[0].requestLine, QByteArray("POST /edi?ordre HTTP/1.1"));
        // The two spaces after order_A2 belong to the expected bytes. The order number 42 is sent
        // with the prefix MVX-, and the value 1001 from the third list does not occur in the
        // message.
        const QByteArray expected =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ew:order_A2  xmlns:ew=\"" +
            QByteArray(EdiWheel::Namespace) +
            "\"><DocumentID>A2</DocumentID><Variant>5</Variant><CustomerReference><DocumentID>"
            "MVX-42</DocumentID></CustomerReference><BuyerParty><PartyID>K&lt;77&gt;</PartyID>"
            "<AgencyCode>9</AgencyCode></BuyerParty>"
            "<OrderLine><LineID>1</LineID><OrderedArticle><ArticleIdentification>"
            "<EANUCCArticleID>7311</EANUCCArticleID></ArticleIdentification>"
            "<RequestedQuantity><QuantityValue>8</QuantityValue></RequestedQuantity>"
            "</OrderedArticle></OrderLine></ew:order_A2>";
        QCOMPARE(fake.requests[0].body, expected);
    }

    void httpAddressIsRefused()
    {
        HttpsFake fake;
        EdiWheel::Konto k = konto(fake);
        // Host, port and path are those of the running fake, so the scheme is the only thing that
        // can cause the refusal.
        k.baseUrl = QStringLiteral("http://127.0.0.1:%1/edi").arg(fake.port());
        const QStringList l =
            EdiWheel::GetStockEdiWheel(k, false, {QStringLiteral("1")}, {QStringLiteral("1")});
        // Heading, blank line and one failure line: a refusal comes back in the same layout as an
        // ordinary answer.
        QCOMPARE(l.size(), 3);
        QVERIFY2(l[2].contains(QStringLiteral("https")), qPrintable(l[2]));
        QString ref;
        EdiWheel::PostOrderEdiWheel(k, false, {QStringLiteral("1")}, {QStringLiteral("1")}, {},
                                    QStringLiteral("1"), ref);
        // An order reports failure through the reference argument, so the caller finds an error
        // text where the wholesaler's reference would have been.
        QVERIFY2(ref.contains(QStringLiteral("Feilkode")), qPrintable(ref));
        QVERIFY(fake.requests.isEmpty());
    }

    // ------------------------------------------------------------ the inquiry's answer

    void inquiryLines_data()
    {
        // The rows pair an availability code and an error code with the text they give. With error
        // code 0 the availability decides: 1 is available, 2 is partly available, 0 and 3 are not
        // available. Any other error code tried here takes precedence over the availability.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("lines"); // after heading and blank line
        const QString ean = QStringLiteral("7311111111111");
        QTest::newRow("available")
            << linje(ean, T("Nordic 205/55R16"), "1", "0", QString(), {{"2024-05-02", "4"}})
            << QStringList{kolonner(ean, T("Nordic 205/55R16")) +
                           T("    Er tilgjengelig i ønsket antall. Kan leveres den 2024-05-02")};
        // Quantities and dates are joined separately, each with " / ", so 4 on 2 May and 8 on 9
        // May become "4stk / 8stk den 2024-05-02 / 2024-05-09".
        QTest::newRow("partly, two deliveries")
            << linje(ean, T("Nordic"), "2", "0", QString(),
                     {{"2024-05-02", "4"}, {"2024-05-09", "8"}})
            << QStringList{kolonner(ean, T("Nordic")) +
                           T("    Er IKKE tilgjengelig i ønsket antall. Forventes inn 4stk / 8stk "
                             "den 2024-05-02 / 2024-05-09")};
        QTest::newRow("not available 0")
            << linje(ean, T("Nordic"), "0", "0")
            << QStringList{kolonner(ean, T("Nordic")) + T("    Er IKKE tilgjengelig!!")};
        QTest::newRow("not available 3")
            << linje(ean, T("Nordic"), "3", "0")
            << QStringList{kolonner(ean, T("Nordic")) + T("    Er IKKE tilgjengelig!!")};
        // Code 911 replaces the description from the answer with a fixed text and keeps the EAN.
        // Other error codes, such as 500 further down, leave the description alone.
        QTest::newRow("unknown article 911")
            << linje(ean, T("Nordic"), "0", "911", T("Ukjent EAN"))
            << QStringList{kolonner(ean, T("<ukjent vare, eller mangler EAN>")) +
                           T("    NB!! feilkode 911 - Ukjent EAN")};
        // A missing Error element does not count as code 0. The line is reported as an error with
        // empty code and text, which leaves two spaces before the dash.
        QTest::newRow("no Error element")
            << linje(ean, T("Nordic"), "1", QString())
            << QStringList{kolonner(ean, T("Nordic")) + T("    NB!! feilkode  - ")};
        // An availability outside the known codes, or none at all, gives no line for the article
        // when the error code is 0.
        QTest::newRow("other availability") << linje(ean, T("Nordic"), "7", "0") << QStringList{};
        QTest::newRow("no availability")
            << linje(ean, T("Nordic"), QString(), "0") << QStringList{};
        QTest::newRow("long EAN and description")
            << linje(QStringLiteral("12345678901234567890"), QString(40, QLatin1Char('D')), "0",
                     "0")
            << QStringList{QStringLiteral("123456789012345 ") + QString(35, QLatin1Char('D')) +
                           T("    Er IKKE tilgjengelig!!")};
    }
    void inquiryLines()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, lines);
        HttpsFake fake;
        fake.answer("POST", QStringLiteral("/edi"), xml(svar(answer)));
        // The inquiry asks for EAN 1 while the rows answer with other numbers, so the EAN shown
        // must come from the answer.
        const QStringList l = EdiWheel::GetStockEdiWheel(konto(fake), false, {QStringLiteral("1")},
                                                         {QStringLiteral("4")});
        // value() gives an empty string when the list is too short, so a missing line shows up as
        // a failed comparison and not as an out-of-range access.
        QCOMPARE(l.value(0), T("Tilgjengelighet av varer hos Dekkgrossisten:"));
        QCOMPARE(l.value(1), QString());
        QCOMPARE(l.mid(2), lines);
        // The answer is kept as the document it was.
        QFile f(priv.filePath(QStringLiteral("EDIWheel.xml")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QDomDocument d;
        QVERIFY(d.setContent(&f));
        QCOMPARE(d.documentElement().elementsByTagName(QStringLiteral("OrderLine")).size(), 1);
    }

    void onlyProblemsAboveFifteenArticles_data()
    {
        // The two counts lie on either side of the limit: 16 articles are shortened to the
        // problems, 15 are still listed in full.
        QTest::addColumn<int>("count");
        QTest::newRow("16") << 16;
        QTest::newRow("15") << 15;
    }
    void onlyProblemsAboveFifteenArticles()
    {
        QFETCH(int, count);
        QByteArray body;
        QStringList ean, qty;
        for (int i = 0; i < count; ++i) {
            ean << QString::number(1000 + i);
            qty << QStringLiteral("4");
            // Article number 1003 (i == 3) is the single one not available; the rest answer 1 with
            // one delivery.
            body += linje(ean.last(), T("Dekk"), i == 3 ? "0" : "1", "0", QString(),
                          {{"2024-05-02", "4"}});
        }
        HttpsFake fake;
        fake.answer("POST", QStringLiteral("/edi"), xml(svar(body)));
        const QStringList l = EdiWheel::GetStockEdiWheel(konto(fake), true, ean, qty);
        // Both counts pass true to the call, yet at 15 every article is listed, giving 15 lines
        // plus heading and blank line. At 16 the heading changes and 1003 is the only line left.
        if (count > 15) {
            QCOMPARE(l.value(0), T("Varer som ikke er tilgjengelig hos Dekkgrossisten:"));
            QCOMPARE(l.mid(2),
                     QStringList{kolonner(T("1003"), T("Dekk")) + T("    Er IKKE tilgjengelig!!")});
        } else {
            QCOMPARE(l.value(0), T("Tilgjengelighet av varer hos Dekkgrossisten:"));
            QCOMPARE(l.size(), count + 2);
        }
    }

    void errorStatusAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("line");
        // An error status does not by itself discard the answer: if the body parses as XML, its
        // lines are shown as usual. Without XML the status code goes into the failure line.
        QTest::newRow("xml body is read")
            << svar(linje(T("1"), T("Dekk"), "0", "500", T("Intern feil")))
            << QByteArray("application/xml")
            << kolonner(T("1"), T("Dekk")) + T("    NB!! feilkode 500 - Intern feil");
        QTest::newRow("text body is a failure")
            << QByteArray("Internal Server Error") << QByteArray("text/plain")
            << T("    NB!! Fikk ikke svar på forespørselen: Leverandøren svarte med feil 500 og "
                 "uten gyldig XML.");
    }
    void errorStatusAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(QString, line);
        // Earlier tests leave this file behind. Without the removal, the check below could not
        // tell an old file from a new one.
        QFile::remove(priv.filePath(QStringLiteral("EDIWheel.xml")));
        HttpsFake fake;
        fake.answer("POST", QStringLiteral("/edi"), FakeResponse::text(500, body, type));
        const QStringList l = EdiWheel::GetStockEdiWheel(konto(fake), false, {QStringLiteral("1")},
                                                         {QStringLiteral("4")});
        QCOMPARE(l.mid(2), QStringList{line});
        // The answer is kept on disk when it was XML; a plain text body leaves no file.
        QCOMPARE(QFile::exists(priv.filePath(QStringLiteral("EDIWheel.xml"))),
                 type == "application/xml");
    }

    void anUnverifiedServerIsAFailureLine()
    {
        // This certificate comes from a CA other than the one registered in init(), so
        // verification must fail although the fake has an answer ready.
        HttpsFake fake(testsupport::TestCa::foreign().server());
        fake.answer("POST", QStringLiteral("/edi"), xml(svar(QByteArray())));
        const QStringList l = EdiWheel::GetStockEdiWheel(konto(fake), false, {QStringLiteral("1")},
                                                         {QStringLiteral("4")});
        QCOMPARE(l.size(), 3);
        QVERIFY2(l[2].startsWith(T("    NB!! Fikk ikke svar")), qPrintable(l[2]));
        // The failure text is shown to the user, so no part of the password may appear in it.
        QVERIFY(!l[2].contains(QStringLiteral("hemmelig")));
    }

    // ------------------------------------------------------------ the order's answer

    void orderAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("lines");
        const QString feil5 =
            T("Bestilling feilet. Feilkode 5. Kontakt leverandøren for mer info.");
        // With head code 0 the reference is taken from CustomerReference and the lines are read
        // one by one. Article 7311 is confirmed with quantity and date; 7312 has error code 12,
        // which wins over its availability of 1.
        QTest::newRow("head 0 and a reference")
            << svar("<ErrorHead><ErrorCode>0</ErrorCode></ErrorHead><CustomerReference>"
                    "<DocumentID>WH-991</DocumentID></CustomerReference>" +
                        linje(T("7311"), T("Nordic"), "1", "0", QString(), {{"2024-05-02", "4"}},
                              "ConfirmedQuantity") +
                        linje(T("7312"), T("Hakka"), "1", "12", T("Utgått")),
                    "orderResponse_A2")
            << T("WH-991")
            << QStringList{kolonner(T("7311"), T("Nordic")) +
                               T("    Bekreftes levert 4stk den 2024-05-02"),
                           kolonner(T("7312"), T("Hakka")) + T("    NB!! feilkode 12 - Utgått")};
        // A head code other than 0 rejects the whole order. The reference and the lines in the
        // answer are ignored, and the same message goes both to the reference and to the list.
        QTest::newRow("another head code")
            << svar("<ErrorHead><ErrorCode>5</ErrorCode></ErrorHead><CustomerReference>"
                    "<DocumentID>WH-991</DocumentID></CustomerReference>" +
                        linje(T("7311"), T("Nordic"), "1", "0"),
                    "orderResponse_A2")
            << feil5 << QStringList{feil5};
        const QString feil0 = T("Bestilling feilet. Feilkode 0. Kontakt leverandøren for mer info.");
        // Here the message goes to the reference alone, and nothing follows the heading and blank
        // line.
        QTest::newRow("head 0 without a reference")
            << svar("<ErrorHead><ErrorCode>0</ErrorCode></ErrorHead>", "orderResponse_A2") << feil0
            << QStringList{};
        // When the head is absent the message has the words "mangler i svaret" in place of a
        // number, and the WH-991 in the answer is not used.
        const QString mangler =
            T("Bestilling feilet. Feilkode mangler i svaret. Kontakt leverandøren for mer info.");
        QTest::newRow("no head")
            << svar("<CustomerReference><DocumentID>WH-991</DocumentID></CustomerReference>" +
                        linje(T("7311"), T("Nordic"), "1", "0"),
                    "orderResponse_A2")
            << mangler << QStringList{mangler};
    }
    void orderAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reference);
        QFETCH(QStringList, lines);
        HttpsFake fake;
        fake.answer("POST", QStringLiteral("/edi"), xml(body));
        // An old value is put in first, so every row also shows that the call overwrites the
        // reference.
        QString ref = QStringLiteral("gammel");
        const QStringList l =
            EdiWheel::PostOrderEdiWheel(konto(fake), true, {QStringLiteral("7311")},
                                        {QStringLiteral("4")}, {}, QStringLiteral("42"), ref);
        QCOMPARE(l.value(0), T("Resultat av sendt bestilling Dekkgrossisten:"));
        QCOMPARE(ref, reference);
        QCOMPARE(l.mid(2), lines);
        QVERIFY(QFile::exists(priv.filePath(QStringLiteral("EDIWheelOrder.xml"))));
    }

    void anOrderAnswerThatIsNoXmlIsAFailure()
    {
        HttpsFake fake;
        // Status 200 is not enough for success: an answer that does not parse is reported as a
        // failure, with the same text in the reference and in the single line.
        fake.answer("POST", QStringLiteral("/edi"), FakeResponse::text(200, "OK"));
        QString ref;
        const QStringList l =
            EdiWheel::PostOrderEdiWheel(konto(fake), true, {QStringLiteral("7311")},
                                        {QStringLiteral("4")}, {}, QStringLiteral("42"), ref);
        QVERIFY2(ref.contains(QStringLiteral("Feilkode")), qPrintable(ref));
        QCOMPARE(l.mid(2), QStringList{ref});
    }

    // ------------------------------------------------------------ EAN and supplier

    void eanOfAnArticle_data()
    {
        QTest::addColumn<QString>("alias"); // null: no EAN alias
        QTest::addColumn<QString>("id2");   // null: none
        QTest::addColumn<QString>("expected");
        QTest::newRow("alias before id2") << "7310000000017"
                                          << "X2"
                                          << "7310000000017";
        QTest::newRow("empty alias falls to id2") << ""
                                                  << "X2"
                                                  << "X2";
        QTest::newRow("no alias") << QString() << "X2"
                                  << "X2";
        QTest::newRow("neither") << QString() << QString() << "QEAN1";
    }
    void eanOfAnArticle()
    {
        QFETCH(QString, alias);
        QFETCH(QString, id2);
        QFETCH(QString, expected);
        testsupport::TestDatabase db;
        platform::Connection &c = db.connection();
        // A null id2 is bound as a null variant of string type, because in Qt 6 a QVariant holding
        // a null QString does not itself count as null.
        c.exec(
            QStringLiteral("insert into vare (va_id, va_id2, va_navn) values ('QEAN1', :id2, 'X')"),
            {{QStringLiteral("id2"),
              id2.isNull() ? QVariant(QMetaType::fromType<QString>()) : id2}});
        // This alias is present in every row under the name Grossist and must not be picked; the
        // lookup has to go by the name EAN-13.
        c.exec(
            QStringLiteral("insert into varealias (vr_va_id, vr_alias, vr_navn) values ('QEAN1', "
                           "'ANNET', 'Grossist')"));
        // A null alias inserts no row, whereas an empty one inserts a row with empty text, which
        // the lookup must pass over in favour of va_id2.
        if (!alias.isNull())
            c.exec(QStringLiteral("insert into varealias (vr_va_id, vr_alias, vr_navn) values "
                                  "('QEAN1', :a, 'EAN-13')"),
                   {{QStringLiteral("a"), alias}});
        // The order is EAN-13 alias, then va_id2, then the article number itself. An article that
        // does not exist also gives back the number asked for, so the caller gets a non-empty
        // result in both cases.
        QCOMPARE(FinnEan(c, QStringLiteral("QEAN1")), expected);
        QCOMPARE(FinnEan(c, QStringLiteral("FINNESIKKE")), QStringLiteral("FINNESIKKE"));
    }

    void supplierPasswordIsDecrypted()
    {
        testsupport::TestDatabase db;
        platform::Connection &c = db.connection();
        // Supplier 9401 has its password stored encrypted and 9402 has it in clear, so both ways
        // of reading are covered by one insert.
        c.exec(QStringLiteral("insert into leverandor (le_id, le_navn, le_ediwheel_url, "
                              "le_ediwheel_user, le_ediwheel_password, le_ediwheel_kundenr) values "
                              "(9401, 'Grossist', 'https://x/edi', 'u', :pw, 'K1'), "
                              "(9402, 'Gammel', 'https://x/edi', 'u', 'klar', 'K2')"),
               {{QStringLiteral("pw"), Credentials::Encrypt(QStringLiteral("LE_EDIWHEEL_PASSWORD"),
                                                            QStringLiteral("pw"))}});
        const auto s = LesEdiWheelInnstillinger(c, 9401);
        QCOMPARE(s.password, QStringLiteral("pw"));
        QCOMPARE(s.customerNo, QStringLiteral("K1"));
        QCOMPARE(s.supplier, QStringLiteral("Grossist"));
        // A value stored in clear by an older installation is read as it stands.
        QCOMPARE(LesEdiWheelInnstillinger(c, 9402).password, QStringLiteral("klar"));
    }

    // ------------------------------------------------------------ the article search

    void articleSearchShowsTheWholesalersAnswer()
    {
        HttpsFake fake;
        fake.answer("POST", QStringLiteral("/edi"),
                    xml(svar(linje(T("7310000000017"), T("Nordic 205/55R16"), "1", "0", QString(),
                                   {{"2024-05-02", "6"}}))));
        testsupport::TestDatabase db;
        platform::Connection &c = db.connection();
        // The stock row below needs a department. min() over an empty table still returns one row,
        // holding null, and in that case a customer and a department are created.
        QVariant av = c.scalar(QStringLiteral("select min(av_ku_id) from avdeling"));
        if (av.isNull()) {
            c.execScript(QStringLiteral(
                "insert into kunde (ku_id, ku_navn) values (8000, 'Avdeling 1');"
                "insert into avdeling (av_ku_id, av_id, av_aktiv) values (8000, 1, 1);"));
            av = 8000;
        }
        c.exec(QStringLiteral("insert into leverandor (le_id, le_navn, le_skjul, le_ediwheel_url, "
                              "le_ediwheel_inquiry, le_ediwheel_user, le_ediwheel_password, "
                              "le_ediwheel_kundenr) values (9301, 'Dekkgrossisten', 0, :url, "
                              "'inquiry_A2', 'butikk', 'pw', 'K1')"),
               {{QStringLiteral("url"), fake.url(QStringLiteral("/edi"))}});
        // va_le_id ties the article to the supplier that points at the fake. No alias is added, so
        // the EAN in the request comes from va_id2.
        c.execScript(QStringLiteral(
            "insert into vare (va_id, va_id2, va_navn, va_prisinn, va_prisut, va_lagerstyres, "
            "va_aktiv, va_mvakode, va_le_id) values ('QEDI1', '7310000000017', 'QNORDIC', 10, 100, "
            "1, 1, 1, 9301);"));
        // Sets the stock to 2 whether or not the article already has a row for this department.
        c.exec(QStringLiteral("insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values "
                              "('QEDI1', :av, 2) on conflict (bh_va_id, bh_av_ku_id) do update "
                              "set bh_antall = excluded.bh_antall"),
               {{QStringLiteral("av"), av}});
        testsupport::ScriptedPrompt prompt;
        QString caption, text;
        // The handlers must be in place before the action is triggered, because the dialogs open
        // while trigger() is still running. This one copies the title and message out before it
        // accepts the dialog.
        prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &d) {
            caption = d.windowTitle();
            // The message stands either in the label or, when that is hidden, in the multi-line
            // field. The latter is read through its plainText property, so its exact widget class
            // does not matter here.
            if (auto *l = d.findChild<QLabel *>(QStringLiteral("lblMessage")); l && !l->isHidden())
                text = l->text();
            else if (auto *e = d.findChild<QWidget *>(QStringLiteral("mMessage")))
                text = e->property("plainText").toString();
            return int(QDialog::Accepted);
        });
        // The quantity typed by the user. It differs from the stock of 2, so the 6 in the request
        // can only come from this answer.
        prompt.answerInput(QStringLiteral("6"));
        TfrmVareSok dlg;
        dlg.setConnection(&c);
        dlg.show();
        dlg.findChild<QLineEdit *>(QStringLiteral("edVarenummer"))
            ->setText(QStringLiteral("QEDI1"));
        dlg.bbtnOK()->click();
        // Called directly in place of opening the context menu; whether the action is visible is
        // read after it.
        dlg.pmSoklistePopup();
        QAction *check = dlg.findChild<QAction *>(QStringLiteral("actSjekkTilgjengelighet"));
        // Also stops the test when the action is not found, before the pointer is used.
        QVERIFY(check && check->isVisible());
        check->trigger();
        // The checks follow at once, so the inquiry and its message box must be finished when
        // trigger() returns.
        QCOMPARE(fake.requests.size(), 1);
        QVERIFY(fake.requests[0].body.contains(
            "<EANUCCArticleID>7310000000017</EANUCCArticleID></ArticleIdentification>"
            "<RequestedQuantity><QuantityValue>6</QuantityValue>"));
        QVERIFY(fake.requests[0].body.contains("<PartyID>K1</PartyID>"));
        QCOMPARE(caption, T("Tilgjengelighet av vare hos Dekkgrossisten"));
        QVERIFY2(text.contains(T("Er tilgjengelig i ønsket antall. Kan leveres den 2024-05-02")),
                 qPrintable(text));
        QVERIFY(text.startsWith(T("Tilgjengelighet av varer hos Dekkgrossisten:")));
    }
};

// The search dialog is a widget, so this main must create a QApplication, which QTEST_MAIN does
// when Qt Widgets is in use. The moc output is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(tst_EdiWheel)
#include "tst_ediwheel.moc"
