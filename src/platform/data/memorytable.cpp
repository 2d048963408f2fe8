/*
 * Keeps a dataset's rows in memory, with columns taken from the fields declared on it instead of
 * from a database. Fields are declared while the table is closed, opening binds the data fields as
 * columns, and rows can then be copied in from another dataset.
 */
#include "memorytable.h"

namespace platform {

MemoryTable::MemoryTable(QObject *parent) : Dataset(parent) {}

Field &MemoryTable::addField(const QString &name, QMetaType type, int size)
{
    if (isActive())
        throw Error(
            QStringLiteral("%1: Felt kan ikke legges til mens tabellen er åpen").arg(objectName()));
    Field &f = declareField(name, FieldKind::Data, type);
    f.setSize(size);
    return f;
}

void MemoryTable::doOpen()
{
    QStringList names;
    QVector<QMetaType> types;
    for (int i = 0; i < fieldCount(); ++i) {
        Field &f = field(i);
        if (f.kind() == FieldKind::Data) {
            names << f.name();
            types << f.type();
        }
    }
    bindColumns(names, types);
}

void MemoryTable::emptyTable()
{
    if (!isActive())
        return;
    clearRows();
}

void MemoryTable::appendFrom(Dataset &source)
{
    if (!isActive())
        open();
    checkBrowseMode();
    // Pairs each column here with the source field of the same name, looked up once for all rows.
    // Columns without a counterpart stay null.
    QVector<QPair<int, Field *>> map;
    for (int i = 0; i < fieldCount(); ++i) {
        Field &f = field(i);
        if (f.kind() != FieldKind::Data)
            continue;
        if (Field *s = source.findField(f.name()))
            map.append({columnOf(f.name()), s});
    }
    // The count is fixed before any row is added, so rows appended during the loop do not lengthen
    // it.
    const int rows = source.rowCount();
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> values(columnCount());
        for (const auto &m : map)
            values[m.first] = source.valueAt(r, *m.second);
        addRow(std::move(values));
    }
    rowsReplaced();
}

} // namespace platform
