#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class TfrmInnstill;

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
// handler; a control that is missing is skipped.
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

// ---- the Duell till service as its tests need it; the default has no service.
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
