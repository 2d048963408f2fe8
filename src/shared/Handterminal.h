#pragma once

#include <QString>
#include <QStringList>

class QFile;

// The exchange with the hand-held terminal that the stock count, the purchase orders and
// the goods receipt share: the transfer program, the data file it leaves, the error list
// of unknown article numbers and the files the terminal is given.
namespace Handterminal {

// The terminal's data file, read line by line. Read as UTF-8 when it is valid UTF-8,
// else as Windows-1252 (what the terminal's own program writes).
class TTerminalFil
{
public:
    // An empty list when the file cannot be read.
    explicit TTerminalFil(const QString &fileName);
    bool isOpen() const { return m_open; }
    bool atEnd() const { return m_next >= m_lines.size(); }
    // The next line without its line end; empty at the end.
    QString readLine();

private:
    QStringList m_lines;
    qsizetype m_next = 0;
    bool m_open = false;
};

// "terminal.bat" of the installation folder, started by its full path and not waited
// on; the user says when the terminal is done. False (with the message shown) when
// there is no such file or it could not be started.
bool StartTerminal();

// One line of the data file: article number, quantity and an optional third field, split
// at every ",". A line with fewer than two fields gives an empty article number and
// quantity 0 (the callers skip it). False at the end of the file.
bool LesIR_ReadFil(TTerminalFil &F, QString &sVaId, QString &sEkstra, double &dAntall);
// The same for a line on its own.
void LesIR_Linje(const QString &linje, QString &sVaId, QString &sEkstra, double &dAntall);

// Moves the data file (DataFraTerminalPath) aside as its own name + the time
// ("yyyyMMddhhmmss") + ".bak", so that it is never read twice; an earlier backup of the
// same second is never replaced. True when there was no file or it was moved; false
// when it could not be moved.
bool CleanUpFile();

// Writes "Varenummer.txt" in the installation folder (Windows-1252, CR LF) with the
// headings and `s`, and opens it. False (with the message shown) when it cannot be
// written.
bool MakeVaIdErrorFile(const QString &s);

// Creates or empties FileName (its folder made when missing) and leaves F open for
// writing on it. False, with the reason shown, when that cannot be done.
bool LagDataFil(const QString &FileName, QFile &F);

} // namespace Handterminal
