/*
 * Works the search windows built on TfrmGenericSok against test databases: a criterion goes into a
 * named edit, the OK button is clicked, and the keys in qryFind are compared with seeded rows. The
 * seed functions fix the ids that the tests rely on, and where the template may have rows of its
 * own the comparison is cut down to those ids. Several data-driven tests share one database per
 * test function through databaseOfTheRows; the others make their own or need none. The rest covers
 * picking a row, window memory, column layout, formats and export. Settings are cleared before
 * each test.
 */
#include "shared/GenericSok.h"
#include "mainwindow/frmAvtaleSok.h"
#include "mainwindow/frmBestillingSok.h"
#include "shared/frmKundeSok.h"
#include "mainwindow/frmLeverandorSok.h"
#include "shared/frmOrdreSok.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/registry.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// A department for the orders of the fixture: the first the template has, else one made.
int department(platform::Connection &c)
{
    // min over an empty table still gives one row, holding null, and that is the sign that a
    // department has to be made. A second call finds the one made by the first, so every seed step
    // gets the same id.
    const QVariant v = c.scalar(QStringLiteral("SELECT min(av_ku_id) FROM avdeling"));
    if (!v.isNull())
        return v.toInt();
    c.execScript(QStringLiteral("INSERT INTO kunde (ku_id, ku_navn) VALUES (8000, 'Avdeling 1');"
                                "INSERT INTO avdeling (av_ku_id, av_id) VALUES (8000, 1);"));
    return 8000;
}

// Each customer serves certain searches: 9001 and 9002 share a prefix in different case, 9002 has
// an apostrophe and only a mobile number, 9003 is inactive, 9004 begins with 1-- and 9005 has zyx
// only inside its name. The postal codes may exist already and are then left as they are.
void seedCustomers(platform::Connection &c)
{
    c.execScript(QStringLiteral(
        "INSERT INTO poststed (po_id, po_navn) VALUES ('0150', 'OSLO'), ('5003', 'BERGEN')"
        " ON CONFLICT DO NOTHING;"
        "INSERT INTO kunde (ku_id, ku_navn, ku_adresse1, ku_po_id, ku_telefon, ku_mobil, ku_status)"
        " VALUES (9001, 'Zyxhansen Bil AS', 'Storgata 1', '0150', '22 33 44 55', NULL, 1),"
        "        (9002, 'zyxhansen o''brien', 'Kaien 2', '5003', NULL, '900 11 222', 1),"
        "        (9003, 'Zyxinaktiv Hansen', NULL, '0150', NULL, NULL, 0),"
        "        (9004, '1--zyx', NULL, NULL, NULL, NULL, 1),"
        "        (9005, 'Uten Zyxpost', NULL, NULL, '99 88 77 66', NULL, 1);"));
    const int av = department(c);
    // Gives customer 9001 an order to be found by registration number. Its or_bileier_id stays
    // empty; appointmentFinds fills it in for its own rows.
    c.exec(QStringLiteral("INSERT INTO ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id,"
                          " or_dato, or_status, or_bilregnr) VALUES (7001, 7001, 9001, :av,"
                          " localtimestamp, 4, 'AB12345')"),
           {{QStringLiteral("av"), av}});
}

// Sorted, so the expected lists can be written in rising order whatever order the window uses.
// Call it after a search has opened the query; the walk leaves the query past its last row.
QList<int> keys(TfrmGenericSok &dlg, const QString &field)
{
    QList<int> out;
    platform::Query &q = *dlg.qryFind;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName(field).asInteger();
    std::sort(out.begin(), out.end());
    return out;
}

// A wrong or changed component name stops the whole run here, so it cannot pass for a search
// without hits.
template <class T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// Shows the dialog modelessly, as the modal run would, and types the criteria.
void showAndSearch(TfrmGenericSok &dlg, const QList<QPair<const char *, QString>> &texts)
{
    dlg.show();
    for (const auto &[name, text] : texts)
        child<QLineEdit>(dlg, name)->setText(text);
    // click() does nothing on a disabled button, so if the texts did not count as criteria, no
    // search runs.
    dlg.bbtnOK()->click();
}

// Orders 7101..7109 with the status of their last digit, all with invoice number 555,
// owned by customer 9001; 7105 carries a text with an apostrophe, and a line.
void seedOrders(platform::Connection &c)
{
    // Comes first because the orders belong to customer 9001. It also brings order 7001, which
    // lies outside the range 7101 to 7109.
    seedCustomers(c);
    const int av = department(c);
    // With s = 5 this makes order 7105 with status 5, registration ZX5 and reference Ref 5. The
    // CASE has no ELSE, so the other eight orders get a null text.
    c.exec(QStringLiteral(
               "INSERT INTO ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id,"
               " or_dato, or_status, or_fakturanr, or_bilregnr, or_kunderef, or_fritekst)"
               " SELECT 7100 + s, 7100 + s, 9001, 9001, :av, localtimestamp, s, 555, 'ZX' || s,"
               " 'Ref ' || s, CASE WHEN s = 5 THEN 'Bytt O''Brien-felg' END"
               " FROM generate_series(1, 9) s"),
           {{QStringLiteral("av"), av}});
    c.exec(QStringLiteral(
        "INSERT INTO vare (va_id, va_navn, va_lagerstyres) VALUES ('X1', 'Ventil', 1)"));
    // The stock row may be there already; the update at the end sets the quantity in either case.
    c.exec(QStringLiteral(
               "INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall) VALUES ('X1', :av, 10)"
               " ON CONFLICT DO NOTHING"),
           {{QStringLiteral("av"), av}});
    // The line on 7102, an order with status 2, holds three pieces of X1. The line on 7106 is the
    // one orderFinds looks up, and its text has the 1-- that one of the searches asks for.
    c.execScript(
        QStringLiteral("INSERT INTO ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert)"
                       " VALUES (71061, 7106, 'X1', 'Zyxventil 1--gammel', 1), (71021, 7102, 'X1', "
                       "'Ventil', 3);"));
    // An open tyre-hotel reservation of the department holds two more.
    c.exec(QStringLiteral("INSERT INTO dekkhotellokasjon (dhl_id) VALUES ('L1')"));
    c.exec(QStringLiteral(
        "INSERT INTO dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status)"
        " VALUES (1, 9001, 'ZX1', localtimestamp, 1)"));
    // Reservation 1 is the open one. Reservation 2 has status 3, and the 50 pieces put on it below
    // would stand out at once if it were counted.
    c.exec(QStringLiteral(
               "INSERT INTO dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status,"
               " dhr_dhl_id, dhr_av_ku_id) VALUES (1, 1, localtimestamp, 1, 'L1', :av),"
               " (2, 1, localtimestamp, 3, 'L1', :av)"),
           {{QStringLiteral("av"), av}});
    c.execScript(QStringLiteral(
        "INSERT INTO dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id, dho_antall)"
        " VALUES (1, 1, 'X1', 2), (2, 2, 'X1', 50);"));
    // The stock as counted, whatever the line triggers did to it.
    c.exec(QStringLiteral(
               "UPDATE beholdning SET bh_antall = 10 WHERE bh_va_id = 'X1' AND bh_av_ku_id = :av"),
           {{QStringLiteral("av"), av}});
}

