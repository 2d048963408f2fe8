/*
 * Runs the program's main window from start to close against a real test database, with scripted
 * answers in place of a user and a file client whose downloads fail. A start-up test builds a
 * Fixture, which opens the database and publishes the global data module, then a window through
 * makeWindow, and then calls start, which runs FormCreate and show. Results are read from the
 * window, the registry, the database and the program's global state objects. Those globals outlive
 * a single test, so init resets them before the next one. The Fixture has to be declared before
 * the window, because locals are destroyed in reverse order and the window must go while the data
 * module still exists.
 */
#include "articles/frmVareSok.h"
#include "programtilstand.h"
#include "foundation/Credentials.h"
#include "foundation/Endringsliste.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Program.h"
#include "foundation/frmLogin.h"
#include "shared/ErrorLog.h"
#include "shared/Generic.h"
#include "foundation/Filserver.h"
#include "shared/ErrorLog.h"
#include "shared/Generic.h"
#include "mainwindow/MainDatamoduleView.h"
#include "mainwindow/StartupRoutine.h"
#include "workshop/frmStemplingNy.h"
#include "mainwindow/frmMain.h"
#include "orders/Formular.h"
#include "orders/OrdreHusket.h"
#include "platform/data/dataset.h"
#include "platform/data/memorytable.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/net/fileclient.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmMain.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Installasjon.h"
#include "foundation/Sesjon.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSqlQuery>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <algorithm>

using platform::Registry;

namespace {

// The registry key the tests share with the window. Settings are written here before a start and
// read back here after the window is destroyed.
const QString kMain = QStringLiteral("Windows\\frmMain");

// Records what the start-up asks of the file server and answers as an unreachable one.
struct RecordedFetches
{
    QStringList paths;
};
// A global pointer, because the clients are made by a factory inside the start-up and a test gets
// no handle on them. Fixture points it at its own member and clears it again. Null means that
// nothing is recorded.
RecordedFetches *recorded = nullptr;

// Fails on download and writes no local file, so a start that uses it behaves as it would without
// a network.
class UnreachableServer : public platform::net::FileClient
{
public:
    void download(const platform::net::FileServer &, const QString &remotePath,
                  const QString &) override
    {
        // Noted before the throw, so a path counts as asked for although the download fails.
        if (recorded)
            recorded->paths << remotePath;
        throw platform::Error(QStringLiteral("Kunne ikke koble til filserveren."));
    }
};

// Writes each entry with a newline after it, the last one included. Truncate lets a test call it
// again with the same name to replace the content, as changeListNotice does. A failed open marks
// the test as failed, but returns from this helper only.
void writeFile(const QString &name, const QStringList &lines)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    QTextStream out(&f);
    for (const QString &l : lines)
        out << l << '\n';
}

// A docked window over a memory table of its own.
class TestWindow : public TfrmGeneric
{
public:
    // Builds a window that can be docked without a database: one integer field and the rows 1, 2
    // and 3. The field is added before the table is opened, and FormCreate runs last, when the
    // data source is already in place.
    explicit TestWindow(const QString &name)
    {
        setObjectName(name);
        table = new platform::MemoryTable(this);
        table->addField(QStringLiteral("nr"), QMetaType(QMetaType::Int));
        table->open();
        for (int i = 1; i <= 3; ++i) {
            table->append();
            table->findField(QStringLiteral("nr"))->setValue(i);
            table->post();
        }
        // After the last post the cursor stands on row 3. Moving it back to row 1 gives the
        // navigation checks a known start, so that one step forward reads 2.
        table->first();
        source = new platform::DataSource(table, this);
        dsourceMain = source;
        FormCreate();
    }
    // Keeps the window that loses the front place, in order of activation, so a test can check who
    // was in front before.
    void BeforeActivate(TfrmGeneric *losing) override { activatedAfter << losing; }
    void Find() override { ++finds; }
    // Reads the current row, so the number tells where navigation has moved this window's cursor.
    int nr() const { return table->findField(QStringLiteral("nr"))->value().toInt(); }

    platform::MemoryTable *table = nullptr;
    platform::DataSource *source = nullptr;
    QList<TfrmGeneric *> activatedAfter;
    int finds = 0;
};

} // namespace

class tst_MainWindowShell : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // A main data module signed in to a database of its own with a settings row and an
    // employee for the connection's login.
    struct Fixture
    {
        // Declared before dm, so the database is created first and dropped last, after the data
        // module that holds a connection to it.
        testsupport::TestDatabase db;
        std::unique_ptr<TMaindatamodule> dm;
        RecordedFetches fetches;
        Fixture()
        {
            dm = std::make_unique<TMaindatamodule>();
            // The global is a plain view of the module; dm keeps the ownership. It is set before
            // the connection opens, so code that goes through the global finds it from then on.
            Maindatamodule = dm.get();
            // Server and database must be set before open. The server is given as a socket
            // directory instead of a host name.
            dm->sServer = testsupport::TestDatabase::socketDir();
            dm->sDatabase = db.name();
            dm->dbMain->open();
            auto &c = *dm->dbMain;
            // Adds a settings row only when the table is empty. The updates here and in the tests
            // have no where clause and would silently change nothing without a row.
            c.execScript(QStringLiteral("insert into innstill (in_dbversion) select 408 "
                                        "where not exists (select * from innstill)"));
            // A known starting point: Norway, no central management and no picture folder. Tests
            // change only the columns they are about. The null picture folder is what
            // startupInEachMode later finds filled in.
            c.execScript(QStringLiteral(
                "update innstill set in_landkode = 'NO', in_sentral_database = null, "
                "in_sentral_server = null, in_sentral_ik_ku_id = null, in_bildesti = null"));
            recorded = &fetches;
            // The start-up asks this factory for its file client, so replacing it keeps the tests
            // off the network. It has to be in place before the window starts.
            StartupRoutine::fileClientFactory = [] {
                return std::make_unique<UnreachableServer>();
            };
        }
        ~Fixture()
        {
            // The factory and the recorder are released first, since fetches dies with this object
            // and the pointer would dangle. The global module pointer is cleared after dm.reset(),
            // so code run while the module is destroyed still finds it set.
            StartupRoutine::fileClientFactory = nullptr;
            recorded = nullptr;
            dm.reset();
            Maindatamodule = nullptr;
        }
        void sql(const QString &s) { dm->dbMain->execScript(s); }
        QVariant scalar(const QString &s) { return dm->dbMain->scalar(s); }
    };

    // A main window as the program start makes it, in the mode of `modeIndex`.
    std::unique_ptr<TfrmMain> makeWindow(int modeIndex, bool *terminated = nullptr)
    {
        // Written before the window is constructed, as if an earlier run had stored its mode.
        Registry().writeInteger(kMain, QStringLiteral("ModeIndex"), modeIndex);
        auto w = std::make_unique<TfrmMain>();
        // The caller owns the window through the returned pointer; the global only refers to it.
        // Tests that destroy the window early set frmMain to null first.
        frmMain = w.get();
        // Exactly one of the three flags becomes true: 0 gives Standard, 1 gives Tovrik and any
        // other index, such as 2, gives Dekk.
        Driftsmodus().StandardInstalled = modeIndex == 0;
        Driftsmodus().TovrikInstalled = modeIndex == 1;
        Driftsmodus().DekkInstalled = modeIndex != 0 && modeIndex != 1;
        // Ending the program is reduced to setting a flag the test can read. The bool must outlive
        // the window, which is why callers declare it before the window. A null pointer means the
        // test does not ask.
        w->onTerminate = [terminated] {
            if (terminated)
                *terminated = true;
        };
        // No help handler by default. A test that wants the jumps installs its own after the
        // start.
        w->onHelp = nullptr;
        return w;
    }

    void start(TfrmMain &w)
    {
        // A start has two halves. After FormCreate alone AppExceptionInstalled is still true, and
        // an exception ends the program; once show has completed the start it is false. Tests
        // about the first half call FormCreate without show.
        w.FormCreate();
        w.show();
    }

