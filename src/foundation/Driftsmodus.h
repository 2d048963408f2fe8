#pragma once

#include <QString>

// The working mode: the modules installed, the kind of installation (ASP, intranet,
// time clock, touch, terminal server), central management by a head office, and the
// services the shop has switched on. The start-up sets it from the registry and the
// settings row; tests set what they need.
class TDriftsmodus
{
public:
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
    // Central management: the master database of a chain, the head office's database
    // (with the ".." of its objects) and the shop's customer there, and the region.
    bool IsMasterDatabase = false;
    QString MasterDatabase;
    QString sSentralDatabase, sSentralKuId;
    int iRegion = -1;
    QString sMotorvognDB;
    bool GlobalDebugFlag = false;
    bool bEInvoceSettingsOk = false;
    // The outside cash system (0: none).
    int EksternKasseType = 0;
    bool bSMSAccount = false;
    int AutoSms = 0;
    double AutoSmsTid = 0;
    bool bConectoSalg = false;
    bool bBankterminalActive = false;
    bool bVippsActive = false;
    bool bFlexIP = false;
    // The shop's article for miscellaneous lines and the pack factor of its articles.
    QString sDivVaId;
    double fPakkefaktor = 1.0;
    // A customer mail-out from the tyre hotel goes per customer and vehicle (not one
    // per customer): the tyre hotel's report list is then matched on both.
    bool bKundeOgRegnr = false;
};

// The working mode of the running program.
TDriftsmodus &Driftsmodus();