// Works on a copy and keeps the keys between from and to, both included. remove_if does not change
// the order of what it keeps, which matters because the lists are compared item by item.
QList<int> ours(QList<int> found, int from, int to)
{
    found.erase(
        std::remove_if(found.begin(), found.end(), [&](int k) { return k < from || k > to; }),
        found.end());
    return found;
}

} // namespace

class tst_Search : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    void init() { env->clearSettings(); }

    void customerFinds_data();
    void customerFinds();
    void customerPercentListsActive_data();
    void customerPercentListsActive();
    void customerBadNumberIsRefused();
    void noHitsKeepsOkDisabled();
    void criteriaChangeTurnsOkIntoSearch();
    void criteriaInsidePanelsCount_data();
    void criteriaInsidePanelsCount();
    void escapeReturnsMinusOne();
    void pickReturnsKey();
    void pickIntoDatasetAndField();
    void supplierFinds_data();
    void supplierFinds();
    void storedWidthWiderThanDesktopIsIgnored();
    void exportWritesSpreadsheet();
    void orderStatusClause_data();
    void orderStatusClause();
    void orderFinds_data();
    void orderFinds();
    void orderInvoiceNumberTicks();
    void appointmentFinds_data();
    void appointmentFinds();
    void purchaseOrderFinds_data();
    void purchaseOrderFinds();
    void pictures();
    void downArrowMovesToGrid();
    void nameContainsIsRemembered();
    void firstOpeningIsMaximisedThenStoredPlace();
    void resultColumnsHaveCaptionsAndFormats_data();
    void resultColumnsHaveCaptionsAndFormats();
    void columnsFillTheWidthAndKeepTheirCaption();
    void foreignStoredLayoutIsIgnored();

private:
    std::unique_ptr<testsupport::TestEnvironment> env;
    // The rows of one data-driven search share a database, seeded once: a search only reads.
    std::unique_ptr<testsupport::TestDatabase> rowsDb;
    QByteArray rowsDbFor;
    // The name of the running test function is the key: its first row makes and seeds the
    // database, and its later rows get the same connection. The seed argument is looked at only on
    // that first row, so a function has to pass the same seed every time. The reference holds
    // until another test function asks for its database.
    platform::Connection &databaseOfTheRows(void (*seed)(platform::Connection &))
    {
        const QByteArray function = QTest::currentTestFunction();
        if (!rowsDb || rowsDbFor != function) {
            // The old database goes before the next one is made, so at most one shared database
            // exists at a time.
            rowsDb.reset();
            rowsDbFor.clear();
            auto db = std::make_unique<testsupport::TestDatabase>();
            if (seed)
                seed(db->connection());
            // Stored only after the seed has succeeded. If it throws, rowsDb stays empty, and the
            // next row starts over and does not search a half-filled database.
            rowsDb = std::move(db);
            rowsDbFor = function;
        }
        return rowsDb->connection();
    }
};

// The contains column sets the tick for matching inside the name. Without it a name has to begin
// with the value, so post finds nothing, while zyxPOST with the tick finds customer 9005.
void tst_Search::customerFinds_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("name prefix, any case") << "edNavn"
                                           << "ZYXHANSEN" << false << QList<int>{9001, 9002};
    QTest::newRow("name inside needs the tick") << "edNavn"
                                                << "post" << false << QList<int>{};
    QTest::newRow("name inside") << "edNavn"
                                 << "zyxPOST" << true << QList<int>{9005};
    QTest::newRow("apostrophe") << "edNavn"
                                << "zyxhansen o'b" << false << QList<int>{9002};
    QTest::newRow("comment marker") << "edNavn"
                                    << "1--" << false << QList<int>{9004};
    // The stored 22 33 44 55 reads 22334455 without its blanks, and 3344 lies inside that, so the
    // phone search is not tied to the beginning.
    QTest::newRow("phone without blanks") << "edTelefon"
                                          << "3344" << false << QList<int>{9001};
    QTest::newRow("mobile") << "edTelefon"
                            << "90011" << false << QList<int>{9002};
    QTest::newRow("customer number") << "edKundenr"
                                     << "9002" << false << QList<int>{9002};
    // Customer 9003 exists but has status 0, and without the tick for inactive customers even the
    // exact number gives no hit.
    QTest::newRow("inactive not found by number") << "edKundenr"
                                                  << "9003" << false << QList<int>{};
    QTest::newRow("registration number, any case") << "edRegNr"
                                                   << "ab12345" << false << QList<int>{9001};
    QTest::newRow("postal code") << "edPostnr"
                                 << "500" << false << QList<int>{9002};
    // Customer 9003 has the same postal code as 9001 but is inactive, so only 9001 is expected.
    QTest::newRow("postal place, any case") << "edPoststed"
                                            << "oslo" << false << QList<int>{9001};
}

void tst_Search::customerFinds()
{
    QFETCH(QString, edit);
    QFETCH(QString, value);
    QFETCH(bool, contains);
    QFETCH(QList<int>, expected);
    platform::Connection &c = databaseOfTheRows(seedCustomers);
    // Compared with a new count at the end, to show that the search leaves the customer table as
    // it was, also for values with an apostrophe or a comment marker.
    const int before = c.scalar(QStringLiteral("SELECT count(*) FROM kunde")).toInt();
    testsupport::ScriptedPrompt prompt;
    TfrmKundeSok dlg;
    dlg.setConnection(&c);
    dlg.show();
    child<QCheckBox>(dlg, "cbNavnInneholder")->setChecked(contains);
    child<QLineEdit>(dlg, edit.toLatin1().constData())->setText(value);
    dlg.bbtnOK()->click();
    // The message texts are put into the failure output, so a refused search tells its reason.
    QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
    QList<int> found = keys(dlg, QStringLiteral("ku_id"));
    // The postal-place search may meet customers of the template; only ours count.
    found.erase(std::remove_if(found.begin(), found.end(), [](int k) { return k < 9000; }),
                found.end());
    QCOMPARE(found, expected);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM kunde")).toInt(), before);
}

void tst_Search::customerPercentListsActive_data()
{
    QTest::addColumn<bool>("inactiveToo");
    QTest::newRow("active only") << false;
    QTest::newRow("with inactive") << true;
}

void tst_Search::customerPercentListsActive()
{
    QFETCH(bool, inactiveToo);
    testsupport::TestDatabase db;
    seedCustomers(db.connection());
    // Counted in the database and not written as a number, since the template may hold customers
    // besides the five seeded ones.
    const int expected =
        db.connection()
            .scalar(inactiveToo ? QStringLiteral("SELECT count(*) FROM kunde")
                                : QStringLiteral("SELECT count(*) FROM kunde WHERE ku_status = 1"))
            .toInt();
    TfrmKundeSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    child<QCheckBox>(dlg, "cbInaktiv")->setChecked(inactiveToo);
    // A lone % in the number field asks for the whole list, while other text that is no number is
    // turned down, as customerBadNumberIsRefused shows.
    child<QLineEdit>(dlg, "edKundenr")->setText(QStringLiteral("%"));
    dlg.bbtnOK()->click();
    QCOMPARE(dlg.qryFind->recordCount(), expected);
    // Customer 9003 is the seeded inactive one, so it must be in the list exactly when the tick is
    // set.
    QCOMPARE(keys(dlg, QStringLiteral("ku_id")).contains(9003), inactiveToo);
    QCOMPARE(dlg.sbPanel(0)->text(), QStringLiteral(" Det er funnet %1 poster.").arg(expected));
    QCOMPARE(dlg.bbtnOK()->text(), QStringLiteral("&OK"));
    QVERIFY(dlg.bbtnOK()->isEnabled());
}

