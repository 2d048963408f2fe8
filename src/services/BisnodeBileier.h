#pragma once

#include <QByteArray>
#include <QString>

// The vehicle-owner search of the credit-information service: the owner of a vehicle by
// its registration number, as a customer to be.
struct TBisnodeKunde
{
    QString KU_FORNAVN;    // a person's first name, or a company's name
    QString KU_ETTERNAVN;  // a person's last name; empty for a company
    QString KU_MOLVEXNAVN; // the customer name built from the two: set means found
    QString KU_PO_ID;
    QString KU_ADDRESSE1;
    QString KU_BY;
    QString KU_MOBIL;
    QString KU_TELEFON;
    QString KU_ORGANISASJONSNUMBER;
};

namespace BisnodeBileier {

// The registry value of the service's base address (scheme and host), beside the other
// file-server addresses.
inline constexpr const char *RegistryKey = "FileServer";
inline constexpr const char *RegistryValue = "BisnodeUrl";
inline constexpr const char *DefaultServer = "https://api.bisnode.no";

// The owner of the vehicle, from the service (the account is the settings row's
// IN_BISNODE_BRUKER and IN_BISNODE_PASSORD, the base address the registry's). Empty
// for an empty number. An answer that cannot be read is said and gives the empty
// record; a failed request (no connection, a refused login) raises platform::Error.
TBisnodeKunde FinnBisNodeKunde(const QString &sRegNr);
// The same with the customer name built (last name first with IN_ENIRO_ETTERNAVN).
TBisnodeKunde OpprettBisNodeKunde(const QString &Regnr);

// Reads an answer of the service into the record; raises platform::Error with the
// failure's kind and text when it cannot be read.
TBisnodeKunde LesSvar(const QByteArray &body);
// The customer name of a record: empty when neither name is set.
QString Kundenavn(const TBisnodeKunde &k, bool etternavnForst);

} // namespace BisnodeBileier
