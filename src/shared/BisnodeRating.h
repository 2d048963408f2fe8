#pragma once

#include <QDomDocument>
#include <QString>

// Checks a company's credit at the credit-information provider: sends the organisation
// number (any notation), lets the user confirm the company the answer names, and returns
// the credit limit of the answer, or -1 when the check gave no usable answer or the user
// declined. iRating receives the credit zone when the answer was read; otherwise it
// keeps the caller's value. A failure of the call itself (no connection, a SOAP fault)
// raises platform::Error.
double GetBisnodeRating(const QString &sOrgnr, int &iRating);

// The last answer document; each check reloads it.
QDomDocument &BisnodeDMXMLDoc();

namespace bisnode {
// The registry value that names the provider's test endpoint (its scheme and host), used
// when the settings name no address.
inline constexpr const char *TestAdresseNokkel = "WebServices";
inline constexpr const char *TestAdresseNavn = "BisnodeDMTestHost";
// The service's address: the setting, else the test host with the service's path; empty
// when neither is there.
QString TjenesteAdresse(const QString &innstilling);
} // namespace bisnode
