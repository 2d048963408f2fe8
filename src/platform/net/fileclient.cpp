/*
 * Moves files to and from FTP, HTTPS and SFTP servers with libcurl. Each public call checks the
 * server, hands a lambda with the libcurl work to detail::runTransfer, and turns the result code
 * into an exception once that returns. Downloads and size queries use a fresh handle per call and
 * throw mostly plain Errors; uploads, listings and key fetches go through Session, which keeps one
 * connection and sorts failures by cause. Progress and abort pass through atomics shared with
 * libcurl's callbacks. SFTP servers are accepted only with a key already in the known-hosts file,
 * which KnownHosts reads and writes.
 */
#include "fileclient.h"

#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/net/transfer.h"
#include "platform/secrets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <curl/curl.h>
#include <optional>

namespace platform::net {

namespace {

// State shared between the libcurl callbacks of a download and the code that reports on it; what
// both sides touch is atomic. The file and the abort flag belong to others and must outlive the
// transfer.
struct Transfer
{
    QSaveFile *file = nullptr;
    const std::atomic<bool> *abort = nullptr;
    std::atomic<qint64> total{0};
    std::atomic<qint64> now{0};
    std::atomic<bool> writeFailed{false};
};

// Returning fewer bytes than were offered makes libcurl stop with CURLE_WRITE_ERROR. The flag lets
// download name the local file as the cause instead of the server.
size_t writeData(char *ptr, size_t size, size_t nmemb, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qint64 n = qint64(size * nmemb);
    if (t->file->write(ptr, n) != n) {
        t->writeFailed = true;
        return 0;
    }
    return size_t(n);
}

int progress(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    t->total = qint64(dltotal);
    t->now = qint64(dlnow);
    // Non-zero ends the transfer with CURLE_ABORTED_BY_CALLBACK.
    return t->abort && t->abort->load() ? 1 : 0;
}

QString curlText(CURLcode rc, const char *detail)
{
    // The case a user can act on is told in Norwegian; the rest as libcurl words it.
    if (rc == CURLE_REMOTE_FILE_NOT_FOUND)
        return QStringLiteral("filen finnes ikke på serveren");
    // The buffer is zeroed before the transfer, so an empty text means that libcurl left no detail
    // and its general wording for the code is used.
    const QString d = QString::fromUtf8(detail).trimmed();
    return d.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : d;
}

// The texts a transfer hands to libcurl, alive for as long as the handle.
struct Strings
{
    // The certificate file is a path and takes the encoding of the file system; the other texts go
    // out as UTF-8.
    explicit Strings(const FileServer &server)
        : user(server.user.toUtf8()), password(server.password.toUtf8()),
          caFile(QFile::encodeName(server.caFile)), proxy(server.proxyServer.toUtf8()),
          proxyUser(server.proxyUser.toUtf8()), proxyPassword(server.proxyPassword.toUtf8())
    {}
    QByteArray user, password, caFile, proxy, proxyUser, proxyPassword;
};

// The account and the proxy, the same for every transfer of a file server.
void setLoginAndProxy(CURL *c, int proxyPort, const QByteArray &user, const QByteArray &password,
                      const QByteArray &proxy, const QByteArray &proxyUser,
                      const QByteArray &proxyPassword)
{
    // Without a user name nothing is set, and libcurl logs in to FTP as anonymous.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    // A proxy counts only with both a name and a port.
    if (!proxy.isEmpty() && proxyPort > 0) {
        curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(c, CURLOPT_PROXYPORT, long(proxyPort));
        // Through a tunnel, so that FTP stays FTP (and its TLS) behind an HTTP proxy.
        curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L);
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    } else {
        // Without this libcurl would take a proxy from environment variables such as https_proxy.
        curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    }
}

// The options every download and size query of FileClient shares.
void setCommon(CURL *c, const FileServer &server, const Strings &strings,
               const QByteArray &address, char *errorBuffer)
{
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which do not work well with threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(server.timeoutSeconds));
    // Gives up when less than one byte a second has arrived for the whole timeout. There is no
    // limit on the total time, so a large file on a slow line can still finish.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(server.timeoutSeconds));
    // Only the protocols asked for: a redirect never leads anywhere else.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR,
                     server.protocol == FileServer::Protocol::Https ? "https" : "ftp,ftps");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Both tests are needed: the first checks the certificate's chain, the second that it was
    // issued for this host.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!strings.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, strings.caFile.constData());
    if (server.protocol == FileServer::Protocol::Https) {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        // Makes a status of 400 or more an error; otherwise the server's error page would be
        // stored as the file.
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    } else {
        // Encryption on the ordinary FTP port, for control and data alike. A server that does not
        // offer it fails the transfer instead of getting the password in the clear.
        if (server.tls)
            curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        // Active mode: the server connects back, and "-" lets libcurl choose the local address.
        if (!server.passive)
            curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
    }
    setLoginAndProxy(c, server.proxyPort, strings.user, strings.password, strings.proxy,
                     strings.proxyUser, strings.proxyPassword);
}

