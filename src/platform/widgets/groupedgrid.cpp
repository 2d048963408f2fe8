/*
 * Shows a dataset as a tree of values, either flat or folded into groups with sums below them.
 * load copies the rows into the grid's own vectors, gives each row its group and its place there,
 * adds up the summed columns in whole øre and builds the key lookups, then sizes the columns. The
 * model keeps no data itself but reads the grid's members whenever the view asks, so the members
 * may change only between beginReset and endReset. Columns, group field and key field are set
 * before load, which is what resolves their names to positions.
 */
#include "groupedgrid.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLocale>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The whole øre of an amount as its cell shows it, rounded to two decimals, so that
// the footers add up what the rows show. An amount in whole øre (the double nearest
// to k/100) is k; one with parts of an øre is taken from its two decimals.
qint64 oreAsShown(double x)
{
    // Rounding absorbs the error of the product: 0.29 * 100 falls just short of 29, k becomes 29,
    // and 29 / 100 gives 0.29 back. With 2.675, k is 268 but 2.68 is not x, so the text decides.
    // Below 1e15 a double holds whole numbers exactly, so the cast loses nothing.
    const double k = std::round(x * 100);
    if (std::abs(k) < 1e15 && k / 100 == x)
        return qint64(k);
    // NaN and the infinities fail the comparison above and land here; they add nothing to a sum.
    if (!std::isfinite(x))
        return 0;
    // QString::number writes a dot whatever the locale, so removing it leaves the øre: 2.675 is
    // written "2.67" and gives 267, the same digits its cell shows.
    return QString::number(x, 'f', 2).remove(QLatin1Char('.')).toLongLong();
}

// Whether a key is a whole number, looked up as such rather than as text.
bool isWholeNumber(const QVariant &v)
{
    // load files keys by this test and selectKey looks them up by it, so an int 7 and a qlonglong
    // 7 meet in the same hash. Unsigned 64-bit keys and doubles go by their text.
    switch (v.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return true;
    default: return false;
    }
}

} // namespace

// The tree the grid shows, worked out from the grid's rows and groups. A top-level
// index has internal id 0; a row inside group g has g + 1.
//   grouped:     group rows, each with its data rows and a "Sum" footer; then "Totalt"
//   not grouped: the data rows; then "Totalt"
class GroupedGridModel : public QAbstractItemModel
{
public:
    enum class Node { None, Group, Row, GroupFooter, Total };
    struct At
    {
        Node node = Node::None;
        int group = -1;
        int row = -1; // the data row, in load order
    };

    explicit GroupedGridModel(GroupedGrid *grid) : QAbstractItemModel(grid), g(*grid) {}

    // beginResetModel and endResetModel are protected in Qt; these let the grid bracket its own
    // changes to the members the model reads.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

    int topCount() const
    {
        // "Totalt" exists only when there are rows: three groups give 4 top-level rows, an empty
        // load gives 0.
        const int rows = int(g.m_keys.size());
        const int body = g.m_grouped ? int(g.m_groups.size()) : rows;
        return body + (rows > 0 ? 1 : 0);
    }

