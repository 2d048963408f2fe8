// The day planner, its model, its printout and the week view, driven offscreen with mouse
// and key events on the views; no shop data.
#include "pdftext.h"
#include "platform/report/pages.h"
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/plannermodel.h"
#include "platform/widgets/weekview.h"
#include "testlocale.h"

#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

using platform::DayPlanner;
using platform::PlannerModel;
using platform::WeekEvent;
using platform::WeekResource;
using platform::WeekView;

namespace {

// A Monday, so day offsets 0 to 6 from it cover one whole week, up to Sunday 20 December.
const QDate kMonday(2026, 12, 14);

// A planner of `columns` resources with the codes 101, 102 … on 08:00 to 16:00.
void setUpResources(DayPlanner &p, int columns, int units = 2)
{
    // The planner owns no test data yet: headers, units and range are set here through its model
    // and its own setters, before it is shown.
    PlannerModel *m = p.model();
    m->setColumnType(PlannerModel::ResourceColumns);
    m->setDate(kMonday);
    m->clearHeaders();
    for (int c = 1; c <= columns; ++c)
        m->addHeader(100 + c, QStringLiteral("Mekaniker %1").arg(c));
    // With the default of 2 units a row is 15 minutes, which is what the spans and drags of the
    // tests are counted in.
    p.setTimeUnits(units);
    p.setTimeRange(8 * 60, 16 * 60);
    p.resize(1000, 700);
    p.show();
    // Geometry such as itemRect() and pointAt() is read by the callers, so the window has to be
    // exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(&p));
}

// Adds an item on kMonday and places it by code. The column counts from 1, matching the codes from
// setUpResources: column 2 becomes code 102. Returns the model's index for the item, which also
// counts from 1.
int addAt(DayPlanner &p, int column, int start, int end, const QString &key)
{
    const int i = p.model()->addItem(start, end, key, QStringLiteral("Avtale ") + key, kMonday);
    // addItem takes a date but no resource, so the column of a resource item follows from the code
    // set here.
    p.model()->setCode(i, 100 + column);
    return i;
}

// Drags with the left button from one point to another in a few steps.
void drag(QWidget *w, QPoint from, QPoint to, bool release = true)
{
    // Press, moves and release go to the same widget. For scroll area views that is the viewport,
    // since it receives the mouse events.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    // Quarter steps give the view several moves to report on, and the fourth lands exactly on the
    // target.
    for (int k = 1; k <= 4; ++k)
        QTest::mouseMove(w, from + (to - from) * k / 4);
    // Without the release the drag stays open, so a test can look at it or press Escape in the
    // middle of it.
    if (release)
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace

// Each test function that needs a model or view builds its own on the stack, so the tests share no
// state beyond the setup in initTestCase and can be run singly.
class tst_Planner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test function. The header and print tests compare
    // against Norwegian day and month names.
    void initTestCase() { testsupport::useNorwegianShop(); }

    // Qt Test calls a slot ending in _data before its namesake and then runs the namesake once for
    // each row.
    void winRgbColours_data();
    void winRgbColours();
    void addItem_data();
    void addItem();
    void indicesRunFromOne();
    void bulkAddingAnnouncesOnce();
    void timeRange_data();
    void timeRange();
    void spanSelectionReportsLiveAndAtRelease();
    void dragItem_data();
    void dragItem();
    void resizeBottomEdge();
    void escapeDropsDrag();
    void keys();
    void overlappingItemsSideBySide();
    void backColourChangeKeepsSelection();
    void dayColumnsHaveNorwegianHeaders();
    void horzPositionByCode();
    void doubleClicksAndMenus();
    void primeTimeAndLineColours();
    void wheelScrollsAndHintShows();
    void printingPaginatesByColumns();
    void weekViewRefusesDragReportsDoubleClick();
    void weekViewSpanAndScale();
    void dayViewPerResource();
};

void tst_Planner::winRgbColours_data()
{
    // The low byte is red, the next green and the third blue, the reverse of the usual RRGGBB
    // order.
    QTest::addColumn<int>("rgb");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red") << 255 << QColor(255, 0, 0);
    QTest::newRow("blue") << 16711680 << QColor(0, 0, 255);
    QTest::newRow("green") << 32768 << QColor(0, 128, 0);
    // 14024703 is 213 * 65536 + 255 * 256 + 255, hence blue 213 with full green and red.
    QTest::newRow("light yellow") << 14024703 << QColor(255, 255, 213);
    QTest::newRow("white") << 16777215 << QColor(255, 255, 255);
}

void tst_Planner::winRgbColours()
{
    QFETCH(int, rgb);
    QFETCH(QColor, colour);
    QCOMPARE(platform::colorFromWinRgb(rgb), colour);
}

void tst_Planner::addItem_data()
{
    // Column type 1 stands for resources and 0 for days. The day offset counts from kMonday, and
    // the model is set to show 7 days.
    QTest::addColumn<int>("columnType");
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("added");
    QTest::addColumn<int>("column"); // 0-based column of the model, when added
    // Column 1 is the second header, because the test gives the item code 102.
    QTest::newRow("resources: inside the day") << 1 << 0 << 540 << 600 << true << 1;
    // With resource columns the model shows a single day, so an item of a neighbouring day is
    // refused, while day columns accept offsets 0 to 6.
    QTest::newRow("resources: the next day") << 1 << 1 << 540 << 600 << false << -1;
    QTest::newRow("resources: the day before") << 1 << -1 << 540 << 600 << false << -1;
    QTest::newRow("resources: end before start") << 1 << 0 << 600 << 540 << false << -1;
    QTest::newRow("days: first day") << 0 << 0 << 480 << 500 << true << 0;
    QTest::newRow("days: last day") << 0 << 6 << 480 << 500 << true << 6;
    QTest::newRow("days: after the last") << 0 << 7 << 480 << 500 << false << -1;
    QTest::newRow("days: before the first") << 0 << -1 << 480 << 500 << false << -1;
}

void tst_Planner::addItem()
{
    QFETCH(int, columnType);
    QFETCH(int, dayOffset);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, added);
    QFETCH(int, column);
    // The model is used here without any view.
    PlannerModel m;
    m.setColumnType(PlannerModel::ColumnType(columnType));
    m.setDate(kMonday);
    m.setDisplayColumns(7);
    // Both headers are added for either column type. With day columns the expected column still
    // comes from the date alone.
    m.addHeader(101, QStringLiteral("A"));
    m.addHeader(102, QStringLiteral("B"));
    const int index = m.addItem(start, end, QStringLiteral("K1"), QStringLiteral("Tekst"), kMonday.addDays(dayOffset));
    if (!added) {
        // A refused item gives an index of 0 or less and leaves the model empty. The test stops
        // here, so the -1 in the column field of those rows is not compared.
        QVERIFY(index <= 0);
        QCOMPARE(m.count(), 0);
        return;
    }
    QCOMPARE(index, 1);
    // Day columns need no code, as their column is the day offset.
    if (columnType == 1)
        m.setCode(index, 102);
    // The model's columns count from 0, whereas the planner's signals and columnRect() count from
    // 1.
    QCOMPARE(m.columnOfItem(index), column);
    QCOMPARE(m.item(index).start, start);
    QCOMPARE(m.item(index).end, end);
}

