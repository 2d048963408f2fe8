#include "query.h"

#include "binaryrows.h"

#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlResult>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <libpq-fe.h>

namespace platform {

namespace {

struct Placeholder
{
    int start;
    int length;
    QString name; // empty: a comment; "$": a dollar-quoted string
    QString body;
};

// Finds the ":name" placeholders outside quoted text, comments and dollar bodies.
std::vector<Placeholder> scanPlaceholders(const QString &sql)
{
    std::vector<Placeholder> out;
    const int n = int(sql.size());
    auto isIdent = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            for (++i; i < n; ++i) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c)
                        ++i;
                    else
                        break;
                }
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int start = i;
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            out.push_back({start, i - start, QString(), QString()});
            --i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int start = i;
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 1;
            out.push_back({start, std::min(i + 1, n) - start, QString(), QString()});
        } else if (c == QLatin1Char('$')) {
            int j = i + 1;
            while (j < n && isIdent(sql.at(j)) && !sql.at(i + 1).isDigit())
                ++j;
            if (j < n && sql.at(j) == QLatin1Char('$')) {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = int(sql.indexOf(tag, j + 1));
                const int start = i;
                i = end < 0 ? n : end + int(tag.size()) - 1;
                if (end >= 0)
                    out.push_back(
                        {start, i + 1 - start, QStringLiteral("$"), sql.mid(j + 1, end - j - 1)});
            }
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                ++i; // a cast
                continue;
            }
            int j = i + 1;
            while (j < n && isIdent(sql.at(j)))
                ++j;
            if (j > i + 1 && !sql.at(i + 1).isDigit()) {
                out.push_back({i, j - i, sql.mid(i + 1, j - i - 1), QString()});
                i = j - 1;
            }
        }
    }
    return out;
}

QString lowerKey(const QString &name)
{
    return (name.startsWith(QLatin1Char(':')) ? name.mid(1) : name).toLower();
}

bool validIdentifier(const QString &s)
{
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return re.match(s).hasMatch();
}

QString checkedIdentifier(const QString &s)
{
    if (!validIdentifier(s))
        throw Error(QStringLiteral("Ugyldig navn i databasen: %1").arg(s));
    return s;
}

QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            out << n.trimmed();
    return out;
}

} // namespace

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    for (const Placeholder &p : scanPlaceholders(sql)) {
        if (p.name.isEmpty() || p.name == QLatin1String("$"))
            continue;
        bool dup = false;
        for (const QString &e : names)
            dup = dup || e.compare(p.name, Qt::CaseInsensitive) == 0;
        if (!dup)
            names << p.name;
    }
    return names;
}

QString positionalSql(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size() + 8);
    int at = 0;
    names->clear();
    for (const Placeholder &p : scanPlaceholders(sql)) {
        out += QStringView(sql).mid(at, p.start - at);
        if (p.name.isEmpty()) {
            // Comments go: the driver's placeholder rewriting does not know them.
            out += QLatin1Char(' ');
            at = p.start + p.length;
            continue;
        }
        if (p.name == QLatin1String("$")) {
            // The same text as a plain literal, which the rewriting leaves alone.
            out += QLatin1Char('\'') +
                   QString(p.body).replace(QLatin1String("'"), QLatin1String("''")) +
                   QLatin1Char('\'');
            at = p.start + p.length;
            continue;
        }
        int number = -1;
        for (int k = 0; k < names->size(); ++k)
            if (names->at(k).compare(p.name, Qt::CaseInsensitive) == 0)
                number = k;
        if (number < 0) {
            names->append(p.name);
            number = int(names->size()) - 1;
        }
        out += QLatin1Char('$') + QString::number(number + 1);
        at = p.start + p.length;
    }
    out += QStringView(sql).mid(at);
    return out;
}

// libpq's result behind the driver's current row, or null.
static const PGresult *driverResult(const QSqlQuery &q)
{
    const QSqlResult *r = q.result();
    const QVariant h = r ? r->handle() : QVariant();
    if (!h.isValid() ||
        (qstrcmp(h.typeName(), "PGresult*") != 0 && qstrcmp(h.typeName(), "pg_result*") != 0))
        return nullptr;
    return *static_cast<PGresult *const *>(h.constData());
}

// The driver reads a timestamp as a time of the workstation's own zone; a wall-clock
// time that does not exist there (the hour skipped when summer time starts) comes back
// invalid, and would be written back as empty. The server's text is read again then and
// kept with its fields unchanged (as a UTC value, which has no such gap).
static QVariant columnValue(const QSqlQuery &q, int i)
{
    QVariant v = q.value(i);
    if (v.typeId() != QMetaType::QDateTime || v.isNull() || v.toDateTime().isValid())
        return v;
    const PGresult *res = driverResult(q);
    const int row = q.isForwardOnly() ? 0 : q.at();
    if (!res || row < 0 || row >= PQntuples(res) || PQgetisnull(res, row, i))
        return v;
    const QDateTime stored = storedWallClock(QString::fromLatin1(PQgetvalue(res, row, i)));
    return stored.isValid() ? QVariant(stored) : v;
}

namespace {

// Reads a result's rows into values as the driver would give them, with less work per
// value: numbers, truth values and text are taken from libpq's result directly, in the
// driver's own conversions, and a date or time is converted by the driver once per
// distinct text of its column (a long list holds the same few days again and again, and
// parsing a timestamp costs more than the rest of its row). Whatever else comes, and any
// text a fast conversion does not take whole, goes through the driver.
class RowReader
{
public:
    explicit RowReader(const QSqlQuery &q) : m_lowDouble(q.numericalPrecisionPolicy() ==
                                                         QSql::LowPrecisionDouble)
    {
        const QSqlRecord rec = q.record();
        m_columns.resize(size_t(rec.count()));
        for (int i = 0; i < rec.count(); ++i)
            m_columns[size_t(i)].type = rec.field(i).metaType();
    }

