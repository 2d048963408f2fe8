/*
 * Checks two window bases: dialogs built on TfrmGenericEmpty, which keep size, place and component
 * states in the registry, and entity windows built on TfrmGeneric, which report to a host when
 * shown. TestDialog and TestWindow supply windows with known designed values, and FakeHost stores
 * what a window asks of its host, so that the tests can read it afterwards. Every test starts with
 * cleared settings, a new TfrmMain and no host; a test that needs a host sets its own FakeHost
 * before it makes a window. Memory is tested by letting one window store its values and checking a
 * second one with the same object name.
 */
#include "shared/Generic.h"
#include "shared/GenericEmpty.h"
#include "mainwindow/frmMain.h"
#include "platform/data/dataset.h"
#include "platform/data/memorytable.h"
#include "platform/registry.h"
#include "platform/widgets/databinders.h"
#include "testenv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

namespace {

// An ordinary dialog with one component of each remembered kind.
class TestDialog : public TfrmGenericEmpty
{
public:
    // The object names are part of what is tested: the dialog's name ends the registry key, and
    // the component names turn into value names such as cbHusk and pnlTop_Hoyde. The size 400 by
    // 300 and the place 50, 60 are the design the tests expect when nothing usable is stored.
    TestDialog()
    {
        setObjectName(QStringLiteral("frmTestDialog"));
        resize(400, 300);
        move(50, 60);
        pnlTop = new QFrame(this);
        pnlTop->setObjectName(QStringLiteral("pnlTop"));
        pnlTop->setGeometry(0, 0, 400, 40);
        gbValg = new QGroupBox(this);
        gbValg->setObjectName(QStringLiteral("gbValg"));
        gbValg->setGeometry(10, 50, 200, 100);
        cbHusk = new QCheckBox(QStringLiteral("Husk"), gbValg);
        cbHusk->setObjectName(QStringLiteral("cbHusk"));
        cbValg = new QComboBox(this);
        cbValg->setObjectName(QStringLiteral("cbValg"));
        cbValg->addItems({QStringLiteral("En"), QStringLiteral("To"), QStringLiteral("Tre")});
        // A label is not a remembered kind, so no lblInfo_Hoyde value may turn up after the dialog
        // has been saved.
        label = new QLabel(QStringLiteral("Ikke et panel"), this);
        label->setObjectName(QStringLiteral("lblInfo"));
    }
    QFrame *pnlTop;
    QGroupBox *gbValg;
    QCheckBox *cbHusk;
    QComboBox *cbValg;
    QLabel *label;
};

// Records what entity windows ask of the main window.
class FakeHost : public TGenericHost
{
public:
    // Borrowed, not owned: the windows belong to the test or to their dock, and GenericWindowGone
    // clears the pointer when the active one goes.
    TfrmGeneric *active = nullptr;
    QList<QPair<TfrmGeneric *, TfrmGeneric *>> activations; // (activated, losing)
    bool findEnabled = false;
    int bindings = 0;
    bool vehicleSelection = false;
    // Starts true, so a false reading shows that SetPrintMenu really ran with a null or empty
    // menu.
    bool printEnabled = true;
    QMenu *printMenu = nullptr;
    platform::DataSource *source = nullptr;
    QString caption;
    bool ulmaro = false;
    bool sentralDekk = false;
    QString unlockPrompt;

