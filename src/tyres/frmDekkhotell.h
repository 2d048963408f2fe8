#pragma once

#include "documents/SmsKilde.h"
#include "foundation/DekkhotellUtvalgView.h"
#include "foundation/MaindatamoduleDekkhotell.h"
#include "tyres/DekkhotellUtvalg.h"
#include "shared/Generic.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class frmDekkhotell;
class frmDekkhotellUtvalg;
class frmDekkhotellOppsett;
}
class TfrmGenericReportQR;
class QPushButton;
class QTableView;
namespace platform {
class Connection;
class Query;
class DataSource;
} // namespace platform

namespace Dekkhotell {
// The wheel position after `current` on the car: "" gives "HF", "HF" "VF", "VF" "HB",
// anything else "VB".
QString GetNextWheelLocation(const QString &current);

// Where the mounting buttons go: one rectangle per caption width (the text width in the
// button's font), rows from left 60 that wrap when the row would pass the scroll
// area's width less 65, while the panel has room for another row.
struct Knapp
{
    int left, top, width, height;
};
std::vector<Knapp> Monteringsknapper(const std::vector<int> &tekstbredder, int scrollBredde,
                                     int panelHoyde);

// The record navigation over the open agreements by the location of their active
// periods, compared as text. The agreement to open, 0 when nothing changes.
enum class Steg { Forste, Forrige, Neste, Siste };
int NavigerAvtale(platform::Connection &c, Steg steg, int dhaId, const QString &lokasjon);
// Moves the tyre-hotel datasets as NavigerAvtale says; false when nothing moved.
bool Naviger(Steg steg);
} // namespace Dekkhotell

