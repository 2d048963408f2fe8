#pragma once

#include <QStringList>
#include <functional>

class TfrmLogin;

// The working mode of a workstation, from "ModeIndex" (0 Standard, 1 Tovrik, any other
// value Dekk; missing or unreadable counts as 0). Exactly one flag is true.
struct TWorkingMode
{
    bool StandardInstalled = true;
    bool TovrikInstalled = false;
    bool DekkInstalled = false;
    static TWorkingMode FromIndex(int modeIndex);
    static TWorkingMode FromRegistry();
};

// Carries the settings of an older installation over to the current key, filling
// only values that are missing there.
void FlyttRegistryInnstillinger();

// Runs the first-start wizard; true when it closed with OK.
bool KjorOppsettVeiviser();
// Signs in and runs the main window; false when the login failed or was cancelled.
bool LoggInnOgStartHovedvindu(const QStringList &arguments);

// Hooks filled by the windows that the start hands over to.
struct TProgramHooks
{
    // The first-start wizard: shows it modally, true on OK.
    std::function<bool()> runSetupWizard;
    // Creates the main window and hands it the login's flags; returns false when no main
    // window could be made. The login window is the splash window meanwhile.
    std::function<bool(TfrmLogin &login, const TWorkingMode &mode)> createMainWindow;
};
TProgramHooks &ProgramHooks();

// The program's entry: application set-up, registry carry-over, the set-up gate,
// the login and the main window.
int MolvexMain(int argc, char **argv);
