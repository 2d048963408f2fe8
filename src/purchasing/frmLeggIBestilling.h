#pragma once

#include <QDialog>

namespace Ui {
class frmLeggIBestilling;
}

// "Legg vare i bestilling": the current order line's article (or, in the whole-order
// use, every line of the current order) put into a purchase order of the chosen
// supplier: the supplier's registered order when the clerk agrees, else a new one.
class TfrmLeggIBestilling : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLeggIBestilling(QWidget *parent = nullptr);
    ~TfrmLeggIBestilling() override;

    // Department of the purchase order; -1: the shop's.
    int iFraLager = -1;
    // Every line of the order, not only the current one.
    bool bLagBestillingAvOrdreDirekte = false;
    // The purchase order the lines went to (0 before "Bestill" succeeded).
    int BeId = 0;

    // The supplier chosen (the list's tag); -1 when none.
    int Leverandor() const { return m_leverandor; }
    void SetLeverandor(int leId);
    // The whole-order form of the dialog.
    void VisSomHelOrdre();
    void btnBestillClick();

    Ui::frmLeggIBestilling *ui;

protected:
    void done(int r) override;

private:
    int m_leverandor = -1;
    void fyllLeverandorer();
    void visBeholdning();
};
