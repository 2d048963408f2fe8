/*
 * Presents a dataset as a Qt table model, with fields as columns and records as rows. The
 * dataset's signals arrive in the on... methods, which turn them into model notifications. The
 * model keeps its own row count, m_rows, and changes it only between matching begin and end calls,
 * as views require. Cells are read by row number, while an edit first moves the dataset to the row
 * and then writes through the field. A signal that does not fit m_rows leads to a full reset.
 */
#include "datasetmodel.h"

#include "platform/prompt.h"

namespace platform {

DatasetModel::DatasetModel(DataSource *source, QObject *parent) : QAbstractTableModel(parent)
{
    setDataSource(source);
}

DatasetModel::~DatasetModel()
{
    detach();
}

Dataset *DatasetModel::dataset() const
{
    return m_dataset;
}

void DatasetModel::detach()
{
    for (auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
}

void DatasetModel::setDataSource(DataSource *source)
{
    beginResetModel();
    // Must come before m_dataset is replaced, or the old dataset's signals would keep changing the
    // row count kept for the new one.
    detach();
    m_source = source;
    m_dataset = source ? source->dataset() : nullptr;
    attach();
    // Counted after attach but inside the reset, so views read the rows and columns of the new
    // dataset together.
    m_rows = m_dataset ? m_dataset->rowCount() : 0;
    rebuildColumns();
    endResetModel();
}

void DatasetModel::attach()
{
    if (!m_dataset)
        return;
    Dataset *ds = m_dataset;
    m_connections << connect(ds, &Dataset::rowsReset, this, &DatasetModel::onReset);
    m_connections << connect(ds, &Dataset::rowInserted, this, &DatasetModel::onInserted);
    m_connections << connect(ds, &Dataset::rowRemoved, this, &DatasetModel::onRemoved);
    m_connections << connect(ds, &Dataset::rowChanged, this, &DatasetModel::onChanged);
    m_connections << connect(ds, &Dataset::rowsAppended, this, &DatasetModel::onAppended);
    m_connections << connect(ds, &Dataset::currentRowChanged, this,
                             &DatasetModel::currentRowChanged);
    // m_columns holds plain Field pointers that belong to the dying dataset, so they are dropped
    // within a reset before a view can ask for them again.
    m_connections << connect(ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        detach();
        m_dataset = nullptr;
        m_columns.clear();
        m_rows = 0;
        endResetModel();
    });
}

void DatasetModel::setColumns(const QStringList &fieldNames)
{
    beginResetModel();
    m_names = fieldNames;
    rebuildColumns();
    endResetModel();
}

// Callers wrap this in a model reset, since the number and order of columns may change. Without a
// dataset the list stays empty, but m_names is kept and applied to the next dataset.
void DatasetModel::rebuildColumns()
{
    m_columns.clear();
    if (!m_dataset)
        return;
    if (!m_names.isEmpty()) {
        // Named fields are taken even when hidden or unbound. Unknown names are skipped and later
        // ones move up: with A, B, C and no field B, column 1 is C.
        for (const QString &n : m_names)
            if (Field *f = m_dataset->findField(n))
                m_columns << f;
        return;
    }
    for (int i = 0; i < m_dataset->fieldCount(); ++i) {
        Field &f = m_dataset->field(i);
        if (f.isVisible() && f.isBound())
            m_columns << &f;
    }
}

Field *DatasetModel::fieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : nullptr;
}

