/*
 * Hands work to and from the hand-held terminal through files, with paths taken from
 * Installasjon(). A stock read runs StartTerminal, then builds a TTerminalFil and calls
 * LesIR_ReadFil until it returns false, and CleanUpFile comes last because it takes the data file
 * away. The TTerminalFil constructor loads the whole file and lets go of it, so the later move
 * does not disturb the reading. MakeVaIdErrorFile and LagDataFil write files instead and depend on
 * none of these steps.
 */
#include "shared/Handterminal.h"

#include "foundation/Installasjon.h"
#include "platform/Conversions.h"
#include "platform/clock.h"
#include "platform/installation.h"
#include "platform/launcher.h"
#include "platform/prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace Handterminal {

namespace {

// The configured ProgramPath goes before the installation folder. The result ends with a
// separator, so callers append a bare file name.
QString programPath()
{
    QString p = !Installasjon().ProgramPath.isEmpty()
                    ? Installasjon().ProgramPath
                    : platform::installationFolder() + QLatin1Char('/');
    if (!p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('\\')))
        p += QLatin1Char('/');
    return p;
}

QString decodeTerminalText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the data count as an error too. One bad
    // byte is enough to have the whole file read as Windows-1252: a lone 0xF8 ("ø" there) is not
    // valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    return cp1252.decode(bytes);
}

} // namespace