// What a download and a size query check first. The error log learns the passwords
// before anything can fail.
void beginFetch(const FileServer &server)
{
    detail::initCurl();
    registerSecret(server.password);
    registerSecret(server.proxyPassword);
    if (server.host.trimmed().isEmpty())
        throw Error(QStringLiteral("Ingen filserver er angitt."));
    if (server.protocol == FileServer::Protocol::Sftp)
        throw Error(QStringLiteral("Filer hentes ikke med SFTP, bare med FTP eller HTTPS."));
}

} // namespace

FileClient::~FileClient() = default;

QString FileClient::url(const FileServer &server, const QString &remotePath)
{
    QUrl u;
    u.setScheme(server.protocol == FileServer::Protocol::Https  ? QStringLiteral("https")
                : server.protocol == FileServer::Protocol::Sftp ? QStringLiteral("sftp")
                                                                : QStringLiteral("ftp"));
    u.setHost(server.host);
    if (server.port > 0)
        u.setPort(server.port);
    u.setPath(remotePath.startsWith(QLatin1Char('/')) ? remotePath : QLatin1Char('/') + remotePath);
    return u.toString(QUrl::FullyEncoded);
}

// Fetches into a temporary file that takes the name of localFile only at the final commit, so a
// failed or aborted download leaves an earlier file as it was. onBegin, onWork and onEnd are
// called in that order, before an error of the transfer is thrown.
void FileClient::download(const FileServer &server, const QString &remotePath,
                          const QString &localFile)
{
    beginFetch(server);

    QDir().mkpath(QFileInfo(localFile).absolutePath());
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(
            QStringLiteral("Kan ikke skrive filen %1.").arg(QDir::toNativeSeparators(localFile)));

    Transfer t;
    t.file = &file;
    // Cleared at the start, so an abort asked for before this point has no effect on this
    // download.
    m_abort->store(false);
    t.abort = m_abort.get();
    const QByteArray address = url(server, remotePath).toUtf8();
    const Strings strings(server);

    CURLcode rc = CURLE_OK;
    long responseCode = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    // Leaves its outcome in rc, responseCode and t, which the code after runTransfer reads. The
    // handle lives only inside the lambda.
    auto run = [&] {
        CURL *c = curl_easy_init();
        if (!c) {
            rc = CURLE_FAILED_INIT;
            return;
        }
        setCommon(c, server, strings, address, errorBuffer);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeData);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        // libcurl calls the progress function only with this switched off; without it abort would
        // have no effect.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        rc = curl_easy_perform(c);
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &responseCode);
        curl_easy_cleanup(c);
    };

    if (onBegin)
        onBegin(0);
    // No count is negative, so the first look reports even 0 bytes; after that only changes are
    // passed on.
    qint64 reported = -1;
    // A second click cannot start a second transfer meanwhile.
    detail::runTransfer(
        run,
        [&] {
            const qint64 now = t.now;
            if (now != reported && onWork) {
                reported = now;
                onWork(now);
            }
        },
        holdInput);
    // The last bytes may have come after the final poll, so the end count is reported once more.
    if (onWork)
        onWork(t.now);
    // Called ahead of the error tests, so that a caller's progress display ends when the transfer
    // failed too.
    if (onEnd)
        onEnd();

    // Comes first because libcurl's own code for this case would read as a failure of the
    // transfer. The unfinished file is discarded when the QSaveFile goes out of scope.
    if (t.writeFailed)
        throw Error(
            QStringLiteral("Kan ikke skrive filen %1.").arg(QDir::toNativeSeparators(localFile)));
    if (rc == CURLE_ABORTED_BY_CALLBACK) {
        file.cancelWriting();
        throw TransferError(TransferError::Kind::Transfer, QStringLiteral("Avbrutt"));
    }
    if (rc != CURLE_OK) {
        file.cancelWriting();
        // libcurl's text may quote what it was given, so the passwords are passed along to be
        // taken out before the text reaches a message.
        QString reason = detail::withoutSecrets(curlText(rc, errorBuffer),
                                                {server.password, server.proxyPassword});
        // The bare status, such as "HTTP 404", replaces libcurl's sentence.
        if (rc == CURLE_HTTP_RETURNED_ERROR && responseCode)
            reason = QStringLiteral("HTTP %1").arg(responseCode);
        if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE)
            reason = QStringLiteral("sertifikatet til %1 kunne ikke bekreftes (%2)")
                         .arg(server.host, reason);
        throw Error(QStringLiteral("Kunne ikke hente %1: %2").arg(remotePath, reason));
    }
    // The step that puts the new file under its own name; it can still fail, for instance on a
    // full disk.
    if (!file.commit())
        throw Error(
            QStringLiteral("Kan ikke skrive filen %1.").arg(QDir::toNativeSeparators(localFile)));
}

void FileClient::abort()
{
    // Sets a flag that download and upload look at in their callbacks, so the transfer ends at the
    // next callback and not at once. size, list and fetchHostKey do not read it.
    m_abort->store(true);
}

