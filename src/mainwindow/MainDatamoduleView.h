#pragma once

class TfrmMain;

// Registers the main window as the main data module's view of the program (the
// settings row's rules, payment-term filter, the settings window's grids). Undone when
// the window goes.
void RegisterMaindatamoduleView(TfrmMain &w);
