#pragma once

#include "OrdreContext.h"
#include "OrdreKopi.h"
#include "documents/SmsKilde.h"
#include "shared/Generic.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTableView;
class QTimer;
class QToolButton;
class TOrdreHodeTjenester;
class TOrdreUtskriftMiljo;
namespace Ui {
class frmOrdre;
}

// The docked window of the one current order of OrdreDataModule: quotes, work orders,
// effectuated, invoiced and deleted orders alike. It holds no order data of its own;
// every control shows the order module's datasets, and the module reaches the window
// through TOrdreView while it exists.
class TfrmOrdre : public TfrmGeneric, public TOrdreView, public TSmsKilde
{
    Q_OBJECT
public:
    explicit TfrmOrdre(QWidget *parent = nullptr);
    ~TfrmOrdre() override;
    // The SMS compose dialog's recipient when this window is active.
    TSmsVindusregel SmsRegel() override;

    // Set by the main window's "Finn ordre" before it calls Find; cleared by Find.
    bool bIsOrderSearch = false;
    // What was typed into an empty line's article-number cell, for the article search.
    QString DoDirectSearch;
    // The purchase order made from this order.
    QString MolvexBestNr;
    // "Bestill" (sbBestill): the current line's article, or every line, into a purchase
    // order.
    QAction *actiBestillLinje = nullptr;
    void actiBestillLinjeExecute();
    // The main window's article search: the chosen article number, empty or "-1" when
    // none was chosen. Tests replace it.
    std::function<QString(const QString &idField)> FindItem;

    void Find() override;
    // The order's header and its lines not yet stored.
    bool HasUnsavedChanges() const override;
    void DiscardChanges() override;
    void BeforeActivate(TfrmGeneric *WindowLosingFocus) override;
    void BeforeDeactivate(TfrmGeneric *WindowGettingFocus) override;

    // Creation, showing, activation and destruction steps of the window.
    void FormShow();
    void FormActivate();
    void FormDestroy();

    // The mounting quick buttons under the grid.
    void SetMountingBtns();
    void AddToLastUsedVare(const QString &vaId) override;

    // The price and discount dialogs of the current line: the price with VAT (F10), the
    // price without VAT, the discount. Cancel changes nothing; a text that is no number
    // is refused with a message and changes nothing.
    enum class LinjeDialog { PrisInklMva, PrisEksMva, Rabatt };
    void EndreLinje(LinjeDialog hva);

    // Changing the text page: in a Standard installation the offer to copy the order
    // text into an empty invoice text, or the quote text into an empty order text.
    void pgcTeksterChange(int index);
    // The recent orders (btnSiste20) and the web links (btnLinks), built at each opening.
    void pmSiste20Popup();
    void pmLinksPopup();
    QMenu *pmSiste20 = nullptr;
    // The status line's pop-up menu.
    QMenu *pmEditStatus = nullptr;
    QMenu *pmLinks = nullptr;

    // A fixed total for the order ("Fastpris", a click on the total incl. VAT).
    void FastPris();
    // A double click on the caption "Sum inkl mva": the stored totals are written again.
    void lSumInklMvaDblClick();

    // The quick order search: Enter in edordrenr.
    void edordrenrEnter();
    // "Åpne kasseskuff".
    void btnOpneKasseskuffClick();
    // Rewrites the cash drawer's batch file for the configured port; false when the port
    // is "INGEN" or not a port name (nothing is then written).
    bool SkrivKasseBat();
    // The order module's display state of the window (credit-note reference, catalogue
    // button, time-clock page, key tag, main caption, text-page marks).
    void SetVisibleProp();

    // ---- The line menu's further items, the new-article timer, and the pages of the
    // order's pictures and text messages and of the current line's part picture.
    QAction *actiOpenItem = nullptr;
    QAction *miSjekkTilgjengelighet = nullptr;
    QAction *miFlyttLinjer = nullptr;
    void LagFlereLinjevalg(QMenu *meny);
    // The supplier's availability item follows the current line's supplier.
    void FlereLinjevalgPopup();
    // "Åpne vare": the line's article in the article window.
    void actiOpenItemExecute();
    // "Sjekk leverandørens tilgjengelighet".
    void SjekkTilgjengelighet();
    // The lines marked in the grid (the current line when none is marked).
    QVector<TValgtOrdrelinje> MarkerteLinjer() const;
    void FlyttMarkerteLinjer();
    // The article the line rules asked for (OpprettVaId) is created in the article window.
    void OpprettVare();
    void LagSider();
    // Pictures and text messages of the order: read again, and their pages' marks.
    void VisDokumenter();
    void pgcTeksterDokumenter(int index);
    // The part picture and the supplier's web link of the current line.
    void qryOrdrelinjeAfterScroll();
    // Centrally managed mode: a web order's lines and buttons are locked.
    void LaasNettordre();
    // The main window's status-bar texts of the order's appointment and customer.
    void dsAvtaleDataChange();
    void dsOrdreKundeDataChange();

    // ---- TOrdreView
    void TotalsChanged(double hours) override;
    void NewOrderStarted() override;
    void CurrentOrderChanged() override;
    int HeaderPanelColor() const override;
    void SetAvtalePanel(bool headerSkin, int color) override;
    bool BestiltColumnHidden() const override;
    bool BestillEnabled() const override;
    void BestillLinje() override;
    void FocusArticleColumn() override;
    void HideKredittLabels() override;
    void ShowKredittLabel(int index, const QString &text) override;

    QTableView *dbgOrdrelinjeNy() const;
    QMenu *pmNew = nullptr;
    QMenu *miSistbruktevarer = nullptr;
    Ui::frmOrdre *ui;

    // The grid's column captions in display order (hidden columns included).
    static QStringList ColumnNames();
    // "Tilbakstill visning av ordrelinjer" was chosen since the main window started: the
    // grid's stored layout is not read again, and the main window drops it when it closes.
    static bool bResetColumns;

    // ---- The header's vehicle, appointment and history controls
    // (frmOrdreHodeKontroller.cpp). The registers, dialogs and windows they call; the
    // window's own unless a test puts others in.
    std::unique_ptr<TOrdreHodeTjenester> HodeTjenester;
    QMenu *pmEndreOrdre = nullptr;
    QMenu *pmAlleAvtaler = nullptr;
    QMenu *pmAvtaleFarger = nullptr;
    // The registration-number handler: the lookups and the controls' state. Also run by
    // other windows after they have set the number.
    void dbedKundensRefChange(const QString &regnr);
    void sbBilInfoClick();
    void lagHodeKontroller();
    // Before the controls go: their filter and handlers stop.
    void fjernHodeKontroller();

    // ---- Order financing through Instabank (frmOrdreFinansiering.cpp): one menu button,
    // shown when IN_CONECTO_URL is set.
    QToolButton *btnInstabank = nullptr;
    QMenu *pmInstabank = nullptr;
    void LagFinansiering();
    // Sends the order to the customer for approval; the reference goes into OR_FRITEKST.
    void InstabankSendClick();
    // Shows the status of the order's financing request.
    void InstabankStatusClick();
    // Completes an approved financed sale: invoiced with payment form 120.
    void InstabankFullforClick();
    // Credits the financed order by the current credit note, which is then invoiced.
    void InstabankKrediterClick();
    // The print environment of the invoicing these start; null: the main window's default.
    TOrdreUtskriftMiljo *FinansieringUtskrift = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

extern TfrmOrdre *frmOrdre;

// The main window's "Ordrer": docks the order window, creating it when missing.
void actiOrdreExecute();
