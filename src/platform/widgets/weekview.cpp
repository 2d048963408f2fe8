/*
 * Shows events in a calendar grid with one column per day and visible resource, and lets the user
 * select an event or drag out a span of time. A change of date, mode, resources or events goes
 * through rebuild(), which works out the columns and the placed parts of the events in minutes.
 * The geometry helpers turn those minutes into pixels from the scroll position and time scale, and
 * painting and mouse handling share them, so what is drawn is also what is hit. Placed parts hold
 * only an event's id, so rebuild() must follow every change of the event list before the next
 * paint.
 */
#include "weekview.h"

#include "platform/shoplocale.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace platform {

namespace {

constexpr int kDay = 24 * 60;

QString hhmm(int minute)
{
    return QStringLiteral("%1:%2")
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// Clips a moment to one day, as minutes from 0 to 1440. An event from Monday 22:00 to Tuesday
// 02:00 gives 1320 to 1440 on Monday and 0 to 120 on Tuesday.
int minuteOfDay(const QDateTime &t, const QDate &day)
{
    if (t.date() < day)
        return 0;
    if (t.date() > day)
        return kDay;
    return t.time().hour() * 60 + t.time().minute();
}

} // namespace

WeekView::WeekView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent() has to fill the whole area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    rebuild();
}

void WeekView::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    rebuild();
}

void WeekView::goToDate(const QDate &date)
{
    if (!date.isValid())
        return;
    m_date = date;
    rebuild();
}

// In week mode this is the Monday of the week: for a Thursday, day 4, it steps back 3 days. m_date
// itself keeps the chosen day.
QDate WeekView::firstDate() const
{
    return m_mode == Week ? m_date.addDays(1 - m_date.dayOfWeek()) : m_date;
}

// Any value not in the list becomes 30. The allowed ones all divide an hour evenly, so each full
// hour falls on a row's edge. The events are placed in minutes and need no rebuild.
void WeekView::setTimeScale(int minutes)
{
    static const int allowed[] = {5, 10, 15, 20, 30, 60};
    m_scale = std::find(std::begin(allowed), std::end(allowed), minutes) != std::end(allowed) ? minutes : 30;
    updateScrollBars();
    viewport()->update();
}

void WeekView::setResources(const QList<WeekResource> &resources)
{
    m_resources = resources;
    rebuild();
}

// When the last resource is hidden, rebuild() falls back to plain day columns, which show the
// events of all resources.
void WeekView::setResourceVisible(int id, bool visible)
{
    for (auto &r : m_resources)
        if (r.id == id)
            r.visible = visible;
    rebuild();
}

bool WeekView::isResourceVisible(int id) const
{
    for (const auto &r : m_resources)
        if (r.id == id)
            return r.visible;
    return false;
}

void WeekView::setEvents(const QList<WeekEvent> &events)
{
    m_events = events;
    // The selection survives a reload when its id is still in the new list; otherwise it is
    // dropped without a signal.
    if (!event(m_selectedEvent))
        m_selectedEvent = -1;
    rebuild();
}

void WeekView::clearEvents()
{
    m_events.clear();
    m_selectedEvent = -1;
    rebuild();
}

// The pointer goes into m_events and holds only until that list changes.
const WeekEvent *WeekView::event(int id) const
{
    for (const auto &e : m_events)
        if (e.id == id)
            return &e;
    return nullptr;
}

void WeekView::setReadOnly(bool on)
{
    m_readOnly = on;
    m_selEnd = m_selStart = 0;
    viewport()->update();
}

// An unknown id clears the selection silently. eventSelected is sent only when another existing
// event becomes the selected one, not when the same one is chosen again.
void WeekView::selectEvent(int id)
{
    if (m_selectedEvent == id)
        return;
    m_selectedEvent = event(id) ? id : -1;
    viewport()->update();
    if (m_selectedEvent != -1)
        Q_EMIT eventSelected(id);
}

// A drag may run towards earlier days, so the earlier of the two columns' dates counts. Dragging
// 10:00 to 11:00 from Wednesday back to Monday starts on Monday at 10:00 and ends on Wednesday at
// 11:00.
QDateTime WeekView::selectionStart() const
{
    if (!hasSelection() || m_selColumn < 0 || m_selColumn >= m_columns.size())
        return {};
    QDate d = m_columns.at(m_selColumn).date;
    if (m_selEndColumn >= 0 && m_selEndColumn < m_columns.size())
        d = qMin(d, m_columns.at(m_selEndColumn).date);
    return QDateTime(d, QTime(0, 0)).addSecs(qint64(m_selStart) * 60);
}

