#pragma once

#include <QObject>

// The order data module: the one current order with its lines, customer and vehicle owner.
class TOrdreDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TOrdreDataModule(QObject *parent = nullptr);
    ~TOrdreDataModule() override;
};

extern TOrdreDataModule *OrdreDataModule;
