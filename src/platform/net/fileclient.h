#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace platform::net {

// Where a file lives: an FTP server (plain or with TLS), an SFTP server or an HTTPS server.
struct FileServer
{
    enum class Protocol { Ftp, Https, Sftp };
    Protocol protocol = Protocol::Ftp;
    QString host;
    int port = 0; // 0: the protocol's own
    QString user;
    QString password; // never logged
    // FTP: demand TLS on the control and data connections (explicit FTPS). HTTPS
    // always uses TLS. With TLS the server's certificate and name are always checked.
    bool tls = false;
    QString caFile; // extra trusted certificates (PEM); empty: the system's
    // SFTP: the server is accepted only with the host key stored for it in this
    // known-hosts file; empty: KnownHosts::defaultFile() of the installation folder.
    QString knownHostsFile;
    bool passive = true;
    int timeoutSeconds = 60;
    QString proxyServer;
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
};

// An upload server named by an address setting as users type it: a scheme before the
// host ("sftp://", "ftp://", "ftps://", "ftpes://") and anything after the host ("/…")
// are taken off, so is a trailing blank. "ftps://" and "ftpes://" ask for TLS (explicit
// FTPS); the protocol and the port are the caller's, by its own rule, unless the address
// names its port ("host:port", "[v6]:port").
FileServer uploadServer(const QString &address, FileServer::Protocol protocol, int port,
                        const QString &user, const QString &password);
// True when an address setting holds "SFTP" in any case anywhere.
bool addressSelectsSftp(const QString &address);

// An SSH server's host key as the server shows it.
struct HostKey
{
    QString host;
    int port = 22;
    QByteArray type; // "ssh-ed25519", "ecdsa-sha2-nistp256", "ssh-rsa" …
    QByteArray blob; // the key in SSH wire form
    // "SHA256:" and the key's SHA-256 in Base64 without padding, as OpenSSH shows it.
    QString fingerprint() const;
};

// The known-hosts file (OpenSSH's format, plain host names): "host type key", or
// "[host]:port type key" for a port other than 22.
namespace KnownHosts {
// "known_hosts" in the installation folder.
QString defaultFile();
// Stores `key` as the one of its host and port, replacing what was stored for them.
// Raises platform::Error when the file cannot be written.
void store(const HostKey &key, const QString &file = QString());
// The key stored for a host and port, empty when none.
QByteArray storedBlob(const QString &host, int port, const QString &file = QString());
} // namespace KnownHosts

// How an upload stores its file.
struct UploadOptions
{
    // The folders to try, in order: the file goes into the first one that can be opened.
    // A folder with a leading "/" starts at the server's root, any other at the login
    // folder; "\" counts as "/". Empty list (or an empty folder): the login folder.
    QStringList folders;
    // False: an existing file of that name fails the upload (TransferError::Exists).
    bool replace = true;
};

// Fetches and stores files with libcurl. A call from the user-interface thread runs the transfer on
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

    // Stores `localFile` on an FTP or SFTP server under its own name: written as
    // ".<name>.part" beside it and renamed once all of it has arrived, so that a transfer
    // cut off never leaves a part of the file under its name. FTP runs passive; an SFTP
    // server is accepted only with its stored host key and logs in by password. A host
    // "host:port" goes to that port. Raises TransferError (transfer.h) with the reason,
    // never with a password; "Avbrutt" after abort().
    virtual void upload(const FileServer &server, const QString &localFile,
                        const UploadOptions &options = {});

    // The names in a remote folder that match `mask` ("*.jpg", or one exact name), in
    // the server's order; `folder` as for uploads. FTP and SFTP. Raises TransferError
    // when the folder cannot be listed.
    virtual QStringList list(const FileServer &server, const QString &folder,
                             const QString &mask = QStringLiteral("*"));

    // The size in bytes of a remote file as an FTP server reports it (SIZE), or an
    // HTTPS server's length of it; -1 when the server gives none. Raises platform::Error
    // when the file is not there or the server cannot be reached.
    virtual qint64 size(const FileServer &server, const QString &remotePath);

    // Asks the running download or upload (from another handler of the user-interface thread while
    // it waits, or from any thread) to stop; it then raises TransferError with "Avbrutt".
    // A download started later runs normally.
    void abort();
    bool aborted() const { return m_abort->load(); }
    // False: while a download runs the window takes clicks and keys (so that a "Lukk"
    // can abort it); the caller keeps its own buttons from starting a second one.
    bool holdInput = true;

    // The host key an SFTP server shows, fetched without logging in and without
    // checking it against the stored one. Raises TransferError when no key comes.
    virtual HostKey fetchHostKey(const FileServer &server);

    // The address of a remote path, without credentials.
    static QString url(const FileServer &server, const QString &remotePath);

    std::function<void(qint64 maximum)> onBegin; // 0 when the server reports no size
    std::function<void(qint64 count)> onWork;
    std::function<void()> onEnd;

private:
    std::shared_ptr<std::atomic<bool>> m_abort = std::make_shared<std::atomic<bool>>(false);
};

} // namespace platform::net