// A refusal is one message, a query that was never opened and a button that still offers to
// search. The value 1-- begins with a digit, so reading only the leading number would let it
// through.
void tst_Search::customerBadNumberIsRefused()
{
    testsupport::TestDatabase db;
    testsupport::ScriptedPrompt prompt;
    TfrmKundeSok dlg;
    dlg.setConnection(&db.connection());
    showAndSearch(dlg, {{"edKundenr", QStringLiteral("1--")}});
    QCOMPARE(prompt.texts().size(), 1);
    QVERIFY(prompt.texts().first().startsWith(QStringLiteral("Kundenr. må være et tall")));
    QVERIFY(!dlg.qryFind->isActive());
    QCOMPARE(dlg.bbtnOK()->text(), QStringLiteral("&Søk"));
}

// An empty result still opens the query, which sets it apart from a refused search. OK stays
// disabled because there is no row to pick.
void tst_Search::noHitsKeepsOkDisabled()
{
    testsupport::TestDatabase db;
    TfrmKundeSok dlg;
    dlg.setConnection(&db.connection());
    showAndSearch(dlg, {{"edNavn", QStringLiteral("finnes ikke qqq")}});
    QVERIFY(dlg.qryFind->isActive());
    QVERIFY(!dlg.bbtnOK()->isEnabled());
    QCOMPARE(dlg.sbPanel(0)->text(), QStringLiteral(" Det er funnet 0 poster."));
    QCOMPARE(dlg.sbPanel(1)->text(),
             QStringLiteral(
                 "Utfør nytt søk, eller klikk på avbryt eller tast <Esc> for å lukke vinduet."));
}

// Follows the button through one round: disabled as a search button at opening, enabled once
// something is typed, an OK button after a search with hits, and a search button again when the
// criteria are emptied.
void tst_Search::criteriaChangeTurnsOkIntoSearch()
{
    testsupport::TestDatabase db;
    seedCustomers(db.connection());
    TfrmKundeSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    QVERIFY(!dlg.bbtnOK()->isEnabled());
    QCOMPARE(dlg.bbtnOK()->text(), QStringLiteral("&Søk"));
    child<QLineEdit>(dlg, "edNavn")->setText(QStringLiteral("zyx"));
    QVERIFY(dlg.bbtnOK()->isEnabled());
    QCOMPARE(dlg.sbPanel(1)->text(),
             QStringLiteral("Klikk på søk knappen eller tast <Enter> for å søke."));
    // Enter in a criteria field runs the search (OK is the default button).
    QTest::keyClick(child<QLineEdit>(dlg, "edNavn"), Qt::Key_Return);
    QCOMPARE(dlg.bbtnOK()->text(), QStringLiteral("&OK"));
    QVERIFY(dlg.qryFind->recordCount() > 0);
    QCOMPARE(
        dlg.sbPanel(1)->text(),
        QStringLiteral("Klikk på OK, dobbelklikk eller tast <Enter> for å velge funnet post."));
    // "&Nytt søk" empties the criteria and asks for a new search.
    dlg.btnNyttSok()->click();
    QVERIFY(child<QLineEdit>(dlg, "edNavn")->text().isEmpty());
    QCOMPARE(dlg.bbtnOK()->text(), QStringLiteral("&Søk"));
}

// The place column names the parent of the tested control: box is the criteria box itself, panel
// and deep lie one and two levels down in it, and top is a panel outside it.
void tst_Search::criteriaInsidePanelsCount_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("counts");
    QTest::newRow("text directly in the criteria box") << "box"
                                                       << "text" << true;
    QTest::newRow("text in a panel of the box") << "panel"
                                                << "text" << true;
    QTest::newRow("text two panels deep") << "deep"
                                          << "text" << true;
    QTest::newRow("check box in a panel") << "panel"
                                          << "check" << true;
    QTest::newRow("combo box in a panel") << "panel"
                                          << "combo" << true;
    QTest::newRow("text outside the criteria box") << "top"
                                                   << "text" << false;
    QTest::newRow("combo box outside the criteria box") << "top"
                                                        << "combo" << false;
}

// A criterion counts wherever it sits inside the criteria box, also in a panel there;
// nothing outside the box turns OK into a search.
void tst_Search::criteriaInsidePanelsCount()
{
    QFETCH(QString, place);
    QFETCH(QString, kind);
    QFETCH(bool, counts);
    platform::Connection &c = databaseOfTheRows(nullptr);
    // The base window itself is used, so the criteria of a derived window cannot take part in the
    // outcome.
    TfrmGenericSok dlg;
    dlg.setConnection(&c);
    // Both panels are made on every row, also when the control goes elsewhere, because the inner
    // one needs the outer one as its parent.
    QWidget *panel = new QWidget(dlg.pnlSearchObjects());
    QWidget *inner = new QWidget(panel);
    // The casts give all branches of the conditional the common type QWidget *.
    QWidget *parent = place == QLatin1String("box") ? static_cast<QWidget *>(dlg.pnlSearchObjects())
                      : place == QLatin1String("panel") ? panel
                      : place == QLatin1String("deep")  ? inner
                                                        : static_cast<QWidget *>(dlg.pnlBaseTop());
    QLineEdit *text = nullptr;
    QCheckBox *check = nullptr;
    QComboBox *combo = nullptr;
    if (kind == QLatin1String("text"))
        text = new QLineEdit(parent);
    else if (kind == QLatin1String("check"))
        check = new QCheckBox(QStringLiteral("Kun aktive"), parent);
    else
        combo = new QComboBox(parent);
    // Filling an empty combo box makes its first entry current, so choosing index 1 later is a
    // real change and not a repeat.
    if (combo)
        combo->addItems({QStringLiteral("Alle"), QStringLiteral("Avdeling 1")});
    dlg.show();
    QVERIFY(!dlg.bbtnOK()->isEnabled());
    // Kept because a control outside the box must leave the hint as it was, whatever its text is.
    const QString hintBefore = dlg.sbPanel(1)->text();
    if (text)
        QTest::keyClicks(text, QStringLiteral("205"));
    else if (check)
        check->setChecked(true);
    else
        combo->setCurrentIndex(1);
    // Typing outside the box must leave the button disabled. Its text is the search text in both
    // cases, since no search has run.
    QCOMPARE(dlg.bbtnOK()->isEnabled(), counts);
    QCOMPARE(dlg.bbtnOK()->text(), QStringLiteral("&Søk"));
    QCOMPARE(dlg.sbPanel(1)->text(),
             counts ? QStringLiteral("Klikk på søk knappen eller tast <Enter> for å søke.")
                    : hintBefore);
}

// The handler registered here stands in for the modal run: it shows the dialog, works it by keys
// and returns its result to Execute.
void tst_Search::escapeReturnsMinusOne()
{
    testsupport::TestDatabase db;
    seedCustomers(db.connection());
    testsupport::ScriptedPrompt prompt;
    prompt.onDialog(QStringLiteral("frmKundeSok"), [](QDialog &d) {
        d.show();
        d.findChild<QLineEdit *>(QStringLiteral("edNavn"))->setText(QStringLiteral("zyx"));
        QTest::keyClick(d.findChild<QLineEdit *>(QStringLiteral("edNavn")), Qt::Key_Return);
        // Pressed after a search with hits, so there is a current row that Escape must not pick.
        QTest::keyClick(d.findChild<QLineEdit *>(QStringLiteral("edNavn")), Qt::Key_Escape);
        return d.result();
    });
    TfrmKundeSok dlg;
    dlg.setConnection(&db.connection());
    // -1 tells the caller that nothing was picked, which keeps it apart from the positive keys
    // seeded here.
    QCOMPARE(dlg.Execute(QStringLiteral("KU_ID")).toInt(), -1);
}

