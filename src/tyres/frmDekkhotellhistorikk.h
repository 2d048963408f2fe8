#pragma once

#include <QDialog>

namespace Ui {
class frmDekkhotellhistorikk;
}
namespace platform {
class Query;
class DataSource;
class DatasetModel;
} // namespace platform

// Every wheel of every storage period of one agreement, newest period first.
class TfrmDekkhotellhistorikk : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDekkhotellhistorikk(int DhaId, QWidget *parent = nullptr);
    ~TfrmDekkhotellhistorikk() override;

    platform::Query *qryHistorikk = nullptr;

private:
    Ui::frmDekkhotellhistorikk *ui;
    platform::DataSource *ds = nullptr;
    platform::DatasetModel *model = nullptr;
};
