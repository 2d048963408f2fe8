#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// Real mail, FTP and SFTP servers for the network tests: Python programs of Debian's
// packages (python3-aiosmtpd, python3-pyftpdlib, python3-asyncssh) started on
// 127.0.0.1 on a free port of their own choosing, each with a temporary folder, and
// stopped with their object. start() waits until the server listens and returns false
// (with the reason in error()) when it does not. Passwords reach the servers through
// the environment, never the command line.
class ServerProcess
{
public:
    ServerProcess();
    virtual ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    quint16 port() const { return m_port; }
    // The server's folder: what it stores (FTP, SFTP: the files; SMTP: the messages).
    QString folder() const { return m_dir.path() + QStringLiteral("/data"); }
    const QString &error() const { return m_error; }
    // The server's own output so far (events of the SFTP server, the FTP server's log).
    QStringList output();
    void stop();

protected:
    bool startPython(const QStringList &arguments, const QString &passwordVariable,
                     const QString &password, const QByteArray &portMarker);
    QString scratch(const QString &name) const { return m_dir.filePath(name); }

private:
    void readOutput();
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_buffer;
    QStringList m_lines;
    quint16 m_port = 0;
    QString m_error;
};

// aiosmtpd with a certificate of TestCa::trusted() (or the one given): STARTTLS offered
// and required before MAIL, login only inside TLS and, with a user, required. Refuses
// recipients whose address begins with "avvist" (550).
class SmtpTestServer : public ServerProcess
{
public:
    struct Options
    {
        QString user; // empty: no login asked
        QString password;
        bool implicitTls = false; // SMTPS: TLS from the first byte
        bool noStartTls = false;  // offers no STARTTLS at all
        QString certificateFile;  // empty: TestCa::trusted().server()
        QString keyFile;
    };
    bool start(const Options &options);

    struct Message
    {
        QString mailFrom;
        QStringList rcptTo;
        bool tls = false;
        QString login;
        QByteArray raw;      // the data as received
        QJsonObject headers; // decoded by Python's mail parser
        QString body;        // decoded body text
        QString bodyType;    // "text/plain", "text/html"
        struct Attachment
        {
            QString fileName;
            QString contentType;
            QByteArray data;
        };
        QList<Attachment> attachments;
    };
    // Every message accepted so far, in order.
    QList<Message> messages() const;
};

// pyftpdlib as its command line starts it: one account with write access to folder().
// With `tls`, explicit FTPS (AUTH TLS required on the control and data connections)
// with the certificate given, or TestCa::trusted().server().
class FtpTestServer : public ServerProcess
{
public:
    bool start(const QString &user, const QString &password, bool tls = false,
               const QString &certificateFile = QString(), const QString &keyFile = QString());
};

// asyncssh's SFTP server: folder() as "/", one account whose password the server checks
// itself. Two host keys are made once per server object; start() takes either, so the
// second stands for a changed server.
class SftpTestServer : public ServerProcess
{
public:
    // `port` 0: a free one; give the earlier port to stand on the same address again.
    bool start(const QString &user, const QString &password, int hostKey = 0, quint16 port = 0);
    // The public key the server shows ("ssh-ed25519 AAAA…"), known after start().
    QByteArray publicKey() const { return m_publicKey; }
    // The key's line of a known-hosts file for 127.0.0.1 and port().
    QByteArray knownHostsLine() const;
    // True when the server saw a login attempt (the events "LOGIN …").
    bool sawLogin();
    // The paths written, as the server saw them ("/ut/fil.txt").
    QStringList written();

private:
    QByteArray m_publicKey;
};

} // namespace testsupport
