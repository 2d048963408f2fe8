/*
 * Runs the daily till settlement against a database filled with a small shop's rows, driving both
 * the dialog and the settlement object beneath it. The path is count, X report, approval, then Z
 * report: counting fills working rows, and approval turns them into a numbered settlement whose
 * number is stamped on payments and orders. The tests read the result back from the database, from
 * the text of exported PDF reports and from the questions asked. Answers are scripted before OK is
 * pressed, because the questions come up while that call is running. Mode flags, login and clock
 * are shared by the process, so they are set before a dialog is built and the flags are put back
 * before each test.
 */
#include "documents/CustomPreview.h"
#include "programtilstand.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Sesjon.h"
#include "foundation/InnstillKommandoer.h"
#include "netservers.h"
#include "ordretestcontext.h"
#include "payments/Dagsoppgjor.h"
#include "payments/DagsoppgjorMorgenliste.h"
#include "payments/DagsoppgjorQR.h"
#include "payments/frmDagsoppgjorDialog.h"
#include "pdftext.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace platform;

namespace {

// Literals are decoded as UTF-8 so that texts with æ, ø and å compare equal to what the dialogs
// and reports show.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Settlement 6 left 1000 in the till; the counter stands at 7. Today: a cash sale of
// 451.25 paid with 500 and 49 back (order 10), a card sale of 600.00 (order 11), a cash
// payment of a deleted order (status 8), and an order settled by number 6.
const char *shopRows = R"(
insert into ansatt (an_id, an_navn) values (1, 'Kari'), (2, 'Per');
insert into regnskapsavdeling (ra_id, ra_navn, ra_aktiv) values (1, 'Verksted', 1),
  (2, 'Butikk', 1);
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn) values (500, 'Ola Nordmann');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_fakturadato, or_sum_inkl_mva, or_sum_oreavr, or_op_id, or_ra_id, or_an_id)
  values (9, 1009, 500, 100, '2026-03-11', 4, 1999, '2026-03-11', 300, 0, 6, 1, 1),
         (10, 1010, 500, 100, '2026-03-12', 4, 2001, '2026-03-12', 451.25, -0.25, null, 1, 1),
         (11, 1011, 500, 100, '2026-03-12', 5, 2002, '2026-03-12', 600, 0, null, 2, 2),
         (12, 1012, 500, 100, '2026-03-12', 8, 2003, '2026-03-12', 100, 0, null, 1, 1);
insert into betaling (be_id, be_or_id, be_bf_id, be_belop, be_dato, be_statuskode, be_op_id) values
  (1, 9, 1, 300, '2026-03-11 10:00', 1, 6),
  (2, 10, 1, 500, '2026-03-12 10:00', 0, 0),
  (3, 10, 1, -49, '2026-03-12 10:00', 0, 0),
  (4, 11, 2, 600, '2026-03-12 11:00', 0, 0),
  (5, 12, 1, 100, '2026-03-12 12:00', 0, 0),
  (6, 10, 7, 75, '2026-03-12 12:00', 0, 0);
select setval(pg_get_serial_sequence('betaling', 'be_id'), 6);
insert into oppgjor (op_id, op_an_id, op_tidspunkt, op_ra_id, op_sum_uttak, op_ib, op_ub,
  op_bank, op_status) values (6, 1, '2026-03-11 18:00', 0, 0, 800, 1000, 100, 1);
update ledigid set li_nesteid = 7 where lower(li_navn::text) = 'or_op_id';
)";

// The fixed "now". Approvals get it through toLocalTime(), and the stored time is compared with a
// plain local 18:30:05, so the two agree when the process runs in Oslo time.
const QDateTime kNaa(QDate(2026, 3, 12), QTime(18, 30, 5), QTimeZone("Europe/Oslo"));

// One shop database per test, opened by the constructor and closed by the destructor. Declare it
// before the dialogs and settlement objects that use its connection, so that they are destroyed
// first.
struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::ScriptedPrompt prompt;
    QTemporaryDir dir;
    // The extra SQL is appended to the base rows, so it can also update or delete what they
    // inserted.
    Fixture(const QString &ekstra = QString()) { openMain(T(shopRows) + ekstra); }
    ~Fixture() { close(); }
    QVariant verdi(const QString &sql) { return dm->dbMain->scalar(sql); }
    // Exports the report to a PDF and returns its text. Each call uses the same file name, and the
    // text is read out before returning, so an earlier result stays valid when the file is
    // overwritten.
    QString tekst(TfrmGenericReportQR &r)
    {
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        r.Prepare().exportPdf(pdf);
        return testsupport::pdfToText(pdf);
    }
    // Payment id → its settlement number.
    QMap<int, int> stempler()
    {
        // A null settlement number reads as 0, the same as a stored 0, and value() on the map also
        // gives 0 for a payment id that is absent. A test for 0 therefore means "not stamped".
        QMap<int, int> m;
        QSqlQuery q = dm->dbMain->exec(QStringLiteral("select be_id, be_op_id from betaling"));
        while (q.next())
            m.insert(q.value(0).toInt(), q.value(1).toInt());
        return m;
    }
    // The table name is joined straight into the SQL text, so pass a fixed name.
    int antall(const char *tabell)
    {
        return verdi(QStringLiteral("select count(*) from ") + QLatin1String(tabell)).toInt();
    }
};

// Finds a child widget by object name and type at any depth. A wrong type counts as missing too,
// and qFatal then ends the whole run, so callers use the result without a null check.
template <class W> W *barn(QWidget &w, const char *navn)
{
    W *c = w.findChild<W *>(QString::fromLatin1(navn));
    if (!c)
        qFatal("missing %s", navn);
    return c;
}

// Looks up the amount in column 1 for the payment form named in column 0. An unknown form gives
// "?", which makes the comparison fail with a readable value.
QString celle(QTableWidget *g, const QString &form)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->text() == form)
            return g->item(r, 1)->text();
    return QStringLiteral("?");
}

