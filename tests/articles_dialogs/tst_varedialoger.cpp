/*
 * Drives the article dialogs behind VareSide the way a user would: the alias list, the stock and
 * location editor, the location picker and the measurement card. The modal ones block their
 * caller, so a test first registers a handler with ScriptedPrompt under the dialog's name; the
 * handler reads the widgets, types, presses a button and leaves what it saw in local variables.
 * Only after the VareSide call returns are those variables and the stored rows compared. The
 * database tests each build their own TestDatabase, so no row survives into the next case, while
 * the global frmMain and the Driftsmodus flags are shared and must be set by hand.
 */
#include "articles/frmHuthcard.h"
#include "articles/frmManuellBeholdning.h"
#include "articles/frmVareSide.h"
#include "articles/frmVarealiasListe.h"
#include "mainwindow/frmMain.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "foundation/Driftsmodus.h"

#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Returns the lowest department key and creates one only if the table is empty. min() over no rows
// still gives one row holding NULL, so isNull() is what tells an empty table apart. The customer
// is inserted first because the department carries its key, 8000.
int department(platform::Connection &c)
{
    const QVariant v = c.scalar(QStringLiteral("SELECT min(av_ku_id) FROM avdeling"));
    if (!v.isNull())
        return v.toInt();
    c.execScript(
        QStringLiteral("INSERT INTO kunde (ku_id, ku_navn) VALUES (8000, 'Avdeling 1');"
                       "INSERT INTO avdeling (av_ku_id, av_id, av_aktiv) VALUES (8000, 1, 1);"));
    return 8000;
}

// Lays out the three alias situations the tests need: QA1 owns two aliases, QB2 owns an alias
// whose text is the number of QA1, and QC3 owns none. Changing a number here changes the expected
// rows in aliasList_data.
void seed(platform::Connection &c)
{
    const int av = department(c);
    c.execScript(QStringLiteral(
        "INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut, va_lagerstyres, va_aktiv,"
        " va_mvakode) VALUES ('QA1', 'QFORSTE', 1, 2, 1, 1, 1), ('QB2', 'QANDRE', 1, 2, 1, 1, 1),"
        " ('QC3', 'QUTEN', 1, 2, 1, 1, 1);"
        "INSERT INTO varealias (vr_va_id, vr_alias, vr_navn) VALUES ('QA1', 'QA1-EAN', 'EAN'),"
        " ('QA1', 'QA1-LEV', 'LEVNR'), ('QB2', 'QA1', 'GAMMELT');"));
    // Written as an upsert, so a stock row that already exists for this article and department
    // ends with the same values as a new one. The date far back in 2020 lets a test see whether
    // saving has restarted the count.
    c.exec(QStringLiteral("INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall, bh_lokasjon,"
                          " bh_siste_beholdning, bh_siste_beholdning_dato)"
                          " VALUES ('QA1', :av, 3, 'HYLLE 1', 3, '2020-01-01')"
                          " ON CONFLICT (bh_va_id, bh_av_ku_id) DO UPDATE SET bh_antall = 3,"
                          " bh_lokasjon = 'HYLLE 1', bh_siste_beholdning = 3,"
                          " bh_siste_beholdning_dato = '2020-01-01'"),
           {{QStringLiteral("av"), av}});
}

// Looks through the whole widget tree below w. A missing or differently typed child ends the run
// at once through qFatal, so callers use the pointer without a null check. QVERIFY would not
// compile here, since it returns without a value.
template <class T> T *child(QObject &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// The values stay QVariant, and each test converts the ones it compares. The member order matters,
// because stockRow fills the struct by position.
struct StockRow
{
    QVariant antall, siste, dato, lokasjon;
};

// The select list must keep the order of the StockRow members. A fresh result stands before its
// first record, hence next(). If QA1 had no stock row the members would be invalid variants, which
// convert to 0 and empty text.
StockRow stockRow(platform::Connection &c)
{
    QSqlQuery q = c.exec(QStringLiteral(
        "SELECT bh_antall, bh_siste_beholdning, bh_siste_beholdning_dato, bh_lokasjon"
        " FROM beholdning WHERE bh_va_id = 'QA1'"));
    q.next();
    return {q.value(0), q.value(1), q.value(2), q.value(3)};
}

} // namespace

class tst_VareDialoger : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    // Runs before each data row as well as each test, so settings remembered by a dialog in one
    // row cannot influence the next.
    void init() { env->clearSettings(); }

    void aliasList_data();
    void aliasList();
    void stockAndLocation_data();
    void stockAndLocation();
    void stockRefusesNonNumber();
    void locationFromPurchaseOrder();
    void measurementCard();

private:
    std::unique_ptr<testsupport::TestEnvironment> env;
};

