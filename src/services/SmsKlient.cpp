/*
 * Sends SMS messages through a web service and keeps the text templates for them. SendEnSMS_Api
 * builds the request in the caller's thread, with a bearer token from GetValidSMSToken, and gives
 * it to a thread pool. The worker fills a shared Svar and posts it back as a queued call to
 * avslutt, which judges the answer, stores the document row, runs the callback and emits
 * sendingFerdig. The token, its expiry and the count of messages under way have no lock, so
 * sending belongs in the client's own thread. That thread must run an event loop for outcomes to
 * arrive; VentPaaSendinger runs one itself.
 */
#include "SmsKlient.h"

#include "foundation/Credentials.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "foundation/SmsKoer.h"
#include "shared/ErrorLog.h"
#include "platform/idletime.h"
#include "shared/SharedDialogs.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/net/json.h"
#include "platform/utf8.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThreadPool>
#include <QUrl>

#include <chrono>

using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::HttpResponse;

namespace {

// Not owned. A TSmsKlient withdraws itself in its destructor; whoever installs another kind of
// sender must take it out before destroying it.
TSmsUtsender *g_utsender = nullptr;

// The service's failures are the error log's, never a message box.
void logg(const QString &tekst)
{
    TSmsKlient::Logg(tekst);
}

// A token is good for 0.9 day from the moment it was had.
constexpr qint64 kTokenLevetidSek = 86400 * 9 / 10;

const QByteArray kAcceptEncoding = "gzip,deflate";
const QByteArray kUserAgent = "Apache-HttpClient/4.5.2 (Java/12.0.1)";

// Every form a secret can take in an answer that echoes the request.
void meldHemmelighet(const QString &s)
{
    if (s.isEmpty())
        return;
    ErrorLog::registerSecret(s);
    // The form body carries the secret percent-encoded: "a&b" travels as "a%26b".
    ErrorLog::registerSecret(QString::fromLatin1(QUrl::toPercentEncoding(s)));
    // dump() returns the text escaped and in double quotes; the substr drops the two quotes, so
    // a"b is registered as a\"b.
    const std::string json = platform::net::Json(s.toStdString()).dump();
    ErrorLog::registerSecret(QString::fromStdString(json.substr(1, json.size() - 2)));
    const std::string ascii =
        platform::net::Json(s.toStdString()).dump(-1, ' ', true); // \u escapes
    ErrorLog::registerSecret(QString::fromStdString(ascii.substr(1, ascii.size() - 2)));
}

// Only https carries the account: anything else sends nothing at all.
QString adresseFeil(const QString &url)
{
    const QUrl u(url);
    if (url.trimmed().isEmpty())
        return S("Adressen til SMS-tjenesten (IN_SMS_API_URL) er ikke satt.");
    if (!u.isValid() || u.scheme().toLower() != QLatin1String("https") || u.host().isEmpty())
        return S("Adressen til SMS-tjenesten må begynne med https://.");
    // Empty means the address can be used; the callers throw any other text as an error.
    return QString();
}

void fellesHoder(HttpRequest &r)
{
    r.setHeader("Accept-Encoding", kAcceptEncoding);
    r.setHeader("User-Agent", kUserAgent);
    // Error statuses must come back as ordinary answers: avslutt tells 401 and 500 upwards apart
    // by the status, and the answer's text goes to the log.
    r.raiseOnErrorStatus = false;
}

QString lesMalfil(const QString &fil)
{
    QFile f(fil);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::Error(S("Kan ikke lese malen %1: %2").arg(fil, f.errorString()));
    const QByteArray bytes = f.readAll();
    // Written by this program in Windows-1252; a file saved by an editor as UTF-8 reads too.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // UTF-8 is tried first because it can be checked: a Windows-1252 "å" is the single byte E5,
    // which is invalid UTF-8 when an ordinary letter follows. Windows-1252 accepts nearly
    // anything, so the opposite order would hide the difference.
    QString tekst = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder ansi("windows-1252");
        tekst = ansi.decode(bytes);
    }
    return tekst;
}

