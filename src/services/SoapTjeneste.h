#pragma once

// What the SOAP service clients share: a SoapClient with the service's description at
// one address, the secrets kept out of the error log, and the result element of a call.

#include "platform/net/soapclient.h"

#include <QString>

#include <optional>

class TSoapTjeneste
{
public:
    TSoapTjeneste(const platform::net::SoapService &beskrivelse, const QString &url,
                  platform::net::HttpClient &http);

    // Masked in the error log from now on; an empty text or one already kept is left.
    void hemmelig(const QString &verdi);

    // Calls the operation and gives its result element (the operation's name + suffix),
    // or none when the answer held none or a nil one.
    std::optional<platform::net::SoapValue>
    resultat(const QString &operasjon, const platform::net::SoapValue &parametre,
             const QString &suffiks);

    platform::net::SoapClient soap;
};