    void read(const QSqlQuery &q, QVector<QVariant> &values)
    {
        const PGresult *res = driverResult(q);
        const int row = q.isForwardOnly() ? 0 : q.at();
        // The statement's columns; any after them are the query's own (derived columns).
        const int n = int(m_columns.size());
        if (!res || row < 0 || row >= PQntuples(res) || PQnfields(res) != n || values.size() < n) {
            for (int i = 0; i < n && i < values.size(); ++i)
                values[i] = columnValue(q, i);
            return;
        }
        if (!m_kinds)
            classify(res);
        for (int i = 0; i < n; ++i) {
            Column &c = m_columns[size_t(i)];
            if (PQgetisnull(res, row, i)) {
                values[i] = QVariant(c.type, nullptr);
                continue;
            }
            const char *text = PQgetvalue(res, row, i);
            const int length = PQgetlength(res, row, i);
            if (fast(c, text, length, values[i]))
                continue;
            values[i] = columnValue(q, i);
            if (c.kind == Kind::Temporal && c.seen.size() < kSeen)
                c.seen.insert(QByteArray(text, length), values[i]);
        }
    }

private:
    enum class Kind : quint8 { Driver, Int, LongLong, Double, Bool, Text, Temporal };
    struct Column
    {
        QMetaType type;
        Kind kind = Kind::Driver;
        QHash<QByteArray, QVariant> seen;
    };
    static constexpr qsizetype kSeen = 4096;
    static constexpr Oid kNumericOid = 1700;

    void classify(const PGresult *res)
    {
        m_kinds = true;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            Column &c = m_columns[i];
            switch (c.type.id()) {
            case QMetaType::Int: c.kind = Kind::Int; break;
            case QMetaType::LongLong: c.kind = Kind::LongLong; break;
            case QMetaType::Double:
                // A numeric is read as text by the driver unless doubles were asked for.
                c.kind = m_lowDouble || PQftype(res, int(i)) != kNumericOid ? Kind::Double
                                                                            : Kind::Driver;
                break;
            case QMetaType::Bool: c.kind = Kind::Bool; break;
            case QMetaType::QString: c.kind = Kind::Text; break;
            case QMetaType::QDate:
            case QMetaType::QTime:
            case QMetaType::QDateTime: c.kind = Kind::Temporal; break;
            default: c.kind = Kind::Driver;
            }
        }
    }

    // The whole text as a number of type T, or false.
    template <typename T>
    static bool number(const char *text, const char *end, QVariant &out)
    {
        T v = 0;
        const auto r = std::from_chars(text, end, v);
        if (r.ec != std::errc() || r.ptr != end)
            return false;
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(v))
                return false; // the driver's own words for these
        }
        out = QVariant(v);
        return true;
    }

    // False when the driver should convert the text itself.
    static bool fast(Column &c, const char *text, int length, QVariant &out)
    {
        const char *end = text + length;
        switch (c.kind) {
        case Kind::Int: return number<int>(text, end, out);
        // The driver's own choice: a value without sign comes as unsigned.
        case Kind::LongLong:
            return length > 0 && text[0] == '-' ? number<qlonglong>(text, end, out)
                                                : number<qulonglong>(text, end, out);
        case Kind::Double: return number<double>(text, end, out);
        case Kind::Bool: out = QVariant(length > 0 && text[0] == 't'); return true;
        case Kind::Text: out = sharedText(c.seen, text, length); return true;
        case Kind::Temporal: {
            const auto it = c.seen.constFind(QByteArray::fromRawData(text, length));
            if (it == c.seen.cend())
                return false;
            out = *it;
            return true;
        }
        case Kind::Driver: return false;
        }
        return false;
    }

    std::vector<Column> m_columns;
    bool m_lowDouble = false;
    bool m_kinds = false;
};

} // namespace

QVariant bindable(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return QVariant(v.toBool() ? 1 : 0);
    return wallClockBindable(v);
}

QSqlQuery execBound(Connection &connection, const QString &sql,
                    const std::function<QVariant(const QString &)> &value, bool forwardOnly)
{
    QSqlQuery q(connection.database());
    q.setForwardOnly(forwardOnly);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    QStringList names;
    const QString text = positionalSql(sql, &names);
    if (names.isEmpty()) {
        if (!q.exec(text))
            throw Connection::translate(q.lastError());
        return q;
    }
    if (Connection::isPlainWrite(text)) {
        return connection.execKept(text, [&](QSqlQuery &k) {
            for (int i = 0; i < names.size(); ++i)
                k.bindValue(i, bindable(value(names[i])));
        });
    }
    if (!q.prepare(text))
        throw Connection::translate(q.lastError());
    for (const QString &n : names)
        q.addBindValue(bindable(value(n)));
    if (!q.exec())
        throw Connection::translate(q.lastError());
    return q;
}

Query::Query(Connection *connection, QObject *parent) : Dataset(parent), m_connection(connection) {}

Query::~Query()
{
    if (m_master)
        m_master->removeDetail(this);
    dropCursor();
    releaseReader();
}

// --- the template ------------------------------------------------------------------

void Query::setSql(const QString &sql)
{
    setSqlLines(sql.split(QLatin1Char('\n')));
}

void Query::setSqlLines(const QStringList &lines)
{
    if (isActive())
        close();
    m_lines = lines;
    // The order and the derived columns belong to the statement they were given for.
    m_clientOrder.clear();
    m_derived.clear();
    m_derive = nullptr;
    for (QString &l : m_lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
}

void Query::setSqlLine(int index, const QString &text)
{
    if (index < 0)
        return;
    if (isActive())
        close();
    while (m_lines.size() <= index)
        m_lines << QString();
    m_lines[index] = text;
}

void Query::addSqlLine(const QString &text)
{
    if (isActive())
        close();
    m_lines << text;
}

void Query::setSlot(const QString &name, const QString &sqlText)
{
    // The same text again changes nothing: a beforeExecute that fills its slots would
    // otherwise close the query in the middle of its own refresh.
    const auto it = m_slots.constFind(name.toLower());
    if (it != m_slots.constEnd() && *it == sqlText)
        return;
    if (isActive())
        close();
    m_slots.insert(name.toLower(), sqlText);
}

QString Query::expandedSql() const
{
    QString text = sql();
    if (!text.contains(QLatin1String("{{")))
        return text;
    static const QRegularExpression slot(
        QStringLiteral("\\{\\{\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\}\\}"));
    QString out;
    int at = 0;
    auto it = slot.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at);
        out += m_slots.value(m.captured(1).toLower());
        at = int(m.capturedEnd());
    }
    out += QStringView(text).mid(at);
    return out;
}

