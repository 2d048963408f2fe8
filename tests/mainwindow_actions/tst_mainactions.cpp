/*
 * Drives the main window through its actions and checks captions, keys, menus, bars and what a
 * trigger leads to. A test builds TfrmMain with makeWindow; those that need data first create a
 * Fixture, which opens a test database and points the global Maindatamodule at it. ScriptedPrompt
 * answers and records the dialogs, RecordingLauncher the addresses and programs that would be
 * opened. Both are set up before the action is triggered. The windows and data modules are reached
 * through globals, so tests that set OrdreDataModule clear it again before their local module
 * goes.
 */
#include "articles/frmVareSok.h"
#include "documents/Mekanikerrapport.h"
#include "centraldatabase.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/MainActions.h"
#include "purchasing/frmVelgRomnes.h"
#include "shared/Adresser.h"
#include "mainwindow/StartupRoutine.h"
#include "mainwindow/frmMain.h"
#include "shared/frmOrdreSok.h"
#include "documents/frmOrdreIkkeFakturert.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmFakturamottak.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/net/fileclient.h"
#include "platform/registry.h"
#include "quiethost.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmMain.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QUrlQuery>

using platform::Registry;

namespace {

// The items of a menu or bar: the action's name, "-" for a separator, a sub-menu by its
// name, an item captioned otherwise by "<action>=<caption>".
QStringList items(const QList<QAction *> &actions)
{
    // The checks run in this order because a sub-menu's action is known by its menu, and a
    // carrying item by the action it carries. An action placed in a menu as it is falls through to
    // its own name. For example, a "PKK" item that carries actiNyttDokument gives
    // "actiNyttDokument=PKK".
    QStringList out;
    for (QAction *a : actions) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << a->menu()->objectName();
        else if (a->property("carriesAction").isValid())
            out << a->property("carriesAction").toString() + QLatin1Char('=') + a->text();
        else
            out << a->objectName();
    }
    return out;
}

} // namespace

// The actions that work on the data of the window in front.
bool DataSetAction(const QString &name)
{
    // everyActionAfterStartup uses the list to separate these actions from the others that follow
    // the active window, because a docked window with data enables them.
    static const QStringList names = {
        QStringLiteral("actiInsert"), QStringLiteral("actiEdit"),  QStringLiteral("actiPost"),
        QStringLiteral("actiCancel"), QStringLiteral("actiDelete"), QStringLiteral("actiRefresh"),
        QStringLiteral("actiFirst"),  QStringLiteral("actiPrior"), QStringLiteral("actiNext"),
        QStringLiteral("actiLast")};
    return names.contains(name);
}

