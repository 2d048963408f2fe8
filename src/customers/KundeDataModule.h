#pragma once

#include <QObject>

// The customer data module: customers, their groups, prices and documents.
class TKundeDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TKundeDataModule(QObject *parent = nullptr);
    ~TKundeDataModule() override;
};

extern TKundeDataModule *KundeDataModule;
