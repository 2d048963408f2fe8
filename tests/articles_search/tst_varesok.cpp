/*
 * Tests the article search window TfrmVareSok against a PostgreSQL test database that each case
 * creates for itself and usually fills with seed(). A typical case sets criteria through the child
 * widgets, clicks OK and reads the rows from the window's query qryFind. Others follow focus and
 * keys, remembered choices, cell colours, column sets, reading in packets, the Excel export and
 * the query plan. Remembered criteria, hooks, working mode and the frmMain pointer are shared by
 * the whole process: init() resets settings and state before each case, while the cases themselves
 * take back the hooks and frmMain at their end.
 */
#include "articles/frmVareSok.h"
#include "programtilstand.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "mainwindow/frmMain.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/zip.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Gives the department the stock rows hang on: the one with the lowest id, switched to active, or
// a new one with id 8000 when the table is empty. A second call returns the same id as long as no
// lower one has been added, and figuresOfEachRow relies on that.
int department(platform::Connection &c)
{
    // min over an empty table gives one row holding NULL, so isNull tells "no department" from a
    // real id.
    const QVariant v = c.scalar(QStringLiteral("SELECT min(av_ku_id) FROM avdeling"));
    if (!v.isNull()) {
        c.exec(QStringLiteral("UPDATE avdeling SET av_aktiv = 1 WHERE av_ku_id = :av"),
               {{QStringLiteral("av"), v.toInt()}});
        return v.toInt();
    }
    // The department takes its key from a customer row, so the customer is inserted first.
    c.execScript(
        QStringLiteral("INSERT INTO kunde (ku_id, ku_navn) VALUES (8000, 'Avdeling 1');"
                       "INSERT INTO avdeling (av_ku_id, av_id, av_aktiv) VALUES (8000, 1, 1);"));
    return 8000;
}

// Articles of the cases, all beginning with "Q" so that the template's own stay out.
void seed(platform::Connection &c)
{
    // Fetched first, since the purchase orders and the stock rows further down need the department
    // id.
    const int av = department(c);
    c.execScript(QStringLiteral(
        "INSERT INTO vare (va_id, va_id2, va_navn, va_prisinn, va_prisut, va_lagerstyres,"
        " va_aktiv, va_mvakode) VALUES"
        " ('QBC123', NULL, 'QVENTIL', 10, 100, 1, 1, 1),"
        " ('QG1', NULL, 'QGRUPPE MOR', 10, 100, 1, 1, 1),"
        " ('QG2', NULL, 'QGRUPPE DATTER', 10, 100, 1, 1, 1),"
        " ('QG3', NULL, 'QGRUPPE ANNEN', 10, 100, 1, 1, 1),"
        " ('QBC 1234', NULL, 'QSLANGE', 10, 100, 1, 1, 1),"
        " ('QZZ9', 'QBC123X', 'QANDRE', 10, 100, 1, 1, 1),"
        " ('QYY8', NULL, 'QALIAS', 10, 100, 1, 1, 1),"
        " ('QFRI', NULL, 'QMVAFRI', 10, 200, 1, 1, 0),"
        " ('QD1', NULL, 'QDEKK A', 10, 100, 1, 1, 1),"
        " ('QD2', NULL, 'QDEKK 205/55R16', 10, 100, 1, 1, 1),"
        " ('QD3', NULL, 'QDEKK 205/55 R 16', 10, 100, 1, 1, 1),"
        " ('QD4', NULL, 'QDEKK 205 55 16', 10, 100, 1, 1, 1),"
        " ('QO''B', NULL, 'QO''BRIEN', 10, 100, 1, 1, 1),"
        " ('Q%X', NULL, 'QPROSENT', 10, 100, 1, 1, 1),"
        " ('QUT', NULL, 'QUTGAATT', 10, 100, 1, 0, 1),"
        " ('QF1', NULL, 'QFELG 35', 10, 100, 1, 1, 1),"
        " ('QF2', NULL, 'QFELG 40', 10, 100, 1, 1, 1),"
        " ('Q\\1', NULL, 'QBACKSLASH', 10, 100, 1, 1, 1),"
        " ('Q1', NULL, 'QBACK1', 10, 100, 1, 1, 1);"
        "INSERT INTO felg (fe_va_id, fe_navn, fe_bredde, fe_hoyde, fe_bolter, fe_boltsirkel,"
        " fe_innpress, fe_navopning) VALUES ('QF1', 'QFELG 35', 7, 16, 5, '112', 35, 57.1),"
        " ('QF2', 'QFELG 40', 7.5, 17, 4, '100', 40, 60.1);"
        "INSERT INTO varealias (vr_va_id, vr_alias, vr_navn) VALUES ('QYY8', 'QBC123-ALT', 'X');"
        "INSERT INTO varegruppe (vg_id, vg_navn, vg_mor_vg_id, vg_skjul) VALUES"
        " (9201, 'QMOR', 255, 0), (9202, 'QDATTER', 9201, 0), (9203, 'QANNEN', 255, 0);"
        "UPDATE vare SET va_vg_id = 9201 WHERE va_id = 'QG1';"
        "UPDATE vare SET va_vg_id = 9202 WHERE va_id = 'QG2';"
        "UPDATE vare SET va_vg_id = 9203 WHERE va_id = 'QG3';"
        "INSERT INTO dekk (de_va_id, de_dimensjon, de_pris, de_plyrating, de_bredde, de_profil,"
        " de_hoyde, de_pigg, de_vinter) VALUES ('QD1', '205/55R16', 100, 4, 205, 55, 16, 1, 1);"));
    // One order has status 0 and one status 3. Together with the lines below they separate the
    // articles: QD2 is undelivered on the first, QD3 fully delivered on the first, and QD4
    // undelivered on the second. The purchase-order criterion must find just QD2.
    c.exec(QStringLiteral(
               "INSERT INTO bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_status) VALUES"
               " (9101, :av, 1, localtimestamp, 0), (9102, :av, 1, localtimestamp, 3)"),
           {{QStringLiteral("av"), av}});
    c.execScript(QStringLiteral(
        "INSERT INTO bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_bestilt, bl_levert) VALUES"
        " (91011, 9101, 'QD2', 4, 0), (91012, 9101, 'QD3', 4, 4), (91021, 9102, 'QD4', 4, 0);"));
    // Runs last because it selects from the articles inserted above. QBC123 and QFRI get 4 in
    // stock, the rest 0. A stock row may already exist for an article, so a conflict overwrites
    // its quantity instead of failing.
    c.exec(QStringLiteral("INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall)"
                          " SELECT va_id, :av, CASE WHEN va_id IN ('QBC123', 'QFRI') THEN 4"
                          " ELSE 0 END FROM vare WHERE va_id LIKE 'Q%'"
                          " ON CONFLICT (bh_va_id, bh_av_ku_id)"
                          " DO UPDATE SET bh_antall = excluded.bh_antall"),
           {{QStringLiteral("av"), av}});
}

// Finds a child widget by object name and type. qFatal ends the program when there is none, so
// callers can use the pointer without a check; a renamed widget stops the whole run with its name
// in the message.
template <class T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// Collects the article numbers of the current result, sorted so that the expected lists need not
// follow the window's own order. One entry is made per row, so an article listed for two
// departments would appear twice. A query that is not active gives an empty list, just like a
// search without hits. The query's cursor is left at the end.
QStringList found(TfrmGenericSok &dlg)
{
    QStringList out;
    platform::Query &q = *dlg.qryFind;
    if (!q.isActive())
        return out;
    for (q.first(); !q.eof(); q.next()) {
        const QString id = q.fieldByName(QStringLiteral("va_id")).asString();
        // Case-sensitive: a number beginning with a small q is dropped as well.
        if (id.startsWith(u'Q'))
            out << id;
    }
    out.sort();
    return out;
}

using Criteria = QList<QPair<QString, QString>>; // objectName, text ("1" ticks a box)

// Sets the criteria in the order given. QAbstractButton covers both check boxes and radio buttons,
// where a value other than "1" unticks. An object of another kind, such as a combo box, is passed
// over in silence, so a case has to set that one itself. An unknown name ends the program.
void applyCriteria(TfrmVareSok &dlg, const Criteria &criteria)
{
    for (const auto &[name, value] : criteria) {
        QObject *o = dlg.findChild<QObject *>(name);
        if (!o)
            qFatal("no child %s", qPrintable(name));
        if (auto *e = qobject_cast<QLineEdit *>(o))
            e->setText(value);
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            b->setChecked(value == QLatin1String("1"));
    }
}

} // namespace

// Lets QTest carry a Criteria value as a data column, for addColumn and QFETCH.
Q_DECLARE_METATYPE(Criteria)

