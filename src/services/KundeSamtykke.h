#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>

class TSmsUtsender;
namespace platform {
class Connection;
}

// The maker's consent service: a bearer token for the installation's account, the
// customer's personal consent link (sent by SMS), the consent changes fetched into the
// customers, and the erasure a customer asked for. Failures go to the error log and come
// back as an empty link or false; none is shown.
class TKundeSamtykke
{
public:
    TKundeSamtykke();

    // Where the token lives: by default the client's own members, else the given ones.
    void BrukTokenFelt(QString *token, QDateTime *utloper);
    // Forgets the token and its expiry: the next call asks for a new one.
    void GlemToken();
    // Extra trusted CA certificates (tests); empty: the registry's value.
    void SettCaFil(const QString &caFile) { m_caFile = caFile; }
    // The sender of the SMS request; by default the program's (SmsUtsender()).
    std::function<TSmsUtsender *()> Utsender;
    // A tyre installation: the types 8 and 9 count too. By default the working mode's flags.
    std::function<bool()> DekkInstalled;
    // The workshop installation (MolvexVerksted as delivering system, else MolvexDekk).
    std::function<bool()> StandardInstalled;

    // A stated expiry is not waited for: the token is renewed this long before it.
    static constexpr std::chrono::minutes FornyFoer{5};
    // A token without a readable expiry is used this long from its request.
    static constexpr std::chrono::minutes LevetidUtenUtloep{72};
    // More elements than this show the progress window.
    static constexpr int VisFremdriftOver = 30;

    // The current token, renewed when it is missing or about to expire.
    QString GetValidSamtykkeToken();
    // Asks the service for a new token; empty (logged) when none came. Sets the time the
    // token is used until.
    QString GetSamtykkeToken();
    // The customer's personal consent link; empty when none came back. A sPhoneNo with
    // "@" is sent as an e-mail address.
    QString GetKundeSamtykkeUrl(const QString &sPhoneNo, const QString &sCustNo,
                                const QString &sCustName);
    // Sends the link by SMS and waits for the SMS service's verdict; the request is noted
    // on the customer once the service has accepted it. True exactly then.
    bool BeOmKundeSamtykke(int KundeId, const QString &Mobil, const QString &KundeNavn);
    // Fetches the changes since IN_SAMTYKKE_DATO (of one customer, or all when sCustNo is
    // empty) and applies them. The caller moves IN_SAMTYKKE_DATO when this is true.
    bool Oppdatersamtykker(const QString &sCustNo);
    // Applies a consent-change answer to the customers through the customer module's
    // save rules. Raises on an answer that is no JSON array or a refused save; the
    // customer current before is current again on every way out.
    void OppdaterKundeSamtykker(const QString &s);
    // Erases the customer at the service: true exactly on an empty success answer.
    bool DeleteSamtykkeUser(const QString &sCustNo);

    // The start-up's daily fetch: outside central management, with the service's address
    // and account set, when IN_SAMTYKKE_DATO is more than a day old or empty. The date
    // moves to the server's time only after a successful fetch. Failures are logged.
    // True when the date moved.
    bool OppdaterVedOppstart(platform::Connection &c, bool sentralstyrt);

    // What the answer's type sets: the column of type "1" … "9", or empty for a type
    // that sets nothing here ("-1" is the erasure, handled apart).
    static QString KolonneForType(const QString &type, bool dekkInstallert);
    // The seven consent columns.
    static const char *const SamtykkeKolonner[7];

private:
    struct Konto;
    Konto konto() const;
    QString &token();
    QDateTime &utloper();

    QString m_egetToken;
    QDateTime m_egenUtlop;
    QString *m_token = nullptr;
    QDateTime *m_utloper = nullptr;
    QString m_caFile;
};

// The program's consent client.
TKundeSamtykke &KundeSamtykke();
