#ifndef MOLVEX_PLATFORM_DATA_BINARYROWS_H
#define MOLVEX_PLATFORM_DATA_BINARYROWS_H

#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QVariant>
#include <QVector>
#include <vector>

struct pg_result;

namespace platform {

// A short text of a column decoded once and then shared by the rows that repeat it (a
// list repeats customers' names and states in words); a long one each time.
QVariant sharedText(QHash<QByteArray, QVariant> &seen, const char *data, int length);

// A wall-clock time that does not exist in the workstation's zone (the hour skipped when
// summer time starts) read from its text ("yyyy-MM-dd HH:mm:ss.zzz…") with its fields as
// stored, as a UTC value, which has no such gap; invalid for any other text.
QDateTime storedWallClock(const QString &text);

// Rows the server sends in its binary form, read into the values the driver would make
// of the same rows as text: the same types (a bigint without sign comes as unsigned, a
// numeric as a double), the same dates and times (timestamps as wall-clock local times,
// a time the zone skips kept as stored), the same edge values. The binary form spares
// the server the writing of every value as text and the workstation its parsing; it is
// used only when the reader knows every column's type.
class BinaryRows
{
public:
    // The type each column comes as, or an invalid type where the binary form is not
    // read here.
    static QMetaType typeOf(unsigned int oid);
    // True when every column can be read in the binary form.
    static bool accepts(const std::vector<unsigned int> &oids);

    explicit BinaryRows(const std::vector<unsigned int> &oids);
    // Row `row` of `res` (sent in the binary form) into the first of `values`, one per
    // column.
    void read(const pg_result *res, int row, QVector<QVariant> &values);

private:
    enum class Kind : quint8 {
        Bool, Int2, Int4, Oid, Int8, Float4, Float8, Numeric, Text, Bytes, Date, Time,
        Timestamp, TimestampTz
    };
    struct Column
    {
        Kind kind;
        QMetaType type;
        QHash<QByteArray, QVariant> texts; // short texts, decoded once (sharedText)
        QHash<qint64, QVariant> temporals; // days, times and instants, converted once
    };
    static constexpr qsizetype kSeen = 4096;

    static bool kindOf(unsigned int oid, Kind *kind);
    QVariant value(Column &c, const char *data, int length);
    static QVariant temporal(Kind kind, qint64 raw);

    std::vector<Column> m_columns;
};

} // namespace platform

#endif // MOLVEX_PLATFORM_DATA_BINARYROWS_H
