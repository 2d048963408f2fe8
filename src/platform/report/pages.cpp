/*
 * Paints finished report pages, whose items are placed in millimetres, on any paged device, and
 * stores them as XML that can be read back without the report's data. print() and exportPdf()
 * prepare their device and a copy of the model without margins, then hand both to paintTo(), which
 * steps through the pages and calls paintPage() for each. Page numbers from callers count from 1,
 * with zero or less meaning an open end, while paintPage() takes an index from 0.
 */
#include "pages.h"

#include "platform/errors.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace platform::report {

// Gives the non-empty plain texts in item order; rich text is left out.
QStringList Page::texts() const
{
    QStringList out;
    for (const PageItem &i : items)
        if (i.kind == PageItem::Text && !i.text.isEmpty())
            out << i.text;
    return out;
}

// Items are drawn in list order, so later ones cover earlier ones. An index outside the model
// draws nothing.
void PageModel::paintPage(QPainter &painter, int index) const
{
    if (index < 0 || index >= pages.size())
        return;
    QPaintDevice *dev = painter.device();
    // Scale from millimetres to device units; fonts keep their point size, since
    // the painter resolves them against the device's own resolution.
    const double sx = dev->logicalDpiX() / 25.4, sy = dev->logicalDpiY() / 25.4;
    // At 600 dpi one millimetre is about 23.6 units, so an item 10 mm from the edge starts near
    // unit 236.
    auto map = [&](const QRectF &r) {
        return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
    };
    for (const PageItem &it : pages.at(index).items) {
        // Pen and brush are set anew for each item, so nothing carries over from the one before. A
        // width of zero still gives a line one device unit wide.
        QPen pen(it.color, qMax(1.0, it.penWidth * sx), it.penStyle);
        painter.setPen(pen);
        painter.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
        switch (it.kind) {
        case PageItem::Text: {
            painter.setFont(QFont(it.font, dev));
            // Replaces the item's pen with a solid one, because the painter draws no text when the
            // pen style is NoPen.
            painter.setPen(it.color);
            int flags = it.alignment;
            if (it.wordWrap)
                flags |= Qt::TextWordWrap;
            painter.drawText(map(it.rect), flags, it.text);
            break;
        }
        // The rectangle's corners serve as the end points, from top left to bottom right, so a
        // zero height gives a horizontal line.
        case PageItem::Line:
            painter.drawLine(QPointF(it.rect.left() * sx, it.rect.top() * sy),
                             QPointF(it.rect.right() * sx, it.rect.bottom() * sy));
            break;
        case PageItem::Rect:
            painter.drawRect(map(it.rect));
            break;
        case PageItem::Ellipse:
            painter.drawEllipse(map(it.rect));
            break;
        case PageItem::Image:
            if (!it.image.isNull()) {
                const QRectF target = map(it.rect);
                // Fits the image inside the rectangle without distortion and keeps it at the top
                // left: 200 x 100 pixels in a square of 100 units become 100 x 50.
                QSizeF s = it.image.size().scaled(target.size().toSize(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(target.topLeft(), s), it.image);
            }
            break;
        case PageItem::RichText: {
            QTextDocument doc;
            // The layout must measure against the target device; otherwise line breaks and sizes
            // would follow the screen's resolution.
            doc.documentLayout()->setPaintDevice(dev);
            doc.setDefaultFont(QFont(it.font, dev));
            doc.setHtml(it.text);
            const QRectF target = map(it.rect);
            doc.setTextWidth(target.width());
            // The document draws from its own origin, so the painter is moved to the item and put
            // back afterwards. Without the restore, later items would be shifted as well.
            painter.save();
            painter.translate(target.topLeft());
            doc.drawContents(&painter, QRectF(QPointF(0, 0), target.size()));
            painter.restore();
            break;
        }
        }
    }
}

// Both ends are inclusive and toPage is cut to the page count. An empty selection raises an Error,
// and that includes a model without pages, where last becomes 0.
void PageModel::paintTo(QPagedPaintDevice &device, int fromPage, int toPage, int copies) const
{
    const int first = fromPage <= 0 ? 1 : fromPage;
    const int last = toPage <= 0 ? pageCount() : qMin(toPage, pageCount());
    if (first > last)
        throw Error(
            QStringLiteral("Rapporten har ingen sider i utvalget %1 til %2.").arg(first).arg(last));
    // Set before the painter begins, so that the first page already has the right size.
    device.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("Klarte ikke å starte utskriften."));
    bool firstPage = true;
    // Copies come out as whole sets: two copies of pages 1 and 2 print as 1, 2, 1, 2. A count
    // below 1 is taken as 1.
    for (int c = 0; c < qMax(1, copies); ++c)
        for (int p = first; p <= last; ++p) {
            // The device already stands on its first page after begin(), so asking for a new one
            // there would leave a blank sheet in front.
            if (!firstPage)
                device.newPage();
            firstPage = false;
            paintPage(painter, p - 1);
        }
    painter.end();
}

