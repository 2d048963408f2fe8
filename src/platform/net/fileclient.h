#pragma once

#include <QString>
#include <functional>

namespace platform::net {

// Where a file lives: an FTP server (plain or with TLS) or an HTTPS server.
struct FileServer
{
    enum class Protocol { Ftp, Https };
    Protocol protocol = Protocol::Ftp;
    QString host;
    int port = 0; // 0: the protocol's own
    QString user;
    QString password; // never logged
    // FTP: demand TLS on the control and data connections (explicit FTPS). HTTPS
    // always uses TLS. With TLS the server's certificate and name are always checked.
    bool tls = false;
    QString caFile; // extra trusted certificates (PEM); empty: the system's
    bool passive = true;
    int timeoutSeconds = 60;
    QString proxyServer;
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
};

// Fetches files with libcurl. A call from the user-interface thread runs the transfer on
// a worker and waits with the event loop; the progress callbacks run on the calling
// thread. What is fetched is stored as data: nothing fetched is ever run.
class FileClient
{
public:
    virtual ~FileClient();

    // Fetches `remotePath` into `localFile`, replacing it only once the whole file has
    // arrived. Raises platform::Error with the reason (never with a password).
    virtual void download(const FileServer &server, const QString &remotePath,
                          const QString &localFile);

    // The address of a remote path, without credentials.
    static QString url(const FileServer &server, const QString &remotePath);

    std::function<void(qint64 maximum)> onBegin; // 0 when the server reports no size
    std::function<void(qint64 count)> onWork;
    std::function<void()> onEnd;
};

} // namespace platform::net
