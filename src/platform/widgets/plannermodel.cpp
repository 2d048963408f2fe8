/*
 * Keeps timed items and works out which column each belongs to and how overlapping ones share its
 * width. Changes that can move items mark the placement dirty; nothing is computed until
 * columnOfItem or columnLayout asks, when rebuildColumns deals the items out and columnLayout
 * assigns lanes for the one column requested. Listeners hear itemChanged for a change to one
 * item's looks and modelReset for the rest, gathered into a single reset between beginUpdate and
 * endUpdate. Item indexes handed out start at 1, and 0 means no item.
 */
#include "plannermodel.h"

#include <QHash>

#include <algorithm>

namespace platform {

QColor colorFromWinRgb(int rgb)
{
    // Red sits in the lowest byte: 255 is pure red and 0xFF0000 pure blue. The top byte is
    // ignored, and the unsigned type keeps the shifts free of a sign.
    const auto v = quint32(rgb);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

PlannerModel::PlannerModel(QObject *parent) : QObject(parent) {}

void PlannerModel::setColumnType(ColumnType type)
{
    if (m_columnType == type)
        return;
    m_columnType = type;
    placementChanged();
}

void PlannerModel::setDate(const QDate &date)
{
    if (m_date == date)
        return;
    m_date = date;
    placementChanged();
}

void PlannerModel::setDisplayColumns(int count)
{
    // Limited before the comparison, so asking for 0 when one column is shown changes nothing.
    count = qMax(1, count);
    if (m_displayColumns == count)
        return;
    m_displayColumns = count;
    placementChanged();
}

void PlannerModel::addHeader(int code, const QString &text)
{
    m_headers.append({code, text});
    placementChanged();
}

void PlannerModel::clearHeaders()
{
    if (m_headers.isEmpty())
        return;
    m_headers.clear();
    placementChanged();
}

int PlannerModel::columnCount() const
{
    return m_columnType == ResourceColumns ? int(m_headers.size()) : m_displayColumns;
}

QDate PlannerModel::columnDate(int column) const
{
    // Resource columns all show the model's date; otherwise column 0 is that date and column 3 is
    // three days later.
    return m_columnType == ResourceColumns ? m_date : m_date.addDays(column);
}

int PlannerModel::columnOfCode(int code) const
{
    // When two headers share a code the first one wins, as in rebuildColumns.
    for (int c = 0; c < m_headers.size(); ++c)
        if (m_headers.at(c).code == code)
            return c;
    return -1;
}

int PlannerModel::addItem(int start, int end, const QString &key, const QString &text,
                          const QDate &date)
{
    // Times are minutes of the day, so start must lie in 0 to 1439. A refused item gives 0, which
    // is no valid index.
    if (!date.isValid() || !m_date.isValid() || end <= start || start < 0 || start >= 24 * 60)
        return 0;
    if (m_columnType == ResourceColumns) {
        // Only the date is tested here; the code that picks a resource column is set afterwards
        // through setCode.
        if (date != m_date)
            return 0;
    } else {
        const qint64 d = m_date.daysTo(date);
        if (d < 0 || d >= m_displayColumns)
            return 0;
    }
    PlannerItem it;
    it.start = start;
    // An item running past midnight is cut there: 1380 to 1500 is kept as 1380 to 1440.
    it.end = qMin(end, 24 * 60);
    it.key = key;
    it.text = text;
    it.date = date;
    m_items.append(it);
    placementChanged();
    // The size after appending is the new item's index, counted from 1. Items are never removed
    // singly, so it holds until clear.
    return int(m_items.size());
}

void PlannerModel::clear()
{
    if (m_items.isEmpty())
        return;
    m_items.clear();
    placementChanged();
}

const PlannerItem &PlannerModel::item(int index) const
{
    // The assertion is gone in release builds, so callers check the index first.
    Q_ASSERT(isValidIndex(index));
    return m_items.at(index - 1);
}

PlannerItem &PlannerModel::mut(int index)
{
    Q_ASSERT(isValidIndex(index));
    return m_items[index - 1];
}

int PlannerModel::columnOfItem(int index) const
{
    if (!isValidIndex(index))
        return -1;
    rebuildColumns();
    return m_itemColumn.at(index - 1);
}

void PlannerModel::changed()
{
    // Inside an update the change is only noted; endUpdate sends the signal.
    if (m_updating)
        m_pending = true;
    else
        Q_EMIT modelReset();
}

void PlannerModel::placementChanged()
{
    m_columnsDirty = true;
    changed();
}

// Setting a field to the value it has sends nothing. The placement argument is evaluated at each
// call, after the field is stored; when true, the columns are worked out anew and a reset replaces
// itemChanged.
#define MOLVEX_PLANNER_SETTER(name, field, type, placement)                                       \
    void PlannerModel::name(int index, type value)                                                \
    {                                                                                             \
        if (!isValidIndex(index))                                                                 \
            return;                                                                               \
        PlannerItem &it = mut(index);                                                             \
        if (it.field == value)                                                                    \
            return;                                                                               \
        it.field = value;                                                                         \
        if (placement)                                                                            \
            placementChanged();                                                                   \
        else if (m_updating)                                                                      \
            m_pending = true;                                                                     \
        else                                                                                      \
            Q_EMIT itemChanged(index);                                                              \
    }

// A code moves an item only between resource columns. With other column types it is stored without
// a new layout, and setColumnType marks the placement dirty when it comes into use.
MOLVEX_PLANNER_SETTER(setCode, code, int, m_columnType == ResourceColumns)
MOLVEX_PLANNER_SETTER(setItemData, itemData, const QString &, false)
MOLVEX_PLANNER_SETTER(setText, text, const QString &, false)
MOLVEX_PLANNER_SETTER(setHint, hint, const QString &, false)
MOLVEX_PLANNER_SETTER(setBackColor, backColor, const QColor &, false)
MOLVEX_PLANNER_SETTER(setForeColor, foreColor, const QColor &, false)
MOLVEX_PLANNER_SETTER(setTaskBarColor, taskBarColor, const QColor &, false)
MOLVEX_PLANNER_SETTER(setRemindIcon, remindIcon, bool, false)
MOLVEX_PLANNER_SETTER(setImage1, image1, bool, false)
MOLVEX_PLANNER_SETTER(setReadOnly, readOnly, bool, false)
MOLVEX_PLANNER_SETTER(setLockTimes, lockTimes, bool, false)
MOLVEX_PLANNER_SETTER(setHorzLock, horzLock, bool, false)

#undef MOLVEX_PLANNER_SETTER

void PlannerModel::moveItem(int index, int start, int end, int column)
{
    if (!isValidIndex(index) || column < 0 || column >= columnCount())
        return;
    PlannerItem &it = mut(index);
    it.start = start;
    it.end = end;
    // The target column is translated into what places an item there: the header's code, or the
    // column's date. The next rebuild derives the column from that again.
    if (m_columnType == ResourceColumns)
        it.code = m_headers.at(column).code;
    else
        it.date = columnDate(column);
    placementChanged();
}

int PlannerModel::indexOfKey(const QString &key) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).key == key)
            return i + 1;
    return 0;
}

