/*
 * Turns sales rows sorted by year, month and week into a three-level tree with turnover,
 * contribution and quantity on each node. Execute walks the dataset once, opens a node when its
 * key changes and adds the row's rounded figures to the three nodes then open. The sums stay as
 * numbers in the nodes, and their text is written when the next node of that level starts or the
 * rows run out. The menu commands afterwards just expand or collapse nodes and leave the dataset
 * alone.
 */
#include "frmStatistikk.h"

#include "platform/Conversions.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmStatistikk.h"

#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include <cmath>

namespace {

// The loops over the figures run from colOms to colAntall, so those three must stay adjacent with
// these two at the ends.
enum Column { colPeriode = 0, colOms = 1, colBidrag = 2, colAntall = 3 };

// The running totals of one node; kept in the item itself so they live and die with it.
struct Totals
{
    qint64 oms = 0;
    qint64 bidrag = 0;
    double antall = 0;
};

class StatItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    Totals totals;
};

QString formatWhole(qint64 v)
{
    return QString::number(v);
}

// "0.00" with the shop's decimal comma and no thousands separator.
QString formatQuantity(double v)
{
    return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

void finish(StatItem *node)
{
    // Execute closes the previous node before it opens the next; on the first row, or with no rows
    // at all, there is none.
    if (!node)
        return;
    node->setText(colOms, formatWhole(node->totals.oms));
    node->setText(colBidrag, formatWhole(node->totals.bidrag));
    node->setText(colAntall, formatQuantity(node->totals.antall));
}

StatItem *newNode(QTreeWidget *tree, StatItem *parent, const QString &text)
{
    // The constructor attaches the item to its parent or to the tree, which then owns it; clear()
    // in Execute deletes the nodes together with their totals.
    auto *item = parent ? new StatItem(parent) : new StatItem(tree);
    item->setText(colPeriode, text);
    for (int c = colOms; c <= colAntall; ++c)
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void setExpandedBelow(QTreeWidgetItem *item, bool expanded)
{
    item->setExpanded(expanded);
    for (int i = 0; i < item->childCount(); ++i)
        setExpandedBelow(item->child(i), expanded);
}

} // namespace

TfrmStatistikk::TfrmStatistikk(QWidget *parent) : QWidget(parent), ui(new Ui::frmStatistikk)
{
    ui->setupUi(this);
    QTreeWidget *grid = ui->StatGrid;
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->header()->setSectionsMovable(false);
    grid->header()->setSectionResizeMode(colPeriode, QHeaderView::Stretch);
    // With the last section stretched, the quantity column would take spare width meant for the
    // period column.
    grid->header()->setStretchLastSection(false);
    grid->header()->setMinimumSectionSize(70);
    for (int c = colOms; c <= colAntall; ++c) {
        grid->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        grid->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }

    pmStatistikk = new QMenu(this);
    pmStatistikk->setObjectName(QStringLiteral("pmStatistikk"));
    auto add = [this](const char *name, const QString &caption, void (TfrmStatistikk::*fn)()) {
        QAction *a = pmStatistikk->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this,
                [this, fn] { platform::guarded([this, fn] { (this->*fn)(); }); });
    };
    add("mnuVisPrAar", QStringLiteral("Vis pr år"), &TfrmStatistikk::VisPrAar);
    add("mnuVisPrMaaned", QStringLiteral("Vis pr. måned"), &TfrmStatistikk::VisPrMaaned);
    add("mnuVisPrUke", QStringLiteral("Vis pr. uke"), &TfrmStatistikk::VisPrUke);
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The position arrives in viewport coordinates, so the viewport does the mapping; mapped
        // from the tree itself, the menu would be off by the header's height.
        pmStatistikk->popup(ui->StatGrid->viewport()->mapToGlobal(pos));
    });
}

TfrmStatistikk::~TfrmStatistikk()
{
    delete ui;
}

QTreeWidget *TfrmStatistikk::StatGrid() const
{
    return ui->StatGrid;
}

