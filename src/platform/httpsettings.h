#pragma once

#include <QString>

namespace platform {

// The settings of an HTTP client, kept apart from the transfer itself so that a
// worker can build its own client from a copy.
struct HttpClientSettings
{
    bool followRedirects = true;
    bool keepCookies = true;
    QString contentType;
    QString accept;
    QString userAgent;
    bool encodeParameters = true;

    QString proxyServer;
    int proxyPort = 0;
    QString proxyUserName;
    QString proxyPassword;
    bool proxyBasicAuthentication = false;

    // Takes the proxy from another set of settings when that one names a port;
    // otherwise keeps its own.
    void applyProxy(const HttpClientSettings &from)
    {
        if (from.proxyPort == 0)
            return;
        proxyServer = from.proxyServer;
        proxyPort = from.proxyPort;
        proxyUserName = from.proxyUserName;
        proxyPassword = from.proxyPassword;
        proxyBasicAuthentication = from.proxyBasicAuthentication;
    }
};

} // namespace platform
