#pragma once

#include "platform/httpsettings.h"
#include "foundation/Installasjon.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// The AutoData gateway of the wholesalers: one page, "molvex/molvex3.php", asked with a
// GET whose query names the article and the quantity, answering a short text of items
// separated by "|". The server's address is the registry value read at start-up
// (Installasjon().sAutoDataUrl). Owned by the foundation's supplier checks; the stock
// check of the purchasing windows asks it with a query of its own.
namespace AutoDataGateway {

// The registry's key and value of the server's address, and its default.
inline constexpr const char *RegistryKey = "FileServer";
inline constexpr const char *RegistryValue = "AutoDataUrl";
inline constexpr const char *DefaultServer = "https://www.trevask.no/";
inline constexpr const char *Page = "molvex/molvex3.php";

// A value of the query: its bytes as Latin-1 (as the gateway reads the query),
// letters, digits and "-._~" as they stand, everything else escaped, so that no value
// can add a separator or a parameter.
QByteArray encode(const QString &value);

// The query of an article's stock and price: "vare01=" + the supplier prefix (the first
// three characters of the article number) + "|" + the article part (from its fifth
// character on, at most `articleMax` characters, trimmed) + "|" + ident + "|" +
// wholesaler + "|" + quantity, then "&rader=" + rows + "&merknad=". Every value is
// escaped, the "|" between them left as the gateway splits at it; the prefix keeps the
// escapes it has always been sent (a blank as "%20", æøå as their Latin-1 bytes).
QByteArray articleQuery(const QString &vaId, const QString &ident, const QString &wholesaler,
                        const QByteArray &quantity, const QByteArray &rows,
                        qsizetype articleMax = -1);

// The article search's stock check: one piece, one row.
QByteArray stockQuery(const QString &vaId, const QString &adGrossist, const QString &adIdent);

// The page's address on the configured server (the default without one).
QString pageUrl();

// GET of the page with `query` as it goes on the wire ("vare01=…|…&rader=01&merknad=").
// `proxyFrom` gives the proxy (applied when it names a port); connectTimeout and timeout
// of 0 keep the client's defaults. Returns the answer's text; a failure (no answer, a
// refused certificate, an error status, a time-out) raises platform::Error.
QString get(const QByteArray &query, const platform::HttpClientSettings &proxyFrom,
            std::chrono::milliseconds connectTimeout = std::chrono::milliseconds(0),
            std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

} // namespace AutoDataGateway
