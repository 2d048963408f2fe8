#pragma once
// A read-only grid whose rows are grouped by the value of one field: each group is a
// row of its own that folds its rows in and out, followed by a footer with the sums of
// the summed columns. The group field need not be a shown column.
//
// The rows are held as values and shown through a model of the grid's own: a text is
// made when its row is painted, so a list of a hundred thousand invoices opens as fast
// as it is read.

#include <QHash>
#include <QStringList>
#include <QTreeView>
#include <QVariant>
#include <QVector>

namespace platform {

class Dataset;
class GroupedGridModel;

class GroupedGrid : public QTreeView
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
    ~GroupedGrid() override;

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
    // Focuses the data row under a point of the viewport; false on any other row.
    bool selectRowAt(const QPoint &pos);
    // Every data row's key, in order.
    const QVector<QVariant> &keys() const { return m_keys; }
    // The sum of a summed column over every row, in øre.
    qint64 totalOre(const QString &field) const;
    // The group rows' texts ("Ikke forfalt (3)"), in order.
    QStringList groupCaptions() const;
    // The text a cell of a data row shows (row in load order).
    QString cellText(int row, int column) const;

    void expandGroups();

Q_SIGNALS:
    void currentRowChanged();
    void rowActivated();

private:
    friend class GroupedGridModel;
    struct Group
    {
        QString value;
        QVector<int> rows;
        QVector<qint64> sums; // per column, in øre (0 where not summed)
    };

    QString display(const Column &c, const QVariant &v) const;
    const QVariant &valueAt(int row, int field) const;
    int dataRowOf(const QModelIndex &index) const;
    QModelIndex indexOfRow(int row) const;
    void fitColumns();

    GroupedGridModel *m_model = nullptr;
    QVector<Column> m_columns;
    QString m_groupField, m_keyField;
    // What load read: every field of every row. The data fields' values are shared
    // with the dataset's rows; calculated and looked-up ones are kept beside them.
    QStringList m_fieldNames;       // as the dataset names them
    QHash<QString, int> m_fieldPos; // lower-cased name -> field position
    QVector<int> m_dataColumn;      // field position -> column of a row's data, or -1
    QVector<int> m_extraColumn;     // field position -> column of m_extra, or -1
    QVector<QVector<QVariant>> m_data;
    QVector<QVariant> m_extra; // rows × the fields that are not data
    int m_extraCount = 0;
    QVector<int> m_columnField;     // column -> position in a row, -1 when missing
    QVector<QVariant> m_keys;
    QHash<qint64, int> m_rowOfNumber; // rows by key: whole numbers,
    QHash<QString, int> m_rowOfText;  // and any other key as its text
    // The groups (one without a value when not grouped), and where each row sits.
    bool m_grouped = false;
    QVector<Group> m_groups;
    QVector<int> m_groupOfRow, m_placeOfRow;
    QVector<qint64> m_totals; // per column, in øre
};

} // namespace platform
