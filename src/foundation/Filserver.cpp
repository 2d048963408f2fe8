#include "foundation/Filserver.h"

#include "foundation/AppContext.h"
#include "foundation/Maindatamodule.h"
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
        const QString host = m->Innstilling(QStringLiteral("IN_FILSERVER_ADR")).text().trimmed();
        if (host.isEmpty())
            return false;
        s.host = host;
        s.protocol = m->Innstilling(QStringLiteral("IN_FILSERVER_PROTOKOLL")).intOr(0) == 1
                         ? platform::net::FileServer::Protocol::Https
                         : platform::net::FileServer::Protocol::Ftp;
        s.port = m->Innstilling(QStringLiteral("IN_FILSERVER_PORT")).intOr(0);
        s.user = m->Innstilling(QStringLiteral("IN_FILSERVER_BRUKER")).text().trimmed();
        if (s.user.isEmpty())
            s.user = QStringLiteral("anonymous");
        s.password = m->GetCredential(QStringLiteral("IN_FILSERVER_PASSORD"));
        s.tls = m->Innstilling(QStringLiteral("IN_FILSERVER_TLS")).boolOr(false);
        s.caFile = m->Innstilling(QStringLiteral("IN_FILSERVER_CAFIL")).text().trimmed();
        return true;
    } catch (const std::exception &) {
        return false; // a database not yet upgraded: the workstation's settings
    }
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
