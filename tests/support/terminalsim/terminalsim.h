#pragma once

// Stand-ins for the card terminal components (SteriaPAY, BAXI ActiveX, BAXI .NET). Each
// records every call with its amounts in øre and answers a started transaction as its
// script says: the script runs on a thread of its own and fires the component's events
// through queued calls, so that they reach the user-interface thread while the driver
// pauses or while its status window waits, as the real component's events do.

#include "payments/terminal/TerminalKomponenter.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace testsupport {

// Steps run one after another, each `delayMs` after the one before, in the receiver's
// thread.
class SimSkript
{
public:
    struct Steg
    {
        int delayMs;
        std::function<void()> act;
    };
    ~SimSkript();
    void kjor(QObject *mottaker, std::vector<Steg> steg);
    void vent(); // until every script has fired

private:
    std::vector<std::unique_ptr<QThread>> m_traader;
};

class SteriaPaySim : public ISteriaPayApi
{
public:
    // The answer to a started transaction or administration.
    struct Svar
    {
        QStringList display;
        int result = 32;
        int accumulator = 0;
        int issuer = 0;
        QString localModeData;
        QString printNormal, printSignature;
        int delayMs = 20;
    };
    Svar svar;
    int startAnswer = 0;        // startTransaction's answer
    int adminAnswer = 0;        // startAdmin's answer
    QMap<int, int> adminResult; // result per administration code (default 32)
    int open = 1;
    QStringList calls;
    QStringList *etterlatt = nullptr; // gets the calls when the simulator goes

    ~SteriaPaySim() override;
    int spOpen(const QString &version, const QString &comPort, int baudrate, int loglevel) override;
    void spClose() override;
    int startTransaction(int transactionType, int amountTotal, int amountPurchase, int mode,
                         const QString &operId, int amountVat, const QString &baxNumber) override;
    int startAdmin(int adminCode) override;
    int isOpen() const override { return m_open; }
    QString display() const override { return m_display; }
    QString printNormal() const override { return m_cur.printNormal; }
    QString printSignature() const override { return m_cur.printSignature; }
    int result() const override { return m_cur.result; }
    int accumulator() const override { return m_cur.accumulator; }
    int issuer() const override { return m_cur.issuer; }
    QString localModeData() const override { return m_cur.localModeData; }

    SimSkript skript;

private:
    void svarMed(const Svar &s);
    int m_open = 0;
    QString m_display;
    Svar m_cur;
};

// The answer of a BAXI terminal to an accepted request.
struct BaxiSvar
{
    QStringList display;
    QStringList print;
    int error = 0;         // an error event first
    bool localMode = true; // then the local-mode event
    int result = 0;
    int issuer = 0;
    QString card, timestamp, auth;
    int verification = 0;
    int backup = 0;
    int delayMs = 20;
};

class BaxiSim : public IBaxiCtrl
{
public:
    BaxiSvar svar;
    int openAnswer = 1;
    int answer = 1; // of the requests
    QStringList calls;
    QStringList *etterlatt = nullptr;
    QString vendorInfo;

    ~BaxiSim() override;
    int Open() override;
    void Close() override;
    int Purchase(int amount) override;
    int Return(int amount) override;
    int Reversal(int amount) override;
    int Withdraw(int amount) override;
    int Deposit(int amount) override;
    int Cashback(int total, int purchase) override;
    int Administration(int code) override;
    int Balance() override;
    int Active() const override { return m_active; }
    void setVendorInfo(const QString &v) override { vendorInfo = v; }
    void setLoyaltyInfo(const QString &v) override;
    void setManualCardData(const QString &cardNumber, const QString &expiryDate,
                           const QString &cvc) override;
    QString DisplayText() const override { return m_display; }
    QString PrintText() const override { return m_print; }
    QString CardData() const override { return m_cur.card; }
    QString Timestamp() const override { return m_cur.timestamp; }
    int VerificationMethod() const override { return m_cur.verification; }
    int BackupSolution() const override { return m_cur.backup; }
    int LastError() const override { return m_cur.error; }

    SimSkript skript;

private:
    int request(const QString &call);
    int m_active = 0;
    QString m_display, m_print;
    BaxiSvar m_cur;
};

class BaxiDotNetSim : public IBaxiDotNet
{
public:
    BaxiSvar svar;
    int openAnswer = 1;
    int answer = 1;
    QStringList calls;
    QStringList *etterlatt = nullptr;

    ~BaxiDotNetSim() override;
    int Open() override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    int TransferAmount(const TTransferAmountArgs &args) override;
    int Administration(const TAdministrationArgs &args) override;

    SimSkript skript;

private:
    int request(const QString &call);
    bool m_open = false;
};

// Puts the simulators behind the drivers while it lives. The pointers name the simulator
// the next driver gets (script it before the driver is made) and then the one it has; a
// driver made again gets a fresh one.
class TerminalSimulatorer
{
public:
    TerminalSimulatorer();
    ~TerminalSimulatorer();
    SteriaPaySim *steria = nullptr;
    BaxiSim *baxi = nullptr;
    BaxiDotNetSim *dotNet = nullptr;
    // The calls of a simulator whose driver has gone.
    QStringList steriaKall, baxiKall, dotNetKall;

private:
    std::unique_ptr<SteriaPaySim> m_steria;
    std::unique_ptr<BaxiSim> m_baxi;
    std::unique_ptr<BaxiDotNetSim> m_dotNet;
    TTerminalKomponenter m_for;
};

} // namespace testsupport
