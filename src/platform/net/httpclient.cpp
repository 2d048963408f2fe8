/*
 * Turns a request description into one libcurl transfer and hands back the answer, or raises an
 * Error in Norwegian. send() registers the secrets, checks the address and headers and copies what
 * libcurl needs before anything goes on the network; its run lambda then does the transfer, and
 * only afterwards is the outcome translated into a message or a response. The libcurl callbacks
 * fill a Transfer while run fills an Outcome, so failures cross from the worker thread as values
 * and not as exceptions. Each client owns a Shared with its cookies and one idle handle, while the
 * proxy source and the time-out cap are common to the whole process.
 */
#include "httpclient.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/secrets.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QStringDecoder>
#include <QThread>

#include <atomic>
#include <functional>
#include <curl/curl.h>
#include <mutex>
#include <utility>
#include <thread>

namespace platform::net {

namespace {

std::once_flag curlInit;
// Common to all clients and read by send() on whatever thread it runs, hence atomic. 0 means no
// cap.
std::atomic<qint64> timeoutCapMs{0};

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Gives the first header of that name. An absent header and one with an empty value both come back
// empty, so code that must tell them apart asks hasHeader().
QByteArray headerOf(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &[n, v] : headers)
        if (sameName(n, name))
            return v;
    return {};
}

bool hasHeader(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &h : headers)
        if (sameName(h.first, name))
            return true;
    return false;
}

// What the two libcurl callbacks collect. Both get a pointer to it as their user data, so it must
// outlive the transfer.
struct Transfer
{
    QByteArray body;
    HeaderList headers;
};

// libcurl delivers the body in pieces, so each call appends. Returning anything but the full byte
// count would make libcurl abort the transfer as a write error.
size_t writeBody(char *ptr, size_t size, size_t nmemb, void *user)
{
    static_cast<Transfer *>(user)->body.append(ptr, qsizetype(size * nmemb));
    return size * nmemb;
}

size_t writeHeader(char *ptr, size_t size, size_t nmemb, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    // Trimming takes off the line end. The blank line that closes a header block has no colon and
    // is dropped; "Content-Type: text/html" is stored as the pair "Content-Type" and "text/html".
    const QByteArray line = QByteArray(ptr, qsizetype(size * nmemb)).trimmed();
    // Each status line (a redirect, a 100, an authentication probe) starts a new answer:
    // only the final one's headers are kept.
    if (line.startsWith("HTTP/"))
        t->headers.clear();
    else if (const qsizetype colon = line.indexOf(':'); colon > 0)
        t->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return size * nmemb;
}

// The system's trusted CAs with the extra file appended, so a shop's own CA is trusted
// besides the public ones.
QByteArray caBundle(CURL *c, const QString &extraFile)
{
    // Empty means failure to the caller: an extra file that cannot be opened gives an empty result
    // even when the system's CAs were read, so the call stops and does not go on without the CA it
    // was told to use.
    QByteArray bundle;
    char *defaultFile = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CAINFO, &defaultFile) == CURLE_OK && defaultFile) {
        QFile system(QFile::decodeName(defaultFile));
        // The added line break keeps the last certificate of the system file apart from the first
        // of the extra file when the former ends without one.
        if (system.open(QIODevice::ReadOnly))
            bundle = system.readAll() + '\n';
    }
    QFile extra(extraFile);
    if (!extra.open(QIODevice::ReadOnly))
        return {};
    return bundle + extra.readAll();
}

// Picks the reason by phrases in libcurl's English error text, which differ with the TLS library.
// The first match wins, in the order name, expiry, issuer; a text with none of the phrases gets
// the general wording.
QString certificateReason(const QString &detail, const QString &host)
{
    if (detail.contains(QLatin1String("subject name"), Qt::CaseInsensitive) ||
        detail.contains(QLatin1String("host name"), Qt::CaseInsensitive))
        return QStringLiteral("sertifikatet gjelder ikke for %1").arg(host);
    if (detail.contains(QLatin1String("expired"), Qt::CaseInsensitive))
        return QStringLiteral("sertifikatet er utløpt");
    if (detail.contains(QLatin1String("issuer"), Qt::CaseInsensitive) ||
        detail.contains(QLatin1String("self-signed"), Qt::CaseInsensitive) ||
        detail.contains(QLatin1String("self signed"), Qt::CaseInsensitive))
        return QStringLiteral("utstederen av sertifikatet er ikke godkjent");
    return QStringLiteral("sikker forbindelse kunne ikke opprettes");
}

