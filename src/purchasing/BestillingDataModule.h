#pragma once

#include <QObject>

// The purchase-order data module.
class TBestillingDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TBestillingDataModule(QObject *parent = nullptr);
    ~TBestillingDataModule() override;
};

extern TBestillingDataModule *BestillingDataModule;
