#pragma once

#include <QObject>

namespace platform {
class Dataset;
class Query;
class Table;
class DataSource;
} // namespace platform

// The supplier data module.
class TLeverandorDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TLeverandorDataModule(QObject *parent = nullptr);
    ~TLeverandorDataModule() override;

    // The supplier table (LE_ID, LE_NAVN, …) on the shop connection, by name; opened by
    // whoever lists it. The supplier card edits it: a new supplier takes its number from
    // the counter "LE_ID"; a delete asks first, and one the database refuses because
    // purchase orders or articles name the supplier is told and abandoned.
    platform::Table *tblLeverandor = nullptr;
    platform::DataSource *dsLeverandor = nullptr;
    // The suppliers that are not hidden (LE_SKJUL = 0): those a purchase order may name.
    // Read again after every save of a supplier.
    platform::Query *qryLeverandor = nullptr;
    platform::DataSource *dsLeverandorAktiv = nullptr;

private:
    void tblLeverandorNewRecord(platform::Dataset &ds);
    void tblLeverandorAfterPost(platform::Dataset &ds);
    void tblLeverandorBeforeDelete(platform::Dataset &ds);
};

extern TLeverandorDataModule *LeverandorDataModule;
