/*
 * Runs scripted HTTPS servers on the loopback address for client tests. TapServer sits under Qt's
 * HTTP server and copies the raw request lines as bytes arrive; the parsed request then reaches
 * the missing handler, which joins it with its raw line, records it and asks dispatch for the
 * scripted response. That response is written at once or from a timer, and a script may also have
 * the connection cut. SilentServer shares only the TLS set-up and leaves its clients waiting.
 */
#include "httpsfake.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QSslServer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace testsupport {

namespace {

// Forms the m_script key, "GET /api/kunde" for example. An empty method gives a key that starts
// with the space, which dispatch tries as the any-method entry.
QString key(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path;
}

QByteArray headerOf(const FakeHeaders &headers, const QByteArray &name)
{
    // When a header is repeated, the first one wins.
    for (const auto &[n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    return headerOf(headers, name);
}

QByteArray RecordedRequest::target() const
{
    // Splitting the raw line keeps the percent-encoding that the decoded path has lost. The result
    // is empty when no line was captured.
    const QList<QByteArray> parts = requestLine.split(' ');
    return parts.size() >= 2 ? parts[1] : QByteArray();
}

QString RecordedRequest::soapAction() const
{
    // The header takes precedence, even when it holds just a pair of quotes: that is not empty
    // here, so Content-Type isn't searched and the action comes out empty.
    QByteArray action = header("SOAPAction").trimmed();
    if (action.isEmpty()) {
        for (QByteArray part : header("Content-Type").split(';')) {
            part = part.trimmed();
            // For application/soap+xml; action="urn:Hent" the part after the seven characters of
            // action= is "urn:Hent" with its quotes, which are taken off below.
            if (part.toLower().startsWith("action="))
                action = part.mid(7).trimmed();
        }
    }
    if (action.size() >= 2 && action.startsWith('"') && action.endsWith('"'))
        action = action.mid(1, action.size() - 2);
    return QString::fromUtf8(action);
}

FakeResponse FakeResponse::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.headers.append({"Content-Type", contentType});
    return r;
}

FakeResponse FakeResponse::redirect(const QString &location, int status)
{
    FakeResponse r;
    r.status = status;
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

FakeResponse FakeResponse::dropConnection()
{
    FakeResponse r;
    r.drop = true;
    return r;
}

FakeResponse FakeResponse::later(int delayMs, FakeResponse response)
{
    // Only the delay changes, so a dropped connection can be delayed as well.
    response.delayMs = delayMs;
    return response;
}

namespace {

void respond(QHttpServerResponder &responder, const FakeResponse &r)
{
    // No status line is written, so the client sees the connection break instead of an HTTP error.
    if (r.drop) {
        responder.socket()->abort();
        return;
    }
    responder.writeStatusLine(QHttpServerResponder::StatusCode(r.status));
    bool length = false;
    for (const auto &[name, value] : r.headers) {
        responder.writeHeader(name, value);
        length = length || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    // A length given by the script goes out as it stands; otherwise the body's size is sent, which
    // is 0 for a redirect.
    if (!length)
        responder.writeHeader("Content-Length", QByteArray::number(r.body.size()));
    responder.writeBody(r.body);
}

} // namespace

// Qt's HTTP server hands over the request parsed; the request line as it came is read
// here, on the socket's way in (the server reads everything on each readyRead, so a peek
// in a slot connected before its own sees each byte once).
class HttpsFake::TapServer : public QSslServer
{
public:
    // The HTTP server fetches its sockets through this virtual call and connects its own readyRead
    // slot afterwards. That order lets feed see the bytes before they are consumed.
    QTcpSocket *nextPendingConnection() override
    {
        QTcpSocket *s = QSslServer::nextPendingConnection();
        if (!s)
            return s;
        connect(s, &QIODevice::readyRead, this,
                [this, s] { feed(s, s->peek(s->bytesAvailable())); });
        // A later socket may get the same address, and must not inherit a half-read stream or old
        // lines.
        connect(s, &QObject::destroyed, this, [this, s] {
            m_streams.remove(s);
            m_lines.remove(s);
        });
        return s;
    }

    // Hands out the oldest line not yet taken for this socket, so requests on a kept-alive
    // connection pair up with their lines in order.
    QByteArray takeLine(QTcpSocket *s)
    {
        auto it = m_lines.find(s);
        return it == m_lines.end() || it->isEmpty() ? QByteArray() : it->takeFirst();
    }

private:
    // Cuts the byte stream into whole requests and queues the first line of each. Incomplete data
    // stays in the buffer until the next readyRead, and the loop goes on because one read may hold
    // several requests.
    void feed(QTcpSocket *s, const QByteArray &data)
    {
        QByteArray &buf = m_streams[s];
        buf += data;
        for (;;) {
            const qsizetype headEnd = buf.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = buf.left(headEnd);
            // Counts head, blank line and body. "POST / HTTP/1.1" with only "Content-Length: 5"
            // puts headEnd at 34, so the total is 34 + 4 + 5 = 43 bytes.
            qsizetype total = headEnd + 4;
            bool chunked = false;
            const QList<QByteArray> lines = head.split('\n');
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray l = lines[i].trimmed().toLower();
                if (l.startsWith("content-length:"))
                    total += l.mid(15).trimmed().toLongLong();
                else if (l.startsWith("transfer-encoding:") && l.contains("chunked"))
                    chunked = true;
            }
            if (chunked) {
                // A chunked body has no length up front; it is taken to end at the zero-sized
                // chunk, whose five bytes are included in the total.
                const qsizetype last = buf.indexOf("0\r\n\r\n", headEnd + 4);
                if (last < 0)
                    return;
                total = last + 5;
            }
            if (buf.size() < total)
                return;
            m_lines[s].append(lines.first().trimmed());
            // Body bytes must go too, or the next request line would be looked for inside them.
            buf.remove(0, total);
        }
    }

    QHash<QTcpSocket *, QByteArray> m_streams;
    QHash<QTcpSocket *, QList<QByteArray>> m_lines;
};

HttpsFake::HttpsFake(const TestCertificate &certificate) : m_server(std::make_unique<QHttpServer>())
{
    m_tls = new TapServer;
    m_tls->setSslConfiguration(certificate.serverConfiguration());
    if (!m_tls->listen(QHostAddress::LocalHost))
        qFatal("HttpsFake: cannot listen on 127.0.0.1: %s", qPrintable(m_tls->errorString()));
    m_port = m_tls->serverPort();
    m_server->bind(m_tls);
    // No routes are registered on the server, so every parsed request ends up here.
    m_server->setMissingHandler(
        [this](const QHttpServerRequest &req, QHttpServerResponder &&responder) {
            RecordedRequest rec;
            // The enum key is spelled like "Get"; upper case makes it match the keys in m_script.
            rec.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                                        int(req.method())))
                             .toUpper();
            rec.path = req.url().path();
            rec.query = req.query();
            rec.headers = req.headers();
            rec.body = req.body();
            rec.requestLine = m_tls->takeLine(responder.socket());
            // Recorded before dispatch, so requests that end in the 404 are listed and a handler
            // already finds its own request there.
            requests.append(rec);
            const FakeResponse r = dispatch(rec);
            if (r.delayMs <= 0) {
                respond(responder, r);
                return;
            }
            // The responder waits on the heap; the socket is looked at again when the time
            // has come, since the client may have gone meanwhile.
            auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
            QPointer<QTcpSocket> socket = held->socket();
            // With the fake as context, the timer does not fire after the fake is gone.
            QTimer::singleShot(r.delayMs, this, [this, held, socket, r] {
                if (socket && socket->state() == QAbstractSocket::ConnectedState)
                    respond(*held, r);
                ++lateAnswers;
            });
        });
}

// Defined here because the header only forward-declares QHttpServer, and unique_ptr needs the full
// type to delete it.
HttpsFake::~HttpsFake() = default;

QString HttpsFake::url(const QString &pathAndQuery) const
{
    // The path goes in last: an encoded "%20" in it would otherwise be taken for a place marker by
    // the next arg().
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery);
}

