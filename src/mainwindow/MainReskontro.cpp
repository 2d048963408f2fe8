#include "frmMain.h"
#include "payments/frmReskontro.h"

// "Reskontro": one window, docked, made on first use and shown again after.
void TfrmMain::actiReskontroExecute()
{
    if (!frmReskontro)
        new TfrmReskontro(nullptr);
    frmReskontro->Show(pnlMainDock);
}