// The tyre-hotel window: agreements, their storage periods, wheels and order lines, the
// agreement list of the standard installation and the location register.
class TfrmDekkhotell : public TfrmGeneric,
                       public TDekkhotellView,
                       public TDekkhotellUtvalgView,
                       public TSmsKilde
{
    Q_OBJECT
public:
    explicit TfrmDekkhotell(QWidget *parent = nullptr);
    ~TfrmDekkhotell() override;

    Ui::frmDekkhotell *ui;

    // Fields other windows use.
    QStringList MountingList;
    QString sLastAvtaleId;
    QString sDefaultTekst;
    bool bSMS_Ble_Sendt = false;

    // The agreement list of the compact page.
    platform::Query *qryDekkhotellListe = nullptr;
    platform::DataSource *dsDekkhotellListe = nullptr;
    platform::Query *qryVerkstedDekkhotell = nullptr;

    void Find() override;
    void BeforeActivate(TfrmGeneric *WindowLosingFocus) override;

    // One of the two agreement pages is the one the clerk sees.
    bool AvtalesiderSynlig() const;
    // The agreement page of the working mode in front.
    void VisAvtaleside();
    // From the order window: the open agreement of regnr, else a new one for the owner.
    void VisFraOrdre(int aktivAvtale, const QString &regnr, int bileierId);
    // Opens one agreement (status limit 3) on the page of the working mode.
    void ApneAvtale(int dhaId);

    // Commands.
    void btnKundeSokClick();
    void dbeKundenrExit();
    void dbeRegnr2Exit();
    void btnMotorvognInfoClick();
    void SettRegnrKnappAttributter();
    void btnKopierLinjeClick();
    void btnSlettLinjeClick();
    void dbgDekkEnter();
    void dbgOrdrelinjeEnter();
    void dbgVerkstedDekkEnter();
    void btnFinnVareClick();
    void btnRekalkulerClick();
    void btnHistorikkClick();
    void btnOrdrehistorikkClick(bool kunde);
    void SendEpost();
    void ByggMonteringsknapper();
    void MonteringsknappClick(int index);
    void edSokChange(const QString &text);
    void dbgAvtalerRowChange();
    void dbgLokasjonerClick(int column);
    // The spreadsheets in PrivPath, opened through the launcher; each returns its file.
    QString EksporterAvtaleliste();
    QString EksporterKomplett();
    QString EksporterLokasjoner();
    void ApneListe(int dhaId);

    // The mounting articles' prices; Getsum of the main data module by default.
    std::function<double(const QString &vaId)> Getsum;
    // The customer search for the customer number: the chosen KU_ID, null when none.
    std::function<QVariant()> FinnKunde;
    // The article search: the chosen article number, empty when none.
    std::function<QString()> FinnVare;

    // TDekkhotellView
    void NyAvtale(bool standard) override;
    void SetVelkomstmeldingVisible(bool on) override;
    void SetReservasjonEnabled(bool on) override;
    void SetReservasjonNavigatorVisible(bool on) override;
    void SetDekkOgOrdrelinjerEnabled(bool on) override;
    void SetInnkalling(const QVariant &id, const QVariant &tid) override;
    int TpmsKolonnebredde(const QString &kolonne) const override;
    void SetTpmsKolonnebredde(const QString &kolonne, int bredde) override;
    void SetForrigeSesongVisible(bool on) override;
    void MerkEpost(bool merket) override;
    void MerkMobil(bool merket) override;
    void OppdaterAvtaleliste(int dhaId) override;

    // ---- "Utvalg / rapporter / innkalling" ----
    Ui::frmDekkhotellUtvalg *uiUtvalg = nullptr;
    platform::Query *qryRapporter = nullptr;
    platform::DataSource *dsRapporter = nullptr;
    platform::Query *qryDekkhotellordrelinje = nullptr;
    // The grid's sorted columns, in sort order.
    QList<DekkhotellUtvalg::Sortering> RapportSortering;
    DekkhotellUtvalg::Kriterier Kriterier() const;
    void MakeSqlSelection(QString &sSelection, QString &sOrder, QVariantMap &params);
    // TDekkhotellUtvalgView
    TDekkhotellSqlUtvalg MakeSqlSelection() override;
    void SetRapporterEnabled(bool on) override;
    // cbDekkPaaBilen: the wheels of the previous season's period.
    bool DekkPaaBilen() const;
    // "Vis data".
    void VisData();
    // "Enkel dekkhotell rapport" and "Utvidet dekkhotell rapport".
    void SkrivRapport(bool utvidet);
    // Shows a report; tests replace it.
    std::function<void(TfrmGenericReportQR &)> VisRapport;
    QString EksporterRapportliste();
    // "Merk avtale med...": the item chosen; fraUtvalg: the result row's period, else the
    // current period.
    void MerketMed1Click(const QString &valg, bool fraUtvalg);
    // The agreements of the marked rows of the result grid.
    QList<int> MarkerteAvtaler() const;
    void SettInnkallingMarkerte(bool paa);
    // "Lag innkalling med avtaler...": the recall window over the result's periods.
    void LagInnkallingMedAvtaler();
    void dbgRapporterDblClick();
    void TilbakestillRapportvisning();

    // ---- "Oppsett / innstillinger" ----
    Ui::frmDekkhotellOppsett *uiOppsett = nullptr;
    platform::Query *qryAlleRes = nullptr;
    platform::Query *qryDHRessurs = nullptr;
    platform::Query *qryArbeidstid = nullptr;
    platform::Query *qryAvvikende = nullptr;
    platform::DataSource *dsAlleRes = nullptr, *dsDHRessurs = nullptr, *dsArbeidstid = nullptr,
                         *dsAvvikende = nullptr;
    // The setup tab in front (the settings window's "Flere innstillinger...").
    void VisOppsett();
    void ApneRessurser();
    void dbgAlleResDblClick();
    void btnNyRessursClick();
    void btnFjernRessursClick();
    void LagreRessurs();
    void KopierDagerFremoverClick();
    void KopierTilAnnenRessursClick();
    void dbgDHRessursClick();
    // The resource remembered by "Kopier avvikende åpningstid til annen ressurs", 0 none.
    int KopierFraRessurs = 0;

    // ---- the welcome SMS ----
    void btnVelkomstmeldingClick();
    // The main window's SMS dialog on its send page; tests replace it.
    std::function<void()> VisSmsDialog;
    TSmsVindusregel SmsRegel() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void byggFelter();
    void byggRutenett();
    void byggListe();
    void koble();
    void visFritekstFarge();
    void oppdaterSesongvare();
    void lagreOppsett();
    void lesOppsett();
    QTableView *rutenett(const QString &navn) const;
    void lagreAvtale();
    void byggUtvalg();
    void byggOppsett();
    void koblePeriodeMerking();
    void visUtvalgsside();
    void oppdaterUtvalgKnapper();
    void oppdaterKriterier();
};

extern TfrmDekkhotell *frmDekkhotell;

// The tyre-hotel window, made on first use and shown docked in front.
TfrmDekkhotell &VisDekkhotellVindu();
