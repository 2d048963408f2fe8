#pragma once

#include "mainwindow/GenericSok.h"

namespace Ui {
class frmVareSok;
}

// Article search (key VA_ID): one row per article and department stock row.
class TfrmVareSok : public TfrmGenericSok
{
    Q_OBJECT
public:
    explicit TfrmVareSok(QWidget *parent = nullptr);
    ~TfrmVareSok() override;

    void btnNyttSokClick() override;
    // The query builder: rewrites the condition line of qryFind with bound parameters.
    void PrepareSql();
    void setConnection(platform::Connection *connection) override;

    Ui::frmVareSok *crit;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void fillDepartments();
};
