/*
 * Shows the current day's workshop appointments in a grid and the purchase-order lines expected
 * that day in a tree. The constructor wires two read-only queries, their views and two jump
 * actions, but reads nothing itself. OppdaterLister binds the same day limits to both queries,
 * opens them, rebuilds the tree and sets which actions are enabled. The grid follows the query's
 * current row, while the tree holds a copy of the rows and finds its order number through an item
 * role. actiOversiktExecute makes the single window on first use and shows the same one after
 * that.
 */
#include "frmOversikt.h"

#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "platform/clock.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "purchasing/BestillingDataModule.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

// Set by actiOversiktExecute and cleared by the destructor, so it is either null or a living
// window.
TfrmOversikt *frmOversikt = nullptr;

namespace {

QLabel *panelCaption(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("background-color: #dde4f0; font-weight: bold; padding: 3px;"));
    return l;
}

// Stored on column 0 of the order and line items of the purchase tree. Supplier items lack it, and
// that is how ValgtBestilling tells them apart.
enum BestillingRoles { BeIdRole = Qt::UserRole + 1 };

} // namespace

TfrmOversikt::TfrmOversikt(QWidget *parent) : TfrmGeneric(parent)
{
    setObjectName(QStringLiteral("frmOversikt"));
    setWindowTitle(QStringLiteral("Dagen i dag"));
    // Without a data module the queries are made with a null connection; setConnection can give
    // them one later.
    platform::Connection *db = Maindatamodule ? Maindatamodule->dbMain.get() : nullptr;

    qryAvtale = new platform::Query(db, this);
    qryAvtale->setObjectName(QStringLiteral("qryAvtale"));
    qryAvtale->setReadOnly(true);
    qryAvtale->setSqlLines(
        {QStringLiteral("SELECT avtalebok.*, or_id, or_bilregnr, ku_navn, "
                        "to_char(ab_fra, 'HH24:MI') as FraTid, to_char(ab_til, 'HH24:MI') as TilTid"),
         QStringLiteral("FROM avtalebok, ordre, kunde"),
         QStringLiteral("WHERE ab_fra >= :fra AND ab_fra < :til"),
         QStringLiteral("AND ab_or_id = or_id AND or_ku_id = ku_id"),
         QStringLiteral("ORDER BY ab_fra")});
    // The names must match the columns of the SELECT above, FraTid and TilTid being the aliases of
    // the to_char texts. The purchase query needs no such labels because its tree sets its own
    // headings.
    for (const auto &[f, caption] : {std::pair{"AB_OR_ID", "Ordrenr"}, std::pair{"FraTid", "Fra"},
                                     std::pair{"TilTid", "Til"},
                                     std::pair{"OR_BILREGNR", "Bilregnr."},
                                     std::pair{"KU_NAVN", "Kunde"}})
        qryAvtale->declareField(QString::fromLatin1(f)).setDisplayLabel(QString::fromUtf8(caption));
    dsAvtale = new platform::DataSource(qryAvtale, this);
    dsAvtale->setObjectName(QStringLiteral("dsAvtale"));

    qryBestilling = new platform::Query(db, this);
    qryBestilling->setObjectName(QStringLiteral("qryBestilling"));
    qryBestilling->setReadOnly(true);
    // There is no ORDER BY here: byggBestillingstre sorts by supplier and order number through its
    // maps, and lines within one order keep the sequence in which the query returns them.
    qryBestilling->setSqlLines(
        {QStringLiteral("SELECT be_id, be_dato, le_navn, bestillinglinje.*"),
         QStringLiteral("FROM bestilling, bestillinglinje, leverandor"),
         QStringLiteral("WHERE be_id = bl_be_id AND be_le_id = le_id"),
         QStringLiteral("AND be_forventetinndato >= :fra AND be_forventetinndato < :til")});
    dsBestilling = new platform::DataSource(qryBestilling, this);
    dsBestilling->setObjectName(QStringLiteral("dsBestilling"));

    actiTilOrdre = new QAction(QStringLiteral("Gå til ordre"), this);
    actiTilOrdre->setObjectName(QStringLiteral("actiTilOrdre"));
    actiTilBestilling = new QAction(QStringLiteral("Gå til bestilling"), this);
    actiTilBestilling->setObjectName(QStringLiteral("actiTilBestilling"));
    connect(actiTilOrdre, &QAction::triggered, this, [this] { platform::guarded([this] { TilOrdre(); }); });
    connect(actiTilBestilling, &QAction::triggered, this,
            [this] { platform::guarded([this] { TilBestilling(); }); });

    auto *lay = new QVBoxLayout(clientArea());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(panelCaption("pnlAvtaleTop",
                                QStringLiteral("  Avtaler (arbeid som skal utføres i dag)"),
                                clientArea()));
    dbgAvtale = new QTableView(clientArea());
    dbgAvtale->setObjectName(QStringLiteral("dbgAvtale"));
    m_avtaleModel = new platform::DatasetModel(dsAvtale, this);
    m_avtaleModel->setColumns({QStringLiteral("AB_OR_ID"), QStringLiteral("FraTid"),
                               QStringLiteral("TilTid"), QStringLiteral("OR_BILREGNR"),
                               QStringLiteral("KU_NAVN")});
    dbgAvtale->setModel(m_avtaleModel);
    dbgAvtale->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAvtale->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgAvtale->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgAvtale->verticalHeader()->hide();
    dbgAvtale->horizontalHeader()->setStretchLastSection(true);
    dbgAvtale->setContextMenuPolicy(Qt::ActionsContextMenu);
    dbgAvtale->addAction(actiTilOrdre);
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would be lost. The chosen row is passed on to the dataset
    // model since TilOrdre reads the query's current row, not the view's selection. An invalid
    // index, as when the list empties, is ignored.
    connect(dbgAvtale->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (cur.isValid())
                    m_avtaleModel->setCurrentRow(cur.row());
            });
    // Double-clicking goes through the action rather than straight to TilOrdre, so a disabled
    // action blocks the double-click as well as the context menu.
    connect(dbgAvtale, &QTableView::doubleClicked, actiTilOrdre, &QAction::trigger);
    lay->addWidget(dbgAvtale, 1);

    lay->addWidget(panelCaption("pnlBestillingTop",
                                QStringLiteral("  Varer som skal komme (forventet ankomst)"),
                                clientArea()));
    dbgBestilling = new QTreeView(clientArea());
    dbgBestilling->setObjectName(QStringLiteral("dbgBestilling"));
    m_bestillingModel = new QStandardItemModel(this);
    m_bestillingModel->setHorizontalHeaderLabels(
        {QStringLiteral("Varenummer"), QStringLiteral("Varenavn"), QStringLiteral("Bestilt"),
         QStringLiteral("Levert")});
    dbgBestilling->setModel(m_bestillingModel);
    dbgBestilling->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBestilling->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The columns are fitted to their contents after each rebuild, so the last one is not
    // stretched over the remaining width.
    dbgBestilling->header()->setStretchLastSection(false);
    dbgBestilling->setContextMenuPolicy(Qt::ActionsContextMenu);
    dbgBestilling->addAction(actiTilBestilling);
    connect(dbgBestilling, &QTreeView::doubleClicked, actiTilBestilling, &QAction::trigger);
    lay->addWidget(dbgBestilling, 1);

    // No rows have been read yet; OppdaterLister switches the actions on when there is something
    // to jump to.
    actiTilOrdre->setEnabled(false);
    actiTilBestilling->setEnabled(false);
    setFindEnabled(false);
    // Runs last so that the queries, actions and views all exist by then.
    FormCreate();
}

