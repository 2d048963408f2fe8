/*
 * Answers which printers are installed, which is the default and which trays can be offered, using
 * Qt's printer classes. A printer list set for tests lives in two variables shared by the file;
 * while it is non-empty, names(), defaultName() and supportsCopies() answer from it without asking
 * the system. The name lookup works purely on the list passed in, and the tray lists are fixed
 * tables.
 */
#include "Printers.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace Printers {

namespace {
QStringList g_testPrinters;
QString g_testDefault;
} // namespace

void setInstalledForTesting(const QStringList &printers, const QString &defaultPrinter)
{
    g_testPrinters = printers;
    g_testDefault = defaultPrinter;
}

QStringList names()
{
    if (!g_testPrinters.isEmpty())
        return g_testPrinters;
    return QPrinterInfo::availablePrinterNames();
}

QString defaultName()
{
    // With a test list but no test default, the first test printer counts as the default.
    if (!g_testPrinters.isEmpty())
        return g_testDefault.isEmpty() ? g_testPrinters.first() : g_testDefault;
    return QPrinterInfo::defaultPrinterName();
}

int FinnSkriverUtFraNavn(const QStringList &printers, const QString &name)
{
    if (name.isEmpty())
        return -1;
    // A full match, ignoring case, wins over a match on the stem wherever it stands in the list.
    for (int i = 0; i < printers.size(); ++i)
        if (printers[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    const int paren = int(name.indexOf(QLatin1Char('(')));
    if (paren < 0)
        return -1;
    const QString stem = name.left(paren).trimmed();
    // A name that begins with the parenthesis has no stem to compare, so it counts as absent.
    if (stem.isEmpty())
        return -1;
    // Both sides are cut at their first parenthesis: a stored "HP LaserJet (kontor)" becomes "HP
    // LaserJet" and finds "HP LaserJet (lager)" as well as plain "HP LaserJet". The first hit is
    // returned.
    for (int i = 0; i < printers.size(); ++i) {
        const int p = int(printers[i].indexOf(QLatin1Char('(')));
        const QString other = (p < 0 ? printers[i] : printers[i].left(p)).trimmed();
        if (other.compare(stem, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList defaultBinNames()
{
    return {"First",       "Upper",         "Lower",    "Middle",  "Manual",
            "Envelope",    "EnvManual",     "Auto",     "Tractor", "SmallFormat",
            "LargeFormat", "LargeCapacity", "Cassette", "Last"};
}

QStringList binNames(const QString &printer, QList<int> *binNumbers)
{
    QStringList out;
    QList<int> codes;
    // Qt gives no printer's own tray list; the driver's bin numbers of the standard
    // names are what QPrinter::setPaperSource takes.
    Q_UNUSED(printer);
    if (out.isEmpty()) {
        // The standard trays in the shop's language, as a Norwegian printer driver names
        // them; the index is the tray, as with the designed list.
        out = {QStringLiteral("Første"),        QStringLiteral("Øvre"),
               QStringLiteral("Nedre"),         QStringLiteral("Midtre"),
               QStringLiteral("Manuell"),       QStringLiteral("Konvolutt"),
               QStringLiteral("Konv. manuell"), QStringLiteral("Automatisk"),
               QStringLiteral("Traktor"),       QStringLiteral("Lite format"),
               QStringLiteral("Stort format"),  QStringLiteral("Stor kapasitet"),
               QStringLiteral("Kassett"),       QStringLiteral("Siste")};
        for (int i = 0; i < out.size(); ++i)
            codes << i;
    }
    // The numbers are optional for the caller. They run parallel to the names, so one index serves
    // both lists.
    if (binNumbers)
        *binNumbers = codes;
    return out;
}

bool supportsCopies(const QString &printer)
{
    if (!g_testPrinters.isEmpty())
        return false;
    QPrinter p;
    p.setPrinterName(printer);
    return p.supportsMultipleCopies();
}

} // namespace Printers
