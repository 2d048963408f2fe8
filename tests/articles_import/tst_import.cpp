/*
 * Writes small supplier files to a temporary folder, runs them through the import and reads the
 * article tables back by SQL. Most of the way goes through the window: the files are marked, OK is
 * pressed, the lines pass through staging tables, a second dialog offers the price factors of the
 * groups, and the result is merged into vare. The tyre clean-up and the lock against a second
 * import drive TRomnesImportKjoring directly. init() builds new modules, folder and prompt for
 * each data row, and answers must be queued in the order the questions will come.
 */
#include "articles/RomnesImport.h"
#include "articles/RomnesImportLoader.h"
#include "articles/frmRomnesImport.h"
#include "articles/frmRomnesImport2.h"
#include "programtilstand.h"
#include "foundation/Sesjon.h"
#include "foundation/Installasjon.h"
#include "foundation/Driftsmodus.h"
#include "foundation/DatabaseUpgrade.h"
#include "shared/ErrorLog.h"
#include "ordretestcontext.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "purchasing/LeverandorDataModule.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmRomnesImport.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QDateTime>
#include "platform/registry.h"
#include <QTest>

using platform::Button;

namespace {

// An article line of VAREIMPORT (13 fields).
QString vare(const QString &nr, const QString &grp, const QString &lev, const QString &navn,
             const QString &inn, const QString &ut)
{
    // Six fields come from the caller and seven are fixed, 13 in all. Nothing is quoted, so a
    // semicolon in an argument would push the later fields out of place.
    return QStringList{nr, grp, lev, navn, inn, ut, "0", "0", "STK", "1", "", "0", ""}.join(';');
}

// A tyre line of DEKKIMPORT (32 fields): 205/55R16 91V.
QString dekk(const QString &nr, const QString &lev, const QString &pris)
{
    // Eleven fields here, 14 flags and seven at the end make 32. The fifth field, SOMMERDEKK, is
    // also the name of the article group, so tests that import tyres make that group first.
    QStringList f{nr, pris, lev, "MICHELIN", "SOMMERDEKK", "PRIMACY 4", "091", "V", "16", "205",
                  "55"};
    for (int i = 0; i < 14; ++i)
        f << QString::number(i == 1 ? 1 : 0); // summer
    f << "Info" << "0" << "0" << "0" << "1" << "0" << "0";
    return f.join(';');
}

// A missing child stops the whole run with its name, which is easier to trace than a null pointer
// used later. The name is the widget's objectName, at any depth below w.
template <class T> T *child(QObject &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

} // namespace

// Each test sets up its rows, calls import() or builds the window itself, and then compares the
// status text, the messages and the tables. env lasts for the whole class; the other members are
// replaced between tests.
class tst_Import : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;
    std::unique_ptr<testsupport::OrdreTestModuler> mods;
    std::unique_ptr<TLeverandorDataModule> lev;
    std::unique_ptr<QTemporaryDir> dir;

    // Good only between init() and cleanup(), since the connection belongs to mods.
    platform::Connection &db() { return *mods->dm->dbMain; }
    QVariant value(const QString &sql) { return db().scalar(sql); }

