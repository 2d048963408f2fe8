#pragma once

#include "shared/GenericEmpty.h"

class QLineEdit;
class QPushButton;
class QTableView;
namespace Ui {
class frmEkskluderRegnrPkk;
}
namespace platform {
class DatasetModel;
class Query;
} // namespace platform

// The registration numbers that get no inspection reminder or customer letter, edited
// in one grid on the main data module's qryEkskluderPkkRegnr. Modal.
class TfrmEkskluderRegnrPkk : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmEkskluderRegnrPkk(QWidget *parent = nullptr);
    ~TfrmEkskluderRegnrPkk() override;

    // Entering the grid of an empty list starts a new row.
    void dbgRegnrEnter();
    // Enter in the search field: the first number that begins with the text.
    void edRegnrKeyDown(QKeyEvent *event);
    // Stores a row being typed; false (the error shown) when it cannot be stored.
    bool FormClose();

    QTableView *dbgRegnr;
    QLineEdit *edRegnr;
    QPushButton *btnLukk;
    platform::Query *qry = nullptr;

protected:
    void FormShow() override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void velgGjeldende();
    void lagreRedigering();
    Ui::frmEkskluderRegnrPkk *ui;
    platform::DatasetModel *m_model = nullptr;
};
