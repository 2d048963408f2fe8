/*
 * Adds appointment criteria to the generic search window; PrepareSql() turns them into query
 * conditions and parameters.
 */
#pragma once

#include "shared/GenericSok.h"

namespace Ui {
class frmAvtaleSok;
}

// Appointment search (key AB_ID).
class TfrmAvtaleSok : public TfrmGenericSok
{
    Q_OBJECT
public:
    explicit TfrmAvtaleSok(QWidget *parent = nullptr);
    ~TfrmAvtaleSok() override;

    void btnNyttSokClick() override;
    void PrepareSql();

    Ui::frmAvtaleSok *crit;
};
