#ifndef MOLVEX_PLATFORM_DATA_BINARYROWS_H
#define MOLVEX_PLATFORM_DATA_BINARYROWS_H

#include <QHash>
#include <QMetaType>
#include <QVariant>
#include <QVector>
#include <vector>

struct pg_result;

namespace platform {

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
        QHash<QByteArray, QVariant> texts; // short texts, decoded once
        QHash<qint64, QVariant> temporals; // days, times and instants, converted once
    };
    static constexpr qsizetype kSeen = 4096;
    static constexpr int kInternLength = 64;

    QVariant value(Column &c, const char *data, int length);
    static QVariant temporal(Kind kind, qint64 raw);

    std::vector<Column> m_columns;
};

} // namespace platform

#endif // MOLVEX_PLATFORM_DATA_BINARYROWS_H
