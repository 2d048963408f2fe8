#pragma once

#include <QDialog>

class QLineEdit;
namespace Ui {
class frmFastPris;
}

// "Fast pris": a fixed price for the lines the order holds now, typed incl. or excl. VAT.
class TfrmFastPris : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFastPris(QWidget *parent = nullptr);
    ~TfrmFastPris() override;

    static constexpr double IngenPris = -999999999;
    // The fixed price incl. VAT; IngenPris when the window is not closed with OK.
    double Execute(double VariabelPris, double VariabelPrisEks, double mvasats);

    QLineEdit *edVariabelPris = nullptr;
    QLineEdit *edFastPris = nullptr;
    QLineEdit *edFastPrisEks = nullptr;

    void btnOkClick();

private:
    Ui::frmFastPris *ui;
    double m_mvasats = 0;
    double m_resultat = IngenPris;
};
