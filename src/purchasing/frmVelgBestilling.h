#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmVelgBestilling;
}
namespace platform {
class DataSource;
class DatasetModel;
}

// "Velg bestilling": one of the supplier's registered purchase orders (the data
// module's dsOpneBestillinger above, its open lines below). The chosen order is the
// current row of the upper grid when the dialog closes.
class TfrmVelgBestilling : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVelgBestilling(QWidget *parent = nullptr);
    ~TfrmVelgBestilling() override;

    Ui::frmVelgBestilling *ui;

private:
    platform::DatasetModel *m_bestillinger = nullptr;
    platform::DatasetModel *m_linjer = nullptr;
    std::unique_ptr<platform::DataSource> m_dsLinjer;
};

// Shows the chooser over the open purchase orders; false when it was closed without Ok.
bool VelgBestilling();