// --- parameters ------------------------------------------------------------------------

void Query::setParam(const QString &name, const QVariant &value)
{
    Param &p = m_params[lowerKey(name)];
    if (p.name.isEmpty())
        p.name = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    p.value = value;
    if (p.type.isValid() && value.isValid() && !value.isNull() && value.metaType() != p.type) {
        QVariant c = value;
        if (c.convert(p.type))
            p.value = c;
    }
}

void Query::setParam(const QString &name, const QVariant &value, QMetaType type)
{
    Param &p = m_params[lowerKey(name)];
    p.name = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    p.type = type;
    setParam(name, value);
}

QVariant Query::param(const QString &name) const
{
    return m_params.value(lowerKey(name)).value;
}

QVariant Query::paramValue(const QString &name) const
{
    const auto it = m_params.constFind(name.toLower());
    if (it == m_params.cend())
        return QVariant();
    if ((it->value.isNull() || !it->value.isValid()) && it->type.isValid())
        return QVariant(it->type);
    return it->value;
}

QStringList Query::paramNames() const
{
    return parameterNames(expandedSql());
}

Connection &Query::requireConnection() const
{
    if (!m_connection)
        throw Error(QStringLiteral("%1: Ingen databaseforbindelse").arg(objectName()));
    return *m_connection;
}

// --- master-detail ------------------------------------------------------------------------

void Query::setMasterSource(DataSource *master)
{
    if (m_master)
        m_master->removeDetail(this);
    m_master = master;
    if (m_master)
        m_master->addDetail(this);
}

QStringList Query::linkParams() const
{
    QStringList out;
    if (!m_master || !m_master->dataset())
        return out;
    Dataset *md = m_master->dataset();
    for (const QString &n : paramNames())
        if (md->findField(n))
            out << n;
    return out;
}

void Query::takeMasterValues()
{
    if (!m_master || !m_master->dataset() || !m_master->dataset()->isActive())
        return;
    Dataset *md = m_master->dataset();
    for (const QString &n : linkParams())
        setParam(n, md->findField(n)->value());
}

void Query::masterChanged(DataSource *master, Field *field, bool wholeSet)
{
    if (!master) {
        m_master = nullptr;
        return;
    }
    if (master != m_master || !isActive() || m_followingMaster)
        return;
    Dataset *md = master->dataset();
    if (!md || !md->isActive())
        return;
    const QStringList links = linkParams();
    if (links.isEmpty())
        return;
    if (field) {
        bool linked = false;
        for (const QString &n : links)
            linked = linked || field->name().compare(n, Qt::CaseInsensitive) == 0;
        if (!linked)
            return;
    }
    bool differs = wholeSet;
    for (const QString &n : links) {
        const QVariant now = md->findField(n)->value();
        const QVariant held = param(n);
        if (now.isNull() != held.isNull() ||
            (!now.isNull() && now != held && now.toString() != held.toString()))
            differs = true;
    }
    if (!differs)
        return;
    struct Flag
    {
        bool &b;
        ~Flag() { b = false; }
    } flag{m_followingMaster = true};
    ControlsDisabled quiet(*this);
    close();
    open();
}

// --- reading ----------------------------------------------------------------------------

namespace {

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

ResultPtr run(PGconn *conn, const char *sql)
{
    return ResultPtr(PQexec(conn, sql), &PQclear);
}

bool succeeded(const PGresult *r)
{
    return r && PQresultStatus(r) == PGRES_COMMAND_OK;
}

// A failed libpq result as the driver reports its errors.
DatabaseError resultError(PGconn *conn, const PGresult *r)
{
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn));
    return Connection::translate(QSqlError(QStringLiteral("Unable to execute statement"), text,
                                           QSqlError::StatementError,
                                           state ? QString::fromLatin1(state) : QString()));
}

// The bound values as libpq takes them: text the server reads by the type it infers for
// each parameter from the statement, as with the driver's prepared statements; bytes as
// binary.
struct NativeParams
{
    std::vector<QByteArray> data;
    std::vector<bool> null;
    std::vector<const char *> values;
    std::vector<int> lengths, formats;

    // Null as the driver binds it: a null variant, and a null text, bytes, day or time
    // (an empty text is no null).
    static bool sqlNull(const QVariant &v)
    {
        if (!v.isValid() || v.isNull())
            return true;
        switch (v.typeId()) {
        case QMetaType::QString: return v.toString().isNull();
        case QMetaType::QByteArray: return v.toByteArray().isNull();
        case QMetaType::QDateTime: return v.toDateTime().isNull();
        case QMetaType::QDate: return v.toDate().isNull();
        case QMetaType::QTime: return v.toTime().isNull();
        default: return false;
        }
    }

    void add(const QVariant &given)
    {
        const QVariant v = bindable(given);
        QByteArray text;
        int format = 0;
        const bool isNull = sqlNull(v);
        if (!isNull) {
            switch (v.typeId()) {
            case QMetaType::QByteArray:
                text = v.toByteArray();
                format = 1;
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                text =
                    QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
                break;
            case QMetaType::QTime:
                text = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
                break;
            default:
                text = v.toString().toUtf8();
            }
        }
        data.push_back(text);
        null.push_back(isNull);
        lengths.push_back(int(text.size()));
        formats.push_back(format);
    }
    // The pointers into `data`, taken once it no longer grows.
    const char *const *pointers()
    {
        values.clear();
        for (size_t i = 0; i < data.size(); ++i)
            values.push_back(null[i] ? nullptr : data[i].constData());
        return values.data();
    }
};

