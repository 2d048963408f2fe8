#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace platform::report {

// One painted thing of a page, placed in millimetres from the page's top-left corner.
struct PageItem
{
    enum Kind { Text, Line, Rect, Ellipse, Image, RichText };
    Kind kind = Text;
    QRectF rect;     // mm; a line runs from topLeft to bottomRight
    QString text;    // plain text, or the HTML of rich text
    QString element; // the element's name in the form
    QFont font;
    int alignment = 0; // Qt::Alignment
    bool wordWrap = false;
    QColor color = Qt::black;
    QColor fill;           // invalid: no fill
    double penWidth = 0.2; // mm
    Qt::PenStyle penStyle = Qt::SolidLine;
    QImage image;
};

struct Page
{
    QList<PageItem> items;
    QStringList texts() const; // the texts in paint order
};

// The rendered report: the same pages go to the printer, to PDF and to the preview.
class PageModel
{
public:
    QPageLayout layout; // page size and orientation; margins are in the items
    QList<Page> pages;
    QString title;

    int pageCount() const { return int(pages.size()); }
    // Paints one page onto a painter whose device shows the whole page.
    void paintPage(QPainter &painter, int index) const;
    // Pages from..to (1-based, 0 = all), each copy in full before the next.
    // Raises platform::Error when the device cannot be painted.
    void paintTo(QPagedPaintDevice &device, int fromPage = 0, int toPage = 0, int copies = 1) const;
    // Raises platform::Error with a Norwegian message when the file cannot be written.
    void exportPdf(const QString &fileName) const;
    void print(QPrinter &printer, int fromPage = 0, int toPage = 0, int copies = 1) const;
    // The pages from..to (1-based) as a model of their own.
    PageModel range(int fromPage, int toPage) const;

    // Our own saved-report format (XML): pages kept as they were rendered.
    void save(const QString &fileName) const;
    static PageModel load(const QString &fileName);
};

} // namespace platform::report
