/*
 * Drives the order window against a seeded test database and checks the purchase orders that come
 * out of it. The data modules, main window and prompt script are built once in initTestCase and
 * shared by the tests. A test moves the window to an order line, registers its dialog handlers and
 * button answers, and only then triggers the action, because the answers must be waiting when the
 * questions come. Results are read back with SQL and from the texts the prompt recorded. Purchase
 * orders are emptied before each test, but order texts and statuses are not, so changes to those
 * carry over to later tests.
 */
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "ordrehovedvindu.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmOrdre.h"
#include "ordretestcontext.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "purchasing/BestillingDataModule.h"
#include "purchasing/frmLeggIBestilling.h"
#include "purchasing/frmVelgBestilling.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmLeggIBestilling.h"
#include "ui_frmVelgBestilling.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QScopeGuard>
#include <QToolButton>

using platform::Button;

namespace {

// Decodes the literal as UTF-8, so that Norwegian letters in SQL and expected messages compare
// correctly with what the program shows.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Supplier 40 delivers A1 and B1; C1 has no supplier. Orders 901 and 902 and the quote
// 903 of the department (numbered past what the counters give a new order).
const QString kShop = testsupport::ordreverkstedRader() + T(R"(
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3), (900, 'Kontant', 3);
delete from ansatt;
insert into ansatt (an_id, an_navn, an_sluttet) values (7, 'Kari', 0);
insert into leverandor (le_id, le_navn, le_skjul) values (40, 'Hafnor AS', 0), (41, 'Romnes', 0);
insert into varegruppe (vg_id, vg_navn, vg_innprisfaktor) values (1, 'Deler', 0.5)
  on conflict do nothing;
insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_prisut, va_prisinn, va_stdpris, va_enhet,
  va_lagerstyres, va_minlager, va_makslager) values
  ('A1', 'BREMSEKLOSS', 1, 40, 200, 100, 0, 'Stk', 1, 2, 8),
  ('B1', 'VISKERBLAD', 1, 40, 50, 20, 0, 'Stk', 1, 0, 0),
  ('C1', 'OLJEFILTER', 1, null, 90, 30, 0, 'Stk', 1, 0, 0);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_bilregnr, or_autoarbeid,
  or_an_id)
  values (901, 1001, 500, 500, 3, 2, 100, '2026-12-14 09:00', 2, 25, 1, 'AB12345', 0, 7),
  (902, 1002, 500, 500, 3, 2, 100, '2026-12-14 10:00', 2, 25, 1, 'CD12345', 0, 7),
  (903, null, 500, 500, 3, 2, 100, '2026-12-14 11:00', 1, 25, 1, 'EF12345', 0, 7);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_kostpris, ol_mvakode, ol_enhet, ol_linjenr) values
  (100, 901, 'A1', 'BREMSEKLOSS FORAN', 2, 200, 0, 90, 1, 'STK', 1000),
  (101, 901, 'B1', 'VISKERBLAD', 3, 50, 0, 0, 1, 'STK', 2000),
  (102, 901, 'C1', 'OLJEFILTER', 1, 90, 0, 25, 1, 'STK', 3000),
  (200, 902, 'A1', 'BREMSEKLOSS', 1, 200, 0, 0, 1, 'STK', 1000),
  (300, 903, 'A1', 'BREMSEKLOSS', 4, 200, 0, 80, 1, 'STK', 1000);
)");

} // namespace