void PageModel::exportPdf(const QString &fileName) const
{
    {
        // Opening the file first gives the system's own reason when it cannot be written. It also
        // empties an existing file, and the inner scope closes it before the PDF writer opens the
        // same name.
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("Klarte ikke å skrive PDF-filen «%1»: %2")
                            .arg(fileName, probe.errorString()));
    }
    QPdfWriter pdf(fileName);
    pdf.setResolution(600);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Molvex"));
    QPageLayout l = layout;
    // With zero margins the painter's origin is the corner of the paper, not of the area inside
    // the margins.
    l.setMargins(QMarginsF(0, 0, 0, 0));
    pdf.setPageLayout(l);
    // paintTo() would raise an Error for a model without pages, so this case is handled before it.
    if (pages.isEmpty()) {
        QPainter p(&pdf); // an empty report still gives one blank page
        return;
    }
    // paintTo() applies the model's own layout to the device, so the margins must be gone from the
    // model too, or they would come back.
    PageModel copy = *this;
    copy.layout = l;
    copy.paintTo(pdf);
}

// Full page mode and zero margins put the origin at the paper's corner, as in exportPdf(). The
// printer's own count is held at 1 because paintTo() repeats the pages; three on both sides could
// give nine.
void PageModel::print(QPrinter &printer, int fromPage, int toPage, int copies) const
{
    printer.setFullPage(true);
    QPageLayout l = layout;
    l.setMargins(QMarginsF(0, 0, 0, 0));
    printer.setPageLayout(l);
    // Copies are made here, so a printer that cannot make them still gets them all.
    printer.setCopyCount(1);
    PageModel copy = *this;
    copy.layout = l;
    copy.paintTo(printer, fromPage, toPage, copies);
}

// Reads its bounds like paintTo(), but an empty selection gives a model without pages instead of
// an Error. Layout and title come along.
PageModel PageModel::range(int fromPage, int toPage) const
{
    PageModel out;
    out.layout = layout;
    out.title = title;
    const int first = fromPage <= 0 ? 1 : fromPage;
    const int last = toPage <= 0 ? pageCount() : qMin(toPage, pageCount());
    for (int p = first; p <= last; ++p)
        out.pages << pages.at(p - 1);
    return out;
}

namespace {
// Indexed by the enum value, so the order must match PageItem::Kind as well as the list in load(),
// which turns the position back into a kind.
const char *kindName(PageItem::Kind k)
{
    static const char *names[] = {"text", "line", "rect", "ellipse", "image", "richtext"};
    return names[k];
}
} // namespace