// Each expected row ends with the name of the article that owns the alias. For QA1 that gives two
// rows named QFORSTE and, because QB2 has the alias QA1, a third named QANDRE. Lower case must
// find the same three, and an apostrophe must simply match nothing instead of breaking the SQL.
void tst_VareDialoger::aliasList_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("rows"); // type|alias|name
    QTest::newRow("every alias of the article and the alias equal to it")
        << QStringLiteral("QA1")
        << QStringList{"EAN|QA1-EAN|QFORSTE", "LEVNR|QA1-LEV|QFORSTE", "GAMMELT|QA1|QANDRE"};
    QTest::newRow("lower case") << QStringLiteral("qa1")
                                << QStringList{"EAN|QA1-EAN|QFORSTE", "LEVNR|QA1-LEV|QFORSTE",
                                               "GAMMELT|QA1|QANDRE"};
    QTest::newRow("without aliases") << QStringLiteral("QC3") << QStringList{};
    QTest::newRow("apostrophe") << QStringLiteral("Q'A1") << QStringList{};
}

void tst_VareDialoger::aliasList()
{
    QFETCH(QString, number);
    QFETCH(QStringList, rows);
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    QStringList shown;
    QString typed;
    // The QTest macros return without a value when they fail, which a lambda returning a dialog
    // result cannot do. The handler therefore only collects, and the comparisons wait until the
    // dialog has closed.
    prompt.onDialog(QStringLiteral("frmVarealiasListe"), [&](QDialog &d) {
        typed = child<QLineEdit>(d, "edVa_Id")->text();
        auto *grid = child<QTableView>(d, "grdData");
        auto *m = grid->model();
        QStringList headers;
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal).toString();
        // Wrong headers are added to the list as an extra line, so the later comparison of rows
        // fails and shows the headers it found.
        if (headers != QStringList{"Type varenummer", "Varenummer", "Varenavn"})
            shown << QStringLiteral("headers: ") + headers.join(QLatin1Char(','));
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            shown << cells.join(QLatin1Char('|'));
        }
        child<QPushButton>(d, "btnClose")->click();
        return d.result();
    });
    QVERIFY(VareSide::VisAlternativeVarenumre(number, nullptr, &db.connection()));
    // The number must appear in the dialog as it was passed: qa1 stays lower case even though the
    // lookup ignores case.
    QCOMPARE(typed, number);
    // Both lists are sorted because the order of the rows in the grid is not part of what is
    // tested.
    shown.sort();
    rows.sort();
    QCOMPARE(shown, rows);
    QVERIFY(prompt.texts().isEmpty());
}

// The quantity and the editable flag depend on two switches. With oppdater 0 the quantity is
// locked, yet saving still stamps a new count date on the old 3. With tovrik set it is locked even
// though oppdater is 1, and neither quantity nor date may change.
void tst_VareDialoger::stockAndLocation_data()
{
    QTest::addColumn<bool>("tovrik");
    QTest::addColumn<int>("oppdater"); // IN_OPPDATER_BEHOLDNING
    QTest::addColumn<QString>("antall");
    QTest::addColumn<QString>("lokasjon");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QVariant>("expected"); // stored quantity; null: unchanged
    QTest::newRow("decimal comma") << false << 1 << "12,5"
                                   << "HYLLE 2" << true << true << QVariant(12.5);
    QTest::newRow("location only also restarts the count")
        << false << 0 << ""
        << "HYLLE 9" << true << false << QVariant(3.0);
    QTest::newRow("tovrik stores the location only") << true << 1 << "99"
                                                     << "HYLLE 7" << true << false << QVariant();
    QTest::newRow("cancel changes nothing") << false << 1 << "7"
                                            << "X" << false << true << QVariant();
    QTest::newRow("apostrophe in the location") << false << 1 << "1"
                                                << "O'HYLLE" << true << true << QVariant(1.0);
}

