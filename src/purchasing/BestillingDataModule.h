#pragma once

#include <QObject>

namespace platform {
class Connection;
class DataSource;
class Dataset;
class Table;
} // namespace platform

// The purchase-order data module: the purchase orders (BESTILLING) and their lines
// (BESTILLINGLINJE), each row written when it is posted.
class TBestillingDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TBestillingDataModule(QObject *parent = nullptr);
    ~TBestillingDataModule() override;

    // A new purchase order: BE_ID from the counter "BE_ID" (unless one is preset),
    // BE_DATO now, the employee's department (else the shop's), status 0.
    platform::Table *tblBestilling = nullptr;
    platform::DataSource *dsBestilling = nullptr;
    // A new line: BL_ID from "BL_ID", nothing ordered or delivered, status 0, on the
    // current purchase order; setting BL_VA_ID fills name and cost from the article.
    platform::Table *tblBestillinglinje = nullptr;
    platform::DataSource *dsBestillinglinje = nullptr;

private:
    platform::Connection &db() const;
    void tblBestillingNewRecord(platform::Dataset &ds);
    void tblBestillinglinjeNewRecord(platform::Dataset &ds);
    void BL_VA_IDChange(platform::Dataset &ds);
};

extern TBestillingDataModule *BestillingDataModule;