void tst_Search::pickReturnsKey()
{
    testsupport::TestDatabase db;
    seedCustomers(db.connection());
    testsupport::ScriptedPrompt prompt;
    prompt.onDialog(QStringLiteral("frmKundeSok"), [](QDialog &d) {
        d.show();
        // Only customer 9002 has a mobile number with these digits, so the first row of the result
        // is the one to pick.
        d.findChild<QLineEdit *>(QStringLiteral("edTelefon"))->setText(QStringLiteral("90011"));
        auto *ok = d.findChild<QPushButton *>(QStringLiteral("bbtnOK"));
        ok->click(); // search
        // Enter in the grid picks the current row.
        QTest::keyClick(d.findChild<QTableView *>(QStringLiteral("dbgResultsNyDBTableView1")),
                        Qt::Key_Return);
        return d.result();
    });
    TfrmKundeSok dlg;
    dlg.setConnection(&db.connection());
    // The key field is named in upper case while the column is ku_id, so the lookup must not
    // depend on case.
    QCOMPARE(dlg.Execute(QStringLiteral("KU_ID")).toInt(), 9002);
}

void tst_Search::pickIntoDatasetAndField()
{
    testsupport::TestDatabase db;
    seedCustomers(db.connection());
    testsupport::ScriptedPrompt prompt;
    // One handler answers both Execute calls below, so both forms pick customer 9005 and differ
    // only in what they do with the key.
    prompt.onDialog(QStringLiteral("frmKundeSok"), [](QDialog &d) {
        d.show();
        d.findChild<QLineEdit *>(QStringLiteral("edKundenr"))->setText(QStringLiteral("9005"));
        auto *ok = d.findChild<QPushButton *>(QStringLiteral("bbtnOK"));
        // The first click runs the search. The button then stands for OK, and the second click
        // picks the only hit.
        ok->click();
        ok->click();
        return d.result();
    });
    platform::Query kunder(&db.connection());
    kunder.setSql(QStringLiteral("SELECT ku_id, ku_navn FROM kunde ORDER BY ku_id"));
    kunder.open();
    {
        TfrmKundeSok dlg;
        dlg.setConnection(&db.connection());
        // This form moves the given dataset to the picked row. That row must be in the dataset,
        // which is why the query above lists every customer.
        QVERIFY(dlg.Execute(&kunder, QStringLiteral("KU_ID")));
        QCOMPARE(kunder.fieldByName(QStringLiteral("ku_id")).asInteger(), 9005);
    }
    platform::Query ordre(&db.connection());
    ordre.setSql(QStringLiteral("SELECT or_id, or_ku_id FROM ordre WHERE or_id = 7001"));
    ordre.setUpdateTable(QStringLiteral("ordre"));
    ordre.open();
    {
        TfrmKundeSok dlg;
        dlg.setConnection(&db.connection());
        // This form writes the key into the field and leaves the dataset in the edit state, so
        // posting or cancelling is left to the caller.
        QVERIFY(dlg.Execute(&ordre.fieldByName(QStringLiteral("or_ku_id"))));
        QCOMPARE(ordre.state(), platform::DatasetState::Edit);
        QCOMPARE(ordre.fieldByName(QStringLiteral("or_ku_id")).asInteger(), 9005);
    }
}

void tst_Search::supplierFinds_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("expected");
    // The two seeded names are written in different case, Zyxdekk and ZYXDEKK, and one search has
    // to find both.
    QTest::newRow("name, any case") << "edNavn"
                                    << "ZYXDEKK" << QList<int>{501, 502};
    QTest::newRow("name with apostrophe") << "edNavn"
                                          << "zyxdekk o'" << QList<int>{502};
    QTest::newRow("phone prefix") << "edTelefon"
                                  << "5512" << QList<int>{501};
    QTest::newRow("none") << "edNavn"
                          << "qqq" << QList<int>{};
}

void tst_Search::supplierFinds()
{
    QFETCH(QString, edit);
    QFETCH(QString, value);
    QFETCH(QList<int>, expected);
    // The lambda captures nothing, and it must stay so: only then does it turn into the plain
    // function pointer that databaseOfTheRows takes.
    platform::Connection &c = databaseOfTheRows([](platform::Connection &k) {
        k.execScript(QStringLiteral(
            "INSERT INTO leverandor (le_id, le_navn, le_telefon) VALUES"
            " (501, 'Zyxdekk AS', '55123456'), (502, 'ZYXDEKK O''Neil', '22000000');"));
    });
    TfrmLeverandorSok dlg;
    dlg.setConnection(&c);
    // The name pointer refers to a temporary byte array that lives until this statement ends. Kept
    // in a variable for a later statement, the pair would point to freed memory.
    showAndSearch(dlg, {{edit.toLatin1().constData(), value}});
    QCOMPARE(keys(dlg, QStringLiteral("le_id")), expected);
}

// A width of 100000 fits no desktop, so the window keeps its designed 610. The stored state 1 must
// not open it minimised either.
void tst_Search::storedWidthWiderThanDesktopIsIgnored()
{
    {
        platform::Registry reg;
        reg.writeInteger(QStringLiteral("Windows\\frmLeverandorSok"), QStringLiteral("WindowWidth"),
                         100000);
        reg.writeInteger(QStringLiteral("Windows\\frmLeverandorSok"), QStringLiteral("WindowState"),
                         1);
        reg.sync();
    }
    TfrmLeverandorSok dlg;
    dlg.show();
    QCOMPARE(dlg.width(), 610);
    QVERIFY(!dlg.isMinimized());
    QCOMPARE(dlg.lblTitle()->text(), dlg.windowTitle());
    // Closing stores the window memory again, so the oversized width is replaced by the real one.
    dlg.reject();
    platform::Registry reg;
    QCOMPARE(reg.integerOr(QStringLiteral("Windows\\frmLeverandorSok"),
                           QStringLiteral("WindowWidth"), 0),
             610);
}

