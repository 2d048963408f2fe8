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
class BUSSecurityToken2;

// The program's shared state: folders, the login's employee and department, the working
// mode and central-management flags, formats, the print-job list, tokens, the remembered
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

    // Settings copied at start-up for other subsystems.
    int iMaksDagerKreditt = 100000;
    // Proxy of the outside connections; the password is never logged or shown.
    QString ProxyServer, ProxyUser, ProxyPassword;
    int ProxyPort = 0;
    bool ProxyAuth = false;
    bool bNyKundeFraOrdre = true;
    bool bVaresokBestilling = false;
    QString sGSUser, sGSPassword, sGSShopUrl;
    QString LoginNBKIdent, LoginNBKPassord, LoginRomnesIdent, LoginRomnesPassord,
        LoginRomnesKundenummer, sMecaUser, sMecaPassword, sAutoShopUser, sAutoShopPasword;
    bool bNBK_Ok = false;
    bool bFraVelgBil = false;
    bool bSendByEmail = false;
    QString sSamtykkeToken, sSMSToken, sDuellToken;
    QDateTime dExpDateTime, dSMSExpDateTime, dExpDuellDateTime;
    QString sBusSalt;
    // The inspection service's token for the run of the program; empty until the first
    // login there.
    std::shared_ptr<BUSSecurityToken2> sCurrentBusToken;
    // Where the card terminal's status window goes: set by the payment dialog while it
    // exists (-1: centred).
    int iOrdrebetalingTop = -1;
    int iOrdrebetalingLeft = -1;
    qint64 BytesToTransfer = 0;
};

// The one context of the running program (null before the start has made it).
extern TAppContext *AppContext;
