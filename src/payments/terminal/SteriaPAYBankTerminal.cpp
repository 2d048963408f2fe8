/*
 * Runs payments and administrative calls on a SteriaPAY terminal, making an event-driven control
 * look like a blocking call. Starting a transaction tells only whether the control accepted it;
 * kjor then shows the status window and waits. Meanwhile SteriaStatus updates the window's text,
 * and SteriaReturn stores receipt, issuer and result and closes the window, which lets kjor return
 * bTransactionOK. The payment, administration and Z report methods all go through this path, and
 * receipt text gathers in strPrintText until a caller clears it.
 */
#include "SteriaPAYBankTerminal.h"

#include "BankterminalZOppgjor.h"
#include "TerminalKomponenter.h"
#include "frmBankterminalTransaction.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "ui_frmBankterminalTransaction.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>

using namespace platform;

// An empty file name means no configuration, while a named file that does not exist raises an
// error before the control is created. The event connections come last, when the window that the
// handlers write to is in place.
TSteriaPAYBankTerminal::TSteriaPAYBankTerminal(QWidget *owner,
                                               const QString &AConfigurationFileName,
                                               const QString &SectionKey)
{
    (void)owner; // the control needs no window of ours
    if (!AConfigurationFileName.isEmpty()) {
        if (!QFileInfo(AConfigurationFileName).isFile())
            throw Error(QStringLiteral("Klarte ikke å finne konfigurasjonsfilen: %1")
                            .arg(AConfigurationFileName));
        Configuration = IniFile(AConfigurationFileName).sectionValues(SectionKey);
    }
    SteriaPAYAPI = lagSteriaPayApi();
    BankterminalTransaction = std::make_unique<TfrmBankterminalTransaction>(2);
    BankterminalTransaction->BankTerminalType = bttSteriaPAY;
    // Passing this as context makes Qt drop the connection when the driver is destroyed, so the
    // lambda cannot run on a dead object.
    connect(SteriaPAYAPI.get(), &ISteriaPayApi::OnSteriaStatus, this,
            [this] { vedHendelse([this] { SteriaStatus(); }); });
    connect(SteriaPAYAPI.get(), &ISteriaPayApi::OnSteriaReturn, this,
            [this] { vedHendelse([this] { SteriaReturn(); }); });
}

// The control is closed only if it reports itself open, so a driver that was never opened can be
// destroyed as well.
TSteriaPAYBankTerminal::~TSteriaPAYBankTerminal()
{
    BankterminalTransaction.reset();
    if (SteriaPAYAPI && SteriaPAYAPI->isOpen() == 1)
        SteriaPAYAPI->spClose();
}

// Takes the first line of the section whatever its key is called, so the port has to stand first.
// "Port=COM3" gives "COM3", and a line without an equals sign is used whole. The value is cut to
// 99 characters before it is trimmed.
QString TSteriaPAYBankTerminal::ComPort() const
{
    if (Configuration.isEmpty())
        return QString();
    const QString linje = Configuration.first();
    const qsizetype lik = linje.indexOf(QLatin1Char('='));
    return (lik < 0 ? linje : linje.mid(lik + 1)).left(99).trimmed();
}

int TSteriaPAYBankTerminal::Open()
{
    // The control expects a version of six characters (error 108), hence the cut of the display
    // name.
    const QString versjon = QGuiApplication::applicationDisplayName().left(6);
    return SteriaPAYAPI->spOpen(versjon, ComPort(), 0, 0);
}

// An unknown code gives an empty string, which kjor relies on to choose its own message with the
// number in it.
QString TSteriaPAYBankTerminal::GetErrorMessage(int code)
{
    switch (code) {
    case 100:
        return QStringLiteral("Com port not found");
    case 101:
        return QStringLiteral("Error during open of com port");
    case 102:
        return QStringLiteral("Error during setup of com port");
    case 103:
        return QStringLiteral("Error during setting up config parameters");
    case 104:
        return QStringLiteral("Error during setting config parameters");
    case 105:
        return QStringLiteral(
            "Error during setting event mask to be monitored by communication device");
    case 106:
        return QStringLiteral("Startup of communication thread failed");
    case 107:
        return QStringLiteral("Com port not initialised");
    case 108:
        return QStringLiteral("Illegal application version (must be 6 characters)");
    case 109:
        return QStringLiteral("Com port initialised before");
    case 110:
        return QStringLiteral("Close called when in bank mode");
    case 111:
        return QStringLiteral("Illegal transaction type");
    case 112:
        return QStringLiteral("Illegal mode value");
    case 113:
        return QStringLiteral("Illegal amount");
    case 114:
        return QStringLiteral("Trying to start new transaction in bank mode");
    case 115:
        return QStringLiteral("Illegal administration code");
    case 116:
        return QStringLiteral("Cancel called before for this transaction");
    case 117:
        return QStringLiteral("No response received on previous request");
    case 118:
        return QStringLiteral("Illegal com port");
    case 119:
        return QStringLiteral("Protocol is not running");
    case 120:
        return QStringLiteral("Error during sending of data");
    case 121:
        return QStringLiteral("Error during receiving of data");
    case 122:
        return QStringLiteral("Error during reading of data");
    case 123:
        return QStringLiteral("Communication with payment terminal is lost");
    case 124:
        return QStringLiteral("Timeout waiting for ACK from payment terminal");
    case 125:
        return QStringLiteral("NACK received from terminal, maximum number of retries reached");
    case 126:
        return QStringLiteral("General error");
    case 127:
        return QStringLiteral("Communication error (f.ex. parity error, framing error etc.)");
    case 128:
        return QStringLiteral("Cancel called when not in bank mode");
    case 147:
        return QStringLiteral("Illegal IP address (wrong format) provided");
    case 150:
        return QStringLiteral(
            "The characters in the additional transaction data are not in the legal range");
    default:
        return QString();
    }
}