// Asks for the size without fetching the file. The answer is -1 when the server gives no length;
// errors are thrown as in download.
qint64 FileClient::size(const FileServer &server, const QString &remotePath)
{
    beginFetch(server);
    const QByteArray address = url(server, remotePath).toUtf8();
    const Strings strings(server);
    CURLcode rc = CURLE_OK;
    long responseCode = 0;
    // The value libcurl itself uses for an unknown length.
    curl_off_t length = -1;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    detail::runTransfer(
        [&] {
            CURL *c = curl_easy_init();
            if (!c) {
                rc = CURLE_FAILED_INIT;
                return;
            }
            setCommon(c, server, strings, address, errorBuffer);
            // FTP: SIZE and no transfer; HTTPS: HEAD.
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
            rc = curl_easy_perform(c);
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &responseCode);
            curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            curl_easy_cleanup(c);
        },
        {}, holdInput);
    if (rc != CURLE_OK) {
        QString reason = detail::withoutSecrets(curlText(rc, errorBuffer),
                                                {server.password, server.proxyPassword});
        if (rc == CURLE_HTTP_RETURNED_ERROR && responseCode)
            reason = QStringLiteral("HTTP %1").arg(responseCode);
        if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE)
            reason = QStringLiteral("sertifikatet til %1 kunne ikke bekreftes (%2)")
                         .arg(server.host, reason);
        throw Error(QStringLiteral("Kunne ikke hente %1: %2").arg(remotePath, reason));
    }
    return length < 0 ? -1 : qint64(length);
}

} // namespace platform::net

// ---- uploads (FTP and SFTP) and SSH host keys

namespace platform::net {

namespace {

using Kind = TransferError::Kind;

// The upload's counterpart of Transfer: the local file being read, the bytes sent, and the flags
// that tell why reading stopped.
struct Source
{
    QFile *file = nullptr;
    std::atomic<qint64> sent{0};
    std::atomic<bool> readFailed{false};
    const std::atomic<bool> *abort = nullptr;
};

size_t readData(char *buffer, size_t size, size_t count, void *user)
{
    auto *s = static_cast<Source *>(user);
    // Tested here as well as in uploadProgress, so an abort also takes effect when the next block
    // is asked for.
    if (s->abort && s->abort->load())
        return CURL_READFUNC_ABORT;
    const qint64 n = s->file->read(buffer, qint64(size * count));
    // A failed read and an abort both end as CURLE_ABORTED_BY_CALLBACK; readFailed lets upload
    // tell them apart. A result of 0 is the normal end of the file.
    if (n < 0) {
        s->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    return size_t(n);
}

int uploadProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto *s = static_cast<Source *>(user);
    s->sent = qint64(ulnow);
    return s->abort && s->abort->load() ? 1 : 0;
}

// Swallows what a server sends during an upload or a check; without a write function libcurl would
// print it to standard output. The full count must be returned, or the transfer would fail.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// What the SSH host-key check saw.
struct KeyCheck
{
    // When set, the key is noted and then refused, which ends the connection before any login.
    bool fetchOnly = false;
    int match = -1; // curl_khmatch; -1: no key was checked
    QByteArray blob;
};

// Called by libcurl once it has compared the server's key with the known-hosts file. Only a key
// that matches an entry is accepted; an unknown one is refused like a changed one, and KeyCheck
// keeps which it was for Session::error.
int checkKey(CURL *, const curl_khkey *, const curl_khkey *found, enum curl_khmatch match,
             void *user)
{
    auto *k = static_cast<KeyCheck *>(user);
    k->match = int(match);
    // libcurl hands over raw bytes with their length, or a base64 text with length 0.
    if (found && found->key)
        k->blob = found->len ? QByteArray(found->key, qsizetype(found->len))
                             : QByteArray::fromBase64(QByteArray(found->key));
    if (k->fetchOnly)
        return CURLKHSTAT_REJECT;
    return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

// The key type named at the start of an SSH key blob.
QByteArray blobType(const QByteArray &blob)
{
    if (blob.size() < 4)
        return {};
    // The blob opens with a four-byte length, highest byte first, and then the name: 00 00 00 0B
    // is 11, the length of "ssh-ed25519".
    const quint32 n = (quint32(uchar(blob[0])) << 24) | (quint32(uchar(blob[1])) << 16) |
                      (quint32(uchar(blob[2])) << 8) | quint32(uchar(blob[3]));
    // The length comes from the server or a stored file, so it is held against the bytes really
    // there before it is used.
    if (n == 0 || n > 64 || qsizetype(n) > blob.size() - 4)
        return {};
    return blob.mid(4, qsizetype(n));
}

QString hostSpec(const QString &host, int port)
{
    // The known_hosts form: the plain host for port 22, otherwise "[host]:2222". store and
    // storedBlob both use it, so what one writes the other finds.
    return port == 22 || port <= 0 ? host : QStringLiteral("[%1]:%2").arg(host).arg(port);
}

int sshPort(const FileServer &s)
{
    return s.port > 0 ? s.port : 22;
}

// The server as messages name it.
QString label(const FileServer &s)
{
    return s.port > 0 ? QStringLiteral("%1:%2").arg(s.host).arg(s.port) : s.host;
}

QString folderOf(QString folder)
{
    // Folders may be typed with Windows separators; the functions that build URLs and SFTP paths
    // split at "/".
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder.trimmed();
}

// "host:port" (and "[v6]:port") as typed: the port goes to the server's port.
FileServer withTypedPort(FileServer s)
{
    const QString h = s.host.trimmed();
    // Two forms of host, in brackets or without a colon, each followed by a port. "host:2121"
    // gives the host "host" and port 2121. An IPv6 address without brackets has more colons, does
    // not match, and stays whole.
    static const QRegularExpression typed(
        QStringLiteral("^(?:\\[([^\\]]+)\\]|([^:\\[\\]]+)):([0-9]{1,5})$"));
    const QRegularExpressionMatch m = typed.match(h);
    if (m.hasMatch()) {
        const int port = m.captured(3).toInt();
        // Five digits can exceed the range of ports; "host:70000" is left as typed.
        if (port > 0 && port <= 65535) {
            s.host = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            s.port = port;
        }
    } else if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']'))) {
        s.host = h.mid(1, h.size() - 2);
    }
    return s;
}