TfrmOversikt::~TfrmOversikt()
{
    // Only the window the global points to may clear it; destroying another instance leaves the
    // pointer alone. Once cleared, the next actiOversiktExecute makes a new window.
    if (frmOversikt == this)
        frmOversikt = nullptr;
}

// Both queries are left closed on the new connection, so OppdaterLister has to run before they
// hold rows again. The tree still shows its old items until then, as it is a copy.
void TfrmOversikt::setConnection(platform::Connection *connection)
{
    qryAvtale->close();
    qryAvtale->setConnection(connection);
    qryBestilling->close();
    qryBestilling->setConnection(connection);
}

std::pair<QDateTime, QDateTime> TfrmOversikt::Dagen(const QDate &today)
{
    // Adding a calendar day instead of 24 hours keeps the upper limit at midnight also when the
    // clocks change and the day has 23 or 25 hours. For 14 March the pair is 14 March 00:00 and 15
    // March 00:00, which fits the ">= :fra" and "< :til" tests in both queries.
    return {QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))};
}

void TfrmOversikt::BeforeActivate(TfrmGeneric *WindowLosingFocus)
{
    TfrmGeneric::BeforeActivate(WindowLosingFocus);
    OppdaterLister();
}

void TfrmOversikt::OppdaterLister()
{
    // The day is fetched once and used for both lists, so they cannot end up on different sides of
    // midnight.
    const auto [fra, til] = Dagen(platform::ShopClock::today());
    qryAvtale->close();
    qryAvtale->setParam(QStringLiteral("fra"), fra);
    qryAvtale->setParam(QStringLiteral("til"), til);
    qryAvtale->open();
    dbgAvtale->resizeColumnsToContents();
    actiTilOrdre->setEnabled(!qryAvtale->isEmpty());

    qryBestilling->close();
    qryBestilling->setParam(QStringLiteral("fra"), fra);
    qryBestilling->setParam(QStringLiteral("til"), til);
    qryBestilling->open();
    // Must follow the open, since the tree is filled by walking the query's rows.
    byggBestillingstre();
    // Enabled only where the purchase-order window can be opened.
    QAction *bestilling =
        Hovedvindu ? Hovedvindu->action(QStringLiteral("actiBestilling")) : nullptr;
    // This is the state at the time of the refresh; TilBestilling tests the action again before
    // triggering it. With no main window the jump stays off.
    actiTilBestilling->setEnabled(!qryBestilling->isEmpty() && bestilling &&
                                  bestilling->isEnabled());
}

