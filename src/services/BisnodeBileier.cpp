/*
 * Fetches the owner of a car from a JSON service by registration number and fills a customer
 * record from the answer. OpprettBisNodeKunde is the outer step: it has FinnBisNodeKunde send the
 * request, then adds the display name built by Kundenavn. LesSvar does the parsing and turns JSON
 * library errors into platform::Error, which FinnBisNodeKunde shows as a message before it returns
 * an empty record. Callers must therefore be ready for a record without any owner.
 */
#include "BisnodeBileier.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/prompt.h"
#include "platform/registry.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace BisnodeBileier {

namespace {

using nlohmann::json;

// A value as its text with every double quote removed: a string gives its content, a
// number its digits.
QString verdi(const json &o, const char *member)
{
    // Throws when the member is missing, so every field read this way is required. A null is
    // accepted and gives an empty text.
    const json &v = o.at(member);
    const std::string s = v.is_string() ? v.get<std::string>() : v.is_null() ? "" : v.dump();
    return QString::fromStdString(s).remove(QLatin1Char('"'));
}

// Read at every call, as the other file-server addresses beside it are.
QString baseUrl()
{
    QString url =
        platform::Registry()
            .stringOr(QString::fromLatin1(RegistryKey), QString::fromLatin1(RegistryValue),
                      QString::fromLatin1(DefaultServer))
            .trimmed();
    // The path added later starts with a slash, so trailing ones are removed here to avoid a
    // double slash.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

TBisnodeKunde LesSvar(const QByteArray &body)
{
    // The service's texts are read in the shop's code page, as the customer row keeps them.
    QStringEncoder ansi("windows-1252");
    QStringDecoder back("windows-1252");
    // The whole body makes the round trip before it is parsed; a character that windows-1252 lacks
    // does not survive it.
    const QString text = back.decode(QByteArray(ansi.encode(QString::fromUtf8(body))));
    TBisnodeKunde k;
    auto feil = [](const char *kind, const char *what) {
        return platform::Error(QString::fromLatin1(kind) +
                               QStringLiteral(" error raised, with message : ") +
                               QString::fromUtf8(what));
    };
    try {
        const json svar = json::parse(text.toStdString());
        // Only the first hit is used. An empty list throws out_of_range here, so "no hit" reaches
        // the caller as an error, not as an empty record.
        const json &treff = svar.at("Result").at(0);
        const json &eier = treff.at("Owner");
        // The owner's full name goes undivided into the first-name field and stays there unless an
        // attachment below replaces it.
        k.KU_FORNAVN = verdi(eier, "name");
        k.KU_PO_ID = verdi(eier, "zipcode");
        k.KU_ADDRESSE1 = verdi(eier, "address");
        k.KU_BY = verdi(eier, "city");
        k.KU_ORGANISASJONSNUMBER = verdi(eier, "organizationnumber");
        // The attachment is optional: without it the owner's name and address stand, and the phone
        // fields stay empty.
        if (treff.contains("Attachment") && treff.at("Attachment").is_object()) {
            const json &vedlegg = treff.at("Attachment");
            if (vedlegg.contains("Unit") && vedlegg.at("Unit").is_object()) {
                const json &enhet = vedlegg.at("Unit");
                // A company has one name, kept in the first-name field with the last name empty;
                // Kundenavn relies on that. Any other type is read as a person with two names.
                if (verdi(enhet, "type") == QLatin1String("Company")) {
                    k.KU_FORNAVN = verdi(enhet, "companyname");
                    k.KU_ETTERNAVN.clear();
                } else {
                    k.KU_FORNAVN = verdi(enhet, "firstname");
                    k.KU_ETTERNAVN = verdi(enhet, "lastname");
                }
                k.KU_TELEFON = verdi(enhet, "telephone");
                k.KU_MOBIL = verdi(enhet, "mobile");
            } else {
                // An attachment without a Unit object must have a Company. If that is missing too,
                // the call throws and the owner data already read is lost with it.
                const json &firma = vedlegg.at("Company");
                k.KU_FORNAVN = verdi(firma, "companyname");
                k.KU_ETTERNAVN.clear();
                k.KU_TELEFON = verdi(firma, "telephone");
                k.KU_MOBIL = verdi(firma, "mobile");
            }
        }
    } catch (const json::parse_error &e) {
        // The specific types are caught before json::exception, their base class, which would
        // otherwise take them all.
        throw feil("parse_error", e.what());
    } catch (const json::type_error &e) {
        throw feil("type_error", e.what());
    } catch (const json::out_of_range &e) {
        throw feil("out_of_range", e.what());
    } catch (const json::exception &e) {
        throw feil("exception", e.what());
    }
    return k;
}

// A lone first name, as for a company, is returned without an added blank. With both names, "Kari"
// and "Nordmann" give "Nordmann Kari" when the last name goes first, else "Kari Nordmann".
QString Kundenavn(const TBisnodeKunde &k, bool etternavnForst)
{
    if (k.KU_ETTERNAVN.isEmpty() && k.KU_FORNAVN.isEmpty())
        return QString();
    if (k.KU_ETTERNAVN.isEmpty())
        return k.KU_FORNAVN;
    return etternavnForst ? k.KU_ETTERNAVN + QLatin1Char(' ') + k.KU_FORNAVN
                          : k.KU_FORNAVN + QLatin1Char(' ') + k.KU_ETTERNAVN;
}

TBisnodeKunde FinnBisNodeKunde(const QString &sRegNr)
{
    // An empty number gives an empty record without a request or a message.
    if (sRegNr.isEmpty())
        return {};
    platform::net::HttpRequest request;
    request.service = QStringLiteral("Bileieroppslaget");
    // The number as one path segment: a "/" or "?" in it cannot change the address.
    request.url = QUrl(baseUrl() + QStringLiteral("/search/norway/motorvehicle/") +
                           QString::fromLatin1(QUrl::toPercentEncoding(sRegNr)),
                       QUrl::StrictMode);
    request.user = Innstill().IN_BISNODE_BRUKER().text();
    request.password = Innstill().IN_BISNODE_PASSORD();
    request.preemptiveAuthentication = true;
    request.personalData = true;
    request.setHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setHeader("Accept-Encoding", "UTF8");
    platform::net::HttpClient http;
    // Sent outside the try block, so an exception from the transport goes on to the caller; only
    // errors from reading the answer become the message below.
    const platform::net::HttpResponse svar = http.send(request);
    try {
        return LesSvar(svar.body);
    } catch (const platform::Error &e) {
        platform::showMessage(
            QStringLiteral("Klarte ikke å finne eieropplysninger på bilen. Du må opprette kunde "
                           "manuelt!\n") +
            e.message());
        return {};
    }
}

TBisnodeKunde OpprettBisNodeKunde(const QString &Regnr)
{
    TBisnodeKunde k = FinnBisNodeKunde(Regnr);
    const bool etternavnForst = Innstill().IN_ENIRO_ETTERNAVN().boolOr(false);
    // Set after every lookup; an empty record simply gets an empty name.
    k.KU_MOLVEXNAVN = Kundenavn(k, etternavnForst);
    return k;
}

} // namespace BisnodeBileier