void tst_Search::exportWritesSpreadsheet()
{
    testsupport::TestDatabase db;
    seedCustomers(db.connection());
    // Notes the document handed over for opening, so the test can compare it with the path that
    // ExportToExcel returned.
    testsupport::RecordingLauncher launcher;
    TfrmKundeSok dlg;
    dlg.setConnection(&db.connection());
    showAndSearch(dlg, {{"edNavn", QStringLiteral("zyxhansen")}});
    const QString path = dlg.ExportToExcel();
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("search_result.xlsx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(2), QByteArray("PK")); // a zip container, as every .xlsx
    QCOMPARE(launcher.documents, QStringList{path});
    // Closed before the removal, because Windows does not delete a file that is still open.
    f.close();
    QFile::remove(path);
}

// With an invoice number a central shop sees statuses 1 to 5, and 6 as well with the tick for
// deleted orders, while a local shop sees all nine. Without a number, the tick for deleted orders
// gives status 6 alone. Otherwise the not-invoiced tick decides: on, it gives statuses up to 2 for
// a central shop and up to 3 for a local one; off, it gives those above. Hiding quotes takes out
// status 1.
void tst_Search::orderStatusClause_data()
{
    QTest::addColumn<bool>("ulmaro");
    QTest::addColumn<bool>("withNumber");
    QTest::addColumn<bool>("slettede");
    QTest::addColumn<bool>("ikkeFakturert");
    QTest::addColumn<bool>("skjulTilbud");
    QTest::addColumn<QList<int>>("statuses");
    const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("central, number, deleted")
        << true << true << true << false << false << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("central, number")
        << true << true << false << false << false << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("local, number, deleted") << false << true << true << false << false << all;
    // The not-invoiced tick is on here and still all nine statuses come, so the invoice number
    // outranks it.
    QTest::newRow("local, number") << false << true << false << true << false << all;
    // Both ticks are on, and only status 6 comes: the tick for deleted orders outranks the one for
    // not invoiced.
    QTest::newRow("central, deleted") << true << false << true << true << false << QList<int>{6};
    QTest::newRow("local, deleted") << false << false << true << false << false << QList<int>{6};
    QTest::newRow("central, not invoiced, no quotes")
        << true << false << false << true << true << QList<int>{2};
    QTest::newRow("local, not invoiced, no quotes")
        << false << false << false << true << true << QList<int>{2, 3};
    QTest::newRow("central, not invoiced")
        << true << false << false << true << false << QList<int>{1, 2};
    QTest::newRow("local, not invoiced")
        << false << false << false << true << false << QList<int>{1, 2, 3};
    // Status 3 is the one that changes sides: it counts as invoiced in a central shop and as not
    // invoiced in a local one.
    QTest::newRow("central, invoiced")
        << true << false << false << false << false << QList<int>{3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("local, invoiced")
        << false << false << false << false << false << QList<int>{4, 5, 6, 7, 8, 9};
}

void tst_Search::orderStatusClause()
{
    QFETCH(bool, ulmaro);
    QFETCH(bool, withNumber);
    QFETCH(bool, slettede);
    QFETCH(bool, ikkeFakturert);
    QFETCH(bool, skjulTilbud);
    QFETCH(QList<int>, statuses);
    platform::Connection *db = nullptr;
    // Seeding runs many statements, and an exception from one of them becomes a failed test with
    // its message. A pointer carries the result out of the try block, since a reference could not
    // be bound inside it and used after it.
    try {
        db = &databaseOfTheRows(seedOrders);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    platform::Connection &c = *db;
    testsupport::ScriptedPrompt prompt;
    TfrmOrdreSok dlg;
    // Set before show, because showing runs the first search and that search should already know
    // the kind of shop.
    dlg.UlmaroStyrt = ulmaro;
    dlg.setConnection(&c);
    dlg.show(); // searches at once
    QVERIFY(dlg.qryFind->isActive());
    QVERIFY(child<QCheckBox>(dlg, "cbIkkeFakturert")->isChecked());
    child<QCheckBox>(dlg, "cbTaMedSlettede")->setChecked(slettede);
    child<QCheckBox>(dlg, "cbIkkeFakturert")->setChecked(ikkeFakturert);
    child<QCheckBox>(dlg, "cbSkjulTilbud")->setChecked(skjulTilbud);
    // The nine seeded orders have registrations ZX1 to ZX9, so this prefix takes them all and
    // leaves out order 7001 with AB12345. Only the status clause is then left to decide.
    child<QLineEdit>(dlg, "edRegNr")->setText(QStringLiteral("zx"));
    if (withNumber)
        child<QLineEdit>(dlg, "edFaktnr")->setText(QStringLiteral("555"));
    dlg.bbtnOK()->click();
    QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
    // Taking 7100 from the id gives the status, since order 7104 has status 4 and so on, so the
    // result can be compared directly with the status list.
    QList<int> found;
    for (int id : keys(dlg, QStringLiteral("or_id")))
        found << id - 7100;
    QCOMPARE(ours(found, 1, 9), statuses);
}

// The not-invoiced tick is off for all these rows, so only statuses above 3 can come: 7104 to
// 7109. Searches for the owner, which all nine orders share, therefore give six hits and not nine.
void tst_Search::orderFinds_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("owner name, any case")
        << "edNavn"
        << "HANSEN BIL" << QList<int>{7104, 7105, 7106, 7107, 7108, 7109};
    // The name field takes a phone number as well; the value is the beginning of the owner's 22 33
    // 44 55.
    QTest::newRow("owner phone") << "edNavn"
                                 << "22 33" << QList<int>{7104, 7105, 7106, 7107, 7108, 7109};
    // The value lies inside Ref 7, so the reference is not matched from its beginning only.
    QTest::newRow("reference inside") << "edRef"
                                      << "ef 7" << QList<int>{7107};
    QTest::newRow("text with apostrophe") << "edTekst"
                                          << "o'brien" << QList<int>{7105};
    QTest::newRow("order number") << "edOrdrenr"
                                  << "7108" << QList<int>{7108};
    // The text is found on the line of order 7106, whose own text is empty, so the free-text
    // search must reach the order lines too.
    QTest::newRow("line text") << "edTekst"
                               << "1--GAM" << QList<int>{7106};
    QTest::newRow("registration prefix, any case") << "edRegNr"
                                                   << "zx9" << QList<int>{7109};
}

void tst_Search::orderFinds()
{
    QFETCH(QString, edit);
    QFETCH(QString, value);
    QFETCH(QList<int>, expected);
    platform::Connection &c = databaseOfTheRows(seedOrders);
    // Compared with a new count after the search, to show that the search itself neither adds nor
    // removes orders.
    const int before = c.scalar(QStringLiteral("SELECT count(*) FROM ordre")).toInt();
    TfrmOrdreSok dlg;
    dlg.setConnection(&c);
    dlg.show();
    child<QCheckBox>(dlg, "cbIkkeFakturert")->setChecked(false); // invoiced: status above 3
    child<QLineEdit>(dlg, edit.toLatin1().constData())->setText(value);
    dlg.bbtnOK()->click();
    // Order 7001 also has status 4, but lies outside this range and is dropped before the
    // comparison.
    QCOMPARE(ours(keys(dlg, QStringLiteral("or_id")), 7100, 7199), expected);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM ordre")).toInt(), before);
    if (expected == QList<int>{7106}) {
        // The line with the department's stock, what open orders and open tyre-hotel
        // reservations hold, and what is left.
        QCOMPARE(dlg.qryOrdrelinjer->recordCount(), 1);
        QCOMPARE(dlg.qryOrdrelinjer->fieldByName(QStringLiteral("bh_antall")).value().toDouble(),
                 10.0);
        // Order 7102 holds three and the open reservation two. The 50 pieces of the other
        // reservation and the line of 7106 itself are not in the sum, and taking 5 from the stock
        // of 10 leaves 5.
        QCOMPARE(dlg.qryOrdrelinjer->fieldByName(QStringLiteral("IOrdre")).value().toDouble(), 5.0);
        QCOMPARE(dlg.qryOrdrelinjer->fieldByName(QStringLiteral("Disponibelt")).value().toDouble(),
                 5.0);
    }
    // The memo follows the current order.
    if (!expected.isEmpty() && dlg.qryFind->locate(QStringLiteral("or_id"), expected.first()))
        QCOMPARE(dlg.memFritekst->toPlainText(),
                 dlg.qryFind->fieldByName(QStringLiteral("OrdreFritekst")).asString());
}

// Watches the not-invoiced tick while other fields are used. An invoice number or the invoice date
// tick takes it off; an order number, or taking the date tick away, puts it back; and a new search
// ends with it on.
void tst_Search::orderInvoiceNumberTicks()
{
    testsupport::TestDatabase db;
    seedOrders(db.connection());
    TfrmOrdreSok dlg;
    dlg.UlmaroStyrt = true;
    dlg.setConnection(&db.connection());
    dlg.show();
    auto *ikke = child<QCheckBox>(dlg, "cbIkkeFakturert");
    // The digit is typed as a key, the way a user does it. setText would emit textChanged but not
    // textEdited, so a window listening for the latter would not react.
    QTest::keyClicks(child<QLineEdit>(dlg, "edFaktnr"), QStringLiteral("5"));
    QVERIFY(!ikke->isChecked());
    QTest::keyClicks(child<QLineEdit>(dlg, "edOrdrenr"), QStringLiteral("7"));
    QVERIFY(ikke->isChecked());
    child<QCheckBox>(dlg, "cbFakturadato")->setChecked(true);
    QVERIFY(!ikke->isChecked());
    child<QCheckBox>(dlg, "cbFakturadato")->setChecked(false);
    QVERIFY(ikke->isChecked());
    dlg.btnNyttSok()->click();
    QVERIFY(child<QLineEdit>(dlg, "edFaktnr")->text().isEmpty());
    QVERIFY(ikke->isChecked());
}

void tst_Search::appointmentFinds_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("limitDates");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("customer name, any case") << "edNavn"
                                             << "zyxhansen b" << false << QList<int>{61};
    // The name field also searches the appointment's own text, and there the match lies inside the
    // text although the tick for matching inside names is off.
    QTest::newRow("appointment text") << "edNavn"
                                      << "O'HARA" << false << QList<int>{62};
    QTest::newRow("registration") << "edRegNr"
                                  << "ab1" << false << QList<int>{61};
    // Only the digits of the value count, so nr 7001 becomes 7001, the order that appointment 61
    // belongs to.
    QTest::newRow("order number from its digits") << "edOrdrenr"
                                                  << "nr 7001" << false << QList<int>{61};
    // The value is empty, so the date limit alone decides: the appointments one and two days ahead
    // come, and the one 90 days ahead does not.
    QTest::newRow("date limit leaves out the far one") << "edNavn"
                                                       << "" << true << QList<int>{61, 62};
}

void tst_Search::appointmentFinds()
{
    QFETCH(QString, edit);
    QFETCH(QString, value);
    QFETCH(bool, limitDates);
    QFETCH(QList<int>, expected);
    // Order 7001 gets its owner here, which is what lets appointment 61 be found by the name of
    // customer 9001. The times are counted from the moment of seeding, so the distances to the
    // date limit stay the same whenever the test runs.
    platform::Connection &c = databaseOfTheRows([](platform::Connection &k) {
        seedCustomers(k);
        k.execScript(QStringLiteral(
            "UPDATE ordre SET or_bileier_id = 9001 WHERE or_id = 7001;"
            "INSERT INTO avtalebok (ab_id, ab_or_id, ab_fra, ab_til, ab_tekst) VALUES"
            " (61, 7001, localtimestamp + interval '1 day', localtimestamp + interval "
            "'1 day 1 hour', NULL),"
            " (62, NULL, localtimestamp + interval '2 days', localtimestamp + interval "
            "'2 days 1 hour', 'Hjulskift o''Hara'),"
            " (63, NULL, localtimestamp + interval '90 days', localtimestamp + interval "
            "'90 days 1 hour', 'Senere');"));
    });
    testsupport::ScriptedPrompt prompt;
    TfrmAvtaleSok dlg;
    dlg.setConnection(&c);
    dlg.show();
    // Taken off so that the row with zyxhansen b is found as the beginning of a name.
    child<QCheckBox>(dlg, "cbNavnInneholder")->setChecked(false);
    // Set on every row, on or off, so the result does not depend on how the window opens.
    child<QCheckBox>(dlg, "cbDato")->setChecked(limitDates);
    child<QLineEdit>(dlg, edit.toLatin1().constData())->setText(value);
    dlg.bbtnOK()->click();
    QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
    QCOMPARE(keys(dlg, QStringLiteral("ab_id")), expected);
}

void tst_Search::purchaseOrderFinds_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("onlyOpen");
    QTest::addColumn<QList<int>>("expected");
    // Order 302 has status 3, delivered, and is the one left out. Statuses 0 and 42 both count as
    // open.
    QTest::newRow("open ones") << "edFritekst"
                               << "" << true << QList<int>{301, 303};
    QTest::newRow("all") << "edFritekst"
                         << "" << false << QList<int>{301, 302, 303};
    QTest::newRow("supplier name, any case") << "edLeverandor"
                                             << "zyxdekk" << false << QList<int>{301, 302};
    QTest::newRow("free text with apostrophe") << "edFritekst"
                                               << "o'neil" << false << QList<int>{303};
    QTest::newRow("number") << "edBestnr"
                            << "302" << false << QList<int>{302};
}

