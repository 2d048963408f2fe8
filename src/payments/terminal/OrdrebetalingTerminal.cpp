/*
 * Sends card payments and daily reconciliations to one of four terminal drivers, picked by a type
 * number: 1 Point, 2 SteriaPAY, 3 BAXI, 4 BAXI DotNet. The drivers belong to the payment dialog;
 * the payment adapter keeps a reference to that dialog and the number of the type last used. A
 * payment runs Klar to create the driver, Betal to send the amount, then the readers for receipt
 * and issuer, and last Ferdig, which drops the Point driver together with its results. The Z
 * report classes work on the shared dialog's drivers in the same way.
 */
#include "OrdrebetalingTerminal.h"

#include "BankterminalZOppgjor.h"
#include "BaxiBankTerminal.h"
#include "PointBankTerminal.h"
#include "SteriaPAYBankTerminal.h"
#include "TerminalKomponenter.h"
#include "foundation/Hovedvindu.h"
#include "platform/errors.h"

#include <climits>

using platform::Error;

namespace {

// The libraries take 32-bit amounts in øre.
int ore(qint64 v)
{
    // The check must come before the narrowing: 2147483647 øre (21,474,836.47 kroner) passes,
    // while one øre more raises an error instead of wrapping to a negative amount.
    if (v > INT_MAX || v < INT_MIN)
        throw Error(QStringLiteral("Beløpet er for stort for bankterminalen."));
    return int(v);
}

} // namespace

// Types 1 and 2 are judged by whether the dialog holds a driver after the Create call, types 3 and
// 4 by what Create returns. The type is stored first, so the result readers look at this family
// even when the driver could not be made.
bool TOrdrebetalingTerminal::Klar(int type)
{
    m_type = type;
    switch (type) {
    case 1:
        m_dlg.CreatePointBankTerminal();
        return m_dlg.PointBankTerminal != nullptr;
    case 2:
        m_dlg.CreatePayPointBankTerminal();
        return m_dlg.PayPointBankterminal != nullptr;
    case 3:
        return m_dlg.CreateBaxiBankTerminal();
    case 4:
        return m_dlg.CreateBaxiDotNetBankTerminal();
    default:
        return false;
    }
}

// Creates no driver itself, so Klar must have run for the same type. Amounts pass through ore
// before the driver is called, so one that is out of range raises an error with nothing sent to
// the terminal.
bool TOrdrebetalingTerminal::Betal(int type, TTerminalTransaksjon kind, qint64 belopOre,
                                   qint64 kontantOre, const QString &operatorId)
{
    m_type = type;
    if (type == 1 && m_dlg.PointBankTerminal) {
        // Point knows no operator.
        TPointBankTerminal &p = *m_dlg.PointBankTerminal;
        switch (kind) {
        case TTerminalTransaksjon::Kjop:
            return p.SendPoint(0, ore(belopOre), 0);
        case TTerminalTransaksjon::KjopMedKontant:
            // Point gets the total and the cash part; SendPoint does the subtraction. A total of
            // 50000 with 20000 in cash goes out as 50000 and 20000.
            return p.SendPoint(3, ore(belopOre), ore(kontantOre));
        case TTerminalTransaksjon::Retur:
            return p.SendPoint(1, ore(belopOre), 0);
        }
    }
    if (type == 2 && m_dlg.PayPointBankterminal) {
        TSteriaPAYBankTerminal &s = *m_dlg.PayPointBankterminal;
        const QString bax;
        switch (kind) {
        case TTerminalTransaksjon::Kjop:
            return s.SendSteriaPAY(48, ore(belopOre), 0, 0, 48, operatorId, bax);
        case TTerminalTransaksjon::KjopMedKontant:
            // SteriaPAY wants the total and the goods part, not the cash: 50000 with 20000 in cash
            // is sent as 50000 and 30000. The subtraction is done in 64 bits, before the range
            // check.
            return s.SendSteriaPAY(51, ore(belopOre), ore(belopOre - kontantOre), 0, 48,
                                   operatorId, bax);
        case TTerminalTransaksjon::Retur:
            return s.SendSteriaPAY(50, ore(belopOre), 0, 0, 48, operatorId, bax);
        }
    }
    // Both BAXI drivers share these codes: 1 purchase, 2 purchase with cash, 3 return.
    const int trans = kind == TTerminalTransaksjon::Kjop             ? 1
                      : kind == TTerminalTransaksjon::KjopMedKontant ? 2
                                                                     : 3;
    // For the other kinds kontantOre is ignored, so a stray value there can neither reach the
    // terminal nor raise the range error.
    const int kontant = kind == TTerminalTransaksjon::KjopMedKontant ? ore(kontantOre) : 0;
    if (type == 3 && m_dlg.BaxiBankTerminal)
        return m_dlg.BaxiBankTerminal->SendBaxi(trans, ore(belopOre), kontant, QString());
    if (type == 4 && m_dlg.BaxiDotNetBankTerminal)
        return m_dlg.BaxiDotNetBankTerminal->SendBaxiDotNet(trans, ore(belopOre), kontant,
                                                            QString());
    // Reached for an unknown type or when the driver of a known type is absent.
    return false;
}

// Exists for SteriaPAY alone. Setting m_type to 2 makes Kvittering and IssuerID read that driver
// afterwards, whichever type was readied before. It creates no driver and answers false without
// one.
bool TOrdrebetalingTerminal::Bonusregistrering(qint64 belopOre, const QString &operatorId)
{
    m_type = 2;
    if (!m_dlg.PayPointBankterminal)
        return false;
    return m_dlg.PayPointBankterminal->SendSteriaPAYBonus(48, ore(belopOre), 0, 0, 48,
                                                          operatorId, QString());
}

