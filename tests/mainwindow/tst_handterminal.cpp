/*
 * Runs the hand-held terminal's file handling and the catalogue change list on real files in the
 * installation folder. Lines are parsed first alone and then through a file, after which come the
 * backup of the received file, the error list, the start of the transfer program and the export
 * file. Paths and the change list are set through the shared Installasjon() and Endringsliste()
 * objects, so a value set in one test is still there in the next. Files stay as well:
 * newFilesShown opens the lokal.txt that newerItems wrote, so the order of the tests matters.
 */
#include "programtilstand.h"
#include "foundation/Endringsliste.h"
#include "foundation/Installasjon.h"
#include "shared/Handterminal.h"
#include "shared/Nedlasting.h"
#include "platform/clock.h"
#include "platform/installation.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "testfiles.h"
#include "testlocale.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Handterminal;

namespace {

// Decodes as UTF-8, so the Norwegian letters in names and messages do not depend on the system's
// 8-bit encoding.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

using testsupport::readBytes;
using testsupport::writeBytes;

} // namespace

// The hand-held terminal's files as the stock count, purchase orders and goods receipt
// read and write them, and the catalogue change list.
class tst_Handterminal : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    QString prog;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::nullstillProgramtilstand();
        // Ends in a slash, so the tests can append a file name directly.
        prog = platform::installationFolder() + QLatin1Char('/');
        Installasjon().ProgramPath = prog;
        Installasjon().DataFraTerminalPath = prog + T("Datafraterminal.txt");
    }
    void cleanupTestCase()
    {
        // A failed check in cleanUpKeepsEveryBackup returns before that test's own reset, so the
        // clock is put back here too.
        platform::ShopClock::setInstantSource({});
    }

    void terminalLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("vaId");
        QTest::addColumn<double>("antall");
        QTest::addColumn<QString>("ekstra");
        // The line is split at each comma: the article number, the quantity and one extra field
        // are read and the rest is ignored. "2,5" is therefore quantity 2 with "5" as the extra
        // field, and "Hylle 3" is lost; with a point, as in the next row, the quantity is 2.5 and
        // "Hylle 3" is kept.
        QTest::newRow("comma splits the quantity")
            << T("A 100,2,5,Hylle 3") << T("A 100") << 2.0 << T("5");
        QTest::newRow("point is the decimal")
            << T("A 100,2.5,Hylle 3") << T("A 100") << 2.5 << T("Hylle 3");
        // Without a comma there is no article at all: the number comes back empty and not as "A
        // 100".
        QTest::newRow("number alone") << T("A 100") << QString() << 0.0 << QString();
        QTest::newRow("empty line") << QString() << QString() << 0.0 << QString();
        QTest::newRow("two fields") << T("MI 205/55R16,4") << T("MI 205/55R16") << 4.0 << QString();
        // An unreadable quantity counts as 0 but keeps the article number.
        QTest::newRow("quantity not a number") << T("X1,fire") << T("X1") << 0.0 << QString();
        QTest::newRow("minus dropped") << T("X1,-3") << T("X1") << 3.0 << QString();
    }
    void terminalLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, vaId);
        QFETCH(double, antall);
        QFETCH(QString, ekstra);
        // What an earlier line left must not carry over.
        QString gotVaId = T("FORRIGE"), gotEkstra = T("gammel");
        double gotAntall = 9;
        LesIR_Linje(line, gotVaId, gotEkstra, gotAntall);
        QCOMPARE(gotVaId, vaId);
        QCOMPARE(gotAntall, antall);
        QCOMPARE(gotEkstra, ekstra);
    }

    void terminalFileCountsNoArticleTwice()
    {
        // CR LF lines, an empty line in the middle and a Windows-1252 "Ø".
        const QString fil = prog + T("telling.txt");
        // The byte d8 followed by a blank is not valid UTF-8, which is what makes the reader fall
        // back to Windows-1252.
        QVERIFY(writeBytes(fil, QByteArray("DEKK 1,4\r\n\r\nFELG \xd8 2,2,Lager\r\n")));
        TTerminalFil f(fil);
        QVERIFY(f.isOpen());
        QStringList counted;
        QString vaId, ekstra;
        double antall = 0;
        // The return value only tells whether a line was read. An empty line gives true with an
        // empty vaId, so a caller has to skip it, or it would count something for a line that
        // names no article.
        while (LesIR_ReadFil(f, vaId, ekstra, antall))
            if (!vaId.isEmpty())
                counted << vaId + T("=") + QString::number(antall) + T("/") + ekstra;
        QCOMPARE(counted, (QStringList{T("DEKK 1=4/"), T("FELG Ø 2=2/Lager")}));
        // Valid UTF-8 is read as UTF-8.
        QVERIFY(writeBytes(fil, T("FELG Ø 2,1\n").toUtf8()));
        TTerminalFil u(fil);
        QVERIFY(LesIR_ReadFil(u, vaId, ekstra, antall));
        QCOMPARE(vaId, T("FELG Ø 2"));
        // The line break that ends the file does not produce one more, empty line.
        QVERIFY(!LesIR_ReadFil(u, vaId, ekstra, antall));
    }

    void cleanUpKeepsEveryBackup()
    {
        // Backups left from before would show up in the complete list compared below.
        QDir d(prog);
        for (const QString &f : d.entryList({T("Datafraterminal.txt*.bak")}))
            d.remove(f);
        QDateTime at(QDate(2026, 12, 17), QTime(9, 15, 30));
        // The clock reads at by reference, so moving at also moves the time CleanUpFile sees. It
        // is handed over as UTC, while the file names below show local time.
        platform::ShopClock::setInstantSource([&at] { return at.toUTC(); });
        QVERIFY(writeBytes(Installasjon().DataFraTerminalPath, "A,1\n"));
        QVERIFY(CleanUpFile());
        QVERIFY(!QFile::exists(Installasjon().DataFraTerminalPath));
        // An hour later at the same minute and second.
        at = at.addSecs(3600);
        QVERIFY(writeBytes(Installasjon().DataFraTerminalPath, "B,2\n"));
        QVERIFY(CleanUpFile());
        // The same second again.
        QVERIFY(writeBytes(Installasjon().DataFraTerminalPath, "C,3\n"));
        QVERIFY(CleanUpFile());
        const QStringList baks =
            d.entryList({T("Datafraterminal.txt*.bak")}, QDir::Files, QDir::Name);
        // The name is the file's own name, the time down to the second and ".bak". When that name
        // is taken, "_2" goes before ".bak", so the backup from the same second is not
        // overwritten. Sorted by name, the plain one comes first because a point sorts before an
        // underscore.
        QCOMPARE(baks, (QStringList{T("Datafraterminal.txt20261217091530.bak"),
                                    T("Datafraterminal.txt20261217101530.bak"),
                                    T("Datafraterminal.txt20261217101530_2.bak")}));
        QCOMPARE(readBytes(prog + baks[0]), QByteArray("A,1\n"));
        QCOMPARE(readBytes(prog + baks[2]), QByteArray("C,3\n"));
        // No file: nothing to do.
        QVERIFY(CleanUpFile());
        // The source refers to the local variable at, so it has to be removed before the function
        // ends.
        platform::ShopClock::setInstantSource({});
    }

    void cleanUpThatCannotMoveSaysSo()
    {
#ifdef Q_OS_LINUX
        // A file nobody may rename, whoever runs the test.
        const QString was = Installasjon().DataFraTerminalPath;
        Installasjon().DataFraTerminalPath = T("/proc/version");
        const bool moved = CleanUpFile();
        // The path is put back before the checks, since a failed one returns at once and later
        // code would keep the wrong path.
        Installasjon().DataFraTerminalPath = was;
        QVERIFY(!moved);
        QVERIFY(QFile::exists(T("/proc/version")));
#else
        QSKIP("needs a file that cannot be renamed");
#endif
    }

    void errorFileIsWindowsText()
    {
        testsupport::RecordingLauncher launcher;
        QVERIFY(MakeVaIdErrorFile(T("Dekk Ø1\nFelg Å2")));
        const QString fil = prog + T("Varenummer.txt");
        QCOMPARE(launcher.documents, QStringList{fil});
        // The text is written as Windows-1252 with CR LF, so Ø is the single byte d8 and the "\n"
        // in the input becomes "\r\n". The literal is broken after \xd8 and \xc5 because a hex
        // escape takes in every hex digit that follows, and the "1" and "2" would become part of
        // it.
        QCOMPARE(readBytes(fil),
                 QByteArray("Fant ikke f\xf8lgende varenummer! \r\n"
                            "F\xf8rste kolonne viser siste varenavn og varenummer som ble funnet "
                            "f\xf8r det som ikke ble funnet!\r\n\r\nDekk \xd8"
                            "1\r\nFelg \xc5"
                            "2"));
    }

    void startTerminal()
    {
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        // A terminal.bat left in the folder would hide the case where the program is missing.
        QFile::remove(prog + T("terminal.bat"));
        QVERIFY(!StartTerminal());
        QCOMPARE(prompt.texts(),
                 QStringList{T("Det finnes ingen program (terminal.bat) i Molvex programkatalog "
                               "for kommunikasjon mot håndterminal!")});
        QVERIFY(launcher.started.isEmpty());
        prompt.clear();
        QVERIFY(writeBytes(prog + T("terminal.bat"), "copy COM1 Datafraterminal.txt\r\n"));
        QVERIFY(StartTerminal());
        QCOMPARE(launcher.started.size(), 1);
        QCOMPARE(launcher.started[0].program, prog + T("terminal.bat"));
        // The program is started without waiting for it. The message that follows is what holds
        // the user back until the transfer is done.
        QVERIFY(!launcher.started[0].wait);
        // Only the file name is stored here, not the full path that was started.
        QCOMPARE(Installasjon().TerminalSyncFile, T("terminal.bat"));
        QCOMPARE(
            prompt.texts(),
            QStringList{T("Trykk Ok når håndterminalen er ferdig med å laste over tellefilen!")});
        // A program that cannot be started is no success.
        prompt.clear();
        launcher.startResult = false;
        QVERIFY(!StartTerminal());
        QCOMPARE(prompt.texts().size(), 1);
    }

    void dataFile()
    {
        testsupport::ScriptedPrompt prompt;
        QFile f;
        // Neither "ny" nor "mappe" has to exist: the folders are made on the way, and the file is
        // handed back open for the caller to write and close.
        QVERIFY(LagDataFil(prog + T("ny/mappe/varer.txt"), f));
        QVERIFY(f.isOpen());
        f.write("A;1\r\n");
        f.close();
        QCOMPARE(readBytes(prog + T("ny/mappe/varer.txt")), QByteArray("A;1\r\n"));
        // A folder where a file belongs.
        QVERIFY(!LagDataFil(prog + T("ny/mappe"), f));
        QCOMPARE(prompt.texts(), QStringList{T("Kunne ikke åpne angitt filnavn, kontroller at "
                                               "filnavnet du har angitt er gyldig.")});
        // A folder that cannot be made (its parent is a file).
        prompt.clear();
        QVERIFY(!LagDataFil(prog + T("ny/mappe/varer.txt/under/x.txt"), f));
        QCOMPARE(prompt.texts(), QStringList{T("Feil ved oppretting av katalog til eksportfil, "
                                               "kontroller at du har angitt en gyldig katalog.")});
    }

    void newerItems_data()
    {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("fetched");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("change");
        const QStringList known{T("dekk_2026_12.zip"), T("felg_2026_11.zip"),
                                T("olje_2026_10.zip")};
        QTest::newRow("identical first lines") << known << known << false << QString();
        // The search goes from the top of the fetched list down to the newest known line, here
        // "dekk_2026_12.zip". What stands above it is new and is returned with a "\n" after each
        // line, though the files use CR LF.
        QTest::newRow("three new on top")
            << known << (QStringList{T("a.zip"), T("b.zip"), T("c.zip")} + known) << true
            << T("a.zip\nb.zip\nc.zip\n");
        // The rule is the order of the list: a line below the newest known one is old.
        QTest::newRow("new line at the bottom")
            << known << (known + QStringList{T("sist.zip")}) << false << QString();
    }
    void newerItems()
    {
        QFETCH(QStringList, current);
        QFETCH(QStringList, fetched);
        QVERIFY(writeBytes(prog + T("lokal.txt"), current.join(T("\r\n")).toUtf8() + "\r\n"));
        QVERIFY(writeBytes(prog + T("hentet.txt"), fetched.join(T("\r\n")).toUtf8() + "\r\n"));
        QFETCH(bool, newer);
        QFETCH(QString, change);
        // Filled beforehand, so the rows that expect an empty change show that the old text is
        // cleared when nothing is new.
        QString got = T("fra før");
        QCOMPARE(
            Nedlasting::AreNewerItemsAvailable(prog + T("lokal.txt"), prog + T("hentet.txt"), got),
            newer);
        QCOMPARE(got, change);
    }

    void newFilesShown()
    {
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        Installasjon().PrivPath = prog + T("Users/ola/");
        Endringsliste().Change.clear();
        Nedlasting::VisEndringerVarefilerMolvexDekk();
        QCOMPARE(prompt.texts(),
                 QStringList{T("Det er ingen nye filer siden sist du lastet ned varekatalogen.")});
        // With something in Change, the text is written to NewFiles.txt under PrivPath and that
        // file is opened; with an empty Change, as above, there is only a message.
        Endringsliste().Change = T("a.zip\nb.zip\n");
        Nedlasting::VisEndringerVarefilerMolvexDekk();
        QCOMPARE(launcher.documents, QStringList{prog + T("Users/ola/NewFiles.txt")});
        QCOMPARE(readBytes(prog + T("Users/ola/NewFiles.txt")), QByteArray("a.zip\nb.zip\n"));
        Endringsliste().UpdateFileLocal = prog + T("finnes-ikke.txt");
        Nedlasting::VisAlleVarefilerMolvexDekk();
        // The count is still 1 from NewFiles.txt: a list file that does not exist is not opened.
        QCOMPARE(launcher.documents.size(), 1);
        Endringsliste().UpdateFileLocal = prog + T("lokal.txt");
        Nedlasting::VisAlleVarefilerMolvexDekk();
        QCOMPARE(launcher.documents.last(), prog + T("lokal.txt"));
    }
};

QTEST_MAIN(tst_Handterminal)
#include "tst_handterminal.moc"
