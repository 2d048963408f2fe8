/*
 * Runs the external Python servers of the network tests and reads back what they saw. Each start()
 * builds a command line for startPython, which launches the process and follows its output until a
 * line matches the given pattern and yields the port. After that the printed lines, gathered by
 * readOutput, carry the events of the SFTP server, while received mail is read from files in the
 * server's folder. Lines and files can still be read after stop(); the next start clears the lines
 * but leaves the folder as it is.
 */
#include "netservers.h"

#include "testca.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace testsupport {

namespace {

// Debian's own interpreter, where the packages are, whatever python3 a PATH finds first.
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

QString script(const char *name)
{
    // The source directory is a macro joined to the literal at compile time, so the scripts are
    // run from the source tree.
    return QStringLiteral(MOLVEX_SOURCE_DIR "/tests/support/servers/") + QLatin1String(name);
}

// A file that cannot be opened gives an empty array, which the caller cannot tell from an empty
// file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

ServerProcess::ServerProcess()
{
    // The servers get this folder as their root, so it must exist before any start. Being a
    // subfolder, it keeps scratch files such as host keys out of what is served.
    QDir().mkpath(folder());
}

ServerProcess::~ServerProcess()
{
    // Ends the process while the temporary directory still exists; the members, and the directory
    // with them, go only after this body.
    stop();
}

void ServerProcess::stop()
{
    if (!m_process)
        return;
    // Our scripts also end when their input closes (should this program die first);
    // pyftpdlib's command line does not, so every server is asked to end outright.
    m_process->closeWriteChannel();
    m_process->terminate();
    // A server that ignores the request for 10 seconds is killed, so stop() can block for about 15
    // seconds at worst.
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    // The last output has to be fetched before the process object goes; output() then still
    // returns it.
    readOutput();
    m_process.reset();
    m_port = 0;
}

void ServerProcess::readOutput()
{
    if (!m_process)
        return;
    m_buffer += m_process->readAllStandardOutput();
    qsizetype nl;
    // Only whole lines are taken; a partial one waits in the buffer. "PORT 21" followed by "21\n"
    // thus becomes the single line "PORT 2121", and a UTF-8 character split between two reads is
    // decoded whole. A last line without a newline is never listed.
    while ((nl = m_buffer.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_buffer.left(nl)).trimmed();
        m_buffer.remove(0, nl + 1);
    }
}

QStringList ServerProcess::output()
{
    readOutput();
    return m_lines;
}

bool ServerProcess::startPython(const QStringList &arguments, const QString &passwordVariable,
                                const QString &password, const QByteArray &portMarker)
{
    // Must come before the clearing below, because stop() itself appends the old server's last
    // lines.
    stop();
    m_lines.clear();
    m_buffer.clear();
    m_process = std::make_unique<QProcess>();
    // Error output joins the same lines, so a Python traceback ends up in the error text and log
    // lines can be matched for the port.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONWARNINGS"), QStringLiteral("ignore"));
    // Python holds back output written to a pipe until its buffer fills; without this the port
    // line could stay unseen until the deadline.
    env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    if (!passwordVariable.isEmpty())
        env.insert(passwordVariable, password);
    m_process->setProcessEnvironment(env);
    m_process->setWorkingDirectory(m_dir.path());
    m_process->start(python(), arguments);
    if (!m_process->waitForStarted(30000)) {
        m_error = m_process->errorString();
        return false;
    }
    // The server names its port once it listens.
    const QRegularExpression re(QString::fromLatin1(portMarker));
    // The server has 60 seconds to name its port. Each round matches all lines so far and then
    // waits at most 200 ms for more; a process that has ended breaks off the wait early.
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        readOutput();
        for (const QString &line : std::as_const(m_lines)) {
            const QRegularExpressionMatch m = re.match(line);
            if (m.hasMatch()) {
                // The pattern's first capture group must be the port number.
                m_port = quint16(m.captured(1).toUInt());
                return m_port != 0;
            }
        }
        if (m_process->state() == QProcess::NotRunning)
            break;
        m_process->waitForReadyRead(200);
    }
    // Picks up what a dying server printed last, so that the error text holds its reason. A server
    // that merely ran out of time is left running until stop(), the next start or the destructor.
    readOutput();
    m_error = QStringLiteral("server did not start: ") + m_lines.join(QLatin1Char('\n'));
    return false;
}

bool SmtpTestServer::start(const Options &o)
{
    // Certificate and key fall back to this one separately, so a caller who replaces one must give
    // the other as well, or the two will not match.
    const TestCertificate &c = TestCa::trusted().server();
    QStringList args{script("smtpserver.py"),
                     QStringLiteral("--folder"),
                     folder(),
                     QStringLiteral("--cert"),
                     o.certificateFile.isEmpty() ? c.certificateFile : o.certificateFile,
                     QStringLiteral("--key"),
                     o.keyFile.isEmpty() ? c.keyFile : o.keyFile};
    if (!o.user.isEmpty())
        args << QStringLiteral("--user") << o.user;
    if (o.implicitTls)
        args << QStringLiteral("--implicit-tls");
    if (o.noStartTls)
        args << QStringLiteral("--no-starttls");
    return startPython(args, QStringLiteral("MOLVEX_TEST_SMTP_PASSWORD"), o.password,
                       "^PORT (\\d+)$");
}

