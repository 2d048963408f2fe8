#include "foundation/Program.h"
#include "mainwindow/frmMain.h"

int main(int argc, char **argv)
{
    // The main window is the program's; the foundation starts it through this hook.
    RegisterMainWindowHook();
    return MolvexMain(argc, argv);
}
