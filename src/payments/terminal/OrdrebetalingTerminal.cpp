#include "OrdrebetalingTerminal.h"

#include "BankterminalZOppgjor.h"
#include "PointBankTerminal.h"
#include "foundation/Hovedvindu.h"
#include "platform/errors.h"

#include <climits>

using platform::Error;

namespace {

// The libraries take 32-bit amounts in øre.
int ore(qint64 v)
{
    if (v > INT_MAX || v < INT_MIN)
        throw Error(QStringLiteral("Beløpet er for stort for bankterminalen."));
    return int(v);
}

// The families after Point drive components that this machine does not have.
[[noreturn]] void ikkeTilgjengelig()
{
    throw Error(QStringLiteral("Bankterminalen kan ikke nås fra denne maskinen."));
}

} // namespace

bool TOrdrebetalingTerminal::Klar(int type)
{
    if (type >= 2 && type <= 4)
        ikkeTilgjengelig();
    if (type != 1)
        return false;
    m_dlg.CreatePointBankTerminal();
    return m_dlg.PointBankTerminal != nullptr;
}

bool TOrdrebetalingTerminal::Betal(int type, TTerminalTransaksjon kind, qint64 belopOre,
                                   qint64 kontantOre, const QString &operatorId)
{
    (void)operatorId; // Point knows no operator
    if (type != 1 || !m_dlg.PointBankTerminal)
        return false;
    TPointBankTerminal &p = *m_dlg.PointBankTerminal;
    switch (kind) {
    case TTerminalTransaksjon::Kjop:
        return p.SendPoint(0, ore(belopOre), 0);
    case TTerminalTransaksjon::KjopMedKontant:
        return p.SendPoint(3, ore(belopOre), ore(kontantOre));
    case TTerminalTransaksjon::Retur:
        return p.SendPoint(1, ore(belopOre), 0);
    }
    return false;
}

void TOrdrebetalingTerminal::TomKvittering()
{
    if (m_dlg.PointBankTerminal)
        m_dlg.PointBankTerminal->strPrintText.clear();
}

bool TOrdrebetalingTerminal::UseBackupSolution() const
{
    return m_dlg.PointBankTerminal && m_dlg.PointBankTerminal->UseBackupSolution;
}

int TOrdrebetalingTerminal::AuthorizeThreshold() const
{
    return m_dlg.PointBankTerminal ? m_dlg.PointBankTerminal->AuthorizeThreshold() : 2500;
}

QString TOrdrebetalingTerminal::AuthorizePhoneNumber() const
{
    return m_dlg.PointBankTerminal ? m_dlg.PointBankTerminal->AuthorizePhoneNumber()
                                   : QStringLiteral("08989");
}

QString TOrdrebetalingTerminal::Kvittering() const
{
    return m_dlg.PointBankTerminal ? m_dlg.PointBankTerminal->strPrintText : QString();
}

int TOrdrebetalingTerminal::IssuerID() const
{
    return m_dlg.PointBankTerminal ? m_dlg.PointBankTerminal->IssuerID : 0;
}

void TOrdrebetalingTerminal::Ferdig(int type)
{
    // A Point driver serves one payment; the next one loads the library anew.
    if (type == 1)
        m_dlg.PointBankTerminal.reset();
}

void TOrdrebetalingZOppgjor::ZOppgjor(int type)
{
    if (type != 1)
        ikkeTilgjengelig();
    TfrmOrdrebetaling &dlg = TfrmOrdrebetaling::Felles(HovedvinduWidget());
    // Released on every way out: one driver per report.
    struct Frigjor
    {
        TfrmOrdrebetaling &d;
        ~Frigjor() { d.PointBankTerminal.reset(); }
    } frigjor{dlg};
    dlg.CreatePointBankTerminal();
    dlg.PointZOppgjor();
}

void TOrdrebetalingZOppgjor::Frigi(int type)
{
    if (type == 1)
        TfrmOrdrebetaling::Felles(HovedvinduWidget()).PointBankTerminal.reset();
}

void InstallerBankterminalZOppgjor()
{
    static TOrdrebetalingZOppgjor z;
    setBankterminal(&z);
}
