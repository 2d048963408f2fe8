#include "groupedgrid.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"

#include <QHeaderView>
#include <QLocale>

namespace platform {

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kRowRole = Qt::UserRole + 2;
} // namespace

GroupedGrid::GroupedGrid(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(false);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *, QTreeWidgetItem *) { Q_EMIT currentRowChanged(); });
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) {
                if (item && item->data(0, kKeyRole).isValid())
                    Q_EMIT rowActivated();
            });
}

void GroupedGrid::setColumns(const QVector<Column> &columns)
{
    m_columns = columns;
    QStringList captions;
    for (const Column &c : columns)
        captions << c.caption;
    setColumnCount(int(columns.size()));
    setHeaderLabels(captions);
}

void GroupedGrid::setGroupField(const QString &field)
{
    m_groupField = field;
}

QString GroupedGrid::display(const Column &c, const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QString();
    const QLocale l;
    switch (c.kind) {
    case Kind::Money: return l.toString(v.toDouble(), 'f', 2);
    case Kind::Integer: return QString::number(v.toLongLong());
    case Kind::Date: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case Kind::DateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    case Kind::Text: break;
    }
    return v.toString();
}

void GroupedGrid::load(Dataset &ds, int expandBelow)
{
    const QSignalBlocker block(this);
    clear();
    m_keys.clear();
    m_rows.clear();
    m_totals.clear();
    QStringList fields;
    for (int i = 0; i < ds.fieldCount(); ++i)
        fields << ds.field(i).name();
    for (ds.first(); !ds.eof(); ds.next()) {
        QVariantMap row;
        for (const QString &f : fields)
            row.insert(f.toLower(), ds.fieldByName(f).value());
        m_rows << row;
        m_keys << row.value(m_keyField.toLower());
    }

    QMap<QString, QTreeWidgetItem *> groups;
    QMap<QString, QMap<QString, qint64>> groupSums;
    QVector<QString> order;
    const auto addFooter = [&](QTreeWidgetItem *parent, const QString &label,
                               const QMap<QString, qint64> &sums) {
        auto *f = new QTreeWidgetItem(parent);
        QFont bold = font();
        bold.setBold(true);
        bool labelled = false;
        for (int i = 0; i < m_columns.size(); ++i) {
            const Column &c = m_columns.at(i);
            if (c.sum) {
                f->setText(i, QLocale().toString(double(sums.value(c.field.toLower())) / 100,
                                                 'f', 2));
                f->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
            } else if (!labelled) {
                f->setText(i, label);
                labelled = true;
            }
            f->setFont(i, bold);
        }
        f->setFlags(Qt::ItemIsEnabled);
        return f;
    };
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVariantMap &row = m_rows.at(r);
        QTreeWidgetItem *parent = invisibleRootItem();
        QString g;
        if (!m_groupField.isEmpty()) {
            g = row.value(m_groupField.toLower()).toString();
            if (!groups.contains(g)) {
                auto *gi = new QTreeWidgetItem(invisibleRootItem());
                gi->setFirstColumnSpanned(true);
                QFont bold = font();
                bold.setBold(true);
                gi->setFont(0, bold);
                gi->setFlags(Qt::ItemIsEnabled);
                groups.insert(g, gi);
                order << g;
            }
            parent = groups.value(g);
        }
        auto *item = new QTreeWidgetItem(parent);
        item->setData(0, kKeyRole, m_keys.at(r));
        item->setData(0, kRowRole, r);
        for (int i = 0; i < m_columns.size(); ++i) {
            const Column &c = m_columns.at(i);
            const QVariant v = row.value(c.field.toLower());
            item->setText(i, display(c, v));
            if (c.kind == Kind::Money || c.kind == Kind::Integer)
                item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
            if (c.sum) {
                const qint64 ore = qRound64(v.toDouble() * 100);
                groupSums[g][c.field.toLower()] += ore;
                m_totals[c.field.toLower()] += ore;
            }
        }
    }
    for (const QString &g : order) {
        QTreeWidgetItem *gi = groups.value(g);
        gi->setText(0, QStringLiteral("%1 (%2)").arg(g).arg(gi->childCount()));
        addFooter(gi, QStringLiteral("Sum"), groupSums.value(g));
    }
    if (!m_rows.isEmpty())
        addFooter(invisibleRootItem(), QStringLiteral("Totalt"), m_totals);
    // The columns fit every row, folded away or not.
    expandAll();
    for (int i = 0; i < m_columns.size(); ++i)
        resizeColumnToContents(i);
    // The group captions span the row: the first column fits its data rows only.
    if (!m_groupField.isEmpty() && !m_columns.isEmpty()) {
        int w = header()->fontMetrics().horizontalAdvance(m_columns.first().caption) + 16;
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            if ((*it)->data(0, kKeyRole).isValid() || (*it)->parent())
                w = qMax(w, fontMetrics().horizontalAdvance((*it)->text(0)) + 2 * indentation() +
                                12);
        setColumnWidth(0, w);
    }
    if (m_rows.size() >= expandBelow)
        collapseAll();
}

void GroupedGrid::expandGroups()
{
    expandAll();
}

QVariant GroupedGrid::currentKey() const
{
    const QTreeWidgetItem *i = currentItem();
    return i ? i->data(0, kKeyRole) : QVariant();
}

QVariantMap GroupedGrid::currentValues() const
{
    const QTreeWidgetItem *i = currentItem();
    if (!i || !i->data(0, kRowRole).isValid())
        return {};
    return m_rows.value(i->data(0, kRowRole).toInt());
}

QTreeWidgetItem *GroupedGrid::itemOfKey(const QVariant &key) const
{
    for (QTreeWidgetItemIterator it(const_cast<GroupedGrid *>(this)); *it; ++it)
        if ((*it)->data(0, kKeyRole).isValid() && (*it)->data(0, kKeyRole) == key)
            return *it;
    return nullptr;
}

bool GroupedGrid::selectKey(const QVariant &key, const QVector<QVariant> &before)
{
    QTreeWidgetItem *item = key.isValid() ? itemOfKey(key) : nullptr;
    if (!item && key.isValid()) {
        const qsizetype at = before.indexOf(key);
        for (qsizetype i = at < 0 ? before.size() : at + 1; i < before.size() && !item; ++i)
            item = itemOfKey(before.at(i));
        if (!item && !m_keys.isEmpty())
            item = itemOfKey(m_keys.last());
    }
    if (!item)
        return false;
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

qint64 GroupedGrid::totalOre(const QString &field) const
{
    return m_totals.value(field.toLower());
}

QStringList GroupedGrid::groupCaptions() const
{
    QStringList out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->childCount() > 0)
            out << topLevelItem(i)->text(0);
    return out;
}

} // namespace platform
