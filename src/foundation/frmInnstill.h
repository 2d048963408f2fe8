#pragma once

#include "shared/Generic.h"

#include <QList>
#include <functional>
#include <memory>

namespace Ui {
class frmInnstill;
}
class QComboBox;
class QLineEdit;
class QTabWidget;
namespace platform {
class DataSource;
class Dataset;
} // namespace platform

// The settings window: the site settings row and the small reference tables of the
// site, edited through controls bound to the main data module's datasets. Edits of the
// settings row stay pending until tblInnstill is posted.
class TfrmInnstill : public TfrmGeneric
{
    Q_OBJECT
public:
    explicit TfrmInnstill(QWidget *parent = nullptr);
    ~TfrmInnstill() override;

    // Creates the settings row when the table has none, and shows the page in front.
    void FormShow();
    void pcMainChange();

    // The main-hours lists: entry i, or -1 for no choice (stores 0).
    void cbPrimeTimeStartChange(int index);
    void cbPrimeTimeEndChange(int index);
    // The appointment book's background colour, a colour value (0: the default).
    void SettBakgrunnsfarge(int colour);

    QTabWidget *pcMain() const;

    // The integrated terminal chosen (IN_BANKTERMINAL): entry i, 0 for none.
    void rgIntegrertBankterminalClick(int index);

    // Centrally managed installation: whether the full set of settings is shown.
    bool bUlmaroStyrtVisning = false;
    void SettUlmaroStyrtVisning();
    void BeforeActivate(TfrmGeneric *WindowLosingFocus) override;
    void BeforeDeactivate(TfrmGeneric *WindowGettingFocus) override;

    // The working modes and installation facts that decide what the window shows; by
    // default those of the main window.
    struct Modus
    {
        bool dekk = false;      // tyre mode
        bool standard = true;   // standard mode
        bool sokemotor = false; // search-engine mode
        bool sentralstyrtDekk = false;
        bool masterDatabase = false;
        int eksternKasseType = 0;
        bool bankterminalActive = false;
    };
    static Modus ModusFraHovedvindu();
    void SettModus(const Modus &m);

    // Posts every grid of the window that posts with the settings row and is being
    // edited or inserted.
    void DoSaveAllTables();
    // The picture folder as typed in the window.
    QString BildestiFraSkjema() const;

    // Windows this one opens that are built elsewhere; unset, their buttons do nothing.
    // The tyre-hotel window on its page "Oppsett / innstillinger".
    static std::function<void()> VisDekkhotellOppsett;
    // The SMS account window (SmsShow with 0 and -1).
    static std::function<void(int, int)> SmsShow;

    // Post codes: sorts by the field last typed in and goes to the first match.
    void btnSokPoststedClick();
    void btnMittSqlNavnClick();
    // The picker beside the field of `column`.
    void VelgForFelt(const QString &column);
    void edAutoSmsStartExit();
    void rgFactoringClick(int firm);

    // Item groups: the drop of `moved` onto `target` in the tree, and "Ikke undergruppe".
    void VaregruppeFlytt(const QList<int> &moved, int target);
    void btnIkkeUndergruppeClick();
    void ByggVaregruppeTre();
    // "Vis varene i denne varegruppen": the article search restricted to the group.
    void VisVarerIVaregruppe();
    // The item-group statistics of the current group and its subgroups.
    void LagVaregruppeStatistikk();

    // The KID layout: ">>" and "<<", each followed by writing "KID.txt".
    void btnKIDLeggTilClick();
    void btnKIDFjernClick();
    static QString KidFil();

    // Employee statistics: one employee over four years, or every mechanic in a year.
    void LagGrafikk();
    void LagGrafikkAlle();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFields(platform::DataSource *src);
    void buildTabs();
    void buildAnsattTab();
    void buildVaregruppeTab();
    void buildKidTab();
    void cbKIDFeltChange(int index);
    void KidOppsettVis();
    void KidOppsettLagre();
    void buildStatistikk();
    void FyllStatistikkLister();
    void TegnStatistikk();
    void TegnStatistikkForAnsatt();
    void ByggBeskjedTre();
    void buildSpecialControls();
    platform::DataSource *ownSource(platform::Dataset *ds);
    void fillPaymentTermLists();
    void fillAnsattLookups();
    void SettDuellSynlig(bool shown);
    void SettFlexIPSynlig();
    void SettMamutFelter();
    void KasseskuffEndret(const QString &name, const QString &value);
    void cbBakgrunnsfargeClick();
    void visBakgrunnsfarge();
    void pageLeft(QWidget *page);

    struct Private;
    Ui::frmInnstill *ui;
    std::unique_ptr<Private> d;
};

// Created once by the main window's settings action.
extern TfrmInnstill *frmInnstill;
