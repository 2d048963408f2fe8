/*
 * Connects three window actions to one mail-out dialog, built afresh for each click and set to the
 * chosen kind before it opens modally.
 */
#include "MainNyttDokument.h"

#include "documents/frmNyttDokument.h"
#include "frmMain.h"
#include "platform/prompt.h"
#include "tyres/frmDekkhotell.h"

#include <QAction>

namespace {

enum class Slag { Pkk, Kundebrev, Samtykke };

void VisNyttDokument(TfrmMain &w, Slag slag)
{
    TfrmNyttDokument dlg(&w);
    switch (slag) {
    case Slag::Pkk:
        dlg.VelgPkk();
        break;
    case Slag::Kundebrev:
    case Slag::Samtykke:
        // Without the null test, no active window and no tyre-hotel window would compare equal and
        // narrow the choice.
        if (frmDekkhotell && w.ActiveGenericWindow() == frmDekkhotell)
            dlg.BegrensTilDekkhotell(slag == Slag::Samtykke);
        else if (slag == Slag::Samtykke)
            dlg.VelgSamtykke();
        else
            dlg.VelgKundebrev();
        break;
    }
    platform::prompts().execDialog(dlg);
}

} // namespace

void InstallDokumentHandlinger(TfrmMain &w)
{
    TfrmMain *pw = &w;
    // An action missing from the list is skipped, and the others still get connected.
    for (const auto &[navn, slag] : {std::pair{"actiNyttDokument", Slag::Pkk},
                                     std::pair{"actiKundebrev", Slag::Kundebrev},
                                     std::pair{"actiSamtykke", Slag::Samtykke}})
        if (QAction *a = w.action(QString::fromLatin1(navn)))
            QObject::connect(a, &QAction::triggered, &w, [pw, slag = slag] {
                pw->guard([&] { VisNyttDokument(*pw, slag); });
            });
}