const char kCursorName[] = "mvx_packets";

} // namespace

int columnIndex(const QStringList &names, const QString &name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The rows' order by their keys, `width` to a row: ascending, equal keys as they came.
static std::vector<int> orderOfKeys(const std::vector<qint64> &keys, size_t width)
{
    const int n = width == 0 ? 0 : int(keys.size() / width);
    std::vector<int> order(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        order[size_t(r)] = r;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const qint64 *ka = keys.data() + size_t(a) * width;
        const qint64 *kb = keys.data() + size_t(b) * width;
        return std::lexicographical_compare(ka, ka + width, kb, kb + width);
    });
    return order;
}

// A row's client-order keys by its values: whether null (nulls last), then the number.
static void pushKeys(const QVector<QVariant> &row, const QVector<int> &columns,
                     std::vector<qint64> &keys)
{
    for (const int col : columns) {
        const QVariant &k = row.at(col);
        const bool isNull = k.isNull();
        keys.push_back(isNull ? 1 : 0);
        keys.push_back(isNull ? 0 : k.toLongLong());
    }
}

// The order of a whole result by whole-number columns (see setClientOrder): the keys
// are taken from the result once, so the sort compares plain numbers, and the rows are
// then read in that order, so they lie in memory as if the server had sorted them.
static std::vector<int> clientOrder(QSqlQuery &q, const QVector<int> &columns)
{
    const int n = q.size();
    // Each column gives two keys: whether it is null (nulls last, as ascending), its value.
    const size_t width = size_t(columns.size()) * 2;
    std::vector<qint64> keys(size_t(n) * width);
    const PGresult *res = driverResult(q);
    const bool direct = res && PQntuples(res) == n;
    for (int r = 0; r < n; ++r) {
        if (!direct)
            q.seek(r);
        qint64 *k = keys.data() + size_t(r) * width;
        for (const int col : columns) {
            qint64 key = 0;
            bool isNull = false, done = false;
            if (direct) {
                if (PQgetisnull(res, r, col)) {
                    isNull = done = true;
                } else {
                    const char *text = PQgetvalue(res, r, col);
                    const char *end = text + PQgetlength(res, r, col);
                    const auto [ptr, ec] = std::from_chars(text, end, key);
                    done = ec == std::errc() && ptr == end;
                    if (!done)
                        q.seek(r);
                }
            }
            if (!done) {
                const QVariant v = q.value(col);
                isNull = v.isNull();
                key = isNull ? 0 : v.toLongLong();
            }
            *k++ = isNull ? 1 : 0;
            *k++ = key;
        }
    }
    return orderOfKeys(keys, width);
}


int Query::readRows(QSqlQuery &q, int limit)
{
    const int n = m_cursorColumns + int(m_derived.size());
    int read = 0;
    RowReader reader(q);
    const auto next = [&] {
        QVector<QVariant> values(n);
        reader.read(q, values);
        if (m_fill)
            m_fill(values);
        return values;
    };
    if (!m_clientOrder.isEmpty() && !m_onDemand) {
        if (limit >= 0 || q.isForwardOnly() || q.size() < 0)
            throw Error(QStringLiteral("%1: Radene kan bare sorteres når alle leses samlet")
                            .arg(objectName()));
        QStringList names;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i);
        const QVector<int> columns = clientOrderColumns(names);
        if (std::all_of(columns.cbegin(), columns.cend(),
                        [this](int c) { return c < m_cursorColumns; })) {
            for (const int r : clientOrder(q, columns))
                if (q.seek(r)) {
                    keepRow(next());
                    ++read;
                }
            return read;
        }
        // Keys the workstation works out: every row is read first, then put in order.
        std::vector<QVector<QVariant>> rows;
        std::vector<qint64> keys;
        while (q.next()) {
            rows.push_back(next());
            pushKeys(rows.back(), columns, keys);
        }
        keepRows(rows, keys, int(columns.size()));
        return int(rows.size());
    }
    while ((limit < 0 || read < limit) && q.next()) {
        keepRow(next());
        ++read;
    }
    return read;
}

// The client order's columns among the result's (the statement's, then the derived).
QVector<int> Query::clientOrderColumns(const QStringList &statementColumns) const
{
    QStringList names = statementColumns;
    for (const DerivedColumn &d : std::as_const(m_derived))
        names << d.name;
    QVector<int> columns;
    for (const QString &f : std::as_const(m_clientOrder)) {
        const int i = columnIndex(names, f);
        if (i < 0)
            throw Error(QStringLiteral("%1: Feltet %2 finnes ikke").arg(objectName(), f));
        columns << i;
    }
    return columns;
}

void Query::keepRow(QVector<QVariant> &&values)
{
    if (!m_keyColumns.isEmpty()) {
        m_lastKey.resize(m_keyColumns.size());
        for (int k = 0; k < m_keyColumns.size(); ++k)
            m_lastKey[k] = values.value(m_keyColumns[k]);
    }
    addRow(std::move(values));
}

void Query::keepRows(std::vector<QVector<QVariant>> &rows, const std::vector<qint64> &keys,
                     int orderColumns)
{
    if (orderColumns == 0) {
        for (QVector<QVariant> &v : rows)
            keepRow(std::move(v));
        return;
    }
    for (const int r : orderOfKeys(keys, size_t(orderColumns) * 2))
        keepRow(std::move(rows[size_t(r)]));
}

