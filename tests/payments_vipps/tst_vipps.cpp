// Vipps at the counter against a fake payment gateway: the requests as they go on the
// wire, the window the clerk confirms the phone number or the payment reference in, and
// the payment dialog booking a captured or refunded amount exactly once.

#include "httpsfake.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "ordrebetalingfixture.h"
#include "payments/VippsV2.h"
#include "payments/frmOrdrebetaling.h"
#include "payments/frmVippsV2Dlg.h"
#include "payments/gateway/VippsClient.h"
#include "platform/net/httpclient.h"
#include "platform/pause.h"
#include "platform/registry.h"
#include "testenv.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using platform::Pause;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;

namespace {

// Decodes the literal as UTF-8 whatever the system's own encoding is, so that ø, the no-break
// space and the minus sign in the expected texts compare correctly.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Used for the client, for the dialog's settings and for the expected header alike, so the header
// check compares with exactly what was configured.
const char *const Bruker = "butikk";
const char *const Passord = "Hemmelig-pass0rd";

// The status here is the HTTP one. The gateway's own status is the statusCode inside the body, and
// the failure cases below send a failing statusCode over HTTP 200.
FakeResponse json(const QByteArray &body, int status = 200)
{
    return FakeResponse::text(status, body, "application/json; charset=utf-8");
}

QByteArray basic()
{
    return "Basic " + QByteArray(Bruker).append(':').append(Passord).toBase64();
}

// The payment dialog's environment with the gateway's Vipps client (not replaced).
// The key-locker service, standing in: every reservation is granted.
// Waits for one Vipps call a second instead of ten while it stands.
struct KortVent {
    // The time-out is a static member shared by every TVippsV2. The destructor writes the fixed
    // 10000 and not the value found at construction, so one guard stands at a time, declared
    // before the call it is to shorten and left to go out of scope.
    KortVent() { TVippsV2::CallTimeoutMs = 1000; }
    ~KortVent() { TVippsV2::CallTimeoutMs = 10000; }
    // A copy would put the long wait back when it was destroyed, while the first guard was still
    // standing.
    KortVent(const KortVent &) = delete;
    KortVent &operator=(const KortVent &) = delete;
};

// Grants whatever is asked and keeps the amounts in the order they came, so a test can compare
// what the key locker was charged with what was booked on the order.
class Nokkelskap : public TSharebox
{
public:
    QStringList belop;
    QStringList GetShareboxAvailableReservation(const QString &) override
    {
        return {T("R1"), T("S9"), T("Hovedskap"), T("4")};
    }
    bool ReserveShareboxAvailableReservationWithPayment(const QString &, const QString &,
                                                        const QString &, const QString &,
                                                        const QString &, const QString &, int,
                                                        double amount) override
    {
        // Kept as text with two decimals, so that a charge in whole kroner is told apart from the
        // exact one: 251.00 against 251.25.
        belop << QString::number(amount, 'f', 2);
        return true;
    }
};

// The dialog asks this object for its settings and devices. The constructor writes to the shared
// mode and installation settings, which reach further than this object, and has to run before a
// dialog reads them.
class VippsMiljo : public TOrdrebetalingMiljo
{
public:
    // Vipps is on; no card terminal, not centrally managed, no document folder.
    VippsMiljo()
    {
        Driftsmodus().bBankterminalActive = false;
        Driftsmodus().bVippsActive = true;
        Driftsmodus().UlmaroStyrt = false;
        Installasjon().DokPath.clear();
    }
    // Set by the test after the fixture is built and before the dialog runs. Innstillinger() reads
    // it at each call, and the fake gateway's address is not known until the fake exists.
    QString url;
    Nokkelskap skap;
    // Points at the member above, which stays owned by the environment. The test reads the
    // recorded amounts from it afterwards.
    TSharebox *Sharebox() override { return &skap; }
    int Bankterminaltype() const override { return 0; }
    TBankterminal *Bankterminal() override { return nullptr; }
    TOrdrebetalingInnstillinger Innstillinger() const override
    {
        // The spaces around the name and the address are there on purpose: purchase() expects a
        // single space before Dekksenteret in the transaction text, and nothing after it, so both
        // values have to be trimmed before use.
        TOrdrebetalingInnstillinger v;
        v.navn = T(" Dekksenteret ");
        v.vippsUrl = T(" ") + url + T(" ");
        v.vippsBruker = T(Bruker);
        v.vippsPassord = T(Passord);
        v.shareboxBruker = v.shareboxPassord = v.shareboxSesjon = T("sb");
        v.shareboxBetalingstype = T("2");
        return v;
    }
};

struct Fixture : testsupport::OrdrebetalingFixture<VippsMiljo>
{
    using OrdrebetalingFixture::OrdrebetalingFixture;
    // The texts of the payments on the test order, oldest id first with a bar between them. With
    // no payments the aggregate is null and the result an empty string, and a double booking would
    // show as two parts.
    QString beTekst()
    {
        return dm->dbMain
            ->scalar(T("select string_agg(be_tekst, '|' order by be_id) from betaling "
                       "where be_or_id = 10"))
            .toString();
    }
};

// Finds the Vipps window by its type among the open top-level windows, for handlers that have no
// pointer to it. Gives null when there is none, so the caller has to check.
TfrmVippsV2Dlg *vippsVindu()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfrmVippsV2Dlg *>(w))
            return d;
    return nullptr;
}

