#include "articles/VaregruppeTre.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QTreeWidget>

QTreeWidgetItem *FyllVaregruppeTre(QTreeWidget *tree, platform::Dataset &g, const QVariant &valgt)
{
    tree->clear();
    platform::Field &id = g.fieldByName(QStringLiteral("VG_ID"));
    platform::Field &mor = g.fieldByName(QStringLiteral("VG_MOR_VG_ID"));
    platform::Field &navn = g.fieldByName(QStringLiteral("VG_NAVN"));
    QHash<QString, QTreeWidgetItem *> items;
    QList<QPair<QTreeWidgetItem *, QString>> barn;
    for (int r = 0; r < g.rowCount(); ++r) {
        auto *it = new QTreeWidgetItem(
            {g.valueAt(r, navn).toString().trimmed(), g.valueAt(r, id).toString()});
        it->setData(1, Qt::UserRole, g.valueAt(r, id));
        items.insert(g.valueAt(r, id).toString(), it);
        const QVariant m2 = g.valueAt(r, mor);
        barn << qMakePair(it, m2.isNull() ? QStringLiteral("-1") : m2.toString());
    }
    for (const auto &[it, morId] : barn) {
        QTreeWidgetItem *forelder = items.value(morId);
        for (QTreeWidgetItem *p = forelder; p; p = p->parent())
            if (p == it)
                forelder = nullptr;
        if (forelder && forelder != it)
            forelder->addChild(it);
        else
            tree->addTopLevelItem(it);
    }
    QTreeWidgetItem *naa = valgt.isValid() ? items.value(valgt.toString()) : nullptr;
    if (naa) {
        tree->setCurrentItem(naa);
        tree->scrollToItem(naa, QAbstractItemView::PositionAtTop);
    }
    return naa;
}
