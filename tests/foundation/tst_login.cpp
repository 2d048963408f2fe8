/*
 * Signs in to a live PostgreSQL server, both through the login window and through the direct start
 * with command-line arguments, and checks the answer, the messages shown and the settings stored.
 * Each test makes a Fixture with its own database and role, then a ScriptedPrompt that stands in
 * for the user and records messages. The window tests fill the fields and click inside a dialog
 * handler, most of them through runDialog. State shared between tests is global: the settings, the
 * data modules, frmLogin and the hooks. init() resets the settings and the creation hook, while
 * the Fixture's destructor takes down the data modules.
 */
#include "foundation/CreateDatamodule.h"
#include "foundation/DatabaseUpgrade.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Program.h"
#include "foundation/frmLogin.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmLogin.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

using platform::Registry;

namespace {

// One filling of the login window followed by a click on OK. An empty server or database is
// replaced by the test's own, so an attempt cannot leave those two fields blank; an empty user or
// password is typed as it is.
struct Attempt
{
    QString user;
    QString password;
    QString server = {}; // empty: the test cluster
    QString database = {}; // empty: the test database
};

} // namespace

class tst_Login : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Incremented before each Fixture, so role names differ within a run. PostgreSQL roles belong
    // to the whole cluster and not to one database, so the process id in the name also keeps
    // parallel runs apart: process 4711 starts with mvx_kari_4711_1.
    int roleCounter = 0;

    // A database of its own and a role with a password that may use it.
    struct Fixture
    {
        // The destructor body still needs this connection and the database name; members are
        // destroyed only after that body has run.
        testsupport::TestDatabase db;
        QString role;
        explicit Fixture(int n)
        {
            // Lower-case letters, digits and underscores only: the name goes unquoted into SQL,
            // where PostgreSQL folds it to lower case, and it is later compared with current_user
            // exactly.
            role = QStringLiteral("mvx_kari_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
            // As superuser the role can use the tables another user made in the database, without
            // any grants.
            db.connection().execScript(
                QStringLiteral("create role %1 superuser login password 'riktig'").arg(role));
        }
        ~Fixture()
        {
            // The order matters. The data modules go first, then the Fixture's own connection, and
            // the drops run over an admin connection because PostgreSQL will not drop the database
            // a session is connected to. "force" ends sessions that remain. The role goes last,
            // since it cannot be dropped while objects in a database still depend on it.
            DestroyDatamodules();
            // A destructor is noexcept by default, so an exception leaving it would end the whole
            // test run. A failed drop therefore does not change the test's result.
            try {
                db.connection().close();
                auto admin = testsupport::TestDatabase::admin(QStringLiteral("drop-") + role);
                admin->execScript(QStringLiteral("drop database if exists %1 with (force)").arg(db.name()));
                admin->execScript(QStringLiteral("drop role if exists %1").arg(role));
            } catch (const std::exception &) {
            }
        }
    };

    // Shows the login modally through the scripted prompt and makes the attempts in
    // order while the window stays open. Returns Login's answer; `stillOpen` tells
    // after how many attempts the window was still visible.
    bool runDialog(TfrmLogin &login, testsupport::ScriptedPrompt &prompt, Fixture &f,
                   const QList<Attempt> &attempts, QList<bool> *openAfter = nullptr)
    {
        // Registered before Login is called, as the handler runs while Login waits for the dialog.
        // It holds references to this function's arguments and must not run after the return.
        prompt.onDialog(QStringLiteral("frmLogin"), [&](QDialog &dlg) {
            // Visibility is how the loop tells whether an attempt closed the window, so the window
            // has to be visible before the first click.
            dlg.show();
            for (const Attempt &a : attempts) {
                login.ui->edServer->setEditText(a.server.isEmpty() ? testsupport::TestDatabase::socketDir() : a.server);
                login.ui->edDatabase->setEditText(a.database.isEmpty() ? f.db.name() : a.database);
                login.ui->edUserName->setText(a.user);
                login.ui->edPassword->setText(a.password);
                QTest::mouseClick(login.ui->btnOKLogin, Qt::LeftButton);
                // Noted before the break below, so the attempt that closes the window gets an
                // entry too: two refusals and a closing third give true, true, false.
                if (openAfter)
                    *openAfter << dlg.isVisible();
                // Attempts after the closing one are not made, which makes the list shorter than
                // the attempts given.
                if (!dlg.isVisible())
                    break;
            }
            // With the attempts used up and the window still open, the login is given up here so
            // that Login can return.
            if (dlg.isVisible())
                dlg.reject();
            return dlg.result();
        });
        // Empty arguments leave the choice of server, database and user to what the handler types.
        return login.Login(QString(), QString(), QString(), QString(), QString());
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    // Qt Test calls this before each test function and each data row. Without it a login stored by
    // one test would fill the fields of the next, and a hook that waits or throws would stay in
    // place.
    void init()
    {
        env->clearSettings();
        TCreateDatamodule::beforeCreate = nullptr;
    }

    void rightPasswordSignsIn()
    {
        // Declared first and so destroyed last: the window and the prompt are gone before the data
        // modules are taken down and the database is dropped. The other window tests keep the same
        // order.
        Fixture f(++roleCounter);
        testsupport::ScriptedPrompt prompt;
        TfrmLogin login;
        QVERIFY(runDialog(login, prompt, f, {{f.role, QStringLiteral("riktig")}}));
        QVERIFY(Maindatamodule && Maindatamodule->dbMain->isOpen());
        // Asks the server who is signed in, rather than trusting what the client was told to use.
        QCOMPARE(Maindatamodule->dbMain->scalar(QStringLiteral("select current_user")).toString(), f.role);
        QVERIFY2(prompt.shown().isEmpty(), qPrintable(prompt.texts().join('|')));
        // What was used is stored, the password protected.
        QCOMPARE(Registry().stringOr(QStringLiteral("Security"), QStringLiteral("UserName"), {}), f.role);
        // A missing value reads as -1 and fails the comparison.
        QCOMPARE(Registry().floatOr(QStringLiteral("Db"), QStringLiteral("LastDbVersion"), -1), login.CurrentDbVersion);
        // The raw file is searched instead of one key, so the clear text would be found wherever
        // it was written.
        QFile settings(env->settingsFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains("riktig"));
    }

    // Each row breaks one thing only. The empty database in the first row becomes the test's own,
    // so just the password is wrong; the second has the right password and a database that does
    // not exist.
    void refusalsUseATryAndLeaveTheWindowOpen_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "feil" << "" << "Feil brukernavn eller passord";
        QTest::newRow("missing database") << "riktig" << "finnes_ikke" << "Ingen database ble funnet";
    }
    void refusalsUseATryAndLeaveTheWindowOpen()
    {
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(QString, message);
        Fixture f(++roleCounter);
        testsupport::ScriptedPrompt prompt;
        TfrmLogin login;
        QList<bool> open;
        QVERIFY(!runDialog(login, prompt, f, {{f.role, password, QString(), database}}, &open));
        QCOMPARE(open, QList<bool>{true});
        QCOMPARE(prompt.texts(), QStringList{message});
        // A refusal leaves the main data module in place with its connection closed, ready for
        // another try.
        QVERIFY(!Maindatamodule->dbMain->isOpen());
        QVERIFY(login.ui->btnOKLogin->isEnabled());
    }

    // A role the server does not know gives the same text as a wrong password.
    void unknownRoleIsARefusedLogin()
    {
        Fixture f(++roleCounter);
        testsupport::ScriptedPrompt prompt;
        TfrmLogin login;
        runDialog(login, prompt, f, {{QStringLiteral("ingen_slik_rolle"), QStringLiteral("x")}});
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Feil brukernavn eller passord")});
    }

    void twoRefusalsThenAnotherFailureCloseTheWindow()
    {
        Fixture f(++roleCounter);
        QTemporaryDir nowhere;
        // A local server that cannot be made: an error that is not the server's.
        qputenv("MOLVEX_PGBIN", nowhere.filePath(QStringLiteral("bin")).toLocal8Bit());
        qputenv("MOLVEX_PGDATA", nowhere.filePath(QStringLiteral("data")).toLocal8Bit());
        testsupport::ScriptedPrompt prompt;
        TfrmLogin login;
        QList<bool> open;
        const bool ok = runDialog(login, prompt, f,
                                  {{f.role, QStringLiteral("feil1")},
                                   {f.role, QStringLiteral("feil2")},
                                   {f.role, QStringLiteral("riktig"), QStringLiteral("(lokal)")}},
                                  &open);
        // Unset before the first check: a failing QVERIFY returns at once and would leave the
        // variables set for the tests that follow.
        qunsetenv("MOLVEX_PGBIN");
        qunsetenv("MOLVEX_PGDATA");
        QVERIFY(!ok);
        QCOMPARE(open, (QList<bool>{true, true, false}));
        QCOMPARE(prompt.shown().size(), 3);
        // This text has a full stop and a carriage return after the refusal's words, and more may
        // follow, so only the beginning is compared.
        QVERIFY(prompt.texts().at(2).startsWith(QStringLiteral("Feil brukernavn eller passord.\r")));
    }

    void okBeforeTheModulesExistWaitsAndConnectsOnce()
    {
        Fixture f(++roleCounter);
        testsupport::ScriptedPrompt prompt;
        std::atomic<bool> release{false};
        // Holds back creation until the timer below sets the flag. The loop handles no events, so
        // the hook has to run on another thread than the timer; on the same one the flag would
        // never be set. That is also why it is atomic.
        TCreateDatamodule::beforeCreate = [&] {
            while (!release.load())
                QThread::msleep(2);
        };
        bool disabledWhileWaiting = false;
        int connects = 0;
        TfrmLogin login;
        // Fires while the click on OK waits for the modules, which requires that wait to process
        // events. The buttons are read before the release, while creation is certainly still held
        // back.
        QTimer::singleShot(100, &login, [&] {
            disabledWhileWaiting = !login.ui->btnOKLogin->isEnabled() && !login.ui->btnCancel->isEnabled();
            QVERIFY(Maindatamodule == nullptr || !DatamodulesReady.load());
            release = true;
        });
        QVERIFY(runDialog(login, prompt, f, {{f.role, QStringLiteral("riktig")}}));
        QVERIFY(disabledWhileWaiting);
        // Counts the server's sessions for this role in this database. The Fixture's own
        // connection existed before the role and has another user, so it is not counted; a second
        // connection left open by the login would give 2.
        connects = Maindatamodule->dbMain->scalar(
            QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                           "and usename = current_user and application_name = 'Molvex'")).toInt();
        QCOMPARE(connects, 1);
    }

    void failedCreationIsShownOnceAndEndsTheStart()
    {
        Fixture f(++roleCounter);
        testsupport::ScriptedPrompt prompt;
        // The user and password are right, so the failure can only come from creating the modules.
        TCreateDatamodule::beforeCreate = [] {
            throw platform::Error(QStringLiteral("Datamodulene kunne ikke lages"));
        };
        TfrmLogin login;
        QVERIFY(!runDialog(login, prompt, f, {{f.role, QStringLiteral("riktig")}}));
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Datamodulene kunne ikke lages")});
        QVERIFY(login.createFailed());
        QVERIFY(Maindatamodule == nullptr);
    }

    void emptyUserNameSignsInAsTheSystemUser()
    {
        Fixture f(++roleCounter);
        testsupport::ScriptedPrompt prompt;
        TfrmLogin login;
        QVERIFY(runDialog(login, prompt, f, {{QString(), QStringLiteral("ignoreres")}}));
        QVERIFY(Maindatamodule->dbMain->isOpen());
        // The user stays empty all the way into the connection parameters; no name is filled in on
        // the way.
        QCOMPARE(Maindatamodule->dbMain->parameters().user, QString());
    }

    void cancelWritesTheFieldsAsTheyStand()
    {
        Fixture f(++roleCounter);
        testsupport::ScriptedPrompt prompt;
        TfrmLogin login;
        prompt.onDialog(QStringLiteral("frmLogin"), [&](QDialog &dlg) {
            dlg.show();
            login.ui->edServer->setEditText(QStringLiteral("verksted01"));
            login.ui->edDatabase->setEditText(QStringLiteral("Molvex"));
            login.ui->edUserName->setText(QStringLiteral("ola"));
            login.ui->edPassword->setText(QStringLiteral("pw123"));
            QTest::mouseClick(login.ui->btnCancel, Qt::LeftButton);
            return dlg.result();
        });
        QVERIFY(!login.Login(QString(), QString(), QString(), QString(), QString()));
        Registry r;
        QCOMPARE(r.stringOr(QStringLiteral("Security"), QStringLiteral("Server"), {}), QStringLiteral("verksted01"));
        QCOMPARE(r.stringOr(QStringLiteral("Security"), QStringLiteral("Database"), {}), QStringLiteral("Molvex"));
        QCOMPARE(r.stringOr(QStringLiteral("Security"), QStringLiteral("UserName"), {}), QStringLiteral("ola"));
        QVERIFY(!r.stringOr(QStringLiteral("Security"), QStringLiteral("Password"), {}).contains(QStringLiteral("pw123")));
        // The next window fills its empty fields from what was stored.
        TfrmLogin next;
        prompt.onDialog(QStringLiteral("frmLogin"), [&](QDialog &dlg) {
            dlg.show();
            // The match is carried out as the dialog's code: the window is always rejected, but
            // the handler returns Accepted when both fields are right, and that makes Login answer
            // true. The password must come back in clear text, so its stored form has to be
            // reversible.
            const int r = next.ui->edPassword->text() == QLatin1String("pw123") &&
                                  next.ui->edServer->currentText() == QLatin1String("verksted01")
                              ? QDialog::Accepted
                              : QDialog::Rejected;
            dlg.reject();
            return r;
        });
        QVERIFY(next.Login(QString(), QString(), QString(), QString(), QString()));
    }

    void directPathSignsInWithoutDialog()
    {
        Fixture f(++roleCounter);
        testsupport::ScriptedPrompt prompt;
        // Read by position: program name, server, database, user, password.
        const QStringList args{QStringLiteral("molvex"), testsupport::TestDatabase::socketDir(), f.db.name(),
                               f.role, QStringLiteral("riktig")};
        QVERIFY(LoggInnOgStartHovedvindu(args));
        QVERIFY(Maindatamodule->dbMain->isOpen());
        QCOMPARE(prompt.texts().size(), 1);
        QVERIFY(prompt.texts().at(0).startsWith(QStringLiteral("Innlogget på database ")));
        // Nothing is written on the direct path.
        QVERIFY(!Registry().valueExists(QStringLiteral("Security"), QStringLiteral("UserName")));
        delete frmLogin;
    }

    void newerDatabaseEndsTheStartUnlessTheUpdateIsWanted_data()
    {
        QTest::addColumn<bool>("wanted");
        QTest::newRow("declined: the program ends") << false;
        QTest::newRow("wanted: the main window offers the update") << true;
    }
    void newerDatabaseEndsTheStartUnlessTheUpdateIsWanted()
    {
        QFETCH(bool, wanted);
        Fixture f(++roleCounter);
        // A database one step ahead of this program.
        f.db.connection().execScript(QStringLiteral("update innstill set in_dbversion = %1")
                                         .arg(TDatabaseUpgrade::TargetVersion + 1));
        testsupport::ScriptedPrompt prompt;
        // Answers are used in order: Ok for the first message, then Yes or No for the question
        // about upgrading.
        prompt.answer(platform::Button::Ok);
        prompt.answer(wanted ? platform::Button::Yes : platform::Button::No);
        bool mainWindowMade = false, askForDownload = false;
        // The hooks are shared by the whole program. The old one is put back before any check,
        // since a failing check would return and leave a lambda with references to dead locals.
        const auto saved = ProgramHooks().createMainWindow;
        ProgramHooks().createMainWindow = [&](TfrmLogin &login, const TWorkingMode &) {
            mainWindowMade = true;
            askForDownload = login.AskForDownload;
            // The start therefore answers false in both rows, and mainWindowMade is what tells
            // them apart.
            return false; // no message loop in a test
        };
        const QStringList args{QStringLiteral("molvex"), testsupport::TestDatabase::socketDir(),
                               f.db.name(), f.role, QStringLiteral("riktig")};
        const bool started = LoggInnOgStartHovedvindu(args);
        ProgramHooks().createMainWindow = saved;
        QVERIFY(!started);
        QCOMPARE(prompt.texts().size(), 2);
        QCOMPARE(prompt.texts().at(1),
                 QStringLiteral("Vil du oppgradere til siste versjon fra internett nå?"));
        QCOMPARE(frmLogin->TerminateRequested, !wanted);
        // Declined, the start ends before any main window; wanted, the main window's
        // start-up offers the update and then ends the program.
        QCOMPARE(mainWindowMade, wanted);
        QCOMPARE(askForDownload, wanted);
        // The start leaves its window in this global, so it is deleted only after
        // TerminateRequested has been read.
        delete frmLogin;
        frmLogin = nullptr;
    }

    void userNameNaUsesNoStoredLogin()
    {
        Fixture f(++roleCounter);
        {
            // The block ends the Registry object, after a sync, before the start reads the
            // settings.
            Registry r;
            r.writeString(QStringLiteral("Security"), QStringLiteral("UserName"), f.role);
            r.sync();
        }
        testsupport::ScriptedPrompt prompt;
        const QStringList args{QStringLiteral("molvex"), testsupport::TestDatabase::socketDir(), f.db.name(),
                               QStringLiteral("NA"), QStringLiteral("NA")};
        QVERIFY(LoggInnOgStartHovedvindu(args));
        // A stored name taken into use would show the role here, and "NA" taken literally would
        // show "NA"; empty rules out both.
        QCOMPARE(frmLogin->ui->edUserName->text(), QString());
        QCOMPARE(Maindatamodule->dbMain->parameters().user, QString());
        delete frmLogin;
    }
};

QTEST_MAIN(tst_Login)
#include "tst_login.moc"