// A name in a quoted SFTP command: double quotes with the quote and the backslash
// escaped.
QByteArray sftpQuoted(const QString &path)
{
    QByteArray out = "\"";
    for (char c : path.toUtf8()) {
        // Example: the name a"b goes out as "a\"b" with the outer quotes, so the quote inside does
        // not end the name.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// The path of `fileName` in `folder` as SFTP commands name it: a relative one starts at
// the login folder.
QString sftpPath(const QString &folder, const QString &fileName)
{
    const QString f = folderOf(folder);
    // Splitting drops the leading slash, so it is put back here. "/in//a" with "x.txt" gives
    // "/in/a/x.txt", and an empty folder gives just "x.txt".
    QString p = f.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString &part : f.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        p += part + QLatin1Char('/');
    return p + fileName;
}

// The URL of `fileName` (empty: the folder itself) in `folder`, every segment encoded.
QByteArray remoteUrl(const FileServer &s, const QString &folder, const QString &fileName)
{
    const bool sftp = s.protocol == FileServer::Protocol::Sftp;
    QByteArray u = sftp ? "sftp://" : "ftp://";
    // An IPv6 address needs brackets in a URL, or its colons would be read as the start of a port.
    u += s.host.contains(QLatin1Char(':')) ? "[" + s.host.toUtf8() + "]" : s.host.toUtf8();
    if (s.port > 0)
        u += ':' + QByteArray::number(s.port);
    const QString f = folderOf(folder);
    const bool absolute = f.startsWith(QLatin1Char('/'));
    u += '/';
    if (absolute && !sftp)
        u += "%2F"; // FTP: a path from the root, not from the login folder
    else if (!absolute && sftp)
        u += "~/"; // SFTP: the login folder
    for (const QString &part : f.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        u += QUrl::toPercentEncoding(part) + '/';
    // An empty name leaves the URL ending in "/", which makes libcurl list the folder; list
    // depends on this.
    u += QUrl::toPercentEncoding(fileName);
    return u;
}

QString curlReason(CURLcode rc, const char *detail, const QStringList &secrets)
{
    // The parameter named detail does not hide the namespace: before "::" the compiler looks only
    // for namespaces and types.
    const QString d = QString::fromUtf8(detail).trimmed();
    return detail::withoutSecrets(d.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : d,
                                  secrets);
}

// One libcurl handle for the performs of one upload or key fetch, so that they share
// one connection and one login.
class Session
{
public:
    // Server and key check are held by reference and must outlive the session. The texts are
    // converted once and kept, so that each perform can set them again after a reset.
    Session(const FileServer &server, KeyCheck &keys) : m_server(server), m_keys(keys)
    {
        m_user = server.user.toUtf8();
        m_password = server.password.toUtf8();
        m_caFile = QFile::encodeName(server.caFile);
        m_proxy = server.proxyServer.toUtf8();
        m_proxyUser = server.proxyUser.toUtf8();
        m_proxyPassword = server.proxyPassword.toUtf8();
        m_knownHosts = QFile::encodeName(server.knownHostsFile.isEmpty() ? KnownHosts::defaultFile()
                                                                         : server.knownHostsFile);
    }
    ~Session()
    {
        if (m_curl)
            curl_easy_cleanup(m_curl);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // For fetchHostKey, which must not be led by the keys already stored. Has to be called before
    // the first perform.
    void overrideKnownHosts(const QByteArray &file) { m_knownHosts = file; }

    // Runs on the worker. The options of every perform; the caller adds its own.
    CURLcode perform(const QByteArray &url, const std::function<void(CURL *)> &more)
    {
        // The handle is made at the first perform and lives until the destructor. A reset clears
        // the options but keeps open connections, so the next perform needs no new login.
        if (!m_curl) {
            m_curl = curl_easy_init();
            if (!m_curl)
                return CURLE_FAILED_INIT;
        } else {
            // A fresh set of options on the same connection.
            curl_easy_reset(m_curl);
        }
        CURL *c = m_curl;
        // Cleared each time, so that the text of an earlier failure is not reported for a later
        // one.
        m_error[0] = 0;
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_error);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(m_server.timeoutSeconds));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(m_server.timeoutSeconds));
        // A default that a caller can replace, since its own options are set afterwards; list does
        // so to collect the names.
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
        if (m_server.protocol == FileServer::Protocol::Sftp) {
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "sftp");
            // A password, also where the server asks for it keyboard-interactively.
            curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES,
                             long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
            // Never without the known-hosts check: libcurl accepts any key otherwise.
            curl_easy_setopt(c, CURLOPT_SSH_KNOWNHOSTS, m_knownHosts.constData());
            curl_easy_setopt(c, CURLOPT_SSH_KEYFUNCTION, checkKey);
            curl_easy_setopt(c, CURLOPT_SSH_KEYDATA, &m_keys);
        } else {
            // FTP with TLS also goes through the "ftp" scheme, because the connection starts plain
            // and is then upgraded.
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!m_caFile.isEmpty())
                curl_easy_setopt(c, CURLOPT_CAINFO, m_caFile.constData());
            if (m_server.tls)
                curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            if (!m_server.passive)
                curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
            curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
            // libcurl changes to the target folder with a single command. The rename commands of
            // upload rely on being in that folder, as they use bare file names, and a folder that
            // cannot be entered shows up as CURLE_REMOTE_ACCESS_DENIED.
            curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        }
        setLoginAndProxy(c, m_server.proxyPort, m_user, m_password, m_proxy, m_proxyUser,
                         m_proxyPassword);
        // Runs last so that the caller's options win over the ones above.
        if (more)
            more(c);
        return curl_easy_perform(c);
    }

    const char *errorText() const { return m_error; }

    QStringList secrets() const { return {m_server.password, m_server.proxyPassword}; }

    // The error of a failed perform, told apart by its cause.
    TransferError error(CURLcode rc, const QString &failedTo) const
    {
        const QString where = label(m_server);
        const QString reason = curlReason(rc, m_error, secrets());
        // Host-key failures are sorted out before the result code is looked at, because the switch
        // below would word them as something else. A match of -1 means that no key was seen, so
        // the connection failed earlier or for another reason.
        if (m_server.protocol == FileServer::Protocol::Sftp && m_keys.match >= 0 &&
            m_keys.match != CURLKHMATCH_OK) {
            if (m_keys.match == CURLKHMATCH_MISMATCH)
                return TransferError(
                    Kind::HostKeyChanged,
                    QStringLiteral("SFTP-serveren %1 ble ikke godtatt. Serverens nøkkel er en "
                                   "annen enn den som er godkjent for den, så det kan være en "
                                   "annen maskin som svarer.")
                        .arg(where));
            return TransferError(Kind::HostKeyMissing,
                                 QStringLiteral("SFTP-serveren %1 ble ikke godtatt. Serverens "
                                                "nøkkel er ikke godkjent på denne maskinen ennå; "
                                                "en administrator kan godkjenne den under "
                                                "innstillinger.")
                                     .arg(where));
        }
        // libcurl offers the server only the type of the stored key; a server without a
        // key of that type fails the key exchange (libssh2's -5) before any check.
        if (m_server.protocol == FileServer::Protocol::Sftp && m_keys.match < 0 &&
            rc == CURLE_FAILED_INIT && reason.contains(QLatin1String(": -5,")) &&
            !KnownHosts::storedBlob(m_server.host, sshPort(m_server),
                                    QFile::decodeName(m_knownHosts))
                 .isEmpty())
            return TransferError(Kind::HostKeyChanged,
                                 QStringLiteral("SFTP-serveren %1 ble ikke godtatt. Serveren "
                                                "viser ikke nøkkelen som er godkjent for den, så "
                                                "det kan være en annen maskin som svarer.")
                                     .arg(where));
        switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return TransferError(Kind::Connect,
                                 QStringLiteral("Kunne ikke koble til %1: %2").arg(where, reason));
        case CURLE_OPERATION_TIMEDOUT:
            return TransferError(Kind::Timeout,
                                 QStringLiteral("Tidsavbrudd mot %1: %2").arg(where, reason));
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return TransferError(
                Kind::Certificate,
                QStringLiteral("Sertifikatet til %1 kunne ikke bekreftes: %2").arg(where, reason));
        // Arises when TLS is demanded and the server does not offer it; no login has been sent in
        // the clear at that point.
        case CURLE_USE_SSL_FAILED:
            return TransferError(
                Kind::TlsUnavailable,
                QStringLiteral("%1 tilbyr ikke kryptert forbindelse (TLS): %2").arg(where, reason));
        case CURLE_LOGIN_DENIED:
            return TransferError(Kind::Login,
                                 QStringLiteral("Innloggingen på %1 ble avvist. Sjekk brukernavn "
                                                "og passord.")
                                     .arg(where));
        default:
            // failedTo is a Norwegian verb phrase such as "laste opp x.txt", put into the sentence
            // after "Kunne ikke".
            return TransferError(
                Kind::Transfer,
                QStringLiteral("Kunne ikke %1 på %2: %3").arg(failedTo, where, reason));
        }
    }

