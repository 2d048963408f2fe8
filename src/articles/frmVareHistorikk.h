#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

class QBarSet;
class QChartView;
class QComboBox;
class QLabel;
class QModelIndex;
class QRadioButton;
class QTableView;
class QWidget;
class TVareDatamodule;
struct TVareVinduTjenester;
namespace Ui {
class frmVare;
}

// The history pages of the article window: the chart of units sold ("Statistikk
// (grafikk)"), who bought the article ("Hvem har kjøpt"), its purchase orders and receipts
// ("Bestillinger") and every stock movement of one department ("Alle bevegelser"). Each
// page opens its query when shown and closes it when another page is.
class TfrmVareHistorikk : public QObject
{
    Q_OBJECT
public:
    TfrmVareHistorikk(Ui::frmVare &ui, TVareVinduTjenester &tjenester, QWidget *vindu);
    ~TfrmVareHistorikk() override;

    // The page shown changed, or the article: open what the page shows, close the rest.
    void SideVist(QWidget *side);

    // The jumps (tests record them): the order window on the order with this key, and the
    // stock count window on a count.
    std::function<void(const QString &felt, const QVariant &verdi)> VisOrdre;
    std::function<void(int vhId)> VisTelling;

    void dbgVaresalgDblClick();
    void dbgBestillingerDblClick();
    void dbgBevegelserDblClick();
    void VisGrafikk();

    QChartView *chStatistikk = nullptr;
    std::array<QBarSet *, 4> serier{};
    QRadioButton *rbVisSolgte = nullptr;
    QRadioButton *rbVisTilbud = nullptr;
    QRadioButton *rbVisOrdrer = nullptr;
    QRadioButton *rbVisSlettede = nullptr;
    QTableView *dbgVaresalg = nullptr;
    QTableView *dbgBestillinger = nullptr;
    QTableView *dbgBevegelser = nullptr;
    QComboBox *lcLager = nullptr;

private:
    TVareDatamodule &vm() const;
    void byggGrafikk();
    void byggVaresalg();
    void byggBestillinger();
    void byggBevegelser();
    void fyllLager();
    void visVaresalg();
    void visBevegelser();

    Ui::frmVare &ui;
    TVareVinduTjenester &m_tjenester;
    QWidget *m_vindu;
    bool m_lagerFylt = false;
};
