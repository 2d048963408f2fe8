/*
 * Fills a tree widget with article groups and shows it as a drop-down list to pick from.
 * LagVaregruppePopup builds the empty popup once and returns the tree, and VisVaregruppePopup then
 * refills that tree and places the popup at every showing, so the rows are as fresh as the dataset
 * passed in. The popup is reached as the tree's parent widget, so the tree must stay a direct
 * child of the frame. A choice goes back through the `velg` callback.
 */
#include "articles/VaregruppeTre.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/prompt.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QFrame>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

QTreeWidgetItem *FyllVaregruppeTre(QTreeWidget *tree, platform::Dataset &g, const QVariant &valgt)
{
    tree->clear();
    platform::Field &id = g.fieldByName(QStringLiteral("VG_ID"));
    platform::Field &mor = g.fieldByName(QStringLiteral("VG_MOR_VG_ID"));
    platform::Field &navn = g.fieldByName(QStringLiteral("VG_NAVN"));
    QHash<QString, QTreeWidgetItem *> items;
    // Parents are linked in a second pass, because a child row may come before its parent row in
    // the query.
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
        // Walks up from the intended parent to catch a ring. If A names B and B names A, A is hung
        // under B first; for B the walk from A then reaches B, so B goes to the top.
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

QTreeWidget *LagVaregruppePopup(QWidget *eier, const QString &treeName,
                                std::function<void(const QVariant &id, const QString &navn)> velg)
{
    auto *popup = new QFrame(eier, Qt::Popup);
    popup->setObjectName(QStringLiteral("pnlVaregruppePopup"));
    popup->setFrameShape(QFrame::StyledPanel);
    auto *lay = new QVBoxLayout(popup);
    lay->setContentsMargins(1, 1, 1, 1);
    auto *tree = new QTreeWidget(popup);
    tree->setObjectName(treeName);
    tree->setHeaderLabels({QStringLiteral("Varegruppe"), QStringLiteral("Id")});
    tree->setColumnWidth(0, 260);
    lay->addWidget(tree);
    const auto valgt = [tree, popup, velg = std::move(velg)] {
        platform::guarded([&] {
            if (QTreeWidgetItem *it = tree->currentItem()) {
                // Id and name are copied out before `velg` runs, since the callback may refill the
                // tree and so delete the item.
                const QVariant id = it->data(1, Qt::UserRole);
                const QString navn = it->text(0);
                popup->hide();
                velg(id, navn);
            }
        });
    };
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, popup, valgt);
    QObject::connect(tree, &QTreeWidget::itemActivated, popup, valgt);
    return tree;
}

void VisVaregruppePopup(QTreeWidget *tree, QWidget *under, platform::Dataset &grupper,
                        const QVariant &valgt)
{
    FyllVaregruppeTre(tree, grupper, valgt);
    QWidget *popup = tree->parentWidget();
    popup->resize(std::max(under->width(), 360), 400);
    popup->move(under->mapToGlobal(QPoint(0, under->height())));
    popup->show();
    tree->setFocus(Qt::PopupFocusReason);
}