    At at(const QModelIndex &i) const
    {
        if (!i.isValid())
            return {};
        const int r = i.row();
        // At the top level the row just past the groups, or past the data rows when not grouped,
        // is "Totalt".
        if (i.internalId() == 0) {
            if (g.m_grouped)
                return r < g.m_groups.size() ? At{Node::Group, r, -1} : At{Node::Total, -1, -1};
            if (r < g.m_keys.size())
                return {Node::Row, 0, r};
            return {Node::Total, -1, -1};
        }
        const int gr = int(i.internalId()) - 1;
        // Inside a group the view's row is a place in the group's list, which at() turns into a
        // load-order row; the place after the last one is the footer.
        const auto &rows = g.m_groups.at(gr).rows;
        return r < rows.size() ? At{Node::Row, gr, rows.at(r)} : At{Node::GroupFooter, gr, -1};
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
            return {};
        // The + 1 keeps children of group 0 apart from top-level rows, whose id is 0. A child of
        // group 2 gets id 3, and parent() takes the 1 off again to find row 2.
        return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : 0);
    }

    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid() || child.internalId() == 0)
            return {};
        return createIndex(int(child.internalId()) - 1, 0, quintptr(0));
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (!parent.isValid())
            return topCount();
        // By Qt's convention children hang under column 0 alone; the other cells of a group row
        // report none.
        if (parent.column() != 0)
            return 0;
        const At a = at(parent);
        return a.node == Node::Group ? int(g.m_groups.at(a.group).rows.size()) + 1 : 0;
    }

    int columnCount(const QModelIndex & = {}) const override
    {
        return int(g.m_columns.size());
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < g.m_columns.size())
            return g.m_columns.at(section).caption;
        return QAbstractItemModel::headerData(section, o, role);
    }

    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        if (!i.isValid())
            return Qt::NoItemFlags;
        // Group and footer rows stay enabled but cannot be selected, so they may take the focus
        // without counting as a data row.
        return at(i).node == Node::Row ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                       : Qt::ItemIsEnabled;
    }

    QVariant data(const QModelIndex &i, int role) const override
    {
        const At a = at(i);
        const int c = i.column();
        const GroupedGrid::Column &col = g.m_columns.at(c);
        const bool numeric =
            col.kind == GroupedGrid::Kind::Money || col.kind == GroupedGrid::Kind::Integer;
        switch (a.node) {
        case Node::None: return {};
        case Node::Row:
            if (role == Qt::DisplayRole)
                return g.cellText(a.row, c);
            if (role == Qt::TextAlignmentRole && numeric)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return {};
        case Node::Group:
            if (role == Qt::DisplayRole && c == 0) {
                const auto &gr = g.m_groups.at(a.group);
                // Only column 0 carries the caption, since load lets it span the whole row.
                // groupCaptions builds the same text and must follow a change here.
                return QStringLiteral("%1 (%2)").arg(gr.value).arg(gr.rows.size());
            }
            if (role == Qt::FontRole)
                return bold();
            return {};
        case Node::GroupFooter:
        case Node::Total:
            if (role == Qt::DisplayRole)
                return footerText(c, a.node == Node::Total ? QStringLiteral("Totalt")
                                                           : QStringLiteral("Sum"),
                                  a.node == Node::Total ? g.m_totals
                                                        : g.m_groups.at(a.group).sums);
            // Alignment follows sum and not kind, so a label standing in a number column that is
            // not summed stays to the left.
            if (role == Qt::TextAlignmentRole && col.sum)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            if (role == Qt::FontRole)
                return bold();
            return {};
        }
        return {};
    }

private:
    QFont bold() const
    {
        QFont f = g.font();
        f.setBold(true);
        return f;
    }

    // A footer shows its label in the first column that is not summed.
    QString footerText(int c, const QString &label, const QVector<qint64> &sums) const
    {
        const GroupedGrid::Column &col = g.m_columns.at(c);
        // With the columns name, amount (summed) and note, the label stands under name, the sum
        // under amount, and note stays empty. When all columns are summed there is no label.
        if (col.sum)
            return QLocale().toString(double(sums.value(c)) / 100, 'f', 2);
        for (int i = 0; i < c; ++i)
            if (!g.m_columns.at(i).sum)
                return {};
        return label;
    }

    GroupedGrid &g;
};

GroupedGrid::GroupedGrid(QWidget *parent) : QTreeView(parent)
{
    m_model = new GroupedGridModel(this);
    setModel(m_model);
    setRootIsDecorated(true);
    // Lets the view take one row's height for all of them instead of measuring each, which matters
    // for long lists.
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(false);
    // setModel creates the selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { Q_EMIT currentRowChanged(); });
    // A double click on a group or footer row is not an activation.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (dataRowOf(i) >= 0)
            Q_EMIT rowActivated();
    });
}

GroupedGrid::~GroupedGrid() = default;

void GroupedGrid::setColumns(const QVector<Column> &columns)
{
    m_model->beginReset();
    m_columns = columns;
    // Until the next load no column knows its field, so cells of rows already loaded show empty.
    // The sums are zeroed to the new length because footers look them up by column.
    m_columnField.fill(-1, columns.size());
    m_totals.fill(0, columns.size());
    for (Group &gr : m_groups)
        gr.sums.fill(0, columns.size());
    m_model->endReset();
}

void GroupedGrid::setGroupField(const QString &field)
{
    // Takes effect at the next load; m_grouped, which the model goes by, is left alone so that it
    // keeps matching the groups in place.
    m_groupField = field;
}

QString GroupedGrid::display(const Column &c, const QVariant &v) const
{
    // A null stays an empty cell instead of turning into 0,00 or 0.
    if (v.isNull() || !v.isValid())
        return QString();
    const QLocale l;
    switch (c.kind) {
    case Kind::Money: return l.toString(v.toDouble(), 'f', 2);
    // Not through QLocale, which by default would put thousands separators into the number.
    case Kind::Integer: return QString::number(v.toLongLong());
    case Kind::Date: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case Kind::DateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    case Kind::Text: break;
    }
    return v.toString();
}

