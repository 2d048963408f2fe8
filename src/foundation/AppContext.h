#pragma once

#include "foundation/LoginSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtCore/qnamespace.h>
#include <memory>

namespace platform {
class Registry;
}
class QWidget;
class TFormularListe;

// The program's shared state: folders, the login's employee and department, the working
// mode and central-management flags, formats, the print-job list, the remembered
// search and "last used" values and the settings copied at start-up for the other
// subsystems. The program start creates one and fills it; tests create their own. No
// widget: any subsystem reads it without the window that shows it.
class TAppContext
{
public:
    TAppContext();
    ~TAppContext();
    TAppContext(const TAppContext &) = delete;
    TAppContext &operator=(const TAppContext &) = delete;

    // The picture folder (kept in the registry; refuses a folder that does not exist).
    QString ImagePath() const;
    void setImagePath(const QString &path);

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
    // Whether the article search has left its last values here (the window then
    // restores its check boxes from them).
    bool bVaresokHusket = false;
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
    bool bNyKundeFraOrdre = true;
    bool bVaresokBestilling = false;
    bool bSMSAccount = false;
    int AutoSms = 0;
    double AutoSmsTid = 0;
    QString sDivVaId;
    double fPakkefaktor = 1.0;
    QString sAutoFrontalExeFile;
    // The supplier gateway's server (registry); the page is the gateway client's.
    QString sAutoDataUrl;
    bool bConectoSalg = false;
    double fLunchStart = 0, fLunchSlutt = 0;
    bool bFraVelgBil = false;
    bool bSendByEmail = false;
    bool bBankterminalActive = false;
    bool bVippsActive = false;
    bool bFlexIP = false;
    // Where the card terminal's status window goes: set by the payment dialog while it
    // exists (-1: centred).
    int iOrdrebetalingTop = -1;
    int iOrdrebetalingLeft = -1;
    bool KidEgenDef = false;
    qint64 BytesToTransfer = 0;
};

// The one context of the running program (null before the start has made it).
extern TAppContext *AppContext;
