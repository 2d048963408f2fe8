#pragma once

#include "testca.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <utility>

class QHttpServer;
class QSslServer;

namespace testsupport {

using FakeHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request as the fake saw it.
struct RecordedRequest
{
    QByteArray method; // "POST"
    QString path;      // decoded, without the query
    QUrlQuery query;
    QByteArray requestLine; // exactly as it arrived: "GET /a%20b?x=%C3%A6 HTTP/1.1"
    FakeHeaders headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    // The request target exactly as it arrived, query included: "/a%20b?x=%C3%A6".
    QByteArray target() const;
    // The SOAP action: the SOAPAction header (1.1, quotes taken off) or the action
    // parameter of the Content-Type (1.2).
    QString soapAction() const;
};

// What the fake does with a request.
struct FakeResponse
{
    int status = 200; // a status Qt's HTTP server knows (200, 302, 401, 404, 500 …)
    FakeHeaders headers;
    QByteArray body;
    bool drop = false; // close the connection without answering
    int delayMs = 0;   // answer this much later (the fake's thread keeps running meanwhile)

    static FakeResponse text(int status, const QByteArray &body,
                             const QByteArray &contentType = "text/plain; charset=utf-8");
    static FakeResponse redirect(const QString &location, int status = 302);
    static FakeResponse dropConnection();
    static FakeResponse later(int delayMs, FakeResponse response);
};

// An HTTPS server on 127.0.0.1 for the tests of the web services (Qt's HTTP Server on a
// QSslServer with a test CA's certificate). It answers from a script and records every
// request. It runs on the thread that made it: the client must transfer on a worker,
// as platform::net::HttpClient does when called from the test's (user-interface) thread.
//
//   testsupport::HttpsFake fake;                        // the trusted CA's 127.0.0.1
//   fake.answer("GET", "/api/kunde", FakeResponse::text(200, R"({"navn":"Ola"})",
//                                                       "application/json"));
//   fake.answerSoap("/ws", "urn:Hent", envelope);     // POST /ws with that action
//   request.url = fake.url("/api/kunde?id=7");
//   request.caFile = testsupport::TestCa::trusted().caFile();
//   … call …
//   QCOMPARE(fake.requests.size(), 1);
//   QCOMPARE(fake.requests[0].requestLine, QByteArray("GET /api/kunde?id=7 HTTP/1.1"));
//
// A request without a script gets 404 with the body "ikke funnet". A later script for
// the same method and path replaces the earlier one. HttpsFake(TestCa::foreign().server())
// or HttpsFake(TestCa::trusted().otherHost()) is a server the client must refuse.
class HttpsFake : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest &)>;

    explicit HttpsFake(const TestCertificate &certificate = TestCa::trusted().server());
    ~HttpsFake() override;

    quint16 port() const { return m_port; }
    // "https://127.0.0.1:<port>" + pathAndQuery (given as it is to go on the wire).
    QString url(const QString &pathAndQuery = QStringLiteral("/")) const;

    // method empty: any method.
    void answer(const QByteArray &method, const QString &path, const FakeResponse &response);
    void handle(const QByteArray &method, const QString &path, Handler handler);
    // A POST to `path` whose SOAP action is `action` gets `envelope` with `status` and the
    // content type of the request's SOAP version (text/xml or application/soap+xml).
    void answerSoap(const QString &path, const QString &action, const QByteArray &envelope,
                    int status = 200);

    // Every request, in the order they arrived.
    QList<RecordedRequest> requests;
    // Answers of FakeResponse::later that have gone out (or found the client gone).
    int lateAnswers = 0;

private:
    class TapServer;
    FakeResponse dispatch(const RecordedRequest &request) const;

    std::unique_ptr<QHttpServer> m_server;
    TapServer *m_tls = nullptr; // owned by m_server
    quint16 m_port = 0;
    QHash<QString, Handler> m_script;                  // "METHOD path"
    QHash<QString, std::pair<QByteArray, int>> m_soap; // "path action" → envelope, status
};

// Accepts TLS connections on 127.0.0.1 (the trusted CA's certificate) and never answers:
// a peer that hangs, for time-outs (shorten the client's with HttpClient::setTimeoutCap).
class SilentServer : public QObject
{
    Q_OBJECT
public:
    SilentServer();
    ~SilentServer() override;
    quint16 port() const;
    QString url(const QString &pathAndQuery = QStringLiteral("/")) const;

private:
    std::unique_ptr<QSslServer> m_server;
};

} // namespace testsupport
