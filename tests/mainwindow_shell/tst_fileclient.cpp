/*
 * Tests a file download client against a small HTTPS server run inside the test program, and
 * against a port where nobody listens. The server sends one prepared answer, whatever path is
 * asked for, so a test picks the outcome through the certificate, the status and the CA file given
 * to the client. Successful downloads are compared with the served bytes, while failures must
 * raise an error and leave the target file as it was. Client and server share one thread, so an
 * answer is sent only while the download lets events run.
 */
#include "platform/errors.h"
#include "platform/net/fileclient.h"
#include "testca.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using platform::net::FileClient;
using platform::net::FileServer;

namespace {

// A one-file HTTPS server on 127.0.0.1 with a certificate of a throwaway CA.
class FakeFileServer : public QObject
{
public:
    // Both are read when the answer is written, so set them before starting the download.
    QByteArray body;
    QByteArray status = "200 OK";

    bool listen(const QSslConfiguration &tls)
    {
        server.setSslConfiguration(tls);
        QObject::connect(&server, &QSslServer::pendingConnectionAvailable, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request may arrive in pieces, so bytes are gathered until the blank line
                    // that ends the header. The buffer is never cleared, so use a new server for
                    // each request.
                    request += s->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    s->write("HTTP/1.1 " + status +
                             "\r\nContent-Length: " + QByteArray::number(body.size()) +
                             "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one; port() is meaningful only after this
        // succeeds.
        return server.listen(QHostAddress::LocalHost);
    }
    int port() const { return server.serverPort(); }

private:
    QSslServer server;
    QByteArray request;
};

} // namespace

class tst_FileClient : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QSslConfiguration tls;
    QString caFile;

    QString path(const QString &name) const { return dir.filePath(name); }

    FileServer httpsServer(int port) const
    {
        // caFile is left unset, so each test decides whether the client gets the test CA.
        FileServer s;
        s.protocol = FileServer::Protocol::Https;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.timeoutSeconds = 10;
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        caFile = testsupport::TestCa::trusted().caFile();
        tls = testsupport::TestCa::trusted().server().serverConfiguration();
    }

    void fetchesFromAVerifiedServer()
    {
        FakeFileServer server;
        server.body = "dekk 2026\nolje 2026\n";
        QVERIFY(server.listen(tls));
        FileClient client;
        // Starts at -1 so that a progress report of 0 differs from none at all. The last report
        // must equal the full body, here 20 bytes.
        qint64 last = -1;
        bool ended = false;
        client.onWork = [&](qint64 n) { last = n; };
        client.onEnd = [&] { ended = true; };
        FileServer s = httpsServer(server.port());
        s.caFile = caFile;
        client.download(s, QStringLiteral("/wwwroot/molvex2000/grossist/updated_ro.txt"),
                        path("got.txt"));
        QFile f(path("got.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), server.body);
        QCOMPARE(last, qint64(server.body.size()));
        QVERIFY(ended);
    }

    // A failed fetch leaves the file that was there untouched.
    void failuresKeepTheOldFile_data()
    {
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QByteArray>("status");
        // Each row has a single reason to fail: no CA file given, a 404 over a good connection, a
        // certificate from a different CA, or one from the right CA for another host.
        QTest::newRow("unverified certificate") << false << "server" << QByteArray("200 OK");
        QTest::newRow("missing file") << true << "server" << QByteArray("404 Not Found");
        QTest::newRow("issuer not trusted") << true << "foreign" << QByteArray("200 OK");
        QTest::newRow("certificate for another host")
            << true << "otherHost" << QByteArray("200 OK");
    }
    void failuresKeepTheOldFile()
    {
        QFETCH(bool, trustCa);
        QFETCH(QString, certificate);
        QFETCH(QByteArray, status);
        FakeFileServer server;
        server.body = "ny liste\n";
        server.status = status;
        const auto &ca = testsupport::TestCa::trusted();
        QVERIFY(server.listen(certificate == "foreign"
                                  ? testsupport::TestCa::foreign().server().serverConfiguration()
                              : certificate == "otherHost" ? ca.otherHost().serverConfiguration()
                                                           : tls));
        const QString target = path("kept.txt");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("gammel liste\n");
        // Closing flushes the old text to disk before the download starts, so the comparison at
        // the end reads what was really there.
        old.close();
        FileServer s = httpsServer(server.port());
        if (trustCa)
            s.caFile = caFile;
        FileClient client;
        bool raised = false;
        try {
            client.download(s, QStringLiteral("/liste.txt"), target);
        } catch (const platform::Error &e) {
            raised = true;
            QVERIFY(e.message().contains(QStringLiteral("/liste.txt")));
        }
        // Checked outside the catch block, since a download that returned normally would skip the
        // checks in there.
        QVERIFY(raised);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("gammel liste\n"));
    }

    void unreachableFtpServerRaisesWithoutThePassword()
    {
        // Listening and closing again yields a port number that was just free, so the connection
        // attempt should be refused quickly instead of waiting for the time-out.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const int port = closed.serverPort();
        closed.close();
        FileServer s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.user = QStringLiteral("butikk");
        s.password = QStringLiteral("hemmelig-passord");
        s.tls = true;
        s.timeoutSeconds = 5;
        FileClient client;
        try {
            client.download(s, QStringLiteral("/wwwroot/molvex2000/grossist/x.txt"), path("x.txt"));
            QFAIL("no error");
        } catch (const platform::Error &e) {
            // Only the first part of the password is searched for, so a shortened form in the
            // message would be caught as well.
            QVERIFY(!e.message().contains(QStringLiteral("hemmelig")));
        }
        QVERIFY(!QFile::exists(path("x.txt")));
        QVERIFY(!FileClient::url(s, QStringLiteral("/a")).contains(QStringLiteral("hemmelig")));
    }
};

QTEST_MAIN(tst_FileClient)
#include "tst_fileclient.moc"
