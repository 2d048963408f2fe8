#include "foundation/frmInnstillGrid.h"

#include "platform/data/field.h"
#include "platform/errors.h"

#include <QHeaderView>

namespace InnstillUi {

GridModel::GridModel(platform::DataSource *source, std::vector<GridColumn> columns,
                     QObject *parent)
    : DatasetModel(source, parent), m_cols(std::move(columns))
{
    QStringList names;
    for (const GridColumn &c : m_cols)
        names << QString::fromLatin1(c.field);
    setColumns(names);
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && size_t(index.column()) < m_cols.size() && m_cols[index.column()].check) {
        if (role == Qt::CheckStateRole) {
            const QVariant v = DatasetModel::data(index, Qt::EditRole);
            const QString s = v.toString();
            return (s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                       ? Qt::Checked
                       : Qt::Unchecked;
        }
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QVariant();
    }
    return DatasetModel::data(index, role);
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.isValid() && size_t(index.column()) < m_cols.size() && m_cols[index.column()].check) {
        if (role != Qt::CheckStateRole)
            return false;
        const bool on = value.toInt() == Qt::Checked;
        return DatasetModel::setData(index, on ? 1 : 0, Qt::EditRole);
    }
    return DatasetModel::setData(index, value, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = DatasetModel::flags(index);
    if (!index.isValid() || size_t(index.column()) >= m_cols.size())
        return f;
    const GridColumn &c = m_cols[index.column()];
    if (c.readOnly)
        f &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    else if (c.check)
        f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        size_t(section) < m_cols.size() && m_cols[section].caption &&
        *m_cols[section].caption)
        return QString::fromUtf8(m_cols[section].caption);
    return DatasetModel::headerData(section, orientation, role);
}

QTableView *makeGrid(QWidget *parent, const QString &name, platform::DataSource *source,
                     std::vector<GridColumn> columns)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    auto *model = new GridModel(source, std::move(columns), view);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setDefaultSectionSize(110);
    // Small reference tables: every column as wide as its widest text.
    QObject::connect(model, &QAbstractItemModel::modelReset, view,
                     [view] { view->resizeColumnsToContents(); });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [model](const QModelIndex &current) {
                         if (current.isValid())
                             model->setCurrentRow(current.row());
                     });
    QObject::connect(model, &platform::DatasetModel::currentRowChanged, view, [view](int row) {
        const QModelIndex at = view->currentIndex();
        if (row >= 0 && at.row() != row)
            view->selectionModel()->setCurrentIndex(
                view->model()->index(row, std::max(at.column(), 0)),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    return view;
}

GridModel *gridModel(QTableView *view)
{
    return view ? qobject_cast<GridModel *>(view->model()) : nullptr;
}

} // namespace InnstillUi
