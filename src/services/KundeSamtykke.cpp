/*
 * Exchanges customers' consents with an outside service: it texts a customer a link for giving
 * consent, reads consents into the customer table and asks the service to delete a customer. Calls
 * that need authorisation first get a bearer token from GetValidSamtykkeToken, then read the
 * account through konto and send the request with kall. The token and its expiry are the state
 * shared between calls, held in the object or in fields lent to it. Service failures are logged
 * and returned as false or an empty text, whereas OppdaterKundeSamtykker raises and leaves the
 * logging to Oppdatersamtykker.
 */
#include "KundeSamtykke.h"

#include "JsonTjeneste.h"
#include "SmsKlient.h"
#include "customers/KundeDataModule.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "shared/ErrorLog.h"
#include "platform/frmProgressBar.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/net/json.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using platform::net::Json;
using jsontjeneste::somAscii;
using jsontjeneste::logg;
using jsontjeneste::feiltekst;

namespace {

const QString kTjeneste = S("Samtykketjenesten");

// Values are encoded one by one before they are joined into a query, so that "Bø & Co" becomes
// "B%C3%B8%20%26%20Co" and its "&" starts no new parameter.
QByteArray pct(const QString &s)
{
    return QUrl::toPercentEncoding(s);
}

// A member's text; numbers and booleans as JSON writes them, nothing for a missing one.
QString medlem(const Json &o, const char *navn)
{
    return o.is_object() ? platform::net::jsonText(o, navn) : QString();
}

// An XML date-time ("2026-12-18T14:05:00Z", "…+01:00", "…T14:05:00.123") as the shop's
// wall clock; invalid when the text is none.
QDateTime xmlTid(const QString &s)
{
    QDateTime t = QDateTime::fromString(s.trimmed(), Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(s.trimmed(), Qt::ISODate);
    if (!t.isValid())
        return {};
    // Qt marks a text without a zone as local time, while "Z" or an offset gives another time
    // spec; that difference decides whether the time must be converted.
    if (t.timeSpec() == Qt::LocalTime)
        return t; // no zone given: the shop's own time
    return platform::ShopClock::toShopTime(t);
}

} // namespace

// The order is the mapping: KolonneForType uses the service's type number minus one as the index,
// and the first two columns also serve types 8 and 9. Moving an entry would store consents in the
// wrong column.
const char *const TKundeSamtykke::SamtykkeKolonner[7] = {
    "KU_SAMTYKKE_PKK_SMS",  "KU_SAMTYKKE_PKK_EPOST", "KU_SAMTYKKE_SERV_SMS",
    "KU_SAMTYKKE_SERV_EPOST", "KU_SAMTYKKE_NYH_SMS", "KU_SAMTYKKE_NYH_EPOST",
    "KU_SAMTYKKE_SOME"};

struct TKundeSamtykke::Konto
{
    QString url; // ending with "/"
    QString bruker, passord;
    QString orgnr; // digits only
    platform::HttpClientSettings http;
};

// The defaults are functions rather than values, so the operating mode and the SMS sender are
// looked up when needed and not when the object is created.
TKundeSamtykke::TKundeSamtykke()
    : Utsender([] { return SmsUtsender(); }),
      DekkInstalled([] { return Driftsmodus().DekkInstalled; }),
      StandardInstalled([] { return Driftsmodus().StandardInstalled; })
{}

// The fields remain the caller's and must live as long as this object may use them. A null pointer
// makes the object fall back on its own field, for the token and the expiry separately.
void TKundeSamtykke::BrukTokenFelt(QString *token, QDateTime *utloper)
{
    m_token = token;
    m_utloper = utloper;
}

// Goes through the accessors, so that lent fields are cleared as well. The empty token makes
// GetValidSamtykkeToken fetch a new one.
void TKundeSamtykke::GlemToken()
{
    token().clear();
    utloper() = QDateTime();
}

QString &TKundeSamtykke::token()
{
    return m_token ? *m_token : m_egetToken;
}

QDateTime &TKundeSamtykke::utloper()
{
    return m_utloper ? *m_utloper : m_egenUtlop;
}

// Read afresh for each call, so changed settings take effect without a restart. Without a data
// module the account comes back empty, and kall then refuses its empty address.
TKundeSamtykke::Konto TKundeSamtykke::konto() const
{
    Konto k;
    if (!Maindatamodule)
        return k;
    k.url = Innstill().IN_SAMTYKKE_URL().text().trimmed();
    // The paths of the operations are appended directly to the address and have no leading slash.
    if (!k.url.isEmpty() && !k.url.endsWith(QLatin1Char('/')))
        k.url += QLatin1Char('/');
    k.bruker = Innstill().IN_SAMTYKKE_BRUKER().text();
    k.passord = Innstill().IN_SAMTYKKE_PASSORD();
    k.orgnr = Conversions::MakeOrgNr(Innstill().IN_ORGNR().text());
    k.http.applyProxy(Maindatamodule->HTTP);
    k.http.accept = S("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    k.http.userAgent = S("Mozilla/3.0 (compatible; Indy Library)");
    ErrorLog::registerSecret(k.passord);
    return k;
}

namespace {

// One call of the service: the address below the base, the query as it goes on the
// wire, the bearer token when given. Raises on a failed connection, a time-out and a
// status of 400 and above.
HttpResponse kall(const QString &base, const QString &sti, const QByteArray &query,
                  const QByteArray &method, const QString &token, const QString &caFile,
                  const platform::HttpClientSettings &settings,
                  const std::function<void(HttpRequest &)> &fyll = {})
{
    // An address without a scheme, such as "myhost/", still makes a valid QUrl, but one without a
    // host; the host test catches it before anything is sent.
    const QUrl url(base + sti);
    if (base.isEmpty() || !url.isValid() || url.host().isEmpty())
        throw platform::Error(
            S("Adressen til samtykketjenesten er ikke satt opp i innstillingene."));
    HttpRequest r;
    r.service = kTjeneste;
    r.method = method;
    r.url = url;
    r.wireQuery = query;
    r.caFile = caFile;
    r.personalData = true;
    // Time enough for a request over the internet; a peer that hangs is given up.
    r.connectTimeout = std::chrono::seconds(15);
    r.timeout = std::chrono::seconds(60);
    if (!token.isEmpty()) {
        r.setHeader("Authorization", "Bearer " + token.toUtf8());
        r.secrets << token;
    }
    // Runs after the common settings are in place, so the caller can add a body and further
    // secrets, or override what was set above.
    if (fyll)
        fyll(r);
    HttpClient http(settings);
    return http.send(r);
}

} // namespace

// Fetches a token when there is none, when the expiry is invalid or when it has been reached. A
// failed fetch stores and returns an empty token, so callers must test for that, and the next call
// tries again.
QString TKundeSamtykke::GetValidSamtykkeToken()
{
    if (token().isEmpty() || !utloper().isValid() ||
        platform::ShopClock::now() >= utloper())
        token() = GetSamtykkeToken();
    return token();
}

// Returns the token and sets the expiry as a side effect; storing the token is left to
// GetValidSamtykkeToken.
QString TKundeSamtykke::GetSamtykkeToken()
{
    const QDateTime spurt = platform::ShopClock::now();
    // A provisional expiry, counted from before the request so that a slow answer does not
    // lengthen it. It stands when the answer states no usable time.
    utloper() = spurt.addSecs(std::chrono::seconds(LevetidUtenUtloep).count());
    const Konto k = konto();
    QByteArray svar;
    try {
        svar = kall(k.url, S("samtykke/token/create"), {}, "POST", {}, m_caFile, k.http,
                    [&](HttpRequest &r) {
                        r.setFormBody({{S("username"), k.bruker}, {S("password"), k.passord}});
                        r.secrets << k.passord;
                    })
                   .body;
    } catch (const std::exception &e) {
        logg(S("Uthenting av samtykketoken feilet. ") + feiltekst(e));
        return {};
    }
    QString resultat;
    // The token is read before the expiry. An unreadable expiry is therefore logged, but the token
    // is still returned and used for the provisional lifetime; an answer that is no JSON object
    // gives an empty token.
    try {
        const Json j = platform::net::parseJson(somAscii(svar), kTjeneste);
        if (!j.is_object())
            throw platform::Error(S("Svaret er ikke et JSON-objekt."));
        resultat = medlem(j, "token");
        ErrorLog::registerSecret(resultat);
        const QString utlop = medlem(j, "expiration");
        const QDateTime t = xmlTid(utlop);
        if (!t.isValid())
            throw platform::Error(S("Utløpstiden \"") + utlop + S("\" er ikke en gyldig tid."));
        // Renewed a little before the stated expiry, so that no call carries a dead one.
        utloper() = t.addSecs(-std::chrono::seconds(FornyFoer).count());
    } catch (const std::exception &e) {
        logg(S("Ugyldig tekst i JSON frå uthenting av samtykketoken. ") + feiltekst(e));
    }
    return resultat;
}

// An empty result covers a missing token, an empty answer, an answer without "url" and a failed
// call. The caller cannot tell them apart.
QString TKundeSamtykke::GetKundeSamtykkeUrl(const QString &sPhoneNo, const QString &sCustNo,
                                            const QString &sCustName)
{
    const QString tok = GetValidSamtykkeToken();
    if (tok.isEmpty())
        return {};
    try {
        const Konto k = konto();
        // The first argument may be an e-mail address as well as a phone number, and an "@" in it
        // decides which parameter the service gets.
        QByteArray q = sPhoneNo.contains(QLatin1Char('@')) ? "email=" : "phonenumber=";
        q += Conversions::MakeUrl(sPhoneNo).toUtf8();
        q += "&OrgNumber=" + pct(k.orgnr);
        q += "&customernumber=" + pct(sCustNo);
        q += "&customername=" + pct(sCustName);
        q += StandardInstalled() ? "&DeliveringSystem=MolvexVerksted"
                                 : "&DeliveringSystem=MolvexDekk";
        bool ok = false;
        // The account is sent only when the setting is a positive whole number: "12345" adds
        // "&SmsAccount=12345", while an empty setting or one with letters in it adds nothing.
        const int smsKonto = Innstill().IN_SMSKUNDENR().text().trimmed().toInt(&ok);
        if (ok && smsKonto > 0)
            q += "&SmsAccount=" + QByteArray::number(smsKonto);
        const QByteArray svar =
            kall(k.url, S("samtykke/token/getusertoken"), q, "GET", tok, m_caFile, k.http).body;
        if (svar.trimmed().isEmpty())
            return {};
        const Json j = platform::net::parseJson(somAscii(svar), kTjeneste);
        if (!j.is_object())
            throw platform::Error(S("Svaret er ikke et JSON-objekt."));
        return medlem(j, "url");
    } catch (const std::exception &e) {
        logg(S("Uthenting av samtykkeurl feilet. ") + feiltekst(e));
    }
    return {};
}

// Gets the personal link first, puts it into the SMS template and waits for the outcome of the
// sending. True means that the SMS service accepted the message, not that the customer has
// answered.
bool TKundeSamtykke::BeOmKundeSamtykke(int KundeId, const QString &Mobil,
                                       const QString &KundeNavn)
{
    const QString mobil = Conversions::MakeValidPhoneNo(Mobil);
    const QString lenke = GetKundeSamtykkeUrl(mobil, QString::number(KundeId), KundeNavn);
    if (lenke.isEmpty())
        return false;
    TSmsUtsender *sender = Utsender ? Utsender() : nullptr;
    if (!sender || !Maindatamodule) {
        logg(S("Forespørsel om samtykke ble ikke sendt: SMS-tjenesten er ikke tilgjengelig."));
        return false;
    }
    QString tekst;
    try {
        const QString mappe = !Installasjon().SmsMalPath.isEmpty()
                                  ? Installasjon().SmsMalPath
                                  : (Installasjon().ProgramPath);
        tekst = TSmsKlient::GetSMSMal(mappe, S("Samtykke"), S("Samtykke_Mal.txt"),
                                      Innstill().IN_TELEFON().text(), Innstill().IN_NAVN().text());
    } catch (const std::exception &e) {
        logg(S("Forespørsel om samtykke ble ikke sendt: ") + feiltekst(e));
        return false;
    }
    // The marker is matched in upper or lower case, and each occurrence in the template is
    // replaced by the link.
    tekst.replace(QRegularExpression(S("<SAMTYKKE>"), QRegularExpression::CaseInsensitiveOption),
                  lenke);
    // The request is noted on the customer by the sender, once the SMS service has taken
    // the message: a row for an SMS that never left would mislead.
    TSmsDokument dok;
    dok.kuId = KundeId;
    dok.dkId = 4;
    dok.beskrivelse = S("Bedt om samtykke til: ") + mobil;
    dok.tekst = tekst;
    // The clerk is told "sent" only when the SMS service took the message: its outcome is
    // waited for (within the sender's own time-out), keeping the windows painted.
    std::optional<TSmsUtfall> utfall;
    // The callback refers to these local variables, so the function must not return while an
    // outcome is still to come.
    QEventLoop vent;
    if (!sender->SendEnSMS_Api(Innstill().IN_SMSKUNDENR().text(), Innstill().IN_SMSPASSORD(),
                               mobil, tekst, dok,
                               [&](TSmsUtfall u) {
                                   utfall = u;
                                   vent.quit();
                               }))
        return false;
    // The outcome may already have arrived during the call above. Calling quit on a loop that is
    // not yet running has no effect, so starting it then would wait for a callback that has been
    // and gone.
    if (!utfall)
        vent.exec(QEventLoop::ExcludeUserInputEvents);
    // An optional without a value is unequal to any outcome, so a loop ended by something other
    // than the callback gives false.
    return utfall == TSmsUtfall::Akseptert;
}

// With an empty customer number the changes of all customers are asked for, otherwise those of
// one. The stored fetch date is read here but not moved; OppdaterVedOppstart does that after a
// successful run.
bool TKundeSamtykke::Oppdatersamtykker(const QString &sCustNo)
{
    const QString tok = GetValidSamtykkeToken();
    if (tok.isEmpty())
        return false;
    try {
        if (!Maindatamodule)
            throw platform::Error(S("Ingen forbindelse til databasen"));
        Maindatamodule->LesInnstill();
        const Konto k = konto();
        // Only the date part is used: a last fetch on 5 March at 14:00 asks from 5 March, so the
        // request reaches back over the whole of that day.
        const QVariant dato = InnstillLagret().IN_SAMTYKKE_DATO().value();
        // No fetch yet: every change since the zero date of the old date type.
        const QDate fra = dato.isNull() || !dato.toDateTime().isValid()
                              ? QDate(1899, 12, 30)
                              : dato.toDateTime().date();
        QByteArray q = "OrgNumber=" + pct(k.orgnr) + "&From=" +
                       fra.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        if (!sCustNo.isEmpty())
            q += "&CustomerNumber=" + pct(sCustNo);
        const QByteArray svar =
            kall(k.url, S("samtykke/consent/getconsent"), q, "GET", tok, m_caFile, k.http).body;
        // An empty answer means no changes and counts as success.
        if (!svar.trimmed().isEmpty())
            OppdaterKundeSamtykker(QString::fromUtf8(svar));
        return true;
    } catch (const std::exception &e) {
        logg(S("Uthenting av samtykker feilet. ") + feiltekst(e));
    }
    return false;
}

// Types 1 to 7 map to the columns in order, so "1" gives KU_SAMTYKKE_PKK_SMS and "7" gives
// KU_SAMTYKKE_SOME. With dekkInstallert "8" and "9" give the first two columns again. Anything
// else gives an empty name, which makes the caller skip the element.
QString TKundeSamtykke::KolonneForType(const QString &type, bool dekkInstallert)
{
    bool ok = false;
    const int t = type.trimmed().toInt(&ok);
    if (!ok)
        return {};
    if (t >= 1 && t <= 7)
        return QString::fromLatin1(SamtykkeKolonner[t - 1]);
    if (dekkInstallert && (t == 8 || t == 9))
        return QString::fromLatin1(SamtykkeKolonner[t - 8]);
    return {};
}

// Works in two passes: the first collects the elements and their customers, which are then loaded
// together, and the second writes the consents. Successive elements for one customer share a
// single edit, which is posted when another customer's turn comes or when the run ends. Raises
// when the customer table is unavailable or the text is no JSON list.
void TKundeSamtykke::OppdaterKundeSamtykker(const QString &s)
{
    if (!KundeDataModule || !KundeDataModule->tblKunde)
        throw platform::Error(S("Kunderegisteret er ikke tilgjengelig."));
    TKundeDataModule &km = *KundeDataModule;
    platform::Dataset &k = *km.tblKunde;
    // The customer number of the current row, or an empty text when the table is closed or has no
    // rows.
    const auto kuId = [&k]() -> QString {
        return k.isActive() && !k.isEmpty() ? k.fieldByName(S("KU_ID")).asString() : QString();
    };
    const QString forrige = kuId();
    const bool dekk = DekkInstalled && DekkInstalled();

    std::unique_ptr<TfrmProgressBar> fremdrift;
    // Widgets need a QApplication; under a plain QCoreApplication the run goes on without a
    // progress window.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        fremdrift = std::make_unique<TfrmProgressBar>(HovedvinduWidget());
    // From here on each way out must pass through avslutt, which enables the controls again.
    k.disableControls();

    QString sist; // the customer in hand when the run ends
    // Every way out: the controls back, a pending row saved, the customer shown before
    // current again. A save that fails here loses only this run's change of that row.
    const auto avslutt = [&](bool lagre) {
        k.enableControls();
        if (k.isEditing()) {
            if (lagre)
                k.post();
            else
                k.cancel();
        }
        // Back to one customer: the one shown before, else the last one changed.
        if (!forrige.isEmpty())
            km.LocateKunde(forrige);
        else if (!sist.isEmpty())
            km.LocateKunde(sist);
    };

    try {
        const Json a = platform::net::parseJson(somAscii(s.toUtf8()), kTjeneste);
        if (!a.is_array())
            throw platform::Error(S("Svaret fra samtykketjenesten er ikke en JSON-liste."));
        if (fremdrift) {
            fremdrift->ProgressBar1->setMaximum(int(a.size()));
            fremdrift->ProgressBar1->setValue(0);
            fremdrift->lProgress->setText(S("Oppdatere kundesamtykker - vennligst vent!"));
            if (int(a.size()) > VisFremdriftOver)
                fremdrift->show();
        }
        // Each element on its own: one that lacks a pair sets nothing, rather than
        // inheriting the previous element's customer or consent.
        struct Element
        {
            QString kunde, type, samtykke;
        };
        std::vector<Element> elementer;
        elementer.reserve(a.size());
        QList<int> kunder;
        QSet<int> sett;
        for (const Json &e : a) {
            Element el{medlem(e, "customerNumber").trimmed(), medlem(e, "type").trimmed(),
                       medlem(e, "consent").trimmed()};
            bool tall = false;
            const int id = el.kunde.toInt(&tall);
            // The set drops repeats while the list keeps the order of first appearance: customers
            // 7, 12, 7 are loaded as 7, 12.
            if (tall && !sett.contains(id)) {
                sett.insert(id);
                kunder << id;
            }
            elementer.push_back(std::move(el));
        }
        // The customers of the answer are read at once, in the answer's order.
        if (!kunder.isEmpty())
            km.LocateKunder(kunder);
        // Tries the next row first, because the rows were asked for in the answer's order and the
        // wanted customer is usually there. When that row is another one, for instance because the
        // answer returns to an earlier customer, the whole set is searched.
        const auto finn = [&k](const QString &kunde) {
            if (k.isEmpty())
                return false;
            if (!k.eof()) {
                k.next();
                if (!k.eof() && k.fieldByName(S("KU_ID")).asString() == kunde)
                    return true;
            }
            return k.locate(S("KU_ID"), kunde.toInt());
        };
        for (const Element &el : elementer) {
            if (fremdrift)
                fremdrift->StepIt();
            // Lets the progress window repaint during a long run. Other pending events are handled
            // here as well, possibly while a row is being edited.
            QCoreApplication::processEvents();
            const QString &kunde = el.kunde, &type = el.type, &samtykke = el.samtykke;
            if (kunde.isEmpty() || type.isEmpty() || samtykke.isEmpty())
                continue;
            // The previous customer's changes are saved before the cursor leaves the row.
            if (kunde != kuId()) {
                if (k.isEditing())
                    k.post();
                // An unknown customer is skipped. The cursor may have moved by then, but the next
                // element is compared with the row actually current, so its consent cannot land on
                // the wrong customer.
                if (!finn(kunde))
                    continue;
            }
            // Type "-1" stands for erasing the customer's data instead of setting one consent. The
            // consent text must still be present to get past the test above, but its value is not
            // used.
            const bool erasure = type == QLatin1String("-1");
            const QString kolonne = erasure ? QString() : KolonneForType(type, dekk);
            if (!erasure && kolonne.isEmpty())
                continue;
            // Set only once the element is known to change something, so that skipped elements do
            // not decide which customer is shown at the end.
            sist = kunde;
            if (!k.isEditing())
                k.edit();
            if (erasure) {
                TKundeDataModule::SettKundedataSlettet(k);
            } else {
                // Only the exact text "true" gives consent; any other value, "TRUE" and "1"
                // included, is stored as no consent.
                k.fieldByName(kolonne).setAsBoolean(samtykke == QLatin1String("true"));
            }
        }
    } catch (...) {
        // The row being edited is cancelled, while rows posted earlier in the run are not undone
        // here. The inner try keeps a failing clean-up from replacing the exception that is passed
        // on below.
        try {
            avslutt(false);
        } catch (const std::exception &) {
            // The run's own failure is the one to report.
        }
        throw;
    }
    avslutt(true);
}

// The customer is named in the query, and the form body is sent empty.
bool TKundeSamtykke::DeleteSamtykkeUser(const QString &sCustNo)
{
    const QString tok = GetValidSamtykkeToken();
    if (tok.isEmpty())
        return false;
    try {
        const Konto k = konto();
        const QByteArray q =
            "deliveringsystem=Molvex&OrgNumber=" + pct(k.orgnr) + "&CustomerNumber=" + pct(sCustNo);
        const HttpResponse r =
            kall(k.url, S("samtykke/consent/deleteuser"), q, "POST", tok, m_caFile, k.http,
                 [](HttpRequest &r) { r.setFormBody({}); });
        // Success is a 2xx status with an empty body. A 2xx answer with text in it counts as a
        // failure and is logged with its status; a status of 400 or above has already raised in
        // kall.
        if (r.status >= 200 && r.status < 300 && r.body.trimmed().isEmpty())
            return true;
        logg(S("Sletting av kunde hos samtykketjenesten feilet. Tjenesten svarte med status ") +
             QString::number(r.status) + S("."));
    } catch (const std::exception &e) {
        logg(S("Sletting av kunde hos samtykketjenesten feilet. ") + feiltekst(e));
    }
    return false;
}

// Does nothing on a centrally managed installation or while the address, user or password is
// missing. False therefore means either that no fetch was due or that it failed.
bool TKundeSamtykke::OppdaterVedOppstart(platform::Connection &c, bool sentralstyrt)
{
    try {
        if (sentralstyrt || !Maindatamodule)
            return false;
        // The password is looked at without being opened.
        if (Innstill(&c).IN_SAMTYKKE_URL().text().trimmed().isEmpty() ||
            Innstill(&c).IN_SAMTYKKE_BRUKER().text().trimmed().isEmpty() ||
            !Innstill(&c).IN_SAMTYKKE_PASSORD_Satt())
            return false;
        const QVariant sist = InnstillLagret(&c).IN_SAMTYKKE_DATO().value();
        // At most one fetch a day: after one on 5 March at 08:00, a start at 07:59 the next day is
        // skipped and one at 08:01 fetches. Without a stored date the fetch is made at once.
        if (!sist.isNull() && sist.toDateTime().isValid() &&
            sist.toDateTime().addDays(1) >= platform::ShopClock::now())
            return false;
        if (!Oppdatersamtykker(QString()))
            return false;
        // The date moves only after a successful fetch, so after a failure the next start asks
        // again from the old date.
        c.exec(S("update innstill set in_samtykke_dato = statement_timestamp()::timestamp"));
        return true;
    } catch (const std::exception &e) {
        logg(S("Uthenting av samtykker feilet. ") + feiltekst(e));
    }
    return false;
}

// One client for the whole process, created at first use, so that its callers share the same
// token.
TKundeSamtykke &KundeSamtykke()
{
    static TKundeSamtykke klient;
    return klient;
}