void Query::doOpen()
{
    Connection &c = requireConnection();
    takeMasterValues();
    if (auto h = beforeExecute)
        h(*this);
    const QString text = expandedSql();
    if (m_onDemand) {
        // Rows in packets can not be put in order on the client: they would come sorted
        // packet by packet.
        if (!m_clientOrder.isEmpty())
            throw Error(QStringLiteral("%1: Radene kan bare sorteres når alle leses samlet")
                            .arg(objectName()));
        Connection &r = reader(c);
        if (!m_packetKeys.isEmpty() && m_paramCheck) {
            readPage(true);
            setAllFetched(!m_morePages);
            return;
        }
        declareCursor(r, text);
        fetchPacket(m_packet, true);
        setAllFetched(!m_cursorOpen);
        return;
    }
    QStringList names;
    const QString positional = m_paramCheck ? positionalSql(text, &names) : text;
    if (!names.isEmpty() && openNative(c, positional, names))
        return;
    if (!names.isEmpty()) {
        // Kept prepared on the connection: a query closed and opened again with new
        // values (the detail queries of an order, once per order) is only run.
        QSqlQuery &q = c.runKept(positional, [&](QSqlQuery &k) {
            for (int i = 0; i < names.size(); ++i)
                k.bindValue(i, bindable(paramValue(names[i])));
        });
        // The rows are the dataset's now; the server's result goes, the statement stays.
        const auto release = qScopeGuard([&q] { q.finish(); });
        if (!q.isSelect())
            throw Error(QStringLiteral("%1: Spørringen gir ingen rader").arg(objectName()));
        bindResultColumns(q.record());
        readRows(q, -1);
        if (q.lastError().isValid())
            throw Connection::translate(q.lastError());
        return;
    }
    QSqlQuery q(c.database());
    q.setForwardOnly(false); // one result for all the rows, as above
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.exec(positional))
        throw Connection::translate(q.lastError());
    if (!q.isSelect())
        throw Error(QStringLiteral("%1: Spørringen gir ingen rader").arg(objectName()));
    bindResultColumns(q.record());
    readRows(q, -1);
    if (q.lastError().isValid())
        throw Connection::translate(q.lastError());
}


void Query::bindResultColumns(const QSqlRecord &rec)
{
    QStringList names;
    QVector<QMetaType> types;
    for (int i = 0; i < rec.count(); ++i) {
        names << rec.fieldName(i);
        types << rec.field(i).metaType();
    }
    bindResultColumns(names, types);
}

void Query::bindResultColumns(const QStringList &names, const QVector<QMetaType> &types)
{
    m_cursorColumns = int(names.size());
    m_fill = m_derive ? m_derive(names) : RowFill();
    QStringList all = names;
    QVector<QMetaType> allTypes = types;
    for (const DerivedColumn &d : std::as_const(m_derived)) {
        all << d.name;
        allTypes << d.type;
    }
    bindColumns(all, allTypes);
    columnsChanged();
    m_keyColumns.clear();
    for (const PacketKey &k : std::as_const(m_packetKeys)) {
        const int i = columnIndex(names, k.field);
        if (i < 0)
            throw Error(QStringLiteral("%1: Feltet \"%2\" finnes ikke").arg(objectName(), k.field));
        m_keyColumns << i;
    }
}

// A statement with parameters whose columns are all of types read in the binary form:
// prepared, run and read through libpq, each row converted as it arrives, while the
// server still works on the next ones (the driver would wait for the last row first and
// then convert the server's text of every value). False, with nothing read, when the
// driver has to read it.
bool Query::openNative(Connection &c, const QString &sql, const QStringList &names)
{
    PGconn *conn = c.nativeHandle();
    // While a forward-only query is still being walked a command is in progress on the
    // connection; the driver's path finishes that query first.
    if (!conn || PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return false;
    NativeParams params;
    for (const QString &n : names)
        params.add(paramValue(n));
    const char *const *values = params.pointers();
    std::vector<QVector<QVariant>> rows;
    // The client order's keys, taken as each row comes (see setClientOrder).
    std::vector<qint64> keys;
    QVector<int> order;
    for (int attempt = 0;; ++attempt) {
        const Connection::NativeStatement &st = c.keptNative(sql);
        // A statement without rows (a write given to open) goes the driver's way, which
        // says so.
        if (st.types.empty() || !BinaryRows::accepts(st.types) || st.params != int(names.size()))
            return false;
        order = clientOrderColumns(st.columns);
        const RowFill fill = m_derive ? m_derive(st.columns) : RowFill();
        if (!PQsendQueryPrepared(conn, st.name.constData(), int(names.size()), values,
                                 params.lengths.data(), params.formats.data(), 1))
            throw Connection::nativeError(conn, nullptr);
        PQsetSingleRowMode(conn);
        BinaryRows reader(st.types);
        const int n = int(st.columns.size() + m_derived.size());
        ResultPtr failed(nullptr, &PQclear);
        std::exception_ptr raised;
        rows.clear();
        keys.clear();
        // Every result is taken, a failure's too, so the connection is free afterwards.
        while (PGresult *r = PQgetResult(conn)) {
            ResultPtr res(r, &PQclear);
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
                // One row at a time; all of them in the last result, should the server's
                // rows have come whole.
                for (int row = 0; row < PQntuples(r) && !raised; ++row) {
                    try {
                        QVector<QVariant> v(n);
                        reader.read(r, row, v);
                        if (fill)
                            fill(v);
                        pushKeys(v, order, keys);
                        rows.push_back(std::move(v));
                    } catch (...) {
                        raised = std::current_exception();
                    }
                }
            } else if (!failed) {
                failed = std::move(res);
            }
        }
        if (!failed && raised)
            std::rethrow_exception(raised);
        if (!failed) {
            QVector<QMetaType> types;
            for (const unsigned int oid : st.types)
                types << BinaryRows::typeOf(oid);
            bindResultColumns(st.columns, types);
            break;
        }
        // Stale on the server (a table's columns changed under it): prepared afresh once.
        const char *state = PQresultErrorField(failed.get(), PG_DIAG_SQLSTATE);
        const bool stale = state && (qstrcmp(state, "0A000") == 0 || qstrcmp(state, "26000") == 0);
        DatabaseError error = Connection::nativeError(conn, failed.get());
        c.dropNative(sql);
        if (!stale || attempt > 0 || !rows.empty())
            throw error;
    }
    keepRows(rows, keys, int(order.size()));
    return true;
}