// Works from the floor, so the fraction lies between 0 and 1 for negative values too. On an exact
// half the even neighbour wins: 2.5 gives 2, 3.5 gives 4, and -2.5, with floor -3, gives -2.
double TfrmStatistikk::RoundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff > 0.5)
        return lower + 1;
    if (diff < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

void TfrmStatistikk::Execute(platform::Dataset &TheData)
{
    QTreeWidget *grid = ui->StatGrid;
    grid->clear();
    if (!TheData.isActive())
        TheData.open();
    // The columns are looked up before painting is switched off, so a missing one raises while the
    // tree is empty and still repaints.
    platform::Field &fAar = TheData.fieldByName(QStringLiteral("Vs_Aar"));
    platform::Field &fMnd = TheData.fieldByName(QStringLiteral("Vs_Mnd"));
    platform::Field &fUke = TheData.fieldByName(QStringLiteral("Vs_Uke"));
    platform::Field &fOms = TheData.fieldByName(QStringLiteral("Vs_OmsEksMva"));
    platform::Field &fBidrag = TheData.fieldByName(QStringLiteral("Vs_Dekningsbidrag"));
    platform::Field &fAntall = TheData.fieldByName(QStringLiteral("Vs_Antall"));

    // A big summary is built without repainting for every node.
    grid->setUpdatesEnabled(false);
    StatItem *year = nullptr;
    StatItem *month = nullptr;
    StatItem *week = nullptr;
    qint64 lastYear = 0, lastMonth = 0, lastWeek = 0;
    TheData.first();
    while (!TheData.eof()) {
        const auto aar = qint64(RoundHalfEven(fAar.asFloat()));
        const auto mnd = qint64(RoundHalfEven(fMnd.asFloat()));
        const auto uke = qint64(RoundHalfEven(fUke.asFloat()));
        const auto oms = qint64(RoundHalfEven(fOms.asFloat()));
        const auto bidrag = qint64(RoundHalfEven(fBidrag.asFloat()));
        // Quantities are rounded per row as well, so 1.5 and 2.5 are added as 2 + 2 and show as
        // 4,00.
        const double antall = RoundHalfEven(fAntall.asFloat());

        bool newYear = false, newMonth = false;
        // The null test opens the first year whatever its number is; the starting 0 in lastYear is
        // not relied on.
        if (!year || aar != lastYear) {
            finish(year);
            year = newNode(grid, nullptr, QString::number(aar));
            newYear = true;
        }
        // A new year forces a new month even when the month number repeats, as from December one
        // year to December the next with no sales between; the week below follows the same rule. A
        // week that spans two months thus gets a node under each, with its own share of the
        // totals.
        if (newYear || mnd != lastMonth) {
            finish(month);
            month = newNode(grid, year, Conversions::ShortMonthNames(int(mnd)));
            newMonth = true;
        }
        if (newMonth || uke != lastWeek) {
            finish(week);
            week = newNode(grid, month, QStringLiteral("Uke %1").arg(uke));
        }
        // The same rounded figures go to the three levels, so a year equals the sum of its months
        // and a month the sum of its weeks.
        for (StatItem *n : {year, month, week}) {
            n->totals.oms += oms;
            n->totals.bidrag += bidrag;
            n->totals.antall += antall;
        }
        lastYear = aar;
        lastMonth = mnd;
        lastWeek = uke;
        TheData.next();
    }
    // The last node on each level had no successor to trigger the writing of its text.
    finish(year);
    finish(month);
    finish(week);
    grid->setUpdatesEnabled(true);
}

// Collapses the months too, so a year opened by hand afterwards shows its months closed.
void TfrmStatistikk::VisPrAar()
{
    QTreeWidget *grid = ui->StatGrid;
    for (int i = 0; i < grid->topLevelItemCount(); ++i)
        setExpandedBelow(grid->topLevelItem(i), false);
}

void TfrmStatistikk::VisPrMaaned()
{
    QTreeWidget *grid = ui->StatGrid;
    for (int i = 0; i < grid->topLevelItemCount(); ++i) {
        QTreeWidgetItem *year = grid->topLevelItem(i);
        setExpandedBelow(year, false);
        year->setExpanded(true);
        for (int m = 0; m < year->childCount(); ++m)
            setExpandedBelow(year->child(m), true);
    }
}

void TfrmStatistikk::VisPrUke()
{
    QTreeWidget *grid = ui->StatGrid;
    // topLevelItem(0) is null in an empty tree, and setExpandedBelow dereferences its argument.
    // Years after the first keep the state they have.
    if (grid->topLevelItemCount() > 0)
        setExpandedBelow(grid->topLevelItem(0), true);
}
