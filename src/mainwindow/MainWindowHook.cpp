// The program start hands over to the main window through its hook.
#include "MainDatamoduleView.h"
#include "foundation/Program.h"
#include "foundation/frmLogin.h"
#include "frmMain.h"

#include <QApplication>

namespace {

bool createMainWindow(TfrmLogin &login, const TWorkingMode &mode)
{
    auto *w = new TfrmMain();
    frmMain = w;
    w->setAttribute(Qt::WA_DeleteOnClose);
    AppContext->StandardInstalled = mode.StandardInstalled;
    AppContext->TovrikInstalled = mode.TovrikInstalled;
    AppContext->DekkInstalled = mode.DekkInstalled;
    AppContext->IsAsp = login.IsAsp;
    AppContext->IsIntranett = login.IsIntranett;
    AppContext->IsStempling = login.IsStempling;
    AppContext->IsStemplingTouch = login.IsStemplingTouch;
    AppContext->IsTerminalServer = login.IsTerminalServer;
    AppContext->AskForDownload = login.AskForDownload;
    AppContext->ServerType = login.ServerType;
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
