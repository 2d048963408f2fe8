/*
 * Drives the payment dialog through its widgets and checks what it shows, asks and stores. Each
 * test builds an SQL script with rows() and betaling(), gives it to a Fixture and calls run(),
 * which opens the dialog on order 10 and calls the test's lambda while it is up. The lambda finds
 * widgets by object name and copies what it sees into locals, since the dialog is gone once run()
 * returns. Most checks then compare those copies, the recorded prompt texts and the rows
 * payments() reads back from the database.
 */
#include "ordretestcontext.h"
#include "payments/BetalingModel.h"
#include "payments/Reskontro.h"
#include "payments/frmBetaling.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <functional>

using namespace platform;

namespace {

// Decodes as UTF-8 because the expected texts hold characters such as ø, the minus sign U+2212 and
// the no-break space; read as Latin-1, each would become several characters and no comparison
// would match.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Compared character for character in proposal(), so the \r\n in the middle is part of what the
// dialog has to say.
const QString kFulltBetalt =
    T("Denne faktura er allerede fullt betalt, men du kan likevel registrere flere\r\n"
      "betalinger mot den (f.eks. hvis kunden har dobbeltbetalt).");

// Invoice 3001 (order 10) of `total`, due `forfall` days from today.
QString rows(const QString &total, int forfall, const QString &betalinger)
{
    // Dates are offsets from the database's current_date, so the rows keep their age whenever the
    // tests run; a forfall of -3 gives a due date three days ago. total goes in as raw SQL and
    // needs a decimal point, not a comma. betalinger is substituted last, after the order its rows
    // refer to and with no later arg() to touch its text.
    return QStringLiteral(R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn) values (500, 'Ola Nordmann');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, or_sum_oreavr)
  values (10, 1010, 500, 100, current_date - 20, 4, 3001, current_date - 20, current_date + %2,
          %1, 0);
%3
)")
        .arg(total)
        .arg(forfall)
        .arg(betalinger);
}

// A payment row: amount and status.
QString betaling(const char *belop, int status, int bf = 7)
{
    // The amount is passed as text so that 999.91 reaches the database exactly as written. The
    // date five days back makes payments() print "før", which tells seeded rows from those posted
    // today. Each statement ends with a semicolon and newline, so several calls can be joined with
    // +.
    return QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, "
                          "be_statuskode) values (10, %3, %1, current_date - 5, %2);\n")
        .arg(QString::fromLatin1(belop))
        .arg(status)
        .arg(bf);
}

// Opens the database context in the constructor and closes it in the destructor, so it is closed
// even when a failed QCOMPARE returns early from the test. prompt is a member and therefore exists
// before openMain() runs and until after close().
struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::ScriptedPrompt prompt;
    bool shown = false;
    explicit Fixture(const QString &script) { openMain(script); }
    ~Fixture() { close(); }
    // Ends the whole test program when no child has that type and object name, so callers use the
    // pointer without a null check. A renamed widget shows up here.
    template <class W> static W *w(QDialog &d, const char *name)
    {
        W *x = d.findChild<W *>(QString::fromLatin1(name));
        if (!x)
            qFatal("no widget %s", name);
        return x;
    }
    // Runs the dialog on order 10; `steps` works it while it is shown. Returns
    // Execute's answer; `open` tells whether the dialog was still up after the steps.
    bool run(const std::function<void(TfrmBetaling &)> &steps, bool *open = nullptr)
    {
        TfrmBetaling dlg;
        // The handler is registered before Execute() so that it is there when the dialog comes up.
        // It holds steps and open by reference, so it is valid only until run() returns.
        prompt.onDialog(QStringLiteral("frmBetaling"), [&](QDialog &d) {
            shown = true;
            // Without this isVisible() would be false from the start, and the tests could not tell
            // a dialog that closed itself from one that refused to.
            d.show();
            // The cast is unchecked and relies on the name "frmBetaling" belonging to a
            // TfrmBetaling.
            steps(static_cast<TfrmBetaling &>(d));
            if (open)
                *open = d.isVisible();
            // A dialog still visible here was closed by none of the steps and counts as rejected;
            // otherwise the result set by the pressed button stands. Both this and open must be
            // read before hide(), which clears the visibility they depend on.
            const int r = d.isVisible() ? int(QDialog::Rejected) : d.result();
            d.hide();
            return r;
        });
        return dlg.Execute(10);
    }
    static void press(QDialog &d, const char *button)
    {
        QTest::mouseClick(w<QPushButton>(d, button), Qt::LeftButton);
    }
    // Selecting all first makes the keys replace the proposal instead of being inserted into it.
    // Sending single key events also raises the edit signals a user would cause, which setText()
    // would not.
    static void type(QDialog &d, const char *edit, const QString &text)
    {
        auto *e = w<QLineEdit>(d, edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Reads the table itself, not the dialog's dataset, so edits not yet written do not appear.
    // Rows come in be_id order as form, amount, day and status: betaling("400", 0) reads "7 400.00
    // før 0". Any day other than today prints "før".
    QStringList payments()
    {
        QStringList out;
        QSqlQuery q = dm->dbMain->exec(
            QStringLiteral("select be_bf_id, be_belop, be_dato::date = current_date, be_statuskode "
                           "from betaling order by be_id"));
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toDouble(), 0, 'f', 2)
                       .arg(q.value(2).toBool() ? QStringLiteral("idag") : QStringLiteral("før"))
                       .arg(q.value(3).toInt());
        return out;
    }
};

} // namespace

