/*
 * Selects the invoices due for dunning into the order module's qryPurringer and prints that query
 * as letters through a print job. Both entry points open the query first, stop with a message when
 * it is empty, and share the same printing step. Only KjorPurring goes on to update the dunning
 * status, after a completed print and a Yes from the user.
 */
#include "Purringer.h"

#include "foundation/Hovedvindu.h"
#include "foundation/InnstillUtskrift.h"
#include "foundation/Maindatamodule.h"
#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/report/report.h"
#include "platform/utf8.h"

using namespace platform;

namespace {

// Prints the letters qryPurringer holds through the job; false when the print dialog
// was cancelled.
bool skrivBrevene(TOrdreDataModule &om, const QString &jobb, TOrdreUtskriftMiljo *miljo)
{
    TOrdreUtskriftMiljo standard;
    // The local default stands in when the caller gave no environment and there is no main window
    // to take one from.
    TOrdreUtskriftMiljo &m = miljo ? *miljo : standard;
    TFormularListe *liste = m.FormularListe();
    if (!liste)
        throw Error(S("Utskriftsjobbene er ikke lastet."));
    const QString fil = liste->GetFileToUse(jobb);
    Query &brev = *om.qryPurringer;
    // The report reads the open qryPurringer itself, held by reference, so the query must stay
    // open on the same selection until printing ends.
    const auto binding = [&brev](report::Report &r) -> std::shared_ptr<void> {
        r.setDataset(S("PURRINGER"), &brev);
        if (platform::Query *innstill = InnstillUtskrift())
            r.setDataset(S("INNSTILL"), innstill);
        if (Maindatamodule)
            r.setConnection(Maindatamodule->dbMain.get());
        return nullptr;
    };
    // An e-mailed letter proposes the dunned customer's address: its type is the
    // dunning letter's.
    return TOrdreUtskrift(om, &m).PrintFormularet(-1, 1, true, true, jobb, fil, binding, 30);
}

} // namespace

int KjorPurring(TOrdreDataModule &om, const TPurreUtvalg &utvalg, TOrdreUtskriftMiljo *miljo)
{
    if (!miljo && Hovedvindu)
        miljo = Hovedvindu->Utskriftsmiljo();
    om.ApnePurringer(utvalg);
    if (om.qryPurringer->isEmpty()) {
        showMessage(S("Ingen påminnelser/inkassoer å skrive i utvalget ditt!"));
        return 0;
    }
    // Exactly the letters printed move on: an invoice that falls due while the user
    // looks at the printout was not on it.
    const QVector<int> ider = om.PurringerIder();
    if (!skrivBrevene(om, VarseltypeJobb(utvalg.type), miljo))
        return 0;
    if (!askYesNo(S("Skal purrestatus oppdateres på utskrevne varsel?")))
        return 0;
    TOrdreUtskriftMiljo standard;
    TOrdreUtskriftMiljo &m = miljo ? *miljo : standard;
    // The destructor ends the progress display on every way out, also when the update throws.
    struct Ferdig
    {
        TOrdreUtskriftMiljo &m;
        ~Ferdig() { m.FremdriftFerdig(); }
    } ferdig{m};
    const QString tekst = S("Oppdaterer purrestatus...");
    m.Fremdrift(tekst, 0, int(ider.size()));
    return om.OppdaterPurrestatus(ider, int(utvalg.type),
                                  [&](int n, int av) { m.Fremdrift(tekst, n, av); });
}

void SkrivPaaminnelser(TOrdreDataModule &om, TOrdreUtskriftMiljo *miljo)
{
    if (!miljo && Hovedvindu)
        miljo = Hovedvindu->Utskriftsmiljo();
    if (!Maindatamodule)
        throw Error(S("Hoveddatamodulen er ikke opprettet."));
    // The limits are read from dbMain, hence the check of Maindatamodule above.
    om.ApnePurringer(
        PurreUtvalg(LesPurreparametere(*Maindatamodule->dbMain), TVarseltype::Paaminnelse));
    if (om.qryPurringer->isEmpty()) {
        showMessage(S("Ingen påminnelser/inkassoer å skrive i utvalget ditt!"));
        return;
    }
    // Whether the print was cancelled does not matter here, as no status depends on it.
    skrivBrevene(om, S("Påminnelse"), miljo);
}
