#pragma once

#include "purchasing/BestillingDataModule.h"
#include "shared/Generic.h"

#include <QVariant>
#include <functional>
#include <memory>

namespace Ui {
class frmBestilling;
}
class QAction;
class QMenu;

// "Varebestilling": the docked purchase-order window over the purchase-order data module:
// the order's header, its lines in the grid dbgBestillingLinje and the commands that
// write, find, close and print orders.
class TfrmBestilling : public TfrmGeneric, public IBestillingVindu
{
    Q_OBJECT
public:
    explicit TfrmBestilling(QWidget *parent = nullptr);
    ~TfrmBestilling() override;

    // False while the receipt switches the grid's columns: the editing options wait.
    bool bDoRedigeringsValg = true;
    // Goods are being received: the delivered column takes the quantities.
    bool bMottak = false;

    // From a header control: the purchase-order search; else the article search for the
    // current line (only while the order is registered).
    void Find() override;
    void FormActivate();

    // IBestillingVindu
    bool IMottak() const override { return bMottak; }
    void EndMottak() override;
    void OppdaterLinjeRedigering() override;
    void OppdaterKnapper() override;
    void LeverandorRedigerbar(bool on) override;
    void LinjeHandlinger(bool enabled) override;

    // Commands of the window.
    void actiNyLinjeExecute();
    void actiSlettLinjeExecute();
    void actiAapneVareExecute();
    void btnFinnVarelinjerClick();
    void btnOpenOrderClick();
    void RefOrdrenrClick();
    void SettSomLevertClick();
    void btnLukkBestillingClick();
    void btnVisOrdrerClick();
    void SjekkBestillingADClick();
    void btnNorgesdekkClick();
    void EksporterTilExcel();
    void LesInnFraHandterminal();
    void LokasjonDblClick();
    void MinMaksDblClick(bool maks);
    void VisBilmodeller();
    void SkrivUtBestilling();
    void btnForslagClick();
    // "Varemottak": the first receipt in the grid, later ones on a goods receipt
    // document; "Varemottak skjema": always a goods receipt document.
    void sbtnMottakClick();
    void StartMottak();
    void sbtnMottak2Click();

    // The main window's purchase-order search: the BE_ID of the order picked, -1 when none.
    static std::function<QVariant()> FindVendorOrder;
    // The article search of the number column; "-1" or empty when nothing was picked.
    std::function<QString()> FindItem;
    // Where the spreadsheet is saved (a save dialog by default); empty: none chosen.
    std::function<QString()> VelgExcelFil;
    // The order search of "Finn ordrer mot denne bestillingen": the OR_ID picked, -1 for
    // none.
    std::function<QVariant(const QString &tekst)> FindOrder;

    // "Sjekk bestilling via AutoData": the main window's order check for the supplier and
    // the order reference; unset while that check is not there.
    static std::function<void(const QString &leId, const QString &beId)> SjekkBestillingAD;

    // The customer order number "..." carries; empty while it is hidden.
    QString RefOrdrenr() const { return m_refOrdrenr; }
    // The text of a footer sum ("BEST 2.00").
    QString Bunntekst(int i) const;

    QMenu *pmLinjer = nullptr;
    QMenu *pmStatus = nullptr;
    QMenu *pmFritekst = nullptr;
    QAction *actiSettSomLevert = nullptr;
    QAction *actiSjekkAD = nullptr;
    QAction *actiExcel = nullptr;
    QAction *actiLesTerminal = nullptr;
    QAction *actiBilmodeller = nullptr;
    QAction *barBtnBestilling = nullptr;

    Ui::frmBestilling *ui;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString m_refOrdrenr;
    void setupGrid();
    void setupMenus();
    void fyllLister();
    void visReferanse();
    void visSummer();
    void gaaTilLinjer();
    bool sjekkLinjerForHodeendring(QObject *kilde);
    void lesGridLayout();
    void skrivGridLayout();
};

extern TfrmBestilling *frmBestilling;

// The main window's "Varebestilling": created once (on the last order), docked.
void actiBestillingExecute();
// The same, moved to the purchase order beId.
void VisBestilling(int beId);
