#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The card terminal components the terminal suppliers register on a workstation, as the
// drivers use them: interfaces of our own, so that the drivers do not care whether the
// supplier's component or a simulator answers. The components fire their events in the
// user-interface thread.

// The SteriaPAY control.
class ISteriaPayApi : public QObject
{
    Q_OBJECT
public:
    ~ISteriaPayApi() override = default;
    virtual int spOpen(const QString &version, const QString &comPort, int baudrate,
                       int loglevel) = 0;
    virtual void spClose() = 0;
    // 0 when the transaction started, else an error code.
    virtual int startTransaction(int transactionType, int amountTotal, int amountPurchase, int mode,
                                 const QString &operId, int amountVat,
                                 const QString &baxNumber) = 0;
    virtual int startAdmin(int adminCode) = 0;
    virtual int isOpen() const = 0;
    virtual QString display() const = 0;
    virtual QString printNormal() const = 0;
    virtual QString printSignature() const = 0;
    virtual int result() const = 0;
    virtual int accumulator() const = 0;
    virtual int issuer() const = 0;
    virtual QString localModeData() const = 0;

Q_SIGNALS:
    void OnSteriaStatus();
    void OnSteriaReturn();
};

// The BAXI ActiveX control. The requests answer 1 when accepted.
class IBaxiCtrl : public QObject
{
    Q_OBJECT
public:
    ~IBaxiCtrl() override = default;
    virtual int Open() = 0;
    virtual void Close() = 0;
    virtual int Purchase(int amount) = 0;
    virtual int Return(int amount) = 0;
    virtual int Reversal(int amount) = 0;
    virtual int Withdraw(int amount) = 0;
    virtual int Deposit(int amount) = 0;
    virtual int Cashback(int total, int purchase) = 0;
    virtual int Administration(int code) = 0;
    virtual int Balance() = 0;
    virtual int Active() const = 0;
    virtual void setVendorInfo(const QString &v) = 0;
    virtual void setLoyaltyInfo(const QString &v) = 0;
    // The card data typed by the clerk; the component keeps them for one transaction.
    virtual void setManualCardData(const QString &cardNumber, const QString &expiryDate,
                                   const QString &cvc) = 0;
    virtual QString DisplayText() const = 0;
    virtual QString PrintText() const = 0;
    virtual QString CardData() const = 0;
    virtual QString Timestamp() const = 0;
    virtual int VerificationMethod() const = 0;
    virtual int BackupSolution() const = 0;
    virtual int LastError() const = 0;

Q_SIGNALS:
    void OnLocalMode(int result, int issuerId);
    void OnDisplayText();
    void OnPrinterText();
    void OnError();
    void OnStatus();
    void OnSendDataReceived();
};

// What the .NET component's local-mode event carries.
struct TBaxiLocalMode
{
    int Result = 0;
    int IssuerId = 0;
    QString TruncatedPan;
    QString Timestamp;
    QString AuthCode;
    int VerificationMethod = 0;
};

// The request of a payment to the .NET component: operator id "0000" and up to three
// amounts with their transaction types.
struct TTransferAmountArgs
{
    QString OperID = QStringLiteral("0000");
    int Type1 = 0;
    int Amount1 = 0;
    int Type2 = 0;
    int Amount2 = 0;
    int Type3 = 0;
    int Amount3 = 0;
    int Hostdata = 0, Optional1 = 0, Optional2 = 0, Optional3 = 0;
    QString PAN, ExpiryDate, CVC;
};

struct TAdministrationArgs
{
    QString OperID = QStringLiteral("0000");
    int AdmCode = 0;
};

// The BAXI .NET component.
class IBaxiDotNet : public QObject
{
    Q_OBJECT
public:
    ~IBaxiDotNet() override = default;
    virtual int Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual int TransferAmount(const TTransferAmountArgs &args) = 0;
    virtual int Administration(const TAdministrationArgs &args) = 0;

Q_SIGNALS:
    void OnLocalMode(const TBaxiLocalMode &args);
    void OnDisplayText(const QString &text);
    void OnPrintText(const QString &text);
    void OnError(int code);
};

// Where the drivers get their components. A workstation without the supplier's component
// has none, and making the driver then fails with a message to the clerk.
struct TTerminalKomponenter
{
    std::function<std::unique_ptr<ISteriaPayApi>()> steriaPay;
    std::function<std::unique_ptr<IBaxiCtrl>()> baxi;
    std::function<std::unique_ptr<IBaxiDotNet>()> baxiDotNet;
};
TTerminalKomponenter &terminalKomponenter();

std::unique_ptr<ISteriaPayApi> lagSteriaPayApi();
std::unique_ptr<IBaxiCtrl> lagBaxiCtrl();
std::unique_ptr<IBaxiDotNet> lagBaxiDotNet();

// Runs a component event's handler: nothing may pass back into the event loop, so an
// error is told to the clerk there.
void vedHendelse(const std::function<void()> &handler);

class TfrmBankterminalTransaction;
// Shows the status window modally until a component event closes it; its modal result.
// An event that closes it while it is being shown ends the wait at once.
int visModalt(TfrmBankterminalTransaction &w);
