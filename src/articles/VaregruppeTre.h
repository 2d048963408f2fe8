#pragma once

#include <QVariant>

class QTreeWidget;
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