void HttpsFake::answer(const QByteArray &method, const QString &path, const FakeResponse &response)
{
    m_script.insert(key(method, path), [response](const RecordedRequest &) { return response; });
}

void HttpsFake::handle(const QByteArray &method, const QString &path, Handler handler)
{
    m_script.insert(key(method, path), std::move(handler));
}

void HttpsFake::answerSoap(const QString &path, const QString &action, const QByteArray &envelope,
                           int status)
{
    m_soap.insert(path + QLatin1Char(' ') + action, {envelope, status});
}

// Tries the exact method, then the any-method entry, then SOAP. A plain script for a path
// therefore hides the SOAP answers on it, for POST or for any method.
FakeResponse HttpsFake::dispatch(const RecordedRequest &request) const
{
    if (auto it = m_script.find(key(request.method, request.path)); it != m_script.end())
        return (*it)(request);
    if (auto it = m_script.find(key(QByteArray(), request.path)); it != m_script.end())
        return (*it)(request);
    if (request.method == "POST") {
        const auto it = m_soap.find(request.path + QLatin1Char(' ') + request.soapAction());
        if (it != m_soap.end()) {
            // The answer follows the request's SOAP version, told by its Content-Type.
            const bool soap12 = request.header("Content-Type")
                                    .trimmed()
                                    .toLower()
                                    .startsWith("application/soap+xml");
            return FakeResponse::text(it->second, it->first,
                                      soap12 ? "application/soap+xml; charset=utf-8"
                                             : "text/xml; charset=utf-8");
        }
    }
    return FakeResponse::text(404, "ikke funnet");
}

SilentServer::SilentServer() : m_server(std::make_unique<QSslServer>())
{
    // A trusted certificate lets the client finish the handshake, so that its time-out falls on
    // the missing answer and not on a refused certificate.
    m_server->setSslConfiguration(TestCa::trusted().server().serverConfiguration());
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("SilentServer: cannot listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
}

SilentServer::~SilentServer() = default;

quint16 SilentServer::port() const
{
    return m_server->serverPort();
}

QString SilentServer::url(const QString &pathAndQuery) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery);
}

} // namespace testsupport
