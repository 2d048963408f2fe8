/*
 * Runs the approval of an SFTP host key from the settings window against a real SFTP server on the
 * loopback address. The code under test gets its client from a factory hook; here the hook
 * supplies a client that notes the server asked for and then fetches the key from the test server
 * instead. One test maps addresses to servers without a window or a network. The other is a single
 * story whose steps build on each other: refusal, wrong password, right password, key already
 * stored, plain FTP, and at last an upload that relies on the stored key.
 */
#include "foundation/Credentials.h"
#include "foundation/InnstillSftpNokkel.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstill.h"
#include "netservers.h"
#include "platform/connection.h"
#include "platform/data/table.h"
#include "platform/net/fileclient.h"
#include "platform/net/transfer.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using platform::net::FileServer;
namespace KnownHosts = platform::net::KnownHosts;

namespace {

const QString adminPassword = QStringLiteral("Admin-Passord-7");

// Reaches the test server wherever the settings point: the settings name port 22 (or
// 2222) and a partner's host, the server listens on 127.0.0.1 and a port of its own.
class Redirecting : public platform::net::FileClient
{
public:
    explicit Redirecting(quint16 port) : m_port(port) {}
    platform::net::HostKey fetchHostKey(const FileServer &server) override
    {
        // Noted before the rewrite below, so a test can see the host and port that came from the
        // settings.
        seen << server;
        FileServer s = server;
        s.host = QStringLiteral("127.0.0.1");
        s.port = m_port;
        return FileClient::fetchHostKey(s);
    }
    // Static because the factory makes a new client for each call, and the test looks at the list
    // when that client is gone. The list is not cleared, so the checks read its last entry.
    static inline QList<FileServer> seen;

private:
    quint16 m_port;
};

// Answers the administrator-password prompt with `entry`, recording its caption.
void answerPassword(testsupport::ScriptedPrompt &prompt, const QString &entry, QString *caption)
{
    // The lambda copies the pointer, not the string: the caller's caption must still exist when
    // the dialog opens.
    prompt.onDialog(QStringLiteral("PasswordInputBox"), [=](QDialog &d) {
        *caption = d.windowTitle();
        d.findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(entry);
        d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        return d.result();
    });
}

} // namespace

