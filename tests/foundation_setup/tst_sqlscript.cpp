/*
 * Tests the SQL console window by typing scripts into its editor and clicking its buttons. A
 * fixture gives a case its own database and a signed-in main data module, which the console finds
 * through the global pointer. Outcomes are read from the console's result model, from the recorded
 * prompt texts and from row counts taken over a second connection. The export is checked by
 * opening the written workbook as a zip archive.
 */
#include "foundation/Maindatamodule.h"
#include "foundation/frmSqlScript.h"
#include "platform/registry.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmSqlScript.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

namespace {

// Shown ahead of the server's own message, both for a failed query and for a failed update batch.
const QString kFailed =
    QStringLiteral("Scriptet ditt inneholder feil. Korriger scriptet, og kjør på nytt!");

// Returns empty bytes when the archive can't be opened or lacks the entry, so a contains() check
// on the result fails instead of crashing.
QByteArray zipEntry(const QString &archive, const char *name)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray content;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen(z, name, 0)) {
            // zip_stat() gives the unpacked size, which is what zip_fread() delivers.
            content.resize(qsizetype(st.size));
            zip_fread(f, content.data(), st.size);
            zip_fclose(f);
        }
    }
    // Closes the archive and frees it without writing anything back.
    zip_discard(z);
    return content;
}

} // namespace