Connection &Query::reader(Connection &main)
{
    // A reader taken for another connection than the query's goes back to that one.
    if (m_reader && m_readerPool.lock() != main.readerPool().lock())
        releaseReader();
    if (!m_reader) {
        m_reader = main.takeReader();
        m_readerPool = main.readerPool();
    }
    // Set up as the main connection is, and again whenever that one has signed in anew:
    // what its hooks set on the server (the shop's time zone among it) holds here too.
    if (!m_reader->isLike(main)) {
        m_prepared.clear(); // prepared on the session that goes
        m_reader->openLike(main);
    }
    return *m_reader;
}

void Query::releaseReader()
{
    m_prepared.clear(); // they belong to this query, not to the next reader's

    if (m_reader)
        Connection::giveBackReader(m_readerPool, std::move(m_reader));
    m_reader.reset();
    m_readerPool.reset();
}

void Query::declareCursor(Connection &r, const QString &text)
{
    QString body = text.trimmed();
    while (body.endsWith(QLatin1Char(';')))
        body = body.chopped(1).trimmed();
    QStringList names;
    if (m_paramCheck)
        body = positionalSql(body, &names);
    const QByteArray statement =
        QByteArray("DECLARE ") + kCursorName + " NO SCROLL CURSOR FOR\n" + body.toUtf8();
    NativeParams params;
    for (const QString &n : names)
        params.add(paramValue(n));
    const char *const *values = params.pointers();
    // A session the server has ended (a restart, an idle timeout, a terminated backend)
    // is found by the first statement; the reader signs in again once and retries, which
    // is safe, since nothing has been read on it yet.
    for (int attempt = 0;; ++attempt) {
        PGconn *conn = r.nativeHandle();
        if (!conn)
            throw Error(QStringLiteral("%1: Ingen forbindelse til databasen").arg(objectName()));
        ResultPtr result = run(conn, "BEGIN");
        if (succeeded(result.get())) {
            result = m_paramCheck
                         ? ResultPtr(PQexecParams(conn, statement.constData(), int(names.size()),
                                                  nullptr, values, params.lengths.data(),
                                                  params.formats.data(), 0),
                                     &PQclear)
                         : run(conn, statement.constData());
            if (succeeded(result.get())) {
                m_cursorOpen = true;
                return;
            }
        }
        const DatabaseError error = resultError(conn, result.get());
        if (r.isBroken()) {
            if (attempt == 0) {
                m_prepared.clear();
                r.open();
                continue;
            }
        } else {
            run(conn, "ROLLBACK");
        }
        throw error;
    }
}

int Query::fetchPacket(int rows, bool bind)
{
    if (!m_cursorOpen)
        return 0;
    const int n = std::max(1, rows);
    Connection &r = *m_reader;
    QSqlQuery q(r.database());
    q.setForwardOnly(false); // one packet comes as one result
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.exec(QStringLiteral("FETCH FORWARD %1 FROM %2")
                    .arg(n)
                    .arg(QLatin1String(kCursorName)))) {
        const QSqlError error = q.lastError();
        q = QSqlQuery();
        dropCursor();
        throw Connection::translate(error);
    }
    if (bind)
        bindResultColumns(q.record());
    const int read = readRows(q, -1);
    q = QSqlQuery();
    if (read < n)
        dropCursor(); // the last packet
    return read;
}

QSqlQuery &Query::preparedPage(const QString &text)
{
    for (size_t i = 0; i < m_prepared.size(); ++i)
        if (m_prepared[i].text == text) {
            if (i + 1 != m_prepared.size())
                std::rotate(m_prepared.begin() + long(i), m_prepared.begin() + long(i) + 1,
                            m_prepared.end());
            return *m_prepared.back().query;
        }
    constexpr size_t kKept = 8;
    if (m_prepared.size() >= kKept)
        m_prepared.erase(m_prepared.begin());
    auto q = std::make_unique<QSqlQuery>(m_reader->database());
    q->setForwardOnly(false); // one page comes as one result
    q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q->prepare(text)) {
        const QSqlError error = q->lastError();
        q.reset();
        throw Connection::translate(error);
    }
    m_prepared.push_back({text, std::move(q)});
    return *m_prepared.back().query;
}

