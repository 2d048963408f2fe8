/*
 * Status changes on the current order follow one path: check that a stored row is there, ask the
 * user, run a guarded update and read the header again. The popup method settles pending edits
 * first and derives the enabled menu items from the fresh status. Both click methods end in
 * endreStatus, which takes the status the row must still have and decides success by the number of
 * rows changed.
 */
#include "OrdreStatus.h"

#include "OrdreDataModule.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QSqlQuery>

using namespace platform;

namespace {

const char *kOppdatertAvAnnen =
    "Denne posten er oppdatert av en annen bruker i mellomtiden, dine endringer vil bli "
    "forkastet, og den andre brukeren sine endringer vil vises!";

} // namespace

TOrdreStatus::TOrdreStatus(TOrdreDataModule &om, Connection &c, TOrdreStatusView *view)
    : m_om(om), m_c(c), m_view(view)
{}

bool TOrdreStatus::pmEditStatusPopup(TStatusMenyValg &items)
{
    Query &h = *m_om.tblOrdre;
    if (!h.isActive() || h.isEmpty())
        return false;
    // Posting first keeps the user's edits, and the refresh further down then reads a row that
    // includes them.
    if (h.state() == DatasetState::Edit)
        h.post();
    if (h.state() == DatasetState::Insert) {
        showMessage(S("Du må lagre tilbudet/ordren før du kan endre status på den!"));
        return false;
    }
    h.refreshRecord();
    const int status = h.fieldByName(QStringLiteral("OR_STATUS")).asInteger();
    items.pmiFromDeletedToActiveOrder = status == 6;
    // A credit period is required as well: status 2 with ANTDAGER_KREDITT 30 enables the item,
    // with 0 it stays disabled.
    items.miEffektuer = (status == 1 || status == 2) &&
                        h.fieldByName(QStringLiteral("ANTDAGER_KREDITT")).asInteger() != 0;
    items.miDeEffektuer = status == 3;
    items.miGjromtilordre = status == 1;
    return true;
}

bool TOrdreStatus::pmiFromDeletedToActiveOrderClick()
{
    if (!askYesNo(S("Vil du de-slette dette tilbudet/ordren?"), Button::No))
        return false;
    return endreStatus(6, true);
}

bool TOrdreStatus::miDeEffektuerClick()
{
    if (!askYesNo(S("Vil du de-effektuere ordren slik at den settes tilbake til ordre status for "
                    "videre redigering?"),
                  Button::No))
        return false;
    Query &h = *m_om.tblOrdre;
    // This only informs; the change goes ahead after the message.
    if (m_view && m_view->BestiltKolonneVises() &&
        h.fieldByName(QStringLiteral("OR_FRITEKST"))
            .asString()
            .contains(QLatin1String("Restordre")))
        showMessage(S("Det finnes en restordre knyttet til denne ordren! Se ordrefriteksten for "
                      "detaljer."));
    // The appointment colour and the work orders depend on the status, so they are updated only
    // when a row really changed.
    const bool endret = endreStatus(3, false);
    if (endret) {
        m_om.UpdateAvtPnlColor();
        m_om.OppdaterValidWorkOrders();
    }
    return endret;
}

// The value fra is both the expected status and the guard in the where clause. With fra 3 and a
// stored status of 4, no row matches, the header is refreshed and the result is false.
bool TOrdreStatus::endreStatus(int fra, bool gjenopprett)
{
    Query &h = *m_om.tblOrdre;
    if (!h.isActive() || h.isEmpty() || h.state() == DatasetState::Insert)
        return false;
    const int orId = h.fieldByName(QStringLiteral("OR_ID")).asInteger();
    int rader = 0;
    try {
        // The stored status must still be the one the window showed: an order invoiced
        // or changed by another workstation meanwhile is left as it is.
        const QString sql =
            gjenopprett
                ? QStringLiteral("update ordre set or_status = case when or_ordrenummer is null "
                                 "then 1 else 2 end where or_id = :id and or_status = :fra")
                : QStringLiteral("update ordre set or_status = 2 where or_id = :id and "
                                 "or_status = :fra");
        rader = m_c.exec(sql, {{QStringLiteral("id"), orId}, {QStringLiteral("fra"), fra}})
                    .numRowsAffected();
    } catch (...) {
        // After a failed update the header is refreshed only when nothing is being edited, so the
        // user's unsaved input survives the error.
        if (!h.isEditing())
            h.refreshRecord();
        throw;
    }
    // Unsaved edits are dropped whether or not a row matched, because the refresh must show the
    // row as stored.
    if (h.isEditing())
        h.cancel();
    h.refreshRecord();
    if (rader < 1) {
        showMessage(S(kOppdatertAvAnnen));
        return false;
    }
    return true;
}