void tst_Planner::indicesRunFromOne()
{
    PlannerModel m;
    m.setColumnType(PlannerModel::DayColumns);
    m.setDate(kMonday);
    m.setDisplayColumns(7);
    QCOMPARE(m.addItem(480, 540, QStringLiteral("1"), {}, kMonday), 1);
    // Day offset 9 lies outside the 7 columns. The refused item must not use up an index, so the
    // next one added still gets 2.
    QVERIFY(m.addItem(480, 540, QStringLiteral("x"), {}, kMonday.addDays(9)) <= 0);
    QCOMPARE(m.addItem(480, 540, QStringLiteral("2"), {}, kMonday.addDays(2)), 2);
    QCOMPARE(m.addItem(600, 660, QStringLiteral("3"), {}, kMonday.addDays(6)), 3);
    QCOMPARE(m.indexOfKey(QStringLiteral("2")), 2);
    // 0 can mean "not found" because real indices start at 1.
    QCOMPARE(m.indexOfKey(QStringLiteral("x")), 0);
    m.clear();
    QCOMPARE(m.count(), 0);
    // Clearing restarts the numbering; an index kept from before clear() may then denote another
    // item.
    QCOMPARE(m.addItem(480, 540, QStringLiteral("1"), {}, kMonday), 1);
}

void tst_Planner::bulkAddingAnnouncesOnce()
{
    // Fills 50 columns with 8 items each inside one update and checks that listeners hear of it as
    // a single reset, not item by item.
    PlannerModel m;
    m.setColumnType(PlannerModel::ResourceColumns);
    m.setDate(kMonday);
    for (int c = 1; c <= 50; ++c)
        m.addHeader(c, QString::number(c));
    // The spies are created after the headers are added, so signals from adding those are not
    // counted.
    QSignalSpy reset(&m, &PlannerModel::modelReset);
    QSignalSpy changed(&m, &PlannerModel::itemChanged);
    m.beginUpdate();
    m.clear();
    for (int k = 0; k < 400; ++k) {
        // k % 8 picks the hour, from 480 to 540 up to 900 to 960, so the items of one column
        // follow each other without overlap.
        const int i = m.addItem(480 + (k % 8) * 60, 540 + (k % 8) * 60, QString::number(k), {}, kMonday);
        // k / 8 runs from 0 to 49 and gives codes 1 to 50. Items 392 to 399 therefore share code
        // 50.
        m.setCode(i, 1 + k / 8);
        m.setBackColor(i, Qt::yellow);
    }
    m.endUpdate();
    QCOMPARE(reset.count(), 1);
    // The code and colour changes within the update must not announce themselves one by one.
    QCOMPARE(changed.count(), 0);
    // Column 49 is the last one counted from 0 and holds the 8 items with code 50.
    QCOMPARE(m.columnLayout(49).size(), 8);
}

void tst_Planner::timeRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // An end of 0 means no limit and becomes 1440, the end of the day.
    QTest::newRow("no limits") << 0 << 0 << 0 << 1440;
    QTest::newRow("working day") << 480 << 960 << 480 << 960;
    QTest::newRow("open end") << 480 << 0 << 480 << 1440;
    QTest::newRow("open start") << 0 << 960 << 0 << 960;
    // A reversed range is dropped altogether and the whole day is shown; the two ends are not
    // swapped.
    QTest::newRow("reversed") << 960 << 480 << 0 << 1440;
    // The start is rounded down to a whole unit: 485 with 15-minute units becomes 480.
    QTest::newRow("start off the unit") << 485 << 960 << 480 << 960;
}