class tst_SftpNokkel : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // The factory lambda asks this member for its port at each call, so the server has to stay
    // alive through all the cases.
    testsupport::SftpTestServer sftp;

    // Writes through the table instead of typing into the window. The row enters edit mode at the
    // first call, and later calls add to the same pending edit, which the test cancels in the end.
    // The global Maindatamodule must be set first.
    static void set(const char *column, const QVariant &value)
    {
        platform::Table *t = Maindatamodule->tblInnstill;
        if (!t->isEditing())
            t->edit();
        t->fieldByName(QString::fromLatin1(column)).setValue(value);
    }
    // The key is filed under the address that was really contacted, not under the host in the
    // settings, so the lookup uses the loopback address and the test server's port. Empty means
    // that no key is stored.
    QByteArray stored() const
    {
        return KnownHosts::storedBlob(QStringLiteral("127.0.0.1"), sftp.port());
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        QVERIFY2(sftp.start(QStringLiteral("dm"), QStringLiteral("Dm-Passord-3")),
                 qPrintable(sftp.error()));
        InnstillSftpNokkel::clientFactory = [this] {
            return std::make_unique<Redirecting>(sftp.port());
        };
    }
    // The lambda holds a pointer to this object, so it must not stay in the static hook after the
    // tests.
    void cleanupTestCase() { InnstillSftpNokkel::clientFactory = nullptr; }

    // The settings decide whether there is an SFTP server, and its port, as the uploads do.
    void serversOfTheSettings_data()
    {
        QTest::addColumn<bool>("efaktura");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port"); // 0: no SFTP
        QTest::addColumn<QString>("host");
        QTest::newRow("e-invoice ftp")
            << true << 0 << QStringLiteral("ftp.ehf.no") << 0 << QString();
        QTest::newRow("e-invoice sftp") << true << 0 << QStringLiteral("sftp://SFTP.ehf.no/") << 22
                                        << QStringLiteral("SFTP.ehf.no");
        // The address does not mention SFTP, yet format 0 gives an SFTP server. With the other
        // formats here the address decides.
        QTest::newRow("partner 0 always")
            << false << 0 << QStringLiteral("filer.df.no") << 22 << QStringLiteral("filer.df.no");
        QTest::newRow("partner 1 ftp")
            << false << 1 << QStringLiteral("ftp.oculos.no") << 0 << QString();
        QTest::newRow("partner 1 sftp") << false << 1 << QStringLiteral("sftp.oculos.no") << 2222
                                        << QStringLiteral("sftp.oculos.no");
        QTest::newRow("partner 2 sftp") << false << 2 << QStringLiteral("sftp.mekonomen.no")
                                        << 22 << QStringLiteral("sftp.mekonomen.no");
        QTest::newRow("partner 3 ftp")
            << false << 3 << QStringLiteral("ftp.bilxtra.no") << 0 << QString();
        // An empty address outweighs the format: even format 0 then gives no server.
        QTest::newRow("partner 0, no address") << false << 0 << QString() << 0 << QString();
    }
    void serversOfTheSettings()
    {
        QFETCH(bool, efaktura);
        QFETCH(int, format);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, host);
        const std::optional<FileServer> s = efaktura
                                                ? InnstillSftpNokkel::EfakturaServer(address)
                                                : InnstillSftpNokkel::DmServer(format, address);
        // Port 0 in a row means that no server at all is expected, not a server with port 0.
        QCOMPARE(s.has_value(), port != 0);
        if (s) {
            QCOMPARE(s->protocol, FileServer::Protocol::Sftp);
            QCOMPARE(s->port, port);
            QCOMPARE(s->host, host);
        }
    }

    // The button shows the fingerprint, asks, and stores the key only after the
    // administrator password; then an upload to the server goes through.
    void buttonStoresTheKeyOnlyAfterThePassword()
    {
        testsupport::TestDatabase db;
        // Declared after the database, so the module is destroyed, and its connection with it,
        // before the database goes.
        TMaindatamodule dm;
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        Maindatamodule = &dm;
        // The table holds a hash, while the prompt is later given the plain text, so the check has
        // to hash the entry or verify it against the hash.
        dm.dbMain->exec(QStringLiteral("update innstill set in_adm_passord = :p"),
                        {{QStringLiteral("p"), Credentials::HashAdminPassword(adminPassword)}});
        // A key left from an earlier run would make the button report it as approved and skip the
        // question.
        QFile::remove(KnownHosts::defaultFile());
        testsupport::ScriptedPrompt prompt;
        {
            // The inner block ends the window's life while the global module pointer is still
            // valid; it is cleared just after.
            TfrmInnstill w;
            w.resize(1366, 768);
            w.show();
            set("IN_DM_FORMAT", 0);
            set("IN_DM_FTP_ADR", QStringLiteral("filer.partner.no"));
            set("IN_EFAKTURA_FTP_ADR", QStringLiteral("ftp.ehf.no"));
            auto *dmButton =
                w.findChild<QAbstractButton *>(QString::fromLatin1(InnstillSftpNokkel::KnappDM));
            auto *efButton = w.findChild<QAbstractButton *>(
                QString::fromLatin1(InnstillSftpNokkel::KnappEfaktura));
            QVERIFY(dmButton && efButton);
            QCOMPARE(dmButton->text(), QStringLiteral("Godkjenn SFTP-nøkkel..."));
            QVERIFY(qobject_cast<QGroupBox *>(dmButton->parentWidget()) &&
                    dmButton->parentWidget()->objectName() == QLatin1String("gbDMFtp"));
            QCOMPARE(efButton->parentWidget()->objectName(), QStringLiteral("gbEfaktura"));
            if (const QString out = qEnvironmentVariable("MOLVEX_SFTPKEY_GRAB"); !out.isEmpty()) {
                // A picture of the page with both groups, to look at.
                if (QWidget *page = w.findChild<QWidget *>(QStringLiteral("tsProxy")))
                    for (auto *t : w.findChildren<QTabWidget *>())
                        if (t->indexOf(page) >= 0)
                            t->setCurrentWidget(page);
                // Lets the event loop run, so the newly selected page is laid out and painted
                // before the picture is taken.
                QTest::qWait(100);
                w.grab().save(out);
            }

            // The answer "No": no password asked, nothing stored.
            prompt.answer(platform::Button::No);
            dmButton->click();
            // One prompt means that the question came, but no password box after it.
            QCOMPARE(prompt.shown().size(), 1);
            QVERIFY2(prompt.texts()[0].contains(sftp.publicKey().split(' ').value(0)),
                     qPrintable(prompt.texts()[0]));
            // The client was asked for the partner's host and port 22. The redirect to the
            // loopback address happened after this was noted.
            QCOMPARE(Redirecting::seen.last().host, QStringLiteral("filer.partner.no"));
            QCOMPARE(Redirecting::seen.last().port, 22);
            QVERIFY(stored().isEmpty());

            // "Yes" and a wrong password: refused, nothing stored.
            prompt.clear();
            prompt.answer(platform::Button::Yes);
            QString caption;
            answerPassword(prompt, QStringLiteral("feil"), &caption);
            dmButton->click();
            QCOMPARE(caption, QStringLiteral("System passord for å godkjenne SFTP-nøkkel"));
            QCOMPARE(prompt.texts().last(), QStringLiteral("Feil passord!"));
            QVERIFY(stored().isEmpty());

            // "Yes" and the right password: stored, and said so.
            prompt.clear();
            prompt.answer(platform::Button::Yes);
            answerPassword(prompt, adminPassword, &caption);
            dmButton->click();
            QVERIFY(!stored().isEmpty());
            QVERIFY2(prompt.texts().last().startsWith(QStringLiteral("Nøkkelen til SFTP-serveren")),
                     qPrintable(prompt.texts().join(QLatin1Char('|'))));
            // Takes the text between the first "SHA256:" and the end of that line: from
            // "SHA256:abc" and a line break it leaves "abc".
            const QString fingerprint = prompt.texts()[0]
                                            .section(QStringLiteral("SHA256:"), 1)
                                            .section(QLatin1Char('\n'), 0, 0);
            // The fingerprint is computed again from the stored bytes, which proves that the key
            // shown in the question is the key that was saved.
            platform::net::HostKey key;
            key.blob = stored();
            QCOMPARE(QStringLiteral("SHA256:") + fingerprint, key.fingerprint());

            // Once stored, the button says so and asks nothing.
            prompt.clear();
            dmButton->click();
            QCOMPARE(prompt.shown().size(), 1);
            QVERIFY(prompt.texts()[0].contains(QStringLiteral("allerede godkjent")));

            // An e-invoice address without "SFTP" has no key to approve.
            prompt.clear();
            efButton->click();
            QCOMPARE(prompt.shown().size(), 1);
            QVERIFY(prompt.texts()[0].contains(QStringLiteral("ingen SFTP-nøkkel")));
            // The three addresses were not posted. The edit is dropped before the window and the
            // module are destroyed.
            dm.tblInnstill->cancel();
        }
        Maindatamodule = nullptr;

        // The key stored by the button is the one the upload accepts.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("12345_20261217.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("VerkstedId\tVerkstedNavn\r\n");
        f.close();
        // Host and port must equal those the key was stored under, or the upload would not find
        // it. User and password are those the server was started with.
        FileServer s;
        s.protocol = FileServer::Protocol::Sftp;
        s.host = QStringLiteral("127.0.0.1");
        s.port = sftp.port();
        s.user = QStringLiteral("dm");
        s.password = QStringLiteral("Dm-Passord-3");
        platform::net::UploadOptions o;
        o.replace = false;
        // A plain client, not the redirecting one: the address already points at the test server,
        // and the host key is checked against the known hosts file.
        platform::net::FileClient().upload(s, file, o);
        QVERIFY(QFile::exists(sftp.folder() + QStringLiteral("/12345_20261217.txt")));
    }
};

QTEST_MAIN(tst_SftpNokkel)
#include "tst_sftpnokkel.moc"