    // The new window is told about the one it replaces before active changes, so both
    // BeforeActivate and the recorded pair see the losing window. Showing a, then b, then a again
    // records (a, null), (b, a) and (a, b). A null window is recorded as well, but there is no
    // window to notify.
    void SetActiveGenericWindow(TfrmGeneric *window) override
    {
        if (window)
            window->BeforeActivate(active);
        activations.append(qMakePair(window, active));
        active = window;
    }
    // Only the active window clears the pointer; when another one goes, the active window stays as
    // it is.
    void GenericWindowGone(TfrmGeneric *window) override
    {
        if (active == window)
            active = nullptr;
    }
    void SetFindButtonEnabled(bool enabled) override { findEnabled = enabled; }
    // The calls are counted besides keeping the last value, so a test can tell one binding per
    // showing from a single binding that happens to fit.
    void BindNewAndDelete(bool v) override
    {
        ++bindings;
        vehicleSelection = v;
    }
    void SetPrintMenu(QMenu *menu) override
    {
        printMenu = menu;
        // The null test has to come first, since the menu is dereferenced after it. A menu without
        // actions counts as nothing to print.
        printEnabled = menu && !menu->actions().isEmpty();
    }
    void SetDatasetActionsSource(platform::DataSource *s) override { source = s; }
    void SetMainCaption(const QString &c) override { caption = c; }
    bool IsUlmaroStyrt() const override { return ulmaro; }
    bool IsSentralstyrtDekkInstalled() const override { return sentralDekk; }
    // This name and the three below are spelled out again in the expected captions and label texts
    // of the tests, so a change here has to be made there too.
    QString ShopName() const override { return QStringLiteral("Dekk og Bil AS"); }
    QString DatabaseName() const override { return QStringLiteral("molvex_butikk"); }
    QString SqlLogin() const override { return QStringLiteral("kasse1"); }
    QString EmployeeName() const override { return QStringLiteral("Ola Nordmann"); }
    // Stores the prompt and returns at once, and EmployeeName stays the same, so the label text
    // after an unlock is known beforehand.
    void LoggInnMedAnsattkode(const QString &prompt) override { unlockPrompt = prompt; }
};

// An entity window with four tagged components and one untagged edit. Each starts with a value
// that differs from the empty or first choice, which makes a reset and a restored value both
// visible.
class TestWindow : public TfrmGeneric
{
public:
    explicit TestWindow(const QString &name, bool vehicle = false) : m_vehicle(vehicle)
    {
        setObjectName(name);
        setWindowTitle(QStringLiteral("Kunder"));
        auto *l = new QVBoxLayout(clientArea());
        edSok = new QLineEdit(QStringLiteral("designet"), clientArea());
        edSok->setObjectName(QStringLiteral("edSok"));
        // The tag property 1 marks a component as one to remember. edFri goes without it and must
        // be neither stored nor restored.
        edSok->setProperty("tag", 1);
        edFri = new QLineEdit(QStringLiteral("fri"), clientArea());
        edFri->setObjectName(QStringLiteral("edFri"));
        cbAktive = new QCheckBox(QStringLiteral("Bare aktive"), clientArea());
        cbAktive->setObjectName(QStringLiteral("cbAktive"));
        cbAktive->setProperty("tag", 1);
        cbAktive->setChecked(true);
        cbSortering = new QComboBox(clientArea());
        cbSortering->setObjectName(QStringLiteral("cbSortering"));
        cbSortering->addItems(
            {QStringLiteral("Navn"), QStringLiteral("Nummer"), QStringLiteral("Sted")});
        cbSortering->setCurrentIndex(2);
        cbSortering->setProperty("tag", 1);
        rgVis = new QGroupBox(clientArea());
        rgVis->setObjectName(QStringLiteral("rgVis"));
        rgVis->setProperty("tag", 1);
        auto *rl = new QVBoxLayout(rgVis);
        for (const char *t : {"Alle", "Private", "Firma"}) {
            auto *rb = new QRadioButton(QString::fromLatin1(t), rgVis);
            rl->addWidget(rb);
        }
        // findChildren gives the buttons in the order they were made, so index 1 is Private. Radio
        // buttons with the same parent exclude each other, so ticking this one is enough.
        rgVis->findChildren<QRadioButton *>().at(1)->setChecked(true);
        for (QWidget *w :
             std::initializer_list<QWidget *>{edSok, edFri, cbAktive, cbSortering, rgVis})
            l->addWidget(w);
        // Comes last because restoring works on child components by name and tag: anything made
        // after this call would miss its stored value.
        FormCreate();
    }
    bool IsVehicleSelection() const override { return m_vehicle; }
    // FakeHost calls this before it changes its active pointer. The override only records; it does
    // not pass the call on to the base class.
    void BeforeActivate(TfrmGeneric *losing) override
    {
        lastLosing = losing;
        ++activations;
    }

