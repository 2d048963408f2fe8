/*
 * Takes a cash order from the order module to an outside cash register and marks it as sold there
 * with status 9. OverforTilEksternKasse stores the order, picks the route by IN_KASSASYSTEM and
 * ends in tilbakeTilOrdre on success and failure alike. Route 1 sends customer, article groups,
 * articles and work order before the sale is registered; route 2 only changes the status. The
 * shared state is the order row in the database: status 3 means effectuated, and a positive
 * or_ekstern_id means a work order was sent, which decides where a repeated attempt resumes.
 */
#include "EksternKasse.h"

#include "Fakturering.h"
#include "OrdreDataModule.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "services/DuellKasse.h"
#include "platform/utf8.h"

#include <QSqlQuery>

using platform::Error;

namespace {

// Throws instead of giving out an empty connection, so callers can use the reference unchecked.
platform::Connection &db()
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw Error(S("Ingen forbindelse til databasen."));
    return *Maindatamodule->dbMain;
}

} // namespace

TEksternKasse::TEksternKasse(TOrdreDataModule &om, TFaktureringMiljo *miljo)
    : m_om(om), m_miljo(miljo)
{}

int TEksternKasse::orId() const
{
    return m_om.tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger();
}

// Reads the database, not the open order row, so an id written after the row was loaded counts.
// Null becomes 0 and means not sent.
bool TEksternKasse::arbeidsordreSendt() const
{
    return db().scalar(QStringLiteral("select coalesce(or_ekstern_id, 0) from ordre "
                                      "where or_id = :id"),
                       {{QStringLiteral("id"), orId()}})
               .toInt() > 0;
}

// Takes back the status 3 that IsReadyForInvoicing set when the hand-over then failed, so the
// order can be worked on again. It also runs after success, because the status is written by SQL
// past the open row. An order at status 9 keeps it, since only 3 is reset.
void TEksternKasse::tilbakeTilOrdre(bool overfort)
{
    platform::Query &hode = *m_om.tblOrdre;
    if (hode.isEditing())
        hode.cancel();
    hode.refreshRecord();
    auto h = [&hode](const char *n) -> platform::Field & {
        return hode.fieldByName(QString::fromLatin1(n));
    };
    // A work order the cash system holds already is not sent again: the order stays
    // effectuated, and the next try only registers it.
    if (!overfort && h("OR_INTERNFAKTURA").asInteger() == 0 && h("OR_BT_ID").asInteger() == 1 &&
        h("OR_STATUS").asInteger() == 3 && !arbeidsordreSendt()) {
        // The where clause repeats the status and the missing number, so an order that moved on
        // after the refresh is not pulled back.
        db().exec(QStringLiteral("update ordre set or_status = 2 where or_id = :id and "
                                 "or_status = 3 and or_fakturanr is null"),
                  {{QStringLiteral("id"), orId()}});
        hode.refreshRecord();
    }
}

