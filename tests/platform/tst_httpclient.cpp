/*
 * Runs the HTTP client against small local servers and checks what it sends, what it hands back
 * and which Norwegian message it raises. A test sets up a peer (an HTTPS fake, a plain listener, a
 * silent server or a tunnelling proxy), builds a request, sends it, then looks at both the result
 * and what the peer recorded. Except in the worker thread test, client and peer share one thread,
 * so the peer can answer only because the client keeps the event loop running while it waits. The
 * time-out cap, settings, proxy source, secret list and default locale outlive a single test and
 * have to be put back or cleared.
 */
#include "httpsfake.h"
#include "shared/ErrorLog.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/net/json.h"
#include "platform/registry.h"
#include "platform/secrets.h"
#include "testca.h"
#include "testenv.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLocale>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using testsupport::FakeResponse;
using testsupport::HttpsFake;
using testsupport::TestCa;

namespace {

// Gives the request the service name that the expected messages contain, and the CA file that lets
// the fake's certificate be accepted. A test about trust clears caFile afterwards. Strict parsing
// keeps QUrl from repairing a mistyped test address.
HttpRequest requestTo(const QString &url)
{
    HttpRequest r;
    r.service = QStringLiteral("Testtjenesten");
    r.url = QUrl(url, QUrl::StrictMode);
    r.caFile = TestCa::trusted().caFile();
    return r;
}

// The message of the error a call raises; empty when it raised none.
QString failure(HttpClient &client, const HttpRequest &request)
{
    // Only platform::Error is turned into text; another exception leaves this function and fails
    // the test. Since success gives an empty string, comparing with a non-empty message also
    // proves that the call failed.
    try {
        client.send(request);
    } catch (const platform::Error &e) {
        return e.message();
    }
    return {};
}

// A plain TCP listener that only counts who connects.
struct Listener
{
    QTcpServer server;
    int connections = 0;
    Listener()
    {
        // No port is given, so the system picks a free one; port() has a value only after this
        // call. The lambda below holds this, so a Listener must stay where it was built.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++connections;
                s->close();
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
};

// An HTTP proxy on 127.0.0.1 that tunnels CONNECT to 127.0.0.1 and records each request
// head; with a password it refuses (407) a CONNECT without the right Proxy-Authorization.
class TunnelProxy : public QObject
{
public:
    QList<QByteArray> heads;
    QByteArray expectedAuthorization;

    // Listens on a port the system picks and hands each waiting socket to accept(). The inner loop
    // matters because one newConnection signal may stand for several pending connections.
    TunnelProxy()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection())
                accept(s);
        });
    }
    quint16 port() const { return server.serverPort(); }

private:
    // Handles one client connection in two phases. Until a full request head has arrived, bytes
    // are gathered in head; once a CONNECT is accepted, the socket is marked as a tunnel and bytes
    // are copied both ways unread. The state lives in the lambdas and in the socket's "tunnel"
    // property, so several connections can be open at once.
    void accept(QTcpSocket *s)
    {
        // The buffer is shared by pointer because the head may come in several pieces over several
        // readyRead signals. It is freed when the socket is destroyed, so it lives as long as the
        // slot that uses it.
        auto *head = new QByteArray;
        QObject::connect(s, &QObject::destroyed, [head] { delete head; });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, head] {
            // In the tunnel phase this slot must return without reading. The slot connected
            // further down runs on the same signal and would find nothing to forward if the bytes
            // were taken here.
            if (s->property("tunnel").toBool())
                return;
            *head += s->readAll();
            if (!head->contains("\r\n\r\n"))
                return;
            // Recorded before the login check, so a refused CONNECT is in the list too. A client
            // that is challenged and tries again therefore leaves two entries.
            heads << *head;
            if (!expectedAuthorization.isEmpty() &&
                !head->contains("Proxy-Authorization: " + expectedAuthorization + "\r\n")) {
                s->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: "
                         "Basic realm=\"proxy\"\r\nContent-Length: 0\r\n\r\n");
                // The connection stays open after the 407. Emptying the buffer lets a second
                // CONNECT on the same socket be read from its start; otherwise the old head would
                // still be in front of it.
                head->clear();
                return;
            }
            const QByteArray target = head->split(' ').value(1);
            // The upstream socket is a child of the client socket, so it is deleted together with
            // it when the client disconnects.
            auto *up = new QTcpSocket(s);
            s->setProperty("tunnel", true);
            // The 200 waits for the upstream connection. The client starts its TLS handshake on
            // seeing it, and by then there is a connected socket to forward those bytes to.
            QObject::connect(up, &QTcpSocket::connected, s,
                             [s] { s->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
            QObject::connect(up, &QTcpSocket::readyRead, s, [s, up] { s->write(up->readAll()); });
            QObject::connect(s, &QTcpSocket::readyRead, up, [s, up] { up->write(s->readAll()); });
            // Passes the server's hang-up on to the client, which would otherwise wait on a tunnel
            // with nobody at the other end.
            QObject::connect(up, &QTcpSocket::disconnected, s, &QTcpSocket::disconnectFromHost);
            up->connectToHost(QHostAddress::LocalHost, target.split(':').value(1).toUShort());
        });
    }
    QTcpServer server;
};

} // namespace

