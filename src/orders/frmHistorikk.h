#pragma once

#include "shared/Generic.h"
#include "documents/SmsKilde.h"

#include <QColor>
#include <QString>

class QCheckBox;
class QLineEdit;
class QMenu;
class QTableView;
class QTreeWidget;
namespace Ui {
class frmHistorikk;
}
namespace platform {
class DatasetModel;
class Query;
} // namespace platform

// "Historikk på bil og kunde": earlier quotes, orders and invoices found by vehicle,
// customer, numbers, make, model, postal place or text, as a list of orders with the
// current order's lines below, or as order lines grouped by order.
class TfrmHistorikk : public TfrmGeneric, public TSmsKilde
{
    Q_OBJECT
public:
    explicit TfrmHistorikk(QWidget *parent = nullptr);
    ~TfrmHistorikk() override;
    // The SMS compose dialog's recipient when this window is active.
    TSmsVindusregel SmsRegel() override;

    platform::Query *qryHistorikk = nullptr;
    platform::DataSource *dsHistorikk = nullptr;
    platform::Query *qryOrdrelinje = nullptr;
    platform::Query *qryOrdreArbeid = nullptr;

    // The column the order list is ordered by (one of the criteria's columns).
    QString sLastFieldModified = QStringLiteral("OR_BILREGNR");
    int bmLastRec = -1;
    bool bFoundLastRec = false;

    void Find() override;
    // Searches by the criteria in the window's fields; sValue takes no part, the caller
    // fills the criteria first. sFieldName orders the list (an unknown name: by OR_BILREGNR).
    void Display(const QString &sFieldName, const QString &sValue = QString());
    // The main window's delete command on the order list.
    void DeleteRecord() override;
    // A double click: opens the current row's order in the order window.
    void OpenOrder(int orId, bool fromOrderList);
    // "Eksporter til Excel" of either list; the file written.
    QString ExportOrdreliste();
    QString ExportOrdrelinjer();

    // Text colour of an order row.
    static QColor RowColor(int status, double total);

    QLineEdit *edRegnr() const;
    QLineEdit *edOrdrenummer() const;
    QLineEdit *edFakturanr() const;
    QLineEdit *edKundenr() const;
    QLineEdit *edKundeNavn() const;
    QLineEdit *edPoststed() const;
    QLineEdit *edMerke() const;
    QLineEdit *edModell() const;
    QLineEdit *edFritekst() const;
    QCheckBox *cbVisTilbudOrdrer() const;
    QCheckBox *cbVisSlettet() const;
    QCheckBox *cbVisOrdrelinje() const;
    QCheckBox *cbVisOrdreFritekst() const;
    QTableView *dbgOrdreNyDBTableView1() const;
    QTableView *dbgHistorikkOrdrelinjer() const;
    QTreeWidget *dbgOrdreArbeid() const;
    QMenu *pmHistorikk = nullptr;
    QMenu *pmOrdreArbeid = nullptr;

private:
    void cbVisOrdrelinjeClick();
    void cbVisOrdreFritekstClick();
    void fillOrdreArbeid();
    void loadLayout();
    void saveLayout();
    void showOrdreMenu(const QPoint &pos);
    struct Private;
    Private *d;
    Ui::frmHistorikk *ui;
};

extern TfrmHistorikk *frmHistorikk;