private:
    const FileServer &m_server;
    KeyCheck &m_keys;
    CURL *m_curl = nullptr;
    char m_error[CURL_ERROR_SIZE] = {0};
    QByteArray m_user, m_password, m_caFile, m_proxy, m_proxyUser, m_proxyPassword, m_knownHosts;
};

// The common entry test for upload, list and fetchHostKey. The second argument lets a caller give
// its own wording for refusing HTTPS.
void checkServer(const FileServer &server, const QString &httpsRefused = QStringLiteral(
                                               "Opplasting går bare med FTP eller SFTP."))
{
    // The error log learns the passwords before anything can fail.
    registerSecret(server.password);
    registerSecret(server.proxyPassword);
    if (server.host.trimmed().isEmpty())
        throw TransferError(Kind::Connect, QStringLiteral("Ingen filserver er angitt."));
    // remoteUrl puts the host into the URL without encoding it, so its form is tested before a URL
    // is built.
    if (!detail::plainHost(server.host))
        throw TransferError(Kind::Connect,
                            QStringLiteral("Ugyldig serveradresse: \"%1\".").arg(server.host));
    if (server.protocol == FileServer::Protocol::Https)
        throw TransferError(Kind::Transfer, httpsRefused);
}

} // namespace

QString HostKey::fingerprint() const
{
    // Same form as OpenSSH shows, base64 without the closing "=", so that the two can be compared
    // by eye.
    return QStringLiteral("SHA256:") +
           QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::OmitTrailingEquals));
}