void tst_Planner::timeRange()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, first);
    QFETCH(int, last);
    DayPlanner p;
    setUpResources(p, 1, 2);
    // Replaces the 08:00 to 16:00 range that setUpResources has set.
    p.setTimeRange(start, end);
    QCOMPARE(p.firstMinute(), first);
    QCOMPARE(p.lastMinute(), last);
    // A top time before the range is held at its first minute, so 0 gives 480 in the working day
    // row.
    p.setTopTime(0);
    QCOMPARE(p.topTime(), first);
}

void tst_Planner::spanSelectionReportsLiveAndAtRelease()
{
    DayPlanner p;
    setUpResources(p, 4, 2);
    // The expected spans below rest on 15-minute units and on a view that starts at 08:00.
    QCOMPARE(p.unitMinutes(), 15);
    QCOMPARE(p.topTime(), 480);
    QSignalSpy live(&p, &DayPlanner::timeSelecting);
    QSignalSpy done(&p, &DayPlanner::timeSelected);
    QSignalSpy clicked(&p, &DayPlanner::clicked);
    // From the 09:00 line to the 10:15 line: 09:00 to 10:30.
    drag(p.viewport(), p.pointAt(2, 540), p.pointAt(2, 615));
    // At least two live reports are required, so reporting at the release alone would not pass.
    QVERIFY(live.count() >= 2);
    QCOMPARE(live.first().at(0).toInt(), 540);
    // The first report covers just the unit pressed, 09:00 to 09:15.
    QCOMPARE(live.first().at(1).toInt(), 555);
    QCOMPARE(live.last().at(0).toInt(), 540);
    // The span includes the whole unit reached: the line at 615 plus 15 minutes gives 630.
    QCOMPARE(live.last().at(1).toInt(), 630);
    QCOMPARE(live.last().at(2).toInt(), 2);
    QCOMPARE(done.count(), 1);
    // The arguments are start, end and column, with the column counted from 1.
    QCOMPARE(done.first(), (QList<QVariant>{540, 630, 2}));
    QCOMPARE(clicked.count(), 1);
    // A press on free time is also reported as a click, with the column first and then the minute
    // where the drag began.
    QCOMPARE(clicked.first(), (QList<QVariant>{2, 540}));
    // Upwards from the anchor, the span runs from the line reached to the anchor's end.
    live.clear();
    done.clear();
    drag(p.viewport(), p.pointAt(3, 600), p.pointAt(3, 555));
    // The anchor unit at 600 ends at 615 and stays in the span, while 555 becomes the start.
    QCOMPARE(done.first(), (QList<QVariant>{555, 615, 3}));
}

void tst_Planner::dragItem_data()
{
    // The expected column counts from 1, as in the itemMoved signal.
    QTest::addColumn<bool>("lockTimes");
    QTest::addColumn<bool>("horzLock");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<int>("column");
    QTest::newRow("free") << false << false << true << 2;
    // Locked times refuse the whole drag, including the move to another column.
    QTest::newRow("times locked") << true << false << false << 1;
    // A column lock still lets the times change, so the move is reported with the old column.
    QTest::newRow("column locked") << false << true << true << 1;
}

void tst_Planner::dragItem()
{
    QFETCH(bool, lockTimes);
    QFETCH(bool, horzLock);
    QFETCH(bool, reported);
    QFETCH(int, column);
    DayPlanner p;
    setUpResources(p, 4, 2);
    const int i = addAt(p, 1, 540, 600, QStringLiteral("77"));
    p.model()->setReadOnly(i, true); // read-only items are still dragged
    p.model()->setLockTimes(i, lockTimes);
    p.model()->setHorzLock(i, horzLock);
    QSignalSpy moved(&p, &DayPlanner::itemMoved);
    const QRect r = p.itemRect(i);
    QVERIFY(!r.isEmpty());
    const QPoint from = r.center();
    // One column to the right and two rows down, which is 30 minutes: 540 to 600 becomes 570 to
    // 630.
    const QPoint to = from + QPoint(p.columnRect(2).left() - p.columnRect(1).left(), 2 * p.rowHeight());
    drag(p.viewport(), from, to);
    // The press selects the item even when its drag is refused.
    QCOMPARE(p.selectedIndex(), i);
    if (!reported) {
        QCOMPARE(moved.count(), 0);
        QCOMPARE(p.model()->item(i).start, 540);
        QCOMPARE(p.model()->columnOfItem(i), 0);
        return;
    }
    QCOMPARE(moved.count(), 1);
    // The arguments are index, key, new start, new end and column.
    QCOMPARE(moved.first(), (QList<QVariant>{i, QStringLiteral("77"), 570, 630, column}));
    QCOMPARE(p.model()->item(i).start, 570);
    // A move to another column gives the item that column's code, so column 2 stores 102.
    QCOMPARE(p.model()->item(i).code, 100 + column);
    QCOMPARE(p.model()->columnOfItem(i), column - 1);
}

