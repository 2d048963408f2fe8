/*
 * Turns an article number, a wholesaler and a quantity into an escaped query string, sends it to
 * one page of a configured server and hands back the body as text. encode works on single values,
 * articleQuery joins them with unescaped separators, and get passes the result on untouched, so
 * escaping must be finished before get is called. The address is read from Installasjon() on every
 * request.
 */
#include "AutoDataGateway.h"

#include "foundation/Installasjon.h"
#include "platform/net/httpclient.h"

#include <QUrl>

namespace AutoDataGateway {

QByteArray encode(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char ch : value.toLatin1()) {
        const uchar b = uchar(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '.' || b == '_' || b == '~') {
            out += ch;
        } else {
            // å is the byte E5 in Latin-1, so it goes out as "%E5".
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

QByteArray articleQuery(const QString &vaId, const QString &ident, const QString &wholesaler,
                        const QByteArray &quantity, const QByteArray &rows, qsizetype articleMax)
{
    QByteArray prefix;
    for (const QChar c : vaId.left(3)) {
        if (c.unicode() <= 32)
            prefix += "%20";
        else
            prefix += encode(QString(c));
    }
    // The character at index 3 goes into neither part: "ABC-12 3" gives the prefix "ABC" and the
    // article "12%203".
    const QString article = vaId.mid(4, articleMax).trimmed();
    return "vare01=" + prefix + '|' + encode(article) + '|' + encode(ident) + '|' +
           encode(wholesaler) + '|' + quantity + "&rader=" + rows + "&merknad=";
}

QByteArray stockQuery(const QString &vaId, const QString &adGrossist, const QString &adIdent)
{
    return articleQuery(vaId, adIdent, adGrossist, "1.00", "1", 99);
}

QString pageUrl()
{
    QString server = Installasjon().sAutoDataUrl.trimmed();
    if (server.isEmpty())
        server = QString::fromLatin1(DefaultServer);
    if (!server.endsWith(QLatin1Char('/')))
        server += QLatin1Char('/');
    return server + QString::fromLatin1(Page);
}

QString get(const QByteArray &query, const platform::HttpClientSettings &proxyFrom,
            std::chrono::milliseconds connectTimeout, std::chrono::milliseconds timeout)
{
    platform::HttpClientSettings s;
    // The client starts from default settings; proxyFrom contributes just what applyProxy takes
    // from it.
    s.applyProxy(proxyFrom);
    platform::net::HttpClient client(s);
    platform::net::HttpRequest req;
    req.service = QStringLiteral("AutoData");
    req.url = QUrl(pageUrl());
    // The gateway splits its value at "|", which QUrl would escape.
    req.wireQuery = query;
    if (connectTimeout.count() > 0)
        req.connectTimeout = connectTimeout;
    if (timeout.count() > 0)
        req.timeout = timeout;
    return client.send(req).text();
}

} // namespace AutoDataGateway
