#include "BestillingDataModule.h"

TBestillingDataModule *BestillingDataModule = nullptr;

TBestillingDataModule::TBestillingDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("BestillingDataModule"));
}

TBestillingDataModule::~TBestillingDataModule()
{
    if (BestillingDataModule == this)
        BestillingDataModule = nullptr;
}
