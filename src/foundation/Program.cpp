#include "Program.h"

#include <QApplication>

int MolvexMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    return 0;
}