QDateTime WeekView::selectionEnd() const
{
    if (!hasSelection() || m_selColumn < 0 || m_selColumn >= m_columns.size())
        return {};
    QDate d = m_columns.at(m_selColumn).date;
    if (m_selEndColumn >= 0 && m_selEndColumn < m_columns.size())
        d = qMax(d, m_columns.at(m_selEndColumn).date);
    // The end can be minute 1440, which a QTime cannot hold; added as seconds it becomes midnight
    // of the next day.
    return QDateTime(d, QTime(0, 0)).addSecs(qint64(m_selEnd) * 60);
}

int WeekView::columnCount() const
{
    return int(m_columns.size());
}

void WeekView::rebuild()
{
    m_columns.clear();
    // These point into m_resources and are used only within this call.
    QList<const WeekResource *> shown;
    for (const auto &r : m_resources)
        if (r.visible)
            shown.append(&r);
    const QDate first = firstDate();
    // Days outside, resources inside: columns of one date lie next to each other, and the header
    // painting counts on that.
    for (int d = 0; d < dayCount(); ++d) {
        const QDate day = first.addDays(d);
        // Resource 0 stands for a column without a resource, which takes every event of its day.
        if (shown.isEmpty())
            m_columns.append({day, 0, {}});
        for (const WeekResource *r : shown)
            m_columns.append({day, r->id, r->color});
    }
    // Events into their columns, each day's part on its own; overlapping ones side by side.
    m_placed.clear();
    for (int c = 0; c < m_columns.size(); ++c) {
        const Column &col = m_columns.at(c);
        QList<Placed> here;
        for (const auto &e : m_events) {
            if (col.resource && e.resource != col.resource)
                continue;
            if (!e.start.isValid() || !e.finish.isValid() || e.start.date() > col.date || e.finish.date() < col.date)
                continue;
            const int s = minuteOfDay(e.start, col.date), f = minuteOfDay(e.finish, col.date);
            // Drops parts without length, such as the second day of an event that finishes exactly
            // at midnight.
            if (f <= s)
                continue;
            here.append({e.id, c, s, f, 0, 1});
        }
        // The lanes below need the parts in order of start. The id breaks ties, so equal starts
        // keep their lanes from one rebuild to the next.
        std::sort(here.begin(), here.end(), [](const Placed &a, const Placed &b) {
            return a.start != b.start ? a.start < b.start : a.id < b.id;
        });
        // laneEnd holds the minute at which each lane is free again, and a part takes the first
        // free one. With 9:00-10:00, 9:30-11:00 and 10:00-10:30, the first takes lane 0, the
        // second lane 1, and the third lane 0 again, as that ended at 10:00. All three share a
        // width of two lanes; a part starting at 11:00 opens a new group.
        QVector<int> laneEnd;
        int groupBegin = 0, groupEnd = -1;
        // Runs one step past the last part so that the final group is closed too.
        for (int k = 0; k <= here.size(); ++k) {
            if (k == here.size() || (k > groupBegin && here.at(k).start >= groupEnd)) {
                // The number of lanes is known only once the group is complete, so it is written
                // back to all its parts here.
                for (int j = groupBegin; j < k; ++j)
                    here[j].lanes = qMax(1, int(laneEnd.size()));
                laneEnd.clear();
                groupBegin = k;
                if (k == here.size())
                    break;
            }
            Placed &pl = here[k];
            int lane = 0;
            while (lane < laneEnd.size() && laneEnd.at(lane) > pl.start)
                ++lane;
            if (lane == laneEnd.size())
                laneEnd.append(pl.end);
            else
                laneEnd[lane] = pl.end;
            pl.lane = lane;
            // The first part of a group sets the end afresh; after that the latest end counts,
            // since an early long part may outlast later ones.
            groupEnd = k == groupBegin ? pl.end : qMax(groupEnd, pl.end);
        }
        m_placed.append(here);
    }
    // There may be fewer columns now. An anchor column that is gone ends as -1, and a lost end
    // column falls back to the anchor.
    if (m_selColumn >= m_columns.size())
        m_selColumn = -1;
    if (m_selColumn < 0 || m_selEndColumn >= m_columns.size())
        m_selEndColumn = m_selColumn;
    updateScrollBars();
    viewport()->update();
}

