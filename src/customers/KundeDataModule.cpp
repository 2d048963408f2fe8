#include "KundeDataModule.h"

TKundeDataModule *KundeDataModule = nullptr;

TKundeDataModule::TKundeDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("KundeDataModule"));
}

TKundeDataModule::~TKundeDataModule()
{
    if (KundeDataModule == this)
        KundeDataModule = nullptr;
}