// A details answer: the log's operations (ordinal, success) and the remaining amount.
QByteArray detaljer(const QList<std::pair<int, bool>> &logg, int gjenstar = -1,
                    const QByteArray &ekstra = QByteArray())
{
    // Each log entry carries the same amount of 45125, whatever sum the test is about. The extra
    // text goes into every entry just before its closing brace and must therefore begin with a
    // comma.
    QByteArray l;
    for (const auto &[op, ok] : logg) {
        if (!l.isEmpty())
            l += ',';
        l += QByteArray(R"({"amount":45125,"operation":)") + QByteArray::number(op) +
             R"(,"operationSuccess":)" + (ok ? "true" : "false") + ekstra + "}";
    }
    QByteArray r =
        R"({"statusCode":200,"response":{"orderId":"x","transactionLogHistory":[)" + l + "]";
    // A remaining amount of 0 is written out and means that nothing is left to capture, while the
    // default of -1 leaves the summary out altogether.
    if (gjenstar >= 0)
        r += R"(,"transactionSummary":{"remainingAmountToCapture":)" +
             QByteArray::number(gjenstar) + "}";
    return r + "}}";
}

// The numbers go into the JSON as they stand, so they are the ordinals the client reads. A name
// added here needs its explicit value.
enum { Initiate = 0, Reserve = 1, Capture = 3, Cancel = 5 };

const QString InitiatePath = T("/vipps/v2/initiatepayment");
const QString DetailsPath = T("/vipps/v2/detailspayment");
const QString CapturePath = T("/vipps/v2/capturepayment");
const QString RefundPath = T("/vipps/v2/refundpayment");
const QString CancelPath = T("/vipps/v2/cancelpayment");

// The answers always carry the order id x, while the purchases run under references such as
// 1010T093015. If the program took its reference from the answer, x would end up on the order and
// purchase() would fail.
const QByteArray Initiert = R"({"statusCode":200,"response":{"orderId":"x","url":"u"}})";
// The amount is in øre, 45125 for 451.25 kroner. The part payment of 200 kroner gets this same
// answer and is still expected as 200.00, so the booked sum is not the one in the answer. VT-5001
// shows up in the order's text.
const QByteArray Trukket =
    R"({"statusCode":200,"response":{"orderId":"x","transactionInfo":{"amount":45125,)"
    R"("status":0,"transactionId":"VT-5001"}}})";

} // namespace