// Two lines as soon as there are resources, even if all are hidden: the dates above, the names
// below.
int WeekView::headerHeight() const
{
    const int line = fontMetrics().height() + 6;
    return m_resources.isEmpty() ? line : 2 * line;
}

int WeekView::rowHeight() const
{
    return qMax(16, fontMetrics().height() + 2);
}

void WeekView::updateScrollBars()
{
    const int rows = kDay / m_scale;
    const int visibleRows = qMax(1, (viewport()->height() - headerHeight()) / rowHeight());
    // The bar counts rows, so its value means another time once the scale changes. It is turned
    // into minutes with the scale it was set in: row 16 at 30 minutes is 480, or 08:00, and
    // becomes row 32 at 15 minutes. This is read before setRange(), which may cut the value.
    const int top = verticalScrollBar()->value() * m_barScale;
    verticalScrollBar()->setRange(0, qMax(0, rows - visibleRows));
    verticalScrollBar()->setPageStep(visibleRows);
    m_barScale = m_scale;
    verticalScrollBar()->setValue(top / m_scale);
    horizontalScrollBar()->setRange(0, 0);
}

void WeekView::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void WeekView::scrollContentsBy(int, int)
{
    // Everything is painted anew rather than shifted, because the header must stay where it is.
    viewport()->update();
}

int WeekView::columnWidth() const
{
    // At least 1 pixel, as columnAt() divides by it. The division may leave a strip at the right
    // that belongs to no column.
    return m_columns.isEmpty() ? 0 : qMax(1, (viewport()->width() - axisWidth()) / int(m_columns.size()));
}

int WeekView::columnX(int column) const
{
    return axisWidth() + column * columnWidth();
}

int WeekView::topMinute() const
{
    return verticalScrollBar()->value() * m_scale;
}

// Times above the top row give a position above the header's lower edge, which callers have to
// clip. With rows of 20 pixels for 30 minutes and the top at 480, minute 525 lies 30 pixels below
// the header.
int WeekView::yOfMinute(int minute) const
{
    return headerHeight() + (minute - topMinute()) * rowHeight() / m_scale;
}

int WeekView::columnAt(const QPoint &p) const
{
    if (p.x() < axisWidth() || p.y() < headerHeight() || m_columns.isEmpty())
        return -1;
    const int c = (p.x() - axisWidth()) / columnWidth();
    return c < m_columns.size() ? c : -1;
}

// Rounds down to the start of the row, and a point beyond the grid gives the first or last row of
// the day. At a scale of 30 the highest answer is 1410, so adding one row never passes 1440.
int WeekView::minuteAt(const QPoint &p) const
{
    const int m = topMinute() + (p.y() - headerHeight()) * m_scale / rowHeight();
    return qBound(0, m / m_scale * m_scale, kDay - m_scale);
}

QRect WeekView::placedRect(const Placed &pl) const
{
    // Multiplying before dividing spreads the rounding over the lanes: 100 pixels in 3 lanes have
    // their edges at 0, 33, 66 and 100, with no gap left at the end.
    const int inner = columnWidth() - 4;
    const int x0 = columnX(pl.column) + 2 + pl.lane * inner / pl.lanes;
    const int x1 = columnX(pl.column) + 2 + (pl.lane + 1) * inner / pl.lanes;
    return QRect(QPoint(x0, yOfMinute(pl.start)), QPoint(x1 - 2, yOfMinute(pl.end) - 1));
}

// For an event over several days this is its first shown part. Empty when the event has no part in
// the columns.
QRect WeekView::eventRect(int id) const
{
    for (const auto &pl : m_placed)
        if (pl.id == id)
            return placedRect(pl);
    return {};
}

// The middle of the row that holds the minute, which may be scrolled out of sight. A column
// without a resource fits any resource asked for.
QPoint WeekView::pointAt(const QDate &date, int resource, int minute) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).date == date && (m_columns.at(c).resource == resource || !m_columns.at(c).resource))
            return QPoint(columnX(c) + columnWidth() / 2, yOfMinute(minute / m_scale * m_scale) + rowHeight() / 2);
    return {};
}

int WeekView::eventAt(const QPoint &p) const
{
    // A part scrolled up reaches under the header in its geometry; a point there must not hit it.
    if (columnAt(p) < 0)
        return -1;
    for (const auto &pl : m_placed)
        if (placedRect(pl).contains(p))
            return pl.id;
    return -1;
}

