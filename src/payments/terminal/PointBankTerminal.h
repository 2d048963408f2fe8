#pragma once

#include "platform/inifile.h"

#include <QString>
#include <memory>

class IFlexBibliotek;
class TfrmBankterminalTransaction;
class QWidget;

// How the Point terminal is reached: over IP (IN_FLEXIP with IN_FLEXIP_IP and
// IN_FLEXIP_PORT) or the serial line, the driver library by its full path, and the
// document folder of the Z report's text file.
struct TPointTilkobling
{
    bool flexIP = false;
    QString ip;
    int port = 0;
    QString bibliotek;
    QString dokPath;
};

// The Point card terminal over the Flex driver libraries. One object serves one payment
// or one Z report: it loads the library, registers the callbacks, opens the connection,
// runs its transaction and closes everything again when it goes.
class TPointBankTerminal
{
public:
    // Opens the INI file `AConfigurationFileName` (its section `SectionKey` is the
    // dialog's), creates the status window, loads the library and registers callbacks 0
    // to 3. Raises platform::Error when the library cannot be loaded.
    TPointBankTerminal(QWidget *owner, const QString &AConfigurationFileName,
                       const QString &SectionKey, const TPointTilkobling &tilkobling);
    ~TPointBankTerminal();
    TPointBankTerminal(const TPointBankTerminal &) = delete;
    TPointBankTerminal &operator=(const TPointBankTerminal &) = delete;

    // The open entry point's status (after the terminal's 3 seconds).
    int Open();
    // One transaction (øre): 0 purchase, 1 return, 2 reversal, 3 purchase with cash back,
    // 5, 98 total report, 99 end of day. True when approved; a refusal is told first.
    bool SendPoint(int transIndex, int Amount, int Cash);
    static QString GetErrorMessage(int code);
    // The day's reconciliation: total report, 3 seconds, end of day.
    void PointZOppgjor();

    // The open status that the payment dialog counts as an error.
    bool OpenFeilet(int status) const;
    int AuthorizeThreshold() const;
    QString AuthorizePhoneNumber() const;

    QString strPrintText;
    int IssuerID = 0;
    QString AccountNumber;
    QString TimeStamp;
    bool UseBackupSolution = false;
    // The message text of the last transaction.
    QString Melding;
    std::unique_ptr<TfrmBankterminalTransaction> BankterminalTransaction;
    platform::IniFile Configuration;

    // The driver the library's callbacks act on.
    static TPointBankTerminal *Current();

private:
    QString m_section;
    TPointTilkobling m_tilkobling;
    std::unique_ptr<IFlexBibliotek> m_lib;
    void Gjenaapne();
    static QString Meldingstekst(int transIndex, int resultat);
};
