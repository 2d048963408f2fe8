#pragma once

#include "shared/Generic.h"

#include <QDateTime>

class QAction;
class QLabel;
class QStandardItemModel;
class QTableView;
class QTreeView;
namespace platform {
class Connection;
class DataSource;
class DatasetModel;
class Query;
} // namespace platform

// "Dagen i dag": today's appointments and the purchase-order lines expected today,
// with a jump to the order or the purchase order. Docked; refreshed on every activation.
class TfrmOversikt : public TfrmGeneric
{
    Q_OBJECT
public:
    explicit TfrmOversikt(QWidget *parent = nullptr);
    ~TfrmOversikt() override;

    void setConnection(platform::Connection *connection);
    void BeforeActivate(TfrmGeneric *WindowLosingFocus) override;
    // Reads both lists again for the shop's current day.
    void OppdaterLister();
    // The day read: from its 00:00 up to, not including, the next day's 00:00.
    static std::pair<QDateTime, QDateTime> Dagen(const QDate &today);

    platform::Query *qryAvtale = nullptr;
    platform::DataSource *dsAvtale = nullptr;
    platform::Query *qryBestilling = nullptr;
    platform::DataSource *dsBestilling = nullptr;
    QAction *actiTilOrdre = nullptr;
    QAction *actiTilBestilling = nullptr;
    QTableView *dbgAvtale = nullptr;
    QTreeView *dbgBestilling = nullptr;

    // The purchase order of the current line of the purchase tree; 0 without one.
    int ValgtBestilling() const;

private:
    void TilOrdre();
    void TilBestilling();
    void byggBestillingstre();

    platform::DatasetModel *m_avtaleModel = nullptr;
    QStandardItemModel *m_bestillingModel = nullptr;
};

extern TfrmOversikt *frmOversikt;

// The main window's "Oversikt over dagen i dag": created once, docked.
void actiOversiktExecute();