// Runs one row of the table: prepares setting and mode, lets the handler edit and close the
// dialog, then checks the stored row along one of three paths, for cancel, tovrik or an ordinary
// save.
void tst_VareDialoger::stockAndLocation()
{
    QFETCH(bool, tovrik);
    QFETCH(int, oppdater);
    QFETCH(QString, antall);
    QFETCH(QString, lokasjon);
    QFETCH(bool, ok);
    QFETCH(bool, editable);
    QFETCH(QVariant, expected);
    testsupport::TestDatabase db;
    seed(db.connection());
    db.connection().exec(QStringLiteral("UPDATE innstill SET in_oppdater_beholdning = :v"),
                         {{QStringLiteral("v"), oppdater}});
    TfrmMain main;
    Driftsmodus().TovrikInstalled = tovrik;
    frmMain = &main;
    testsupport::ScriptedPrompt prompt;
    platform::Query row(&db.connection());
    row.setSql(QStringLiteral("SELECT bh_va_id, bh_av_ku_id, bh_antall, bh_lokasjon FROM"
                              " beholdning WHERE bh_va_id = 'QA1'"));
    // The editor is given field objects of this query, so the query has to be open before the call
    // and outlive it.
    row.open();
    // Starts as the opposite of the expected value, so the comparison fails if the handler never
    // runs.
    bool wasEditable = !editable;
    QString shownQty, shownLoc;
    prompt.onDialog(QStringLiteral("frmManuellBeholdning"), [&](QDialog &d) {
        auto *qty = child<QLineEdit>(d, "edBeholdning");
        auto *loc = child<QLineEdit>(d, "edLokasjon");
        wasEditable = qty->isEnabled();
        shownQty = qty->text();
        shownLoc = loc->text();
        // A locked quantity is left alone, so the 99 of the tovrik row is never typed.
        if (qty->isEnabled())
            qty->setText(antall);
        loc->setText(lokasjon);
        child<QPushButton>(d, ok ? "OKBtn" : "CancelBtn")->click();
        return d.result();
    });
    // Five seconds of slack keep a stored time that was rounded down from looking older than the
    // call.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    const bool result = VareSide::EndreBeholdningOgLokasjon(
        row.fieldByName(QStringLiteral("bh_va_id")), row.fieldByName(QStringLiteral("bh_av_ku_id")),
        row.fieldByName(QStringLiteral("bh_antall")),
        row.fieldByName(QStringLiteral("bh_lokasjon")), nullptr, &db.connection());
    // Cleared before the first comparison, because a failing QCOMPARE leaves the function and
    // would otherwise leave the global pointing at a destroyed local form.
    frmMain = nullptr;
    QCOMPARE(result, ok);
    QCOMPARE(wasEditable, editable);
    QCOMPARE(shownQty, QStringLiteral("3"));
    QCOMPARE(shownLoc, QStringLiteral("HYLLE 1"));
    const StockRow after = stockRow(db.connection());
    if (!ok) {
        QCOMPARE(after.antall.toDouble(), 3.0);
        QCOMPARE(after.lokasjon.toString(), QStringLiteral("HYLLE 1"));
        QCOMPARE(after.dato.toDateTime().date(), QDate(2020, 1, 1));
        return;
    }
    QCOMPARE(after.lokasjon.toString(), lokasjon);
    if (tovrik) {
        QCOMPARE(after.antall.toDouble(), 3.0);
        QCOMPARE(after.dato.toDateTime().date(), QDate(2020, 1, 1));
        return;
    }
    // An ordinary save writes the quantity to both columns: 12,5 typed with a decimal comma is
    // stored as 12.5 in each, and the date moves from 2020 to now.
    QCOMPARE(after.antall.toDouble(), expected.toDouble());
    QCOMPARE(after.siste.toDouble(), expected.toDouble());
    QVERIFY2(after.dato.toDateTime() >= before, qPrintable(after.dato.toString()));
    QVERIFY(prompt.texts().isEmpty());
}

// Types a word as quantity and presses OK. The dialog must show one message, stay open with the
// text in place and store nothing, not even the valid location typed beside it.
void tst_VareDialoger::stockRefusesNonNumber()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    db.connection().exec(QStringLiteral("UPDATE innstill SET in_oppdater_beholdning = 1"));
    testsupport::ScriptedPrompt prompt;
    platform::Query row(&db.connection());
    row.setSql(QStringLiteral("SELECT bh_va_id, bh_av_ku_id, bh_antall, bh_lokasjon FROM"
                              " beholdning WHERE bh_va_id = 'QA1'"));
    row.open();
    bool stayedOpen = false;
    prompt.onDialog(QStringLiteral("frmManuellBeholdning"), [&](QDialog &d) {
        child<QLineEdit>(d, "edBeholdning")->setText(QStringLiteral("tolv"));
        child<QLineEdit>(d, "edLokasjon")->setText(QStringLiteral("NY"));
        child<QPushButton>(d, "OKBtn")->click();
        // If OK had gone through, the result would be Accepted by now. Cancel further down then
        // ends the dialog, which would otherwise keep the test waiting.
        stayedOpen = d.result() != QDialog::Accepted;
        // The typed values are still there to be corrected.
        stayedOpen =
            stayedOpen && child<QLineEdit>(d, "edBeholdning")->text() == QLatin1String("tolv");
        child<QPushButton>(d, "CancelBtn")->click();
        return d.result();
    });
    TfrmManuellBeholdning dlg;
    dlg.setConnection(&db.connection());
    QVERIFY(!dlg.ExecuteVD(row.fieldByName(QStringLiteral("bh_va_id")),
                           row.fieldByName(QStringLiteral("bh_av_ku_id")),
                           row.fieldByName(QStringLiteral("bh_antall")),
                           row.fieldByName(QStringLiteral("bh_lokasjon"))));
    QVERIFY(stayedOpen);
    QCOMPARE(prompt.texts(), QStringList{"Ny beholdning må være et tall."});
    const StockRow after = stockRow(db.connection());
    QCOMPARE(after.antall.toDouble(), 3.0);
    QCOMPARE(after.lokasjon.toString(), QStringLiteral("HYLLE 1"));
}

