#pragma once

#include "RomnesImportFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QVector>
#include <functional>

class QIODevice;
namespace platform {
class Connection;
}

// Streams an import file into its staging table with COPY: every line is decoded,
// checked against the table's columns (field count, numbers, widths) and sent on in
// chunks, so a file is never held whole and a malformed line stops the load before
// any of its rows are kept.
namespace RomnesImportLoader {

enum class Kolonnetype { Tekst, Tall, Heltall, Smallint };

struct Kolonne
{
    QString navn;
    Kolonnetype type = Kolonnetype::Tekst;
    int bredde = 0; // the most characters of a text; 0: no limit
};

// The named columns of a table, in the order given, typed from the catalogue. Raises
// when the table lacks one.
QVector<Kolonne> LesKolonner(platform::Connection &c, const QString &tabell,
                             const QStringList &navn);

// Checks one decoded line and appends it to `out` as one row of COPY's CSV with ";"
// (an empty field is null; texts lose their trailing blanks). Returns why the line is
// refused, or an empty text when it is taken.
QString KonverterLinje(QStringView line, const QVector<Kolonne> &kolonner, QByteArray &out);

// The COPY statement the loader sends for these columns.
QString CopySql(const QString &tabell, const QVector<Kolonne> &kolonner);

// Loads `file` (named `path` in messages) into `tabell`. `mellom` is called between
// chunks with the bytes read so far; it may raise to stop the load. A malformed line
// raises "Det er en feil på linje N i filen …" with the line and the reason; the COPY
// is then ended unfinished. Returns the rows loaded.
qint64 LastFil(platform::Connection &c, QIODevice &file, const QString &path,
               const QString &tabell, const QVector<Kolonne> &kolonner, QStringDecoder &decoder,
               const std::function<void(qint64 bytesLest)> &mellom = {},
               qint64 chunkBytes = 1 << 20);

} // namespace RomnesImportLoader