void tst_Planner::resizeBottomEdge()
{
    DayPlanner p;
    setUpResources(p, 3, 2);
    const int i = addAt(p, 2, 540, 600, QStringLiteral("5"));
    QSignalSpy moved(&p, &DayPlanner::itemMoved);
    const QRect r = p.itemRect(i);
    // Just inside the lower edge, where a press takes hold of the end of the item instead of
    // moving it.
    const QPoint from(r.center().x(), r.bottom() - 1);
    drag(p.viewport(), from, from + QPoint(0, 2 * p.rowHeight()));
    QCOMPARE(moved.count(), 1);
    // Two rows add 30 minutes to the end, 600 to 630, and the start stays.
    QCOMPARE(moved.first(), (QList<QVariant>{i, QStringLiteral("5"), 540, 630, 2}));
    // Never shorter than one unit.
    moved.clear();
    // The item has grown, so its lower edge must be read anew before it can be grabbed again.
    const QRect r2 = p.itemRect(i);
    const QPoint from2(r2.center().x(), r2.bottom() - 1);
    // Ten rows are 150 minutes, which would put the end at 480, before the start. It is held at
    // 540 + 15 = 555.
    drag(p.viewport(), from2, from2 - QPoint(0, 10 * p.rowHeight()));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.first().at(2).toInt(), 540);
    QCOMPARE(moved.first().at(3).toInt(), 555);
}