void Query::readPage(bool first)
{
    // The slots are set directly: setSlot() would close the query being read.
    QString after;
    if (first) {
        m_lastKey.clear();
    } else {
        QStringList keys, marks;
        for (int k = 0; k < m_packetKeys.size(); ++k) {
            keys << m_packetKeys[k].expression;
            marks << QStringLiteral(":mvx_after%1").arg(k);
        }
        after = QStringLiteral(" AND (%1) > (%2)")
                    .arg(keys.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    }
    m_slots.insert(QStringLiteral("packetafter"), after);
    m_slots.insert(QStringLiteral("packetlimit"), QStringLiteral("LIMIT %1").arg(m_packet));
    m_morePages = false;
    QStringList names;
    const QString text = positionalSql(expandedSql(), &names);
    // Each page a statement of its own, outside any transaction. A session the server has
    // ended is found by the page's statement; the reader signs in again once and retries.
    for (int attempt = 0;; ++attempt) {
        if (names.isEmpty()) {
            // Nothing to bind: sent as it stands.
            QSqlQuery q(m_reader->database());
            q.setForwardOnly(false);
            q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
            if (q.exec(text)) {
                if (first)
                    bindResultColumns(q.record());
                const int read = readRows(q, -1);
                m_morePages = read >= m_packet && m_lastKey.size() == m_packetKeys.size();
                return;
            }
            const QSqlError error = q.lastError();
            q = QSqlQuery();
            if (attempt == 0 && m_reader->isBroken()) {
                m_reader->open();
                continue;
            }
            throw Connection::translate(error);
        }
        QSqlError error;
        try {
            QSqlQuery &q = preparedPage(text);
            for (int i = 0; i < names.size(); ++i) {
                const QString &n = names.at(i);
                q.bindValue(i, bindable(n.startsWith(QLatin1String("mvx_after"), Qt::CaseInsensitive)
                                            ? m_lastKey.value(n.mid(9).toInt())
                                            : paramValue(n)));
            }
            if (q.exec()) {
                if (first)
                    bindResultColumns(q.record());
                const int read = readRows(q, -1);
                q.finish();
                m_morePages = read >= m_packet && m_lastKey.size() == m_packetKeys.size();
                return;
            }
            error = q.lastError();
        } catch (const DatabaseError &) {
            if (attempt != 0 || !m_reader->isBroken())
                throw;
        }
        // The statements prepared on the old session go with it, before it is replaced.
        m_prepared.clear();
        if (attempt == 0 && m_reader->isBroken()) {
            m_reader->open();
            continue;
        }
        throw Connection::translate(error);
    }
}

bool Query::doFetchMore(int rows)
{
    if (!m_packetKeys.isEmpty() && m_paramCheck) {
        if (!m_morePages || !m_reader)
            return false;
        readPage(false);
        return m_morePages;
    }
    if (!m_cursorOpen)
        return false;
    fetchPacket(rows, false);
    return m_cursorOpen;
}

void Query::doClose()
{
    dropCursor();
    m_morePages = false;
}

void Query::dropCursor()
{
    if (!m_cursorOpen)
        return;
    m_cursorOpen = false;
    // Ending the reader's transaction closes its cursor: the rows not read are never
    // made, and nothing is left to drain. A session already gone has nothing to end.
    if (PGconn *conn = m_reader ? m_reader->nativeHandle() : nullptr)
        if (!m_reader->isBroken())
            run(conn, "COMMIT");
}

void Query::setPacketKeys(const QList<PacketKey> &keys)
{
    if (isActive())
        close();
    m_packetKeys = keys;
}

void Query::setFetchOnDemand(bool on, int packetRows)
{
    if (isActive())
        close();
    m_onDemand = on;
    m_packet = std::max(1, packetRows);
    if (!on)
        releaseReader();
}

void Query::execSql()
{
    close();
    m_rowsAffected = -1;
    Connection &c = requireConnection();
    if (auto h = beforeExecute)
        h(*this);
    const QString text = expandedSql();
    if (m_paramCheck) {
        QSqlQuery q = execBound(
            c, text, [this](const QString &n) { return paramValue(n); }, true);
        m_rowsAffected = q.numRowsAffected();
    } else {
        QSqlQuery q(c.database());
        if (!q.exec(text))
            throw Connection::translate(q.lastError());
        m_rowsAffected = q.numRowsAffected();
    }
}

// --- writing back ---------------------------------------------------------------------

void Query::setUpdateTable(const QString &table)
{
    m_updateTable = table;
    m_tableRecordRead = false;
    m_primaryKey.clear();
}

void Query::columnsChanged()
{
    // The table's shape is read again after each open: a schema step may have run.
    m_tableRecordRead = false;
}

const QSqlRecord &Query::tableRecord()
{
    if (!m_tableRecordRead) {
        const QString t = checkedIdentifier(m_updateTable).toLower();
        QSqlDatabase db = requireConnection().database();
        m_tableRecord = db.record(t);
        m_primaryKey.clear();
        const QSqlIndex pk = db.primaryIndex(t);
        for (int i = 0; i < pk.count(); ++i)
            m_primaryKey << pk.fieldName(i);
        m_tableRecordRead = true;
        if (m_tableRecord.isEmpty())
            throw Error(
                QStringLiteral("%1: Tabellen %2 finnes ikke").arg(objectName(), m_updateTable));
    }
    return m_tableRecord;
}

QStringList Query::keyList()
{
    if (!m_keyFields.isEmpty())
        return splitNames(m_keyFields);
    if (!m_updateTable.isEmpty()) {
        tableRecord();
        return m_primaryKey;
    }
    return {};
}

QString Query::keyFields() const
{
    return m_keyFields.isEmpty() ? m_primaryKey.join(QLatin1Char(';')) : m_keyFields;
}

void Query::writeRow(UpdateKind kind, Row &row)
{
    Connection &c = requireConnection();
    const QVector<QVariant> &old = row.old.isEmpty() ? row.values : row.old;
    auto valueOf = [&](const QString &name) -> QVariant {
        QString n = name;
        bool useOld = false;
        if (n.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) && columnOf(n) < 0) {
            n = n.mid(4);
            useOld = true;
        }
        const int col = columnOf(n);
        if (col < 0)
            throw Error(QStringLiteral("%1: Feltet \"%2\" finnes ikke").arg(objectName(), n));
        return useOld ? old.value(col) : row.values.value(col);
    };
    const QString &given = kind == UpdateKind::Insert   ? m_insertSql
                           : kind == UpdateKind::Modify ? m_modifySql
                                                        : m_deleteSql;
    if (!given.isEmpty()) {
        QSqlQuery q = execBound(c, given, valueOf, true);
        if (m_requireRow && kind != UpdateKind::Insert && q.numRowsAffected() == 0)
            throw Error(QStringLiteral(
                "Posten finnes ikke lenger, eller den er endret av en annen bruker"));
        return;
    }
    if (m_updateTable.isEmpty())
        throw Error(QStringLiteral("%1: Ingen tabell å lagre i").arg(objectName()));
    const QSqlRecord &table = tableRecord();
    const QString tableName = m_updateTable.toLower();
    // The columns written: fields that are columns of the table and not read-only.
    QStringList cols;
    QVector<int> colIndex;
    for (int i = 0; i < fieldCount(); ++i) {
        Field &f = field(i);
        if (f.kind() != FieldKind::Data || !f.isBound() || f.isReadOnly())
            continue;
        const int col = columnOf(f.name());
        if (!m_updateColumns.isEmpty()) {
            bool listed = false;
            for (const QString &u : m_updateColumns)
                listed = listed || u.compare(f.name(), Qt::CaseInsensitive) == 0;
            if (!listed)
                continue;
        }
        if (table.indexOf(f.name().toLower()) < 0)
            continue;
        cols << checkedIdentifier(f.name().toLower());
        colIndex << col;
    }
    const QStringList keys = keyList();
    QVariantList binds;
    auto next = [&](const QVariant &v) {
        binds << v;
        return QStringLiteral("$%1").arg(binds.size());
    };
    QString where;
    auto buildWhere = [&] {
        QStringList parts;
        for (const QString &k : keys) {
            const int col = columnOf(k);
            if (col < 0)
                throw Error(
                    QStringLiteral("%1: Nøkkelfeltet \"%2\" finnes ikke").arg(objectName(), k));
            const QVariant v = old.value(col);
            if (v.isNull())
                parts << checkedIdentifier(k.toLower()) + QLatin1String(" is null");
            else
                parts << checkedIdentifier(k.toLower()) + QLatin1String(" = ") + next(v);
        }
        if (parts.isEmpty())
            throw Error(QStringLiteral("%1: Tabellen %2 har ingen nøkkel")
                            .arg(objectName(), m_updateTable));
        where = parts.join(QLatin1String(" and "));
    };
    QString sql;
    bool returning = false;
    switch (kind) {
    case UpdateKind::Insert: {
        QStringList names, marks;
        for (int i = 0; i < cols.size(); ++i) {
            const QVariant v = row.values.value(colIndex[i]);
            if (v.isNull())
                continue; // the column's default (identity, now()) applies
            names << cols[i];
            marks << next(v);
        }
        sql = names.isEmpty()
                  ? QStringLiteral("insert into %1 default values returning *").arg(tableName)
                  : QStringLiteral("insert into %1 (%2) values (%3) returning *")
                        .arg(tableName, names.join(QLatin1String(", ")),
                             marks.join(QLatin1String(", ")));
        returning = true;
        break;
    }
    case UpdateKind::Modify: {
        QStringList sets;
        for (int i = 0; i < cols.size(); ++i)
            sets << cols[i] + QLatin1String(" = ") + next(row.values.value(colIndex[i]));
        if (sets.isEmpty())
            return;
        const QString setText = sets.join(QLatin1String(", "));
        buildWhere();
        sql =
            QStringLiteral("update %1 set %2 where %3 returning *").arg(tableName, setText, where);
        returning = true;
        break;
    }
    case UpdateKind::Delete:
        buildWhere();
        sql = QStringLiteral("delete from %1 where %2").arg(tableName, where);
        break;
    }
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (binds.isEmpty()) {
        if (!q.exec(sql))
            throw Connection::translate(q.lastError());
    } else {
        if (!q.prepare(sql))
            throw Connection::translate(q.lastError());
        for (const QVariant &v : binds)
            q.addBindValue(bindable(v));
        if (!q.exec())
            throw Connection::translate(q.lastError());
    }
    if (returning) {
        if (q.next()) {
            // What the server made of the row: identity values, defaults, trigger changes.
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i) {
                const int col = columnOf(rec.fieldName(i));
                if (col >= 0)
                    row.values[col] = columnValue(q, i);
            }
            row.calcValid = false;
        } else if (m_requireRow) {
            throw Error(QStringLiteral(
                "Posten finnes ikke lenger, eller den er endret av en annen bruker"));
        }
    } else if (m_requireRow && q.numRowsAffected() == 0) {
        throw Error(
            QStringLiteral("Posten finnes ikke lenger, eller den er endret av en annen bruker"));
    }
}

