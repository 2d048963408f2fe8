// The payment gateway's client machinery: the request conventions on the wire, the
// refusals before anything is sent, and the four ways of waiting for a worker.

#include "httpsfake.h"
#include "payments/gateway/ApiClient.h"
#include "payments/gateway/ConectoThreads.h"
#include "payments/gateway/frmApiWaitDialog.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using testsupport::FakeResponse;
using testsupport::HttpsFake;
using testsupport::TestCa;

namespace {

const char *const StatusPath = "/conecto/v1/getorderrequeststatus";
// The status is a JSON string here, which is why the tests compare it with the text 2 and not with
// a number.
const QByteArray StatusAnswer = R"({"orderStatus":"2","result":{"resultCode":0}})";

// The second and third values travel as user name and password in the Basic header. refusals()
// searches the error texts for the start of this password, so the two must be changed together.
TpaymentClientSettings settingsFor(const QString &baseUrl)
{
    return {baseUrl, QStringLiteral("butikk"), QStringLiteral("Hemmelig-pass0rd")};
}

// An empty result means that the wait ended without a platform::Error. Other exceptions pass
// through and fail the test.
template <class W> QString failureOf(W &&wait)
{
    try {
        wait();
    } catch (const platform::Error &e) {
        return e.message();
    }
    return {};
}

using StatusThread = TapiConectoGetOrderStatusThread;
using StatusResult = std::shared_ptr<IapiConectoGetOrderStatusResponseDTO>;

// Creating the worker also starts it: tests go on to poll Completed() without any start call. The
// answer must therefore be set on the fake before this is called. Passing a TNullable without a
// value leaves the parameter out of the query.
TapiThreadPtr<StatusThread> statusWorker(const TpaymentClientSettings &s,
                                         TNullable<QString> reference = QStringLiteral("R1"))
{
    return TapiBaseThread<>::Create<StatusThread>(s, std::move(reference));
}

// A plain TCP listener that only counts who connects.
struct Listener
{
    QTcpServer server;
    int connections = 0;
    // With no port given, the system picks a free one, which port() then reports. The count rises
    // while events are processed, so a test must run the event loop before reading it. Deleting
    // the socket closes the connection at once.
    Listener()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            ++connections;
            delete server.nextPendingConnection();
        });
    }
    quint16 port() const { return server.serverPort(); }
};

} // namespace

