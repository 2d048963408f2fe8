#pragma once

#include <QDialog>

namespace Ui {
class frmStatus;
}

// "Status": the progress dialog of the program's long runs. The caller keeps the one
// instance in `frmStatus` while the run lasts, steps the bar and asks CancelPressed
// between its steps; every call that changes what is shown lets the window repaint.
class TfrmStatus : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmStatus(QWidget *parent = nullptr);
    ~TfrmStatus() override;

    // "Avbryt" was pressed since the last ResetCancel.
    bool CancelPressed = false;

    bool CanCancel() const { return m_canCancel; }
    void SetCanCancel(bool on);
    void SetInfoText(const QString &s);
    void SetMaximum(int max);
    // The bar `steg` steps on.
    void Progress(int steg = 1);
    // Yes/No on `s`; the press is forgotten either way. True on Yes.
    bool AskForCancel(const QString &s);
    void ResetCancel() { CancelPressed = false; }
    // Where the bar stands.
    int Posisjon() const;

    Ui::frmStatus *ui;

protected:
    void reject() override;

private:
    bool m_canCancel = false;
    void oppdater();
};

extern TfrmStatus *frmStatus;