// The Point and SteriaPAY drivers append to strPrintText, so without this call a new receipt would
// follow the text of the previous one.
void TOrdrebetalingTerminal::TomKvittering()
{
    switch (m_type) {
    case 1:
        if (m_dlg.PointBankTerminal)
            m_dlg.PointBankTerminal->strPrintText.clear();
        break;
    case 2:
        if (m_dlg.PayPointBankterminal)
            m_dlg.PayPointBankterminal->strPrintText.clear();
        break;
    case 3:
        if (m_dlg.BaxiBankTerminal)
            m_dlg.BaxiBankTerminal->strPrintText.clear();
        break;
    case 4:
        if (m_dlg.BaxiDotNetBankTerminal)
            m_dlg.BaxiDotNetBankTerminal->strPrintText.clear();
        break;
    default:
        break;
    }
}

// Type 2 has no case here and answers false, as does a missing driver.
bool TOrdrebetalingTerminal::UseBackupSolution() const
{
    switch (m_type) {
    case 1:
        return m_dlg.PointBankTerminal && m_dlg.PointBankTerminal->UseBackupSolution;
    case 3:
        return m_dlg.BaxiBankTerminal && m_dlg.BaxiBankTerminal->UseBackupSolution;
    case 4:
        return m_dlg.BaxiDotNetBankTerminal && m_dlg.BaxiDotNetBankTerminal->UseBackupSolution;
    default:
        return false;
    }
}

// Asks the Point driver whatever m_type says. Without one the answer is 2500, the same default the
// driver uses when its INI key is missing; keep the two equal.
int TOrdrebetalingTerminal::AuthorizeThreshold() const
{
    return m_dlg.PointBankTerminal ? m_dlg.PointBankTerminal->AuthorizeThreshold() : 2500;
}

QString TOrdrebetalingTerminal::AuthorizePhoneNumber() const
{
    return m_dlg.PointBankTerminal ? m_dlg.PointBankTerminal->AuthorizePhoneNumber()
                                   : QStringLiteral("08989");
}

// Must be read before Ferdig for type 1, since the text lives in the driver that Ferdig destroys.
QString TOrdrebetalingTerminal::Kvittering() const
{
    switch (m_type) {
    case 1:
        return m_dlg.PointBankTerminal ? m_dlg.PointBankTerminal->strPrintText : QString();
    case 2:
        return m_dlg.PayPointBankterminal ? m_dlg.PayPointBankterminal->strPrintText : QString();
    case 3:
        return m_dlg.BaxiBankTerminal ? m_dlg.BaxiBankTerminal->strPrintText : QString();
    case 4:
        return m_dlg.BaxiDotNetBankTerminal ? m_dlg.BaxiDotNetBankTerminal->strPrintText
                                            : QString();
    default:
        return QString();
    }
}

// 0 stands for an unknown type and a missing driver as well as for a driver that has found no
// issuer.
int TOrdrebetalingTerminal::IssuerID() const
{
    switch (m_type) {
    case 1:
        return m_dlg.PointBankTerminal ? m_dlg.PointBankTerminal->IssuerID : 0;
    case 2:
        return m_dlg.PayPointBankterminal ? m_dlg.PayPointBankterminal->IssuerID : 0;
    case 3:
        return m_dlg.BaxiBankTerminal ? m_dlg.BaxiBankTerminal->IssuerID : 0;
    case 4:
        return m_dlg.BaxiDotNetBankTerminal ? m_dlg.BaxiDotNetBankTerminal->IssuerID : 0;
    default:
        return 0;
    }
}

// m_type is left as it was, so after a Point payment the readers meet an empty pointer and give
// their empty values.
void TOrdrebetalingTerminal::Ferdig(int type)
{
    // A Point driver serves one payment; the next one loads the library anew. The
    // others stay open.
    if (type == 1)
        m_dlg.PointBankTerminal.reset();
}

void TOrdrebetalingZOppgjor::ZOppgjor(int type)
{
    TfrmOrdrebetaling &dlg = TfrmOrdrebetaling::Felles(HovedvinduWidget());
    switch (type) {
    case 1: {
        // Released on every way out: one driver per report.
        struct Frigjor
        {
            TfrmOrdrebetaling &d;
            ~Frigjor() { d.PointBankTerminal.reset(); }
        } frigjor{dlg};
        // The guard above has to exist before this call, so that an error during creation releases
        // the driver just as one during the report does.
        dlg.CreatePointBankTerminal();
        dlg.PointZOppgjor();
        break;
    }
    case 2:
        dlg.CreatePayPointBankTerminal();
        dlg.PayPointZOppgjor();
        break;
    case 3:
        dlg.CreateBaxiBankTerminal();
        dlg.BaxiZOppgjor();
        break;
    case 4:
        dlg.CreateBaxiDotNetBankTerminal();
        dlg.BaxiDotNetZOppgjor();
        break;
    default:
        break;
    }
}

// Resetting an empty pointer does nothing, so this may follow a Point report that has already
// released its driver.
void TOrdrebetalingZOppgjor::Frigi(int type)
{
    TfrmOrdrebetaling &dlg = TfrmOrdrebetaling::Felles(HovedvinduWidget());
    // The SteriaPAY driver is made anew after a report; the BAXI drivers stay open.
    if (type == 1)
        dlg.PointBankTerminal.reset();
    else if (type == 2)
        dlg.PayPointBankterminal.reset();
}

void InstallerBankterminalZOppgjor()
{
    // Static because setBankterminal gets its address: the object must outlive this function, and
    // a repeated call hands over the same one.
    static TOrdrebetalingZOppgjor z;
    setBankterminal(&z);
}
