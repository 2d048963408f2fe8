/*
 * Drives the time clock dialog TfrmStemplingNy inside the running program and checks both what its
 * widgets show and which rows it leaves in the database. Most tests go through medKlokke, which
 * triggers a main window action, runs the test's own steps while the dialog is open and then
 * rejects it. The shop in kShop is loaded once and shared by the tests, so a test that changes
 * articles, order lines or employees puts them back at its end, while cleanup empties the
 * clockings, messages and departments. The handlers set with prompt->onDialog must be in place
 * before the click or trigger that opens their dialog. The fields klokke, meldinger and svar carry
 * the time, the texts and the answers between those handlers and the test bodies.
 */
#include "programvert.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/frmMain.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shared/frmConfirmDialog.h"
#include "ui_frmConfirmDialog.h"
#include "ui_frmMain.h"
#include "ui_frmStemplingNy.h"
#include "workshop/Stempling.h"
#include "workshop/frmStemplingNy.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Literals are decoded as UTF-8 so that texts with Norwegian letters, such as "Du må velge",
// compare equal to what the dialog shows.
QString T(const char *s) { return QString::fromUtf8(s); }

// Three mechanics (1, 12 and 123, the last with the code 777), a sender, an hour job, a
// fixed-price job with an alternative number, a non-billable job, and the open orders 7001
// (with the hour job's line) and 7002 (with an appointment on the clock's day).
const char *const kShop = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling'), (700, 'Kari Kunde'), (701, 'Ola');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into ansatt (an_id, an_navn, an_mekaniker, an_selger, an_administrasjon, an_sluttet, an_sortering, an_stempling, an_kode)
  values (1, 'Ante', 1, 0, 0, 0, 1, 1, '777'), (12, 'Berit', 1, 0, 0, 0, 2, 1, null),
         (123, 'Cato', 1, 0, 0, 0, 3, 1, null), (5, 'Sjefen', 0, 1, 0, 0, 4, 0, null);
insert into vare (va_id, va_id2, va_navn, va_prisinn, va_prisut, va_enhet, va_lagerstyres)
  values ('TIME', null, 'Arbeid time', 300, 900, 'TIM', 0),
         ('FAST', 'EAN700', 'Hjulskift', 100, 500, 'STK', 0),
         ('INT1', null, 'Rydding', 0, 0, 'INT', 0);
insert into monteringsvare (mo_va_id, mo_nr, mo_vis_stempling, mo_navn)
  values ('TIME', 1, 1, ''), ('FAST', 2, 1, 'Skift hjul');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato, or_status, or_bilregnr)
  values (70, 7001, 700, 700, 100, '2027-02-15', 1, 'KS12345'), (71, 7002, 701, 701, 100, '2027-02-15', 1, 'OI12345');
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris)
  values (900, 70, 'TIME', 'Arbeid time', 2, 2, 900);
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til)
  values (50, 1, 71, '2027-02-15 09:00', '2027-02-15 10:00');
)";

