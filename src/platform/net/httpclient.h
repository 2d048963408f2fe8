#pragma once

#include "platform/httpsettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace platform::net {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One call of a web service.
struct HttpRequest
{
    QString service; // the service's name, as every message names it ("Bilvision")
    QByteArray method = "GET";
    QUrl url; // the query included; never shown, never logged
    // When set, the query exactly as it goes on the wire, in place of url's: for peers
    // that read characters QUrl would escape (a "|" as separator). Already escaped by the
    // caller; printable ASCII without blanks or "#".
    QByteArray wireQuery;
    HeaderList headers;
    QByteArray body;

    // Basic authentication. Pre-emptive: sent with the first request, for services that
    // never ask; otherwise only once the server asks for it.
    QString user;
    QString password;
    bool preemptiveAuthentication = true;

    // Secrets carried elsewhere than in user and password: a token in a header or the
    // body, a password in the query. They are masked in the error log, and they make the
    // call need https.
    QStringList secrets;
    // The call carries a person's data (name, birth number, phone, address): https only.
    bool personalData = false;

    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds timeout{120000}; // the whole call, redirects included

    QString caFile; // extra trusted CA certificates (PEM); empty: the registry's value

    // Statuses of 400 and above raise platform::Error; false hands them back for
    // services that read their error bodies (HttpClient::checkStatus raises later).
    bool raiseOnErrorStatus = true;

    void setHeader(const QByteArray &name, const QByteArray &value); // replaces
    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when unset
    void setBody(const QByteArray &contentType, const QByteArray &data);
    // application/x-www-form-urlencoded, each name and value percent-encoded as UTF-8.
    void setFormBody(const QList<std::pair<QString, QString>> &pairs);
    // The address's query (in place of url's), each name and value percent-encoded as
    // UTF-8 as in a form body, so that no value adds or cuts a parameter.
    void setQuery(const QList<std::pair<QString, QString>> &pairs);
    // application/json; the text comes from platform::net::jsonBody (json.h).
    void setJsonBody(const QByteArray &json);

    bool carriesCredential() const;
    QString host() const { return url.host(); }
};

struct HttpResponse
{
    int status = 0;
    HeaderList headers; // of the final answer, after redirects
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive; the first
    QByteArray contentType() const;                  // without parameters, lower case
    // The body as text: in the charset the answer names, UTF-8 when it names none.
    QString text() const;
    // The same with `otherwise` (a charset name) when the answer names none.
    QString text(const char *otherwise) const;
};

// The one HTTP(S) client of the system, on libcurl. A call from the user-interface
// thread runs its transfer on a worker and waits in an event loop that keeps the windows
// painted but holds back user input, so that a second click cannot start a second call
// meanwhile; a call from any other thread transfers on that thread.
//
// TLS 1.2 or newer; the certificate and the host name are always verified. A call that
// carries a credential or a person's data is refused over plain http, and a redirect is
// followed only to https. Failures raise platform::Error in Norwegian naming the service
// and the host, never the address's path or query, a header or a password.
class HttpClient
{
public:
    HttpClient();
    explicit HttpClient(const HttpClientSettings &settings);
    virtual ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    const HttpClientSettings &settings() const { return m_settings; }
    void setSettings(const HttpClientSettings &settings) { m_settings = settings; }

    virtual HttpResponse send(const HttpRequest &request);

    // Raises the error of a status of 400 and above: 401 and 403 as a refused login,
    // 500 and above as a server error; returns for anything below 400.
    static void checkStatus(const HttpRequest &request, const HttpResponse &response);

    // The registry value of the extra trusted CA file of every web service.
    static constexpr const char *CaFileKey = "WebServices";
    static constexpr const char *CaFileName = "CaFile";

    // The shop's proxy, taken by every call whose settings name no proxy of their own.
    // The program sets the source once; it is asked on the user-interface thread.
    static void setProxySource(std::function<HttpClientSettings()> source);
    static HttpClientSettings shopProxy();

    // Caps every call's time-outs (tests that must see a time-out quickly); 0: no cap.
    static void setTimeoutCap(std::chrono::milliseconds cap);

private:
    struct Shared;
    HttpClientSettings m_settings;
    std::unique_ptr<Shared> m_shared; // the cookies kept between calls
};

// "Bilvision (ws.example.se)": how a message names the service.
QString serviceAndHost(const HttpRequest &request);

} // namespace platform::net