// Written by run and read by send() once the transfer is over. A proxyStatus of 0 means that no
// proxy answered a CONNECT, and a connectTime of 0 is read as no connection made.
struct Outcome
{
    CURLcode rc = CURLE_OK;
    long status = 0;
    long proxyStatus = 0;
    curl_off_t connectTime = 0;
    QString detail; // libcurl's error text: never an address
};

} // namespace

// What outlives a single call of a client: the cookie store, used when the settings keep cookies,
// and one idle easy handle. Calls on several threads may use it at once, so the store and the
// handle slot each have their own locking.
struct HttpClient::Shared
{
    CURLSH *share = nullptr;
    // One mutex for each kind of data libcurl can share, indexed by the curl_lock_data value it
    // passes to the callbacks.
    std::mutex locks[CURL_LOCK_DATA_LAST];

    Shared()
    {
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lockShare);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlockShare);
        // libcurl keeps this pointer for the lock callbacks, so a Shared must stay at its address;
        // the client holds it by unique_ptr.
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    ~Shared()
    {
        // The idle handle goes first: it may still be attached to the share, and libcurl refuses
        // to free a share that is in use. The mutexes are still alive here, as both clean-ups may
        // call the lock callbacks.
        if (idle)
            curl_easy_cleanup(idle);
        curl_share_cleanup(share);
    }

    // One finished handle is kept with its open connections, so that a client that calls
    // the same service again (a run of messages) need not connect and shake hands anew.
    std::mutex idleLock;
    CURL *idle = nullptr;
    // Empties the slot while taking from it, so that no two threads ever hold the same easy
    // handle, which libcurl forbids. A second call running at the same time finds the slot empty
    // and gets a new handle. Null when libcurl cannot make one.
    CURL *take()
    {
        {
            std::lock_guard<std::mutex> l(idleLock);
            if (CURL *c = std::exchange(idle, nullptr))
                return c;
        }
        return curl_easy_init();
    }
    // Keeps the handle when the slot is empty, otherwise closes it: of two calls that overlap, the
    // first to finish leaves its handle here and the second frees its own. The reset also drops
    // the pointers to the finished call's buffers, which are about to go out of scope.
    void giveBack(CURL *c)
    {
        // Every option goes back to its default; connections and caches stay.
        curl_easy_reset(c);
        std::lock_guard<std::mutex> l(idleLock);
        if (!idle)
            c = std::exchange(idle, c);
        if (c)
            curl_easy_cleanup(c);
    }

    // The access kind (shared or single) is ignored, so readers exclude each other too; a plain
    // mutex is enough for that.
    static void lockShare(CURL *, curl_lock_data data, curl_lock_access, void *user)
    {
        static_cast<Shared *>(user)->locks[data].lock();
    }
    static void unlockShare(CURL *, curl_lock_data data, void *user)
    {
        static_cast<Shared *>(user)->locks[data].unlock();
    }
};

// ---------------------------------------------------------------- request and response

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Removes all headers of that name in any case before adding, so "content-type" and
    // "Content-Type" never go out side by side. The new header goes to the end of the list.
    headers.removeIf([&](const auto &h) { return sameName(h.first, name); });
    headers.append({name, value});
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    return headerOf(headers, name);
}

void HttpRequest::setBody(const QByteArray &contentType, const QByteArray &data)
{
    setHeader("Content-Type", contentType);
    body = data;
}

