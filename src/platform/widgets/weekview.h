#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

class QMenu;

namespace platform {

struct WeekEvent
{
    int id = 0;
    QDateTime start;
    QDateTime finish;
    int resource = 0;
    QString caption;
    QString location;
    QString message;
    QColor labelColor = Qt::white;
    int status = 0;
};

struct WeekResource
{
    int id = 0;
    QString name;
    bool visible = true;
    QColor color; // invalid: the view's own
};

// An overview of events by date: the ISO week from Monday (or one day), each date
// divided into the visible resources, on a time scale of 5 to 60 minutes. Events are only
// shown: a span of free time can be selected with its resource (the same times over one or
// more of its days), and an event double
// clicked; events are never moved, resized, deleted or edited here. Read-only, it
// selects nothing but events.
class WeekView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum Mode { Week, Day };

    explicit WeekView(QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // Goes to a date: its ISO week from Monday, or the day itself.
    void goToDate(const QDate &date);
    QDate date() const { return m_date; }
    QDate firstDate() const;
    int dayCount() const { return m_mode == Week ? 7 : 1; }

    // 5, 10, 15, 20, 30 or 60 minutes; any other value gives 30.
    int timeScale() const { return m_scale; }
    void setTimeScale(int minutes);

    void setResources(const QList<WeekResource> &resources);
    const QList<WeekResource> &resources() const { return m_resources; }
    void setResourceVisible(int id, bool visible);
    bool isResourceVisible(int id) const;

    void setEvents(const QList<WeekEvent> &events);
    void clearEvents();
    const QList<WeekEvent> &events() const { return m_events; }
    const WeekEvent *event(int id) const;

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    void setMenu(QMenu *menu);

    int selectedEventId() const { return m_selectedEvent; } // -1 none
    void selectEvent(int id);
    bool hasSelection() const { return m_selEnd > m_selStart; }
    QDateTime selectionStart() const;
    QDateTime selectionEnd() const;
    int selectionResource() const { return m_selResource; }

    // Geometry in viewport coordinates.
    int columnCount() const;
    QRect eventRect(int id) const; // the first day's part; empty when not shown
    QPoint pointAt(const QDate &date, int resource, int minute) const;
    int headerHeight() const;
    int rowHeight() const;

Q_SIGNALS:
    void spanSelecting(const QDateTime &start, const QDateTime &end, int resource);
    void spanSelected(const QDateTime &start, const QDateTime &end, int resource);
    void eventSelected(int id);
    void eventDoubleClicked(int id);
    void doubleClicked(const QDateTime &at, int resource);
    void contextMenuRequested(int eventId, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Column
    {
        QDate date;
        int resource = 0; // 0: all resources (none defined or none visible)
        QColor color;
    };
    struct Placed
    {
        int id;
        int column;
        int start; // minutes of the column's day
        int end;
        int lane;
        int lanes;
    };

    void rebuild();
    void updateScrollBars();
    int axisWidth() const { return 48; }
    int columnWidth() const;
    int columnX(int column) const;
    int yOfMinute(int minute) const;
    int topMinute() const;
    int columnAt(const QPoint &p) const; // -1 none
    int minuteAt(const QPoint &p) const;
    int eventAt(const QPoint &p) const;  // -1 none
    QRect placedRect(const Placed &pl) const;

    Mode m_mode = Week;
    QDate m_date = QDate::currentDate();
    int m_scale = 30;
    int m_barScale = 30; // the scale the scroll bar's value counts in
    QList<WeekResource> m_resources;
    QList<WeekEvent> m_events;
    QList<Column> m_columns;
    QList<Placed> m_placed;
    bool m_readOnly = false;
    QPointer<QMenu> m_menu;

    int m_selectedEvent = -1;
    bool m_selecting = false;
    int m_selColumn = -1;
    int m_selEndColumn = -1; // the column of the same resource the selection reaches to
    int m_selAnchor = 0;
    int m_selStart = 0;
    int m_selEnd = 0;
    int m_selResource = 0;
};

} // namespace platform
