#include "binaryrows.h"

#include <QDateTime>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <charconv>
#include <utility>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <libpq-fe.h>

namespace platform {

QVariant sharedText(QHash<QByteArray, QVariant> &seen, const char *data, int length)
{
    constexpr int kShortText = 64;
    constexpr qsizetype kKept = 4096;
    if (length > kShortText)
        return QVariant(QString::fromUtf8(data, length));
    const auto it = seen.constFind(QByteArray::fromRawData(data, length));
    if (it != seen.cend())
        return *it;
    QVariant v(QString::fromUtf8(data, length));
    if (seen.size() < kKept)
        seen.insert(QByteArray(data, length), v);
    return v;
}

QDateTime storedWallClock(const QString &text)
{
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    const QTime time = QTime::fromString(text.mid(11, 12), Qt::ISODateWithMs);
    if (!day.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(day, time, Qt::UTC);
}

namespace {

// The server's type numbers of the columns read here.
enum : unsigned int {
    kBool = 16, kBytea = 17, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
    kOid = 26, kFloat4 = 700, kFloat8 = 701, kUnknown = 705, kBpchar = 1042, kVarchar = 1043,
    kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700
};

constexpr qint64 kJulian2000 = 2451545; // the day numbers count from 2000-01-01
constexpr qint64 kUsPerDay = 86400000000LL;
constexpr qint64 kMsTo2000 = 946684800000LL; // from 1970-01-01 UTC

template <typename T>
T be(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return qFromBigEndian(v);
}

// A double from decimal text, rounded as the driver's conversion of the server's text.
double decimal(const char *text, const char *end)
{
    double v = 0;
    std::from_chars(text, end, v);
    return v;
}

// "HH:MM:SS" with the fraction of a second as the server writes it (no trailing zeros).
void appendTime(QByteArray &out, qint64 us)
{
    const qint64 secs = us / 1000000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(secs / 3600),
                  static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
    out += buf;
    if (qint64 frac = us % 1000000) {
        std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(frac));
        qsizetype n = qsizetype(std::strlen(buf));
        while (buf[n - 1] == '0')
            --n;
        out.append(buf, n);
    }
}

QDate dayOf(qint64 days)
{
    return QDate::fromJulianDay(kJulian2000 + days);
}

// A day and time without zone as the driver reads the server's text of it: a local time,
// and one the zone skips kept with its fields as stored (storedWallClock).
QVariant wallClock(const QDate &day, qint64 us)
{
    if (day.year() < 1 || day.year() > 9999)
        return QVariant(QDateTime()); // the driver can not read the server's text of these
    if (us % 1000 == 0) {
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(us / 1000));
        QDateTime dt(day, time);
        if (!dt.isValid())
            dt = QDateTime(day, time, Qt::UTC);
        return QVariant(dt);
    }
    // Parts of a millisecond: read as the driver reads the text, which rounds them.
    QByteArray text = day.toString(Qt::ISODate).toLatin1() + ' ';
    appendTime(text, us);
    const QString s = QString::fromLatin1(text);
    const QDateTime dt = QDateTime::fromString(s, Qt::ISODate).toLocalTime();
    return QVariant(dt.isValid() ? dt : storedWallClock(s));
}

// A day and a time in microseconds from the server's epoch, the days counted down for
// the times before it.
std::pair<qint64, qint64> daysAndTime(qint64 raw)
{
    qint64 days = raw / kUsPerDay, us = raw % kUsPerDay;
    if (us < 0) {
        --days;
        us += kUsPerDay;
    }
    return {days, us};
}

} // namespace

bool BinaryRows::kindOf(unsigned int oid, Kind *kind)
{
    switch (oid) {
    case kBool: *kind = Kind::Bool; return true;
    case kInt2: *kind = Kind::Int2; return true;
    case kInt4: *kind = Kind::Int4; return true;
    case kOid: *kind = Kind::Oid; return true;
    case kInt8: *kind = Kind::Int8; return true;
    case kFloat4: *kind = Kind::Float4; return true;
    case kFloat8: *kind = Kind::Float8; return true;
    case kNumeric: *kind = Kind::Numeric; return true;
    case kBytea: *kind = Kind::Bytes; return true;
    case kDate: *kind = Kind::Date; return true;
    case kTime: *kind = Kind::Time; return true;
    case kTimestamp: *kind = Kind::Timestamp; return true;
    case kTimestampTz: *kind = Kind::TimestampTz; return true;
    case kText:
    case kVarchar:
    case kBpchar:
    case kName:
    case kUnknown: *kind = Kind::Text; return true;
    default: return false;
    }
}

QMetaType BinaryRows::typeOf(unsigned int oid)
{
    Kind k;
    if (!kindOf(oid, &k))
        return QMetaType();
    switch (k) {
    case Kind::Bool: return QMetaType(QMetaType::Bool);
    case Kind::Int8: return QMetaType(QMetaType::LongLong);
    case Kind::Int2:
    case Kind::Int4:
    case Kind::Oid: return QMetaType(QMetaType::Int);
    case Kind::Float4:
    case Kind::Float8:
    case Kind::Numeric: return QMetaType(QMetaType::Double);
    case Kind::Date: return QMetaType(QMetaType::QDate);
    case Kind::Time: return QMetaType(QMetaType::QTime);
    case Kind::Timestamp:
    case Kind::TimestampTz: return QMetaType(QMetaType::QDateTime);
    case Kind::Bytes: return QMetaType(QMetaType::QByteArray);
    case Kind::Text: return QMetaType(QMetaType::QString);
    }
    return QMetaType();
}

bool BinaryRows::accepts(const std::vector<unsigned int> &oids)
{
    Kind k;
    for (const unsigned int oid : oids)
        if (!kindOf(oid, &k))
            return false;
    return true;
}