namespace {
// A blank becomes "%20", not "+". The pair "a b" and "x&y" gives "a%20b=x%26y", so the "&" in the
// value cannot start another parameter.
QByteArray formEncoded(const QList<std::pair<QString, QString>> &pairs)
{
    QByteArray form;
    for (const auto &[name, value] : pairs) {
        if (!form.isEmpty())
            form += '&';
        form += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return form;
}
} // namespace

void HttpRequest::setFormBody(const QList<std::pair<QString, QString>> &pairs)
{
    setBody("application/x-www-form-urlencoded", formEncoded(pairs));
}

void HttpRequest::setQuery(const QList<std::pair<QString, QString>> &pairs)
{
    // An empty list leaves wireQuery empty, and send() then uses the query of url as it stands.
    wireQuery = formEncoded(pairs);
}

void HttpRequest::setJsonBody(const QByteArray &json)
{
    setBody("application/json; charset=utf-8", json);
}

// Decides together with personalData whether send() refuses plain http. A credential placed
// elsewhere, such as a token in the body, counts only when it is listed in secrets.
bool HttpRequest::carriesCredential() const
{
    return !user.isEmpty() || !password.isEmpty() || !secrets.isEmpty() ||
           hasHeader(headers, "Authorization") || !url.userInfo().isEmpty();
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    return headerOf(headers, name);
}

QByteArray HttpResponse::contentType() const
{
    const QByteArray v = header("Content-Type");
    return v.left(v.indexOf(';')).trimmed().toLower();
}

QString HttpResponse::text() const
{
    return text("UTF-8");
}

// Looks for the charset among the parameters of Content-Type: from text/html; Charset="ISO-8859-1"
// it takes ISO-8859-1 without the quotes. An empty or unknown name ends the search and leaves the
// choice to `otherwise`; if that is unknown too, the body is read as UTF-8.
QString HttpResponse::text(const char *otherwise) const
{
    const QByteArray type = header("Content-Type");
    for (QByteArray part : type.split(';')) {
        part = part.trimmed();
        if (!part.toLower().startsWith("charset="))
            continue;
        QByteArray name = part.mid(8).trimmed();
        if (name.startsWith('"') && name.endsWith('"') && name.size() >= 2)
            name = name.mid(1, name.size() - 2);
        if (name.isEmpty())
            break;
        if (sameName(name, "utf-8") || sameName(name, "utf8"))
            return QString::fromUtf8(body);
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(body);
        break;
    }
    if (sameName(otherwise, "utf-8"))
        return QString::fromUtf8(body);
    QStringDecoder decoder(otherwise);
    return decoder.isValid() ? decoder.decode(body) : QString::fromUtf8(body);
}

// Adds only the host and never the path or query, since these can hold secrets and the text ends
// up in messages.
QString serviceAndHost(const HttpRequest &request)
{
    const QString service =
        request.service.isEmpty() ? QStringLiteral("Tjenesten") : request.service;
    return request.url.host().isEmpty()
               ? service
               : QStringLiteral("%1 (%2)").arg(service, request.url.host());
}

// ---------------------------------------------------------------- the client

HttpClient::HttpClient() : HttpClient(HttpClientSettings{}) {}

HttpClient::HttpClient(const HttpClientSettings &settings)
    : m_settings(settings), m_shared(std::make_unique<Shared>())
{
    // libcurl's global set-up belongs to the process, so the first client does it for all, also
    // when several are made at once on different threads.
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Defined here because Shared is an incomplete type in the header, where unique_ptr could not
// delete it.
HttpClient::~HttpClient() = default;

// Takes effect for calls that read it afterwards; a transfer already started keeps its limits.
void HttpClient::setTimeoutCap(std::chrono::milliseconds cap)
{
    timeoutCapMs = cap.count();
}

// The login statuses are tested before the ranges they fall in. 403 is thus a refused login, 404 a
// refused request and 503 a server error, while a 302 that was not followed returns without an
// error.
void HttpClient::checkStatus(const HttpRequest &request, const HttpResponse &response)
{
    const int s = response.status;
    if (s < 400)
        return;
    const QString who = serviceAndHost(request);
    if (s == 401 || s == 403)
        throw Error(QStringLiteral("%1 avviste innloggingen (HTTP %2). Kontroller brukernavn og "
                                   "passord.")
                        .arg(who)
                        .arg(s));
    if (s == 407)
        throw Error(QStringLiteral("Proxyen avviste innloggingen mot %1 (HTTP 407).").arg(who));
    if (s >= 500)
        throw Error(QStringLiteral("%1 svarte med en feil på tjeneren (HTTP %2).").arg(who).arg(s));
    throw Error(QStringLiteral("%1 avviste forespørselen (HTTP %2).").arg(who).arg(s));
}

namespace {
// Guards both the source and its last answer, which any thread may read through shopProxy().
std::mutex g_proxyMutex;
std::function<HttpClientSettings()> g_proxySource;
HttpClientSettings g_proxyLast;
} // namespace

void HttpClient::setProxySource(std::function<HttpClientSettings()> source)
{
    std::lock_guard<std::mutex> lock(g_proxyMutex);
    g_proxySource = std::move(source);
    // Forgets what the former source gave. Until the user-interface thread has asked the new one,
    // calls from other threads get default settings.
    g_proxyLast = HttpClientSettings();
}

HttpClientSettings HttpClient::shopProxy()
{
    // The source reads the shop's settings on the user-interface thread; a call from
    // another thread takes what it gave last.
    std::function<HttpClientSettings()> source;
    {
        std::lock_guard<std::mutex> lock(g_proxyMutex);
        if (!g_proxySource || !QCoreApplication::instance() ||
            QThread::currentThread() != QCoreApplication::instance()->thread())
            return g_proxyLast;
        source = g_proxySource;
    }
    // Called without the lock: the mutex is not recursive, so a source that itself led back to
    // shopProxy() or setProxySource() would otherwise lock up.
    HttpClientSettings p = source();
    std::lock_guard<std::mutex> lock(g_proxyMutex);
    g_proxyLast = p;
    return p;
}

HttpResponse HttpClient::send(const HttpRequest &request)
{
    // The shop's proxy for every call whose settings name none of their own.
    HttpClientSettings proxied = m_settings;
    // Port 0 marks settings without a proxy. The shop's proxy goes into the local copy, so it is
    // asked for anew at the next call and m_settings stays as the caller set it.
    if (proxied.proxyPort == 0)
        proxied.applyProxy(shopProxy());
    // Every secret of the call is known to the error log before anything can fail.
    const QString userPassword = request.user + QLatin1Char(':') + request.password;
    // The log may meet a secret in any of three spellings: "a+b&c" is registered as it is, as
    // "a%2Bb%26c" and as "a+b%26c".
    for (const QString &s : request.secrets + QStringList{request.password}) {
        registerSecret(s);
        registerSecret(QString::fromLatin1(QUrl::toPercentEncoding(s)));
        // As QUrl writes it in a query, which leaves the sub-delimiters as they are.
        registerSecret(QString::fromLatin1(QUrl::toPercentEncoding(s, "!$'()*+,;:@/?")));
    }
    // Basic authentication sends user and password as one Base64 text: "ola" with "x" goes out as
    // "b2xhOng=", in which the password alone would not be found.
    if (!request.password.isEmpty())
        registerSecret(QString::fromLatin1(userPassword.toUtf8().toBase64()));
    registerSecret(proxied.proxyPassword);
    for (const auto &[name, value] : request.headers)
        if (sameName(name, "Authorization") || sameName(name, "Proxy-Authorization")) {
            // Registered whole and without its scheme word: for "Bearer abc" also "abc" alone, in
            // case the token turns up by itself.
            registerSecret(QString::fromUtf8(value));
            const qsizetype blank = value.indexOf(' ');
            if (blank > 0)
                registerSecret(QString::fromUtf8(value.mid(blank + 1)));
        }

    const QString who = serviceAndHost(request);
    const QUrl &url = request.url;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw Error(
            QStringLiteral("Adressen til %1 er ikke en gyldig adresse.")
                .arg(request.service.isEmpty() ? QStringLiteral("tjenesten") : request.service));
    // Refused before a connection is opened, since the data would already have travelled
    // unencrypted by the time a server could redirect to https.
    if (scheme == QLatin1String("http") && (request.carriesCredential() || request.personalData))
        throw Error(QStringLiteral("Tjenesten %1 krever en sikker (https) adresse.")
                        .arg(request.service.isEmpty() ? url.host() : request.service));

    // A line break in a header would let a value (a token, a name typed by a user) add
    // headers or requests of its own.
    for (const auto &[name, value] : request.headers)
        if (name.isEmpty() || name.contains(':') || name.contains('\r') ||
            name.contains('\n') || value.contains('\r') || value.contains('\n'))
            throw Error(QStringLiteral("Kallet til %1 har et ugyldig felt i hodet.").arg(who));

    // The request's own file goes before the registry's. With neither, libcurl's default trust is
    // left as it is.
    QByteArray caFile = QFile::encodeName(request.caFile);
    if (caFile.isEmpty())
        caFile = QFile::encodeName(Registry().stringOr(QString::fromLatin1(CaFileKey),
                                                       QString::fromLatin1(CaFileName), QString()));

    // Only printable characters that end nothing: a blank, "#" or a line break would
    // cut the address or start another request.
    for (const char ch : request.wireQuery)
        if (uchar(ch) <= 32 || uchar(ch) >= 127 || ch == '#')
            throw Error(QStringLiteral("Adressen til %1 er ikke en gyldig adresse.")
                            .arg(request.service.isEmpty() ? QStringLiteral("tjenesten")
                                                           : request.service));

    // Everything the worker reads, copied as bytes beforehand.
    const QByteArray address =
        request.wireQuery.isEmpty()
            ? url.toEncoded()
            : url.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment) + '?' + request.wireQuery;
    // Upper case, because the choice of libcurl options below compares with "HEAD", "POST" and
    // "GET" exactly.
    const QByteArray method = request.method.toUpper();
    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    const QByteArray proxy = proxied.proxyServer.toUtf8();
    const QByteArray proxyUser = proxied.proxyUserName.toUtf8();
    const QByteArray proxyPassword = proxied.proxyPassword.toUtf8();
    // A copy, so that the caller's request stays unchanged. The client's settings only fill in
    // what the request lacks; a header it sets itself wins, even with an empty value.
    HeaderList headers = request.headers;
    if (!hasHeader(headers, "Accept") && !m_settings.accept.isEmpty())
        headers.append({"Accept", m_settings.accept.toUtf8()});
    if (!hasHeader(headers, "User-Agent") && !m_settings.userAgent.isEmpty())
        headers.append({"User-Agent", m_settings.userAgent.toUtf8()});
    if (!request.body.isEmpty() && !hasHeader(headers, "Content-Type") &&
        !m_settings.contentType.isEmpty())
        headers.append({"Content-Type", m_settings.contentType.toUtf8()});
    // A service's own Accept-Encoding is sent as given, and libcurl decodes what it lists.
    QByteArray ownEncoding;
    QList<QByteArray> headerLines;
    for (const auto &[name, value] : headers) {
        if (sameName(name, "Accept-Encoding") && !value.isEmpty()) {
            ownEncoding = value;
            continue;
        }
        // In libcurl's header list "Name;" sends a header without a value, while "Name:" would
        // suppress the header instead.
        headerLines << (value.isEmpty() ? name + ';' : name + ": " + value);
    }
    // libcurl would otherwise wait for a "100 Continue" before sending a larger body.
    if (!hasHeader(headers, "Expect"))
        headerLines << "Expect:";

    qint64 connectMs = request.connectTimeout.count();
    qint64 totalMs = request.timeout.count();
    // Only ever shortens: a cap of 2000 turns limits of 30000 and 120000 into 2000 each. The
    // messages below use the shortened values.
    if (const qint64 cap = timeoutCapMs; cap > 0) {
        connectMs = qMin(connectMs, cap);
        totalMs = qMin(totalMs, cap);
    }

    Transfer t;
    Outcome out;
    bool badCaFile = false;
    const bool followRedirects = m_settings.followRedirects;
    const bool keepCookies = m_settings.keepCookies;
    CURLSH *share = m_shared->share;
    Shared *shared = m_shared.get();
    // Captures by reference, which holds because send() does not leave this frame before run has
    // ended. It may run on a std::thread, where an escaping exception would end the program, so it
    // reports through out and badCaFile.
    auto run = [&] {
        CURL *c = shared->take();
        if (!c) {
            out.rc = CURLE_FAILED_INIT;
            return;
        }
        char errorBuffer[CURL_ERROR_SIZE] = {0};
        curl_slist *list = nullptr;
        for (const QByteArray &line : std::as_const(headerLines))
            list = curl_slist_append(list, line.constData());
        // Declared outside the block below because CURL_BLOB_NOCOPY makes libcurl read these bytes
        // in place; they must live until the transfer is done.
        QByteArray bundle;
        if (!caFile.isEmpty()) {
            bundle = caBundle(c, QFile::decodeName(caFile));
            if (bundle.isEmpty()) {
                badCaFile = true;
                curl_slist_free_all(list);
                curl_easy_cleanup(c);
                return;
            }
            curl_blob blob{bundle.data(), size_t(bundle.size()), CURL_BLOB_NOCOPY};
            curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
        }
        curl_easy_setopt(c, CURLOPT_URL, address.constData());
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
        // Without this libcurl may use signals for time-outs, which does not work in a program
        // with several threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, writeHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectMs));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(totalMs));
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect to plain http fails with CURLE_UNSUPPORTED_PROTOCOL, which the switch below
        // turns into its own message.
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        // An Accept-Encoding given with an empty value fits neither branch: it goes out as an
        // empty header and libcurl leaves the body undecoded.
        if (!ownEncoding.isEmpty())
            curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, ownEncoding.constData());
        else if (!hasHeader(headers, "Accept-Encoding"))
            curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
        if (list)
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
        if (keepCookies) {
            // Calls of this client that overlap use different handles; the share lets them see the
            // same cookies.
            curl_easy_setopt(c, CURLOPT_SHARE, share);
            curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
        }
        // HEAD needs its own option: as a mere custom method name libcurl would wait for a body
        // that never comes.
        if (method == "HEAD") {
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        } else if (!request.body.isEmpty() || method == "POST") {
            // The explicit size lets a body contain zero bytes and makes an empty POST send a
            // length of 0. libcurl does not copy the body, so request.body must stay untouched
            // during the transfer.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
            // POSTFIELDS alone means POST. For a PUT with a body only the method name is replaced;
            // the body is sent in the same way.
            if (method != "POST")
                curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
        } else if (method != "GET") {
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
        }
        if (!user.isEmpty() || !password.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
            // CURLAUTH_BASIC sends the credentials at once. With CURLAUTH_ANY libcurl first asks
            // without them and then picks a method the server offers, which costs an extra round
            // trip.
            curl_easy_setopt(c, CURLOPT_HTTPAUTH,
                             request.preemptiveAuthentication ? CURLAUTH_BASIC : CURLAUTH_ANY);
        }
        if (!proxy.isEmpty() && proxied.proxyPort > 0) {
            curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPORT, long(proxied.proxyPort));
            if (!proxyUser.isEmpty()) {
                curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
                curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
                curl_easy_setopt(c, CURLOPT_PROXYAUTH,
                                 proxied.proxyBasicAuthentication ? CURLAUTH_BASIC
                                                                     : CURLAUTH_ANY);
            }
        } else {
            // Keeps libcurl from taking a proxy out of environment variables such as https_proxy:
            // the settings alone decide.
            curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
        }
        out.rc = curl_easy_perform(c);
        // Results are read before giveBack(), after which another thread may already be using the
        // handle.
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
        curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &out.proxyStatus);
        curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &out.connectTime);
        out.detail = QString::fromUtf8(errorBuffer).trimmed();
        curl_slist_free_all(list);
        shared->giveBack(c);
    };

    const bool uiThread = QCoreApplication::instance() &&
                          QThread::currentThread() == QCoreApplication::instance()->thread();
    if (uiThread) {
        // Windows stay painted and timers run; clicks and keys wait until the call is done.
        QEventLoop loop;
        std::thread worker([&] {
            run();
            // Queued, so that the quit waits in the loop's event queue even if the transfer ends
            // before exec() has started; a direct call at that moment would be lost and the loop
            // would never end.
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // Also waits when the loop was ended by something else, such as the application quitting,
        // because run still uses the locals of this function.
        worker.join();
    } else {
        run();
    }

    if (badCaFile)
        throw Error(
            QStringLiteral("Sertifikatfilen %1 kan ikke leses.").arg(QFile::decodeName(caFile)));
    const QString host = url.host();
    // Tested before the switch, because a proxy that refuses the tunnel shows up there as a
    // general connection error and the service would get the blame. For plain http there is no
    // tunnel; the 407 is then an ordinary status, left to checkStatus().
    if (out.rc != CURLE_OK && out.proxyStatus == 407)
        throw Error(QStringLiteral("Proxyen avviste innloggingen mot %1 (HTTP 407).").arg(who));
    if (out.rc != CURLE_OK && out.proxyStatus >= 300)
        throw Error(QStringLiteral("Proxyen slapp ikke gjennom forbindelsen til %1 (HTTP %2).")
                        .arg(who)
                        .arg(out.proxyStatus));
    switch (out.rc) {
    case CURLE_OK:
        break;
    case CURLE_OPERATION_TIMEDOUT:
        // Tells a server that was never reached from one that is slow to answer, and names the
        // limit that belongs to each. Seconds are rounded up: 1500 ms is shown as 2, and 200 ms as
        // 1 and not 0.
        if (out.connectTime == 0)
            throw Error(QStringLiteral("Fikk ikke kontakt med %1: tidsavbrudd etter %2 sekunder.")
                            .arg(who)
                            .arg((connectMs + 999) / 1000));
        throw Error(QStringLiteral("%1 svarte ikke innen %2 sekunder (tidsavbrudd).")
                        .arg(who)
                        .arg((totalMs + 999) / 1000));
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_PROXY:
        throw Error(QStringLiteral("Fikk ikke kontakt med %1.").arg(who));
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        throw Error(QStringLiteral("Forbindelsen til %1 ble brutt før svaret kom.").arg(who));
    case CURLE_SSL_CONNECT_ERROR:
        // A handshake that failed for another reason than the certificate (no common
        // protocol version, say).
        if (!out.detail.contains(QLatin1String("certificate"), Qt::CaseInsensitive))
            throw Error(QStringLiteral("Fikk ikke en sikker forbindelse med %1. (%2)")
                            .arg(who, out.detail));
        [[fallthrough]];
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        throw Error(QStringLiteral("Sertifikatet til %1 er ikke godkjent: %2. (%3)")
                        .arg(who, certificateReason(out.detail, host), out.detail));
    case CURLE_UNSUPPORTED_PROTOCOL:
        // The address itself was checked above: only a redirect can lead here.
        throw Error(QStringLiteral("%1 videresendte til en adresse som ikke er sikker (https); "
                                   "den følges ikke.")
                        .arg(who));
    case CURLE_TOO_MANY_REDIRECTS:
        throw Error(QStringLiteral("%1 videresendte for mange ganger.").arg(who));
    default:
        // libcurl's general text, which names no address.
        throw Error(QStringLiteral("Kallet til %1 mislyktes: %2")
                        .arg(who, QString::fromUtf8(curl_easy_strerror(out.rc))));
    }

    // Reached only when the transfer itself succeeded; an error status such as 404 still counts as
    // that, and its body is kept for callers that turned raiseOnErrorStatus off.
    HttpResponse response;
    response.status = int(out.status);
    response.headers = std::move(t.headers);
    response.body = std::move(t.body);
    if (request.raiseOnErrorStatus)
        checkStatus(request, response);
    return response;
}

} // namespace platform::net