// Uses the same dialog without any database: VelgLokasjon takes the text by reference, shows it
// for editing and writes the new one back on OK.
void tst_VareDialoger::locationFromPurchaseOrder()
{
    testsupport::ScriptedPrompt prompt;
    bool quantityHidden = false;
    prompt.onDialog(QStringLiteral("frmManuellBeholdning"), [&](QDialog &d) {
        // isVisibleTo asks whether the widget would show once the dialog does, so the answer does
        // not depend on the dialog being on screen yet.
        quantityHidden = !child<QLineEdit>(d, "edBeholdning")->isVisibleTo(&d) &&
                         !child<QLabel>(d, "lBeholdning")->isVisibleTo(&d);
        auto *loc = child<QLineEdit>(d, "edLokasjon");
        // Returning Rejected for a wrong start text makes the QVERIFY around VelgLokasjon fail.
        // The cast gives both returns the same type, which the lambda needs.
        if (loc->text() != QLatin1String("GAMMEL"))
            return int(QDialog::Rejected);
        loc->setText(QStringLiteral("NY PLASS"));
        child<QPushButton>(d, "OKBtn")->click();
        return d.result();
    });
    QString lokasjon = QStringLiteral("GAMMEL");
    QVERIFY(VareSide::VelgLokasjon(lokasjon));
    QVERIFY(quantityHidden);
    QCOMPARE(lokasjon, QStringLiteral("NY PLASS"));
}

// Unlike the others this form is not modal, so it is created inside a host widget and driven
// directly, without a handler.
void tst_VareDialoger::measurementCard()
{
    testsupport::TestDatabase db;
    db.connection().execScript(QStringLiteral(
        "INSERT INTO huthcard (hu_id2, hu_make1, hu_head7, hu_diameter, hu_total_len2,"
        " hu_remarks10) VALUES ('HC1', 'VOLVO', 'B20', '12', '340', 'SISTE')"));
    testsupport::ScriptedPrompt prompt;
    QWidget dock;
    dock.resize(900, 700);
    TfrmHuthcard *w = VareSide::VisHuthcard(&dock, &db.connection());
    QCOMPARE(w, frmHuthcard);
    QCOMPARE(w->windowTitle(), QStringLiteral("Huthcard"));
    QCOMPARE(w->dsourceMain, w->dsHuthcard);
    QLineEdit *nr = child<QLineEdit>(*w, "edHuthCard");

    // An empty number is refused with the message.
    QString refusal;
    // Find reports an empty number by throwing, and the text is caught here so it can be compared.
    // It does not go through the scripted prompt.
    try {
        w->Find();
    } catch (const platform::Error &e) {
        refusal = e.message();
    }
    QCOMPARE(refusal, QStringLiteral("Du må først taste inn nummeret på kortet du vil vise"));

    dock.show();
    nr->setFocus();
    // Real key presses are sent so that the field's own conversion to upper case takes part: hc1
    // must read HC1 before Return looks up the card.
    QTest::keyClicks(nr, QStringLiteral("hc1"));
    QCOMPARE(nr->text(), QStringLiteral("HC1"));
    QTest::keyClick(nr, Qt::Key_Return);
    QVERIFY(prompt.texts().isEmpty());
    QCOMPARE(child<QLineEdit>(*w, "edHU_MAKE1")->text(), QStringLiteral("VOLVO"));
    QCOMPARE(child<QLineEdit>(*w, "edHU_HEAD7")->text(), QStringLiteral("B20"));
    QCOMPARE(child<QLineEdit>(*w, "edHU_DIAMETER")->text(), QStringLiteral("12"));
    QCOMPARE(child<QLineEdit>(*w, "edHU_TOTAL_LEN2")->text(), QStringLiteral("340"));
    QCOMPARE(child<QLineEdit>(*w, "edHU_REMARKS10")->text(), QStringLiteral("SISTE"));

    // A number without a card shows an empty card.
    nr->setText(QStringLiteral("FINNES IKKE"));
    // The card from before is still displayed here, so an empty make proves that VOLVO was cleared
    // and not just that nothing was found.
    w->Find();
    QCOMPARE(child<QLineEdit>(*w, "edHU_MAKE1")->text(), QString());
    // Deleting the form must also reset the global pointer, or later code would use a form that is
    // gone.
    delete w;
    QCOMPARE(frmHuthcard, nullptr);
}

QTEST_MAIN(tst_VareDialoger)
#include "tst_varedialoger.moc"
