// The program start hands over to the main window through its hook.
#include "MainDatamoduleView.h"
#include "foundation/Program.h"
#include "foundation/frmLogin.h"
#include "frmMain.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Sesjon.h"

#include <QApplication>

namespace {

bool createMainWindow(TfrmLogin &login, const TWorkingMode &mode)
{
    auto *w = new TfrmMain();
    frmMain = w;
    w->setAttribute(Qt::WA_DeleteOnClose);
    Driftsmodus().StandardInstalled = mode.StandardInstalled;
    Driftsmodus().TovrikInstalled = mode.TovrikInstalled;
    Driftsmodus().DekkInstalled = mode.DekkInstalled;
    Driftsmodus().IsAsp = login.IsAsp;
    Driftsmodus().IsIntranett = login.IsIntranett;
    Driftsmodus().IsStempling = login.IsStempling;
    Driftsmodus().IsStemplingTouch = login.IsStemplingTouch;
    Driftsmodus().IsTerminalServer = login.IsTerminalServer;
    Driftsmodus().AskForDownload = login.AskForDownload;
    Sesjon().ServerType = login.ServerType;
    RegisterMaindatamoduleView(*w);
    // The window saves its state when it goes, also when the program ends without
    // closing it (the application quits).
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { delete frmMain; });

    if (!w->guard([w] { w->FormCreate(); }) || w->TerminateRequested()) {
        delete w;
        return false;
    }
    w->show(); // runs the start-up routine
    if (w->TerminateRequested()) {
        delete frmMain;
        return false;
    }
    return true;
}

} // namespace

void RegisterMainWindowHook()
{
    ProgramHooks().createMainWindow = createMainWindow;
}
