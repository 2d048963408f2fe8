#pragma once

#include <QWidget>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
namespace Ui {
class frmStatistikk;
}
namespace platform {
class Dataset;
}

// Sales per year, month and week as a collapsible tree with totals on every level.
// The owner (article or customer window) supplies the summary dataset; the frame runs
// no SQL of its own. Expected columns, ordered by year, month and week: Vs_Aar, Vs_Mnd,
// Vs_Uke, Vs_OmsEksMva, Vs_Dekningsbidrag, Vs_Antall.
class TfrmStatistikk : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmStatistikk(QWidget *parent = nullptr);
    ~TfrmStatistikk() override;

    // Rebuilds the tree from TheData (opened when closed, read from its first row).
    // Raises platform::Error when a column is missing; the tree is then left empty.
    void Execute(platform::Dataset &TheData);

    // The pop-up menu's commands.
    void VisPrAar();
    void VisPrMaaned();
    void VisPrUke();

    QTreeWidget *StatGrid() const;
    QMenu *pmStatistikk = nullptr;

    // Halves go to the even number, as the figures are rounded before they are summed.
    static double RoundHalfEven(double value);

private:
    Ui::frmStatistikk *ui;
};
