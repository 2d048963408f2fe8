#pragma once

#include <QDialog>

namespace Ui {
class frmApiWaitDialog;
}

// The modal wait dialog of the gateway calls: "Venter på svar" and one button "Avbryt",
// which closes it with Cancel. The call's own completion closes it with Ok or Abort.
class TfrmApiWaitDialog : public QDialog
{
    Q_OBJECT
public:
    // The modal results it closes with (Cancel is QDialog::Rejected).
    enum { mrCancel = QDialog::Rejected, mrOk = QDialog::Accepted, mrAbort = 3 };

    explicit TfrmApiWaitDialog(QWidget *parent = nullptr);
    ~TfrmApiWaitDialog() override;

    Ui::frmApiWaitDialog *ui;
};
