#pragma once

#include "GenericSok.h"

namespace Ui {
class frmKundeSok;
}

// Customer search (key KU_ID).
class TfrmKundeSok : public TfrmGenericSok
{
    Q_OBJECT
public:
    explicit TfrmKundeSok(QWidget *parent = nullptr);
    ~TfrmKundeSok() override;

    void btnNyttSokClick() override;
    void PrepareSql();

    Ui::frmKundeSok *crit;

protected:
    void FormShow() override;
    void FormClose() override;
};
