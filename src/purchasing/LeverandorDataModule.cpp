#include "LeverandorDataModule.h"

TLeverandorDataModule *LeverandorDataModule = nullptr;

TLeverandorDataModule::TLeverandorDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("LeverandorDataModule"));
}

TLeverandorDataModule::~TLeverandorDataModule()
{
    if (LeverandorDataModule == this)
        LeverandorDataModule = nullptr;
}
