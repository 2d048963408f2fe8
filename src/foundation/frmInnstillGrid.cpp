/*
 * Shows a dataset as a table described by a list of GridColumn and writes edits back to it.
 * makeGrid builds the view, its GridModel and the lookup delegate, then ties the current rows of
 * view and dataset together in both directions. Reading goes through GridModel::data, which turns
 * stored values into times, names or check boxes; setData turns edits back before the base model
 * stores them. The delegate edits a lookup cell by its key, so it relies on data giving the name
 * for display and the key for editing.
 */
#include "foundation/frmInnstillGrid.h"

#include "platform/data/field.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QComboBox>
#include <QDateTime>
#include <QStyledItemDelegate>

#include <QHeaderView>

namespace InnstillUi {

GridModel::GridModel(platform::DataSource *source, std::vector<GridColumn> columns, QObject *parent)
    : DatasetModel(source, parent), m_cols(std::move(columns))
{
    // The field names go to the base in the order of m_cols, so model column i is m_cols[i]; the
    // other methods index by column on that ground.
    QStringList names;
    for (const GridColumn &c : m_cols)
        names << QString::fromLatin1(c.field);
    setColumns(names);
}

const GridColumn *GridModel::column(int section) const
{
    return section >= 0 && size_t(section) < m_cols.size() ? &m_cols[size_t(section)] : nullptr;
}

// Pairs hold the name first, then the key. The result is empty for a closed dataset that may not
// be opened and when either field is missing.
std::vector<std::pair<QString, QVariant>> GridModel::lookupEntries(const GridColumn &c, bool open)
{
    std::vector<std::pair<QString, QVariant>> out;
    platform::Dataset *ds = c.lookup;
    if (!ds || (!ds->isActive() && !open))
        return out;
    if (!ds->isActive())
        ds->open();
    const platform::Field *key = ds->findField(QString::fromLatin1(c.lookupKey));
    const platform::Field *name = ds->findField(QString::fromLatin1(c.lookupName));
    if (!key || !name)
        return out;
    for (int r = 0; r < ds->rowCount(); ++r)
        out.emplace_back(ds->valueAt(r, *name).toString(), ds->valueAt(r, *key));
    return out;
}

// Gives an invalid date-time for a missing dataset or field, a row past the end or an unreadable
// value, so callers need just one test.
QDateTime GridModel::storedDateTime(const QModelIndex &index) const
{
    platform::Dataset *ds = dataset();
    platform::Field *f = fieldAt(index.column());
    if (!ds || !f || index.row() >= ds->rowCount())
        return {};
    try {
        return ds->valueAt(index.row(), *f).toDateTime();
    } catch (...) {
        return {};
    }
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (const GridColumn *c = index.isValid() ? column(index.column()) : nullptr) {
        // Both roles give the same text, so the cell is edited as text and returns to setData as a
        // string. A stored 07:05:30 reads 07:05.
        if (c->time && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            const QDateTime dt = storedDateTime(index);
            return dt.isValid() ? dt.time().toString(QStringLiteral("HH:mm")) : QString();
        }
        // The edit role falls through to the stored key, by which the delegate finds the entry.
        if (c->lookup && role == Qt::DisplayRole) {
            const QVariant v = DatasetModel::data(index, Qt::EditRole);
            if (v.isNull() || v.toString().isEmpty())
                return QString();
            try {
                // A closed dataset yields no pairs, and the key itself is then shown. Comparing as
                // text lets a number 3 match a string "3".
                for (const auto &[name, key] : lookupEntries(*c, false))
                    if (key.toString() == v.toString())
                        return name;
            } catch (...) {
                // The name cannot be had: the key is shown.
            }
            return v;
        }
    }
    if (index.isValid() && size_t(index.column()) < m_cols.size() && m_cols[index.column()].check) {
        if (role == Qt::CheckStateRole) {
            const QVariant v = DatasetModel::data(index, Qt::EditRole);
            const QString s = v.toString();
            return (s == QLatin1String("1") ||
                    s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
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
    if (const GridColumn *c = index.isValid() ? column(index.column()) : nullptr;
        c && c->time && role == Qt::EditRole && value.typeId() == QMetaType::QString) {
        // The hour may have one digit: 7:05 passes, while 24:00 and an emptied cell are refused
        // and the stored value stays.
        const QTime t = QTime::fromString(value.toString().trimmed(), QStringLiteral("H:mm"));
        if (!t.isValid()) {
            platform::showMessage(
                QStringLiteral("%1 er ikke et gyldig klokkeslett (tt:mm).").arg(value.toString()));
            return false;
        }
        // The day part stays as stored: only the time of day is edited here.
        QDateTime dt = storedDateTime(index);
        // Without a stored day the time is put on 1899-12-30, so 7:30 typed in an empty cell
        // becomes 1899-12-30 07:30.
        if (!dt.isValid())
            dt = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
        return DatasetModel::setData(index, QDateTime(dt.date(), t), Qt::EditRole);
    }
    if (index.isValid() && size_t(index.column()) < m_cols.size() && m_cols[index.column()].check) {
        if (role != Qt::CheckStateRole)
            return false;
        // Qt::Checked is 2, so callers must pass the check state: a plain 1 or true would store 0.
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
    // Read-only wins over check: the box is still drawn from data but cannot be toggled.
    if (c.readOnly)
        f &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    else if (c.check)
        f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        size_t(section) < m_cols.size() && m_cols[section].caption && *m_cols[section].caption)
        return QString::fromUtf8(m_cols[section].caption);
    return DatasetModel::headerData(section, orientation, role);
}

namespace {

// The list in which a lookup column's key is picked by its name.
class LookupDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // The cast gives null when the view shows another model, such as a proxy, and the cell
        // then gets the standard editor.
        auto *m = qobject_cast<const GridModel *>(index.model());
        const GridColumn *c = m ? m->column(index.column()) : nullptr;
        if (!c || !c->lookup)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *combo = new QComboBox(parent);
        // The blank entry must stay number 0: it lets the user clear the key, and setEditorData
        // falls back on it.
        combo->addItem(QString(), QVariant());
        try {
            for (const auto &[name, key] : GridModel::lookupEntries(*c, true))
                combo->addItem(name, key);
        } catch (const std::exception &) {
            // An empty list: nothing can be picked, and the cell keeps its value.
        }
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const QString v = index.data(Qt::EditRole).toString();
            int at = 0;
            for (int i = 1; i < combo->count(); ++i)
                if (combo->itemData(i).toString() == v)
                    at = i;
            combo->setCurrentIndex(at);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // The entry's key is stored, not its name; the blank entry stores a null value.
            model->setData(index, combo->currentData(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

} // namespace

QTableView *makeGrid(QWidget *parent, const QString &name, platform::DataSource *source,
                     std::vector<GridColumn> columns)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    // Model and delegate are children of the view and are deleted with it. The model must be set
    // before selectionModel() is used below, since setModel gives the view a new selection model.
    auto *model = new GridModel(source, std::move(columns), view);
    view->setModel(model);
    view->setItemDelegate(new LookupDelegate(view));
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
    view->resizeColumnsToContents();
    // From view to dataset. An invalid index, as after a reset, is passed over so that it does not
    // move the dataset's row.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [model](const QModelIndex &current) {
                         if (current.isValid())
                             model->setCurrentRow(current.row());
                     });
    QObject::connect(model, &platform::DatasetModel::currentRowChanged, view, [view](int row) {
        const QModelIndex at = view->currentIndex();
        // From dataset to view. The row comparison ends the circle between the two connections.
        // The column is kept: from cell (2,1), row 4 leads to (4,1); with no current cell the
        // column is -1 and 0 is taken.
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