const QVariant &GroupedGrid::valueAt(int row, int field) const
{
    // Gives the function something to refer to when there is no value. References into the rows
    // hold only until the next load.
    static const QVariant none;
    if (field < 0 || row < 0)
        return none;
    if (const int c = m_dataColumn.at(field); c >= 0) {
        const QVector<QVariant> &values = m_data.at(row);
        return c < values.size() ? values.at(c) : none;
    }
    // m_extra is one flat list, row after row: with two such fields, row 3 and extra column 1 are
    // found at 3 * 2 + 1 = 7. The cast widens the product before it can outgrow an int.
    return m_extra.at(qsizetype(row) * m_extraCount + m_extraColumn.at(field));
}

QString GroupedGrid::cellText(int row, int column) const
{
    if (row < 0 || row >= m_keys.size() || column < 0 || column >= m_columns.size())
        return QString();
    return display(m_columns.at(column), valueAt(row, m_columnField.value(column, -1)));
}

void GroupedGrid::load(Dataset &ds, int expandBelow)
{
    // Silences the grid's own signals until load returns, so no currentRowChanged comes from
    // half-filled data. The model is another object, and its reset still reaches the view.
    const QSignalBlocker block(this);
    m_model->beginReset();
    m_fieldNames.clear();
    m_fieldPos.clear();
    m_dataColumn.clear();
    m_extraColumn.clear();
    m_data.clear();
    m_extra.clear();
    m_extraCount = 0;
    m_keys.clear();
    m_rowOfNumber.clear();
    m_rowOfText.clear();
    m_groups.clear();
    m_groupOfRow.clear();
    m_placeOfRow.clear();
    m_totals.fill(0, m_columns.size());

    // Sums, groups and the row count need the complete set, so everything is fetched before
    // anything is read.
    while (ds.canFetchMore())
        ds.fetchMore(10000);
    QVector<Field *> extra;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        Field &f = ds.field(i);
        m_fieldNames << f.name();
        m_fieldPos.insert(f.name().toLower(), i);
        m_dataColumn << f.column();
        // Numbers the fields without a data column in field order: columns 0, -1, 1, -1 give -1,
        // 0, -1, 1. The loop below appends their values in that same order, which valueAt counts
        // on.
        m_extraColumn << (f.column() >= 0 ? -1 : int(extra.size()));
        if (f.column() < 0)
            extra << &f;
    }
    m_extraCount = int(extra.size());
    const int rows = ds.rowCount();
    m_data.reserve(rows);
    m_extra.reserve(qsizetype(rows) * m_extraCount);
    for (int r = 0; r < rows; ++r) {
        m_data << ds.dataValuesAt(r);
        for (Field *f : std::as_const(extra))
            m_extra << ds.valueAt(r, *f);
    }

    // Field names match whatever their case; an unknown name gives -1, for which valueAt returns
    // an invalid value.
    const auto pos = [&](const QString &name) { return m_fieldPos.value(name.toLower(), -1); };
    m_columnField.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        m_columnField[c] = pos(m_columns.at(c).field);
    const int keyPos = m_keyField.isEmpty() ? -1 : pos(m_keyField);
    const int groupPos = m_groupField.isEmpty() ? -1 : pos(m_groupField);
    // Goes by the name being set, not by the field being found: with an unknown group field all
    // rows share one group with an empty value.
    m_grouped = !m_groupField.isEmpty();

    QHash<QString, int> groupOf;
    m_keys.reserve(rows);
    m_groupOfRow.reserve(rows);
    m_placeOfRow.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        const QVariant &key = valueAt(r, keyPos);
        m_keys << key;
        int g = 0;
        if (m_grouped) {
            // Groups are told apart by text, so null and the empty string fall into the same one.
            const QString value = valueAt(r, groupPos).toString();
            const auto it = groupOf.constFind(value);
            if (it != groupOf.cend()) {
                g = it.value();
            } else {
                g = int(m_groups.size());
                groupOf.insert(value, g);
                m_groups.append({value, {}, QVector<qint64>(m_columns.size(), 0)});
            }
        } else if (m_groups.isEmpty()) {
            // Without grouping one nameless group takes all rows, so the bookkeeping below is the
            // same in both cases.
            m_groups.append({QString(), {}, QVector<qint64>(m_columns.size(), 0)});
        }
        Group &gr = m_groups[g];
        m_groupOfRow << g;
        // The place is the list's size before the row is added. Rows with the values A, B, A get
        // groups 0, 1, 0 and places 0, 0, 1.
        m_placeOfRow << int(gr.rows.size());
        gr.rows << r;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (!m_columns.at(c).sum)
                continue;
            // Each amount is rounded before it is added, and to both sums alike, so the group sums
            // add up exactly to the total. A null counts as 0.
            const qint64 ore = oreAsShown(valueAt(r, m_columnField.at(c)).toDouble());
            gr.sums[c] += ore;
            m_totals[c] += ore;
        }
    }
    // A key read twice stands for its first row, as a search from the top finds it.
    for (int r = rows - 1; r >= 0; --r) {
        const QVariant &key = m_keys.at(r);
        // Rows without a key remain in the grid but cannot be found by selectKey.
        if (!key.isValid() || key.isNull())
            continue;
        // insert replaces what is there, which is why the loop runs upwards: a key in rows 2 and 5
        // is first filed under 5, then under 2.
        if (isWholeNumber(key))
            m_rowOfNumber.insert(key.toLongLong(), r);
        else
            m_rowOfText.insert(key.toString(), r);
    }
    m_model->endReset();

    // Spans belong to rows of the new model contents, so they are set after the reset has ended.
    for (int g = 0; m_grouped && g < m_groups.size(); ++g)
        setFirstColumnSpanned(g, QModelIndex(), true);
    fitColumns();
    // With the default limit of 20, 19 rows open expanded and 20 open folded.
    if (rows >= expandBelow)
        collapseAll();
    else
        expandAll();
}