FileServer uploadServer(const QString &address, FileServer::Protocol protocol, int port,
                        const QString &user, const QString &password)
{
    FileServer s;
    s.protocol = protocol;
    s.port = port;
    s.user = user;
    s.password = password;
    QString a = address.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch m = scheme.match(a);
    if (m.hasMatch()) {
        const QString name = m.captured(1).toLower();
        // Only an address with a scheme decides on TLS; without one the default of FileServer
        // stays.
        s.tls = protocol == FileServer::Protocol::Ftp &&
                (name == QLatin1String("ftps") || name == QLatin1String("ftpes"));
        a = a.mid(m.capturedLength());
    }
    // A path in the address is dropped; the folders for an upload come with its options.
    const qsizetype slash = a.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        a.truncate(slash);
    s.host = a.trimmed();
    return withTypedPort(s);
}

bool addressSelectsSftp(const QString &address)
{
    // Looks at the whole text, so a host name that contains "sftp" counts as well as the scheme.
    return address.contains(QLatin1String("SFTP"), Qt::CaseInsensitive);
}

QString KnownHosts::defaultFile()
{
    return installationPath(QStringLiteral("known_hosts"));
}

// Gives the decoded key of the first line for this host and port, or an empty array when the file
// cannot be read or has no such line. An empty file name means the default file.
QByteArray KnownHosts::storedBlob(const QString &host, int port, const QString &file)
{
    QFile f(file.isEmpty() ? defaultFile() : file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray entry = hostSpec(host, port).toUtf8();
    while (!f.atEnd()) {
        const QList<QByteArray> parts = f.readLine().simplified().split(' ');
        // The fields are name, type and key. The name must be equal to the letter, so lines with
        // several names or hashed names are not found.
        if (parts.size() >= 3 && parts[0] == entry)
            return QByteArray::fromBase64(parts[2]);
    }
    return {};
}

// Records the key as the one accepted for its host and port, replacing earlier entries of that
// name whatever their type. Throws when the key cannot be stored.
void KnownHosts::store(const HostKey &key, const QString &file)
{
    const QString name = file.isEmpty() ? defaultFile() : file;
    const QByteArray entry = hostSpec(key.host, key.port).toUtf8();
    QByteArray kept;
    QFile old(name);
    if (old.open(QIODevice::ReadOnly)) {
        while (!old.atEnd()) {
            const QByteArray line = old.readLine();
            // Other hosts' lines are copied as they are. A last line without a line end gets one,
            // or the new entry would be joined to it.
            if (line.simplified().split(' ').value(0) != entry)
                kept += line.endsWith('\n') ? line : line + '\n';
        }
        // Closed before the new file takes its place, since Windows does not replace a file that
        // is open.
        old.close();
    }
    const QByteArray type = key.type.isEmpty() ? blobType(key.blob) : key.type;
    QSaveFile out(name);
    // The tests run from left to right, so with no recognisable type or no host nothing is opened
    // or written.
    if (type.isEmpty() || key.host.isEmpty() ||
        !(out.open(QIODevice::WriteOnly) &&
          out.write(kept + entry + ' ' + type + ' ' + key.blob.toBase64() + '\n') >= 0 &&
          out.commit()))
        throw Error(
            QStringLiteral("Kan ikke lagre nøkkelen i %1.").arg(QDir::toNativeSeparators(name)));
}

// Puts the file into the first of the given folders that can be used. The folders are
// alternatives, not copies: a success ends the loop, a missing folder moves on to the next, and
// other failures end the upload. onEnd is called before a failure is thrown.
void FileClient::upload(const FileServer &typed, const QString &localFile,
                        const UploadOptions &options)
{
    detail::initCurl();
    const FileServer server = withTypedPort(typed);
    checkServer(server);
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        throw TransferError(
            Kind::LocalFile,
            QStringLiteral("Kan ikke lese filen %1.").arg(QDir::toNativeSeparators(localFile)));
    const QString fileName = QFileInfo(localFile).fileName();
    QStringList folders = options.folders;
    // An empty name stands for the login folder.
    if (folders.isEmpty())
        folders << QString();
    const bool sftp = server.protocol == FileServer::Protocol::Sftp;
    // The file is written under a temporary name beside its own and renamed once it has
    // all arrived, so that a transfer cut off leaves nothing under the name a receiver
    // picks up.
    const QString partName = QLatin1Char('.') + fileName + QStringLiteral(".part");

    Source source;
    source.file = &file;
    m_abort->store(false);
    source.abort = m_abort.get();
    KeyCheck keys;
    Session session(server, keys);
    // Filled inside the work and thrown only after runTransfer has returned and onEnd has been
    // called.
    std::optional<TransferError> failure;
    const qint64 size = file.size();
    auto work = [&] {
        for (int i = 0; i < folders.size(); ++i) {
            const bool last = i == folders.size() - 1;
            const QByteArray url = remoteUrl(server, folders[i], fileName);
            // Asks for the file itself without fetching it. "Not found" is the answer hoped for,
            // and the upload goes ahead.
            if (!options.replace) {
                // Is a file of that name there? (A missing folder answers as for FTP.)
                const CURLcode rc =
                    session.perform(url, [](CURL *c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); });
                if (rc == CURLE_OK) {
                    failure = TransferError(Kind::Exists,
                                            QStringLiteral("Filen %1 finnes allerede på %2 og blir "
                                                           "ikke erstattet.")
                                                .arg(fileName, label(server)));
                    return;
                }
                // On FTP this means that the folder cannot be entered. For the last folder the
                // code goes on instead, so that the upload itself reports the missing folder.
                if (rc == CURLE_REMOTE_ACCESS_DENIED && !sftp && !last)
                    continue;
                // An SFTP server answers "not found" for a missing folder and a missing file
                // alike; the upload that follows tells them apart.
                if (rc != CURLE_REMOTE_FILE_NOT_FOUND && rc != CURLE_REMOTE_ACCESS_DENIED) {
                    failure = session.error(rc, QStringLiteral("laste opp %1").arg(fileName));
                    return;
                }
            }
            // An attempt in an earlier folder may have read part of the file.
            file.seek(0);
            QList<QByteArray> rename;
            if (sftp) {
                // For "x.txt" in "in" the commands are: *rm "in/x.txt" and then rename
                // "in/.x.txt.part" "in/x.txt". The old file goes first because a rename onto an
                // existing name may be refused; the star tells libcurl to carry on when there was
                // nothing to delete.
                const QByteArray to = sftpQuoted(sftpPath(folders[i], fileName));
                if (options.replace)
                    rename << "*rm " + to;
                rename << "rename " + sftpQuoted(sftpPath(folders[i], partName)) + ' ' + to;
            } else {
                // The same steps in FTP's words, with bare names, as the session already stands in
                // the folder.
                if (options.replace)
                    rename << "*DELE " + fileName.toUtf8();
                rename << "RNFR " + partName.toUtf8() << "RNTO " + fileName.toUtf8();
            }
            // libcurl does not copy this list, so it is freed only after the perform.
            curl_slist *after = nullptr;
            for (const QByteArray &command : rename)
                after = curl_slist_append(after, command.constData());
            const QByteArray partUrl = remoteUrl(server, folders[i], partName);
            // The commands in CURLOPT_POSTQUOTE run only after a transfer without error, so a
            // broken upload is not renamed and does not delete the old file.
            const CURLcode rc = session.perform(partUrl, [&](CURL *c) {
                curl_easy_setopt(c, CURLOPT_POSTQUOTE, after);
                curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
                curl_easy_setopt(c, CURLOPT_READFUNCTION, readData);
                curl_easy_setopt(c, CURLOPT_READDATA, &source);
                curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
                curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
                curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, uploadProgress);
                curl_easy_setopt(c, CURLOPT_XFERINFODATA, &source);
            });
            curl_slist_free_all(after);
            if (rc == CURLE_OK)
                return;
            // The flag is tested along with the code, because a failed read of the local file
            // gives the same code.
            if (rc == CURLE_ABORTED_BY_CALLBACK && source.abort->load()) {
                failure = TransferError(Kind::Transfer, QStringLiteral("Avbrutt"));
                return;
            }
            // A folder that cannot be opened: the next one is tried.
            const bool noFolder =
                sftp ? rc == CURLE_REMOTE_FILE_NOT_FOUND : rc == CURLE_REMOTE_ACCESS_DENIED;
            if (noFolder && !last)
                continue;
            // Tested before the general case, which would blame the server for a local read error.
            if (source.readFailed)
                failure =
                    TransferError(Kind::LocalFile, QStringLiteral("Kan ikke lese filen %1.")
                                                       .arg(QDir::toNativeSeparators(localFile)));
            else if (noFolder)
                failure = TransferError(Kind::Folder, QStringLiteral("Fant ikke mappen %1 på %2.")
                                                          .arg(folderOf(folders[i]).isEmpty()
                                                                   ? QStringLiteral("/")
                                                                   : folderOf(folders[i]),
                                                               label(server)));
            else
                failure = session.error(rc, QStringLiteral("laste opp %1").arg(fileName));
            return;
        }
    };
    if (onBegin)
        onBegin(size);
    qint64 reported = -1;
    detail::runTransfer(
        work,
        [&] {
            const qint64 now = source.sent;
            // Called repeatedly while the work runs; only a changed count is passed on.
            if (now != reported && onWork) {
                reported = now;
                onWork(now);
            }
        },
        true);
    if (onWork)
        onWork(source.sent);
    if (onEnd)
        onEnd();
    if (failure)
        throw *failure;
}

