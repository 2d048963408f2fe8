/*
 * Checks the sales statistics window, which turns rows of year, month and week figures into a tree
 * with sums at each level. table() builds the input in memory, Execute() fills the tree, and
 * dump() writes the tree as text that is compared with the expected text in one piece. One test
 * uses a database query in place of the memory table, and the last one goes through the menu that
 * opens and closes the levels.
 */
#include "orders/frmStatistikk.h"
#include "platform/connection.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "testdatabase.h"

#include <QMenu>
#include <QTest>
#include <QTreeWidget>

namespace {

// The test data fills this by position: year, month, week, then the three figures. Changing the
// member order would silently mix up the numbers.
struct Row
{
    int aar, mnd, uke;
    double oms, bidrag, antall;
};

// The tree written as text: one line per node, indented by level, "Periode|Oms|Bidrag|Antall".
QString dump(QTreeWidget *t)
{
    QStringList out;
    // A std::function, because the lambda calls itself for the children; it captures its own name
    // by reference.
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *it, int level) {
        out << QString(level * 2, QLatin1Char(' ')) + it->text(0) + QLatin1Char('|') + it->text(1) +
                   QLatin1Char('|') + it->text(2) + QLatin1Char('|') + it->text(3);
        for (int i = 0; i < it->childCount(); ++i)
            walk(it->child(i), level + 1);
    };
    // A tree without nodes gives an empty text, which is what the "empty" row expects.
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        walk(t->topLevelItem(i), 0);
    return out.join(QLatin1Char('\n'));
}

std::unique_ptr<platform::MemoryTable> table(const QList<Row> &rows)
{
    // Fields are defined first, then the table is opened, and each row is written between append()
    // and post(). The caller owns the result and has to keep it while Execute() reads it.
    auto m = std::make_unique<platform::MemoryTable>();
    m->addField(QStringLiteral("Vs_Aar"), QMetaType(QMetaType::Int));
    m->addField(QStringLiteral("Vs_Mnd"), QMetaType(QMetaType::Int));
    m->addField(QStringLiteral("Vs_Uke"), QMetaType(QMetaType::Int));
    m->addField(QStringLiteral("Vs_OmsEksMva"), QMetaType(QMetaType::Double));
    m->addField(QStringLiteral("Vs_Dekningsbidrag"), QMetaType(QMetaType::Double));
    m->addField(QStringLiteral("Vs_Antall"), QMetaType(QMetaType::Double));
    m->open();
    for (const Row &r : rows) {
        m->append();
        m->fieldByName(QStringLiteral("Vs_Aar")).setValue(r.aar);
        m->fieldByName(QStringLiteral("Vs_Mnd")).setValue(r.mnd);
        m->fieldByName(QStringLiteral("Vs_Uke")).setValue(r.uke);
        m->fieldByName(QStringLiteral("Vs_OmsEksMva")).setValue(r.oms);
        m->fieldByName(QStringLiteral("Vs_Dekningsbidrag")).setValue(r.bidrag);
        m->fieldByName(QStringLiteral("Vs_Antall")).setValue(r.antall);
        m->post();
    }
    return m;
}

} // namespace

// Lets QTest carry the list as a data column. It has to stand outside any namespace and before the
// first use in addColumn() or QFETCH.
Q_DECLARE_METATYPE(QList<Row>)

