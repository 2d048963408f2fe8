/*
 * Drives the real main window against a small seeded database and checks what a user would see and
 * what the keys do. Each test builds its own Fixture, which opens the data modules, starts the
 * main window and closes them all again. Windows are opened by triggering the main window's
 * actions, and orders are chosen by moving the shared order module, so the tests follow the same
 * signals as the program. Key tests replace an action's handlers with a signal spy and then send
 * keys to a control. Focus must be real for this, so the main window is activated before a test
 * goes on.
 */
#include "articles/VareDatamodule.h"
#include "articles/frmVare.h"
#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "ordretestcontext.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmHistorikk.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdrekunde.h"
#include "platform/data/query.h"
#include "platform/shoplocale.h"
#include "quiethost.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmOrdre.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using platform::DatasetState;

namespace {

// The tests depend on these exact rows. Order 1 has a car, a delivery date and one order line,
// which the grid test edits; order 2 has another number and car, so a change of order shows in the
// status bar. The next OR_ID is set to 100, clear of ids 1 and 2.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'NO', in_sentral_database = null, in_sentral_server = null,
  in_sentral_ik_ku_id = null, in_bildesti = null, in_navn = 'Testverkstedet AS',
  in_mvasats = 25, in_oreavrunding = 0, in_av_ku_id = 100, in_kontant_ku_id = 900,
  in_velgkontaktkunde = 0, in_fast_va_id = null;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3), (900, 'Kontantkunde', 3);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_enhet, va_prisinn, va_prisut)
  values ('OLJEFILTER', 'OLJEFILTER W712', 5, 1, 'STK', 80, 159);