namespace {

// Keeps the listing in memory; it comes in pieces that may end in the middle of a name, so it is
// split only when complete.
size_t collect(char *ptr, size_t size, size_t nmemb, void *user)
{
    static_cast<QByteArray *>(user)->append(ptr, qsizetype(size * nmemb));
    return size * nmemb;
}

} // namespace

// Returns the names in the folder that fit the wildcard mask, in the order the server gave them.
// The names may include subfolders, as a plain name list does not tell them apart.
QStringList FileClient::list(const FileServer &typed, const QString &folder, const QString &mask)
{
    detail::initCurl();
    const FileServer server = withTypedPort(typed);
    checkServer(server, QStringLiteral("Mapper kan bare listes med FTP eller SFTP."));
    KeyCheck keys;
    Session session(server, keys);
    QByteArray listing;
    CURLcode rc = CURLE_OK;
    // The folder's URL ends with "/": libcurl lists it; names only (NLST), so that no
    // server's own long format has to be read.
    const QByteArray url = remoteUrl(server, folder, QString());
    detail::runTransfer(
        [&] {
            rc = session.perform(url, [&](CURL *c) {
                curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
                curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
                curl_easy_setopt(c, CURLOPT_WRITEDATA, &listing);
            });
        },
        {}, true);
    if (rc != CURLE_OK)
        throw session.error(rc, QStringLiteral("liste mappen %1").arg(folderOf(folder)));
    // The mask is matched here, the same on every server; a name is never a path.
    const QRegularExpression match = QRegularExpression::fromWildcard(mask, Qt::CaseSensitive);
    QStringList names;
    for (QByteArray line : listing.split('\n')) {
        // Removes the carriage return that FTP servers put at the end of each line.
        line = line.trimmed();
        QString name = QString::fromUtf8(line);
        // Some servers answer NLST with the folder in front of each name.
        name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        // The pattern covers the whole name and minds case: "*.txt" takes "a.txt" but neither
        // "a.txt.bak" nor "A.TXT".
        if (match.match(name).hasMatch())
            names << name;
    }
    return names;
}

