#include "query.h"

#include <QSqlField>
#include <QSqlRecord>

namespace platform {

Query::Query(Connection *connection, QObject *parent) : Dataset(parent), m_connection(connection)
{
}

Query::~Query() = default;

void Query::setSql(const QString &sql)
{
    close();
    m_sql = sql;
}

void Query::setParam(const QString &name, const QVariant &value)
{
    QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    m_params.insert(key.toLower(), value);
}

QVariant Query::param(const QString &name) const
{
    QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    return m_params.value(key.toLower());
}

QSqlQuery Query::run(bool forwardOnly)
{
    if (!m_connection)
        throw Error(QStringLiteral("%1: Ingen databaseforbindelse").arg(objectName()));
    QSqlQuery q(m_connection->database());
    q.setForwardOnly(forwardOnly);
    if (!m_paramCheck) {
        if (!q.exec(m_sql))
            throw Connection::translate(q.lastError());
        return q;
    }
    const QStringList names = parameterNames(m_sql);
    if (names.isEmpty()) {
        if (!q.exec(m_sql))
            throw Connection::translate(q.lastError());
        return q;
    }
    if (!q.prepare(m_sql))
        throw Connection::translate(q.lastError());
    for (const QString &n : names)
        q.bindValue(QLatin1Char(':') + n, bindable(m_params.value(n.toLower())));
    if (!q.exec())
        throw Connection::translate(q.lastError());
    return q;
}

void Query::doOpen()
{
    QSqlQuery q = run(true);
    const QSqlRecord rec = q.record();
    clearFields();
    const int n = rec.count();
    for (int i = 0; i < n; ++i)
        addField(rec.fieldName(i), rec.field(i).metaType());
    while (q.next()) {
        Row r;
        r.values.resize(n);
        for (int i = 0; i < n; ++i)
            r.values[i] = q.value(i);
        m_rows.push_back(std::move(r));
    }
    if (q.lastError().isValid())
        throw Connection::translate(q.lastError());
}

void Query::execSql()
{
    close();
    m_rowsAffected = -1;
    QSqlQuery q = run(true);
    m_rowsAffected = q.numRowsAffected();
}

QStringList parameterNames(const QString &sql)
{
    QStringList names;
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
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('$')) {
            int j = i + 1;
            while (j < n && isIdent(sql.at(j)) && !sql.at(j).isDigit())
                ++j;
            if (j < n && sql.at(j) == QLatin1Char('$')) {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = int(sql.indexOf(tag, j + 1));
                i = end < 0 ? n : end + int(tag.size()) - 1;
            }
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && isIdent(sql.at(j)))
                ++j;
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                bool dup = false;
                for (const QString &e : names)
                    dup = dup || e.compare(name, Qt::CaseInsensitive) == 0;
                if (!dup)
                    names << name;
                i = j - 1;
            }
        }
    }
    return names;
}

QVariant bindable(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return QVariant(v.toBool() ? 1 : 0);
    return v;
}

} // namespace platform