// Lines grouped by supplier, then by purchase order, both descending, all expanded.
void TfrmOversikt::byggBestillingstre()
{
    // Removing the rows keeps the column headings, which clearing the whole model would drop too.
    m_bestillingModel->removeRows(0, m_bestillingModel->rowCount());
    struct Linje
    {
        QString varenr, navn;
        double bestilt, levert;
    };
    // QMap keeps its keys in ascending order and creates a missing group on first access. Rows for
    // supplier A order 9, supplier B order 12 and supplier B order 15 become A{9} and B{12, 15};
    // the backward loops below then show B with 15 and 12, followed by A with 9.
    QMap<QString, QMap<int, QList<Linje>>> grupper;
    platform::Query &q = *qryBestilling;
    for (q.first(); !q.eof(); q.next()) {
        grupper[q.fieldByName(QStringLiteral("LE_NAVN")).asString()]
               [q.fieldByName(QStringLiteral("BE_ID")).asInteger()]
                   .append({q.fieldByName(QStringLiteral("BL_VA_ID")).asString(),
                            q.fieldByName(QStringLiteral("BL_NAVN")).asString(),
                            q.fieldByName(QStringLiteral("BL_BESTILT")).asFloat(),
                            q.fieldByName(QStringLiteral("BL_LEVERT")).asFloat()});
    }
    const QLocale nb = QLocale();
    // A whole quantity is shown without decimals and others with two, so 3 has none and 2.5 gets
    // two. The decimal sign comes from the default locale.
    auto tall = [&nb](double v) {
        auto *i = new QStandardItem(nb.toString(v, 'f', v == qRound(v) ? 0 : 2));
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return i;
    };
    // Iterates from the end, stepping back before each use because constEnd points past the last
    // element. An empty map gives no pass at all.
    for (auto lev = grupper.constEnd(); lev != grupper.constBegin();) {
        --lev;
        auto *levItem = new QStandardItem(QStringLiteral("Leverandør: %1").arg(lev.key()));
        for (auto be = lev.value().constEnd(); be != lev.value().constBegin();) {
            --be;
            auto *beItem = new QStandardItem(QStringLiteral("Bestillingsnr: %1").arg(be.key()));
            beItem->setData(be.key(), BeIdRole);
            for (const Linje &l : be.value()) {
                auto *nr = new QStandardItem(l.varenr);
                // The line carries its order's number itself, so a selected line needs no lookup
                // in its parent.
                nr->setData(be.key(), BeIdRole);
                beItem->appendRow({nr, new QStandardItem(l.navn), tall(l.bestilt), tall(l.levert)});
            }
            levItem->appendRow(beItem);
        }
        m_bestillingModel->appendRow(levItem);
    }
    dbgBestilling->expandAll();
    for (int c = 0; c < m_bestillingModel->columnCount(); ++c)
        dbgBestilling->resizeColumnToContents(c);
    // Supplier and order rows fill only the first column, so it is spanned over the full width to
    // keep long texts from being cut. The spans belong to the rows now in the model and must be
    // set again after every rebuild.
    for (int r = 0; r < m_bestillingModel->rowCount(); ++r)
        dbgBestilling->setFirstColumnSpanned(r, QModelIndex(), true);
    for (int r = 0; r < m_bestillingModel->rowCount(); ++r) {
        const QModelIndex lev = m_bestillingModel->index(r, 0);
        for (int b = 0; b < m_bestillingModel->rowCount(lev); ++b)
            dbgBestilling->setFirstColumnSpanned(b, lev, true);
    }
}

