// The program start hands over to the main window through its hook.
#include "foundation/Program.h"
#include "foundation/frmLogin.h"
#include "MainDatamoduleView.h"
#include "frmMain.h"

#include <QApplication>

namespace {

bool createMainWindow(TfrmLogin &login, const TWorkingMode &mode)
{
    auto *w = new TfrmMain();
    frmMain = w;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->StandardInstalled = mode.StandardInstalled;
    w->TovrikInstalled = mode.TovrikInstalled;
    w->DekkInstalled = mode.DekkInstalled;
    w->IsAsp = login.IsAsp;
    w->IsIntranett = login.IsIntranett;
    w->IsStempling = login.IsStempling;
    w->IsStemplingTouch = login.IsStemplingTouch;
    w->IsTerminalServer = login.IsTerminalServer;
    w->AskForDownload = login.AskForDownload;
    w->ServerType = login.ServerType;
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
