/*
 * Serves FTP downloads to a test client from an in-memory map of files keyed by full path. Each
 * control connection gets a Session, whose commands are answered line by line from the event loop.
 * EPSV or PASV opens a fresh listener for the data connection; RETR and that connection may then
 * come in either order, and whichever comes second starts the transfer. The closing 226 goes out
 * on the control connection once the data socket has closed.
 */
#include "ftpfake.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

struct FtpFake::Session
{
    QTcpSocket *control = nullptr;
    QTcpServer *passive = nullptr;
    // The accepted socket is a child of its listener and dies with it when a new EPSV or PASV
    // replaces that listener. The pointer then becomes null, and RETR waits for the next
    // connection.
    QPointer<QTcpSocket> data;
    QString cwd = QStringLiteral("/");
    QString user;
    bool loggedIn = false;
    QByteArray pending; // a file waiting for its data connection
    bool sending = false;
    bool closed = false;
};

FtpFake::FtpFake() : m_server(new QTcpServer(this))
{
    // Port 0 lets the system choose a free port, so fakes can run side by side; port() tells
    // which.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &FtpFake::onConnection);
}

FtpFake::~FtpFake() = default;

quint16 FtpFake::port() const
{
    return m_server->serverPort();
}

namespace {

void reply(QTcpSocket *s, const QByteArray &text)
{
    s->write(text + "\r\n");
    s->flush();
}

// Makes the key used to look up m_files. An absolute path ignores cwd; "/" and "a.txt" give
// "//a.txt", which shrinks to "/a.txt", and "/pub/" loses its last slash.
QString join(const QString &cwd, const QString &path)
{
    QString p = path.startsWith(QLatin1Char('/')) ? path : cwd + QLatin1Char('/') + path;
    while (p.contains(QStringLiteral("//")))
        p.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

void send(QTcpSocket *control, QTcpSocket *data, const QByteArray &content)
{
    data->write(content);
    // Connected before the close is asked for, since the signal may come at once. With control as
    // context, no 226 is written to a control socket that has been destroyed.
    QObject::connect(data, &QTcpSocket::disconnected, control,
                     [control] { reply(control, "226 Transfer complete"); });
    // Qt closes the socket only after the queued bytes are written, so the content arrives whole.
    data->disconnectFromHost();
}

} // namespace

void FtpFake::onConnection()
{
    while (QTcpSocket *c = m_server->nextPendingConnection()) {
        auto *s = new Session;
        s->control = c;
        c->setParent(this);
        connect(c, &QTcpSocket::readyRead, c, [this, s] {
            // One readyRead may bring several commands, or half of one. The closed flag is tested
            // each round because a command such as QUIT can end the connection inside this loop.
            while (!s->closed && s->control->canReadLine())
                onCommand(s, s->control->readLine().trimmed());
        });
        // The session goes once no handler of its socket can still be running.
        connect(c, &QTcpSocket::disconnected, c, [this, s] {
            if (s->closed)
                return;
            s->closed = true;
            s->control->deleteLater();
            if (s->passive)
                s->passive->deleteLater();
            QMetaObject::invokeMethod(
                this, [s] { delete s; }, Qt::QueuedConnection);
        });
        reply(c, "220 Testserver klar");
    }
}

void FtpFake::onCommand(Session *s, const QByteArray &line)
{
    const int space = line.indexOf(' ');
    const QByteArray cmd = (space < 0 ? line : line.left(space)).toUpper();
    const QString arg = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1));
    QTcpSocket *c = s->control;

    if (cmd == "USER") {
        s->user = arg;
        reply(c, "331 Password required");
    } else if (cmd == "PASS") {
        // An empty m_password accepts whatever password is sent; the user name must match in
        // either case.
        s->loggedIn = s->user == m_user && (m_password.isEmpty() || arg == m_password);
        reply(c, s->loggedIn ? "230 Logged in" : "530 Login incorrect");
    } else if (!s->loggedIn && cmd != "QUIT") {
        reply(c, "530 Not logged in");
    } else if (cmd == "PWD") {
        reply(c, "257 \"" + s->cwd.toUtf8() + "\"");
    } else if (cmd == "CWD") {
        s->cwd = join(s->cwd, arg);
        reply(c, "250 OK");
    } else if (cmd == "TYPE") {
        reply(c, "200 Type set");
    } else if (cmd == "SIZE") {
        const QString path = join(s->cwd, arg);
        if (m_files.contains(path))
            reply(c, "213 " + QByteArray::number(m_files.value(path).size()));
        else
            reply(c, "550 No such file");
    } else if (cmd == "EPSV" || cmd == "PASV") {
        if (s->passive)
            s->passive->deleteLater();
        s->passive = new QTcpServer(this);
        s->passive->listen(QHostAddress::LocalHost, 0);
        QTcpServer *passive = s->passive;
        connect(passive, &QTcpServer::newConnection, passive, [s, passive] {
            // A late connection to a listener that has since been replaced must not become the
            // socket of the new transfer.
            if (s->closed || s->passive != passive)
                return;
            s->data = passive->nextPendingConnection();
            // RETR came first and left its content in pending.
            if (s->sending) {
                s->sending = false;
                send(s->control, s->data, s->pending);
            }
        });
        // PASV sends the port as two bytes: 50000 goes out as 195,80, since 195 * 256 + 80 =
        // 50000.
        const quint16 p = passive->serverPort();
        if (cmd == "EPSV")
            reply(c, "229 Entering Extended Passive Mode (|||" + QByteArray::number(p) + "|)");
        else
            reply(c, "227 Entering Passive Mode (127,0,0,1," + QByteArray::number(p / 256) + "," +
                         QByteArray::number(p % 256) + ")");
    } else if (cmd == "RETR") {
        const QString path = join(s->cwd, arg);
        if (!m_files.contains(path)) {
            reply(c, "550 No such file");
            return;
        }
        m_retrieved << path;
        reply(c, "150 Opening BINARY mode data connection");
        if (s->data) {
            send(c, s->data, m_files.value(path));
        } else {
            // The client has not been accepted on the data port yet; the newConnection handler
            // above sends this content when it is.
            s->pending = m_files.value(path);
            s->sending = true;
        }
    } else if (cmd == "QUIT") {
        reply(c, "221 Bye");
        c->disconnectFromHost();
    } else {
        reply(c, "502 Command not implemented");
    }
}

} // namespace testsupport
