/*
 * Builds the select of a single table from stored table, index and master-detail names. Each
 * setter checks its names before storing them, so a refused name leaves the earlier setting in
 * place, then calls rebuild(), which hands the text to Query. newRowValues() uses the same field
 * pairs as the where clause.
 */
#include "table.h"

#include <QRegularExpression>

namespace platform {

namespace {

// Names go into the SQL as plain text, hence the check. "A; B;" gives A and B, but a part of
// blanks alone throws.
QStringList names(const QString &list)
{
    QStringList out;
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const QString &n : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!ident.match(t).hasMatch())
            throw Error(QStringLiteral("Ugyldig feltnavn: %1").arg(t));
        out << t;
    }
    return out;
}

} // namespace

Table::Table(Connection *connection, QObject *parent) : Query(connection, parent) {}

void Table::setTableName(const QString &table)
{
    static const QRegularExpression ident(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (!ident.match(table).hasMatch())
        throw Error(QStringLiteral("Ugyldig tabellnavn: %1").arg(table));
    m_table = table;
    setUpdateTable(table);
    rebuild();
}

void Table::setIndexFieldNames(const QString &fields)
{
    names(fields);
    m_index = fields;
    rebuild();
}

void Table::setMasterFields(DataSource *master, const QString &masterFields,
                            const QString &detailFields)
{
    names(masterFields);
    names(detailFields);
    m_masterFields = masterFields;
    m_detailFields = detailFields.isEmpty() ? masterFields : detailFields;
    // The master is set before rebuild() names its fields as parameters.
    setMasterSource(master);
    rebuild();
}

// With table Ordre, master field Id, detail field OrdreId and index "Dato;Nr" the lines are
// "select * from ordre", "where ordreid = :Id" and "order by dato, nr".
void Table::rebuild()
{
    QStringList lines;
    lines << QStringLiteral("select * from %1").arg(m_table.toLower());
    const QStringList master = names(m_masterFields), detail = names(m_detailFields);
    if (!master.isEmpty() && master.size() == detail.size()) {
        QStringList parts;
        // The parameters carry the master's field names, so they follow the master.
        for (int i = 0; i < master.size(); ++i)
            parts << QStringLiteral("%1 = :%2").arg(detail[i].toLower(), master[i]);
        lines << QStringLiteral("where ") + parts.join(QLatin1String(" and "));
    }
    const QStringList order = names(m_index);
    if (!order.isEmpty())
        lines << QStringLiteral("order by ") +
                     QStringList(order).join(QLatin1String(", ")).toLower();
    setSqlLines(lines);
}

// Pairs fields by position. A master field that is missing or null is left out, and a closed or
// empty master gives no values.
QVariantMap Table::newRowValues() const
{
    QVariantMap values;
    DataSource *master = masterSource();
    Dataset *m = master ? master->dataset() : nullptr;
    if (!m || !m->isActive() || m->isEmpty())
        return values;
    const QStringList from = names(m_masterFields), to = names(m_detailFields);
    if (from.size() != to.size())
        return values;
    for (int i = 0; i < from.size(); ++i)
        if (Field *source = m->findField(from[i]); source && !source->value().isNull())
            values.insert(to[i], source->value());
    return values;
}

} // namespace platform