// Accepts both kinds of line ending and drops one empty last line: "a\r\nb\r\n" splits into "a\r",
// "b\r" and "", and comes out as "a" and "b". An empty text gives an empty list.
QStringList linjer(const QString &tekst)
{
    QStringList l = tekst.split(QLatin1Char('\n'));
    for (QString &s : l)
        if (s.endsWith(QLatin1Char('\r')))
            s.chop(1);
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

void skrivMalfil(const QString &fil, const QString &tekst)
{
    QStringEncoder ansi("windows-1252");
    // The closing line break is the one linjer drops again on reading, so a template comes back as
    // it was given.
    const QByteArray bytes = ansi.encode(tekst + S("\r\n"));
    QFile f(fil);
    // The flush belongs to the test: QFile buffers, so a full disk may show itself only there.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
        !f.flush())
        throw platform::Error(S("Kan ikke skrive malen %1: %2").arg(fil, f.errorString()));
}

} // namespace

TSmsUtsender::~TSmsUtsender() = default;

TSmsUtsender *SmsUtsender()
{
    return g_utsender;
}

void SetSmsUtsender(TSmsUtsender *sender)
{
    g_utsender = sender;
}

// What came back from one send, carried from the worker to the client's thread.
struct TSmsKlient::Svar
{
    QString nummer;
    QString feil; // a transfer that failed
    // Stays 0 when the transfer failed, which is why avslutt looks at feil before the status.
    int status = 0;
    QString tekst;
    std::optional<TSmsDokument> dokument;
    QDateTime overlevert;
    Ferdig ferdig;
};

struct TSmsKlient::Arbeidere
{
    QThreadPool pool;
};

const char *const TSmsKlient::StandardBruker = "q7xk|zv2031LMS";
const char *const TSmsKlient::StandardPassord = "~:Vp{)3k9*Wn>c]E";

TSmsKlient::TSmsKlient(platform::Connection *db, LesInnlogging innlogging, QObject *parent)
    : QObject(parent), m_db(db), m_innlogging(std::move(innlogging)),
      m_arbeidere(std::make_unique<Arbeidere>())
{
    m_arbeidere->pool.setMaxThreadCount(8);
}

// Waits for running requests, but outcomes still queued are discarded with the object: no row is
// stored and no callback runs for them. Call VentPaaSendinger first where they matter.
TSmsKlient::~TSmsKlient()
{
    // The workers reach this object; what they deliver after this is dropped with it.
    m_arbeidere->pool.waitForDone();
    if (g_utsender == this)
        g_utsender = nullptr;
}

TSmsInnlogging TSmsKlient::LagretInnlogging()
{
    TSmsInnlogging i;
    // Only the address is trimmed; blanks in the user name or password are kept as part of them.
    i.url = Innstill().IN_SMS_API_URL().text().trimmed();
    i.bruker = Innstill().IN_SMS_API_BRUKER().text();
    i.passord = Innstill().IN_SMS_API_PASSORD();
    return i;
}

// Two separate updates, so a user name already set survives while an empty password is filled, and
// the reverse. Null, empty and blank count alike. A second run finds nothing to fill and returns
// false.
bool TSmsKlient::SkrivStandardInnlogging(platform::Connection &c)
{
    const QSqlQuery b = c.exec(
        S("update innstill set in_sms_api_bruker = :b "
          "where coalesce(trim(in_sms_api_bruker::text), '') = ''"),
        {{S("b"), S(StandardBruker)}});
    const QSqlQuery p = c.exec(
        S("update innstill set in_sms_api_passord = :p "
          "where coalesce(trim(in_sms_api_passord::text), '') = ''"),
        {{S("p"), Credentials::Encrypt(S("IN_SMS_API_PASSORD"), S(StandardPassord))}});
    return b.numRowsAffected() > 0 || p.numRowsAffected() > 0;
}

void TSmsKlient::GlemToken()
{
    // Messages already under way are unaffected: their requests carry their own copy of the token.
    m_token.clear();
    m_utloper = QDateTime();
}

void TSmsKlient::SettSamtidige(int antall)
{
    // Zero or a negative number becomes 1.
    m_arbeidere->pool.setMaxThreadCount(qMax(1, antall));
}

QDateTime TSmsKlient::naa() const
{
    return m_klokke ? m_klokke->now() : mainTimersClock().now();
}

