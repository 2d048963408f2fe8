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
class BUSSecurityToken2;

// The program's shared state: folders, the login's employee and department, the working
// mode and central-management flags, formats, tokens, the remembered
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


    // Settings copied at start-up for other subsystems.
    // Proxy of the outside connections; the password is never logged or shown.
    QString ProxyServer, ProxyUser, ProxyPassword;
    int ProxyPort = 0;
    bool ProxyAuth = false;
    QString sGSUser, sGSPassword, sGSShopUrl;
    QString LoginNBKIdent, LoginNBKPassord, LoginRomnesIdent, LoginRomnesPassord,
        LoginRomnesKundenummer, sMecaUser, sMecaPassword, sAutoShopUser, sAutoShopPasword;
    bool bNBK_Ok = false;
    QString sSamtykkeToken, sSMSToken, sDuellToken;
    QDateTime dExpDateTime, dSMSExpDateTime, dExpDuellDateTime;
    QString sBusSalt;
    // The inspection service's token for the run of the program; empty until the first
    // login there.
    std::shared_ptr<BUSSecurityToken2> sCurrentBusToken;
};

// The one context of the running program (null before the start has made it).
extern TAppContext *AppContext;
