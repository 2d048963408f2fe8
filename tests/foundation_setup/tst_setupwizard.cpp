/*
 * Drives the setup wizard through its own widgets against a live PostgreSQL test cluster, with a
 * scripted prompt answering the questions it asks. Walks go from page to page with clicks on Next;
 * two groups of cases skip the window and call the wizard's static restore and create functions.
 * Results are read back from the settings or over separate connections, so they show what was
 * stored and not just what the window displays. One test environment serves the whole run, and its
 * settings are cleared before each case. Databases made along the way get unique names and a guard
 * object that drops them afterwards.
 */
#include "foundation/CreateDatamodule.h"
#include "foundation/DatabaseUpgrade.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Program.h"
#include "foundation/frmLogin.h"
#include "foundation/frmSetupWizard.h"
#include "platform/localserver.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmSetupWizard.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

using platform::Registry;

namespace {

// The process id keeps two test runs on one cluster apart, and the counter keeps calls within a
// run apart: tag "new" as the first call in process 4711 gives mvx_wiz_new_4711_1. The tags are
// lower case letters, so the result can stand unquoted in SQL and is stored by the server exactly
// as written.
QString uniqueName(const char *tag)
{
    static int n = 0;
    return QStringLiteral("mvx_wiz_%1_%2_%3")
        .arg(QLatin1String(tag))
        .arg(QCoreApplication::applicationPid())
        .arg(++n);
}

// Drops the database when the test case ends, however it ends.
struct DropLater
{
    // Goes unquoted into the drop statement, so it has to be a plain lower case identifier like
    // those from uniqueName().
    QString name;
    // Declare the guard before the windows and connections that use the database: locals are
    // destroyed in reverse order, so the drop then comes last. Errors are swallowed because an
    // exception leaving a destructor ends the whole test program.
    ~DropLater()
    {
        // After a login the main data module holds this database open, so the modules are taken
        // down before the drop.
        DestroyDatamodules();
        try {
            auto admin = testsupport::TestDatabase::admin(QStringLiteral("drop-") + name);
            // "if exists" covers a case that stopped before the database was made, and "force"
            // ends sessions that would otherwise block the drop.
            admin->execScript(QStringLiteral("drop database if exists %1 with (force)").arg(name));
        } catch (const std::exception &) {
        }
    }
};

// Looks the name up in the server's catalogue with an exact, case-sensitive match, so it has to be
// given as the server stores it. The name is a bound value here and needs no quoting.
bool databaseExists(const QString &name)
{
    auto admin = testsupport::TestDatabase::admin(QStringLiteral("exists-") + name);
    return admin
               ->scalar(QStringLiteral("select count(*) from pg_database where datname = :n"),
                        {{QStringLiteral("n"), name}})
               .toInt() > 0;
}

// Sets the host alone; callers add the database or pass its name separately. A host that is a
// directory path makes the PostgreSQL client use the Unix socket in that directory instead of the
// network.
platform::ConnectionParameters server()
{
    platform::ConnectionParameters p;
    p.host = testsupport::TestDatabase::socketDir();
    return p;
}

// A zip archive with the given entries.
void writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    // A failing QVERIFY in this function returns from the function only. The test is marked as
    // failed, but the calling case runs on.
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    QList<QByteArray> keep; // libzip reads the buffers at close
    for (const auto &e : entries) {
        keep << e.second;
        // The final 0 tells libzip not to free the buffer, which stays with the list. When the
        // list grows it moves its QByteArray objects but not the bytes they point to, so the
        // pointers handed over earlier remain valid.
        zip_source_t *s = zip_source_buffer(z, keep.last().constData(), keep.last().size(), 0);
        QVERIFY(s);
        // With the overwrite flag, a second entry of the same name replaces the first instead of
        // failing.
        QVERIFY(zip_file_add(z, e.first.toUtf8().constData(), s, ZIP_FL_OVERWRITE) >= 0);
    }
    // The archive is written at this call, so a write error shows up here and not at the adds
    // above.
    QCOMPARE(zip_close(z), 0);
}

