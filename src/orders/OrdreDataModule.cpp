#include "OrdreDataModule.h"

TOrdreDataModule *OrdreDataModule = nullptr;

TOrdreDataModule::TOrdreDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("OrdreDataModule"));
}

TOrdreDataModule::~TOrdreDataModule()
{
    if (OrdreDataModule == this)
        OrdreDataModule = nullptr;
}
