#include "foundation/Filserver.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/net/httpclient.h"
#include "platform/protect.h"
#include "platform/registry.h"

namespace Filserver {

namespace {

// The shop's own file-server settings, when the settings row names an address.
bool FraInnstillingsraden(platform::net::FileServer &s)
{
    TMaindatamodule *m = Maindatamodule;
    if (!m || !m->dbMain || !m->dbMain->isOpen())
        return false;
    try {
        const QString host = Innstill().IN_FILSERVER_ADR().text().trimmed();
        if (host.isEmpty())
            return false;
        s.host = host;
        s.protocol = Innstill().IN_FILSERVER_PROTOKOLL().intOr(0) == 1
                         ? platform::net::FileServer::Protocol::Https
                         : platform::net::FileServer::Protocol::Ftp;
        s.port = Innstill().IN_FILSERVER_PORT().intOr(0);
        s.user = Innstill().IN_FILSERVER_BRUKER().text().trimmed();
        if (s.user.isEmpty())
            s.user = QStringLiteral("anonymous");
        s.password = Innstill().IN_FILSERVER_PASSORD();
        s.tls = Innstill().IN_FILSERVER_TLS().boolOr(false);
        s.caFile = Innstill().IN_FILSERVER_CAFIL().text().trimmed();
        return true;
    } catch (const std::exception &) {
        return false; // a database not yet upgraded: the workstation's settings
    }
}

// The proxy of the outside connections as the settings row names it, read for each
// connection (the password opened only here, never logged). None without an open row.
platform::HttpClientSettings Proxy()
{
    platform::HttpClientSettings p;
    TMaindatamodule *m = Maindatamodule;
    if (!m || !m->dbMain || !m->dbMain->isOpen())
        return p;
    try {
        p.proxyServer = Innstill().IN_PROXY_SERVER().text();
        p.proxyUserName = Innstill().IN_PROXY_USERNAME().text();
        p.proxyPassword = Innstill().IN_PROXY_PASSWORD();
        p.proxyPort = Innstill().IN_PROXY_PORT().value().toInt();
        p.proxyBasicAuthentication = Innstill().IN_PROXY_AUTHENT().value().toInt() != 0;
    } catch (const std::exception &) {
        return {}; // a database not yet upgraded: no proxy
    }
    return p;
}

} // namespace

platform::net::FileServer FraInnstillinger()
{
    platform::net::FileServer s;
    if (!FraInnstillingsraden(s)) {
        // An installation set up in the registry keeps working as before.
        platform::Registry r;
        const QString key = QStringLiteral("FileServer");
        s.protocol = r.stringOr(key, QStringLiteral("Protocol"), QStringLiteral("ftp"))
                                 .compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                         ? platform::net::FileServer::Protocol::Https
                         : platform::net::FileServer::Protocol::Ftp;
        // A shop may use a mirror: the host is a setting.
        s.host = r.stringOr(key, QStringLiteral("Host"), QStringLiteral("ftp.trevask.no"));
        s.port = r.integerOr(key, QStringLiteral("Port"), 0);
        s.user = r.stringOr(key, QStringLiteral("User"), QStringLiteral("anonymous"));
        s.password = platform::protect::unprotectSecret(
            QStringLiteral("FileServer"), r.stringOr(key, QStringLiteral("Password"), QString()));
        s.tls = r.boolOr(key, QStringLiteral("Tls"), false);
        s.caFile = r.stringOr(key, QStringLiteral("CaFile"), QString());
    }
    s.passive = true;
    const platform::HttpClientSettings proxy = Proxy();
    s.proxyServer = proxy.proxyServer;
    s.proxyPort = proxy.proxyPort;
    s.proxyUser = proxy.proxyUserName;
    s.proxyPassword = proxy.proxyPassword;
    return s;
}

platform::HttpClientSettings MedProxy(platform::HttpClientSettings base)
{
    base.applyProxy(Proxy());
    return base;
}

namespace {
// Every web and SOAP call of the program goes through the shop's proxy.
[[maybe_unused]] const bool proxyRegistered = [] {
    platform::net::HttpClient::setProxySource([] { return Proxy(); });
    return true;
}();
} // namespace

} // namespace Filserver
