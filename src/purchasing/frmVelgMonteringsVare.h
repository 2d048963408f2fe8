#pragma once

#include <QDialog>

namespace Ui {
class frmVelgMonteringsVare;
}

// Names the labour article, whose sales price is the hourly rate of the catalogue
// window's prices. Opened when MONTERINGSVARE has no row; OK stores the article with
// number 1, Avbryt keeps nothing.
class TfrmVelgMonteringsVare : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVelgMonteringsVare(QWidget *parent = nullptr);
    ~TfrmVelgMonteringsVare() override;

    void btnOKClick();
    void btnAvbrytClick();
    void sbSokVareClick();

private:
    void visNavn();
    Ui::frmVelgMonteringsVare *ui;
};
