#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
namespace Ui {
class frmEndreOrdre;
}

// "Endring av ordre etter fakturert": the registration number and payment terms of an
// invoiced order, with the due date following the terms. Guarded by the administrator
// password, since it changes an invoice.
class TfrmEndreOrdre : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEndreOrdre(QWidget *parent = nullptr);
    ~TfrmEndreOrdre() override;

    // Shows the window on the current order; true when the change was written.
    static bool Execute(QWidget *parent = nullptr);

    QLineEdit *edBilregnr = nullptr;
    QComboBox *cbBetaling = nullptr;

    void btnOkClick();

private:
    Ui::frmEndreOrdre *ui;
    bool m_kreditt = false;
    int m_orId = -1;
};
