#pragma once

#include <QVariant>
#include <functional>

class QTreeWidget;
class QWidget;
class QTreeWidgetItem;
namespace platform {
class Dataset;
}

// The article groups as a tree (name, id; the id in column 1's UserRole), built from
// the rows of a group query (VG_ID, VG_MOR_VG_ID, VG_NAVN) such as
// VareDatamodule.qryVaregruppeSok. Groups whose parent is missing, or that would hang
// below themselves, stay at the top. `valgt` becomes the current item when it is there.
QTreeWidgetItem *FyllVaregruppeTre(QTreeWidget *tree, platform::Dataset &grupper,
                                   const QVariant &valgt = QVariant());

// The group tree as a drop-down: a popup frame ("pnlVaregruppePopup") owned by `eier`
// holding the tree (`treeName`). A double click or Enter on a group closes the popup and
// hands the group's id and name to `velg` (its raise shown as an error message).
QTreeWidget *LagVaregruppePopup(QWidget *eier, const QString &treeName,
                                std::function<void(const QVariant &id, const QString &navn)> velg);
// Fills the popup's tree from `grupper` and drops it down below `under`.
void VisVaregruppePopup(QTreeWidget *tree, QWidget *under, platform::Dataset &grupper,
                        const QVariant &valgt);