// Every column fits its widest cell, folded away or not, and its caption; the group
// captions span the row, so the first column fits its data rows only. The widest cell
// is looked for among the few candidates that can be it (the longest texts, the
// largest and smallest numbers, one date), not by laying out every cell's text.
void GroupedGrid::fitColumns()
{
    const int rows = int(m_keys.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        const Column &col = m_columns.at(c);
        const int field = m_columnField.at(c);
        QVector<int> candidates;
        if (field >= 0 && rows > 0) {
            switch (col.kind) {
            case Kind::Money:
            case Kind::Integer: {
                int lo = -1, hi = -1;
                double loV = 0, hiV = 0;
                for (int r = 0; r < rows; ++r) {
                    const QVariant &v = valueAt(r, field);
                    if (v.isNull() || !v.isValid())
                        continue;
                    const double d = v.toDouble();
                    if (lo < 0 || d < loV)
                        lo = r, loV = d;
                    if (hi < 0 || d > hiV)
                        hi = r, hiV = d;
                }
                // Both ends are measured because a minus sign and more digits can make the
                // smallest number the widest: -1000,00 against 5,00.
                for (int r : {lo, hi})
                    if (r >= 0)
                        candidates << r;
                break;
            }
            case Kind::Date:
            case Kind::DateTime:
                // Dates of one column share a format and are nearly equal in width, so the first
                // one found stands for all.
                for (int r = 0; r < rows && candidates.isEmpty(); ++r)
                    if (!valueAt(r, field).isNull())
                        candidates << r;
                break;
            case Kind::Text: {
                // The eight longest texts.
                constexpr int kTexts = 8;
                // Kept with the longest first. Several are measured because the character count
                // does not settle the width: a few wide letters can take more room than many
                // narrow ones.
                QVector<std::pair<qsizetype, int>> longest;
                for (int r = 0; r < rows; ++r) {
                    const QVariant &v = valueAt(r, field);
                    // Reads the length of a stored string in place, sparing a copy for each row.
                    const qsizetype n = v.metaType().id() == QMetaType::QString
                                            ? static_cast<const QString *>(v.constData())->size()
                                            : display(col, v).size();
                    if (longest.size() == kTexts && n <= longest.last().first)
                        continue;
                    const auto at = std::find_if(longest.begin(), longest.end(),
                                                 [n](const auto &p) { return p.first < n; });
                    longest.insert(at, {n, r});
                    if (longest.size() > kTexts)
                        longest.removeLast();
                }
                for (const auto &p : longest)
                    candidates << p.second;
                break;
            }
            }
        }
        int w = header()->sectionSizeHint(c);
        // The size hint of a cell leaves out the tree's indentation, which pushes the first column
        // in: two steps for grouped rows with root decoration, one when not grouped.
        const int indent = c == 0 ? indentation() * ((m_grouped ? 1 : 0) +
                                                     (rootIsDecorated() ? 1 : 0))
                                  : 0;
        for (int r : std::as_const(candidates))
            w = std::max(w, sizeHintForIndex(indexOfRow(r).siblingAtColumn(c)).width() + indent);
        // The footers: the label, and the group sums of the largest and smallest size.
        if (rows > 0) {
            const QModelIndex total = m_model->index(m_model->topCount() - 1, c);
            w = std::max(w, sizeHintForIndex(total).width() + (c == 0 ? indent : 0));
            if (m_grouped) {
                // In a column that is not summed all sums are 0, lo and hi both stay at group 0,
                // and its footer measures the label.
                int lo = 0, hi = 0;
                for (int g = 1; g < m_groups.size(); ++g) {
                    if (m_groups.at(g).sums.at(c) < m_groups.at(lo).sums.at(c))
                        lo = g;
                    if (m_groups.at(g).sums.at(c) > m_groups.at(hi).sums.at(c))
                        hi = g;
                }
                for (int g : {lo, hi}) {
                    const QModelIndex parent = m_model->index(g, 0);
                    const QModelIndex footer =
                        m_model->index(m_model->rowCount(parent) - 1, c, parent);
                    w = std::max(w, sizeHintForIndex(footer).width() + indent);
                }
            }
        }
        setColumnWidth(c, w);
    }
}

