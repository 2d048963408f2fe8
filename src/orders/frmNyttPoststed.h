#pragma once

#include <QDialog>

class QLineEdit;
namespace Ui {
class frmNyttPoststed;
}

// "Nytt poststed": registers a postal code the caller found missing.
class TfrmNyttPoststed : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNyttPoststed(QWidget *parent = nullptr);
    ~TfrmNyttPoststed() override;

    QLineEdit *edPo_Id = nullptr;
    QLineEdit *edPo_Navn = nullptr;

    // Inserts the code and closes with OK; a refusal keeps the window open.
    void btnOkClick();

private:
    Ui::frmNyttPoststed *ui;
};