class tst_VareSok : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    // Runs before each case and each data row. The remembered criteria are static in TfrmVareSok,
    // so without the reset one case's last search could fill in the next case's window.
    void init()
    {
        env->clearSettings();
        testsupport::nullstillProgramtilstand();
        TfrmVareSok::Husket() = TfrmVareSok::THusket();
    }

    void finds_data();
    void finds();
    void vatExemptShowsEqualPrices();
    void figuresOfEachRow();
    void tyreDimensionInNumberOrderAcrossPackets();
    void numberTypedInUpperCase();
    void badDimensionIsRefused();
    void newSearchClearsCriteria();
    void checkBoxesRemembered();
    void groupTreeChoosesGroupAndBelow();
    void keysOnCriteria();
    void tyreSizeFieldsStartASearch_data();
    void tyreSizeFieldsStartASearch();
    void sizeFieldsInEveryWorkingMode_data();
    void sizeFieldsInEveryWorkingMode();
    void criteriaRememberedAndSearchedAgain();
    void directSearchFromOrderWindow();
    void cellColours();
    void centralColumns();
    void popupMenuItems();
    void doubleClickOnOtherStockOpensIt();
    void readsInPacketsAndExportsEveryRow();
    void newerSearchShowsOnlyItsRowsOnOneReader();
    void indexesServeTheSearch_data();
    void indexesServeTheSearch();

private:
    // Kept out of the slots so that QTest does not run it as a case; indexesServeTheSearch calls
    // it inside a try block.
    void indexesServeTheSearchBody();

private Q_SLOTS:
    void picture();

private:
    // Created once in initTestCase and kept for the whole run.
    std::unique_ptr<testsupport::TestEnvironment> env;
};

// Each row pairs criteria with the article numbers that seed() makes them hit. The expected lists
// are in sorted order, since found() sorts, and a blank sorts before a digit: "QBC 1234" comes
// before "QBC123".
void tst_VareSok::finds_data()
{
    QTest::addColumn<Criteria>("criteria");
    QTest::addColumn<QStringList>("expected");
    const QString w = QStringLiteral("edBredde"), p = QStringLiteral("edProfil"),
                  h = QStringLiteral("edHoyde");
    QTest::newRow("empty lists nothing") << Criteria{} << QStringList{};
    QTest::newRow("empty with stock lists every article in stock")
        << Criteria{{"cbVarerMedBeholdning", "1"}} << QStringList{"QBC123", "QFRI"};
    // Four ways to the same number: QBC123 itself, "QBC 1234" with a blank after the third
    // character, QZZ9 through its second number QBC123X and QYY8 through its alias QBC123-ALT. The
    // last three also show that the start of a number is enough.
    QTest::newRow("number, blank after three, second number and alias")
        << Criteria{{"edVarenummer", "QBC123"}}
        << QStringList{"QBC 1234", "QBC123", "QYY8", "QZZ9"};
    QTest::newRow("number in lower case") << Criteria{{"edVarenummer", "qbc123"}}
                                          << QStringList{"QBC 1234", "QBC123", "QYY8", "QZZ9"};
    // QD1 is left out although its tyre data says 205: its name is QDEKK A, and this criterion
    // looks at the name.
    QTest::newRow("name prefix") << Criteria{{"edVarenavn", "qdekk 205"}}
                                 << QStringList{"QD2", "QD3", "QD4"};
    QTest::newRow("apostrophe found literally")
        << Criteria{{"edVarenavn", "QO'B"}} << QStringList{"QO'B"};
    QTest::newRow("apostrophe in the number")
        << Criteria{{"edVarenummer", "QO'"}} << QStringList{"QO'B"};
    // The percent sign stands for a run of characters. QPROSENT fits, and so does QVENTIL, because
    // more may follow after ENT.
    QTest::newRow("typed wildcard")
        << Criteria{{"edVarenavn", "Q%ENT"}} << QStringList{"Q%X", "QBC123"};
    // The underscore stands for one character, so the four QD numbers match.
    QTest::newRow("typed underscore")
        << Criteria{{"edVarenummer", "QD_"}} << QStringList{"QD1", "QD2", "QD3", "QD4"};
    // The C++ text holds one backslash. If it worked as an escape sign in the pattern, the search
    // would find article Q1, which seed() adds for this reason.
    QTest::newRow("backslash is a plain character")
        << Criteria{{"edVarenummer", "Q\\1"}} << QStringList{"Q\\1"};
    QTest::newRow("apostrophe with a wildcard")
        << Criteria{{"edVarenavn", "QO'%EN"}} << QStringList{"QO'B"};
    QTest::newRow("only in stock with a name")
        << Criteria{{"edVarenavn", "Q"}, {"cbVarerMedBeholdning", "1"}}
        << QStringList{"QBC123", "QFRI"};
    // QD3 is on the same open order but delivered 4 of 4, and QD4's order has status 3, so only
    // QD2 is left.
    QTest::newRow("open purchase orders not fully delivered")
        << Criteria{{"edVarenavn", "QDEKK"}, {"cbSokIBest", "1"}} << QStringList{"QD2"};
    // With the upper field empty, 35 means exactly 35; QF2 with 40 stays out. The next row fills
    // both fields and gets the range 30 to 45, which takes in both rims.
    QTest::newRow("offset from with empty to is exact")
        << Criteria{{"edET", "35"}} << QStringList{"QF1"};
    QTest::newRow("offset range") << Criteria{{"edET", "30"}, {"edETtil", "45"}}
                                  << QStringList{"QF1", "QF2"};
    // The typed comma must be read as a decimal sign to hit the stored 60.1.
    QTest::newRow("centre bore with comma") << Criteria{{"edCB", "60,1"}} << QStringList{"QF2"};
    QTest::newRow("rim width and height")
        << Criteria{{"edBreddeFelg", "7,5"}, {"edHoydeFelg", "17"}} << QStringList{"QF2"};
    QTest::newRow("bolts and circle")
        << Criteria{{"edBolterFelg", "5"}, {"edSirkelFelg", "112"}} << QStringList{"QF1"};
    QTest::newRow("inactive left out") << Criteria{{"edVarenavn", "QUT"}} << QStringList{};
    QTest::newRow("inactive with the tick")
        << Criteria{{"edVarenavn", "QUT"}, {"cbUtgaatt", "1"}} << QStringList{"QUT"};
    // Only QD1 has a row in dekk. QD2 to QD4 carry the size in their names alone and need the
    // extra tick of the next row.
    QTest::newRow("dimension in tyre data only")
        << Criteria{{w, "205"}, {p, "55"}, {h, "16"}} << QStringList{"QD1"};
    // The names 205/55R16 and 205/55 R 16 count as the dimension, with or without blanks around
    // the R. QD4's "205 55 16" has neither slash nor R and is not found.
    QTest::newRow("dimension also in the name")
        << Criteria{{w, "205"}, {p, "55"}, {h, "16"}, {"cbSokFritekstVarenavn", "1"}}
        << QStringList{"QD1", "QD2", "QD3"};
    // 205,0 is brought to the same number as 205 before it is compared.
    QTest::newRow("decimal comma cleaned")
        << Criteria{{w, "205,0"}, {p, "55"}} << QStringList{"QD1"};
    // QD1 is studded in its tyre data. The other three have no such data and are kept all the
    // same, unlike in the two rows below.
    QTest::newRow("pigg also without tyre data")
        << Criteria{{"edVarenavn", "QDEKK"}, {"rbPigg", "1"}}
        << QStringList{"QD1", "QD2", "QD3", "QD4"};
    // QD1 is marked as a winter tyre and the rest have no tyre data, so nothing is left.
    QTest::newRow("sommer needs tyre data")
        << Criteria{{"edVarenavn", "QDEKK"}, {"rbSommer", "1"}} << QStringList{};
    QTest::newRow("piggfritt leaves studded out")
        << Criteria{{"edVarenavn", "QDEKK"}, {"rbPiggfritt", "1"}} << QStringList{};
}

// Runs one data row in a database of its own. The prompt is checked before the result, so that a
// message from the window is reported with its text and not as a wrong list. The article count
// before and after shows that typed signs such as apostrophes reached the database as values and
// did not change the table.
void tst_VareSok::finds()
{
    QFETCH(Criteria, criteria);
    QFETCH(QStringList, expected);
    testsupport::TestDatabase db;
    seed(db.connection());
    const int before = db.connection().scalar(QStringLiteral("SELECT count(*) FROM vare")).toInt();
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    applyCriteria(dlg, criteria);
    dlg.bbtnOK()->click();
    QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
    QCOMPARE(found(dlg), expected);
    QCOMPARE(db.connection().scalar(QStringLiteral("SELECT count(*) FROM vare")).toInt(), before);
}

