/*
 * Shows the form under design to scale and turns mouse, keys and dropped fields into calls on
 * ReportDesign. relayout() works out where the bands lie, bandRect() and elementRect() derive
 * pixels from that, and both painting and hit testing use these rectangles, so what is seen is
 * what is hit. The elements are painted into a cached picture, rebuilt when m_pictureValid is
 * false or the page size differs. A mouse drag is one step of the design: the press opens it,
 * moves write rectangles directly, and the release closes it.
 */
#include "designcanvas.h"

#include "platform/prompt.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace platform::report {

namespace {
constexpr double kOuter = 16; // grey border around the page, pixels
constexpr double kStrip = 15; // a band's caption strip, pixels
constexpr double kHandle = 6; // the resize handle at an element's lower right corner
} // namespace

DesignCanvas::DesignCanvas(QWidget *parent) : QWidget(parent)
{
    // Lets both a click and the Tab key give focus, which the arrow and Delete keys need.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // paintEvent() fills the whole widget itself.
    setAutoFillBackground(false);
}

void DesignCanvas::setDesign(ReportDesign *design)
{
    // Cuts the old design's signals first, or it would go on triggering layouts here. The old
    // design is not deleted.
    if (m_design)
        disconnect(m_design, nullptr, this, nullptr);
    m_design = design;
    if (m_design) {
        // An edit may have changed band heights, so the layout is redone as well as the picture.
        connect(m_design, &ReportDesign::changed, this, [this] {
            m_pictureValid = false;
            relayout();
            update();
        });
        // The picture holds no selection marks, so a new selection needs only a repaint. qOverload
        // picks the update() without arguments.
        connect(m_design, &ReportDesign::selectionChanged, this, qOverload<>(&QWidget::update));
    }
    m_pictureValid = false;
    relayout();
    update();
}

void DesignCanvas::setZoom(int percent)
{
    // Limited to 25 to 400 percent: 1000 becomes 400.
    m_zoom = qBound(25, percent, 400);
    m_pictureValid = false;
    relayout();
    update();
}

// Repaints the elements without a new layout. sampleText is called only while the picture is
// built, so new sample values show up after this call.
void DesignCanvas::refresh()
{
    m_pictureValid = false;
    update();
}

// Pixels per millimetre. At 96 dpi and 110 percent, 105.6 is rounded to 106 and gives about 4.17.
double DesignCanvas::scale() const
{
    // The painting code scales by the device's whole-number resolution: the canvas uses
    // the same figure, so that boxes and painted elements meet.
    return std::round(logicalDpiX() * m_zoom / 100.0) / 25.4;
}

double DesignCanvas::pageWidthMm() const
{
    if (!m_design)
        return 210;
    // The layout gives points, 72 to the inch: 595 points are about 209.9 mm.
    return m_design->report().layout.fullRectPoints().width() * 25.4 / 72.0;
}

// Stores the top of each band's body, below its caption strip. The strip is a fixed number of
// pixels whatever the zoom. At 4 pixels per mm, with a top margin of 10 mm and bands of 10 and 20
// mm, the tops are 16 + 40 + 15 = 71 and 71 + 40 + 15 = 126.
void DesignCanvas::relayout()
{
    m_bandTops.clear();
    if (!m_design)
        return;
    const Report &r = m_design->report();
    const double s = scale();
    const QMarginsF m = r.layout.margins(QPageLayout::Millimeter);
    double y = kOuter + m.top() * s;
    for (const auto &b : r.bands) {
        y += kStrip;
        m_bandTops.push_back(y);
        y += b->height * s;
    }
    // Must come after the loop, because sizeHint() reads the band tops.
    setFixedSize(sizeHint());
}

QSize DesignCanvas::sizeHint() const
{
    if (!m_design)
        return QSize(400, 300);
    const double s = scale();
    const QMarginsF m = m_design->report().layout.margins(QPageLayout::Millimeter);
    double bottom = kOuter + m.top() * s;
    // Expects the band tops to match the report's bands, which relayout() sees to after each
    // change. In the example above the last band ends at 126 + 80 = 206. Without bands the page
    // ends after its margins.
    if (!m_bandTops.empty())
        bottom = m_bandTops.back() + m_design->report().bands.back()->height * s;
    return QSize(int(std::ceil(pageWidthMm() * s + 2 * kOuter)),
                 int(std::ceil(bottom + m.bottom() * s + kOuter)));
}

