#pragma once

#include <QDialog>

class QTableView;
namespace Ui {
class frmVisBilmodeller;
}
namespace platform {
class DataSource;
class DatasetModel;
} // namespace platform

// "Bilmodeller denne delen passer til": the car models an article fits, read-only.
class TfrmVisBilmodeller : public QDialog
{
    Q_OBJECT
public:
    TfrmVisBilmodeller(platform::DataSource *dsBilmodeller, QWidget *parent = nullptr);
    ~TfrmVisBilmodeller() override;

    QTableView *cxGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    Ui::frmVisBilmodeller *ui;
    platform::DatasetModel *m_model = nullptr;
};