void tst_Planner::escapeDropsDrag()
{
    DayPlanner p;
    setUpResources(p, 3, 2);
    const int i = addAt(p, 1, 540, 600, QStringLiteral("9"));
    QSignalSpy moved(&p, &DayPlanner::itemMoved);
    const QPoint from = p.itemRect(i).center();
    const QPoint to = from + QPoint(p.columnRect(2).left() - p.columnRect(1).left(), 4 * p.rowHeight());
    // The button is left down so that Escape arrives while the drag is still going on.
    drag(p.viewport(), from, to, false);
    // Four rows are 60 minutes, so the item is drawn from 600; 560 lies between that and its old
    // start at 540.
    QVERIFY(p.itemRect(i).top() > p.yOfMinute(560)); // drawn where it is being dragged to
    // Keys go to the planner itself, mouse events to its viewport.
    QTest::keyClick(&p, Qt::Key_Escape);
    // The release that follows Escape must not complete the dropped drag.
    QTest::mouseRelease(p.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(p.model()->item(i).start, 540);
    QCOMPARE(p.model()->item(i).end, 600);
    QCOMPARE(p.model()->columnOfItem(i), 0);
    // The drawing has to go back as well, not just the times in the model.
    QCOMPARE(p.itemRect(i).top(), p.yOfMinute(540));
    // A drag of a span is dropped the same way.
    QSignalSpy done(&p, &DayPlanner::timeSelected);
    drag(p.viewport(), p.pointAt(3, 600), p.pointAt(3, 660), false);
    QTest::keyClick(&p, Qt::Key_Escape);
    QTest::mouseRelease(p.viewport(), Qt::LeftButton, Qt::NoModifier, p.pointAt(3, 660));
    QCOMPARE(done.count(), 0);
}

void tst_Planner::keys()
{
    DayPlanner p;
    setUpResources(p, 3, 2);
    const int first = addAt(p, 1, 510, 540, QStringLiteral("1"));
    // The second item starts earlier but lies in column 2. Walking by time alone would reach it
    // first, so the Tab checks below show that the column counts before the time.
    const int second = addAt(p, 2, 480, 540, QStringLiteral("2"));
    QSignalSpy live(&p, &DayPlanner::timeSelecting);
    QSignalSpy done(&p, &DayPlanner::timeSelected);
    QSignalSpy enter(&p, &DayPlanner::enterPressed);
    QSignalSpy typed(&p, &DayPlanner::keyTyped);
    QSignalSpy selected(&p, &DayPlanner::itemSelected);
    p.setFocus();
    p.setCursorPosition(1, 540);
    QTest::keyClick(&p, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&p, Qt::Key_Down, Qt::ShiftModifier);
    // Two steps take the cursor from 540 to 570, and the unit there ends at 585.
    QCOMPARE(live.last(), (QList<QVariant>{540, 585, 1}));
    // With the keyboard there is no release to wait for, so the finished span is reported too.
    QCOMPARE(done.last(), (QList<QVariant>{540, 585, 1}));
    // Without Shift the arrows only move the cursor.
    live.clear();
    QTest::keyClick(&p, Qt::Key_Down);
    QTest::keyClick(&p, Qt::Key_Right);
    QCOMPARE(live.count(), 0);
    // The plain Down goes on from the cursor at 570, not from the anchor at 540.
    QCOMPARE(p.cursorMinute(), 585);
    QCOMPARE(p.cursorColumn(), 2);
    QTest::keyClick(&p, Qt::Key_Up, Qt::ShiftModifier);
    // The anchor unit runs from 585 to 600 and the cursor has moved up to 570, so the span covers
    // both units.
    QCOMPARE(live.last(), (QList<QVariant>{570, 600, 2}));
    // Tab and Shift+Tab walk the items in the order they are shown.
    QTest::keyClick(&p, Qt::Key_Tab);
    QCOMPARE(p.selectedIndex(), first);
    QCOMPARE(selected.last().at(0).toInt(), first);
    QTest::keyClick(&p, Qt::Key_Tab);
    QCOMPARE(p.selectedIndex(), second);
    // Qt delivers Shift+Tab as Key_Backtab, not as Key_Tab with a modifier.
    QTest::keyClick(&p, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(p.selectedIndex(), first);
    QTest::keyClick(&p, Qt::Key_Return);
    QCOMPARE(enter.count(), 1);
    QTest::keyClick(&p, Qt::Key_A);
    QCOMPARE(typed.count(), 1);
    // The signal carries the typed text, which is a small letter without Shift.
    QCOMPARE(typed.first().at(0).toString(), QStringLiteral("a"));
    // Page Down scrolls one screen.
    p.setTimeRange(0, 0);
    p.setTopTime(0);
    QCOMPARE(p.topTime(), 0);
    QTest::keyClick(&p, Qt::Key_PageDown);
    // The scroll bar counts rows, so its page step times the unit length gives the minutes
    // scrolled.
    QCOMPARE(p.topTime(), p.verticalScrollBar()->pageStep() * p.unitMinutes());
    QVERIFY(p.topTime() > 0);
    QTest::keyClick(&p, Qt::Key_PageUp);
    QCOMPARE(p.topTime(), 0);
}

void tst_Planner::overlappingItemsSideBySide()
{
    DayPlanner p;
    setUpResources(p, 2, 2);
    // The first two overlap from 570 to 600 and must share the column; the third starts after both
    // have ended.
    const int a = addAt(p, 1, 540, 600, QStringLiteral("a"));
    const int b = addAt(p, 1, 570, 630, QStringLiteral("b"));
    const int c = addAt(p, 1, 660, 690, QStringLiteral("c"));
    const QRect ra = p.itemRect(a), rb = p.itemRect(b), rc = p.itemRect(c), col = p.columnRect(1);
    QVERIFY(!ra.isEmpty() && !rb.isEmpty());
    QVERIFY(!ra.intersects(rb));
    QVERIFY(ra.right() < rb.left());
    QVERIFY(col.contains(ra) && col.contains(rb));
    QCOMPARE(ra.top(), p.yOfMinute(540));
    QCOMPARE(rb.top(), p.yOfMinute(570));
    // The extra pixel leaves room for rounding when the column width is halved.
    QVERIFY(ra.width() < col.width() / 2 + 1 && rb.width() < col.width() / 2 + 1);
    // An item that overlaps nothing has the whole column.
    QVERIFY(rc.width() > col.width() - 10);
    // The overlapping pair is painted, each in its own colour.
    p.model()->setBackColor(a, QColor(255, 0, 0));
    p.model()->setBackColor(b, QColor(0, 0, 255));
    const QImage img = p.viewport()->grab().toImage();
    // The probes lie a few pixels inside the lower right corner of each item.
    QCOMPARE(img.pixelColor(ra.right() - 3, ra.bottom() - 6), QColor(255, 0, 0));
    QCOMPARE(img.pixelColor(rb.right() - 3, rb.bottom() - 6), QColor(0, 0, 255));
}

void tst_Planner::backColourChangeKeepsSelection()
{
    DayPlanner p;
    setUpResources(p, 2, 2);
    const int i = addAt(p, 1, 540, 660, QStringLiteral("b"));
    // The text is emptied so that the probe cannot hit a letter.
    p.model()->setText(i, QString());
    p.model()->setBackColor(i, platform::colorFromWinRgb(16777215));
    p.select(i);
    const QRect r = p.itemRect(i);
    const QPoint probe(r.right() - 4, r.center().y());
    // The item is selected at this point, and its own colour must still show at the probe.
    QCOMPARE(p.viewport()->grab().toImage().pixelColor(probe), QColor(Qt::white));
    // Created after the selection is made, so it counts just what the colour changes cause.
    QSignalSpy unselected(&p, &DayPlanner::itemUnselected);
    // The blinking colour and back, without a reload.
    p.model()->setBackColor(i, platform::colorFromWinRgb(6545406));
    QCOMPARE(p.viewport()->grab().toImage().pixelColor(probe), platform::colorFromWinRgb(6545406));
    QCOMPARE(p.selectedIndex(), i);
    p.model()->setBackColor(i, Qt::white);
    QCOMPARE(p.viewport()->grab().toImage().pixelColor(probe), QColor(Qt::white));
    QCOMPARE(p.selectedIndex(), i);
    QCOMPARE(unselected.count(), 0);
    // A reload drops the selection.
    p.model()->clear();
    // 0 means that no item is selected, as indices start at 1.
    QCOMPARE(p.selectedIndex(), 0);
}

void tst_Planner::dayColumnsHaveNorwegianHeaders()
{
    DayPlanner p;
    PlannerModel *m = p.model();
    m->setColumnType(PlannerModel::DayColumns);
    m->setDate(kMonday);
    m->setDisplayColumns(7);
    p.resize(1000, 600);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    const QStringList days{QStringLiteral("mandag"), QStringLiteral("tirsdag"), QStringLiteral("onsdag"),
                           QStringLiteral("torsdag"), QStringLiteral("fredag"), QStringLiteral("lørdag"),
                           QStringLiteral("søndag")};
    // The columns come from the date and the number of days; no headers were added.
    QCOMPARE(m->columnCount(), 7);
    for (int c = 1; c <= 7; ++c)
        QVERIFY2(p.headerText(c).startsWith(days.at(c - 1)), qPrintable(p.headerText(c)));
    QCOMPARE(p.headerText(1), QStringLiteral("mandag 14. desember"));
    // An item of Thursday lies in the fourth column, whatever its code.
    const int i = m->addItem(600, 660, QStringLiteral("t"), QStringLiteral("Torsdag"), kMonday.addDays(3));
    // No column has this code, and with day columns it must have no effect on the placing.
    m->setCode(i, 999);
    QCOMPARE(m->columnOfItem(i), 3);
    // Scrolls the item's 10:00 start into view before its rectangle is compared.
    p.setTopTime(540);
    // Column 4 here is the model's column 3, since the planner counts from 1.
    QVERIFY(p.columnRect(4).contains(p.itemRect(i)));
}

void tst_Planner::horzPositionByCode()
{
    DayPlanner p;
    setUpResources(p, 40, 2);
    QVERIFY(p.visibleColumnCount() < 40);
    // The position is the code of the first visible column, not its number.
    QCOMPARE(p.horzPosition(), 101);
    p.setHorzPosition(120);
    QCOMPARE(p.horzPosition(), 120);
    // This count starts at 0: code 120 is the twentieth column, hence 19.
    QCOMPARE(p.firstVisibleColumn(), 19);
    // Items of columns out of view are neither shown nor laid out.
    const int i = addAt(p, 1, 540, 600, QStringLiteral("x"));
    // An empty rectangle is how the planner says that an item is not in view. Column 1 is now
    // scrolled off to the left.
    QVERIFY(p.itemRect(i).isEmpty());
    p.setHorzPosition(101);
    QVERIFY(!p.itemRect(i).isEmpty());
    p.setTimeRange(0, 0);
    p.setTopTime(600);
    QCOMPARE(p.topTime(), 600);
}

void tst_Planner::doubleClicksAndMenus()
{
    DayPlanner p;
    setUpResources(p, 3, 2);
    const int i = addAt(p, 2, 600, 660, QStringLiteral("d"));
    QMenu freeMenu, itemMenu;
    p.setFreeTimeMenu(&freeMenu);
    p.setItemMenu(&itemMenu);
    QSignalSpy freeDbl(&p, &DayPlanner::doubleClicked);
    QSignalSpy itemDbl(&p, &DayPlanner::itemDoubleClicked);
    QSignalSpy menu(&p, &DayPlanner::contextMenuRequested);
    QTest::mouseDClick(p.viewport(), Qt::LeftButton, Qt::NoModifier, p.pointAt(1, 540));
    QCOMPARE(freeDbl.count(), 1);
    QCOMPARE(freeDbl.first(), (QList<QVariant>{1, 540}));
    // A double click on free time must not be reported as one on an item as well.
    QCOMPARE(itemDbl.count(), 0);
    QTest::mouseDClick(p.viewport(), Qt::LeftButton, Qt::NoModifier, p.itemRect(i).center());
    QCOMPARE(itemDbl.count(), 1);
    QCOMPARE(itemDbl.first().at(0).toInt(), i);
    // The menu key opens the menu of the state: the item's while one is selected.
    p.select(i);
    QTest::keyClick(&p, Qt::Key_Menu);
    QCOMPARE(menu.count(), 1);
    // The signal names the item the menu is for, and 0 stands for free time.
    QCOMPARE(menu.last().at(0).toInt(), i);
    // An open popup would take the next menu key, so it is closed first.
    itemMenu.close();
    p.unselect();
    QTest::keyClick(&p, Qt::Key_Menu);
    QCOMPARE(menu.count(), 2);
    QCOMPARE(menu.last().at(0).toInt(), 0);
    freeMenu.close();
}

void tst_Planner::primeTimeAndLineColours()
{
    DayPlanner p;
    setUpResources(p, 2, 2);
    // The whole day is needed, as 07:30 outside the prime time would not be shown in the 08:00 to
    // 16:00 range.
    p.setTimeRange(0, 0);
    p.setTopTime(7 * 60);
    p.setPrimeTime(8 * 60, 16 * 60);
    const QColor prime = platform::colorFromWinRgb(13999103), other = platform::colorFromWinRgb(15132390);
    const QColor lunch = platform::colorFromWinRgb(12713939), now = platform::colorFromWinRgb(8421504);
    p.setPrimeTimeColor(prime);
    p.setNonPrimeColor(other);
    // The function is asked for the colour of a time line. An invalid QColor leaves the line to
    // the prime or non-prime colour.
    p.setTimeLineColorFunction([&](int minute) {
        if (minute == 600)
            return now;
        return minute >= 690 && minute < 720 ? lunch : QColor();
    });
    const QImage img = p.viewport()->grab().toImage();
    auto at = [&](int minute) { return img.pixelColor(p.pointAt(1, minute) + QPoint(10, 0)); };
    // 07:30 lies before the prime time, which starts at 08:00.
    QCOMPARE(at(7 * 60 + 30), other);
    QCOMPARE(at(9 * 60), prime);
    QCOMPARE(at(600), now);
    QCOMPARE(at(690), lunch);
    QCOMPARE(at(705), lunch);
    // 720 is no longer inside the coloured stretch, whose last minute is 719, so the prime colour
    // returns.
    QCOMPARE(at(720), prime);
    // The header colour of the Parts' holidays.
    p.setHeaderBackColor(platform::colorFromWinRgb(255));
    // A new grab is needed, since the first image was taken before the header colour changed.
    const QImage red = p.viewport()->grab().toImage();
    QCOMPARE(red.pixelColor(p.columnRect(2).left() + 3, 3), QColor(255, 0, 0));
}

void tst_Planner::wheelScrollsAndHintShows()
{
    DayPlanner p;
    setUpResources(p, 2, 2);
    p.setTimeRange(0, 0);
    p.setTopTime(8 * 60);
    const QPoint at = p.pointAt(1, 9 * 60);
    // An angle delta of 120 is one notch of an ordinary mouse wheel, and a negative one scrolls
    // down.
    QWheelEvent down(at, p.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the new top time can be read on the next line.
    QCoreApplication::sendEvent(p.viewport(), &down);
    QVERIFY(p.topTime() > 8 * 60);
    QWheelEvent up(at, p.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(p.viewport(), &up);
    // One notch back must undo one notch forward exactly.
    QCOMPARE(p.topTime(), 8 * 60);
    // An item's hint is its tooltip; without one, its text.
    const int i = addAt(p, 1, 540, 600, QStringLiteral("h"));
    p.model()->setHint(i, QStringLiteral("Innstemplet på ordre: Ola\nAvtale h"));
    const QPoint inside = p.itemRect(i).center();
    QHelpEvent tip(QEvent::ToolTip, inside, p.viewport()->mapToGlobal(inside));
    QCoreApplication::sendEvent(p.viewport(), &tip);
    // The tooltip may need the event loop to appear, so this check retries until it does or times
    // out.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Innstemplet på ordre: Ola\nAvtale h"));
    QToolTip::hideText();
}

void tst_Planner::printingPaginatesByColumns()
{
    DayPlanner p;
    setUpResources(p, 12, 2);
    const int i = addAt(p, 12, 600, 660, QStringLiteral("s"));
    p.model()->setText(i, QStringLiteral("Hjulskift AB12345"));
    // The printout has its own range, units and columns per page, apart from those on the screen.
    p.setPrintTimeRange(7 * 60, 17 * 60);
    p.setPrintColsPerPage(5);
    p.setPrintTimeUnits(3);
    p.setPrintTitle(QStringLiteral("Avtalebok for alle mekanikere mandag 14. desember 2026"));
    p.setPrintSubTitle(QStringLiteral("Verksted AS"));
    const platform::report::PageModel pages = p.printPages();
    // 12 columns at 5 a page make pages of 5, 5 and 2.
    QCOMPARE(pages.pageCount(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("avtalebok.pdf"));
    p.exportPdf(pdf);
    // The extracted text has a form feed between pages. Skipping empty parts keeps a feed after
    // the last page from counting as a page.
    const QStringList text = testsupport::pdfToText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(text.size(), 3);
    for (const QString &page : text) {
        QVERIFY(page.contains(QStringLiteral("Avtalebok for alle mekanikere mandag 14. desember 2026")));
        QVERIFY(page.contains(QStringLiteral("Verksted AS")));
    }
    QVERIFY(text.at(0).contains(QStringLiteral("Mekaniker 1")));
    QVERIFY(text.at(0).contains(QStringLiteral("Mekaniker 5")));
    // With column 5 present and column 6 absent, the break falls after the fifth column.
    QVERIFY(!text.at(0).contains(QStringLiteral("Mekaniker 6")));
    QVERIFY(text.at(2).contains(QStringLiteral("Mekaniker 12")));
    // The item lies in column 12 and so belongs on the third page.
    QVERIFY(text.at(2).contains(QStringLiteral("Hjulskift AB12345")));
    // 07:00 is outside the screen range of 08:00 to 16:00, so this shows that the print range is
    // the one used.
    QVERIFY(text.at(0).contains(QStringLiteral("07:00")));
    QVERIFY(text.at(0).contains(QStringLiteral("16:30")));
    // The same pages to a printer.
    QPrinter printer(QPrinter::HighResolution);
    // Output goes to a PDF file, so the test needs no printer and can count the pages the same
    // way.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(QStringLiteral("printer.pdf"));
    printer.setOutputFileName(printed);
    p.print(printer);
    QCOMPARE(testsupport::pdfToText(printed).split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), 3);
    // Day columns print their Norwegian dates.
    p.model()->setColumnType(PlannerModel::DayColumns);
    p.model()->setDisplayColumns(7);
    // Seven days at seven columns a page keep the week together.
    p.setPrintColsPerPage(7);
    const QString week = dir.filePath(QStringLiteral("uke.pdf"));
    p.exportPdf(week);
    const QString weekText = testsupport::pdfToText(week);
    QVERIFY(weekText.contains(QStringLiteral("mandag 14.")));
    QVERIFY(weekText.contains(QStringLiteral("søndag 20.")));
}

void tst_Planner::weekViewRefusesDragReportsDoubleClick()
{
    WeekView w;
    w.resize(1200, 700);
    w.setTimeScale(30);
    // The fields are id, name, whether it is visible and its colour; an empty colour is left to
    // the view.
    w.setResources({{1, QStringLiteral("Ola"), true, {}}, {2, QStringLiteral("Kari"), true, {}}});
    w.goToDate(kMonday.addDays(2)); // a Wednesday
    QCOMPARE(w.firstDate(), kMonday);
    // In the week each resource has a column for each day: 2 * 7 = 14.
    QCOMPARE(w.columnCount(), 14);
    WeekEvent e;
    e.id = 4711;
    e.start = QDateTime(kMonday.addDays(1), QTime(9, 0));
    e.finish = QDateTime(kMonday.addDays(1), QTime(10, 0));
    e.resource = 2;
    e.caption = QStringLiteral("Kunde");
    e.location = QStringLiteral("AB12345");
    e.message = QStringLiteral("Service");
    e.labelColor = platform::colorFromWinRgb(32768);
    e.status = 3;
    w.setEvents({e});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The scroll bar counts rows. At a scale of 30 there are two to the hour, so row 16 brings
    // 08:00 to the top.
    w.verticalScrollBar()->setValue(8 * 2);
    const QRect r = w.eventRect(4711);
    QVERIFY(!r.isEmpty());
    QSignalSpy span(&w, &WeekView::spanSelected);
    // Far enough to the left and down to change both day and time if the view allowed dragging.
    drag(w.viewport(), r.center(), r.center() + QPoint(-r.width() * 2, 3 * w.rowHeight()));
    // The press still selects the event although it cannot be moved.
    QCOMPARE(w.selectedEventId(), 4711);
    QCOMPARE(span.count(), 0);
    QCOMPARE(w.event(4711)->start, e.start);
    QCOMPARE(w.event(4711)->finish, e.finish);
    QCOMPARE(w.event(4711)->resource, 2);
    // The event must not be left drawn at the place it was dragged to.
    QCOMPARE(w.eventRect(4711), r);
    QSignalSpy dbl(&w, &WeekView::eventDoubleClicked);
    QTest::mouseDClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(dbl.first().at(0).toInt(), 4711);
    // A resource hidden takes its columns and events away.
    w.setResourceVisible(2, false);
    // One resource is left, with its 7 days.
    QCOMPARE(w.columnCount(), 7);
    QVERIFY(w.eventRect(4711).isEmpty());
}

void tst_Planner::weekViewSpanAndScale()
{
    WeekView w;
    w.resize(1200, 700);
    w.setResources({{1, QStringLiteral("Ola"), true, {}}, {2, QStringLiteral("Kari"), true, {}}});
    w.goToDate(kMonday.addDays(6)); // Sunday belongs to the week of the Monday before
    QCOMPARE(w.firstDate(), kMonday);
    w.setTimeScale(15);
    QCOMPARE(w.timeScale(), 15);
    w.setTimeScale(7);
    // A scale the view does not offer falls back to 30; the earlier 15 is not kept.
    QCOMPARE(w.timeScale(), 30);
    w.setTimeScale(60);
    QCOMPARE(w.timeScale(), 60);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // At 60 minutes a row, row 8 is 08:00.
    w.verticalScrollBar()->setValue(8);
    QSignalSpy live(&w, &WeekView::spanSelecting);
    QSignalSpy span(&w, &WeekView::spanSelected);
    const QDate friday = kMonday.addDays(4);
    drag(w.viewport(), w.pointAt(friday, 1, 9 * 60), w.pointAt(friday, 1, 11 * 60));
    QVERIFY(live.count() >= 1);
    QCOMPARE(span.count(), 1);
    QCOMPARE(span.first().at(0).toDateTime(), QDateTime(friday, QTime(9, 0)));
    // As in the day planner, the unit reached is included: the row at 11:00 ends at 12:00.
    QCOMPARE(span.first().at(1).toDateTime(), QDateTime(friday, QTime(12, 0)));
    QCOMPARE(span.first().at(2).toInt(), 1);
    QCOMPARE(w.selectionResource(), 1);
    QCOMPARE(w.selectionStart(), QDateTime(friday, QTime(9, 0)));
    QSignalSpy menu(&w, &WeekView::contextMenuRequested);
    QMenu m;
    w.setMenu(&m);
    // The point lies in the other resource's column, where there is no event.
    QContextMenuEvent ce(QContextMenuEvent::Mouse, w.pointAt(friday, 2, 13 * 60),
                         w.viewport()->mapToGlobal(w.pointAt(friday, 2, 13 * 60)));
    QCoreApplication::sendEvent(w.viewport(), &ce);
    QCOMPARE(menu.count(), 1);
    // The week view reports -1 for free time, where the day planner reports 0.
    QCOMPARE(menu.first().at(0).toInt(), -1);
    m.close();
}

void tst_Planner::dayViewPerResource()
{
    WeekView w;
    w.resize(800, 600);
    w.setMode(WeekView::Day);
    w.setReadOnly(true);
    const QColor yellow = platform::colorFromWinRgb(14024703);
    w.setResources({{1, QStringLiteral("Hotell 1"), true, yellow}, {2, QStringLiteral("Hotell 2"), true, yellow}});
    w.setTimeScale(20);
    QCOMPARE(w.timeScale(), 20);
    const QDate day = kMonday.addDays(3);
    w.goToDate(day);
    // In day mode the date itself comes first; it is not moved back to the Monday.
    QCOMPARE(w.firstDate(), day);
    // One column for each resource, as a single day is shown.
    QCOMPARE(w.columnCount(), 2);
    WeekEvent e;
    e.id = 1;
    e.start = QDateTime(day, QTime(8, 0));
    e.finish = QDateTime(day, QTime(8, 20));
    e.resource = 1;
    e.message = QStringLiteral("Reservert for denne innkallingen.");
    e.labelColor = platform::colorFromWinRgb(6711039);
    w.setEvents({e});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A scale of 20 gives three rows to the hour, so row 21 is 07:00 and the event at 08:00 is in
    // view.
    w.verticalScrollBar()->setValue(7 * 3);
    QVERIFY(!w.eventRect(1).isEmpty());
    const QImage img = w.viewport()->grab().toImage();
    const QPoint free = w.pointAt(day, 2, 10 * 60);
    // Free time is painted in the colour of its resource.
    QCOMPARE(img.pixelColor(free + QPoint(10, 0)), yellow);
    const QRect r = w.eventRect(1);
    // The event's label colour, read by the same byte order as in winRgbColours, fills its area.
    QCOMPARE(img.pixelColor(r.right() - 3, r.bottom() - 3), QColor(255, 102, 102));
    // Read-only: no span is selected.
    QSignalSpy span(&w, &WeekView::spanSelected);
    // The drag runs over free time, where a view that is not read-only would report a span.
    drag(w.viewport(), w.pointAt(day, 2, 9 * 60), w.pointAt(day, 2, 10 * 60));
    QCOMPARE(span.count(), 0);
    QVERIFY(!w.hasSelection());
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(tst_Planner)
#include "tst_planner.moc"
