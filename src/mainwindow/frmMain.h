#pragma once

#include "shared/Generic.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Sesjon.h"
#include "foundation/Hovedvindu.h"
#include "services/BisnodeBileier.h"
#include "services/GSBildelerService.h"
#include "services/SAPGateWayV2Service.h"

#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace Ui {
class frmMain;
}
namespace platform {
class Registry;
}
class QAction;
class QMenu;
namespace platform {
class DataSource;
class Dataset;
class Connection;
} // namespace platform
class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QToolButton;
class QWidget;
class TfrmGeneric;
class TFormularListe;
class TOrdreUtskriftMiljo;
class TfrmLogin;
class TSmsKlient;
class TEniroSearch;

// The shell is a QMainWindow (menus, bars, docks); the remembered layout of the dialog
// base is used through its helper where it fits.
using TfrmMainBase = QMainWindow;

// Set once the start-up has the program folders and the first half of its settings.
extern bool OppstartFullfort;

// The shell of the running program: bars, navigation bar, status bar, the dock panel of
// the entity windows and the application context read and written by every subsystem.
class TfrmMain : public TfrmMainBase, public TGenericHost, public THovedvindu
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // ---- life of the window
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool &CanClose);
    // Leaves the order being edited as closing the program does after its question: the
    // order module's leave check, a new order with lines asks whether to save it first
    // (yes: silent abort), an edited order is stored. AskQuestion is off afterwards.
    void ForlatOrdre();
    // The touch and scanner time clock, once the order being edited is left: job buttons
    // or the order's lines; maximised for the start modes.
    void VisStemplingNy(bool jobbknapper, bool maksimert);
    void actiStemplingNyExecute();
    void actiStemplingNyTouchExecute();
    void FormDestroy();

    // ---- start-up routine
    void InitierOppstart();
    void GjenopprettVinduOgLayout();
    // The splash window's progress; nothing when there is no splash.
    void UpdateProgress();
    // Progress of a file-server transfer, for the windows that show one.
    void ftpServerWorkBegin(qint64 maxCount);
    void ftpServerWork(qint64 count);
    void ftpServerWorkEnd();
    // (position, maximum): maximum -1 keeps it, (0, 0) resets the bars.
    std::function<void(qint64 position, qint64 maximum)> onTransferProgress;

    // ---- working modes and module options
    void pmiRomnesClick(QAction *Sender);
    void SetModuleOptions();
    // 0 Standard, 1 Tovrik, 2 Dekk: the checked mode button.
    int CurrentModeIndex() const;

    // ---- active docked window
    TfrmGeneric *GetActiveGenericWindow() const { return m_activeGenericWindow; }
    void SetActiveGenericWindow(TfrmGeneric *Value) override;
    void GenericWindowGone(TfrmGeneric *window) override
    {
        if (m_activeGenericWindow == window)
            SetActiveGenericWindow(nullptr);
    }
    TfrmGeneric *ActiveGenericWindow() const { return m_activeGenericWindow; }

    void tbtnNewClick();
    void tbtnDeleteClick();
    void actiFindExecute();
    void actiPrintExecute();
    void actiFirstExecute();
    void actiPriorExecute();
    void actiNextExecute();
    void actiLastExecute();

    // ---- handlers of the action list (the list itself: MainActions)
    void actiNewOrderExecute();
    void actiFindLastWorkOrderExecute();
    void actiNyOrdreSammeKundeExecute();
    void actiInnstillExecute();
    void actiVisKontoExecute();
    void actiFindOrderExecute();
    void actiFindOrderNoExecute();
    void actiFindCustomerExecute();
    void actiFindItemExecute();
    void actiHuthcardExecute();
    void actFiksReskontroFullExecute();
    void dxbbKundelisteClick();
    void barBtnAvtalebokClick();
    void dxbbFakturamottakClick();
    void actiCutExecute();
    void actiCopyExecute();
    void actiPasteExecute();
    void actiHentMolvexFraNettExecute();
    void actiRunSqlExecute();
    void actiBackupRestoreExecute();
    void actiVelgLayoutExecute();
    void actiHelpContentsExecute();
    void actiWhatIsThisExecute();
    void actiMailToTrevaskExecute();
    void actiTrevaskInternetExecute();
    void actiSupportExecute();
    void actiRomnesHjemmesideExecute();
    void actiUpartsExecute();
    void actiNorgesdekkExecute();
    void actiTerminateApplicationExecute();
    void Dagsoppgjr1Click();
    void btnOmsPrDagClick();
    void dxbbDekkhotellClick();
    // Stock elsewhere in the chain, the discount matrix, the central agreements
    // (MainLagerRabatt.cpp).
    void VisBeholdninger(const QString &s, int iFraModulX);
    // The supplier's own stock and price of an article (MainLevBeh.cpp).
    bool IsIntegratedSupplier(int LeId);
    void VisLevBeh(const QString &VaId);
    QString SjekkMotAutodataAPI(const QString &VaId, const QString &ADGrossist,
                                const QString &ADIdent);
    ArrayOfBasketItem SjekkMotGSAPI(const QString &VaId);
    TZ_NF_SALESORDERV2_Response SjekkMotHellaAPI(const QString &VaId);
    static double GetQty(const QString &s, int position);
    void actiRabattmatriseExecute();
    // The receivables window (MainReskontro.cpp).
    void actiReskontroExecute();
    // The accounting export dialog (MainRegnskap.cpp).
    void actiEksportTilPelo9Execute();
    void dxBarButton3Click();
    void dxbbFjernsupportClick();
    // The payments journal of a batch, a date range (of one payment form, 0: all) or an
    // OCR import from its first payment, previewed (MainJournal.cpp).
    void SkrivJournal(int FirstBeId, int BfId, int BuntNr, const QDate &StartDate,
                      const QDate &EndDate);

    // ---- the current order's status actions and documents (MainOrdreAksjoner.cpp)
    void actiTilbutTilOrdreExecute();
    void actiEffektuerExecute();
    // Sender: the action that ran it; anything else (the order window completing a
    // financed sale) skips the financing-reference check.
    void actiFakturaExecute(QObject *Sender);
    bool SkrivOrdreDokument(const QString &JobName, const QString &FileName);
    bool SkrivOrdredokumentFraHandling(const QString &jobb);
    // Invoice, credit-check and appointment mail (orders/OrdreEpost.h).
    bool SendFakturaEpost(const QString &Filnavn);
    bool SendKredittsjekkEpost(const QString &sMessage);
    bool SendAvtaleEpost(const QString &Filnavn, const QString &epostadr, const QString &BodyTekst);
    bool SendEnAvtaleEpost(int AbId, const QString &epostadr, const QString &bodytekst,
                           const QDateTime &fraTid, const QDateTime &tilTid);
    // Where the order documents print and preview; null: the printers and the preview
    // window (tests keep the pages).
    TOrdreUtskriftMiljo *OrdreUtskriftMiljo = nullptr;

    // ---- SMS to customers (MainSms.cpp): the SMS service's client and the senders
    TSmsKlient &SmsKlient();
    // The SMS client keeps its token; a new start-up forgets it.
    void GlemSmsToken();
    QString GetSMSToken();
    QString GetValidSMSToken();
    bool SendEnSMS_Api(const QString &sCustomerId, const QString &sPassword,
                       const QString &sPhoneNumber, const QString &sMessage);
    QString GetSMSMal(const QString &MalType, const QString &MalNavn);
    bool SendEnSms(int KundeId, int OrId, const QString &Mobil, const QString &Ansatt,
                   const QString &Regnr, const QDateTime &FraTid);
    bool SendEnServiceSms(int KundeId, const QString &Mobil, const QString &Melding,
                          const QString &sType);
    bool SendEnDM_PKKSms(int KundeId, const QString &Mobil, const QString &Melding,
                         const QString &sType);
    bool SendEnDekkhotellSms(int KundeId, const QString &Mobil, const QString &Melding);
    bool SendEnFakturaMeldingSMS(int OrId, const QString &sFaktruaNr, const QString &sMailAdr);
    bool SendEnTilbudMeldingSMS(int OrId, const QString &sTilbudNr, const QString &sMailAdr);

    // ---- the consent service, the key cabinet and wheel data (MainTjenester.cpp): the
    // clients of src/services
    QString GetValidSamtykkeToken();
    QString GetSamtykkeToken();
    QString GetKundeSamtykkeUrl(const QString &sPhoneNo, const QString &sCustNo,
                                const QString &sCustName);
    bool BeOmKundeSamtykke(int KundeId, const QString &Mobil, const QString &KundeNavn);
    bool Oppdatersamtykker(const QString &sCustNo);
    void OppdaterKundeSamtykker(const QString &s);
    bool DeleteSamtykkeUser(const QString &sCustNo);
    QStringList GetShareboxAvailableReservation(const QString &session_id);
    bool ReserveShareboxAvailableReservation(const QString &session_id,
                                             const QString &subscription_id,
                                             const QString &reservation_id, const QString &new_name,
                                             const QString &exchange_method,
                                             const QString &mobilenumber);
    bool ReserveShareboxAvailableReservationWithPayment(
        const QString &session_id, const QString &subscription_id, const QString &reservation_id,
        const QString &new_name, const QString &exchange_method, const QString &mobilenumber,
        int PaymentProvider, int PaymentAmount);
    std::unique_ptr<QStringList> ResetShareboxReservation(const QString &session_id,
                                                          const QString &Reservation_id);
    bool GetWheelSizeMake();
    bool GetWheelSizeModels(const QString &sYear, const QString &sMake);
    bool GetWheelSizeTrim(const QString &sYear, const QString &sMake, const QString &sModel);
    bool GetWheelSizeRim(const QString &sYear, const QString &sMake, const QString &sModel,
                         const QString &sTrim);

    // ---- new customers from the outside services (MainKatalog.cpp)
    // The owner of the last vehicle looked up; a name in KU_MOLVEXNAVN means found.
    TBisnodeKunde BisnodeKunde;
    TBisnodeKunde FinnBisNodeKunde(const QString &sRegNr);
    void OpprettBisNodeKunde(const QString &Regnr);
    // The chooser over the directory's hits: the index chosen, -1 none.
    int ValgtVCardNo(const TEniroSearch &eniroSearch);

    // ---- help key and exception handling
    // "<form name>.<control name>" of a control, for the help jump.
    static QString FinnHjelpeId(const QWidget *Control);
    // Shows an error that reached the application: before the start-up has restored the
    // window the program then ends; afterwards it goes on.
    void AppException(const QString &message);
    bool AppExceptionInstalled() const { return m_appExceptionInstalled; }

    void LagFormularListe();
    // Removes the remembered grid layouts that older versions left in a form this
    // version cannot read (keys below "Windows\").
    static void PurgeStaleGridLayouts(platform::Registry &r);

    // ---- what the docked windows ask of the main window
    void SetFindButtonEnabled(bool enabled) override;
    void BindNewAndDelete(bool vehicleSelection) override;
    void TakeOverDelete(bool enabled) override;
    // Whether Delete runs the active window's DeleteRecord, and then whether it may.
    bool DeleteTakenOver() const;
    bool TakenOverDeleteEnabled() const;
    void SetDeleteEnabled(bool enabled) override;
    void SetPrintMenu(QMenu *menu) override;
    void SetDatasetActionsSource(platform::DataSource *source) override;
    void SetMainCaption(const QString &caption) override;
    bool IsUlmaroStyrt() const override { return Driftsmodus().UlmaroStyrt; }
    bool IsSentralstyrtDekkInstalled() const override
    {
        return Driftsmodus().SentralstyrtDekkInstalled;
    }
    QString ShopName() const override;
    QString DatabaseName() const override;
    QString SqlLogin() const override
    {
        return Sesjon().CurrentSqlLogin;
    }
    QString EmployeeName() const override
    {
        return Sesjon().LoginAnNavn;
    }
    void LoggInnMedAnsattkode(const QString &prompt) override;
    platform::DataSource *DatasetActionsSource() const;

    // Where the help key jumps; the program opens the help file at the id.
    std::function<void(const QString &helpId)> onHelp;
    // How the two-phase handler ends the program; tests replace it.
    std::function<void()> onTerminate;
    bool TerminateRequested() const { return m_terminateRequested; }
    // Runs an entry from Qt: whatever it raises goes to AppException.
    bool guard(const std::function<void()> &f);
    // The skin and look restored by the start-up and saved at the end.
    QString SkinName() const { return m_skinName; }
    int Look() const { return m_look; }
    void ApplySkin(const QString &name);
    void ApplyLook(int look);
    // The bars as designed (before any stored layout was applied).
    QByteArray designedBarLayout() const;

    // ---- components other code refers to by name
    QWidget *pnlMainDock = nullptr;
    QListWidget *FeltList = nullptr;
    QListWidget *VerdiList = nullptr;
    QListWidget *AntList = nullptr;
    QLineEdit *edCopyTekst = nullptr;
    QPlainTextEdit *mGenerell = nullptr;
    QTimer *tSms = nullptr;
    QTimer *tClock = nullptr;
    QTimer *tSjekkOmProgAktivt = nullptr;
    QTimer *tAppOnIdle = nullptr;
    QAction *pmiRomnes = nullptr;
    QAction *pmiTovrik = nullptr;
    QAction *pmiDekk = nullptr;
    Ui::frmMain *ui = nullptr;
    // The status-bar counters' last texts (centrally managed mode; empty: none).
    QString sAntallInternordrer, sAntallTilbud, sAntallNettordre, sAntallAvtaler;
    // Cleared when the window is created and at the start.
    QString LastUsedPrinterName;
    QString sADLeId, sADBeId;
    // The action named by objectName ("actiFind", "actiNewOrder"...), or null.
    QAction *action(const QString &name) const override;
    // The dataset behind the focused grid or data-bound control, if any.
    platform::Dataset *FocusedDataset() const;
    // The dataset the data-set actions work on now.
    platform::Dataset *ActionsDataset() const;
    // "&Lagre" and "&Avbryt" of the window in front.
    void actiPostExecute();
    void actiCancelExecute();

    // Test seam: the folder the start-up takes as the current folder (empty: the process's).
    QString StartFolderOverride;

    // ---- what the subsystems ask of the window (THovedvindu)
    QWidget *Vindu() override { return this; }
    QWidget *AktivtDokkvindu() const override;
    QWidget *DokkPanel() const override { return pnlMainDock; }
    void SettStatustekst(const QString &panel, const QString &text) override;
    void SettNyMeny(QMenu *menu, bool nedtrekk) override;
    int Modus() const override { return CurrentModeIndex(); }
    QListWidget *FeltListe() const override { return FeltList; }
    QListWidget *VerdiListe() const override { return VerdiList; }
    QListWidget *AntListe() const override { return AntList; }
    QLineEdit *KopiTekst() const override { return edCopyTekst; }
    void StansForUtskrift() override;
    void GjenopptaEtterUtskrift() override;
    TOrdreUtskriftMiljo *Utskriftsmiljo() const override { return OrdreUtskriftMiljo; }
    void VisDekkhotell() override { dxbbDekkhotellClick(); }
    void SjekkInternOrdrerOgAvtaler() override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    TfrmGeneric *m_activeGenericWindow = nullptr;
    bool m_appExceptionInstalled = false;
    bool m_terminateRequested = false;
    QString m_skinName;
    int m_look = 2;
    bool m_shown = false;
    bool m_destroyed = false;
    // The timers held while a document prints, to start again afterwards.
    bool m_printSuspended = false;
    bool m_clockWasActive = false, m_idleWasActive = false, m_aliveWasActive = false;
    // The start-up's steps, in the order InitierOppstart runs them.
    void OppstartFormater(platform::Connection &c);
    void OppstartHoveddatasett(platform::Connection &c);
    void OppstartSentralstyring(platform::Connection &c);
    void OppstartRegion(platform::Connection &c);
    void OppstartDekkhotell(platform::Connection &c);
    void OppstartPurreparameter(platform::Connection &c);
    void OppstartForbindelse(platform::Connection &c);
    void OppstartSalgskanal(platform::Connection &c);
    void OppstartAnsatt(platform::Connection &c);
    void OppstartDatamoduler(platform::Connection &c);
    void OppstartSpesialvarer(platform::Connection &c);
    void OppstartProgramkatalog(platform::Connection &c);
    void OppstartMasterOgEfaktura(platform::Connection &c);
    void OppstartArbeidskataloger(platform::Connection &c);
    void OppstartBildekatalog(platform::Connection &c);
    void OppstartNedlastingskataloger(platform::Connection &c);
    void OppstartEdiFiler(platform::Connection &c);
    void OppstartMotorvognDb(platform::Connection &c);
    void OppstartEndringslister(platform::Connection &c);
    void OppstartTerminal(platform::Connection &c);
    void OppstartBruker(platform::Connection &c);
    void OppstartHusket(platform::Connection &c);
    void OppstartProgramoppdatering(platform::Connection &c);
    void OppstartEndringsmeldinger(platform::Connection &c);
    void OppstartVindu(platform::Connection &c);
    void OppstartSms(platform::Connection &c);
    void OppstartDiverseVare(platform::Connection &c);
    void OppstartSynkronisering(platform::Connection &c);
    void OppstartPakkefaktorOgAutoData(platform::Connection &c);
    void OppstartNorgesdekk(platform::Connection &c);
    void OppstartLunsj(platform::Connection &c);
    void OppstartDmEksport(platform::Connection &c);
    void OppstartSisteOrdrer(platform::Connection &c);
    void OppstartHelligdager(platform::Connection &c);
    void OppstartKontaktkunde(platform::Connection &c);
    void OppstartTjenester(platform::Connection &c);
    void OppstartTidtakere(platform::Connection &c);

    // A context the window made itself because none was there (a window on its own).

    friend struct StartupRoutine;
    friend struct WorkingModes;
};

extern TfrmMain *frmMain;

// Hands the program start's seam to the main window (called by the program start).
void RegisterMainWindowHook();
