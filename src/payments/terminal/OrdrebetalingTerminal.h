#pragma once

#include "foundation/InnstillKommandoer.h"
#include "payments/frmOrdrebetaling.h"

// The payment dialog's card terminal as the dialog's payment steps use it: readies the
// driver of IN_BANKTERMINAL through the dialog's Create operations and turns the three
// kinds of transaction into the family's own codes.
class TOrdrebetalingTerminal : public TBankterminal
{
public:
    explicit TOrdrebetalingTerminal(TfrmOrdrebetaling &dlg) : m_dlg(dlg) {}
    bool Klar(int type) override;
    bool Betal(int type, TTerminalTransaksjon kind, qint64 belopOre, qint64 kontantOre,
               const QString &operatorId) override;
    bool Bonusregistrering(qint64 belopOre, const QString &operatorId) override;
    void TomKvittering() override;
    bool UseBackupSolution() const override;
    int AuthorizeThreshold() const override;
    QString AuthorizePhoneNumber() const override;
    QString Kvittering() const override;
    int IssuerID() const override;
    void Ferdig(int type) override;

private:
    TfrmOrdrebetaling &m_dlg;
    int m_type = 0; // the family of the last Klar
};

// "Avstem bankterminal" of the settings window on the program's one payment dialog.
class TOrdrebetalingZOppgjor : public IBankterminalZOppgjor
{
public:
    void ZOppgjor(int type) override;
    void Frigi(int type) override;
};

// Puts the payment dialog's Z report behind the settings window's command.
void InstallerBankterminalZOppgjor();
