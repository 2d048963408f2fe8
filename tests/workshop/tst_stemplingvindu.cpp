/*
 * Drives the dialog for clocking mechanics in and out on orders, opened from its real toolbar
 * button, and checks what ends up in stempling and ordrelinje. Each test hands its steps to
 * medDialog, which opens the dialog, replaces its clock, runs the steps and rejects the dialog.
 * Program and database are shared and the tests run in the order they are declared:
 * deletingAnEntryBooksTheRest builds on the entry left by inOutBooksTheTotal, and the last two
 * tests count on order 7002 having no lines. Messages to the user are collected by prompt and read
 * after the dialog has closed.
 */
#include "programvert.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/frmMain.h"
#include "orders/OrdreDataModule.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "ui_frmMain.h"
#include "ui_frmStempling.h"
#include "workshop/Stempling.h"
#include "workshop/frmStempling.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

QString T(const char *s) { return QString::fromUtf8(s); }

// Mechanics 21 (with the labour article "21") and 22 (without), a salesman, and the open
// orders 7001 and 7002.
const char *const kShop = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling'), (700, 'Kari Kunde'), (701, 'Ola');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into ansatt (an_id, an_navn, an_mekaniker, an_selger, an_administrasjon, an_sluttet, an_sortering)
  values (21, 'Per', 1, 0, 0, 0, 1), (22, 'Pål', 1, 0, 0, 0, 2), (23, 'Selger', 0, 1, 0, 0, 3),
         (24, 'Sluttet', 1, 0, 0, 1, 4);
insert into vare (va_id, va_navn, va_prisinn, va_prisut, va_enhet, va_lagerstyres)
  values ('21', 'Arbeid Per', 300, 900, 'TIM', 0);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato, or_status, or_bilregnr)
  values (70, 7001, 700, 700, 100, '2027-01-20', 1, 'KS12345'), (71, 7002, 701, 701, 100, '2027-01-20', 1, 'OI12345');
)";

// A fixed day, so the hours do not depend on when the tests run.
QDateTime at(int h, int m)
{
    return QDateTime(QDate(2027, 2, 15), QTime(h, m));
}

} // namespace

class tst_StemplingVindu : public QObject, public testsupport::ProgramIHovedvindu
{
    Q_OBJECT

    QVariant read(const char *sql) { return Maindatamodule->dbMain->scalar(T(sql)); }

    // Runs the dialog from its button on the "Buttons" bar with `work` inside it.
    void medDialog(const std::function<void(TfrmStempling &)> &work)
    {
        // Checked after the click: if the dialog did not open, the steps did not run and the test
        // must not pass.
        bool vist = false;
        prompt->onDialog(T("frmStempling"), [&](QDialog &d) {
            vist = true;
            d.show();
            auto &s = static_cast<TfrmStempling &>(d);
            // A clock that moves on 90 minutes at each reading: 08:00, 09:30, 11:00. Clocking in
            // and then out gives 1.5 hours, as long as each click reads it once. It starts again
            // at 08:00 for every medDialog. ServerTid holds it by reference, so the dialog may
            // read it only while this handler runs.
            QDateTime klokke = at(8, 0);
            s.Regler().ServerTid = [&klokke] {
                const QDateTime t = klokke;
                klokke = klokke.addSecs(90 * 60);
                return t;
            };
            work(s);
            d.reject();
            return int(QDialog::Rejected);
        });
        QToolBar *bar = main->ui->bmMainButtons;
        // widgetForAction gives null when the action is not on the bar, so initTestCase has to put
        // it there first.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(main->action(T("actiStempling"))));
        QVERIFY(button);
        button->click();
        QVERIFY(vist);
    }

private Q_SLOTS:
    void initTestCase()
    {
        startProgram(kShop, 1366, 768);
        // The button is put on the bar from the bar's right-click menu.
        QToolBar *bar = main->ui->bmMainButtons;
        // Sending the signal by hand stands in for the right-click and makes the program build its
        // menu, which is then found as a child of the bar. The menu is hidden at the end so that
        // no popup stays open during the tests.
        Q_EMIT bar->customContextMenuRequested(QPoint(5, 5));
        auto *menu = bar->findChild<QMenu *>(T("pmTilleggsknapper"));
        QVERIFY(menu);
        QAction *item = menu->findChild<QAction *>(T("pmiactiStempling"));
        QVERIFY(item);
        QCOMPARE(item->text(), T("Stempling ansatt/ordre"));
        item->trigger();
        menu->hide();
        QVERIFY(main->action(T("actiStempling"))->isEnabled());
    }
    void cleanupTestCase() { stopProgram(); }
    void init() { prompt->clear(); }

