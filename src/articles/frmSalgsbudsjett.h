#pragma once

#include "shared/Generic.h"

#include <QString>
#include <array>

namespace Ui {
class frmSalgsbudsjett;
}
class QBarSet;
class QChartView;
class QTableView;

// The sales budget: per article group and month of a year the budgeted turnover against
// the turnover invoiced (in whole hundreds), the budget itself for editing, and the
// turnover of three years per month with a chart. A docked window of the main window.
class TfrmSalgsbudsjett : public TfrmGeneric
{
    Q_OBJECT
public:
    explicit TfrmSalgsbudsjett(QWidget *parent = nullptr);
    ~TfrmSalgsbudsjett() override;

    // The same as "Vis".
    void Find() override;
    // The sales report page, and the current year shown.
    void FormActivate();

    void sbtnShowClick();
    void sbtnOppdaterClick();
    // The statistics over the year and the two before it, in the grid and the chart.
    void VisSalgsstatistikk(int aar);
    // The grid's rows and sums to a spreadsheet in the installation folder, then opened.
    void EksporterTilExcel(QTableView *grid, const QString &filnavn);

    Ui::frmSalgsbudsjett *ui;
    QTableView *grdSalgsrapport = nullptr;
    QTableView *grdSalgsrapportSum = nullptr;
    QTableView *grdSalgsbudsjett = nullptr;
    QTableView *grdSalgsbudsjettSum = nullptr;
    QTableView *grdSalgsstatistikk = nullptr;
    QChartView *chSalgsstatistikk = nullptr;
    std::array<QBarSet *, 3> serier{};

private:
    void oppdater(int aar, bool sporForst);
    void apne(int aar);
    void oppdaterSummer();
    bool statistikkVist() const;
};

extern TfrmSalgsbudsjett *frmSalgsbudsjett;

// The main window's "Salgsrapport".
void actiSalgsbudsjettExecute();