// Blocks the calling thread until the answer or the time-out. It sets m_utloper but not m_token:
// the caller must store the returned token, or the expiry describes one that nobody kept. A
// failure leaves the old expiry as it was.
QString TSmsKlient::GetSMSToken()
{
    // Without a reader the account is empty, and adresseFeil then stops the request because the
    // address is missing.
    const TSmsInnlogging inn = m_innlogging ? m_innlogging() : TSmsInnlogging();
    meldHemmelighet(inn.passord);
    try {
        if (const QString f = adresseFeil(inn.url); !f.isEmpty())
            throw platform::Error(f);
        HttpRequest r;
        r.service = S("SMS-tjenesten");
        r.method = "POST";
        // The path is appended as plain text, so the stored address has to end with "/".
        r.url = QUrl(inn.url + S("token"));
        fellesHoder(r);
        r.setFormBody({{S("grant_type"), S("password")},
                       {S("username"), inn.bruker},
                       {S("password"), inn.passord}});
        r.secrets = QStringList{inn.passord};
        r.connectTimeout = std::chrono::seconds(15);
        r.timeout = std::chrono::seconds(30);
        r.caFile = m_caFile;
        HttpClient klient(m_http);
        const HttpResponse svar = klient.send(r);
        const QString tekst = svar.text();
        QString token;
        // A try of its own, so that an answer that is not JSON ends in the same branch as one
        // without access_token, with its text logged.
        try {
            const platform::net::Json j = platform::net::parseJson(svar.body, r.service);
            if (j.is_object())
                token = platform::net::jsonText(j, "access_token");
        } catch (const std::exception &) {
            // Not JSON: logged below with the answer.
        }
        if (token.isEmpty()) {
            logg(S("Feil med uthenting av SMS token: ") + tekst);
            return QString();
        }
        meldHemmelighet(token);
        // 0.9 day is 77760 seconds, or 21 hours 36 minutes: a token had at 08:00 is replaced from
        // 05:36 the next day.
        m_utloper = naa().addSecs(kTokenLevetidSek);
        return token;
    } catch (const std::exception &e) {
        logg(S("Problem med uthenting av SMS token: ") + platform::errorText(e));
        return QString();
    }
}

QString TSmsKlient::GetValidSMSToken()
{
    // Renewed at the moment recorded as the expiry.
    if (m_token.isEmpty() || !m_utloper.isValid() || naa() >= m_utloper) {
        try {
            m_token = GetSMSToken();
        } catch (const std::exception &e) {
            logg(S("Uthenting av SMS token feilet. ") + platform::errorText(e));
        }
    }
    // Empty after a failed fetch; the next call then tries again, since an empty token counts as
    // missing.
    return m_token;
}

// Everything before the pool start runs in the caller's thread, so a call that needs a new token
// lasts as long as the token request.
bool TSmsKlient::SendEnSMS_Api(const QString &sCustomerId, const QString &sPassword,
                               const QString &sPhoneNumber, const QString &sMessage,
                               const std::optional<TSmsDokument> &dokument, Ferdig ferdig)
{
    meldHemmelighet(sPassword);
    const QString melding = sMessage.trimmed();
    // Taken before any token fetch, so the stored date is when the message was handed over, not
    // when the service answered.
    const QDateTime overlevert = naa();
    try {
        const TSmsInnlogging inn = m_innlogging ? m_innlogging() : TSmsInnlogging();
        if (const QString f = adresseFeil(inn.url); !f.isEmpty())
            throw platform::Error(f);
        const QString token = GetValidSMSToken();
        meldHemmelighet(token);

        HttpRequest r;
        r.service = S("SMS-tjenesten");
        r.method = "POST";
        r.url = QUrl(inn.url + S("api/sms/send"));
        fellesHoder(r);
        r.setHeader("Authorization", "Bearer " + token.toUtf8());
        platform::net::Json body;
        body["CustomerId"] = sCustomerId;
        body["Password"] = sPassword;
        body["PhoneNumber"] = sPhoneNumber;
        body["Message"] = melding;
        r.setBody("application/json", platform::net::jsonBody(body));
        r.secrets = QStringList{sPassword, token};
        r.personalData = true;
        r.connectTimeout = std::chrono::seconds(15);
        r.timeout = std::chrono::seconds(60);
        r.caFile = m_caFile;

        // Shared between the worker's job and the queued completion, so the data lives until the
        // last of them is done.
        auto svar = std::make_shared<Svar>();
        svar->nummer = sPhoneNumber;
        svar->dokument = dokument;
        svar->overlevert = overlevert;
        svar->ferdig = std::move(ferdig);
        // A copy for the worker, which must not read m_http while SettHttp may be changing it.
        const platform::HttpClientSettings http = m_http;
        // Raised here and not in the worker, so a VentPaaSendinger called straight afterwards
        // already counts this message.
        ++m_underveis;
        m_arbeidere->pool.start([this, r, http, svar] {
            try {
                // A client per worker keeps its connection to the service between messages.
                thread_local std::unique_ptr<HttpClient> klient;
                if (!klient)
                    klient = std::make_unique<HttpClient>(http);
                else
                    klient->setSettings(http);
                // Only the captured copies and the shared Svar are used here; the client's own
                // fields are left to its thread.
                const HttpResponse a = klient->send(r);
                svar->status = a.status;
                svar->tekst = a.text();
            } catch (const std::exception &e) {
                svar->feil = platform::errorText(e);
                // An error without text must not stay empty: avslutt would take it for an answer
                // with status 0 and report Avvist instead of IkkeBedomt.
                if (svar->feil.isEmpty())
                    svar->feil = S("Ukjent feil");
            }
            QMetaObject::invokeMethod(this, [this, svar] { avslutt(*svar); },
                                      Qt::QueuedConnection);
        });
        return true;
    } catch (const std::exception &e) {
        logg(S("Sending av SMS via API til ") + sPhoneNumber + S(" feilet!''") +
             platform::errorText(e));
        // A token that could not serve is replaced at once.
        m_token = GetSMSToken();
        return false;
    }
}