    void listsMechanicsAndOpenOrders()
    {
        medDialog([](TfrmStempling &s) {
            QCOMPARE(s.windowTitle(), T("Stemple inn/ut på ordre"));
            QStringList ansatte, ordrer;
            for (int i = 0; i < s.ui->lcAnsatt->count(); ++i)
                ansatte << s.ui->lcAnsatt->itemText(i);
            for (int i = 0; i < s.ui->lcOrdre->count(); ++i)
                ordrer << s.ui->lcOrdre->itemText(i);
            // Selger is no mechanic and Sluttet has left, so neither is listed.
            QCOMPARE(ansatte, (QStringList{T("Per"), T("Pål")}));
            QCOMPARE(ordrer, (QStringList{T("7001 - KS12345 - Kari Kunde"), T("7002 - OI12345 - Ola")}));
            QVERIFY(!s.ui->btnInn->isEnabled());
            QVERIFY(!s.ui->btnUt->isEnabled());
            QVERIFY(!s.ui->btnOppdaterOrdre->isEnabled());
        });
        QCOMPARE(prompt->texts(), QStringList());
    }

    void inOutBooksTheTotal()
    {
        medDialog([this](TfrmStempling &s) {
            s.VelgAnsatt(21);
            s.VelgOrdre(7001);
            QVERIFY(s.ui->btnInn->isEnabled());
            QVERIFY(!s.ui->btnUt->isEnabled());
            QVERIFY(s.ui->btnOppdaterOrdre->isEnabled());
            s.ui->btnInn->click();
            // Clocking in clears both choices, and -1 stands for none. The steps that follow
            // therefore have to choose the mechanic again.
            QCOMPARE(s.ValgtAnsatt(), -1);
            QCOMPARE(s.ValgtOrdre(), -1);
            QVERIFY(!s.ui->btnInn->isEnabled());
            // Choosing the mechanic again finds the order of the open entry.
            s.VelgAnsatt(21);
            QCOMPARE(s.ValgtOrdre(), 7001);
            QCOMPARE(s.qryStemplinger->recordCount(), 1);
            QVERIFY(!s.ui->btnInn->isEnabled());
            QVERIFY(s.ui->btnUt->isEnabled());
            s.ui->btnUt->click();
            // The line has the article whose number is the mechanic's own, its price of 900, and
            // the 1.5 hours from 08:00 to 09:30 as both ordered and delivered.
            QCOMPARE(read("select concat_ws('|', ol_va_id, ol_bestilt, ol_levert, ol_pris) from "
                          "ordrelinje where ol_or_id = 70")
                         .toString(),
                     T("21|1.5|1.5|900"));
            s.VelgAnsatt(21);
            s.VelgOrdre(7001);
            QCOMPARE(s.qryStemplinger->recordCount(), 1);
            // Clocking out has already marked the entry as booked, so the update button must
            // change nothing: still one line, and 1.5 hours rather than 3.
            QCOMPARE(s.qryStemplinger->fieldByName(T("ST_OPPDATERT")).asInteger(), 1);
            s.ui->btnOppdaterOrdre->click();
            QCOMPARE(read("select count(*) from ordrelinje where ol_or_id = 70").toInt(), 1);
            QCOMPARE(read("select ol_levert from ordrelinje where ol_or_id = 70").toDouble(), 1.5);
        });
        QCOMPARE(prompt->texts(), QStringList());
        // The order module shows the order with its new line.
        QVERIFY(OrdreDataModule->tblOrdre->isActive());
        QCOMPARE(OrdreDataModule->tblOrdre->fieldByName(T("OR_ORDRENUMMER")).asInteger(), 7001);
    }

