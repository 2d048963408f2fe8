#pragma once

#include <QStringList>
#include <functional>

// The installed printers (CUPS) and their paper trays, as the print dialogs list them.
namespace Printers {

QStringList names();
QString defaultName();
// Tests give a fixed list of printers; empty: the system's.
void setInstalledForTesting(const QStringList &printers, const QString &defaultPrinter = {});

// The index of a stored printer name in the list, -1 when absent. A name with an
// opening parenthesis ("HP LaserJet (kontor)") is also found by its part before
// the blank and the parenthesis, since the part in brackets differs per machine.
int FinnSkriverUtFraNavn(const QStringList &printers, const QString &name);

// The 14 tray names shown before a printer's own trays are read.
QStringList defaultBinNames();
// The trays of the printer with their bin codes; the default list when it gives none.
QStringList binNames(const QString &printer, QList<int> *binNumbers = nullptr);
bool supportsCopies(const QString &printer);

} // namespace Printers
