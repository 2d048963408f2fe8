/*
 * Builds reminder and notice texts and sends them as SMS. Tick drives the automatic part: it drops
 * the cached settings, runs the queues, waits for the sender and hands back the claims whose
 * message got no verdict. The queue loops and the single-message methods all end in send, which
 * takes the account number and password from the cached readers. Only the loops pass a claim
 * along, so only their bookings can land in m_frigis.
 */
#include "AutoSms.h"

#include "foundation/SmsKoer.h"
#include "platform/Conversions.h"
#include "platform/idletime.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "services/SmsKlient.h"
#include "platform/utf8.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>

using Ko = SmsKo;

namespace {

void logg(const QString &tekst)
{
    TSmsKlient::Logg(tekst);
}

constexpr qint64 kTimeMs = 3600 * 1000;
constexpr qint64 kDoegnMs = 24 * kTimeMs;

} // namespace

TAutoSms::TAutoSms(platform::Connection &c, TSmsUtsender &sender, const MainTimersClock &klokke)
    : m_c(c), m_sender(sender), m_klokke(klokke)
{
}

// Searches a plain list because pointers to members can be compared for equality but have no order
// or standard hash to key a map by. A miss reads the settings row and keeps the text, even an
// empty one, until Tick clears the list.
QString TAutoSms::lest(Kolonne kolonne) const
{
    for (const auto &[k, v] : std::as_const(m_innstillinger))
        if (k == kolonne)
            return v;
    const QString v = (InnstillLagret(&m_c).*kolonne)().text();
    m_innstillinger.append({kolonne, v});
    return v;
}

QString TAutoSms::lestPassord() const
{
    if (!m_passord)
        m_passord = InnstillLagret(&m_c).IN_SMSPASSORD();
    return *m_passord;
}

// autoSmsTid is a fraction of a day: 0.375 gives start 32400000 ms, which is 09:00. The window
// then runs from 09:00:00.001 to 09:59:59.999, as both ends are excluded.
bool TAutoSms::IDagligVindu(const QTime &naa, double autoSmsTid)
{
    const qint64 start = qRound64(autoSmsTid * double(kDoegnMs));
    const qint64 t = naa.msecsSinceStartOfDay();
    return start < t && t < start + kTimeMs;
}

void TAutoSms::Tick(int autoSms, double autoSmsTid)
{
    m_frigis.clear();
    m_innstillinger.clear(); // the texts and switches as they stand at this tick
    m_passord.reset();
    if (autoSms == 1 && IDagligVindu(m_klokke.now().time(), autoSmsTid)) {
        // The two daily queues share one try: if the appointment queue throws, the tyre queue is
        // skipped in this tick, while the service queue below still runs.
        try {
            SendSms();
            SendSmsDekkhotell();
        } catch (const std::exception &e) {
            logg(S("Automatisk SMS-påminnelse feilet: ") + platform::errorText(e));
        }
    }
    try {
        if (TInnstillingVerdi(lest(&TInnstill::IN_AUTO_SMS_SERVICE)).boolOr(false))
            SendSmsService();
    } catch (const std::exception &e) {
        logg(S("Automatisk SMS-påminnelse om service feilet: ") + platform::errorText(e));
    }
    // Handed back only now: inside the loops the queue would give the same booking again.
    m_sender.VentPaaSendinger();
    for (const Krav &k : std::as_const(m_frigis)) {
        try {
            FrigiSmsPaaminnelse(m_c, k.first, k.second);
        } catch (const std::exception &e) {
            logg(S("SMS-påminnelse %1 kunne ikke legges tilbake i køen: ").arg(k.second) +
                 platform::errorText(e));
        }
    }
    m_frigis.clear();
}

void TAutoSms::SendSms()
{
    loop(Ko::Avtale);
}

void TAutoSms::SendSmsDekkhotell()
{
    loop(Ko::Dekkhotell);
}

void TAutoSms::SendSmsService()
{
    loop(Ko::Service);
}

