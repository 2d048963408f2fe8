#pragma once

#include "Generic.h"
#include "foundation/LoginSettings.h"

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
}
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

// The shell is a QMainWindow (menus, bars, docks); the remembered layout of the dialog
// base is used through its helper where it fits.
using TfrmMainBase = QMainWindow;

// Set once the start-up has the program folders and the first half of its settings.
extern bool OppstartFullfort;

// The shell of the running program: bars, navigation bar, status bar, the dock panel of
// the entity windows and the application context read and written by every subsystem.
class TfrmMain : public TfrmMainBase, public TGenericHost
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // ---- life of the window
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool &CanClose);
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
    void dxbbFjernsupportClick();

    // ---- the current order's status actions and documents (MainOrdreAksjoner.cpp)
    void actiTilbutTilOrdreExecute();
    void actiEffektuerExecute();
    // Sender: the action that ran it; anything else (the order window completing a
    // financed sale) skips the financing-reference check.
    void actiFakturaExecute(QObject *Sender);
    bool SkrivOrdreDokument(const QString &JobName, const QString &FileName);
    // Where the order documents print and preview; null: the printers and the preview
    // window (tests keep the pages).
    TOrdreUtskriftMiljo *OrdreUtskriftMiljo = nullptr;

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
    void SetPrintMenu(QMenu *menu) override;
    void SetDatasetActionsSource(platform::DataSource *source) override;
    void SetMainCaption(const QString &caption) override;
    bool IsUlmaroStyrt() const override { return UlmaroStyrt; }
    bool IsSentralstyrtDekkInstalled() const override { return SentralstyrtDekkInstalled; }
    QString ShopName() const override;
    QString DatabaseName() const override;
    QString SqlLogin() const override { return CurrentSqlLogin; }
    QString EmployeeName() const override { return LoginAnNavn; }
    void LoggInnMedAnsattkode(const QString &prompt) override;
    platform::DataSource *DatasetActionsSource() const;

    // A value of the settings row as the start-up read it (secrets in clear, never
    // logged); an invalid QVariant when there is no row or no such column.
    QVariant Innstill(const QString &column) const;
    QString InnstillText(const QString &column) const;
    // Reads the settings row again (after the start-up has changed it).
    void LesInnstill();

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

    // ---- the picture folder (kept in the registry; refuses a folder that does not exist)
    QString ImagePath() const;
    void setImagePath(const QString &path);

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
    // The action named by objectName ("actiFind", "actiNewOrder"...), or null.
    QAction *action(const QString &name) const;
    // The dataset behind the focused grid or data-bound control, if any.
    platform::Dataset *FocusedDataset() const;

    // ---- the application context
    std::unique_ptr<platform::Registry> TheRegistry;
    QString ProgramPath;
    QString PrivPath;
    QString FormularPath, RapportPath, SmsMalPath, DokMalPath, ImportPath, OcrFilPathNew,
        OcrFilPathOld, DokPath, DokHotellPath, VismaFilePath;
    QString RomnesImagePath, RomnesImageThumbPath;
    QString FtpFormularPath, FtpRapportPath, FtpMalerPath, FtpSmsMalPath;
    QString DataFraTerminalPath, DataFraTerminalOnlyPath, TerminalSyncFile;
    int LoginAnId = 0;
    int LoginRaId = 0;
    int LoginAvKuId = 0;
    QString LoginAnNavn;
    QString CurrentSqlLogin, CurrentSqlSpId;
    TServerType ServerType = stMSSQL;
    QString ComputerName, CurrentUser;
    bool StandardInstalled = true;
    bool DekkInstalled = false;
    bool TovrikInstalled = false;
    bool SentralstyrtDekkInstalled = false;
    bool UlmaroStyrt = false;
    bool IsAsp = false;
    bool IsIntranett = false;
    bool IsStempling = false;
    bool IsStemplingTouch = false;
    bool IsTerminalServer = false;
    bool AskForDownload = false;
    bool IsMasterDatabase = false;
    QString MasterDatabase;
    QString sSentralDatabase, sSentralKuId;
    int iRegion = -1;
    QString sMotorvognDB;
    QString sDateFormat = QStringLiteral("dd.MM.yyyy");
    QString sFloatFormat = QStringLiteral("0.00");
    QString DateTimeFormatSql = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    int RegnrLengde = 7;
    TFormularListe *FormularListe = nullptr;
    QStringList sRecentOrderList;
    QStringList sValgteOrdrelinjer;
    bool AskQuestion = true;
    int iDocumentType = -1;
    QString sGlobalJobName = QStringLiteral("Generell");
    QString MailFileName;
    bool IsBestilling = false;
    bool bAssignCopyText = false;
    QString LastUsedPrinterName;
    bool bUpdateStatusBar = false;
    bool bResetColumns = false;
    QString sComPort = QStringLiteral("INGEN");
    QString sKasseSkuff;
    int RabattMatriseCount = 0;
    bool bMakeSameOrder = false, bOrderNoSearch = false, bDoInternordreSok = false,
         bDoTilbudSok = false, bDoNettordreSok = false;
    QString sNyOrdreKunde;
    int iLastOrKuId = -1, iLastOrBileierId = -1, iLastAvKuId = -1;
    QString sLastVaId, sLastVaNr, sLastVaNavn, sLastVaLev, sLastLokasjon, sLastLager;
    int sLastVaGruppe = -1, sLastTiryType = -1;
    bool sLastRubberType = false, sNavnInneholder = false, bVarerBeholdning = false;
    QString sLastBredde, sLastProfil, sLastHoyde, sFelgBredde, sFelgHoyde, sFelgBolter, sFelgSirkel;
    bool bLastBeholdning = false, bLastUtgaatt = false, bLastSokFritekst = false;
    QString sOrdreSokNavn, sOrdreSokRef, sOrdreSokRegnr, sOrdreSokTekst, sOrdreSokFaktNr,
        sOrdreSokOrdreNr, sOrdreSokTilbudNr, sOrdreSokOrdreDato, sOrdreSokFakturaDato;
    bool bOrdreSokOrdreDato = false, bOrdreSokFakturaDato = false, bOrdreSokFakturert = false,
         bOrdreSokAvtaleIDag = false, bOrdreSokSlettede = false, bOrdreSokSkjulTilbud = false;
    QString sAntallInternordrer, sAntallTilbud, sAntallNettordre, sAntallAvtaler;
    QWidget *sComponentSender = nullptr;
    QWidget *sComponentOwner = nullptr;
    QString Change, UpdateFile, UpdateFileLocal;
    QString sADLeId, sADBeId;
    QString RegNrSokFraOrdreTilBestilling;
    QVector<int> BinNumbers;
    Qt::CursorShape OldCursor = Qt::ArrowCursor;
    QString sMekonomenExeFile, sMekonomenCartFile, sMekonomenActivateFile, sBilxtraExeFile,
        sBilxtraCartFile, sBilxtraActivateFile, sMecaUrl, sMecaShopUrl;

    // Settings copied at start-up for other subsystems.
    bool GlobalDebugFlag = false;
    int iMaksDagerKreditt = 100000;
    bool bEInvoceSettingsOk = false;
    int EksternKasseType = 0;
    QString JAVA_PATH, ERPEDI_PATH, INI_INQUIRY_PATH, INI_ORDER_PATH, INI_PARAMS, FILE_INQUIRY,
        FILE_ORDER, FILE_EXPORT_IN, FILE_EXPORT_OR;
    // Proxy of the outside connections; the password is never logged or shown.
    QString ProxyServer, ProxyUser, ProxyPassword;
    int ProxyPort = 0;
    bool ProxyAuth = false;
    bool bNyKundeFraOrdre = true;
    bool bVaresokBestilling = false;
    bool bSMSAccount = false;
    int AutoSms = 0;
    double AutoSmsTid = 0;
    QString sDivVaId;
    double fPakkefaktor = 1.0;
    QString sAutoFrontalExeFile;
    QString sGSUser, sGSPassword, sGSShopUrl;
    QString LoginNBKIdent, LoginNBKPassord, LoginRomnesIdent, LoginRomnesPassord,
        LoginRomnesKundenummer, sMecaUser, sMecaPassword, sAutoShopUser, sAutoShopPasword;
    bool bNBK_Ok = false;
    bool bConectoSalg = false;
    double fLunchStart = 0, fLunchSlutt = 0;
    bool bFraVelgBil = false;
    bool bSendByEmail = false;
    QString sSamtykkeToken, sSMSToken, sDuellToken;
    QDateTime dExpDateTime, dSMSExpDateTime, dExpDuellDateTime;
    QString sBusSalt, sCurrentBusToken;
    bool bBankterminalActive = false;
    bool bVippsActive = false;
    bool bFlexIP = false;
    bool KidEgenDef = false;
    qint64 BytesToTransfer = 0;

    // Test seam: the folder the start-up takes as the current folder (empty: the process's).
    QString StartFolderOverride;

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

    friend struct StartupRoutine;
    friend struct WorkingModes;
};

extern TfrmMain *frmMain;

// Hands the program start's seam to the main window (called by the program start).
void RegisterMainWindowHook();