    void deletingAnEntryBooksTheRest()
    {
        medDialog([this](TfrmStempling &s) {
            s.VelgAnsatt(21);
            s.VelgOrdre(7001);
            // Order 7001 comes with the 1.5 hours of inOutBooksTheTotal, and this second entry
            // brings the line to 1.5 + 1.5 = 3. Run alone, the test would find 1.5 at that point.
            s.ui->btnInn->click();
            s.VelgAnsatt(21);
            s.ui->btnUt->click();
            QCOMPARE(read("select ol_levert from ordrelinje where ol_or_id = 70").toDouble(), 3.0);
            s.VelgAnsatt(21);
            s.VelgOrdre(7001);
            QCOMPARE(s.qryStemplinger->recordCount(), 2);
            s.ui->dbgStemplinger->setFocus();
            // Both entries last 1.5 hours, so 1.5 remain whichever row is current. The order line
            // follows at once, without a click on the update button.
            QTest::keyClick(s.ui->dbgStemplinger, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(read("select count(*) from stempling where st_or_id = 7001").toInt(), 1);
            QCOMPARE(read("select ol_levert from ordrelinje where ol_or_id = 70").toDouble(), 1.5);
        });
        QCOMPARE(prompt->texts(), QStringList());
    }

    // A stop corrected in the list clears the mark; storing it books the new total.
    void correctingTheStopBooksTheNewTotal()
    {
        medDialog([this](TfrmStempling &s) {
            s.VelgAnsatt(21);
            s.VelgOrdre(7002);
            s.ui->btnInn->click();
            s.VelgAnsatt(21);
            s.ui->btnUt->click();
            QCOMPARE(read("select ol_levert from ordrelinje where ol_or_id = 71").toDouble(), 1.5);
            s.VelgAnsatt(21);
            s.VelgOrdre(7002);
            platform::Query &q = *s.qryStemplinger;
            QCOMPARE(q.recordCount(), 1);
            // From 08:00 to 10:15 is 2.25 hours. The mark falls as soon as the field is set,
            // before anything is stored; post then books 2.25 in place of the 1.5 and sets the
            // mark to 1 again.
            q.fieldByName(T("ST_STOPP")).setValue(at(10, 15));
            QCOMPARE(q.fieldByName(T("ST_OPPDATERT")).asInteger(), 0);
            q.post();
            QCOMPARE(read("select concat_ws('|', ol_bestilt, ol_levert) from ordrelinje "
                          "where ol_or_id = 71")
                         .toString(),
                     T("2.25|2.25"));
            QCOMPARE(read("select st_oppdatert from stempling where st_or_id = 7002").toInt(), 1);
            // Takes order 7002 back to having no lines and no entries; mechanicWithoutArticle and
            // orderEffectuatedMeanwhile both expect zero lines on it.
            Maindatamodule->dbMain->exec(T("delete from ordrelinje where ol_or_id = 71"));
            Maindatamodule->dbMain->exec(T("delete from stempling where st_or_id = 7002"));
        });
        QCOMPARE(prompt->texts(), QStringList());
    }

    // Typing while neither list has the focus starts with the employee.
    void typingOpensTheEmployeeList()
    {
        medDialog([](TfrmStempling &s) {
            s.ui->btnLukk->setFocus();
            QTest::keyClick(&s, Qt::Key_P);
            // Any of three signs will do, since an opened popup may hold the focus instead of the
            // combo box.
            QVERIFY(s.ui->lcAnsatt->hasFocus() || QApplication::focusWidget() == s.ui->lcAnsatt ||
                    s.ui->lcAnsatt->view()->isVisible());
            // The popup is a window of its own and is closed before the dialog is rejected.
            s.ui->lcAnsatt->hidePopup();
        });
    }

    // The order is found by what the clerk knows of it; text that names no order chooses none.
    void orderFoundByRegistrationOrCustomer()
    {
        medDialog([](TfrmStempling &s) {
            s.VelgAnsatt(22);
            QLineEdit *e = s.ui->lcOrdre->lineEdit();
            QVERIFY(e);
            // A part of the text chooses nothing, even when only one order fits it.
            e->setText(T("oi123"));
            QCOMPARE(s.ValgtOrdre(), -1);
            QVERIFY(!s.ui->btnOppdaterOrdre->isEnabled());
            QAbstractItemModel *treff = s.ui->lcOrdre->completer()->completionModel();
            // The prefix is set by hand because a completer follows typed edits and not setText.
            // The match ignores case and may lie anywhere: "oi123" stands in the middle of "7002 -
            // OI12345 - Ola", and "kari" finds an order by its customer.
            s.ui->lcOrdre->completer()->setCompletionPrefix(T("oi123"));
            QCOMPARE(treff->rowCount(), 1);
            QCOMPARE(treff->index(0, 0).data().toString(), T("7002 - OI12345 - Ola"));
            s.ui->lcOrdre->completer()->setCompletionPrefix(T("kari"));
            QCOMPARE(treff->index(0, 0).data().toString(), T("7001 - KS12345 - Kari Kunde"));
            // The whole text of a list row chooses its order, without a click in the list.
            e->setText(T("7002 - OI12345 - Ola"));
            QCOMPARE(s.ValgtOrdre(), 7002);
            QVERIFY(s.ui->btnInn->isEnabled());
            QVERIFY(s.ui->btnOppdaterOrdre->isEnabled());
        });
        QCOMPARE(prompt->texts(), QStringList());
    }

    void mechanicWithoutArticle()
    {
        medDialog([this](TfrmStempling &s) {
            s.VelgAnsatt(22);
            s.VelgOrdre(7002);
            s.ui->btnInn->click();
            s.VelgAnsatt(22);
            QCOMPARE(s.ValgtOrdre(), 7002);
            // The shop has no article numbered 22, so clocking out has nothing to book the hours
            // on: the order gets no line, and the message names Pål and his number.
            s.ui->btnUt->click();
            QCOMPARE(read("select count(*) from ordrelinje where ol_or_id = 71").toInt(), 0);
        });
        QCOMPARE(prompt->texts(),
                 QStringList{T("Det er ikke opprettet noen vare på Pål (22) i varekartoteket "
                               "(varenummer = ansattnummer)! Det må opprettes først!")});
    }

    void orderEffectuatedMeanwhile()
    {
        medDialog([this](TfrmStempling &s) {
            s.VelgAnsatt(21);
            s.VelgOrdre(7002);
            // Changes the order behind the open dialog, which still has it chosen. The click has
            // to go by the status now in the database; going by the one read when the dialog
            // opened, it would not refuse.
            Maindatamodule->dbMain->exec(T("update ordre set or_status = 3 where or_id = 71"));
            s.ui->btnOppdaterOrdre->click();
            QCOMPARE(read("select count(*) from ordrelinje where ol_or_id = 71").toInt(), 0);
            // Status 1 again, as the shop has it, so that 7002 is back among the open orders.
            Maindatamodule->dbMain->exec(T("update ordre set or_status = 1 where or_id = 71"));
        });
        QCOMPARE(prompt->texts(),
                 QStringList{T("Ordren er i mellomtiden blitt effektuert, fakturert eller slettet, "
                               "og kan ikke oppdateres mer!")});
    }
};

QTEST_MAIN(tst_StemplingVindu)
#include "tst_stemplingvindu.moc"
