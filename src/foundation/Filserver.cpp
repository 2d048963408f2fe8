#include "foundation/Filserver.h"

#include "foundation/AppContext.h"
#include "platform/protect.h"
#include "platform/registry.h"

namespace Filserver {

platform::net::FileServer FraInnstillinger()
{
    platform::Registry r;
    const QString key = QStringLiteral("FileServer");
    platform::net::FileServer s;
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
    s.passive = true;
    if (AppContext) {
        s.proxyServer = AppContext->ProxyServer;
        s.proxyPort = AppContext->ProxyPort;
        s.proxyUser = AppContext->ProxyUser;
        s.proxyPassword = AppContext->ProxyPassword;
    }
    return s;
}

platform::HttpClientSettings MedProxy(platform::HttpClientSettings base)
{
    if (!AppContext)
        return base;
    platform::HttpClientSettings proxy;
    proxy.proxyServer = AppContext->ProxyServer;
    proxy.proxyPort = AppContext->ProxyPort;
    proxy.proxyUserName = AppContext->ProxyUser;
    proxy.proxyPassword = AppContext->ProxyPassword;
    proxy.proxyBasicAuthentication = AppContext->ProxyAuth;
    base.applyProxy(proxy);
    return base;
}

} // namespace Filserver