class tst_Statistikk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tree_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QList<Row>{} << QString();
        // Money is rounded to whole numbers, 1000.4 to 1000 and 250.6 to 251, while the quantity
        // is written with two decimals.
        QTest::newRow("one row") << QList<Row>{{2025, 3, 11, 1000.4, 250.6, 3}}
                                 << QStringLiteral("2025|1000|251|3,00\n"
                                                   "  Mar|1000|251|3,00\n"
                                                   "    Uke 11|1000|251|3,00");
        // Week 5 of 2026 spans January and February: one node under each month.
        QTest::newRow("week across months")
            << QList<Row>{{2026, 1, 5, 100, 40, 1}, {2026, 2, 5, 200, 60, 2}}
            << QStringLiteral("2026|300|100|3,00\n"
                              "  Jan|100|40|1,00\n"
                              "    Uke 5|100|40|1,00\n"
                              "  Feb|200|60|2,00\n"
                              "    Uke 5|200|60|2,00");
        // Month 6 and week 24 are the same in both rows, so only the change of year tells that new
        // month and week nodes are needed.
        QTest::newRow("same month in two years")
            << QList<Row>{{2024, 6, 24, 10, 1, 1}, {2025, 6, 24, 20, 2, 1}}
            << QStringLiteral("2024|10|1|1,00\n"
                              "  Jun|10|1|1,00\n"
                              "    Uke 24|10|1|1,00\n"
                              "2025|20|2|1,00\n"
                              "  Jun|20|2|1,00\n"
                              "    Uke 24|20|2|1,00");
        // Each row is rounded before it is added, halves to the even number.
        QTest::newRow("halves to even")
            << QList<Row>{{2025, 12, 50, 0.5, 1.5, 2.5}, {2025, 12, 51, 2.5, -0.5, 3.5}}
            << QStringLiteral("2025|2|2|6,00\n"
                              "  Des|2|2|6,00\n"
                              "    Uke 50|0|2|2,00\n"
                              "    Uke 51|2|0|4,00");
        // For 2025 the sums are 200 - 50 = 150, 20 - 70 = -50 and 2 - 1 = 1. Months without rows
        // get no node, and 2026 starts again from zero.
        QTest::newRow("weeks and months summed") << QList<Row>{{2025, 1, 1, 100, 10, 1},
                                                               {2025, 1, 2, 100, 10, 1},
                                                               {2025, 5, 19, -50, -70, -1},
                                                               {2026, 1, 1, 7, 7, 7}}
                                                 << QStringLiteral("2025|150|-50|1,00\n"
                                                                   "  Jan|200|20|2,00\n"
                                                                   "    Uke 1|100|10|1,00\n"
                                                                   "    Uke 2|100|10|1,00\n"
                                                                   "  Mai|-50|-70|-1,00\n"
                                                                   "    Uke 19|-50|-70|-1,00\n"
                                                                   "2026|7|7|7,00\n"
                                                                   "  Jan|7|7|7,00\n"
                                                                   "    Uke 1|7|7|7,00");
    }
    void tree()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QString, expected);
        TfrmStatistikk f;
        auto data = table(rows);
        f.Execute(*data);
        QTreeWidget *grid = f.findChild<QTreeWidget *>(QStringLiteral("StatGrid"));
        QVERIFY(grid);
        QCOMPARE(dump(grid), expected);
        QCOMPARE(grid->headerItem()->text(1), QStringLiteral("Oms i år"));
    }

    // Running again replaces the tree rather than adding to it; a closed dataset is opened.
    void rerunAndClosedDataset()
    {
        testsupport::TestDatabase db;
        platform::Query q(&db.connection());
        // The query is handed over unopened. Its column names are in lower case and its quantity
        // is numeric, unlike in table(), and Execute() has to cope with both.
        q.setSql(QStringLiteral(
            "select * from (values (2025, 2, 7, 199.5::double precision, 99.5::double precision, "
            "1.5::numeric), (2025, 3, 10, 10.0, 0.49, 0.5)) as v (vs_aar, vs_mnd, vs_uke, "
            "vs_omseksmva, vs_dekningsbidrag, vs_antall) order by 1, 2, 3"));
        TfrmStatistikk f;
        f.Execute(q);
        f.Execute(q);
        QTreeWidget *grid = f.findChild<QTreeWidget *>(QStringLiteral("StatGrid"));
        // Halves go to the even number here too: 199.5 gives 200 and 99.5 gives 100, while 0.49
        // and 0.5 both give 0. Had the second run added to the first, the year would appear twice
        // or with doubled sums.
        QCOMPARE(dump(grid), QStringLiteral("2025|210|100|2,00\n"
                                            "  Feb|200|100|2,00\n"
                                            "    Uke 7|200|100|2,00\n"
                                            "  Mar|10|0|0,00\n"
                                            "    Uke 10|10|0|0,00"));
    }

    void menu()
    {
        TfrmStatistikk f;
        auto data = table({{2024, 1, 1, 1, 1, 1}, {2025, 1, 1, 1, 1, 1}, {2025, 2, 6, 1, 1, 1}});
        f.Execute(*data);
        QTreeWidget *grid = f.StatGrid();
        // These nodes are used across all three menu choices, so the actions may open and close
        // nodes but not rebuild the tree.
        QTreeWidgetItem *y1 = grid->topLevelItem(0), *y2 = grid->topLevelItem(1);
        // A missing action fails the check and returns from the lambda only; the test then goes on
        // to its next statement.
        auto trigger = [&](const char *name) {
            auto *a = f.pmStatistikk->findChild<QAction *>(QString::fromLatin1(name));
            QVERIFY(a);
            a->trigger();
        };
        // The steps build on each other, as each choice starts from the state the previous one
        // left. The test selects no node itself, and here only the first year opens, down to its
        // weeks.
        trigger("mnuVisPrUke");
        QVERIFY(y1->isExpanded() && y1->child(0)->isExpanded());
        QVERIFY(!y2->isExpanded());
        trigger("mnuVisPrMaaned");
        QVERIFY(y1->isExpanded() && y2->isExpanded());
        // The second month of 2025 has to be open as well, not just the year above it.
        QVERIFY(y2->child(1)->isExpanded());
        trigger("mnuVisPrAar");
        // Closing covers the months too. If only the years were closed, opening one by hand would
        // show its weeks at once.
        QVERIFY(!y1->isExpanded() && !y2->isExpanded() && !y1->child(0)->isExpanded());
        QCOMPARE(f.pmStatistikk->actions().at(0)->text(), QStringLiteral("Vis pr år"));
    }
};

QTEST_MAIN(tst_Statistikk)
#include "tst_statistikk.moc"
