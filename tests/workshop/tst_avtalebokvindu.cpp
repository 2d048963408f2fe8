/*
 * Drives the appointment book through the whole running main window, by shortcuts, buttons, menu
 * actions and signals of the planner, and checks which window comes to the front, what the book
 * shows and what the database holds. The program is started once with the rows of kShop, so the
 * tests share one database, one book and one scripted prompt, and they run in the order they
 * stand. A test brings the book up by some road, checks it, and ends in reset(), which puts the
 * customer window in front again. Dialogs are handled by functions registered with the prompt
 * before the step that opens them, and answers to questions are queued the same way.
 */
#include "programvert.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/frmMain.h"
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/plannermodel.h"
#include "ui_frmAvtale.h"
#include "ui_frmMain.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdrekunde.h"
#include "ui_frmOrdre.h"
#include "ui_frmRedigerAvtale.h"
#include "workshop/frmAvtale.h"
#include "workshop/frmRedigerAvtale.h"

#include "documents/CustomPreview.h"

#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Reads the literal as UTF-8, so that names such as Pål and Søkbar compare equal to what the
// program shows.
QString T(const char *s) { return QString::fromUtf8(s); }

// Two mechanics, an appointment today and one found by the search on another day.
const char *const kShop = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling'), (700, 'Kari Søkbar'), (701, 'Ola Idag');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into ansatt (an_id, an_navn, an_mekaniker, an_selger, an_administrasjon, an_sluttet, an_sortering)
  values (21, 'Per', 1, 0, 0, 0, 1), (22, 'Pål', 1, 0, 0, 0, 2);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato, or_status, or_bilregnr)
  values (70, 7001, 700, 700, 100, '2027-01-20', 1, 'KS12345'), (71, 7002, 701, 701, 100, '2027-01-20', 1, 'OI12345');
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_alarm, ab_tekst, ab_sms, ab_farge) values
  (801, 22, 70, '2027-03-09 10:00', '2027-03-09 11:00', 0, '', 0, 16777215),
  (802, 21, 71, current_date + time '09:00', current_date + time '10:00', 0, '', 0, 16777215),
  (803, 22, -1, current_date + time '12:00', current_date + time '13:00', 0, 'Slettes', 0, 16777215);
)";

} // namespace

// The rows are not rebuilt between tests. Appointment 803 is used up by
// deleteKeyDeletesTheSelection, while 802 must stay on today's date with its key, since later
// tests look it up.
class tst_AvtalebokVindu : public QObject, public testsupport::ProgramIHovedvindu
{
    Q_OBJECT

