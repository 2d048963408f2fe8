#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class ISteriaPayApi;
class TfrmBankterminalTransaction;
class QWidget;

// The SteriaPAY card terminal over the supplier's control. Made on the first card payment
// and kept; the control's events arrive while the status window waits modally.
class TSteriaPAYBankTerminal : public QObject
{
    Q_OBJECT
public:
    // Reads section `SectionKey` of `AConfigurationFileName` (none when the name is
    // empty; a named file that is missing raises), makes the status window and the
    // control. Raises platform::Error when the control is not on this machine.
    TSteriaPAYBankTerminal(QWidget *owner, const QString &AConfigurationFileName,
                           const QString &SectionKey);
    ~TSteriaPAYBankTerminal() override;

    // Opens the connection on the configured COM port; the control's answer.
    int Open();
    // The COM port: the text after the first "=" of the section's first line.
    QString ComPort() const;
    // One transaction (øre). True when approved; a refused start raises.
    bool SendSteriaPAY(int transIndex, int Amount, int PurchaseAmount, int AmountVat, int Mode,
                       const QString &OperId, const QString &BaxNumber);
    // The bonus-card reading, as a transaction.
    bool SendSteriaPAYBonus(int transIndex, int Amount, int PurchaseAmount, int AmountVat, int Mode,
                            const QString &OperId, const QString &BaxNumber);
    // 0 when approved, -1 when not; a refused start raises.
    int SendAdmin(int AdminCode);
    static QString GetErrorMessage(int code);
    // The day's reconciliation: administrations 12599 and 12592.
    void PayPointZOppgjor(const QString &dokPath);

    QString strPrintText;
    bool bTransactionOK = false;
    bool UseBackupSolution = false;
    int IssuerID = 0;
    QString AccountNumber;
    QString SignatureFlag;
    QString TimeStamp;
    QStringList Configuration;
    std::unique_ptr<TfrmBankterminalTransaction> BankterminalTransaction;
    std::unique_ptr<ISteriaPayApi> SteriaPAYAPI;

private:
    void SteriaStatus();
    void SteriaReturn();
    bool kjor(int startSvar);
};
