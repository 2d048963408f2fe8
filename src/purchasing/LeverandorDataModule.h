#pragma once

#include <QObject>

namespace platform {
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
    // whoever lists it.
    platform::Table *tblLeverandor = nullptr;
    platform::DataSource *dsLeverandor = nullptr;
};

extern TLeverandorDataModule *LeverandorDataModule;
