/*
 * Builds the address of an account page from a configured base, the page wanted and the login,
 * picks the sign-up address, and makes the HTML shown when a page cannot be reached. The functions
 * share no state and can be called in any order.
 */
#include "SmsKontoSider.h"

#include "platform/errors.h"

#include <QByteArray>

namespace SmsKontoSider {

const char *const StandardRegistrering =
    "https://smsweb.trevask.no/SmsWeb/Customer/Molvex_Customer_Add.aspx";

namespace {

QByteArray enc(const QString &s)
{
    return QUrl::toPercentEncoding(s);
}

} // namespace

QUrl Adresse(const QString &base, Side side, const QString &kundenr, const QString &passord)
{
    const QString b = base.trimmed();
    const QUrl u(b);
    if (!u.isValid() || u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        u.host().isEmpty())
        throw platform::Error(QString::fromUtf8(
            "SMS-kontoen kan bare vises over en sikker forbindelse: \"Url til SMS gateway:\" "
            "under Innstillinger, Diverse må begynne med https://."));
    // Each path ends in "?" or "&", so that the id parameter can follow it directly.
    QByteArray sti;
    switch (side) {
    case Side::Saldo:
        sti = "Customer/Molvex_Customer_Account.aspx?";
        break;
    case Side::Sendte:
        sti = "Customer/Molvex_Customer_Messagelist.aspx?do=sent&";
        break;
    case Side::Utboks:
        sti = "Customer/Molvex_Customer_Messagelist.aspx?do=unsent&";
        break;
    }
    // The page path is appended as text, so a query or fragment on the base has to go first. Bases
    // ending in "/SmsWeb" and "/SmsWeb/" give the same result.
    QByteArray adresse = u.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (!adresse.endsWith('/'))
        adresse += '/';
    // Encoding keeps a character such as "&" from ending the value: a&b becomes pwd=a%26b. The
    // password is not trimmed, since a space can be part of it.
    adresse += sti + "id=" + enc(kundenr.trimmed()) + "&pwd=" + enc(passord);
    return QUrl::fromEncoded(adresse, QUrl::StrictMode);
}

QUrl Registrering(const QString &innstilling)
{
    const QString s = innstilling.trimmed();
    return QUrl(s.isEmpty() ? QString::fromLatin1(StandardRegistrering) : s);
}

QString Feilside(const QUrl &adresse)
{
    const QString host = adresse.host().toHtmlEscaped();
    return QString::fromUtf8("<html><head><meta charset=\"utf-8\"></head>"
                             "<body style=\"font-family: sans-serif; margin: 24px\">"
                             "<h3>Siden kunne ikke vises</h3>"
                             "<p>Fikk ikke kontakt med SMS-tjenesten på %1.</p>"
                             "<p>Sjekk nettverksforbindelsen og prøv igjen.</p>"
                             "</body></html>")
        .arg(host);
}

} // namespace SmsKontoSider
