/*
 * Runs card transactions on a payment terminal through either an ActiveX control or a .NET
 * component, with the handling of answers shared between the two. A send clears the previous
 * results, starts one command and then blocks in Vent, while the component's events fill in
 * display text, receipt text and finally the local-mode answer. LokalModus turns that answer into
 * bTransactionOK or a stored error and closes the status window, after which Vent returns or
 * throws. The public fields describe the latest transaction, so callers must read them before the
 * next send. The ActiveX driver must already be open when a send starts, while the .NET driver
 * tries to open itself.
 */
#include "BaxiBankTerminal.h"

#include "BankterminalZOppgjor.h"
#include "TerminalKomponenter.h"
#include "frmBankterminalTransaction.h"
#include "frmManualCardData.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "ui_frmBankterminalTransaction.h"
#include "ui_frmManualCardData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>

using namespace platform;

namespace {

// One code and its text. The tables below are searched from the top, so the first entry would win
// if a code were listed twice.
struct TFeiltekst
{
    int kode;
    const char16_t *tekst;
};

// Kept apart from the .NET table because the two components use some of the same numbers
// differently: 2012 is "wait event error" here but a failure to receive a message there.
const TFeiltekst activeXFeil[] = {
    {1000, u"Internal errors"},
    {1001, u"invalid comm. handle"},
    {1002, u"getcommask failed"},
    {1003, u"setcommstate failed"},
    {1004, u"getcommdcb failed"},
    {1005, u"getcommstate failed"},
    {1006, u"getcommtimeout failed"},
    {1007, u"setcommtimeout failed"},
    {1008, u"thread creation failed"},
    {1009, u"setevvent failed"},
    {1010, u"seteventmask failed"},
    {1011, u"settimeout failed"},
    {1012, u"comm. handle not valid"},
    {1013, u"parity error"},
    {1014, u"rx overrun"},
    {1015, u"waitobject in comm. handler failed"},
    {1016, u"No STX"},
    {1017, u"No ETX"},
    {1018, u"waitobject() failed"},
    {1019, u"unable to reset timer"},
    {1020, u"case not handled in WaitFor()"},
    {1021, u"case not handled in WaitLRC()"},
    {1022, u"message received is invalid no stx"},
    {1023, u"call to ClearCommError() failed"},
    {1024, u"error in waitcommevent()"},
    {1025, u"getoverlapped() result failed"},
    {1026, u"received data > buffer"},
    {1027, u"wait for single object failed in WaitFor();"},
    {1028, u"wait for single object failed in WaitLRC();"},
    {1029, u"read delayed"},
    {1030, u"data size is bad"},
    {1031, u"No character received in WaitLRC();"},
    {1032, u"case not handled in WaitFor()"},
    {1033, u"wait for single object failed in WaitFor();"},
    {1034, u"comm signal event thread creation failed"},
    {1035, u"no more space for error log text"},
    {1036, u"sock signal event thread creation failed"},
    {1037, u"out of memory"},
    {2000, u"Serial communication error"},
    {2001, u"Port already opened"},
    {2002, u"Cant install timer"},
    {2003, u"invalid COM port"},
    {2004, u"invalid value of protocol type"},
    {2005, u"invalid printer status"},
    {2006, u"invalid administration code"},
    {2007, u"currently in bank mode"},
    {2008, u"application timeout"},
    {2009, u"terminal not responding after exhausted retries."},
    {2010, u"terminal not connected or not polling"},
    {2011, u"error in sending MSG"},
    {2012, u"wait event error"},
    {2013, u"no EOT after acking msg"},
    {2014, u"received LRC is bad"},
    {2015, u"ACK not received"},
    {2016, u"Control not active (unsuccessful Open())"},
    {2017, u"sending message with retries but the response is NAK"},
    {2018, u"no response from BOPOS server on host message"},
    {2019, u"error connecting to host"},
    {2020, u"du kjører mot SDI"},
    {2021, u"feil i mottatte data, ikke dle+stx ...dle+etx"},
    {2022, u"feil ved sending til HOST"},
    {2023, u"feilmelding fra BOPOS"},
    {3000, u"Syntax error"},
    {3001, u"parameter errors"},
    {3002, u"invalid pointer"},
    {5001, u"method not implemented"},
    {5002, u"internal method not implemented"},
    {6001, u"Baxi allready open"},
    {6003, u"Baxi is busy"},
    {6004, u"Cancel received when not in Bank Mode"},
};

// The leading space is part of each text and reaches the message box unchanged, since feiltekst
// does no trimming.
const TFeiltekst dotNetFeil[] = {
    {2011, u" Error when sending message"},
    {2012, u" Error when receiving message"},
    {2100, u" MsgRouter Error Range starts with 2100, this code is not used."},
    {2101, u" General msgrouter error"},
    {2102, u" Msgrouter timeout"},
    {2103, u" Socket error"},
    {2104, u" Message length error"},
    {2105, u" Sending of message failed"},
    {2106, u" Connection error"},
    {2111, u" General socket error"},
    {2112, u" Socket timeout"},
    {2113, u" Socket error"},
    {2114, u" Message length error"},
    {2115, u" Message sending failed"},
    {2116, u" Socket connection error"},
    {6006, u" Baxi locked"},
    {7001, u" Unknown Error"},
    {7005, u" Open rejected"},
    {7007, u" Obsolete terminal version"},
    {7008, u" No host contact."},
    {7009, u" No response from terminal"},
    {7010, u" Create log directory fail"},
    {7011, u" Open IO fail"},
    {7012, u" Unexpected frame"},
    {7013, u" Close rejected"},
    {7015, u" Unknown terminal frame"},
    {7016, u" Terminal Reboot Detected"},
    {7100, u" Processing previous command"},
    {7101, u" Unable to process"},
    {7102, u" Already Open"},
    {7103, u" Not Active"},
    {7104, u" Terminal busy, administration"},
    {7401, u" Log file prefix"},
    {7402, u" Log file path"},
    {7403, u" Host IP address"},
    {7404, u" Vendor info extended"},
    {7405, u" Trace level"},
    {7406, u" Baud rate"},
    {7407, u" COM port"},
    {7408, u" Host port"},
    {7409, u" Indicate EOT transactions"},
    {7410, u" Cutter support"},
    {7411, u" Printer width"},
    {7412, u" Display width"},
    {7413, u" Power cycle check"},
    {7414, u" TID supervision"},
    {7415, u" Auto get customer info"},
    {7416, u" DeviceString"},
    {7420, u" Terminal ready"},
    {7421, u" UseDisplayTextID"},
    {7422, u" UseExtendedLocalMode"},
    {7423, u" MsgRouterIpAddress"},
    {7424, u" MsgRouterOn"},
    {7425, u" MsgRouterPort"},
    {7426, u" UseSplitDisplayText"},
    {7427, u" DisplayTextInLM"},
    {7428, u" Always Use Total Amount In ExtendedLM"},
    {7429, u" Client ID"},
    {7430, u" Socket Listener"},
    {7431, u" Bluetooth Tunnel"},
    {7501, u" Only track 2 support"},
    {7502, u" Invalid track length"},
    {7503, u" Transfer amount invalid type"},
    {7504, u" Transfer amount data too long"},
    {7505, u" Transfer amount article details too long"},
    {7506, u" Invalid operator ID"},
    {7507, u" Invalid administration code"},
    {7508, u" TLD unknown type"},
    {7509, u" TLD bad field value"},
    {7510, u" TLD could not build"},
    {7511, u" Transfer amount PCC too long"},
    {7512, u" Transfer amount PCC not alphanumeric"},
    {7513, u" Transfer amount AuthCode too long."},
    {7514, u" Transfer amount AuthCode not alphanumeric."},
    {7515, u" JSON Bad field value"},
    {7516, u" Transfer amount Optional Data too long."},
    {7601, u" Multi instance clientid not existing"},
    {7602, u" Multi instance clientid in use"},
    {7603, u" Multi instance bad config file"},
    {7700, u" PAN not numeric"},
    {7701, u" Load failed"},
    {7702, u" Operator ID missing"},
    {7703, u" File error"},
    {7704, u" XML error"},
    {7705, u" Currency code missing"},
};

// Takes the table by reference so that its length N is deduced. A new entry therefore needs no
// terminator and no count to be updated.
template <size_t N> QString feiltekst(const TFeiltekst (&liste)[N], int code)
{
    for (const TFeiltekst &f : liste)
        if (f.kode == code)
            return QString::fromUtf16(f.tekst);
    // A code that is not in the table still gives a usable message with its number: 6002 from the
    // ActiveX control becomes "Ukjent feil i Baxi. Feilkode: 6002".
    return QStringLiteral("Ukjent feil i Baxi. Feilkode: %1").arg(code);
}

// Looked for in the terminal's latest display text to tell whether it offers the backup solution.
// The match is case-sensitive, so it must be spelled as the terminal shows it.
const QString reserveTekst = QStringLiteral("RESERVELØSNING");

} // namespace