// The order of the tests decides: a failed transfer, 401 and 500 upwards are settled before the
// text is read, so a 500 whose text holds "OK" is still IkkeBedomt. A 200 and a 404 without the
// quoted OK both end as Avvist.
void TSmsKlient::avslutt(const Svar &svar)
{
    --m_underveis;
    TSmsUtfall utfall = TSmsUtfall::Avvist;
    const QString feilet = S("Sending av SMS via API til ") + svar.nummer + S(" feilet!''");
    if (!svar.feil.isEmpty()) {
        logg(S("Error: ") + svar.feil);
        utfall = TSmsUtfall::IkkeBedomt;
    } else if (svar.status == 401) {
        // The service no longer takes this token: the next send fetches another.
        m_token.clear();
        logg(feilet + svar.tekst);
        utfall = TSmsUtfall::IkkeBedomt;
    } else if (svar.status >= 500) {
        logg(feilet + svar.tekst);
        utfall = TSmsUtfall::IkkeBedomt;
    } else if (ErAkseptert(svar.tekst)) {
        utfall = TSmsUtfall::Akseptert;
    } else {
        logg(feilet + svar.tekst);
    }
    // A client made without a database sends as usual but stores no row.
    if (utfall == TSmsUtfall::Akseptert && svar.dokument && m_db) {
        try {
            LagreDokument(*m_db, *svar.dokument, svar.overlevert);
        } catch (const std::exception &e) {
            // The message has gone already; only its log row is missing.
            logg(S("SMS til ") + svar.nummer + S(" ble sendt, men ikke lagret i kundens "
                                                 "dokumentlogg: ") +
                 platform::errorText(e));
        }
    }
    if (svar.ferdig) {
        // An exception from the callback must not escape into the event loop, nor keep the signal
        // below from being sent.
        try {
            svar.ferdig(utfall);
        } catch (const std::exception &e) {
            logg(platform::errorText(e));
        }
    }
    // Last on purpose: the row and the callback are done before a waiting VentPaaSendinger can
    // return. A callback that starts another message has raised the count by now, so the wait goes
    // on.
    Q_EMIT sendingFerdig();
}

