#pragma once

#include "KundeDataModule.h"
#include "documents/SmsKilde.h"
#include "shared/Generic.h"

#include <QString>
#include <functional>
#include <memory>

namespace Ui {
class frmKunde;
}
class QLineEdit;
namespace platform {
class Dataset;
class DataSource;
}
class QTabWidget;
class TfrmVelgOrdrekunde;

// The docked window of the customer register: edits the current customer of
// KundeDataModule->tblKunde and shows what hangs on it (orders, statistics, documents,
// discounts and net prices, customer types, consents). Every storage rule lives in the
// data module; the window adds pages, owner boxes, buttons and their messages.
class TfrmKunde : public TfrmGeneric, public TKundeView, public TSmsKilde
{
    Q_OBJECT
public:
    explicit TfrmKunde(QWidget *parent = nullptr);
    ~TfrmKunde() override;
    // The SMS compose dialog's recipient when this window is active.
    TSmsVindusregel SmsRegel() override;

    // The customer search; the customer picked becomes current.
    void Find() override;
    // The customer-list dialog.
    void PrintIt() override;
    // Activation brings the owner boxes and statistics up to the current customer.
    void BeforeActivate(TfrmGeneric *WindowLosingFocus) override;

    // Id of a document copied with the main window's copy action; 0: none.
    int DokumentCopyId = 0;

    // The consent service's operations (by default the program's consent client);
    // unset, a request counts as failed.
    std::function<bool(int kuId, const QString &mobil, const QString &navn)> BeOmKundeSamtykke;
    std::function<bool(const QString &kuId)> Oppdatersamtykker;
    std::function<bool(int kuId)> DeleteSamtykkeUser;
    // The phone-directory lookup of a new customer (KundeEniroOppslag).
    std::function<void(TfrmKunde &)> EniroLookup;
    // Shows the order window on an order; by default the main window's order action
    // and the order module's LocateOrder.
    std::function<void(int orId)> VisOrdre;
    // Centrally managed: the head office's discount agreements of a customer ("null"
    // for a new one), the list the agreement box then shows; unset: the main data
    // module's answer from the head office.
    std::function<platform::Dataset *(const QString &kunde)> FinnKundeAvtaler;
    // The article search for a "Varenummer" cell: the chosen number, "-1" when none.
    std::function<QString()> FindItem;

    // Handlers.
    void FormShow();
    void pcTopChange();
    void pcClientChange() override;
    void actiOpenKundeOrdreExecute();
    void dbgKundeOrdreDblClick();
    void pmKundeDokumentPopup();
    void dbgKundeDokumentDBTableView1DblClick();
    void dbeNavnChange();
    void DBEdit1PropertiesEditValueChanged();
    void Image1Click();
    void iEniroClick() override;
    void btnSamtykkeClick();
    void cxButton2Click();
    void btnSlettmegClick();
    // Owner boxes: 1 the owner (KU_EIER_ID), 2 the invoice recipient (KU_FAKT_EIER_ID).
    void edEierKundeKeyPress(int box);
    void edEierKundePropertiesPopup(int box);
    void edEierKundePropertiesCloseUp(int box);
    void dblcKundegrPropertiesInitPopup();
    void dbgKundetyperDBTableView1DblClick();
    void cxGridDBTableView1DblClick();
    void dxDBGrid1VarenummerButtonClick();
    void dxDBGrid2Column3ButtonClick();
    void dxgKunderabattExit();
    void dbgVareprisEnter();
    void dbgVareprisKundegruppeEnter();
    void dbgKunderabattVaregruppeEnter();

    // The customer number an owner box holds (0 none, -1 cleared by the user).
    int OwnerTag(int box) const;
    // The customer picker of an owner box.
    TfrmVelgOrdrekunde *Velger(int box) const;
    // The web-directory address of the name and place shown.
    QString NettkatalogUrl() const;

    // What the data module asks of the window.
    bool FocusControl(const QString &objectName) override;
    bool CanFocusControl(const QString &objectName) const override;
    void ClearOwnerBoxes() override;
    void SetEniroVisible(bool visible) override;
    bool IsActiveGenericWindow() const override;
    bool NyttPoststed(const QString &poId) override;

    QTabWidget *pcTop() const;
    QTabWidget *pcClient() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // An order stored elsewhere, or the settings saved: the customer's orders read again.
    void LesOrdrelistePaaNytt();

    // The constructor's parts, in the order it calls them.
    void byggKundefelter(platform::DataSource *src);
    void byggEhfReferanse(platform::DataSource *src);
    void byggKontaktendringer();
    void byggTabeller(TKundeDataModule &m);
    void byggMenyer();
    void byggBilder();
    void byggKnapper();
    void byggEierbokser();
    void kobleSidebytte();
    void byggUtskrift();
    void byggSideoppsett(TKundeDataModule &m);
    void byggSamtykker();
    void byggSentralstyring(platform::DataSource *src);
    void byggVaresok();

    struct Private;
    Ui::frmKunde *ui;
    std::unique_ptr<Private> d;
    bool m_sized = false;
};

// Created once by the main window's customer action.
extern TfrmKunde *frmKunde;

// The main window's "Kunder": creates the customer window once and docks it in front.
void actiKundeExecute();
