#pragma once

#include "shared/GenericSok.h"

namespace Ui {
class frmDekkhotellSok;
}
namespace platform {
class Dataset;
}

// The tyre-hotel agreement search (key DHA_ID): one row per agreement, or with closed
// ones included one per period status of it.
class TfrmDekkhotellSok : public TfrmGenericSok
{
    Q_OBJECT
public:
    explicit TfrmDekkhotellSok(QWidget *parent = nullptr);
    ~TfrmDekkhotellSok() override;

    void btnNyttSokClick() override;
    void PrepareSql();

    Ui::frmDekkhotellSok *crit;

protected:
    void FormShow() override;
    void FormClose() override;
};

// The main window's tyre-hotel search: shows TfrmDekkhotellSok over DekkhotellDataset
// and opens the chosen agreement in the tyre-hotel datasets. True when one was chosen.
bool FindDekkhotell(platform::Dataset *DekkhotellDataset, const QString &IdField);