// QFRI has va_mvakode 0 and a price of 200, so the price with and without VAT must be the same.
// With 4 in stock and no orders on it, the available quantity is also 4.
void tst_VareSok::vatExemptShowsEqualPrices()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    child<QLineEdit>(dlg, "edVarenummer")->setText(QStringLiteral("QFRI"));
    dlg.bbtnOK()->click();
    QCOMPARE(found(dlg), QStringList{"QFRI"});
    platform::Query &q = *dlg.qryFind;
    q.first();
    QCOMPARE(q.fieldByName(QStringLiteral("prisutinklmva")).asFloat(), 200.0);
    QCOMPARE(q.fieldByName(QStringLiteral("va_prisut")).asFloat(), 200.0);
    QCOMPARE(q.fieldByName(QStringLiteral("bh_antall")).asFloat(), 4.0);
    QCOMPARE(q.fieldByName(QStringLiteral("disponibelt")).asFloat(), 4.0);
}

// The figures of each article and department: what its department's open orders
// (delivered quantity) and tyre-hotel reservations hold, what is still to come on its
// open purchase orders, what is left of the stock, the other stock columns and the
// supplier's number (the first of its numbers). Lines
// that write the number in other letters count; closed orders, other departments'
// lines and articles without stock keeping do not.
void tst_VareSok::figuresOfEachRow()
{
    testsupport::TestDatabase db;
    platform::Connection &c = db.connection();
    seed(c);
    // seed() has already made sure of a department, so this returns the same id again.
    const int av = department(c);
    // Higher than av, so av stays the lowest id and keeps its place as the first department in the
    // result.
    const int av2 = av + 101;
    // Shared by the statements below; some of them name only one of the two values.
    const QVariantMap p{{QStringLiteral("av"), av}, {QStringLiteral("av2"), av2}};
    c.exec(QStringLiteral("INSERT INTO kunde (ku_id, ku_navn) VALUES (:av2, 'Avdeling 2')"), p);
    c.exec(QStringLiteral("INSERT INTO avdeling (av_ku_id, av_id, av_aktiv) VALUES (:av2, 77, 1)"),
           p);
    // LEV-B goes in before LEV-A, so the expected LEV-A cannot come from insertion order. ALT-0
    // would sort ahead of both, but its vr_navn is not LEVNR and it must not be taken. QS2 has
    // va_lagerstyres 0.
    c.execScript(QStringLiteral(
        "INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut, va_lagerstyres, va_aktiv,"
        " va_mvakode) VALUES ('QS1', 'QSTYRT', 10, 100, 1, 1, 1),"
        " ('QS2', 'QUSTYRT', 10, 100, 0, 1, 1);"
        "INSERT INTO varealias (vr_va_id, vr_alias, vr_navn) VALUES ('QS1', 'LEV-B', 'LEVNR'),"
        " ('QS1', 'LEV-A', 'LEVNR'), ('QS1', 'ALT-0', 'X');"
        "INSERT INTO dekkhotellokasjon (dhl_id) VALUES ('QL1');"));
    c.exec(QStringLiteral("INSERT INTO dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato,"
                          " dha_status) VALUES (9301, :av2, 'QS1', localtimestamp, 1)"),
           p);
    // Statuses 2 and 3 count as open here and status 1 does not, so order 9303 with its quantity
    // of 100 has to drop out.
    c.exec(QStringLiteral(
               "INSERT INTO ordre (or_id, or_fra_av_ku_id, or_dato, or_status) VALUES"
               " (9301, :av, localtimestamp, 2), (9302, :av, localtimestamp, 3),"
               " (9303, :av, localtimestamp, 1), (9304, :av2, localtimestamp, 2)"),
           p);
    // For the first department this gives 3 + 1 = 4 on orders for QS1, the 3 coming from the line
    // written in lower case. The second department gets 2. The 7 of QS2 must not count, as that
    // article has no stock keeping.
    c.execScript(QStringLiteral(
        "INSERT INTO ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert) VALUES"
        " (93011, 9301, 'qs1', 'QSTYRT', 3), (93021, 9302, 'QS1', 'QSTYRT', 1),"
        " (93031, 9303, 'QS1', 'QSTYRT', 100), (93041, 9304, 'QS1', 'QSTYRT', 2),"
        " (93012, 9301, 'QS2', 'QUSTYRT', 7);"));
    // The reservation with status 1 counts and the one with status 3 does not. Both hang on an
    // agreement of customer av2 but are made in department av, and it is the department of the
    // reservation that decides.
    c.exec(QStringLiteral(
               "INSERT INTO dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status,"
               " dhr_dhl_id, dhr_av_ku_id) VALUES (9301, 9301, localtimestamp, 1, 'QL1', :av),"
               " (9302, 9301, localtimestamp, 3, 'QL1', :av)"),
           p);
    // Adds 2 for the first department, written Qs1, which brings its orders to 4 + 2 = 6. The 50
    // belongs to the reservation with status 3.
    c.execScript(QStringLiteral(
        "INSERT INTO dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id, dho_antall)"
        " VALUES (9301, 9301, 'Qs1', 2), (9302, 9302, 'QS1', 50);"));
    c.exec(QStringLiteral(
               "INSERT INTO bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_status) VALUES"
               " (9301, :av, 1, localtimestamp, 0), (9302, :av2, 1, localtimestamp, 0),"
               " (9303, :av, 1, localtimestamp, 3)"),
           p);
    // Still to come for the first department: 6 - 1 = 5 and, with NULL read as nothing delivered,
    // 2 more, in all 7. The second department's line is fully delivered and gives 0; the 9 is on
    // an order with status 3.
    c.execScript(QStringLiteral(
        "INSERT INTO bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_bestilt, bl_levert) VALUES"
        " (93011, 9301, 'QS1', 6, 1), (93012, 9301, 'qs1', 2, NULL),"
        " (93021, 9302, 'QS1', 2, 2), (93031, 9303, 'QS1', 9, 0);"));
    // The stock as counted, whatever the line triggers did to it.
    c.exec(QStringLiteral("INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall) VALUES"
                          " ('QS1', :av, 10), ('QS1', :av2, 5), ('QS2', :av, 4)"
                          " ON CONFLICT (bh_va_id, bh_av_ku_id)"
                          " DO UPDATE SET bh_antall = excluded.bh_antall"),
           p);

    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&c);
    dlg.show();
    child<QLineEdit>(dlg, "edVarenummer")->setText(QStringLiteral("QS"));
    dlg.bbtnOK()->click();
    QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));

    // article, department: stock, on orders, on purchase orders, left, supplier's number
    struct Row
    {
        // left is stock minus orders; what is on purchase orders is not added to it.
        double stock, orders, purchase, left;
        QString supplierNumber;
    };
    // For QS1 that is 10 - 6 = 4 and 5 - 2 = 3. QS2 keeps its full 4 despite the order line of 7,
    // and its second department has nothing at all.
    const QMap<QPair<QString, int>, Row> expected{
        {{QStringLiteral("QS1"), av}, {10, 6, 7, 4, QStringLiteral("LEV-A")}},
        {{QStringLiteral("QS1"), av2}, {5, 2, 0, 3, QStringLiteral("LEV-A")}},
        {{QStringLiteral("QS2"), av}, {4, 0, 0, 4, QString()}},
        {{QStringLiteral("QS2"), av2}, {0, 0, 0, 0, QString()}},
    };
    platform::Query &q = *dlg.qryFind;
    QMap<QPair<QString, int>, Row> got;
    // A QMap sorts its keys and keeps one value per key, so the row sequence is noted separately.
    // Comparing this list also catches rows that come twice or should not be there.
    QStringList order;
    for (q.first(); !q.eof(); q.next()) {
        const QString id = q.fieldByName(QStringLiteral("va_id")).asString();
        const int dep = q.fieldByName(QStringLiteral("bh_av_ku_id")).asInteger();
        order << QStringLiteral("%1/%2").arg(id).arg(dep);
        // The other stock columns show the row's own stock.
        for (const char *other : {"totbeh", "regionbeh", "levbeh", "levnorgebeh", "levutlbeh"})
            QVERIFY2(q.fieldByName(QString::fromLatin1(other)).value() ==
                         q.fieldByName(QStringLiteral("bh_antall")).value(),
                     other);
        got.insert({id, dep},
                   {q.fieldByName(QStringLiteral("bh_antall")).asFloat(),
                    q.fieldByName(QStringLiteral("iordre")).asFloat(),
                    q.fieldByName(QStringLiteral("ibestilling")).asFloat(),
                    q.fieldByName(QStringLiteral("disponibelt")).asFloat(),
                    q.fieldByName(QStringLiteral("levvaid")).asString()});
    }
    QCOMPARE(order, (QStringList{QStringLiteral("QS1/%1").arg(av), QStringLiteral("QS1/%1").arg(av2),
                                 QStringLiteral("QS2/%1").arg(av), QStringLiteral("QS2/%1").arg(av2)}));
    // The figures are compared one at a time with article and department as the message, so a
    // failure tells which row it was.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString what = QStringLiteral("%1/%2").arg(it.key().first).arg(it.key().second);
        QVERIFY2(got.contains(it.key()), qPrintable(what));
        // Must follow the contains check: the index operator of a non-const QMap would insert an
        // empty row for a missing key.
        const Row &g = got[it.key()];
        // Comparing with == is exact here, because the quantities are small whole numbers.
        QVERIFY2(g.stock == it->stock, qPrintable(what));
        QVERIFY2(g.orders == it->orders, qPrintable(what));
        QVERIFY2(g.purchase == it->purchase, qPrintable(what));
        QVERIFY2(g.left == it->left, qPrintable(what));
        QCOMPARE(g.supplierNumber, it->supplierNumber);
    }
}

