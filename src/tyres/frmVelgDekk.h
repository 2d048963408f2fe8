#pragma once

#include "purchasing/frmVelgGeneric.h"
#include "tyres/TyreCalculator.h"

#include <QChar>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
namespace Ui {
class frmVelgDekk;
}
namespace platform {
class DataSource;
class GroupedGrid;
class Query;
} // namespace platform

// "Valg av bil og dekk": the vehicle selection of the Dekk working mode. The registration
// number brings the car's tyre size from the register into the four size lists; the list
// shows the stocked tyres of that size (and of the interchangeable sizes) with the owner's
// prices, stock and circumference deviation, and puts the chosen tyre into the order.
// Created once into frmVelgDekk, docked and kept.
class TfrmVelgDekk : public TfrmVelgGeneric
{
    Q_OBJECT
public:
    explicit TfrmVelgDekk(QWidget *parent = nullptr);
    ~TfrmVelgDekk() override;

    QChar cLastDelimiter;
    QString prevDe_Va_Id = QStringLiteral("|"), prevFe_Va_Id = QStringLiteral("|");
    TTyreCalculator MyTyreCalculator;
    QString BildeFilNavn, FelgBildeFilNavn;
    double ValgtDekkHoyde = 0, ValgtDekkBredde = 0;
    QString fHeight = QStringLiteral("-1"), fWidth = QStringLiteral("-1"),
            fProfile = QStringLiteral("-1"), fSpeed = QStringLiteral("0");
    int Kundegruppe = 1;
    int Kundenummer = 0;
    double SelectedQty = 1.0;
    double SelectedDiscount = 0, SelectedDiscountFelg = 0;
    bool SubItems = true;
    bool FraIntranett = false;
    bool DekkOgFelg = false;
    bool ValgtDekk = false;
    bool bSearchedWheel = false;
    QString DekkRabattVedFelg = QStringLiteral("0");
    // The department of the department box (AV_KU_ID); -1 all departments.
    int ValgtAvKuId = -1;

    platform::Query *qryDekk = nullptr;
    platform::DataSource *dsDekk = nullptr;
    platform::Query *qryFelg = nullptr;
    platform::DataSource *dsFelg = nullptr;

    void NewSearch();
    void CleanWindow() override;
    void cbRegnrChange() override;
    void CarSearched(bool Found, const QString &Regnr);
    void SearchModeChanged(bool Value);
    void FillDimensionLists();
    void FormShow();
    // The size search of a closed size list (or Enter in it).
    void SizeSearch();
    // An option box was clicked.
    void OptionClick();
    void SearchTyres(const TTyreDim &Dim);
    void pcDekkInfoChange();
    void btnDHClick();
    void btnVelgDekkClick(QObject *Sender);
    void btnTomOrdreClick();
    // Centrally managed with the head office's database open: the stock is the chain's.
    bool Sentralt() const;
    // The open tyre-hotel agreements' locations of the number, "12, 14".
    static QString Dekkhotellokasjoner(const QString &regnr);

    QComboBox *cbWidth() const;
    QComboBox *cbProfile() const;
    QComboBox *cbHeight() const;
    QComboBox *cbSpeed() const;
    QComboBox *edLager() const;
    QCheckBox *cbVisAlternativ() const;
    QCheckBox *cbVisMedBeh() const;
    QCheckBox *cbGruppePrProdusent() const;
    QPushButton *btnDH() const;
    QPushButton *btnVelgDekk() const;
    QLabel *lLokasjon() const;
    QLabel *lHoydeRulle() const;
    QTabWidget *pcDekkInfo() const;
    QTabWidget *pcDekkFelg() const;
    platform::GroupedGrid *dbgDekkNy() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lagAksedata();
    void visAksedata();
    void lesKunde();
    void settKnapper();
    void visBilde();
    void lagreRegistry();
    void pmdbgDekkPopup(const QPoint &pos);
    void sjekkTilgjengelighet();
    QString SentralBeholdning(bool sommersok);
    QString aksefelt(const char *foran, const char *bak) const;
    Ui::frmVelgDekk *ui;
    bool m_vist = false;
    bool m_iSok = false;
};

extern TfrmVelgDekk *frmVelgDekk;

// The main window's "Velg bil" of the Dekk mode; from the order window the order's
// registration number is taken over.
void actiVelgDekkExecute(bool fraOrdrevindu);
// The tyre selection, made on first use and docked.
TfrmVelgDekk &VelgDekkVindu();
