/*
 * Flattens a loaded report into a list of strings that a test can compare with another load's
 * list. The walk goes from the report's own settings through datasets and groups to the bands,
 * with each band's elements directly after it. Order counts: the same bands or elements in another
 * sequence give a different list.
 */
#pragma once

#include "platform/report/report.h"

#include <QBuffer>
#include <QStringList>

namespace testsupport {

// Every attribute of a loaded report the loader sets, one line each, so that two loads
// can be compared without going through the writer under test.
inline QStringList reportDump(const platform::report::Report &r)
{
    using namespace platform::report;
    QStringList out;
    // Family, size, bold, italic and underline joined by slashes, with the flags as 1 or 0: a bold
    // 10 point Arial gives Arial/10/1/0/0.
    auto font = [](const QFont &f) {
        return QStringLiteral("%1/%2/%3/%4/%5")
            .arg(f.family())
            .arg(f.pointSizeF())
            .arg(f.bold())
            .arg(f.italic())
            .arg(f.underline());
    };
    // Margins and page size are both taken in millimetres, so layouts set up in different units
    // still compare by their measures.
    const QMarginsF m = r.layout.margins(QPageLayout::Millimeter);
    out << QStringLiteral("report %1|%2|%3|%4x%5|%6,%7,%8,%9")
               .arg(r.name, r.title)
               .arg(r.layout.orientation())
               .arg(r.layout.pageSize().size(QPageSize::Millimeter).width())
               .arg(r.layout.pageSize().size(QPageSize::Millimeter).height())
               .arg(m.left())
               .arg(m.top())
               .arg(m.right())
               .arg(m.bottom());
    out << QStringLiteral("  %1|%2%3%4|%5|%6|%7")
               .arg(font(r.font))
               .arg(r.printIfEmpty)
               .arg(r.firstPageHeader)
               .arg(r.lastPageFooter)
               .arg(r.detailDataset, r.floatFormat, r.dateFormat);
    // ownDatasets() gives the names and ownSql() the query for each, so a changed query shows up
    // as well as a changed name.
    for (const QString &ds : r.ownDatasets())
        out << QStringLiteral("dataset %1: %2").arg(ds, r.ownSql(ds));
    for (const auto &g : r.groups)
        out << QStringLiteral("group %1: %2").arg(g->name, g->expression);
    for (const auto &b : r.bands) {
        out << QStringLiteral("band %1 %2 %3 vis=%4 when=%5 group=%6 bottom=%7 rows=%8")
                   .arg(int(b->type))
                   .arg(b->name)
                   .arg(b->height)
                   .arg(b->visible)
                   .arg(b->printWhen)
                   .arg(b->group)
                   .arg(b->atBottom)
                   .arg(b->dataset);
        for (const auto &e : b->elements) {
            // Stays empty for an element without an image, which then shows as img=0: no base64
            // text, and a size of 0.
            QByteArray png;
            if (!e->image.isNull()) {
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                // Brought to one pixel format first, so that the way the image is held in memory
                // does not decide how the PNG is encoded.
                e->image.convertToFormat(QImage::Format_ARGB32).save(&buf, "PNG");
            }
            // Each element gives four entries: place and font, look and source, text, expression.
            // The image is cut to 60 base64 characters, which cover the first 45 bytes of the PNG,
            // followed by its full size in bytes; images that differ only later, at equal size,
            // look the same here. A fill that is not set is written as nothing, which keeps it
            // apart from a black one.
            out << QStringLiteral("  %1 %2 [%3,%4,%5,%6] %7 a=%8 w=%9")
                       .arg(int(e->kind))
                       .arg(e->name)
                       .arg(e->rect.x())
                       .arg(e->rect.y())
                       .arg(e->rect.width())
                       .arg(e->rect.height())
                       .arg(font(e->font))
                       .arg(e->alignment)
                       .arg(e->wordWrap)
                << QStringLiteral("    vis=%1 c=%2 f=%3 pen=%4/%5 fmt=%6 img=%7 src=%8")
                       .arg(e->visible)
                       .arg(e->color.name(QColor::HexArgb))
                       .arg(e->fill.isValid() ? e->fill.name(QColor::HexArgb) : QString())
                       .arg(e->penWidth)
                       .arg(int(e->penStyle))
                       .arg(e->format)
                       .arg(QString::fromLatin1(png.toBase64().left(60)) +
                            QString::number(png.size()))
                       .arg(e->source)
                << QStringLiteral("    text=%1").arg(e->text)
                << QStringLiteral("    expr=%1").arg(e->expression);
        }
    }
    return out;
}

} // namespace testsupport