class tst_Betaling : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // Qt Test calls this once, before the first test. The shop is chosen before the environment is
    // built, and env is a member so that the environment outlives every test.
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // The proposal is what is left to pay; the fully-paid notice comes when less than
    // 10 øre are left either way, counted in øre (0.30 − 0.20 is not less than 0.10).
    void proposal_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("betalt");
        QTest::addColumn<QString>("forslag");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<bool>("notice");
        // Open and journalled payments both count: 300 + 100 = 400 paid, 1000 - 400 = 600 left.
        QTest::newRow("1000 with 400 paid")
            << "1000" << betaling("300", 0) + betaling("100", 1) << "600,00"
            << "400,00" << false;
        // 1000 - 1100 gives a negative proposal, written with U+2212 rather than a hyphen. At 100
        // kroner over, it is far outside the 10 øre limit, so no notice comes.
        QTest::newRow("overpaid") << "1000" << betaling("1100", 0) << T("−100,00")
                                  << T("1\u00a0100,00") << false;
        // 100000 - 99991 = 9 øre, just inside the limit; the next row leaves exactly 10 and falls
        // outside it.
        QTest::newRow("0.09 short") << "1000" << betaling("999.91", 0) << "0,09"
                                    << "999,91" << true;
        QTest::newRow("0.10 short") << "1000" << betaling("999.90", 0) << "0,10"
                                    << "999,90" << false;
        // As doubles, 0.30 - 0.20 is 0.09999999999999998, which would pass as less than 0.10 and
        // bring up the notice; in øre it is 30 - 20 = 10.
        QTest::newRow("0.30 less 0.20") << "0.30" << betaling("0.20", 0) << "0,10"
                                        << "0,20" << false;
        QTest::newRow("paid to the øre") << "451.25" << betaling("451.25", 1) << "0,00"
                                         << "451,25" << true;
    }
    void proposal()
    {
        QFETCH(QString, total);
        QFETCH(QString, betalt);
        QFETCH(QString, forslag);
        QFETCH(QString, sum);
        QFETCH(bool, notice);
        Fixture f(rows(total, 10, betalt));
        QString belop, tittel, sumTekst;
        f.run([&](TfrmBetaling &d) {
            belop = Fixture::w<QLineEdit>(d, "edBelop")->text();
            sumTekst = Fixture::w<QLineEdit>(d, "edSumInnbetalt")->text();
            tittel = d.windowTitle();
            // A failure here returns from the lambda alone; the dialog is still closed in order
            // and the checks after run() still execute.
            QCOMPARE(d.focusWidget(), Fixture::w<QLineEdit>(d, "edBelop"));
        });
        QCOMPARE(tittel, QStringLiteral("Innbetalinger for faktura nummer 3001"));
        QCOMPARE(belop, forslag);
        QCOMPARE(sumTekst, sum);
        // Comparing the full list also proves that no other message came up, and that the notice
        // came once.
        QCOMPARE(f.prompt.texts(), notice ? QStringList{kFulltBetalt} : QStringList());
    }

    // Posting stores the proposal: form 7, today while the invoice is not yet due, the
    // due date once it is.
    void postsTheProposal_data()
    {
        QTest::addColumn<int>("forfall");
        QTest::addColumn<QString>("dato");
        QTest::newRow("not yet due") << 10 << "idag";
        QTest::newRow("due") << -3 << "før";
    }
    void postsTheProposal()
    {
        QFETCH(int, forfall);
        QFETCH(QString, dato);
        Fixture f(rows(QStringLiteral("1000"), forfall, betaling("400", 0)));
        // Starts as true so that the check for a closed dialog cannot pass unless the handler
        // really ran.
        bool open = true;
        const bool ok =
            f.run([&](TfrmBetaling &d) { Fixture::press(d, "btnPosterOgLukk"); }, &open);
        QVERIFY(ok);
        QVERIFY(!open);
        QCOMPARE(f.payments(),
                 (QStringList{QStringLiteral("7 400.00 før 0"),
                              QStringLiteral("7 600.00 ") + dato + QStringLiteral(" 0")}));
        // "før" says no more than "not today", so this pins the date. The seeded payment is five
        // days old and the due date three days back, so the new row alone can match.
        if (forfall < 0)
            QCOMPARE(f.dm->dbMain
                         ->scalar(QStringLiteral("select count(*) from betaling b join ordre o "
                                                 "on o.or_id = b.be_or_id where b.be_dato = "
                                                 "o.or_forfallsdato"))
                         .toInt(),
                     1);
    }

    // Amounts in the shop's money format: the proposal of 2 000,00 posts as it stands, and
    // an amount typed with a group separator is taken.
    void amountsInTheShopsFormat_data()
    {
        QTest::addColumn<QString>("typed"); // empty: the proposal left as it is
        QTest::addColumn<QString>("stored");
        // 2000 is large enough to be shown with a group separator, so posting it untouched proves
        // that the dialog can read back its own formatted text.
        QTest::newRow("proposal") << QString() << QStringLiteral("7 2000.00 idag 0");
        QTest::newRow("typed with a group separator")
            << QStringLiteral("1 250,50") << QStringLiteral("7 1250.50 idag 0");
    }
    void amountsInTheShopsFormat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Fixture f(rows(QStringLiteral("2000"), 10, QString()));
        QString forslag, total;
        const bool ok = f.run([&](TfrmBetaling &d) {
            forslag = Fixture::w<QLineEdit>(d, "edBelop")->text();
            total = Fixture::w<QLineEdit>(d, "edFakturabelop")->text();
            if (!typed.isEmpty())
                Fixture::type(d, "edBelop", typed);
            Fixture::press(d, "btnPosterOgLukk");
        });
        QVERIFY(ok);
        QCOMPARE(forslag, T("2\u00a0000,00"));
        QCOMPARE(total, T("2\u00a0000,00"));
        QCOMPARE(f.payments(), QStringList{stored});
    }

    // A payment typed in the window keeps the time it was typed at, also on another day
    // chosen in the date editor.
    void typedPaymentKeepsItsTime_data()
    {
        QTest::addColumn<int>("dager"); // the day chosen, from today
        QTest::newRow("today") << 0;
        QTest::newRow("two days ago") << -2;
    }
    void typedPaymentKeepsItsTime()
    {
        QFETCH(int, dager);
        Fixture f(rows(QStringLiteral("1000"), 10, QString()));
        // Together with til this brackets the moment of typing; the extra second on each side
        // leaves room for a stored time of coarser precision.
        const QDateTime fra = platform::ShopClock::now().addMSecs(-1000);
        const bool ok = f.run([&](TfrmBetaling &d) {
            Fixture::type(d, "edBelop", QStringLiteral("250"));
            auto *dato = Fixture::w<QDateEdit>(d, "deDato");
            // Moves the editor from the day it opened on, which the later check expects to be
            // today.
            dato->setDate(dato->date().addDays(dager));
            Fixture::press(d, "btnPosterOgLukk");
        });
        const QDateTime til = platform::ShopClock::now().addMSecs(1000);
        QVERIFY(ok);
        const QDateTime lagret =
            f.dm->dbMain->scalar(QStringLiteral("select be_dato from betaling")).toDateTime();
        QCOMPARE(lagret.date(), fra.date().addDays(dager));
        // Puts the stored time of day on today's date, so one window serves both rows: a payment
        // dated two days ago at 14:05 is tested as today 14:05.
        const QDateTime tidspunkt(fra.date(), lagret.time());
        QVERIFY2(tidspunkt >= fra && tidspunkt <= til, qPrintable(lagret.toString(Qt::ISODate)));
        // Midnight is what a date stored without a time would give.
        QVERIFY(lagret.time() != QTime(0, 0));
    }

    // "Sum innbetalt" and the balance are the receivables overview's figures for the same
    // invoice: a fee (form 9) and interest (form 12) are no payment of it.
    void sumIsTheOverviewsPaidFigure_data()
    {
        QTest::addColumn<QString>("betalinger");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("saldo");
        QTest::newRow("fee only") << betaling("50", 0, 9) << "0,00" << T("1\u00a0000,25");
        // Of the four rows, the two of form 7 count: 400 + 100.10 = 500.10 paid, and 1000.25 -
        // 500.10 = 500.15 left. Leaving out the 50 and the 12.40 is the point.
        QTest::newRow("bank, fee and interest")
            << betaling("400", 1) + betaling("50", 0, 9) + betaling("12.40", 0, 12) +
                   betaling("100.10", 0)
            << "500,10"
            << "500,15";
        // A negative fee must not lower the paid sum either: 600 stays 600, and 1000.25 - 600 =
        // 400.25.
        QTest::newRow("a fee returned") << betaling("600", 0) + betaling("-50", 0, 9) << "600,00"
                                        << "400,25";
    }
    void sumIsTheOverviewsPaidFigure()
    {
        QFETCH(QString, betalinger);
        QFETCH(QString, sum);
        QFETCH(QString, saldo);
        Fixture f(rows(QStringLiteral("1000.25"), 10, betalinger));
        TReskontroValg v;
        v.fakturanr = QStringLiteral("3001");
        // Well before the invoice date of 20 days ago, so the start date does not shut the invoice
        // out.
        v.fraDato = QDate::currentDate().addDays(-100);
        Query q(&*f.dm->dbMain);
        ByggOversikt(q, v);
        q.open();
        QCOMPARE(q.rowCount(), 1);
        const double betalt = q.fieldByName(QStringLiteral("or_betalt")).asFloat();
        const double rest = q.fieldByName(QStringLiteral("saldo")).asFloat();
        QString sumTekst, saldoTekst, forslag;
        f.run([&](TfrmBetaling &d) {
            sumTekst = Fixture::w<QLineEdit>(d, "edSumInnbetalt")->text();
            saldoTekst = Fixture::w<QLineEdit>(d, "edSaldo")->text();
            forslag = Fixture::w<QLineEdit>(d, "edBelop")->text();
            // The overview gives kroner as doubles, and times 100 they may land just beside a
            // whole number; rounding, not truncating, gives the øre to compare with the model.
            QCOMPARE(d.model().BetaltOre, std::llround(betalt * 100));
            QCOMPARE(d.model().SaldoOre(), std::llround(rest * 100));
        });
        QCOMPARE(sumTekst, sum);
        QCOMPARE(saldoTekst, saldo);
        QCOMPARE(forslag, saldo);
    }

    // A date after today is refused and the dialog stays open with what was typed.
    void tomorrowRefused()
    {
        Fixture f(rows(QStringLiteral("1000"), 10, QString()));
        bool open = false;
        f.run(
            [&](TfrmBetaling &d) {
                Fixture::type(d, "edBelop", QStringLiteral("250"));
                Fixture::w<QDateEdit>(d, "deDato")->setDate(QDate::currentDate().addDays(1));
                Fixture::press(d, "btnPosterOgLukk");
                // The amount is still the typed 250, now in money format, and has not gone back to
                // the proposed 1000,00.
                QCOMPARE(Fixture::w<QLineEdit>(d, "edBelop")->text(), QStringLiteral("250,00"));
            },
            &open);
        QVERIFY(open);
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Innbetalingsdato kan ikke være større enn dagens dato")});
        QVERIFY(f.payments().isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<int>("what");
        QTest::addColumn<QString>("text");
        QTest::newRow("no amount") << 0 << T("Du må angi et innbetalingsbeløp før du kan lagre");
        QTest::newRow("no payment form") << 1 << T("Du må velge en betalingsform");
    }
    void refusals()
    {
        QFETCH(int, what);
        QFETCH(QString, text);
        Fixture f(rows(QStringLiteral("1000"), 10, QString()));
        bool open = false;
        f.run(
            [&](TfrmBetaling &d) {
                if (what == 0) {
                    auto *e = Fixture::w<QLineEdit>(d, "edBelop");
                    e->setFocus();
                    e->selectAll();
                    QTest::keyClick(e, Qt::Key_Delete);
                } else {
                    // Clears the form on the dataset's current record, without going through a
                    // widget.
                    d.model().qryBetaling->fieldByName(QStringLiteral("BE_BF_ID")).clear();
                }
                Fixture::press(d, "btnPosterOgLukk");
            },
            &open);
        QVERIFY(open);
        QCOMPARE(f.prompt.texts(), QStringList{text});
        QVERIFY(f.payments().isEmpty());
    }

    // Journalled payments count in the sum but sit read-only in their own grid.
    void journalledCountedNotEditable()
    {
        Fixture f(rows(QStringLiteral("1000"), 10, betaling("400", 1) + betaling("100", 0)));
        // Impossible starting values, like true for journalEditable below, keep the checks from
        // passing if the lambda never runs.
        int journalRows = -1, openRows = -1;
        QString saldo;
        bool journalEditable = true;
        f.run([&](TfrmBetaling &d) {
            auto *j = Fixture::w<QTableView>(d, "grdJournalfort");
            journalRows = j->model()->rowCount();
            // Either an editable view or a dataset that can be modified counts as editable, so
            // both have to be closed for the test to pass.
            journalEditable = j->editTriggers() != QAbstractItemView::NoEditTriggers ||
                              d.model().qryJournalfort->canModify();
            openRows = Fixture::w<QTableView>(d, "grdBetalinger")->model()->rowCount();
            saldo = Fixture::w<QLineEdit>(d, "edSaldo")->text();
            Fixture::press(d, "btnAvbryt");
        });
        QCOMPARE(journalRows, 1);
        QCOMPARE(openRows, 2); // the open payment and the proposal
        QCOMPARE(saldo, QStringLiteral("500,00"));
        QVERIFY(!journalEditable);
    }

    // "&Avbryt" drops what was changed and proposed.
    void cancelDropsEdits()
    {
        Fixture f(rows(QStringLiteral("1000"), 10, betaling("200", 0)));
        // Covers both kinds of pending change: the proposal becomes a new payment of 300, then the
        // stored 200 is changed to 250. After cancelling, the table must still hold the single
        // 200.
        const bool ok = f.run([&](TfrmBetaling &d) {
            Fixture::type(d, "edBelop", QStringLiteral("300"));
            auto *g = Fixture::w<QTableView>(d, "grdBetalinger");
            g->setCurrentIndex(g->model()->index(0, 0)); // posts the new one to the cache
            Fixture::type(d, "edBelop", QStringLiteral("250"));
            Fixture::press(d, "btnAvbryt");
        });
        QVERIFY(!ok);
        QCOMPARE(f.payments(), QStringList{QStringLiteral("7 200.00 før 0")});
    }

    // Declining the question deletes nothing and says nothing more.
    void deleteDeclined()
    {
        Fixture f(rows(QStringLiteral("1000"), 10, betaling("200", 0)));
        // The answer is set beforehand because the question comes up while run() is executing.
        f.prompt.answer(Button::No);
        QStringList inside;
        f.run([&](TfrmBetaling &d) {
            auto *g = Fixture::w<QTableView>(d, "grdBetalinger");
            g->setCurrentIndex(g->model()->index(0, 0));
            Fixture::press(d, "btnSlettLinje");
            // Read before Avbryt is pressed, so it shows that declining alone kept the row, not
            // the cancel that follows.
            inside = f.payments();
            Fixture::press(d, "btnAvbryt");
        });
        QCOMPARE(inside, QStringList{QStringLiteral("7 200.00 før 0")});
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Vil du slette den merkede betalingen (kr. 200,00) ?")});
    }

    // "&Slett linje" deletes a stored payment at once after the question; one that is
    // not new is refused.
    void deleteLine()
    {
        Fixture f(rows(QStringLiteral("1000"), 10, betaling("200", 0) + betaling("50", 2)));
        QStringList inside;
        // One answer is enough: the second deletion is refused with a message before any question
        // is asked.
        f.prompt.answer(Button::Yes);
        const bool ok = f.run([&](TfrmBetaling &d) {
            auto *g = Fixture::w<QTableView>(d, "grdBetalinger");
            g->setCurrentIndex(g->model()->index(0, 0));
            Fixture::press(d, "btnSlettLinje");
            // The row must be gone from the table while the dialog is still open, without waiting
            // for the post button.
            inside = f.payments();
            g->setCurrentIndex(g->model()->index(0, 0)); // now the one of status 2
            Fixture::press(d, "btnSlettLinje");
            Fixture::press(d, "btnPosterOgLukk");
        });
        QVERIFY(ok);
        QCOMPARE(inside, QStringList{QStringLiteral("7 50.00 før 2")});

        QCOMPARE(f.prompt.texts(),
                 (QStringList{T("Vil du slette den merkede betalingen (kr. 200,00) ?"),
                              T("Du kan ikke slette denne betalingen, fordi den er "
                                "journalført/overført til regnskap")}));
        // The proposal, left untouched, went when the clerk moved off it.
        QCOMPARE(f.payments(), QStringList{QStringLiteral("7 50.00 før 2")});
    }
};

// The generated moc code is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(tst_Betaling)
#include "tst_betaling.moc"
