#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class IBaxiCtrl;
class IBaxiDotNet;
struct TBaxiLocalMode;
class TfrmBankterminalTransaction;
class QWidget;

// What the two BAXI drivers share: the results of the last transaction, the display
// history, the status window and the handling of the terminal's answer.
class TBaxiFelles : public QObject
{
    Q_OBJECT
public:
    ~TBaxiFelles() override;

    QStringList Configuration;
    QStringList DisplayTextList;
    QString RecentDisplayText;
    QString strPrintText;
    std::unique_ptr<TfrmBankterminalTransaction> BankterminalTransaction;
    // Typed by the clerk for one transaction; empty again once the component has them.
    QString ManualCardData, ExpiryDate, CVC;
    bool IsInitiated = false;
    bool UseManualCardData = false;
    bool bShowTransactionDlg = false;
    bool bAdministration = false, bBalance = false, bLoyalityCard = false;
    int IssuerID = 0;
    QString AccountNumber;
    QString TimeStamp;
    bool bTransactionOK = false;
    bool UseBackupSolution = false;

protected:
    // `config`: "Baxi.ini" (read when it exists); the display history goes to
    // `privPath` when the driver goes.
    TBaxiFelles(const QString &config, const QString &section, const QString &privPath,
                bool dotNet);
    // Step 1 and 2 of a send: the card data asked for, the results cleared.
    void Forbered();
    void TomKortdata();
    // Waits for the terminal's answer (a short pause, then the status window) and raises
    // what the answer handler has kept for the caller.
    bool Vent();
    // The local-mode answer; `signatur`, `reserve`: the component's verification method 1
    // and backup solution 1.
    void LokalModus(int result, bool signatur, bool reserve);
    void Vis(const QString &text);
    void Lukk(bool ok);
    void VisTekst(const QString &text);
    bool m_dotNet;
    QString m_feil; // raised by the send once the status window is closed

private:
    QString m_privPath;
};

// The BAXI terminal over the supplier's ActiveX control.
class TBaxiBankTerminal : public TBaxiFelles
{
    Q_OBJECT
public:
    TBaxiBankTerminal(QWidget *owner, const QString &AConfigurationFileName,
                      const QString &SectionKey, const QString &privPath);
    ~TBaxiBankTerminal() override;
    int OpenTerminal();
    // 1 purchase, 2 with cash back, 3 return, 4 reversal, 5 withdrawal, 6 reconciliation,
    // 7, 8 loyalty card, 9 balance, 10 deposit, 11 administrations. Amounts in øre.
    bool SendBaxi(int transIndex, int Amount, int Cash, const QString &loyalityInfo);
    void BaxiZOppgjor(const QString &dokPath);
    static QString GetErrorMessage(int code);
    bool Aktiv() const;

    std::unique_ptr<IBaxiCtrl> BaxiCtrl;

private:
    void LocalMode(int result, int issuerId);
};

// The BAXI terminal over the supplier's .NET component.
class TBaxiDotNetBankTerminal : public TBaxiFelles
{
    Q_OBJECT
public:
    TBaxiDotNetBankTerminal(QWidget *owner, const QString &AConfigurationFileName,
                            const QString &SectionKey, const QString &privPath);
    ~TBaxiDotNetBankTerminal() override;
    int OpenTerminal();
    bool SendBaxiDotNet(int transIndex, int Amount, int Cash, const QString &loyalityInfo);
    void BaxiDotNetZOppgjor(const QString &dokPath);
    static QString GetErrorMessage(int code);

    std::unique_ptr<IBaxiDotNet> BaxiCtrl;
    QString TranId;
    QString Auth;

private:
    void LocalMode(const TBaxiLocalMode &args);
};