// Runs pg_dump into a file named "dump" in the folder and returns its bytes. A second call with
// the same folder writes to the same file. The result is empty if the file can't be opened, which
// callers have to check when they depend on a real dump.
QByteArray dumpOf(const QString &database, const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("dump"));
    QProcess p;
    // pg_dump reports errors on its error channel; merging puts them into the text that readAll()
    // returns for the warning below.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QDir(platform::LocalServer::binDir()).filePath(QStringLiteral("pg_dump")),
            {QStringLiteral("--format=custom"),
             QStringLiteral("--host=") + testsupport::TestDatabase::socketDir(),
             QStringLiteral("--dbname=") + database, QStringLiteral("--file=") + file});
    // Waits at most two minutes. A program that could not be started also ends up here, since
    // waitForFinished() then returns false. The failure is logged and the function goes on to the
    // file.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qWarning() << p.readAll();
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a _data twin runs
// once for each row of that table, and init() runs before each of those rows too.
class tst_SetupWizard : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // The click is handled before the call returns, so the new page can be checked on the
    // following line. A disabled button ignores the click and the wizard stays where it is.
    static void next(TfrmSetupWizard &w) { QTest::mouseClick(w.ui->btnNext, Qt::LeftButton); }

    // Walks the first pages to the database page, on the test cluster.
    static void toDatabasePage(TfrmSetupWizard &w, const QString &database)
    {
        // Expects a wizard still on its first page. A failed comparison leaves this helper but not
        // the calling case, which then goes on from whatever page the wizard reached.
        next(w);
        QCOMPARE(w.ui->pcWizard->currentWidget(), w.ui->tsServer);
        w.ui->dbedServerName->setEditText(testsupport::TestDatabase::socketDir());
        next(w);
        QCOMPARE(w.ui->pcWizard->currentWidget(), w.ui->tsDatabase);
        // The name is typed, not picked from the list, so it may belong to a database that does
        // not exist. The click on Next is left to the caller, because its outcome is what the
        // cases differ in.
        w.ui->dbcbDatabase->setEditText(database);
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    // The first case ends with "Initiated" set, and the cancel case after it expects the value to
    // be unset; without clearing, the cases would depend on their order.
    void init() { env->clearSettings(); }

    // Runs the whole road of a new installation: the wizard makes the database, its contents are
    // read back over another connection, and then a login is made with the same server and
    // database.
    void newWorkstationGetsItsDatabaseAndSignsInAtTheCurrentVersion()
    {
        QVERIFY(ProgramHooks().runSetupWizard);
        const DropLater drop{uniqueName("new")};
        testsupport::ScriptedPrompt prompt;
        prompt.answer(platform::Button::Yes); // fetch the installation's database
        // The dialog handler stores what it sees in these variables and the checks follow after
        // the wizard has closed. QVERIFY and QCOMPARE return without a value on failure, which a
        // handler that must return the dialog's result cannot do.
        QString defaultServer, defaultUser;
        QStringList pages;
        bool nextEnabledWithSuppliedVat = false;
        double vatShown = 0;
        QString suppliedName, finishCaption, keptName, keptOrgnr, pageAfterPrior;
        // Has to be registered before the wizard is started, as the start call further down does
        // not come back until the dialog is done. The cast inside is unchecked, so the name given
        // here must belong to a TfrmSetupWizard.
        prompt.onDialog(QStringLiteral("frmSetupWizard"), [&](QDialog &dlg) {
            auto &w = static_cast<TfrmSetupWizard &>(dlg);
            dlg.show();
            // Both defaults are read before toDatabasePage() types its own server name over the
            // first.
            defaultServer = w.ui->dbedServerName->currentText();
            defaultUser = w.ui->dbedUserName->text();
            toDatabasePage(w, drop.name);
            // No database has this name yet, so this click brings up the question that the queued
            // Yes answers, and the restore page follows.
            next(w);
            pages << w.ui->pcWizard->currentWidget()->objectName();
            next(w); // the installation's own copy: no archive named
            pages << w.ui->pcWizard->currentWidget()->objectName();
            // Read before the field is overwritten, to see the placeholder name that a newly made
            // database carries.
            suppliedName = w.ui->IN_NAVN->text();
            w.ui->IN_NAVN->setText(QStringLiteral("Dekk og Felg AS"));
            w.ui->IN_ADRESSE1->setText(QStringLiteral("Storgata 1"));
            w.ui->IN_ORGNR->setText(QStringLiteral("987654321"));
            // Back to the database page and on again: the row being edited stays as typed.
            QTest::mouseClick(w.ui->btnPrior, Qt::LeftButton);
            // Prior from the company page is expected to land on the database page, passing over
            // the restore page. The second trip forward must not ask about creating the database
            // again: the check on the prompt allows one question for the entire walk.
            pageAfterPrior = w.ui->pcWizard->currentWidget()->objectName();
            next(w);
            keptName = w.ui->IN_NAVN->text();
            keptOrgnr = w.ui->IN_ORGNR->text();
            // The new database carries the VAT rate, so the company pages can be left.
            nextEnabledWithSuppliedVat = w.ui->btnNext->isEnabled();
            next(w);
            // The case does not type a rate anywhere, so the 25 expected here has to come from the
            // new database.
            vatShown = w.ui->IN_MVASATS->value();
            next(w);
            pages << w.ui->pcWizard->currentWidget()->objectName();
            w.ui->IN_MATERIALSATS->setValue(3);
            next(w);
            pages << w.ui->pcWizard->currentWidget()->objectName();
            finishCaption = w.ui->btnNext->text();
            // On the last page the same button, now captioned as the finish button, completes the
            // wizard, so the result returned next is that of a finished run.
            next(w);
            return dlg.result();
        });
        // The handler above runs inside this call; the captured variables hold nothing useful
        // until it returns.
        QVERIFY(KjorOppsettVeiviser());
        QVERIFY2(prompt.texts().size() == 1, qPrintable(prompt.texts().join('|')));
        QVERIFY(prompt.texts().at(0).contains(QStringLiteral("Vil du opprette Molvex databasen")));
        QCOMPARE(defaultServer, QStringLiteral("(lokal)"));
        QCOMPARE(defaultUser, platform::LocalServer::currentUser());
        QVERIFY(nextEnabledWithSuppliedVat);
        QCOMPARE(vatShown, 25.0);
        QCOMPARE(pageAfterPrior, QStringLiteral("tsDatabase"));
        QCOMPARE(keptName, QStringLiteral("Dekk og Felg AS"));
        QCOMPARE(keptOrgnr, QStringLiteral("987654321"));
        QCOMPARE(suppliedName, QStringLiteral("TAST DITT FIRMANAVN"));
        QCOMPARE(finishCaption, QStringLiteral("&Fullfør"));
        QCOMPARE(pages,
                 (QStringList{QStringLiteral("tsRestoreDatabase"), QStringLiteral("tsCompany"),
                              QStringLiteral("tsOther"), QStringLiteral("tsFinal")}));

        // The fallback is false, so a value that was never written fails the check just like a
        // false one.
        QVERIFY(Registry().boolOr(QString(), QStringLiteral("Initiated"), false));
        QCOMPARE(Registry().stringOr(QStringLiteral("Security"), QStringLiteral("Database"), {}),
                 drop.name);

        {
            // A separate session sees committed rows only, so an edit that the wizard had left
            // pending would show up here as a missing value.
            platform::Connection c(QStringLiteral("check-new"));
            auto p = server();
            p.database = drop.name;
            c.setParameters(p);
            c.open();
            QSqlQuery q =
                c.exec(QStringLiteral("select in_navn, in_adresse1, in_mvasats, in_materialsats, "
                                      "in_dbversion, in_orgnr from innstill"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("Dekk og Felg AS"));
            QCOMPARE(q.value(1).toString(), QStringLiteral("Storgata 1"));
            QCOMPARE(q.value(2).toDouble(), 25.0);
            QCOMPARE(q.value(3).toDouble(), 3.0);
            // Made at the program's version: the first login has no steps left.
            QCOMPARE(q.value(4).toDouble(), double(TDatabaseUpgrade::TargetVersion));
            QCOMPARE(q.value(5).toString(), QStringLiteral("987654321"));
            // The base data the main road's checks need.
            auto count = [&](const char *sql) { return c.scalar(QString::fromUtf8(sql)).toInt(); };
            QCOMPARE(count("select count(*) from kundegruppe"), 1);
            QCOMPARE(count("select count(*) from betalingsbetingelse where bt_id = 1 and "
                           "bt_dagerkreditt = 0"),
                     1);
            QVERIFY(count("select count(*) from betalingsbetingelse where bt_dagerkreditt > 0") >= 1);
            QCOMPARE(count("select count(*) from leveringsbetingelse"), 1);
            // The inner joins follow the department reference from the settings row to the
            // department and on to its customer. The count is 1 only if both links hold and the
            // typed company name has also reached the customer row.
            QCOMPARE(count("select count(*) from avdeling a join innstill i on i.in_av_ku_id = "
                           "a.av_ku_id join kunde k on k.ku_id = a.av_ku_id "
                           "where k.ku_navn = 'Dekk og Felg AS'"),
                     1);
            // Inner joins again: a reference to a missing customer, or a customer without a valid
            // postal place, brings the count down to 0.
            QCOMPARE(count("select count(*) from kunde k join innstill i on i.in_kontant_ku_id = "
                           "k.ku_id join poststed p on p.po_id = k.ku_po_id"),
                     1);
            // Two articles with one stock row each give 2. An article without a stock row,
            // supplier or group drops out of the count, and a doubled stock row would raise it.
            QCOMPARE(count("select count(*) from vare v join beholdning b on b.bh_va_id = v.va_id "
                           "where v.va_id in ('-', 'VM') and v.va_le_id is not null "
                           "and v.va_vg_id is not null"),
                     2);
            // The employee row has to carry the login name of the user running the test.
            // coalesce() makes an empty an_sluttet count as 0, which a plain comparison with null
            // would not match.
            QCOMPARE(c.scalar(QStringLiteral("select count(*) from ansatt where an_sql_login = :l "
                                             "and an_selger = 1 and coalesce(an_sluttet, 0) = 0"),
                              {{QStringLiteral("l"), platform::LocalServer::currentUser()}})
                         .toInt(),
                     1);
            // A new counter number does not meet a row made here.
            QCOMPARE(count("select li_nesteid from ledigid where li_navn = 'KU_ID'"), 3);
        }

        // The first login brings the copy up to the program's version.
        prompt.clear();
        QVERIFY(LoggInnOgStartHovedvindu(
            {QStringLiteral("molvex"), testsupport::TestDatabase::socketDir(), drop.name,
             platform::LocalServer::currentUser(), QStringLiteral("x")}));
        // The login sets the global data module and leaves it connected to the new database. It
        // stays open until the guard declared at the top of the case takes it down.
        QVERIFY(Maindatamodule && Maindatamodule->dbMain->isOpen());
        QCOMPARE(Maindatamodule->dbMain->scalar(QStringLiteral("select in_dbversion from innstill"))
                     .toDouble(),
                 double(TDatabaseUpgrade::TargetVersion));
        // The pointer is cleared along with the window so that later code does not find a deleted
        // one.
        delete frmLogin;
        frmLogin = nullptr;
    }

    // The two answers are used in order: No keeps the wizard open, Yes closes it. The same
    // question is therefore expected twice.
    void cancelAsksAndLeavesTheWorkstationUninitiated()
    {
        testsupport::ScriptedPrompt prompt;
        prompt.answer(platform::Button::No);
        prompt.answer(platform::Button::Yes);
        bool openAfterNo = false;
        prompt.onDialog(QStringLiteral("frmSetupWizard"), [&](QDialog &dlg) {
            auto &w = static_cast<TfrmSetupWizard &>(dlg);
            dlg.show();
            next(w);
            // Next is not clicked after this, so no connection to the made-up host is attempted
            // and the name can reach the settings only through the cancelled wizard.
            w.ui->dbedServerName->setEditText(QStringLiteral("dbserver.verksted.local"));
            QTest::mouseClick(w.ui->btnCancel, Qt::LeftButton);
            // Has to be read between the two clicks, as the second one closes the dialog.
            openAfterNo = dlg.isVisible();
            QTest::mouseClick(w.ui->btnCancel, Qt::LeftButton);
            return dlg.result();
        });
        QVERIFY(!KjorOppsettVeiviser());
        QVERIFY(openAfterNo);
        // Comparing with a list of two equal texts checks the number of questions and their
        // wording at once.
        QCOMPARE(prompt.texts(),
                 QStringList(2, QStringLiteral("Vil du avslutte installasjonsveiviseren ?")));
        QVERIFY(!Registry().boolOr(QString(), QStringLiteral("Initiated"), false));
        // A cancelled wizard still keeps what was typed for the login window.
        QCOMPARE(Registry().stringOr(QStringLiteral("Security"), QStringLiteral("Server"), {}),
                 QStringLiteral("dbserver.verksted.local"));
    }

    // What a clerk reads on the pages and in the question for a missing database: one
    // word for the wizard, no installation disc (the program makes the database itself),
    // and a Start button that says what it does.
    void textsAClerkReads_data()
    {
        // An object name is either a label or button, such as "Button1", the same with ".toolTip"
        // added to look at its tooltip, or the word "question" for the first prompt text.
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("mustContain");
        QTest::newRow("welcome heading")
            << "lblWelcomeHeading" << "Velkommen til Molvex installasjonsveiviser";
        QTest::newRow("empty backup field") << "lblRestoreText" << "La feltet stå tomt";
        QTest::newRow("new database") << "lblRestoreText" << "ny standard database";
        QTest::newRow("Start button caption") << "Button1" << "Start";
        QTest::newRow("Start button tooltip") << "Button1.toolTip" << "Starter databaseserveren";
        QTest::newRow("missing database question")
            << "question" << "Vil du opprette Molvex databasen nå";
    }
    // The general checks on all texts are repeated for each row; the row itself adds one text that
    // a given widget must contain.
    void textsAClerkReads()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, mustContain);
        testsupport::ScriptedPrompt prompt;
        prompt.answer(platform::Button::No);
        TfrmSetupWizard w;
        w.show();

        // Every text of the window: captions, labels, buttons and their tooltips.
        QStringList all{w.windowTitle()};
        // findChildren() goes down through all levels, so widgets on pages that are not being
        // shown are included.
        for (QWidget *page : w.findChildren<QWidget *>())
            all << page->windowTitle() << page->toolTip();
        for (QLabel *l : w.findChildren<QLabel *>())
            all << l->text();
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
            all << b->text();
        toDatabasePage(w, uniqueName("missing"));
        next(w);
        // The No to creating the database is followed by a message that a database must be chosen,
        // which makes two texts.
        QCOMPARE(prompt.texts().size(), 2);
        all << prompt.texts();
        // Matches CD as a word of its own or followed by an apostrophe or hyphen, so "CD-en" is
        // caught while "ABCDE" is not.
        static const QRegularExpression disc(QStringLiteral("\\bCD\\b|CD'|CD-"));
        for (const QString &t : std::as_const(all)) {
            QVERIFY2(!t.contains(disc), qPrintable(t));
            QVERIFY2(!t.contains(QStringLiteral("installasjons veiviser")), qPrintable(t));
        }

        QString text;
        // The tooltip form is sorted out before the lookups, because "Button1.toolTip" is not an
        // object name; section() cuts it down to "Button1". A plain name is tried as a label first
        // and then as a button, and a name that fits neither fails the row.
        if (objectName == QLatin1String("question")) {
            text = prompt.texts().first();
        } else if (objectName.endsWith(QLatin1String(".toolTip"))) {
            auto *b = w.findChild<QAbstractButton *>(objectName.section(QLatin1Char('.'), 0, 0));
            QVERIFY(b);
            text = b->toolTip();
        } else if (auto *l = w.findChild<QLabel *>(objectName)) {
            text = l->text();
        } else {
            auto *b = w.findChild<QAbstractButton *>(objectName);
            QVERIFY(b);
            text = b->text();
        }
        QVERIFY2(text.contains(mustContain), qPrintable(text));
        w.reject();
    }

    void anExistingDatabaseOpensOnTheRightPage_data()
    {
        // The second row uses the placeholder name that a newly made database carries, which the
        // wizard is expected to take as not set up yet.
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("page");
        QTest::newRow("set up") << QStringLiteral("Dekk og Felg AS") << QStringLiteral("tsFinal");
        QTest::newRow("not set up")
            << QStringLiteral("TAST DITT FIRMANAVN") << QStringLiteral("tsCompany");
    }
    void anExistingDatabaseOpensOnTheRightPage()
    {
        QFETCH(QString, company);
        QFETCH(QString, page);
        testsupport::TestDatabase db(QStringLiteral("wiz"));
        // The address and the rate of 0 are the same for both rows, so the company name alone
        // decides which page opens.
        db.connection().exec(
            QStringLiteral("update innstill set in_navn = :n, in_adresse1 = 'Storgata 1', "
                           "in_mvasats = 0"),
            {{QStringLiteral("n"), company}});
        testsupport::ScriptedPrompt prompt;
        TfrmSetupWizard w;
        w.show();
        // Typed in capitals on purpose: a name that differs only in case must be recognised as the
        // existing database, without the question about creating one. The lookup in the list below
        // is exact and uses the name as stored.
        toDatabasePage(w, db.name().toUpper());
        QVERIFY(w.ui->dbcbDatabase->findText(db.name()) >= 0);
        next(w);
        QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('|')));
        QCOMPARE(w.ui->pcWizard->currentWidget()->objectName(), page);
        if (page == QLatin1String("tsCompany")) {
            // Next waits for a company name, a visiting address and a VAT rate.
            QVERIFY(!w.ui->btnNext->isEnabled());
            // The address is already filled in from the update above. With a name but a rate of 0
            // Next stays off, with 25 it comes on, and clearing the address turns it off again, so
            // each of the three fields is shown to matter.
            w.ui->IN_NAVN->setText(QStringLiteral("Dekk og Felg AS"));
            QVERIFY(!w.ui->btnNext->isEnabled());
            w.ui->IN_MVASATS->setValue(25);
            QVERIFY(w.ui->btnNext->isEnabled());
            w.ui->IN_ADRESSE1->clear();
            QVERIFY(!w.ui->btnNext->isEnabled());
        }
        w.reject();
    }

    void anUnreachableServerIsReportedAndTheWizardStays()
    {
        testsupport::ScriptedPrompt prompt;
        TfrmSetupWizard w;
        w.show();
        next(w);
        // An existing but empty directory holds no server socket, so the connection fails at once,
        // without waiting for a network timeout.
        QTemporaryDir empty;
        w.ui->dbedServerName->setEditText(empty.path());
        next(w);
        QCOMPARE(w.ui->pcWizard->currentWidget(), w.ui->tsServer);
        QCOMPARE(prompt.shown().size(), 1);
        QCOMPARE(prompt.shown().first().kind, platform::MessageKind::Error);
        w.reject();
    }

    // The first prompt is the question about the missing database, answered No; the message
    // checked here comes after it, hence last().
    void noDatabaseChosenStaysOnTheDatabasePage()
    {
        testsupport::ScriptedPrompt prompt;
        prompt.answer(platform::Button::No);
        TfrmSetupWizard w;
        w.show();
        toDatabasePage(w, uniqueName("none"));
        next(w);
        QCOMPARE(w.ui->pcWizard->currentWidget(), w.ui->tsDatabase);
        QCOMPARE(prompt.texts().last(),
                 QStringLiteral(
                     "Kan ikke fullføre installasjonsveiviseren før du har valgt en database"));
        w.reject();
    }

    void restoreBringsBackTheSameRows()
    {
        testsupport::TestDatabase source(QStringLiteral("wizsrc"));
        source.connection().exec(
            QStringLiteral("update innstill set in_navn = 'Felgen AS', in_mvasats = 25"));
        // The same count is run on the source and on the restored copy, leaving out the server's
        // own schemas, so a table lost on the way shows as a difference.
        const QString countSql = QStringLiteral(
            "select count(*) from information_schema.tables where table_schema not in "
            "('pg_catalog', 'information_schema')");
        const int tables = source.connection().scalar(countSql).toInt();
        QTemporaryDir dir;
        const QByteArray dump = dumpOf(source.name(), dir.path());
        QVERIFY(!dump.isEmpty());
        const QString archive = dir.filePath(QStringLiteral("MolvexData.zip"));
        // The entry name matters: an archive without a dump under its expected name is one of the
        // refused kinds in the broken archive case.
        writeZip(archive, {{QStringLiteral("MolvexDB.dump"), dump}});

        const DropLater drop{uniqueName("restore")};
        // Through the wizard's restore page, as the user does it.
        testsupport::ScriptedPrompt prompt;
        prompt.answer(platform::Button::Yes);
        TfrmSetupWizard w;
        w.show();
        toDatabasePage(w, drop.name);
        next(w);
        QCOMPARE(w.ui->pcWizard->currentWidget(), w.ui->tsRestoreDatabase);
        // A path to a missing file switches Next off, while an empty field, as in the first case,
        // lets the user go on without an archive.
        w.ui->dbedRestoreFileName->setText(dir.filePath(QStringLiteral("finnes-ikke.zip")));
        QVERIFY(!w.ui->btnNext->isEnabled());
        w.ui->dbedRestoreFileName->setText(archive);
        next(w);
        QVERIFY2(prompt.texts().size() == 1, qPrintable(prompt.texts().join('|')));
        // The company page is expected even though the restored name is not the placeholder; an
        // existing database with such a name opens on the final page instead.
        QCOMPARE(w.ui->pcWizard->currentWidget(), w.ui->tsCompany);
        QCOMPARE(w.ui->IN_NAVN->text(), QStringLiteral("Felgen AS"));
        w.reject();

        platform::Connection c(QStringLiteral("check-restore"));
        auto p = server();
        p.database = drop.name;
        c.setParameters(p);
        c.open();
        QCOMPARE(c.scalar(countSql).toInt(), tables);
        QCOMPARE(c.scalar(QStringLiteral("select in_mvasats from innstill")).toDouble(), 25.0);
    }

    void aBrokenArchiveLeavesNothing_data()
    {
        // The number selects the branch that builds the archive in the test below; anything other
        // than 0, 1 or 2 takes the last branch.
        QTest::addColumn<int>("kind");
        QTest::newRow("not a zip") << 0;
        QTest::newRow("no dump inside") << 1;
        QTest::newRow("dump cut short") << 2;
        QTest::newRow("dump of something else") << 3;
    }
    void aBrokenArchiveLeavesNothing()
    {
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("MolvexData.zip"));
        if (kind == 0) {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("dette er ikke et arkiv");
        } else if (kind == 1) {
            writeZip(archive, {{QStringLiteral("lesmeg.txt"), QByteArray("hei")}});
        } else if (kind == 2) {
            testsupport::TestDatabase source(QStringLiteral("wizcut"));
            const QByteArray dump = dumpOf(source.name(), dir.path());
            // Makes sure there was a proper dump to cut. If pg_dump had failed, the row would pass
            // for the wrong reason.
            QVERIFY(dump.size() > 1000);
            // Keeps the first two thirds, for example 2000 of 3000 bytes, so the file starts like
            // a genuine dump and then ends early.
            writeZip(archive, {{QStringLiteral("MolvexDB.dump"), dump.left(dump.size() * 2 / 3)}});
        } else {
            // This dump is complete and well formed but holds a single unrelated table, so it has
            // to be refused for its contents and not because it can't be read.
            auto admin = testsupport::TestDatabase::admin(QStringLiteral("other-db"));
            const QString other = uniqueName("other");
            admin->execScript(QStringLiteral("create database %1").arg(other));
            // Lives until the end of this branch, so the other database is gone before the restore
            // is tried; by then the archive already has its copy.
            const DropLater dropOther{other};
            {
                platform::Connection c(QStringLiteral("other-fill"));
                auto p = server();
                p.database = other;
                c.setParameters(p);
                c.open();
                c.execScript(
                    QStringLiteral("create table noe (id int); insert into noe values (1)"));
            }
            writeZip(archive, {{QStringLiteral("MolvexDB.dump"), dumpOf(other, dir.path())}});
        }
        const QString name = uniqueName("broken");
        const DropLater drop{name};
        bool raised = false;
        // Only a platform::Error counts as a refusal. An exception of another type is not caught
        // here and fails the case.
        try {
            TfrmSetupWizard::RestoreFromArchive(server(), name, archive);
        } catch (const platform::Error &e) {
            raised = true;
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(raised);
        // Holds whether the restore stopped before creating the database or removed it again after
        // failing. The guard above is there for the run in which this check fails.
        QVERIFY(!databaseExists(name));
    }

    void unsafeDatabaseNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // The quote would end a quoted identifier, and the rest would then run as a statement of
        // its own.
        QTest::newRow("quote") << QStringLiteral("x\"; drop database postgres; --");
        QTest::newRow("blank") << QStringLiteral("molvex db");
        // PostgreSQL keeps 63 bytes of a name by default and cuts the rest, so a database asked
        // for with 64 letters would end up under a different name.
        QTest::newRow("too long") << QString(64, QLatin1Char('a'));
    }
    void unsafeDatabaseNamesAreRefused()
    {
        QFETCH(QString, name);
        bool raised = false;
        try {
            TfrmSetupWizard::CreateSuppliedDatabase(server(), name);
        } catch (const platform::Error &) {
            raised = true;
        }
        QVERIFY(raised);
        // Shows that the statement hidden in the first row's name was not carried out.
        QVERIFY(databaseExists(QStringLiteral("postgres")));
    }
};

// Supplies main() with a widget application. The moc file is included below because a class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_SetupWizard)
#include "tst_setupwizard.moc"
