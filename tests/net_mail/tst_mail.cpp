/*
 * Exercises the SMTP sending code end to end against test servers on the loopback address. One
 * long-lived server takes the mails that should arrive and some of those that should be refused;
 * tests that need another certificate, no encryption, silence or a closed port set up their own
 * peer. A test takes ready settings and a ready message, alters the fields it is about and sends.
 * It then either compares what the server recorded with what was written, or catches the
 * TransferError and checks its kind, its text and that nothing was delivered.
 */
#include "shared/ErrorLog.h"
#include "netservers.h"
#include "platform/net/mailsender.h"
#include "platform/net/transfer.h"
#include "testca.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using platform::net::MailMessage;
using platform::net::MailSender;
using platform::net::MailServer;
using platform::net::TransferError;
using Kind = TransferError::Kind;
using testsupport::SmtpTestServer;
using testsupport::TestCa;

namespace {

// The same pair goes into the server's options and the client's settings, so the two sides must
// agree for a login to succeed. The user name differs from the sender address used in message(),
// which lets a test tell the login from the envelope sender.
const QString user = QStringLiteral("verksted@eksempel.no");
const QString password = QStringLiteral("Smtp-Hemmelig-9");

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The members outlive the single tests: the PDF and the main server are set up once and used
// throughout. Messages pile up on that server, so tests that use it compare against a count taken
// beforehand instead of expecting a fixed number.
class tst_Mail : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Holds the generated PDF, and goes away with its contents when the test object is destroyed.
    QTemporaryDir local;
    QString pdf;
    // The PDF's contents as written to disk, kept in memory to compare with the attachment the
    // server received.
    QByteArray pdfBytes;
    SmtpTestServer server; // STARTTLS required, login required

    // Gives a fresh copy for each call, so a test can change the port, security or time-outs
    // without touching another test. The port is read from the server here, so that server has to
    // be started first.
    MailServer settings(const SmtpTestServer &s, const QString &pw = password) const
    {
        MailServer m;
        m.host = QStringLiteral("127.0.0.1");
        m.port = s.port();
        m.security = MailServer::Security::StartTls;
        m.user = user;
        m.password = pw;
        // This is the CA the client checks against; a server certificate from TestCa::foreign() is
        // refused for that reason.
        m.caFile = TestCa::trusted().caFile();
        m.connectTimeoutSeconds = 20;
        m.timeoutSeconds = 60;
        return m;
    }
    // The smallest complete mail: one recipient, no copies, no attachment. The body holds an "ø",
    // so even the plain case carries text beyond ASCII.
    static MailMessage message()
    {
        MailMessage m;
        m.from = {QStringLiteral("Bilverksted AS"), QStringLiteral("post@verksted.no")};
        m.to = QStringLiteral("kari@kunde.no");
        m.subject = QStringLiteral("Et dokument fra Bilverksted AS");
        m.body = QStringLiteral("Vedlagte følger en faktura i PDF format.");
        return m;
    }
    // Turns the expected exception into a value to compare. A send that unexpectedly succeeds
    // returns Kind::Transfer with "<no error>"; no test here expects that kind, so the caller's
    // comparison of the kind fails.
    TransferError failing(const MailServer &s, const MailMessage &m)
    {
        try {
            MailSender().send(s, m);
        } catch (const TransferError &e) {
            return e;
        }
        return TransferError(Kind::Transfer, QStringLiteral("<no error>"));
    }
    // Looks for the password in the error text and then in the log. A failed check returns from
    // this helper only: the test is marked as failed, but its remaining lines still run.
    void noPasswordAnywhere(const TransferError &e)
    {
        QVERIFY2(!e.message().contains(password), qPrintable(e.message()));
        // Written first, so that the log read on the next line already includes this message.
        ErrorLog::write(e.message());
        QVERIFY(!readAll(ErrorLog::fileName()).contains(password.toUtf8()));
    }

private Q_SLOTS:
    // Qt Test runs this once before the other tests, and skips them all if a check in here fails.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        QVERIFY(local.isValid());
        // A 9-byte PDF signature followed by 100000 random bytes, 100009 in all. Random data
        // brings in zero bytes, line breaks and values above 127, which a transfer treating the
        // file as text would change.
        pdfBytes = "%PDF-1.4\n";
        for (int i = 0; i < 100000; ++i)
            pdfBytes += char(QRandomGenerator::global()->bounded(256));
        pdf = local.filePath(QStringLiteral("Faktura_10042.pdf"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pdfBytes);
        f.close();
        SmtpTestServer::Options o;
        o.user = user;
        o.password = password;
        QVERIFY2(server.start(o), qPrintable(server.error()));
    }

