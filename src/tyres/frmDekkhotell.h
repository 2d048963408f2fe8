#pragma once

#include "foundation/MaindatamoduleDekkhotell.h"
#include "shared/Generic.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class frmDekkhotell;
}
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
class TfrmDekkhotell : public TfrmGeneric, public TDekkhotellView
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
};

extern TfrmDekkhotell *frmDekkhotell;

// The tyre-hotel window, made on first use and shown docked in front.
TfrmDekkhotell &VisDekkhotellVindu();