// Gives the position among the shown columns, not Field::index(), and -1 for a field that is not
// shown.
int DatasetModel::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gives 0. The answer is m_rows and not the
    // dataset's live count, which may already differ before its signal has been handled.
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataset || !index.isValid() || index.row() >= m_rows)
        return QVariant();
    Field *f = fieldAt(index.column());
    // The second bound covers a dataset that has fewer rows than m_rows still says.
    if (!f || index.row() >= m_dataset->rowCount())
        return QVariant();
    try {
        switch (role) {
        case Qt::DisplayRole:
            return m_dataset->displayTextAt(index.row(), *f);
        case Qt::EditRole:
            return m_dataset->editTextAt(index.row(), *f);
        case Qt::TextAlignmentRole: {
            // Alignment follows the field's declared type, not the cell's value, so an empty cell
            // in a number column is right-aligned too.
            const int t = f->type().id();
            if (t == QMetaType::Int || t == QMetaType::Double || t == QMetaType::LongLong ||
                t == QMetaType::Short || t == QMetaType::Float)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant();
        }
        default:
            return QVariant();
        }
    } catch (...) {
        // A failing calculated field shows empty rather than ending the paint.
        return QVariant();
    }
}

// A Field writes to the dataset's current record, so the row has to become current before the
// value is set. No dataChanged is emitted here; views hear of the change through onChanged.
bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !m_dataset || !index.isValid())
        return false;
    Field *f = fieldAt(index.column());
    if (!f)
        return false;
    Dataset *ds = m_dataset;
    const int row = index.row();
    return guarded([&] {
        if (ds->recNo() != row)
            ds->setRecNo(row);
        // setRecNo may leave the dataset on another row. Going on would then write the value into
        // the wrong record.
        if (ds->recNo() != row)
            abortSilently();
        // Typed text takes the string path, where Field::convert parses it for the field's type.
        if (value.typeId() == QMetaType::QString)
            f->setAsString(value.toString());
        else
            f->setValue(value);
    });
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Field *f = fieldAt(index.column());
    // Calculated and lookup fields are not editable, as their values come from a calculation or
    // another dataset.
    if (f && m_dataset && m_dataset->canModify() && f->kind() == FieldKind::Data &&
        !f->isReadOnly())
        fl |= Qt::ItemIsEditable;
    return fl;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    Field *f = fieldAt(section);
    return f ? QVariant(f->displayLabel()) : QVariant();
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_dataset && m_dataset->canFetchMore();
}

// Asks for up to m_packet rows and does not touch m_rows itself; the count grows when the dataset
// signals rowsAppended.
void DatasetModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_dataset)
        return;
    Dataset *ds = m_dataset;
    guarded([&] { ds->fetchMore(m_packet); });
}

int DatasetModel::currentRow() const
{
    return m_dataset ? m_dataset->recNo() : -1;
}

bool DatasetModel::setCurrentRow(int row)
{
    if (!m_dataset)
        return false;
    Dataset *ds = m_dataset;
    return guarded([&] {
        // Skipping the move when the row is already current keeps a view that answers
        // currentRowChanged with this call from starting another move.
        if (ds->isActive() && ds->recNo() != row)
            ds->setRecNo(row);
    });
}

void DatasetModel::onReset()
{
    beginResetModel();
    m_rows = m_dataset ? m_dataset->rowCount() : 0;
    // Field bindings can change when a dataset is reopened, so the columns are built again along
    // with the row count.
    rebuildColumns();
    endResetModel();
}

void DatasetModel::onInserted(int row)
{
    // A row equal to m_rows is a valid insert at the end: with 5 rows, 0 to 5 are accepted and 6
    // causes a reset.
    if (row < 0 || row > m_rows) {
        onReset();
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    endInsertRows();
}

void DatasetModel::onRemoved(int row)
{
    if (row < 0 || row >= m_rows) {
        onReset();
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    endRemoveRows();
}

void DatasetModel::onChanged(int row)
{
    // Without columns the last index would be column -1, which is no valid range.
    if (row < 0 || row >= m_rows || m_columns.isEmpty())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DatasetModel::onAppended(int first, int last)
{
    // The new block must start right after the known rows. With m_rows at 200, first 200 and last
    // 399 give 400 rows; first 210 would leave a gap, so everything is counted again.
    if (first != m_rows || last < first) {
        onReset();
        return;
    }
    beginInsertRows(QModelIndex(), first, last);
    m_rows = last + 1;
    endInsertRows();
}

} // namespace platform