// A tyre size with more rows than one packet: every tyre of the size, and no other,
// in number order (letters of either case) across the packets, without the hidden,
// the inactive and, for studless, the studded ones.
void tst_VareSok::tyreDimensionInNumberOrderAcrossPackets()
{
    testsupport::TestDatabase db;
    platform::Connection &c = db.connection();
    seed(c);
    // Makes 260 articles, even numbers as QT and odd ones as qt, three digits wide: QT002, qt003.
    // Number 7 is inactive, 11 is in the hidden group, 250 to 259 get profile 65 instead of 60,
    // and numbers ending in 3 are studded. ILIKE is needed to reach both spellings.
    c.execScript(QStringLiteral(
        "INSERT INTO varegruppe (vg_id, vg_navn, vg_skjul) VALUES (9401, 'QSKJULT', 1);"
        "INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut, va_lagerstyres, va_aktiv,"
        " va_mvakode, va_vg_id)"
        " SELECT CASE WHEN i % 2 = 0 THEN 'QT' ELSE 'qt' END || lpad(i::text, 3, '0'),"
        " 'QTYRE ' || i, 1, 2, 1, CASE WHEN i = 7 THEN 0 ELSE 1 END, 1,"
        " CASE WHEN i = 11 THEN 9401 END FROM generate_series(1, 260) i;"
        "INSERT INTO dekk (de_va_id, de_dimensjon, de_pris, de_plyrating, de_bredde, de_profil,"
        " de_hoyde, de_pigg, de_vinter)"
        " SELECT va_id, '215/60R17', 0, 0, 215, CASE WHEN va_id ILIKE 'QT25_' THEN 65 ELSE 60 END,"
        " 17, CASE WHEN va_id ILIKE 'QT__3' THEN 1 ELSE 0 END, 1"
        " FROM vare WHERE va_id ILIKE 'QT%';"
        "INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall)"
        " SELECT va_id, (SELECT min(av_ku_id) FROM avdeling), 1 FROM vare WHERE va_id ILIKE 'QT%'"
        " ON CONFLICT (bh_va_id, bh_av_ku_id) DO UPDATE SET bh_antall = 1;"));
    // The same rules worked out in C++. Of 260, twelve fall away (7, 11 and the ten from 250 to
    // 259), which leaves 248. Another 25 are studded, so studless has 223. Both lists are longer
    // than a packet of 200.
    QStringList every, studless;
    for (int i = 1; i <= 260; ++i) {
        if (i == 7 || i == 11 || (i >= 250 && i <= 259))
            continue;
        const QString id = QStringLiteral("%1%2")
                               .arg(i % 2 == 0 ? QStringLiteral("QT") : QStringLiteral("qt"))
                               .arg(i, 3, 10, QLatin1Char('0'));
        every << id;
        if (i % 10 != 3)
            studless << id;
    }
    // The result has one row per article and active department, so the row count is the number of
    // articles times this figure.
    const int departments =
        c.scalar(QStringLiteral("SELECT count(*) FROM avdeling JOIN kunde ON ku_id = av_ku_id"
                                " WHERE av_aktiv = 1"))
            .toInt();
    // Guards the case itself: with 200 rows or fewer nothing would be read across a packet border.
    QVERIFY(every.size() * departments > 200);

    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&c);
    dlg.show();
    child<QLineEdit>(dlg, "edBredde")->setText(QStringLiteral("215"));
    child<QLineEdit>(dlg, "edProfil")->setText(QStringLiteral("60"));
    child<QLineEdit>(dlg, "edHoyde")->setText(QStringLiteral("17"));
    for (const bool studlessOnly : {false, true}) {
        // Qt does not let the checked button of an exclusive group be unchecked directly, so the
        // pass without the studless filter checks rbAlle instead.
        child<QRadioButton>(dlg, "rbPiggfritt")->setChecked(studlessOnly);
        if (!studlessOnly)
            child<QRadioButton>(dlg, "rbAlle")->setChecked(true);
        // The caption is put to search by hand before each click, so neither pass depends on
        // whether the radio buttons changed it.
        dlg.bbtnOK()->setText(QStringLiteral("&Søk"));
        dlg.bbtnOK()->click();
        QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
        platform::Query &q = *dlg.qryFind;
        QCOMPARE(q.recordCount(), 200);
        // Reads the remaining packets until the query has no more, so that the comparison covers
        // the whole result.
        while (q.canFetchMore())
            q.fetchMore(200);
        QStringList ids;
        for (q.first(); !q.eof(); q.next()) {
            const QString id = q.fieldByName(QStringLiteral("va_id")).asString();
            // Drops only neighbouring repeats, which are the same article in another department.
            // An article that turned up again further down would stay in the list and fail the
            // comparison, so this checks the order too.
            if (ids.isEmpty() || ids.last() != id)
                ids << id;
        }
        QCOMPARE(ids, studlessOnly ? studless : every);
        QCOMPARE(q.recordCount(), ids.size() * departments);
    }
}

// Uses key events instead of setText, since it is typing that is tested. The window has no
// connection here, as no search is made.
void tst_VareSok::numberTypedInUpperCase()
{
    TfrmVareSok dlg;
    dlg.show();
    QLineEdit *ed = child<QLineEdit>(dlg, "edVarenummer");
    ed->setFocus();
    QTest::keyClicks(ed, QStringLiteral("abc1"));
    QCOMPARE(ed->text(), QStringLiteral("ABC1"));
}

// The text has digits but is no number. One message naming the field must come, and only one, even
// though the text could be complained of in more than one place.
void tst_VareSok::badDimensionIsRefused()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    child<QLineEdit>(dlg, "edBredde")->setText(QStringLiteral("2-0-5"));
    dlg.bbtnOK()->click();
    QCOMPARE(prompt.texts().size(), 1);
    QVERIFY2(prompt.texts().first().contains(QStringLiteral("Bredde må være et tall.")),
             qPrintable(prompt.texts().first()));
}

// Fills one criterion of each kind: text, tyre size, radio button and check box. After the button
// the texts are empty, the radio buttons are back on rbAlle and OK is disabled, since there is
// nothing to search for.
void tst_VareSok::newSearchClearsCriteria()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    applyCriteria(
        dlg,
        {{"edVarenummer", "QBC"}, {"edBredde", "205"}, {"rbSommer", "1"}, {"cbSokIBest", "1"}});
    dlg.bbtnOK()->click();
    dlg.btnNyttSok()->click();
    QVERIFY(child<QLineEdit>(dlg, "edVarenummer")->text().isEmpty());
    QVERIFY(child<QLineEdit>(dlg, "edBredde")->text().isEmpty());
    QVERIFY(child<QRadioButton>(dlg, "rbAlle")->isChecked());
    QVERIFY(!child<QCheckBox>(dlg, "cbSokIBest")->isChecked());
    QVERIFY(!dlg.bbtnOK()->isEnabled());
}

// The first window lives in an inner block, so it is closed and destroyed before the second is
// made. Closing with reject is enough to keep the ticks. cbSokIBest was not ticked and must stay
// so, which rules out that everything is simply ticked.
void tst_VareSok::checkBoxesRemembered()
{
    testsupport::TestDatabase db;
    {
        TfrmVareSok dlg;
        dlg.setConnection(&db.connection());
        dlg.show();
        child<QCheckBox>(dlg, "cbUtgaatt")->setChecked(true);
        child<QCheckBox>(dlg, "cbVarerMedBeholdning")->setChecked(true);
        dlg.reject();
    }
    TfrmVareSok again;
    again.setConnection(&db.connection());
    again.show();
    QVERIFY(child<QCheckBox>(again, "cbUtgaatt")->isChecked());
    QVERIFY(child<QCheckBox>(again, "cbVarerMedBeholdning")->isChecked());
    QVERIFY(!child<QCheckBox>(again, "cbSokIBest")->isChecked());
}