// Each test sets up the fake gateway, drives the client or the whole dialog against it, and then
// checks three things: the requests recorded, the messages shown and the rows in the database. The
// environment lasts for the whole run, but the gateway is new for each test and each data row, so
// a test has to read its address afresh.
class tst_Vipps : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    std::unique_ptr<testsupport::HttpsFake> fake;

    TpaymentClientSettings settings() const { return {fake->url(T("/")), T(Bruker), T(Passord)}; }
    // Gives the method and the full target, query included, in the order the requests arrived. The
    // path is compared without the query, and without a path all requests are listed, which lets
    // refund() show that nothing else was sent.
    QList<QByteArray> targets(const QString &path = QString()) const
    {
        QList<QByteArray> out;
        for (const RecordedRequest &r : fake->requests)
            if (path.isEmpty() || r.path == path)
                out << r.method + ' ' + r.target();
        return out;
    }
    // The usual purchase: initiated, reserved at the second poll, captured.
    void vanligKjop()
    {
        // Tests that need another course call this first and then register their own answer for
        // the same path, so the later registration has to win over the one made here.
        fake->answer("POST", InitiatePath, json(Initiert));
        // The handler is called long after this function has returned, so it shares ownership of
        // the counter instead of referring to a local variable.
        auto polls = std::make_shared<int>(0);
        fake->handle("GET", DetailsPath, [polls](const RecordedRequest &) {
            // The first poll raises the counter to 1 and shows only the initiation. The second
            // raises it to 2 and adds the reservation, with the full 45125 left to capture.
            return json(++*polls < 2 ? detaljer({{Initiate, true}})
                                     : detaljer({{Initiate, true}, {Reserve, true}}, 45125));
        });
        fake->answer("POST", CapturePath, json(Trukket));
        // The usual purchase sends no cancel. The answer is here for the cases that stop halfway
        // and do.
        fake->answer("PUT", CancelPath, json(R"({"statusCode":200})"));
    }
    // The clerk confirms the phone number in the Vipps window; what it showed is kept.
    void bekreft(testsupport::ScriptedPrompt &prompt, QString *vist = nullptr, bool ok = true)
    {
        // The cast rests on the object name belonging to that class alone. The pointer for the
        // shown text is copied into the handler, so the string has to live until the dialog has
        // run.
        prompt.onDialog(T("frmVippsV2Dlg"), [vist, ok](QDialog &d) {
            auto &v = static_cast<TfrmVippsV2Dlg &>(d);
            // A purchase asks for the phone number and a refund for the payment reference, each in
            // its own field, so the window's mode decides which one to read.
            const QString felt =
                v.Mode() == modGetRefundDetails ? T("meOrderNumber") : T("mePhoneNumber");
            if (vist)
                *vist = v.findChild<QLineEdit *>(felt)->text();
            // Clicking goes through the window's own rules: click() does nothing on a disabled
            // button, so a prefilled value that is too short is not confirmed by the test either.
            d.findChild<QPushButton *>(ok ? T("OKBtn") : T("CancelBtn"))->click();
            return d.result();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        // The program's own HTTP client reads its CA file from the registry. The test authority
        // has to be there before the first request, or the TLS connection to the fake gateway is
        // refused.
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         testsupport::TestCa::trusted().caFile());
        fake = std::make_unique<testsupport::HttpsFake>();
        // Takes the program's pauses down to nothing so that polling costs no time. The call
        // time-outs are separate and still run in real time.
        Pause::setScale(0);
    }
    // Runs before every test function and every data row, so neither recorded requests nor
    // registered answers carry over from one to the next.
    void init() { fake = std::make_unique<testsupport::HttpsFake>(); }
    void cleanupTestCase()
    {
        // The gateway goes first, while the environment it was started in still stands.
        fake.reset();
        env.reset();
    }

    // Each operation's method, path and parameters, byte for byte; empty bodies; Basic.
    void clientRequests()
    {
        // One call and the line it must produce. The call waits for its own answer, so the request
        // has been recorded by the time it returns.
        struct Fall
        {
            const char *name;
            std::function<void(TapiVippsClient &)> call;
            QByteArray expected;
            QString path;
        };
        // On the wire every parameter ends with an ampersand, the last one too. A space becomes a
        // plus and ø becomes %C3%B8, and a text that is not given leaves its parameter out
        // completely.
        const QList<Fall> cases{
            {"initiate, the example",
             [](TapiVippsClient &c) {
                 c.BeginInitiatePayment(T("12345678"), T("10234T093015"), 15000, {})
                     ->WaitForResultWithProcessMessages(10000);
             },
             "POST /vipps/v2/initiatepayment?phoneNumber=12345678&orderId=10234T093015&"
             "amount=15000&",
             InitiatePath},
            {"initiate with a text",
             [](TapiVippsClient &c) {
                 c.BeginInitiatePayment(T("12345678"), T("10234T093015"), 15000,
                                        T("Kjøp ved Verksted"))
                     ->WaitForResultWithProcessMessages(10000);
             },
             "POST /vipps/v2/initiatepayment?phoneNumber=12345678&orderId=10234T093015&"
             "amount=15000&transactionText=Kj%C3%B8p+ved+Verksted&",
             InitiatePath},
            {"capture, amount 0",
             [](TapiVippsClient &c) {
                 // An amount of 0 is still sent as amount=0. Only a missing text drops its
                 // parameter.
                 c.BeginCapturePayment(T("1010T120000"), T("Kjøp"), 0)
                     ->WaitForResultWithProcessMessages(10000);
             },
             "POST /vipps/v2/capturepayment?orderId=1010T120000&transactionText=Kj%C3%B8p&"
             "amount=0&",
             CapturePath},
            {"refund without a text",
             [](TapiVippsClient &c) {
                 c.BeginRefundPayment(T("1010T120000"), {}, 25000)
                     ->WaitForResultWithProcessMessages(10000);
             },
             "POST /vipps/v2/refundpayment?orderId=1010T120000&amount=25000&", RefundPath},
            {"cancel with a text",
             [](TapiVippsClient &c) {
                 c.BeginCancelPayment(T("1010T120000"), T("Avbrutt"))
                     ->WaitForResultWithProcessMessages(10000);
             },
             "PUT /vipps/v2/cancelpayment?orderId=1010T120000&transactionText=Avbrutt&",
             CancelPath},
            {"cancel without a text",
             [](TapiVippsClient &c) {
                 c.BeginCancelPayment(T("1010T120000"), {})
                     ->WaitForResultWithProcessMessages(10000);
             },
             "PUT /vipps/v2/cancelpayment?orderId=1010T120000&", CancelPath},
            {"details, an id outside the safe set",
             [](TapiVippsClient &c) {
                 // Left as it is, the ampersand would end the parameter and the gateway would read
                 // the id as "A/B 1" only. Encoded, the slash is %2F, the space a plus and the
                 // ampersand %26.
                 c.BeginDetailsPayment(T("A/B 1&x"))->WaitForResultWithProcessMessages(10000);
             },
             "GET /vipps/v2/detailspayment?orderId=A%2FB+1%26x&", DetailsPath},
        };
        TapiVippsClient client(settings());
        for (const Fall &c : cases) {
            // Cleared for each case, so the count of one below also catches a call that sends its
            // request twice. The last case's request is left in the list for the decoding after
            // the loop.
            fake->requests.clear();
            fake->answer("", c.path, json(R"({"statusCode":200})"));
            c.call(client);
            QCOMPARE(fake->requests.size(), 1);
            const RecordedRequest &r = fake->requests[0];
            // Checked with QVERIFY2 so that a failure names the case, which a loop would otherwise
            // hide.
            QVERIFY2(r.method + ' ' + r.target() == c.expected, c.name);
            QVERIFY2(r.body.isEmpty(), c.name);
            QCOMPARE(r.header("Authorization"), basic());
        }
        // The gateway reads the id back as it was.
        QString id = fake->requests[0].query.queryItemValue(T("orderId"), QUrl::FullyEncoded);
        // The plus signs have to become spaces before the percent decoding. Afterwards a real
        // plus, sent as %2B, could no longer be told from a space.
        id.replace(QLatin1Char('+'), QLatin1Char(' '));
        QCOMPARE(QUrl::fromPercentEncoding(id.toLatin1()), T("A/B 1&x"));
    }

    // The answer is kept whatever status it carries; the error list is read.
    void clientKeepsAnyStatus()
    {
        fake->answer(
            "POST", InitiatePath,
            json(R"({"statusCode":500,"error":[{"errorMessage":"A"},{"errorCode":"7"}]})"));
        TapiVippsClient client(settings());
        auto w = client.BeginInitiatePayment(T("12345678"), T("1"), 1, {});
        const auto answer = w->WaitForResultWithProcessMessages(10000);
        QVERIFY(answer);
        QCOMPARE(answer->StatusCode(), 500);
        // The first error gives A. The second has only a code and adds an empty text, so the
        // separator is left standing at the end.
        QCOMPARE(VippsErrorListText(answer->Error()), T("A, "));
    }

    // Halves go to the even øre. 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 øre are
    // true halves and become 12 and 38.
    void amountInOre_data()
    {
        QTest::addColumn<double>("kroner");
        QTest::addColumn<int>("ore");
        QTest::newRow("half down to even") << 0.125 << 12;
        QTest::newRow("half up to even") << 0.375 << 38;
        QTest::newRow("the order") << 451.25 << 45125;
        // As a binary double 1.015 lies just below the half; the decimal is a half.
        QTest::newRow("decimal half") << 1.015 << 102;
        // 100.5 øre goes down to 100 while 101.5 in the row above goes up to 102. Together they
        // rule out rounding halves always up as well as always down.
        QTest::newRow("decimal half to even") << 1.005 << 100;
        QTest::newRow("zero") << 0.0 << 0;
        // The sign is kept here. A refund is sent as a positive number, but that is done
        // elsewhere, as refund() shows with amount=25000 for -250.
        QTest::newRow("refund") << -250.0 << -25000;
    }
    void amountInOre()
    {
        QFETCH(double, kroner);
        QFETCH(int, ore);
        QCOMPARE(TVippsV2::AmountInOre(kroner), ore);
    }

    // The amount stands in the window as the shop writes money, for a purchase and for a
    // refund alike.
    void amountAsTheShopWritesIt_data()
    {
        // The thousands are parted by a no-break space and the minus is the real minus sign
        // U+2212, so an ordinary space or a hyphen in the window fails the test.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("619") << 619.0 << T("619,00");
        QTest::newRow("1 670") << 1670.0 << T("1\u00a0670,00");
        QTest::newRow("0,50") << 0.5 << T("0,50");
        QTest::newRow("øre rounded") << 12345.678 << T("12\u00a0345,68");
        QTest::newRow("negative") << -1670.0 << T("\u22121\u00a0670,00");
        // Rounds to zero and must then lose its minus as well.
        QTest::newRow("less than half an øre below 0") << -0.004 << T("0,00");
    }
    void amountAsTheShopWritesIt()
    {
        QFETCH(double, amount);
        QFETCH(QString, shown);
        TfrmVippsV2Dlg d;
        auto *edit = d.findChild<QLineEdit *>(T("edAmount"));
        QVERIFY(edit);
        d.SetAmount(amount);
        QCOMPARE(edit->text(), shown);
        // Changing the mode after the amount is set must leave the text alone, since the same
        // field serves both modes.
        d.SetMode(modGetRefundDetails);
        QCOMPARE(edit->text(), shown);
    }

    // OK needs more than 7 characters of phone number, more than 5 of reference, counted
    // as typed; the modes show what the clerk needs; the height follows the groups.
    void window()
    {
        TfrmVippsV2Dlg d;
        auto *ok = d.findChild<QPushButton *>(T("OKBtn"));
        auto *phone = d.findChild<QLineEdit *>(T("mePhoneNumber"));
        auto *ref = d.findChild<QLineEdit *>(T("meOrderNumber"));
        auto *status = d.findChild<QGroupBox *>(T("gbStatus"));
        auto *input = d.findChild<QGroupBox *>(T("gbCaptureInput"));
        QVERIFY(ok && phone && ref && status && input && d.findChild<QLabel *>(T("imgVippsLogo")));
        QCOMPARE(d.windowTitle(), T("Betale med Vipps"));
        QVERIFY(!d.findChild<QLabel *>(T("imgVippsLogo"))->pixmap().isNull());
        d.SetMode(modGetPhoneNumber);
        // The third number has seven digits, but its space makes eight characters, so OK is
        // enabled. Trimming or stripping before counting would change that.
        const struct
        {
            const char *text;
            bool enabled;
        } phones[] = {{"1234567", false}, {"12345678", true}, {"1234 567", true}, {"", false}};
        for (const auto &p : phones) {
            phone->setText(T(p.text));
            QVERIFY2(ok->isEnabled() == p.enabled, p.text);
        }
        QCOMPARE(d.PhoneNumber(), QString());
        // The button counts the characters as typed, but the value handed on is trimmed: ten
        // characters here give eight.
        phone->setText(T(" 41234567 "));
        QCOMPARE(d.PhoneNumber(), T("41234567"));

        d.SetMode(modGetRefundDetails);
        // The reference has a field of its own, so the phone number typed above does not turn up
        // in it.
        QVERIFY(ref->text().isEmpty());
        // The window has not been shown yet, and its children would then all report that they are
        // not visible. isHidden() tells only what the mode has set.
        QVERIFY(!ref->isHidden() && phone->isHidden());
        QCOMPARE(d.findChild<QLabel *>(T("lblPhone_OrderNo"))->text(), T("Betalingsreferanse"));
        const struct
        {
            const char *text;
            bool enabled;
        } refs[] = {{"12345", false}, {"123456", true}};
        for (const auto &r : refs) {
            ref->setText(T(r.text));
            QVERIFY2(ok->isEnabled() == r.enabled, r.text);
        }

        d.SetAmount(451.25);
        QCOMPARE(d.findChild<QLineEdit *>(T("edAmount"))->text(), T("451,25"));
        d.SetMode(modInTransaction);
        QVERIFY(ok->isHidden() && !status->isHidden() && !input->isEnabled());
        QCOMPARE(d.findChild<QLabel *>(T("lblStatus"))->text(),
                 T("Venter på svar fra Vipps. Vennligst vent :-)"));
        // The window ends below the status group, with a margin of four times the distance from
        // the top to the input group. A group added or hidden moves this height.
        QCOMPARE(d.height(),
                 status->geometry().top() + status->height() + 4 * input->geometry().top());
        // Shown without waiting, Avbryt only asks for the cancel.
        d.Show(modInTransaction);
        QTest::mouseClick(d.findChild<QPushButton *>(T("CancelBtn")), Qt::LeftButton);
        // A payment under way has to be cancelled at the gateway first, so the button leaves the
        // window open and only sets a flag for the polling code to read.
        QVERIFY(d.isVisible());
        QVERIFY(d.CancelRequested());
        d.SetMode(modCancelling);
        // Going into the cancelling mode clears the flag, so one press is acted on once.
        QVERIFY(!d.CancelRequested());
        QCOMPARE(d.findChild<QLabel *>(T("lblStatus"))->text(), T("Avbryter, vennligst vent..."));
        d.hide();
    }

    // Order 1010 of 451.25 paid in full by Vipps from the payment dialog.
    void purchase()
    {
        // The number is stored with spaces and has to reach both the window and the wire as
        // 41234567. The SQL runs while the fixture is built, before the dialog reads the order.
        Fixture f(T("update ordre set or_sms = '412 34 567' where or_id = 10;"));
        f.miljo.url = fake->url(T("/"));
        vanligKjop();
        QString vist;
        bekreft(f.prompt, &vist);
        QVERIFY(f.locate());
        const int r = f.run([&](TfrmOrdrebetaling &) { f.click("btnVipps"); });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(vist, T("41234567"));
        QCOMPARE(f.prompt.texts(), QStringList());

        const QList<QByteArray> initiate = targets(InitiatePath);
        QCOMPARE(initiate.size(), 1);
        // The reference is the order number, a T and six digits that differ from run to run. The
        // pattern picks it out of the first request, and every later check uses the captured
        // value.
        static const QRegularExpression wire(
            T("^POST /vipps/v2/initiatepayment\\?phoneNumber=41234567&orderId=(1010T\\d{6})&"
              "amount=45125&transactionText=Kj%C3%B8p\\+ved\\+Dekksenteret&$"));
        const auto m = wire.match(QString::fromLatin1(initiate[0]));
        QVERIFY2(m.hasMatch(), initiate[0].constData());
        const QString ref = m.captured(1);
        QCOMPARE(fake->requests[0].header("Authorization"), basic());
        QVERIFY(fake->requests[0].body.isEmpty());
        // One poll before the reservation and one that finds it. A third would mean that polling
        // went on after the money was reserved.
        QCOMPARE(targets(DetailsPath).size(), 2);
        QCOMPARE(targets(CapturePath),
                 QList<QByteArray>{"POST /vipps/v2/capturepayment?orderId=" + ref.toLatin1() +
                                   "&transactionText=Kj%C3%B8p+ved+Dekksenteret&amount=45125&"});
        QVERIFY(targets(CancelPath).isEmpty());

        QCOMPARE(f.column("or_rekvnr").toString(), ref);
        QCOMPARE(f.column("or_faktfritekst").toString(),
                 T("Vippset til telefonnummer: 41234567\r\nVipps betalingsreferanse: VT-5001\r\n"
                   "Intern referanse: ") +
                     ref);
        // The first figure is the kind of payment: 100 is Vipps, and the tests further down have 1
        // for cash, 2 for card and 200 for the key locker. A single entry means booked once.
        QCOMPARE(f.payments(), QStringList{T("100 451.25 -1")});
        QCOMPARE(f.beTekst(), T("Vipps ") + ref);
    }

    // What ends a purchase without booking, and what it tells the clerk.
    void purchaseStops_data()
    {
        // The kind selects what the gateway or the clerk does in the test below. A cancel is
        // expected only where a payment is open at the gateway: not when the customer has ended it
        // already, when the initiation failed, or when nothing was sent.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("cancels"); // requests to cancel at the gateway
        QTest::newRow("the customer cancels in the app")
            << T("kunde") << QStringList{T("Kjøp avbrutt av kunde")} << 0;
        QTest::newRow("Avbryt while polling")
            << T("operator") << QStringList{T("Avbrutt av operatør")} << 1;
        QTest::newRow("status 500 with two errors")
            << T("status") << QStringList{T("En feil oppstod i Vipps BeginInitiatePayment (A, )")}
            << 0;
        QTest::newRow("a poll fails: the payment is cancelled at the gateway")
            << T("pollfeil") << QStringList{T("En feil oppstod i Vipps BeginDetailsPayment (Nede)")}
            << 1;
        QTest::newRow("Avbryt in the entry window") << T("inngang") << QStringList() << 0;
    }
    void purchaseStops()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, messages);
        QFETCH(int, cancels);
        Fixture f(T("update ordre set or_sms = '41234567' where or_id = 10;"));
        f.miljo.url = fake->url(T("/"));
        vanligKjop();
        if (kind == QLatin1String("kunde")) {
            fake->answer("GET", DetailsPath, json(detaljer({{Initiate, true}, {Cancel, true}})));
        } else if (kind == QLatin1String("operator")) {
            // The log never gets beyond the initiation, so pressing the button is the only thing
            // that can end this polling.
            fake->handle("GET", DetailsPath, [](const RecordedRequest &) {
                // The clerk presses Avbryt in the status window while this poll runs.
                if (TfrmVippsV2Dlg *d = vippsVindu())
                    QTest::mouseClick(d->findChild<QPushButton *>(T("CancelBtn")), Qt::LeftButton);
                return json(detaljer({{Initiate, true}}));
            });
        } else if (kind == QLatin1String("status")) {
            fake->answer("POST", InitiatePath,
                         json(R"({"statusCode":500,"error":[{"errorMessage":"A"},{}]})"));
        } else if (kind == QLatin1String("pollfeil")) {
            // The HTTP call itself succeeds and only the statusCode in the body is a failure,
            // which must stop the polling all the same.
            fake->answer("GET", DetailsPath,
                         json(R"({"statusCode":503,"error":[{"errorMessage":"Nede"}]})"));
        }
        bekreft(f.prompt, nullptr, kind != QLatin1String("inngang"));
        QVERIFY(f.locate());
        // Starts as false, so the test also fails if the script never gets to the end.
        bool vinduSynlig = false;
        const int r = f.run([&](TfrmOrdrebetaling &d) {
            f.click("btnVipps");
            vinduSynlig = d.isVisible() && f.w<QPushButton>("btnVipps")->isEnabled();
        });
        // With nothing paid the dialog stays open, which run() reports as -1. The Vipps button has
        // to be enabled again so that the clerk can retry.
        QCOMPARE(r, -1);
        QVERIFY(vinduSynlig);
        QCOMPARE(f.prompt.texts(), messages);
        QVERIFY(targets(CapturePath).isEmpty());
        const QList<QByteArray> c = targets(CancelPath);
        QCOMPARE(c.size(), cancels);
        for (const QByteArray &t : c)
            QVERIFY2(t.endsWith("&transactionText=Avbrutt&"), t.constData());
        if (kind == QLatin1String("inngang"))
            QVERIFY(fake->requests.isEmpty());
        QCOMPARE(f.payments(), QStringList());
        QVERIFY(f.column("or_rekvnr").isNull() || f.column("or_rekvnr").toString().isEmpty());
    }

    // A reservation below the sum is no reservation: polling goes on until it covers it.
    void reservationBelowTheSumKeepsPolling()
    {
        Fixture f(T("update ordre set or_sms = '41234567' where or_id = 10;"));
        f.miljo.url = fake->url(T("/"));
        vanligKjop();
        auto polls = std::make_shared<int>(0);
        fake->handle("GET", DetailsPath, [polls](const RecordedRequest &) {
            // The reservation is reported as successful from the start, but the first two polls
            // are one øre short, 45124 against 45125. Only the third covers the sum, so the
            // remaining amount decides and not the operation alone.
            return json(
                detaljer({{Initiate, true}, {Reserve, true}}, ++*polls < 3 ? 45124 : 45125));
        });
        bekreft(f.prompt);
        QVERIFY(f.locate());
        QCOMPARE(f.run([&](TfrmOrdrebetaling &) { f.click("btnVipps"); }), int(QDialog::Accepted));
        QCOMPARE(*polls, 3);
        QCOMPARE(f.payments(), QStringList{T("100 451.25 -1")});
    }

    // A capture answered after the call's time-out went through: it is waited for and
    // booked once.
    void lateCaptureIsBookedOnce()
    {
        Fixture f(T("update ordre set or_sms = '41234567' where or_id = 10;"));
        f.miljo.url = fake->url(T("/"));
        vanligKjop();
        // The call is waited for one second here instead of ten.
        const KortVent vent;
        // Two seconds lie well beyond the one second the call is waited for, while the transfer
        // itself goes on, so the answer can still be collected.
        fake->answer("POST", CapturePath, FakeResponse::later(2000, json(Trukket)));
        bekreft(f.prompt);
        QVERIFY(f.locate());
        QCOMPARE(f.run([&](TfrmOrdrebetaling &) { f.click("btnVipps"); }), int(QDialog::Accepted));
        QCOMPARE(f.prompt.texts(), QStringList());
        // Sending the capture again after the time-out would show as two requests here.
        QCOMPARE(targets(CapturePath).size(), 1);
        QCOMPARE(f.payments(), QStringList{T("100 451.25 -1")});
        // This id comes from the late answer itself, so the payment was settled by that answer and
        // not by a look in the log.
        QVERIFY(f.column("or_faktfritekst").toString().contains(T("betalingsreferanse: VT-5001")));
    }

    // A capture that never answers: the payment's log at Vipps decides. A successful
    // capture of the amount there is booked; otherwise nothing is, and the clerk is told
    // to check the payment at Vipps.
    void unansweredCaptureAsksTheLog_data()
    {
        QTest::addColumn<bool>("captured");
        QTest::newRow("captured per the log") << true;
        QTest::newRow("not in the log") << false;
    }
    void unansweredCaptureAsksTheLog()
    {
        QFETCH(bool, captured);
        Fixture f(T("update ordre set or_sms = '41234567' where or_id = 10;"));
        f.miljo.url = fake->url(T("/"));
        vanligKjop();
        // Tells the details handler whether the capture has arrived. Before that the log has to
        // show a reservation, or the purchase would never get as far as capturing.
        auto fanget = std::make_shared<bool>(false);
        fake->handle("POST", CapturePath, [fanget](const RecordedRequest &) {
            *fanget = true;
            return FakeResponse::later(60000, json(Trukket));
        });
        fake->handle("GET", DetailsPath, [fanget, captured](const RecordedRequest &) {
            if (!*fanget)
                return json(detaljer({{Initiate, true}, {Reserve, true}}, 45125));
            // VT-LOG differs from the id in the capture answer, so finding it on the order proves
            // that the log was used. In the other case the reservation still stands with the whole
            // sum uncaptured.
            return json(captured ? detaljer({{Reserve, true}, {Capture, true}}, 0,
                                            R"(,"transactionId":"VT-LOG")")
                                 : detaljer({{Reserve, true}}, 45125));
        });
        bekreft(f.prompt);
        QVERIFY(f.locate());
        // The call is waited for one second, and the transfer gives up after two
        // instead of a minute.
        const KortVent vent;
        platform::net::HttpClient::setTimeoutCap(std::chrono::milliseconds(2000));
        const int r = f.run([&](TfrmOrdrebetaling &) { f.click("btnVipps"); });
        // The cap is static and would follow the client into later tests. It is put back before
        // the checks, because a failing QCOMPARE returns from the function at once.
        platform::net::HttpClient::setTimeoutCap(std::chrono::milliseconds(0));
        QCOMPARE(targets(CapturePath).size(), 1);
        if (captured) {
            QCOMPARE(r, int(QDialog::Accepted));
            QCOMPARE(f.payments(), QStringList{T("100 451.25 -1")});
            QVERIFY(f.column("or_faktfritekst").toString().contains(T("referanse: VT-LOG")));
            return;
        }
        QCOMPARE(r, -1);
        QCOMPARE(f.payments(), QStringList());
        QCOMPARE(f.prompt.texts().size(), 1);
        const QString melding = f.prompt.texts().value(0);
        // Only the fixed start of the reference is compared, as the six digits after the T change
        // with each run.
        QVERIFY2(melding.contains(T("Kontroller betalingen hos Vipps (referanse 1010T")) &&
                     melding.contains(T("Ingenting er bokført")),
                 qPrintable(melding));
    }

    // A capture without a transaction id in its answer is referred to by the order id.
    void captureWithoutTransactionInfo()
    {
        Fixture f(T("update ordre set or_sms = '41234567' where or_id = 10;"));
        f.miljo.url = fake->url(T("/"));
        vanligKjop();
        fake->answer("POST", CapturePath, json(R"({"statusCode":200})"));
        bekreft(f.prompt);
        QVERIFY(f.locate());
        QCOMPARE(f.run([&](TfrmOrdrebetaling &) { f.click("btnVipps"); }), int(QDialog::Accepted));
        // With no transaction id in the answer, the order id saved on the order stands in its
        // place. The line break in the expected text makes sure that nothing follows it.
        const QString ref = f.column("or_rekvnr").toString();
        QVERIFY(f.column("or_faktfritekst")
                    .toString()
                    .contains(T("Vipps betalingsreferanse: ") + ref + T("\r\n")));
    }

    // A part paid by Vipps counts as paid: the big buttons charge the rest, and a new
    // dialog (as after a restart) asks only for the rest.
    void partByVippsThenTheRest_data()
    {
        // Holds the name of the button that pays the rest. The row without a name cancels the
        // dialog and pays in a new one.
        QTest::addColumn<QString>("rest");
        QTest::newRow("card, same showing") << T("btnBetalAltKort");
        QTest::newRow("key locker, same showing") << T("btnBetalAltSharbox");
        QTest::newRow("cash, after a restart") << QString();
    }
    void partByVippsThenTheRest()
    {
        QFETCH(QString, rest);
        const bool restart = rest.isEmpty();
        Fixture f(T("update ordre set or_sms = '41234567', or_bilregnr = 'AB12345' "
                    "where or_id = 10;"));
        f.miljo.url = fake->url(T("/"));
        vanligKjop();
        // 20000 øre is exactly the part to be paid, reserved already at the first poll, and less
        // than the order's total. The reservation is thus measured against the typed amount.
        fake->handle("GET", DetailsPath, [](const RecordedRequest &) {
            return json(detaljer({{Reserve, true}}, 20000));
        });
        bekreft(f.prompt);
        QVERIFY(f.locate());
        int r = f.run([&](TfrmOrdrebetaling &d) {
            f.type("BetVippsBelop", T("200"));
            f.click("btnVipps");
            // 451.25 less 200 leaves 251.25, so the dialog stays open. A check that fails in here
            // leaves only the lambda, and the test goes on below.
            QVERIFY(d.isVisible());
            QCOMPARE(f.w<QLineEdit>("RestSum")->text(), T("251,25"));
            QVERIFY(f.w<QPushButton>("btnBetalAltKort")->text().contains(T("251,25")));
            QVERIFY(f.w<QPushButton>("btnBetalAltSharbox")->text().contains(T("251,25")));
            f.click(restart ? "btnCancel" : rest.toLatin1().constData());
        });
        // Cancelling the dialog rejects it but does not undo the Vipps part, which has been
        // captured and must stay booked.
        QCOMPARE(r, restart ? int(QDialog::Rejected) : int(QDialog::Accepted));
        QVERIFY(targets(CapturePath).value(0).endsWith("&amount=20000&"));
        if (rest == QLatin1String("btnBetalAltKort")) {
            QCOMPARE(f.payments(), (QStringList{T("100 200.00 -1"), T("2 251.25 -1")}));
            return;
        }
        if (rest == QLatin1String("btnBetalAltSharbox")) {
            // The locker is asked for whole kroner, 251.00, while the payment on the order is
            // booked with the exact 251.25.
            QCOMPARE(f.miljo.skap.belop, QStringList{T("251.00")});
            QCOMPARE(f.payments(), (QStringList{T("100 200.00 -1"), T("200 251.25 -1")}));
            return;
        }
        QCOMPARE(f.payments(), QStringList{T("100 200.00 -1")});
        // A new dialog knows nothing of the old one's state, so its total of 251.25 has to come
        // from the payments in the database. It needs the environment set before it runs.
        f.dlg = std::make_unique<TfrmOrdrebetaling>();
        f.dlg->SetMiljo(&f.miljo);
        r = f.run([&](TfrmOrdrebetaling &d) {
            QCOMPARE(d.dTotAmount, 251.25);
            QCOMPARE(f.w<QLineEdit>("RestSum")->text(), T("251,25"));
            QVERIFY(f.w<QPushButton>("btnBetalAltKontant")->text().contains(T("251,25")));
            f.click("btnBetalAltKontant");
        });
        QCOMPARE(r, int(QDialog::Accepted));
        // Cash is booked in whole kroner, 251.00 for the 251.25 that was left.
        QCOMPARE(f.payments(), (QStringList{T("100 200.00 -1"), T("1 251.00 -1")}));
        // Still only the first capture: paying the rest must not touch Vipps again.
        QCOMPARE(targets(CapturePath).size(), 1);
    }

    // A refund goes to the reference the clerk confirms (prefilled from the order's
    // requisition number) with the amount's absolute value, and is booked once.
    void refund()
    {
        // A credit note of 451.25.
        Fixture f(T("update ordre set or_sms = '41234567', or_rekvnr = ' 1010T093015 ' "
                    "where or_id = 10; update ordrelinje set ol_bestilt = -1, ol_levert = -1 "
                    "where ol_or_id = 10;"));
        f.miljo.url = fake->url(T("/"));
        // Only the refund gets an answer, since a refund is neither initiated nor polled.
        fake->answer("POST", RefundPath, json(R"({"statusCode":200})"));
        QString vist;
        bekreft(f.prompt, &vist);
        QVERIFY(f.locate());
        const int r = f.run([&](TfrmOrdrebetaling &) {
            // The minus sign is what makes the button start a refund instead of a purchase.
            f.type("BetVippsBelop", T("-250"));
            f.click("btnVipps");
        });
        // The requisition number is stored with a space on each side and has to be trimmed before
        // it is shown and sent.
        QCOMPARE(vist, T("1010T093015"));
        QCOMPARE(targets(), QList<QByteArray>{"POST /vipps/v2/refundpayment?orderId=1010T093015&"
                                              "transactionText=Refundering+ved+Dekksenteret&"
                                              "amount=25000&"});
        QCOMPARE(f.payments(), QStringList{T("100 -250.00 -1")});
        QCOMPARE(f.beTekst(), T("Vipps 1010T093015"));
        // The refund answer carries no transaction id, so the confirmed reference is what the
        // order's text refers to.
        QVERIFY2(f.column("or_faktfritekst")
                     .toString()
                     .contains(T("Vipps betalingsreferanse: 1010T093015\r\n")),
                 qPrintable(f.column("or_faktfritekst").toString()));
        // The rest of the credit note stays to be paid back.
        QCOMPARE(r, -1);
        // -451.25 plus the 250 paid back leaves -201.25, and the dialog stays open for it.
        QCOMPARE(f.dlg->dTotAmount, -201.25);
    }
};

// The tests open real windows, and with the widgets headers included this macro creates the
// QApplication they need. The moc output is included below because the test class is declared in
// this source file.
QTEST_MAIN(tst_Vipps)
#include "tst_vipps.moc"
