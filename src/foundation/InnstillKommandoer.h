#pragma once

#include "platform/httpsettings.h"

#include <QString>
#include <QVariant>
#include <memory>

class TfrmInnstill;
class TVareDatamodule;

namespace platform {
class Connection;
}

// The settings window's commands that do more than edit a row. Each command is a
// plain function over a connection, the values it needs and the prompt service, so
// that it runs headless; the window's buttons call them through thin handlers.

// Object names of the command controls. The window creates the controls under these
// names; installInnstillKommandoer connects whichever of them it finds.
namespace InnstillKommandoNavn {
inline constexpr const char *LagSqlLogin = "btnLagSqlLogin";
inline constexpr const char *LesInnSentralRabatt = "pmLesinnsentralrabattavtale"; // QAction
inline constexpr const char *SlettSentralRabatt = "pmSlettsentralrabattavtale";   // QAction
inline constexpr const char *NyFaktor = "btnNyFaktor";
inline constexpr const char *OppdaterKontoer = "btnOppdaterKontoer";
inline constexpr const char *VarenrAvgift = "btnVarenrAvgift";
inline constexpr const char *LesInnBeskjedoppsett = "BitBtn1";
inline constexpr const char *VisBeskjedstruktur = "btnVisStandardBeskjedstruktur";
inline constexpr const char *OppdaterMichelin = "btnOppdaterMichelin";
inline constexpr const char *TestBilvision = "btnTestBilvision";
inline constexpr const char *TestDuell = "btnTestDuell";
inline constexpr const char *DuellKontoplan = "btnDuellKontoplan";
inline constexpr const char *Kassasystem = "rgKassasystem"; // QComboBox, entry = IN_KASSASYSTEM
inline constexpr const char *AvstemBankterminal = "btnAvstemBankterminal";
} // namespace InnstillKommandoNavn

// Connects each command control of the window found by its object name to its
// handler; a control that is missing is skipped. A second call for the same window
// does nothing.
void installInnstillKommandoer(TfrmInnstill &w);

// ---- SQL logins (PostgreSQL roles)

// True when every character is a blank, "-", ".", "_", a digit or an unaccented letter;
// the empty text passes.
bool ErGyldigLoginNavn(const QString &s);

// The roles a login is made a member of.
struct SqlLoginRoller
{
    QString eier;  // owns the shop database's objects: may run the schema upgrade
    QString leser; // reads the vehicle register
};

// Asks for a user name and a password and makes the login (through the prompt
// service). Raises platform::Error with the message to show.
void LagSqlLogin(platform::Connection &c);

// Makes `user` a login with `password` (a role that exists keeps its objects and gets
// the new password), a member of the owner and reading roles, never a superuser. The
// whole change is one transaction. Raises platform::Error / DatabaseError.
SqlLoginRoller OpprettSqlLogin(platform::Connection &c, const QString &user,
                               const QString &password);

// The SCRAM-SHA-256 verifier of a password, as the server stores it, so that the clear
// password never travels in a statement (nor into the server's statement log).
QString ScramVerifier(const QString &password);

// ---- the external till

// Unsettled cash sales: invoiced orders without a settlement with a till payment not
// yet in a daily settlement.
bool HarUoppgjortKontantsalg(platform::Connection &c);
// Switching "Kassasystem" to entry i: false, after the refusal was shown, when an
// integrated till may not be chosen yet.
bool KanBytteKassasystem(platform::Connection &c, int i);

// ---- the payment terminal's Z report

// The card terminal drivers as the Z report needs them. No terminal layer exists yet:
// the default reports that the terminal cannot be reached.
class IBankterminalZOppgjor
{
public:
    virtual ~IBankterminalZOppgjor();
    // Opens the terminal of kind `type` (IN_BANKTERMINAL 1 to 4) and runs its daily
    // reconciliation. Raises platform::Error when it cannot.
    virtual void ZOppgjor(int type) = 0;
    // Kinds 1 and 2 are released after their report.
    virtual void Frigi(int type) = 0;
};
IBankterminalZOppgjor &bankterminal();
// Installs the terminal layer (not owned); nullptr restores the default.
void setBankterminal(IBankterminalZOppgjor *t);

// "Avstem bankterminal" for IN_BANKTERMINAL `type`; other values do nothing.
void AvstemBankterminal(int type);

// ---- the Duell till service; tests put a stand-in of their own.
class IDuellKasse
{
public:
    virtual ~IDuellKasse();
    virtual void NullstillToken() = 0;
    virtual QString GetValidDuellToken() = 0; // empty: no token
    virtual bool PostProductCategoriesAccounts(const QString &eksternId) = 0;
    virtual bool UpdateProductCategoriesAccounts() = 0;
};
IDuellKasse &duellKasse();
void setDuellKasse(IDuellKasse *k);

// ---- central discount agreements (the chain master's schema `master`; empty: the
// shop's own tables)

struct SentralRabattKontekst
{
    QString master; // MasterDatabase
    int kgId = 0;   // the local agreement (customer group)
    QString kgNavn;
    bool sentralstyrt = false; // SentralstyrtDekkInstalled
    QString updateFile, updateFileLocal;
};
// Chooses a head-office agreement, asks, and copies its discounts over the local
// agreement's for the item groups that exist locally. Delete and copy are one unit:
// a failed copy keeps the local discounts.
void LesInnSentralRabattavtale(platform::Connection &c, const SentralRabattKontekst &k);
// Clears the agreement's discounts on the centrally managed item groups.
void SlettSentralRabattavtale(platform::Connection &c, int kgId, const QString &kgNavn);

// ---- bulk updates of an item group (the article module's current item group)

// Multiplies the mounting time of the group's articles by its factor VG_PAKKEFAKTOR.
void OppdaterArbeidstid(platform::Connection &c, int vgId, const QString &vgNavn,
                        const QVariant &faktor);
void OppdaterKontoerUndergrupper(TVareDatamodule &v);
void OppdaterMiljoavgiftUndergrupper(TVareDatamodule &v);
// Without questions: the groups' fee article replaced by `nyAvgift`.
void SettNyAvgiftId(TVareDatamodule &v, int vgId, const QVariant &nyAvgift);

// ---- the standard message layout

// Asks, then replaces every message text by the standard layout in one transaction.
// True when replaced.
bool LesInnStandardBeskjedoppsett(platform::Connection &c);
// Opens "Beskjedoppsett.jpg" of `programPath` when it exists.
void VisStandardBeskjedstruktur(const QString &programPath);

// ---- the Michelin ordering client's configuration files

struct MichelinInnstillinger
{
    QString kundenrType, kundenr, url, bruker, passord;
};
// Rewrites the three files, each readable by its owner only, lines in their order.
// Raises platform::Error naming the file that could not be written.
void SkrivMichelinFiler(const MichelinInnstillinger &m, const QString &paramsFile,
                        const QString &inquiryFile, const QString &orderFile);

// ---- the Bilvision test: the answer to a query for a fixed registration number.
// The credentials go in the address, as the service requires, so the address must be
// https; no error text names the address. Raises platform::Error.
QString TestBilvision(const QString &baseUrl, const QString &user, const QString &password,
                      const platform::HttpClientSettings &http = {});

// ---- the Duell tests through the till service
void TestDuellKommunikasjon(int &eksternKasseType);
void OverforDuellKontoplan();