// Writes one element per item, named after its kind, inside one element per page. Margins are not
// written, so a loaded model has none.
void PageModel::save(const QString &fileName) const
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Klarte ikke å lagre rapporten «%1»: %2")
                        .arg(fileName, f.errorString()));
    QXmlStreamWriter w(&f);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement("renderedreport");
    w.writeAttribute("title", title);
    w.writeAttribute("pagesize", QString::number(int(layout.pageSize().id())));
    // The size is that of the upright sheet, with the orientation kept apart: A4 landscape is
    // stored as 210 by 297 and "landscape". load() rebuilds the page from these values, not from
    // the size id.
    w.writeAttribute("width",
                     QString::number(layout.pageSize().size(QPageSize::Millimeter).width()));
    w.writeAttribute("height",
                     QString::number(layout.pageSize().size(QPageSize::Millimeter).height()));
    w.writeAttribute("orientation",
                     layout.orientation() == QPageLayout::Landscape ? "landscape" : "portrait");
    w.writeAttribute("pages", QString::number(pageCount()));
    for (const Page &p : pages) {
        w.writeStartElement("page");
        for (const PageItem &i : p.items) {
            w.writeStartElement(kindName(i.kind));
            // The numbers are written with a decimal point whatever the locale, which leaves the
            // comma free to separate them when load() splits the text.
            w.writeAttribute("rect", QStringLiteral("%1,%2,%3,%4")
                                         .arg(i.rect.x())
                                         .arg(i.rect.y())
                                         .arg(i.rect.width())
                                         .arg(i.rect.height()));
            w.writeAttribute("name", i.element);
            w.writeAttribute("font", i.font.toString());
            w.writeAttribute("align", QString::number(i.alignment));
            w.writeAttribute("wrap", i.wordWrap ? "1" : "0");
            w.writeAttribute("color", i.color.name(QColor::HexArgb));
            // Left out when there is no fill, so that load() keeps the colour invalid and
            // paintPage() draws without a brush.
            if (i.fill.isValid())
                w.writeAttribute("fill", i.fill.name(QColor::HexArgb));
            w.writeAttribute("pen", QString::number(i.penWidth));
            w.writeAttribute("penstyle", QString::number(int(i.penStyle)));
            // XML text cannot hold raw bytes, so the picture is encoded as PNG and then as base64;
            // load() undoes both steps.
            if (i.kind == PageItem::Image) {
                QByteArray png;
                QBuffer b(&png);
                b.open(QIODevice::WriteOnly);
                i.image.save(&b, "PNG");
                w.writeCharacters(QString::fromLatin1(png.toBase64()));
            } else {
                w.writeCharacters(i.text);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
}

// Reads start tags in document order, adding items to the latest page. Unknown elements are passed
// over, and so are items that come before the first page.
PageModel PageModel::load(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Feil! Filen finnes ikke"));
    QXmlStreamReader r(&f);
    PageModel m;
    static const QStringList kinds = {"text", "line", "rect", "ellipse", "image", "richtext"};
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        if (r.name() == QLatin1String("renderedreport")) {
            m.title = a.value("title").toString();
            const QSizeF size(a.value("width").toDouble(), a.value("height").toDouble());
            m.layout = QPageLayout(QPageSize(size, QPageSize::Millimeter),
                                   a.value("orientation") == QLatin1String("landscape")
                                       ? QPageLayout::Landscape
                                       : QPageLayout::Portrait,
                                   QMarginsF());
        } else if (r.name() == QLatin1String("page")) {
            m.pages << Page();
        } else if (kinds.contains(r.name().toString()) && !m.pages.isEmpty()) {
            PageItem i;
            i.kind = PageItem::Kind(kinds.indexOf(r.name().toString()));
            const QStringList rc = a.value("rect").toString().split(',');
            // Without exactly four parts the item keeps its default rectangle.
            if (rc.size() == 4)
                i.rect =
                    QRectF(rc[0].toDouble(), rc[1].toDouble(), rc[2].toDouble(), rc[3].toDouble());
            i.element = a.value("name").toString();
            i.font.fromString(a.value("font").toString());
            i.alignment = a.value("align").toInt();
            i.wordWrap = a.value("wrap") == QLatin1String("1");
            i.color = QColor(a.value("color").toString());
            if (a.hasAttribute("fill"))
                i.fill = QColor(a.value("fill").toString());
            i.penWidth = a.value("pen").toDouble();
            i.penStyle = Qt::PenStyle(a.value("penstyle").toInt());
            // Moves the reader on to the item's end tag, so the attributes had to be taken before
            // this.
            const QString body = r.readElementText();
            if (i.kind == PageItem::Image)
                i.image = QImage::fromData(QByteArray::fromBase64(body.toLatin1()), "PNG");
            else
                i.text = body;
            m.pages.last().items << i;
        }
    }
    // A parse error also ends the loop, so it is tested here; the pages read up to that point are
    // dropped with the Error.
    if (r.hasError())
        throw Error(QStringLiteral("Filen «%1» er ingen lagret rapport: %2")
                        .arg(fileName, r.errorString()));
    return m;
}

} // namespace platform::report