void TSmsKlient::VentPaaSendinger()
{
    // With nothing under way no signal would come, and the loop below would never end.
    if (m_underveis <= 0)
        return;
    // A loop of its own: a thread that never ran one gets its event dispatcher here.
    QEventLoop loop;
    // The signal comes once per message; with three under way the first two leave the loop running
    // and the third ends it. No completion can slip in between the check above and exec, because
    // completions are delivered by this thread's own event loop.
    const auto c = connect(this, &TSmsKlient::sendingFerdig, &loop, [this, &loop] {
        if (m_underveis <= 0)
            loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(c);
}

void TSmsKlient::Logg(const QString &tekst)
{
    // Several callers log from inside a catch block, where a new exception would break their
    // promise to return a plain result.
    try {
        SharedDialogs::WriteToErrorLog(tekst);
    } catch (const std::exception &) {
        // The sending goes on without the line.
    }
}

bool TSmsKlient::ErAkseptert(const QString &svar)
{
    // The quotes and the capitals count: "Status":"OK" passes, a bare OK or "ok" does not.
    return svar.contains(QLatin1String("\"OK\""));
}

void TSmsKlient::LagreDokument(platform::Connection &c, const TSmsDokument &d,
                               const QDateTime &overlevert)
{
    // One statement: the customer window may be editing tblDokument meanwhile.
    const int id = NesteLedigId(c, S("DO_ID"), S("Dokument"));
    // An orId of 0 or less is stored as null, so the row points to no order.
    c.exec(S("insert into dokument (do_id, do_ku_id, do_dk_id, do_beskrivelse, do_dato, "
             "do_filnavn, do_or_id) values (:id, :ku, :dk, :besk, :dato, :fil, :ordre)"),
           {{S("id"), id},
            {S("ku"), d.kuId},
            {S("dk"), d.dkId},
            {S("besk"), d.beskrivelse.left(50)},
            {S("dato"), overlevert},
            {S("fil"), d.tekst.left(255)},
            {S("ordre"), d.orId > 0 ? QVariant(d.orId) : QVariant(QMetaType::fromType<int>())}});
}

QString TSmsKlient::GetSMSMal(const QString &mappe, const QString &MalType,
                              const QString &MalNavn, const QString &telefon,
                              const QString &navn)
{
    const QString fil = mappe + MalNavn;
    // An HTML template of older versions was plain text under the same name.
    if (!MalNavn.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) && !QFile::exists(fil)) {
        // "sms/Dekk.html" leads to "sms/Dekk.txt" in the same folder. For a name without a folder
        // path() is ".", which is left out.
        const QFileInfo fi(MalNavn);
        QString gammel = fi.path() == QLatin1String(".") ? QString() : fi.path() + QLatin1Char('/');
        gammel = mappe + gammel + fi.completeBaseName() + S(".txt");
        if (QFile::exists(gammel)) {
            QString t = linjer(lesMalfil(gammel)).join(S("\r\n"));
            // Placeholders such as <AA00000> would be read as tags in HTML; escaped, they show as
            // text. The converted file then exists, so the code further down reads it instead of
            // writing the default.
            t.replace(QLatin1Char('<'), S("&lt;")).replace(QLatin1Char('>'), S("&gt;"));
            skrivMalfil(fil, t);
        }
    }
    // Also the test of the kind: an unknown MalType returns empty below even when its file exists.
    QString standard;
    if (MalType == QLatin1String("DEKKHOTELL"))
        standard = S("Hei! Vi har satt av tidspunkt for hjulskift på <AA00000> den <00.00.0000> "
                     "kl. <00:00>. Ring oss på ") +
                   telefon + S(" dersom dette ikke passer. Mvh ") + navn;
    else if (MalType == QLatin1String("PKK"))
        standard = S("Hei! Har du husket EU kontroll for <AA00000>. Den skal være godkjent "
                     "innen <MND ÅR>. Kontak oss på ") +
                   telefon + S(" for bestilling av time. Mvh ") + navn;
    else if (MalType == QLatin1String("DM"))
        standard = S("Hei! Vi har i hele januar supertilbud på oljeskift på alle bilmerker! "
                     "Kontak oss på ") +
                   telefon + S(" for bestilling av time. Mvh ") + navn;
    else if (MalType == QLatin1String("Samtykke"))
        standard = S("Hei, vi trenger å få revidert dine samtykker hos oss slik at vi kan gi deg "
                     "best mulig oppfølging og service. Gå til link ") +
                   (MalNavn.contains(QLatin1String("html")) ? S("&lt;SAMTYKKE&gt;")
                                                            : S("<SAMTYKKE>")) +
                   S(" og rediger disse der. Mvh. ") + navn;
    else
        return QString();
    // An existing file wins over the default. The telephone number and name are therefore fixed
    // when the file is created; later values do not change it.
    if (QFile::exists(fil))
        return linjer(lesMalfil(fil)).join(S("\r\n"));
    skrivMalfil(fil, standard);
    return standard;
}
