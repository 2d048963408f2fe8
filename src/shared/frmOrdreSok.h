#pragma once

#include "GenericSok.h"

class QPlainTextEdit;
namespace Ui {
class frmOrdreSok;
}

// Order search (key OR_ID), with the current order's text and lines below the result.
class TfrmOrdreSok : public TfrmGenericSok
{
    Q_OBJECT
public:
    explicit TfrmOrdreSok(QWidget *parent = nullptr);
    ~TfrmOrdreSok() override;

    void btnNyttSokClick() override;
    void PrepareSql();
    void setConnection(platform::Connection *connection) override;

    // Centrally managed mode; taken from the main window at creation.
    bool UlmaroStyrt = false;

    Ui::frmOrdreSok *crit;
    QPlainTextEdit *memFritekst = nullptr;
    QTableView *cxGrid1 = nullptr;
    platform::Query *qryOrdrelinjer = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void showCurrentOrder();
    void restoreLastSearch();
    void keepLastSearch();
    bool m_restored = false;
};