// Closes the preview windows that reports have opened as top-level widgets.
void lukkForhandsvisninger()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmCustomPreview *>(w))
            w->close();
    // No event loop runs between tests, so deletions queued by closing are carried out here;
    // otherwise old windows could linger into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Qt Test calls the private slots: initTestCase once, then init and cleanup around each test run,
// with a _data slot supplying the rows for the test of the same name. Each test builds its own
// Fixture, so settlement numbering starts at 7 again.
class tst_Dagsoppgjor : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::nullstillProgramtilstand();
        // With the clock fixed, report subtitles, stored times and file names can be compared
        // exactly.
        ShopClock::setInstantSource([] { return kNaa; });
    }
    void init()
    {
        // The logged-in employee is the one the dialog preselects. The three flags are cleared
        // because later tests switch them on and a failing test returns early without restoring
        // them.
        Sesjon().LoginAnId = 1;
        Driftsmodus().UlmaroStyrt = false;
        Driftsmodus().TovrikInstalled = false;
        Driftsmodus().bBankterminalActive = false;
    }
    // Runs after a failed test as well, so previews left open by an early return are still closed.
    void cleanup() { lukkForhandsvisninger(); }
    void cleanupTestCase()
    {
        ShopClock::setInstantSource(nullptr);
    }

    // The closing cash follows every edit of the counted cash in the grid, and what is
    // approved is the closing cash shown.
    void closingCashFollowsTheCount_data()
    {
        QTest::addColumn<QStringList>("edits"); // "form=typed"
        QTest::addColumn<QStringList>("ub");    // ceUB after each edit
        // The closing cash is opening cash plus counted cash: 1000 + 400 = 1400.
        QTest::newRow("less cash counted")
            << QStringList{T("Kontant=400")} << QStringList{T("1400,00")};
        // The card count changes from 600 to 650, yet the closing cash stays at 1000 + 451.
        QTest::newRow("a card count leaves the till")
            << QStringList{T("Bankkort=650")} << QStringList{T("1451,00")};
        // Covers a typed thousands space and decimals (1000 + 1200,50 = 2200,50), then a card edit
        // that must leave that sum alone, then a return to the expected cash.
        QTest::newRow("every edit")
            << QStringList{T("Kontant=400"), T("Kontant=1 200,50"), T("Bankkort=10"),
                           T("Kontant=451")}
            << QStringList{T("1400,00"), T("2200,50"), T("2200,50"), T("1451,00")};
        // An emptied cell counts as zero, which leaves just the opening cash.
        QTest::newRow("emptied") << QStringList{T("Kontant=")} << QStringList{T("1000,00")};
        // Text that is no amount stays in the cell, but the closing cash keeps the value from the
        // previous valid count, 1400.
        QTest::newRow("no amount keeps the last") << QStringList{T("Kontant=400"), T("Kontant=abc")}
                                                  << QStringList{T("1400,00"), T("1400,00")};
    }
    void closingCashFollowsTheCount()
    {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, ub);
        Fixture f;
        TfrmDagsoppgjorDialog d(*f.dm->dbMain);
        // The dialog is shown so that the grid can open a cell editor.
        d.show();
        auto *g = barn<QTableWidget>(d, "dbgBetaling");
        auto *ceUB = barn<QLineEdit>(d, "ceUB");
        // Before any edit the count is preset to the expected cash, 500 - 49 = 451, on top of the
        // opening 1000.
        QCOMPARE(ceUB->text(), T("1451,00"));
        for (int i = 0; i < edits.size(); ++i) {
            // The part before the first "=" is the payment form and the rest is what gets typed;
            // the rest may be empty.
            const QString form = edits.at(i).section(QLatin1Char('='), 0, 0);
            const QString typed = edits.at(i).section(QLatin1Char('='), 1);
            int row = -1;
            for (int r = 0; r < g->rowCount(); ++r)
                if (g->item(r, 0)->text() == form)
                    row = r;
            QVERIFY(row >= 0);
            // Typed into the cell's editor and confirmed with Enter, as the clerk does.
            g->setCurrentCell(row, 1);
            g->editItem(g->item(row, 1));
            // The editor normally holds the focus within the viewport. The search below is the
            // fallback when no focus widget is reported.
            auto *ed = qobject_cast<QLineEdit *>(g->viewport()->focusWidget());
            if (!ed)
                ed = g->viewport()->findChild<QLineEdit *>();
            QVERIFY(ed);
            // Selecting the old amount makes the typing replace it. An empty edit needs the Delete
            // key, since keyClicks with no characters sends nothing.
            ed->selectAll();
            if (typed.isEmpty())
                QTest::keyClick(ed, Qt::Key_Delete);
            else
                QTest::keyClicks(ed, typed);
            QTest::keyClick(ed, Qt::Key_Return); // the view commits it queued
            // Waits while events run until the commit reaches the cell, which keeps the text
            // exactly as typed. The closing cash is then compared at once, so it must be updated
            // as part of that same commit.
            QTRY_COMPARE(g->item(row, 1)->text(), typed);
            QCOMPARE(ceUB->text(), ub.at(i));
        }
        if (edits.last().endsWith(T("abc")))
            return;                   // OK refuses a count that is no amount
        // The three answers are used in the order the questions come, so a question added or moved
        // in the dialog shifts them.
        f.prompt.answer(Button::No);  // details of the X report
        f.prompt.answer(Button::Yes); // approval
        f.prompt.answer(Button::No);  // details of the Z report
        d.OKBtnClick();
        // The shown text is read in the default locale, where the comma is the decimal sign:
        // "1400,00" becomes 1400.0 and must equal the stored closing cash.
        QCOMPARE(f.verdi(T("select op_ub from oppgjor where op_id = 7")).toDouble(),
                 QLocale().toDouble(ub.last().remove(QLatin1Char(' '))));
    }

    // Counting, the X report, a No at the approval (nothing posted), then the approval
    // into settlement 7 and its Z report.
    void countXAndApprove()
    {
        Fixture f;
        {
            // The inner block destroys the first dialog before the second one opens, so the second
            // run depends on the database and not on leftover widgets.
            TfrmDagsoppgjorDialog d(*f.dm->dbMain);
            QCOMPARE(barn<QComboBox>(d, "peBruker2")->currentText(), T("Kari"));
            QCOMPARE(barn<QLineEdit>(d, "ceIB")->text(), T("1000,00"));
            auto *g = barn<QTableWidget>(d, "dbgBetaling");
            QCOMPARE(celle(g, T("Kontant")), T("451,00"));
            QCOMPARE(celle(g, T("Bankkort")), T("600,00"));
            QCOMPARE(celle(g, T("Visa")), T("0,00"));
            // The dialog keeps sums as whole øre, so 451,00 is 45100.
            QCOMPARE(d.fSumKontant, 45100);
            QCOMPARE(barn<QLineEdit>(d, "ceUB")->text(), T("1451,00"));
            // Withdrawal and bank deposit come off the closing cash.
            barn<QLineEdit>(d, "ceKontantuttak")->setText(T("50"));
            // setText does not emit textEdited, which Qt sends for user edits, so the signal is
            // raised by hand to start the recalculation: 1451 - 50 = 1401.
            Q_EMIT barn<QLineEdit>(d, "ceKontantuttak")->textEdited(T("50"));
            QCOMPARE(barn<QLineEdit>(d, "ceUB")->text(), T("1401,00"));
            // The withdrawal is set back to zero so that the X report below shows 1451,00 again.
            barn<QLineEdit>(d, "ceKontantuttak")->setText(T("0"));
            Q_EMIT barn<QLineEdit>(d, "ceKontantuttak")->textEdited(T("0"));

            // Two answers are enough here: a No at the approval ends the run before there is a Z
            // report to ask about.
            f.prompt.answer(Button::No); // details
            f.prompt.answer(Button::No); // approval
            d.OKBtnClick();
            // The recorded texts prove which questions were asked and in which order, and that no
            // third one followed.
            QCOMPARE(f.prompt.texts(),
                     (QStringList{T("Vil du også ha en rapport med detaljer over hvert enkelt salg "
                                    "for dette dagsoppgjøret?"),
                                  T("Vil du godkjenne oppgjøret? Det vil i så fall bli endelig "
                                    "postert, og kan ikke endres !")}));
            // The summary report stays with the dialog after OK returns, so its labels and text
            // can be examined here.
            QVERIFY(d.sammendrag);
            QCOMPARE(d.sammendrag->qrlblSubTitle->text,
                     T("X-rapport. Ikke godkjent bekreftet dagsoppgjør! Endelig dagsoppgjør blir "
                       "først tilgjengelig etter bekreftet godkjenning!"));
            QCOMPARE(d.sammendrag->qrlblSubTitle->color, QColor(Qt::red));
            const QString x = f.tekst(*d.sammendrag);
            QVERIFY2(x.contains(T("X-rapport.")), qPrintable(x));
            QVERIFY2(x.contains(T("451,00")) && x.contains(T("1451,00")), qPrintable(x));
        }
        // Only the working rows hold the figures.
        QCOMPARE(f.antall("oppgjor"), 1);
        QCOMPARE(f.stempler().value(2), 0);
        // The counter still stands at 7: a number is drawn at approval, not by the X report, so a
        // refused run leaves no gap.
        QCOMPARE(f.verdi(T("select li_nesteid from ledigid where li_navn = 'OR_OP_ID'")).toInt(),
                 7);
        // The count itself survives the No, with 451 stored for payment form 1 in the working
        // rows.
        QCOMPARE(f.verdi(T("select do_molvexbelop from dagsoppgjor where do_bf_id = 1")).toDouble(),
                 451.0);

        TfrmDagsoppgjorDialog d(*f.dm->dbMain);
        // Clears the prompt left from the first run before scripting the second.
        f.prompt.clear();
        f.prompt.answer(Button::No);  // details of X
        f.prompt.answer(Button::Yes); // approval
        // The Yes to details is what makes the detail report exist for the checks further down.
        f.prompt.answer(Button::Yes); // details of Z
        d.OKBtnClick();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.godkjentNummer, 7);
        QCOMPARE(f.verdi(T("select op_ub from oppgjor where op_id = 7")).toDouble(), 1451.0);
        // The opening cash of 7 is the closing cash of settlement 6.
        QCOMPARE(f.verdi(T("select op_ib from oppgjor where op_id = 7")).toDouble(), 1000.0);
        QCOMPARE(f.verdi(T("select op_an_id from oppgjor where op_id = 7")).toInt(), 1);
        QCOMPARE(f.verdi(T("select op_status from oppgjor where op_id = 7")).toInt(), 1);
        // The stored time is that of the fixed clock, down to the second.
        QCOMPARE(f.verdi(T("select op_tidspunkt from oppgjor where op_id = 7")).toDateTime(),
                 QDateTime(QDate(2026, 3, 12), QTime(18, 30, 5)));
        QSqlQuery q = f.dm->dbMain->exec(
            T("select ob_bf_id, ob_belop, ob_opptalt from oppgjorbetaling where ob_op_id = 7 "
              "order by ob_bf_id"));
        int rader = 0;
        while (q.next()) {
            ++rader;
            const int bf = q.value(0).toInt();
            // Form 1 expects 451, form 2 expects 600 and the others 0. The expected and the
            // counted amount are equal because nobody edited the grid in this run.
            const double ventet = bf == 1 ? 451.0 : bf == 2 ? 600.0 : 0.0;
            QCOMPARE(q.value(1).toDouble(), ventet);
            QCOMPARE(q.value(2).toDouble(), ventet);
            QVERIFY(ErKassebetalingsform(bf));
        }
        // Forms without sales get a row with zeros too, so there are more rows than the two forms
        // that were used.
        QVERIFY(rader >= 6);
        const auto s = f.stempler();
        // Payment 1 was settled earlier and must keep its old number.
        QCOMPARE(s.value(1), 6);
        QCOMPARE(s.value(2), 7);
        QCOMPARE(s.value(3), 7);
        QCOMPARE(s.value(4), 7);
        QCOMPARE(s.value(5), 0); // deleted order
        QCOMPARE(s.value(6), 0); // bank transfer
        // Approval also sets the status code. The three are payments 2, 3 and 4; payment 1 has the
        // same status but belongs to settlement 6.
        QCOMPARE(
            f.verdi(T("select count(*) from betaling where be_op_id = 7 and be_statuskode = 1"))
                .toInt(),
            3);
        // Orders are stamped along with their payments. Order 9 keeps 6, and the deleted order 12
        // stays without a number.
        QCOMPARE(f.verdi(T("select string_agg(or_id::text, ',' order by or_id) from ordre "
                           "where or_op_id = 7"))
                     .toString(),
                 T("10,11"));
        QCOMPARE(f.verdi(T("select li_nesteid from ledigid where li_navn = 'OR_OP_ID'")).toInt(),
                 8);
        QVERIFY(d.sammendrag);
        QCOMPARE(d.sammendrag->qrlblSubTitle->text,
                 T("Z-rapport. 12.03.2026 18:30:05 Oppgjørsnummer: 7, utført av Kari"));
        const QString z = f.tekst(*d.sammendrag);
        QVERIFY2(z.contains(T("Oppgjørsnummer: 7, utført av Kari")), qPrintable(z));
        // This heading belongs to the manual entry form, which was not asked for here.
        QVERIFY(!z.contains(T("Kassebeholdning kveld")));
        // The detail report of the settlement.
        QVERIFY(d.detaljer);
        QCOMPARE(d.detaljer->qrlblTitle->text, T("Dagsoppgjør"));
        // Lists the forms that had money in them, in fixed-width lines ended by a carriage return
        // and with a decimal point, unlike the comma used in the dialog.
        QCOMPARE(d.detaljer->FordelingBetalingsform(),
                 T("Fordeling pr. betalingsform:\r"
                   "Kontant                  :       451.00\r"
                   "Bankkort                 :       600.00\r"));
        // The invoice numbers show which orders are listed: 2001 and 2002 are, while 2003 belongs
        // to the deleted order.
        const QString det = f.tekst(*d.detaljer);
        QVERIFY2(det.contains(T("2001")) && det.contains(T("2002")) && !det.contains(T("2003")),
                 qPrintable(det));

        // Nothing is left for the next settlement; its opening cash is 7's closing cash.
        TfrmDagsoppgjorDialog neste(*f.dm->dbMain);
        QCOMPARE(barn<QLineEdit>(neste, "ceIB")->text(), T("1451,00"));
        QCOMPARE(celle(barn<QTableWidget>(neste, "dbgBetaling"), T("Kontant")), T("0,00"));
    }

    // A chosen department: only its payments, its opening cash, its name in the subtitle.
    void oneDepartment()
    {
        // Adds an older settlement of department 2 with 300 as closing cash, so the department has
        // an opening cash of its own.
        Fixture f(T("insert into oppgjor (op_id, op_an_id, op_tidspunkt, op_ra_id, op_ub, "
                    "op_status) values (5, 1, '2026-03-10 18:00', 2, 300, 1);"));
        TfrmDagsoppgjorDialog d(*f.dm->dbMain);
        auto *avd = barn<QComboBox>(d, "peAvdeling");
        // Child widgets report themselves visible once their window is shown, so this must come
        // before the check.
        d.show();
        QVERIFY(avd->isVisible());
        // Several departments and the newest settlement not of all of them: 1000 stands.
        QCOMPARE(barn<QLineEdit>(d, "ceIB")->text(), T("1000,00"));
        // Selected by the department id stored in the item, not by its place in the list. The
        // change reloads opening cash and counts.
        avd->setCurrentIndex(avd->findData(2));
        // The 300 comes from settlement 5 of this department, although settlement 6 is newer.
        QCOMPARE(barn<QLineEdit>(d, "ceIB")->text(), T("300,00"));
        auto *g = barn<QTableWidget>(d, "dbgBetaling");
        // The cash sale is order 10 of department 1, so no cash is left here; the card sale of 600
        // is order 11 of department 2.
        QCOMPARE(celle(g, T("Kontant")), T("0,00"));
        QCOMPARE(celle(g, T("Bankkort")), T("600,00"));
        f.prompt.answer(Button::No);
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::No);
        d.OKBtnClick();
        QCOMPARE(d.godkjentNummer, 7);
        QCOMPARE(d.sammendrag->qrlblSubTitle->text,
                 T("Z-rapport. 12.03.2026 18:30:05. For avdeling: Butikk Oppgjørsnummer: 7, "
                   "utført av Kari"));
        QCOMPARE(f.verdi(T("select op_ra_id from oppgjor where op_id = 7")).toInt(), 2);
        // The card payment gets number 7, while the cash payment of the other department remains
        // open for a later settlement.
        const auto s = f.stempler();
        QCOMPARE(s.value(4), 7);
        QCOMPARE(s.value(2), 0);
    }

    // A payment registered after the X report waits for the next settlement; per form the
    // registered amount is the sum of what was stamped.
    void paymentAfterTheXReport()
    {
        Fixture f;
        TDagsoppgjor o(*f.dm->dbMain);
        // The order of calls matters: LagArbeidsrader fixes which payments are counted, Beregn
        // sets the sums, and Godkjenn posts what those two prepared.
        o.LagArbeidsrader();
        // Amounts are in øre: 100000 is 1000,00 and 145100 is 1451,00.
        o.Beregn(0, 100000, 145100, 0);
        // This payment arrives between the count and the approval, so it is in the database when
        // Godkjenn runs but not among the counted rows.
        f.dm->dbMain->execScript(T("insert into betaling (be_id, be_or_id, be_bf_id, be_belop, "
                                   "be_dato, be_statuskode) values (7, 11, 1, 20, "
                                   "'2026-03-12 18:31', 0)"));
        QCOMPARE(o.Godkjenn(1, kNaa.toLocalTime()), 7);
        QCOMPARE(f.stempler().value(7), 0);
        // Pairs each stored amount with the sum of the payments stamped for that form; coalesce
        // turns a form without payments into 0 so that it can be compared.
        QSqlQuery q = f.dm->dbMain->exec(
            T("select ob.ob_bf_id, ob.ob_belop, coalesce((select sum(be_belop) from betaling "
              "  where be_op_id = 7 and be_bf_id = ob.ob_bf_id), 0) "
              "from oppgjorbetaling ob where ob.ob_op_id = 7"));
        while (q.next())
            QCOMPARE(q.value(1).toDouble(), q.value(2).toDouble());
        TDagsoppgjor neste(*f.dm->dbMain);
        neste.LagArbeidsrader();
        // 2000 øre is the late payment of 20,00 alone. The payment of the deleted order and the
        // bank transfer are still unstamped, yet they are not counted as till payments.
        QCOMPARE(neste.SumKontant(), 2000);
        QCOMPARE(neste.Kassebetalinger().size(), 1);
        QCOMPARE(neste.Kassebetalinger().first().beId, 7);
    }

    // Two workstations at once: distinct numbers for distinct payments; the same counted
    // payment makes the second approval refuse and write nothing.
    void twoWorkstations()
    {
        Fixture f;
        // The first counter is the meeting point before approval, the second tells the main thread
        // that both workers are done. They are atomic because several threads touch them.
        std::atomic<int> klare{0};
        std::atomic<int> ferdige{0};
        int nummer[2] = {0, 0};
        std::vector<std::unique_ptr<QThread>> traader;
        for (int n = 0; n < 2; ++n) {
            // The thread number is captured by value because the loop variable changes while the
            // thread runs; the rest is shared by reference and outlives the threads, which are
            // waited for below.
            traader.emplace_back(QThread::create([&, n] {
                // Each thread opens its own connection under its own name, as Qt's SQL connections
                // belong to the thread that created them.
                platform::Connection c(T("kasse%1").arg(n));
                c.setParameters(f.db.parameters());
                c.open();
                {
                    TDagsoppgjor o(c);
                    // Thread 0 takes department 1 with payments 2 and 3, thread 1 takes department
                    // 2 with payment 4, so the two do not compete for a payment, just for the
                    // number.
                    o.raId = n + 1; // the workshop's and the shop's till
                    o.LagArbeidsrader();
                    o.Beregn(0, 0, 0, 0);
                    ++klare;
                    // Neither thread goes on until both have counted, so the approvals overlap as
                    // closely as the scheduler allows.
                    while (klare.load() < 2)
                        QThread::yieldCurrentThread();
                    // An exception must not leave the thread function. The -1 makes the comparison
                    // of numbers below fail instead.
                    try {
                        nummer[n] = o.Godkjenn(n + 1, kNaa.toLocalTime());
                    } catch (const std::exception &) {
                        nummer[n] = -1;
                    }
                }
                c.close();
                ++ferdige;
            }));
            traader.back()->start();
        }
        // Waits with events running and a limit of one minute, so a deadlock between the approvals
        // shows as a failed test.
        QTRY_COMPARE_WITH_TIMEOUT(ferdige.load(), 2, 60000);
        for (auto &t : traader)
            t->wait();
        // Compared as a set because either thread may come first; the checks after it tie each
        // number to the payments of the thread that received it.
        QCOMPARE(QSet<int>({nummer[0], nummer[1]}), QSet<int>({7, 8}));
        const auto s = f.stempler();
        QCOMPARE(s.value(2), nummer[0]);
        QCOMPARE(s.value(4), nummer[1]);
        QCOMPARE(f.verdi(T("select li_nesteid from ledigid where li_navn = 'OR_OP_ID'")).toInt(),
                 9);

        // Both counted payment 2: the later approval is refused as a whole.
        f.dm->dbMain->execScript(T("insert into betaling (be_id, be_or_id, be_bf_id, be_belop, "
                                   "be_dato, be_statuskode) values (8, 10, 1, 10, "
                                   "'2026-03-12 18:40', 0)"));
        platform::Connection andre(T("kasse-andre"));
        andre.setParameters(f.db.parameters());
        andre.open();
        // Both objects cover all departments, so each counts the same open payment, number 8,
        // before either approves.
        TDagsoppgjor a(*f.dm->dbMain), b(andre);
        a.LagArbeidsrader();
        a.Beregn(0, 0, 0, 0);
        b.LagArbeidsrader();
        b.Beregn(0, 0, 0, 0);
        // The first approval takes number 9 and stamps payment 8, which makes the count held by
        // the other object outdated.
        QCOMPARE(a.Godkjenn(1, kNaa.toLocalTime()), 9);
        try {
            b.Godkjenn(2, kNaa.toLocalTime());
            QFAIL("the second approval went through");
        } catch (const platform::Error &e) {
            QVERIFY2(e.message().contains(T("Kjør dagsoppgjøret på nytt")),
                     qPrintable(e.message()));
        }
        andre.close();
        // The four are settlements 6, 7, 8 and 9; the refused one left no row.
        QCOMPARE(f.antall("oppgjor"), 4);
        QCOMPARE(f.verdi(T("select count(*) from oppgjorbetaling where ob_op_id = 10")).toInt(), 0);
        // The counter stands at 10 and not 11, so the refused approval did not use up a number.
        QCOMPARE(f.verdi(T("select li_nesteid from ledigid where li_navn = 'OR_OP_ID'")).toInt(),
                 10);
        QCOMPARE(f.stempler().value(8), 9);
    }

    void refusals_data()
    {
        // The first column names the case that the test sets up; the second is the full list of
        // expected prompt texts, in order.
        QTest::addColumn<QString>("tilfelle");
        QTest::addColumn<QStringList>("tekster");
        QTest::newRow("no employee")
            << "bruker" << QStringList{T("Du må angi en bruker før du får kjørt dagsoppgjør!")};
        QTest::newRow("no closing cash")
            << "ub"
            << QStringList{T("Du må oppgi utgående kontantbeholdning før før du får kjørt "
                             "dagsoppgjør!")};
        // The list is empty because this warning comes as a separate confirmation dialog and not
        // through the scripted questions.
        QTest::newRow("closing cash 0, No") << "null" << QStringList{};
        // Here both questions are answered before the database refuses, so the error message comes
        // third.
        QTest::newRow("refused settlement line")
            << "linje"
            << QStringList{T("Vil du også ha en rapport med detaljer over hvert enkelt salg for "
                             "dette dagsoppgjøret?"),
                           T("Vil du godkjenne oppgjøret? Det vil i så fall bli endelig postert, "
                             "og kan ikke endres !"),
                           T("Postering av dagsoppgjør feilet! Sjekk at du ikke har lagt inn noen "
                             "ugyldige verdier!")};
    }
    // Nothing is posted; the dialog stays open.
    void refusals()
    {
        QFETCH(QString, tilfelle);
        QFETCH(QStringList, tekster);
        Fixture f;
        // The trigger raises an error when a settlement line is inserted, which makes the posting
        // fail after it has begun.
        if (tilfelle == QLatin1String("linje"))
            f.dm->dbMain->execScript(
                T("create function nei() returns trigger language plpgsql as $$ begin "
                  "raise exception 'nei'; end $$; "
                  "create trigger nei before insert on oppgjorbetaling for each row "
                  "execute function nei();"));
        TfrmDagsoppgjorDialog d(*f.dm->dbMain);
        QString bekreft;
        // Answers the confirmation dialog with a refusal and keeps its title, so the test can tell
        // whether it appeared at all.
        f.prompt.onDialog(T("frmConfirmDialog"), [&](QDialog &dlg) {
            bekreft = dlg.windowTitle();
            return int(QDialog::Rejected);
        });
        if (tilfelle == QLatin1String("bruker"))
            barn<QComboBox>(d, "peBruker2")->setCurrentIndex(0);
        if (tilfelle == QLatin1String("ub"))
            barn<QLineEdit>(d, "ceUB")->clear();
        if (tilfelle == QLatin1String("null"))
            barn<QLineEdit>(d, "ceUB")->setText(T("0"));
        // Both answers are scripted for each case, although the cases that stop early never reach
        // the questions.
        f.prompt.answer(Button::No);
        f.prompt.answer(Button::Yes);
        QPushButton *ok = barn<QPushButton>(d, "OKBtn");
        ok->click();
        QCOMPARE(f.prompt.texts(), tekster);
        QCOMPARE(bekreft, tilfelle == QLatin1String("null") ? T("Advarsel!") : QString());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // The one row is settlement 6 from the base data. In the trigger case these checks prove
        // that the settlement row, stamps and counter were rolled back together.
        QCOMPARE(f.antall("oppgjor"), 1);
        QCOMPARE(f.antall("oppgjorbetaling"), 0);
        QCOMPARE(f.stempler().value(2), 0);
        QCOMPARE(f.verdi(T("select count(*) from ordre where or_op_id = 7")).toInt(), 0);
        QCOMPARE(f.verdi(T("select li_nesteid from ledigid where li_navn = 'OR_OP_ID'")).toInt(),
                 7);
    }

    // A reprint prints the stored settlement by number, 1 when none is typed.
    void reprints()
    {
        // Settlement 1 has 100 expected and 99,50 counted in cash, which gives the difference of
        // -0,50 looked for in the report.
        Fixture f(T("insert into oppgjor (op_id, op_an_id, op_tidspunkt, op_ra_id, op_sum_uttak, "
                    "op_ib, op_ub, op_bank, op_status) values (1, 2, '2026-01-02 17:00:01', 2, "
                    "10, 0, 90, 0, 1); "
                    "insert into oppgjorbetaling (ob_op_id, ob_bf_id, ob_belop, ob_opptalt) "
                    "values (1, 1, 100, 99.5), (1, 2, 50, 50);"));
        TfrmDagsoppgjorDialog d(*f.dm->dbMain);
        barn<QRadioButton>(d, "rbKopi")->setChecked(true);
        // The dialog is never shown in this test, so isHidden is asked: it tells whether the panel
        // itself was hidden, while isVisible would be false either way.
        QVERIFY(barn<QWidget>(d, "pnlOppgjor")->isHidden());
        // A reprint asks about details alone, as there is nothing to approve.
        f.prompt.answer(Button::Yes);
        d.OKBtnClick();
        QVERIFY(d.sammendrag);
        QCOMPARE(d.sammendrag->qrlblSubTitle->text,
                 T("Z-rapport. 02.01.2026 17:00:01. For avdeling: Butikk Oppgjørsnummer: 1, "
                   "utført av Per"));
        const QString z = f.tekst(*d.sammendrag);
        // The shop's locale writes a true minus sign.
        QVERIFY2(z.contains(T("99,50")) && z.contains(T("\u22120,50")), qPrintable(z));
        QVERIFY2(z.contains(T("90,00")), qPrintable(z.right(300)));
        QVERIFY(d.detaljer);
        QCOMPARE(d.detaljer->qrlblSubTitle->text, T("Z-rapport.  Oppgjørsnummer: 1"));
        // The two settlements are those inserted beforehand; printing a copy adds none.
        QCOMPARE(f.antall("oppgjor"), 2);
    }

    // The manual entry form follows the box, which is kept per user.
    void manualForm()
    {
        Fixture f;
        // Written before the dialog is built, so that the box comes up ticked from the stored
        // setting.
        Registry().writeString(T("Windows\\frmDagsoppgjorDialog"), T("cbManuell"), T("1"));
        TfrmDagsoppgjorDialog d(*f.dm->dbMain);
        d.show();
        QVERIFY(barn<QCheckBox>(d, "cbManuell")->isChecked());
        f.prompt.answer(Button::No);
        f.prompt.answer(Button::No);
        d.OKBtnClick();
        const QString x = f.tekst(*d.sammendrag);
        QVERIFY2(x.contains(T("Kassebeholdning kveld")) && x.contains(T("Dagssalg iflg. kassa")),
                 qPrintable(x));
    }

    void noSettlementYet()
    {
        // With no earlier settlement there is no closing cash to carry over, and either value of
        // the flag must give 0 rather than fail.
        Fixture f(T("delete from oppgjor;"));
        TDagsoppgjor o(*f.dm->dbMain);
        QCOMPARE(o.InngaendeBeholdning(false), 0);
        QCOMPARE(o.InngaendeBeholdning(true), 0);
    }

    void paddedLines_data()
    {
        QTest::addColumn<QString>("navn");
        QTest::addColumn<qint64>("ore");
        QTest::addColumn<QString>("linje");
        // The name is padded to 25 characters, then comes a colon and the amount right-aligned in
        // 13. The input is øre: 45100 becomes 451.00.
        QTest::newRow("cash") << T("Kontant") << qint64(45100)
                              << T("Kontant                  :       451.00\r");
        QTest::newRow("negative") << T("Vipps") << qint64(-4925)
                                  << T("Vipps                    :       -49.25\r");
        // A name of 28 characters is cut to 25 so that the colon keeps its column.
        QTest::newRow("long name") << T("Nøkkelboks betaling med kort") << qint64(100000000)
                                   << T("Nøkkelboks betaling med k:   1000000.00\r");
    }
    void paddedLines()
    {
        QFETCH(QString, navn);
        QFETCH(qint64, ore);
        QFETCH(QString, linje);
        QCOMPARE(DagsoppgjorFordelingslinje(navn, ore), linje);
    }

    // The outside till of kind 2: reprints only.
    void reprintOnly()
    {
        Fixture f;
        // The terminal is switched on to prove that its button stays hidden in this mode all the
        // same.
        Driftsmodus().bBankterminalActive = true;
        TfrmDagsoppgjorDialog d(*f.dm->dbMain, true);
        d.show();
        QVERIFY(barn<QRadioButton>(d, "rbKopi")->isChecked());
        // The choice is locked, so the user cannot switch from reprint back to a new settlement.
        QVERIFY(!barn<QWidget>(d, "rgUtvalg")->isEnabled());
        for (const char *n :
             {"btnVisSalg", "btnZoppgjorBankterm", "Label1", "Label2", "Label3", "pnlOppgjor"})
            QVERIFY2(!barn<QWidget>(d, n)->isVisible(), n);
        QVERIFY(barn<QWidget>(d, "edOppgjorsId")->isVisible());
    }

    // "Avstem bankterminal" runs the reconciliation of the shop's terminal and releases
    // a Point terminal afterwards.
    void reconcileTheTerminal()
    {
        struct Terminal : IBankterminalZOppgjor
        {
            QStringList kall;
            void ZOppgjor(int type) override { kall << T("Z%1").arg(type); }
            void Frigi(int type) override { kall << T("Frigi%1").arg(type); }
        } terminal;
        // The program keeps a plain pointer to this local object, so it is reset to null before
        // the object goes out of scope.
        setBankterminal(&terminal);
        Fixture f(T("update innstill set in_bankterminal = 1;"));
        Driftsmodus().bBankterminalActive = true;
        TfrmDagsoppgjorDialog d(*f.dm->dbMain);
        d.show();
        QVERIFY(barn<QWidget>(d, "btnZoppgjorBankterm")->isVisible());
        barn<QPushButton>(d, "btnZoppgjorBankterm")->click();
        setBankterminal(nullptr);
        // The reconciliation must come before the release, and both receive type 1, the terminal
        // set for the shop above.
        QCOMPARE(terminal.kall, (QStringList{T("Z1"), T("Frigi1")}));
        QCOMPARE(f.prompt.texts(), QStringList());
    }

    // A centrally managed shop types the closing cash; employee fixed, no manual form.
    void centrallyManaged()
    {
        Fixture f;
        // Set before the dialog is built, since the fields are already arranged for this mode when
        // it is shown.
        Driftsmodus().UlmaroStyrt = true;
        TfrmDagsoppgjorDialog d(*f.dm->dbMain);
        d.show();
        QVERIFY(!barn<QWidget>(d, "peBruker2")->isEnabled());
        QVERIFY(!barn<QWidget>(d, "cbManuell")->isVisible());
        // The closing cash starts empty instead of being filled in as 1451,00, and a withdrawal
        // must not fill it either.
        QCOMPARE(barn<QLineEdit>(d, "ceUB")->text(), QString());
        barn<QLineEdit>(d, "ceKontantuttak")->setText(T("10"));
        Q_EMIT barn<QLineEdit>(d, "ceKontantuttak")->textEdited(T("10"));
        QCOMPARE(barn<QLineEdit>(d, "ceUB")->text(), QString());
        // No answers are scripted: the empty closing cash stops the run before any question.
        barn<QPushButton>(d, "OKBtn")->click();
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Du må oppgi utgående kontantbeholdning før før du får kjørt "
                               "dagsoppgjør!")});
    }

    // "Vis salg dette oppgjør": the unsettled sales as X.
    void salesOfThisSettlement()
    {
        Fixture f;
        TfrmDagsoppgjorDialog d(*f.dm->dbMain);
        barn<QPushButton>(d, "btnVisSalg")->click();
        QVERIFY(d.detaljer);
        QCOMPARE(d.detaljer->qrlblTitle->text, T("Salg dette oppgjør"));
        QCOMPARE(d.detaljer->qrlblSubTitle->color, QColor(Qt::red));
        // Invoice 1999 must be missing because its order is already settled, and 2003 because its
        // order is deleted.
        const QString t = f.tekst(*d.detaljer);
        QVERIFY2(t.contains(T("2001")) && t.contains(T("2002")) && !t.contains(T("1999")) &&
                     !t.contains(T("2003")),
                 qPrintable(t));
        // Order 2001 was paid in two rows, listed below it; 2002 in one, named on its line.
        QVERIFY2(t.contains(T("500,00")) && t.contains(T("\u221249,00")), qPrintable(t));
        // Takes up to 120 characters from the invoice number and cuts at the first line break,
        // which leaves the rest of that order's line.
        const QString linje2001 = t.mid(t.indexOf(T("2001")), 120).section(QLatin1Char('\n'), 0, 0);
        const QString linje2002 = t.mid(t.indexOf(T("2002")), 120).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(!linje2001.contains(T("Kontant")), qPrintable(linje2001));
        QVERIFY2(linje2002.contains(T("Bankkort")), qPrintable(linje2002));
        // Each order's total once, the paid sum of the payments: per department (2001 is
        // the workshop's, 2002 the shop's) and in all.
        QCOMPARE(t.count(T("1051,00")), 2);
        // count() also finds the text inside longer numbers, so a larger amount ending in 451,00
        // would raise this figure. The total 1051,00 is 451 + 600.
        QCOMPARE(t.count(T("451,00")), 4);
        QVERIFY2(t.contains(T("Fordeling pr. betalingsform:")) &&
                     t.contains(T("Fordeling pr. varegruppe:")) && t.contains(T("Øreavrunding")),
                 qPrintable(t.right(600)));
    }

    // Tomorrow's appointments as a sheet in the document folder, mailed to the shop.
    void morningList()
    {
        testsupport::SmtpTestServer smtp;
        testsupport::SmtpTestServer::Options so;
        so.user = T("verksted@eksempel.no");
        so.password = T("Smtp-Hemmelig-9");
        // The server must be running before its port is written into the shop settings below.
        QVERIFY2(smtp.start(so), qPrintable(smtp.error()));
        // The first appointment is on the day after the fixed clock, the second a day later still.
        Fixture f(T("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_tekst) "
                    "values (1, 1, 10, '2026-03-13 08:00', '2026-03-13 09:00', 'Dekkskift'), "
                    "(2, 1, 11, '2026-03-14 08:00', '2026-03-14 19:00', 'Senere');"));
        f.dm->dbMain->execScript(
            T("update innstill set in_mailhost = '127.0.0.1', in_smtp_port = %1, in_smtp_tls = 1, "
              "in_mailuseraccount = 'verksted@eksempel.no', in_mailpassword = 'Smtp-Hemmelig-9', "
              "in_epost = 'post@bergbil.no', in_navn = 'Berg Bil'")
                .arg(smtp.port()));
        // Gives the mail client the test certificate authority, so that it can verify the local
        // server over TLS.
        Registry().writeString(T("Mail"), T("CaFile"), testsupport::TestCa::trusted().caFile());
        // The folder is not created here, so it has to be made when the sheet is written.
        Installasjon().DokPath = f.dir.filePath(T("dok")) + QLatin1Char('/');
        Driftsmodus().TovrikInstalled = true;
        TfrmDagsoppgjorDialog d(*f.dm->dbMain);
        f.prompt.answer(Button::No);
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::No);
        d.OKBtnClick();
        QCOMPARE(d.godkjentNummer, 7);
        // The file name carries the date of the settlement, while the mail subject carries the day
        // the appointments are for.
        const QString fil = Installasjon().DokPath + T("AvtalerOrdrer12-03-2026.xlsx");
        QVERIFY(QFileInfo::exists(fil));
        // The mail may arrive after OK has returned, so the test waits for it with events running.
        QTRY_COMPARE(smtp.messages().size(), 1);
        const auto m = smtp.messages().first();
        QCOMPARE(m.rcptTo, QStringList{T("post@bergbil.no")});
        QCOMPARE(m.headers.value(T("Subject")).toString(),
                 T("Avtale og ordreoversikt for 13.03.2026 fra Berg Bil"));
        QCOMPARE(m.bodyType, T("text/html"));
        QVERIFY(m.body.contains(T("morgendagens avtaler")));
        QCOMPARE(m.attachments.size(), 1);
        QCOMPARE(m.attachments.first().fileName, T("AvtalerOrdrer12-03-2026.xlsx"));
        // Three texts are the three ordinary questions, so no error message was shown along the
        // way.
        QCOMPARE(f.prompt.texts().size(), 3);
    }

    // A mail that cannot go is shown; the settlement stays approved and the sheet written.
    void morningListMailFails()
    {
        Fixture f;
        // No mail server is started in this test, so connecting to port 1 on the local machine
        // fails.
        f.dm->dbMain->execScript(
            T("update innstill set in_mailhost = '127.0.0.1', in_smtp_port = 1, in_smtp_tls = 1, "
              "in_mailuseraccount = 'verksted@eksempel.no', in_mailpassword = 'x', "
              "in_epost = 'post@bergbil.no', in_navn = 'Berg Bil'"));
        // This path has no trailing slash, unlike in the test above, and the sheet must still land
        // inside the folder.
        Installasjon().DokPath = f.dir.path();
        Driftsmodus().TovrikInstalled = true;
        TfrmDagsoppgjorDialog d(*f.dm->dbMain);
        f.prompt.answer(Button::No);
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::No);
        d.OKBtnClick();
        QCOMPARE(d.godkjentNummer, 7);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo::exists(f.dir.filePath(T("AvtalerOrdrer12-03-2026.xlsx"))));
        // The error is the third of four texts: the mail is tried after the approval and before
        // the question about Z details, and the run continues after it fails.
        QVERIFY2(f.prompt.texts().size() == 4 &&
                     f.prompt.texts().at(2).startsWith(T("Feil ved tilkobling til e-post server")),
                 qPrintable(f.prompt.texts().join(QLatin1Char('|'))));
        QCOMPARE(f.stempler().value(2), 7);
    }
};

// Supplies main() with the QApplication that widgets need. The moc file is included because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_Dagsoppgjor)
#include "tst_dagsoppgjor.moc"