    QLineEdit *edSok;
    QLineEdit *edFri;
    QCheckBox *cbAktive;
    QComboBox *cbSortering;
    QGroupBox *rgVis;
    TfrmGeneric *lastLosing = nullptr;
    int activations = 0;
    // Has no dataset; the tests only compare its address, to see which window's source the host
    // was given.
    platform::DataSource source;

private:
    bool m_vehicle;
};

// Gives the place of the ticked button in creation order, or -1 when none is ticked; with Firma
// ticked the loop stops at 2.
int checkedRadio(QGroupBox *g)
{
    const auto items = g->findChildren<QRadioButton *>();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->isChecked())
            return i;
    return -1;
}

} // namespace

class tst_WindowBase : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Owns the main window. The global frmMain only borrows the pointer, so it is set to null
    // before this one is reset.
    std::unique_ptr<TfrmMain> main;

    // Must match the object name set in the TestDialog constructor, with the Windows key in front.
    const QString dialogKey = QStringLiteral("Windows\\frmTestDialog");

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    // The settings are cleared before the main window is built, so its constructor cannot read
    // what an earlier test stored. Setting the host to null comes last, so a test starts without
    // one whatever that constructor did.
    void init()
    {
        env->clearSettings();
        main = std::make_unique<TfrmMain>();
        frmMain = main.get();
        setGenericHost(nullptr);
    }
    // The globals are cleared before the main window is destroyed, so code running during its
    // destruction finds neither a host nor frmMain.
    void cleanup()
    {
        setGenericHost(nullptr);
        frmMain = nullptr;
        main.reset();
    }

    // ---- the dialog base

    void dialogOpensAsDesignedThenRemembersPerUser()
    {
        {
            // The inner block ends the first dialog before the registry is read. What is changed
            // between show and hide is what the second dialog has to bring back.
            TestDialog d;
            d.show();
            QCOMPARE(d.size(), QSize(400, 300));
            QCOMPARE(d.pos(), QPoint(50, 60));
            QCOMPARE(d.cbValg->currentIndex(), 0);
            d.resize(520, 360);
            d.move(120, 130);
            d.cbHusk->setChecked(true);
            d.cbValg->setCurrentIndex(2);
            d.pnlTop->resize(400, 55);
            d.hide();
        }
        platform::Registry reg;
        // 0 stands for the normal window state here; the next test stores 2 for a maximised one.
        QCOMPARE(reg.readInteger(dialogKey, QStringLiteral("VinduStorrelse")),
                 std::optional<int>(0));
        QCOMPARE(reg.readInteger(dialogKey, QStringLiteral("Bredde")), std::optional<int>(520));
        QCOMPARE(reg.readInteger(dialogKey, QStringLiteral("pnlTop_Hoyde")),
                 std::optional<int>(55));
        QCOMPARE(reg.readBool(dialogKey, QStringLiteral("cbHusk")), std::optional<bool>(true));
        QVERIFY(!reg.valueExists(dialogKey, QStringLiteral("lblInfo_Hoyde")));

        TestDialog again;
        again.show();
        QCOMPARE(again.size(), QSize(520, 360));
        QCOMPARE(again.pos(), QPoint(120, 130));
        QVERIFY(again.cbHusk->isChecked());
        QCOMPARE(again.cbValg->currentIndex(), 2);
        QCOMPARE(again.pnlTop->height(), 55);
    }

    // With state 2 stored, the edges beside it must be left alone. The checks only ask for
    // something other than 333 by 222 and 5, 7, because the size of a maximised window depends on
    // the screen.
    void dialogClosedMaximisedOpensMaximisedWithoutTheEdges()
    {
        platform::Registry reg;
        reg.writeInteger(dialogKey, QStringLiteral("VinduStorrelse"), 2);
        reg.writeInteger(dialogKey, QStringLiteral("Venstre"), 5);
        reg.writeInteger(dialogKey, QStringLiteral("Topp"), 7);
        reg.writeInteger(dialogKey, QStringLiteral("Bredde"), 333);
        reg.writeInteger(dialogKey, QStringLiteral("Hoyde"), 222);
        reg.sync();
        TestDialog d;
        d.show();
        QVERIFY(d.windowState() & Qt::WindowMaximized);
        QVERIFY(d.size() != QSize(333, 222));
        QVERIFY(d.pos() != QPoint(5, 7));
    }

    // Each value is judged by itself. The text in Venstre is no number, so the left edge keeps its
    // designed 50, while the readable Topp moves the top from 60 to 90.
    void unreadableValuesKeepTheDesign()
    {
        platform::Registry reg;
        reg.writeString(dialogKey, QStringLiteral("Venstre"), QStringLiteral("venstre"));
        reg.writeInteger(dialogKey, QStringLiteral("Topp"), 90);
        reg.writeString(dialogKey, QStringLiteral("cbHusk"), QStringLiteral("kanskje"));
        reg.writeInteger(dialogKey, QStringLiteral("pnlTop_Hoyde"), 77);
        reg.sync();
        TestDialog d;
        // Ticked before show, so that an unreadable value treated as false would be noticed.
        d.cbHusk->setChecked(true);
        d.show();
        QCOMPARE(d.pos(), QPoint(50, 90));
        QVERIFY(d.cbHusk->isChecked());
        // Only the values that exist are applied: the group box keeps its design.
        QCOMPARE(d.pnlTop->size(), QSize(400, 77));
        QCOMPARE(d.gbValg->size(), QSize(200, 100));
    }

    // Saving depends on the global Hovedvindu: while it is null, a dialog that is shown, resized
    // and destroyed leaves no key behind. The pointer is put back before the check, because a
    // failed check returns from the test at once.
    void withoutMainWindowNothingIsSaved()
    {
        THovedvindu *const kept = Hovedvindu;
        Hovedvindu = nullptr;
        {
            TestDialog d;
            d.show();
            d.resize(600, 400);
        }
        Hovedvindu = kept;
        QVERIFY(!platform::Registry().keyExists(dialogKey));
    }

    // The helper also works directly on a dialog that was never shown. Options{false} leaves out
    // Topp, while Venstre is still written.
    void helperLeavesTheTopEdgeOutWhenAsked()
    {
        TestDialog d;
        d.move(40, 70);
        platform::Registry reg;
        WindowLayout::save(d, reg, WindowLayout::Options{false});
        QVERIFY(reg.valueExists(dialogKey, QStringLiteral("Venstre")));
        QVERIFY(!reg.valueExists(dialogKey, QStringLiteral("Topp")));
    }

    // ---- the entity window base

    void windowShownTwiceComesToTheFrontAndBecomesActive()
    {
        // Declared before the dock and the windows, so it is destroyed after them and their last
        // GenericWindowGone calls still reach a live object.
        FakeHost host;
        setGenericHost(&host);
        QWidget dock;
        dock.resize(800, 500);
        dock.show();
        // Made on the heap because the test deletes them itself, one at a time, to watch the
        // host's active pointer. Once shown they are children of the dock, which destroys them if
        // a check fails earlier.
        auto *a = new TestWindow(QStringLiteral("frmKunde"));
        auto *b = new TestWindow(QStringLiteral("frmVare"));
        a->dsourceMain = &a->source;
        b->dsourceMain = &b->source;

        a->Show(&dock);
        b->Show(&dock);
        QCOMPARE(host.active, b);
        QCOMPARE(host.source, &b->source);
        QCOMPARE(b->lastLosing, a);

        a->Show(&dock);
        QCOMPARE(host.active, a);
        QCOMPARE(a->lastLosing, b);
        QCOMPARE(a->activations, 2);
        QCOMPARE(host.source, &a->source);
        QCOMPARE(a->parentWidget(), &dock);
        QVERIFY(a->isVisible());
        // childAt gives the innermost widget at that point, which can be an edit inside the
        // window, so being an ancestor counts as well as being equal.
        QWidget *top = dock.childAt(dock.rect().center());
        QVERIFY(top && (top == a || a->isAncestorOf(top)));
        QVERIFY(host.findEnabled);
        QCOMPARE(host.caption, QStringLiteral("Molvex - Kunder"));
        // It fills the dock and follows its size.
        QCOMPARE(a->geometry(), dock.contentsRect());
        dock.resize(640, 420);
        QCOMPARE(a->geometry(), dock.contentsRect());
        // A window that goes is no longer the active one; another one going leaves it.
        delete b;
        QCOMPARE(host.active, a);
        delete a;
        QCOMPARE(host.active, nullptr);
    }

    void newAndDeleteFollowTheKindOfWindow()
    {
        FakeHost host;
        setGenericHost(&host);
        // Comes before the windows for a reason: Show makes the dock their parent, and windows
        // destroyed first take themselves off its list of children. In the other order the dock
        // would delete objects that live on the stack.
        QWidget dock;
        TestWindow vehicle(QStringLiteral("frmVelgBil"), true);
        TestWindow other(QStringLiteral("frmKunde"));
        vehicle.Show(&dock);
        QVERIFY(host.vehicleSelection);
        other.Show(&dock);
        QVERIFY(!host.vehicleSelection);
        QCOMPARE(host.bindings, 2);
    }

    // The host looks at the menu only when a window hands it over, so an action added to pmPrint
    // counts from the next Show.
    void printActionFollowsThePrintMenu()
    {
        FakeHost host;
        setGenericHost(&host);
        QWidget dock;
        TestWindow w(QStringLiteral("frmKunde"));
        w.Show(&dock);
        QCOMPARE(host.printMenu, w.pmPrint);
        QVERIFY(!host.printEnabled);
        w.pmPrint->addAction(QStringLiteral("Kundeliste"));
        w.Show(&dock);
        QVERIFY(host.printEnabled);
    }

    // A new window has find enabled. Once it is turned off, a later Show must not turn it on again
    // in the host.
    void findEnabledReachesTheMainWindowAtOnce()
    {
        FakeHost host;
        setGenericHost(&host);
        QWidget dock;
        TestWindow w(QStringLiteral("frmKunde"));
        QVERIFY(w.FindEnabled());
        w.setFindEnabled(false);
        QVERIFY(!host.findEnabled);
        w.Show(&dock);
        QVERIFY(!host.findEnabled);
    }

    // The ulmaro flag puts the shop name between the program name and the window title. The
    // sentralDekk flag leaves the caption alone and fills the label with database, login and
    // employee.
    void captionAndDatabaseLabel_data()
    {
        QTest::addColumn<bool>("ulmaro");
        QTest::addColumn<bool>("sentralDekk");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("database");
        QTest::newRow("ordinary shop") << false << false << "Molvex - Kunder"
                                       << "";
        QTest::newRow("centrally managed") << true << false << "Molvex - Dekk og Bil AS - Kunder"
                                           << "";
        QTest::newRow("central tyre chain") << false << true << "Molvex - Kunder"
                                            << "(molvex_butikk - kasse1 - Ola Nordmann)";
    }
    void captionAndDatabaseLabel()
    {
        QFETCH(bool, ulmaro);
        QFETCH(bool, sentralDekk);
        QFETCH(QString, caption);
        QFETCH(QString, database);
        FakeHost host;
        host.ulmaro = ulmaro;
        host.sentralDekk = sentralDekk;
        setGenericHost(&host);
        TestWindow w(QStringLiteral("frmKunde"));
        // The title, with its two leading blanks, and the shop name are read before FormActivate,
        // so they have to be in place once the window is made.
        QCOMPARE(w.lblTitle()->text(), QStringLiteral("  Kunder"));
        QCOMPARE(w.dbtFirmanavn()->text(), QStringLiteral("Dekk og Bil AS"));
        w.FormActivate();
        QCOMPARE(host.caption, caption);
        QCOMPARE(w.lDatabase()->text(), database);
    }

    // The click handler is called with no Show or FormActivate before it. The fake prompt returns
    // at once, so the label must hold the full text when the handler is done.
    void databaseLabelClickUnlocksAndShowsTheNewEmployee()
    {
        FakeHost host;
        host.sentralDekk = true;
        setGenericHost(&host);
        TestWindow w(QStringLiteral("frmKunde"));
        w.lDatabaseClick();
        QCOMPARE(host.unlockPrompt,
                 QStringLiteral("Scan eller skriv inn ansattkode for å låse opp Molvex"));
        QCOMPARE(w.lDatabase()->text(), QStringLiteral("(molvex_butikk - kasse1 - Ola Nordmann)"));
    }

    // With nothing stored, the edit keeps its designed text, but the choices go back to their
    // first state: the tick is taken off, the combo box goes from 2 to 0 and the radio group from
    // 1 to 0.
    void firstStartKeepsDesignedEditsButResetsChoices()
    {
        TestWindow w(QStringLiteral("frmKunde"));
        QCOMPARE(w.edSok->text(), QStringLiteral("designet"));
        QVERIFY(!w.cbAktive->isChecked());
        QCOMPARE(w.cbSortering->currentIndex(), 0);
        QCOMPARE(checkedRadio(w.rgVis), 0);
    }

    void taggedComponentsAreRemembered()
    {
        {
            // The test never calls SaveRegistry here, so the values must be stored as the window
            // goes out of scope.
            TestWindow w(QStringLiteral("frmKunde"));
            w.edSok->setText(QStringLiteral("Hansen"));
            w.edFri->setText(QStringLiteral("ikke husket"));
            w.cbAktive->setChecked(true);
            w.cbSortering->setCurrentIndex(1);
            w.rgVis->findChildren<QRadioButton *>().at(2)->setChecked(true);
        }
        const QString key = QStringLiteral("Windows\\frmKunde");
        platform::Registry reg;
        QVERIFY(!reg.valueExists(key, QStringLiteral("edFri")));
        QCOMPARE(reg.readString(key, QStringLiteral("edSok")),
                 std::optional<QString>(QStringLiteral("Hansen")));

        TestWindow again(QStringLiteral("frmKunde"));
        QCOMPARE(again.edSok->text(), QStringLiteral("Hansen"));
        QCOMPARE(again.edFri->text(), QStringLiteral("fri"));
        QVERIFY(again.cbAktive->isChecked());
        QCOMPARE(again.cbSortering->currentIndex(), 1);
        QCOMPARE(checkedRadio(again.rgVis), 2);
    }

    // The bound edit is last in the layout, after several unbound ones, and still gets the focus.
    // focusWidget() is asked instead of hasFocus(), since it also answers when the window is not
    // the active one.
    void showFocusesTheFirstDataAwareEditor()
    {
        platform::MemoryTable kunde;
        kunde.addField(QStringLiteral("KU_NAVN"), QMetaType(QMetaType::QString));
        kunde.open();
        platform::DataSource source(&kunde);
        TestWindow w(QStringLiteral("frmKunde"));
        auto *bound = new QLineEdit(w.clientArea());
        bound->setObjectName(QStringLiteral("edKU_NAVN"));
        platform::bindLineEdit(bound, &source, QStringLiteral("KU_NAVN"));
        w.clientArea()->layout()->addWidget(bound);
        w.dsourceMain = &source;
        w.Show();
        QCOMPARE(w.focusWidget(), bound);
    }

    // The splitter needs both spVenstre and spVenstre_Top. With only the second one deleted,
    // LoadRegistry must leave the splitter where it stands and not apply the one value that is
    // left.
    void splitterIsRememberedWhenBothValuesRead()
    {
        const QString key = QStringLiteral("Windows\\frmSplitt");
        {
            class SplitWindow : public TfrmGeneric
            {
            public:
                SplitWindow()
                {
                    setObjectName(QStringLiteral("frmSplitt"));
                    auto *l = new QVBoxLayout(clientArea());
                    sp = new QSplitter(Qt::Horizontal, clientArea());
                    sp->setObjectName(QStringLiteral("spVenstre"));
                    sp->setProperty("tag", 1);
                    sp->addWidget(new QFrame);
                    sp->addWidget(new QFrame);
                    l->addWidget(sp);
                    resize(600, 400);
                    FormCreate();
                }
                QSplitter *sp;
            };
            SplitWindow w;
            w.show();
            w.sp->setSizes({150, 440});
            // A splitter fits the requested sizes to the room it has, so the size it really took
            // is read back and compared, not the 150 asked for.
            const int left = w.sp->sizes().at(0);
            w.SaveRegistry();
            platform::Registry reg;
            QCOMPARE(reg.readInteger(key, QStringLiteral("spVenstre")), std::optional<int>(left));
            QVERIFY(reg.valueExists(key, QStringLiteral("spVenstre_Top")));
            w.sp->setSizes({300, 290});
            w.LoadRegistry();
            QCOMPARE(w.sp->sizes().at(0), left);
            reg.deleteValue(key, QStringLiteral("spVenstre_Top"));
            reg.sync();
            w.sp->setSizes({300, 290});
            const int moved = w.sp->sizes().at(0);
            w.LoadRegistry();
            QCOMPARE(w.sp->sizes().at(0), moved);
        }
    }
};

// Makes the application object that widgets need and runs the private slots in the order they are
// declared. The moc file is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_WindowBase)
#include "tst_windowbase.moc"