void tst_Search::purchaseOrderFinds()
{
    QFETCH(QString, edit);
    QFETCH(QString, value);
    QFETCH(bool, onlyOpen);
    QFETCH(QList<int>, expected);
    // Order 301 is the only one to get a line, which the last check of the test uses to see
    // whether the lines follow the current order.
    platform::Connection &c = databaseOfTheRows([](platform::Connection &k) {
        const int av = department(k);
        k.execScript(QStringLiteral("INSERT INTO leverandor (le_id, le_navn) VALUES (501, 'Zyxdekk "
                                    "AS'), (502, 'Annen Zyx');"));
        k.exec(QStringLiteral(
                   "INSERT INTO bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_status, "
                   "be_fritekst) VALUES"
                   " (301, :av, 501, localtimestamp, 0, 'zyx'), (302, :av, 501, localtimestamp, 3, "
                   "'zyx'),"
                   " (303, :av, 502, localtimestamp, 42, 'zyx bil til O''Neil')"),
               {{QStringLiteral("av"), av}});
        k.execScript(QStringLiteral(
            "INSERT INTO bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_navn, bl_bestilt) VALUES"
            " (1, 301, 'X1', 'Ventil', 4);"));
    });
    testsupport::ScriptedPrompt prompt;
    TfrmBestillingSok dlg;
    dlg.setConnection(&c);
    dlg.show();
    QVERIFY(dlg.bbtnOK()->isEnabled()); // "Kun uleverte" counts as changed
    child<QRadioButton>(dlg, onlyOpen ? "cbKunUleverte" : "cbAlle")->setChecked(true);
    // All three seeded orders have zyx in their free text, so this keeps orders of the template
    // out. On the row with its own free text the next statement replaces it.
    child<QLineEdit>(dlg, "edFritekst")->setText(QStringLiteral("zyx"));
    if (!value.isEmpty())
        child<QLineEdit>(dlg, edit.toLatin1().constData())->setText(value);
    dlg.bbtnOK()->click();
    QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
    QCOMPARE(keys(dlg, QStringLiteral("be_id")), expected);
    // Takes the first expected key without asking whether there is one, so every row of this test
    // must expect at least one order.
    QVERIFY(dlg.qryFind->locate(QStringLiteral("be_id"), expected.first()));
    QCOMPARE(dlg.qryFind->fieldByName(QStringLiteral("Statustekst")).asString(),
             expected.first() == 302   ? QStringLiteral("Levert")
             : expected.first() == 303 ? QStringLiteral("Bestilling sendt til HK.")
                                       : QStringLiteral("Registrert"));
    // The line query has to follow the row found by locate: one line for 301 and none for the
    // other two.
    QCOMPARE(dlg.qryBetillingslinjer->recordCount(), expected.first() == 301 ? 1 : 0);
}

