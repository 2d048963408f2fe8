#pragma once

#include "shared/GenericSok.h"

namespace Ui {
class frmBestillingSok;
}

// Purchase-order search (key BE_ID), with the current purchase order's lines below.
class TfrmBestillingSok : public TfrmGenericSok
{
    Q_OBJECT
public:
    explicit TfrmBestillingSok(QWidget *parent = nullptr);
    ~TfrmBestillingSok() override;

    void btnNyttSokClick() override;
    void PrepareSql();
    void setConnection(platform::Connection *connection) override;
    // The departments of the chooser (name shown, AV_KU_ID as the item's data).
    void LoadDepartments();

    Ui::frmBestillingSok *crit;
    QTableView *grdLinjer = nullptr;
    platform::Query *qryBetillingslinjer = nullptr;

protected:
    void FormShow() override;

private:
    void showCurrentOrder();
};