// Follows a group from the tree into the search and out again. Groups 9201 and 9203 have 255 as
// mother and stand at the top; 9202 lies below 9201.
void tst_VareSok::groupTreeChoosesGroupAndBelow()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    dlg.OpenGroupTree();
    QTreeWidget *tree = child<QTreeWidget>(dlg, "tlVaregruppe");
    // MatchRecursive searches the whole tree, so the single hit also shows that the group is
    // listed once.
    const auto mor = tree->findItems(QStringLiteral("QMOR"), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(mor.size(), 1);
    QCOMPARE(mor.first()->parent(), nullptr); // root value 255
    QCOMPARE(mor.first()->childCount(), 1);
    QCOMPARE(mor.first()->child(0)->text(0), QStringLiteral("QDATTER"));
    QVERIFY(!mor.first()->isExpanded());
    // A leaf that is not selected is drawn in blue.
    QCOMPARE(mor.first()->child(0)->foreground(0).color(), QColor(Qt::blue));
    tree->setCurrentItem(mor.first());
    // A double click on the group closes the popup and takes it.
    Q_EMIT tree->itemDoubleClicked(mor.first(), 0);
    // Emitting the signal stands in for the mouse. The popup must close, the field must show the
    // name and the id must be kept for the search.
    QVERIFY(!tree->isVisible());
    QCOMPARE(child<QLineEdit>(dlg, "peVaregruppe")->text(), QStringLiteral("QMOR"));
    QCOMPARE(dlg.ChosenGroup(), 9201);
    dlg.bbtnOK()->click();
    // QG1 is in group 9201 itself and QG2 in 9202 below it. QG3 in 9203, a group beside it, stays
    // out.
    QCOMPARE(found(dlg), (QStringList{"QG1", "QG2"}));

    // Delete clears the group, and with it the only criterion.
    QLineEdit *pe = child<QLineEdit>(dlg, "peVaregruppe");
    pe->setFocus();
    QTest::keyClick(pe, Qt::Key_Delete);
    QCOMPARE(pe->text(), QString());
    // -1 means that no group is chosen.
    QCOMPARE(dlg.ChosenGroup(), -1);
    dlg.bbtnOK()->click();
    QCOMPARE(found(dlg), QStringList{});
    QVERIFY(prompt.texts().isEmpty());
}

void tst_VareSok::keysOnCriteria()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    // A second active department beside the one from seed(), so that there is something to choose
    // between in lcLager.
    db.connection().execScript(
        QStringLiteral("INSERT INTO kunde (ku_id, ku_navn) VALUES (8101, 'QAVD TO');"
                       "INSERT INTO avdeling (av_ku_id, av_id, av_aktiv) VALUES (8101, 81, 1);"));
    testsupport::ScriptedPrompt prompt;
    TfrmMain main;
    Driftsmodus().DekkInstalled = true;
    // Points at a local object. The window sits in an inner block and is gone before the pointer
    // is cleared, and main outlives both.
    frmMain = &main;
    {
        TfrmVareSok dlg;
        dlg.setConnection(&db.connection());
        dlg.show();
        // Focus can only be followed in a window that is shown and active, so the case waits for
        // it before typing.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        QLineEdit *w = child<QLineEdit>(dlg, "edBredde");
        w->setFocus();
        // The third digit of the width moves the focus on to the profile, and the second digit of
        // the profile moves it to the rim size.
        QTest::keyClicks(w, QStringLiteral("205"));
        QVERIFY(child<QLineEdit>(dlg, "edProfil")->hasFocus());
        QTest::keyClicks(child<QLineEdit>(dlg, "edProfil"), QStringLiteral("55"));
        QVERIFY(child<QLineEdit>(dlg, "edHoyde")->hasFocus());

        // Two departments: the list shows, and Delete clears the choice.
        QComboBox *lager = child<QComboBox>(dlg, "lcLager");
        QVERIFY(lager->isVisibleTo(&dlg));
        // Looked up by the department id stored with the item, not by its text.
        lager->setCurrentIndex(lager->findData(8101));
        QCOMPARE(dlg.ChosenDepartment(), 8101);
        lager->setFocus();
        QTest::keyClick(lager, Qt::Key_Delete);
        QCOMPARE(dlg.ChosenDepartment(), -1);
        dlg.reject();
    }
    frmMain = nullptr;
}

void tst_VareSok::tyreSizeFieldsStartASearch_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // The three values are those of QD1, 205/55R16, so each field alone must find that article.
    QTest::newRow("width") << "edBredde"
                           << "205";
    QTest::newRow("profile") << "edProfil"
                             << "55";
    QTest::newRow("rim size") << "edHoyde"
                              << "16";
}

// The tyre-size fields sit in a panel of their own inside the criteria: each of them
// turns OK into "&Søk" again, and Enter then searches.
void tst_VareSok::tyreSizeFieldsStartASearch()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    TfrmMain main;
    Driftsmodus().DekkInstalled = true;
    frmMain = &main;
    {
        TfrmVareSok dlg;
        dlg.setConnection(&db.connection());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        QLineEdit *e = child<QLineEdit>(dlg, field.toLatin1().constData());
        QVERIFY(child<QWidget>(dlg, "pnlDekkFelg")->isAncestorOf(e));
        QVERIFY(e->isVisibleTo(&dlg));
        // A search that found nothing leaves OK disabled; the number is then taken away
        // unseen, so that only the tyre field changes.
        QLineEdit *nr = child<QLineEdit>(dlg, "edVarenummer");
        // A number that no article has, so the search runs and comes back empty: the query is
        // active while OK is disabled.
        nr->setText(QStringLiteral("FINNES-IKKE"));
        dlg.bbtnOK()->click();
        QVERIFY(dlg.qryFind->isActive());
        QVERIFY(!dlg.bbtnOK()->isEnabled());
        {
            // The blocker ends with this block, so the key presses that follow are seen by the
            // window again.
            const QSignalBlocker quiet(nr);
            nr->clear();
        }
        e->setFocus();
        QTest::keyClicks(e, value);
        QVERIFY(dlg.bbtnOK()->isEnabled());
        QCOMPARE(dlg.bbtnOK()->text(), QStringLiteral("&Søk"));
        QCOMPARE(dlg.sbPanel(1)->text(),
                 QStringLiteral("Klikk på søk knappen eller tast <Enter> for å søke."));
        // A full size field passes the focus on, so after typing 205 the cursor is in the profile
        // field. Enter therefore goes to the widget that has the focus, and to the field itself if
        // none has.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                    : static_cast<QWidget *>(e),
                        Qt::Key_Return);
        QVERIFY(dlg.qryFind->isActive());
        QVERIFY(found(dlg).contains(QStringLiteral("QD1")));
        QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
        dlg.reject();
    }
    frmMain = nullptr;
}

// Both modes run the same searches; the flag decides only whether the tyre kind and retreading are
// shown.
void tst_VareSok::sizeFieldsInEveryWorkingMode_data()
{
    QTest::addColumn<bool>("dekk");
    QTest::newRow("without the tyre module") << false;
    QTest::newRow("with the tyre module") << true;
}

// Every database has tyre and rim data, so their sizes can be searched in every working
// mode; only the tyre kind and retreading belong to the tyre module.
void tst_VareSok::sizeFieldsInEveryWorkingMode()
{
    QFETCH(bool, dekk);
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    testsupport::FriskProgramtilstand friskTilstand;
    // Set before the window is constructed, so that the window meets the right mode from the
    // start.
    Driftsmodus().DekkInstalled = dekk;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    // isVisibleTo tells whether a widget would show when the window does, also when a parent panel
    // is what hides it.
    for (const char *name : {"pnlDekkFelg", "edBredde", "edProfil", "edHoyde", "pnlFelg",
                             "edBreddeFelg", "edHoydeFelg", "edBolterFelg", "edSirkelFelg",
                             "cbSokFritekstVarenavn"})
        QVERIFY2(child<QWidget>(dlg, name)->isVisibleTo(&dlg), name);
    QCOMPARE(child<QWidget>(dlg, "rgDekk")->isVisibleTo(&dlg), dekk);
    QCOMPARE(child<QWidget>(dlg, "cbRegummiert")->isVisibleTo(&dlg), dekk);
    applyCriteria(dlg, Criteria{{"edBredde", "205"}, {"edProfil", "55"}, {"edHoyde", "16"}});
    dlg.bbtnOK()->click();
    QCOMPARE(found(dlg), QStringList{"QD1"});
    // The tyre fields are emptied in the same step. Left filled they would still apply, and rim
    // QF1 has no tyre data to meet them.
    applyCriteria(dlg, Criteria{{"edBredde", ""}, {"edProfil", ""}, {"edHoyde", ""},
                                {"edBolterFelg", "5"}, {"edSirkelFelg", "112"}});
    dlg.bbtnOK()->click();
    QCOMPARE(found(dlg), QStringList{"QF1"});
    QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
}

