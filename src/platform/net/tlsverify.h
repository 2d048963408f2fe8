#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace platform::net {

// The extra trusted CA file of the web services (the registry's WebServices\CaFile), or
// empty when none is set.
QString caFileSetting();

// Whether `chain` (the server's certificate first, then its intermediates) leads to an
// authority of `caFile` (PEM) and names `host` (a name or an IP address), with every
// certificate within its dates. For servers the system's authorities do not know.
bool chainVerifiesAgainst(const QList<QSslCertificate> &chain, const QString &host,
                          const QString &caFile);

} // namespace platform::net
