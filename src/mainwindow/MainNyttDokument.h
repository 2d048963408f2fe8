#pragma once

class TfrmMain;

// "Dokumenter": the mail-out window in its three kinds (inspection reminder, customer
// letter, consent request), narrowed to the tyre hotel's customers when the tyre-hotel
// window is in front. Call once the action list exists.
void InstallDokumentHandlinger(TfrmMain &w);