    // Two recipients, a copy and a blind copy, a PDF and a read receipt: the envelope
    // holds all four, the headers never the blind copy, the attachment arrives byte-equal.
    void messageArrivesWithItsEnvelope()
    {
        // Earlier tests may already have delivered mail to this server, so the new message is
        // found by count and position.
        const int before = server.messages().size();
        MailMessage m = message();
        m.to = QStringLiteral("Kari Kunde <kari@kunde.no>; ola@kunde.no");
        m.cc = QStringLiteral("regnskap@verksted.no");
        m.bcc = QStringLiteral("arkiv@verksted.no");
        // With an empty display name the attachment is expected under the file's own name,
        // Faktura_10042.pdf.
        m.attachments = {{pdf, QString()}};
        m.readReceiptTo = QStringLiteral("post@verksted.no");
        MailSender().send(settings(server), m);
        const QList<SmtpTestServer::Message> all = server.messages();
        QCOMPARE(all.size(), before + 1);
        const SmtpTestServer::Message &got = all.last();
        QCOMPARE(got.mailFrom, QStringLiteral("post@verksted.no"));
        // The envelope holds bare addresses without display names, in the order To, Cc, Bcc.
        QCOMPARE(got.rcptTo,
                 (QStringList{QStringLiteral("kari@kunde.no"), QStringLiteral("ola@kunde.no"),
                              QStringLiteral("regnskap@verksted.no"),
                              QStringLiteral("arkiv@verksted.no")}));
        QVERIFY(got.tls);
        QCOMPARE(got.login, user);
        // The list was written with a semicolon, but the header must separate addresses with a
        // comma, as the mail format requires.
        QCOMPARE(got.headers.value(QStringLiteral("To")).toString(),
                 QStringLiteral("Kari Kunde <kari@kunde.no>, ola@kunde.no"));
        QCOMPARE(got.headers.value(QStringLiteral("Cc")).toString(),
                 QStringLiteral("regnskap@verksted.no"));
        QCOMPARE(got.headers.value(QStringLiteral("From")).toString(),
                 QStringLiteral("Bilverksted AS <post@verksted.no>"));
        QCOMPARE(got.headers.value(QStringLiteral("Disposition-Notification-To")).toString(),
                 QStringLiteral("post@verksted.no"));
        // The part after the @ is the domain of the sender address, not the name of the local
        // machine.
        QVERIFY(got.headers.value(QStringLiteral("Message-ID"))
                    .toString()
                    .endsWith(QStringLiteral("@verksted.no>")));
        // Requires a two-digit day, capitalised three-letter names and a numeric offset such as
        // +0200; "GMT" or a lower-case localised month would not match.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2}, \\d\\d [A-Z][a-z]{2} \\d{4} "
                                                  "\\d\\d:\\d\\d:\\d\\d [+-]\\d{4}$"))
                    .match(got.headers.value(QStringLiteral("Date")).toString())
                    .hasMatch());
        // The pattern checks only the form, so the value is parsed too and must lie within 600
        // seconds of now. An offset wrong by one hour would be 3600 seconds away and fail.
        const QDateTime date = QDateTime::fromString(
            got.headers.value(QStringLiteral("Date")).toString(), Qt::RFC2822Date);
        QVERIFY2(date.isValid() && qAbs(date.secsTo(QDateTime::currentDateTime())) < 600,
                 qPrintable(got.headers.value(QStringLiteral("Date")).toString()));
        // The headers end at the first blank line. The first header has no line break before it,
        // which is why both the start and "\nbcc:" are checked; lower case catches any spelling.
        const QByteArray head = got.raw.left(got.raw.indexOf("\r\n\r\n")).toLower();
        QVERIFY(!head.startsWith("bcc:") && !head.contains("\nbcc:"));
        QVERIFY(!got.raw.contains("arkiv@"));
        QCOMPARE(got.body.trimmed(), m.body);
        QCOMPARE(got.bodyType, QStringLiteral("text/plain"));
        QCOMPARE(got.attachments.size(), 1);
        QCOMPARE(got.attachments[0].fileName, QStringLiteral("Faktura_10042.pdf"));
        QCOMPARE(got.attachments[0].contentType, QStringLiteral("application/pdf"));
        QVERIFY(got.attachments[0].data == pdfBytes);
        QVERIFY(!got.raw.contains(password.toUtf8()));
    }

    // Subjects, names and file names beyond ASCII arrive as they were written, and
    // every header line stays ASCII and within the line limits.
    void norwegianTextArrivesIntact()
    {
        const int before = server.messages().size();
        QString subject = QStringLiteral("Æ Ø Å æøå – faktura for vårservice på bilen ");
        // The text starts at 44 characters and grows by 3 until it reaches 101, then is cut to
        // exactly 100. That is too long for a single encoded word, so the subject has to be split
        // and joined again without loss.
        while (subject.size() < 100)
            subject += QStringLiteral("øæå");
        subject.truncate(100);
        MailMessage m = message();
        m.subject = subject;
        // The comma makes quotes necessary in the From header, unlike the plain name in message().
        m.from.name = QStringLiteral("Bjørn's Bilverksted, Ålesund");
        // The comma inside the quotes belongs to the name and must not split this into two
        // recipients.
        m.to = QStringLiteral("\"Hansen, Åse\" <ase@kunde.no>");
        m.body = QStringLiteral("<p>Hei Åse</p>\r\n<p>Vedlagt følger en kalenderfil.</p>");
        m.html = true;
        m.attachments = {{pdf, QStringLiteral("Avtale på verkstedet.ics")}};
        MailSender().send(settings(server), m);
        const QList<SmtpTestServer::Message> all = server.messages();
        QCOMPARE(all.size(), before + 1);
        const SmtpTestServer::Message &got = all.last();
        QCOMPARE(got.headers.value(QStringLiteral("Subject")).toString(), subject);
        QCOMPARE(got.headers.value(QStringLiteral("From")).toString(),
                 QStringLiteral("\"Bjørn's Bilverksted, Ålesund\" <post@verksted.no>"));
        QCOMPARE(got.headers.value(QStringLiteral("To")).toString(),
                 QStringLiteral("\"Hansen, Åse\" <ase@kunde.no>"));
        QCOMPARE(got.bodyType, QStringLiteral("text/html"));
        QCOMPARE(got.body.trimmed(), m.body);
        QCOMPARE(got.attachments.size(), 1);
        QCOMPARE(got.attachments[0].fileName, QStringLiteral("Avtale på verkstedet.ics"));
        // The type is the file's own; the name is only what the receiver sees.
        QCOMPARE(got.attachments[0].contentType, QStringLiteral("application/pdf"));
        const QByteArray head = got.raw.left(got.raw.indexOf("\r\n\r\n"));
        // Splitting at the line feed leaves the carriage return on the line, so it counts towards
        // the 100.
        for (const QByteArray &line : head.split('\n')) {
            QVERIFY2(line.size() <= 100, line.constData());
            // The cast matters where char is signed: a byte above 127 would be negative there and
            // pass the comparison.
            for (char c : line)
                QVERIFY(uchar(c) < 0x80);
        }
    }

    // A server the client cannot verify gets nothing: the message says why.
    void unverifiedServerGetsNothing_data()
    {
        QTest::addColumn<int>("certificate"); // 0 another CA, 1 another name, 2 expired
        QTest::newRow("certificate of another CA") << 0;
        QTest::newRow("certificate for another name") << 1;
        QTest::newRow("expired certificate") << 2;
    }
    void unverifiedServerGetsNothing()
    {
        QFETCH(int, certificate);
        SmtpTestServer bad;
        SmtpTestServer::Options o;
        o.user = user;
        o.password = password;
        // Each row breaks one thing the client verifies: the issuer, the host name or the period
        // of validity.
        const testsupport::TestCertificate &c = certificate == 0   ? TestCa::foreign().server()
                                                : certificate == 1 ? TestCa::trusted().otherHost()
                                                                   : TestCa::trusted().expired();
        o.certificateFile = c.certificateFile;
        o.keyFile = c.keyFile;
        QVERIFY2(bad.start(o), qPrintable(bad.error()));
        MailMessage m = message();
        m.attachments = {{pdf, QString()}};
        const TransferError e = failing(settings(bad), m);
        QCOMPARE(e.kind(), Kind::Certificate);
        QVERIFY2(
            e.message().startsWith(QStringLiteral("Sertifikatet til e-postserveren 127.0.0.1:")),
            qPrintable(e.message()));
        // libcurl's own account of the certificate follows.
        QVERIFY2(e.message().contains(QStringLiteral("certificate"), Qt::CaseInsensitive) ||
                     e.message().contains(QStringLiteral("name"), Qt::CaseInsensitive),
                 qPrintable(e.message()));
        QVERIFY(bad.messages().isEmpty());
        noPasswordAnywhere(e);
    }

    // TLS asked for (or a login given) and no STARTTLS offered: nothing in clear text.
    void noStartTlsNoMail_data()
    {
        QTest::addColumn<int>("security");
        QTest::newRow("STARTTLS asked") << int(MailServer::Security::StartTls);
        QTest::newRow("login without TLS") << int(MailServer::Security::None);
    }
    // The settings carry a login in both rows. Even with security set to None, the client must
    // therefore stop when it cannot encrypt, and report the same kind of error.
    void noStartTlsNoMail()
    {
        QFETCH(int, security);
        SmtpTestServer clear;
        SmtpTestServer::Options o;
        o.noStartTls = true;
        QVERIFY2(clear.start(o), qPrintable(clear.error()));
        MailServer s = settings(clear);
        s.security = MailServer::Security(security);
        const TransferError e = failing(s, message());
        QCOMPARE(e.kind(), Kind::TlsUnavailable);
        QVERIFY(clear.messages().isEmpty());
        noPasswordAnywhere(e);
    }

    // Here TLS starts with the connection itself, with no STARTTLS step, and the login must still
    // go through.
    void smtpsOnItsOwnPort()
    {
        SmtpTestServer smtps;
        SmtpTestServer::Options o;
        o.user = user;
        o.password = password;
        o.implicitTls = true;
        QVERIFY2(smtps.start(o), qPrintable(smtps.error()));
        MailServer s = settings(smtps);
        s.security = MailServer::Security::Implicit;
        MailSender().send(s, message());
        QCOMPARE(smtps.messages().size(), 1);
        QVERIFY(smtps.messages()[0].tls);
        QCOMPARE(smtps.messages()[0].login, user);
    }

    // The cases run in sequence and reuse the same variables. The message count is taken once and
    // must still hold after the last case.
    void failuresAreToldApart()
    {
        // A wrong password.
        TransferError e = failing(settings(server, QStringLiteral("Feil-passord-1")), message());
        QCOMPARE(e.kind(), Kind::Login);
        QVERIFY(!e.message().contains(QStringLiteral("Feil-passord-1")));
        // A recipient the server refuses: named, and nothing delivered.
        const int before = server.messages().size();
        MailMessage m = message();
        // The first address is acceptable, yet one refused recipient must stop the mail for both.
        m.to = QStringLiteral("kari@kunde.no; avvist@kunde.no");
        e = failing(settings(server), m);
        QCOMPARE(e.kind(), Kind::Recipient);
        QVERIFY2(e.message().contains(QStringLiteral("avvist@kunde.no")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("550")), qPrintable(e.message()));
        QCOMPARE(server.messages().size(), before);
        noPasswordAnywhere(e);
        // No server there.
        QTcpServer closed;
        // Listening briefly makes the system hand out a free port. The number has to be read
        // before close(), since a server that is not listening reports port 0; afterwards nothing
        // answers there.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        MailServer s = settings(server);
        s.port = closed.serverPort();
        closed.close();
        e = failing(s, message());
        QCOMPARE(e.kind(), Kind::Connect);
        noPasswordAnywhere(e);
        // A missing attachment stops the mail before it starts.
        m = message();
        m.attachments = {{local.filePath(QStringLiteral("finnes-ikke.pdf")), QString()}};
        QCOMPARE(failing(settings(server), m).kind(), Kind::LocalFile);
        QCOMPARE(server.messages().size(), before);
    }

    // A server that takes the connection and never answers: the time-out ends the wait.
    void silentServerTimesOut()
    {
        QTcpServer silent; // never accepts: the system completes the connection alone
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        MailServer s = settings(server);
        s.port = silent.serverPort();
        // Short limits keep the test quick. The connection itself succeeds, so the client is left
        // waiting for a greeting that never comes.
        s.connectTimeoutSeconds = 2;
        s.timeoutSeconds = 3;
        const TransferError e = failing(s, message());
        QCOMPARE(e.kind(), Kind::Timeout);
        QVERIFY2(e.message().startsWith(QStringLiteral("Tidsavbrudd mot e-postserveren")),
                 qPrintable(e.message()));
    }

    // Addresses are checked before anything is sent: no customer field adds a header.
    void badAddressesAreRefusedBeforeSending_data()
    {
        // Names the message field that gets the value; anything other than to, cc, bcc or from
        // ends up in the read receipt.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("CR LF in to")
            << "to" << QStringLiteral("kari@kunde.no\r\nBcc: alle@andre.no");
        QTest::newRow("LF in cc") << "cc" << QStringLiteral("kari@kunde.no\nX: y");
        // A line break at the very end must be refused as well, not quietly trimmed away.
        QTest::newRow("CR in bcc") << "bcc" << QStringLiteral("kari@kunde.no\r");
        QTest::newRow("CR LF in a name")
            << "to" << QStringLiteral("Kari\r\nBcc: x@y.no <kari@kunde.no>");
        QTest::newRow("no @") << "to" << QStringLiteral("kari.kunde.no");
        QTest::newRow("two @") << "to" << QStringLiteral("kari@kunde@no");
        QTest::newRow("blank inside") << "to" << QStringLiteral("kari @kunde.no");
        QTest::newRow("one good, one bad") << "to" << QStringLiteral("ola@kunde.no, kari");
        QTest::newRow("CR LF in the sender")
            << "from" << QStringLiteral("post@verksted.no\r\nX: y");
        QTest::newRow("CR LF in the read receipt")
            << "receipt" << QStringLiteral("post@verksted.no\r\n");
        // Only separators and blanks, so no recipient is left; that counts as an address error
        // too.
        QTest::newRow("nobody") << "to" << QStringLiteral(" ; , ");
    }
    void badAddressesAreRefusedBeforeSending()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        MailMessage m = message();
        if (field == QLatin1String("to"))
            m.to = value;
        else if (field == QLatin1String("cc"))
            m.cc = value;
        else if (field == QLatin1String("bcc"))
            m.bcc = value;
        else if (field == QLatin1String("from"))
            m.from.address = value;
        else
            m.readReceiptTo = value;
        // A server that must see no connection at all.
        QTcpServer watch;
        // The port really listens, so an attempt to connect would succeed and leave a trace
        // instead of just failing.
        QVERIFY(watch.listen(QHostAddress::LocalHost));
        MailServer s = settings(server);
        s.port = watch.serverPort();
        s.timeoutSeconds = 5;
        const TransferError e = failing(s, m);
        QCOMPARE(e.kind(), Kind::Address);
        // The refused value may hold line breaks, and none of them may reach the error text.
        QVERIFY(!e.message().contains(QLatin1Char('\n')) &&
                !e.message().contains(QLatin1Char('\r')));
        // QTcpServer notices a new connection only while the event loop runs. Without this wait
        // the next check would pass even if the client had connected.
        QTest::qWait(50);
        QVERIFY(!watch.hasPendingConnections());
    }

    // Both separators work in one list, and blanks around an address are dropped. The text splits
    // into five pieces, the last two empty or blank, which leaves three addresses; the comma
    // inside the quoted name does not split.
    void addressListsAreSplit()
    {
        const QList<platform::net::MailAddress> a = platform::net::parseAddresses(
            QStringLiteral(" kari@kunde.no;ola@kunde.no , \"Hansen, Åse\" <ase@kunde.no>;; "));
        QCOMPARE(a.size(), 3);
        QCOMPARE(a[0].address, QStringLiteral("kari@kunde.no"));
        QCOMPARE(a[1].address, QStringLiteral("ola@kunde.no"));
        QCOMPARE(a[2].address, QStringLiteral("ase@kunde.no"));
        QCOMPARE(a[2].name, QStringLiteral("Hansen, Åse"));
    }
};

// Supplies main() and runs the private slots as tests. The include after it is needed because the
// Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(tst_Mail)
#include "tst_mail.moc"
