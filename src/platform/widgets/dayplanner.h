#pragma once

#include "plannermodel.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QDate>
#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>

class QMenu;
class QPrinter;

namespace platform {

namespace report {
class PageModel;
}

// The day planner: columns of a PlannerModel side by side under a header, a vertical time
// axis, and the appointments as coloured boxes that can be selected, dragged to another
// column or time and resized at their bottom edge. It knows nothing of what the items
// mean: the owner fills the model, sets the properties and handles the signals.
class DayPlanner : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit DayPlanner(QWidget *parent = nullptr);

    PlannerModel *model() const { return m_model; }

    // TimeUnits 0 to 4: 5, 10, 15, 30 or 60 minutes a line.
    int timeUnits() const { return m_timeUnits; }
    void setTimeUnits(int units);
    int unitMinutes() const;
    static int minutesOfUnits(int units);
    // The visible day in minutes; a start of 0 or an end of 0 leaves that end open (the
    // day's start or midnight). A range that is empty gives the whole day.
    int timeStart() const { return m_timeStart; }
    int timeEnd() const { return m_timeEnd; }
    void setTimeRange(int start, int end);
    int firstMinute() const;
    int lastMinute() const;
    // The minute shown at the top of the time area.
    int topTime() const;
    void setTopTime(int minute);
    // The code of the first column shown (one column per resource), or its index (days).
    int horzPosition() const;
    void setHorzPosition(int codeOrColumn);
    int firstVisibleColumn() const { return m_firstColumn; }
    int visibleColumnCount() const;

    int primeTimeStart() const { return m_primeStart; }
    int primeTimeEnd() const { return m_primeEnd; }
    void setPrimeTime(int start, int end);
    QColor primeTimeColor() const { return m_primeColor; }
    void setPrimeTimeColor(const QColor &c);
    QColor nonPrimeColor() const { return m_nonPrimeColor; }
    void setNonPrimeColor(const QColor &c);
    QColor columnSepColor() const { return m_sepColor; }
    void setColumnSepColor(const QColor &c);
    QColor headerBackColor() const { return m_headerColor; }
    void setHeaderBackColor(const QColor &c);
    bool headerLineBreak() const { return m_headerLineBreak; }
    void setHeaderLineBreak(bool on);
    // Kept for the owner; the view adds no columns of its own.
    int virtualColumns() const { return m_virtualColumns; }
    void setVirtualColumns(int count);
    // A colour for the line of time starting at a minute (lunch, the server's time); an
    // invalid colour leaves the line as prime time colours it.
    void setTimeLineColorFunction(std::function<QColor(int minute)> f);
    void setFirstImage(const QImage &image);

    // The header text of a column: the resource's, or the day's in Norwegian.
    QString headerText(int column) const;

    // Selection (1-based; 0 none).
    int selectedIndex() const { return m_selected; }
    void select(int index);
    void unselect();

    // The time cursor of the keyboard. Columns of the view are numbered from 1, as in its
    // signals.
    int cursorColumn() const { return m_cursorColumn + 1; }
    int cursorMinute() const { return m_cursorMinute; }
    void setCursorPosition(int column, int minute);

    void setFreeTimeMenu(QMenu *menu);
    void setItemMenu(QMenu *menu);

    // Geometry in viewport coordinates, for the owner and for tests.
    QRect itemRect(int index) const;     // empty when not shown
    QRect columnRect(int column) const;  // the time area of a visible column
    int yOfMinute(int minute) const;
    QPoint pointAt(int column, int minute) const; // a point inside that line of the column
    int columnAt(const QPoint &p) const;          // -1 outside the columns
    int minuteAt(const QPoint &p) const;          // snapped down to the unit
    int itemAt(const QPoint &p) const;            // 0 none
    int headerHeight() const;
    int timeAxisWidth() const { return 48; }
    int rowHeight() const;

    // Printing: the same columns, paginated by columns.
    int printTimeStart() const { return m_printStart; }
    int printTimeEnd() const { return m_printEnd; }
    void setPrintTimeRange(int start, int end);
    int printColsPerPage() const { return m_printCols; }
    void setPrintColsPerPage(int count);
    int printTimeUnits() const { return m_printUnits; }
    void setPrintTimeUnits(int units);
    QString printTitle() const { return m_printTitle; }
    void setPrintTitle(const QString &t) { m_printTitle = t; }
    QString printSubTitle() const { return m_printSubTitle; }
    void setPrintSubTitle(const QString &t) { m_printSubTitle = t; }
    report::PageModel printPages() const;
    // Raise platform::Error with a Norwegian message when the device cannot be written.
    void print(QPrinter &printer) const;
    void exportPdf(const QString &fileName) const;

    // Paints the view as it stands onto a painter of the viewport's size.
    void paintView(QPainter &p, const QRect &clip) const;

Q_SIGNALS:
    // A span of free time being selected with the mouse or Shift and the arrows, and its end.
    void timeSelecting(int start, int end, int column);
    void timeSelected(int start, int end, int column);
    void clicked(int column, int minute);
    void doubleClicked(int column, int minute);
    void itemDoubleClicked(int index);
    void itemSelected(int index);
    void itemUnselected();
    // An item was dragged or resized: reported once, at release.
    void itemMoved(int index, const QString &key, int start, int end, int column);
    void enterPressed();
    void keyTyped(const QString &text);
    // The context menu is about to open at a global position: for an item or for free time.
    void contextMenuRequested(int index, const QPoint &globalPos);
    void topTimeChanged(int minute);

protected:
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Drag { None, Span, Move, Resize };

    void updateScrollBars();
    int columnWidth() const;
    int columnX(int column) const;
    int itemColumn(int index) const; // the column shown while dragging
    void itemSpan(int index, int &start, int &end) const;
    void paintItem(QPainter &p, int index, const QRect &r) const;
    void cancelDrag();
    void reportSpan(bool released);
    void ensureCursorVisible();
    void selectStep(int step);
    void openMenu(const QPoint &global, int index);

    PlannerModel *m_model;
    int m_timeUnits = 2;
    int m_timeStart = 0;
    int m_timeEnd = 0;
    int m_firstColumn = 0;
    int m_primeStart = 480;
    int m_primeEnd = 960;
    QColor m_primeColor = QColor(255, 255, 213);
    QColor m_nonPrimeColor = QColor(230, 230, 230);
    QColor m_sepColor = Qt::white;
    QColor m_headerColor = QColor(192, 220, 192);
    bool m_headerLineBreak = false;
    int m_virtualColumns = 0;
    std::function<QColor(int)> m_lineColor;
    QImage m_image1;

    int m_selected = 0;
    int m_cursorColumn = 0;
    int m_cursorMinute = -1;
    int m_anchorMinute = -1;

    Drag m_drag = Drag::None;
    QPoint m_pressPos;
    bool m_dragStarted = false;
    int m_dragIndex = 0;
    int m_grabOffset = 0;  // minutes between the item's start and the pressed line
    int m_dragStart = 0, m_dragEnd = 0, m_dragColumn = 0;
    int m_spanAnchor = 0, m_spanStart = 0, m_spanEnd = 0, m_spanColumn = -1;

    QPointer<QMenu> m_freeMenu;
    QPointer<QMenu> m_itemMenu;

    int m_printStart = 480;
    int m_printEnd = 960;
    int m_printCols = 5;
    int m_printUnits = 2;
    QString m_printTitle;
    QString m_printSubTitle;

    mutable QString m_axisKey;
    mutable QImage m_axisImage;
};

} // namespace platform
