/*
 * Uploads files over FTP and SFTP through FileClient to test servers on the local machine, and
 * judges each run by the files found in the server's folder, the servers' own records and the kind
 * and text of the error thrown. Two servers start once and stay up for the whole run, so their
 * records grow and tests compare with a count taken beforehand. Before each test and each data row
 * the known-hosts file gets the SFTP server's key again and earlier copies of the uploaded file
 * are removed, which lets a test change either freely. Uploads meant to fail go through one helper
 * that turns the exception into a return value.
 */
#include "shared/ErrorLog.h"
#include "netservers.h"
#include "platform/net/fileclient.h"
#include "platform/net/transfer.h"
#include "testca.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using platform::net::FileClient;
using platform::net::FileServer;
using platform::net::HostKey;
using platform::net::TransferError;
using platform::net::UploadOptions;
namespace KnownHosts = platform::net::KnownHosts;
using Kind = TransferError::Kind;

Q_DECLARE_METATYPE(TransferError::Kind)

namespace {

// Both servers are started with this pair. The password is also searched for in error messages and
// in the log, so it has to be a string that ordinary text would not contain by chance.
const QString user = QStringLiteral("verksted");
const QString password = QStringLiteral("Hemmelig-42");

// A file that cannot be opened gives a marker text instead of an empty array, so a comparison can
// tell a missing file from an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the folders above the file first. QVERIFY and QCOMPARE return from the function they
// stand in, so the helper must return void, and a failure here marks the test as failed without
// ending the caller.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// Every byte value, and more than one buffer of libcurl's.
QByteArray binaryContent()
{
    // With 300000 draws each byte value is expected about 1170 times, so line breaks, zero bytes
    // and bytes above 127 all take part. A transfer in text mode, or one that stops at a zero
    // byte, would change the content.
    QByteArray b;
    for (int i = 0; i < 300000; ++i)
        b += char(QRandomGenerator::global()->bounded(256));
    return b;
}

} // namespace

