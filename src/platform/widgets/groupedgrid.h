#pragma once
// A read-only grid whose rows are grouped by the value of one field: each group is a
// row of its own that folds its rows in and out, followed by a footer with the sums of
// the summed columns. The group field need not be a shown column.

#include <QStringList>
#include <QTreeWidget>
#include <QVariant>
#include <QVector>

namespace platform {

class Dataset;

class GroupedGrid : public QTreeWidget
{
    Q_OBJECT
public:
    enum class Kind { Text, Integer, Money, Date, DateTime };
    struct Column
    {
        QString field;
        QString caption;
        Kind kind = Kind::Text;
        bool sum = false;
    };

    explicit GroupedGrid(QWidget *parent = nullptr);

    void setColumns(const QVector<Column> &columns);
    const QVector<Column> &gridColumns() const { return m_columns; }
    // The field whose value groups the rows; empty: no groups.
    void setGroupField(const QString &field);
    QString groupField() const { return m_groupField; }
    // The field that tells rows apart (selectKey, currentKey, keys).
    void setKeyField(const QString &field) { m_keyField = field; }

    // Reads every row of the open dataset. Groups come in the order of their first
    // row; all are expanded when fewer than `expandBelow` rows came back.
    void load(Dataset &ds, int expandBelow = 20);
    int rowsLoaded() const { return int(m_keys.size()); }

    // The key of the focused data row; invalid on a group or footer row.
    QVariant currentKey() const;
    // The values of the focused data row by field name (group field included).
    QVariantMap currentValues() const;
    // Focuses the row with that key, else the row that followed it in `before` (the
    // keys as they were before a reload), else the last row. False when none.
    bool selectKey(const QVariant &key, const QVector<QVariant> &before = {});
    // Every data row's key, in order.
    const QVector<QVariant> &keys() const { return m_keys; }
    // The sum of a summed column over every row, in øre.
    qint64 totalOre(const QString &field) const;
    QStringList groupCaptions() const;

    void expandGroups();

Q_SIGNALS:
    void currentRowChanged();
    void rowActivated();

private:
    QString display(const Column &c, const QVariant &v) const;
    QTreeWidgetItem *itemOfKey(const QVariant &key) const;
    QVector<Column> m_columns;
    QString m_groupField, m_keyField;
    QVector<QVariant> m_keys;
    QVector<QVariantMap> m_rows;
    QMap<QString, qint64> m_totals;
};

} // namespace platform
