#pragma once

#include <QDialog>

namespace Ui {
class frmAnsattkode;
}

// The employee-code unlock: stays open until the code of an employee who has not left
// and is not a tyre-hotel resource is typed or scanned, then signs that employee in.
class TfrmAnsattkode : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAnsattkode(QWidget *parent = nullptr);
    ~TfrmAnsattkode() override;

    void setPrompt(const QString &prompt);
    void edAnsattkodeChange();

    bool VinduKanLukkes = false;
    Ui::frmAnsattkode *ui;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

public:
    void reject() override;
};
