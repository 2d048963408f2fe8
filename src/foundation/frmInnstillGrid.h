#pragma once

// The grids of the settings window: a dataset shown with the window's own column
// captions, flag columns as check boxes, and the grid's current row kept in step with
// the dataset's.

#include "platform/data/datasetmodel.h"

#include <QStringList>
#include <QTableView>
#include <vector>

namespace InnstillUi {

struct GridColumn
{
    const char *field;
    const char *caption; // empty: the field's name
    bool check = false;  // a 1/0 flag shown as a check box
    bool readOnly = false;
};

class GridModel : public platform::DatasetModel
{
    Q_OBJECT
public:
    GridModel(platform::DataSource *source, std::vector<GridColumn> columns, QObject *parent);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<GridColumn> m_cols;
};

// A grid over `source` named `name`, its current row following the dataset's.
QTableView *makeGrid(QWidget *parent, const QString &name, platform::DataSource *source,
                     std::vector<GridColumn> columns);
GridModel *gridModel(QTableView *view);

} // namespace InnstillUi
