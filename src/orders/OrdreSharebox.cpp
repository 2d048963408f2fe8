/*
 * Carries out the key-cabinet actions for the current order: it checks the order, talks to the
 * locker service through a TShareboxKlient and puts the questions and messages to the clerk.
 * Reserver first asks the service for a free place, then has the clerk confirm it, then reserves
 * it, and only after that writes a note on the order. Synlig tells from the status and the service
 * settings whether the button applies, and Tilbakestill releases a reservation by number without
 * touching the order. Both actions use the shared client unless the caller passes one.
 */
#include "OrdreSharebox.h"

#include "OrdreDataModule.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "services/Sharebox.h"
#include "platform/utf8.h"

#include <QPainter>
#include <QPixmap>

using platform::Button;
using platform::MessageKind;
using platform::prompts;

namespace {

// The session of the key locker, as the locker's service was given it; empty when unset.
QString shareboxSesjon()
{
    return Maindatamodule && Innstill().IN_SHAREBOX_SESSION_ID_Satt()
               ? Innstill().IN_SHAREBOX_SESSION_ID()
               : QString();
}

// Returns an empty text for a null or closed query, one without rows and a column that does not
// exist, so callers need only test for empty.
QString felt(platform::Query *q, const char *navn)
{
    if (!q || !q->isActive() || q->isEmpty())
        return {};
    platform::Field *f = q->findField(S(navn));
    return f ? f->asString().trimmed() : QString();
}

} // namespace