class tst_SqlScript : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // A main data module signed in to a database of its own, as the console finds it.
    struct Fixture
    {
        // Declared before the data module so that it is destroyed after it, and the module's
        // connection goes before the database.
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        explicit Fixture(const QString &role = QString(), const QString &password = QString())
        {
            // Created over the database's own connection and not by the role signed in below, so a
            // separate role gets no rights to the table.
            db.connection().execScript(QStringLiteral("create table mvx_t (i int primary key)"));
            dm.sServer = testsupport::TestDatabase::socketDir();
            dm.sDatabase = db.name();
            dm.sUserName = role;
            dm.sPassword = password;
            // Opened after the four fields above are filled in, as they say where and as whom to
            // sign in.
            dm.dbMain->open();
            // The global points into this object, so a fixture must outlive the windows that use
            // it; the cases declare it first.
            Maindatamodule = &dm;
        }
        // Counts over the database's own connection and not the console's, so only committed rows
        // are seen.
        int rows()
        {
            return db.connection().scalar(QStringLiteral("select count(*) from mvx_t")).toInt();
        }
    };

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    void init() { env->clearSettings(); }

    void aQueryFillsTheGridWithItsColumns()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        TfrmSqlScript w;
        QCOMPARE(w.ui->mSqlScript->toPlainText(), QStringLiteral("select * from kunde"));
        // A colon inside a string stays text: the script is sent as typed.
        w.ui->mSqlScript->setPlainText(QStringLiteral(
            "select 1 as nr, ':ikke' as tekst\nunion all select 2, 'b'\norder by 1"));
        QTest::mouseClick(w.ui->btnKjor, Qt::LeftButton);
        QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('|')));
        QCOMPARE(w.qryScript->columnCount(), 2);
        QCOMPARE(w.qryScript->headerData(0, Qt::Horizontal).toString(), QStringLiteral("nr"));
        QCOMPARE(w.qryScript->rowCount(), 2);
        QCOMPARE(w.qryScript->item(0, 1)->text(), QStringLiteral(":ikke"));
        QVERIFY(!w.qryScript->item(0, 0)->isEditable());

        // An update run as a query executes and leaves no columns.
        w.ui->mSqlScript->setPlainText(QStringLiteral("insert into mvx_t values (7)"));
        QTest::mouseClick(w.ui->btnKjor, Qt::LeftButton);
        // The columns of the previous result have to be cleared as well, not just its rows.
        QCOMPARE(w.qryScript->columnCount(), 0);
        QCOMPARE(f.rows(), 1);
    }

    void aFailingQueryShowsTheServersError()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        TfrmSqlScript w;
        w.ui->mSqlScript->setPlainText(QStringLiteral("select * from finnes_ikke"));
        QTest::mouseClick(w.ui->btnKjor, Qt::LeftButton);
        // First the fixed text, then the server's error. The second must name the missing table
        // but not begin with the server's "ERROR" prefix, and the script stays in the editor to be
        // corrected.
        QCOMPARE(prompt.texts().size(), 2);
        QCOMPARE(prompt.texts().at(0), kFailed);
        QCOMPARE(prompt.shown().at(1).kind, platform::MessageKind::Error);
        QVERIFY2(prompt.texts().at(1).contains(QStringLiteral("finnes_ikke")),
                 qPrintable(prompt.texts().at(1)));
        QVERIFY(!prompt.texts().at(1).startsWith(QStringLiteral("ERROR")));
        QCOMPARE(w.ui->mSqlScript->toPlainText(), QStringLiteral("select * from finnes_ikke"));
    }

    void anUpdateScriptRunsItsBatches_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastText");
        // GO on a line of its own ends a batch, and the last batch needs none: the first batch
        // inserts 1 and 2, the second 3, which gives three rows.
        QTest::newRow("two batches, last without GO")
            << "insert into mvx_t values (1);\ninsert into mvx_t values (2)\nGO\ninsert into mvx_t "
               "values (3)"
            << true << 3 << "Script utført uten feil.";
        // Lower case go works too. The first batch stays in place with its one row; the second
        // inserts 2, fails on the missing table and is undone as a whole, so the count is 1 and
        // not 2.
        QTest::newRow("second batch fails")
            << "insert into mvx_t values (1)\ngo\ninsert into mvx_t values (2);\ninsert into "
               "finnes_ikke values (3)\ngo"
            << true << 1 << "finnes_ikke";
        // After a No nothing follows, so the question itself is the last text and no row is
        // inserted.
        QTest::newRow("answered No")
            << "insert into mvx_t values (1)" << false << 0 << "Du er i ferd med";
    }
    void anUpdateScriptRunsItsBatches()
    {
        QFETCH(QString, script);
        QFETCH(bool, confirm);
        QFETCH(int, rows);
        QFETCH(QString, lastText);
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        prompt.answer(confirm ? platform::Button::Yes : platform::Button::No);
        TfrmSqlScript w;
        w.ui->mSqlScript->setPlainText(script);
        QTest::mouseClick(w.ui->btnKjorOppdat, Qt::LeftButton);
        QVERIFY2(prompt.texts().last().contains(lastText), qPrintable(prompt.texts().join('|')));
        // Index 0 is the confirmation question, so the fixed text comes at 1 and the server's
        // error last.
        if (lastText == QLatin1String("finnes_ikke"))
            QCOMPARE(prompt.texts().at(1), kFailed);
        QCOMPARE(f.rows(), rows);
    }

    void theConsoleHasTheLoginsRightsOnly()
    {
        // Roles belong to the whole cluster and not to one database, so the process id keeps
        // parallel runs apart.
        const QString role = QStringLiteral("mvx_sql_%1").arg(QCoreApplication::applicationPid());
        auto admin = testsupport::TestDatabase::admin(QStringLiteral("role-admin"));
        admin->execScript(QStringLiteral("drop role if exists %1").arg(role));
        admin->execScript(QStringLiteral("create role %1 login password 'les'").arg(role));
        {
            // The role may log in but has been granted nothing on mvx_t, so the server itself has
            // to turn the query down.
            Fixture f(role, QStringLiteral("les"));
            testsupport::ScriptedPrompt prompt;
            TfrmSqlScript w;
            w.ui->mSqlScript->setPlainText(QStringLiteral("select * from mvx_t"));
            QTest::mouseClick(w.ui->btnKjor, Qt::LeftButton);
            QCOMPARE(prompt.texts().size(), 2);
            QVERIFY2(prompt.texts().at(1).contains(QStringLiteral("permission denied")),
                     qPrintable(prompt.texts().at(1)));
            // The database is dropped ahead of the role, since PostgreSQL refuses to drop a role
            // that objects in a database still depend on.
            f.dm.dbMain->close();
            f.db.connection().close();
            admin->execScript(
                QStringLiteral("drop database if exists %1 with (force)").arg(f.db.name()));
        }
        admin->execScript(QStringLiteral("drop role if exists %1").arg(role));
    }

    void shrinkRunsVacuumAndIsOnlyInTheStandardInstallation()
    {
        {
            Fixture f;
            testsupport::ScriptedPrompt prompt;
            prompt.answer(platform::Button::Yes);
            TfrmSqlScript w;
            // isHidden() tells whether the button was hidden explicitly. The window is not shown
            // in this case, so isVisible() would be false either way.
            QVERIFY(!w.ui->btnKomprimer->isHidden());
            QTest::mouseClick(w.ui->btnKomprimer, Qt::LeftButton);
            QCOMPARE(prompt.texts().last(),
                     QStringLiteral("Komprimering er ferdig utført uten feil."));
            QVERIFY(w.ui->mSqlScript->toPlainText().startsWith(QStringLiteral("VACUUM")));
        }
        platform::Registry r;
        // Written before the second window is constructed, which is then expected to hide the
        // button. init() clears the value again before the next case.
        r.writeInteger(QStringLiteral("Windows\\frmMain"), QStringLiteral("ModeIndex"), 2);
        r.sync();
        Fixture f;
        TfrmSqlScript w;
        QVERIFY(w.ui->btnKomprimer->isHidden());
    }

    void theExportWritesTheRowsAndOpensTheFile()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        // Records the documents to be opened, so the test can compare the path.
        testsupport::RecordingLauncher launcher;
        QTemporaryDir dir;
        TfrmSqlScript w;
        // Sends the workbook to the temporary folder, which is removed when the case ends.
        w.PrivPath = dir.path();
        w.ui->mSqlScript->setPlainText(
            QStringLiteral("select 'Dekkhotell' as navn, 42.5 as belop"));
        QTest::mouseClick(w.ui->btnKjor, Qt::LeftButton);
        w.EksporterTilExcelClick();
        QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('|')));
        const QString file = dir.filePath(QStringLiteral("SqlResultat.xlsx"));
        QCOMPARE(launcher.documents, QStringList{file});
        // An xlsx file is a zip archive in which texts sit in a shared table while numbers stand
        // in the sheet's cells. That is why the heading and the name are looked for here and the
        // amount in the sheet, where it must be a number with a decimal point.
        const QByteArray strings = zipEntry(file, "xl/sharedStrings.xml");
        QVERIFY(strings.contains("navn"));
        QVERIFY(strings.contains("Dekkhotell"));
        QVERIFY(zipEntry(file, "xl/worksheets/sheet1.xml").contains("<v>42.5</v>"));
    }
};

QTEST_MAIN(tst_SqlScript)
#include "tst_sqlscript.moc"
