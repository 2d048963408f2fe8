#pragma once

#include "shared/Generic.h"

class QTableView;

// "Bilmerker og modeller": the makes and, beside them, the models of the current make,
// edited in the article data module's tables.
class TfrmBilmodell : public TfrmGeneric
{
    Q_OBJECT
public:
    explicit TfrmBilmodell(QWidget *parent = nullptr);
    ~TfrmBilmodell() override;

    QTableView *grdBilmerke = nullptr;
    QTableView *grdBilmodell = nullptr;
};

extern TfrmBilmodell *frmBilmodell;

// The main window's "Bilmerker og modeller": created once, docked.
void actiBilmodellExecute();