private Q_SLOTS:
    // One environment serves the whole run; init empties its settings before each test, so no test
    // sees the registry values of another.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    void init()
    {
        env->clearSettings();
        // These state objects live as long as the process. Without the reset, a mode flag or a
        // remembered order from one test would steer the next.
        testsupport::nullstillProgramtilstand();
        OrdreHusket() = TOrdreHusket();
        TfrmVareSok::Husket() = TfrmVareSok::THusket();
    }

    void updateAskedForAtTheLoginIsOfferedAndTheProgramEnds()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        QStringList dialogs;
        // The handler is picked by the dialog's object name and its return value stands for the
        // user's choice, here a refusal. It captures dialogs by reference, so that list has to
        // live through the start.
        prompt.onDialog(QStringLiteral("frmHentMolvexFraNett"), [&](QDialog &d) {
            dialogs << d.objectName();
            return int(QDialog::Rejected);
        });
        bool terminated = false;
        auto w = makeWindow(0, &terminated);
        // Set after makeWindow and before start, since the question is asked during the start.
        Driftsmodus().AskForDownload = true;
        start(*w);
        QCOMPARE(dialogs, QStringList{QStringLiteral("frmHentMolvexFraNett")});
        // Before the message loop runs, ending is a request the program start reads.
        QVERIFY(terminated);
        QVERIFY(w->TerminateRequested());
    }

    // The time clock's start modes open their window full screen and end the program; a
    // mode word with both opens the job buttons first.
    void startModesOpenTheTimeClockAndEnd_data()
    {
        QTest::addColumn<bool>("stempling");
        QTest::addColumn<bool>("touch");
        // The dialogs expected, in order. Each entry is the text the handler below puts together
        // from the kind of buttons and the window state.
        QTest::addColumn<QStringList>("vist");
        QTest::newRow("STEMPLING") << true << false << QStringList{QStringLiteral("jobber maks")};
        QTest::newRow("TOUCH") << false << true << QStringList{QStringLiteral("ordrelinjer maks")};
        QTest::newRow("both") << true << true
                              << QStringList{QStringLiteral("jobber maks"),
                                             QStringLiteral("ordrelinjer maks")};
    }
    void startModesOpenTheTimeClockAndEnd()
    {
        QFETCH(bool, stempling);
        QFETCH(bool, touch);
        QFETCH(QStringList, vist);
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        QStringList dialogs;
        prompt.onDialog(QStringLiteral("frmStemplingNy"), [&](QDialog &d) {
            // The cast relies on the handler being registered for this one object name.
            auto &s = static_cast<TfrmStemplingNy &>(d);
            // With StempleKnappeJobber set and the window maximized this gives "jobber maks". A
            // window that is not maximized gives just "jobber", and the comparison with the
            // expected list fails.
            dialogs << QString::fromLatin1(s.StempleKnappeJobber ? "jobber" : "ordrelinjer") +
                           QString::fromLatin1(s.windowState().testFlag(Qt::WindowMaximized)
                                                   ? " maks"
                                                   : "");
            return int(QDialog::Rejected);
        });
        bool terminated = false;
        auto w = makeWindow(0, &terminated);
        Driftsmodus().IsStempling = stempling;
        Driftsmodus().IsStemplingTouch = touch;
        start(*w);
        // Cleared before the checks, because a failing QCOMPARE returns at once and would skip a
        // reset placed after it.
        Driftsmodus().IsStempling = false;
        Driftsmodus().IsStemplingTouch = false;
        QCOMPARE(dialogs, vist);
        QVERIFY(terminated);
        QVERIFY(w->TerminateRequested());
    }

    void startupInEachMode_data()
    {
        // Per mode: the action that must be checked, the default action of the vehicle button, and
        // the paths asked of the file server. Tovrik asks for none, so its list is empty.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("velgBil");
        QTest::addColumn<QStringList>("fetched");
        QTest::newRow("Standard") << 0 << "pmiRomnes"
                                  << "actiVelgRomes"
                                  << QStringList{"/wwwroot/molvex2000/grossist/updated_ro.txt"};
        QTest::newRow("Tovrik") << 1 << "pmiTovrik"
                                << "actiVelgTovrik" << QStringList{};
        QTest::newRow("Dekk") << 2 << "pmiDekk"
                              << "actiVelgDekk"
                              << QStringList{"/wwwroot/molvex2000/grossist/updatedMD_NO.txt"};
    }
    void startupInEachMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, checked);
        QFETCH(QString, velgBil);
        QFETCH(QStringList, fetched);
        Fixture f;
        f.sql(QStringLiteral("update innstill set in_landkode = 'NO'"));
        // session_user makes the row match whatever login the connection uses, so the start can
        // find its employee without the test knowing the name.
        f.sql(QStringLiteral("insert into ansatt (an_id, an_navn, an_sql_login) values (501, 'Kari "
                             "Verksted', session_user)"));
        testsupport::ScriptedPrompt prompt;
        bool terminated = false;
        auto w = makeWindow(mode, &terminated);
        start(*w);
        // In the Standard and Dekk modes the fetch throws, yet no message may appear and the
        // program may not end: an unreachable server must not disturb the start. The texts are
        // joined into the failure output to name an unexpected message.
        QVERIFY2(prompt.shown().isEmpty(), qPrintable(prompt.texts().join('|')));
        QVERIFY(!terminated);
        // True only when the start has run to its end; failingStartupIsShownOnceAndEndsTheProgram
        // checks the opposite case.
        QVERIFY(OppstartFullfort);
        QVERIFY(!w->AppExceptionInstalled());
        // A first start (no size stored) is no larger than the screen, however wide the
        // window was designed, unless its contents cannot shrink that far.
        const QRect avail = w->screen()->availableGeometry();
        // The larger of the layout's hint and the set minimum, per dimension. On a screen 800 wide
        // with a least width of 1000, the window may be 1000 wide but not 1001.
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        QVERIFY2(w->width() <= std::max(avail.width(), least.width())
                     && w->height() <= std::max(avail.height(), least.height()),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(w->width())
                                .arg(w->height())
                                .arg(avail.width())
                                .arg(avail.height())));

        // The stored mode's button is chosen, and it alone.
        for (QAction *a : {w->pmiRomnes, w->pmiTovrik, w->pmiDekk})
            QCOMPARE(a->isChecked(), a->objectName() == checked);
        // The button takes its function from its default action, so the action's name shows which
        // vehicle selection the mode has put behind it.
        QCOMPARE(w->ui->dxbVelgBil->defaultAction()->objectName(), velgBil);
        QCOMPARE(w->action("actiHuthcard")->isVisible(), mode == 1);
        QCOMPARE(w->action("actiNorgesdekk")->isVisible(), mode == 2);
        // The tyre hotel belongs to the standard and the tyre working modes.
        QCOMPARE(w->action("dxbbDekkhotell")->isEnabled(), mode != 1);
        QCOMPARE(w->action("actiHentMolvexFraNett")->isVisible(), mode != 1);
        QVERIFY(w->ui->pmiModus->menuAction()->isVisible());
        QCOMPARE(w->ui->dxbbStemplingTouchOrdre->property("carries").toString(),
                 QStringLiteral("actiStemplingOrdre"));
        // Holds failed downloads too, in the order they were asked for.
        QCOMPARE(f.fetches.paths, fetched);

        // Not centrally managed; the employee found by the SQL login.
        QVERIFY(!Driftsmodus().UlmaroStyrt);
        QVERIFY(!Driftsmodus().SentralstyrtDekkInstalled);
        QCOMPARE(Driftsmodus().iRegion, -1);
        // Compared with the server's own answer on the same connection, so the check holds for
        // whichever account runs the tests.
        QCOMPARE(Sesjon().CurrentSqlLogin, f.scalar("select session_user").toString());
        QVERIFY(Sesjon().LoginAnId > 0);
        QCOMPARE(Sesjon().LoginAnNavn, QStringLiteral("Kari Verksted"));

        // The program folders below the installation folder.
        const QString prog = platform::installationFolder() + QLatin1Char('/');
        QCOMPARE(Installasjon().ProgramPath, prog);
        // The nested entries matter: Bilder/Thumbs/ can exist only if its parent folder was made
        // as well.
        for (const char *sub : {"Formular/", "Rapport/", "SmsMaler/", "Maler/", "Importfiler/",
                                "OcrFiler/Eksporterte/", "Dekkhotell/", "Bilder/Thumbs/"})
            QVERIFY2(QDir(prog + QString::fromLatin1(sub)).exists(), sub);
        QCOMPARE(Installasjon().PrivPath, prog + "Users/" + Sesjon().CurrentSqlLogin + "/");
        QVERIFY(QDir(Installasjon().PrivPath).exists());
        // The document folder has a level for the year, so a start in 2026 gives Dokumenter/2026/.
        QCOMPARE(Installasjon().DokPath,
                 prog + "Dokumenter/" + QString::number(QDate::currentDate().year()) + "/");
        // A null picture folder is set to the program's and stored.
        QCOMPARE(Installasjon().RomnesImagePath, prog + "Bilder/");
        // The stored path may use the platform's own separators. It is normalised before the
        // comparison, since prog is built with forward slashes.
        QCOMPARE(
            QDir::fromNativeSeparators(f.scalar("select in_bildesti from innstill").toString()),
            prog + "Bilder/");
        QCOMPARE(Installasjon().ImagePath(), prog + "Bilder/");
        // The start depends on this table; failingStartupIsShownOnceAndEndsTheProgram drops it to
        // make the start fail.
        QCOMPARE(f.scalar("select count(*) from purreparameter").toInt(), 1);
        // Norway has no country folder at the end of the path; countryCodes covers the countries
        // that do.
        QCOMPARE(Installasjon().FtpFormularPath, QStringLiteral("/wwwroot/molvex2000/formular/sdac"));
        QCOMPARE(FormularListe()->Count(), 17);
        QVERIFY(w->tClock->isActive() && w->tSms->isActive() && w->tAppOnIdle->isActive());
    }

    void noStoredModeChoosesTheInstallationsButton()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow(0);
        // makeWindow has just stored a mode, so it is deleted again before the start. What is left
        // to go by is StandardInstalled, which makeWindow set for index 0, and pmiRomnes is the
        // button that belongs to it.
        Registry().deleteValue(kMain, QStringLiteral("ModeIndex"));
        start(*w);
        QVERIFY(w->pmiRomnes->isChecked());
        QVERIFY(!w->pmiDekk->isChecked() && !w->pmiTovrik->isChecked());
    }

    void countryCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("regnrLengde");
        QTest::addColumn<QString>("formular");
        // Blanks and lower case must not matter: " se " has to end as /SE with a registration
        // number length of 6, just as "no" has to count as Norway and add no folder.
        QTest::newRow("se with blanks") << " se " << 6 << "/wwwroot/molvex2000/formular/sdac/SE";
        QTest::newRow("SF") << "SF" << 6 << "/wwwroot/molvex2000/formular/sdac/SF";
        QTest::newRow("DK") << "DK" << 7 << "/wwwroot/molvex2000/formular/sdac/DK";
        QTest::newRow("no") << "no" << 7 << "/wwwroot/molvex2000/formular/sdac";
    }
    void countryCodes()
    {
        QFETCH(QString, code);
        QFETCH(int, regnrLengde);
        QFETCH(QString, formular);
        Fixture f;
        // Bound as a parameter, so the code reaches the row exactly as the test data has it,
        // blanks included.
        f.dm->dbMain->exec(QStringLiteral("update innstill set in_landkode = :c"),
                           {{QStringLiteral("c"), code}});
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow(1);
        start(*w);
        QCOMPARE(Formater().RegnrLengde, regnrLengde);
        QCOMPARE(Installasjon().FtpFormularPath, formular);
        QCOMPARE(Installasjon().FtpSmsMalPath, QStringLiteral("/wwwroot/molvex2000/smsmaler"));
    }

    void centralManagement_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("central");
        // The database and the id are filled in both rows. A server of three blanks must count as
        // empty, and one empty part is enough to leave the shop without central management.
        QTest::newRow("blank server") << "   " << false;
        QTest::newRow("all filled") << "hq.example" << true;
    }
    void centralManagement()
    {
        QFETCH(QString, server);
        QFETCH(bool, central);
        Fixture f;
        f.dm->dbMain->exec(QStringLiteral("update innstill set in_sentral_database = 'hq', "
                                          "in_sentral_server = :s, in_sentral_ik_ku_id = '17'"),
                           {{QStringLiteral("s"), server}});
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow(2);
        start(*w);
        QCOMPARE(Driftsmodus().SentralstyrtDekkInstalled, central);
        // The stored name "hq" gets two dots behind it. This holds in both rows, so the name is
        // prepared even when central management is off.
        QCOMPARE(Driftsmodus().sSentralDatabase, QStringLiteral("hq.."));
        // Without a central connection the shop runs as not centrally managed, with the
        // mode menu hidden and the bars locked, but every function kept.
        QVERIFY(!Driftsmodus().UlmaroStyrt);
        QCOMPARE(w->ui->pmiModus->menuAction()->isVisible(), !central);
        QCOMPARE(w->ui->bmMainButtons->isMovable(), !central);
        // Checked in both rows: the locked-down shop keeps this function, while the two actions
        // after it depend on central management.
        QVERIFY(w->action("actiReskontro")->isVisible());
        QCOMPARE(w->action("actiSamtykke")->isVisible(), !central);
        QCOMPARE(w->action("actiHentMolvexFraNett")->isVisible(), !central);
        // A centrally controlled tyre chain fetches no change list of its own.
        QCOMPARE(f.fetches.paths.isEmpty(), central);
    }

    void settingsCopiedAtStart()
    {
        Fixture f;
        f.sql(QStringLiteral(
            "update innstill set in_lunch_start = timestamp '1899-12-30 11:30', "
            "in_lunch_minutter = 30, in_auto_sms_start = timestamp '1900-01-01 07:30', "
            "in_nbk_bruker = 'nbk-shop', in_nbk_passord = 'shop-pw', in_nbk_katalog = 'K', "
            "in_romnes_bruker = 'rom-shop', in_meca_user = 'meca-shop', "
            "in_meca_password = 'meca-pw', in_autoshop_bruker = 'as-shop', "
            "in_autoshop_passord = 'as-pw'"));
        // This employee has a full NBK login, an_nds_bruker without a password, and no Romnes or
        // Meca user. Each case of choosing between the employee's account and the shop's is thus
        // covered once or more.
        f.sql(QStringLiteral(
            "insert into ansatt (an_id, an_navn, an_sql_login, an_nbk_ident, an_nbk_passord, "
            "an_nds_bruker) values (502, 'Per', session_user, 'nbk-per', 'per-pw', 'nds-per')"));
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow(0);
        start(*w);
        // Minutes since midnight: 11:30 is 11 * 60 + 30 = 690, and the 30 minutes of lunch make
        // 720. The date part of the stored timestamp plays no role.
        QCOMPARE(Sesjon().fLunchStart, 690.0);
        QCOMPARE(Sesjon().fLunchSlutt, 720.0);
        // A fraction of a day: 07:30 is 7.5 / 24 = 0.3125. The date 1900-01-01 adds nothing to it.
        QCOMPARE(Driftsmodus().AutoSmsTid, 0.3125);
        QCOMPARE(Sesjon().LoginAnNavn, QStringLiteral("Per"));
        // The employee's NBK login counts; the settings fill only what is empty.
        const TLeverandorkonto nbk = f.dm->Leverandorkonto(TLeverandorportal::NBK);
        QCOMPARE(nbk.bruker, QStringLiteral("nbk-per"));
        QCOMPARE(nbk.passord, QStringLiteral("per-pw"));
        QVERIFY(f.dm->NBKKatalogKlar());
        // The employee has no Romnes user, so the shop's fills the gap.
        QCOMPARE(f.dm->Leverandorkonto(TLeverandorportal::Romnes).bruker,
                 QStringLiteral("rom-shop"));
        // Meca and the auto shop: the shop's account only where the employee has no user,
        // and then whole.
        const TLeverandorkonto meca = f.dm->Leverandorkonto(TLeverandorportal::Meca);
        QCOMPARE(meca.bruker, QStringLiteral("meca-shop"));
        QCOMPARE(meca.passord, QStringLiteral("meca-pw"));
        const TLeverandorkonto autoShop = f.dm->Leverandorkonto(TLeverandorportal::AutoShop);
        // The employee's user stands without a password, and as-pw is not filled in. Taking it
        // would pair one account's user with another account's password.
        QCOMPARE(autoShop.bruker, QStringLiteral("nds-per"));
        QCOMPARE(autoShop.passord, QString());
        // Without a catalogue NBK is not offered, whatever the accounts.
        f.sql(QStringLiteral("update innstill set in_nbk_katalog = null"));
        // The row was changed with plain SQL, so the settings have to be read again before the
        // data module can answer by them.
        f.dm->LesInnstill();
        QVERIFY(!f.dm->NBKKatalogKlar());
        QCOMPARE(f.scalar("select in_velgkontaktkunde from innstill").toInt(), 0);
    }

    void kidFileIsReadInTriples()
    {
        Fixture f;
        // Seven lines make two full triples and one short one. The third line of the second
        // triple, "7", belongs in AntList at index 1. The last triple has only its first line, and
        // the other two lists must still get an empty item so that the same index fits all three.
        writeFile(platform::installationPath(QStringLiteral("KID.txt")),
                  {"KUNDENR", "1", "6", "ORDRENR", "2", "7", "FAKTURA"});
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow(1);
        start(*w);
        // Removed before the checks, since a failing check returns at once and would leave the
        // file for later starts in the same installation folder.
        QFile::remove(platform::installationPath(QStringLiteral("KID.txt")));
        QVERIFY(Installasjon().KidEgenDef);
        QCOMPARE(w->FeltList->count(), 3);
        QCOMPARE(w->FeltList->item(1)->text(), QStringLiteral("ORDRENR"));
        QCOMPARE(w->AntList->item(1)->text(), QStringLiteral("7"));
        QCOMPARE(w->FeltList->item(2)->text(), QStringLiteral("FAKTURA"));
        QCOMPARE(w->VerdiList->item(2)->text(), QString());
        QCOMPARE(w->AntList->item(2)->text(), QString());
    }

    void changeListNotice()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow(0);
        // The window is never started here, so the paths the start would otherwise provide are set
        // by hand. UpdateFile is the fetched list and UpdateFileLocal the one the user has already
        // seen.
        Installasjon().ProgramPath = platform::installationFolder() + QLatin1Char('/');
        Endringsliste().UpdateFile = Installasjon().ProgramPath + QStringLiteral("fetched.txt");
        Endringsliste().UpdateFileLocal = Installasjon().ProgramPath + QStringLiteral("seen.txt");
        writeFile(Endringsliste().UpdateFile, {"dekk 2026", "olje 2026"});
        // Without a local list the program is in the state of a first run.
        QFile::remove(Endringsliste().UpdateFileLocal);
        // The first list is taken as seen without a question.
        StartupRoutine::ChangeListNotice(QStringLiteral("Nye: %s"));
        QVERIFY(prompt.shown().isEmpty());
        QVERIFY(QFile::exists(Endringsliste().UpdateFileLocal));
        // A new entry on top asks; No stores the list so that the notice is not shown again.
        writeFile(Endringsliste().UpdateFile, {"felg 2027", "dekk 2026", "olje 2026"});
        // The answer has to be waiting before the call, because the question is asked and answered
        // inside ChangeListNotice.
        prompt.answer(platform::Button::No);
        StartupRoutine::ChangeListNotice(QStringLiteral("Nye: %s"));
        // Only the entry that is new at the top replaces %s, followed by a newline; the two older
        // entries are already in the seen list.
        QCOMPARE(prompt.texts(), QStringList{"Nye: felg 2027\n"});
        // Forgets the earlier question, so the next check speaks for the third call alone.
        prompt.clear();
        StartupRoutine::ChangeListNotice(QStringLiteral("Nye: %s"));
        QVERIFY(prompt.shown().isEmpty());
    }

    void exceptionBeforeStartupEndsTheProgram()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        bool terminated = false;
        auto w = makeWindow(0, &terminated);
        w->FormCreate();
        QVERIFY(w->AppExceptionInstalled());
        // guard runs the function, reports what it throws and returns false instead of passing the
        // exception on. During the start it also asks for the program to end, unlike in
        // exceptionAfterStartupIsShownAndTheProgramGoesOn.
        QVERIFY(!w->guard([] { throw platform::Error(QStringLiteral("Noe gikk galt")); }));
        QCOMPARE(prompt.texts(), QStringList{"Noe gikk galt"});
        QVERIFY(terminated);
        QVERIFY(w->TerminateRequested());
    }

    void failingStartupIsShownOnceAndEndsTheProgram()
    {
        Fixture f;
        // Takes away a table the start needs. The cascade also removes objects that depend on it,
        // which would otherwise block the drop.
        f.sql(QStringLiteral("drop table purreparameter cascade"));
        testsupport::ScriptedPrompt prompt;
        bool terminated = false;
        auto w = makeWindow(0, &terminated);
        start(*w);
        // One message for the whole failed start, although it passes through both FormCreate and
        // show.
        QCOMPARE(prompt.shown().size(), 1);
        QVERIFY(prompt.texts().first().contains("purreparameter"));
        QVERIFY(terminated);
        QVERIFY(!OppstartFullfort);
        // The workstation's mode survives the failed start.
        frmMain = nullptr;
        w.reset();
        // makeWindow stored 0. The default of -1 tells a lost value from a stored 0, so destroying
        // the window after a failed start must have kept it.
        QCOMPARE(Registry().integerOr(kMain, "ModeIndex", -1), 0);
    }

    // The holidays of the tyre hotel refused by the database: logged once, told once, and
    // the start goes on to its end.
    void failingHolidayStepIsLoggedAndTheStartGoesOn_data()
    {
        // The statement that breaks the step, and the name the server's error must carry into both
        // the message and the log.
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("serverSays");
        // "not valid" makes PostgreSQL skip the rows already there but check new ones, so the
        // constraint can be added whatever the table holds. A new row with the id 611 then fails
        // aat_an_id < 0. The other case fails earlier, on the table itself.
        QTest::newRow("row refused")
            << "alter table avvikendearbeidstid add constraint ingen_helligdager "
               "check (aat_an_id < 0) not valid"
            << "ingen_helligdager";
        QTest::newRow("table missing") << "drop table avvikendearbeidstid cascade"
                                       << "avvikendearbeidstid";
    }
    void failingHolidayStepIsLoggedAndTheStartGoesOn()
    {
        QFETCH(QString, breakIt);
        QFETCH(QString, serverSays);
        Fixture f;
        // A tyre hotel resource, so that the holiday step has an employee to enter holidays for.
        f.sql(QStringLiteral("insert into ansatt (an_id, an_navn, an_sql_login, "
                             "an_dekkhotell_ressurs, an_sluttet) values "
                             "(611, 'Dekk Ressurs', session_user, 1, 0)"));
        // Set here, cleared by a later step of the start.
        f.sql(QStringLiteral("update innstill set in_velgkontaktkunde = 1"));
        f.sql(breakIt);
        // The log is counted further down, so lines from earlier tests have to go first.
        QFile::remove(ErrorLog::fileName());
        testsupport::ScriptedPrompt prompt;
        bool terminated = false;
        auto w = makeWindow(2, &terminated);
        start(*w);

        QVERIFY(!terminated);
        QVERIFY(OppstartFullfort);
        QCOMPARE(prompt.shown().size(), 1);
        const QString shown = prompt.texts().first();
        QVERIFY2(shown.startsWith(
                     QStringLiteral("Klarte ikke å legge inn helligdagene for dekkhotellet: ")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(serverSays), qPrintable(shown));
        QCOMPARE(prompt.shown().first().kind, platform::MessageKind::Error);

        QFile log(ErrorLog::fileName());
        QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(
            QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line after removing empty ones: the step is logged once, and the server's text must
        // not spread the entry over several lines.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("helligdagene for dekkhotellet")) &&
                     lines.first().contains(serverSays),
                 qPrintable(lines.first()));

        // The steps after it ran, and the session is usable.
        QCOMPARE(f.scalar(QStringLiteral("select in_velgkontaktkunde from innstill")).toInt(), 0);
        QVERIFY(w->tClock->isActive() && w->tSms->isActive() && w->tAppOnIdle->isActive());
        // PostgreSQL refuses further statements in a transaction after an error until it is rolled
        // back. A transaction left open by the failed step would block the rest of the session.
        QVERIFY(!f.dm->dbMain->inTransaction());
    }

    void restoreWithoutStartupRefuses()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        bool terminated = false;
        auto w = makeWindow(0, &terminated);
        w->FormCreate();
        // Stands for a start that failed earlier. The restore step is then called directly, and it
        // must refuse, end the program and close the database connection.
        OppstartFullfort = false;
        w->GjenopprettVinduOgLayout();
        QCOMPARE(prompt.texts(),
                 QStringList{"Som en følge av tidligere feilmeldinger, kan ikke Molvex starte."});
        QVERIFY(terminated);
        QVERIFY(!f.dm->dbMain->isOpen());
    }

    void exceptionAfterStartupIsShownAndTheProgramGoesOn()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        bool terminated = false;
        auto w = makeWindow(0, &terminated);
        start(*w);
        QVERIFY(!w->AppExceptionInstalled());
        // The same call as in exceptionBeforeStartupEndsTheProgram: it still returns false and
        // shows the text, but after a completed start it does not end the program.
        QVERIFY(!w->guard([] { throw platform::Error(QStringLiteral("Feil etter start")); }));
        QCOMPARE(prompt.texts(), QStringList{"Feil etter start"});
        QVERIFY(!terminated);
        // A silent abort shows nothing.
        prompt.clear();
        QVERIFY(!w->guard([] { platform::abortSilently(); }));
        QVERIFY(prompt.shown().isEmpty());
    }

    void closingAsksAndSavesWithoutTopEdge()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow(0);
        start(*w);
        w->setGeometry(120, 90, 1300, 700);
        // No: the program stays, nothing is written.
        env->clearSettings();
        prompt.answer(platform::Button::No);
        QVERIFY(!w->close());
        QCOMPARE(prompt.texts(), QStringList{"Vil du avslutte Molvex?"});
        // The settings were emptied right before the close, so a key without values shows that the
        // refused close wrote nothing.
        QVERIFY(Registry().valueNames(kMain).isEmpty());
        QVERIFY(OrdreHusket().AskQuestion);
        prompt.answer(platform::Button::Yes);
        QVERIFY(w->close());
        // Turns false only with the Yes; after the No above it was still true.
        QVERIFY(!OrdreHusket().AskQuestion);
        // Choose Dekk before the window goes.
        w->pmiRomnesClick(w->pmiDekk);
        // The handler goes by the action it is given, not by its own name, and moves the check
        // mark from one mode to the other.
        QVERIFY(w->pmiDekk->isChecked() && !w->pmiRomnes->isChecked());
        // Changed after the close was accepted, so the file read at the end can only have been
        // written while the window was destroyed.
        OrdreHusket().sRecentOrderList = QStringList{"1001", "1002"};
        // Copied while the window still exists, so the check does not depend on what its
        // destruction does to the global.
        const QString priv = Installasjon().PrivPath;
        frmMain = nullptr;
        w.reset();

        Registry r;
        // The window started with 0; 2 is the Dekk mode chosen just before it went.
        QCOMPARE(r.integerOr(kMain, "ModeIndex", -1), 2);
        QCOMPARE(r.integerOr(kMain, "WindowState", -1), 0);
        QCOMPARE(r.integerOr(kMain, "Left", -1), 120);
        QCOMPARE(r.integerOr(kMain, "Width", -1), 1300);
        QCOMPARE(r.integerOr(kMain, "Height", -1), 700);
        QCOMPARE(r.stringOr(kMain, "LayOutToUseNy", {}), QStringLiteral("ingenting"));
        QCOMPARE(r.integerOr(kMain, "LayOutToUseUtseende", -1), 2);
        // Looks for any value beginning with Top, in either case, since the top edge is left out
        // on purpose and restoreKeepsTheTopEdge shows that a stored one is ignored.
        for (const QString &name : r.valueNames(kMain))
            QVERIFY2(!name.startsWith("Top", Qt::CaseInsensitive), qPrintable(name));
        QFile recent(priv + "RecentOrders.txt");
        QVERIFY(recent.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(recent.readAll()), QStringLiteral("1001\n1002\n"));
    }

    void restoreKeepsTheTopEdge()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow(0);
        Registry r;
        // Stored after makeWindow but before FormCreate, so the restore finds them as left by an
        // earlier run.
        r.writeInteger(kMain, "WindowState", 0);
        r.writeInteger(kMain, "Left", 33);
        r.writeInteger(kMain, "Width", 1250);
        r.writeInteger(kMain, "Height", 690);
        // Well above the limit of 300 checked at the end, so a window that used this value would
        // fail the test.
        r.writeInteger(kMain, "Top", 400);
        w->FormCreate();
        w->show();
        QCOMPARE(w->geometry().left(), 33);
        QCOMPARE(w->geometry().width(), 1250);
        QCOMPARE(w->geometry().height(), 690);
        // A stored top edge plays no part.
        QVERIFY(w->geometry().top() < 300);
    }

    void entityWindowShownTwiceComesToTheFront()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow(0);
        start(*w);
        // Find follows the window in front: the start-up's new order docks the vehicle
        // selection in the Standard mode.
        QCOMPARE(w->action("actiFind")->isEnabled(), w->ActiveGenericWindow() != nullptr);
        // Both are locals declared after w and are therefore destroyed before it. This matters
        // because Show makes them children of pnlMainDock: a child that goes first leaves its
        // parent, while a parent that went first would try to delete an object on the stack.
        TestWindow a(QStringLiteral("frmA"));
        TestWindow b(QStringLiteral("frmB"));
        a.Show(w->pnlMainDock);
        QCOMPARE(w->ActiveGenericWindow(), &a);
        QVERIFY(w->action("actiFind")->isEnabled());
        b.Show(w->pnlMainDock);
        QCOMPARE(w->ActiveGenericWindow(), &b);
        // Showing a again must bring the same window forward, and its BeforeActivate must be told
        // that b lost the place.
        a.Show(w->pnlMainDock);
        QCOMPARE(w->ActiveGenericWindow(), &a);
        QCOMPARE(a.activatedAfter.last(), static_cast<TfrmGeneric *>(&b));
        QVERIFY(a.isVisible());
        QCOMPARE(a.parentWidget(), w->pnlMainDock);
        // The data-set actions and the navigation act on the window in front.
        QCOMPARE(w->DatasetActionsSource(), a.source);
        // Only the front window's cursor moves: a goes from 1 to 2, then to 3 and back to 1, while
        // b stays on its first row.
        w->action("actiNext")->trigger();
        QCOMPARE(a.nr(), 2);
        QCOMPARE(b.nr(), 1);
        w->action("actiLast")->trigger();
        QCOMPARE(a.nr(), 3);
        w->action("actiFirst")->trigger();
        QCOMPARE(a.nr(), 1);
        w->action("actiFind")->trigger();
        QCOMPARE(a.finds, 1);
        QCOMPARE(b.finds, 0);
        // Removes the row a stands on, leaving 2 of 3; b keeps its three rows.
        w->action("actiDelete")->trigger();
        QCOMPARE(a.table->recordCount(), 2);
        QCOMPARE(b.table->recordCount(), 3);
        // The main window must not keep a pointer to a, which goes out of scope before the main
        // window does.
        w->SetActiveGenericWindow(nullptr);
    }

    void staleGridLayoutsArePurged()
    {
        // No Fixture is needed, as the purge is static and works on the registry it is handed.
        Registry r;
        auto key = [](const char *k) { return QStringLiteral("Windows\\") + QString::fromUtf8(k); };
        // Two grids with two stored columns each. For the purge the first set is incomplete and
        // the second complete, which decides whether the grid's key is kept.
        r.writeString(key("frmDekkhotell\\dbgAvtaler\\Columns\\dbgAvtalerMerke"), "w", "1");
        r.writeString(key("frmDekkhotell\\dbgAvtaler\\Columns\\dbgAntDekk"), "w", "1");
        r.writeString(key("frmHistorikk\\dbgOrdre\\Columns\\dbgOrdreKunderef"), "w", "1");
        r.writeString(key("frmHistorikk\\dbgOrdre\\Columns\\dbgOrdreAvdeling"), "w", "1");
        // This key has no columns at all and is removed whole, while the dialog key after it has
        // to survive.
        r.writeString(key("frmStdUtvalg"), "x", "1");
        r.writeString(key("frmDagsoppgjorDialog\\pnlDatointervall_Bredde"), "w", "1");
        // This layout is kept but corrected: the stored False is read back as True, with the
        // quotation marks as part of the value.
        r.writeString(
            key("frmDekkhotell\\dbgResultatDBTableView1\\frmDekkhotell.dbgResultatDBTableView1"),
            "Footer", "False");
        TfrmMain::PurgeStaleGridLayouts(r);
        // One column missing: the grid's layout goes; complete layouts stay.
        QVERIFY(!r.keyExists(key("frmDekkhotell\\dbgAvtaler")));
        QVERIFY(r.keyExists(key("frmHistorikk\\dbgOrdre\\Columns")));
        QVERIFY(!r.keyExists(key("frmStdUtvalg")));
        QVERIFY(r.keyExists(key("frmDagsoppgjorDialog")));
        QCOMPARE(r.stringOr(key("frmDekkhotell\\dbgResultatDBTableView1\\frmDekkhotell."
                                "dbgResultatDBTableView1"),
                            "Footer", {}),
                 QStringLiteral("\"True\""));
    }

    void damagedBarLayoutIsRemoved()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        // A state that cannot be restored. It has to be deleted, or later starts would meet it
        // again.
        Registry().writeString(kMain + "\\bmMain", "State", "not a layout");
        auto w = makeWindow(0);
        w->FormCreate();
        QVERIFY(!Registry().keyExists(kMain + "\\bmMain"));
        // The window has not been shown, so isVisible would be false for its children. isVisibleTo
        // asks whether the bar would appear once the window does.
        QVERIFY(w->ui->bmMainButtons->isVisibleTo(w.get()));
    }

    void registryFallbacksInFormCreate()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        // A value that exists but is empty must count as none, giving INGEN, while the filled one
        // next to it is taken as it is.
        Registry().writeString("Windows\\frmInnstill", "edComPort", "");
        Registry().writeString("Windows\\frmInnstill", "edKasseSkuff", "/mnt/skuff");
        auto w = makeWindow(0);
        w->FormCreate();
        QCOMPARE(Installasjon().sComPort, QStringLiteral("INGEN"));
        QCOMPARE(Installasjon().sKasseSkuff, QStringLiteral("/mnt/skuff"));
        // Nothing is stored for these two, and after FormCreate -1 has to stand for that.
        QCOMPARE(TfrmVareSok::Husket().sLastVaGruppe, -1);
        QCOMPARE(OrdreHusket().iLastOrKuId, -1);
    }

    void secretsAreReadInClearAndKeptOutOfTheLog()
    {
        Fixture f;
        // The password goes through Credentials::Encrypt, so the row holds no readable text, and
        // the start has to decrypt it before use.
        f.dm->dbMain->exec(
            QStringLiteral(
                "update innstill set in_proxy_server = 'proxy.lan', in_proxy_port = 3128, "
                "in_proxy_password = :p"),
            {{QStringLiteral("p"), Credentials::Encrypt(QStringLiteral("IN_PROXY_PASSWORD"),
                                                        QStringLiteral("proxy-hemmelig"))}});
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow(1);
        // As the program start does: the settings' secrets reach the error log's mask.
        RegisterMaindatamoduleView(*w);
        start(*w);
        // The outside connections get the proxy as the settings row names it.
        const platform::HttpClientSettings http = Filserver::MedProxy({});
        QCOMPARE(http.proxyServer, QStringLiteral("proxy.lan"));
        QCOMPARE(http.proxyPort, 3128);
        QCOMPARE(http.proxyPassword, QStringLiteral("proxy-hemmelig"));
        // The HTTP settings and the file server settings are built by separate calls, so both are
        // checked for the same proxy and the decrypted password.
        const platform::net::FileServer server = Filserver::FraInnstillinger();
        QCOMPARE(server.proxyServer, QStringLiteral("proxy.lan"));
        QCOMPARE(server.proxyPort, 3128);
        QCOMPARE(server.proxyPassword, QStringLiteral("proxy-hemmelig"));
        QVERIFY(!f.scalar("select in_proxy_password from innstill")
                     .toString()
                     .contains("proxy-hemmelig"));
        // The password stands in the middle of a sentence here, as it could in an error message,
        // and must be masked there too.
        QVERIFY(!ErrorLog::sanitize(QStringLiteral("proxy feilet med proxy-hemmelig"))
                     .contains("proxy-hemmelig"));
        // The mask is shared by the whole process; left in place it would also alter texts logged
        // by later tests.
        ErrorLog::clearSecrets();
    }

    void helpKeyJumpsToTheFocusedControl()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow(1);
        QStringList jumps;
        start(*w);
        // Installed after the start, since makeWindow leaves the handler empty. It captures jumps
        // by reference.
        w->onHelp = [&](const QString &id) { jumps << id; };
        w->activateWindow();
        // A hidden control cannot take the focus, so it is shown first.
        w->edCopyTekst->show();
        w->edCopyTekst->setFocus();
        // Focus arrives through the event loop some time after setFocus. The check is repeated
        // until then, because the key press only means something once the control has it.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->edCopyTekst));
        QTest::keyClick(w->edCopyTekst, Qt::Key_F1);
        QCOMPARE(jumps, QStringList{"frmMain.edCopyTekst"});
    }

    void programStartHandsOverToTheMainWindow()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        // makeWindow is not used here: the hook creates the window itself, and the mode comes from
        // the argument instead of the registry, which init has emptied.
        RegisterMainWindowHook();
        QVERIFY(ProgramHooks().createMainWindow);
        TfrmLogin login;
        login.IsTerminalServer = true;
        QVERIFY(ProgramHooks().createMainWindow(login, TWorkingMode::FromIndex(2)));
        QVERIFY2(prompt.shown().isEmpty(), qPrintable(prompt.texts().join('|')));
        QVERIFY(frmMain && frmMain->isVisible());
        QVERIFY(Driftsmodus().DekkInstalled && !Driftsmodus().StandardInstalled &&
                !Driftsmodus().TovrikInstalled);
        // Set on the login window and carried over to the global mode by the hook.
        QVERIFY(Driftsmodus().IsTerminalServer);
        QVERIFY(frmMain->pmiDekk->isChecked());
        QVERIFY(OppstartFullfort);
        // The window belongs to no smart pointer here, so the test deletes it. The global must
        // then be null by itself, without being cleared by hand.
        delete frmMain;
        QVERIFY(!frmMain);
        // Nothing in this test stored the mode, so the 2 comes from the program's own code.
        QCOMPARE(Registry().integerOr(kMain, "ModeIndex", -1), 2);
        // The hook is global and would otherwise remain set for later tests.
        ProgramHooks().createMainWindow = nullptr;
    }

    void helpIdIsFormAndControl()
    {
        // The edit sits in a panel inside the form, and the id must skip the panel: form name,
        // dot, control name. The widgets are declared from parent to child, so the children are
        // destroyed first and no parent deletes a local.
        QWidget form;
        form.setObjectName("frmKunde");
        QWidget panel(&form);
        panel.setObjectName("pnlTop");
        QLineEdit edit(&panel);
        edit.setObjectName("edNavn");
        QCOMPARE(TfrmMain::FinnHjelpeId(&edit), QStringLiteral("frmKunde.edNavn"));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the private slots as tests.
// The moc file is included below because the class with Q_OBJECT is defined in a source file
// instead of a header.
QTEST_MAIN(tst_MainWindowShell)
#include "tst_mainwindowshell.moc"
