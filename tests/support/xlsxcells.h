/*
 * Reads a workbook without a spreadsheet library: libzip unpacks two XML parts into memory, and
 * two passes over them build the string table and then the cell map that looks strings up in it.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

namespace testsupport {

// A missing entry gives empty bytes, so a workbook without shared strings still yields its
// numbers.
inline QByteArray zipEntry(zip_t *z, const char *name)
{
    QByteArray out;
    zip_file_t *f = zip_fopen(z, name, 0);
    if (!f)
        return out;
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0)
        out.append(buf, qsizetype(n));
    zip_fclose(f);
    return out;
}

// The cells of the first sheet of a workbook: reference ("B3") to its stored text, shared
// strings resolved; the style index of each cell in `styles` when asked.
inline QMap<QString, QString> xlsxCells(const QString &fileName,
                                        QMap<QString, int> *styles = nullptr)
{
    QMap<QString, QString> cells;
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &err);
    if (!z)
        return cells;
    const QByteArray shared = zipEntry(z, "xl/sharedStrings.xml");
    const QByteArray sheet = zipEntry(z, "xl/worksheets/sheet1.xml");
    zip_close(z);
    QStringList strings;
    QXmlStreamReader sr(shared);
    while (!sr.atEnd()) {
        sr.readNext();
        // One string may be split over several formatted runs: "Ab" and "cd" under one si become
        // the single entry "Abcd", which keeps the indexes right.
        if (sr.isStartElement() && sr.name() == QLatin1String("si"))
            strings << QString();
        else if (sr.isStartElement() && sr.name() == QLatin1String("t") && !strings.isEmpty())
            strings.last() += sr.readElementText();
    }
    QXmlStreamReader xr(sheet);
    QString ref, type;
    while (!xr.atEnd()) {
        xr.readNext();
        if (!xr.isStartElement())
            continue;
        if (xr.name() == QLatin1String("c")) {
            ref = xr.attributes().value(QLatin1String("r")).toString();
            type = xr.attributes().value(QLatin1String("t")).toString();
            // A cell without a style attribute gets 0. Cells without a value are listed here too,
            // but not in the result.
            if (styles)
                (*styles)[ref] = xr.attributes().value(QLatin1String("s")).toInt();
        } else if (xr.name() == QLatin1String("v")) {
            const QString v = xr.readElementText();
            // For type "s" the value is an index: "2" gives the third shared string, and an index
            // past the end gives an empty text.
            cells[ref] = type == QLatin1String("s") ? strings.value(v.toInt()) : v;
        }
    }
    return cells;
}

} // namespace testsupport
