#pragma once

// The grids of the settings window: a dataset shown with the window's own column
// captions, flag columns as check boxes, and the grid's current row kept in step with
// the dataset's.

#include "platform/data/datasetmodel.h"

#include <QDateTime>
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
    bool time = false; // a time of day ("hh:mm") of a date-time column; the date is kept
    // A key picked by name from another dataset: shown as the name, edited in a list.
    platform::Dataset *lookup = nullptr;
    const char *lookupKey = nullptr;
    const char *lookupName = nullptr;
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
    const GridColumn *column(int section) const;
    // The names and keys of a lookup column's dataset; `open`: opened when closed (never
    // while painting, which must not change the datasets).
    static std::vector<std::pair<QString, QVariant>> lookupEntries(const GridColumn &c, bool open);

private:
    QDateTime storedDateTime(const QModelIndex &index) const;
    std::vector<GridColumn> m_cols;
};

// A grid over `source` named `name`, its current row following the dataset's.
QTableView *makeGrid(QWidget *parent, const QString &name, platform::DataSource *source,
                     std::vector<GridColumn> columns);
GridModel *gridModel(QTableView *view);

} // namespace InnstillUi