// Three windows after one another: the first leaves its criteria behind, the second has to take
// them up and search without a click, and the third is opened with the setting off.
void tst_VareSok::criteriaRememberedAndSearchedAgain()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    db.connection().exec(QStringLiteral("UPDATE innstill SET in_husk_varesok = 1"));
    testsupport::ScriptedPrompt prompt;
    TfrmMain main;
    frmMain = &main;
    {
        TfrmVareSok dlg;
        dlg.setConnection(&db.connection());
        dlg.show();
        applyCriteria(dlg, {{"edVarenavn", "QDEKK"}, {"rbPigg", "1"}, {"cbUtgaatt", "1"}});
        // Makes sure that no article group narrows the search.
        dlg.SetGroup(-1, QString());
        dlg.bbtnOK()->click();
        QCOMPARE(found(dlg), (QStringList{"QD1", "QD2", "QD3", "QD4"}));
        // The check above has shown one row for each of QD1 to QD4, so row 2, counted from 0, is
        // QD3. That number is expected back in sLastVaId.
        dlg.dbgResultsNyDBTableView1()->selectRow(2);
        dlg.reject();
    }
    QCOMPARE(TfrmVareSok::Husket().sLastVaNavn, QStringLiteral("QDEKK"));
    // The radio button is remembered as a number; rbPigg gives 1.
    QCOMPARE(TfrmVareSok::Husket().sLastTiryType, 1);
    QVERIFY(TfrmVareSok::Husket().bLastUtgaatt);
    QCOMPARE(TfrmVareSok::Husket().sLastVaId, QStringLiteral("QD3"));
    {
        TfrmVareSok again;
        again.setConnection(&db.connection());
        again.show();
        // Filled in and searched at once.
        QCOMPARE(child<QLineEdit>(again, "edVarenavn")->text(), QStringLiteral("QDEKK"));
        QVERIFY(child<QRadioButton>(again, "rbPigg")->isChecked());
        QVERIFY(child<QCheckBox>(again, "cbUtgaatt")->isChecked());
        QCOMPARE(found(again), (QStringList{"QD1", "QD2", "QD3", "QD4"}));
        again.reject();
    }
    // Without the setting nothing is filled in.
    db.connection().exec(QStringLiteral("UPDATE innstill SET in_husk_varesok = 0"));
    {
        // The criteria of the earlier windows are still in Husket, since only init() clears them.
        // The empty field is therefore due to the setting and not to an empty memory.
        TfrmVareSok off;
        off.setConnection(&db.connection());
        off.show();
        QCOMPARE(child<QLineEdit>(off, "edVarenavn")->text(), QString());
        QVERIFY(!off.qryFind->isActive());
        off.reject();
    }
    frmMain = nullptr;
    QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
}

void tst_VareSok::directSearchFromOrderWindow()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    // The hook hands the window a pointer to this text, so it must live until the hook is taken
    // away. The window empties it once it has used the number.
    QString pending = QStringLiteral("QBC123");
    TfrmVareSok::OrdreDirectSearch = [&] { return &pending; };
    {
        TfrmVareSok dlg;
        dlg.setConnection(&db.connection());
        // Filled before the window is shown, to have something that the direct search must clear.
        // Left in place, QDEKK would shut out the articles expected below.
        child<QLineEdit>(dlg, "edVarenavn")->setText(QStringLiteral("QDEKK"));
        dlg.show();
        QLineEdit *nr = child<QLineEdit>(dlg, "edVarenummer");
        QCOMPARE(nr->text(), QStringLiteral("QBC123"));
        // Behind the last of the six characters, so that typing goes on from the number.
        QCOMPARE(nr->cursorPosition(), 6);
        // Cleared as by "Nytt søk" before the number goes in.
        QCOMPARE(child<QLineEdit>(dlg, "edVarenavn")->text(), QString());
        // Emptied, so the same number is not searched again the next time a window opens.
        QCOMPARE(pending, QString());
        QCOMPARE(found(dlg), (QStringList{"QBC 1234", "QBC123", "QYY8", "QZZ9"}));
        dlg.reject();
    }
    // The hook is static and refers to a local variable, so it has to go before the function ends.
    TfrmVareSok::OrdreDirectSearch = nullptr;
    QVERIFY(prompt.texts().isEmpty());
}

void tst_VareSok::cellColours()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    db.connection().exec(QStringLiteral("UPDATE vare SET va_farge = 255 WHERE va_id = 'QBC123'"));
    // QFRI has 4 in stock, so if its figure is hidden it is because of the missing stock control
    // and not because it is zero.
    db.connection().exec(QStringLiteral("UPDATE vare SET va_lagerstyres = 0 WHERE va_id = 'QFRI'"));
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    child<QLineEdit>(dlg, "edVarenavn")->setText(QStringLiteral("Q"));
    dlg.bbtnOK()->click();
    platform::Query &q = *dlg.qryFind;
    // Finds the row of an article among the rows read so far, or -1. It reads by row number, so
    // the query's cursor is not used for the search.
    auto rowOf = [&](const QString &id) {
        for (int r = 0; r < q.rowCount(); ++r)
            if (q.valueAt(r, q.fieldByName(QStringLiteral("va_id"))).toString() == id)
                return r;
        return -1;
    };
    // Column numbers are looked up by field name, because the column set changes with the working
    // mode.
    const int navn = dlg.findModel->columnOf(QStringLiteral("va_navn"));
    const int beh = dlg.findModel->columnOf(QStringLiteral("bh_antall"));
    const int pris = dlg.findModel->columnOf(QStringLiteral("va_prisut"));
    // A figure is hidden by drawing it in the grid's own background colour, so that is the colour
    // to compare with.
    const QColor base = dlg.dbgResultsNyDBTableView1()->palette().color(QPalette::Base);
    // The article's colour (stored as 0x00BBGGRR: 255 is red) behind its name.
    const auto red = dlg.CellStyle(rowOf(QStringLiteral("QBC123")), navn);
    QCOMPARE(red.background, QColor(Qt::red));
    // The text colour must be set as well and differ from the fill, or the name could not be read.
    QVERIFY(red.text.isValid() && red.text != red.background);
    // Stock 4 is drawn, stock 0 is not, and an article without stock control hides it.
    QVERIFY(!dlg.CellStyle(rowOf(QStringLiteral("QBC123")), beh).text.isValid());
    QCOMPARE(dlg.CellStyle(rowOf(QStringLiteral("QD1")), beh).text, base);
    QCOMPARE(dlg.CellStyle(rowOf(QStringLiteral("QFRI")), beh).text, base);
    // An invalid colour means that the cell has no style of its own. Only the stock figure of QD1
    // is hidden, not its price, and an article without a colour gets no fill.
    QVERIFY(!dlg.CellStyle(rowOf(QStringLiteral("QD1")), pris).text.isValid());
    QVERIFY(!dlg.CellStyle(rowOf(QStringLiteral("QD1")), navn).background.isValid());
}

// Opens the window in two modes, first the ordinary and then the central one, and compares the
// sets of columns. The order matters: the working mode is switched only after the first window is
// gone.
void tst_VareSok::centralColumns()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    // Sets up and searches with the window it is given, then returns the field names in column
    // order. They are put in lower case so that the spelling in the query does not matter.
    auto captions = [&](TfrmVareSok &dlg) {
        dlg.setConnection(&db.connection());
        dlg.show();
        child<QLineEdit>(dlg, "edVarenummer")->setText(QStringLiteral("QBC123"));
        dlg.bbtnOK()->click();
        QStringList out;
        for (int c = 0; c < dlg.findModel->columnCount(); ++c)
            out << dlg.findModel->fieldAt(c)->name().toLower();
        return out;
    };
    {
        TfrmVareSok local;
        const QStringList cols = captions(local);
        for (const char *hidden : {"totbeh", "levbeh", "levnorgebeh", "levutlbeh", "regionbeh",
                                   "levvaid", "va_stdpris_ut", "va_lagerstyres", "le_id"})
            QVERIFY2(!cols.contains(QString::fromLatin1(hidden)), hidden);
        QVERIFY(cols.contains(QStringLiteral("va_id2")));
        QCOMPARE(cols.last(), QStringLiteral("lbeh"));
        QVERIFY(!child<QWidget>(local, "pnlLast")->isVisibleTo(&local));
    }
    TfrmMain main;
    Driftsmodus().UlmaroStyrt = true;
    // Set after init() has cleared the remembered values and before the window is made; it marks
    // the window as opened from a purchase order.
    TfrmVareSok::Husket().bVaresokBestilling = true;
    frmMain = &main;
    {
        TfrmVareSok central;
        const QStringList cols = captions(central);
        QCOMPARE(cols.first(), QStringLiteral("va_id"));
        // The exact number catches an extra column that neither of the name lists mentions.
        QCOMPARE(cols.size(), 21);
        for (const char *shown :
             {"totbeh", "levbeh", "levvaid", "va_stdpris_ut", "regionbeh", "lbeh"})
            QVERIFY2(cols.contains(QString::fromLatin1(shown)), shown);
        for (const char *hidden : {"va_id2", "va_farge", "le_web", "ku_navn", "minlager"})
            QVERIFY2(!cols.contains(QString::fromLatin1(hidden)), hidden);
        // Ticked without the case touching it, so this comes from the mode.
        QVERIFY(child<QCheckBox>(central, "cbUtgaatt")->isChecked());
        // Opened from a purchase order: not only articles in stock.
        QVERIFY(!child<QCheckBox>(central, "cbVarerMedBeholdning")->isChecked());
        QVERIFY(child<QWidget>(central, "pnlLast")->isVisibleTo(&central));
        QVERIFY(!child<QCheckBox>(central, "cbSokFritekstVarenavn")->isChecked());
    }
    frmMain = nullptr;
}

