#pragma once

#include "dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

namespace platform {

// A grid's view of a dataset: one column per visible field (or the fields named
// in setColumns), display text through the fields' formats, edits through the
// fields' rules (a refusal is shown and the cell keeps its value). Lazy datasets
// are read further as the grid scrolls.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(DataSource *source = nullptr, QObject *parent = nullptr);
    ~DatasetModel() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    Dataset *dataset() const;
    // Field names in the order shown; empty: every visible field.
    void setColumns(const QStringList &fieldNames);
    Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;
    // Rows read per fetch from a lazy dataset.
    void setFetchPacket(int rows) { m_packet = rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The dataset's current row, and moving it (a view's current index changed).
    int currentRow() const;
    bool setCurrentRow(int row);

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    void attach();
    void detach();
    void rebuildColumns();
    void onReset();
    void onInserted(int row);
    void onRemoved(int row);
    void onChanged(int row);
    void onAppended(int first, int last);

    QPointer<DataSource> m_source;
    QPointer<Dataset> m_dataset;
    QStringList m_names;
    QVector<Field *> m_columns;
    int m_rows = 0;
    int m_packet = 200;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace platform
