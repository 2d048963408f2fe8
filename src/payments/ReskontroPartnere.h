#pragma once
// The two debt-collection partners of the receivables window: the order page of the
// one, the contact page and a prepared, unsent e-mail of the other.

#include <QByteArray>
#include <QString>

namespace platform {
class Connection;
}

// The shop as the partners are told of it (the settings row and the employee).
struct TPartnerFirma
{
    QString ansatt, orgnr, navn, telefon, epost, bankkonto, adresse1, adresse3, partnerLogin;
};
TPartnerFirma LesPartnerFirma(platform::Connection &db, const QString &ansatt);

// The order page with its query fields, each value URL-encoded; the partner login
// address instead when one is set.
QString HokasAdresse(const TPartnerFirma &f, const QString &nettsted);
// The unsent e-mail "Finexa.eml": CR LF lines, headers encoded for UTF-8.
QByteArray FinexaEpost(const TPartnerFirma &f, const QString &mottaker);

// The buttons: open the page (and write and open the e-mail in `mappe`). Addresses are
// the installation's settings.
void HokasClick(const TPartnerFirma &f, const QString &nettsted);
void FinexaClick(const TPartnerFirma &f, const QString &kontaktside, const QString &mottaker,
                 const QString &mappe);