// Each search window after a search, grabbed to a picture; with MOLVEX_PICTURES set
// they are written there to look at.
void tst_Search::pictures()
{
    testsupport::TestDatabase db;
    seedOrders(db.connection());
    testsupport::ScriptedPrompt prompt;
    // Without the variable the windows are still searched and grabbed; only writing the files is
    // left out.
    const QString folder = qEnvironmentVariable("MOLVEX_PICTURES");
    // Held through the base class, so windows of five classes can go through the same loop and
    // each is destroyed with the list.
    std::vector<std::unique_ptr<TfrmGenericSok>> dialogs;
    dialogs.push_back(std::make_unique<TfrmKundeSok>());
    dialogs.push_back(std::make_unique<TfrmAvtaleSok>());
    dialogs.push_back(std::make_unique<TfrmOrdreSok>());
    dialogs.push_back(std::make_unique<TfrmBestillingSok>());
    dialogs.push_back(std::make_unique<TfrmLeverandorSok>());
    for (auto &dlg : dialogs) {
        dlg->setConnection(&db.connection());
        dlg->show();
        // A first opening is maximised, so the state is set to normal before the size, which gives
        // all pictures the same 900 by 600.
        dlg->setWindowState(Qt::WindowNoState);
        dlg->resize(900, 600);
        // Not every window has to have a name field; one without it is searched with the criteria
        // it opened with.
        if (auto *navn = dlg->findChild<QLineEdit *>(QStringLiteral("edNavn")))
            navn->setText(QStringLiteral("zyx"));
        // A window whose button already says OK has its result, and a click would pick a row
        // instead of searching.
        if (dlg->bbtnOK()->text() == QStringLiteral("&Søk"))
            dlg->bbtnOK()->click();
        const QImage img = dlg->grab().toImage();
        QVERIFY(!img.isNull());
        if (!folder.isEmpty())
            QVERIFY(img.save(QDir(folder).filePath(dlg->objectName() + QStringLiteral(".png"))));
    }
}

void tst_Search::downArrowMovesToGrid()
{
    testsupport::TestDatabase db;
    seedCustomers(db.connection());
    TfrmKundeSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    // hasFocus() is true only in the active window, so the dialog is made active before the focus
    // is tested.
    QApplication::setActiveWindow(&dlg);
    auto *navn = child<QLineEdit>(dlg, "edNavn");
    navn->setFocus();
    // Before a search there is nothing to go to.
    QTest::keyClick(navn, Qt::Key_Down);
    QVERIFY(navn->hasFocus());
    navn->setText(QStringLiteral("zyx"));
    dlg.bbtnOK()->click();
    // The search may have moved the focus, so it is put back to make sure the key press starts in
    // the name field.
    navn->setFocus();
    QTest::keyClick(navn, Qt::Key_Down);
    QVERIFY(dlg.dbgResultsNyDBTableView1()->hasFocus());
}

// No connection is set, as the tick is stored on closing and read on opening without a search. The
// first opening shows the designed state, unticked, because the settings were just cleared.
void tst_Search::nameContainsIsRemembered()
{
    {
        TfrmKundeSok dlg;
        dlg.show();
        QVERIFY(!child<QCheckBox>(dlg, "cbNavnInneholder")->isChecked());
        child<QCheckBox>(dlg, "cbNavnInneholder")->setChecked(true);
        dlg.reject();
    }
    TfrmKundeSok again;
    again.show();
    QVERIFY(child<QCheckBox>(again, "cbNavnInneholder")->isChecked());
}

// No stored window memory: maximised. Closed from there, the normal size and place are
// kept with state 2; a stored normal state opens at the stored size and place.
void tst_Search::firstOpeningIsMaximisedThenStoredPlace()
{
    const QString key = QStringLiteral("Windows\\frmLeverandorSok");
    // The part of the screen a maximised window may fill, without task bars and the like.
    const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TfrmLeverandorSok dlg;
        dlg.show();
        // The window system may carry out the maximising after show has returned, so this check
        // and the next one are repeated until they hold or the time is up.
        QTRY_VERIFY(dlg.isMaximized());
        QTRY_COMPARE(dlg.frameGeometry().size(), desk.size());
        dlg.reject();
    }
    platform::Registry reg;
    QCOMPARE(reg.integerOr(key, QStringLiteral("WindowState"), -1), 2);
    // 610 by 400 is the normal size kept behind the maximised one; storing the size on screen
    // would lose it.
    QCOMPARE(reg.integerOr(key, QStringLiteral("WindowWidth"), 0), 610);
    QCOMPARE(reg.integerOr(key, QStringLiteral("WindowHeight"), 0), 400);
    // State 0 together with all four numbers describes a normal window, which the next opening
    // must follow exactly.
    reg.writeInteger(key, QStringLiteral("WindowState"), 0);
    reg.writeInteger(key, QStringLiteral("WindowWidth"), 700);
    reg.writeInteger(key, QStringLiteral("WindowHeight"), 450);
    reg.writeInteger(key, QStringLiteral("WindowLeft"), 40);
    reg.writeInteger(key, QStringLiteral("WindowTop"), 30);
    reg.sync();
    {
        TfrmLeverandorSok dlg;
        dlg.show();
        QCoreApplication::processEvents();
        QVERIFY(!dlg.isMaximized());
        QCOMPARE(dlg.size(), QSize(700, 450));
        QCOMPARE(dlg.pos(), QPoint(40, 30));
        // Only the place is changed, so the stored edges must become 60 and 50 while the width
        // stays 700.
        dlg.move(60, 50);
        dlg.reject();
    }
    platform::Registry after;
    QCOMPARE(after.integerOr(key, QStringLiteral("WindowState"), -1), 0);
    QCOMPARE(after.integerOr(key, QStringLiteral("WindowLeft"), 0), 60);
    QCOMPARE(after.integerOr(key, QStringLiteral("WindowTop"), 0), 50);
    QCOMPARE(after.integerOr(key, QStringLiteral("WindowWidth"), 0), 700);
}

// The grids show the captions, not the statement's column names, and amounts and
// dates in the shop's formats.
void tst_Search::resultColumnsHaveCaptionsAndFormats_data()
{
    // The captions are compared as whole lists, so an added, missing or moved column fails the
    // row.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("customer") << "frmKundeSok" << QStringList{"Kundenr.",     "Navn",    "Adresse",
                                                              "Postnr./Sted", "Telefon", "Mobil"};
    QTest::newRow("order") << "frmOrdreSok"
                           << QStringList{"Tilbudnr.",     "Ordrenr.",     "Fakturanr.",
                                          "Ordredato",     "Fakturadato",  "Reg.nr.",
                                          "Navn",          "Postnr./Sted", "Kundens ref.",
                                          "Sum inkl. mva", "Lager",        "Avdeling",
                                          "Avtale"};
    QTest::newRow("supplier") << "frmLeverandorSok"
                              << QStringList{"Lev.nr.", "Navn", "Adresse 1", "Adresse 2",
                                             "Adresse 3"};
}