// Ordering from the order window: "Bestill" on a line, on all lines, and from a quote.
class tst_BestillFraOrdre : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    testsupport::OrdreTestModuler mods;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;
    std::unique_ptr<TBestillingDataModule> bm;

    // Reads the connection through mods.dm, so it and the two helpers below can be used only after
    // mods.open() has run.
    platform::Connection &c() { return *mods.dm->dbMain; }
    QVariant verdi(const QString &sql) { return c().scalar(sql); }
    void sql(const QString &s) { c().execScript(s); }
    // The order window on order orId, on its line olId.
    void paaLinje(int orId, int olId)
    {
        // Goes through the main window's own action, so frmOrdre is opened the way the program
        // opens it before anything here touches it.
        main->action(T("actiOrdre"))->trigger();
        QVERIFY(frmOrdre);
        // An edit still open on the order would stand in the way of moving to another record, so
        // it is dropped first.
        if (mods.om->tblOrdre->isEditing())
            mods.om->tblOrdre->cancel();
        QVERIFY(mods.om->LocateOrder(T("OR_ID"), orId));
        // Lets pending events run, so the window has caught up with the new order before a line is
        // looked up among its lines.
        QApplication::processEvents();
        QVERIFY(mods.om->qryOrdrelinje->locate(T("OL_ID"), olId));
        // Moving to the line must not raise a message; one left here would also upset the exact
        // text lists the tests compare later.
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join('|')));
    }
    // The dialog answered: the supplier chosen (empty: as preset) and "Bestill" pressed;
    // what it showed is kept.
    struct Dialogsvar
    {
        // These fields and beholdningVist are filled in by the handler; nyLeverandor and
        // nyttAntall below are set by the test beforehand, and left empty they keep the dialog's
        // presets.
        QString leverandor, antall, tittel, knapp, gruppe;
        bool beholdningVist = false;
        QString nyLeverandor;
        QString nyttAntall;
    };
    void svarDialog(Dialogsvar &s)
    {
        // The handler runs later, when the dialog opens, and holds s by reference, so the caller's
        // Dialogsvar must still exist when the action is triggered.
        prompt->onDialog(T("frmLeggIBestilling"), [&s](QDialog &d) {
            auto &dlg = static_cast<TfrmLeggIBestilling &>(d);
            // isVisible() is false for a child of a hidden window, so without showing the dialog
            // first beholdningVist would be false whatever the form had chosen.
            d.show();
            // The presets are read before the changes below, so s tells what the dialog proposed
            // and not what the test entered.
            s.leverandor = dlg.ui->dblcLeverandor->currentText();
            s.antall = dlg.ui->BestillAntallEdit->text();
            s.tittel = dlg.windowTitle();
            s.knapp = dlg.ui->btnBestill->text();
            s.gruppe = dlg.ui->gbArtikkel->title();
            s.beholdningVist = dlg.ui->gbBeholdning->isVisible();
            if (!s.nyLeverandor.isEmpty()) {
                const int i = dlg.ui->dblcLeverandor->findText(s.nyLeverandor);
                dlg.ui->dblcLeverandor->setCurrentIndex(i);
                // setCurrentIndex() does not emit activated(), which Qt sends only for a user's
                // choice, so it is emitted by hand to run whatever the form ties to it.
                Q_EMIT dlg.ui->dblcLeverandor->activated(i);
            }
            if (!s.nyttAntall.isEmpty())
                dlg.ui->BestillAntallEdit->setText(s.nyttAntall);
            dlg.ui->btnBestill->click();
            return d.result();
        });
    }
    QString linjer(int beId)
    {
        // Writes each line as article=quantity@price#order, joined by semicolons in bl_id order:
        // "A1=2@90#1001" is two A1 at 90. The part after # is the order number, 1001, not the key
        // 901, and is empty when null.
        QSqlQuery q = c().exec(T("select bl_va_id, bl_bestilt, bl_pris, bl_or_id from"
                                 " bestillinglinje where bl_be_id = :be order by bl_id"),
                               {{T("be"), beId}});
        QStringList r;
        while (q.next())
            r << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString() +
                     QLatin1Char('@') + q.value(2).toString() + QLatin1Char('#') +
                     q.value(3).toString();
        return r.join(QLatin1Char(';'));
    }
    // The order made last (the orders a test writes itself are numbered from 70).
    int sisteBestilling()
    {
        // With no matching order max() is null and toInt() gives 0, which is why callers check
        // that the number is above 0.
        return verdi(T("select max(be_id) from bestilling where be_id not between 70 and 79"))
            .toInt();
    }
    // The order text's last line.
    QString ordretekst(int orId)
    {
        // Each ordering adds its own line, so the last one belongs to the latest. An empty text
        // splits into one empty piece, so last() still has an element.
        return verdi(T("select or_fritekst from ordre where or_id = %1").arg(orId))
            .toString()
            .split(T("\r\n"))
            .last();
    }
    QString sporsmaal(const char *va)
    {
        return T("Trykk på \"Yes\" dersom du kun vil bestille ") + T(va) +
               T("? Eller trykk på \"No\" dersom du vil bestille alle varelinjer!");
    }
    const QString finnes = T("Det er registrert bestilling(er) mot leverandøren av denne varen "
                             "allerede, vil du legge til denne bestillingslinjen der ?");

