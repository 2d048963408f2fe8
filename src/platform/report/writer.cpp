/*
 * Turns a report held in memory into the XML of a form file, as bytes or saved to disk. One Writer
 * makes a single pass over the report: page and report settings as attributes of the root, then
 * the report's own datasets, the groups, and the bands with their elements. Many values that equal
 * a default are left out, so whatever reads the XML has to assume the same defaults. An element's
 * font is written only where it differs from the report's font. Saving builds the whole XML first
 * and then replaces the target file in one step.
 */
#include "writer.h"

#include "report.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace platform::report {

namespace {

// Twelve significant digits hide binary rounding: 0.1 + 0.2 comes out as "0.3". The decimal sign
// is a point in every locale.
QString num(double v)
{
    return QString::number(v, 'g', 12);
}

// Gives one horizontal and one vertical word, so AlignRight with AlignVCenter becomes
// "right|middle". Without a matching flag the words are "left" and "middle".
QString alignmentText(int a)
{
    QStringList parts;
    if (a & Qt::AlignRight)
        parts << QStringLiteral("right");
    else if (a & Qt::AlignHCenter)
        parts << QStringLiteral("center");
    else
        parts << QStringLiteral("left");
    if (a & Qt::AlignTop)
        parts << QStringLiteral("top");
    else if (a & Qt::AlignBottom)
        parts << QStringLiteral("bottom");
    else
        parts << QStringLiteral("middle");
    return parts.join('|');
}

// A solid line takes the default branch, and attr() then leaves the empty text out of the XML.
QString penStyleText(Qt::PenStyle s)
{
    switch (s) {
    case Qt::DashLine:
        return QStringLiteral("dash");
    case Qt::DotLine:
        return QStringLiteral("dot");
    case Qt::DashDotLine:
        return QStringLiteral("dashdot");
    case Qt::NoPen:
        return QStringLiteral("none");
    default:
        return QString();
    }
}

// The alpha part comes first and only when needed: opaque red is "#ff0000", red with alpha 128 is
// "#80ff0000".
QString colorText(const QColor &c)
{
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// The enum's value is the index, so the names must stand in the order of BandType: GroupHeader is
// 3 and gives "groupheader". A new band type needs its name at the same place.
const char *bandTypeName(BandType t)
{
    static const char *names[] = {"title",  "pageheader",  "columnheader", "groupheader",
                                  "detail", "groupfooter", "summary",      "pagefooter"};
    return names[int(t)];
}

// Gives the tag of an element; the table must follow the order of ReportElement::Kind in the same
// way.
const char *kindName(ReportElement::Kind k)
{
    static const char *names[] = {"label", "field",   "expr",     "image",      "line",
                                  "rect",  "ellipse", "richtext", "pagenumber", "printtime"};
    return names[int(k)];
}

class Writer
{
public:
    // Keeps a reference to the report and writes straight to the device, so both must outlive the
    // writer and the device must be open before run().
    Writer(const Report &r, QIODevice &out) : m_r(r), m_w(&out) { m_w.setAutoFormatting(true); }

    void run()
    {
        m_w.writeStartDocument();
        m_w.writeStartElement("report");
        attr("name", m_r.name);
        attr("title", m_r.title);
        const QPageSize size = m_r.layout.pageSize();
        if (size.id() == QPageSize::A4)
            m_w.writeAttribute("paper", "A4");
        else if (size.id() == QPageSize::A5)
            m_w.writeAttribute("paper", "A5");
        else if (size.id() == QPageSize::Letter)
            m_w.writeAttribute("paper", "Letter");
        else {
            // A size without a name here is given in millimetres. The page size does not turn with
            // the orientation, which has its own attribute below.
            const QSizeF mm = size.size(QPageSize::Millimeter);
            m_w.writeAttribute("width", num(mm.width()));
            m_w.writeAttribute("height", num(mm.height()));
        }
        // The order is left, top, right, bottom; the report's default layout gives "15,12,15,12".
        const QMarginsF m = m_r.layout.margins(QPageLayout::Millimeter);
        m_w.writeAttribute("margins",
                           QStringLiteral("%1,%2,%3,%4")
                               .arg(num(m.left()), num(m.top()), num(m.right()), num(m.bottom())));
        if (m_r.layout.orientation() == QPageLayout::Landscape)
            m_w.writeAttribute("orientation", "landscape");
        // Family and size are written even at their defaults, because elements leave theirs out
        // when they match the report's.
        m_w.writeAttribute("font", m_r.font.family());
        m_w.writeAttribute("size", num(m_r.font.pointSizeF()));
        if (m_r.font.bold())
            m_w.writeAttribute("bold", "1");
        if (m_r.font.italic())
            m_w.writeAttribute("italic", "1");
        if (m_r.font.underline())
            m_w.writeAttribute("underline", "1");
        flag("printIfEmpty", m_r.printIfEmpty, true);
        flag("firstPageHeader", m_r.firstPageHeader, true);
        flag("lastPageFooter", m_r.lastPageFooter, true);
        attr("detail", m_r.detailDataset);
        attr("floatFormat", m_r.floatFormat);
        attr("dateFormat", m_r.dateFormat);

        for (const QString &ds : m_r.ownDatasets()) {
            m_w.writeStartElement("dataset");
            m_w.writeAttribute("name", ds);
            m_w.writeTextElement("sql", m_r.ownSql(ds));
            m_w.writeEndElement();
        }
        // The groups first, then the bands in their order, each naming its group's
        // level: nesting bands inside their group could not keep that order.
        for (const auto &g : m_r.groups) {
            // A group's place in this sequence is the level that a band's "group" attribute refers
            // to, counted from 0, so the order must be kept.
            m_w.writeEmptyElement("group");
            attr("name", g->name);
            m_w.writeAttribute("expr", g->expression);
        }
        for (const auto &b : m_r.bands)
            writeBand(*b);
        m_w.writeEndElement();
        m_w.writeEndDocument();
    }

private:
    // An empty text and a missing attribute mean the same in the XML.
    void attr(const char *n, const QString &v)
    {
        if (!v.isEmpty())
            m_w.writeAttribute(QLatin1String(n), v);
    }
    // `def` must be the value a reader assumes when the attribute is missing; otherwise the flag
    // changes on its way through the file.
    void flag(const char *n, bool v, bool def)
    {
        if (v != def)
            m_w.writeAttribute(QLatin1String(n), v ? "1" : "0");
    }

    // All attributes of the band must come before its first element, since the stream writer
    // accepts attributes only directly after a start tag.
    void writeBand(const ReportBand &b)
    {
        m_w.writeStartElement("band");
        m_w.writeAttribute("type", bandTypeName(b.type));
        attr("name", b.name);
        // A band outside any group has level -1 and gets no attribute; level 0, the outermost
        // group, must be written.
        if (b.group >= 0)
            m_w.writeAttribute("group", QString::number(b.group));
        m_w.writeAttribute("height", num(b.height));
        flag("visible", b.visible, true);
        attr("printWhen", b.printWhen);
        flag("atBottom", b.atBottom, false);
        flag("newPage", b.newPage, false);
        attr("dataset", b.dataset);
        for (const auto &e : b.elements)
            writeElement(*e);
        m_w.writeEndElement();
    }

    void writeElement(const ReportElement &e)
    {
        m_w.writeStartElement(kindName(e.kind));
        attr("name", e.name);
        // A line is stored as its two end points. A rect at 10,5 with width 0 and height 8 gives
        // x1=10, y1=5, x2=10, y2=13; a negative width or height keeps the line's direction.
        if (e.kind == ReportElement::Line) {
            m_w.writeAttribute("x1", num(e.rect.left()));
            m_w.writeAttribute("y1", num(e.rect.top()));
            m_w.writeAttribute("x2", num(e.rect.right()));
            m_w.writeAttribute("y2", num(e.rect.bottom()));
        } else {
            m_w.writeAttribute("x", num(e.rect.x()));
            m_w.writeAttribute("y", num(e.rect.y()));
            m_w.writeAttribute("w", num(e.rect.width()));
            m_w.writeAttribute("h", num(e.rect.height()));
        }
        // Both directions matter here: in a bold report a plain element needs bold="0", or it
        // would inherit the bold.
        const QFont &base = m_r.font;
        if (e.font.family() != base.family())
            m_w.writeAttribute("font", e.font.family());
        if (e.font.pointSizeF() != base.pointSizeF())
            m_w.writeAttribute("size", num(e.font.pointSizeF()));
        if (e.font.bold() != base.bold())
            m_w.writeAttribute("bold", e.font.bold() ? "1" : "0");
        if (e.font.italic() != base.italic())
            m_w.writeAttribute("italic", e.font.italic() ? "1" : "0");
        if (e.font.underline() != base.underline())
            m_w.writeAttribute("underline", e.font.underline() ? "1" : "0");
        if (e.alignment != int(Qt::AlignLeft | Qt::AlignVCenter))
            m_w.writeAttribute("align", alignmentText(e.alignment));
        flag("wrap", e.wordWrap, false);
        flag("visible", e.visible, true);
        if (e.color != QColor(Qt::black))
            m_w.writeAttribute("color", colorText(e.color));
        // An invalid colour stands for no fill, so no attribute is written.
        if (e.fill.isValid())
            m_w.writeAttribute("fill", colorText(e.fill));
        // The exact comparison works because an untouched element holds this same literal from its
        // declaration. "width" is the pen's width; the box uses "w".
        if (e.penWidth != 0.2)
            m_w.writeAttribute("width", num(e.penWidth));
        attr("style", penStyleText(e.penStyle));
        attr("format", e.format);
        attr("expr", e.expression);
        // These two kinds carry their text as the content of the tag; for other kinds it goes into
        // an attribute, where it serves as a prefix.
        const bool textInside = e.kind == ReportElement::Label || e.kind == ReportElement::RichText;
        if (!textInside)
            attr("prefix", e.text);
        if (e.kind == ReportElement::Image) {
            // A named file wins over the picture in memory, which is then not embedded. With
            // neither, the element has no "src".
            if (!e.source.isEmpty())
                m_w.writeAttribute("src", e.source);
            else if (!e.image.isNull()) {
                QByteArray png;
                // The picture is encoded as PNG, which is lossless, and embedded as base64 so that
                // the form needs no separate image file.
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                e.image.save(&buf, "PNG");
                m_w.writeAttribute("src", QStringLiteral("data:image/png;base64,") +
                                              QString::fromLatin1(png.toBase64()));
            }
        }
        // Must stay after the last attribute, because writing characters closes the start tag.
        if (textInside)
            m_w.writeCharacters(e.text);
        m_w.writeEndElement();
    }

    const Report &m_r;
    QXmlStreamWriter m_w;
};

} // namespace

QByteArray toXml(const Report &report)
{
    // The buffer writes directly into `out`, so the bytes are in place once run() returns.
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    Writer(report, buf).run();
    return out;
}

void saveFile(const Report &report, const QString &fileName)
{
    // The XML is complete before the file is touched.
    const QByteArray xml = toXml(report);
    QSaveFile f(fileName);
    // The steps run in order and stop at the first failure, including a short write. QSaveFile
    // writes to a temporary file and replaces the target only in commit(), so an earlier form
    // survives a failed save.
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size() || !f.commit())
        throw Error(QStringLiteral("Klarte ikke å lagre formularet «%1»: %2")
                        .arg(fileName, f.errorString()));
}

} // namespace platform::report
