#include "accounting/frmPelo9.h"
#include "frmMain.h"
#include "platform/prompt.h"

// "Faktura- og posteringsjournal": the accounting export, modal.
void TfrmMain::actiEksportTilPelo9Execute()
{
    platform::guarded([this] { TfrmPelo9::Vis(this); });
}