// Shows the key a server presents so that someone can approve it; storing it is left to
// KnownHosts::store. The perform is meant to fail, since checkKey refuses the key, so success is
// judged by the blob and not by the result code.
HostKey FileClient::fetchHostKey(const FileServer &typed)
{
    detail::initCurl();
    const FileServer server = withTypedPort(typed);
    checkServer(server);
    if (server.protocol != FileServer::Protocol::Sftp)
        throw TransferError(Kind::Transfer,
                            QStringLiteral("%1 er ingen SFTP-server.").arg(label(server)));
    // No login: the check is refused as soon as the key is seen. An empty known-hosts
    // file, so that the server shows the key it prefers, not one of a type stored.
    FileServer anonymous = server;
    anonymous.user.clear();
    anonymous.password.clear();
    // Must live until the transfer is over. The file named in it is not created, so libcurl finds
    // no stored key.
    QTemporaryDir none;
    KeyCheck keys;
    keys.fetchOnly = true;
    Session session(anonymous, keys);
    session.overrideKnownHosts(QFile::encodeName(none.filePath(QStringLiteral("none"))));
    CURLcode rc = CURLE_OK;
    const QByteArray url = remoteUrl(anonymous, QString(), QString());
    detail::runTransfer([&] { rc = session.perform(url, {}); }, {}, true);
    if (keys.blob.isEmpty()) {
        // Without a key the failure has another cause; resetting the match keeps Session::error
        // from calling it an unapproved key. A result of CURLE_OK is replaced, as it would give no
        // reason.
        keys.match = -1;
        throw session.error(rc == CURLE_OK ? CURLE_SSH : rc, QStringLiteral("hente nøkkelen"));
    }
    HostKey key;
    // Host and port are those without the typed suffix, with 22 filled in for no port, so that a
    // later upload to the same server looks up the same entry.
    key.host = server.host;
    key.port = sshPort(server);
    key.blob = keys.blob;
    key.type = blobType(keys.blob);
    return key;
}

} // namespace platform::net
