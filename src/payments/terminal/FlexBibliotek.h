#pragma once

#include "FlexAbi.h"

#include <QLibrary>
#include <QString>
#include <memory>

// The Point terminal's driver library as the driver calls it: the eight entry points
// and the registration of callbacks 0 to 3. An interface of our own, so that the driver
// does not care whether the terminal supplier's library or the simulator answers.
class IFlexBibliotek
{
public:
    virtual ~IFlexBibliotek() = default;
    virtual int Open(const QString &address, int port) = 0; // flxOpen / flxOpenRS232
    virtual void Close() = 0;                               // flxClose / flxCloseRS232
    virtual void flxInitCallback(int number, void *function) = 0;
    virtual int flxNorCardTransaction(int transactionType, int amount, int currency,
                                      int purchaseAmount) = 0;
    virtual void flxLastReceipt() = 0;
    virtual int flxNorAdmin(int function) = 0;
    virtual int flxEndOfDay() = 0;
    virtual int flxTotalReport() = 0;
};

// One of the two Flex libraries, loaded at run time. The library is taken only from the
// installation folder, by its full path: a bare name would let whatever library of that
// name the system's search path finds first answer for the card terminal.
class TFlexBibliotek : public IFlexBibliotek
{
public:
    // "FlexIP_win32dll" over IP, else "Flexdriver_win32dll", with this platform's suffix.
    static QString Filnavn(bool overIp);
    // The library to load: the file in `mappe`, or the one a test program set with
    // BrukSimulator (by its full path). Nothing in the environment changes it.
    static QString Bibliotekssti(bool overIp, const QString &mappe);
    static void BrukSimulator(const QString &fullPath);

    // Loads the library and looks up every entry point; raises platform::Error when the
    // file is missing, cannot be loaded or lacks an entry point.
    TFlexBibliotek(bool overIp, const QString &fullPath);
    ~TFlexBibliotek() override; // unloads

    QString fileName() const { return m_lib.fileName(); }

    int Open(const QString &address, int port) override;
    void Close() override;
    void flxInitCallback(int number, void *function) override;
    int flxNorCardTransaction(int transactionType, int amount, int currency,
                              int purchaseAmount) override;
    void flxLastReceipt() override;
    int flxNorAdmin(int function) override;
    int flxEndOfDay() override;
    int flxTotalReport() override;

private:
    bool m_ip;
    QLibrary m_lib;
    FlxOpenIpFn m_openIp = nullptr;
    FlxOpenSerialFn m_openSerial = nullptr;
    FlxCloseFn m_close = nullptr;
    FlxInitCallbackFn m_initCallback = nullptr;
    FlxNorCardTransactionFn m_cardTransaction = nullptr;
    FlxLastReceiptFn m_lastReceipt = nullptr;
    FlxNorAdminFn m_admin = nullptr;
    FlxEndOfDayFn m_endOfDay = nullptr;
    FlxTotalReportFn m_totalReport = nullptr;
};