void tst_Search::resultColumnsHaveCaptionsAndFormats()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, captions);
    // Amounts and dates are checked as text further down, so the language has to be fixed: decimal
    // comma, day before month. The setting belongs to the process and stays in force for the tests
    // that follow.
    QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    testsupport::TestDatabase db;
    seedOrders(db.connection());
    // A cash sale of 1 504,50 charged as 1 505,00: the list shows what was charged.
    db.connection().exec(QStringLiteral("UPDATE ordre SET or_sum_inkl_mva = 1504.5, "
                                        "or_sum_oreavr = 0.5, or_dato = "
                                        "'2026-03-07 10:15' WHERE or_id = 7104"));
    std::unique_ptr<TfrmGenericSok> dlg;
    if (dialog == QLatin1String("frmKundeSok"))
        dlg = std::make_unique<TfrmKundeSok>();
    else if (dialog == QLatin1String("frmOrdreSok"))
        dlg = std::make_unique<TfrmOrdreSok>();
    else
        dlg = std::make_unique<TfrmLeverandorSok>();
    dlg->setConnection(&db.connection());
    dlg->show();
    // The customer window needs a criterion before it searches. For orders the not-invoiced tick
    // has to go, or order 7104 with status 4 would not be listed. The supplier window gets nothing
    // typed, as only its captions are checked.
    if (dialog == QLatin1String("frmKundeSok"))
        child<QLineEdit>(*dlg, "edKundenr")->setText(QStringLiteral("%"));
    if (dialog == QLatin1String("frmOrdreSok"))
        child<QCheckBox>(*dlg, "cbIkkeFakturert")->setChecked(false);
    // Skipped for a window that already shows its result, since the click would then pick a row
    // and close it.
    if (dlg->bbtnOK()->text() == QStringLiteral("&Søk"))
        dlg->bbtnOK()->click();
    // Asked through the model, because it gives the captions and formatted texts that the grid
    // draws, while the query holds raw names and values.
    QAbstractItemModel *m = dlg->dbgResultsNyDBTableView1()->model();
    QStringList shown;
    for (int c = 0; c < m->columnCount(); ++c)
        shown << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(shown, captions);
    if (dialog != QLatin1String("frmOrdreSok"))
        return;
    QVERIFY(dlg->qryFind->locate(QStringLiteral("or_id"), 7104));
    // The record number counts from 0 here, so it can be used as the model's row as it stands.
    const int row = dlg->qryFind->recNo();
    // The column is looked up by its caption, which works because the shown captions were just
    // found equal to this list. The thousands mark is a no-break space; an ordinary blank in the
    // expected text would not match.
    QCOMPARE(m->index(row, captions.indexOf(QStringLiteral("Sum inkl. mva"))).data().toString(),
             QStringLiteral("1\u00a0505,00"));
    QCOMPARE(m->index(row, captions.indexOf(QStringLiteral("Ordredato"))).data().toString(),
             QStringLiteral("07.03.2026"));
}

// Columns share the grid's width, none narrower than its caption; a column the user
// drags keeps its width through the next search.
void tst_Search::columnsFillTheWidthAndKeepTheirCaption()
{
    testsupport::TestDatabase db;
    seedCustomers(db.connection());
    TfrmKundeSok dlg;
    dlg.setConnection(&db.connection());
    showAndSearch(dlg, {{"edKundenr", QStringLiteral("%")}});
    // The first opening is maximised, and a window in that state would not follow the resize.
    dlg.setWindowState(Qt::WindowNoState);
    dlg.resize(1200, 600);
    // Lets waiting resize and layout events run, so the widths measured below belong to the new
    // window size.
    QCoreApplication::processEvents();
    QTableView *grid = dlg.dbgResultsNyDBTableView1();
    QHeaderView *h = grid->horizontalHeader();
    int total = 0;
    for (int i = 0; i < h->count(); ++i) {
        // sectionSizeHint is the width the header needs for its caption, so no caption may be cut
        // off.
        QVERIFY(h->sectionSize(i) >= h->sectionSizeHint(i));
        total += h->sectionSize(i);
    }
    // An exact match means neither an empty strip to the right nor columns that run out of view.
    QCOMPARE(total, grid->viewport()->width());
    // Resizing by code gives the same sectionResized signal as dragging does, so it stands for a
    // user's change of the Navn column.
    h->resizeSection(1, 333);
    // Goes through a whole new search, since opening the query again is the point where the widths
    // could be shared out anew.
    dlg.btnNyttSok()->click();
    child<QLineEdit>(dlg, "edKundenr")->setText(QStringLiteral("%"));
    dlg.bbtnOK()->click();
    QCOMPARE(h->sectionSize(1), 333);
}

// A result layout stored while the grid had other columns does not upset the grid:
// every column stays there, none of width 0. The grid's own layout is kept.
void tst_Search::foreignStoredLayoutIsIgnored()
{
    {
        // Makes a saved header state that does not fit: nine columns, the third of width 0, where
        // the customer grid has six. The header needs a model, because without one it has no
        // sections to save.
        QStandardItemModel wider(0, 9);
        QHeaderView old(Qt::Horizontal);
        old.setModel(&wider);
        for (int i = 0; i < 9; ++i)
            old.resizeSection(i, i == 2 ? 0 : 40);
        platform::Registry reg;
        // The header state is binary and the registry value is text, so it is stored as base64.
        reg.writeString(QStringLiteral("Windows\\frmKundeSok\\dbgResultsNy"),
                        QStringLiteral("Layout"), QString::fromLatin1(old.saveState().toBase64()));
        reg.sync();
    }
    testsupport::TestDatabase db;
    seedCustomers(db.connection());
    TfrmKundeSok dlg;
    dlg.setConnection(&db.connection());
    showAndSearch(dlg, {{"edKundenr", QStringLiteral("%")}});
    QCoreApplication::processEvents();
    QHeaderView *h = dlg.dbgResultsNyDBTableView1()->horizontalHeader();
    // Six columns are what the customer window shows; taking over the stored layout could bring in
    // the wrong count or the column of width 0.
    QCOMPARE(h->count(), 6);
    for (int i = 0; i < h->count(); ++i) {
        QVERIFY(!h->isSectionHidden(i));
        QVERIFY(h->sectionSize(i) >= h->sectionSizeHint(i));
    }
    // The user's layout of this grid comes back at the next opening.
    h->resizeSection(1, 311);
    // moveSection works with places on screen, not column numbers, so the present place of column
    // 5 is looked up before it is moved to the front.
    h->moveSection(h->visualIndex(5), 0);
    // Closing is what stores the layout, so it must come before the second window is made.
    dlg.reject();
    TfrmKundeSok again;
    again.setConnection(&db.connection());
    showAndSearch(again, {{"edKundenr", QStringLiteral("%")}});
    QHeaderView *h2 = again.dbgResultsNyDBTableView1()->horizontalHeader();
    // sectionSize takes the column number, not the place on screen. Column 1 now stands third,
    // behind columns 5 and 0, and must still have the width 311.
    QCOMPARE(h2->sectionSize(1), 311);
    QCOMPARE(h2->visualIndex(5), 0);
}

QTEST_MAIN(tst_Search)
#include "tst_search.moc"
