/*
 * Binds a SOAP client to one address and unwraps what its calls answer, so that a caller gets
 * either a usable value or none.
 */
#include "SoapTjeneste.h"

#include <QUrl>

using platform::net::SoapValue;

TSoapTjeneste::TSoapTjeneste(const platform::net::SoapService &beskrivelse, const QString &url,
                             platform::net::HttpClient &http)
    : soap(beskrivelse, http)
{
    soap.endpoint.url = QUrl(url);
}

void TSoapTjeneste::hemmelig(const QString &verdi)
{
    if (!verdi.isEmpty() && !soap.endpoint.secrets.contains(verdi))
        soap.endpoint.secrets << verdi;
}

std::optional<SoapValue> TSoapTjeneste::resultat(const QString &operasjon,
                                                 const SoapValue &parametre,
                                                 const QString &suffiks)
{
    const SoapValue svar = soap.call(operasjon, parametre);
    // Operation "Hent" with suffix "Result" looks up "HentResult"; the value is returned as a
    // copy, since svar ends here.
    const SoapValue &r = svar.member(operasjon + suffiks);
    if (!r.isAssigned() || r.isNil())
        return std::nullopt;
    return r;
}
