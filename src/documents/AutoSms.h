#pragma once

#include "foundation/Innstill.h"
#include "foundation/SmsKoer.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace platform {
class Connection;
}
class MainTimersClock;
class TSmsUtsender;
struct TSmsDokument;

// The SMS the program sends by itself: the daily reminders of tomorrow's appointments
// and tyre changes, the service reminders of every tick, and the single messages other
// features send on an event. Headless: it works on the connection, the sender and the
// clock it is given, reading the settings row of that connection when it needs them.
class TAutoSms
{
public:
    TAutoSms(platform::Connection &c, TSmsUtsender &sender, const MainTimersClock &klokke);

    // The work of one tick of tSms: the daily reminders when `autoSms` is 1 and the
    // clock lies strictly inside the hour after `autoSmsTid` (a fraction of a day), the
    // service reminders when IN_AUTO_SMS_SERVICE is on. Waits for its messages, then
    // hands back to their queues those the service never judged. A failing queue goes
    // to the error log; the next tick tries again.
    void Tick(int autoSms, double autoSmsTid);
    static bool IDagligVindu(const QTime &naa, double autoSmsTid);

    // The three loops: claim, send, claim the next, until the queue is empty.
    void SendSms();
    void SendSmsDekkhotell();
    void SendSmsService();

    // The appointment and tyre-change reminder from IN_AUTO_SMS_TEKST.
    bool SendEnSms(int KundeId, int OrId, const QString &Mobil, const QString &Ansatt,
                   const QString &Regnr, const QDateTime &FraTid);
    // The text of that reminder; `avdeling` is the name put for "<AVDELING>".
    static QString Paaminnelsestekst(const QString &mal, const QDateTime &FraTid,
                                     const QDate &iDag, bool visTid, const QString &Ansatt,
                                     const QString &Regnr, const QString &avdeling);

    // Prepared messages: service reminders ("SERVICE"), mail-outs ("PKK ", "DM ") and the
    // tyre-hotel recall. The text goes as it is.
    bool SendEnServiceSms(int KundeId, const QString &Mobil, const QString &Melding,
                          const QString &sType);
    bool SendEnDM_PKKSms(int KundeId, const QString &Mobil, const QString &Melding,
                         const QString &sType);
    bool SendEnDekkhotellSms(int KundeId, const QString &Mobil, const QString &Melding);

    // The note to the customer of order `orId` that an invoice or a quote was e-mailed:
    // to the order's SMS number, else the customer's mobile; nothing without either.
    bool SendEnFakturaMeldingSMS(int orId, const QString &sFaktruaNr, const QString &sMailAdr);
    bool SendEnTilbudMeldingSMS(int orId, const QString &sTilbudNr, const QString &sMailAdr);

private:
    using Krav = std::pair<SmsKo, int>;
    // A column of the settings row of the connection, read once for the work of one tick
    // or one message; the account's password likewise.
    using Kolonne = TInnstillingVerdi (TInnstill::*)() const;
    QString lest(Kolonne kolonne) const;
    QString lestPassord() const;
    bool send(const QString &mobil, const QString &tekst, const TSmsDokument &dokument,
              std::optional<Krav> krav);
    void loop(SmsKo ko);
    bool sendEnSms(int KundeId, int OrId, const QString &Mobil, const QString &Ansatt,
                   const QString &Regnr, const QDateTime &FraTid, std::optional<Krav> krav);
    bool enkel(int KundeId, const QString &Mobil, const QString &Melding,
               const QString &beskrivelse);
    bool melding(int orId, const QString &midt, const QString &nr, const QString &adr);

    platform::Connection &m_c;
    TSmsUtsender &m_sender;
    const MainTimersClock &m_klokke;
    // The claims whose message the service never judged, handed back after the loops.
    QList<Krav> m_frigis;
    mutable QList<std::pair<Kolonne, QString>> m_innstillinger;
    mutable std::optional<QString> m_passord;
};
