#pragma once

#include "platform/httpsettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Connection;
}
class MainTimersClock;

// The DOKUMENT row of one message: stored once the service has accepted it.
struct TSmsDokument
{
    int kuId = 0;
    int dkId = 4; // "SMS"
    QString beskrivelse; // cut to 50 characters when stored
    QString tekst;       // DO_FILNAVN, cut to 255 characters
    int orId = 0;        // 0: no order
};

// How the service judged one message.
enum class TSmsUtfall {
    Akseptert,  // the answer holds the quoted OK
    Avvist,     // the service answered without it: it judged the message and said no
    IkkeBedomt, // never judged: no connection, a time-out, 401 or a server error
};

// The one way an SMS leaves the program. Features call the installed sender; their
// tests install a recording one.
class TSmsUtsender
{
public:
    using Ferdig = std::function<void(TSmsUtfall)>;
    virtual ~TSmsUtsender();

    // Hands one message to the service. True when the request was started; the outcome
    // arrives later, in the sender's thread: `dokument` is stored only when the service
    // accepted, and `ferdig` (when given) hears the outcome. False when it could not
    // start (logged; neither the row nor `ferdig` follows).
    virtual bool SendEnSMS_Api(const QString &sCustomerId, const QString &sPassword,
                               const QString &sPhoneNumber, const QString &sMessage,
                               const std::optional<TSmsDokument> &dokument = std::nullopt,
                               Ferdig ferdig = {}) = 0;
    // Returns once every message started has its outcome (each within its time-out),
    // processing events but no user input meanwhile.
    virtual void VentPaaSendinger() = 0;
};

// The sender of the running program (the main window's client), or null.
TSmsUtsender *SmsUtsender();
void SetSmsUtsender(TSmsUtsender *sender);

// The service account of the token request, as stored.
struct TSmsInnlogging
{
    QString url; // IN_SMS_API_URL, ending with "/"
    QString bruker;
    QString passord;
};

// The client of the SMS service: a bearer token by password grant, then one JSON post
// per message. Tokens are fetched synchronously in the client's thread; each message
// travels on a worker with a request of its own, and its completion comes back to the
// client's thread, which judges the answer and writes the DOKUMENT row on `db`.
// Passwords and tokens are registered with the error log before any request goes.
class TSmsKlient : public QObject, public TSmsUtsender
{
    Q_OBJECT
public:
    using LesInnlogging = std::function<TSmsInnlogging()>;
    // `db` (not owned) takes the rows; `innlogging` is read at every token request.
    TSmsKlient(platform::Connection *db, LesInnlogging innlogging, QObject *parent = nullptr);
    ~TSmsKlient() override;

    // The stored account of Maindatamodule's settings row (the password decrypted).
    static TSmsInnlogging LagretInnlogging();
    // The built-in account of older versions, written into empty settings at start-up.
    static const char *const StandardBruker;
    static const char *const StandardPassord;
    // Fills IN_SMS_API_BRUKER and IN_SMS_API_PASSORD (encrypted) of the settings row
    // where they are empty. True when something was written.
    static bool SkrivStandardInnlogging(platform::Connection &c);

    // The token is the client's own, for as long as the client lives.
    QString Token() const { return m_token; }
    QDateTime TokenUtloper() const { return m_utloper; }
    // Forgets the token: the next message fetches another.
    void GlemToken();
    // The clock of the expiry and of DO_DATO (not owned; null: the main timers' clock).
    void SettKlokke(const MainTimersClock *klokke) { m_klokke = klokke; }
    void SettHttp(const platform::HttpClientSettings &s) { m_http = s; }
    void SettCaFil(const QString &caFile) { m_caFile = caFile; }
    // How many messages may travel at once.
    void SettSamtidige(int antall);
    int Underveis() const { return m_underveis; }

    // A fresh token, or empty (logged) when none could be had; sets the expiry.
    QString GetSMSToken();
    // The token to use now, fetched when there is none or it has expired.
    QString GetValidSMSToken();
    bool SendEnSMS_Api(const QString &sCustomerId, const QString &sPassword,
                       const QString &sPhoneNumber, const QString &sMessage,
                       const std::optional<TSmsDokument> &dokument = std::nullopt,
                       Ferdig ferdig = {}) override;
    void VentPaaSendinger() override;

    // A line of "errorlog.txt"; a log that cannot be written loses it quietly.
    static void Logg(const QString &tekst);
    // The answer test: the word OK in double quotes.
    static bool ErAkseptert(const QString &svar);
    // One bound insert of the row, DO_ID from the counter, DO_DATO = `overlevert`.
    // Raises on a database error.
    static void LagreDokument(platform::Connection &c, const TSmsDokument &d,
                              const QDateTime &overlevert);

    // The template `MalNavn` of kind `MalType` in `mappe` (ending with a separator),
    // created with the kind's default text when missing; "" for an unknown kind.
    // Raises when the file cannot be read or written.
    static QString GetSMSMal(const QString &mappe, const QString &MalType,
                             const QString &MalNavn, const QString &telefon,
                             const QString &navn);

Q_SIGNALS:
    void sendingFerdig();

private:
    struct Svar;
    void avslutt(const Svar &svar);
    QDateTime naa() const;

    platform::Connection *m_db;
    LesInnlogging m_innlogging;
    QString m_token;
    QDateTime m_utloper;
    const MainTimersClock *m_klokke = nullptr;
    platform::HttpClientSettings m_http;
    QString m_caFile;
    int m_underveis = 0;
    struct Arbeidere;
    std::unique_ptr<Arbeidere> m_arbeidere;
};
