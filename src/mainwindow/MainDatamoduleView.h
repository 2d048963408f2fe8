#pragma once

class TfrmMain;

// Registers the main window as the main data module's view of the program (the
// settings row's rules, payment-term filter, the settings window's grids). Undone when
// the window goes.
void RegisterMaindatamoduleView(TfrmMain &w);

// The payment flags copied from the settings row for the other subsystems (integrated
// terminal, Vipps, Flex IP): at the start, and again whenever the settings are stored.
void LesInnstillingsflagg();
