#pragma once

#include "frmVelgGeneric.h"

#include <QString>
#include <QUrl>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace Ui {
class frmVelgRomnes;
}
namespace platform {
class GroupedGrid;
class MemoryTable;
class Query;
class WebView;
} // namespace platform

// "Velg Bil": a new workshop order starts here in the Standard and Tovrik working modes.
// The registration number brings vehicle and owner (the base); this window matches the
// vehicle to a model of the parts catalogue and shows the catalogue or web shop of the
// page chosen. Created once into frmVelgRomnes, docked and kept.
class TfrmVelgRomnes : public TfrmVelgGeneric
{
    Q_OBJECT
public:
    // The pages of pgcTecdoc, in order.
    enum Side {
        tsRomnes = 0,
        tsRomnesDeler,
        tsArbeidstider,
        tsNBK,
        tsSmorekatalog,
        tsMekonomen,
        tsBilXtra,
        tsMeca,
        tsGSBildeler,
        tsAutoShop,
        tsMekonomenPro,
    };

    explicit TfrmVelgRomnes(QWidget *parent = nullptr);
    ~TfrmVelgRomnes() override;

    bool InsertNewCar = false;
    double SumMateriellEksMva = 0;
    QString loginToken, loginTokenMekonomen, loginTokenGS;
    int basketIdGS = -1;
    bool DoEksosClick = false;
    QString PrevRegNr, PrevRegNrArbTider;
    QString FilterMemDeler;
    bool bSkjulwbNBK = false;

    platform::Query *qryBilmerke = nullptr;
    platform::Query *qryBilmodell = nullptr;
    // The items chosen for the order (filled by the catalogue pages and baskets).
    platform::MemoryTable *dxmemSelected = nullptr;
    // The catalogue's parts and labour times of the vehicle.
    platform::MemoryTable *memDeler = nullptr;
    platform::MemoryTable *memArbTider = nullptr;
    bool MotorkodeFilter = true;
    bool AarsmodellFilter = true;
    QString Gruppefilter;

    // Fill the lists from the catalogue gateway, by registration number or by the
    // model box's model.
    void HentDeleliste(bool perRegnr);
    void HentArbeidstider(bool perRegnr);
    void FiltrerDeler();
    void VelgGruppe(const QString &hovedgruppe);
    void btnMotorkodeFilterClick();
    void btnAarsmodellFilterClick();
    platform::GroupedGrid *dbgDeler() const { return m_dbgDeler; }
    platform::GroupedGrid *dbgArbTider() const { return m_dbgArbTider; }

    // The selected items: prices and sums again (UseRegisterPrice: the register's
    // sales price), emptied, picked, removed, and moved to an order.
    void BeregnValgte(bool UseRegisterPrice);
    void TomValgte();
    void actiSelectExecute();
    void actiUnSelectExecute();
    void bbtnLeggTilOrdreClick();

    void NewSearch();
    void CleanWindow() override;
    void cbRegnrChange() override;
    void VisKatalog();
    // The model matching after a lookup (OnCarSearched).
    void BilSokt(bool Found, const QString &RegNo);
    // The switch to search by make and model (OnSearchModeChanged).
    void SokemodusEndret(bool UseRegNo);
    void cbBilmerkeCloseUp();
    void cbBilmodellCloseUp();
    void sbVelgAnnenClick();
    void sbMotorvognManuellClick();
    void lChassisClick();
    void LogoClick(int side);
    void btnValvolineClick();
    void btnPhilipsClick();
    void btnTolerancedataClick();
    void btnNBKClick();
    void btnAutoFrontalClick();
    // Tovrik: the exhaust group of the NBK page, once it has loaded.
    void KlikkEksosLenke();
    // Which pages show, by working mode and settings; atCreation adds pages 4 to 10.
    void SettSider(bool atCreation);
    void FormShow();
    void FormActivate();
    void LagreRegistry(bool alle);

    QTabWidget *pgcTecdoc() const;
    QComboBox *cbBilmerke() const;
    QComboBox *cbBilmodell() const;
    QCheckBox *cbSlaaAvAutoNettleser() const;
    QLabel *lDekkhotell() const;
    // The embedded browsers, made when first needed.
    platform::WebView *wbNBK();
    platform::WebView *wbSmorekatalog();
    // The catalogue address of a page for the current number (empty when none).
    QUrl KatalogAdresse(int side) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void settModellVilkaar(const QString &fra, const QString &hvor, const QString &tillegg,
                           const QVariantMap &param);
    void fyllBilmerker();
    void fyllBilmodeller();
    void visModell();
    void settKnapper();
    void settBunnHoyde();
    void lagKatalogsider();
    void visDeler();
    void settVelgAktiv();
    QString montVare(double *timepris = nullptr) const;
    void visDekkhotell();
    void tomValgte();
    bool side(int i) const;
    void settSide(int i, bool synlig);
    Ui::frmVelgRomnes *ui;
    platform::WebView *m_wbNBK = nullptr;
    platform::WebView *m_wbSmore = nullptr;
    bool m_vist = false;
    int m_modellRader = 0;
    platform::GroupedGrid *m_dbgDeler = nullptr;
    platform::GroupedGrid *m_dbgArbTider = nullptr;
    QPushButton *m_btnMotorkode = nullptr, *m_btnAarsmodell = nullptr;
    QPushButton *m_btnVelg = nullptr, *m_btnFjern = nullptr, *m_btnLeggTil = nullptr;
    QLabel *m_lSumJobb = nullptr, *m_lSumTotal = nullptr;
};

extern TfrmVelgRomnes *frmVelgRomnes;

// The main window's vehicle selections: the catalogue window docked; from the order
// window the order's registration number is taken over.
void actiVelgRomesExecute(bool fraOrdrevindu);
void actiVelgTovrikExecute(bool fraOrdrevindu);
// The catalogue window, made on first use.
TfrmVelgRomnes &VelgRomnesVindu();
