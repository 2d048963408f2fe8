#pragma once

#include <QString>
#include <QUrl>

// The shop's account pages at the SMS service. The pages take the account's password in
// their query, so an address is only ever built for https, with every value
// percent-encoded, and is never shown or logged.
namespace SmsKontoSider {

enum class Side { Saldo, Sendte, Utboks };

// The page below `base` (In_SMSUrl, ending with "/"). Raises platform::Error with a
// Norwegian text when `base` is not an https address.
QUrl Adresse(const QString &base, Side side, const QString &kundenr, const QString &passord);

// The sign-up page: IN_SMS_REGISTRERING_URL, or the service's own page when it is empty.
QUrl Registrering(const QString &innstilling);
extern const char *const StandardRegistrering;

// The page shown in place of one that could not be loaded: names the host, never the
// address.
QString Feilside(const QUrl &adresse);

} // namespace SmsKontoSider
