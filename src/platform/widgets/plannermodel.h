#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

namespace platform {

// A colour stored as a Windows RGB value: red in the low byte, then green, then blue.
QColor colorFromWinRgb(int rgb);

// One appointment of the day planner. Times are minutes since midnight.
struct PlannerItem
{
    int start = 0;
    int end = 0;
    QString key;
    QString text;
    QDate date;
    int code = 0;       // the resource: with one column per resource, the column of this code
    QString itemData;
    QString hint;       // the tooltip; the text when empty
    QColor backColor = Qt::white;
    QColor foreColor = Qt::black;
    QColor taskBarColor = Qt::blue;
    bool remindIcon = false;
    bool image1 = false;
    bool readOnly = false;  // no editing of the text in place; still dragged
    bool lockTimes = false; // neither moved nor resized
    bool horzLock = false;  // moved only in time, never to another column
};

// The columns and appointments the day planner shows. The columns are one per resource
// (each a code and a header text) or a number of days from a first date. Items are
// numbered from 1 in the order they were added. Changes made between beginUpdate() and
// endUpdate() are announced once, so that a day's rows added one by one cost one layout.
class PlannerModel : public QObject
{
    Q_OBJECT
public:
    enum ColumnType { DayColumns = 0, ResourceColumns = 1 };

    struct Column
    {
        int code = 0;
        QString header;
    };

    explicit PlannerModel(QObject *parent = nullptr);

    ColumnType columnType() const { return m_columnType; }
    void setColumnType(ColumnType type);
    QDate date() const { return m_date; }
    void setDate(const QDate &date);
    // The number of day columns; with one column per resource the headers give the count.
    int displayColumns() const { return m_displayColumns; }
    void setDisplayColumns(int count);

    void addHeader(int code, const QString &text);
    void clearHeaders();
    const QList<Column> &headers() const { return m_headers; }

    int columnCount() const;
    // The date of a column (0-based): the planner's date, or date + column for day columns.
    QDate columnDate(int column) const;
    // The column of a resource code, -1 when there is none.
    int columnOfCode(int code) const;

    // Adds an appointment; returns its index (from 1), or 0 when it falls outside the
    // columns (another date, an empty or reversed span).
    int addItem(int start, int end, const QString &key, const QString &text, const QDate &date);
    void clear();
    int count() const { return int(m_items.size()); }
    bool isValidIndex(int index) const { return index >= 1 && index <= count(); }
    const PlannerItem &item(int index) const; // 1-based
    // The column (0-based) an item is shown in, -1 when it has none.
    int columnOfItem(int index) const;

    void setCode(int index, int code);
    void setItemData(int index, const QString &data);
    void setText(int index, const QString &text);
    void setHint(int index, const QString &hint);
    void setBackColor(int index, const QColor &color);
    void setForeColor(int index, const QColor &color);
    void setTaskBarColor(int index, const QColor &color);
    void setRemindIcon(int index, bool on);
    void setImage1(int index, bool on);
    void setReadOnly(int index, bool on);
    void setLockTimes(int index, bool on);
    void setHorzLock(int index, bool on);
    // Moves an item to new times and a new column (0-based) as a drag left it.
    void moveItem(int index, int start, int end, int column);
    int indexOfKey(const QString &key) const;

    void beginUpdate();
    void endUpdate();

    // Layout: the items of a column and, for each, its lane among overlapping items and
    // the number of lanes of its group. Worked out for a column when it is first asked for.
    struct Placement
    {
        int index = 0;
        int lane = 0;
        int lanes = 1;
    };
    const QVector<Placement> &columnLayout(int column) const;

Q_SIGNALS:
    // Columns or items changed as a whole (reload, clear, headers).
    void modelReset();
    // One item's look changed (colour, text); its place is unchanged.
    void itemChanged(int index);

private:
    PlannerItem &mut(int index);
    void changed();
    void placementChanged();
    void rebuildColumns() const;

    ColumnType m_columnType = ResourceColumns;
    QDate m_date;
    int m_displayColumns = 1;
    QList<Column> m_headers;
    QList<PlannerItem> m_items;
    int m_updating = 0;
    bool m_pending = false;

    mutable bool m_columnsDirty = true;
    mutable QVector<int> m_itemColumn;               // per item, 0-based; -1 none
    mutable QVector<QVector<Placement>> m_layouts;   // per column
    mutable QVector<bool> m_laidOut;                 // per column
};

} // namespace platform