// The height follows the widget, which is sized by its bands, and not the height of the paper.
QRectF DesignCanvas::pageRect() const
{
    return QRectF(kOuter, kOuter, pageWidthMm() * scale(), height() - 2 * kOuter);
}

// The band's body between the side margins, without the strip. Empty when there is no design or no
// such band.
QRectF DesignCanvas::bandRect(int band) const
{
    if (!m_design || band < 0 || band >= int(m_bandTops.size()))
        return QRectF();
    const Report &r = m_design->report();
    const double s = scale();
    const QMarginsF m = r.layout.margins(QPageLayout::Millimeter);
    return QRectF(kOuter + m.left() * s, m_bandTops[size_t(band)],
                  (pageWidthMm() - m.left() - m.right()) * s, r.bands[size_t(band)]->height * s);
}

QRectF DesignCanvas::elementRect(const ElementRef &ref) const
{
    const ReportElement *e = m_design ? m_design->element(ref) : nullptr;
    if (!e)
        return QRectF();
    const double s = scale();
    const QRectF b = bandRect(ref.band);
    // A line drawn to the left or upwards has a negative width or height; normalising gives a box
    // that can be painted and hit.
    QRectF g = e->rect.normalized();
    return QRectF(b.left() + g.x() * s, b.top() + g.y() * s, g.width() * s, g.height() * s);
}

int DesignCanvas::bandAt(QPointF pos, QPointF *mm) const
{
    for (int i = 0; i < int(m_bandTops.size()); ++i) {
        QRectF area = bandRect(i);
        // Widened to the page's left edge, a little past the band's right edge, and up over the
        // caption strip, so a click on the strip finds its band.
        QRectF withStrip = area.adjusted(-area.left() + kOuter, -kStrip, kOuter, 0);
        if (withStrip.contains(pos)) {
            // Measured from the body's upper left corner. On the strip the height would be
            // negative and is set to 0; in the left margin x stays negative. When no band is hit,
            // mm is left untouched.
            if (mm)
                *mm = QPointF((pos.x() - area.left()) / scale(),
                              qMax(0.0, (pos.y() - area.top()) / scale()));
            return i;
        }
    }
    return -1;
}

ElementRef DesignCanvas::elementAt(QPointF pos) const
{
    if (!m_design)
        return {};
    const Report &r = m_design->report();
    // Searches backwards, because later elements are painted over earlier ones and the topmost
    // should be hit.
    for (int b = int(r.bands.size()) - 1; b >= 0; --b)
        for (int i = int(r.bands[size_t(b)]->elements.size()) - 1; i >= 0; --i) {
            const ElementRef ref{b, i};
            // Thin lines and empty boxes are hard to hit: a few pixels of slack.
            if (elementRect(ref).adjusted(-3, -3, 3, 3).contains(pos))
                return ref;
        }
    return {};
}