bool Query::rereadRow(Row &row)
{
    Connection &c = requireConnection();
    QString text;
    std::function<QVariant(const QString &)> value;
    if (!m_refreshSql.isEmpty()) {
        text = m_refreshSql;
        value = [&](const QString &name) -> QVariant {
            QString n = name;
            if (n.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) && columnOf(n) < 0)
                n = n.mid(4);
            const int col = columnOf(n);
            if (col < 0)
                return paramValue(name.toLower());
            return row.values.value(col);
        };
    } else {
        const QStringList keys = keyList();
        if (keys.isEmpty())
            throw Error(
                QStringLiteral("%1: Posten kan ikke leses på nytt uten nøkkel").arg(objectName()));
        QString inner = expandedSql().trimmed();
        while (inner.endsWith(QLatin1Char(';')))
            inner.chop(1);
        QStringList parts;
        for (int i = 0; i < keys.size(); ++i)
            parts << QStringLiteral("mvx_r.%1 = :mvx_key%2")
                         .arg(checkedIdentifier(keys[i].toLower()))
                         .arg(i);
        text = QStringLiteral("select * from (\n%1\n) mvx_r where %2")
                   .arg(inner, parts.join(QLatin1String(" and ")));
        value = [&row, keys, this](const QString &name) -> QVariant {
            if (name.startsWith(QLatin1String("mvx_key"))) {
                const int i = name.mid(7).toInt();
                return row.values.value(columnOf(keys.value(i)));
            }
            return paramValue(name.toLower());
        };
    }
    // Kept prepared like the query's own statement: a row read again after every post
    // (an order's header, once per change) is only run.
    QStringList names;
    const QString positional = positionalSql(text, &names);
    QSqlQuery &q = c.runKept(positional, [&](QSqlQuery &k) {
        for (int i = 0; i < names.size(); ++i)
            k.bindValue(i, bindable(value(names[i])));
    });
    const auto release = qScopeGuard([&q] { q.finish(); });
    if (!q.next())
        return false;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const int col = columnOf(rec.fieldName(i));
        if (col >= 0)
            row.values[col] = columnValue(q, i);
    }
    return true;
}

void Query::applyRow(UpdateKind kind, Row &row)
{
    if (!onUpdateError) {
        writeRow(kind, row);
        return;
    }
    // A savepoint per row: PostgreSQL would otherwise end the whole apply at the
    // first refusal, and the handler could not skip or retry the row.
    Transaction savepoint(requireConnection());
    writeRow(kind, row);
    savepoint.commit();
}

void Query::beginApply()
{
    m_applyTx = std::make_unique<Transaction>(requireConnection());
}

void Query::endApply(bool ok)
{
    if (!m_applyTx)
        return;
    auto tx = std::move(m_applyTx);
    if (ok)
        tx->commit();
    else
        tx->rollback();
}

} // namespace platform