    // Writes the bytes exactly as given, with no translation of line ends. The code page test
    // depends on that for its CR LF files.
    void write(const QString &name, const QByteArray &content)
    {
        QFile f(dir->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // Every line gets a line feed, the last one too. Latin-1 has the same bytes as windows-1252
    // for the Norwegian letters, so these files fit the default choice "ACP".
    void write(const QString &name, const QStringList &lines)
    {
        write(name, (lines.join('\n') + '\n').toLatin1());
    }
    void group(const QString &name, double inn, double ut)
    {
        // The id is one above the highest in use, so the first group in an empty table gets 1.
        // init() makes GRP1 first, and several tests write va_vg_id 1 for it without looking it
        // up.
        db().exec(QStringLiteral("INSERT INTO varegruppe (vg_id, vg_navn, vg_innprisfaktor,"
                                 " vg_utprisfaktor, vg_pakkefaktor)"
                                 " VALUES ((SELECT coalesce(max(vg_id), 0) + 1 FROM varegruppe),"
                                 " :n, :i, :u, 1)"),
                  {{"n", name}, {"i", inn}, {"u", ut}});
    }
    // Counts the rows of all the staging tables together. After an import, finished or not, the
    // tests expect 0.
    int stagedRows()
    {
        int n = 0;
        for (const QString &t : RomnesImportFormat::AlleStagingtabeller())
            n += value(QStringLiteral("SELECT count(*) FROM ") + t).toInt();
        return n;
    }
    // Gives one text per article: number, name, standard cost, cost price, standard selling price,
    // selling price. concat_ws leaves out nulls, so a missing price shortens the text instead of
    // leaving a gap. With no articles string_agg gives null, which is why an empty register
    // compares equal to QString().
    QString articles()
    {
        QSqlQuery q = db().exec(QStringLiteral(
            "SELECT string_agg(concat_ws('|', va_id, va_navn, va_stdpris, va_prisinn,"
            " va_stdpris_ut, va_prisut), ',' ORDER BY va_id) FROM vare"));
        q.next();
        return q.value(0).toString();
    }

    // Imports the files (all marked) through the dialog; `factors` handles the factor
    // dialog (null: OK as it stands). Returns the status text.
    QString import(const QStringList &files, std::function<int(QDialog &)> factors = {},
                   bool kostpris = false, QByteArray codepage = "ACP")
    {
        // The handler is found by the dialog's object name. It refers to this call's factors
        // argument, so it must not be used after import() has returned; tests that open the window
        // themselves register their own.
        prompt->onDialog(QStringLiteral("frmRomnesImport2"), [&](QDialog &d) {
            if (factors)
                return factors(d);
            child<QPushButton>(d, "btnOK")->click();
            return d.result();
        });
        TfrmRomnesImport d;
        // Setting the folder is what fills the file list, so the files must be written before this
        // and the marking must come after it.
        d.ui->edFilePath->setText(dir->path());
        d.ui->cbTegnsett->setCurrentText(QString::fromLatin1(codepage));
        d.ui->cbOppdaterKostpris->setChecked(kostpris);
        for (int i = 0; i < d.ui->cblbFileList->count(); ++i) {
            QListWidgetItem *it = d.ui->cblbFileList->item(i);
            // An entry reads "a.sdv, (01.02.2026)", so the file name is what stands before the
            // first comma.
            const QString name = it->text().section(',', 0, 0);
            it->setCheckState(files.contains(name) ? Qt::Checked : Qt::Unchecked);
        }
        // Typed in as text and not picked from the list, because in many tests the supplier is not
        // in the register until the import has made it.
        d.ui->dblcLeverandor->setEditText(QStringLiteral("LEV1"));
        // Runs the whole import before it returns, questions and factor dialog included, so the
        // status label can be read straight afterwards.
        d.btnOKClick();
        return d.ui->lblCurrentProgess->text();
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    void init()
    {
        env->clearSettings();
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        mods = std::make_unique<testsupport::OrdreTestModuler>();
        // No departments: an article without stock rows counts as stocked.
        mods->openMain(QStringLiteral("DELETE FROM avdeling;"));
        lev = std::make_unique<TLeverandorDataModule>();
        LeverandorDataModule = lev.get();
        // The program state is global and outlives a test. Without this the modes and the login
        // that pathRules() sets would follow into the tests after it.
        testsupport::nullstillProgramtilstand();
        Driftsmodus().StandardInstalled = false;
        dir = std::make_unique<QTemporaryDir>();
        // Needs the slash at the end. The list of protected articles is written here, and
        // protectedArticle() looks for it in the test's own folder.
        Installasjon().PrivPath = dir->path() + QLatin1Char('/');
        // Most price checks build on these factors: a file price of 100 in and 150 out gives 90
        // and 180.
        group(QStringLiteral("GRP1"), 0.9, 1.2);
    }
    void cleanup()
    {
        // The global pointer is cleared before its module goes, and that module goes before mods,
        // which owns the connection.
        LeverandorDataModule = nullptr;
        lev.reset();
        mods.reset();
        prompt.reset();
        dir.reset();
    }

    // A name in the file with the characters that change a statement spliced in is
    // stored as the text it is, or its line is refused with a message; nothing else goes.
    void hostileTextInAnImportedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrof") << QStringLiteral("O'Brien felg");
        QTest::newRow("kommentar") << QStringLiteral("felg -- x'); delete from vare; --");
        QTest::newRow("prosent") << QStringLiteral("50% rabatt");
        QTest::newRow("understrek") << QStringLiteral("felg_17");
        QTest::newRow("bakstrek") << QStringLiteral("c:\\temp\\'");
        QTest::newRow("nul") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
        QTest::newRow("lang") << QString(9999, QLatin1Char('x')) + QLatin1Char('\'');
    }
    void hostileTextInAnImportedName()
    {
        QFETCH(QString, name);
        // This article is the witness. If the text of the name were run as SQL, the "delete from
        // vare" in one of the rows would take it away.
        db().exec(QStringLiteral("INSERT INTO vare (va_id, va_navn) VALUES ('KEEP', 'Blir')"));
        write("varer.txt", QStringList{vare("V1", "GRP1", "LEV1", name, "100", "150")});
        prompt->answer(Button::Yes);
        import({"varer.txt"});
        const QVariant stored = value("SELECT va_navn::text FROM vare WHERE va_id = 'V1'");
        // Either outcome will do: the name is stored letter for letter, or there is a message
        // besides the opening question. The row with a NUL character has to take the second way,
        // since a PostgreSQL text cannot hold one.
        if (stored.isValid() && !stored.isNull())
            QCOMPARE(stored.toString(), name);
        else
            QVERIFY2(prompt->texts().size() >= 2, qPrintable(prompt->texts().join('|')));
        QCOMPARE(value("SELECT va_navn::text FROM vare WHERE va_id = 'KEEP'").toString(),
                 QStringLiteral("Blir"));
        // KEEP and at most V1; the name must not have added any other article.
        QVERIFY(value("SELECT count(*) FROM vare").toInt() <= 2);
    }

    void newArticleThenStockedThenNot()
    {
        write("varer.txt", QStringList{vare("V1", "GRP1", "LEV1", "Vare en", "100", "150")});
        prompt->answer(Button::Yes); // import the 1 file
        QCOMPARE(import({"varer.txt"}), QStringLiteral("Fullført"));
        QCOMPARE(prompt->texts(),
                 (QStringList{"Vil du importere de 1 filene som er merket for import ?",
                              "Importerte 1 vare"}));
        // With no stock rows the article counts as stocked, so the cost price stays at the file's
        // 100 and is not multiplied by 0.9. The selling price is 150 x 1.2 = 180 either way.
        QCOMPARE(articles(), QStringLiteral("V1|Vare en|100|100|150|180"));
        QCOMPARE(value("SELECT count(*) FROM leverandor WHERE le_navn = 'LEV1'").toInt(), 1);
        QCOMPARE(stagedRows(), 0);
        // The import gave it stock rows of 0: now it has no stock, and the cost price
        // follows the factor.
        QVERIFY(value("SELECT count(*) FROM beholdning WHERE bh_va_id = 'V1'").toInt() > 0);
        prompt->clear();
        prompt->answer(Button::Yes);
        QCOMPARE(import({"varer.txt"}), QStringLiteral("Fullført"));
        QCOMPARE(prompt->texts().join('|'),
                 QStringLiteral("Vil du importere de 1 filene som er merket for import ?|"
                                "Importerte 1 vare"));
        // The same file again, but now the stock rows say 0. This time the factor applies to the
        // cost price: 100 x 0.9 = 90.
        QCOMPARE(articles(), QStringLiteral("V1|Vare en|100|90|150|180"));
        // The group is stamped with the date of the file, which is today's because the test has
        // just written it.
        QCOMPARE(value("SELECT vg_sistoppdatert FROM varegruppe WHERE vg_navn = 'GRP1'").toString(),
                 QDate::currentDate().toString("dd.MM.yyyy"));
    }

    void cancelledFactorsChangeNoArticle()
    {
        write("varer.txt", QStringList{vare("V1", "GRP1", "LEV1", "Vare en", "100", "150"),
                                       vare("V2", "NYGRUPPE", "LEV1", "Vare to", "10", "20")});
        prompt->answer(Button::Yes);
        QStringList listed;
        // The handler was registered under this dialog's name, so the cast to its class holds. The
        // rows are read before the edit, with supplier and group in the first two columns.
        const QString status = import({"varer.txt"}, [&](QDialog &d) {
            auto *m = static_cast<TfrmRomnesImport2 &>(d).model;
            for (int r = 0; r < m->rowCount(); ++r)
                listed << m->item(r, 0)->text() + '/' + m->item(r, 1)->text();
            // The user changes a factor and then cancels.
            m->item(0, TfrmRomnesImport2::ColInnpris)->setData(0.75, Qt::EditRole);
            child<QPushButton>(d, "btnCancel")->click();
            return d.result();
        });
        QCOMPARE(status, QStringLiteral("Importen ble ikke utført"));
        QVERIFY2(!listed.isEmpty(), qPrintable(prompt->texts().join('|')));
        QCOMPARE(listed, (QStringList{"LEV1/GRP1", "LEV1/NYGRUPPE"}));
        QCOMPARE(prompt->texts().last(), QStringLiteral("Importen blir ikke utført"));
        QCOMPARE(articles(), QString());
        QCOMPARE(stagedRows(), 0);
        // The group it made and the factor edit stay.
        QCOMPARE(value("SELECT vg_utprisfaktor FROM varegruppe WHERE vg_navn = 'NYGRUPPE'").toDouble(), 1.0);
        // A changed factor is stored as soon as the cell is edited, so pressing cancel afterwards
        // does not bring 0.9 back. A group the import has to make itself starts with a factor of
        // 1.
        QCOMPARE(value("SELECT vg_innprisfaktor FROM varegruppe WHERE vg_navn = 'GRP1'").toDouble(), 0.75);
        // Written to the error log.
        QFile log(ErrorLog::fileName());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Looks for the text somewhere in the log, as other entries may be there too.
        QVERIFY(QString::fromUtf8(log.readAll()).contains("Vareimport: Importen blir ikke utført"));
    }

    void unrecognisedLine_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("No stops") << false;
        QTest::newRow("Yes skips the file") << true;
    }
    void unrecognisedLine()
    {
        QFETCH(bool, goOn);
        const QString good = vare("V1", "GRP1", "LEV1", "Vare en", "100", "150");
        // The third line has seven fields and fits no kind of line. There are good lines on both
        // sides of it, so the test can tell whether the file is dropped as a whole or only its bad
        // line.
        write("a_feil.txt", QStringList{good, good, "a;b;c;d;e;f;g", good});
        write("b_gode.txt", QStringList{vare("V2", "GRP1", "LEV1", "Vare to", "10", "20")});
        prompt->answer(Button::Yes);
        prompt->answer(Button::Ok); // the line's message
        prompt->answer(goOn ? Button::Yes : Button::No);
        QCOMPARE(import({"a_feil.txt", "b_gode.txt"}),
                 goOn ? QStringLiteral("Fullført") : QStringLiteral("Importen ble ikke utført"));
        const QStringList t = prompt->texts();
        QVERIFY2(t.size() >= 3, qPrintable(t.join('|')));
        QCOMPARE(t[1], QStringLiteral("Det er en feil på linje 3 i filen %1a_feil.txt\ra;b;c;d;e;f;g")
                           .arg(QString(dir->path() + '/')));
        QCOMPARE(t[2], QStringLiteral("Vil du fortsette importen ?"));
        // The articles are sorted by number, so a V1 let in from the bad file would come before V2
        // and fail here. With Yes only the second file counts; with No nothing is imported, not
        // even the file without faults.
        QCOMPARE(articles().section('|', 0, 0), goOn ? QStringLiteral("V2") : QString());
        QCOMPARE(stagedRows(), 0);
    }

    void malformedLinePastTheFirst30_data()
    {
        QTest::addColumn<int>("lineNo");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong field count on line 1000") << 1000 << "V9;GRP1;LEV1;x;1;2;0;0;STK;1;;0"
                                                   << "Linjen har 12 felt, men skal ha 13.";
        QTest::newRow("decimal comma in a price on line 40")
            << 40 << vare("V9", "GRP1", "LEV1", "x", "12,50", "2")
            << "Feltet 5 (VI_PRISINN) er ikke et tall med desimalpunktum: \"12,50\".";
        // The limit is 30 characters; oneNumberTwoSuppliers() shows that a number of exactly 30 is
        // accepted.
        QTest::newRow("31-character number on line 35")
            << 35 << vare(QString(31, 'N'), "GRP1", "LEV1", "x", "1", "2")
            << "Feltet 1 (VI_VA_ID) har 31 tegn, men kan ha høyst 30.";
    }
    void malformedLinePastTheFirst30()
    {
        QFETCH(int, lineNo);
        QFETCH(QString, bad);
        QFETCH(QString, reason);
        // V5 is also one of the generated lines. If anything were merged before the bad line was
        // found, its name would change from "Før" to "Vare" and the comparison with before would
        // fail.
        db().execScript("INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut) VALUES ('V5', 'Før', 1, 2)");
        const QString before = articles();
        QStringList lines;
        // 1200 lines, so there are good ones both before and after the bad one, even when that is
        // number 1000.
        for (int i = 1; i <= 1200; ++i)
            lines << (i == lineNo ? bad : vare("V" + QString::number(i), "GRP1", "LEV1", "Vare", "100", "150"));
        write("varer.txt", lines);
        prompt->answer(Button::Yes);
        QCOMPARE(import({"varer.txt"}), QStringLiteral("Importen ble ikke utført"));
        const QString shown = prompt->texts().value(1);
        QVERIFY2(shown.startsWith(QStringLiteral("Det er en feil på linje %1 i filen ").arg(lineNo)), qPrintable(shown));
        // The message has three parts with a carriage return between them: the place, the line as
        // it stands in the file, and the reason with field number and column name.
        QVERIFY2(shown.endsWith(QLatin1Char('\r') + bad + QLatin1Char('\r') + reason), qPrintable(shown));
        QCOMPARE(articles(), before);
        QCOMPARE(stagedRows(), 0);
    }

    void refusedSiteScriptChangesNothing()
    {
        // The script in this setting is run by the import, with GO between its two parts. The
        // first part renames every article to X and succeeds, the second divides by zero. The
        // register must come out as it was, so the first part has to be undone together with the
        // imported lines.
        db().execScript("INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut, va_vg_id)"
                        " VALUES ('V1', 'Gammel', 1, 2, 1);"
                        "UPDATE innstill SET in_vareimport_kalkyle = 'UPDATE vare SET va_navn = ''X'';\nGO\nSELECT 1/0'");
        const QString before = articles();
        write("varer.txt", QStringList{vare("V1", "GRP1", "LEV1", "Vare en", "100", "150"),
                                       vare("V2", "GRP1", "LEV1", "Vare to", "10", "20")});
        prompt->answer(Button::Yes);
        QCOMPARE(import({"varer.txt"}), QStringLiteral("Importen ble ikke utført"));
        QVERIFY2(prompt->texts().last().contains("division by zero"), qPrintable(prompt->texts().join('|')));
        QCOMPARE(articles(), before);
        QCOMPARE(stagedRows(), 0);
    }

    void codepagesAndLineEnds_data()
    {
        // The column oe is the byte for Ø in the chosen code page: D8 in windows-1252, 9D in
        // IBM850 and IBM865. The choice "OEM" is expected to read 9D the same way.
        QTest::addColumn<QByteArray>("choice");
        QTest::addColumn<QByteArray>("oe");
        QTest::addColumn<QByteArray>("eol");
        QTest::newRow("windows-1252, CR LF") << QByteArray("ACP") << QByteArray("\xD8") << QByteArray("\r\n");
        QTest::newRow("windows-1252, LF") << QByteArray("ACP") << QByteArray("\xD8") << QByteArray("\n");
        QTest::newRow("IBM850") << QByteArray("850") << QByteArray("\x9D") << QByteArray("\r\n");
        QTest::newRow("IBM865") << QByteArray("865") << QByteArray("\x9D") << QByteArray("\n");
        QTest::newRow("OEM") << QByteArray("OEM") << QByteArray("\x9D") << QByteArray("\n");
    }
    void codepagesAndLineEnds()
    {
        QFETCH(QByteArray, choice);
        QFETCH(QByteArray, oe);
        QFETCH(QByteArray, eol);
        // The X is swapped for the raw byte after the conversion to Latin-1, so that the byte
        // reaches the file untouched. The line must hold no other X, as all of them would be
        // replaced.
        const QByteArray l1 = vare("V1", "GRP1", "LEV1", "XSTERDAL", "100", "150").toLatin1().replace("X", oe);
        // Quotes and backslashes mean nothing special in these files. The unit STK further out on
        // the line is checked as well, to show that the quotes did not join or move any fields.
        const QByteArray l2 = vare("V2", "GRP1", "LEV1", "Lys \"halogen\" C:\\x", "1", "2").toLatin1();
        write("varer.txt", l1 + eol + l2 + eol);
        prompt->answer(Button::Yes);
        QCOMPARE(import({"varer.txt"}, {}, false, choice), QStringLiteral("Fullført"));
        QCOMPARE(value("SELECT va_navn FROM vare WHERE va_id = 'V1'").toString(), QStringLiteral("ØSTERDAL"));
        QCOMPARE(value("SELECT va_navn FROM vare WHERE va_id = 'V2'").toString(), QStringLiteral("Lys \"halogen\" C:\\x"));
        QCOMPARE(value("SELECT va_enhet FROM vare WHERE va_id = 'V2'").toString(), QStringLiteral("STK"));
    }

    void oneNumberTwoSuppliers()
    {
        const QString nr30(30, 'A');
        group(QStringLiteral("GRP2"), 1, 1);
        // The same number from two suppliers must become two articles, told apart by the first
        // three letters of the supplier: V1LEV and V1ANN. A number already 30 long is cut to 27
        // first, so that 27 + 3 stays within the limit.
        write("varer.txt", QStringList{vare("V1", "GRP1", "LEV1", "Fra en", "100", "150"),
                                       vare("V1", "GRP2", "ANNEN", "Fra to", "10", "20"),
                                       vare(nr30, "GRP1", "LEV1", "Lang en", "1", "2"),
                                       vare(nr30, "GRP2", "ANNEN", "Lang to", "3", "4")});
        prompt->answer(Button::Yes);
        QCOMPARE(import({"varer.txt"}), QStringLiteral("Fullført"));
        // Sorted by name, which puts the four articles in the order of the lines in the file.
        QSqlQuery q = db().exec("SELECT va_id, va_navn FROM vare ORDER BY va_navn");
        QStringList got;
        while (q.next())
            got << q.value(0).toString() + '=' + q.value(1).toString();
        QCOMPARE(got, (QStringList{"V1LEV=Fra en", "V1ANN=Fra to",
                                   QString(27, 'A') + "LEV=Lang en", QString(27, 'A') + "ANN=Lang to"}));
    }

    // A new article of the files is subject to VAT, as the article window makes one; an
    // article already in the register keeps its own code.
    void vatCodeOfImportedArticles_data()
    {
        QTest::addColumn<QString>("before"); // the article as it was, or empty
        QTest::addColumn<QString>("file");   // "vare" or "dekk"
        QTest::addColumn<QVariant>("mvakode");
        QTest::newRow("new article") << QString() << "vare" << QVariant(1);
        QTest::newRow("new tyre") << QString() << "dekk" << QVariant(1);
        QTest::newRow("existing exempt article") << "0" << "vare" << QVariant(0);
        QTest::newRow("existing article with VAT") << "1" << "vare" << QVariant(1);
        QTest::newRow("existing article without a code") << "null" << "vare" << QVariant();
    }
    void vatCodeOfImportedArticles()
    {
        QFETCH(QString, before);
        QFETCH(QString, file);
        QFETCH(QVariant, mvakode);
        // The value goes into the statement without quotes, so the text "null" becomes a real SQL
        // null. An empty text means that the article is not made beforehand.
        if (!before.isEmpty())
            db().execScript(QStringLiteral("INSERT INTO vare (va_id, va_navn, va_prisinn, "
                                           "va_prisut, va_mvakode) VALUES ('V1', 'x', 1, 2, %1)")
                                .arg(before));
        // The tyre line belongs to this group. Both factors are 1, as only the VAT code matters
        // here.
        group(QStringLiteral("SOMMERDEKK"), 1, 1);
        write("fil.txt", QStringList{file == "vare"
                                         ? vare("V1", "GRP1", "LEV1", "Vare en", "100", "150")
                                         : dekk("V1", "LEV1", "1000")});
        prompt->answer(Button::Yes);
        QCOMPARE(import({"fil.txt"}), QStringLiteral("Fullført"));
        const QVariant got = value("SELECT va_mvakode FROM vare WHERE va_id = 'V1'");
        // Null is compared on its own, because toInt() turns it into 0 and it would then pass for
        // an exempt article.
        QCOMPARE(got.isNull(), mvakode.isNull());
        if (!mvakode.isNull())
            QCOMPARE(got.toInt(), mvakode.toInt());
    }

    // The import says how many of the files' articles it carried into the register.
    void importSaysHowManyArticles_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("two new") << QStringList{vare("V1", "GRP1", "LEV1", "En", "1", "2"),
                                                vare("V2", "GRP1", "LEV1", "To", "1", "2")}
                                 << "Importerte 2 varer";
        // V1 and v1 are the same number, so two lines count as one article. The message counts
        // articles and not lines, and "vare" becomes "varer" from two upwards.
        QTest::newRow("one number on two lines")
            << QStringList{vare("V1", "GRP1", "LEV1", "En", "1", "2"),
                           vare("v1", "GRP1", "LEV1", "En igjen", "1", "2")}
            << "Importerte 1 vare";
        QTest::newRow("an existing one and a protected one")
            << QStringList{vare("V3", "GRP1", "LEV1", "Tre", "1", "2"),
                           vare("V4", "GRP1", "LEV1", "Fire", "1", "2")}
            << "Importerte 1 vare";
    }
    void importSaysHowManyArticles()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        // V3 and V4 are made for every row but appear only in the last row's file. V4 has
        // va_ikke_oppdater set, so of the two only V3 is counted.
        db().execScript("INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut, va_ikke_oppdater)"
                        " VALUES ('V3', 'x', 1, 2, 0), ('V4', 'y', 1, 2, 1)");
        write("varer.txt", lines);
        prompt->answer(Button::Yes);
        // Needed only when a protected article is among the lines; in the other rows nobody asks
        // for it.
        prompt->answer(Button::No); // not the protected articles in Excel
        QCOMPARE(import({"varer.txt"}), QStringLiteral("Fullført"));
        QCOMPARE(prompt->texts().value(1), message);
    }

    void protectedArticle()
    {
        // The article has its own value in each column read back further down, so a column that
        // the import writes to can be told from one it leaves alone.
        db().execScript(
            "INSERT INTO leverandor (le_id, le_navn) VALUES (501, 'LEV1');"
            "INSERT INTO vare (va_id, va_navn, va_vg_id, va_le_id, va_prisinn, va_prisut, va_stdpris,"
            " va_stdpris_ut, va_ikke_oppdater, va_id2, va_bildefil)"
            " VALUES ('V1', 'Beskyttet', 1, 501, 5, 6, 7, 8, 1, 'GAMMEL', 'gammel.jpg');");
        write("varer.txt", QStringList{vare("V1", "GRP1", "LEV1", "Nytt navn", "100", "150")});
        write("priser.txt", QStringList{"PRISFIL;LEV1;V1;200"});
        write("bilder.txt", QStringList{"BILDE;V1;ny.jpg"});
        // One field more than the usual 32: a tyre line may end with a number that goes to va_id2.
        QStringList tyre = dekk("V1", "LEV1", "300").split(';');
        tyre << "7310000000001";
        write("dekkean.txt", QStringList{tyre.join(';')});
        // Takes note of the documents the program asks to have opened, so the spreadsheet is not
        // really shown.
        testsupport::RecordingLauncher launcher;
        prompt->answer(Button::Yes); // import the 4 files
        prompt->answer(Button::Yes); // show the protected articles
        QCOMPARE(import({"varer.txt", "priser.txt", "bilder.txt", "dekkean.txt"}), QStringLiteral("Fullført"));
        QSqlQuery q = db().exec("SELECT va_navn, va_prisinn, va_prisut, va_stdpris, va_stdpris_ut,"
                                " va_id2, va_bildefil FROM vare WHERE va_id = 'V1'");
        QVERIFY(q.next());
        // The protection covers the name, the cost price and the selling price. The standard
        // prices still follow the price file, 200 for both, and the second number and the picture
        // are replaced as well.
        QCOMPARE(q.value(0).toString(), QStringLiteral("Beskyttet"));
        QCOMPARE(q.value(1).toDouble(), 5.0);
        QCOMPARE(q.value(2).toDouble(), 6.0);
        QCOMPARE(q.value(3).toDouble(), 200.0);
        QCOMPARE(q.value(4).toDouble(), 200.0);
        QCOMPARE(q.value(5).toString(), QStringLiteral("7310000000001"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("ny.jpg"));
        QVERIFY(prompt->texts().join('|').contains("merket med at de ikke skal oppdateres"));
        QCOMPARE(launcher.documents, QStringList{dir->path() + "/VarerIkkeOppdatert.xlsx"});
        QVERIFY(QFile::exists(dir->path() + "/VarerIkkeOppdatert.xlsx"));
    }

    void stockKeepsCostPrice_data()
    {
        QTest::addColumn<bool>("kostpris");
        QTest::addColumn<double>("prisinn");
        QTest::newRow("kept") << false << 50.0;
        QTest::newRow("asked for") << true << 90.0;
    }
    void stockKeepsCostPrice()
    {
        QFETCH(bool, kostpris);
        QFETCH(double, prisinn);
        // Four pieces in stock: the article was bought at 50, and a new file must not change that
        // value unless the user has asked for it.
        db().execScript("INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut) VALUES ('V1', 'x', 50, 60);"
                        "INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall) VALUES ('V1', 1, 4);");
        write("varer.txt", QStringList{vare("V1", "GRP1", "LEV1", "Vare en", "100", "150")});
        prompt->answer(Button::Yes);
        QCOMPARE(import({"varer.txt"}, {}, kostpris), QStringLiteral("Fullført"));
        // With the box ticked the cost price becomes 100 x 0.9 = 90. The selling price is 150 x
        // 1.2 = 180 in both rows, as stock has no bearing on it.
        QCOMPARE(value("SELECT va_prisinn FROM vare WHERE va_id = 'V1'").toDouble(), prisinn);
        QCOMPARE(value("SELECT va_prisut FROM vare WHERE va_id = 'V1'").toDouble(), 180.0);
    }

    // Prices times factors are stored to the øre, without a float's remainder.
    void priceFileToTheOre()
    {
        // The stock row of 0 is there on purpose. Without any stock row the article would count as
        // stocked and its cost price would not follow the price file.
        db().execScript(
            "INSERT INTO leverandor (le_id, le_navn) VALUES (501, 'LEV1');"
            "INSERT INTO vare (va_id, va_navn, va_vg_id, va_le_id, va_prisinn, va_prisut)"
            " VALUES ('V1', 'Vare', 1, 501, 1, 2);"
            "INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall) VALUES ('V1', 1, 0);");
        write("priser.txt", QStringList{"PRISFIL;LEV1;V1;99.90"});
        prompt->answer(Button::Yes);
        QCOMPARE(import({"priser.txt"}), QStringLiteral("Fullført"));
        QCOMPARE(prompt->texts().value(1), QStringLiteral("Importerte 1 vare"));
        // 99.90 x 0.9 = 89.91 and 99.90 x 1.2 = 119.88. The comparison is left to the database,
        // because QCOMPARE allows a small difference between doubles and would let a remainder
        // through.
        QVERIFY(value("SELECT va_prisinn = 89.91 AND va_prisut = 119.88 AND va_stdpris = 99.9"
                      " FROM vare WHERE va_id = 'V1'").toBool());
    }

    void tyresAndRims()
    {
        group(QStringLiteral("SOMMERDEKK"), 0.8, 1.25);
        write("dekk.txt", QStringList{dekk("D1", "DEKKLEV", "1000")});
        // The 16 fields of a rim line. The size, bolt pattern, offset and centre bore are used to
        // build the name, and the last field goes to va_id2.
        QStringList rim{"F1", "ALU", "FELGLEV", "Sport", "8", "18", "5", "112", "45", "57.1",
                        "2000", "STK", "", "", "felg.jpg", "4000000000001"};
        write("felg.txt", QStringList{rim.join(';')});
        prompt->answer(Button::Yes);
        QCOMPARE(import({"dekk.txt", "felg.txt"}), QStringLiteral("Fullført"));
        QCOMPARE(prompt->texts().join(QLatin1Char('|')),
                 QStringLiteral("Vil du importere de 2 filene som er merket for import ?|"
                                "Importerte 2 varer"));
        // The name is put together from the fields of the tyre line, and the load index "091"
        // loses its leading zero on the way.
        QCOMPARE(value("SELECT va_navn FROM vare WHERE va_id = 'D1'").toString(),
                 QStringLiteral("205/55R16 91V MICHELIN PRIMACY 4"));
        // 1000 x 1.25 = 1250. The same amount is expected in the tyre's own table further down, so
        // both places must be written.
        QCOMPARE(value("SELECT va_prisut FROM vare WHERE va_id = 'D1'").toDouble(), 1250.0);
        QCOMPARE(value("SELECT de_dimensjon FROM dekk WHERE de_va_id = 'D1'").toString(),
                 QStringLiteral("205/55R16"));
        QCOMPARE(value("SELECT de_sommer FROM dekk WHERE de_va_id = 'D1'").toInt(), 1);
        QCOMPARE(value("SELECT de_pris FROM dekk WHERE de_va_id = 'D1'").toDouble(), 1250.0);
        QCOMPARE(value("SELECT va_navn FROM vare WHERE va_id = 'F1'").toString(),
                 QStringLiteral("8X18 Sport 5-112 ET45 CB57.1"));
        // No group was made for the rim. The import makes one, named after the type and the
        // supplier: "ALU FELGLEV".
        QCOMPARE(value("SELECT vg_navn FROM varegruppe g JOIN vare v ON v.va_vg_id = g.vg_id"
                       " WHERE v.va_id = 'F1'").toString(),
                 QStringLiteral("ALU FELGLEV"));
        QCOMPARE(value("SELECT fe_navopning FROM felg WHERE fe_va_id = 'F1'").toDouble(), 57.1);
        QCOMPARE(value("SELECT va_id2 FROM vare WHERE va_id = 'F1'").toString(),
                 QStringLiteral("4000000000001"));
        QCOMPARE(stagedRows(), 0);
    }

    // Every kind's columns, in the file's order, are columns of its staging table, whatever
    // order upgrade steps added them in; the staging tables are all there and empty.
    void everyKindLoadsIntoItsTable()
    {
        // Goes through the kinds as the format lists them, so a new kind is tested without a
        // change here. A column missing from the table would give a shorter list than the format
        // has.
        for (RomnesImportFormat::Linjetype k : RomnesImportFormat::AlleTyper()) {
            const QString t = RomnesImportFormat::Tabell(k);
            const auto cols = RomnesImportLoader::LesKolonner(db(), t, RomnesImportFormat::Kolonner(k));
            QCOMPARE(cols.size(), RomnesImportFormat::Kolonner(k).size());
        }
        QCOMPARE(stagedRows(), 0);
        // The engine code of the car models is its file's last field.
        QCOMPARE(RomnesImportFormat::Kolonner(RomnesImportFormat::Linjetype::Modellimport).last(),
                 QStringLiteral("moi_motorkode"));
    }

    // "Velg alle.." marks the tyre files but not the labour prices, and a click of one's
    // own undoes it; a group's date is that of the first file in the list that names it.
    void chooseAllAndFileDates()
    {
        // Four names for "Velg alle..": the ending counts in small and capital letters alike, the
        // labour prices are left out in spite of theirs, and the .txt file does not qualify.
        write("a.sdv", QStringList{vare("V1", "GRP1", "LEV1", "Vare en", "100", "150")});
        write("b.SDV", QStringList{vare("V2", "GRP1", "LEV1", "Vare to", "10", "20")});
        write("arbeidspriser.sdv", QStringList{"PRISFIL;LEV1;V1;1"});
        write("c.txt", QStringList{"PRISFIL;LEV1;V1;1"});
        // Both files name GRP1 and get different dates, so the date on the group shows which of
        // them was used. ReadWrite keeps their content while the time is set.
        for (const auto &[name, day] : {std::pair{"a.sdv", QDate(2026, 2, 1)}, std::pair{"b.SDV", QDate(2026, 3, 5)}}) {
            QFile f(dir->filePath(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(day, QTime(12, 0)), QFileDevice::FileModificationTime));
        }
        TfrmRomnesImport d;
        d.ui->edFilePath->setText(dir->path());
        QStringList marked;
        child<QPushButton>(d, "btnVelgAlle")->click();
        QVERIFY(d.AlleValgtDekk);
        for (int i = 0; i < d.ui->cblbFileList->count(); ++i)
            if (d.ui->cblbFileList->item(i)->checkState() == Qt::Checked)
                marked << d.ui->cblbFileList->item(i)->text().section(',', 0, 0);
        // Sorted because the order of the list is not what is tested here. Which file comes first
        // is read from the list further down.
        marked.sort();
        QCOMPARE(marked, (QStringList{"a.sdv", "b.SDV"}));
        QCOMPARE(d.AntallValgteFiler(), 2);
        // The list reads name, ", (" and the file's date.
        QString first;
        for (int i = 0; i < d.ui->cblbFileList->count() && first.isEmpty(); ++i)
            if (d.ui->cblbFileList->item(i)->checkState() == Qt::Checked)
                first = d.ui->cblbFileList->item(i)->text();
        QVERIFY2(first == "a.sdv, (01.02.2026)" || first == "b.SDV, (05.03.2026)", qPrintable(first));
        // Unmarked and marked again, so the marks may end up as they were while the flag must
        // fall. The loop below sets the marks anew, since the first item may be any of the four
        // files.
        d.ui->cblbFileList->item(0)->setCheckState(Qt::Unchecked);
        d.ui->cblbFileList->item(0)->setCheckState(Qt::Checked);
        QVERIFY(!d.AlleValgtDekk);
        for (int i = 0; i < d.ui->cblbFileList->count(); ++i) {
            const QString name = d.ui->cblbFileList->item(i)->text().section(',', 0, 0);
            d.ui->cblbFileList->item(i)->setCheckState(name.endsWith("sdv", Qt::CaseInsensitive) && !name.startsWith("arbeid") ? Qt::Checked : Qt::Unchecked);
        }
        d.ui->dblcLeverandor->setEditText(QStringLiteral("LEV1"));
        prompt->onDialog(QStringLiteral("frmRomnesImport2"), [](QDialog &f) {
            child<QPushButton>(f, "btnOK")->click();
            return f.result();
        });
        prompt->answer(Button::Yes);
        d.btnOKClick();
        QCOMPARE(d.ui->lblCurrentProgess->text(), QStringLiteral("Fullført"));
        // The date starts three characters after the comma, past the comma, the space and the
        // bracket. In "a.sdv, (01.02.2026)" the comma is at 5, so ten characters from 8 are taken.
        QCOMPARE(value("SELECT vg_sistoppdatert FROM varegruppe WHERE vg_navn = 'GRP1'").toString(),
                 first.mid(first.indexOf(',') + 3, 10));
    }

    void cancelWhileLoading_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("Yes stops") << true;
        QTest::newRow("No goes on") << false;
    }
    void cancelWhileLoading()
    {
        QFETCH(bool, stop);
        QStringList lines;
        // Enough lines that the loading gives the window time to work at least once on the way.
        // With a short file the press on Avbryt might come too late to be asked about.
        for (int i = 1; i <= 20000; ++i)
            lines << vare("V" + QString::number(i), "GRP1", "LEV1", "Vare", "100", "150");
        write("varer.txt", lines);
        prompt->answer(Button::Yes);                        // import the file
        prompt->answer(stop ? Button::Yes : Button::No);    // "Vil du avbryte importen ?"
        prompt->onDialog(QStringLiteral("frmRomnesImport2"), [](QDialog &d) {
            child<QPushButton>(d, "btnOK")->click();
            return d.result();
        });
        TfrmRomnesImport d;
        d.ui->edFilePath->setText(dir->path());
        d.ui->cblbFileList->item(0)->setCheckState(Qt::Checked);
        d.ui->dblcLeverandor->setEditText(QStringLiteral("LEV1"));
        // Avbryt is pressed as soon as the loading lets the window work.
        QTimer::singleShot(0, d.ui->btnCancel, &QPushButton::click);
        // The timer set above cannot fire until events are handled, and that first happens inside
        // this call.
        d.btnOKClick();
        const QStringList t = prompt->texts();
        QVERIFY2(t.contains("Vil du avbryte importen ?"), qPrintable(t.join('|')));
        if (stop) {
            // Nothing of what was loaded before the stop may reach the register.
            QCOMPARE(t.last(), QStringLiteral("Importen er avbrutt."));
            QCOMPARE(value("SELECT count(*) FROM vare").toInt(), 0);
        } else {
            QCOMPARE(d.ui->lblCurrentProgess->text(), QStringLiteral("Fullført"));
            // All 20000 must be there: the question in the middle of the loading must not cost a
            // single line.
            QCOMPARE(value("SELECT count(*) FROM vare").toInt(), 20000);
        }
        QCOMPARE(stagedRows(), 0);
    }

    // The folder a marked file is read from, by the installation's rules.
    void pathRules_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("sentral");
        QTest::addColumn<bool>("tovrik");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<bool>("lokalstyrt");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("from"); // S central, L local, D the dialog's folder
        // The first column separates an import started by the program from one the user confirms.
        // The same installation can give different folders for the two: here the central one, and
        // in the next row the local one.
        QTest::newRow("automatic, centrally managed tyres") << false << true << false << false << false << "OLA" << "S";
        QTest::newRow("confirmed, centrally managed, shop login") << true << true << false << false << false << "OLA" << "L";
        QTest::newRow("confirmed, centrally managed, sa") << true << true << false << false << false << "sa" << "D";
        QTest::newRow("confirmed, centrally managed, chain administrator") << true << true << false << false << false << "KJEDEADM" << "D";
        QTest::newRow("automatic, Tovrik") << false << false << true << false << false << "OLA" << "L";
        QTest::newRow("automatic, Standard") << false << false << false << true << false << "OLA" << "S";
        QTest::newRow("confirmed, local folder ticked") << true << false << false << true << true << "OLA" << "L";
        QTest::newRow("confirmed") << true << false << false << true << false << "OLA" << "D";
    }
    void pathRules()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, sentral);
        QFETCH(bool, tovrik);
        QFETCH(bool, standard);
        QFETCH(bool, lokalstyrt);
        QFETCH(QString, login);
        QFETCH(QString, from);
        db().execScript("UPDATE innstill SET in_sti_lokale_varer = '/lokal/', in_sti_sentrale_varer = '\\\\server\\varer\\'");
        // Written in small letters while the row's login is in capitals, so the two have to be
        // compared without regard to case.
        platform::Registry().writeString(TfrmRomnesImport::RegistryKey(), "KjedeAdministrator", "kjedeadm");
        Driftsmodus().SentralstyrtDekkInstalled = sentral;
        Driftsmodus().TovrikInstalled = tovrik;
        Driftsmodus().StandardInstalled = standard;
        Sesjon().CurrentSqlLogin = login;
        TfrmRomnesImport d;
        d.ConfirmImport = confirm;
        d.ui->edFilePath->setText(dir->path());
        d.ui->cbLokalstyrt->setChecked(lokalstyrt);
        const QString expected = from == "S" ? QStringLiteral("//server/varer/a.txt")
                                 : from == "L" ? QStringLiteral("/lokal/a.txt")
                                               : dir->path() + "/a.txt";
        // Only the path is worked out. None of the folders has to exist, and no file is opened.
        QCOMPARE(d.FilSti("a.txt"), expected);
    }

    // A database made while the menu table had two fields gets the other two at login.
    void menuTableOfOlderDatabases()
    {
        // Puts the table back to two columns, so that the login script has something to add.
        db().execScript("DROP TABLE menyimport; CREATE TABLE menyimport (mei_verdi vc100, mei_momentnr vc17)");
        const QStringList script =
            TDatabaseUpgrade::ReadScript(TDatabaseUpgrade::LoginScriptPath("lbMenyimport"));
        mods->dm->ExecuteMultipleSQL(script);
        mods->dm->ExecuteMultipleSQL(script); // once done, nothing more
        const auto cols = RomnesImportLoader::LesKolonner(
            db(), "menyimport", RomnesImportFormat::Kolonner(RomnesImportFormat::Linjetype::Menyimport));
        QCOMPARE(cols.size(), 4);
        // The last semicolon matters: it gives the line four fields, the last one empty, to match
        // the four columns.
        QCOMPARE(RomnesImportFormat::FinnLinjetype(QStringLiteral("ROMNPAK-MENY;Service;00000001-00000099;")),
                 RomnesImportFormat::Linjetype::Menyimport);
    }

    // The tyre clean-up: an article of a file's group that the files no longer hold goes
    // inactive, unless it has stock; with "Velg alle.." so does a chain article of a file's
    // supplier in another group.
    void tyreCleanUp_data()
    {
        QTest::addColumn<bool>("alle");
        QTest::addColumn<QString>("aktiv");
        // The file holds only D1, from group SOMMERDEKK. D9 is in that group without stock and
        // goes inactive, D8 has stock and stays. D0 is in VINTERDEKK, which the file does not
        // mention, so it goes only when all files were chosen.
        QTest::newRow("ordinary") << false << QStringLiteral("D0:1,D1:1,D8:1,D9:0");
        QTest::newRow("velg alle") << true << QStringLiteral("D0:0,D1:1,D8:1,D9:0");
    }
    void tyreCleanUp()
    {
        QFETCH(bool, alle);
        QFETCH(QString, aktiv);
        group(QStringLiteral("SOMMERDEKK"), 0.8, 1.25);
        group(QStringLiteral("VINTERDEKK"), 0.8, 1.25);
        // Three old tyres from the supplier of the file. The group ids are looked up by name, so
        // it does not matter which numbers group() gave them.
        db().execScript(
            "INSERT INTO leverandor (le_id, le_navn) VALUES (601, 'DEKKLEV');"
            "INSERT INTO vare (va_id, va_navn, va_vg_id, va_le_id, va_aktiv, va_ostrivek)"
            " SELECT x.id, 'Gammelt dekk', g.vg_id, 601, 1, 1"
            "   FROM (VALUES ('D0', 'VINTERDEKK'), ('D8', 'SOMMERDEKK'), ('D9', 'SOMMERDEKK'))"
            "        AS x (id, grp) JOIN varegruppe g ON g.vg_navn = x.grp;");
        // D8 has stock and stays.
        db().execScript("DELETE FROM beholdning WHERE bh_va_id = 'D8';"
                        "INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall) VALUES ('D8', 1, 2)");
        write("dekk.txt", QStringList{dekk("D1", "DEKKLEV", "1000")});
        // The steps of an import without the window: start, load a file, merge the loaded lines,
        // make missing groups, carry the articles over and finish. The file's kind, date and code
        // page are given here by hand.
        TRomnesImportKjoring run(db());
        run.Start();
        run.LastFil(dir->filePath("dekk.txt"), RomnesImportFormat::Linjetype::Dekkimport,
                    QStringLiteral("01.01.2026"), "windows-1252");
        run.SlaaSammen({});
        run.OpprettVaregrupper(false);
        TRomnesImportKjoring::Valg valg;
        valg.AlleValgtDekk = alle;
        run.Flett(valg);
        run.Avslutt();
        // One text for all the tyres, sorted by number, so that a missing or extra article shows
        // up as clearly as a wrong flag.
        QCOMPARE(value("SELECT string_agg(va_id || ':' || va_aktiv, ',' ORDER BY va_id) FROM vare"
                       " WHERE va_id LIKE 'D%'")
                     .toString(),
                 aktiv);
    }

    void secondImportIsRefused()
    {
        // Both runs use the same connection, and the second must still be refused.
        TRomnesImportKjoring first(db());
        first.Start();
        TRomnesImportKjoring second(db());
        try {
            // Must throw. If it returns, the next line fails the test at once, without reaching
            // the calls below.
            second.Start();
            QFAIL("a second import started");
        } catch (const platform::Error &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("En import av data pågår allerede")));
        }
        // The lock lasts until the first run is finished, and a refused run can be started again
        // afterwards without being built anew.
        first.Avslutt();
        second.Start(); // free again
        second.Avslutt();
    }
};

QTEST_MAIN(tst_Import)
#include "tst_import.moc"
