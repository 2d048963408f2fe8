#pragma once

#include <QDialog>

namespace Ui {
class frmMeldinger;
}

// Writes one message to an employee. The new message number is taken when the dialog is
// created; "Send" stores the row, "Avbryt" stores nothing.
class TfrmMeldinger : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMeldinger(QWidget *parent = nullptr);
    ~TfrmMeldinger() override;

    // The recipient (BSK_TIL_AN_ID) before the dialog is shown; 0 leaves it empty.
    void SetMottaker(int anId);
    int BskId() const { return m_bskId; }
    int Mottaker() const;
    int Avsender() const;

    void btnSendClick();
    void btnAvbrytClick();

    Ui::frmMeldinger *ui;

private:
    int m_bskId = 0;
};
