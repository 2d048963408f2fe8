/*
 * Talks JSON to the Sharebox locker service: finds an available reservation, books it with or
 * without payment, and resets it. Each request passes through kall, which takes address and login
 * from the settings, posts the body and reduces the outcome to a Svar, logging failures instead of
 * raising them. The public methods turn that Svar into text lines, a message box or a bool.
 * m_besvart keeps whether the latest request got an answer.
 */
#include "Sharebox.h"

#include "JsonTjeneste.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "shared/ErrorLog.h"
#include "orders/OrdreDataModule.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/net/json.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QUrl>

#include <cfenv>
#include <cmath>

using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using platform::net::Json;
using jsontjeneste::somAscii;
using jsontjeneste::logg;

namespace {

const QString kTjeneste = S("Sharebox");

// A JSON number from an id the service handed out as text.
Json tall(const QString &id)
{
    // Surrounding blanks are accepted, so " 42 " gives 42. An empty text, "12a" or a number beyond
    // 64 bits raises, which reserver catches before anything is sent.
    bool ok = false;
    const qlonglong n = id.trimmed().toLongLong(&ok);
    if (!ok)
        throw platform::Error(S("Ugyldig nummer fra Sharebox: ") + id);
    return Json(n);
}

} // namespace

// Holds one of three outcomes: no answer (kom false), a refusal (kom true, code other than "0") or
// success. A body that is no JSON object leaves the code empty and so counts as a refusal.
struct TShareboxKlient::Svar
{
    bool kom = false; // an answer that could be read
    QString code, message;
    Json json;
    bool ok() const { return kom && code == QLatin1String("0"); }
};

TShareboxKlient::TShareboxKlient()
    : AktivOrdre([]() -> Ordre {
          // Runs when a payment is booked, not when the client is made, so it reads the order that
          // is current at that moment.
          Ordre o;
          if (OrdreDataModule && OrdreDataModule->tblOrdre &&
              OrdreDataModule->tblOrdre->isActive() && !OrdreDataModule->tblOrdre->isEmpty()) {
              platform::Query &h = *OrdreDataModule->tblOrdre;
              o.ordrenummer = h.fieldByName(S("OR_ORDRENUMMER")).asString();
              o.mvasats = h.fieldByName(S("OR_MVASATS")).asFloat();
          }
          return o;
      })
{}

TShareboxKlient::~TShareboxKlient() = default;

QString TShareboxKlient::FeilTekst(const QString &code, const QString &message)
{
    return S("Sharebox errorcode: ") + code + S(", Sharebox errormessage: ") + message;
}

int TShareboxKlient::PaymentTax(double mvasats)
{
    // Halves go to the even number: 12.5 gives 12, 13.5 gives 14. nearbyint follows the thread's
    // rounding mode, so the mode is set for this one call and then put back for other
    // floating-point code.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(mvasats);
    std::fesetround(mode);
    return int(r);
}

TShareboxKlient::Svar TShareboxKlient::kall(const QString &resource, const QByteArray &body)
{
    Svar svar;
    QByteArray tekst;
    try {
        QString base = Innstill().IN_SHAREBOX_URL().text().trimmed();
        // The resource is appended as it is, so without this slash "host/api" and "v2/x" would
        // join as "host/apiv2/x".
        if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        const QUrl url(base + resource);
        if (base.isEmpty() || !url.isValid() || url.host().isEmpty())
            throw platform::Error(S("Adressen til Sharebox er ikke satt opp i innstillingene."));
        const QString bruker = Innstill().IN_SHAREBOX_USER().text();
        const QString passord = Innstill().IN_SHAREBOX_PASSWORD();
        // Registered before the request exists, so the error log knows the password as a secret by
        // the time a failure is logged below.
        ErrorLog::registerSecret(passord);
        HttpRequest r;
        r.service = kTjeneste;
        r.method = "POST";
        r.url = url;
        r.caFile = m_caFile;
        r.personalData = true;
        // An answer with an error status can still carry result_code and error_message; not
        // raising keeps its body for the reading below.
        r.raiseOnErrorStatus = false;
        const QByteArray basic = (bruker + QLatin1Char(':') + passord).toUtf8().toBase64();
        r.setHeader("Authorization", "Basic " + basic);
        r.secrets << QString::fromLatin1(basic) << passord;
        r.setHeader("Accept-Encoding", "gzip,deflate");
        r.setHeader("User-Agent", "Apache-HttpClient/4.5.2 (Java/12.0.1)");
        r.setBody("application/json", body);
        r.connectTimeout = std::chrono::seconds(15);
        r.timeout = std::chrono::seconds(60);
        platform::HttpClientSettings s;
        if (Maindatamodule)
            s.applyProxy(Maindatamodule->HTTP);
        HttpClient http(s);
        const HttpResponse svarHttp = http.send(r);
        tekst = svarHttp.body;
        // Without a body there is no result_code to read, so the HTTP status is checked instead,
        // inside the try so that what it raises is logged.
        if (tekst.trimmed().isEmpty())
            HttpClient::checkStatus(r, svarHttp);
    } catch (const std::exception &e) {
        logg(S("Sharebox: Exception: ") + jsontjeneste::feiltekst(e));
    }
    // A body of whitespace alone counts as no answer; the caller then gets the untouched Svar.
    m_besvart = !tekst.trimmed().isEmpty();
    if (!m_besvart)
        return svar;
    svar.kom = true;
    try {
        svar.json = platform::net::parseJson(somAscii(tekst), kTjeneste);
    } catch (const platform::Error &) {
        svar.json = Json();
    }
    if (svar.json.is_object()) {
        svar.code = platform::net::jsonText(svar.json, "result_code");
        svar.message = platform::net::jsonText(svar.json, "error_message");
    }
    if (!svar.ok())
        logg(S("Sharebox: ReturnCode: ") + svar.code + S(", ReturnText: ") + svar.message);
    return svar;
}

