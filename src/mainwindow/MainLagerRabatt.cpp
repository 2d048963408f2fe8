/*
 * Opens TfrmBeholdninger and TfrmSentraleRabatter as modal dialogs built afresh for each call, and
 * keeps TfrmRabattmatrise as one docked window reached through its global pointer.
 */
#include "MainLagerRabatt.h"

#include "articles/frmBeholdninger.h"
#include "articles/frmRabattmatrise.h"
#include "articles/frmSentraleRabatter.h"
#include "articles/frmVareSok.h"
#include "foundation/Driftsmodus.h"
#include "frmMain.h"
#include "platform/prompt.h"

void InstallLagerRabatt(TfrmMain &w)
{
    TfrmVareSok::VisBeholdninger = [&w](const QString &vaId, int modul) {
        w.guard([&] { w.VisBeholdninger(vaId, modul); });
    };
}

void TfrmMain::VisBeholdninger(const QString &s, int iFraModulX)
{
    TfrmBeholdninger dlg(this);
    dlg.sVa_id = s;
    dlg.iFraModul = iFraModulX;
    platform::prompts().execDialog(dlg);
}

void TfrmMain::actiRabattmatriseExecute()
{
    // One matrix window at a time: a second "Rabattmatrise" brings the open one forward.
    const bool ny = TfrmRabattmatrise::RabattMatriseCount == 0 || !frmRabattmatrise;
    // The constructor's result is not kept, so the next line relies on the new window having set
    // frmRabattmatrise itself.
    if (ny)
        new TfrmRabattmatrise(nullptr);
    frmRabattmatrise->Show(pnlMainDock);
    if (ny)
        frmRabattmatrise->ByggMatrise();
    else
        frmRabattmatrise->ByggHvisUendret();
}

void TfrmMain::dxBarButton3Click()
{
    // Outside the master database the click does nothing, without a message.
    if (!Driftsmodus().IsMasterDatabase)
        return;
    TfrmSentraleRabatter dlg(this);
    platform::prompts().execDialog(dlg);
}