int GroupedGrid::dataRowOf(const QModelIndex &index) const
{
    const auto a = m_model->at(index);
    return a.node == GroupedGridModel::Node::Row ? a.row : -1;
}

QModelIndex GroupedGrid::indexOfRow(int row) const
{
    if (row < 0 || row >= m_keys.size())
        return {};
    if (!m_grouped)
        return m_model->index(row, 0);
    // The inverse of at(): the row's group gives the parent, its place there the child row.
    return m_model->index(m_placeOfRow.at(row), 0, m_model->index(m_groupOfRow.at(row), 0));
}

void GroupedGrid::expandGroups()
{
    expandAll();
}

QVariant GroupedGrid::currentKey() const
{
    const int r = dataRowOf(currentIndex());
    return r >= 0 ? m_keys.at(r) : QVariant();
}

QVariantMap GroupedGrid::currentValues() const
{
    const int r = dataRowOf(currentIndex());
    if (r < 0)
        return {};
    QVariantMap out;
    // Runs over the dataset's fields, not the columns, so fields that are not shown are included.
    // The names are in lower case.
    for (int f = 0; f < m_fieldNames.size(); ++f)
        out.insert(m_fieldNames.at(f).toLower(), valueAt(r, f));
    return out;
}

bool GroupedGrid::selectKey(const QVariant &key, const QVector<QVariant> &before)
{
    const auto rowOf = [this](const QVariant &k) {
        if (!k.isValid() || k.isNull())
            return -1;
        return isWholeNumber(k) ? m_rowOfNumber.value(k.toLongLong(), -1)
                                : m_rowOfText.value(k.toString(), -1);
    };
    int row = rowOf(key);
    if (row < 0 && key.isValid()) {
        // If before is 10, 11, 12, 13 and both 11 and 12 are gone, asking for 11 lands on 13. A
        // key that before does not hold skips the search and goes to the last row; an invalid key
        // selects nothing.
        const qsizetype at = before.indexOf(key);
        for (qsizetype i = at < 0 ? before.size() : at + 1; i < before.size() && row < 0; ++i)
            row = rowOf(before.at(i));
        if (row < 0 && !m_keys.isEmpty())
            row = rowOf(m_keys.last());
    }
    if (row < 0)
        return false;
    const QModelIndex index = indexOfRow(row);
    // The group is unfolded first, so that the row is on display when it gets the focus.
    if (index.parent().isValid())
        expand(index.parent());
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

bool GroupedGrid::selectRowAt(const QPoint &pos)
{
    const QModelIndex index = indexAt(pos);
    // A group or footer row under the point takes the focus too, though the answer is false; a
    // point below the rows leaves the focus where it was.
    if (index.isValid())
        setCurrentIndex(index);
    return dataRowOf(index) >= 0;
}

qint64 GroupedGrid::totalOre(const QString &field) const
{
    // The first column showing the field answers. A column that is not summed, or a field without
    // a column, gives 0.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return m_totals.value(c);
    return 0;
}

QStringList GroupedGrid::groupCaptions() const
{
    QStringList out;
    // The single group of an ungrouped grid is internal and has no caption.
    if (!m_grouped)
        return out;
    for (const Group &gr : m_groups)
        out << QStringLiteral("%1 (%2)").arg(gr.value).arg(gr.rows.size());
    return out;
}

} // namespace platform