// Takes the answer of a start call that has already been made; 0 means accepted. Otherwise it
// throws: 118 gives "Illegal com port", while 130 has no text and gives the general message with
// "feilkode 130". The caller must have set bTransactionOK to false before the start.
bool TSteriaPAYBankTerminal::kjor(int startSvar)
{
    // A refused start brings no return event: the status window would wait for ever.
    if (startSvar != 0) {
        const QString tekst = GetErrorMessage(startSvar);
        throw Error(tekst.isEmpty()
                        ? QStringLiteral("Bankterminalen avviste transaksjonen (feilkode %1)")
                              .arg(startSvar)
                        : tekst);
    }
    // Waits here until the window closes, normally through SteriaReturn. If it closes without a
    // return event, bTransactionOK is still false and the transaction counts as refused.
    visModalt(*BankterminalTransaction);
    return bTransactionOK;
}

// PurchaseAmount is the goods part of a purchase with cash back, and the payment adapter sends 0
// for the other kinds. False means refused after a valid start; a start that is turned down raises
// an error instead.
bool TSteriaPAYBankTerminal::SendSteriaPAY(int transIndex, int Amount, int PurchaseAmount,
                                           int AmountVat, int Mode, const QString &OperId,
                                           const QString &BaxNumber)
{
    bTransactionOK = false;
    UseBackupSolution = false;
    // The control takes its arguments in another order than this method, with Mode before the
    // operator and AmountVat after. Both are integers, so swapping them would compile unnoticed.
    return kjor(SteriaPAYAPI->startTransaction(transIndex, Amount, PurchaseAmount, Mode, OperId,
                                               AmountVat, BaxNumber));
}

// Shares the whole path of an ordinary transaction, so a change in SendSteriaPAY affects bonus
// registration too.
bool TSteriaPAYBankTerminal::SendSteriaPAYBonus(int transIndex, int Amount, int PurchaseAmount,
                                                int AmountVat, int Mode, const QString &OperId,
                                                const QString &BaxNumber)
{
    return SendSteriaPAY(transIndex, Amount, PurchaseAmount, AmountVat, Mode, OperId, BaxNumber);
}

// Answers 0 for success and -1 for failure, not a truth value; a start that is turned down raises
// an error from kjor.
int TSteriaPAYBankTerminal::SendAdmin(int AdminCode)
{
    bTransactionOK = false;
    return kjor(SteriaPAYAPI->startAdmin(AdminCode)) ? 0 : -1;
}

void TSteriaPAYBankTerminal::SteriaStatus()
{
    QCoreApplication::processEvents();
    BankterminalTransaction->ui->lblInfo->setText(SteriaPAYAPI->display());
    // The control delivers one display text, so the second label is emptied to keep old text from
    // standing below it.
    BankterminalTransaction->ui->lblInfo2->clear();
}

// Runs while kjor waits on the window, so the results must be stored before the window is closed
// at the end.
void TSteriaPAYBankTerminal::SteriaReturn()
{
    // Appended, because the Z report makes two administrative calls and needs the text of both.
    strPrintText += SteriaPAYAPI->printNormal() + SteriaPAYAPI->printSignature();
    IssuerID = SteriaPAYAPI->issuer();
    // 32 is the one result that counts as approved.
    bTransactionOK = SteriaPAYAPI->result() == 32;
    const QStringList deler = SteriaPAYAPI->localModeData().split(QLatin1Char(';'));
    // The data is split at semicolons: "A;B;C" gives account A, time stamp B and signature flag C.
    // value() returns an empty string for a part that is absent, so short or empty data does no
    // harm here.
    AccountNumber = deler.value(0);
    TimeStamp = deler.value(1);
    SignatureFlag = deler.value(2);
    if (SteriaPAYAPI->accumulator() == 34)
        showMessage(QStringLiteral("Husk signatur fra kunde. Legg kvitteringsdel i kassen."));
    if (BankterminalTransaction->isVisible()) {
        Pause::wait(1000);
        // The result is in bTransactionOK; the window closes with OK either way.
        BankterminalTransaction->done(QDialog::Accepted);
    }
}

// Supplies the SteriaPAY steps to the shared report routine. A start that is turned down in either
// call raises an error out of avstem, so the second is not attempted after such an error in the
// first.
void TSteriaPAYBankTerminal::PayPointZOppgjor(const QString &dokPath)
{
    TZOppgjorFamilie steria;
    steria.pauseMs = 2000;
    steria.tomKvittering = [this] { strPrintText.clear(); };
    steria.avstem = [this] {
        // The result of this first call is not used; the second alone decides the outcome, while
        // the receipt text of both is kept.
        SendAdmin(12599);
        Pause::wait(2000);
        QCoreApplication::processEvents();
        const int r = SendAdmin(12592);
        Pause::wait(2000);
        QCoreApplication::processEvents();
        // Turns SendAdmin's 0 or -1 into the truth value that the report routine expects.
        return r == 0;
    };
    steria.kvittering = [this] { return strPrintText; };
    BankterminalZOppgjor(&steria, dokPath);
}
