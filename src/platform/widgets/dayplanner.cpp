/*
 * Shows the items of a PlannerModel as blocks in a grid with days or resources across and time
 * downwards, and lets the user select, move, resize and mark free time. Geometry functions turn
 * minutes and columns into pixels and back, and painting, hit testing and dragging all rely on
 * them. The scroll bars hold the position in whole rows and columns, with m_firstColumn as a copy
 * of the horizontal one. A drag changes only preview fields until the button is released. Item
 * index 0 means none; columns count from 1 in signals and public calls, but from 0 inside.
 */
#include "dayplanner.h"

#include "platform/report/pages.h"
#include "platform/shoplocale.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>

namespace platform {

namespace {

constexpr int kDay = 24 * 60;
constexpr int kMinColumnWidth = 60;

// Rounds towards earlier times for negative minutes too, where plain division would round up: with
// a unit of 15, 47 gives 45 and -5 gives -15.
int snapDown(int minute, int unit)
{
    return minute >= 0 ? minute / unit * unit : -((-minute + unit - 1) / unit * unit);
}

// Rounds to the closest row: with a unit of 15, 52 gives 45 and 53 gives 60.
int snapNearest(double minute, int unit)
{
    return int(std::lround(minute / unit)) * unit;
}

// 545 gives "09:05", and the end of the day, 1440, gives "24:00".
QString timeText(int minute)
{
    return QStringLiteral("%1:%2")
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

DayPlanner::DayPlanner(QWidget *parent) : QAbstractScrollArea(parent), m_model(new PlannerModel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Qt no longer clears the background, so paintView() has to cover every pixel of the area it
    // is asked for, including the parts beside and below the grid.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // After a reset the stored indexes may point past the items. A selection that is still a valid
    // index is kept, although it may now stand for another item.
    connect(m_model, &PlannerModel::modelReset, this, [this] {
        if (!m_model->isValidIndex(m_selected))
            m_selected = 0;
        if (!m_model->isValidIndex(m_dragIndex))
            m_drag = Drag::None;
        updateScrollBars();
        viewport()->update();
    });
    connect(m_model, &PlannerModel::itemChanged, this, [this](int index) {
        viewport()->update(itemRect(index).adjusted(-2, -2, 2, 2));
    });
    updateScrollBars();
}

// Maps the setting 0 to 4 to the length of a row; 2 gives 15 minutes, and values outside the range
// take the nearest end.
int DayPlanner::minutesOfUnits(int units)
{
    static const int minutes[] = {5, 10, 15, 30, 60};
    return minutes[qBound(0, units, 4)];
}

int DayPlanner::unitMinutes() const
{
    return minutesOfUnits(m_timeUnits);
}

void DayPlanner::setTimeUnits(int units)
{
    units = qBound(0, units, 4);
    if (units == m_timeUnits)
        return;
    // The scroll bar counts rows, so the top time must be read with the old unit and set again
    // with the new one. The ranges are updated in between, or the scroll bar would clamp the new
    // value to the old range.
    const int top = topTime();
    m_timeUnits = units;
    updateScrollBars();
    setTopTime(top);
    // The cursor must stand on a row start: 10:10 with 5-minute rows becomes 10:00 with 30-minute
    // rows. A negative value means that no cursor has been placed yet.
    if (m_cursorMinute >= 0)
        m_cursorMinute = snapDown(m_cursorMinute, unitMinutes());
    viewport()->update();
}

void DayPlanner::setTimeRange(int start, int end)
{
    // An end of 0 is read as the end of the day by firstMinute() and lastMinute().
    m_timeStart = qBound(0, start, kDay);
    m_timeEnd = qBound(0, end, kDay);
    updateScrollBars();
    viewport()->update();
}

// Start of the first row, moved back to a whole unit: 490 (08:10) with 15-minute rows gives 480.
// If the range is empty or reversed, this gives 0 and lastMinute() gives the whole day; both make
// the same comparison and have to be changed together.
int DayPlanner::firstMinute() const
{
    const int start = snapDown(m_timeStart, unitMinutes());
    return start < (m_timeEnd > 0 ? m_timeEnd : kDay) ? start : 0;
}

int DayPlanner::lastMinute() const
{
    const int end = m_timeEnd > 0 ? m_timeEnd : kDay;
    return end > snapDown(m_timeStart, unitMinutes()) ? end : kDay;
}

// The scroll value counts rows after the first one: with a start of 480, 15-minute rows and a
// value of 4, the top is 540 (09:00).
int DayPlanner::topTime() const
{
    return firstMinute() + verticalScrollBar()->value() * unitMinutes();
}

void DayPlanner::setTopTime(int minute)
{
    // A minute inside a row scrolls to that row's start, and the scroll bar clamps what lies
    // outside its range.
    verticalScrollBar()->setValue((minute - firstMinute()) / unitMinutes());
}

// With resource columns the position is the code of the leftmost resource; with dates it is the
// column number counted from 1. setHorzPosition() takes the same two forms.
int DayPlanner::horzPosition() const
{
    if (m_model->columnType() == PlannerModel::ResourceColumns) {
        const auto &h = m_model->headers();
        return m_firstColumn < h.size() ? h.at(m_firstColumn).code : 0;
    }
    return m_firstColumn + 1;
}

void DayPlanner::setHorzPosition(int codeOrColumn)
{
    const int c = m_model->columnType() == PlannerModel::ResourceColumns
                      ? m_model->columnOfCode(codeOrColumn)
                      : codeOrColumn - 1;
    // A negative column means that the code or number matches nothing, and the view stays where it
    // is.
    if (c >= 0)
        horizontalScrollBar()->setValue(c);
}

// As many columns as fit at the minimum width, but no more than the model has: 500 free pixels
// hold 8 columns of 60. A very narrow view still shows one, and a model without columns gives 0,
// which columnWidth() has to guard against.
int DayPlanner::visibleColumnCount() const
{
    const int columns = m_model->columnCount();
    const int avail = viewport()->width() - timeAxisWidth();
    const int fit = qMax(1, avail / kMinColumnWidth);
    return qMax(0, qMin(columns, fit));
}

void DayPlanner::setPrimeTime(int start, int end)
{
    m_primeStart = start;
    m_primeEnd = end;
    viewport()->update();
}

// Generates colour setters that store the value and repaint.
#define MOLVEX_PLANNER_COLOUR(setter, field)                                                      \
    void DayPlanner::setter(const QColor &c)                                                      \
    {                                                                                             \
        field = c;                                                                                \
        viewport()->update();                                                                     \
    }
MOLVEX_PLANNER_COLOUR(setPrimeTimeColor, m_primeColor)
MOLVEX_PLANNER_COLOUR(setNonPrimeColor, m_nonPrimeColor)
MOLVEX_PLANNER_COLOUR(setColumnSepColor, m_sepColor)
MOLVEX_PLANNER_COLOUR(setHeaderBackColor, m_headerColor)
#undef MOLVEX_PLANNER_COLOUR

void DayPlanner::setHeaderLineBreak(bool on)
{
    m_headerLineBreak = on;
    viewport()->update();
}

void DayPlanner::setVirtualColumns(int count)
{
    m_virtualColumns = qMax(0, count);
}

void DayPlanner::setTimeLineColorFunction(std::function<QColor(int)> f)
{
    // Called for the rows being painted, so it should be quick. An invalid colour from it keeps
    // the ordinary colour of the row, and an empty function turns it off.
    m_lineColor = std::move(f);
    viewport()->update();
}

void DayPlanner::setFirstImage(const QImage &image)
{
    m_image1 = image;
    viewport()->update();
}

// Takes a column counted from 1; a number outside the model gives an empty text.
QString DayPlanner::headerText(int column) const
{
    const int c = column - 1;
    if (c < 0 || c >= m_model->columnCount())
        return {};
    if (m_model->columnType() == PlannerModel::ResourceColumns)
        return m_model->headers().at(c).header;
    const QDate d = m_model->columnDate(c);
    const QLocale nb = shopLocale();
    return nb.dayName(d.dayOfWeek(), QLocale::LongFormat) + QLatin1Char(' ')
           + nb.toString(d, QStringLiteral("d. MMMM"));
}

void DayPlanner::select(int index)
{
    // An index that no longer exists clears the selection instead of leaving the old one.
    if (!m_model->isValidIndex(index)) {
        unselect();
        return;
    }
    // Selecting the same item again neither scrolls nor emits itemSelected.
    if (m_selected == index)
        return;
    const int old = m_selected;
    m_selected = index;
    if (old)
        viewport()->update(itemRect(old).adjusted(-3, -3, 3, 3));
    // Bring the item into view.
    const int c = m_model->columnOfItem(index);
    // Setting the scroll bar updates m_firstColumn through scrollContentsBy(), so the geometry
    // used below already belongs to the new position.
    if (c >= 0 && (c < m_firstColumn || c >= m_firstColumn + visibleColumnCount()))
        horizontalScrollBar()->setValue(c);
    const PlannerItem &it = m_model->item(index);
    const int rows = (viewport()->height() - headerHeight()) / qMax(1, rowHeight());
    // Only the start of the item has to be in view; a long item may run on below the edge.
    if (it.start < topTime() || it.start >= topTime() + rows * unitMinutes())
        setTopTime(it.start);
    if (c >= 0) {
        // The keyboard cursor follows the selection, so the arrow keys go on from the item.
        m_cursorColumn = c;
        m_cursorMinute = snapDown(it.start, unitMinutes());
    }
    viewport()->update(itemRect(index).adjusted(-3, -3, 3, 3));
    Q_EMIT itemSelected(index);
}

void DayPlanner::unselect()
{
    if (!m_selected)
        return;
    // The rectangle is kept while the index is still known, because the area has to be repainted
    // after it is cleared.
    const QRect r = itemRect(m_selected);
    m_selected = 0;
    viewport()->update(r.adjusted(-3, -3, 3, 3));
    Q_EMIT itemUnselected();
}

void DayPlanner::setCursorPosition(int column, int minute)
{
    m_cursorColumn = qBound(0, column - 1, qMax(0, m_model->columnCount() - 1));
    // The highest position is one unit before the end, so the cursor always covers a whole row:
    // with an end of 1440 and 15-minute rows, that is 1425.
    m_cursorMinute = qBound(firstMinute(), snapDown(minute, unitMinutes()), lastMinute() - unitMinutes());
    m_anchorMinute = -1;
    ensureCursorVisible();
    viewport()->update();
}

// ---- geometry ----

int DayPlanner::headerHeight() const
{
    return fontMetrics().height() * (m_headerLineBreak ? 2 : 1) + 8;
}

// Follows the font but does not go below 18 pixels.
int DayPlanner::rowHeight() const
{
    return qMax(18, fontMetrics().height() + 4);
}

int DayPlanner::columnWidth() const
{
    const int n = visibleColumnCount();
    return n > 0 ? (viewport()->width() - timeAxisWidth()) / n : 0;
}

// Takes a column counted from 0, unlike columnRect() and pointAt(). Columns scrolled out to the
// left get positions left of the grid.
int DayPlanner::columnX(int column) const
{
    return timeAxisWidth() + (column - m_firstColumn) * columnWidth();
}

// Not limited to the visible area; minutes before the top come out above the header's lower edge.
// With a top of 480, 15-minute rows and 20 pixels a row, 540 lies 80 pixels below the header.
int DayPlanner::yOfMinute(int minute) const
{
    return headerHeight() + int(std::lround(double(minute - topTime()) * rowHeight() / unitMinutes()));
}

QRect DayPlanner::columnRect(int column) const
{
    const int c = column - 1;
    if (c < m_firstColumn || c >= m_firstColumn + visibleColumnCount())
        return {};
    return QRect(columnX(c), headerHeight(), columnWidth(), viewport()->height() - headerHeight());
}

// The middle of the cell that holds the minute, whether or not it is in view.
QPoint DayPlanner::pointAt(int column, int minute) const
{
    const int c = column - 1;
    const int m = snapDown(minute, unitMinutes());
    return QPoint(columnX(c) + columnWidth() / 2, yOfMinute(m) + rowHeight() / 2);
}

// Returns a column counted from 1, or 0 over the time axis, the header and the strip left over
// beside the last column.
int DayPlanner::columnAt(const QPoint &p) const
{
    if (p.x() < timeAxisWidth() || p.y() < headerHeight() || columnWidth() <= 0)
        return 0;
    const int c = m_firstColumn + (p.x() - timeAxisWidth()) / columnWidth();
    return c < m_model->columnCount() && c < m_firstColumn + visibleColumnCount() ? c + 1 : 0;
}

int DayPlanner::minuteAt(const QPoint &p) const
{
    // The reverse of yOfMinute(), taken down to the row start. With a top of 480, 15-minute rows
    // and 20 pixels a row, 50 pixels below the header is 517.5 and gives 510. The limits keep a
    // whole row inside the range, even for a point outside the view.
    const double m = topTime() + double(p.y() - headerHeight()) * unitMinutes() / rowHeight();
    return qBound(firstMinute(), snapDown(int(std::floor(m)), unitMinutes()), lastMinute() - unitMinutes());
}

int DayPlanner::itemColumn(int index) const
{
    if (m_drag == Drag::Move && m_dragStarted && index == m_dragIndex)
        return m_dragColumn;
    return m_model->columnOfItem(index);
}

// A running drag shows its preview times here while the model still holds the old ones, so
// painting, hit testing and the repaint areas follow the pointer.
void DayPlanner::itemSpan(int index, int &start, int &end) const
{
    if ((m_drag == Drag::Move || m_drag == Drag::Resize) && m_dragStarted && index == m_dragIndex) {
        start = m_dragStart;
        end = m_dragEnd;
        return;
    }
    const PlannerItem &it = m_model->item(index);
    start = it.start;
    end = it.end;
}

// Empty when the item is outside the visible columns or the shown hours. The column in the model
// must be in view as well, also during a drag to another column.
QRect DayPlanner::itemRect(int index) const
{
    if (!m_model->isValidIndex(index))
        return {};
    const int c = m_model->columnOfItem(index);
    if (c < m_firstColumn || c >= m_firstColumn + visibleColumnCount())
        return {};
    int start = 0, end = 0;
    itemSpan(index, start, end);
    const bool dragged = m_dragStarted && index == m_dragIndex && m_drag != Drag::None;
    const int column = dragged ? itemColumn(index) : c;
    if (column < m_firstColumn || column >= m_firstColumn + visibleColumnCount())
        return {};
    int lane = 0, lanes = 1;
    // A dragged item takes the full column width, because the lanes of the target column are not
    // worked out until the model has the new times.
    if (!dragged) {
        for (const auto &pl : m_model->columnLayout(c))
            if (pl.index == index) {
                lane = pl.lane;
                lanes = pl.lanes;
                break;
            }
    }
    const int inner = columnWidth() - 4;
    // Both edges are computed from the lane number, so rounding leaves no gaps or overlaps: an
    // inner width of 100 with three lanes gives edges at 0, 33, 66 and 100.
    const int x0 = columnX(column) + 2 + lane * inner / lanes;
    const int x1 = columnX(column) + 2 + (lane + 1) * inner / lanes;
    // Items reaching past the shown hours are cut there. One that lies wholly outside ends up with
    // y1 not below y0 and gets no rectangle.
    const int y0 = yOfMinute(qMax(start, firstMinute()));
    const int y1 = yOfMinute(qMin(end, lastMinute()));
    if (y1 <= y0)
        return {};
    return QRect(QPoint(x0, y0), QPoint(x1 - 2, y1 - 1));
}

// Returns 0 when there is no item at the point.
int DayPlanner::itemAt(const QPoint &p) const
{
    const int column = columnAt(p) - 1;
    if (column < 0)
        return 0;
    // The selected item lies on top of the others.
    if (m_selected && itemRect(m_selected).contains(p))
        return m_selected;
    for (const auto &pl : m_model->columnLayout(column))
        if (itemRect(pl.index).contains(p))
            return pl.index;
    return 0;
}

// 480 to 1080 in 15-minute rows makes 40 rows; with 25 visible, the scroll bar runs from 0 to 15.
// Has to run after each change of size, unit, time range or number of columns.
void DayPlanner::updateScrollBars()
{
    const int rows = (lastMinute() - firstMinute()) / unitMinutes();
    const int visibleRows = qMax(1, (viewport()->height() - headerHeight()) / rowHeight());
    verticalScrollBar()->setRange(0, qMax(0, rows - visibleRows));
    verticalScrollBar()->setPageStep(visibleRows);
    verticalScrollBar()->setSingleStep(1);
    const int columns = m_model->columnCount();
    const int visible = qMax(1, visibleColumnCount());
    horizontalScrollBar()->setRange(0, qMax(0, columns - visible));
    horizontalScrollBar()->setPageStep(visible);
    // setRange() may have moved the value, so the copy is read again.
    m_firstColumn = horizontalScrollBar()->value();
}

void DayPlanner::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

// Repaints everything instead of shifting the pixels, since the header and the time axis stay in
// place. The signal is also emitted for a horizontal scroll.
void DayPlanner::scrollContentsBy(int, int)
{
    m_firstColumn = horizontalScrollBar()->value();
    viewport()->update();
    Q_EMIT topTimeChanged(topTime());
}

// ---- painting ----

void DayPlanner::paintEvent(QPaintEvent *e)
{
    QPainter p(viewport());
    paintView(p, e->rect());
}

// Paints from back to front: row colours, grid, marked span, items, cursor, time axis and headers.
// Later parts cover earlier ones, so the order matters.
void DayPlanner::paintView(QPainter &p, const QRect &clip) const
{
    const int W = viewport()->width(), H = viewport()->height();
    const int unit = unitMinutes();
    const int rowH = rowHeight();
    const int headH = headerHeight();
    const int axisW = timeAxisWidth();
    const int colW = columnWidth();
    const int visible = visibleColumnCount();
    const int areaRight = axisW + visible * colW;
    p.setClipRect(clip);
    // What the lines of time, the axis and the headers leave uncovered.
    const QColor window = palette().color(QPalette::Window);
    // Whole-pixel columns can leave a strip at the right, and a short day one at the bottom;
    // nothing else paints them.
    if (areaRight < W)
        p.fillRect(QRect(areaRight, 0, W - areaRight, H), window);
    const int dayBottom = yOfMinute(lastMinute());
    if (dayBottom < H)
        p.fillRect(QRect(0, dayBottom, areaRight, H - dayBottom), window);

    // Lines of time: runs of lines of one colour filled as one block, then the grid lines
    // on top, as rectangles one pixel high (the raster engine fills those far faster than it
    // draws lines).
    const int top = topTime();
    const QColor gridLine(200, 200, 200), hourLine(150, 150, 150);
    QVector<QRect> gridLines, hourLines;
    QColor runColour;
    int runTop = headH;
    int y = headH;
    // Neighbouring rows of one colour are collected and filled together: prime time from 08:00 to
    // 16:00 in 15-minute rows is one fill instead of 32.
    for (int m = top; m < lastMinute() && y < H; m += unit, y += rowH) {
        // Rows outside the area to be painted end the current run. The invalid colour makes the
        // next row inside it start a new one.
        if (y + rowH < clip.top() || y > clip.bottom()) {
            if (runColour.isValid())
                p.fillRect(QRect(axisW, runTop, areaRight - axisW, y - runTop), runColour);
            runColour = QColor();
            continue;
        }
        QColor c = (m >= m_primeStart && m < m_primeEnd) ? m_primeColor : m_nonPrimeColor;
        if (m_lineColor) {
            const QColor lc = m_lineColor(m);
            if (lc.isValid())
                c = lc;
        }
        if (c != runColour) {
            if (runColour.isValid())
                p.fillRect(QRect(axisW, runTop, areaRight - axisW, y - runTop), runColour);
            runColour = c;
            runTop = y;
        }
        (m % 60 == 0 ? hourLines : gridLines).append(QRect(axisW, y, areaRight - axisW, 1));
    }
    // The last run has no change of colour after it to end it, so it is filled here.
    if (runColour.isValid())
        p.fillRect(QRect(axisW, runTop, areaRight - axisW, y - runTop), runColour);
    // Column separators.
    for (int k = 0; k <= visible; ++k) {
        // One separator more than there are columns, which closes the right edge of the last one.
        const int x = axisW + k * colW;
        p.fillRect(QRect(x - 1, headH, 2, H - headH), m_sepColor);
        gridLines.append(QRect(x + 1, headH, 1, H - headH));
    }
    for (const QRect &r : std::as_const(gridLines))
        p.fillRect(r, gridLine);
    for (const QRect &r : std::as_const(hourLines))
        p.fillRect(r, hourLine);

    // The selected span of free time.
    if (m_spanColumn >= m_firstColumn && m_spanColumn < m_firstColumn + visible
        && (m_drag == Drag::Span || m_spanEnd > m_spanStart)) {
        // Partly transparent, so the grid stays visible through the marked span.
        QColor hl = palette().color(QPalette::Highlight);
        hl.setAlpha(110);
        p.fillRect(QRect(columnX(m_spanColumn) + 1, yOfMinute(m_spanStart), colW - 2,
                         yOfMinute(m_spanEnd) - yOfMinute(m_spanStart)),
                   hl);
    }

    // Items: only those of the visible columns within the visible time.
    const QRect area(axisW, headH, areaRight - axisW, H - headH);
    // The clip keeps items that begin above the visible top from painting over the header, and
    // lasts until the restore below.
    p.save();
    p.setClipRect(area.intersected(clip));
    for (int c = m_firstColumn; c < m_firstColumn + visible; ++c) {
        for (const auto &pl : m_model->columnLayout(c)) {
            // The selected and the dragged item are left out here and painted afterwards, so they
            // lie on top of their neighbours. itemAt() gives the selected item the same
            // precedence.
            if (pl.index == m_selected || (m_dragStarted && pl.index == m_dragIndex))
                continue;
            const PlannerItem &it = m_model->item(pl.index);
            // A cheap test on the times before itemRect(), which has to search the column's layout
            // for the lane.
            if (it.end <= top || yOfMinute(it.start) > H)
                continue;
            const QRect r = itemRect(pl.index);
            if (r.intersects(clip))
                paintItem(p, pl.index, r);
        }
    }
    if (m_selected && !(m_dragStarted && m_selected == m_dragIndex)) {
        const QRect r = itemRect(m_selected);
        if (!r.isEmpty())
            paintItem(p, m_selected, r);
    }
    if (m_dragStarted && m_model->isValidIndex(m_dragIndex)) {
        const QRect r = itemRect(m_dragIndex);
        if (!r.isEmpty()) {
            // The dragged item is slightly transparent, to show what lies under the place it would
            // be dropped on.
            p.setOpacity(0.8);
            paintItem(p, m_dragIndex, r);
            p.setOpacity(1.0);
        }
    }
    // The keyboard's time cursor.
    if (hasFocus() && m_cursorMinute >= 0 && m_cursorColumn >= m_firstColumn
        && m_cursorColumn < m_firstColumn + visible) {
        QPen pen(palette().color(QPalette::Text), 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(columnX(m_cursorColumn) + 2, yOfMinute(m_cursorMinute) + 1, colW - 5, rowH - 3));
    }
    p.restore();

    // The time axis: the whole day drawn once and kept; each paint copies the visible part.
    const QColor axisBack = palette().color(QPalette::Button);
    const QRect axisRect(0, headH, axisW, H - headH);
    if (axisRect.intersects(clip)) {
        const int first = firstMinute(), last = lastMinute();
        // The key holds all that the axis picture depends on; whatever else is to affect the
        // picture has to be added here, or the old one will be shown.
        const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6")
                                .arg(first)
                                .arg(last)
                                .arg(unit)
                                .arg(rowH)
                                .arg(font().key())
                                .arg(palette().cacheKey());
        if (key != m_axisKey || m_axisImage.isNull()) {
            m_axisKey = key;
            // Rounded up, so that a last, shorter row gets its place: 590 minutes in 30-minute
            // rows make 20 rows.
            const int rows = (last - first + unit - 1) / unit;
            m_axisImage = QImage(QSize(axisW, qMax(1, rows * rowH + 1)), QImage::Format_ARGB32_Premultiplied);
            m_axisImage.fill(axisBack);
            QPainter a(&m_axisImage);
            a.setPen(palette().color(QPalette::ButtonText));
            QFont small = font();
            small.setPointSizeF(font().pointSizeF() * 0.85);
            for (int m = first, y = 0; m < last; m += unit, y += rowH) {
                // Whole hours are labelled at any size; rows in between only if they are fine
                // steps or high enough. They show just the minutes, in the smaller font.
                if (m % 60 == 0 || unit <= 15 || rowH >= 2 * fontMetrics().height()) {
                    a.setFont(m % 60 == 0 ? font() : small);
                    a.drawText(QRect(2, y, axisW - 6, rowH), Qt::AlignRight | Qt::AlignVCenter,
                               m % 60 == 0 ? timeText(m) : QStringLiteral("%1").arg(m % 60, 2, 10, QLatin1Char('0')));
                }
                a.setPen(m % 60 == 0 ? hourLine : gridLine);
                a.drawLine(m % 60 == 0 ? 0 : axisW - 12, y, axisW, y);
                // The tick used the line colour; the next row's label needs the text colour back.
                a.setPen(palette().color(QPalette::ButtonText));
            }
        }
        // The picture may end above the lower edge of the view, so the background is filled first.
        p.fillRect(axisRect, axisBack);
        // The pixels scrolled past in the picture: a top of 540, a start of 480, 15-minute rows
        // and 20 pixels a row give 80. The height copied below is limited to what is left of the
        // picture.
        const int from = (top - first) / unit * rowH;
        p.drawImage(axisRect.topLeft(), m_axisImage,
                    QRect(0, from, axisW, qMin(axisRect.height(), m_axisImage.height() - from)));
    }

    // Headers.
    if (clip.top() >= headH)
        return;
    // Covers the whole width, including the corner above the time axis and any strip to the right
    // of the columns.
    p.fillRect(QRect(0, 0, W, headH), axisBack);
    for (int c = m_firstColumn; c < m_firstColumn + visible; ++c) {
        const QRect r(columnX(c), 0, colW, headH);
        p.fillRect(r.adjusted(0, 0, -1, -1), m_headerColor);
        p.setPen(QColor(120, 120, 120));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        int flags = Qt::AlignCenter;
        // With line breaks on, long headers wrap; otherwise the text is shortened with dots to the
        // column width.
        if (m_headerLineBreak)
            flags |= Qt::TextWordWrap;
        const QString text = headerText(c + 1);
        p.drawText(r.adjusted(3, 2, -3, -2), flags,
                   m_headerLineBreak ? text : fontMetrics().elidedText(text, Qt::ElideRight, colW - 6));
    }
}

void DayPlanner::paintItem(QPainter &p, int index, const QRect &r) const
{
    const PlannerItem &it = m_model->item(index);
    const bool selected = index == m_selected;
    p.fillRect(r, it.backColor);
    p.fillRect(QRect(r.left(), r.top(), 5, r.height()), it.taskBarColor);
    p.setPen(QPen(selected ? QColor(Qt::black) : QColor(90, 90, 90), selected ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    // The free right edge moves left with each icon, and the text gets the rest. With the item's
    // edge at 200 it starts at 198, and the picture leaves 180 and the reminder mark 168.
    int right = r.right() - 2;
    if (it.image1 && !m_image1.isNull()) {
        const QRect ir(right - 16, r.top() + 2, 16, 16);
        p.drawImage(ir, m_image1);
        right = ir.left() - 2;
    }
    if (it.remindIcon) {
        const QRect ir(right - 10, r.top() + 3, 10, 10);
        p.setBrush(QColor(255, 200, 0));
        p.setPen(QColor(120, 80, 0));
        p.drawEllipse(ir);
        p.setBrush(Qt::NoBrush);
        right = ir.left() - 2;
    }
    p.setPen(it.foreColor);
    p.drawText(QRect(r.left() + 8, r.top() + 1, right - r.left() - 8, r.height() - 2),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, it.text);
    // The grip is only a hint: mousePressEvent() accepts the whole lower edge for resizing. Items
    // with locked times get none, since they cannot be dragged.
    if (selected && !it.lockTimes) {
        // The grip of the bottom edge.
        p.fillRect(QRect(r.center().x() - 6, r.bottom() - 3, 12, 3), Qt::black);
    }
}

// ---- mouse ----

bool DayPlanner::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const int index = itemAt(he->pos());
        if (index) {
            const PlannerItem &it = m_model->item(index);
            // The item's own text serves when it has no hint. Passing its rectangle makes Qt hide
            // the tip when the pointer leaves the item.
            QToolTip::showText(he->globalPos(), it.hint.isEmpty() ? it.text : it.hint, viewport(),
                               itemRect(index));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void DayPlanner::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = e->position().toPoint();
    const int column = columnAt(pos);
    // Outside the columns, neither the selection nor the cursor changes.
    if (!column) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    const int minute = minuteAt(pos);
    m_cursorColumn = column - 1;
    m_cursorMinute = minute;
    m_anchorMinute = -1;
    const int index = itemAt(pos);
    // The selection is settled before clicked is emitted, so a slot finds the item under the
    // pointer already selected. select() also moves the time cursor to the item's start.
    if (index)
        select(index);
    else
        unselect();
    Q_EMIT clicked(column, minute);
    // The other buttons select and place the cursor but start no drag.
    if (e->button() != Qt::LeftButton) {
        viewport()->update();
        return;
    }
    m_pressPos = pos;
    // Stays false until the pointer has moved far enough, so a plain click on an item does not
    // change it.
    m_dragStarted = false;
    if (index) {
        m_spanColumn = -1;
        const PlannerItem &it = m_model->item(index);
        if (it.lockTimes) {
            m_drag = Drag::None;
        } else {
            const QRect r = itemRect(index);
            // A press within 4 pixels of the lower edge resizes; anywhere else on the item moves
            // it.
            m_drag = pos.y() >= r.bottom() - 4 ? Drag::Resize : Drag::Move;
            m_dragIndex = index;
            // The preview starts out equal to the model, so mouseReleaseEvent() can tell whether
            // anything changed.
            m_dragStart = it.start;
            m_dragEnd = it.end;
            m_dragColumn = m_model->columnOfItem(index);
        }
    } else {
        // Marking free time starts at once with a single row, without waiting for a minimum
        // distance as a move does.
        m_drag = Drag::Span;
        m_spanAnchor = minute;
        m_spanStart = minute;
        m_spanEnd = minute + unitMinutes();
        m_spanColumn = column - 1;
        Q_EMIT timeSelecting(m_spanStart, m_spanEnd, column);
    }
    viewport()->update();
}

void DayPlanner::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    const int unit = unitMinutes();
    switch (m_drag) {
    case Drag::None:
        return;
    case Drag::Span: {
        const int m = minuteAt(pos);
        // The row pressed first stays included in both directions: pressed at 600 and drawn up to
        // 540 with 15-minute rows, the span is 540 to 615.
        const int start = qMin(m_spanAnchor, m), end = qMax(m_spanAnchor, m) + unit;
        // Pointer movements within a row neither repaint nor emit anything.
        if (start != m_spanStart || end != m_spanEnd) {
            m_spanStart = start;
            m_spanEnd = end;
            viewport()->update(QRect(columnX(m_spanColumn), headerHeight(), columnWidth(),
                                     viewport()->height()));
            Q_EMIT timeSelecting(start, end, m_spanColumn + 1);
        }
        return;
    }
    case Drag::Move:
    case Drag::Resize:
        break;
    }
    if (!m_dragStarted && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Taken before the preview changes, so that the place the item leaves is repainted as well.
    const QRect before = itemRect(m_dragIndex);
    m_dragStarted = true;
    const PlannerItem &it = m_model->item(m_dragIndex);
    // Measured from the point of the press rather than from the last movement, so rounding does
    // not add up. 40 pixels at 20 a row and 15 minutes a row make 30 minutes.
    const double delta = double(pos.y() - m_pressPos.y()) * unit / rowHeight();
    if (m_drag == Drag::Move) {
        const int length = it.end - it.start;
        // It is the new start that is rounded, not the distance, so an item off the grid lands on
        // it: 605 moved by 30 gives 635 and then 630.
        int start = snapNearest(it.start + delta, unit);
        // The length is kept and the item stays inside the shown hours. If it is longer than they
        // are, it is placed at their start.
        start = qBound(firstMinute(), start, qMax(firstMinute(), lastMinute() - length));
        m_dragStart = start;
        m_dragEnd = start + length;
        if (!it.horzLock) {
            // A pointer above the grid is treated as being at its top edge, so the column still
            // follows it. Beside the grid, columnAt() gives 0 and the last column is kept.
            const int c = columnAt(QPoint(pos.x(), qMax(pos.y(), headerHeight())));
            if (c)
                m_dragColumn = c - 1;
        }
    } else {
        // Only the end moves, and it goes to the grid: 617 plus 15 gives 632 and then 630.
        int end = snapNearest(it.end + delta, unit);
        end = qBound(it.start + unit, end, lastMinute());
        m_dragStart = it.start;
        m_dragEnd = qMax(end, it.start + 1);
    }
    viewport()->update(before.adjusted(-3, -3, 3, 3));
    viewport()->update(itemRect(m_dragIndex).adjusted(-3, -3, 3, 3));
}

void DayPlanner::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The drag is ended before any signal goes out, so slots see the planner at rest and the
    // geometry comes from the model again.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if (drag == Drag::Span) {
        m_cursorMinute = m_spanStart;
        Q_EMIT timeSelected(m_spanStart, m_spanEnd, m_spanColumn + 1);
        viewport()->update();
        return;
    }
    if ((drag == Drag::Move || drag == Drag::Resize) && m_dragStarted) {
        m_dragStarted = false;
        const int index = m_dragIndex;
        const PlannerItem &it = m_model->item(index);
        const bool changed = it.start != m_dragStart || it.end != m_dragEnd
                             || m_model->columnOfItem(index) != m_dragColumn;
        // An item put back where it came from causes no change in the model and no signal.
        if (changed) {
            // Copied first, because "it" refers to the model's own item, which moveItem() changes.
            // The model takes the column counted from 0, the signal the one counted from 1.
            const QString key = it.key;
            const int start = m_dragStart, end = m_dragEnd, column = m_dragColumn;
            m_model->moveItem(index, start, end, column);
            Q_EMIT itemMoved(index, key, start, end, column + 1);
        }
        viewport()->update();
    }
    m_dragStarted = false;
}

void DayPlanner::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    const int column = columnAt(pos);
    if (!column)
        return;
    // Qt sends the second press as this event, with one more release to follow. Clearing the drag
    // keeps that release from moving or marking anything.
    m_drag = Drag::None;
    m_dragStarted = false;
    const int index = itemAt(pos);
    if (index)
        Q_EMIT itemDoubleClicked(index);
    else
        Q_EMIT doubleClicked(column, minuteAt(pos));
}

// The model has not been touched during the drag, so dropping the preview puts the item back. A
// span being marked disappears too.
void DayPlanner::cancelDrag()
{
    if (m_drag == Drag::None)
        return;
    m_drag = Drag::None;
    m_dragStarted = false;
    m_spanColumn = -1;
    viewport()->update();
}

void DayPlanner::contextMenuEvent(QContextMenuEvent *e)
{
    int index = 0;
    QPoint global = e->globalPos();
    // With the mouse, the item under the pointer is selected first, so the menu acts on what was
    // clicked. From the keyboard, the menu belongs to the selected item or, without one, to the
    // cursor's cell.
    if (e->reason() == QContextMenuEvent::Mouse) {
        index = itemAt(e->pos());
        if (index)
            select(index);
        else if (m_selected)
            unselect();
    } else {
        index = m_selected;
        // The top time takes the place of a cursor that has not been set, since its -1 is no time
        // of day.
        const QRect r = index ? itemRect(index)
                              : QRect(pointAt(m_cursorColumn + 1, qMax(m_cursorMinute, topTime())), QSize(1, 1));
        // A selected item that is scrolled out of view has an empty rectangle; the menu then opens
        // at the corner of the view.
        global = viewport()->mapToGlobal(r.isEmpty() ? QPoint(0, 0) : r.center());
    }
    openMenu(global, index);
}

void DayPlanner::setFreeTimeMenu(QMenu *menu)
{
    m_freeMenu = menu;
}

void DayPlanner::setItemMenu(QMenu *menu)
{
    m_itemMenu = menu;
}

void DayPlanner::openMenu(const QPoint &global, int index)
{
    // Emitted before the menu is shown, so a slot can still adjust its entries. Index 0 stands for
    // free time.
    Q_EMIT contextMenuRequested(index, global);
    QMenu *menu = index ? m_itemMenu.data() : m_freeMenu.data();
    if (menu)
        menu->popup(global);
}

// ---- keys ----

bool DayPlanner::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // Taken here because QWidget would use Tab to move the focus on; in the planner it steps
        // through the items.
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void DayPlanner::ensureCursorVisible()
{
    if (m_cursorMinute < 0)
        return;
    // Scrolls no further than needed: with columns 2 to 6 in view and the cursor at 7, the first
    // column becomes 7 - 5 + 1 = 3. The rows below work the same way.
    if (m_cursorColumn < m_firstColumn)
        horizontalScrollBar()->setValue(m_cursorColumn);
    else if (m_cursorColumn >= m_firstColumn + visibleColumnCount())
        horizontalScrollBar()->setValue(m_cursorColumn - visibleColumnCount() + 1);
    const int rows = qMax(1, (viewport()->height() - headerHeight()) / rowHeight());
    if (m_cursorMinute < topTime())
        setTopTime(m_cursorMinute);
    else if (m_cursorMinute >= topTime() + rows * unitMinutes())
        setTopTime(m_cursorMinute - (rows - 1) * unitMinutes());
}

// The anchor must be set before the call. The cursor's own row belongs to the span: an anchor at
// 600 and a cursor at 630 with 15-minute rows give 600 to 645.
void DayPlanner::reportSpan(bool released)
{
    const int unit = unitMinutes();
    m_spanColumn = m_cursorColumn;
    m_spanStart = qMin(m_anchorMinute, m_cursorMinute);
    m_spanEnd = qMax(m_anchorMinute, m_cursorMinute) + unit;
    Q_EMIT timeSelecting(m_spanStart, m_spanEnd, m_spanColumn + 1);
    if (released)
        Q_EMIT timeSelected(m_spanStart, m_spanEnd, m_spanColumn + 1);
}

void DayPlanner::selectStep(int step)
{
    // Items in the order they are shown: by column, then by start.
    QVector<int> order;
    for (int c = 0; c < m_model->columnCount(); ++c)
        for (const auto &pl : m_model->columnLayout(c))
            order.append(pl.index);
    // Nothing to step to, and the modulo below would divide by zero.
    if (order.isEmpty())
        return;
    int at = order.indexOf(m_selected);
    if (at < 0)
        at = step > 0 ? 0 : int(order.size()) - 1;
    else
        at = (at + step + int(order.size())) % int(order.size());
    select(order.at(at));
}

void DayPlanner::keyPressEvent(QKeyEvent *e)
{
    const int unit = unitMinutes();
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const int columns = m_model->columnCount();
    // The first key places the cursor at the start of prime time, or at the top row if that is
    // later.
    if (m_cursorMinute < 0)
        m_cursorMinute = qBound(firstMinute(), snapDown(qMax(topTime(), m_primeStart), unit), lastMinute() - unit);
    switch (e->key()) {
    case Qt::Key_Escape:
        // Escape belongs to the planner only during a drag. Otherwise it goes on to the base
        // class, so a dialog around the planner can still react to it.
        if (m_drag != Drag::None) {
            cancelDrag();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The first arrow with Shift fixes the anchor before the cursor moves, so the row it
        // started from is part of the span. An arrow without Shift drops the anchor and the mark.
        if (shift && m_anchorMinute < 0)
            m_anchorMinute = m_cursorMinute;
        else if (!shift)
            m_anchorMinute = -1;
        const int step = e->key() == Qt::Key_Up ? -unit : unit;
        m_cursorMinute = qBound(firstMinute(), m_cursorMinute + step, lastMinute() - unit);
        ensureCursorVisible();
        // The keyboard has no release to wait for, so each step reports the span as finished.
        if (shift)
            reportSpan(true);
        else
            m_spanColumn = -1;
        viewport()->update();
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        m_anchorMinute = -1;
        m_spanColumn = -1;
        if (columns > 0)
            m_cursorColumn = qBound(0, m_cursorColumn + (e->key() == Qt::Key_Left ? -1 : 1), columns - 1);
        ensureCursorVisible();
        viewport()->update();
        return;
    case Qt::Key_Tab:
        selectStep(shift ? -1 : 1);
        return;
    case Qt::Key_Backtab:
        selectStep(-1);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int page = verticalScrollBar()->pageStep();
        const int dir = e->key() == Qt::Key_PageUp ? -1 : 1;
        // View and cursor move by the same number of rows, each held within its own limits.
        verticalScrollBar()->setValue(verticalScrollBar()->value() + dir * page);
        m_cursorMinute = qBound(firstMinute(), m_cursorMinute + dir * page * unit, lastMinute() - unit);
        m_anchorMinute = -1;
        viewport()->update();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT enterPressed();
        return;
    case Qt::Key_Menu:
    {
        // The event is marked as coming from the keyboard, so contextMenuEvent() works out the
        // place itself and ignores the empty positions given here.
        QContextMenuEvent ce(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&ce);
        return;
    }
    default:
        break;
    }
    const QString text = e->text();
    // Typed text is passed on for the owner to use; shortcuts with Ctrl or Alt and control
    // characters go to the base class.
    if (!text.isEmpty() && text.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Q_EMIT keyTyped(text);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

// ---- printing ----

void DayPlanner::setPrintTimeRange(int start, int end)
{
    // Independent of the hours shown on screen. An end that is not after the start makes
    // printPages() print the whole day.
    m_printStart = qBound(0, start, kDay);
    m_printEnd = qBound(0, end, kDay);
}

void DayPlanner::setPrintColsPerPage(int count)
{
    m_printCols = qMax(1, count);
}

void DayPlanner::setPrintTimeUnits(int units)
{
    m_printUnits = qBound(0, units, 4);
}

// Lays the columns out on A4 landscape pages, with positions in millimetres (297 by 210) and lanes
// from the same column layout as the screen. It reads the print settings and not the scroll
// position, so the result does not depend on what is in view.
report::PageModel DayPlanner::printPages() const
{
    using report::PageItem;
    report::PageModel out;
    out.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());
    out.title = m_printTitle;
    const double pageW = 297, pageH = 210, margin = 10;
    const int unit = minutesOfUnits(m_printUnits);
    int from = m_printStart, to = m_printEnd;
    if (to <= from) {
        from = 0;
        to = kDay;
    }
    from = snapDown(from, unit);
    const int rows = qMax(1, (to - from + unit - 1) / unit);
    const int columns = m_model->columnCount();
    const int perPage = qMax(1, m_printCols);
    // Rounded up: 12 columns with 5 on a page make 3 pages. Without columns there is still one
    // page, with title and time axis.
    const int pages = qMax(1, (columns + perPage - 1) / perPage);

    QFont titleFont = font();
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    QFont subFont = font();
    subFont.setPointSizeF(9);
    QFont headFont = font();
    headFont.setPointSizeF(8);
    headFont.setBold(true);
    QFont timeFont = font();
    timeFont.setPointSizeF(7);
    QFont itemFont = font();
    itemFont.setPointSizeF(6.5);

    auto text = [](report::Page &pg, const QRectF &r, const QString &t, const QFont &f, int align,
                   bool wrap = false, const QColor &color = Qt::black) {
        PageItem i;
        i.kind = PageItem::Text;
        i.rect = r;
        i.text = t;
        i.font = f;
        i.alignment = align;
        i.wordWrap = wrap;
        i.color = color;
        pg.items.append(i);
    };
    auto rect = [](report::Page &pg, const QRectF &r, const QColor &fill, const QColor &pen, double width = 0.2) {
        PageItem i;
        i.kind = PageItem::Rect;
        i.rect = r;
        i.fill = fill;
        i.color = pen;
        i.penWidth = width;
        pg.items.append(i);
    };
    auto line = [](report::Page &pg, QPointF a, QPointF b, const QColor &pen) {
        PageItem i;
        i.kind = PageItem::Line;
        i.rect = QRectF(a, b);
        i.color = pen;
        i.penWidth = 0.1;
        pg.items.append(i);
    };

    const double axisW = 14;
    const double titleTop = margin, subTop = margin + 7, headTop = margin + 14, headH = 9;
    const double gridTop = headTop + headH, gridBottom = pageH - margin - 6;
    // The rows share the height between header and footer, so each page holds the whole time
    // range: the grid runs from 33 to 194, and 40 rows get about 4 mm each.
    const double rowH = (gridBottom - gridTop) / rows;
    const double left = margin + axisW;
    // Divided by the columns a full page holds, so those on a last page with fewer keep the same
    // width: 5 a page gives (297 - 10 - 24) / 5 = 52.6.
    const double colW = (pageW - margin - left) / perPage;

    for (int pgNo = 0; pgNo < pages; ++pgNo) {
        report::Page pg;
        text(pg, QRectF(margin, titleTop, pageW - 2 * margin, 7), m_printTitle, titleFont,
             Qt::AlignLeft | Qt::AlignVCenter);
        text(pg, QRectF(margin, subTop, pageW - 2 * margin, 6), m_printSubTitle, subFont,
             Qt::AlignLeft | Qt::AlignVCenter);
        const int first = pgNo * perPage;
        const int last = qMin(columns, first + perPage);
        // Time lines.
        for (int r = 0; r < rows; ++r) {
            const int m = from + r * unit;
            const double y = gridTop + r * rowH;
            const bool prime = m >= m_primeStart && m < m_primeEnd;
            rect(pg, QRectF(left, y, colW * (last - first), rowH), prime ? QColor(255, 255, 255) : QColor(235, 235, 235),
                 QColor(190, 190, 190), 0.1);
            // Rows lower than 3.2 mm have no room for a label of their own, so only whole hours
            // are labelled then.
            if (m % 60 == 0 || rowH >= 3.2)
                text(pg, QRectF(margin, y, axisW - 1.5, qMax(rowH, 3.2)), timeText(m), timeFont,
                     Qt::AlignRight | Qt::AlignTop);
            line(pg, QPointF(margin, y), QPointF(left, y), m % 60 == 0 ? Qt::black : QColor(190, 190, 190));
        }
        // Headers and items.
        for (int c = first; c < last; ++c) {
            const double x = left + (c - first) * colW;
            rect(pg, QRectF(x, headTop, colW, headH), QColor(225, 225, 225), Qt::black);
            text(pg, QRectF(x + 1, headTop, colW - 2, headH), headerText(c + 1), headFont,
                 Qt::AlignCenter, true);
            line(pg, QPointF(x, gridTop), QPointF(x, gridBottom), Qt::black);
            for (const auto &pl : m_model->columnLayout(c)) {
                const PlannerItem &it = m_model->item(pl.index);
                // Cut to the printed hours; an item wholly outside them has no length left and is
                // skipped.
                const int s = qMax(it.start, from), e = qMin(it.end, to);
                if (e <= s)
                    continue;
                // The lanes share the column's width less a small margin: 52.6 with two lanes
                // gives 25.8 each. The height follows the real times, so 45 minutes in 15-minute
                // rows cover three rows.
                const double w = (colW - 1) / pl.lanes;
                const QRectF r(x + 0.5 + pl.lane * w, gridTop + (s - from) * rowH / unit, w - 0.4,
                               (e - s) * rowH / unit);
                rect(pg, r, it.backColor, Qt::black);
                rect(pg, QRectF(r.left(), r.top(), 1.2, r.height()), it.taskBarColor, it.taskBarColor, 0.1);
                text(pg, r.adjusted(1.6, 0.3, -0.3, -0.3), it.text, itemFont, Qt::AlignLeft | Qt::AlignTop, true,
                     it.foreColor);
            }
        }
        // The loop above draws the left edge of each column; this closes the last one, which on a
        // page with fewer columns lies before the margin.
        line(pg, QPointF(left + (last - first) * colW, gridTop), QPointF(left + (last - first) * colW, gridBottom),
             Qt::black);
        line(pg, QPointF(margin, gridBottom), QPointF(left + (last - first) * colW, gridBottom), Qt::black);
        text(pg, QRectF(margin, pageH - margin - 5, pageW - 2 * margin, 5),
             QStringLiteral("Side %1 av %2").arg(pgNo + 1).arg(pages), subFont, Qt::AlignRight | Qt::AlignVCenter);
        out.pages.append(pg);
    }
    return out;
}

// Printer and PDF both get their pages from printPages(), so the two show the same layout.
void DayPlanner::print(QPrinter &printer) const
{
    printPages().print(printer);
}

void DayPlanner::exportPdf(const QString &fileName) const
{
    printPages().exportPdf(fileName);
}

} // namespace platform
