/*
 * Deleting an order takes one of two routes, chosen by its status. From status 1 upwards the
 * header stays in the table, is marked with status 6 and loses its appointments; at status 0 the
 * rows themselves are removed. The handler runs before the dataset's own delete and finishes both
 * routes by aborting it, so the dataset never deletes the row itself. Both routes use the same SQL
 * step list, which takes a bit mask of tables and an order id.
 */
#include "OrdreDataModule.h"

#include "foundation/Innstill.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"

using namespace platform;

namespace {

const QString kEndretIMellomtiden =
    QStringLiteral("Ordren kan ikke slettes fordi den i mellomtiden er endret av en annen bruker");

} // namespace

bool TOrdreDataModule::DoDirectDelete(TMolvexTables Tables, int or_id)
{
    // Pending edits are dropped before the SQL runs, so that a later post cannot write to rows
    // that are gone.
    if (qryOrdrelinje->isActive() && qryOrdrelinje->isEditing())
        qryOrdrelinje->cancel();
    if (tblOrdre->isActive() && tblOrdre->isEditing())
        tblOrdre->cancel();

    // Lines and the order itself go only while the order is below status 3; the
    // database guards an order with payments.
    struct Steg
    {
        TMolvexTable table;
        const char *sql;
    };
    // The sequence matters: mechanics are found through the order lines, and the line delete looks
    // up the order's status, so each must run while the rows it reads still exist. The mask skips
    // steps but does not reorder them.
    static const Steg steg[] = {
        {mtBetaling, "delete from betaling where be_or_id = :or_id"},
        {mtOrdrelinjemekaniker,
         "delete from ordrelinjemekaniker where olm_ol_id in "
         "(select ol_id from ordrelinje where ol_or_id = :or_id)"},
        {mtOrdrelinje,
         "delete from ordrelinje where ol_or_id = :or_id and exists "
         "(select 1 from ordre where or_id = :or_id and or_status < 3)"},
        {mtAvtalebok, "delete from avtalebok where ab_or_id = :or_id"},
        {mtOrdre, "delete from ordre where or_status < 3 and or_id = :or_id"},
    };

    // One order's rows go together or not at all, so that no half-deleted order remains.
    Connection &c = db();
    bool ok = true;
    try {
        Transaction t(c);
        for (const Steg &s : steg)
            if (Tables & s.table)
                c.exec(QString::fromLatin1(s.sql), {{QStringLiteral("or_id"), or_id}});
        t.commit();
    } catch (const Error &e) {
        // The error is shown here, so a caller only has to act on false. True means that the
        // statements ran, not that rows matched: at status 3 the line and order deletes match
        // nothing.
        showError(e.message());
        ok = false;
    }
    m_context->AvtalebokIsDirty();
    return ok;
}

void TOrdreDataModule::tblOrdreBeforeDelete(Dataset &)
{
    auto h = [this](const char *name) -> Field & {
        return tblOrdre->fieldByName(QString::fromLatin1(name));
    };
    const int orId = h("OR_ID").asInteger();
    const int status = h("OR_STATUS").asInteger();
    if (SjekkOppdatertAvAnnenBruker(QString::number(orId), status))
        abortSilently();

    if (status >= 1) {
        // The password is asked for from status 2 only, and only when the setting is non-zero; a
        // quote at status 1 goes straight on.
        if (status >= 2 && Innstill().IN_SLETTE_ORDRER().value().toInt() != 0 &&
            !m_context->SystemPasswordOk(QStringLiteral(" for å slette ordre")))
            abortSilently();
        IsOrdreEditable(false);
        if (m_context->UlmaroStyrt()) {
            if (m_context->OppgiOrdreGrunnKanseller(orId) == -1)
                abortSilently();
        } else {
            const QString sporsmal =
                status == 1
                    ? QStringLiteral("Vil du slette tilbud nr. %1").arg(orId)
                    : QStringLiteral("Vil du slette ordre nr. %1")
                          .arg(h("OR_ORDRENUMMER").asInteger());
            if (!askYesNo(sporsmal))
                abortSilently();
        }
        EnsureOrdreEdit(*tblOrdre);
        // The questions above can stay open for a long time, so the stored status is read afresh.
        // Shown 2 but stored 3, for example, stops here.
        const QVariant lagret =
            db().scalar(QStringLiteral("select or_status from ordre where or_id = :id"),
                        {{QStringLiteral("id"), orId}});
        if (lagret.isValid() && lagret.toInt() > 2) {
            showMessage(kEndretIMellomtiden);
            lesOrdreIgjen();
            abortSilently();
        }
        // The mark and the removal of the appointments are one unit of work.
        bool ok = false;
        {
            Transaction t(db());
            h("OR_STATUS").setValue(6);
            try {
                tblOrdre->post();
            } catch (const Error &) {
                // The rollback comes before the header is read again, so that the row shown is the
                // stored one and not the failed mark.
                t.rollback();
                lesOrdreIgjen();
                throw;
            }
            // On false the commit is skipped and the header, which already shows 6, is read again
            // below.
            ok = DoDirectDelete(mtAvtalebok, orId);
            if (ok)
                t.commit();
        }
        if (!ok)
            lesOrdreIgjen();
        abortSilently();
    }

    if (status == 0) {
        IsOrdreEditable(false);
        if (askYesNo(QStringLiteral("Vil du slette servicetilbud nr. %1").arg(orId))) {
            if (DoDirectDelete(mtBetaling | mtOrdrelinjemekaniker | mtOrdrelinje | mtOrdre, orId)) {
                // The header holds one order: it is read again and comes back empty.
                tblOrdre->close();
                tblOrdre->open();
                apneOrdrelinjer(-1, QVariant());
            }
        }
    }
    abortSilently();
}