// Qt Test calls the private slots in the order they stand, and a slot with a _data partner once
// per row. Each call builds its own servers and clients, so recorded requests and cookies start
// empty.
class tst_HttpClient : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // Runs once, before the first test. The secret sink set here is what lets the error log learn
    // the secrets of a request; the secrecy test further down depends on it.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // As the program start wires it.
        platform::setSecretSink(&ErrorLog::registerSecret);
        HttpClient::setTimeoutCap(0ms);
    }

    // Runs after each test and each data row, also after a failed check, where the rest of the
    // test body is skipped. Without it a short time-out cap or a CA file written to the registry
    // would reach the next test.
    void cleanup()
    {
        HttpClient::setTimeoutCap(0ms);
        env->clearSettings();
    }

    void verifiedCallHandsBackStatusHeadersAndBody()
    {
        HttpsFake fake;
        FakeResponse answer = FakeResponse::text(200, "{\"navn\":\"Ærlig Øystein\"}",
                                                 "application/json; charset=utf-8");
        answer.headers.emplaceBack("X-Sesjon", "abc");
        fake.answer("GET", "/api/kunde", answer);
        platform::HttpClientSettings settings;
        settings.accept = QStringLiteral("application/json");
        settings.userAgent = QStringLiteral("Molvex");
        HttpClient client(settings);
        // The path given to fake.answer has no query, so the query here does not affect which
        // answer is chosen. It mixes a plain value with an escaped one (%C3%A6%20b is "æ b") to
        // show that the escapes arrive unchanged.
        HttpRequest r = requestTo(fake.url("/api/kunde?id=7&navn=%C3%A6%20b"));
        r.setHeader("X-Avdeling", "2");
        const HttpResponse got = client.send(r);
        QCOMPARE(got.status, 200);
        // Asked for in lower case although the server sent "X-Sesjon": header names are compared
        // without regard to case.
        QCOMPARE(got.header("x-sesjon"), QByteArray("abc"));
        // contentType() gives the bare media type; the "; charset=utf-8" that the server sent is
        // cut off.
        QCOMPARE(got.contentType(), QByteArray("application/json"));
        QCOMPARE(got.text(), QStringLiteral("{\"navn\":\"Ærlig Øystein\"}"));
        QCOMPARE(fake.requests.size(), 1);
        const auto &seen = fake.requests.first();
        QCOMPARE(seen.requestLine, QByteArray("GET /api/kunde?id=7&navn=%C3%A6%20b HTTP/1.1"));
        QCOMPARE(seen.query.queryItemValue(QStringLiteral("navn"), QUrl::FullyDecoded),
                 QStringLiteral("æ b"));
        QCOMPARE(seen.header("X-Avdeling"), QByteArray("2"));
        QCOMPARE(seen.header("Accept"), QByteArray("application/json"));
        QCOMPARE(seen.header("User-Agent"), QByteArray("Molvex"));
        // The request carries no user or password, so no login may be sent along.
        QVERIFY(seen.header("Authorization").isEmpty());
    }

    void answerInTheCharsetItNames()
    {
        HttpsFake fake;
        // In ISO-8859-1 the single bytes E5 and F8 are å and ø. Read as UTF-8 they would be
        // invalid, so the expected text comes out only if the charset in the header is followed.
        fake.answer("GET", "/latin",
                    FakeResponse::text(200, "bl\xe5 \xf8l", "text/plain; charset=ISO-8859-1"));
        HttpClient client;
        QCOMPARE(client.send(requestTo(fake.url("/latin"))).text(), QStringLiteral("blå øl"));
    }

    void methodsAndBodies_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // The length is given because the data is binary: 01, 02, "r" and the two UTF-8 bytes of
        // "å" make 5.
        QTest::newRow("POST bytes")
            << QByteArray("POST") << "bytes" << QByteArray("application/octet-stream")
            << QByteArray("\x01\x02rå", 5);
        // The exact escaping is part of the check: a space becomes %20 and not "+", and the "&",
        // "+" and "=" inside the values are escaped so they can't be taken for separators.
        QTest::newRow("PUT form") << QByteArray("PUT") << "form"
                                  << QByteArray("application/x-www-form-urlencoded")
                                  << QByteArray("navn=%C3%98ystein%20%26%20Co&sum=1%2B1%3D2");
        // Member b stands before a because the test adds them in that order; the quote and the
        // backslash in the text are each escaped with a backslash.
        QTest::newRow("PATCH json")
            << QByteArray("PATCH") << "json" << QByteArray("application/json; charset=utf-8")
            << QByteArray("{\"b\":\"sitat \\\" og \\\\\",\"a\":12.5}");
        // A request without a body must not name a content type either; both columns are empty.
        QTest::newRow("DELETE") << QByteArray("DELETE") << "none" << QByteArray() << QByteArray();
    }
    void methodsAndBodies()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, kind);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        HttpsFake fake;
        fake.answer(method, "/r", FakeResponse::text(200, "ok"));
        HttpRequest r = requestTo(fake.url("/r"));
        r.method = method;
        // The kind picks which setter is tried. None of the branches sets the Content-Type header
        // itself for the form and JSON rows, so the value checked below comes from the setter.
        if (kind == QLatin1String("bytes"))
            r.setBody("application/octet-stream", body);
        else if (kind == QLatin1String("form"))
            r.setFormBody({{QStringLiteral("navn"), QStringLiteral("Øystein & Co")},
                           {QStringLiteral("sum"), QStringLiteral("1+1=2")}});
        else if (kind == QLatin1String("json")) {
            platform::net::Json j;
            j["b"] = QStringLiteral("sitat \" og \\");
            j["a"] = 12.5;
            r.setJsonBody(platform::net::jsonBody(j));
        }
        HttpClient client;
        QCOMPARE(client.send(r).body, QByteArray("ok"));
        QCOMPARE(fake.requests.size(), 1);
        QCOMPARE(fake.requests[0].method, method);
        QCOMPARE(fake.requests[0].header("Content-Type"), contentType);
        QCOMPARE(fake.requests[0].body, body);
    }

    // Each row breaks one condition for trust: the issuer, the host name, or the CA being known to
    // the client. The host row uses a certificate from the trusted CA, so the name is the only
    // thing left to object to.
    void refusedCertificates_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<bool>("trustTestCa");
        QTest::addColumn<QString>("reason");
        QTest::newRow("issuer of another CA")
            << "foreign" << true << "utstederen av sertifikatet er ikke godkjent";
        QTest::newRow("certificate for another host")
            << "otherHost" << true << "sertifikatet gjelder ikke for 127.0.0.1";
        QTest::newRow("test CA not given")
            << "server" << false << "utstederen av sertifikatet er ikke godkjent";
    }
    void refusedCertificates()
    {
        QFETCH(QString, certificate);
        QFETCH(bool, trustTestCa);
        QFETCH(QString, reason);
        HttpsFake fake(certificate == QLatin1String("foreign")     ? TestCa::foreign().server()
                       : certificate == QLatin1String("otherHost") ? TestCa::trusted().otherHost()
                                                                   : TestCa::trusted().server());
        fake.answer("GET", "/x", FakeResponse::text(200, "skulle ikke komme"));
        HttpRequest r = requestTo(fake.url("/x"));
        // With no CA file in the request, and none in the registry since the settings are cleared
        // between tests, the test CA is unknown to the client.
        if (!trustTestCa)
            r.caFile.clear();
        HttpClient client;
        const QString message = failure(client, r);
        QVERIFY2(message.startsWith(QStringLiteral(
                     "Sertifikatet til Testtjenesten (127.0.0.1) er ikke godkjent: ")),
                 qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        // The refusal has to come during the handshake. A recorded request would mean that the
        // address and headers had already gone to an unapproved server.
        QVERIFY(fake.requests.isEmpty());
    }

    void caFileFromTheRegistry()
    {
        HttpsFake fake;
        fake.answer("GET", "/x", FakeResponse::text(200, "ok"));
        HttpRequest r = requestTo(fake.url("/x"));
        // An empty caFile makes the client fall back on the registry value written below. The call
        // succeeds only if that value is read, as the fake's certificate comes from the test CA.
        r.caFile.clear();
        platform::Registry().writeString(QString::fromLatin1(HttpClient::CaFileKey),
                                         QString::fromLatin1(HttpClient::CaFileName),
                                         TestCa::trusted().caFile());
        HttpClient client;
        QCOMPARE(client.send(r).body, QByteArray("ok"));
    }

    void plainHttpRefusedForCredentialsAndPersonalData_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("user and password") << "password";
        QTest::newRow("token in the query") << "secret";
        QTest::newRow("authorization header") << "header";
        QTest::newRow("a person's data") << "personal";
    }
    void plainHttpRefusedForCredentialsAndPersonalData()
    {
        QFETCH(QString, what);
        Listener plain;
        // The address holds a token in all four rows, but only the "secret" row declares it as
        // one. Each row thus adds a single reason for refusal, and each reason must be enough
        // alone.
        HttpRequest r =
            requestTo(QStringLiteral("http://127.0.0.1:%1/sms?token=abc123").arg(plain.port()));
        if (what == QLatin1String("password")) {
            r.user = QStringLiteral("ola");
            r.password = QStringLiteral("hemmelig");
        } else if (what == QLatin1String("secret")) {
            r.secrets << QStringLiteral("abc123");
        } else if (what == QLatin1String("header")) {
            r.setHeader("Authorization", "Bearer xyz");
        } else {
            r.personalData = true;
        }
        HttpClient client;
        QCOMPARE(failure(client, r),
                 QStringLiteral("Tjenesten Testtjenesten krever en sikker (https) adresse."));
        // The message alone would not show when the refusal came. No connection means that nothing
        // went out in clear text.
        QCOMPARE(plain.connections, 0);
    }

    void aLineBreakInAHeaderIsRefused()
    {
        HttpsFake fake;
        fake.answer("GET", "/x", FakeResponse::text(200, "ok"));
        HttpRequest r = requestTo(fake.url("/x"));
        // Sent as it stands, this value would end its own line and add a second header, "X-Admin:
        // ja". The client must refuse the whole call, not send a shortened value.
        r.setHeader("X-Kunde", "Ola\r\nX-Admin: ja");
        HttpClient client;
        QCOMPARE(
            failure(client, r),
            QStringLiteral("Kallet til Testtjenesten (127.0.0.1) har et ugyldig felt i hodet."));
        QVERIFY(fake.requests.isEmpty());
    }

    // A query given as it goes on the wire keeps what QUrl would escape, and replaces
    // the address's own; one that would cut the address is refused.
    void wireQueryGoesAsItStands()
    {
        HttpsFake fake;
        fake.answer("GET", "/side.php", FakeResponse::text(200, "ok"));
        HttpClient client;
        HttpRequest r = requestTo(fake.url("/side.php?gammel=1"));
        // The pipe, the comma and the ready-made %2F must reach the server byte for byte, with no
        // second escaping to %252F. The "gammel=1" of the address must be gone.
        r.wireQuery = "v=A|B%2F1|2,50&n=";
        QCOMPARE(client.send(r).body, QByteArray("ok"));
        QCOMPARE(fake.requests.size(), 1);
        QCOMPARE(fake.requests[0].requestLine,
                 QByteArray("GET /side.php?v=A|B%2F1|2,50&n= HTTP/1.1"));
        // A space or line break would end the request line early, "#" would start a fragment, and
        // the last value holds raw bytes outside ASCII. The count after the loop is still 1, so
        // none of the four was sent.
        for (const QByteArray &bad : {QByteArray("v=a b"), QByteArray("v=a\r\nX: y"),
                                      QByteArray("v=a#b"), QByteArray("v=\xc3\xa6")}) {
            r.wireQuery = bad;
            QCOMPARE(failure(client, r),
                     QStringLiteral("Adressen til Testtjenesten er ikke en gyldig adresse."));
        }
        QCOMPARE(fake.requests.size(), 1);
    }

    // The counterpart of the refusals above: plain http is accepted when the request holds no
    // login, declared secret, authorization header or personal data.
    void plainHttpWithoutCredentialsIsAllowed()
    {
        QHttpServer plain;
        plain.route(QStringLiteral("/kurs"),
                    [] { return QHttpServerResponse(QByteArray("9.95")); });
        const quint16 port = plain.listen(QHostAddress::LocalHost);
        QVERIFY(port);
        HttpClient client;
        QCOMPARE(client.send(requestTo(QStringLiteral("http://127.0.0.1:%1/kurs").arg(port))).body,
                 QByteArray("9.95"));
    }

    // Each row names a way for the peer to fail and the full message it must give. A numeric peer
    // is used as the HTTP status of the answer. The messages name service and host but not path or
    // query, though most of the addresses carry a password.
    void failuresTellTheirKind_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("message");
        QTest::newRow("time-out") << "silent"
                                  << "Testtjenesten (127.0.0.1) svarte ikke innen 2 sekunder "
                                     "(tidsavbrudd).";
        QTest::newRow("server error 500")
            << "500"
            << "Testtjenesten (127.0.0.1) svarte med en feil på tjeneren (HTTP 500).";
        QTest::newRow("service unavailable 503")
            << "503"
            << "Testtjenesten (127.0.0.1) svarte med en feil på tjeneren (HTTP 503).";
        QTest::newRow("refused login 401")
            << "401"
            << "Testtjenesten (127.0.0.1) avviste innloggingen (HTTP 401). Kontroller brukernavn "
               "og passord.";
        QTest::newRow("refused login 403")
            << "403"
            << "Testtjenesten (127.0.0.1) avviste innloggingen (HTTP 403). Kontroller brukernavn "
               "og passord.";
        QTest::newRow("not found 404")
            << "404"
            << "Testtjenesten (127.0.0.1) avviste forespørselen (HTTP 404).";
        QTest::newRow("dropped connection")
            << "drop"
            << "Forbindelsen til Testtjenesten (127.0.0.1) ble brutt før svaret kom.";
        QTest::newRow("nobody listening") << "closed"
                                          << "Fikk ikke kontakt med Testtjenesten (127.0.0.1).";
    }
    void failuresTellTheirKind()
    {
        QFETCH(QString, peer);
        QFETCH(QString, message);
        HttpsFake fake;
        testsupport::SilentServer silent;
        QString url = fake.url("/kall?passord=hemmelig");
        if (peer == QLatin1String("silent")) {
            // The cap is 1.5 seconds and the expected message says 2, so the time is shown in
            // whole seconds, rounded up here.
            HttpClient::setTimeoutCap(1500ms);
            url = silent.url("/kall?passord=hemmelig");
        } else if (peer == QLatin1String("drop")) {
            fake.answer("GET", "/kall", FakeResponse::dropConnection());
        } else if (peer == QLatin1String("closed")) {
            // The probe is used only to find a free port. It is destroyed at the end of this
            // block, which closes the port again, so the later call meets a port where nobody
            // listens.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            url = QStringLiteral("https://127.0.0.1:%1/kall").arg(probe.serverPort());
        } else {
            fake.answer("GET", "/kall",
                        FakeResponse::text(peer.toInt(), "<html>feil</html>", "text/html"));
        }
        HttpClient client;
        QCOMPARE(failure(client, requestTo(url)), message);
    }

    // The server answers the TLS handshake with plain HTTP. Only the start of the message is
    // compared, so more detail may follow it.
    void anHttpsAddressOfAPlainServer()
    {
        QHttpServer plain;
        plain.route(QStringLiteral("/x"),
                    [] { return QHttpServerResponse(QByteArray("klartekst")); });
        const quint16 port = plain.listen(QHostAddress::LocalHost);
        QVERIFY(port);
        HttpClient client;
        const QString message =
            failure(client, requestTo(QStringLiteral("https://127.0.0.1:%1/x").arg(port)));
        QVERIFY2(message.startsWith(QStringLiteral(
                     "Fikk ikke en sikker forbindelse med Testtjenesten (127.0.0.1).")),
                 qPrintable(message));
    }

    void errorBodiesHandedBackWhenAsked()
    {
        HttpsFake fake;
        fake.answer("POST", "/ordre",
                    FakeResponse::text(422, "{\"feil\":\"Ukjent vare\"}", "application/json"));
        HttpRequest r = requestTo(fake.url("/ordre"));
        r.method = "POST";
        r.setJsonBody("{}");
        // With this off, send() returns the 422 answer with its body, so the caller can read the
        // service's own error text. checkStatus() further down raises the ordinary error for the
        // same answer afterwards.
        r.raiseOnErrorStatus = false;
        HttpClient client;
        const HttpResponse got = client.send(r);
        QCOMPARE(got.status, 422);
        QCOMPARE(platform::net::jsonText(platform::net::parseJson(got.body, r.service), "feil"),
                 QStringLiteral("Ukjent vare"));
        try {
            HttpClient::checkStatus(r, got);
            QFAIL("no error");
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Testtjenesten (127.0.0.1) avviste forespørselen (HTTP 422)."));
        }
    }

    void basicAuthentication_data()
    {
        QTest::addColumn<bool>("preemptive");
        QTest::addColumn<int>("requests");
        QTest::newRow("pre-emptive: on the first request") << true << 1;
        QTest::newRow("on the server's challenge") << false << 2;
    }
    void basicAuthentication()
    {
        QFETCH(bool, preemptive);
        QFETCH(int, requests);
        HttpsFake fake;
        // The password has a colon, a space and a non-ASCII letter on purpose. User and password
        // are joined with ":" and encoded from their UTF-8 bytes; any other charset would give a
        // different Base64 text.
        const QByteArray expected = "Basic " + QByteArray("ola:pass æ:1").toBase64();
        fake.handle("GET", "/konto", [&](const testsupport::RecordedRequest &req) {
            // The fake challenges until the right login arrives. Without pre-emptive login that
            // costs one bare request, a 401 and one repeat, hence 2 requests; with it the first
            // request is already accepted.
            if (req.header("Authorization") == expected)
                return FakeResponse::text(200, "velkommen");
            FakeResponse r = FakeResponse::text(401, "nei");
            r.headers.emplaceBack("WWW-Authenticate", "Basic realm=\"test\"");
            return r;
        });
        HttpRequest r = requestTo(fake.url("/konto"));
        r.user = QStringLiteral("ola");
        r.password = QStringLiteral("pass æ:1");
        r.preemptiveAuthentication = preemptive;
        HttpClient client;
        QCOMPARE(client.send(r).body, QByteArray("velkommen"));
        QCOMPARE(fake.requests.size(), requests);
        QCOMPARE(fake.requests.first().header("Authorization").isEmpty(), !preemptive);
        QCOMPARE(fake.requests.last().header("Authorization"), expected);
    }

    void redirects_data()
    {
        QTest::addColumn<bool>("toHttps");
        QTest::newRow("to https: followed") << true;
        QTest::newRow("to http: not followed") << false;
    }
    // A followed redirect shows up as two requests on the same fake, first /gammel and then /ny.
    // For a plain http target the client must stop after the first, and the listener must see no
    // connection.
    void redirects()
    {
        QFETCH(bool, toHttps);
        HttpsFake fake;
        Listener plain;
        fake.answer("GET", "/ny", FakeResponse::text(200, "her"));
        fake.answer("GET", "/gammel",
                    FakeResponse::redirect(
                        toHttps ? fake.url("/ny")
                                : QStringLiteral("http://127.0.0.1:%1/ny").arg(plain.port())));
        HttpClient client;
        HttpRequest r = requestTo(fake.url("/gammel"));
        if (toHttps) {
            QCOMPARE(client.send(r).body, QByteArray("her"));
            QCOMPARE(fake.requests.size(), 2);
        } else {
            QCOMPARE(failure(client, r),
                     QStringLiteral("Testtjenesten (127.0.0.1) videresendte til en adresse som "
                                    "ikke er sikker (https); den følges ikke."));
            QCOMPARE(fake.requests.size(), 1);
            QCOMPARE(plain.connections, 0);
        }
    }

    void redirectHandedBackWhenTheSettingsFollowNone()
    {
        HttpsFake fake;
        fake.answer("GET", "/ny", FakeResponse::text(200, "her"));
        fake.answer("GET", "/gammel", FakeResponse::redirect(fake.url("/ny"), 301));
        platform::HttpClientSettings settings;
        // With following turned off a 301 is a result and not an error: the caller gets the status
        // and the untouched Location header, and /ny is not asked for.
        settings.followRedirects = false;
        HttpClient client(settings);
        const HttpResponse got = client.send(requestTo(fake.url("/gammel")));
        QCOMPARE(got.status, 301);
        QCOMPARE(got.header("Location"), fake.url("/ny").toUtf8());
        QCOMPARE(fake.requests.size(), 1);
    }

    void noSecretInAnyMessageOrTheErrorLog_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::newRow("server error") << "500";
        QTest::newRow("refused login") << "401";
        QTest::newRow("dropped") << "drop";
        QTest::newRow("time-out") << "silent";
        QTest::newRow("untrusted certificate") << "foreign";
        QTest::newRow("plain http") << "http";
    }
    void noSecretInAnyMessageOrTheErrorLog()
    {
        QFETCH(QString, peer);
        // The secret list and the log file are shared by the whole process. Both are emptied
        // first, so secrets or text left by an earlier row can't affect this one.
        ErrorLog::clearSecrets();
        QFile::remove(ErrorLog::fileName());
        const QString password = QStringLiteral("Pass-Ord-91");
        const QString token = QStringLiteral("tok-7731-zz");
        const QString apiKey = QStringLiteral("KEY-55-QQ");
        HttpsFake fake(peer == QLatin1String("foreign") ? TestCa::foreign().server()
                                                        : TestCa::trusted().server());
        testsupport::SilentServer silent;
        // The base address ends in a slash, and the path is added further down without one. A
        // replacement for another peer must keep that form.
        QString base = fake.url();
        if (peer == QLatin1String("silent")) {
            HttpClient::setTimeoutCap(1000ms);
            base = silent.url();
        } else if (peer == QLatin1String("http")) {
            base = QStringLiteral("http://127.0.0.1:%1/").arg(fake.port());
        } else if (peer == QLatin1String("drop")) {
            fake.answer("POST", "/hemmelig/sti", FakeResponse::dropConnection());
        } else {
            // The body repeats the token, so a message that quoted the server's answer would be
            // caught. The "foreign" row also lands here and gets status 0, which is of no effect
            // because the certificate is refused before an answer is sent.
            fake.answer("POST", "/hemmelig/sti",
                        FakeResponse::text(peer.toInt(), ("ekko " + token).toUtf8()));
        }
        // The request holds secrets in each place they can sit: query, login, header and form
        // body. The number 4711 is not declared as a secret, yet it must stay out of the message
        // like the rest of the address.
        HttpRequest r =
            requestTo(base + QStringLiteral("hemmelig/sti?apikey=%1&kunde=4711").arg(apiKey));
        r.method = "POST";
        r.user = QStringLiteral("ola");
        r.password = password;
        r.setHeader("X-Token", token.toUtf8());
        r.secrets << token << apiKey;
        r.setFormBody({{QStringLiteral("passord"), password}});
        HttpClient client;
        const QString message = failure(client, r);
        QVERIFY(!message.isEmpty());
        for (const QString &s : {password, token, apiKey, QStringLiteral("4711"),
                                 QStringLiteral("hemmelig/sti"), QStringLiteral("apikey")})
            QVERIFY2(!message.contains(s), qPrintable(message));
        // What a careless caller might log: the message with the secrets beside it.
        ErrorLog::write(message + QStringLiteral(" | ") + password + QLatin1Char(' ') + token +
                        QLatin1Char(' ') + apiKey + QLatin1Char(' ') +
                        QString::fromLatin1(QUrl::toPercentEncoding(password)));
        QFile log(ErrorLog::fileName());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(log.readAll());
        // Shows that the line was really written; the checks for absent secrets would also pass on
        // an empty log. The test registers no secrets with the log itself, so their masking
        // depends on the sink.
        QVERIFY(written.contains(message.left(20)));
        for (const QString &s : {password, token, apiKey})
            QVERIFY2(!written.contains(s), qPrintable(written));
    }

    void proxyFromTheSharedSettings_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // An empty message stands for a call that must succeed. In the other row only the password
        // differs from what the proxy expects.
        QTest::newRow("login accepted") << "proxy-pass-1" << QString();
        QTest::newRow("login refused")
            << "feil"
            << "Proxyen avviste innloggingen mot Testtjenesten (127.0.0.1) (HTTP 407).";
    }
    void proxyFromTheSharedSettings()
    {
        QFETCH(QString, password);
        QFETCH(QString, message);
        HttpsFake fake;
        fake.answer("GET", "/x", FakeResponse::text(200, "gjennom proxyen"));
        TunnelProxy proxy;
        proxy.expectedAuthorization = "Basic " + QByteArray("proxybruker:proxy-pass-1").toBase64();
        platform::HttpClientSettings settings;
        settings.proxyServer = QStringLiteral("127.0.0.1");
        settings.proxyPort = proxy.port();
        settings.proxyUserName = QStringLiteral("proxybruker");
        settings.proxyPassword = password;
        settings.proxyBasicAuthentication = true;
        HttpClient client(settings);
        const HttpRequest r = requestTo(fake.url("/x"));
        if (message.isEmpty()) {
            QCOMPARE(client.send(r).body, QByteArray("gjennom proxyen"));
        } else {
            QCOMPARE(failure(client, r), message);
            // With the proxy login refused no tunnel is opened, so the server behind the proxy
            // must not have seen a request.
            QVERIFY(fake.requests.isEmpty());
        }
        QVERIFY(!proxy.heads.isEmpty());
        // For https the proxy gets only a CONNECT with host and port; the path and headers of the
        // real request stay inside the encrypted tunnel.
        QVERIFY2(proxy.heads.first().startsWith(
                     QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1").arg(fake.port()).toUtf8()),
                 proxy.heads.first().constData());
    }

    // A client whose settings name no proxy (every service client but one) goes through
    // the shop's proxy; one that names its own keeps it.
    void theShopsProxyForEveryClient()
    {
        HttpsFake fake;
        fake.answer("GET", "/x", FakeResponse::text(200, "gjennom proxyen"));
        TunnelProxy shop, own;
        platform::HttpClientSettings proxy;
        proxy.proxyServer = QStringLiteral("127.0.0.1");
        proxy.proxyPort = shop.port();
        // The source is held in a shared place and refers to the local proxy settings, so it must
        // be removed before they go out of scope.
        HttpClient::setProxySource([&] { return proxy; });
        // A failed check returns from the test at once. The destructor removes the source in that
        // case too, and as reset is declared after proxy, it runs before proxy is destroyed.
        struct Reset
        {
            ~Reset() { HttpClient::setProxySource({}); }
        } reset;
        QCOMPARE(HttpClient().send(requestTo(fake.url("/x"))).body, QByteArray("gjennom proxyen"));
        QCOMPARE(shop.heads.size(), 1);
        platform::HttpClientSettings mine;
        mine.proxyServer = QStringLiteral("127.0.0.1");
        mine.proxyPort = own.port();
        HttpClient(mine).send(requestTo(fake.url("/x")));
        // Still 1: the client with its own proxy left the shop's alone, and its one CONNECT is
        // found at the other proxy.
        QCOMPARE(shop.heads.size(), 1);
        QCOMPARE(own.heads.size(), 1);
        // Without a source the call goes straight to the server.
        HttpClient::setProxySource({});
        HttpClient().send(requestTo(fake.url("/x")));
        QCOMPARE(shop.heads.size(), 1);
        // One request through each proxy and one direct: all three reached the server, while the
        // shop's count stayed at 1.
        QCOMPARE(fake.requests.size(), 3);
    }

    void jsonKeepsMemberOrderAndEscapesValues()
    {
        // Norwegian writes a decimal comma. With this locale as the default, a number formatted by
        // locale would come out as 1234,5 and break the JSON, so 1234.5 must be written and read
        // with a point.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        platform::net::Json j;
        // The value looks like the end of one member and the start of another. If its quotes were
        // not escaped, the document would gain a member "admin"; read back, it must be one
        // unchanged string.
        j["zeta"] = QStringLiteral("\"}, \"admin\": true, \"x\": \"");
        j["alfa"] = 1234.5;
        j["liste"] = platform::net::Json::array({1, QStringLiteral("å")});
        QCOMPARE(platform::net::jsonBody(j),
                 QByteArray("{\"zeta\":\"\\\"}, \\\"admin\\\": true, \\\"x\\\": \\\"\","
                            "\"alfa\":1234.5,\"liste\":[1,\"\xc3\xa5\"]}"));
        const platform::net::Json back =
            platform::net::parseJson(platform::net::jsonBody(j), QStringLiteral("Test"));
        QCOMPARE(platform::net::jsonText(back, "zeta"),
                 QStringLiteral("\"}, \"admin\": true, \"x\": \""));
        QCOMPARE(platform::net::jsonText(back, "alfa"), QStringLiteral("1234.5"));
        // A missing member gives an empty text and not an error, while input that isn't JSON at
        // all raises platform::Error.
        QCOMPARE(platform::net::jsonText(back, "mangler"), QString());
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 platform::net::parseJson("<html>", QStringLiteral("Test")));
        QLocale::setDefault(QLocale::c());
    }

    void callFromAWorkerThread()
    {
        HttpsFake fake;
        fake.answer("GET", "/x", FakeResponse::text(200, "fra tråd"));
        std::atomic<bool> done{false};
        QByteArray body;
        const HttpRequest r = requestTo(fake.url("/x"));
        std::thread worker([&] {
            HttpClient client;
            // The body is stored before done is set, and the main thread reads it only after
            // seeing done and joining, so the two threads do not touch it at the same time.
            body = client.send(r).body;
            done = true;
        });
        // The fake answers on this thread's event loop while the worker transfers.
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 20000);
        worker.join();
        QCOMPARE(body, QByteArray("fra tråd"));
    }

    void timersRunWhileTheUserInterfaceThreadWaits()
    {
        HttpsFake fake;
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        fake.handle("GET", "/treg", [&](const testsupport::RecordedRequest &) {
            // The answer comes only once the timer has run during the call.
            for (int i = 0; ticks < 2 && i < 500; ++i)
                QTest::qWait(10);
            return FakeResponse::text(200, "ferdig");
        });
        timer.start(10);
        HttpClient client;
        QCOMPARE(client.send(requestTo(fake.url("/treg"))).body, QByteArray("ferdig"));
        QVERIFY(ticks >= 2);
    }

    void cookiesKeptBetweenCallsOfOneClient()
    {
        HttpsFake fake;
        FakeResponse login = FakeResponse::text(200, "inne");
        // The cookie is marked Secure and valid for the whole site, so it applies to /data over
        // https. Only the name and value are sent back, not the attributes.
        login.headers.emplaceBack("Set-Cookie", "sesjon=s-42; Path=/; Secure");
        fake.answer("POST", "/logginn", login);
        fake.answer("GET", "/data", FakeResponse::text(200, "data"));
        HttpClient client;
        HttpRequest first = requestTo(fake.url("/logginn"));
        first.method = "POST";
        client.send(first);
        client.send(requestTo(fake.url("/data")));
        QCOMPARE(fake.requests.size(), 2);
        QCOMPARE(fake.requests[1].header("Cookie"), QByteArray("sesjon=s-42"));
        // Cookies belong to the client object, not to the process: a second client asking the same
        // server must not carry the first one's session.
        HttpClient other;
        other.send(requestTo(fake.url("/data")));
        QVERIFY(fake.requests[2].header("Cookie").isEmpty());
    }
};

// Supplies main() and runs the class above. The .moc file is included below because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same translation unit.
QTEST_MAIN(tst_HttpClient)
#include "tst_httpclient.moc"