bool DesignCanvas::onHandle(QPointF pos) const
{
    if (!m_design)
        return false;
    for (const ElementRef &r : m_design->selection()) {
        const QPointF c = elementRect(r).bottomRight();
        // Reaches 6 pixels inward and 2 outward from the corner, slightly more than the square
        // that is painted.
        if (QRectF(c - QPointF(kHandle, kHandle), c + QPointF(2, 2)).contains(pos))
            return true;
    }
    return false;
}

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    if (!m_design)
        return;
    const Report &r = m_design->report();
    const double s = scale();
    const QRectF page = pageRect();
    p.fillRect(page, Qt::white);

    // The elements as the renderer paints them, on a picture at the canvas' resolution.
    if (!m_pictureValid || m_picture.size() != page.size().toSize()) {
        m_picture = QImage(page.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        // Gives the picture the canvas' own resolution, so millimetres come out at the same scale:
        // 3.78 pixels per mm is 3780 dots per metre.
        m_picture.setDotsPerMeterX(int(std::lround(s * 1000)));
        m_picture.setDotsPerMeterY(int(std::lround(s * 1000)));
        // Transparent, because the picture is laid over the strips and band edges drawn before it.
        m_picture.fill(Qt::transparent);
        PageModel model;
        model.layout = r.layout;
        Page pg;
        for (int b = 0; b < int(r.bands.size()); ++b) {
            const QRectF area = bandRect(b);
            // The band's corner in millimetres from the page's corner. The strips are counted in,
            // so the items land where bandRect() puts the band and not where they would print.
            const QPointF origin((area.left() - page.left()) / s, (area.top() - page.top()) / s);
            for (const auto &e : r.bands[size_t(b)]->elements) {
                PageItem it = designItem(*e);
                // Replaces the text of the painted item only; the element is not touched. A null
                // sample keeps the text from designItem(), while an empty one that is not null
                // replaces it.
                if (sampleText &&
                    (e->kind == ReportElement::DataField || e->kind == ReportElement::Expr))
                    if (const QString t = sampleText(*e); !t.isNull())
                        it.text = e->text + t;
                it.rect.translate(origin);
                pg.items << it;
            }
        }
        model.pages << pg;
        QPainter ip(&m_picture);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.setRenderHint(QPainter::TextAntialiasing);
        model.paintPage(ip, 0);
        m_pictureValid = true;
    }

    // Strips and band edges.
    QFont small = font();
    small.setPointSizeF(7.5);
    p.setFont(small);
    for (int b = 0; b < int(r.bands.size()); ++b) {
        const ReportBand &band = *r.bands[size_t(b)];
        const QRectF area = bandRect(b);
        const QRectF strip(page.left(), area.top() - kStrip, page.width(), kStrip);
        // Highlighted only when the band itself is selected: with elements selected, currentBand()
        // also has a value.
        const bool current = m_design->selection().isEmpty() && m_design->currentBand() == b;
        p.fillRect(strip, current ? QColor(0xc6, 0xd9, 0xf5) : QColor(0xe9, 0xec, 0xf1));
        p.setPen(QColor(0x9a, 0xa4, 0xb2));
        p.drawLine(strip.topLeft(), strip.topRight());
        QString caption = ReportDesign::bandTypeCaption(band.type);
        if (!band.name.isEmpty())
            caption += QStringLiteral(": ") + band.name;
        // A band outside any group has -1, and the index must be within the list before it is
        // used.
        if (band.group >= 0 && band.group < int(r.groups.size()) &&
            band.type == BandType::GroupHeader)
            caption += QStringLiteral("  [") + r.groups[size_t(band.group)]->expression + ']';
        if (!band.printWhen.isEmpty())
            caption += QStringLiteral("  (skrives når ") + band.printWhen + ')';
        if (!band.visible)
            caption += QStringLiteral("  (skjult)");
        p.setPen(QColor(0x33, 0x3d, 0x4d));
        // The strip spans the page, but its text starts at the band's left margin.
        p.drawText(strip.adjusted(area.left() - page.left(), 0, -4, 0),
                   Qt::AlignVCenter | Qt::AlignLeft, caption);
        p.setPen(QPen(QColor(0xd0, 0xd4, 0xda), 1, Qt::DotLine));
        p.drawLine(area.bottomLeft(), area.bottomRight());
        p.drawLine(area.topLeft(), area.bottomLeft());
        p.drawLine(area.topRight(), area.bottomRight());
    }
    p.drawImage(page.topLeft(), m_picture);

    // Every element's box, so that empty texts can be found; the selection on top.
    for (int b = 0; b < int(r.bands.size()); ++b)
        for (int i = 0; i < int(r.bands[size_t(b)]->elements.size()); ++i) {
            const ReportElement &e = *r.bands[size_t(b)]->elements[size_t(i)];
            // Hidden elements get a reddish box, so they can still be found and selected.
            p.setPen(QPen(e.visible ? QColor(0xb8, 0xb8, 0xb8) : QColor(0xe0, 0x90, 0x90), 1,
                          Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(elementRect({b, i}));
        }
    for (const ElementRef &ref : m_design->selection()) {
        const QRectF g = elementRect(ref);
        p.setPen(QPen(QColor(0x1a, 0x5f, 0xd0), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(g);
        p.setBrush(QColor(0x1a, 0x5f, 0xd0));
        p.drawRect(
            QRectF(g.bottomRight() - QPointF(kHandle - 1, kHandle - 1), QSizeF(kHandle, kHandle)));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    platform::guarded([&] {
        if (!m_design || event->button() != Qt::LeftButton)
            return;
        setFocus();
        const QPointF pos = event->position();
        const bool adding = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        m_drag = Drag::None;
        // The handle is tried before the elements, as another element may lie over that corner.
        // With Ctrl or Shift the press changes the selection instead.
        if (!adding && onHandle(pos)) {
            m_drag = Drag::Resize;
        } else if (const ElementRef hit = elementAt(pos); hit.band >= 0) {
            QList<ElementRef> sel = m_design->selection();
            if (adding) {
                if (sel.contains(hit))
                    sel.removeAll(hit);
                else
                    sel << hit;
                m_design->select(sel);
            } else if (!sel.contains(hit)) {
                m_design->select({hit});
            }
            // An element just taken out of the selection must not start a drag.
            if (m_design->selection().contains(hit))
                m_drag = Drag::Move;
        } else {
            // Outside the bands bandAt() gives -1, which clears the selection.
            m_design->selectBand(bandAt(pos));
        }
        if (m_drag != Drag::None) {
            m_pressPos = pos;
            // The rectangles are stored in the order of the selection, which mouseMoveEvent()
            // pairs by index. The step opens only now, with the selection settled and nothing
            // moved yet.
            m_startRects.clear();
            for (const ElementRef &r : m_design->selection())
                m_startRects << m_design->element(r)->rect;
            m_design->beginStep();
        }
    });
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    platform::guarded([&] {
        if (!m_design) {
            return;
        }
        if (m_drag == Drag::None) {
            setCursor(onHandle(event->position()) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
            return;
        }
        // Measured from the press and applied to the starting rectangles, not from the last event:
        // at 8 pixels per mm a single pixel is 0.125 mm and would be rounded to 0 every time. The
        // distance is snapped, not the resulting position.
        const QPointF d = (event->position() - m_pressPos) / scale();
        const double dx = ReportDesign::snap(d.x()), dy = ReportDesign::snap(d.y());
        const QList<ElementRef> sel = m_design->selection();
        for (int i = 0; i < sel.size() && i < m_startRects.size(); ++i) {
            ReportElement *e = m_design->element(sel[i]);
            QRectF g = m_startRects[i];
            if (m_drag == Drag::Move)
                g.translate(dx, dy);
            else if (e->kind == ReportElement::Line)
                g.setBottomRight(g.bottomRight() + QPointF(dx, dy));
            else
                g.setSize(QSizeF(qMax(0.5, g.width() + dx), qMax(0.5, g.height() + dy)));
            // Written without edit(), because the step opened by the press covers it. No changed()
            // signal comes from this, so the picture is marked stale by hand below.
            e->rect = g;
        }
        m_pictureValid = false;
        update();
    });
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    platform::guarded([&] {
        if (m_drag == Drag::None || !m_design)
            return;
        // Cleared before endStep(), whose changed() signal then reaches its listeners with no drag
        // going on. A click without movement leaves the form the same and files no step.
        m_drag = Drag::None;
        m_design->endStep();
    });
}

// An arrow key moves the selection half a millimetre, one step of the grid, and with Shift it
// resizes instead. Repeated presses join into one undo step through editJoined().
void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    if (!m_design) {
        QWidget::keyPressEvent(event);
        return;
    }
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -0.5;
        break;
    case Qt::Key_Right:
        dx = 0.5;
        break;
    case Qt::Key_Up:
        dy = -0.5;
        break;
    case Qt::Key_Down:
        dy = 0.5;
        break;
    case Qt::Key_Delete:
        platform::guarded([&] { m_design->deleteSelection(); });
        return;
    default:
        // Keys not used here go to the base class, so a parent widget can have them.
        QWidget::keyPressEvent(event);
        return;
    }
    platform::guarded([&] {
        if (event->modifiers() & Qt::ShiftModifier)
            m_design->resizeSelection(dx, dy);
        else
            m_design->moveSelection(dx, dy);
    });
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Without acceptance here Qt sends the widget no move or drop events for this drag.
    if (event->mimeData()->hasFormat(QLatin1String(fieldMimeType)))
        event->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(fieldMimeType)) &&
        bandAt(event->position()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignCanvas::dropEvent(QDropEvent *event)
{
    platform::guarded([&] {
        QPointF mm;
        // Gives the band and the place in it, in millimetres; addElement() snaps that to the grid.
        const int band = bandAt(event->position(), &mm);
        if (!m_design || band < 0)
            return;
        const QString field =
            QString::fromUtf8(event->mimeData()->data(QLatin1String(fieldMimeType)));
        m_design->addElement(band, ReportElement::DataField, mm, field);
        event->acceptProposedAction();
        // The new field is already selected, so with focus here the arrow keys can move it at
        // once.
        setFocus();
    });
}

} // namespace platform::report