BinaryRows::BinaryRows(const std::vector<unsigned int> &oids)
{
    m_columns.reserve(oids.size());
    for (const unsigned int oid : oids) {
        Kind k = Kind::Text;
        kindOf(oid, &k);
        m_columns.push_back(Column{k, typeOf(oid), {}, {}});
    }
}

void BinaryRows::read(const pg_result *res, int row, QVector<QVariant> &values)
{
    const int n = int(std::min(size_t(values.size()), m_columns.size()));
    for (int i = 0; i < n; ++i) {
        Column &c = m_columns[size_t(i)];
        if (PQgetisnull(res, row, i))
            values[i] = QVariant(c.type, nullptr);
        else
            values[i] = value(c, PQgetvalue(res, row, i), PQgetlength(res, row, i));
    }
}

QVariant BinaryRows::value(Column &c, const char *data, int length)
{
    switch (c.kind) {
    case Kind::Bool: return QVariant(length > 0 && data[0] != 0);
    case Kind::Int2: return QVariant(int(be<qint16>(data)));
    case Kind::Int4: return QVariant(be<qint32>(data));
    // The driver reads an oid's text as an int, so the largest come out negative.
    case Kind::Oid: return QVariant(int(be<quint32>(data)));
    case Kind::Int8: {
        // The driver's own choice: a value without sign comes as unsigned.
        const qint64 v = be<qint64>(data);
        return v < 0 ? QVariant(qlonglong(v)) : QVariant(qulonglong(v));
    }
    case Kind::Float8: return QVariant(std::bit_cast<double>(be<quint64>(data)));
    case Kind::Float4: {
        // The server writes a real in its shortest digits, and the driver reads those
        // as a double: 0.1 is 0.1, not the nearest float's expansion.
        const float f = std::bit_cast<float>(be<quint32>(data));
        if (!std::isfinite(f))
            return QVariant(double(f));
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, f);
        return QVariant(decimal(buf, r.ptr));
    }
    case Kind::Numeric: {
        const int ndigits = be<qint16>(data);
        const int weight = be<qint16>(data + 2);
        const quint16 sign = be<quint16>(data + 4);
        if (sign == 0xC000)
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (sign == 0xD000)
            return QVariant(std::numeric_limits<double>::infinity());
        if (sign == 0xF000)
            return QVariant(-std::numeric_limits<double>::infinity());
        // 0.dddd… × 10^(4·(weight + 1)), in base-10000 digits of four decimals each
        std::string text;
        text.reserve(size_t(ndigits) * 4 + 16);
        if (sign == 0x4000)
            text += '-';
        text += "0.";
        char group[8];
        for (int k = 0; k < ndigits && 8 + 2 * k + 1 < length; ++k) {
            std::snprintf(group, sizeof group, "%04d", int(be<qint16>(data + 8 + 2 * k)));
            text += group;
        }
        text += 'e';
        text += std::to_string(4 * (weight + 1));
        return QVariant(ndigits == 0 ? 0.0 : decimal(text.data(), text.data() + text.size()));
    }
    case Kind::Text: return sharedText(c.texts, data, length);
    case Kind::Bytes: return QVariant(QByteArray(data, length));
    case Kind::Date:
    case Kind::Time:
    case Kind::Timestamp:
    case Kind::TimestampTz: {
        const qint64 raw = c.kind == Kind::Date ? qint64(be<qint32>(data)) : be<qint64>(data);
        const auto it = c.temporals.constFind(raw);
        if (it != c.temporals.cend())
            return *it;
        QVariant v = temporal(c.kind, raw);
        if (c.temporals.size() < kSeen)
            c.temporals.insert(raw, v);
        return v;
    }
    }
    return QVariant();
}

QVariant BinaryRows::temporal(Kind kind, qint64 raw)
{
    switch (kind) {
    case Kind::Date: {
        // The server writes "infinity", and a day before Christ with " BC" after it,
        // which the driver reads as the same day of that year after Christ.
        if (raw == std::numeric_limits<qint32>::min() || raw == std::numeric_limits<qint32>::max())
            return QVariant(QDate());
        const QDate d = dayOf(raw);
        if (d.year() > 9999)
            return QVariant(QDate());
        if (d.year() < 0)
            return QVariant(QDate(-d.year(), d.month(), d.day()));
        return QVariant(d);
    }
    case Kind::Time: {
        if (raw % 1000 == 0 && raw >= 0 && raw < kUsPerDay)
            return QVariant(QTime::fromMSecsSinceStartOfDay(int(raw / 1000)));
        QByteArray text;
        appendTime(text, raw);
        return QVariant(QTime::fromString(QString::fromLatin1(text), Qt::ISODate));
    }
    case Kind::Timestamp: {
        if (raw == std::numeric_limits<qint64>::min() || raw == std::numeric_limits<qint64>::max())
            return QVariant(QDateTime());
        const auto [days, us] = daysAndTime(raw);
        return wallClock(dayOf(days), us);
    }
    case Kind::TimestampTz: {
        if (raw == std::numeric_limits<qint64>::min() || raw == std::numeric_limits<qint64>::max())
            return QVariant(QDateTime());
        if (raw % 1000 == 0)
            return QVariant(
                QDateTime::fromMSecsSinceEpoch(raw / 1000 + kMsTo2000, Qt::UTC).toLocalTime());
        // Parts of a millisecond: the instant's text in UTC, read as the driver reads it.
        const auto [days, us] = daysAndTime(raw);
        QByteArray text = dayOf(days).toString(Qt::ISODate).toLatin1() + ' ';
        appendTime(text, us);
        text += "+00:00";
        return QVariant(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toLocalTime());
    }
    default: return QVariant();
    }
}

} // namespace platform