void tst_VareSok::popupMenuItems()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    // Two suppliers, one with EDI settings and one without, are tied to one article each. The menu
    // item for the availability check depends on which of them the current row has.
    db.connection().execScript(QStringLiteral(
        "INSERT INTO leverandor (le_id, le_navn, le_skjul, le_ediwheel_url, le_ediwheel_user,"
        " le_ediwheel_password) VALUES (9301, 'QLEV EDI', 0, 'https://127.0.0.1/edi', 'u', 'p'),"
        " (9302, 'QLEV UTEN', 0, NULL, NULL, NULL);"
        "UPDATE vare SET va_le_id = 9301 WHERE va_id = 'QBC123';"
        "UPDATE vare SET va_le_id = 9302 WHERE va_id = 'QFRI';"));
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    QAction *check = dlg.findChild<QAction *>(QStringLiteral("actSjekkTilgjengelighet"));
    QAction *stock = dlg.findChild<QAction *>(QStringLiteral("actVisBeholdninger"));
    QAction *excel = dlg.findChild<QAction *>(QStringLiteral("actEksporterTilExcel"));
    QVERIFY(check && stock && excel);
    // Called directly, as when the menu is about to open. Before the first search there is no row,
    // so the check is hidden and the other two are disabled.
    dlg.pmSoklistePopup();
    QVERIFY(!check->isVisible());
    QVERIFY(!stock->isEnabled());
    QVERIFY(!excel->isEnabled());

    child<QLineEdit>(dlg, "edVarenummer")->setText(QStringLiteral("QBC123"));
    dlg.bbtnOK()->click();
    // The search for QBC123 gives four articles and only this one has the EDI supplier, so the
    // cursor has to be placed on it before the menu is updated.
    QVERIFY(dlg.qryFind->locate(QStringLiteral("va_id"), QStringLiteral("QBC123")));
    dlg.pmSoklistePopup();
    QVERIFY(check->isVisible());
    QVERIFY(stock->isEnabled());
    QVERIFY(excel->isEnabled());

    child<QLineEdit>(dlg, "edVarenummer")->setText(QStringLiteral("QFRI"));
    dlg.bbtnOK()->click();
    // The menu must be worked out anew each time it opens; after the new search the item shown a
    // moment ago is hidden.
    dlg.pmSoklistePopup();
    QVERIFY(!check->isVisible()); // no EDI settings, no availability check
    QVERIFY(stock->isEnabled());

    QString shown;
    // The hook takes the place of the stock window and notes what it was asked to show. It refers
    // to a local variable and is taken away right after the trigger.
    TfrmVareSok::VisBeholdninger = [&](const QString &vaId, int module) {
        shown = vaId + QLatin1Char('/') + QString::number(module);
    };
    stock->trigger();
    TfrmVareSok::VisBeholdninger = nullptr;
    QCOMPARE(shown, QStringLiteral("QFRI/0"));
}

void tst_VareSok::doubleClickOnOtherStockOpensIt()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    TfrmMain main;
    // The column totbeh is only there in central mode, as centralColumns checks, so the mode is
    // set before the window is made.
    Driftsmodus().UlmaroStyrt = true;
    frmMain = &main;
    QString shown;
    TfrmVareSok::VisBeholdninger = [&](const QString &vaId, int) { shown = vaId; };
    {
        TfrmVareSok dlg;
        dlg.setConnection(&db.connection());
        dlg.show();
        child<QLineEdit>(dlg, "edVarenummer")->setText(QStringLiteral("QFRI"));
        dlg.bbtnOK()->click();
        QCOMPARE(found(dlg), QStringList{"QFRI"});
        // The same row is double-clicked twice. On another stock column the stock is shown and the
        // window stays open; on the name the article is picked and the window ends with Accepted.
        dlg.CellDoubleClicked(0, dlg.findModel->columnOf(QStringLiteral("totbeh")));
        QCOMPARE(shown, QStringLiteral("QFRI"));
        QVERIFY(dlg.isVisible()); // not picked
        dlg.CellDoubleClicked(0, dlg.findModel->columnOf(QStringLiteral("va_navn")));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    TfrmVareSok::VisBeholdninger = nullptr;
    frmMain = nullptr;
}

// Shows that a search stops at the first packet and that the export goes on to the end by itself.
void tst_VareSok::readsInPacketsAndExportsEveryRow()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    // 450 rows make two full packets of 200 and a last one of 50, so reading has to go on more
    // than once and end with a short packet. Each article gets one stock row.
    db.connection().execScript(QStringLiteral(
        "INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut, va_lagerstyres, va_aktiv,"
        " va_mvakode) SELECT 'QM' || lpad(i::text, 4, '0'), 'QMASSE ' || i, 1, 2, 1, 1, 1"
        " FROM generate_series(1, 450) i;"
        "INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall)"
        " SELECT va_id, (SELECT min(av_ku_id) FROM avdeling), 1 FROM vare WHERE va_id LIKE 'QM%'"
        " ON CONFLICT (bh_va_id, bh_av_ku_id) DO UPDATE SET bh_antall = 1;"));
    QTemporaryDir dir;
    testsupport::ScriptedPrompt prompt;
    testsupport::RecordingLauncher launcher;
    TfrmMain main;
    // Set before the window is made, so that files go to the temporary folder, which is removed at
    // the end.
    Installasjon().PrivPath = dir.path();
    frmMain = &main;
    {
        TfrmVareSok dlg;
        dlg.setConnection(&db.connection());
        dlg.show();
        child<QLineEdit>(dlg, "edVarenavn")->setText(QStringLiteral("QMASSE"));
        dlg.bbtnOK()->click();
        // The first packet only; the rest as the grid scrolls.
        QCOMPARE(dlg.qryFind->recordCount(), 200);
        QVERIFY(dlg.qryFind->canFetchMore());
        const QString path = dlg.ExportToExcel();
        // The export has read the remaining 250 rows into the query itself.
        QCOMPARE(dlg.qryFind->recordCount(), 450);
        // An xlsx file is a zip archive. The rows are in the sheet entry and the cell texts in the
        // shared strings, so both are taken out and read as plain text.
        platform::ZipReader zip(path);
        QString sheet, strings;
        for (int i = 0; i < zip.count(); ++i) {
            // Numbered names are used because the entry names contain folders that do not exist
            // here.
            const QString out = dir.filePath(QStringLiteral("entry%1").arg(i));
            if (zip.name(i) == QLatin1String("xl/worksheets/sheet1.xml")) {
                zip.extract(i, out);
                sheet = out;
            } else if (zip.name(i) == QLatin1String("xl/sharedStrings.xml")) {
                zip.extract(i, out);
                strings = out;
            }
        }
        QVERIFY(!sheet.isEmpty() && !strings.isEmpty());
        QFile s(sheet), t(strings);
        QVERIFY(s.open(QIODevice::ReadOnly) && t.open(QIODevice::ReadOnly));
        const QString sheetXml = QString::fromUtf8(s.readAll());
        const QString stringsXml = QString::fromUtf8(t.readAll());
        // A header row and one row per article found.
        QCOMPARE(sheetXml.count(QStringLiteral("<row ")), 451);
        QVERIFY(stringsXml.contains(QStringLiteral("Varenr.")));
        QVERIFY(stringsXml.contains(QStringLiteral("Beholdning")));
        QVERIFY(stringsXml.contains(QStringLiteral("QM0001")));
        // The name of the last article, so the end of the result is in the file as well as the
        // beginning.
        QVERIFY(stringsXml.contains(QStringLiteral("QMASSE 450")));
    }
    frmMain = nullptr;
    QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
}