private Q_SLOTS:
    void initTestCase()
    {
        // The environment comes first, then the modules with the seeded shop; the global
        // BestillingDataModule is set before the main window starts, so that window code can reach
        // it from the beginning.
        env = std::make_unique<testsupport::TestEnvironment>();
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        mods.open(kShop);
        mods.dm->LesInnstill();
        bm = std::make_unique<TBestillingDataModule>();
        BestillingDataModule = bm.get();
        main = testsupport::startOrdreHovedvindu();
    }
    void cleanupTestCase()
    {
        // Taken down in reverse: the window goes while the modules it uses still exist, and the
        // global pointer is cleared before its object is deleted.
        testsupport::stopOrdreHovedvindu(main, *mods.om);
        BestillingDataModule = nullptr;
        bm.reset();
        mods.close();
        prompt.reset();
    }
    void init()
    {
        // Runs before every test function and every data row, so texts and answers from one row do
        // not reach the next.
        prompt->clear();
        // Lines are deleted before the orders they point to through bl_be_id.
        sql(T("delete from bestillinglinje; delete from bestilling;"));
    }

    // "Bestill" on a line: the article's supplier and the line's quantity preset, a new
    // purchase order named after the order; again, the same line grows.
    void oneLineTwice()
    {
        paaLinje(901, 100);
        QVERIFY(frmOrdre->actiBestillLinje->isEnabled());
        QVERIFY(frmOrdre->BestillEnabled());
        Dialogsvar s;
        svarDialog(s);
        prompt->answer(Button::Yes);
        // The first round uses the tool button and the second triggers the action, so both ways in
        // are covered.
        frmOrdre->findChild<QToolButton *>(T("sbBestill"))->click();
        QVERIFY2(prompt->texts() == QStringList{sporsmaal("A1")}, qPrintable(prompt->texts().join('|')));
        QCOMPARE(s.leverandor, T("Hafnor AS"));
        QCOMPARE(s.antall, T("2"));
        QCOMPARE(s.tittel, T("Legg vare i bestilling"));
        QVERIFY(s.beholdningVist);
        const int be = sisteBestilling();
        QVERIFY(be > 0);
        // There is no where clause because init left the table empty and one order is expected. 40
        // is A1's supplier, 100 the order's or_fra_av_ku_id, and 0 the status of a new purchase
        // order.
        QCOMPARE(verdi(T("select be_fritekst || '|' || be_le_id || '|' || be_av_ku_id || '|' ||"
                         " be_status from bestilling"))
                     .toString(),
                 T("Ordrenr.: 1001 - AB12345|40|100|0"));
        // Standard price 0, so the order line's cost.
        QCOMPARE(linjer(be), T("A1=2@90#1001"));
        QCOMPARE(frmOrdre->MolvexBestNr, QString::number(be));
        QCOMPARE(ordretekst(901), T("Ordre bestillt via Bestillingsnr.: %1").arg(be));
        const QString tekst = verdi(T("select or_fritekst from ordre where or_id = 901")).toString();

        prompt->clear();
        // 3 is typed over the preset, so the existing line should go from 2 to 5.
        s.nyttAntall = T("3");
        svarDialog(s);
        // The first Yes orders just this article, the second adds it to the supplier's existing
        // order. With a single such order no chooser is expected.
        prompt->answer(Button::Yes);
        prompt->answer(Button::Yes);
        frmOrdre->actiBestillLinje->trigger();
        QCOMPARE(prompt->texts(), (QStringList{sporsmaal("A1"), finnes}));
        QCOMPARE(verdi(T("select count(*) from bestilling")).toInt(), 1);
        QCOMPARE(linjer(be), T("A1=5@90#1001"));
        // The order text gets a second line even though the purchase order number is the same.
        QCOMPARE(verdi(T("select or_fritekst from ordre where or_id = 901")).toString(),
                 tekst + T("\r\nOrdre bestillt via Bestillingsnr.: %1").arg(be));
    }

    // With two registered orders of the supplier, Yes shows the chooser and the line goes
    // to the order chosen; No makes a new one.
    void chooserOrNewOrder_data()
    {
        QTest::addColumn<int>("svar");
        QTest::newRow("Yes") << int(Button::Yes);
        QTest::newRow("No") << int(Button::No);
    }
    void chooserOrNewOrder()
    {
        QFETCH(int, svar);
        // Only 70 and 71 should be offered: 72 has the right supplier but status 2, and 73 belongs
        // to supplier 41. The existing line on 71 lets the test tell the two candidates apart.
        sql(T("insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_status,"
              " be_fritekst) values (70, 100, 40, localtimestamp, 0, 'Første'),"
              " (71, 100, 40, localtimestamp, 0, 'Andre'), (72, 100, 40, localtimestamp, 2, 'Sendt'),"
              " (73, 100, 41, localtimestamp, 0, 'Annen leverandør');"
              "insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_bestilt, bl_levert,"
              " bl_status) values (7001, 71, 'B1', 5, 0, 0);"));
        paaLinje(902, 200);
        Dialogsvar s;
        svarDialog(s);
        // -1 means the chooser was never opened, since its handler would have put a row count
        // here.
        int rader = -1, linjerVist = -1;
        prompt->onDialog(T("frmVelgBestilling"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmVelgBestilling &>(d);
            d.show();
            QTableView *g = dlg.ui->dbgBestillinger;
            rader = g->model()->rowCount();
            // Row 1 is the second order offered, which the check on order 71 further down
            // confirms; picking row 0 could pass merely because it was preselected.
            g->setCurrentIndex(g->model()->index(1, 0));
            // The lines grid must follow the selected order: 71 has one line, 70 has none.
            linjerVist = dlg.ui->dbgBestillingslinjer->model()->rowCount();
            dlg.ui->btnOk->click();
            return d.result();
        });
        prompt->answer(Button::Yes);
        // The first answer limits the ordering to this article; the second, taken from the data
        // row, decides between the existing orders and a new one.
        prompt->answer(Button(svar));
        frmOrdre->actiBestillLinje->trigger();
        QCOMPARE(prompt->texts(), (QStringList{sporsmaal("A1"), finnes}));
        if (svar == int(Button::Yes)) {
            QCOMPARE(rader, 2);
            QCOMPARE(linjerVist, 1);
            // A1 costs 100 because its standard price and the order line's cost are both 0,
            // leaving the article's va_prisinn. B1 was inserted without an order, hence nothing
            // after its #.
            QCOMPARE(linjer(71), T("A1=1@100#1002;B1=5@0#"));
            QCOMPARE(verdi(T("select count(*) from bestilling")).toInt(), 4);
        } else {
            QCOMPARE(rader, -1);
            const int be = sisteBestilling();
            QVERIFY(be > 0);
            QCOMPARE(verdi(T("select be_fritekst from bestilling where be_id = %1").arg(be)).toString(),
                     T("Ordrenr.: 1002 - CD12345"));
            QCOMPARE(linjer(be), T("A1=1@100#1002"));
        }
    }

    // The price of a new line: the standard price through the group's factor, else the
    // order line's cost, else the article's cost.
    void priceRule_data()
    {
        QTest::addColumn<double>("stdpris");
        QTest::addColumn<double>("kost");
        QTest::addColumn<double>("pris");
        // 60 times the group's factor 0.5 is 30, and it wins although the line has a cost of 90.
        QTest::newRow("standard price") << 60.0 << 90.0 << 30.0;
        QTest::newRow("order line's cost") << 0.0 << 90.0 << 90.0;
        QTest::newRow("article's cost") << 0.0 << 0.0 << 100.0;
    }
    void priceRule()
    {
        QFETCH(double, stdpris);
        QFETCH(double, kost);
        QFETCH(double, pris);
        c().exec(T("update vare set va_stdpris = :p where va_id = 'A1'"), {{T("p"), stdpris}});
        // Calls the data module directly, without window or dialogs, and uses the returned number
        // to find the line it wrote.
        const int be = bm->LeggVareIBestilling(0, 40, 100, T("Pris"), T("A1"), T("BREMSEKLOSS"), 1,
                                               kost, T("1001"));
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and the other tests count on a standard price of 0.
        c().exec(T("update vare set va_stdpris = 0 where va_id = 'A1'"));
        QCOMPARE(verdi(T("select bl_pris from bestillinglinje where bl_be_id = %1").arg(be))
                     .toDouble(),
                 pris);
    }

    // All lines at once: one purchase order with a line per order line of a registered
    // article, at the line's cost, and its number told.
    void allLines()
    {
        paaLinje(901, 100);
        Dialogsvar s;
        svarDialog(s);
        // No to the first question means all lines of the order, and the same dialog form then
        // opens with other captions, quantity 0 and the stock box hidden.
        prompt->answer(Button::No);
        frmOrdre->actiBestillLinje->trigger();
        const int be = sisteBestilling();
        QVERIFY(be > 0);
        QCOMPARE(prompt->texts(),
                 (QStringList{sporsmaal("A1"),
                              T("Bestilling i Molvex har fått bestillingsnummer: %1").arg(be)}));
        QCOMPARE(s.tittel, T("Bestilling av varer basert på ordre"));
        QCOMPARE(s.knapp, T("Ok"));
        QCOMPARE(s.gruppe, T("Opprett bestilling ut fra ordre"));
        QCOMPARE(s.antall, T("0"));
        QVERIFY(!s.beholdningVist);
        // B1 stays at 0, its order line's cost, and is not raised to the article's 20 as a single
        // line would be. C1 comes along although it has no supplier of its own.
        QCOMPARE(linjer(be), T("A1=2@90#1001;B1=3@0#1001;C1=1@25#1001"));
        QCOMPARE(ordretekst(901), T("Ordre bestillt via Bestillingsnr.: %1").arg(be));
    }

    // A line the database refuses midway: nothing is stored, the error is shown, no
    // number is reported and the order text is left alone.
    void allLinesRefusedMidway()
    {
        // Refuses B1 only. A1 stands before it in the order, so the failure comes after a line has
        // already been accepted.
        sql(T("create function tst_nekt() returns trigger language plpgsql as"
              " $$ begin if new.bl_va_id = 'B1' then raise exception"
              " 'Linjen er sperret'; end if; return new; end $$;"
              "create trigger tst_nekt before insert on bestillinglinje for each"
              " row execute function tst_nekt();"));
        const QString tekst = verdi(T("select or_fritekst from ordre where or_id = 901")).toString();
        // Removes the trigger however the test ends, including an early return from a failed
        // check; left in place it would block B1 in later tests.
        const auto vekk = qScopeGuard([this] {
            sql(T("drop trigger tst_nekt on bestillinglinje; drop function tst_nekt();"));
        });
        paaLinje(901, 100);
        Dialogsvar s;
        prompt->onDialog(T("frmLeggIBestilling"), [&s](QDialog &d) {
            auto &dlg = static_cast<TfrmLeggIBestilling &>(d);
            dlg.ui->btnBestill->click();
            s.tittel = dlg.isVisible() || d.result() != QDialog::Accepted ? T("open") : T("closed");
            return d.result() == QDialog::Accepted ? d.result() : int(QDialog::Rejected);
        });
        prompt->answer(Button::No);
        frmOrdre->actiBestillLinje->trigger();
        const QStringList tekster = prompt->texts();
        // Exactly two texts, the opening question and the error, which also shows that no purchase
        // order number was announced.
        QCOMPARE(tekster.size(), 2);
        QVERIFY2(tekster.value(1).contains(T("Linjen er sperret")), qPrintable(tekster.join('|')));
        // Both tables must be empty: the purchase order and the A1 line written before the refusal
        // have to be rolled back together with B1.
        QCOMPARE(verdi(T("select count(*) from bestilling")).toInt(), 0);
        QCOMPARE(verdi(T("select count(*) from bestillinglinje")).toInt(), 0);
        QCOMPARE(verdi(T("select or_fritekst from ordre where or_id = 901")).toString(), tekst);
    }

    // A quote ordered for becomes an order and says where its parts were ordered.
    void quoteBecomesOrder()
    {
        paaLinje(903, 300);
        Dialogsvar s;
        svarDialog(s);
        prompt->answer(Button::Yes);
        frmOrdre->actiBestillLinje->trigger();
        const int be = sisteBestilling();
        QVERIFY(be > 0);
        // Order 903 is seeded with status 1 and no order number; ordering its parts moves it to
        // status 2.
        QCOMPARE(verdi(T("select or_status from ordre where or_id = 903")).toInt(), 2);
        QCOMPARE(ordretekst(903), T("Ordre bestillt via Bestillingsnr.: %1").arg(be));
        // Compares only what precedes the #, as the quote had no number in the seed data and the
        // one it gets is not fixed here. The price 80 is the line's own cost.
        QCOMPARE(linjer(be).section(QLatin1Char('#'), 0, 0), T("A1=4@80"));
    }

    // An article without a supplier: the clerk must choose one first.
    void supplierMissing()
    {
        paaLinje(901, 102);
        Dialogsvar s;
        s.nyLeverandor = T("Romnes");
        int forsok = 0;
        prompt->onDialog(T("frmLeggIBestilling"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmLeggIBestilling &>(d);
            s.leverandor = dlg.ui->dblcLeverandor->currentText();
            // Pressed with no supplier chosen: this must give the message and leave the dialog
            // open, so that the second press below can succeed.
            dlg.ui->btnBestill->click();
            ++forsok;
            const int i = dlg.ui->dblcLeverandor->findText(s.nyLeverandor);
            dlg.ui->dblcLeverandor->setCurrentIndex(i);
            Q_EMIT dlg.ui->dblcLeverandor->activated(i);
            dlg.ui->btnBestill->click();
            return d.result();
        });
        prompt->answer(Button::Yes);
        frmOrdre->actiBestillLinje->trigger();
        QCOMPARE(s.leverandor, QString());
        // The message appears once, so the second press, made after choosing Romnes, went through
        // without complaint.
        QCOMPARE(prompt->texts(),
                 (QStringList{sporsmaal("C1"),
                              T("Du må velge en leverandør før du kan lage en bestilling.")}));
        // 41 is Romnes, the supplier picked in the dialog, as C1 itself has none.
        QCOMPARE(verdi(T("select be_le_id from bestilling where be_id = %1").arg(sisteBestilling()))
                     .toInt(),
                 41);
        QCOMPARE(linjer(sisteBestilling()), T("C1=1@25#1001"));
    }
};

// Supplies main() with a QApplication, which the windows need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_BestillFraOrdre)
#include "tst_bestillfraordre.moc"
