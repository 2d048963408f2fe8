#pragma once

#include "design.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace platform::report {

// The designer's page: the bands stacked in millimetres at a zoom, each under a strip
// with its type and name, the elements painted by the renderer's own code. Selects with
// the mouse (Ctrl or Shift adds), moves and resizes on the 0.5 mm snap with the mouse or
// the arrow keys (Shift: the size), takes a dropped field ("DATASET.FIELD") as a data
// field where it lands.
class DesignCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *fieldMimeType = "application/x-molvex-report-field";

    explicit DesignCanvas(QWidget *parent = nullptr);
    void setDesign(ReportDesign *design);
    ReportDesign *design() const { return m_design; }
    void setZoom(int percent);
    // The value a data field or an expression shows for the data at hand; a null
    // string shows the expression itself. Set it, then call refresh().
    std::function<QString(const ReportElement &)> sampleText;
    void refresh();
    int zoom() const { return m_zoom; }

    // Pixels per millimetre at the zoom.
    double scale() const;
    // Where a band's area begins on the canvas, in pixels; its strip lies just above.
    QRectF bandRect(int band) const;
    // An element's place on the canvas, in pixels.
    QRectF elementRect(const ElementRef &r) const;
    // The band under a canvas point and the point in the band's millimetres.
    int bandAt(QPointF pos, QPointF *mm = nullptr) const;
    // The topmost element under a canvas point.
    ElementRef elementAt(QPointF pos) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void relayout();
    double pageWidthMm() const;
    QRectF pageRect() const;
    bool onHandle(QPointF pos) const;

    QPointer<ReportDesign> m_design;
    int m_zoom = 100;
    std::vector<double> m_bandTops; // pixels, the top of each band's area
    enum class Drag { None, Move, Resize } m_drag = Drag::None;
    QPointF m_pressPos;
    QList<QRectF> m_startRects;
    QImage m_picture;
    bool m_pictureValid = false;
};

} // namespace platform::report
