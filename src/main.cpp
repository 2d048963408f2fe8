#include "foundation/Program.h"
#include "shared/ErrorLog.h"
#include "mainwindow/frmMain.h"
#include "platform/secrets.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    // The embedded browser shares the windows' graphics contexts; set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The main window is the program's; the foundation starts it through this hook.
    RegisterMainWindowHook();
    // Every secret the network clients are given is masked in "errorlog.txt".
    platform::setSecretSink(&ErrorLog::registerSecret);
    return MolvexMain(argc, argv);
}
