#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

// A small FTP server on 127.0.0.1 for tests: passive mode (EPSV and PASV), binary
// transfers, the files given by their full path. Runs on the thread that made it, so
// the client must transfer on a worker (as the program's file client does from the
// user-interface thread).
class FtpFake : public QObject
{
    Q_OBJECT
public:
    FtpFake();
    ~FtpFake() override;

    quint16 port() const;
    void setFile(const QString &path, const QByteArray &content) { m_files[path] = content; }
    void setAccount(const QString &user, const QString &password)
    {
        m_user = user;
        m_password = password;
    }
    // The paths fetched so far, in order.
    const QStringList &retrieved() const { return m_retrieved; }

private:
    struct Session;
    void onConnection();
    void onCommand(Session *s, const QByteArray &line);

    QTcpServer *m_server;
    QMap<QString, QByteArray> m_files;
    QString m_user = QStringLiteral("anonymous");
    QString m_password;
    QStringList m_retrieved;
};

} // namespace testsupport