TTerminalFil::TTerminalFil(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    m_open = true;
    QString text = decodeTerminalText(f.readAll());
    // A byte order mark left here would become part of the first article number.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The pair stands first so that CR LF is one line end; matched singly it would give an empty
    // line after every row.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    m_lines = text.split(lineEnd);
    // The line end after the last line starts no line of its own.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

// A blank line in the file also comes back empty, so only atEnd() tells the end.
QString TTerminalFil::readLine()
{
    return atEnd() ? QString() : m_lines.at(m_next++);
}

bool StartTerminal()
{
    try {
        const QString bat = programPath() + QStringLiteral("terminal.bat");
        if (!QFileInfo(bat).isFile()) {
            platform::showMessage(
                QStringLiteral("Det finnes ingen program (terminal.bat) i Molvex programkatalog "
                               "for kommunikasjon mot håndterminal!"));
            return false;
        }
        Installasjon().TerminalSyncFile = QStringLiteral("terminal.bat");
        // By its full path, never one found in the current folder; the message box
        // below is the wait.
        if (!platform::launcher().start(bat, {}, programPath(), false)) {
            platform::showError(QStringLiteral("Kunne ikke starte ") +
                                QDir::toNativeSeparators(bat) + QLatin1Char('.'));
            return false;
        }
        platform::showMessage(
            QStringLiteral("Trykk Ok når håndterminalen er ferdig med å laste over tellefilen!"));
        // True means that the program was started and the box closed, not that a data file has
        // arrived.
        return true;
    } catch (...) {
        return false;
    }
}

// "1234,2.5,A 1" gives "1234", 2.5 and "A 1", while "1234,2,5" gives quantity 2 and extra field
// "5". Fields after the third are ignored.
void LesIR_Linje(const QString &linje, QString &sVaId, QString &sEkstra, double &dAntall)
{
    // Blanks stay inside the fields; the comma always separates (a decimal comma in the
    // quantity would split it, so the terminal writes a point).
    QString s = linje;
    s.replace(QLatin1Char(' '), QLatin1Char('#'));
    const QStringList felt = s.split(QLatin1Char(','));
    auto restore = [](QString f) { return f.replace(QLatin1Char('#'), QLatin1Char(' ')); };
    if (felt.size() >= 2) {
        sVaId = restore(felt.at(0));
        bool ok = false;
        const double v = Conversions::MakeDouble(restore(felt.at(1)))
                             .replace(QLatin1Char(','), QLatin1Char('.'))
                             .toDouble(&ok);
        // An unreadable quantity becomes 0 but the article number stays, unlike on a line that is
        // too short.
        dAntall = ok ? v : 0;
    } else {
        // Nothing to count: keeping the previous values would count the last article
        // again.
        sVaId.clear();
        dAntall = 0;
    }
    // Set for every line, so an extra field never carries over from the line before.
    sEkstra = felt.size() >= 3 ? restore(felt.at(2)) : QString();
}

// At the end of the file the output arguments keep their previous values.
bool LesIR_ReadFil(TTerminalFil &F, QString &sVaId, QString &sEkstra, double &dAntall)
{
    if (F.atEnd())
        return false;
    LesIR_Linje(F.readLine(), sVaId, sEkstra, dAntall);
    return true;
}

bool CleanUpFile()
{
    try {
        const QString fil = Installasjon().DataFraTerminalPath;
        if (fil.isEmpty() || !QFileInfo::exists(fil))
            return true;
        // The hour is part of the name: two runs an hour apart at the same minute and
        // second must not meet.
        const QString stamp = platform::ShopClock::now().toString(QStringLiteral("yyyyMMddhhmmss"));
        QString bak = fil + stamp + QStringLiteral(".bak");
        // When the plain name is taken, the next tries end in "_2.bak", "_3.bak" and so on until
        // one is free.
        for (int n = 2; QFileInfo::exists(bak); ++n)
            bak = fil + stamp + QLatin1Char('_') + QString::number(n) + QStringLiteral(".bak");
        if (!QFile::rename(fil, bak))
            return false;
        if (QFileInfo::exists(fil))
            QFile::remove(fil);
        return true;
    } catch (...) {
        return false;
    }
}

bool MakeVaIdErrorFile(const QString &s)
{
    const QString fil = programPath() + QStringLiteral("Varenummer.txt");
    QString tekst = QStringLiteral("Fant ikke følgende varenummer! \n"
                                   "Første kolonne viser siste varenavn og varenummer som ble "
                                   "funnet før det som ikke ble funnet!\n\n") +
                    s;
    // The list is opened in the shop's text editor: Windows line ends and code page.
    tekst.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Line ends were first brought down to LF; otherwise a CR LF already in `s` would become CR CR
    // LF.
    tekst.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QStringEncoder cp1252("windows-1252");
    const QByteArray bytes = cp1252.encode(tekst);
    QFile f(fil);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        platform::showError(QStringLiteral("Kunne ikke skrive filen ") +
                            QDir::toNativeSeparators(fil) + QLatin1Char('.'));
        return false;
    }
    // Closing writes out what is still buffered before another program opens the file.
    f.close();
    platform::launcher().openDocument(fil);
    return true;
}

// F is left as it was until the folder and the name have been accepted. After true, the caller
// closes it.
bool LagDataFil(const QString &FileName, QFile &F)
{
    const QString fil = platform::nativePath(FileName);
    const QString mappe = QFileInfo(fil).absolutePath();
    if (!QDir(mappe).exists() && !QDir().mkpath(mappe)) {
        platform::showMessage(QStringLiteral("Feil ved oppretting av katalog til eksportfil, "
                                             "kontroller at du har angitt en gyldig katalog."));
        return false;
    }
    if (fil.trimmed().isEmpty() || QFileInfo(fil).isDir()) {
        platform::showMessage(QStringLiteral("Kunne ikke åpne angitt filnavn, kontroller at "
                                             "filnavnet du har angitt er gyldig."));
        return false;
    }
    // F may still be open on an earlier file, and a QFile must be closed before it is given a new
    // name.
    if (F.isOpen())
        F.close();
    F.setFileName(fil);
    // Without the Text flag line ends are written as given, so the caller supplies CR LF where it
    // is wanted.
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        F.close();
        platform::showMessage(
            QStringLiteral("Kunne ikke skrive til angitt filnavn, kontroller at filen ikke er i "
                           "bruk av andre, og at filnavnet du har angitt er gyldig."));
        return false;
    }
    return true;
}

} // namespace Handterminal