// ---- shared

TBaxiFelles::TBaxiFelles(const QString &config, const QString &section, const QString &privPath,
                         bool dotNet)
    : m_dotNet(dotNet), m_privPath(privPath)
{
    // Without a configuration file the list simply stays empty; the driver is still constructed.
    if (!config.isEmpty() && QFileInfo(config).isFile())
        Configuration = IniFile(config).sectionValues(section);
    BankterminalTransaction = std::make_unique<TfrmBankterminalTransaction>(dotNet ? 4 : 3);
    BankterminalTransaction->BankTerminalType = dotNet ? bttBaxiDotNet : bttBaxi;
}

TBaxiFelles::~TBaxiFelles()
{
    // The derived driver has already closed and destroyed its component by now, so no late event
    // can reach the window being removed here.
    BankterminalTransaction.reset();
    // The terminal's display history, for the supplier's support.
    if (m_privPath.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the old history only at commit, so an
    // interrupted write leaves the earlier file whole. If the file cannot be opened, the history
    // is dropped without a message, as a destructor should not throw.
    QSaveFile f(QDir(m_privPath).filePath(QStringLiteral("BankDisplayList.txt")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        for (const QString &l : std::as_const(DisplayTextList))
            f.write(l.toUtf8() + "\r\n");
        f.commit();
    }
}

void TBaxiFelles::TomKortdata()
{
    ManualCardData.clear();
    ExpiryDate.clear();
    CVC.clear();
}

// Must run before the command is sent, because the answer may come at once and would otherwise be
// wiped by the resets below. If the clerk cancels the card entry, it throws before those resets,
// so the result fields still describe the previous transaction.
void TBaxiFelles::Forbered()
{
    // True means that an answer is still awaited. LokalModus sets it to false, which is how Vent
    // learns that the answer came before the window was shown.
    bShowTransactionDlg = true;
    TomKortdata();
    if (UseManualCardData) {
        TfrmManualCardData d;
        const bool ok = d.Execute();
        if (ok) {
            // Copied out before the fields of the window are cleared further down.
            ManualCardData = d.KortNummer();
            ExpiryDate = d.GyldigTil();
            CVC = d.CVC();
        }
        // Nothing of the card stays in the window.
        d.ui->meKortNummer->clear();
        d.ui->meGyldigTil->clear();
        d.ui->meCVC->clear();
        if (!ok)
            throw Error(QStringLiteral("Inntasting av manuelle kortdata avbrutt"));
    }
    // From here on false is the default outcome: only LokalModus sets it to true, so an answer
    // that approves nothing makes the send return false.
    bTransactionOK = false;
    UseBackupSolution = false;
    RecentDisplayText.clear();
    IssuerID = 0;
    AccountNumber.clear();
    TimeStamp.clear();
    strPrintText.clear();
    m_feil.clear();
}

// Blocks until the terminal has answered. The short pause and the event round let a quick answer
// in first; if it has come, the window is skipped, since Lukk would already have run and nothing
// would be left to close it. Otherwise the modal window stays up until Lukk ends it from an event
// handler.
bool TBaxiFelles::Vent()
{
    Pause::wait(200);
    QCoreApplication::processEvents();
    if (bShowTransactionDlg)
        visModalt(*BankterminalTransaction);
    // The answer handler runs inside Qt's event processing, which exceptions must not pass
    // through. It therefore leaves its error in m_feil, and it is thrown here, on the caller's own
    // stack. The text is emptied first so that it is raised once.
    if (!m_feil.isEmpty()) {
        const QString f = m_feil;
        m_feil.clear();
        throw Error(f);
    }
    return bTransactionOK;
}

void TBaxiFelles::Vis(const QString &text)
{
    BankterminalTransaction->ui->lblInfo->setText(text);
}

// For text from the terminal itself. RecentDisplayText later supplies the reason in a refusal and
// the check for the backup solution, while DisplayTextList grows for as long as the driver lives.
// The program's own texts go through Vis instead and so stay out of both.
void TBaxiFelles::VisTekst(const QString &text)
{
    RecentDisplayText = text;
    DisplayTextList << text;
    Vis(text);
}

// Does nothing when the window is not up, which is the case when the answer arrives during the
// first pause in Vent. The outcome therefore has to be stored in bTransactionOK or m_feil and not
// only in the dialog result. After a success the window stays for one more second so that the text
// can be read.
void TBaxiFelles::Lukk(bool ok)
{
    if (!BankterminalTransaction->isVisible())
        return;
    if (ok)
        Pause::wait(1000);
    BankterminalTransaction->done(ok ? QDialog::Accepted : QDialog::Rejected);
}

// Decides the outcome from the result code: 0 is approved, 1 depends on the kind of command, and
// anything else is a refusal. It relies on the bAdministration and bBalance flags that the send
// set before starting the command.
void TBaxiFelles::LokalModus(int result, bool signatur, bool reserve)
{
    bShowTransactionDlg = false;
    // Built from the last text on the terminal's display, for instance "Transaksjon feilet: "
    // followed by that text for .NET. With no display text since the send began, nothing follows
    // the colon.
    const QString avvist = (m_dotNet ? QStringLiteral("Transaksjon feilet: %1")
                                     : QStringLiteral("Transaction rejected: %1"))
                               .arg(RecentDisplayText);
    if (result == 0) {
        if (signatur)
            showMessage(QStringLiteral("Husk signatur fra kunde. Legg kvitteringsdel i kassen.") +
                        (!m_dotNet && reserve
                             ? QStringLiteral(" NB! Beløp over 1.500,- krever autoriasjon.")
                             : QString()));
        Vis(QStringLiteral("Transaksjon ok."));
        // Approved, whether the status window is up yet or not.
        bTransactionOK = true;
        Lukk(true);
        return;
    }
    // For an administrative command result 1 is the normal good ending, so this test must come
    // before the one for payments, where 1 means that there was no contact.
    if (result == 1 && bAdministration) {
        // A balance query ends here with bTransactionOK still false and no error stored, so the
        // send returns false without throwing. The balance itself is read on the terminal.
        if (bBalance) {
            showMessage(QStringLiteral("Be kunden om å lese saldo på terminalen."));
            Lukk(false);
            return;
        }
        Vis(QStringLiteral("Administrativ transaksjon ok."));
        bTransactionOK = true;
        Lukk(true);
        return;
    }
    if (result == 1) {
        // Two conditions must hold before the payment counts as booked offline: the terminal's
        // display offered the backup solution, and the clerk said yes. A yes without the offer is
        // handled as a refusal. The display text is checked before the question is put, so the
        // check applies to the text that came with this answer.
        const bool tilbyd = RecentDisplayText.contains(reserveTekst);
        const bool ja = askYesNo(QStringLiteral("Ingen kontakt med BBS. Vil du bruke "
                                                "reserveløsning ?"));
        UseBackupSolution = tilbyd && ja;
        if (UseBackupSolution) {
            // The terminal took the payment offline: it is booked.
            bTransactionOK = true;
            Lukk(true);
            return;
        }
        // OpenTerminal sets IsInitiated to false, so after an opening the first payment with
        // result 1 just returns false, and the next one reports its refusal. Only this branch
        // looks at the flag; other refusals are reported at once.
        Lukk(false);
        if (!IsInitiated)
            IsInitiated = true; // the first refusal after opening passes quietly
        else if (m_dotNet)
            showMessage(avvist);
        else
            m_feil = avvist;
        return;
    }
    // The two drivers report differently: with .NET the message is shown here and the send returns
    // false, while with ActiveX the text is stored and the send throws it from Vent. Callers of
    // SendBaxi must therefore be ready for an exception on an ordinary refusal.
    Lukk(false);
    if (m_dotNet)
        showMessage(avvist);
    else
        m_feil = avvist;
}

// ---- ActiveX

TBaxiBankTerminal::TBaxiBankTerminal(QWidget *owner, const QString &AConfigurationFileName,
                                     const QString &SectionKey, const QString &privPath)
    : TBaxiFelles(AConfigurationFileName, SectionKey, privPath, false)
{
    (void)owner;
    BaxiCtrl = lagBaxiCtrl();
    BaxiCtrl->setVendorInfo(QStringLiteral("Molvex"));
    IBaxiCtrl *c = BaxiCtrl.get();
    // The driver is the context object of these connections, so Qt drops them when it is destroyed
    // and the captured pointer is not used afterwards.
    connect(c, &IBaxiCtrl::OnLocalMode, this,
            [this](int r, int i) { vedHendelse([&] { LocalMode(r, i); }); });
    // This signal carries no text, so the handler has to fetch it from the control, as the printer
    // handler below does.
    connect(c, &IBaxiCtrl::OnDisplayText, this,
            [this] { vedHendelse([this] { VisTekst(BaxiCtrl->DisplayText()); }); });
    // Appended, not assigned, because a receipt may arrive in several pieces. Forbered empties the
    // text at the start of each send.
    connect(c, &IBaxiCtrl::OnPrinterText, this,
            [this] { vedHendelse([this] { strPrintText += BaxiCtrl->PrintText(); }); });
    // An error event only shows its text. It does not end the wait in Vent; that takes an
    // OnLocalMode answer.
    connect(c, &IBaxiCtrl::OnError, this, [this] {
        vedHendelse([this] { showMessage(GetErrorMessage(BaxiCtrl->LastError())); });
    });
    connect(c, &IBaxiCtrl::OnStatus, this, [] {});
    connect(c, &IBaxiCtrl::OnSendDataReceived, this, [] {});
}

TBaxiBankTerminal::~TBaxiBankTerminal()
{
    if (BaxiCtrl && BaxiCtrl->Active() == 1)
        BaxiCtrl->Close();
}

bool TBaxiBankTerminal::Aktiv() const
{
    return BaxiCtrl->Active() == 1;
}

// Hands back the control's own return value; readiness is judged separately through Aktiv.
// Resetting IsInitiated makes the next refusal with result 1 a quiet one.
int TBaxiBankTerminal::OpenTerminal()
{
    IsInitiated = false;
    return BaxiCtrl->Open();
}

QString TBaxiBankTerminal::GetErrorMessage(int code)
{
    return feiltekst(activeXFeil, code);
}

// Returns true when the transaction was approved and false when it ended without approval or error
// text. It throws when card entry is cancelled, the control is inactive, the command is not
// accepted or the terminal refuses.
bool TBaxiBankTerminal::SendBaxi(int transIndex, int Amount, int Cash, const QString &loyalityInfo)
{
    // Clears the typed card data on every way out, exceptions included. It is declared before
    // Forbered because that call is what fills the fields, and any later check may throw.
    struct Tom
    {
        TBaxiFelles &b;
        ~Tom() { b.ManualCardData.clear(), b.ExpiryDate.clear(), b.CVC.clear(); }
    } tom{*this};
    Forbered();
    if (!Aktiv())
        throw Error(QStringLiteral("Bankterminal er ikke klar. prøv en gang til!"));
    if (!loyalityInfo.isEmpty())
        BaxiCtrl->setLoyaltyInfo(loyalityInfo);
    if (UseManualCardData)
        BaxiCtrl->setManualCardData(ManualCardData, ExpiryDate, CVC);
    TomKortdata(); // the component has them now
    // Set before the command is started, since LokalModus reads them when the answer comes and
    // leftovers from the previous send would lead it into the wrong branch.
    bAdministration = bLoyalityCard = bBalance = false;
    int svar = 0;
    switch (transIndex) {
    case 1:
        svar = BaxiCtrl->Purchase(Amount);
        break;
    case 2:
        // The second argument is the difference between the two amounts: with Amount 50000 and
        // Cash 30000 the control gets 50000 and 20000.
        svar = BaxiCtrl->Cashback(Amount, Amount - Cash);
        break;
    case 3:
        svar = BaxiCtrl->Return(Amount);
        break;
    case 4:
        svar = BaxiCtrl->Reversal(Amount);
        break;
    case 5:
        svar = BaxiCtrl->Withdraw(Amount);
        break;
    case 6:
        bAdministration = true;
        svar = BaxiCtrl->Administration(12592);
        break;
    case 7:
        bAdministration = true;
        svar = BaxiCtrl->Administration(12597);
        break;
    case 8:
        bAdministration = bLoyalityCard = true;
        svar = BaxiCtrl->Administration(12600);
        break;
    case 9:
        bAdministration = bBalance = true;
        svar = BaxiCtrl->Balance();
        break;
    case 10:
        svar = BaxiCtrl->Deposit(Amount);
        break;
    case 11:
        bAdministration = true;
        svar = BaxiCtrl->Administration(12599);
        break;
    // An unknown index starts nothing on the terminal and falls through to the "Connection
    // rejected" error below.
    default:
        svar = 0;
    }
    // The value 1 only says that the command was accepted. Whether the transaction succeeds is
    // known first when OnLocalMode arrives, which is what Vent waits for.
    if (svar != 1)
        throw Error(QStringLiteral("Connection rejected"));
    return Vent();
}

// Results 0 and 1 also bring card details, even when 1 turns out to be a refusal. For other
// results the fields keep the empty values from Forbered. They are copied after LokalModus but
// within the same event handler.
void TBaxiBankTerminal::LocalMode(int result, int issuerId)
{
    LokalModus(result, BaxiCtrl->VerificationMethod() == 1, BaxiCtrl->BackupSolution() == 1);
    if (result == 0 || result == 1) {
        IssuerID = issuerId;
        AccountNumber = BaxiCtrl->CardData();
        TimeStamp = BaxiCtrl->Timestamp();
    }
}

// Supplies the shared reconciliation with this driver's steps. The record and its lambdas refer to
// this stack frame and this driver, so they are valid only while the call runs.
void TBaxiBankTerminal::BaxiZOppgjor(const QString &dokPath)
{
    TZOppgjorFamilie baxi;
    baxi.pauseMs = 2000;
    baxi.tomKvittering = [this] { strPrintText.clear(); };
    baxi.avstem = [this] {
        // Index 6 is the reconciliation. The wait and event round after it let receipt text that
        // trails the answer be appended to strPrintText before it is read. If SendBaxi throws,
        // they are skipped.
        const bool ok = SendBaxi(6, 0, 0, QString());
        Pause::wait(2000);
        QCoreApplication::processEvents();
        return ok;
    };
    baxi.kvittering = [this] { return strPrintText; };
    BankterminalZOppgjor(&baxi, dokPath);
}

// ---- .NET

TBaxiDotNetBankTerminal::TBaxiDotNetBankTerminal(QWidget *owner,
                                                 const QString &AConfigurationFileName,
                                                 const QString &SectionKey, const QString &privPath)
    : TBaxiFelles(AConfigurationFileName, SectionKey, privPath, true)
{
    (void)owner;
    BaxiCtrl = lagBaxiDotNet();
    IBaxiDotNet *c = BaxiCtrl.get();
    // Here the events carry their data as arguments, so the handlers do not have to ask the
    // component for it. The error handler needs no driver pointer because GetErrorMessage is
    // static.
    connect(c, &IBaxiDotNet::OnLocalMode, this,
            [this](const TBaxiLocalMode &a) { vedHendelse([&] { LocalMode(a); }); });
    connect(c, &IBaxiDotNet::OnDisplayText, this,
            [this](const QString &t) { vedHendelse([&] { VisTekst(t); }); });
    connect(c, &IBaxiDotNet::OnPrintText, this,
            [this](const QString &t) { vedHendelse([&] { strPrintText += t; }); });
    connect(c, &IBaxiDotNet::OnError, this,
            [](int code) { vedHendelse([&] { showMessage(GetErrorMessage(code)); }); });
}

TBaxiDotNetBankTerminal::~TBaxiDotNetBankTerminal()
{
    if (BaxiCtrl && BaxiCtrl->IsOpen())
        BaxiCtrl->Close();
}

int TBaxiDotNetBankTerminal::OpenTerminal()
{
    IsInitiated = false;
    return BaxiCtrl->Open();
}

QString TBaxiDotNetBankTerminal::GetErrorMessage(int code)
{
    return feiltekst(dotNetFeil, code);
}

// Follows the same course as SendBaxi, but sorts the indexes into two component calls: money
// movements go through TransferAmount, the rest through Administration. Index 12 exists only here,
// and index 8 is refused.
bool TBaxiDotNetBankTerminal::SendBaxiDotNet(int transIndex, int Amount, int Cash,
                                             const QString &loyalityInfo)
{
    (void)loyalityInfo; // the component takes none
    struct Tom
    {
        TBaxiFelles &b;
        ~Tom() { b.ManualCardData.clear(), b.ExpiryDate.clear(), b.CVC.clear(); }
    } tom{*this};
    Forbered();
    // Ready means open: a terminal that cannot be opened refuses the payment.
    if (!BaxiCtrl->IsOpen())
        BaxiCtrl->Open();
    // IsOpen decides, not the return value of Open. The opening above goes past OpenTerminal, so
    // IsInitiated keeps its value and a refusal is not silenced because of it.
    if (!BaxiCtrl->IsOpen())
        throw Error(QStringLiteral("Terminalen er ikke klar"));
    // Emptied once more after Forbered, so that anything printed while the terminal was being
    // opened does not end up in this transaction's receipt.
    strPrintText.clear();
    bAdministration = bLoyalityCard = bBalance = false;
    // Stays 0 for an index that is not a money movement, which sends it to the administration
    // branch below.
    int type = 0;
    switch (transIndex) {
    case 1:
        type = 48;
        break;
    case 2:
        type = 51;
        break;
    case 3:
        type = 49;
        break;
    case 4:
        type = 50;
        break;
    case 5:
        type = 57;
        break;
    case 10:
        type = 56;
        break;
    default:
        break;
    }
    int svar = 0;
    if (type != 0) {
        TTransferAmountArgs args;
        args.Type1 = type;
        args.Amount1 = Amount;
        args.Type2 = 48;
        // Only cash back uses the second amount: Amount 50000 and Cash 30000 give 20000 here,
        // while a purchase gives 0.
        args.Amount2 = transIndex == 2 ? Amount - Cash : 0;
        args.Type3 = 48;
        args.Amount3 = 0;
        if (UseManualCardData) {
            args.PAN = ManualCardData;
            args.ExpiryDate = ExpiryDate;
            args.CVC = CVC;
        }
        // The arguments hold their own copies by now, so the driver's fields can be emptied before
        // the call.
        TomKortdata();
        svar = BaxiCtrl->TransferAmount(args);
    } else {
        TAdministrationArgs args;
        switch (transIndex) {
        case 6:
            args.AdmCode = 12592;
            break;
        case 7:
            args.AdmCode = 12597;
            break;
        // Balance uses the same code as index 7. What sets it apart is bBalance, which makes
        // LokalModus ask for the balance to be read on the terminal.
        case 9:
            args.AdmCode = 12597;
            bBalance = true;
            break;
        case 11:
            args.AdmCode = 12599;
            break;
        case 12:
            args.AdmCode = 12598;
            break;
        case 8:
            throw Error(QStringLiteral("Function 8 is not implemented in BAXI.NET"));
        default:
            throw Error(QStringLiteral("Connection rejected"));
        }
        // Set after the switch, so that an index that throws leaves it false, but before the call,
        // so that it is in place when the answer comes.
        bAdministration = true;
        svar = BaxiCtrl->Administration(args);
    }
    if (svar != 1)
        throw Error(QStringLiteral("Connection rejected"));
    return Vent();
}

// Reports no backup solution to LokalModus, whose notice about it is for the ActiveX driver only.
// The card details follow the same rule as there: they are taken for results 0 and 1.
void TBaxiDotNetBankTerminal::LocalMode(const TBaxiLocalMode &a)
{
    LokalModus(a.Result, a.VerificationMethod == 1, false);
    if (a.Result == 0 || a.Result == 1) {
        IssuerID = a.IssuerId;
        AccountNumber = a.TruncatedPan;
        TimeStamp = a.Timestamp;
        Auth = a.AuthCode;
    }
}

void TBaxiDotNetBankTerminal::BaxiDotNetZOppgjor(const QString &dokPath)
{
    TZOppgjorFamilie baxi;
    baxi.pauseMs = 2000;
    baxi.tomKvittering = [this] { strPrintText.clear(); };
    baxi.avstem = [this] {
        // Uses the same wait as the ActiveX driver, so that late receipt text is in place before
        // kvittering hands it over.
        const bool ok = SendBaxiDotNet(6, 0, 0, QString());
        Pause::wait(2000);
        QCoreApplication::processEvents();
        return ok;
    };
    baxi.kvittering = [this] { return strPrintText; };
    BankterminalZOppgjor(&baxi, dokPath);
}
