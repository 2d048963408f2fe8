#include "foundation/Program.h"
#include "mainwindow/ErrorLog.h"
#include "mainwindow/frmMain.h"
#include "platform/secrets.h"

int main(int argc, char **argv)
{
    // The main window is the program's; the foundation starts it through this hook.
    RegisterMainWindowHook();
    // Every secret the network clients are given is masked in "errorlog.txt".
    platform::setSecretSink(&ErrorLog::registerSecret);
    return MolvexMain(argc, argv);
}