QList<SmtpTestServer::Message> SmtpTestServer::messages() const
{
    QList<Message> out;
    // Messages are numbered from 1 without gaps: the first missing .eml ends the list. A missing
    // or unreadable .json does not; that message keeps its raw data and has empty fields and `tls`
    // false.
    for (int n = 1;; ++n) {
        const QString base = folder() + QStringLiteral("/msg-%1").arg(n);
        if (!QFile::exists(base + QStringLiteral(".eml")))
            break;
        const QJsonObject info = QJsonDocument::fromJson(readAll(base + ".json")).object();
        Message m;
        m.raw = readAll(base + QStringLiteral(".eml"));
        m.mailFrom = info.value(QStringLiteral("mail_from")).toString();
        for (const QJsonValue &v : info.value(QStringLiteral("rcpt_tos")).toArray())
            m.rcptTo << v.toString();
        m.tls = info.value(QStringLiteral("tls")).toBool();
        m.login = info.value(QStringLiteral("login")).toString();
        m.headers = info.value(QStringLiteral("headers")).toObject();
        m.body = info.value(QStringLiteral("body")).toString();
        m.bodyType = info.value(QStringLiteral("body_type")).toString();
        // The JSON gives a path for each attachment's data, which is opened from this process; a
        // relative one would be resolved against the test's working directory, not the server's.
        for (const QJsonValue &v : info.value(QStringLiteral("attachments")).toArray()) {
            const QJsonObject a = v.toObject();
            m.attachments << Message::Attachment{
                a.value(QStringLiteral("filename")).toString(),
                a.value(QStringLiteral("content_type")).toString(),
                readAll(a.value(QStringLiteral("file")).toString())};
        }
        out << m;
    }
    return out;
}

bool FtpTestServer::start(const QString &user, const QString &password, bool tls,
                          const QString &certificateFile, const QString &keyFile)
{
    if (tls) {
        const TestCertificate &c = TestCa::trusted().server();
        return startPython({script("ftpsserver.py"), QStringLiteral("--root"), folder(),
                            QStringLiteral("--user"), user, QStringLiteral("--cert"),
                            certificateFile.isEmpty() ? c.certificateFile : certificateFile,
                            QStringLiteral("--key"), keyFile.isEmpty() ? c.keyFile : keyFile},
                           QStringLiteral("MOLVEX_TEST_FTP_PASSWORD"), password, "^PORT (\\d+)$");
    }
    // The command line the package documents; port 0 lets the system choose, and the
    // start line names the port it got.
    return startPython({QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                        QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QStringLiteral("0"),
                        QStringLiteral("-w"), QStringLiteral("-u"), user, QStringLiteral("-P"),
                        password, QStringLiteral("-d"), folder()},
                       QString(), QString(), "starting FTP server on 127\\.0\\.0\\.1:(\\d+)");
}

bool SftpTestServer::start(const QString &user, const QString &password, int hostKey, quint16 port)
{
    // Cleared first, so that a server which prints no key cannot pass with the key of an earlier
    // start.
    m_publicKey.clear();
    // The number picks the key file, "hostkey0" or "hostkey1", in the temporary directory. That
    // directory lives as long as this object, so the same number names the same file after a
    // restart.
    const bool ok = startPython(
        {script("sftpserver.py"), QStringLiteral("--root"), folder(), QStringLiteral("--host-key"),
         scratch(QStringLiteral("hostkey%1").arg(hostKey)), QStringLiteral("--user"), user,
         QStringLiteral("--port"), QString::number(port)},
        QStringLiteral("MOLVEX_TEST_SFTP_PASSWORD"), password, "^PORT (\\d+)$");
    // The output is read once here without waiting, so the KEY line has to arrive no later than
    // the PORT line. Without it start() returns false even though the server runs.
    for (const QString &line : output())
        if (line.startsWith(QLatin1String("KEY ")))
            m_publicKey = line.mid(4).toUtf8();
    return ok && !m_publicKey.isEmpty();
}

QByteArray SftpTestServer::knownHostsLine() const
{
    // Known-hosts files write a host on a port of its own as "[host]:port". stop() sets the port
    // to 0, so take the line while the server runs.
    return "[127.0.0.1]:" + QByteArray::number(port()) + ' ' + m_publicKey + '\n';
}

// Looks at the lines received since the last start and does not wait for more; a login just made
// may not show yet.
bool SftpTestServer::sawLogin()
{
    for (const QString &line : output())
        if (line.startsWith(QLatin1String("LOGIN ")))
            return true;
    return false;
}

// One entry per WRITE line, duplicates included: "WRITE /ut/fil.txt" gives "/ut/fil.txt".
QStringList SftpTestServer::written()
{
    QStringList out;
    for (const QString &line : output())
        if (line.startsWith(QLatin1String("WRITE ")))
            out << line.mid(6);
    return out;
}

} // namespace testsupport