void PlannerModel::beginUpdate()
{
    ++m_updating;
}

void PlannerModel::endUpdate()
{
    // Updates nest, and only the outermost end reports. An end without a begin is ignored. The
    // flag is cleared before the signal, so a slot may start an update of its own.
    if (m_updating > 0 && --m_updating == 0 && m_pending) {
        m_pending = false;
        Q_EMIT modelReset();
    }
}

void PlannerModel::rebuildColumns() const
{
    if (!m_columnsDirty)
        return;
    m_columnsDirty = false;
    const int columns = columnCount();
    m_itemColumn.resize(m_items.size());
    m_layouts.fill({}, columns);
    m_laidOut.fill(false, columns);
    QHash<int, int> codeColumn;
    // Runs backwards because insert overwrites: the first header with a code is left standing.
    if (m_columnType == ResourceColumns)
        for (int c = m_headers.size() - 1; c >= 0; --c)
            codeColumn.insert(m_headers.at(c).code, c);
    for (int i = 0; i < m_items.size(); ++i) {
        const PlannerItem &it = m_items.at(i);
        // Items are tested again because the date or column count may have changed since they were
        // added. Those that fit nowhere keep -1 and their index, and appear in no layout.
        int c = -1;
        if (m_columnType == ResourceColumns) {
            if (it.date == m_date)
                c = codeColumn.value(it.code, -1);
        } else {
            const qint64 d = m_date.daysTo(it.date);
            if (d >= 0 && d < columns)
                c = int(d);
        }
        m_itemColumn[i] = c;
        if (c >= 0)
            m_layouts[c].append({i + 1, 0, 1});
    }
}

const QVector<PlannerModel::Placement> &PlannerModel::columnLayout(int column) const
{
    static const QVector<Placement> none;
    rebuildColumns();
    if (column < 0 || column >= m_layouts.size())
        return none;
    QVector<Placement> &list = m_layouts[column];
    if (m_laidOut.at(column))
        return list;
    // A column is laid out once per rebuild; the reference returned holds until the next one.
    m_laidOut[column] = true;
    // Items by start; each takes the first lane free at its start. A group of items that
    // overlap one another, directly or through others, shares the width of the column.
    std::sort(list.begin(), list.end(), [this](const Placement &a, const Placement &b) {
        // The index breaks ties, since std::sort does not keep the order of equal elements.
        const PlannerItem &x = m_items.at(a.index - 1), &y = m_items.at(b.index - 1);
        if (x.start != y.start)
            return x.start < y.start;
        return a.index < b.index;
    });
    QVector<int> laneEnd;
    int groupBegin = 0, groupEnd = -1;
    // The number of lanes is known only when a group ends, so it is written back to all its items
    // then.
    auto closeGroup = [&](int upTo) {
        const int lanes = qMax(1, int(laneEnd.size()));
        for (int k = groupBegin; k < upTo; ++k)
            list[k].lanes = lanes;
        laneEnd.clear();
        groupBegin = upTo;
    };
    for (int k = 0; k < list.size(); ++k) {
        const PlannerItem &it = m_items.at(list.at(k).index - 1);
        // Touching is not overlapping: an item starting at the very minute the group ends opens a
        // new one.
        if (k > groupBegin && it.start >= groupEnd)
            closeGroup(k);
        int lane = 0;
        // Take 60-180, 90-120, 120-150 and 180-240. The first gets lane 0, the second lane 1, and
        // the third reuses lane 1, free at 120; these share two lanes. The fourth starts a group
        // of its own with one lane.
        while (lane < laneEnd.size() && laneEnd.at(lane) > it.start)
            ++lane;
        if (lane == laneEnd.size())
            laneEnd.append(it.end);
        else
            laneEnd[lane] = it.end;
        list[k].lane = lane;
        // The latest end counts, not the last item's, since an early long item can outlast those
        // after it.
        groupEnd = (k == groupBegin) ? it.end : qMax(groupEnd, it.end);
    }
    // No later item closes the last group, so it is done here.
    closeGroup(int(list.size()));
    return list;
}

} // namespace platform
