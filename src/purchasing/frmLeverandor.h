#pragma once

#include "shared/Generic.h"

#include <QVariant>
#include <functional>

namespace Ui {
class frmLeverandor;
}

// "Leverandør": the supplier card over the supplier table of the supplier data module,
// with the supplier's EDI-Wheel settings.
class TfrmLeverandor : public TfrmGeneric
{
    Q_OBJECT
public:
    explicit TfrmLeverandor(QWidget *parent = nullptr);
    ~TfrmLeverandor() override;

    // The supplier search positions the table on the supplier picked.
    void Find() override;

    // The main window's supplier search: the value of the column idField of the
    // supplier picked, -1 or invalid when none was. Set while the main window exists.
    static std::function<QVariant(const QString &idField)> FindVendor;

    Ui::frmLeverandor *ui;

private:
    void AapneHjemmeside();
    void SkrivEpost();
};

extern TfrmLeverandor *frmLeverandor;

// The main window's "Leverandører": created once, docked.
void actiLeverandorExecute();