// Handles one booking per round and opens the query anew for the next. Besides an exception, an
// empty result is the only way out, so an open must not give a booking already handled.
void TAutoSms::loop(Ko ko)
{
    std::unique_ptr<platform::Query> q = LagSmsKo(ko, &m_c);
    for (;;) {
        q->close();
        // The time is set afresh each round, because working through a long queue can take a
        // while.
        q->setParam(S("nu"), m_klokke.now());
        q->open();
        if (q->isEmpty())
            return;
        auto f = [&q](const char *navn) -> platform::Field & {
            return q->fieldByName(QString::fromLatin1(navn));
        };
        const int abId = f("AB_ID").asInteger();
        const int kuId = f("ku_id").asInteger();
        const QString regnr = f("or_bilregnr").asString().trimmed();
        const QString mobil = f("Mobil").asString().trimmed();
        if (mobil.isEmpty())
            continue; // claimed and skipped for want of a number
        const Krav krav{ko, abId};
        switch (ko) {
        case Ko::Avtale:
        case Ko::Dekkhotell:
            // For the tyre queue or_id is not read; -1 makes sendEnSms skip the order lookup and
            // leave the document's order id at 0.
            sendEnSms(kuId, ko == Ko::Avtale ? f("or_id").asInteger() : -1, mobil,
                      f("an_navn").asString().trimmed(), regnr, f("AB_FRA").asDateTime(), krav);
            break;
        case Ko::Service: {
            QString tekst = lest(&TInnstill::IN_AUTO_SMS_SERVICE_TEKST);
            tekst.replace(S("<REGNR>"), regnr, Qt::CaseInsensitive);
            if (tekst.isEmpty())
                continue;
            const QString nr = Conversions::MakeValidPhoneNo(mobil);
            TSmsDokument d;
            d.kuId = kuId;
            d.beskrivelse = S("sendt til: ") + nr;
            d.tekst = tekst;
            send(nr, tekst, d, krav);
            break;
        }
        }
    }
}

// Works only on its arguments, so the caller supplies today's date and the department name. With
// today 3 March and an appointment on 4 March at 08:30, TIDSPUNKT becomes "i morgen kl. 08:30", or
// just "i morgen" when visTid is false.
QString TAutoSms::Paaminnelsestekst(const QString &mal, const QDateTime &FraTid,
                                    const QDate &iDag, bool visTid, const QString &Ansatt,
                                    const QString &Regnr, const QString &avdeling)
{
    QString t = mal;
    const QLocale norsk(QLocale::NorwegianBokmal, QLocale::Norway);
    QString tidspunkt;
    // Tomorrow means the next calendar date, not 24 hours ahead; other dates get the Norwegian
    // weekday name whatever language the machine uses.
    if (FraTid.date() == iDag.addDays(1))
        tidspunkt = visTid ? S("i morgen kl. ") + FraTid.toString(S("HH:mm")) : S("i morgen");
    else
        tidspunkt = norsk.toString(FraTid, visTid ? S("dddd dd.MM HH:mm") : S("dddd dd.MM"));
    t.replace(S("<TIDSPUNKT>"), tidspunkt, Qt::CaseInsensitive);
    t.replace(S("<ANSATT>"), Ansatt, Qt::CaseInsensitive);
    if (!Regnr.isEmpty()) {
        t.replace(S("<FOR_REGNR>"), S("for ") + Regnr, Qt::CaseInsensitive);
    } else {
        // The placeholder goes together with the blank after it, so the words on either side end
        // up with one blank between them instead of two.
        t.replace(S("<FOR_REGNR> "), QString(), Qt::CaseInsensitive);
        // At the very end it goes with the blank before it, so no blank is left over.
        static const QRegularExpression slutt(S(" ?<FOR_REGNR>$"),
                                              QRegularExpression::CaseInsensitiveOption);
        t.remove(slutt);
    }
    if (t.contains(S("<AVDELING>"), Qt::CaseInsensitive))
        t.replace(S("<AVDELING>"), avdeling, Qt::CaseInsensitive);
    return t;
}

// Returns whether the sending started; how it ended comes through ferdig. A claim goes into
// m_frigis when the sending does not start or ends as IkkeBedomt, and any other outcome leaves the
// booking claimed. The callback holds this object, which must therefore live until the sender is
// done with it.
bool TAutoSms::send(const QString &mobil, const QString &tekst, const TSmsDokument &dokument,
                    std::optional<Krav> krav)
{
    TSmsUtsender::Ferdig ferdig;
    if (krav)
        ferdig = [this, k = *krav](TSmsUtfall u) {
            if (u == TSmsUtfall::IkkeBedomt)
                m_frigis << k;
        };
    const bool startet = m_sender.SendEnSMS_Api(lest(&TInnstill::IN_SMSKUNDENR).trimmed(),
                                                lestPassord(), mobil, tekst,
                                                dokument, std::move(ferdig));
    if (!startet && krav)
        m_frigis << *krav;
    return startet;
}

bool TAutoSms::SendEnSms(int KundeId, int OrId, const QString &Mobil, const QString &Ansatt,
                         const QString &Regnr, const QDateTime &FraTid)
{
    return sendEnSms(KundeId, OrId, Mobil, Ansatt, Regnr, FraTid, std::nullopt);
}