void TEksternKasse::OverforTilEksternKasse()
{
    if (!m_om.IsReadyForOrder())
        return;
    bool overfort = false;
    try {
        TFakturering fakt(m_om, m_miljo);
        fakt.LagreOrdre();
        const int type = Innstill().IN_KASSASYSTEM().intOr(0);
        if (type == 1) {
            // A null quantity counts as 0. One such line, or one price below 0, stops the
            // hand-over before IsReadyForInvoicing has raised the status; a price of exactly 0
            // passes.
            const int tomme =
                db().scalar(QStringLiteral("select count(*) from ordrelinje where ol_or_id = :id "
                                           "and coalesce(ol_levert, 0) = 0"),
                            {{QStringLiteral("id"), orId()}})
                    .toInt();
            const int negative =
                db().scalar(QStringLiteral("select count(*) from ordrelinje where ol_or_id = :id "
                                           "and ol_pris < 0"),
                            {{QStringLiteral("id"), orId()}})
                    .toInt();
            if (tomme >= 1 || negative >= 1)
                platform::showMessage(
                    S("Kontantsalg som skal overføres til Duell kan ikke inneholde ordrelinjer "
                      "som har 0 i antall levert eller negative priser! Korriger ordrelinjer "
                      "slik at dette ikke inntreffer!"));
            else
                overfort = OverforOrdreTilDuell();
        } else if (type == 2) {
            SettOrdreOverfortTilKasse();
        }
        // Only a sale the cash system took is reported as a service.
        platform::Query &hode = *m_om.tblOrdre;
        // Status 9 was written by SQL, so the open row shows the old value until it is read again.
        hode.refreshRecord();
        if (hode.fieldByName(QStringLiteral("OR_STATUS")).asInteger() == 9 &&
            !Innstill().IN_DIGITAL_SERVICE_URL().text().trimmed().isEmpty() &&
            !Innstill().IN_DIGITAL_SERVICE_VAT().text().trimmed().isEmpty() &&
            !Innstill().IN_DIGITAL_SERVICE_ID().text().trimmed().isEmpty() &&
            !hode.fieldByName(QStringLiteral("OR_BILREGNR")).asString().trimmed().isEmpty() &&
            hode.fieldByName(QStringLiteral("OR_KMSTAND")).asInteger() > 0) {
            TFaktureringMiljo standard;
            (m_miljo ? m_miljo : &standard)->PostDigitalServiceBook(true);
        }
    } catch (...) {
        tilbakeTilOrdre(overfort);
        throw;
    }
    tilbakeTilOrdre(overfort);
}

bool TEksternKasse::OverforOrdreTilDuell()
{
    using R = TDuellKasse::Radsett;
    TDuellKasse &k = DuellKasse();
    const int id = orId();
    bool ok = true;
    // The work order went across in an earlier attempt, so only the registration is left to do.
    if (arbeidsordreSendt()) {
        ok = RegistrerKontantsalgEksternKasse();
    } else {
        // What the invoicing check adds to or changes on the order must reach the work
        // order, and a refusal must send nothing.
        ok = TFakturering(m_om, m_miljo).IsReadyForInvoicing();
        if (ok)
            ok = k.PutDuellCustomer();
        if (ok && k.AapneRadsett(R::KjenteVaregrupper, id) > 0)
            ok = k.UpdateProductCategories();
        if (ok && k.AapneRadsett(R::NyeVaregrupper, id) > 0)
            ok = k.PostProductCategories();
        if (ok && k.AapneRadsett(R::KjenteVarer, id) > 0)
            k.SetAllPruductsActive();
        if (ok && k.AapneRadsett(R::NyeVarer, id) > 0) {
            k.UpdateProductVa_Eksternid();
            // Opened again after UpdateProductVa_Eksternid, so PostProducts runs only if the set
            // still has rows.
            if (k.AapneRadsett(R::NyeVarer, id) > 0)
                ok = k.PostProducts();
        }
        if (ok && k.AapneRadsett(R::Ordrehode, id) > 0)
            ok = k.PostWorkorder();
        if (ok)
            ok = RegistrerKontantsalgEksternKasse(true);
    }
    if (!ok)
        platform::showMessage(S("Ordre kunne ikke overføres til kasse!"));
    return ok;
}

bool TEksternKasse::RegistrerKontantsalgEksternKasse(bool klarSjekket)
{
    if (!klarSjekket && !TFakturering(m_om, m_miljo).IsReadyForInvoicing())
        return false;
    // A batch result of 0 means the order was not at status 3 or already had a number, and gives
    // false.
    try {
        // Counter and lock are one unit of work: a failure uses no number.
        return qryMakeKontantEksternKasse(db(), orId()) > 0;
    } catch (const platform::SilentAbort &) {
        // Caught ahead of the general handler so that no message is shown for it here.
        throw;
    } catch (const std::exception &e) {
        platform::showMessage(platform::errorText(e));
        return false;
    }
}

bool TEksternKasse::SettOrdreOverfortTilKasse()
{
    if (!TFakturering(m_om, m_miljo).IsReadyForInvoicing())
        return false;
    // Matches no row for an order that is numbered or not at status 3. Unlike the Duell route,
    // this draws no number and leaves the stock alone.
    db().exec(QStringLiteral("update ordre set or_status = 9 where or_id = :id and "
                             "or_fakturanr is null and or_status = 3"),
              {{QStringLiteral("id"), orId()}});
    return true;
}