class tst_Upload : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    QTemporaryDir local;
    QString localFile;
    QByteArray content;
    // Tests that need another key, another port or TLS start a server of their own; these two are
    // shared by the rest.
    testsupport::FtpTestServer ftp;
    testsupport::SftpTestServer sftp;

    // The port is read from the running server at each call, so this is usable only after
    // initTestCase has started it. The time-out keeps a hanging transfer from stopping the whole
    // run.
    FileServer ftpServer(const QString &pw = password) const
    {
        FileServer s;
        s.protocol = FileServer::Protocol::Ftp;
        s.host = QStringLiteral("127.0.0.1");
        s.port = ftp.port();
        s.user = user;
        s.password = pw;
        s.timeoutSeconds = 20;
        return s;
    }
    // Differs from the FTP description in protocol and port only. Uploads to it also depend on the
    // known-hosts file, which init() fills with this server's key.
    FileServer sftpServer(const QString &pw = password)
    {
        FileServer s = ftpServer(pw);
        s.protocol = FileServer::Protocol::Sftp;
        s.port = sftp.port();
        return s;
    }
    // The known-hosts file of the installation folder holds exactly `lines`.
    void knownHosts(const QByteArray &lines) { writeFile(KnownHosts::defaultFile(), lines); }

    // Runs an upload that must fail; returns the error.
    TransferError failing(const FileServer &s, const UploadOptions &o = {})
    {
        FileClient client;
        try {
            client.upload(s, localFile, o);
        } catch (const TransferError &e) {
            // The copy outlives the client, so the caller can examine kind and message after the
            // connection is gone. Exceptions of other types pass through and fail the test by
            // themselves.
            return e;
        }
        // Reached when the upload succeeded. The callers expect kinds other than Transfer, so an
        // unexpected success fails their comparison.
        return TransferError(Kind::Transfer, QStringLiteral("<no error>"));
    }

    // Checks the message alone first, then logs it and searches the whole log file, which covers
    // earlier entries too. Only the correct password is looked for; a test that logs in with
    // another one must check that itself.
    void noPasswordAnywhere(const TransferError &e)
    {
        QVERIFY2(!e.message().contains(password), qPrintable(e.message()));
        ErrorLog::write(e.message());
        QVERIFY(!readAll(ErrorLog::fileName()).contains(password.toUtf8()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set up before the servers start. As the first member it is also destroyed last, after
        // both servers and the temporary folder.
        env = std::make_unique<testsupport::TestEnvironment>();
        QVERIFY(local.isValid());
        content = binaryContent();
        // The space and the letters outside ASCII make each upload of this file depend on correct
        // encoding of the name, both in the URL and on the server's disk.
        localFile = local.filePath(QStringLiteral("eInvoice_10042 æøå.txt"));
        writeFile(localFile, content);
        QVERIFY2(ftp.start(user, password), qPrintable(ftp.error()));
        QVERIFY2(sftp.start(user, password), qPrintable(sftp.error()));
        // The FTP server gets both levels, the SFTP server only "ut", and the rows for each
        // protocol keep to the folders it has. Nothing creates "finnes" or "finnes-ikke", which
        // the tests use as missing folders.
        QDir(ftp.folder()).mkpath(QStringLiteral("ut/faktura"));
        QDir(sftp.folder()).mkpath(QStringLiteral("ut"));
    }

    // Qt Test calls this before each test function and again before each data row.
    void init()
    {
        // Several tests overwrite the known-hosts file, and without this line the next SFTP upload
        // would be refused for its host key.
        knownHosts(sftp.knownHostsLine());
        // These are the three places a row can store the file in. A copy left from an earlier row
        // could make a failed upload look successful; removing a file that is not there does no
        // harm.
        for (const QString &root : {ftp.folder(), sftp.folder()})
            for (const QString &f :
                 {QStringLiteral("ut/faktura/"), QStringLiteral("ut/"), QString()})
                QFile::remove(root + QLatin1Char('/') + f + QFileInfo(localFile).fileName());
    }

    // The file lands under its own name in the folder asked for, byte for byte.
    void storesTheFileUnderItsOwnName_data()
    {
        QTest::addColumn<bool>("useSftp");
        QTest::addColumn<QStringList>("folders");
        // Either empty or ending in a slash, because it is put straight between the server's root
        // and the file name.
        QTest::addColumn<QString>("landsIn");
        QTest::newRow("ftp, login folder") << false << QStringList() << QString();
        QTest::newRow("ftp, folder")
            << false << QStringList{QStringLiteral("ut/faktura")} << QStringLiteral("ut/faktura/");
        // Backslashes in the setting count as separators: "ut\faktura" must reach the same folder
        // as "ut/faktura", not create one oddly named entry.
        QTest::newRow("ftp, backslashes")
            << false << QStringList{QStringLiteral("ut\\faktura")} << QStringLiteral("ut/faktura/");
        // A leading slash means the server's root, which on these test servers is the same folder
        // as the one after login.
        QTest::newRow("ftp, from the root")
            << false << QStringList{QStringLiteral("/ut")} << QStringLiteral("ut/");
        // The list holds alternatives in order of preference, not nested levels: the first folder
        // does not exist, so the file must land in the second.
        QTest::newRow("ftp, second folder")
            << false << QStringList{QStringLiteral("/finnes-ikke"), QStringLiteral("ut")}
            << QStringLiteral("ut/");
        QTest::newRow("sftp, login folder") << true << QStringList() << QString();
        QTest::newRow("sftp, from the root")
            << true << QStringList{QStringLiteral("/ut")} << QStringLiteral("ut/");
        QTest::newRow("sftp, second folder")
            << true << QStringList{QStringLiteral("/finnes-ikke"), QStringLiteral("ut")}
            << QStringLiteral("ut/");
    }
    void storesTheFileUnderItsOwnName()
    {
        QFETCH(bool, useSftp);
        QFETCH(QStringList, folders);
        QFETCH(QString, landsIn);
        FileClient client;
        // Start at -1 so that a callback that was never called differs from one that reported zero
        // bytes.
        qint64 begun = -1, last = -1;
        bool ended = false;
        client.onBegin = [&](qint64 n) { begun = n; };
        client.onWork = [&](qint64 n) { last = n; };
        client.onEnd = [&] { ended = true; };
        UploadOptions o;
        o.folders = folders;
        // The server's list covers the whole run, so the entries of this upload are those after
        // this count. For landsIn "ut/" the last of them should be "/ut/.", the file name and
        // ".part" put together.
        const int writesBefore = sftp.written().size();
        client.upload(useSftp ? sftpServer() : ftpServer(), localFile, o);
        const QString root = useSftp ? sftp.folder() : ftp.folder();
        const QString name = QFileInfo(localFile).fileName();
        QVERIFY(readAll(root + QLatin1Char('/') + landsIn + name) == content);
        QCOMPARE(begun, qint64(content.size()));
        // The last progress report has to equal the full size, so onWork must deliver a running
        // total; the size of the latest block alone would fail here.
        QCOMPARE(last, qint64(content.size()));
        QVERIFY(ended);
        // Nothing else is left beside it: the temporary name is gone.
        QCOMPARE(QDir(root + QLatin1Char('/') + landsIn).entryList(QDir::Files | QDir::Hidden),
                 QStringList{name});
        // The server saw the file written under its temporary name (after a try in a
        // folder that is not there, which creates nothing).
        if (useSftp)
            QCOMPARE(sftp.written().mid(writesBefore).last(),
                     QLatin1Char('/') + landsIn + QLatin1Char('.') + name + QStringLiteral(".part"));
        // Trying a folder that does not exist must not create it, or a mistyped first choice would
        // silently swallow the files.
        QVERIFY(!QDir(root + QStringLiteral("/finnes-ikke")).exists());
    }

    // An upload cut off while it runs leaves nothing under the file's name: the file that
    // was there stays as it was, and the next upload replaces it and leaves no part behind.
    void anUploadCutOffLeavesNothingUnderItsName_data()
    {
        QTest::addColumn<bool>("useSftp");
        QTest::newRow("ftp") << false;
        QTest::newRow("sftp") << true;
    }
    void anUploadCutOffLeavesNothingUnderItsName()
    {
        QFETCH(bool, useSftp);
        // A file of its own rather than the shared one, since this test needs a transfer long
        // enough to interrupt. init() does not know the name, so the test cleans up after itself.
        const QString stor = local.filePath(QStringLiteral("Sentralfaktura 20260310.txt"));
        {
            // The block closes the file, and so flushes it, before the upload opens it.
            QFile f(stor);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // One MiB, written 96 times. With a small file the upload could finish before the
            // watching thread sees the part file.
            const QByteArray blokk(1 << 20, 'x');
            for (int i = 0; i < 96; ++i)
                QCOMPARE(f.write(blokk), blokk.size());
        }
        const QString folder = (useSftp ? sftp.folder() : ftp.folder()) + QStringLiteral("/ut/");
        const QString there = folder + QStringLiteral("Sentralfaktura 20260310.txt");
        const QString part = folder + QStringLiteral(".Sentralfaktura 20260310.txt.part");
        // A part file left from an earlier run would have a size at once, and the watcher would
        // then abort before this transfer had sent anything.
        QFile::remove(part);
        writeFile(there, "forrige fil\n");
        UploadOptions o;
        o.folders = {QStringLiteral("ut")};
        const FileServer server = useSftp ? sftpServer() : ftpServer();

        // The transfer is cut off once part of the file has reached the server.
        FileClient client;
        // Both flags are shared by the two threads. The first tells the watcher that the upload
        // has returned, the second tells the test that the abort really was requested.
        std::atomic<bool> ferdig{false};
        std::atomic<bool> kuttet{false};
        // The upload blocks the test's own thread, so the abort has to come from a second one. It
        // watches the part file on the server's disk, which proves that data has arrived and not
        // merely that a connection exists.
        std::thread vakt([&] {
            while (!ferdig.load()) {
                // A new QFileInfo in each round reads the size afresh; one object kept across the
                // loop could go on returning a cached size.
                if (QFileInfo(part).size() > 0) {
                    client.abort();
                    kuttet = true;
                    return;
                }
                std::this_thread::yield();
            }
        });
        bool feilet = false;
        try {
            client.upload(server, stor, o);
        } catch (const TransferError &e) {
            feilet = true;
            QCOMPARE(e.message(), QStringLiteral("Avbrutt"));
        }
        // Must be set before join(). If the upload ended without the watcher seeing a part file,
        // the thread would otherwise loop for ever and join() would never return.
        ferdig = true;
        vakt.join();
        // Checked before the failure itself, so an upload that was never interrupted is told apart
        // from one that was interrupted and still reported success.
        QVERIFY(kuttet.load());
        QVERIFY(feilet);
        QCOMPARE(readAll(there), QByteArray("forrige fil\n"));

        // The same file goes through a new client with no clean-up in between, so whatever the
        // aborted transfer left behind must not stand in its way.
        FileClient().upload(server, stor, o);
        // 96 shifted by 20 is 100663296 bytes, the size of the local file. The cast gives both
        // sides the same type, which QCOMPARE requires.
        QCOMPARE(QFileInfo(there).size(), qint64(96) << 20);
        QVERIFY(!QFile::exists(part));
        QFile::remove(there);
        QFile::remove(stor);
    }

    // An address that names its port ("127.0.0.1:port") reaches that port, typed into
    // the address setting or given as the server's host.
    void hostAndPortAsTyped_data()
    {
        QTest::addColumn<bool>("useSftp");
        QTest::addColumn<QString>("address"); // %1: the server's port
        QTest::newRow("ftp") << false << QStringLiteral("127.0.0.1:%1");
        // The path in the address becomes neither part of the host nor the target folder: the file
        // is still expected in "ut", which comes from the options.
        QTest::newRow("ftp, scheme and path") << false << QStringLiteral("ftp://127.0.0.1:%1/inn");
        QTest::newRow("sftp") << true << QStringLiteral("127.0.0.1:%1");
        QTest::newRow("sftp, scheme") << true << QStringLiteral("sftp://127.0.0.1:%1/");
    }
    void hostAndPortAsTyped()
    {
        QFETCH(bool, useSftp);
        QFETCH(QString, address);
        const quint16 port = useSftp ? sftp.port() : ftp.port();
        // The separate port argument is 0, so the right port can come only from the address text.
        const FileServer s = platform::net::uploadServer(
            address.arg(port), useSftp ? FileServer::Protocol::Sftp : FileServer::Protocol::Ftp,
            0, user, password);
        QCOMPARE(s.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.port, int(port));
        UploadOptions o;
        o.folders = {QStringLiteral("ut")};
        const QString there = (useSftp ? sftp.folder() : ftp.folder()) + QStringLiteral("/ut/") +
                              QFileInfo(localFile).fileName();
        FileServer server = s;
        server.timeoutSeconds = 20;
        FileClient().upload(server, localFile, o);
        QVERIFY(readAll(there) == content);
        // Otherwise the check after the second upload could pass on the file stored by the first.
        QFile::remove(there);

        // The same address as the host itself, with no port of its own.
        server.host = QStringLiteral("127.0.0.1:%1").arg(port);
        server.port = 0;
        FileClient().upload(server, localFile, o);
        QVERIFY(readAll(there) == content);
    }

    // A caller that must not overwrite is refused, and the file there stays as it was;
    // one that may replace it does.
    void replacesOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("useSftp");
        QTest::addColumn<bool>("replace");
        QTest::newRow("ftp, keep") << false << false;
        QTest::newRow("ftp, replace") << false << true;
        QTest::newRow("sftp, keep") << true << false;
        QTest::newRow("sftp, replace") << true << true;
    }
    void replacesOnlyWhenAsked()
    {
        QFETCH(bool, useSftp);
        QFETCH(bool, replace);
        const QString there = (useSftp ? sftp.folder() : ftp.folder()) + QStringLiteral("/ut/") +
                              QFileInfo(localFile).fileName();
        // Content that differs from the upload, so the final comparison shows which of the two
        // files survived.
        writeFile(there, "det som lå der\n");
        UploadOptions o;
        o.folders = {QStringLiteral("ut")};
        o.replace = replace;
        const int writesBefore = sftp.written().size();
        if (replace) {
            FileClient().upload(useSftp ? sftpServer() : ftpServer(), localFile, o);
            QVERIFY(readAll(there) == content);
        } else {
            const TransferError e = failing(useSftp ? sftpServer() : ftpServer(), o);
            QCOMPARE(e.kind(), Kind::Exists);
            QVERIFY2(e.message().contains(QFileInfo(localFile).fileName()),
                     qPrintable(e.message()));
            QCOMPARE(readAll(there), QByteArray("det som lå der\n"));
            // The SFTP server also records files written under a temporary name. An unchanged
            // count therefore means the refusal came before any data was stored, not after a part
            // file had been sent and removed.
            if (useSftp)
                QCOMPARE(sftp.written().size(), writesBefore);
        }
    }

    void wrongPasswordGivesTheLoginText_data()
    {
        QTest::addColumn<bool>("useSftp");
        QTest::newRow("ftp") << false;
        QTest::newRow("sftp") << true;
    }
    void wrongPasswordGivesTheLoginText()
    {
        QFETCH(bool, useSftp);
        const QString wrong = QStringLiteral("Feil-passord-77");
        const TransferError e = failing(useSftp ? sftpServer(wrong) : ftpServer(wrong));
        QCOMPARE(e.kind(), Kind::Login);
        QVERIFY2(e.message().startsWith(QStringLiteral("Innloggingen på 127.0.0.1:")),
                 qPrintable(e.message()));
        // The helper on the next line searches for the correct password only, so the one actually
        // sent is checked here.
        QVERIFY(!e.message().contains(wrong));
        noPasswordAnywhere(e);
    }

    void missingFolderIsNamed()
    {
        UploadOptions o;
        // Neither level exists. The message must repeat the path as it was asked for, so the
        // reader can find the setting to correct.
        o.folders = {QStringLiteral("finnes/ikke")};
        for (bool useSftp : {false, true}) {
            const TransferError e = failing(useSftp ? sftpServer() : ftpServer(), o);
            QCOMPARE(e.kind(), Kind::Folder);
            QVERIFY2(e.message().contains(QStringLiteral("finnes/ikke")), qPrintable(e.message()));
        }
    }

    // The host key decides before anything else: no login is tried and nothing is
    // written; the second sentence says why.
    void unknownOrChangedHostKeyRefuses_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("because");
        QTest::newRow("missing") << false << QStringLiteral("Serverens nøkkel er ikke godkjent");
        QTest::newRow("changed") << true << QStringLiteral("Serverens nøkkel er en annen");
    }
    void unknownOrChangedHostKeyRefuses()
    {
        QFETCH(bool, changed);
        QFETCH(QString, because);
        testsupport::SftpTestServer other;
        // The other server on its own port with its own key; for "changed" the stored
        // key of that address is the first server's.
        QVERIFY2(other.start(user, password, 1), qPrintable(other.error()));
        QVERIFY(other.publicKey() != sftp.publicKey());
        // For "changed" the line names the other server's port but carries the shared server's
        // key. For "missing" the file has only the shared server's line: the same IP address on
        // another port, which must not count as a match.
        knownHosts(changed ? "[127.0.0.1]:" + QByteArray::number(other.port()) + ' ' +
                                 sftp.publicKey() + '\n'
                           : sftp.knownHostsLine());
        FileServer s = sftpServer();
        s.port = other.port();
        const TransferError e = failing(s);
        QCOMPARE(e.kind(), changed ? Kind::HostKeyChanged : Kind::HostKeyMissing);
        const QStringList sentences = e.message().split(QStringLiteral(". "));
        QVERIFY2(sentences.size() >= 2 && sentences[1].startsWith(because),
                 qPrintable(e.message()));
        QVERIFY(!other.sawLogin());
        QVERIFY(other.written().isEmpty());
        QVERIFY(QDir(other.folder())
                    .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());
        noPasswordAnywhere(e);
    }

    // A stored key of another type than the server's is a changed key as well.
    void storedKeyOfAnotherTypeRefuses()
    {
        knownHosts(
            "[127.0.0.1]:" + QByteArray::number(sftp.port()) +
            " ecdsa-sha2-nistp256 AAAAE2VjZHNhLXNoYTItbmlzdHAyNTYAAAAIbmlzdHAyNTYAAABBBDATTslbUs9F"
            "SvwPb988vk0tInLQKznNs+zHqgFifCqpj5lYqycIAqcDPWsQrgEXZdSlk21ycE5oRp1eoZjvXeo=\n");
        const int writesBefore = sftp.written().size();
        const TransferError e = failing(sftpServer());
        // The address has an entry, so the answer must be "changed". A lookup limited to the
        // server's own key type would find nothing and report the key as missing, which reads like
        // a harmless first contact.
        QVERIFY2(e.kind() == Kind::HostKeyChanged, qPrintable(e.message()));
        QCOMPARE(sftp.written().size(), writesBefore);
    }

    // The same address with a new key (the server was replaced) is refused too.
    void restartedServerWithAnotherKeyIsRefused()
    {
        testsupport::SftpTestServer server;
        QVERIFY2(server.start(user, password, 0), qPrintable(server.error()));
        knownHosts(server.knownHostsLine());
        FileServer s = sftpServer();
        s.port = server.port();
        FileClient().upload(s, localFile);
        // Kept for the restart, because the stored line belongs to this address and port. On a new
        // port the same server would count as unknown, not as changed.
        const quint16 port = server.port();
        QVERIFY2(server.start(user, password, 1, port), qPrintable(server.error()));
        // The first, accepted upload stored this file. It has to go before the refused one, or its
        // presence would prove nothing.
        QFile::remove(server.folder() + QLatin1Char('/') + QFileInfo(localFile).fileName());
        QCOMPARE(failing(s).kind(), Kind::HostKeyChanged);
        QVERIFY(
            !QFile::exists(server.folder() + QLatin1Char('/') + QFileInfo(localFile).fileName()));
    }

    // The key a server shows, fetched without a login, is the one it has; once stored
    // the upload goes through, and storing again replaces the host's line.
    void fetchedKeyIsTheServersAndStoring()
    {
        // A line for an unrelated host, there to show that storing a key leaves other entries
        // alone.
        knownHosts("annen.vert ssh-ed25519 "
                   "AAAAC3NzaC1lZDI1NTE5AAAAIPJsKb2aDvTsLTFQPKemb590MppSzvsSqjrE0vS7ErtP\n");
        const int loginsBefore = sftp.output().filter(QStringLiteral("LOGIN")).size();
        FileClient client;
        const HostKey key = client.fetchHostKey(sftpServer());
        QCOMPARE(sftp.output().filter(QStringLiteral("LOGIN")).size(), loginsBefore);
        // The blob is held as raw bytes; type, space and base64 give the form the server prints.
        QCOMPARE(key.type + ' ' + key.blob.toBase64(), sftp.publicKey());
        QCOMPARE(key.port, int(sftp.port()));
        QVERIFY(key.fingerprint().startsWith(QStringLiteral("SHA256:")));
        // "SHA256:" is 7 characters. A 32-byte digest takes 44 characters in base64 with one "="
        // at the end, and 43 when that padding is dropped.
        QCOMPARE(key.fingerprint().size(), 7 + 43);
        // Fetching a key does not approve it: until it is stored, an upload is still refused.
        QCOMPARE(failing(sftpServer()).kind(), Kind::HostKeyMissing);
        KnownHosts::store(key);
        // The second call must replace the line written by the first, so the file ends with two
        // lines: the unrelated host's and this one.
        KnownHosts::store(key);
        const QByteArray file = readAll(KnownHosts::defaultFile());
        QCOMPARE(file.count('\n'), 2);
        QVERIFY(file.startsWith("annen.vert "));
        QCOMPARE(KnownHosts::storedBlob(key.host, key.port), key.blob);
        client.upload(sftpServer(), localFile);
        QVERIFY(readAll(sftp.folder() + QLatin1Char('/') + QFileInfo(localFile).fileName()) ==
                content);
    }

    void unreachableServer()
    {
        // Listening and closing again yields a port number that was free a moment ago, so a
        // connection to it is refused at once instead of running into the time-out.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        for (bool useSftp : {false, true}) {
            FileServer s = useSftp ? sftpServer() : ftpServer();
            s.port = port;
            const TransferError e = failing(s);
            QCOMPARE(e.kind(), Kind::Connect);
            noPasswordAnywhere(e);
        }
    }

    // An address asking for FTPS gets TLS with the certificate checked, or nothing; a
    // server without TLS is not used in clear text. (A whole FTPS upload is not run
    // here: pyftpdlib's TLS data connections and libcurl 7.88's do not agree.)
    void ftpsWhereTheAddressAsksForIt_data()
    {
        QTest::addColumn<bool>("tlsServer"); // FTPS with a certificate of another CA
        QTest::addColumn<int>("kind");
        QTest::newRow("certificate of another CA") << true << int(Kind::Certificate);
        QTest::newRow("no TLS at the server") << false << int(Kind::TlsUnavailable);
    }
    void ftpsWhereTheAddressAsksForIt()
    {
        QFETCH(bool, tlsServer);
        QFETCH(int, kind);
        testsupport::FtpTestServer ftps;
        if (tlsServer) {
            const testsupport::TestCertificate &c = testsupport::TestCa::foreign().server();
            QVERIFY2(ftps.start(user, password, true, c.certificateFile, c.keyFile),
                     qPrintable(ftps.error()));
        }
        // The address names no port, so the argument applies: the TLS server's in the first row,
        // the plain server's in the second. The scheme alone switches TLS on.
        FileServer s = platform::net::uploadServer(
            QStringLiteral("ftps://127.0.0.1/"), FileServer::Protocol::Ftp,
            tlsServer ? ftps.port() : ftp.port(), user, password);
        QVERIFY(s.tls);
        // The client trusts this CA, while the TLS server's certificate comes from the foreign
        // one, so the handshake must fail on the certificate.
        s.caFile = testsupport::TestCa::trusted().caFile();
        s.timeoutSeconds = 20;
        const qsizetype loginsBefore = ftp.output().filter(QStringLiteral("logged in")).size();
        const TransferError e = failing(s);
        QCOMPARE(int(e.kind()), kind);
        const QString name = QFileInfo(localFile).fileName();
        QVERIFY(
            !QFile::exists((tlsServer ? ftps.folder() : ftp.folder()) + QLatin1Char('/') + name));
        // No login over the clear connection.
        QTest::qWait(200);
        QCOMPARE(ftp.output().filter(QStringLiteral("logged in")).size(), loginsBefore);
        noPasswordAnywhere(e);
    }

    // A server that takes the connection and never answers: the time-out ends the wait.
    void silentServerTimesOut()
    {
        QTcpServer silent; // never accepts: the system completes the connection alone
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        for (bool useSftp : {false, true}) {
            FileServer s = useSftp ? sftpServer() : ftpServer();
            s.port = silent.serverPort();
            // Short because the test waits it out twice, once for each protocol.
            s.timeoutSeconds = 2;
            const TransferError e = failing(s);
            QVERIFY2(e.kind() == Kind::Timeout, qPrintable(e.message()));
            noPasswordAnywhere(e);
        }
    }

    // A host that would change the URL it goes into is refused before any connection.
    void hostWithUrlCharactersIsRefused()
    {
        // Each value holds a valid local address, and the port is that of the running FTP server.
        // If the host went into the URL unchecked, "/ut" would become a path and the text before
        // "@" a user name.
        for (const QString &host :
             {QStringLiteral("127.0.0.1/ut"), QStringLiteral("ola@127.0.0.1"),
              QStringLiteral("127.0.0.1?x"), QStringLiteral("127.0.0.1\r\n")}) {
            FileServer s = ftpServer();
            s.host = host;
            QCOMPARE(failing(s).kind(), Kind::Connect);
        }
    }

    void addressesAsTyped_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("sftp");
        QTest::newRow("plain") << QStringLiteral("ftp.partner.no")
                               << QStringLiteral("ftp.partner.no") << false << false;
        QTest::newRow("scheme") << QStringLiteral("sftp://filer.partner.no/")
                                << QStringLiteral("filer.partner.no") << false << true;
        // Without a scheme, a host name beginning with "sftp" selects SFTP in any letter case.
        // Surrounding spaces go, but the case of the host is kept.
        QTest::newRow("sftp in the name") << QStringLiteral(" Sftp.Partner.no ")
                                          << QStringLiteral("Sftp.Partner.no") << false << true;
        QTest::newRow("path") << QStringLiteral("ftp://ftp.partner.no/inn")
                              << QStringLiteral("ftp.partner.no") << false << false;
        QTest::newRow("ftps") << QStringLiteral("FTPS://ftp.partner.no")
                              << QStringLiteral("ftp.partner.no") << true << false;
        QTest::newRow("ftpes") << QStringLiteral("ftpes://ftp.partner.no")
                               << QStringLiteral("ftp.partner.no") << true << false;
    }
    void addressesAsTyped()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(bool, tls);
        QFETCH(bool, sftp);
        // The choice of protocol is tested apart from the parsing, since uploadServer() takes the
        // protocol as an argument.
        QCOMPARE(platform::net::addressSelectsSftp(address), sftp);
        const FileServer s = platform::net::uploadServer(
            address, sftp ? FileServer::Protocol::Sftp : FileServer::Protocol::Ftp, 22, user,
            password);
        QCOMPARE(s.host, host);
        QCOMPARE(s.tls, tls);
        // None of the addresses names a port, so the one given applies, even 22 for the FTP rows.
        QCOMPARE(s.port, 22);
        QCOMPARE(s.user, user);
        // The user may appear in the URL but the password may not, since URLs easily end up in
        // messages.
        QVERIFY(!FileClient::url(s, QStringLiteral("/a")).contains(password));
    }
};

QTEST_MAIN(tst_Upload)
#include "tst_upload.moc"