// One test environment serves the whole run, and init() empties the settings before each test. A
// test that checks what survives a restart therefore has to build both windows itself.
class tst_MainActions : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // Holds the database and the main data module for one test. It is declared before the window,
    // so that the window is destroyed while the module and its connection still exist.
    struct Fixture
    {
        testsupport::TestDatabase db;
        std::unique_ptr<TMaindatamodule> dm;
        Fixture()
        {
            dm = std::make_unique<TMaindatamodule>();
            Maindatamodule = dm.get();
            // Server and database name have to be in place before dbMain is opened two lines
            // below.
            dm->sServer = testsupport::TestDatabase::socketDir();
            dm->sDatabase = db.name();
            dm->dbMain->open();
            // Adds the settings row if the table is empty; otherwise the update that follows would
            // change nothing and the shop would have no settings.
            sql(QStringLiteral("insert into innstill (in_dbversion) select 408 "
                               "where not exists (select * from innstill)"));
            // Clears the head office and picture path fields, so that the shop starts as a
            // Norwegian one on its own. dealerInvoicesFromTheMenuWhenCentrallyManaged points it at
            // a head office afterwards.
            sql(QStringLiteral(
                "update innstill set in_landkode = 'NO', in_sentral_database = null, "
                "in_sentral_server = null, in_sentral_ik_ku_id = null, in_bildesti = null"));
            // The start-up gets its file client from this factory. The fake server is out of
            // reach, so no test depends on a network.
            StartupRoutine::fileClientFactory = [] {
                return std::make_unique<testsupport::UnreachableServer>();
            };
        }
        ~Fixture()
        {
            // The factory is static and would otherwise stay in force for tests without a Fixture.
            // The global is cleared after the module is gone, so it still points at the module
            // while that is being destroyed.
            StartupRoutine::fileClientFactory = nullptr;
            dm.reset();
            Maindatamodule = nullptr;
        }
        void sql(const QString &s) { dm->dbMain->execScript(s); }
    };

    // Builds the window without FormCreate() or show(). Tests of menus and bars need no more; the
    // others show it themselves, and everyActionAfterStartup also calls FormCreate().
    std::unique_ptr<TfrmMain> makeWindow()
    {
        // The working mode is remembered in the settings and decides which actions are shown, so
        // it is fixed before the constructor can read it.
        Registry().writeInteger(QStringLiteral("Windows\\frmMain"), QStringLiteral("ModeIndex"), 0);
        auto w = std::make_unique<TfrmMain>();
        // Has to be set before the window is shown or an action triggered, since other code finds
        // the main window through this global. Building a second window moves it to that one.
        frmMain = w.get();
        // Replaces the step that would end the program, so that closing cannot stop the test run.
        w->onTerminate = [] {};
        w->onHelp = nullptr;
        return w;
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    void init() { env->clearSettings(); }

    // Every action of the list exists once with its caption and keys; after the start-up
    // those whose windows come later are disabled, the others enabled.
    void everyActionAfterStartup()
    {
        // Declared first, so that the prompt and the window go before the database does.
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        w->FormCreate();
        w->show();
        // Confirms that the start-up ran to its end; the enabled states below mean nothing before
        // that.
        QVERIFY(OppstartFullfort);
        // The branches go from the narrow to the wide: pending actions, data-set actions, other
        // followers of the active window, then the rest. The order matters, because a data-set
        // action is a follower too and would otherwise be expected to be disabled.
        for (const MainActions::Entry &e : MainActions::Table()) {
            const QString name = QString::fromLatin1(e.name);
            // Looks for all children of that name, not just the first, so that an action created
            // twice is caught as well as a missing one.
            const QList<QAction *> found = w->findChildren<QAction *>(name);
            QVERIFY2(found.size() == 1, qPrintable(name));
            QAction *a = found.first();
            const QString caption = QString::fromUtf8(e.caption);
            // An entry without a caption shows its hint as text.
            QCOMPARE(a->text(), caption.isEmpty() ? QString::fromUtf8(e.hint) : caption);
            QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(e.keys)));
            if (e.kind == MainActions::Kind::Pending)
                QVERIFY2(!a->isEnabled(), qPrintable(name));
            else if (e.kind == MainActions::Kind::Follows && DataSetAction(name))
                // The start-up's new order docks the vehicle selection, whose data the
                // data-set actions then act on.
                QCOMPARE(a->isEnabled(), w->ActiveGenericWindow() != nullptr);
            else if (e.kind == MainActions::Kind::Follows &&
                     name != QLatin1String("Dagsoppgjr1"))
                // No customer window in front: nothing for them to do. Without an outside
                // till the daily settlement is made here.
                QVERIFY2(!a->isEnabled(), qPrintable(name));
            else if (name != QLatin1String("actiFind") && name != QLatin1String("actiPrint") &&
                     a->isVisible())
                // Find and Print follow the active window; the working mode hides some
                // actions.
                QVERIFY2(a->isEnabled(), qPrintable(name));
        }
        // The new order of the start-up waits in the vehicle selection, which finds
        // (customers) but prints nothing.
        QCOMPARE(w->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmVelgRomnes));
        // The two differ although the same window is in front, so each has to be asked of the
        // window separately.
        QVERIFY(w->action(QStringLiteral("actiFind"))->isEnabled());
        QVERIFY(!w->action(QStringLiteral("actiPrint"))->isEnabled());
        QVERIFY(!w->action(QStringLiteral("actiOversikt"))->isVisible());
        // The time-clock item follows the action it carries.
        QCOMPARE(
            w->ui->dxbbStemplingTouchOrdre->isEnabled(),
            w->action(w->ui->dxbbStemplingTouchOrdre->property("carries").toString())->isEnabled());
        // The item may be shown only if the program it starts lies in the installation folder.
        QVERIFY(!w->ui->dxbbFjernsupport->isVisible() ||
                QFile::exists(Installasjon().ProgramPath + QStringLiteral("support.exe")));
        // The article search asks the main window which suppliers it can ask for stock.
        QVERIFY(TfrmVareSok::IsIntegratedSupplier && TfrmVareSok::VisLevBeh);
        // The two suppliers are added after the start-up and have made-up numbers, so the answer
        // has to come from their rows in the database and not from a fixed list of numbers.
        f.sql(QStringLiteral("insert into leverandor (le_id, le_navn) values"
                             " (7301, 'Hellanor AS'), (7302, 'Annen AS')"));
        QVERIFY(TfrmVareSok::IsIntegratedSupplier(7301));
        QVERIFY(!TfrmVareSok::IsIntegratedSupplier(7302));
    }

    // The expected lists use the notation of items(). The order counts and so do the separators,
    // so moving an entry in a menu means changing its row here.
    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Fil") << "mmiFile"
                             << QStringList{
                                    "actiInsert",       "actiPost",  "-",
                                    "mmiAdministrator", "actiPrint", "actiRapportRedigering",
                                    "actiBilmodell",    "-",         "actiTerminateApplication"};
        QTest::newRow("Administrator")
            << "mmiAdministrator"
            << QStringList{"actiInnstill", "-",          "actiDataImport", "-",
                           "mmiUtskrift",  "actiRunSql", "actiVelgLayout"};
        QTest::newRow("Utskrift") << "mmiUtskrift" << QStringList{"actiEksportTilPelo9"};
        QTest::newRow("Rediger") << "mmiRediger"
                                 << QStringList{"actiCut",  "actiCopy", "actiPaste", "-",
                                                "actiFind", "-",        "actiDelete"};
        QTest::newRow("Arkiv") << "mmiArkiv"
                               << QStringList{"actiOrdre",
                                              "actiKunde",
                                              "actiVare",
                                              "actiLeverandor",
                                              "actiBestilling",
                                              "actiVaremottak",
                                              "actiReskontro",
                                              "dxbbDekkhotell",
                                              "-",
                                              "actiOversikt",
                                              "-",
                                              "actiRabattmatrise"};
        QTest::newRow("Søkemotor") << "pmiModus" << QStringList{"pmiRomnes", "-", "pmiDekk"};
        // actiEkskluderPkkRegnr stands here under a shorter caption, so it is a carrying item.
        // dxbbStemplingTouchOrdre is listed by its own name: it names its action in the property
        // "carries", which items() does not look at.
        QTest::newRow("Rutiner") << "mmiRutiner"
                                 << QStringList{"actiBestilling",
                                                "actiVaretelling",
                                                "actiPrisEndring",
                                                "actiEkskluderPkkRegnr=Ekskluder Regnr",
                                                "actiADBestilling",
                                                "dxbbStemplingTouchOrdre",
                                                "dxbbFakturamottak",
                                                "-",
                                                "actiNyttDokument"};
        QTest::newRow("Rapporter")
            << "mmiRapporter"
            << QStringList{"Dagsoppgjr1",    "actiSalgsbudsjett",     "actiOrdreIkkeFakturert",
                           "actiMankoListe", "actiOmsetningIPeriode", "actiNokkeltall",
                           "actiVarekjop",   "actiStemplingRapp",     "-",
                           "actiRapport"};
        QTest::newRow("SMS") << "mmiSms"
                             << QStringList{"actiVisKonto", "actiVisSaldo", "actiVisUtboks",
                                            "actiVisSendte", "actiSensSms"};
        // actiNyttDokument is captioned "PKK" here but stands under its own name in the routines
        // menu. A carrying item lets one action have different texts in different menus.
        QTest::newRow("Dokumenter")
            << "mmiDokumenter"
            << QStringList{"actiNyttDokument=PKK", "actiKundebrev", "actiSamtykke"};
        QTest::newRow("Hjelp") << "mmiHjelp"
                               << QStringList{"actiHelpContents",
                                              "actiMailToTrevask",
                                              "actiTrevaskInternet",
                                              "actiHentMolvexFraNett",
                                              "dxbbFjernsupport",
                                              "actiOppdaterVarer=Oppdater varer/priser fra "
                                              "Internett...",
                                              "-",
                                              "mmiAbout"};
        QTest::newRow("barpopMain")
            << "barpopMain"
            << QStringList{"actiFindOrder", "actiFindCustomer", "actiFindItem",
                           "actiFindAppointment", "actiFindOrderNo"};
        // The first entry has a longer caption here than in barpopMain, which otherwise offers the
        // same five actions.
        QTest::newRow("pmFind") << "pmFind"
                                << QStringList{"actiFindOrder=Finn tilbud/ordre/faktura",
                                               "actiFindCustomer", "actiFindItem",
                                               "actiFindAppointment", "actiFindOrderNo"};
        QTest::newRow("pmNew") << "pmNew" << QStringList{"actiNewOrder"};
        QTest::newRow("pmTray") << "pmTray"
                                << QStringList{"actiInnstill=Innstillinger",
                                               "actiTerminateApplication=Avslutt"};
    }
    void menus()
    {
        // The window is neither shown nor put through FormCreate(), so the menus must be complete
        // once the constructor returns.
        QFETCH(QString, menu);
        QFETCH(QStringList, expected);
        auto w = makeWindow();
        auto *m = w->findChild<QMenu *>(menu);
        QVERIFY(m);
        QCOMPARE(items(m->actions()), expected);
    }

    void barsAndNavigation()
    {
        auto w = makeWindow();
        QCOMPARE(items(w->ui->bmMainMainMenu->actions()),
                 (QStringList{"mmiFile", "mmiRediger", "mmiArkiv", "pmiModus", "mmiRutiner",
                              "mmiRapporter", "mmiSms", "mmiDokumenter", "mmiHjelp"}));
        QStringList buttons;
        // A button with a name of its own, such as tBtnNew, is listed by it; other buttons by
        // their action. Names beginning with "qt_" are those Qt gives its internal widgets and do
        // not count.
        for (QAction *a : w->ui->bmMainButtons->actions()) {
            QWidget *b = w->ui->bmMainButtons->widgetForAction(a);
            auto *tb = qobject_cast<QToolButton *>(b);
            buttons << (a->isSeparator() ? QStringLiteral("-")
                        : tb && tb->defaultAction() && !tb->objectName().isEmpty() &&
                                !tb->objectName().startsWith(QLatin1String("qt_"))
                            ? tb->objectName()
                            : a->objectName());
        }
        QCOMPARE(buttons,
                 (QStringList{"tBtnNew", "tbtnSave", "actiCancel", "actiRefresh", "-", "tbtnDelete",
                              "tbtnPrint", "tbtnFind", "actiFirst", "actiPrior", "actiNext",
                              "actiLast", "actiHistorikk", "actiReskontro"}));
        // Collects the captions of one page. Only direct children are taken, so buttons inside
        // nested widgets stay out, and simplified() turns the line breaks of a long caption into
        // single spaces.
        auto navTexts = [](QWidget *page) {
            QStringList t;
            // A long caption is drawn over several lines: its words are what counts.
            for (QToolButton *b : page->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
                t << b->text().simplified();
            return t;
        };
        QCOMPARE(navTexts(w->ui->dxNavBar1Meny),
                 (QStringList{"Velg bil", "Ordrer", "Avtalebok", "Arb. seddel", "Faktura",
                              "Dekkhotell", "Kunder", "Varebestilling", "Varer"}));
        QCOMPARE(navTexts(w->ui->dxNavBar1Rutiner),
                 (QStringList{"Varebestilling", "Varetelling", "Prisendring",
                              "Online Support fra Trevask"}));
        // The menu page has to be the one in front when the window is built.
        QCOMPARE(w->ui->dxNavBar1->currentWidget(), w->ui->dxNavBar1Meny);
        // A navigation item follows its action: pending means disabled.
        QCOMPARE(w->findChild<QToolButton *>(QStringLiteral("dxnbBestilling"))->isEnabled(),
                 w->action(QStringLiteral("actiBestilling"))->isEnabled());
        QVERIFY(w->findChild<QToolButton *>(QStringLiteral("dxnbAvtalebok"))->isEnabled());
        QVERIFY(w->findChild<QToolButton *>(QStringLiteral("dxnbSupport"))->isEnabled());
    }

    void shortcuts_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("action");
        // Pairs a key with the action that must react to it. The key's text also serves as the
        // name of the test row.
        const std::pair<const char *, const char *> rows[] = {
            {"Ctrl+F2", "actiNewOrder"},
            {"Ctrl+Alt+N", "actiNyOrdreSammeKunde"},
            {"F3", "actiOrdre"},
            {"F4", "actiKunde"},
            {"F5", "actiVare"},
            {"F6", "actiLeverandor"},
            {"F7", "actiAvtale"},
            {"Ctrl+B", "actiBestilling"},
            {"Ctrl+E", "actiVaremottak"},
            {"F12", "actiInnstill"},
            {"Ctrl+H", "actiHistorikk"},
            {"Ctrl+F", "actiFind"},
            {"Ctrl+F3", "actiFindOrder"},
            {"Ctrl+F7", "actiFindOrderNo"},
            {"Ctrl+F4", "actiFindCustomer"},
            {"Ctrl+F5", "actiFindItem"},
            {"Ctrl+F6", "actiFindAppointment"},
            {"Ctrl+M", "actiAddToMru"},
            {"PgUp", "actiPrior"},
            {"PgDown", "actiNext"},
            {"Ctrl+N", "actiInsert"},
            {"Ctrl+S", "actiPost"},
            {"Esc", "actiCancel"},
            {"Ctrl+D", "actiDelete"},
            {"Ctrl+X", "actiCut"},
            {"Ctrl+C", "actiCopy"},
            {"Ctrl+V", "actiPaste"},
            {"Ctrl+P", "actiPrint"},
            {"Alt+Left", "actiPriorWindow"},
            {"Alt+Right", "actiNextWindow"},
            {"Ctrl+Q", "actiArbSeddel"},
            {"Ctrl+K", "actiTilbud"},
            {"Ctrl+O", "actiordrebekreftelse"},
            {"Ctrl+T", "actiPakkseddel"},
            {"Ctrl+Y", "actiFaktura"},
            {"Ctrl+Alt+E", "actiEffektuer"},
            {"Ctrl+Alt+O", "actiTilbutTilOrdre"},
            {"Ctrl+U", "actiOrdreIkkeFakturert"},
            {"Ctrl+E", "actiVaremottak"},
            {"Ctrl+B", "actiBestilling"},
            {"F11", "dxbbDekkhotell"},
            {"Ctrl+R", "pmiRomnes"},
        };
        for (const auto &[k, a] : rows)
            QTest::newRow(k) << QKeySequence(QString::fromLatin1(k)) << QString::fromLatin1(a);
    }
    // Each key reaches its action wherever the action is placed (or not placed at all).
    void shortcuts()
    {
        // Sends the key to the window and collects the names of the actions that fire. Keys with
        // Ctrl are then sent to a text box as well, except cut, copy and paste, which belong to
        // the box there.
        QFETCH(QKeySequence, keys);
        QFETCH(QString, action);
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        w->show();
        // Qt delivers shortcuts to the active window, so the key has to wait until this one is.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QStringList fired;
        // All named actions are enabled, so two that share a key would clash: Qt treats that as
        // ambiguous and triggers neither, and the check below fails.
        for (QAction *a : w->findChildren<QAction *>()) {
            if (a->objectName().isEmpty())
                continue;
            // Enabled only to see where the key goes; the handlers of the pending ones
            // are not connected.
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, [&fired, a] { fired << a->objectName(); });
        }
        QTest::keySequence(w.get(), keys);
        // Ctrl+H is the history's, not the vehicle history's; a mode button starts a
        // new order of its own.
        QVERIFY2(fired.contains(action), qPrintable(fired.join(',')));
        QVERIFY(!fired.contains(QStringLiteral("actiBilHistorikk")));
        // The same with the cursor in a text box (on X11 a box claims Ctrl+E, Ctrl+U,
        // Ctrl+K… for itself; the main window takes its own keys back): the menu key
        // wins, and the box's text is left alone.
        const QKeyCombination k = keys[0];
        // In a text box these three keys should change the box or the clipboard, so the second
        // half leaves them out.
        const bool redigering = keys == QKeySequence(QKeySequence::Cut) ||
                                keys == QKeySequence(QKeySequence::Copy) ||
                                keys == QKeySequence(QKeySequence::Paste);
        // (A mode button's new order takes the window first.)
        if ((k.keyboardModifiers() & Qt::ControlModifier) && !redigering &&
            action != QLatin1String("pmiRomnes")) {
            auto *boks = new QLineEdit(w->centralWidget());
            boks->setText(QStringLiteral("AB12345"));
            boks->show();
            boks->setFocus();
            // Focus can arrive late, and a key sent earlier would not show whether the box or the
            // window gets it.
            QTRY_COMPARE(QApplication::focusWidget(), boks);
            // Forgets the first round; otherwise its entry would let the second check pass without
            // the key arriving.
            fired.clear();
            QTest::keySequence(boks, keys);
            QVERIFY2(fired.contains(action), qPrintable(fired.join(',')));
            // An unchanged text shows that the box did not act on the key as well, for instance by
            // deleting with Ctrl+K.
            QCOMPARE(boks->text(), QStringLiteral("AB12345"));
            delete boks;
        }
        // The help cursor applies to the whole application and would stay on for the tests that
        // follow, so it is switched off if a key turned it on.
        if (QAction *a = w->action(QStringLiteral("actiWhatIsThis")); a->isChecked())
            a->trigger();
    }

    // Pairs an action with the key of its address under "Adresser". The last row expects a web
    // page for dxbbFjernsupport because support.exe is absent; fjernsupportRunsTheTool covers the
    // other way.
    void urlsOpened_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("key");
        QTest::newRow("Innhold") << "actiHelpContents"
                                 << "Dokumentasjon";
        QTest::newRow("Trevask på internett") << "actiTrevaskInternet"
                                              << "Hjemmeside";
        QTest::newRow("Online support") << "actiSupport"
                                        << "Fjernsupport";
        QTest::newRow("Romnes") << "actiRomnesHjemmeside"
                                << "Romnes";
        QTest::newRow("Uparts") << "actiUparts"
                                << "Uparts";
        QTest::newRow("Norgesdekk") << "actiNorgesdekk"
                                    << "Norgesdekk";
        QTest::newRow("Fjernsupport without the tool") << "dxbbFjernsupport"
                                                       << "Supportside";
    }
    // The address is a setting of the installation; without it the maker's default.
    void urlsOpened()
    {
        QFETCH(QString, action);
        QFETCH(QString, key);
        testsupport::RecordingLauncher launcher;
        auto w = makeWindow();
        w->action(action)->trigger();
        QCOMPARE(launcher.urls.size(), 1);
        // Adresse() is asked before the setting is written, so this compares with the default
        // address.
        QCOMPARE(launcher.urls.first(), QUrl(Adresse(key.toLatin1().constData())));
        QVERIFY(launcher.urls.first().scheme() == QLatin1String("https"));

        // Written between two triggers of the same window: the address has to be looked up at each
        // click and not kept from the first.
        Registry().writeString(QStringLiteral("Adresser"), key,
                               QStringLiteral("https://eksempel.test/") + key);
        w->action(action)->trigger();
        QCOMPARE(launcher.urls.last(), QUrl(QStringLiteral("https://eksempel.test/") + key));
    }

    void fjernsupportRunsTheTool()
    {
        // Records what would be started, which is why an empty file can stand for the program.
        testsupport::RecordingLauncher launcher;
        auto w = makeWindow();
        QDir dir(env->installationFolder());
        // The action looks for support.exe under ProgramPath, so the path has to point to a folder
        // where the test may create the file.
        Installasjon().ProgramPath = dir.absolutePath() + QLatin1Char('/');
        QFile tool(Installasjon().ProgramPath + QStringLiteral("support.exe"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.close();
        w->action(QStringLiteral("dxbbFjernsupport"))->trigger();
        // With the tool in place the support page must not be opened in addition.
        QVERIFY(launcher.urls.isEmpty());
        QCOMPARE(launcher.started.size(), 1);
        QCOMPARE(launcher.started.first().program, tool.fileName());
        // The presence of the file decides what the action does, so it must not stay for other
        // tests.
        QFile::remove(tool.fileName());
    }

    // An empty list of texts means that no message may appear. kasseType matters to the
    // Dagsoppgjr1 rows; the others run with 0.
    void messages_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("kasseType");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Sikkerhetskopiering")
            << "actiBackupRestore" << 0
            << QStringList{"Sikkerhetskopiering og tilbakeføring av sikkerhetskopier gjøres via "
                           "tredjeparts programvarer som er laget for Microsoft Sql Server."};
        QTest::newRow("Dagsoppgjør with Duell")
            << "Dagsoppgjr1" << 1
            << QStringList{"Ved bruk av Duell kasse, så må dagsoppgjør gjøres på kassen!"};
        // Type 3 gives no message because the action is disabled, and a disabled QAction ignores
        // trigger(). The rows with 0 and 2 give none because the settlement opens.
        QTest::newRow("Dagsoppgjør, other system") << "Dagsoppgjr1" << 3 << QStringList{};
        // Without an outside till, and with Ulmaro.Pay for reprints, the settlement opens.
        QTest::newRow("Dagsoppgjør without outside till") << "Dagsoppgjr1" << 0 << QStringList{};
        QTest::newRow("Dagsoppgjør, Ulmaro.Pay") << "Dagsoppgjr1" << 2 << QStringList{};
        // The order actions without an order say so instead of doing nothing.
        const QStringList noOrder{
            "Det er ingen ordre å arbeide med. Åpne eller finn en ordre i ordrebildet først."};
        QTest::newRow("Faktura without an order") << "actiFaktura" << 0 << noOrder;
        QTest::newRow("Effektuer without an order") << "actiEffektuer" << 0 << noOrder;
        QTest::newRow("Tilbud til ordre without an order") << "actiTilbutTilOrdre" << 0 << noOrder;
        QTest::newRow("no effect") << "actiKundeHistorikk" << 0 << QStringList{};
        QTest::newRow("no effect, language") << "dxbbSpraak" << 0 << QStringList{};
    }
    void messages()
    {
        QFETCH(QString, action);
        QFETCH(int, kasseType);
        QFETCH(QStringList, texts);
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        // Set after the window is built, so the action has to pick up the change when the reports
        // menu opens, which the signal below imitates.
        Driftsmodus().EksternKasseType = kasseType;
        // The reports menu shows the setting as it is when it opens.
        Q_EMIT w->ui->mmiRapporter->aboutToShow();
        // Type 1 counts as enabled although the settlement is not made here: the action has to be
        // reachable to tell the user to go to the till.
        if (action == QLatin1String("Dagsoppgjr1"))
            QCOMPARE(w->action(action)->isEnabled(), kasseType >= 0 && kasseType <= 2);
        w->action(action)->trigger();
        QCOMPARE(prompt.texts(), texts);
    }

    // What still waits for its window, and why. An action stays disabled only while the
    // window or routine it needs is missing: once that exists in the sources, the action
    // must be wired, and this list fails until it is.
    void pendingOnlyWhileItsWindowIsMissing()
    {
        // One row for each action that may still be pending: its name, a regular expression for
        // the class it waits for, and a text for the failure message.
        struct Waits
        {
            const char *name;
            const char *needs; // a pattern of the definition it waits for
            const char *what;
        };
        const Waits waits[] = {
            {"actiIntranett", "class TfrmIntranettSok\\b", "the kiosk tyre search"},
            {"actiADBestilling", "class TfrmAutodataBestilling\\b", "the AutoData basket"},
            {"actiSjekkBestillingAD", "class TfrmSjekkADBestilling\\b", "the AutoData order check"},
        };
        QStringList listed;
        for (const Waits &w : waits)
            listed << QString::fromLatin1(w.name);
        QStringList pending = MainActions::PendingNames();
        // Both lists are sorted, so their order does not matter. A pending action missing from the
        // table fails here, and so does a row whose action has been wired.
        listed.sort();
        pending.sort();
        QCOMPARE(pending, listed);

        // Every declaration in the sources, read once.
        QString sources;
        // The macro is a string literal, which the compiler joins with "/src". Only headers are
        // read, so a window class defined inside a .cpp file would not be noticed.
        QDirIterator it(QStringLiteral(MOLVEX_SOURCE_DIR "/src"), {QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            sources += QString::fromUtf8(f.readAll());
        }
        // The check sees a window that is there.
        QVERIFY(QRegularExpression(QStringLiteral("class TfrmInnstill\\b[^;{]*\\{"))
                    .match(sources)
                    .hasMatch());
        // From here on a match is a failure: it means the class exists and the action should no
        // longer wait.
        for (const Waits &w : waits) {
            // A class counts when it is defined, not only declared ahead.
            QString pattern = QString::fromLatin1(w.needs);
            // The added part allows anything but ";" or "{" up to an opening brace. "class A :
            // public B {" therefore matches, while the declaration "class A;" stops at the
            // semicolon and does not.
            if (pattern.startsWith(QLatin1String("class ")))
                pattern += QStringLiteral("[^;{]*\\{");
            const QRegularExpression needs(pattern);
            // An invalid expression would match nothing and so make the next check pass without
            // looking.
            QVERIFY(needs.isValid());
            QVERIFY2(!needs.match(sources).hasMatch(),
                     qPrintable(QStringLiteral("%1 waits for %2, which now exists: wire it")
                                    .arg(QString::fromLatin1(w.name), QString::fromUtf8(w.what))));
        }
    }

    // "Avslutt" asks the close question; No keeps the program running.
    void terminateAsksFirst()
    {
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        w->show(); // the start-up without a database says so; not what is tested here
        // Drops the messages of the start-up, so that the comparison below sees the close question
        // alone.
        prompt.clear();
        // The answer has to be queued first, because the question is asked inside trigger().
        prompt.answer(platform::Button::No);
        w->action(QStringLiteral("actiTerminateApplication"))->trigger();
        QCOMPARE(prompt.texts(), QStringList{"Vil du avslutte Molvex?"});
        QVERIFY(w->isVisible());
    }

    // The action works as a switch. Its override cursor belongs to the application, not to the
    // window, so the second trigger has to remove it; overrideCursor() then returns null.
    void whatIsThisToggles()
    {
        auto w = makeWindow();
        QAction *a = w->action(QStringLiteral("actiWhatIsThis"));
        QVERIFY(a->isCheckable());
        a->trigger();
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
        a->trigger();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void editActionsOnFocusedControl()
    {
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        w->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // A plain box placed in the dock panel: the edit actions must find the focused control
        // themselves, without knowing it beforehand.
        auto *ed = new QLineEdit(w->pnlMainDock);
        ed->show();
        ed->setText(QStringLiteral("AB123"));
        ed->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), ed);
        ed->selectAll();
        // Cutting the selected text empties the box and puts "AB123" on the clipboard.
        w->action(QStringLiteral("actiCut"))->trigger();
        QCOMPARE(ed->text(), QString());
        // Pasting twice shows that the clipboard keeps the text and that the cursor stands behind
        // the first insert: "AB123" becomes "AB123AB123".
        w->action(QStringLiteral("actiPaste"))->trigger();
        w->action(QStringLiteral("actiPaste"))->trigger();
        QCOMPARE(ed->text(), QStringLiteral("AB123AB123"));
    }

    // The three reports share the frmStdUtvalg dialog, so their rows show that a selection dialog
    // opens but not which report it serves.
    void dialogsShown_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Kjør sql spørring") << "actiRunSql"
                                           << "frmSqlScript";
        QTest::newRow("Velg layout") << "actiVelgLayout"
                                     << "frmVelgSkin";
        QTest::newRow("Hent siste versjon") << "actiHentMolvexFraNett"
                                            << "frmHentMolvexFraNett";
        QTest::newRow("Periodevis omsetning") << "actiOmsetningIPeriode"
                                              << "frmStdUtvalg";
        QTest::newRow("Nøkkeltallsrapport") << "actiNokkeltall"
                                            << "frmStdUtvalg";
        QTest::newRow("Varekjøp") << "actiVarekjop"
                                  << "frmStdUtvalg";
    }
    void dialogsShown()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        int shown = 0;
        // The dialog is recognised by its object name. Returning Rejected acts as Cancel, so the
        // action ends without running a query, a download or a report.
        prompt.onDialog(dialog, [&](QDialog &) {
            ++shown;
            return int(QDialog::Rejected);
        });
        w->action(action)->trigger();
        // Exactly one: zero means the action opened nothing or another dialog, two that it asked
        // twice.
        QCOMPARE(shown, 1);
    }

    // The chooser starts on the current skin; what the user picks applies at once.
    void layoutChooserPresetAndApplied()
    {
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        // Skin and look get known values first, so that the preset and the unchanged look can be
        // told from defaults.
        w->ApplySkin(QStringLiteral("Blue"));
        w->ApplyLook(2);
        QString preset;
        // Runs while the dialog is open: it first reads the preset, then picks another skin and
        // accepts. Reading after the change would return the new choice.
        prompt.onDialog(QStringLiteral("frmVelgSkin"), [&](QDialog &d) {
            auto *cb = d.findChild<QComboBox *>(QStringLiteral("cbSkinName"));
            preset = cb ? cb->currentText() : QStringLiteral("?");
            cb->setCurrentText(QStringLiteral("Caramel"));
            return int(QDialog::Accepted);
        });
        w->action(QStringLiteral("actiVelgLayout"))->trigger();
        QCOMPARE(preset, QStringLiteral("Blue"));
        QCOMPARE(w->SkinName(), QStringLiteral("Caramel"));
        // The user changed the skin alone, so the look has to stay at 2.
        QCOMPARE(w->Look(), 2);
    }

    // The shop's name travels as the subject, whatever characters it holds.
    void mailToTrevask()
    {
        Fixture f;
        // The doubled apostrophe is SQL for a single one. The "&" is the harder character, since
        // it separates the parameters in the query part of an address.
        f.sql(QStringLiteral("update innstill set in_navn = 'Bil & Dekk O''Hara'"));
        testsupport::RecordingLauncher launcher;
        auto w = makeWindow();
        // The settings are read again so that the module knows the new name before the address is
        // put together.
        Maindatamodule->LesInnstill();
        w->action(QStringLiteral("actiMailToTrevask"))->trigger();
        QCOMPARE(launcher.urls.size(), 1);
        const QUrl url = launcher.urls.first();
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), Adresse("Epost"));
        const QUrlQuery q(url);
        // An "&" left unencoded would cut the subject after "Bil " and give a second item.
        QCOMPARE(q.queryItems().size(), 1);
        // The value is fetched in encoded form, which is plain ASCII and survives toLatin1(), and
        // is then decoded once.
        QCOMPARE(QUrl::fromPercentEncoding(
                     q.queryItemValue(QStringLiteral("subject"), QUrl::FullyEncoded).toLatin1()),
                 QStringLiteral("Molvex hos Bil & Dekk O'Hara"));
    }

    // ok tells whether the user confirmed the input box. The invalid rows are confirmed, so they
    // show that the text is checked as a date before it is used.
    void turnoverOfADay_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("the day") << "2026-03-02" << true
                                 << "2026-03-02 er det registrert omsetning på totalt kr.: 1190.50";
        QTest::newRow("a day without sales")
            << "2026-03-05" << true << "2026-03-05 er det registrert omsetning på totalt kr.: 0.00";
        QTest::newRow("invalid date")
            << "2026-13-45" << true << "Ugyldig dato angitt! Angi dato i formatet yyyy-mm-dd!";
        QTest::newRow("text that is no date")
            << "2026-03-02' or 1=1 --" << true
            << "Ugyldig dato angitt! Angi dato i formatet yyyy-mm-dd!";
        // After a cancel the typed "x" is ignored and today's date is used, so no message about an
        // invalid date appears.
        QTest::newRow("cancelled: today") << "x" << false
                                          << QDate::currentDate().toString("yyyy-MM-dd") +
                                                 " er det registrert omsetning på totalt kr.: "
                                                 "0.00";
    }
    // Asks for a day and compares both prompts, the question and the answer. Order 9002 lies at
    // 23:59:59.6, so a day that ended at 23:59:59 would lose its 290.50, while 9004 at midnight
    // already belongs to the next day.
    void turnoverOfADay()
    {
        QFETCH(QString, input);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        Fixture f;
        // Invoiced (status above 3) on the day, one of them in the day's last second;
        // an effectuated one and one of the day after do not count.
        f.sql(QStringLiteral(
            "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_fakturadato) values "
            "(9001, 1, localtimestamp, 4, '2026-03-02 08:15'), "
            "(9002, 1, localtimestamp, 5, '2026-03-02 23:59:59.6'), "
            "(9003, 1, localtimestamp, 3, '2026-03-02 12:00'), "
            "(9004, 1, localtimestamp, 4, '2026-03-03 00:00')"));
        f.sql(QStringLiteral("insert into vare (va_id, va_navn) values ('V1', 'Vare')"));
        // Order 9001 gives 2 × 500 less 10 percent, which is 900, and 9002 gives 290.50; together
        // that is the expected 1190.50. Had 9003 or 9004 been counted, the sum would be 1000
        // higher for each.
        f.sql(QStringLiteral(
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, "
            "ol_rabattprosent) values (1, 9001, 'V1', 2, 500, 10), (2, 9002, 'V1', 1, 290.5, 0), "
            "(3, 9003, 'V1', 1, 1000, 0), (4, 9004, 'V1', 1, 1000, 0)"));
        testsupport::ScriptedPrompt prompt;
        prompt.answerInput(input, ok);
        auto w = makeWindow();
        w->action(QStringLiteral("btnOmsPrDag"))->trigger();
        QCOMPARE(prompt.texts(), (QStringList{"Angi dato yyyy-mm-dd", message}));
    }

    // A new order is appended once; asking again while it is being made keeps it.
    void newOrderAppendsOnce()
    {
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        TOrdreDataModule om;
        // The action reaches the order data through this global. It points to a local object, so
        // it has to be cleared before the test returns.
        OrdreDataModule = &om;
        w->action(QStringLiteral("actiNewOrder"))->trigger();
        // State and number are copied first and checked last. A failing check returns from the
        // function at once, and would then skip the cancel and leave the global pointing to a
        // destroyed module.
        const bool inserting = om.tblOrdre->state() == platform::DatasetState::Insert;
        const QVariant id = om.tblOrdre->fieldByName(QStringLiteral("OR_ID")).value();
        w->action(QStringLiteral("actiNewOrder"))->trigger();
        const QVariant again = om.tblOrdre->fieldByName(QStringLiteral("OR_ID")).value();
        // Gives up the unfinished order, so that the module is not destroyed in the middle of an
        // insert.
        om.tblOrdre->cancel();
        OrdreDataModule = nullptr;
        QVERIFY2(inserting, qPrintable(prompt.texts().join('|')));
        QVERIFY(!id.isNull());
        // The same number after the second trigger shows that the order begun first was kept and
        // not replaced.
        QCOMPARE(again, id);
    }

    // "Gå til forrige ordre du jobbet med" goes there only when there is one.
    void lastWorkOrder()
    {
        Fixture f;
        // Two orders, so that finding 7702 shows a search by number and not merely the first row.
        f.sql(QStringLiteral("insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status) "
                             "values (7701, 1, localtimestamp, 2), (7702, 1, localtimestamp, 2)"));
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        TOrdreDataModule om;
        OrdreDataModule = &om;
        QAction *a = w->action(QStringLiteral("actiFindLastWorkOrder"));
        a->trigger(); // none yet: nothing happens
        // The table must still be closed: without a remembered order the action may not even open
        // it.
        const bool openedWithout = om.tblOrdre->isActive();
        om.LastWorkOrder = 7702;
        a->trigger();
        // A closed table has no current row to read, so a null value stands in and fails the
        // comparison with 7702 below.
        const QVariant id = om.tblOrdre->isActive()
                                ? om.tblOrdre->fieldByName(QStringLiteral("OR_ID")).value()
                                : QVariant();
        // Cleared before the checks, since a failing one leaves the function at once.
        OrdreDataModule = nullptr;
        QVERIFY(!openedWithout);
        QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('|')));
        QCOMPARE(id.toInt(), 7702);
    }

    // Clicking a counter of the status bar runs its action only when that exists.
    void statusBarClicks()
    {
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        w->show();
        // Showing the window without a database gives a message of its own, which must not count
        // against the click.
        prompt.clear();
        QTest::mouseClick(w->findChild<QLabel *>(QStringLiteral("bsAvtalerIDag")), Qt::LeftButton);
        QVERIFY(prompt.texts().isEmpty());
        // The appointments of today open the appointment book.
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("bsAvtalerIDag"))
                    ->testAttribute(Qt::WA_SetCursor));
    }

    // Ctrl+U, the menu item and the counters of internal orders, old quotes and web orders
    // open the open-orders list; each counter's request is taken and cleared.
    void openOrdersList_data()
    {
        // "how" is the key, the word "menu" or the object name of a counter. The three flags are
        // the tick boxes expected in the list: a counter ticks its own kind, and web orders count
        // as orders.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ordrer");
        QTest::addColumn<bool>("tilbud");
        QTest::addColumn<bool>("intern");
        QTest::newRow("Ctrl+U") << "Ctrl+U" << true << false << false;
        QTest::newRow("menu") << "menu" << true << false << false;
        QTest::newRow("internal orders") << "lblMarquee" << false << false << true;
        QTest::newRow("old quotes") << "bsTilbud" << false << true << false;
        QTest::newRow("web orders") << "bsNettordre" << true << false << false;
    }
    void openOrdersList()
    {
        QFETCH(QString, how);
        QFETCH(bool, ordrer);
        QFETCH(bool, tilbud);
        QFETCH(bool, intern);
        Fixture f;
        testsupport::ScriptedPrompt prompt;
        // The remembered search is static and would carry a request from one row over to the next,
        // so each row starts from the defaults.
        TfrmOrdreSok::Husket() = TfrmOrdreSok::THusket();
        auto w = makeWindow();
        w->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        prompt.clear();
        if (how == QLatin1String("Ctrl+U")) {
            QTest::keySequence(w.get(), QKeySequence(how));
        } else if (how == QLatin1String("menu")) {
            QAction *a = w->action(QStringLiteral("actiOrdreIkkeFakturert"));
            QVERIFY(w->ui->mmiRapporter->actions().contains(a));
            a->trigger();
        } else {
            auto *label = w->findChild<QLabel *>(how);
            // The counter may be hidden while it has nothing to count, and a hidden label cannot
            // take the click.
            label->show();
            // A cursor of its own marks the label as one that can be clicked.
            QVERIFY(label->testAttribute(Qt::WA_SetCursor));
            QTest::mouseClick(label, Qt::LeftButton);
        }
        // If the window did not open, the messages shown meanwhile are printed as the likely
        // reason.
        QVERIFY2(frmOrdreIkkeFakturert, qPrintable(prompt.texts().join('|')));
        QCOMPARE(static_cast<QWidget *>(w->ActiveGenericWindow()),
                 static_cast<QWidget *>(frmOrdreIkkeFakturert));
        // The counters pass their wish through these flags. One left set would be applied again
        // the next time the list opens.
        QVERIFY(!TfrmOrdreSok::Husket().bDoInternordreSok);
        QVERIFY(!TfrmOrdreSok::Husket().bDoTilbudSok);
        QVERIFY(!TfrmOrdreSok::Husket().bDoNettordreSok);
        QCOMPARE(frmOrdreIkkeFakturert->cbVisOrdrer()->isChecked(), ordrer);
        QCOMPARE(frmOrdreIkkeFakturert->cbVisTilbud()->isChecked(), tilbud);
        QCOMPARE(frmOrdreIkkeFakturert->cbInternordrer()->isChecked(), intern);
        // The list has to be loaded on opening, not just shown.
        QVERIFY(frmOrdreIkkeFakturert->qryOrders->isActive());
        // Delete is the list's own, and waits for rows.
        QVERIFY(w->DeleteTakenOver());
        QVERIFY(!w->action(QStringLiteral("actiDelete"))->isEnabled());
        QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('|')));
    }

    // A right click on the "Buttons" bar offers the items that have no designed place;
    // a ticked one goes on the bar, stays there at the next start, and comes off again.
    void userButtonsOnTheBar()
    {
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        w->SetModuleOptions(); // Standard mode: the measurement cards are Tovrik's
        QToolBar *bar = w->ui->bmMainButtons;
        auto *menu = bar->findChild<QMenu *>(QStringLiteral("pmTilleggsknapper"));
        QVERIFY(menu);
        // Sends the signal of a right click directly. The items are looked up after it, so they
        // may be created when the menu opens.
        Q_EMIT bar->customContextMenuRequested(QPoint(5, 5));
        // The menu's items are named "pmi" plus the action's name. The result is null if the
        // action is not offered, which the checks below rely on.
        auto item = [menu](const char *name) {
            return menu->findChild<QAction *>(QStringLiteral("pmi") + QLatin1String(name));
        };
        QVERIFY(item("actFiksReskontroFull"));
        QVERIFY(item("actiFindLastWorkOrder"));
        QVERIFY(item("btnOmsPrDag"));
        // Not what cannot work yet, does nothing, or belongs to another working mode.
        QVERIFY(item("barBtnBestilling"));
        QVERIFY(!item("dxbbSpraak"));
        QVERIFY(!item("actiHuthcard"));
        QVERIFY(!item("actFiksReskontroFull")->isChecked());
        // Ticking the item places the button at the end of the bar and saves its name at once,
        // without waiting for the window to close.
        item("actFiksReskontroFull")->trigger();
        // The menu was opened by the signal and stays open, because triggering an item from code
        // does not close it.
        menu->hide();
        QCOMPARE(items(bar->actions()).last(), QStringLiteral("actFiksReskontroFull"));
        QCOMPARE(Registry().stringOr(QStringLiteral("Windows\\frmMain\\bmMain"),
                                     QStringLiteral("Tilleggsknapper"), QString()),
                 QStringLiteral("actFiksReskontroFull"));

        // Stands for the next start. The settings are kept within a test, so the constructor finds
        // the saved button.
        auto next = makeWindow();
        QToolBar *nextBar = next->ui->bmMainButtons;
        QCOMPARE(items(nextBar->actions()).last(), QStringLiteral("actFiksReskontroFull"));
        // The user's button is added to the designed ones and does not replace them.
        QVERIFY(items(nextBar->actions()).contains(QStringLiteral("actiReskontro")));
        Q_EMIT nextBar->customContextMenuRequested(QPoint(5, 5));
        auto *nextMenu = nextBar->findChild<QMenu *>(QStringLiteral("pmTilleggsknapper"));
        QAction *on = nextMenu->findChild<QAction *>(QStringLiteral("pmiactFiksReskontroFull"));
        QVERIFY(on->isChecked());
        on->trigger();
        nextMenu->hide();
        QVERIFY(!items(nextBar->actions()).contains(QStringLiteral("actFiksReskontroFull")));
        // The default "?" tells an emptied entry from a missing one: the value has to be written
        // back as an empty text.
        QCOMPARE(Registry().stringOr(QStringLiteral("Windows\\frmMain\\bmMain"),
                                     QStringLiteral("Tilleggsknapper"), QStringLiteral("?")),
                 QString());
    }

    // The mechanic report goes on the "Buttons" bar from its right-click menu, and its
    // button opens the report's window (once, however often it is pressed).
    void mechanicReportFromItsButton()
    {
        // Takes the whole way a user takes: tick the item, find the button on the bar, press it.
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        w->SetModuleOptions();
        QToolBar *bar = w->ui->bmMainButtons;
        auto *menu = bar->findChild<QMenu *>(QStringLiteral("pmTilleggsknapper"));
        Q_EMIT bar->customContextMenuRequested(QPoint(5, 5));
        QAction *item = menu->findChild<QAction *>(QStringLiteral("pmiactiMekanikerRapp"));
        QVERIFY(item);
        item->trigger();
        menu->hide();
        QCOMPARE(items(bar->actions()).last(), QStringLiteral("actiMekanikerRapp"));
        QAction *a = w->action(QStringLiteral("actiMekanikerRapp"));
        QVERIFY(a->isEnabled());
        QCOMPARE(a->text(), QStringLiteral("Mekaniker rapport"));
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        QVERIFY(button);
        // Removes the report window even when a check below fails and returns early. It also
        // covers the case where no window was opened, since deleting a null pointer does nothing.
        const auto reset = qScopeGuard([] { delete frmMekanikerrapport; });
        button->click();
        QVERIFY(frmMekanikerrapport);
        // The window may need a turn of the event loop before it is visible.
        QTRY_VERIFY(frmMekanikerrapport->isVisible());
        QCOMPARE(frmMekanikerrapport->windowTitle(), QStringLiteral("Mekanikerrapporter"));
        // Remembers the window of the first click; a second window would have another address and
        // fail the comparison.
        QPointer<TfrmMekanikerrapport> first = frmMekanikerrapport.data();
        button->click();
        QCOMPARE(frmMekanikerrapport.data(), first.data());
        QVERIFY(prompt.texts().isEmpty());
    }

    // A centrally managed shop gets the designed bars without user buttons: the received
    // dealer invoices are reached from the routines menu, which opens their window.
    void dealerInvoicesFromTheMenuWhenCentrallyManaged()
    {
        Fixture f;
        testsupport::CentralDatabase hk;
        // Links the shop to the head office's database. The settings are read again afterwards,
        // because the module had loaded none of this when it was opened.
        hk.pointShop(*f.dm->dbMain);
        f.dm->LesInnstill();
        testsupport::ScriptedPrompt prompt;
        TOrdreDataModule om;
        OrdreDataModule = &om;
        // Declared after the data module and before the window: on leaving, the window goes first,
        // then the invoice window is deleted and the global cleared, and the module goes last.
        const auto reset = qScopeGuard([] {
            delete frmFakturamottak;
            OrdreDataModule = nullptr;
        });
        // The button a user had added before the shop came under the head office.
        Registry().writeString(QStringLiteral("Windows\\frmMain\\bmMain"),
                               QStringLiteral("Tilleggsknapper"),
                               QStringLiteral("dxbbFakturamottak"));
        auto w = makeWindow();
        // Shows that the saved button was really on the bar, so that its absence further down is
        // the work of SetModuleOptions().
        QVERIFY(items(w->ui->bmMainButtons->actions()).contains(QStringLiteral("dxbbFakturamottak")));
        // Both flags are switched on by hand, then SetModuleOptions() has to apply the mode to the
        // bars and menus.
        Driftsmodus().UlmaroStyrt = Driftsmodus().SentralstyrtDekkInstalled = true;
        Driftsmodus().sSentralDatabase = hk.name() + QStringLiteral("..");
        w->SetModuleOptions();
        QVERIFY(Driftsmodus().UlmaroStyrt); // the head office answered
        QVERIFY(!items(w->ui->bmMainButtons->actions()).contains(QStringLiteral("dxbbFakturamottak")));

        QAction *entry = nullptr;
        // Looks among the entries of the menu itself, because the action exists in the window
        // whether or not a menu shows it.
        for (QAction *a : w->ui->mmiRutiner->actions())
            if (a->objectName() == QLatin1String("dxbbFakturamottak"))
                entry = a;
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("Fakturamottak andre Molvex databaser"));
        QVERIFY(entry->isVisible());
        QVERIFY(entry->isEnabled());
        entry->trigger();
        // Opened by the menu entry, so the window stays reachable although its button was taken
        // off the bar.
        QVERIFY(frmFakturamottak);
        QVERIFY(frmFakturamottak->isVisible());
        QVERIFY2(prompt.shown().isEmpty(), qPrintable(prompt.texts().join('|')));
    }

    // The file menu's side bar runs from black at the top to red at the bottom.
    void fileMenuSideBar()
    {
        auto w = makeWindow();
        QMenu *m = w->ui->mmiFile;
        m->popup(QPoint(0, 0));
        // The menu has to be on screen with its final size before it is grabbed; the height
        // decides where the lower sample is taken.
        QVERIFY(QTest::qWaitForWindowExposed(m));
        const QImage img = m->grab().toImage();
        m->hide();
        // Both samples lie 6 pixels from the left, inside the bar, and a few pixels from the ends
        // to stay clear of the frame. The limits are loose because the colour is already changing
        // there.
        const QColor top = img.pixelColor(6, 4);
        const QColor bottom = img.pixelColor(6, img.height() - 5);
        QVERIFY2(top.red() < 40 && top.green() < 40, qPrintable(top.name()));
        QVERIFY2(bottom.red() > 200 && bottom.green() < 40, qPrintable(bottom.name()));
        // The items start right of it.
        for (QAction *a : m->actions())
            if (!a->isSeparator() && a->isVisible())
                QVERIFY(m->actionGeometry(a).left() >= 18);
    }

    // With MOLVEX_GRAB set to a folder, writes the window and its menus as pictures.
    void grabPictures()
    {
        // Skipped in a normal run; the folder has to exist, as it is not created here.
        const QString folder = qEnvironmentVariable("MOLVEX_GRAB");
        if (folder.isEmpty())
            QSKIP("MOLVEX_GRAB not set");
        testsupport::ScriptedPrompt prompt;
        auto w = makeWindow();
        w->resize(1396, 736);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->grab().save(folder + QStringLiteral("/frmMain.png"));
        // The menus are saved under their object names, so one without a name has no file to go
        // to.
        for (QMenu *m : w->findChildren<QMenu *>()) {
            if (m->objectName().isEmpty())
                continue;
            m->popup(QPoint(0, 0));
            // Lets the pending events through, so that the menu is laid out before its picture is
            // taken.
            QTest::qWait(0);
            m->grab().save(folder + QLatin1Char('/') + m->objectName() + QStringLiteral(".png"));
            m->hide();
        }
    }
};

// Starts the application and runs the private slots in the order they are declared, with init()
// before each test row.
QTEST_MAIN(tst_MainActions)
#include "tst_mainactions.moc"
