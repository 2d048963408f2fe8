#pragma once

#include "frmOrdrekunde.h"

#include <QDialog>
#include <QPointer>

namespace Ui {
class frmNyKunde;
}

// "Ny kunde": a customer created through the order's customer panel, borrowed for the
// time the window is open, for the vehicle and customer selections.
class TfrmNyKunde : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNyKunde(QWidget *parent = nullptr);
    ~TfrmNyKunde() override;

    // The caller looked the customer up at the credit-information service.
    bool bFromBisnode = false;
    TBisnodeKunde BisnodeKunde;

    // After the window: the customer stored, or -1 when none was.
    int selCustInvId = -1;
    int selCustId = -1;
    QString selCustName;

    // Shows the window modally; true when it was closed with "Ok / Lukk".
    bool Execute();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    Ui::frmNyKunde *ui;
    void FormShow();
    void FormClose();
    QWidget *m_area = nullptr;
    QPointer<QWidget> m_forrigeForelder;
    bool m_lukket = false;
};