    void reset()
    {
        // The pointer is tested because a failed QVERIFY in isOpenToday() only leaves that helper;
        // the calling test runs on and can get here without a book.
        if (frmAvtale)
            frmAvtale->StoppTimerAndResetColor();
        // Another window in front, so that the next road brings the book back.
        main->action(T("actiKunde"))->trigger();
    }
    // What the roads to the book have in common: the book in front, today's date, all mechanics
    // chosen, the reload timer running and the rows loaded. 802 is entered with the database's
    // current_date, so it is found only when today was read, and the database and this machine
    // must agree on the date.
    void isOpenToday()
    {
        QVERIFY(frmAvtale);
        QCOMPARE(main->ActiveGenericWindow(), frmAvtale);
        QCOMPARE(frmAvtale->ShownDate(), QDate::currentDate());
        QVERIFY(frmAvtale->AlleValgt());
        QVERIFY(frmAvtale->tLoadData->isActive());
        // An index above 0 means the key was found; free time and unknown keys give no positive
        // index.
        QVERIFY(frmAvtale->Avtaler->model()->indexOfKey(T("802")) > 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        startProgram(kShop, 1366, 768);
        // Qt matches a window's shortcuts only while that window is active, so the tests with key
        // sequences depend on this wait.
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    // Texts recorded in one test would otherwise count in the next, where several checks ask for
    // an empty list.
    void init() { prompt->clear(); }
    void cleanupTestCase()
    {
        // The book goes first, while the program it works on is still up.
        delete frmAvtale;
        stopProgram();
    }

    // F7 opens the book with the stamping box unticked and without any message. After reset() the
    // reload timer must stand still, so that a book left behind does not go on reading.
    void f7()
    {
        QTest::keySequence(main.get(), QKeySequence(T("F7")));
        isOpenToday();
        QVERIFY(!frmAvtale->ui->cbVisStempling->isChecked());
        QVERIFY(prompt->texts().isEmpty());
        reset();
        QVERIFY(!frmAvtale->tLoadData->isActive());
    }

    void navigationBar()
    {
        auto *b = main->findChild<QToolButton *>(T("dxnbAvtalebok"));
        // click() does nothing on a disabled button, so the state is checked first to give a clear
        // failure.
        QVERIFY(b && b->isEnabled());
        b->click();
        isOpenToday();
        reset();
    }

    void statusBarCount()
    {
        auto *l = main->findChild<QLabel *>(T("bsAvtalerIDag"));
        QVERIFY(l);
        // A QLabel has no click() of its own, so a press and a release are sent to it.
        QTest::mouseClick(l, Qt::LeftButton);
        isOpenToday();
        reset();
    }

    // The search runs inside the dialog handler: the name is typed, OK fills the result table and
    // Return on the table picks the hit. Kari is customer 700 with order 70, whose appointment 801
    // lies on 9 March 2027, so the book must jump to that day, mark 801 and know that it was not
    // opened from an order.
    void findAppointment()
    {
        prompt->onDialog(T("frmAvtaleSok"), [](QDialog &d) {
            d.show();
            d.findChild<QLineEdit *>(T("edNavn"))->setText(T("Kari"));
            d.findChild<QPushButton *>(T("bbtnOK"))->click();
            QTest::keyClick(d.findChild<QTableView *>(T("dbgResultsNyDBTableView1")), Qt::Key_Return);
            // The handler hands back the result the dialog has set itself, so the caller goes on
            // as after a normal run.
            return d.result();
        });
        QTest::keySequence(main.get(), QKeySequence(T("Ctrl+F6")));
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join('\n')));
        QCOMPARE(main->ActiveGenericWindow(), frmAvtale);
        QCOMPARE(frmAvtale->ShownDate(), QDate(2027, 3, 9));
        QVERIFY(frmAvtale->AlleValgt());
        QCOMPARE(frmAvtale->sFoundAbId, T("801"));
        QVERIFY(!frmAvtale->bFromOrder);
        QVERIFY(frmAvtale->tMarkedApp->isActive());
        reset();
    }

    // The toolbar's delete button is enabled only while an appointment is selected, and it must
    // follow both select() and unselect() at once, without a wait.
    void deleteFollowsTheSelection()
    {
        main->action(T("actiAvtale"))->trigger();
        auto *del = main->findChild<QToolButton *>(T("tbtnDelete"));
        QVERIFY(del);
        QVERIFY(!del->isEnabled());
        frmAvtale->Avtaler->select(frmAvtale->Avtaler->model()->indexOfKey(T("802")));
        QVERIFY(del->isEnabled());
        frmAvtale->Avtaler->unselect();
        QVERIFY(!del->isEnabled());
        reset();
    }

    // Ctrl+D with the book in front deletes the selected appointment.
    void deleteKeyDeletesTheSelection()
    {
        main->action(T("actiAvtale"))->trigger();
        QCOMPARE(main->ActiveGenericWindow(), frmAvtale);
        // 803 is today's row, so a hit also shows that the action brought the book back from the
        // March date the search left it on.
        const int i = frmAvtale->Avtaler->model()->indexOfKey(T("803"));
        QVERIFY(i > 0);
        frmAvtale->Avtaler->select(i);
        // The answer is queued before the key press, because the question comes up while the keys
        // are being handled. 803 has order -1, which is why the question is the one for a
        // free-text appointment.
        prompt->answer(platform::Button::Yes);
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QTest::keySequence(main.get(), QKeySequence(T("Ctrl+D")));
        QVERIFY2(prompt->texts().contains(T("Vil du slette den markerte fritekstavtalen ?")),
                 qPrintable(prompt->texts().join('\n')));
        QCOMPARE(mods.dm->dbMain->scalar(T("select count(*) from avtalebok where ab_id = 803")).toInt(), 0);
        QVERIFY(frmAvtale->Avtaler->model()->indexOfKey(T("803")) <= 0);
        reset();
    }

