// The print of a purchase order ("Bestilling"): the job's form with the order, its
// supplier and department, its lines by article and the sums the program works out.

#include "BestillingDataModule.h"

#include "documents/DokumentEpost.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Hovedvindu.h"
#include "foundation/InnstillUtskrift.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/report/report.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

namespace {

// Decodes the literal as UTF-8 so that the Norwegian letters in the messages survive. The SQL
// texts are plain ASCII and go through fromLatin1 instead.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The order with its supplier, its department and the sums of its lines (each line's
// sum rounded to the øre as it prints).
const char *kHode =
    "select b.*, l.le_navn, l.le_adresse1, l.le_adresse2, l.le_adresse3, l.le_telefon,"
    " l.le_epost, k.ku_navn as avdeling_navn,"
    " coalesce(s.sum_bestilt, 0) as sum_bestilt, coalesce(s.sum_levert, 0) as sum_levert,"
    " coalesce(s.sum_total, 0) as sum_total"
    " from bestilling b left join leverandor l on l.le_id = b.be_le_id"
    " left join kunde k on k.ku_id = b.be_av_ku_id"
    " left join (select bl_be_id, sum(coalesce(bl_bestilt, 0)) as sum_bestilt,"
    " sum(coalesce(bl_levert, 0)) as sum_levert,"
    " sum(round((coalesce(bl_bestilt, 0) * coalesce(bl_pris, 0))::numeric, 2))::double precision"
    " as sum_total from bestillinglinje group by bl_be_id) s on s.bl_be_id = b.be_id"
    " where b.be_id = :be";

// Each line is rounded by the same expression as in kHode, so the printed line sums add up to
// sum_total: two lines of 1 at 10.125 print 10.13 each and total 20.26, not 20.25. The left join
// keeps a line whose article is not found in vare, and bl_id fixes the order of lines with the
// same article.
const char *kLinjer =
    "select bl.*, round((coalesce(bl_bestilt, 0) * coalesce(bl_pris, 0))::numeric, 2)"
    "::double precision as linjesum, v.va_id2, v.va_lagerstyres"
    " from bestillinglinje bl left join vare v on v.va_id = bl.bl_va_id"
    " where bl_be_id = :be order by bl_be_id, bl_va_id, bl_id";

} // namespace

void TBestillingDataModule::SkrivUtBestilling(TOrdreUtskriftMiljo *miljo)
{
    if (!tblBestilling->isActive() || tblBestilling->isEmpty())
        return;
    const bool sentral = Driftsmodus().UlmaroStyrt;
    if (sentral) {
        const int status = CurrentStatus();
        platform::Field *pono = tblBestilling->findField(QStringLiteral("BE_PONO"));
        // In centrally managed mode an order at status 0 or 4 prints only with a BE_PONO of at
        // least 1; a missing field counts as no number. Other statuses pass without one, but still
        // get the notice below.
        if ((status == 0 || status == 4) && (!pono || pono->asInteger() < 1)) {
            platform::showMessage(S("Du kan ikke skrive ut en bestilling før du har trykket "
                                    "Send bestilling knappen!"));
            return;
        }
        platform::showMessage(S("Bestillinger blir behnandlet på hovedkontor, så ikke bruk "
                                "utskriften for å gjennomnføre bestillingen mot leverandør!"));
    }
    // The print reads the order back from the database through its own queries, so pending edits
    // must be posted first or they would be missing on paper.
    if (tblBestillinglinje->isEditing())
        tblBestillinglinje->post();
    if (tblBestilling->isEditing())
        tblBestilling->post();
    const int beId = CurrentBeId();

    const QString fil = QDir(Installasjon().FormularPath).filePath(S("Bestilling.BES"));
    if (QFile::exists(fil) && OrdreDataModule) {
        // Both queries are locals that the report reaches by pointer, so they must stay open until
        // PrintFormularet returns.
        platform::Query hode(&db());
        hode.setSql(QString::fromLatin1(kHode));
        hode.setParam(QStringLiteral("be"), beId, QMetaType(QMetaType::Int));
        hode.open();
        platform::Query linjer(&db());
        linjer.setSql(QString::fromLatin1(kLinjer));
        linjer.setParam(QStringLiteral("be"), beId, QMetaType(QMetaType::Int));
        linjer.open();
        // The preview mails the order as the supplier's, not as a customer document.
        TDokumentEpostGrunnlag::sIsBestilling = true;
        // The flag is static and outlives this call, so the guard clears it on an exception too;
        // left set, later customer documents would be mailed as purchase orders.
        const auto tilbake = qScopeGuard([] { TDokumentEpostGrunnlag::sIsBestilling = false; });
        // Captures by reference, so it may only be called while this block is running. It returns
        // null because the queries are owned here.
        const auto binding = [&](platform::report::Report &r) -> std::shared_ptr<void> {
            r.setDataset(S("BESTILLING"), &hode);
            r.setDataset(S("BESTILLINGLINJE"), &linjer);
            if (platform::Query *innstill = InnstillUtskrift())
                r.setDataset(S("INNSTILL"), innstill);
            r.setConnection(&db());
            return nullptr;
        };
        if (!miljo && Hovedvindu)
            miljo = Hovedvindu->Utskriftsmiljo();
        // Used when neither the caller nor the main window supplies an environment.
        TOrdreUtskriftMiljo standard;
        TOrdreUtskrift(*OrdreDataModule, miljo ? miljo : &standard)
            .PrintFormularet(-1, 1, true, true, S("Bestilling"), fil, binding, 10);
    }
    // A partly delivered order that is printed counts as sent.
    if (CurrentStatus() == 1) {
        // Only status 1 moves to 2; an order at 0 or 3, for example, keeps its status after
        // printing.
        tblBestilling->edit();
        tblBestilling->fieldByName(QStringLiteral("BE_STATUS")).setValue(2);
        tblBestilling->post();
    }
}
