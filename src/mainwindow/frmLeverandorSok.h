/*
 * Declares the supplier search window, which creates its criteria form in the constructor and
 * deletes it in the destructor.
 */
#pragma once

#include "shared/GenericSok.h"

namespace Ui {
class frmLeverandorSok;
}

// Supplier search (key LE_ID).
class TfrmLeverandorSok : public TfrmGenericSok
{
    Q_OBJECT
public:
    explicit TfrmLeverandorSok(QWidget *parent = nullptr);
    ~TfrmLeverandorSok() override;

    void btnNyttSokClick() override;
    void PrepareSql();

    Ui::frmLeverandorSok *crit;
};
