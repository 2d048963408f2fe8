#pragma once
// "Reskontro": the invoices with their age, balance and dunning state, the manual
// payment batches and their journal, the OCR import and the zeroing of balances.

#include "Reskontro.h"
#include "documents/SmsKilde.h"
#include "shared/Generic.h"
#include "platform/widgets/groupedgrid.h"

#include <QString>
#include <functional>
#include <memory>

namespace Ui {
class frmReskontro;
}
namespace platform {
class Connection;
class Query;
class GroupedGrid;
} // namespace platform
class QAction;
class QToolBar;
class TfrmReskontroQR;

class TfrmReskontro : public TfrmGeneric, public TSmsKilde
{
    Q_OBJECT
public:
    explicit TfrmReskontro(QWidget *parent = nullptr);
    ~TfrmReskontro() override;

    // The SMS text handed to the SMS window once; emptied afterwards.
    QString sDefaultTekst;
    // The next dunning run is limited to the selected customer.
    bool bKunDenneKunde = false;

    // The main window's SMS window (button, order id), set by the main window.
    static std::function<void(int btn, int orId)> SmsShow;

    Ui::frmReskontro *form() const { return ui.get(); }
    platform::Query *qryOversikt() const { return m_oversikt.get(); }
    platform::GroupedGrid *grid() const;
    // The overview's columns, as the grid shows them.
    static QVector<platform::GroupedGrid::Column> oversiktKolonner();
    QToolBar *verktoy() const { return m_verktoy; }
    TReskontroValg Valg() const;

    // "&Søk"; `fraRadio` when a grouping radio of age, customer or upcoming dunning
    // started it.
    void Sok(bool fraRadio = false);
    // Reloads and focuses the same invoice again, or the next.
    void LastPaaNytt(int orId);
    int FokusertOrId() const;

    void btnAapneFakturaClick();
    void btnInnbetalingerClick();
    void btnOcrClick();
    void btnNullstillClick();
    void grdOversiktDblClick();
    void SendSmsPaaminnelse();
    void FlyttPurredatoClick();
    void TilbakestillPurringClick();
    // "Utskrift av purringer"; `kunDenneKunde` for "Skriv påminnelse for denne kunden".
    void UtskriftPurringerClick(bool kunDenneKunde = false);
    void LagreSomExcel();

    // The batch page.
    void VisBunter(int velgIbId = 0);
    int ValgtBunt() const;
    void btnNyBuntClick();
    void btnLeggTilLinjeClick();
    void btnSlettLinjeClick();
    void btnJournalforClick();
    void VisLinjeInfo();

    void Find() override { Sok(); }
    void PrintIt() override;
    // The receivables report of the overview as it stands, previewed; with the sums only.
    TfrmReskontroQR *Skriv(bool kunTotaler);
    void BeforeActivate(TfrmGeneric *WindowLosingFocus) override;
    TSmsVindusregel SmsRegel() override;

    // The file chooser of "OCR innbet."; tests stand in for it.
    std::function<QString()> VelgOcrFil;

private:
    // The constructor's parts, in the order it calls them.
    void byggVerktoylinje();
    void byggOversikt();
    void byggInkassopartnere();
    void byggBuntside();
    void kobleBuntvalg();
    void kobleBuntfelter();
    void kobleSidebytte();

    void oppdaterKnapper();
    void visPopup(const QPoint &pos);
    platform::Connection &db() const;
    std::unique_ptr<Ui::frmReskontro> ui;
    std::unique_ptr<platform::Query> m_oversikt;
    QToolBar *m_verktoy = nullptr;
    QAction *m_actPurringer = nullptr;
    bool m_lastet = false;
};

extern TfrmReskontro *frmReskontro;
