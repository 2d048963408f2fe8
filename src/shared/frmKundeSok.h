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

    // The tick "navn inneholder" of the last opening while the main window exists, for
    // a workstation that has none stored (cleared when the main window is created).
    static bool sNavnInneholder;

    Ui::frmKundeSok *crit;

protected:
    void FormShow() override;
    void FormClose() override;
};
