#pragma once

#include <QString>

class TfrmHistorikk;

// The main window's history commands: the order history docked, searched by the
// registration number the active window shows ("Historikk"), or by the current
// order's vehicle ("Bil historikk").
void actiHistorikkExecute();
void actiBilHistorikkExecute();

// The order history docked and brought forward with the registration number field
// focused; its criteria and result untouched.
TfrmHistorikk &VisHistorikkVindu();

// The history searched once by one criterion alone: the customer number (kunde) or
// the registration number; every other criterion cleared and offers left out.
void SokHistorikk(TfrmHistorikk &h, bool kunde, const QString &verdi);