// The date is fixed to that of the appointment in kShop. On another day order 7002 would have no
// appointment "today" and the order list would sort differently.
QDateTime at(int h, int m)
{
    return QDateTime(QDate(2027, 2, 15), QTime(h, m));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init and cleanup around each
// one and around each data row. The helpers above the slots section are ordinary members and are
// not run as tests.
class tst_StemplingNy : public QObject, public testsupport::ProgramIHovedvindu
{
    Q_OBJECT

    QVariant read(const QString &sql) { return Maindatamodule->dbMain->scalar(sql); }
    // For statements without a result. It works directly on the program's own main connection, the
    // same one read uses.
    void sql(const QString &s) { Maindatamodule->dbMain->exec(s); }

    // Texts of the message dialogs in the order they appeared. The end-of-day question is not
    // recorded here.
    QStringList meldinger;
    // Answers for the coming message dialogs, used from the front: true accepts, false rejects. An
    // empty list accepts, so a test fills it only when it wants a refusal.
    QList<bool> svar;

    // The messages and the end-of-day question both come in the confirmation dialog.
    void svarBekreftelser()
    {
        // The window title tells the two uses apart: a dialog with another title is accepted at
        // once and takes nothing from svar. The isEmpty test must stand before takeFirst, which
        // needs a non-empty list. With svar {false, true} the first message is rejected, the
        // second accepted, and a third would be accepted too.
        prompt->onDialog(T("frmConfirmDialog"), [this](QDialog &d) {
            auto &dlg = static_cast<TfrmConfirmDialog &>(d);
            if (dlg.windowTitle() != T("Bekreft melding?"))
                return int(QDialog::Accepted);
            meldinger << dlg.ui->mMessage->toPlainText();
            return int(svar.isEmpty() || svar.takeFirst() ? QDialog::Accepted : QDialog::Rejected);
        });
    }

    // The server's clock as the tests set it.
    QDateTime klokke;

    // Runs the clock from the main window's action with `work` inside it, the server's
    // clock at 08:00 until a test moves it.
    void medKlokke(const char *action, const std::function<void(TfrmStemplingNy &)> &work)
    {
        // Proves that the action really opened the dialog. Without it, an action that opened
        // nothing would skip all of the checks in work and the test would pass.
        bool vist = false;
        klokke = at(8, 0);
        prompt->onDialog(T("frmStemplingNy"), [&](QDialog &d) {
            vist = true;
            auto &s = static_cast<TfrmStemplingNy &>(d);
            // The lambda reads klokke at each call rather than copying it, so a test can move the
            // time while the dialog is open. It is set before work runs, so clockings made there
            // use the test's time.
            s.Regler().ServerTid = [this] { return klokke; };
            // Shown before work because the tests ask for isVisible and focus, which are false for
            // children of a hidden dialog.
            d.show();
            work(s);
            // A failed check inside work returns only from that lambda, so control still gets here
            // and the dialog is closed.
            d.reject();
            return int(QDialog::Rejected);
        });
        main->action(T(action))->trigger();
        QVERIFY(vist);
    }

    // Finds a button by object name: "btnAnsatt" plus the employee's an_id, or "btnJobb" plus job
    // type, underscore and position, so btnJobb2_0 is the first fixed-price button. The result is
    // null when there is none, which several tests use to show that an employee is left out.
    QPushButton *knapp(QWidget *i, const QString &name)
    {
        return i->findChild<QPushButton *>(name);
    }

private Q_SLOTS:
    // Runs once for the whole class, so the seeded rows and the main window live through all the
    // tests.
    void initTestCase() { startProgram(kShop, 1366, 768); }
    void cleanupTestCase() { stopProgram(); }
    // Drops what the previous test left, so an unused answer in svar cannot decide a dialog in the
    // next one.
    void init()
    {
        prompt->clear();
        meldinger.clear();
        svar.clear();
        svarBekreftelser();
    }
    // Qt Test calls this after a failed test as well, so open clockings and central mode do not
    // leak into the next test or data row.
    void cleanup()
    {
        sql(T("delete from stempling"));
        sql(T("delete from beskjeder"));
        sql(T("delete from regnskapsavdeling"));
        Driftsmodus().UlmaroStyrt = false;
    }

    void opensWithButtonsAndTodaysOrdersFirst()
    {
        QVERIFY(main->action(T("actiStemplingTouch"))->isEnabled());
        QVERIFY(main->action(T("actiStemplingOrdre"))->isEnabled());
        medKlokke("actiStemplingTouch", [this](TfrmStemplingNy &s) {
            QCOMPARE(s.windowTitle(), T("Molvex - Stempling "));
            QCOMPARE(s.ui->btnStempleInn->text(), T("STEMPLE INN   "));
            QCOMPARE(s.ui->btnFerdigForDagen->text(), T("FERDIG FOR DAGEN"));
            QVERIFY(s.ui->gbTimevarer->isVisible());
            QVERIFY(!s.ui->gbOrdrelinjer->isVisible());
            QPushButton *ante = knapp(s.ui->wAnsatte, T("btnAnsatt1"));
            QVERIFY(ante);
            QCOMPARE(ante->size(), QSize(262, 40));
            // Berit follows Ante by an_sortering, one row down: 40 pixels of button and a gap of 3
            // give 43.
            QCOMPARE(knapp(s.ui->wAnsatte, T("btnAnsatt12"))->y() - ante->y(), 43);
            // Sjefen has both an_mekaniker and an_stempling at 0 and gets no button.
            QVERIFY(!knapp(s.ui->wAnsatte, T("btnAnsatt5")));
            QPushButton *fast = knapp(s.ui->gbFastpris, T("btnJobb2_0"));
            QVERIFY(fast);
            // The caption is mo_navn when it has text, here "Skift hjul" and not the article's own
            // "Hjulskift". For TIME mo_navn is empty, and the button checked below falls back to
            // va_navn.
            QCOMPARE(fast->text(), T("Skift hjul"));
            QCOMPARE(fast->font().pointSize(), 11);
            QCOMPARE(fast->width(), TfrmStemplingNy::KnappBredde(s.ui->gbFastpris->width(), 2));
            QCOMPARE(knapp(s.ui->gbTimevarer, T("btnJobb1_0"))->text(), T("Arbeid time"));
            // INT1 has no row in monteringsvare, yet it gets a button in the non-billable group,
            // as type 0.
            QCOMPARE(knapp(s.ui->gbIkkeFakt, T("btnJobb0_0"))->text(), T("Rydding"));
            // The order with an appointment today first.
            QCOMPARE(s.qryOpneOrdrer->recordCount(), 2);
            s.qryOpneOrdrer->first();
            // By number 7001 would come first; the appointment at 09:00 on order 71 lifts 7002
            // above it.
            QCOMPARE(s.qryOpneOrdrer->fieldByName(T("or_ordrenummer")).asInteger(), 7002);
            QVERIFY(s.tLoadAnsatt->isActive());
        });
        QCOMPARE(prompt->texts(), QStringList());
    }

    // Both clocks can be put on the "Buttons" bar from its right-click menu and open from
    // there, each in its layout.
    void barButtonsOpenTheClock_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("jobbknapper");
        QTest::newRow("job buttons") << "actiStemplingTouch" << true;
        QTest::newRow("order lines") << "actiStemplingOrdre" << false;
    }
    void barButtonsOpenTheClock()
    {
        QFETCH(QString, action);
        QFETCH(bool, jobbknapper);
        QToolBar *bar = main->ui->bmMainButtons;
        // Emitting the signal builds the menu as a right click would, with no real mouse event.
        // The menu is then found as a child of the bar.
        Q_EMIT bar->customContextMenuRequested(QPoint(5, 5));
        auto *menu = bar->findChild<QMenu *>(T("pmTilleggsknapper"));
        QVERIFY(menu);
        QAction *item = menu->findChild<QAction *>(T("pmi") + action);
        QVERIFY(item);
        item->trigger();
        menu->hide();
        // widgetForAction gives null for an action that is not on the bar, so the check after it
        // shows that the menu item really added the button.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(main->action(action)));
        QVERIFY(button);
        // knapper starts as the opposite of the expected value, so the final comparison can only
        // succeed if the handler has read it from the dialog.
        bool vist = false, knapper = !jobbknapper;
        prompt->onDialog(T("frmStemplingNy"), [&](QDialog &d) {
            vist = true;
            knapper = static_cast<TfrmStemplingNy &>(d).StempleKnappeJobber;
            return int(QDialog::Rejected);
        });
        button->click();
        QVERIFY(vist);
        QCOMPARE(knapper, jobbknapper);
    }

    // A scanner types digit by digit: each lookup shows its employee, and only the
    // employee the input settles on sees the messages, once.
    void scannedDigitsShowTheLastEmployeesMessages()
    {
        sql(T("insert into beskjeder (bsk_id, bsk_fra_an_id, bsk_til_an_id, bsk_sendt, bsk_melding) "
              "values (1, 5, 1, '2027-02-14 08:00', 'Til Ante'), "
              "(2, 5, 123, '2027-02-14 08:00', 'Ring kunden')"));
        medKlokke("actiStemplingTouch", [this](TfrmStemplingNy &s) {
            QStringList navn;
            for (const char *inn : {"1", "12", "123"}) {
                // Each setText stands for the scanner having typed one more digit. The name is
                // read straight after it, so the lookup has to happen within the text change
                // itself.
                s.ui->edAnsatt->setText(T(inn));
                navn << s.ui->lAnsatt->text();
            }
            QCOMPARE(navn, (QStringList{T("Ante"), T("Berit"), T("Cato")}));
            QCOMPARE(s.iLastUsedAnId(), 123);
            // No message may have come yet: showing them waits for the event loop, which leaves
            // time for the next digit. Shown at once, "1" would already have opened Ante's
            // message. The retrying comparison below runs the loop until Cato's arrives.
            QVERIFY(meldinger.isEmpty());
            QTRY_COMPARE(meldinger, QStringList{T("Fra: Sjefen\n\nRing kunden")});
            // Gives a second delayed showing time to turn up before Return is pressed, so the
            // count of one covers both the timer and the key.
            QTest::qWait(20);
            s.ui->edAnsatt->setFocus();
            QTest::keyClick(s.ui->edAnsatt, Qt::Key_Return);
            QCOMPARE(meldinger.size(), 1);
            // A widget has keyboard focus only in an active window, and some test platforms never
            // activate one. The second half lets the check pass there.
            QVERIFY(s.ui->edJobb->hasFocus() || !QApplication::activeWindow());
        });
        // bsk_mottatt stays null until a message is accepted. Ante was looked up in passing, so
        // his is still unread.
        QVERIFY(read(T("select bsk_mottatt from beskjeder where bsk_id = 1")).isNull());
        QVERIFY(!read(T("select bsk_mottatt from beskjeder where bsk_id = 2")).isNull());
    }

    void decliningLeavesTheMessageUnread()
    {
        sql(T("insert into beskjeder (bsk_id, bsk_fra_an_id, bsk_til_an_id, bsk_sendt, bsk_melding) "
              "values (3, 5, 12, '2027-02-14 08:00', 'En'), (4, 5, 12, '2027-02-14 08:05', 'To')"));
        // Refuses the first message and accepts the second. Both must still be shown, so a refusal
        // does not stop the rest.
        svar = {false, true};
        medKlokke("actiStemplingTouch", [this](TfrmStemplingNy &s) {
            // A click leaves no doubt about who is meant, so the messages come during the click
            // and are counted without waiting, unlike after typed digits.
            knapp(s.ui->wAnsatte, T("btnAnsatt12"))->click();
            QCOMPARE(s.ui->edAnsatt->text(), T("12"));
            QCOMPARE(s.ui->lAnsatt->text(), T("Berit"));
            QCOMPARE(meldinger.size(), 2);
        });
        // The test does not depend on which message is shown first: it works out from the recorded
        // text which id was refused and which was accepted.
        const QString forst = meldinger.value(0).endsWith(T("En")) ? T("3") : T("4");
        const QString sist = forst == T("3") ? T("4") : T("3");
        QVERIFY(read(T("select bsk_mottatt from beskjeder where bsk_id = ") + forst).isNull());
        QVERIFY(!read(T("select bsk_mottatt from beskjeder where bsk_id = ") + sist).isNull());
        QCOMPARE(prompt->texts(), QStringList());
    }

    void inputsTakeDigitsOnly_data()
    {
        QTest::addColumn<QString>("felt");
        QTest::addColumn<QString>("tekst");
        QTest::newRow("employee") << "edAnsatt" << "12a";
        QTest::newRow("order") << "edOrdre" << "70' or 1=1";
    }
    void inputsTakeDigitsOnly()
    {
        QFETCH(QString, felt);
        QFETCH(QString, tekst);
        medKlokke("actiStemplingTouch", [&](TfrmStemplingNy &s) {
            auto *ed = s.findChild<QLineEdit *>(felt);
            ed->setText(tekst);
            // The whole input is refused, not trimmed to its digits: "12a" leaves an empty field
            // rather than "12", and no name is looked up.
            QCOMPARE(ed->text(), QString());
            QCOMPARE(s.ui->lAnsatt->text(), QString());
            QCOMPARE(s.ui->lOrdre->text(), QString());
        });
        QCOMPARE(prompt->texts(), QStringList());
    }

    void jobLookup_data()
    {
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QString>("navn");
        QTest::newRow("article number") << "TIME" << "Arbeid time";
        QTest::newRow("any case") << "time" << "Arbeid time";
        QTest::newRow("alternative number") << "EAN700" << "Hjulskift";
        // The quotes are part of the text to look up, so no article matches and the name stays
        // empty.
        QTest::newRow("quoted text") << "1' or '1'='1" << "";
        QTest::newRow("unknown") << "NIX" << "";
    }
    void jobLookup()
    {
        QFETCH(QString, tekst);
        QFETCH(QString, navn);
        const int varer = read(T("select count(*) from vare")).toInt();
        medKlokke("actiStemplingTouch", [&](TfrmStemplingNy &s) {
            s.ui->edJobb->setText(tekst);
            QCOMPARE(s.ui->lJobb->text(), navn);
        });
        QCOMPARE(prompt->texts(), QStringList());
        // A lookup, with or without a match, must leave the number of articles as it was.
        QCOMPARE(read(T("select count(*) from vare")).toInt(), varer);
    }

    // Clocking in on an hour job and order, switching to a fixed-price job, finishing the
    // day: the hours go to the order's line, the fixed price makes its line once.
    void clockInSwitchAndFinishTheDay()
    {
        medKlokke("actiStemplingTouch", [this](TfrmStemplingNy &s) {
            s.ui->btnStempleInn->click();
            QCOMPARE(prompt->texts(), QStringList{T("Du må velge en ansatt før du kan stemple inn!")});
            prompt->clear();
            knapp(s.ui->wAnsatte, T("btnAnsatt1"))->click();
            knapp(s.ui->gbTimevarer, T("btnJobb1_0"))->click();
            QCOMPARE(s.ui->edJobb->text(), T("TIME"));
            // The type comes from the button: btnJobb1_0 is an hour job, type 1, and that type
            // cannot be clocked in without an order, as the next click shows.
            QCOMPARE(s.JobbType(), 1);
            s.ui->btnStempleInn->click();
            QCOMPARE(prompt->texts(),
                     QStringList{T("Du må velge en ordre på denne type jobb før du kan stemple inn!")});
            prompt->clear();
            s.ui->edOrdre->setText(T("7001"));
            QCOMPARE(s.ui->lOrdre->text(), T("Kari Kunde"));
            s.ui->btnStempleInn->click();
            QCOMPARE(prompt->texts(), QStringList());
            // A successful clock-in empties the fields and returns focus to the employee, ready
            // for the next mechanic. The later steps therefore have to enter the employee again.
            QCOMPARE(s.ui->edAnsatt->text(), QString());
            QCOMPARE(s.ui->edOrdre->text(), QString());
            QVERIFY(s.ui->edAnsatt->hasFocus() || !QApplication::activeWindow());
            QVERIFY(knapp(s.ui->wAnsatte, T("btnAnsatt1"))->text().startsWith(T("Ante\n")));
            // Only the start and end of the caption are compared; what stands between them is left
            // open.
            QVERIFY(knapp(s.ui->wAnsatte, T("btnAnsatt1"))->text().endsWith(T(" - TIME - 7001")));
            QVERIFY(s.tLoadAnsatt->isActive());
            // st_or_id holds the order number 7001, not the key or_id 70. concat_ws skips nulls,
            // so an absent value would shorten the string and fail the comparison.
            QCOMPARE(read(T("select concat_ws('|', st_or_id, st_type_id, st_va_id) from stempling "
                            "where st_stopp is null and st_an_id = 1"))
                         .toString(),
                     T("7001|1|TIME"));

            // A fixed-price job on the other order; the hour job's 1.5 h go to its line.
            klokke = at(9, 30);
            s.ui->edAnsatt->setText(T("1"));
            knapp(s.ui->gbFastpris, T("btnJobb2_0"))->click();
            s.ui->edOrdre->setText(T("7002"));
            s.ui->btnStempleInn->click();
            QCOMPARE(read(T("select ol_levert from ordrelinje where ol_id = 900")).toDouble(), 3.5);
            // Clocking in on a fixed-price job makes no order line yet. It appears at the
            // clock-out below, with quantity 1 whatever the time spent.
            QCOMPARE(read(T("select count(*) from ordrelinje where ol_or_id = 71")).toInt(), 0);

            s.ui->edAnsatt->setText(T("1"));
            s.ui->btnFerdigForDagen->click();
            QCOMPARE(read(T("select count(*) from stempling where st_stopp is null")).toInt(), 0);
            QCOMPARE(read(T("select concat_ws('|', ol_va_id, ol_levert) from ordrelinje "
                            "where ol_or_id = 71"))
                         .toString(),
                     T("FAST|1"));
            // With nothing running, the caption is back to the bare name.
            QCOMPARE(knapp(s.ui->wAnsatte, T("btnAnsatt1"))->text(), T("Ante"));
            QCOMPARE(s.ui->edAnsatt->text(), QString());
        });
        QCOMPARE(prompt->texts(), QStringList());
        // The other tests count on one order line with 2 delivered, and cleanup does not touch
        // ordrelinje.
        sql(T("delete from ordrelinje where ol_id <> 900"));
        sql(T("update ordrelinje set ol_levert = 2 where ol_id = 900"));
    }

    void finishingTheDayWithoutEmployeeWarns()
    {
        medKlokke("actiStemplingTouch",
                  [](TfrmStemplingNy &s) { s.ui->btnFerdigForDagen->click(); });
        QCOMPARE(prompt->texts(), QStringList{T("Du må velge en ansatt før du kan stemple ut!")});
    }

    // A line picked from the order is clocked as fixed price: the line exists, so the
    // clock-out adds nothing to it.
    void orderLinePickedIsFixedPrice()
    {
        medKlokke("actiStemplingOrdre", [this](TfrmStemplingNy &s) {
            QVERIFY(!s.ui->gbTimevarer->isVisible());
            QVERIFY(s.ui->gbOrdrelinjer->isVisible());
            QVERIFY(!s.ui->pnlHjelp->isVisible());
            // The line table stays hidden until an order is chosen; it becomes visible further
            // down, once 7001 is entered.
            QVERIFY(!s.ui->dbgOrdrelinje->isVisible());
            QCOMPARE(s.ui->layBody->indexOf(s.ui->pnlOrdre), 0);
            QCOMPARE(s.ui->pnlOrdre->width(), 280);
            s.ui->edAnsatt->setText(T("12"));
            s.ui->edOrdre->setText(T("7001"));
            QVERIFY(s.ui->dbgOrdrelinje->isVisible());
            QCOMPARE(s.qryOrdrelinje->recordCount(), 1);
            // The signal is emitted with a model index, so no mouse position is needed. Row 0 is
            // the order's only line.
            Q_EMIT s.ui->dbgOrdrelinje->clicked(s.ui->dbgOrdrelinje->model()->index(0, 1));
            QCOMPARE(s.ui->edJobb->text(), T("TIME"));
            // TIME is type 1 from its button but type 2 when picked as a line. As type 1, the
            // clock-out would add hours to the line.
            QCOMPARE(s.JobbType(), 2);
            s.ui->btnStempleInn->click();
            QCOMPARE(read(T("select st_type_id from stempling where st_an_id = 12")).toInt(), 2);
            s.ui->edAnsatt->setText(T("12"));
            s.ui->btnFerdigForDagen->click();
        });
        QCOMPARE(prompt->texts(), QStringList());
        QCOMPARE(read(T("select count(*) from stempling where st_stopp is null")).toInt(), 0);
        // Still one line with 2 delivered: neither a new line nor a larger quantity.
        QCOMPARE(read(T("select concat_ws('|', count(*), sum(ol_levert)) from ordrelinje "
                        "where ol_or_id = 70"))
                     .toString(),
                 T("1|2"));
    }

    void typedJobKeepsTheLastButtonsType()
    {
        medKlokke("actiStemplingTouch", [this](TfrmStemplingNy &s) {
            QCOMPARE(s.JobbType(), 0);
            knapp(s.ui->gbFastpris, T("btnJobb2_0"))->click();
            s.ui->edJobb->setText(T("TIME"));
            QCOMPARE(s.ui->lJobb->text(), T("Arbeid time"));
            // Typing an article changes the name but not the type, so TIME, normally an hour job,
            // is here treated as fixed price because that button was pressed last.
            QCOMPARE(s.JobbType(), 2);
        });
    }

    void departmentFilter_data()
    {
        QTest::addColumn<QString>("avdelinger");
        QTest::addColumn<bool>("vist");
        // Gammel has ra_aktiv 0, which leaves one active department and nothing to choose between,
        // so the filter is hidden.
        QTest::newRow("one") << "(1, 'Verksted', 1), (2, 'Gammel', 0)" << false;
        QTest::newRow("two") << "(1, 'Verksted', 1), (2, 'Dekk', 1)" << true;
    }
    void departmentFilter()
    {
        QFETCH(QString, avdelinger);
        QFETCH(bool, vist);
        sql(T("insert into regnskapsavdeling (ra_id, ra_navn, ra_aktiv) values ") + avdelinger);
        // Berit is the only employee given a department, so choosing Dekk must leave her button
        // and remove Ante's.
        sql(T("update ansatt set an_ra_id = 2 where an_id = 12"));
        medKlokke("actiStemplingTouch", [&](TfrmStemplingNy &s) {
            QCOMPARE(s.AvdelingsfilterVist(), vist);
            if (!vist)
                return;
            s.ui->lcAvdeling->setCurrentIndex(s.ui->lcAvdeling->findText(T("Dekk")));
            // activated is a signal Qt sends for a user's choice, not for setCurrentIndex, so it
            // has to be emitted by hand.
            Q_EMIT s.ui->lcAvdeling->activated(s.ui->lcAvdeling->currentIndex());
            QVERIFY(knapp(s.ui->wAnsatte, T("btnAnsatt12")));
            QVERIFY(!knapp(s.ui->wAnsatte, T("btnAnsatt1")));
            s.ui->lcAvdeling->setFocus();
            // Delete in the box clears the filter, and Ante's button returns.
            QTest::keyClick(s.ui->lcAvdeling, Qt::Key_Delete);
            QVERIFY(knapp(s.ui->wAnsatte, T("btnAnsatt1")));
        });
        sql(T("update ansatt set an_ra_id = null"));
    }

    // Centrally managed: the buttons are those at work; the others scan their code.
    void centralModeShowsThoseAtWork()
    {
        // Set before the dialog opens, as the layout checked below depends on it.
        Driftsmodus().UlmaroStyrt = true;
        // Puts Cato at work since 07:00 on a job without an order, which st_or_id marks with -1.
        // The clock-in made through the dialog at the end must store the same -1.
        sql(T("insert into stempling (st_id, st_or_id, st_an_id, st_oppdatert, st_start, st_type_id, "
              "st_va_id) values (1, -1, 123, 0, '2027-02-15 07:00', 0, 'INT1')"));
        medKlokke("actiStemplingTouch", [this](TfrmStemplingNy &s) {
            QCOMPARE(s.ui->gbAnsatte->title(), T(" Ansatte på jobb "));
            QCOMPARE(s.ui->gbIkkeFakt->title(), T(" Jobb type "));
            QVERIFY(!s.ui->gbTimevarer->isVisible());
            QVERIFY(!s.ui->pnlOrdre->isVisible());
            QVERIFY(!s.ui->pnlJobbScan->isVisible());
            QPushButton *cato = knapp(s.ui->wAnsatte, T("btnAnsatt123"));
            QVERIFY(cato);
            QCOMPARE(cato->text(), T("Cato\n07:00 - Rydding"));
            QVERIFY(!knapp(s.ui->wAnsatte, T("btnAnsatt1")));
            // 777 is Ante's an_kode, not his an_id. He has no button yet, so the code is how he
            // gets chosen; after clocking in he has one.
            s.ui->edAnsatt->setText(T("777"));
            QCOMPARE(s.ui->lAnsatt->text(), T("Ante"));
            knapp(s.ui->gbIkkeFakt, T("btnJobb0_0"))->click();
            s.ui->btnStempleInn->click();
            QVERIFY(knapp(s.ui->wAnsatte, T("btnAnsatt1")));
        });
        QCOMPARE(prompt->texts(), QStringList());
        QCOMPARE(read(T("select concat_ws('|', st_or_id, st_type_id) from stempling where "
                        "st_an_id = 1"))
                     .toString(),
                 T("-1|0"));
    }

    void jobButtonsKeepTheWidthRule_data()
    {
        QTest::addColumn<int>("gruppe");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bredde");
        QTest::newRow("wide") << 900 << 2 << 200;
        QTest::newRow("middle") << 540 << 1 << 170;
        // In a group this narrow the job type decides the width: 150 for type 1 and 180 for type
        // 2, as the next row shows.
        QTest::newRow("narrow hour") << 300 << 1 << 150;
        QTest::newRow("narrow fixed price") << 300 << 2 << 180;
    }
    void jobButtonsKeepTheWidthRule()
    {
        QFETCH(int, gruppe);
        QFETCH(int, type);
        QFETCH(int, bredde);
        QCOMPARE(TfrmStemplingNy::KnappBredde(gruppe, type), bredde);
    }

    void thirtyButtonsWrapIntoRows()
    {
        // Four buttons of 200 fit in 900 pixels, while a fifth would need at least 1000. Thirty
        // buttons thus make seven full rows and one of two, eight in all.
        const QVector<QRect> r = TfrmStemplingNy::KnappPlassering(30, 900, 400, 2);
        QCOMPARE(r.size(), 30);
        QMap<int, int> perRad;
        for (const QRect &k : r) {
            QCOMPARE(k.size(), QSize(200, 40));
            QVERIFY(k.right() < 900);
            perRad[k.y()]++;
        }
        QCOMPARE(perRad.size(), 8);
        // QMap returns its keys in ascending order, so neighbours in this list are neighbouring
        // rows and each step is 40 plus a gap of 3.
        const QList<int> y = perRad.keys();
        for (int i = 1; i < y.size(); ++i)
            QCOMPARE(y.at(i) - y.at(i - 1), 43);
        QCOMPARE(perRad.first(), 4);

        // In the window: 30 fixed-price articles in a 900-pixel group.
        sql(T("insert into vare (va_id, va_navn, va_prisut, va_enhet, va_lagerstyres) "
              "select 'F' || g, 'Fast ' || g, 100, 'stk', 0 from generate_series(1, 29) g"));
        // With FAST already there, 29 more make 30. Their mo_nr runs from 11 to 39, which lets the
        // removal below pick them out with mo_nr > 10.
        sql(T("insert into monteringsvare (mo_va_id, mo_nr, mo_vis_stempling, mo_navn) "
              "select 'F' || g, 10 + g, 1, '' from generate_series(1, 29) g"));
        medKlokke("actiStemplingTouch", [](TfrmStemplingNy &s) {
            // The buttons are placed from the group's current width, so the size is fixed and the
            // layout activated before they are built again. In the other order they would keep
            // positions for the old width.
            s.ui->gbFastpris->setFixedSize(900, 400);
            s.resize(1700, 900);
            s.layout()->activate();
            s.LagFastprisKnapper();
            QCOMPARE(s.ui->gbFastpris->width(), 900);
            QList<QPushButton *> b;
            for (QPushButton *k : s.ui->gbFastpris->findChildren<QPushButton *>())
                if (k->property("stemplingsknapp").toBool())
                    b << k;
            QCOMPARE(b.size(), 30);
            QSet<int> rader;
            for (QPushButton *k : b) {
                QCOMPARE(k->width(), 200);
                rader << k->y();
            }
            QCOMPARE(rader.size(), 8);
        });
        // The rows that name an article go before the article itself. FAST also matches 'F%' and
        // has to be spared, since it belongs to the shared shop.
        sql(T("delete from monteringsvare where mo_nr > 10"));
        sql(T("delete from beholdning where bh_va_id like 'F%' and bh_va_id <> 'FAST'"));
        sql(T("delete from vare where va_id like 'F%' and va_id <> 'FAST'"));
    }

    // Opened from the order window: the order is preset and the clock closes once the
    // mechanic has clocked in.
    void fromTheOrderClosesAfterClockingIn()
    {
        // Built directly instead of through medKlokke, because the test has to see the dialog
        // close by itself. The mode, the order and the clock are set before show.
        TfrmStemplingNy s(main.get());
        s.StempleKnappeJobber = false;
        s.FraOrdre = true;
        s.VelgOrdre(7001);
        s.Regler().ServerTid = [] { return at(9, 0); };
        s.show();
        QCOMPARE(s.ui->lOrdre->text(), T("Kari Kunde"));
        s.ui->edAnsatt->setText(T("123"));
        // Choosing an employee must not clear the preset order.
        QCOMPARE(s.ui->edOrdre->text(), T("7001"));
        QVERIFY(s.ui->dbgOrdrelinje->isVisible());
        Q_EMIT s.ui->dbgOrdrelinje->clicked(s.ui->dbgOrdrelinje->model()->index(0, 0));
        // Picking a line is not enough to close the dialog; only the clock-in below does that,
        // with Accepted as its result.
        QVERIFY(s.isVisible());
        s.ui->btnStempleInn->click();
        QVERIFY(!s.isVisible());
        QCOMPARE(s.result(), int(QDialog::Accepted));
        QCOMPARE(read(T("select st_or_id from stempling where st_an_id = 123")).toInt(), 7001);
        QCOMPARE(prompt->texts(), QStringList());
        sql(T("delete from ordrelinje where ol_id <> 900"));
    }

    // The start modes' windows: job buttons for STEMPLING, order lines for TOUCH, each
    // maximised.
    void startModes_data()
    {
        QTest::addColumn<bool>("stempling");
        QTest::addColumn<bool>("jobbknapper");
        QTest::newRow("STEMPLING") << true << true;
        QTest::newRow("TOUCH") << false << false;
    }
    void startModes()
    {
        QFETCH(bool, stempling);
        QFETCH(bool, jobbknapper);
        Driftsmodus().IsStempling = stempling;
        Driftsmodus().IsStemplingTouch = !stempling;
        bool vist = false, maks = false, knapper = !jobbknapper;
        prompt->onDialog(T("frmStemplingNy"), [&](QDialog &d) {
            vist = true;
            // The window state is read inside the handler, while the dialog exists; the checks
            // come after the call has returned.
            maks = d.windowState().testFlag(Qt::WindowMaximized);
            knapper = static_cast<TfrmStemplingNy &>(d).StempleKnappeJobber;
            return int(QDialog::Rejected);
        });
        if (stempling)
            main->actiStemplingNyExecute();
        else
            main->actiStemplingNyTouchExecute();
        // Both flags are reset before the checks, as a failing QVERIFY returns at once and would
        // otherwise leave a start mode on for what runs next.
        Driftsmodus().IsStempling = false;
        Driftsmodus().IsStemplingTouch = false;
        QVERIFY(vist);
        QVERIFY(maks);
        QCOMPARE(knapper, jobbknapper);
    }
};

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_StemplingNy)
#include "tst_stemplingny.moc"