namespace OrdreSharebox {

QIcon Ikon()
{
    QPixmap p(16, 16);
    // A new pixmap has undefined content, so it must be cleared before the ring, the shaft and the
    // two teeth of the key are drawn.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x8f, 0x59, 0x02), 2));
    g.drawEllipse(QRectF(1.5, 4.5, 6, 6));
    g.drawLine(QPointF(7.5, 7.5), QPointF(14.5, 7.5));
    g.drawLine(QPointF(12.5, 7.5), QPointF(12.5, 11));
    g.drawLine(QPointF(10, 7.5), QPointF(10, 10));
    return QIcon(p);
}

bool Synlig(int status)
{
    return status >= 2 && status <= 5 &&
           !Innstill().IN_SHAREBOX_USER().text().trimmed().isEmpty() && Maindatamodule &&
           Innstill().IN_SHAREBOX_PASSWORD_Satt() &&
           Innstill().IN_SHAREBOX_SESSION_ID_Satt();
}

// Each early exit returns false with the order unchanged; the order is written to only once the
// service has accepted the reservation.
bool Reserver(TShareboxKlient *klient)
{
    if (!OrdreDataModule || !OrdreDataModule->tblOrdre || !Maindatamodule)
        return false;
    TShareboxKlient &sb = klient ? *klient : ShareboxKlient();
    platform::Query &h = *OrdreDataModule->tblOrdre;
    if (!h.isActive() || h.isEmpty())
        return false;
    const QString sms = h.fieldByName(S("OR_SMS")).asString().trimmed();
    const QString mobil = felt(OrdreDataModule->qryOrdreKunde, "KU_MOBIL");
    const QString regnr = h.fieldByName(S("OR_BILREGNR")).asString().trimmed();
    // One mobile number is enough, from the order or the customer, but the registration number is
    // required, as it begins the name sent to the service.
    if ((sms.isEmpty() && mobil.isEmpty()) || regnr.isEmpty()) {
        prompts().message(MessageKind::Error,
                          S("Det må være fylt ut et mobilnummer på enten kunden eller ordren, "
                            "samt regnummer på ordren før du kan reservere plass i skapet"),
                          Button::Ok, Button::Ok, S("Sharebox feilmelding!"));
        return false;
    }
    const QString sesjon = shareboxSesjon();
    const QStringList linjer = sb.GetShareboxAvailableReservation(sesjon);
    // The answer is read by position: reservation number, subscription, cabinet, drawer. value()
    // gives an empty text past the end, so a short or empty list needs no check of its length.
    const QString reservasjon = linjer.value(0);
    // An error arrives as text in the place of the reservation number, so it must be caught before
    // that text is used as one.
    if (reservasjon.contains(QLatin1String("Sharebox errorcode"))) {
        prompts().message(MessageKind::Error, reservasjon, Button::Ok, Button::Ok,
                          S("Sharebox feilmelding!"));
        return false;
    }
    // A service that did not answer is not a full cabinet: the clerk would send the
    // customer away for nothing.
    if (reservasjon.isEmpty() && !sb.Besvart()) {
        prompts().message(MessageKind::Error,
                          S("Fikk ikke svar fra Sharebox. Sjekk internettforbindelsen og prøv "
                            "igjen."),
                          Button::Ok, Button::Ok, S("Sharebox feilmelding!"));
        return false;
    }
    // Reached only when the service did answer, so an empty reservation number here means that no
    // place is free.
    if (reservasjon.isEmpty()) {
        prompts().message(MessageKind::Warning, S("Skapet er fullt!"), Button::Ok, Button::Ok,
                          S("Sharebox"));
        return false;
    }
    const QString abonnement = linjer.value(1), skap = linjer.value(2), skuff = linjer.value(3);
    if (abonnement.isEmpty())
        return false;

    // The order's own number goes before the customer's, which is used only when the order has
    // none.
    const QString m = Conversions::MakeValidPhoneNoWithCountryCode(sms.isEmpty() ? mobil : sms);
    // The left join keeps a model that has no make, and concat_ws skips the null, so the model
    // name then stands alone without a leading space.
    const QString merke =
        Maindatamodule->dbMain
            ->scalar(S("select trim(concat_ws(' ', bm.bm_navn, bd.bd_navn)) from bilmodell bd "
                       "left join bilmerke bm on bm.bm_id = bd.bd_bm_id where bd.bd_id = :id"),
                     {{S("id"), h.fieldByName(S("OR_BD_ID")).value()}})
            .toString();
    const QString navn = regnr + S(" - ") + merke + S(" - ") +
                         felt(OrdreDataModule->qryOrdreKunde, "KU_NAVN");
    // Status 2 is the customer handing the key in; any other status is treated as collecting it,
    // since the range is tested in Synlig and not here.
    const bool inn = h.fieldByName(S("OR_STATUS")).asInteger() == 2;
    const QString q = S("\"");
    const QString sporsmal =
        (inn ? S("Vil du reservere plass for INNLEVERING av nøkkel fra kunde i skapet ")
             : S("Vil du reservere plass for UTLEVERING av nøkkel til kunde i skapet ")) +
        q + skap + q + S(" i skuff nr. ") + skuff + S(", og sende reservasjponen til: ") + m +
        S("?") + S("\n") + S("NB! husk at mobilnummeret må ha landskode!");
    if (prompts().message(MessageKind::Confirmation, sporsmal, Button::Yes | Button::No,
                          Button::Yes, S("Sharebox")) != Button::Yes)
        return false;
    if (!sb.ReserveShareboxAvailableReservation(sesjon, abonnement, reservasjon, navn,
                                                inn ? S("in") : S("out"), m))
        return false;

    // A change being typed is stored first: the note must not be overwritten by it.
    if (h.isEditing())
        h.post();
    const QString notat =
        platform::ShopClock::now().toString(S("dd.MM.yyyy hh:mm")) +
        (inn ? S(" - reservasjon innlevering: ") : S(" - reservasjon utlevering: ")) +
        reservasjon + S(" i skap ") + q + skap + q + S(" og skuff nr. ") + skuff +
        S(", og sendt reservasjonen til: ") + m + S(".");
    // The newest note goes on top, with a line break before the older text. The coalesce is needed
    // because joining a text with null gives null, which would lose the note on an order without
    // internal text.
    Maindatamodule->dbMain->exec(
        S("update ordre set or_internfritekst = :notat::text || E'\\r\\n' || "
          "coalesce(or_internfritekst, '') where or_id = :id"),
        {{S("notat"), notat}, {S("id"), h.fieldByName(S("OR_ID")).value()}});
    // The update went straight to the database, past the open dataset, so the record is read again
    // to show the note.
    h.refreshRecord();
    return true;
}

// Saying no to the question or cancelling the number prompt ends it before the service is
// contacted. The note that Reserver wrote stays in the order's internal text.
void Tilbakestill(TShareboxKlient *klient)
{
    if (prompts().message(MessageKind::Confirmation,
                          S("Vil du tilbakestille en reservasjon? Reservasjonsnummer må i så fall "
                            "oppgis!"),
                          Button::Yes | Button::No, Button::Yes, S("Sharebox")) != Button::Yes)
        return;
    QString nummer;
    if (!prompts().inputText(S("Tilbakestilling av reservasjon"),
                             S("Angi reservasjonsnummer du vil tilbakestille: "), nummer, false))
        return;
    TShareboxKlient &sb = klient ? *klient : ShareboxKlient();
    sb.ResetShareboxReservation(shareboxSesjon(), Conversions::MakeValidIntString(nummer));
}

} // namespace OrdreSharebox