bool TAutoSms::sendEnSms(int KundeId, int OrId, const QString &Mobil, const QString &Ansatt,
                         const QString &Regnr, const QDateTime &FraTid, std::optional<Krav> krav)
{
    const QString mal = lest(&TInnstill::IN_AUTO_SMS_TEKST);
    QString avdeling;
    // The order is looked up only when the template uses the department name, which spares a query
    // per message otherwise.
    if (mal.contains(S("<AVDELING>"), Qt::CaseInsensitive)) {
        if (OrId > 0)
            avdeling = m_c.scalar(S("select k.ku_navn::text from ordre o join kunde k on "
                                    "k.ku_id = o.or_fra_av_ku_id where o.or_id = :id"),
                                  {{S("id"), OrId}})
                           .toString()
                           .trimmed();
        // Without an order or a name the shop's own name stands in.
        if (avdeling.isEmpty())
            avdeling = lest(&TInnstill::IN_NAVN);
    }
    const QString tekst =
        Paaminnelsestekst(mal, FraTid, m_klokke.now().date(),
                          TInnstillingVerdi(lest(&TInnstill::IN_AUTO_SMS_VISTID)).intOr(0) == 1,
                          Ansatt, Regnr.trimmed(), avdeling);
    const QString nr = Conversions::MakeValidPhoneNo(Mobil);
    TSmsDokument d;
    d.kuId = KundeId;
    d.beskrivelse = S("Sendt til: ") + nr;
    d.tekst = tekst;
    d.orId = OrId > 0 ? OrId : 0;
    return send(nr, tekst, d, krav);
}

// beskrivelse is only the opening of the description; the number is added to it. No claim goes
// along, so nothing is handed back to a queue.
bool TAutoSms::enkel(int KundeId, const QString &Mobil, const QString &Melding,
                     const QString &beskrivelse)
{
    const QString nr = Conversions::MakeValidPhoneNo(Mobil);
    TSmsDokument d;
    d.kuId = KundeId;
    d.beskrivelse = beskrivelse + nr;
    d.tekst = Melding;
    return send(nr, Melding, d, std::nullopt);
}

bool TAutoSms::SendEnServiceSms(int KundeId, const QString &Mobil, const QString &Melding,
                                const QString &sType)
{
    (void)sType; // names the kind; the message is the same
    return enkel(KundeId, Mobil, Melding, S("sendt til: "));
}

bool TAutoSms::SendEnDM_PKKSms(int KundeId, const QString &Mobil, const QString &Melding,
                               const QString &sType)
{
    return SendEnServiceSms(KundeId, Mobil, Melding, sType);
}

bool TAutoSms::SendEnDekkhotellSms(int KundeId, const QString &Mobil, const QString &Melding)
{
    return enkel(KundeId, Mobil, Melding, S("Dekkhotellinnk.: "));
}

// The left join lets an order without a customer row still use its own SMS number. midt is joined
// on as it stands and must therefore carry a blank at both ends.
bool TAutoSms::melding(int orId, const QString &midt, const QString &nr, const QString &adr)
{
    QSqlQuery q = m_c.exec(S("select o.or_sms::text, k.ku_mobil::text, o.or_ku_id from ordre o "
                             "left join kunde k on k.ku_id = o.or_ku_id where o.or_id = :id"),
                           {{S("id"), orId}});
    if (!q.next())
        return false;
    const QString orSms = q.value(0).toString().trimmed();
    const QString nummer =
        Conversions::MakeValidPhoneNo(orSms.isEmpty() ? q.value(1).toString() : orSms);
    const int kuId = q.value(2).toInt();
    // Tested after the conversion, so a number that MakeValidPhoneNo turns into an empty text
    // stops the message too.
    if (nummer.isEmpty())
        return false;
    const QString tekst = S("Til info: ") + lest(&TInnstill::IN_NAVN) + midt + nr +
                          S(" til e-post adresse ") + adr + S(".");
    TSmsDokument d;
    d.kuId = kuId;
    d.beskrivelse = S("Melding om faktura sendt til: ") + nummer;
    d.tekst = tekst;
    return send(nummer, tekst, d, std::nullopt);
}

bool TAutoSms::SendEnFakturaMeldingSMS(int orId, const QString &sFaktruaNr,
                                       const QString &sMailAdr)
{
    return melding(orId, S(" har sendt deg faktura med fakturanr. "), sFaktruaNr, sMailAdr);
}

bool TAutoSms::SendEnTilbudMeldingSMS(int orId, const QString &sTilbudNr, const QString &sMailAdr)
{
    return melding(orId, S(" har sendt deg tilbud med tilbudsnr. "), sTilbudNr, sMailAdr);
}
