#include "VareDatamodule.h"

TVareDatamodule *VareDatamodule = nullptr;

TVareDatamodule::TVareDatamodule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("VareDatamodule"));
}

TVareDatamodule::~TVareDatamodule()
{
    if (VareDatamodule == this)
        VareDatamodule = nullptr;
}
