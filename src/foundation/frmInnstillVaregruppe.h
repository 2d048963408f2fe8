#pragma once

// The item-group tree of the settings window.

#include <QList>
#include <QTreeWidget>
#include <functional>

namespace platform {
class Connection;
}

namespace InnstillVaregruppe {

// True when `candidate` is `group` or lies anywhere below it.
bool ErSelvEllerUnder(platform::Connection &c, int group, int candidate);

// Moves the groups `moved` under `target`, each by its own update, in one transaction.
// A group that is the target itself is left where it is. A move that would put a group
// under itself or one of its own subgroups is refused (platform::Error, nothing moved):
// a circle of groups has no top and a search restricted to one of them never ends.
void FlyttUnder(platform::Connection &c, const QList<int> &moved, int target);

} // namespace InnstillVaregruppe

// The tree: any node may be dragged onto another; the drop is handed to `onDrop` with
// the dragged groups' ids and the target's, and the tree itself moves nothing (it is
// built again from the table afterwards).
class TVaregruppeTre : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TVaregruppeTre(QWidget *parent = nullptr);
    std::function<void(const QList<int> &moved, int target)> onDrop;
    static constexpr int IdRole = Qt::UserRole + 1;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool ownDrag(const QDropEvent *event) const;
};
