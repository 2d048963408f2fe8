#pragma once

#include "articles/VareDatamodule.h"
#include "shared/Generic.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace Ui {
class frmVare;
}
class QAction;
class QMenu;
class TfrmVareHistorikk;
namespace platform {
class Field;
}

// What the article window reads of the running program when it is created; without it
// the window reads the main window (or runs as a plain workstation when there is none).
struct TVareVinduOppsett
{
    bool UlmaroStyrt = false;
    bool TovrikInstalled = false;
    QString FormularPath; // print forms, with the trailing separator
    QString ImagePath;    // pictures, with the trailing separator
};

// The main window's services the article window calls. Each one the main window does not
// offer yet is null, and the command that needs it is shown disabled.
struct TVareVinduTjenester
{
    // The article search; the chosen row's `idField` as text, "-1" when nothing was chosen.
    std::function<QString(const QString &idField)> FindItem;
    // The customer search; the chosen row's `idField`, -1 when cancelled.
    std::function<QVariant(const QString &idField)> FindCustomer;
    // The administrator password, with the extra text of the caption.
    std::function<bool(const QString &ekstra)> SystemPasswordOk;
    // Stock and location of the selected stock row (bh_va_id, bh_av_ku_id, bh_antall,
    // bh_lokasjon); writes the row itself, true when changed.
    std::function<bool(platform::Field &vaId, platform::Field &avKuId, platform::Field &antall,
                       platform::Field &lokasjon)>
        ManuellBeholdning;
    // Stock in the other shops' databases (module 2: opened from the article window).
    std::function<void(const QString &vaId, int modul)> VisBeholdninger;
    // Prints a form file as a print job (printer -1, one copy, preview and print dialog).
    std::function<void(const QString &formularFil, const QString &jobbNavn)> PrintFormularet;
    // Fetches a missing picture from the picture server into this file name.
    std::function<void(const QString &filNavn)> SjekkOmFinnesFtpOgLastNed;
    // Runs a main-window action by name ("actiVare", "actiBestilling" ...).
    std::function<void(const QString &actionName)> KjorHandling;
    // Shows the goods receipt vmId in its window (the movements' jump).
    std::function<void(int vmId)> VisVaremottak;
};

// The docked window of the article register: the current article of
// VareDatamodule.tblVare in a top panel, and its stock, alternative numbers,
// sub-articles, tyre and rim data and customer prices on the pages below.
class TfrmVare : public TfrmGeneric, public IVareVindu
{
    Q_OBJECT
public:
    explicit TfrmVare(QWidget *parent = nullptr, const TVareVinduOppsett *oppsett = nullptr);
    ~TfrmVare() override;

    TVareVinduTjenester Tjenester;

    void Find() override;
    // Activation of the docked window: the search edit takes the focus and the bottom
    // page is loaded for the current article.
    void FormActivate();

    // Commands of the window.
    void actiFindVa_IdExecute();
    void EndrePrisInklMva();
    void btnEtikettClick();
    void OpprettNyVareBasertPaDenne();
    void EndreBeholdning();
    void VisBeholdningerAndreDatabaser();
    void LeggTilUndervare();
    void TaBortUndervare();
    void FinnUndervare();
    void actiVisUndervareExecute();
    void SettUndervareForHeleVaregruppen();
    void SlettUndervareForHeleVaregruppen();
    void btnDelteDekkRecordClick();
    void btnDeleteFelgRecordClick();
    void FinnKundeForPris();
    void VelgVaregruppe(const QVariant &vgId);
    void VisVaregruppePopup();

    // IVareVindu: what the data module asks of the window.
    bool ErAktivtVindu() const override;
    void VisNyVare() override;
    void SettVarenummerRedigerbart(bool on) override;
    void pcBottomChange() override;
    void VisVaredata(const QString &vaId, bool redigerer, bool sentralstyrt,
                     bool lagerstyres) override;
    void tblVareAfterScroll() override;
    void SettDekkFelgKnapper(bool harDekk, bool harFelg) override;

    Ui::frmVare *ui;
    QMenu *pmVare = nullptr;
    QMenu *pmBeholdning = nullptr;
    QMenu *pmUndervare = nullptr;
    QAction *actiFindVa_Id = nullptr;
    QAction *pmiOpprettNyVare = nullptr;
    QAction *pmiEndrebeholdning = nullptr;
    QAction *pmiVisBeholdningerAndre = nullptr;
    QAction *actiLeggTilUndervare = nullptr;
    QAction *actiTaBortUndervare = nullptr;
    QAction *actiVisUndervare = nullptr;
    QAction *actiSettUndervareGruppe = nullptr;
    QAction *actiSlettUndervareGruppe = nullptr;
    QWidget *popupVaregruppe() const;
    // The history pages (chart, sales, purchase orders, movements).
    TfrmVareHistorikk *Historikk() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void FormCreate();
    void bindFields();
    void fyllLeverandorer();
    // A group or supplier stored elsewhere: the lists are read again, the article's own
    // choice kept.
    void referansetabellEndret(const QString &table);
    void setupGrids();
    void setupMenus();
    void SentralstyrtOppsett();
    void oppdaterLaaste();
    void oppdaterMenyer();
    void visVaregruppeNavn();
    void lastDekkBilde();
    void lastFelgBilde();
};

extern TfrmVare *frmVare;

// The main window's "Varer": creates the window once and shows it docked.
void actiVareExecute();