QStringList TShareboxKlient::GetShareboxAvailableReservation(const QString &session_id)
{
    QStringList linjer(4);
    Json b;
    b["session_id"] = session_id;
    const Svar s = kall(S("v2/sharebox_get_available_reservations"), platform::net::jsonBody(b));
    if (!s.kom)
        return linjer;
    if (!s.ok()) {
        linjer[0] = FeilTekst(s.code, s.message);
        return linjer;
    }
    const auto it = s.json.find("reservations");
    if (it == s.json.end() || !it->is_array())
        return linjer;
    static const char *const felt[] = {"reservation_id", "subscription_id", "location",
                                       "locker_no"};
    for (const Json &r : *it)
        for (int i = 0; i < 4; ++i)
            if (r.is_object() && r.contains(felt[i]))
                linjer[i] = platform::net::jsonText(r, felt[i]);
    return linjer;
}

bool TShareboxKlient::ReserveShareboxAvailableReservation(
    const QString &session_id, const QString &subscription_id, const QString &reservation_id,
    const QString &new_name, const QString &exchange_method, const QString &mobilenumber)
{
    return reserver(session_id, subscription_id, reservation_id, new_name, exchange_method,
                    mobilenumber, false, 0, 0);
}

bool TShareboxKlient::ReserveShareboxAvailableReservationWithPayment(
    const QString &session_id, const QString &subscription_id, const QString &reservation_id,
    const QString &new_name, const QString &exchange_method, const QString &mobilenumber,
    int PaymentProvider, double PaymentAmount)
{
    return reserver(session_id, subscription_id, reservation_id, new_name, exchange_method,
                    mobilenumber, true, PaymentProvider, PaymentAmount);
}

bool TShareboxKlient::reserver(const QString &session_id, const QString &subscription_id,
                               const QString &reservation_id, const QString &new_name,
                               const QString &exchange_method, const QString &mobilenumber,
                               bool medBetaling, int PaymentProvider, double PaymentAmount)
{
    // Sends one step and tells whether it succeeded. A refusal is shown to the user; a missing
    // answer has no service text to show and is only logged by kall.
    const auto steg = [&](const char *resource, const Json &body) {
        const Svar s = kall(S(resource), platform::net::jsonBody(body));
        if (s.kom && !s.ok())
            platform::prompts().message(platform::MessageKind::Error,
                                        FeilTekst(s.code, s.message), platform::Button::Ok,
                                        platform::Button::Ok, S("Sharebox feilmelding!"));
        return s.ok();
    };
    Json navn;
    Json metode;
    Json medlemmer;
    // All three bodies are built before the first request, so a malformed id ends the booking with
    // nothing changed at the service.
    try {
        navn["session_id"] = session_id;
        navn["subscription_id"] = tall(subscription_id);
        navn["new_name"] = new_name;
        metode["session_id"] = session_id;
        metode["reservation_id"] = tall(reservation_id);
        metode["exchange_method"] = exchange_method;
        medlemmer["session_id"] = session_id;
        medlemmer["subscription_id"] = tall(subscription_id);
        medlemmer["receiving_mob_numbers"] =
            Json::array({Conversions::MakeValidPhoneNoWithCountryCode(mobilenumber)});
    } catch (const platform::Error &e) {
        logg(S("Sharebox: Exception: ") + e.message());
        return false;
    }
    if (medBetaling) {
        const Ordre o = AktivOrdre ? AktivOrdre() : Ordre{};
        // Halves round away from zero, so 199.50 is sent as 200. Total and payment line share this
        // one value and cannot differ.
        const qlonglong beloep = std::llround(PaymentAmount);
        const int mva = PaymentTax(o.mvasats);
        medlemmer["payment_required"] = true;
        medlemmer["payment_integration"] = PaymentProvider;
        medlemmer["payment_reference"] = S("Ordrenummer: ") + o.ordrenummer;
        medlemmer["payment_amount"] = beloep;
        medlemmer["payment_currency"] = "NOK";
        medlemmer["payment_tax"] = mva;
        Json linje;
        linje["amount"] = beloep;
        linje["tax"] = mva;
        linje["description"] = "Sum ordre";
        medlemmer["payment_lines"] = Json::array({linje});
    }
    // The first step that fails ends the chain: members are added only once the name and the
    // exchange method have been accepted.
    return steg("v2/sharebox_change_sub_name", navn) &&
           steg("v2/sharebox_set_reservation_exchange_method", metode) &&
           steg("v2/sharebox_subscription_add_members", medlemmer);
}

std::unique_ptr<QStringList> TShareboxKlient::ResetShareboxReservation(
    const QString &session_id, const QString &Reservation_id)
{
    Json b;
    b["session_id"] = session_id;
    b["reservation_id"] = Reservation_id;
    const Svar s = kall(S("v2/sharebox_reset_reservation"), platform::net::jsonBody(b));
    // Null stands for success and for no answer alike; m_besvart, set by kall, tells them apart.
    // Only a refusal gives a list, holding one error text.
    if (!s.kom || s.ok())
        return nullptr;
    return std::make_unique<QStringList>(QStringList{FeilTekst(s.code, s.message)});
}

TShareboxKlient &ShareboxKlient()
{
    // Made at the first call and shared by the callers, so m_besvart speaks of whichever request
    // came last.
    static TShareboxKlient klient;
    return klient;
}