insert into ledigid (li_navn, li_nesteid) values ('OR_ID', 100)
  on conflict (li_navn) do update set li_nesteid = 100;
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari'), (8, 'Per');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_levdato, or_status, or_mvasats, or_mvaberegnes, or_arbeid,
  or_bilregnr) values
  (1, 1001, 500, 500, 3, 2, 100, '2025-03-07 23:30', '2025-03-07 00:00', 2, 25, 1, 0, 'EK12345'),
  (2, 1002, 500, 500, 3, 2, 100, '2025-03-08 10:00', null, 2, 25, 1, 0, 'AB98765');
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris,
  ol_rabattprosent, ol_kostpris, ol_mvakode, ol_enhet, ol_linjenr) values
  (100, 1, 'OLJEFILTER', 'OLJEFILTER W712', 1, 159, 0, 80, 1, 'STK', 1000);
)";

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// The docked windows of the main window one at a time, and the main window's keys from
// the controls of a docked window.
class tst_DockAndKeys : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // Owns the two modules and the main window, while the windows under test are reached through
    // their global frm pointers. Locals declared after a Fixture, such as the spies, are destroyed
    // before it, while the actions they watch still exist.
    struct Fixture : testsupport::OrdreTestModuler
    {
        std::unique_ptr<TKundeDataModule> kunde;
        std::unique_ptr<TVareDatamodule> vare;
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        std::unique_ptr<TfrmMain> main;
        Fixture()
        {
            // The order matters: the database is opened first, then each module is created and its
            // global set, then the order module, and the main window last, so that its actions
            // find them all in place.
            openMain(T(kShop));
            kunde = std::make_unique<TKundeDataModule>();
            KundeDataModule = kunde.get();
            vare = std::make_unique<TVareDatamodule>();
            VareDatamodule = vare.get();
            openOrdre();
            main = testsupport::startMainWindow(1366, 768);
            // QApplication::focusWidget() gives null while no window of the program is active, and
            // the focus and key checks build on it. The result of the wait is dropped, so a
            // time-out shows up only in those later checks.
            main->activateWindow();
            (void)QTest::qWaitForWindowActive(main.get());
        }
        ~Fixture()
        {
            // Docked windows are children of the main window's dock, which would delete them with
            // itself, so they go first, while the modules are still open. Deleting a null pointer
            // does nothing, so a test need not have opened them all.
            delete frmHistorikk;
            delete frmOrdre;
            delete frmOrdrekunde;
            delete frmVare;
            delete frmKunde;
            // Cleared once the windows are gone and while om still exists, so that closing the
            // order module below finds no view here.
            om->OrdrekundeView = nullptr;
            testsupport::stopMainWindow(main);
            closeOrdre();
            // The global is cleared before the module is destroyed, so nothing that runs during
            // the destruction can reach it through the global. The customer module below is
            // handled the same way.
            VareDatamodule = nullptr;
            vare.reset();
            KundeDataModule = nullptr;
            kunde.reset();
            closeMain();
        }
        QAction *act(const char *name) { return main->action(QString::fromLatin1(name)); }
        // Triggers the action as a menu or key would, then lets pending events run so that
        // showing, stacking and focus settle before the active window is read.
        TfrmGeneric *open(const char *action)
        {
            act(action)->trigger();
            QApplication::processEvents();
            return main->ActiveGenericWindow();
        }
        // The docked window in front: the last in the dock's stacking order.
        TfrmGeneric *front() const
        {
            // Qt's raise() moves a widget to the end of its parent's child list, so the loop keeps
            // overwriting top and the last visible match wins. Hidden windows are skipped, and the
            // result is null when none is visible.
            TfrmGeneric *top = nullptr;
            for (QObject *o : main->pnlMainDock->children())
                if (auto *g = qobject_cast<TfrmGeneric *>(o); g && g->isVisible())
                    top = g;
            return top;
        }
        // The share of the dock's pixels that differ from the front window painted alone:
        // anything of the windows behind it that shows through.
        double seeThrough() const
        {
            // Call this only while a docked window is showing. The dock is grabbed over the
            // window's own rectangle, and both pictures are turned into the same pixel format so
            // that they compare pixel by pixel.
            TfrmGeneric *w = front();
            const QImage dock = main->pnlMainDock->grab(w->geometry())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
            const QImage alone = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Pictures of different sizes cannot be compared by position, so they count as wholly
            // different, which fails any limit the tests use.
            if (dock.size() != alone.size())
                return 1.0;
            qint64 differ = 0;
            for (int y = 0; y < dock.height(); ++y)
                for (int x = 0; x < dock.width(); ++x)
                    if (dock.pixel(x, y) != alone.pixel(x, y))
                        ++differ;
            // A share rather than a count, so the limit does not depend on window size: at 1000 by
            // 600 pixels, the tests' limit of 0.001 lets fewer than 600 pixels differ.
            return double(differ) / (double(dock.width()) * dock.height());
        }
        // Opens the order window and moves the order module to the given id, which must be one of
        // the seeded orders. It returns a reference, so there is nothing to hand back on failure,
        // and qFatal ends the whole test program instead.
        TfrmOrdre &ordre(int orId)
        {
            open("actiOrdre");
            if (!frmOrdre)
                qFatal("no order window");
            if (!om->LocateOrder(QStringLiteral("OR_ID"), orId))
                qFatal("no order");
            return *frmOrdre;
        }
        // Takes the action's own handlers away, so that only the key's route is seen.
        QSignalSpy *spy(const char *name)
        {
            // A disabled action ignores its shortcut, so it is enabled first. The disconnect drops
            // every receiver of triggered, so it has to come before the spy is made, or the spy
            // would be cut off too. The caller owns the spy.
            QAction *a = act(name);
            a->setEnabled(true);
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            return new QSignalSpy(a, &QAction::triggered);
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // As the program starts: the shop's locale whatever the machine's.
        platform::installShopLocale();
    }
    // Qt Test runs this before each test function and each data row, so settings saved by one do
    // not reach the next.
    void init() { env->clearSettings(); }

    void oneDockedWindowSeenAtATime()
    {
        Fixture fx;
        QDir().mkpath(QStringLiteral("shots"));
        // actiKunde and actiOrdre come twice, to cover going back to a window that was already
        // docked. Afterwards the windows lie, from back to front, in the order actiVare,
        // actiHistorikk, actiKunde, actiOrdre.
        const char *road[] = {"actiKunde",     "actiVare",  "actiOrdre",
                              "actiHistorikk", "actiKunde", "actiOrdre"};
        for (const char *a : road) {
            TfrmGeneric *w = fx.open(a);
            QVERIFY2(w, a);
            QCOMPARE(w->parentWidget(), fx.main->pnlMainDock);
            QCOMPARE(fx.front(), w);
            QCOMPARE(w->geometry(), fx.main->pnlMainDock->contentsRect());
            // Nothing of the windows behind shows through (a caret may blink between
            // the two pictures).
            QVERIFY2(fx.seeThrough() < 0.001, qPrintable(QString::number(fx.seeThrough())));
            // save() returns false if the picture cannot be written, which is why the shots
            // directory is made beforehand, relative to the working directory.
            QVERIFY(fx.main->grab().save(
                QStringLiteral("shots/dock_%1.png").arg(QString::fromLatin1(a))));
            // The keyboard is with the window in front, and Tab keeps to it.
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(focus && w->isAncestorOf(focus), a);
            // Each Tab goes to whatever has the focus by then, so the loop walks the focus chain.
            // Focus may leave the dock, for instance to the main window's own controls, but
            // landing in another docked window fails.
            for (int i = 0; i < 40; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget *now = QApplication::focusWidget();
                QVERIFY2(now && (w->isAncestorOf(now) || !fx.main->pnlMainDock->isAncestorOf(now)),
                         qPrintable(QString::fromLatin1(a) + QLatin1Char(' ') +
                                    (now ? now->objectName() : QString())));
            }
        }
        // The windows behind kept their place and their state.
        QVERIFY(frmKunde && frmVare && frmOrdre && frmHistorikk);
        for (TfrmGeneric *g :
             {static_cast<TfrmGeneric *>(frmKunde), static_cast<TfrmGeneric *>(frmVare),
              static_cast<TfrmGeneric *>(frmHistorikk)})
            QCOMPARE(g->parentWidget(), fx.main->pnlMainDock);
        // Closing the front window brings the one shown before it forward.
        fx.open("actiHistorikk");
        // actiOrdre was shown last before actiHistorikk was reopened, so it is the window expected
        // in front once this one closes.
        QVERIFY(frmHistorikk->close());
        QApplication::processEvents();
        QCOMPARE(fx.front(), static_cast<TfrmGeneric *>(frmOrdre));
        QCOMPARE(fx.main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmOrdre));
        // processEvents() does not carry out deferred deletes, so they are run here by name. The
        // global is then cleared, so that the Fixture's destructor does not delete the window a
        // second time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmHistorikk = nullptr;
        QCOMPARE(fx.open("actiKunde"), static_cast<TfrmGeneric *>(frmKunde));
        QCOMPARE(fx.front(), static_cast<TfrmGeneric *>(frmKunde));
        QVERIFY(fx.seeThrough() < 0.001);
    }

    void mainKeysFromTextFields_data()
    {
        // The field is an object name looked up in the order window. Text controls may claim
        // editing keys such as Ctrl+Y (redo) before shortcuts are tried, so the rows cover both
        // single-line and multi-line fields.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text"); // what the keyboard layout makes of the keys
        QTest::addColumn<QString>("action");
        QTest::newRow("Ctrl+Y in the order number") << "edordrenr"
                                                    << "Ctrl+Y"
                                                    << ""
                                                    << "actiFaktura";
        QTest::newRow("Ctrl+Y in the customer ref.") << "dbedOR_KUNDEREF"
                                                     << "Ctrl+Y"
                                                     << ""
                                                     << "actiFaktura";
        QTest::newRow("Ctrl+Alt+E in the km field") << "dbeKm"
                                                    << "Ctrl+Alt+E"
                                                    << ""
                                                    << "actiEffektuer";
        // On a Norwegian keyboard Ctrl+Alt is AltGr, and AltGr+E types the euro sign.
        QTest::newRow("Ctrl+Alt+E as AltGr+E in the km field") << "dbeKm"
                                                               << "Ctrl+Alt+E"
                                                               << "€"
                                                               << "actiEffektuer";
        QTest::newRow("Ctrl+Y in the order text") << "dbmTekstOrdre"
                                                  << "Ctrl+Y"
                                                  << ""
                                                  << "actiFaktura";
        QTest::newRow("Ctrl+Alt+E as AltGr+E in the order text") << "dbmTekstOrdre"
                                                                 << "Ctrl+Alt+E"
                                                                 << "€"
                                                                 << "actiEffektuer";
    }
    void mainKeysFromTextFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QString, action);
        Fixture fx;
        TfrmOrdre &w = fx.ordre(1);
        std::unique_ptr<QSignalSpy> spy(fx.spy(action.toLatin1().constData()));
        auto *f = w.findChild<QWidget *>(field);
        QVERIFY(f);
        f->setFocus();
        // Fields are either line edits or plain text edits; anything that is not the first is
        // taken to be the second.
        const auto textOf = [f] {
            if (auto *e = qobject_cast<QLineEdit *>(f))
                return e->text();
            return qobject_cast<QPlainTextEdit *>(f)->toPlainText();
        };
        const QString before = textOf();
        const QKeySequence seq(keys, QKeySequence::PortableText);
        if (text.isEmpty()) {
            QTest::keySequence(f, seq);
        } else {
            // keySequence() sends no layout text of its own choosing, so the event is built by
            // hand: for the euro rows it is Key_E with Ctrl and Alt held and "€" as its text,
            // which a field could take for typing.
            const QKeyCombination c = seq[0];
            QTest::sendKeyEvent(QTest::Click, f, c.key(), text, c.keyboardModifiers());
        }
        // Both halves are needed: one trigger shows the key reached the action, and the unchanged
        // text shows the field did not act on it as well.
        QCOMPARE(spy->count(), 1);
        QCOMPARE(textOf(), before);
    }

    void editorsKeepTheirOwnKeys_data()
    {
        // Expected results start from a field holding 123, all selected, and a clipboard holding
        // 77. Cutting thus leaves an empty field and 123 on the clipboard, while pasting replaces
        // 123 with 77.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<QString>("clipboardAfter");
        QTest::newRow("Ctrl+C copies") << "Ctrl+C"
                                       << "actiCopy"
                                       << "123"
                                       << "123";
        QTest::newRow("Ctrl+X cuts") << "Ctrl+X"
                                     << "actiCut"
                                     << ""
                                     << "123";
        QTest::newRow("Ctrl+V pastes") << "Ctrl+V"
                                       << "actiPaste"
                                       << "77"
                                       << "77";
    }
    void editorsKeepTheirOwnKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, action);
        QFETCH(QString, textAfter);
        QFETCH(QString, clipboardAfter);
        Fixture fx;
        TfrmOrdre &w = fx.ordre(1);
        std::unique_ptr<QSignalSpy> spy(fx.spy(action.toLatin1().constData()));
        QApplication::clipboard()->setText(QStringLiteral("77"));
        QLineEdit *e = w.ui->edordrenr;
        e->setFocus();
        // setText() drops any selection, so selectAll() has to follow it; without a selection,
        // copy and cut would have nothing to take.
        e->setText(QStringLiteral("123"));
        e->selectAll();
        QTest::keySequence(e, QKeySequence(keys, QKeySequence::PortableText));
        QCOMPARE(spy->count(), 0);
        QCOMPARE(e->text(), textAfter);
        QCOMPARE(QApplication::clipboard()->text(), clipboardAfter);
    }

    void escapeClosesWhatIsOpenFirst()
    {
        Fixture fx;
        TfrmOrdre &w = fx.ordre(1);
        // One spy serves all three stages and is never reset, so the final count of 1 also proves
        // that the first two Esc presses added nothing.
        std::unique_ptr<QSignalSpy> cancel(fx.spy("actiCancel"));
        fx.om->tblOrdre->edit();
        // An open list: Esc closes it and the order stays in edit.
        QComboBox *ansatt = w.ui->dblcOR_AN_ID;
        ansatt->setFocus();
        ansatt->showPopup();
        QTRY_VERIFY(ansatt->view()->isVisible());
        // The open list is a popup with its own view, so the key goes there and not to the combo
        // box.
        QTest::keyClick(ansatt->view(), Qt::Key_Escape);
        QTRY_VERIFY(!ansatt->view()->isVisible());
        QCOMPARE(cancel->count(), 0);
        // A grid cell being edited: Esc ends the cell's editing only.
        QTableView *grid = w.ui->dbgOrdrelinjeNy;
        QVERIFY(grid->model() && grid->model()->rowCount() > 0);
        int col = 0;
        // Finds the first editable column of row 0 instead of fixing a number, so reordered
        // columns do not break the test.
        while (col < grid->model()->columnCount() &&
               !(grid->model()->flags(grid->model()->index(0, col)) & Qt::ItemIsEditable))
            ++col;
        QVERIFY(col < grid->model()->columnCount());
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, col));
        grid->edit(grid->currentIndex());
        // Starting the edit gives focus to an editor created inside the grid's viewport, which is
        // how it is found here.
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && grid->viewport()->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(cancel->count(), 0);
        // The editor may give up focus only after further events have run, hence the retrying
        // check.
        QTRY_VERIFY(!grid->viewport()->isAncestorOf(QApplication::focusWidget()));
        // Nothing open: Esc is the window's cancel as before.
        w.ui->dbeKm->setFocus();
        QTest::keyClick(w.ui->dbeKm, Qt::Key_Escape);
        QCOMPARE(cancel->count(), 1);
    }

    void statusBarFollowsTheOrder()
    {
        Fixture fx;
        auto *label = fx.main->findChild<QLabel *>(QStringLiteral("statusbarOrdrenr"));
        QVERIFY(label);
        auto *bil = fx.main->findChild<QLabel *>(QStringLiteral("barbtnStatusbarCarInfo"));
        QVERIFY(bil);
        fx.ordre(1);
        QCOMPARE(label->text(), QStringLiteral("Ordre nr.: 1001"));
        QCOMPARE(bil->text(), QStringLiteral("EK12345"));
        // Only the order module is moved here, with no window action and no event processing in
        // between, so the labels must follow within the call itself.
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 2));
        QCOMPARE(label->text(), QStringLiteral("Ordre nr.: 1002"));
        QCOMPARE(bil->text(), QStringLiteral("AB98765"));
        // A new order: no number yet, no car.
        fx.act("actiNewOrder")->trigger();
        QCOMPARE(label->text(), QStringLiteral("Ordre nr.: <Ny>"));
        QCOMPARE(bil->text(), QStringLiteral("<Ingen bil>"));
    }

    void dateFieldShowsTheStoredDay()
    {
        Fixture fx;
        TfrmOrdre &w = fx.ordre(1);
        QCOMPARE(w.ui->dbeLevdato->date(), QDate(2025, 3, 7));
        // The day-first format relies on the shop locale installed in initTestCase. contains()
        // leaves room for other text around the date.
        QVERIFY2(w.ui->dbeLevdato->text().contains(QStringLiteral("07.03.2025")),
                 qPrintable(w.ui->dbeLevdato->text()));
    }
};

QTEST_MAIN(tst_DockAndKeys)
#include "tst_dockandkeys.moc"