// Searches one after another, the first with rows still to read: the grid shows only
// the newest search's rows, and every search reads on the window's one reader session.
void tst_VareSok::newerSearchShowsOnlyItsRowsOnOneReader()
{
    testsupport::TestDatabase db;
    platform::Connection &c = db.connection();
    seed(c);
    // Enough articles to leave 250 rows unread after the first packet, which is the state the next
    // search has to deal with.
    c.execScript(QStringLiteral(
        "INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut, va_lagerstyres, va_aktiv,"
        " va_mvakode) SELECT 'QM' || lpad(i::text, 4, '0'), 'QMASSE ' || i, 1, 2, 1, 1, 1"
        " FROM generate_series(1, 450) i;"
        "INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall)"
        " SELECT va_id, (SELECT min(av_ku_id) FROM avdeling), 1 FROM vare WHERE va_id LIKE 'QM%'"
        " ON CONFLICT (bh_va_id, bh_av_ku_id) DO UPDATE SET bh_antall = 1;"));
    // Lists the server processes of the other client sessions on this database. The query runs on
    // c and leaves out its own process, so what remains is the session the window reads on.
    // Comparing process ids also tells a kept session from one that was closed and opened again,
    // which a count could not.
    auto readers = [&c] {
        QSqlQuery q = c.exec(QStringLiteral(
            "SELECT pid FROM pg_stat_activity WHERE datname = current_database()"
            " AND backend_type = 'client backend' AND pid <> pg_backend_pid() ORDER BY pid"));
        QList<int> pids;
        while (q.next())
            pids << q.value(0).toInt();
        return pids;
    };
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&c);
    dlg.show();
    auto *navn = child<QLineEdit>(dlg, "edVarenavn");
    navn->setText(QStringLiteral("QMASSE"));
    dlg.bbtnOK()->click();
    QCOMPARE(dlg.qryFind->recordCount(), 200);
    QVERIFY(dlg.qryFind->canFetchMore());
    const QList<int> first = readers();
    // Taken while rows are still waiting, as the mark that the later searches are compared with.
    QCOMPARE(first.size(), 1);

    navn->setText(QStringLiteral("QDEKK"));
    QCOMPARE(dlg.bbtnOK()->text(), QStringLiteral("&Søk"));
    dlg.bbtnOK()->click();
    auto *grid = child<QTableView>(dlg, "dbgResultsNyDBTableView1");
    QCOMPARE(grid->model()->rowCount(), 4);
    // Goes to the end of the result, so that rows left from the first search would be read in and
    // raise the count above 4.
    dlg.qryFind->last();
    QCOMPARE(found(dlg), (QStringList{"QD1", "QD2", "QD3", "QD4"}));
    QCOMPARE(dlg.qryFind->recordCount(), 4);
    QCOMPARE(readers(), first);

    // "&Nytt søk" with rows pending, then a search again: still the one session.
    navn->setText(QStringLiteral("QMASSE"));
    dlg.bbtnOK()->click();
    QVERIFY(dlg.qryFind->canFetchMore());
    // Clearing with rows still waiting must end the query and empty the grid, not only the fields.
    child<QPushButton>(dlg, "btnNyttSok")->click();
    QVERIFY(!dlg.qryFind->isActive());
    QCOMPARE(grid->model()->rowCount(), 0);
    // As the start of a name this fits QMASSE 45 and QMASSE 450, and with 450 articles no others.
    navn->setText(QStringLiteral("QMASSE 45"));
    dlg.bbtnOK()->click();
    dlg.qryFind->last();
    QCOMPARE(found(dlg), (QStringList{"QM0045", "QM0450"}));
    QCOMPARE(readers(), first);
    QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
}

// Each row gives criteria and the indexes whose names must appear in the plan. One criterion can
// need several: a number is looked up in the article number, the second number and the alias, each
// with an index of its own.
void tst_VareSok::indexesServeTheSearch_data()
{
    QTest::addColumn<Criteria>("criteria");
    QTest::addColumn<QStringList>("indexes");
    QTest::newRow("number prefix")
        << Criteria{{"edVarenummer", "QBC1"}}
        << QStringList{"ix_vare_id_prefix", "ix_va_id2_prefix", "ix_varealias_alias_prefix"};
    QTest::newRow("name words") << Criteria{{"edVarenavn", "QDEKK 205"}}
                                << QStringList{"ix_vare_navn_prefix", "ix_vare_fritekst_prefix"};
    QTest::newRow("supplier") << Criteria{{"edLeverandor", "QLEV"}}
                              << QStringList{"ix_leverandor_navn_prefix"};
    QTest::newRow("dimension in the name") << Criteria{{"edBredde", "205"},
                                                       {"edProfil", "55"},
                                                       {"edHoyde", "16"},
                                                       {"cbSokFritekstVarenavn", "1"}}
                                           << QStringList{"ix_vare_navn_dim_trgm"};
}

// A database made before the indexes were in the base gets them at login, and the
// search's own statement can use them.
void tst_VareSok::indexesServeTheSearch()
{
    // Calls in the body can throw, and an exception that leaves a test slot would end the whole
    // program. Here it becomes a normal failure with its text, and the remaining data rows still
    // run.
    try {
        indexesServeTheSearchBody();
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
}

void tst_VareSok::indexesServeTheSearchBody()
{
    QFETCH(Criteria, criteria);
    QFETCH(QStringList, indexes);
    testsupport::TestDatabase db;
    platform::Connection &c = db.connection();
    // Takes away the indexes the login script is to create, so that finding them later proves that
    // the script made them.
    c.execScript(
        QStringLiteral("DROP INDEX IF EXISTS ix_vare_navn_dim_trgm; DROP INDEX IF EXISTS"
                       " ix_leverandor_navn_prefix; DROP INDEX IF EXISTS ix_beholdning_med_antall;"
                       " DROP INDEX IF EXISTS ix_dekk_pigg_negativ; DROP INDEX IF EXISTS"
                       " ix_beholdning_va_id_lower; DROP INDEX IF EXISTS ix_dekk_va_id_lower"));
    QFile script(QStringLiteral(":/db/login/lbVaresokIndekser.sql"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    c.execScript(text);
    c.execScript(text); // a no-op the second time
    // to_regclass gives NULL for a name that does not exist, so each index is checked by itself
    // and named if it is lacking.
    for (const char *ix :
         {"ix_vare_navn_dim_trgm", "ix_leverandor_navn_prefix", "ix_beholdning_med_antall",
          "ix_dekk_pigg_negativ", "ix_beholdning_va_id_lower", "ix_dekk_va_id_lower"})
        QVERIFY2(!c.scalar(QStringLiteral("SELECT to_regclass(:i)"),
                           {{QStringLiteral("i"), QString::fromLatin1(ix)}})
                      .isNull(),
                 ix);
    seed(c);
    // Gives the planner figures for the rows just added.
    c.execScript(QStringLiteral("ANALYZE"));

    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&c);
    // The window is never shown: PrepareSql builds the statement from the fields without running
    // it.
    applyCriteria(dlg, criteria);
    dlg.PrepareSql();
    platform::Query &q = *dlg.qryFind;
    // A tiny table is read whole by choice, or along its key; with both ruled out the
    // planner takes the index only where the condition can use it.
    c.execScript(QStringLiteral("SET enable_seqscan = off; SET enable_indexscan = off;"
                                " SET enable_indexonlyscan = off"));
    // EXPLAIN takes no bound parameters: the test's own values go in as quoted literals,
    // which the planner folds as it does the values of a first execution.
    QStringList names;
    // Turns the named parameters into $1, $2 and so on, and puts their names in names in that
    // order, so $i belongs to names.at(i - 1).
    QString sql = platform::positionalSql(q.expandedSql(), &names);
    // From the highest number down: replacing $1 first would also hit the start of $10 and leave a
    // stray 0 behind.
    for (int i = int(names.size()); i >= 1; --i) {
        // The server does the quoting, so a value with an apostrophe or a backslash becomes a
        // valid literal.
        const QString literal =
            c.scalar(QStringLiteral("SELECT quote_literal(:v::text)"),
                     {{QStringLiteral("v"), q.param(names.at(i - 1)).toString()}})
                .toString();
        sql.replace(QStringLiteral("$%1").arg(i), literal);
    }
    // Must run on the same connection, because the planner settings above hold for that session
    // only. With plain and index scans discouraged, a bitmap scan is the way left to use an index.
    // EXPLAIN only plans the statement and does not run it.
    QSqlQuery plan(c.database());
    QVERIFY2(plan.exec(QStringLiteral("EXPLAIN ") + sql), qPrintable(plan.lastError().text()));
    QString text2;
    // The plan comes as one row per line of text; joined together it can be searched for the index
    // names.
    while (plan.next())
        text2 += plan.value(0).toString() + QLatin1Char('\n');
    c.execScript(QStringLiteral("RESET enable_seqscan; RESET enable_indexscan;"
                                " RESET enable_indexonlyscan"));
    // When an index is not used, the whole plan is printed before the check fails, so that one can
    // see what the planner chose instead.
    for (const QString &ix : indexes) {
        if (!text2.contains(ix))
            qWarning("%s", qPrintable(text2));
        QVERIFY2(text2.contains(ix), qPrintable(ix));
    }
}

void tst_VareSok::picture()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    // A fixed size, so that pictures from different runs can be compared.
    dlg.resize(1000, 650);
    child<QLineEdit>(dlg, "edVarenavn")->setText(QStringLiteral("Q"));
    dlg.bbtnOK()->click();
    const QImage img = dlg.grab().toImage();
    QVERIFY(!img.isNull());
    // The picture is saved only if the environment variable names a folder. Otherwise the case
    // just checks that the window can be drawn with a result in it.
    const QString folder = qEnvironmentVariable("MOLVEX_PICTURES");
    if (!folder.isEmpty())
        QVERIFY(img.save(QDir(folder).filePath(QStringLiteral("frmVareSok.png"))));
}

// Makes a main function with a QApplication, which the widgets need. The moc output is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(tst_VareSok)
#include "tst_varesok.moc"