int TfrmOversikt::ValgtBestilling() const
{
    QModelIndex i = dbgBestilling->currentIndex();
    if (!i.isValid())
        return 0;
    // Only column 0 holds the number: with the current cell under "Levert" on a line of order 15,
    // the step to column 0 finds 15.
    i = i.siblingAtColumn(0);
    // A supplier line: its first purchase order.
    if (!i.data(BeIdRole).isValid() && m_bestillingModel->hasChildren(i))
        i = m_bestillingModel->index(0, 0, i);
    return i.data(BeIdRole).toInt();
}

void TfrmOversikt::TilOrdre()
{
    if (qryAvtale->isEmpty())
        return;
    // Copied before the action runs, so the jump keeps its target even if the action moves or
    // rereads the query.
    const QVariant orId = qryAvtale->fieldByName(QStringLiteral("OR_ID")).value();
    if (Hovedvindu) {
        if (QAction *a = Hovedvindu->action(QStringLiteral("actiOrdre")))
            a->trigger();
    }
    // The module is tested after the action has been triggered, so one created while the order
    // window opens is found as well.
    if (OrdreDataModule)
        OrdreDataModule->LocateOrder(QStringLiteral("or_id"), orId);
}

void TfrmOversikt::TilBestilling()
{
    if (qryBestilling->isEmpty())
        return;
    // The purchase-order window opens here once it exists; until then its action
    // stays disabled and nothing is located.
    if (Hovedvindu) {
        if (QAction *a = Hovedvindu->action(QStringLiteral("actiBestilling")); a && a->isEnabled())
            a->trigger();
    }
}

void actiOversiktExecute()
{
    // The global is set once the window is whole: one that failed while being made
    // is not kept.
    if (!frmOversikt)
        frmOversikt = new TfrmOversikt(nullptr);
    frmOversikt->Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    frmOversikt->FormActivate();
    // Docked in the main window the activation has read the lists.
    if (!genericHost())
        frmOversikt->OppdaterLister();
}
