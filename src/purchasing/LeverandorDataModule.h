#pragma once

#include <QObject>

// The supplier data module.
class TLeverandorDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TLeverandorDataModule(QObject *parent = nullptr);
    ~TLeverandorDataModule() override;
};

extern TLeverandorDataModule *LeverandorDataModule;