// Painted from back to front: columns, grid lines, selection, events, and last the time axis and
// the header, which cover what reaches into them.
void WeekView::paintEvent(QPaintEvent *e)
{
    QPainter p(viewport());
    p.setClipRect(e->rect());
    const int W = viewport()->width(), H = viewport()->height();
    const int headH = headerHeight(), rowH = rowHeight(), colW = columnWidth();
    const int right = columnX(int(m_columns.size()));
    p.fillRect(QRect(0, 0, W, H), palette().color(QPalette::Window));
    const QColor grid(210, 210, 210), hour(160, 160, 160);
    const QColor free = palette().color(QPalette::Base);
    for (int c = 0; c < m_columns.size(); ++c) {
        const QColor back = m_columns.at(c).color.isValid() ? m_columns.at(c).color : free;
        p.fillRect(QRect(columnX(c), headH, colW, H - headH), back);
    }
    for (int m = topMinute(), y = headH; m < kDay && y < H; m += m_scale, y += rowH) {
        p.setPen(m % 60 == 0 ? hour : grid);
        p.drawLine(axisWidth(), y, right, y);
    }
    for (int c = 0; c <= m_columns.size(); ++c) {
        const bool dayEdge = c == m_columns.size() || c == 0 || m_columns.at(c).date != m_columns.at(c - 1).date;
        p.setPen(dayEdge ? QColor(90, 90, 90) : grid);
        p.drawLine(columnX(c), headH, columnX(c), H);
    }
    if (hasSelection() && m_selColumn >= 0) {
        QColor hl = palette().color(QPalette::Highlight);
        hl.setAlpha(110);
        // The same times on every day the selection reaches, in its resource's columns.
        const QDate fra = selectionStart().date(), til = selectionEnd().date();
        for (int c = 0; c < m_columns.size(); ++c) {
            const auto &col = m_columns.at(c);
            if (c != m_selColumn && (col.resource != m_selResource || col.date < fra || col.date > til))
                continue;
            p.fillRect(QRect(columnX(c) + 1, yOfMinute(m_selStart), colW - 2,
                             yOfMinute(m_selEnd) - yOfMinute(m_selStart)),
                       hl);
        }
    }
    p.save();
    // Keeps events that start above the top row out of the header and the axis.
    p.setClipRect(QRect(axisWidth(), headH, W - axisWidth(), H - headH).intersected(e->rect()));
    for (const auto &pl : m_placed) {
        const QRect r = placedRect(pl);
        if (!r.intersects(e->rect()))
            continue;
        // Not tested for null: each placed part comes from an event in the current list.
        const WeekEvent *ev = event(pl.id);
        p.fillRect(r, ev->labelColor.isValid() ? ev->labelColor : QColor(Qt::white));
        p.setPen(QPen(pl.id == m_selectedEvent ? QColor(Qt::black) : QColor(100, 100, 100),
                      pl.id == m_selectedEvent ? 2 : 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        QString text = ev->caption;
        if (!ev->location.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('(') + ev->location + QLatin1Char(')');
        if (!ev->message.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + ev->message;
        p.setPen(Qt::black);
        p.drawText(r.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
    p.restore();

    // Time axis and headers.
    p.fillRect(QRect(0, headH, axisWidth(), H - headH), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::ButtonText));
    for (int m = topMinute(), y = headH; m < kDay && y < H; m += m_scale, y += rowH)
        if (m % 60 == 0 || m_scale >= 15)
            p.drawText(QRect(2, y, axisWidth() - 6, rowH), Qt::AlignRight | Qt::AlignVCenter, hhmm(m));
    p.fillRect(QRect(0, 0, W, headH), palette().color(QPalette::Button));
    const QLocale nb = shopLocale();
    const int line = m_resources.isEmpty() ? headH : headH / 2;
    for (int c = 0; c < m_columns.size();) {
        int n = 1;
        // Counts the neighbouring columns of the same date, so that the date is written once
        // across all its resources.
        while (c + n < m_columns.size() && m_columns.at(c + n).date == m_columns.at(c).date)
            ++n;
        const QRect dr(columnX(c), 0, n * colW, line);
        p.setPen(QColor(90, 90, 90));
        p.drawRect(dr.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        const QDate d = m_columns.at(c).date;
        const QString text = nb.dayName(d.dayOfWeek(), QLocale::LongFormat) + QLatin1Char(' ')
                             + nb.toString(d, QStringLiteral("d. MMMM"));
        p.drawText(dr.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                   fontMetrics().elidedText(text, Qt::ElideRight, dr.width() - 4));
        if (!m_resources.isEmpty()) {
            for (int k = c; k < c + n; ++k) {
                const QRect rr(columnX(k), line, colW, headH - line);
                p.setPen(QColor(150, 150, 150));
                p.drawRect(rr.adjusted(0, 0, -1, -1));
                QString name;
                for (const auto &r : m_resources)
                    if (r.id == m_columns.at(k).resource)
                        name = r.name;
                p.setPen(Qt::black);
                p.drawText(rr.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                           fontMetrics().elidedText(name, Qt::ElideRight, rr.width() - 4));
            }
        }
        c += n;
    }
}

bool WeekView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const int id = eventAt(he->pos());
        // Outside any event the id is -1, no event is found, and a tooltip still showing is taken
        // away.
        if (const WeekEvent *ev = event(id))
            QToolTip::showText(he->globalPos(), ev->message.isEmpty() ? ev->caption : ev->message, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void WeekView::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = e->position().toPoint();
    const int column = columnAt(pos);
    if (column < 0)
        return;
    const int id = eventAt(pos);
    if (id != -1) {
        // Selecting only: a press on an event never starts a move or a resize.
        selectEvent(id);
        // An event and a span are not selected together: choosing an event empties the span.
        m_selEnd = m_selStart = 0;
        m_selecting = false;
        viewport()->update();
        return;
    }
    // A press on free space drops the selected event whatever the button, also when read-only;
    // only the left button goes on to start a span.
    m_selectedEvent = -1;
    if (m_readOnly || e->button() != Qt::LeftButton) {
        viewport()->update();
        return;
    }
    m_selecting = true;
    m_selColumn = column;
    m_selEndColumn = column;
    // The anchor is the row first pressed and stays fixed through the drag. The span starts as
    // that one row.
    m_selAnchor = minuteAt(pos);
    m_selStart = m_selAnchor;
    m_selEnd = m_selAnchor + m_scale;
    m_selResource = m_columns.at(column).resource;
    viewport()->update();
    Q_EMIT spanSelecting(selectionStart(), selectionEnd(), m_selResource);
}

void WeekView::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_selecting)
        return;
    const QPoint pos = e->position().toPoint();
    const int m = minuteAt(pos);
    // The anchor's row stays in the span in both directions. From 600 at a scale of 30, dragging
    // up to 540 gives 540 to 630, and down to 660 gives 600 to 690.
    const int s = qMin(m, m_selAnchor), f = qMax(m, m_selAnchor) + m_scale;
    // Into another day of the same resource: the same times on each day between.
    int endColumn = m_selEndColumn;
    const int c = columnAt(pos);
    // Over another resource's column, or outside the grid, the last fitting end column is kept.
    if (c >= 0 && m_columns.at(c).resource == m_selResource)
        endColumn = c;
    // Movement within the same cell changes nothing, so it causes neither a repaint nor a signal.
    if (s == m_selStart && f == m_selEnd && endColumn == m_selEndColumn)
        return;
    m_selStart = s;
    m_selEnd = f;
    m_selEndColumn = endColumn;
    viewport()->update();
    Q_EMIT spanSelecting(selectionStart(), selectionEnd(), m_selResource);
}

void WeekView::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_selecting || e->button() != Qt::LeftButton)
        return;
    m_selecting = false;
    Q_EMIT spanSelected(selectionStart(), selectionEnd(), m_selResource);
}

void WeekView::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    const int column = columnAt(pos);
    if (column < 0)
        return;
    // The release that follows a double click must not announce a span.
    m_selecting = false;
    const int id = eventAt(pos);
    if (id != -1) {
        Q_EMIT eventDoubleClicked(id);
        return;
    }
    Q_EMIT doubleClicked(QDateTime(m_columns.at(column).date, QTime(0, 0)).addSecs(qint64(minuteAt(pos)) * 60),
                       m_columns.at(column).resource);
}

void WeekView::setMenu(QMenu *menu)
{
    m_menu = menu;
}

void WeekView::contextMenuEvent(QContextMenuEvent *e)
{
    // A menu opened from the keyboard concerns the selected event; one opened with the mouse
    // concerns the event under the pointer, or -1 on free space.
    int id = m_selectedEvent;
    if (e->reason() == QContextMenuEvent::Mouse) {
        id = eventAt(e->pos());
        if (id != -1)
            selectEvent(id);
    }
    // Sent before the menu opens, so that a directly connected slot can still adapt the menu to
    // the event.
    Q_EMIT contextMenuRequested(id, e->globalPos());
    if (m_menu)
        m_menu->popup(e->globalPos());
}

} // namespace platform
