/*
 * Loads one of two card terminal driver libraries at run time and forwards calls to the functions
 * found in it. The path is chosen first, then the constructor loads that file and looks up every
 * function it needs, so an object that exists can be called without null checks. The choice
 * between IP and serial is fixed at construction and decides which opening and closing functions
 * are used. Destruction unloads the library without closing the terminal, so Close has to be
 * called before that.
 */
#include "FlexBibliotek.h"

#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

using platform::Error;

QString TFlexBibliotek::Filnavn(bool overIp)
{
#if defined(Q_OS_WIN)
    const char *suffix = ".dll";
#elif defined(Q_OS_MACOS)
    const char *suffix = ".dylib";
#else
    const char *suffix = ".so";
#endif
    // The base name is the same on each platform and only the suffix varies: over IP on macOS the
    // result is "FlexIP_win32dll.dylib".
    return (overIp ? QStringLiteral("FlexIP_win32dll") : QStringLiteral("Flexdriver_win32dll")) +
           QLatin1String(suffix);
}

namespace {
// A static inside a function is created at first use, so the path can be set or read during
// program start without depending on initialisation order.
QString &simulator()
{
    static QString path;
    return path;
}
} // namespace

// Affects later calls to Bibliotekssti, not a library that is already loaded. An empty path
// restores the ordinary choice.
void TFlexBibliotek::BrukSimulator(const QString &fullPath)
{
    simulator() = fullPath;
}

QString TFlexBibliotek::Bibliotekssti(bool overIp, const QString &mappe)
{
    const QString &sim = simulator();
    // A relative simulator path is ignored, and the file in the folder is used instead.
    if (!sim.isEmpty() && QFileInfo(sim).isAbsolute())
        return sim;
    return QDir(mappe).absoluteFilePath(Filnavn(overIp));
}

TFlexBibliotek::TFlexBibliotek(bool overIp, const QString &fullPath) : m_ip(overIp)
{
    const QFileInfo fil(fullPath);
    // Only the named file: never a search of the library path.
    if (!fil.isAbsolute() || !fil.isFile())
        throw Error(QStringLiteral("Finner ikke driveren til bankterminalen: %1")
                        .arg(QDir::toNativeSeparators(fullPath)));
    m_lib.setFileName(fil.absoluteFilePath());
    if (!m_lib.load())
        throw Error(QStringLiteral("Klarte ikke å laste driveren til bankterminalen: %1")
                        .arg(QDir::toNativeSeparators(fullPath)));
    // QLibrary may try variations of a file name when loading, so the file it really loaded is
    // compared with the one asked for. Canonical paths make a symbolic link and its target count
    // as equal.
    if (QFileInfo(m_lib.fileName()).canonicalFilePath() != fil.canonicalFilePath()) {
        m_lib.unload();
        throw Error(QStringLiteral("Klarte ikke å laste driveren til bankterminalen: %1")
                        .arg(QDir::toNativeSeparators(fullPath)));
    }
    auto resolve = [this, &fullPath](const char *name) {
        QFunctionPointer f = m_lib.resolve(name);
        if (!f) {
            // The destructor does not run when a constructor throws, and QLibrary does not unload
            // by itself, so it must be done here.
            m_lib.unload();
            throw Error(QStringLiteral("Driveren til bankterminalen mangler funksjonen %1: %2")
                            .arg(QLatin1String(name), QDir::toNativeSeparators(fullPath)));
        }
        return f;
    };
    // Only the chosen pair is looked up, because each library lacks the other's names. The unused
    // open pointer stays null, and Open tests the same flag.
    if (m_ip) {
        m_openIp = reinterpret_cast<FlxOpenIpFn>(resolve("flxOpen"));
        m_close = reinterpret_cast<FlxCloseFn>(resolve("flxClose"));
    } else {
        m_openSerial = reinterpret_cast<FlxOpenSerialFn>(resolve("flxOpenRS232"));
        m_close = reinterpret_cast<FlxCloseFn>(resolve("flxCloseRS232"));
    }
    m_initCallback = reinterpret_cast<FlxInitCallbackFn>(resolve("flxInitCallback"));
    m_cardTransaction = reinterpret_cast<FlxNorCardTransactionFn>(resolve("flxNorCardTransaction"));
    m_lastReceipt = reinterpret_cast<FlxLastReceiptFn>(resolve("flxLastReceipt"));
    m_admin = reinterpret_cast<FlxNorAdminFn>(resolve("flxNorAdmin"));
    m_endOfDay = reinterpret_cast<FlxEndOfDayFn>(resolve("flxEndOfDay"));
    m_totalReport = reinterpret_cast<FlxTotalReportFn>(resolve("flxTotalReport"));
}

TFlexBibliotek::~TFlexBibliotek()
{
    // After this the function pointers are dead, so no call into the library may still be running.
    m_lib.unload();
}

int TFlexBibliotek::Open(const QString &address, int port)
{
    // The serial library takes no address or port, so both arguments are ignored there.
    if (m_ip)
        return m_openIp(address.utf16() ? reinterpret_cast<const char16_t *>(address.utf16()) : u"",
                        port);
    return m_openSerial();
}

void TFlexBibliotek::Close()
{
    m_close();
}

// The untyped pointer removes compiler checking: the function must have the exact signature and
// calling convention that FlexAbi.h gives for its number.
void TFlexBibliotek::flxInitCallback(int number, void *function)
{
    m_initCallback(number, function);
}

// Fills in the reserved parameters and the two texts, which the interface does not expose to
// callers.
int TFlexBibliotek::flxNorCardTransaction(int transactionType, int amount, int currency,
                                          int purchaseAmount)
{
    return m_cardTransaction(transactionType, amount, currency, 0, 0, purchaseAmount, u"", u"", 0,
                             0);
}

void TFlexBibliotek::flxLastReceipt()
{
    m_lastReceipt();
}

int TFlexBibliotek::flxNorAdmin(int function)
{
    return m_admin(function, nullptr, nullptr);
}

int TFlexBibliotek::flxEndOfDay()
{
    return m_endOfDay();
}

int TFlexBibliotek::flxTotalReport()
{
    return m_totalReport();
}