// The fakes answer from the event loop of the thread that runs these tests, so that loop must turn
// while a request is under way. WaitForResultWithProcessMessages, WaitWithDialog, qWait and the
// QTRY macros keep it turning; WaitForResult blocks it.
class tst_GatewayClient : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // The environment is set up before anything is written to the registry. Naming the test CA
    // there makes the client accept the fake's certificate; without it the https tests would end
    // like the foreign row of refusals().
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         TestCa::trusted().caFile());
    }

    // The encoding is that of web forms: a space becomes a plus, so a real plus must become %2B.
    // Other text is escaped byte by byte in UTF-8, which makes ø the two bytes C3 B8.
    void encodesValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("letters and digits") << "Abc019xyz" << QByteArray("Abc019xyz");
        QTest::newRow("unreserved marks") << "!'()*-._~" << QByteArray("!'()*-._~");
        QTest::newRow("space") << "a b" << QByteArray("a+b");
        QTest::newRow("norwegian letter") << "ø" << QByteArray("%C3%B8");
        QTest::newRow("delimiters")
            << "a&b=c+d/e?f#g%h" << QByteArray("a%26b%3Dc%2Bd%2Fe%3Ff%23g%25h");
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("line break and quote") << "\n\"" << QByteArray("%0A%22");
    }
    void encodesValues()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);
        QCOMPARE(apiclient::EncodeValue(value), encoded);
    }

    // A parameter without a value is left out, while an empty text is sent as a name and an equals
    // sign. Numbers are sent even when zero. A & follows each pair, the last one included, so the
    // query ends with one; with no parameters it is empty.
    void buildsTheQuery()
    {
        apiclient::TapiQuery q;
        q.Add("a", TNullable<QString>(QStringLiteral("x y")))
            .Add("absent", TNullable<QString>())
            .Add("empty", TNullable<QString>(QString()))
            .Add("n", -42)
            .Add("zero", 0);
        QCOMPARE(q.Encoded(), QByteArray("a=x+y&empty=&n=-42&zero=0&"));
        QCOMPARE(apiclient::TapiQuery().Encoded(), QByteArray());
    }

    // The address, the authentication and the headers as the gateway sees them.
    void requestOnTheWire()
    {
        HttpsFake fake;
        fake.answer("GET", QString::fromLatin1(StatusPath),
                    FakeResponse::text(200, StatusAnswer, "application/json"));
        // The reference holds a space, a letter outside ASCII and a delimiter. In the target they
        // become +, %C3%B8 and %26, and the 1 that follows makes the last one look like %261. An
        // unescaped & would have cut the value short.
        auto w = statusWorker(settingsFor(fake.url("/")), QStringLiteral("ab cø&1"));
        // The 20 seconds are an upper limit for a slow machine; the call returns as soon as the
        // answer is in.
        const StatusResult r = w->WaitForResultWithProcessMessages(20000);
        QCOMPARE(r->OrderStatus().Value(), QStringLiteral("2"));
        QCOMPARE(fake.requests.size(), 1); // Basic with the first request: no 401 round trip
        const auto &rec = fake.requests[0];
        QCOMPARE(rec.method, QByteArray("GET"));
        QCOMPARE(rec.target(), QByteArray("/conecto/v1/getorderrequeststatus?"
                                          "orderReferenceNumber=ab+c%C3%B8%261&"));
        QCOMPARE(rec.header("Authorization"),
                 "Basic " + QByteArray("butikk:Hemmelig-pass0rd").toBase64());
        QCOMPARE(rec.header("Accept"), QByteArray("application/json"));
        QCOMPARE(rec.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    }

    void parameterWithoutValueAndEmptyAnswer()
    {
        HttpsFake fake;
        fake.answer("GET", QString::fromLatin1(StatusPath), FakeResponse::text(200, ""));
        // The question mark is sent even though no parameter follows it, as the target at the end
        // shows.
        auto w = statusWorker(settingsFor(fake.url("/")), TNullable<QString>());
        const StatusResult r = w->WaitForResultWithProcessMessages(20000);
        // An empty answer reads as {}: no status, no result part.
        QVERIFY(!r->OrderStatus().HasValue());
        QVERIFY(!r->Result());
        QCOMPARE(fake.requests[0].target(), QByteArray("/conecto/v1/getorderrequeststatus?"));
    }

    void bodyAsItsBytes()
    {
        HttpsFake fake;
        fake.answer("POST", "/conecto/v1/refundorder",
                    FakeResponse::text(200, R"({"result":{"resultCode":0}})", "application/json"));
        // The body holds just the two members set here, in the order shown, with ø escaped so that
        // the bytes are plain ASCII. The amount 99.95 goes out as a JSON number with a point.
        auto model = TapiConectoRefundOrderRequestDTO::Create();
        model->SetOrderNumber(QStringLiteral("Ref \"ø\""));
        model->SetTotalReturnGrossAmount(99.95);
        auto w = TapiBaseThread<>::Create<TapiConectoRefundOrderThread>(settingsFor(fake.url("/")),
                                                                        model);
        QCOMPARE(w->WaitForResultWithProcessMessages(20000)->Result()->ResultCode(), 0);
        // A POST without parameters carries the question mark too.
        QCOMPARE(fake.requests[0].target(), QByteArray("/conecto/v1/refundorder?"));
        QCOMPARE(fake.requests[0].body,
                 QByteArray(
                     "{\"orderNumber\":\"Ref \\\"\\u00f8\\\"\",\"totalReturnGrossAmount\":99.95}"));
    }

    // The kind column picks the setup in refusals(). An empty or plain http address is refused
    // before any connection, a foreign certificate fails during the TLS handshake, and 401 and 500
    // are answers from the fake.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no address") << "empty"
                                    << "Finner ikke url til api service";
        QTest::newRow("plain http")
            << "http"
            << "Adressen til betalingstjenesten må være en gyldig sikker (https) adresse. "
               "Kontroller innstillingen.";
        QTest::newRow("certificate of another CA")
            << "foreign"
            << "Sertifikatet til Betalingstjenesten (127.0.0.1) er ikke godkjent: "
               "utstederen av sertifikatet er ikke godkjent.";
        QTest::newRow("wrong credentials")
            << "401"
            << "Betalingstjenesten (127.0.0.1) avviste innloggingen (HTTP 401). "
               "Kontroller brukernavn og passord.";
        QTest::newRow("server error")
            << "500"
            << "Betalingstjenesten (127.0.0.1) svarte med en feil på tjeneren (HTTP 500).";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Listener plain;
        // The CA behind the server certificate is the sole difference for the foreign row; the
        // address stays the same.
        HttpsFake fake(kind == QLatin1String("foreign") ? TestCa::foreign().server()
                                                        : TestCa::trusted().server());
        // The three rows refused earlier also get the 401 prepared, but it is not served to them,
        // as the last check shows.
        fake.answer("GET", QString::fromLatin1(StatusPath),
                    FakeResponse::text(kind == QLatin1String("500") ? 500 : 401, "nei"));
        QString base = fake.url("/");
        if (kind == QLatin1String("empty"))
            base.clear();
        else if (kind == QLatin1String("http"))
            base = QStringLiteral("http://127.0.0.1:%1/").arg(plain.port());
        auto w = statusWorker(settingsFor(base));
        const QString text = failureOf([&] { w->WaitForResultWithProcessMessages(20000); });
        QVERIFY2(text.startsWith(message), qPrintable(text));
        // An error text may end up on screen or in a log, so the password must not be in it.
        QVERIFY(!text.contains(QLatin1String("Hemmelig")));
        // Lets a connection that is already waiting be counted; without this, a count of 0 would
        // prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(plain.connections, 0);
        // A foreign certificate must stop the exchange before the request goes out, since the
        // request carries the credentials in its header.
        if (kind == QLatin1String("empty") || kind == QLatin1String("http") ||
            kind == QLatin1String("foreign"))
            QVERIFY(fake.requests.isEmpty());
    }

    void callbackAfterCompletionDeliversOnce()
    {
        HttpsFake fake;
        fake.answer("GET", QString::fromLatin1(StatusPath),
                    FakeResponse::text(200, StatusAnswer, "application/json"));
        auto w = statusWorker(settingsFor(fake.url("/")));
        // The worker finishes before a callback is attached, while this macro keeps the fake
        // served.
        QTRY_VERIFY_WITH_TIMEOUT(w->Completed(), 20000);
        int successes = 0, errors = 0;
        QString status;
        w->WithCallback(
            [&](const StatusResult &r) {
                ++successes;
                status = r->OrderStatus().Value();
            },
            [&](const QString &) { ++errors; });
        // No events are processed between WithCallback and this check, so for a finished worker
        // the callback runs inside the call itself. Code that attaches one must be ready for that.
        QCOMPARE(successes, 1);
        QCOMPARE(status, QStringLiteral("2"));
        // Gives a second, queued delivery the time to show up.
        QTest::qWait(50);
        QCOMPARE(successes, 1);
        QCOMPARE(errors, 0);
    }

    void callbackBeforeCompletionDeliversOnceOnTheUiThread()
    {
        HttpsFake fake;
        // The delay keeps the answer away until the callbacks are attached. Status 401 sends the
        // outcome to the error callback.
        fake.answer("GET", QString::fromLatin1(StatusPath),
                    FakeResponse::later(100, FakeResponse::text(401, "nei")));
        auto w = statusWorker(settingsFor(fake.url("/")));
        int successes = 0, errors = 0;
        QThread *thread = nullptr;
        w->WithCallback([&](const StatusResult &) { ++successes; },
                        [&](const QString &) {
                            ++errors;
                            thread = QThread::currentThread();
                        });
        // While the request is still running, WithCallback returns without calling anything;
        // delivery waits for the event loop.
        QCOMPARE(errors, 0);
        QTRY_COMPARE_WITH_TIMEOUT(errors, 1, 20000);
        QTest::qWait(50);
        QCOMPARE(errors, 1);
        QCOMPARE(successes, 0);
        // The callback may touch widgets, so it has to arrive on the application's thread and not
        // on the worker's.
        QCOMPARE(thread, QCoreApplication::instance()->thread());
    }

    // A slow answer: the wait gives up, releasing the worker does not wait for the
    // request, and the late answer reaches nobody.
    void processMessagesTimesOutOnASlowAnswer()
    {
        HttpsFake fake;
        // The answer is due after 1500 ms and the wait gives up after 200, leaving about 1300 ms.
        // A release that waited for the request would therefore exceed the 1000 ms allowed below.
        fake.answer(
            "GET", QString::fromLatin1(StatusPath),
            FakeResponse::later(1500, FakeResponse::text(200, StatusAnswer, "application/json")));
        auto w = statusWorker(settingsFor(fake.url("/")));
        QElapsedTimer t;
        t.start();
        QCOMPARE(failureOf([&] { w->WaitForResultWithProcessMessages(200); }),
                 QStringLiteral("Timeout"));
        QVERIFY(t.elapsed() >= 200);
        // Giving up does not end the request; the worker goes on by itself.
        QVERIFY(!w->Completed());
        // QPointer turns null when the object is destroyed, so the worker can be watched after the
        // owning pointer is gone.
        QPointer<QObject> worker = w.get();
        t.restart();
        w.reset();
        QVERIFY2(t.elapsed() < 1000, "releasing a running worker waits for its request");
        // The release returned but the object still lives: its destruction is put off until the
        // request has ended.
        QVERIFY(worker);
        QTRY_COMPARE_WITH_TIMEOUT(fake.lateAnswers, 1, 20000);
        // Once its request has ended the released worker goes.
        QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 20000);
    }

    // Off the user-interface thread, the release waits, bounded by the transfer's time-out.
    void releaseElsewhereIsBoundedByTheTransferTimeout()
    {
        testsupport::SilentServer silent;
        // The cap must be in force before the worker starts its transfer. It shortens the time-out
        // so that the release can be measured in a short test.
        platform::net::HttpClient::setTimeoutCap(700ms);
        auto w = statusWorker(settingsFor(silent.url("/")));
        QElapsedTimer t;
        t.start();
        std::atomic<bool> released{false};
        // Resetting the pointer in this thread makes the release happen off the user-interface
        // thread. The test thread leaves the pointer alone until the join, and the flag is atomic
        // because both threads use it.
        std::thread releaser([&] {
            w.reset();
            released = true;
        });
        // Keeps this thread's events running while the other one is blocked in the release.
        while (!released && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Must come before the check below, which returns from the test on failure: destroying a
        // thread that has not been joined ends the process.
        releaser.join();
        // The cap is shared by later tests, so it is reset before a failing check can leave the
        // function.
        platform::net::HttpClient::setTimeoutCap(0ms);
        QVERIFY2(t.elapsed() < 10000, "the release waited past the transfer's time-out");
    }

    void waitForResultTimesOut()
    {
        HttpsFake fake;
        fake.answer("GET", QString::fromLatin1(StatusPath),
                    FakeResponse::later(300, FakeResponse::text(200, StatusAnswer)));
        auto w = statusWorker(settingsFor(fake.url("/")));
        // This thread runs the fake, so the answer cannot come while it blocks.
        QCOMPARE(failureOf([&] { w->WaitForResult(100); }),
                 QStringLiteral("Timeout waiting for api call to complete"));
        // The worker is released while its request is still running. The next line then turns the
        // event loop until the fake has dealt with the 300 ms answer, so the fake is not destroyed
        // with it pending.
        w.reset();
        QTRY_COMPARE_WITH_TIMEOUT(fake.lateAnswers, 1, 20000);
    }

    void waitWithDialog_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("pressCancel");
        QTest::addColumn<QString>("failure");
        QTest::newRow("answer") << "200" << false << "";
        QTest::newRow("error") << "401" << false
                               << "Betalingstjenesten (127.0.0.1) avviste innloggingen (HTTP "
                                  "401). Kontroller brukernavn og passord.";
        QTest::newRow("operator cancels") << "200" << true << "Avbrutt av operatør";
    }
    void waitWithDialog()
    {
        QFETCH(QString, answer);
        QFETCH(bool, pressCancel);
        QFETCH(QString, failure);
        HttpsFake fake;
        const int status = answer.toInt();
        // When the operator cancels, the click comes about 100 ms after the dialog is set up, well
        // ahead of the answer at 800 ms. In the other rows the answer arrives after 100 ms and
        // closes the wait.
        fake.answer(
            "GET", QString::fromLatin1(StatusPath),
            FakeResponse::later(pressCancel ? 800 : 100,
                                FakeResponse::text(status, StatusAnswer, "application/json")));
        testsupport::ScriptedPrompt prompt;
        QString caption, label, button;
        bool fixed = false;
        // The handler must be registered before the wait, which opens the dialog and blocks. It
        // reads the texts while the dialog exists and keeps them for the checks afterwards. The
        // dialog and its children are found by object name, so renaming them breaks this test.
        prompt.onDialog(QStringLiteral("frmApiWaitDialog"), [&](QDialog &d) {
            caption = d.windowTitle();
            label = d.findChild<QLabel *>(QStringLiteral("Label1"))->text();
            auto *ok = d.findChild<QPushButton *>(QStringLiteral("OKBtn"));
            button = ok->text();
            // The window offers no close button and Enter presses the cancel button, which leaves
            // that button as the visible way out.
            fixed = !(d.windowFlags() & Qt::WindowCloseButtonHint) && ok->isDefault();
            // Scheduled before exec(), which does not return until the dialog closes. With the
            // button as context, the click is dropped if the button is gone by then.
            if (pressCancel)
                QTimer::singleShot(100, ok, &QPushButton::click);
            return d.exec();
        });
        auto w = statusWorker(settingsFor(fake.url("/")));
        StatusResult r;
        QCOMPARE(failureOf([&] { r = w->WaitWithDialog(); }), failure);
        QCOMPARE(caption, QStringLiteral("Kontakter eksternt system"));
        QCOMPARE(label, QStringLiteral("Venter på svar"));
        QCOMPARE(button, QStringLiteral("Avbryt"));
        QVERIFY(fixed);
        // In the failing rows the wait raised an error, so r is still null and must not be read.
        if (failure.isEmpty())
            QCOMPARE(r->OrderStatus().Value(), QStringLiteral("2"));
        w.reset();
        // The late answer changes nothing and reaches no released dialog.
        QTRY_COMPARE_WITH_TIMEOUT(fake.lateAnswers, 1, 20000);
        QTest::qWait(100);
    }

    void waitWithDialogAfterCompletionShowsNoDialog()
    {
        testsupport::ScriptedPrompt prompt;
        int shown = 0;
        // Returns without running the dialog, so a dialog shown by mistake is counted and does not
        // hang the test.
        prompt.onDialog(QStringLiteral("frmApiWaitDialog"), [&](QDialog &) {
            ++shown;
            return int(QDialog::Rejected);
        });
        // With no address the worker fails without using the network, so no fake is needed. Its
        // error is kept, and the later wait raises it at once.
        auto w = statusWorker(settingsFor(QString()));
        QTRY_VERIFY(w->Completed());
        QCOMPARE(failureOf([&] { w->WaitWithDialog(); }),
                 QStringLiteral("Finner ikke url til api service"));
        QCOMPARE(shown, 0);
    }
};

// The dialog tests need widgets, so the application object created here must be a QApplication;
// the guiless variant of this macro would not do.
QTEST_MAIN(tst_GatewayClient)
#include "tst_gatewayclient.moc"