    // A double click on an order's appointment opens that order.
    void doubleClickOpensTheOrder()
    {
        main->action(T("actiAvtale"))->trigger();
        const int i = frmAvtale->Avtaler->model()->indexOfKey(T("802"));
        QVERIFY(i > 0);
        // The signal is sent by hand, so the test covers what the book does with it and not the
        // planner's own mouse handling.
        Q_EMIT frmAvtale->Avtaler->itemDoubleClicked(i);
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join('\n')));
        QVERIFY(frmOrdre);
        // The cast gives both sides of the comparison the same pointer type.
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmOrdre));
        QCOMPARE(mods.om->tblOrdre->fieldByName(T("OR_ID")).asInteger(), 71);
        reset();
    }

    // "Avtaler" of the print menu prints the planner of the book in front.
    void printMenuPrintsThePlanner()
    {
        main->action(T("actiAvtale"))->trigger();
        QAction *a = main->action(T("barBtnAvtalebok"));
        QVERIFY(a);
        // The enabled state of the print entry is worked out here from the window in front. It
        // must be refreshed after the book comes up and again after reset(), or the old state
        // would be read.
        MainActions::UpdateConditional(*main);
        QVERIFY(a->isEnabled());
        a->trigger();
        // The preview stays open after trigger() returns, so it is looked up among the top-level
        // windows. Hidden ones are passed over, as an earlier preview may still exist.
        TfrmCustomPreview *p = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<TfrmCustomPreview *>(w); v && v->isVisible())
                p = v;
        QVERIFY(p);
        // The heading is built with a fixed Norwegian locale, whatever the machine uses: 5 March
        // 2027 would give "fredag 5 mars 2027".
        QVERIFY(p->pages().pages.first().texts().contains(
            T("Avtalebok for alle mekanikere ") +
            QLocale(QLocale::NorwegianBokmal, QLocale::Norway).toString(QDate::currentDate(), T("dddd d MMMM yyyy"))));
        p->close();
        reset();
        MainActions::UpdateConditional(*main);
        QVERIFY(!a->isEnabled());
    }

    // Both menus open by a right click: on an appointment and on free time.
    void rightClickMenus_data()
    {
        QTest::addColumn<bool>("paaAvtale");
        QTest::newRow("appointment") << true;
        QTest::newRow("free time") << false;
    }
    void rightClickMenus()
    {
        QFETCH(bool, paaAvtale);
        main->action(T("actiAvtale"))->trigger();
        platform::DayPlanner *p = frmAvtale->Avtaler;
        QMenu *ventet = paaAvtale ? frmAvtale->pmAvtaleFarger : frmAvtale->pmKalenderFunksjoner;
        bool apnet = false;
        QStringList tekster;
        // The texts are gathered as the menu is about to show, when its entries have been set up
        // for the place clicked. The close is queued with a zero timer, so it runs from the menu's
        // own event loop and lets the test go on.
        const auto c = connect(ventet, &QMenu::aboutToShow, this, [&] {
            apnet = true;
            for (QAction *a : ventet->actions())
                if (a->isVisible() && !a->isSeparator())
                    tekster << a->text();
            QTimer::singleShot(0, ventet, &QMenu::close);
        });
        // Scrolling comes before pointAt(), which gives a pixel for the part of the day now in
        // view.
        p->setTopTime(8 * 60);
        // Column 1 is Per, and 09:30 is the middle of 802, which runs from 09:00 to 10:00. Column
        // 2 is Pål, who is free at 15:00.
        const QPoint at = p->pointAt(paaAvtale ? 1 : 2, paaAvtale ? 9 * 60 + 30 : 15 * 60);
        QTest::mouseClick(p->viewport(), Qt::RightButton, {}, at);
        // The click made by QTest gives only press and release, so the context menu event is sent
        // separately at the same point.
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, p->viewport()->mapToGlobal(at));
        QApplication::sendEvent(p->viewport(), &e);
        // The lambda refers to local variables and the menu outlives this test, so the connection
        // must be cut before they go.
        disconnect(c);
        QTRY_VERIFY(!ventet->isVisible());
        QVERIFY(apnet);
        if (paaAvtale) {
            QVERIFY(tekster.contains(T("Aktiver SMS varsling på denne avtalen")));
            QVERIFY(tekster.contains(T("Skriv ut arbeidsseddel på denne avtalen.")));
        } else {
            QVERIFY2(tekster.contains(T("Legg inn feriedager for Pål")), qPrintable(tekster.join('|')));
        }
        reset();
    }

    // New (Ctrl+N) with the book in front opens "Avtale".
    void newOnTheBook()
    {
        main->action(T("actiAvtale"))->trigger();
        QCOMPARE(main->ActiveGenericWindow(), frmAvtale);
        int apnet = 0;
        QString tittel;
        // The handler counts, notes the title and cancels, so no appointment is written.
        prompt->onDialog(T("frmRedigerAvtale"), [&](QDialog &d) {
            ++apnet;
            tittel = d.windowTitle();
            return int(QDialog::Rejected);
        });
        prompt->answer(platform::Button::No); // free text, when an order is current
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QTest::keySequence(main.get(), QKeySequence(T("Ctrl+N")));
        QVERIFY2(apnet == 1, qPrintable(prompt->texts().join('\n')));
        QCOMPARE(tittel, T("Avtale"));
        prompt->clear();
        reset();
    }

    // The order window's appointment in the status bar follows a stretch in the book.
    void statusBarFollowsTheMove()
    {
        main->action(T("actiOrdre"))->trigger();
        QVERIFY(mods.om->LocateOrder(T("OR_ID"), 71));
        auto *panel = main->findChild<QLabel *>(T("barbtnStatusbarAppointment"));
        QVERIFY(panel);
        // The panel is filled with a delay after the order is found, so this comparison is
        // retried; after the move below the new text must be there at once.
        QTRY_COMPARE(panel->text(), T("09:00-10:00"));
        main->action(T("actiAvtale"))->trigger();
        const int i = frmAvtale->Avtaler->model()->indexOfKey(T("802"));
        QVERIFY(i > 0);
        // Times are minutes after midnight: 540 to 630 is 09:00 to 10:30, so only the end has
        // moved from 10:00.
        Q_EMIT frmAvtale->Avtaler->itemMoved(i, T("802"), 9 * 60, 10 * 60 + 30, 1);
        QCOMPARE(panel->text(), T("09:00-10:30"));
        // Puts the end back by SQL, past the book, so the row is again as kShop entered it.
        Maindatamodule->dbMain->exec(T("update avtalebok set ab_til = current_date + time '10:00' where ab_id = 802"));
        reset();
    }

    // The order's customer panel is in the dialog while it is up, and back in the order
    // window after Cancel and after a check that failed.
    void customerPanelGoesBack_data()
    {
        QTest::addColumn<bool>("medOk");
        QTest::newRow("cancel") << false;
        QTest::newRow("failed check") << true;
    }
    void customerPanelGoesBack()
    {
        QFETCH(bool, medOk);
        main->action(T("actiOrdre"))->trigger();
        QVERIFY(frmOrdre && frmOrdrekunde);
        QWidget *hjem = frmOrdre->ui->pnlOrdreKunde;
        // There is one customer panel, which changes parent. It must start in the order window, or
        // its return could not be told from its never having moved.
        QCOMPARE(frmOrdrekunde->parentWidget(), hjem);
        QVERIFY(mods.om->LocateOrder(T("OR_ID"), 70)); // a customer, no reference
        main->action(T("actiAvtale"))->trigger();
        bool inne = false;
        QStringList sett;
        // The parent is read while the dialog is up. With OK first, the check on the reference
        // stops the saving and leaves the dialog open, so Cancel is still needed to end it; the
        // messages are copied before that.
        prompt->onDialog(T("frmRedigerAvtale"), [&](QDialog &d) {
            auto &r = static_cast<TfrmRedigerAvtale &>(d);
            inne = r.bOrderApp2 && frmOrdrekunde->parentWidget() == r.ui->pnlKunde;
            if (medOk) {
                r.ui->btnOK->click();
                sett = prompt->texts();
            }
            r.ui->btnAvbryt->click();
            return r.result();
        });
        prompt->answer(platform::Button::Yes); // an order appointment
        frmAvtale->actNewAppointmentExecute();
        QVERIFY2(inne, qPrintable(prompt->texts().join('\n')));
        // Checked after the dialog has closed. If the panel stayed in the dialog, the order window
        // would lack it and the panel would share the dialog's fate as its child.
        QCOMPARE(frmOrdrekunde->parentWidget(), hjem);
        if (medOk)
            QVERIFY2(sett.contains(T("Du må oppgi vår referanse (selger) før du kan lagre avtalen")),
                     qPrintable(sett.join('\n')));
        prompt->clear();
        reset();
    }
};

QTEST_MAIN(tst_AvtalebokVindu)
#include "tst_avtalebokvindu.moc"
