/*
 * Shows and edits one year's sales budget per article group, and compares the turnover of three
 * years in a grid and a bar chart. The report and budget grids are two views of the same dataset,
 * tblSalgsbudsjett, so a month posted in one reaches the sum rows of both through the dataset's
 * afterPost hook. sbtnShowClick opens a year or offers to build it, oppdater rebuilds the figures,
 * and both end in apne, which reopens the dataset. The statistics queries run only while their
 * page is shown. The hooks live in the shared data module and point at this form, so the
 * destructor must remove them.
 */
#include "frmSalgsbudsjett.h"
#include "ui_frmSalgsbudsjett.h"

#include "VareDatamodule.h"
#include "foundation/Installasjon.h"
#include "foundation/Hovedvindu.h"
#include "platform/clock.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

using namespace platform;

// Set by the constructor and cleared by the destructor, so actiSalgsbudsjettExecute can tell
// whether a form exists and reuse it.
TfrmSalgsbudsjett *frmSalgsbudsjett = nullptr;

namespace {

// Endings of the dataset's month fields, as in SB_JAN and SB_OPPN_JAN, and the source of the
// captions, where "JAN" becomes "Jan". They must stay in calendar order, since columns and chart
// bars are matched to months by position.
const char *kMnd[] = {"JAN", "FEB", "MAR", "APR", "MAI", "JUN",
                      "JUL", "AUG", "SEP", "OKT", "NOV", "DES"};

TVareDatamodule &vm()
{
    // Turns a missing data module into an error the user can read instead of a null dereference.
    // The destructor tests VareDatamodule itself, as it must not throw.
    if (!VareDatamodule)
        throw Error(S("Varemodulen er ikke startet."));
    return *VareDatamodule;
}

// Captions of its own per column, and edits only where allowed; every edit is stored at
// once.
class Kolonner : public QIdentityProxyModel
{
public:
    // Captions are matched to columns by position; a column beyond the list falls back to the
    // source's own header. An empty redigerbare makes the whole grid read-only.
    Kolonner(DatasetModel *kilde, QStringList overskrifter, QList<int> redigerbare, QObject *p)
        : QIdentityProxyModel(p), m_kilde(kilde), m_overskrifter(std::move(overskrifter)),
          m_redigerbare(std::move(redigerbare))
    {
        setSourceModel(kilde);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < m_overskrifter.size())
            return m_overskrifter[section];
        return QIdentityProxyModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        // The source's own editable flag is dropped first, so the list alone decides which columns
        // can be edited.
        Qt::ItemFlags f = QIdentityProxyModel::flags(i) & ~Qt::ItemIsEditable;
        return m_redigerbare.contains(i.column()) ? f | Qt::ItemIsEditable : f;
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role == Qt::TextAlignmentRole && i.column() > 0)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QIdentityProxyModel::data(i, role);
    }
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        if (!QIdentityProxyModel::setData(i, v, role))
            return false;
        // Posts right after the value is set, without waiting for the user to leave the row. The
        // post runs afterPost, which recalculates the sum rows.
        Dataset *ds = m_kilde->dataset();
        return guarded([ds] {
            if (ds && ds->isEditing())
                ds->post();
        });
    }

private:
    DatasetModel *m_kilde;
    QStringList m_overskrifter;
    QList<int> m_redigerbare;
};

// The band captions above a grid's header, spanning their columns.
class Band : public QWidget
{
public:
    // Each entry of band is a caption with its first and last column, both included. The widget
    // lies outside the grid and gets no repaint from it, so it listens for column resizing and
    // sideways scrolling itself.
    Band(QTableView *grid, QList<std::tuple<QString, int, int>> band, QWidget *p)
        : QWidget(p), m_grid(grid), m_band(std::move(band))
    {
        setFixedHeight(fontMetrics().height() + 8);
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this] { update(); });
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QHeaderView *h = m_grid->horizontalHeader();
        // The band is the grid's sibling: place it through the screen.
        const int x0 = mapFromGlobal(m_grid->viewport()->mapToGlobal(QPoint(0, 0))).x();
        for (const auto &[tekst, fra, til] : m_band) {
            // sectionViewportPosition already takes the scrolling into account, so a band partly
            // scrolled out starts left of x0. With unscrolled widths of 200, 80, 80 and 80,
            // columns 0 to 3 run from x0 to x0 + 440. The rectangle is one pixel narrower because
            // drawRect puts its outline one pixel past the width.
            const int a = x0 + h->sectionViewportPosition(fra);
            const int b = x0 + h->sectionViewportPosition(til) + h->sectionSize(til);
            const QRect r(a, 0, b - a - 1, height() - 1);
            p.fillRect(r, palette().color(QPalette::Button));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r);
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(r, Qt::AlignCenter, tekst);
        }
    }

private:
    QTableView *m_grid;
    QList<std::tuple<QString, int, int>> m_band;
};

QTableView *lagGrid(QWidget *side, const char *navn)
{
    auto *g = new QTableView(side);
    g->setObjectName(QString::fromLatin1(navn));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    // Makes the grid emit customContextMenuRequested, to which the constructor ties the export
    // menu.
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    return g;
}

// A one-row grid of sums below `grid`, its columns following the grid's.
QTableView *lagSumrad(QTableView *grid, QWidget *side, const char *navn)
{
    auto *s = new QTableView(side);
    s->setObjectName(QString::fromLatin1(navn));
    // The column count is taken from the grid's model, so the grid must have its model before this
    // call.
    s->setModel(new QStandardItemModel(1, grid->model()->columnCount(), s));
    s->horizontalHeader()->hide();
    s->verticalHeader()->hide();
    s->setEditTriggers(QAbstractItemView::NoEditTriggers);
    s->setSelectionMode(QAbstractItemView::NoSelection);
    s->setFocusPolicy(Qt::NoFocus);
    // The hidden scroll bar still works: it is moved by the grid's own bar through the connection
    // below, which keeps sums under their columns.
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    s->setFixedHeight(s->verticalHeader()->defaultSectionSize() + 2 * s->frameWidth());
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionResized, s,
                     [s](int i, int, int w) { s->setColumnWidth(i, w); });
    QObject::connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged,
                     s->horizontalScrollBar(), &QScrollBar::setValue);
    // The signal above reports later changes only, so widths already set on the grid are copied
    // once.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        s->setColumnWidth(c, grid->columnWidth(c));
    return s;
}

// The sums of the columns from `fra` in the grid's rows.
void summer(QTableView *grid, QTableView *sum, int fra)
{
    auto *m = static_cast<QStandardItemModel *>(sum->model());
    QFont fet = sum->font();
    fet.setBold(true);
    // Column 0 gets the caption, and columns between it and fra stay blank. In the report fra is
    // 4, so the year-to-date columns and the percentage have no sum.
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        auto *it = new QStandardItem;
        it->setFont(fet);
        if (c == 0) {
            it->setText(S("Sum"));
        } else if (c >= fra) {
            qint64 s = 0;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                s += grid->model()->index(r, c).data(Qt::EditRole).toLongLong();
            // Written without digit grouping, which lets EksporterTilExcel read the text back as a
            // number.
            it->setText(QString::number(s));
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        // setItem takes ownership and deletes the item it replaces, so repeated calls do not pile
        // up items.
        m->setItem(0, c, it);
    }
}

} // namespace

TfrmSalgsbudsjett::TfrmSalgsbudsjett(QWidget *parent)
    : TfrmGeneric(parent), ui(new Ui::frmSalgsbudsjett)
{
    setObjectName(S("frmSalgsbudsjett"));
    setWindowTitle(S("Salgsbudsjett"));
    ui->setupUi(clientArea());
    frmSalgsbudsjett = this;
    TVareDatamodule &m = vm();
    dsourceMain = m.dsSalgsbudsjett;
    PKFieldName = S("SB_VG_ID");
    DisplayFieldName = S("VAREGRUPPENAVN");

    QStringList mnd;
    QStringList oppnadd, budsjett;
    for (const char *k : kMnd) {
        mnd << S(k).left(1) + S(k).mid(1).toLower();
        oppnadd << S("SB_OPPN_") + S(k);
        budsjett << S("SB_") + S(k);
    }

    // The sales report: so far this year, then per month.
    {
        QWidget *side = ui->tsSalgsrapport;
        grdSalgsrapport = lagGrid(side, "grdSalgsrapport");
        auto *kilde = new DatasetModel(m.dsSalgsbudsjett, grdSalgsrapport);
        // Gives 17 columns: 0 is the group, 1 to 3 the year so far, 4 to 15 the months and 16 the
        // total. OPPN_TOTALT appears twice, at 1 and 16. The captions, the bands, the widths and
        // the 4 passed to summer all depend on this order.
        kilde->setColumns(QStringList{S("VAREGRUPPENAVN"), S("OPPN_TOTALT"), S("BUD_HITTIL"),
                                      S("OPPN_PROSENT")} +
                          oppnadd + QStringList{S("OPPN_TOTALT")});
        grdSalgsrapport->setModel(new Kolonner(
            kilde,
            QStringList{S("Varegruppe"), S("Oppnådd"), S("Budsjett"), S("% oppnådd")} + mnd +
                QStringList{S("Tot")},
            {}, grdSalgsrapport));
        grdSalgsrapport->setEditTriggers(QAbstractItemView::NoEditTriggers);
        side->layout()->addWidget(new Band(grdSalgsrapport,
                                           {{S("Hittil i år"), 0, 3}, {S("Per måned"), 4, 16}},
                                           side));
        side->layout()->addWidget(grdSalgsrapport);
        grdSalgsrapport->setColumnWidth(0, 200);
        for (int c = 1; c < 17; ++c)
            grdSalgsrapport->setColumnWidth(c, c < 4 ? 80 : 56);
        grdSalgsrapportSum = lagSumrad(grdSalgsrapport, side, "grdSalgsrapportSum");
        side->layout()->addWidget(grdSalgsrapportSum);
    }
    // The budget, month by month.
    {
        QWidget *side = ui->tsSalgsbudsjett;
        grdSalgsbudsjett = lagGrid(side, "grdSalgsbudsjett");
        auto *kilde = new DatasetModel(m.dsSalgsbudsjett, grdSalgsbudsjett);
        kilde->setColumns(QStringList{S("VAREGRUPPENAVN")} + budsjett + QStringList{S("TOTALT")});
        // Columns 1 to 12 are the months; the group name in 0 and the total in 13 cannot be
        // edited.
        QList<int> redigerbare;
        for (int c = 1; c <= 12; ++c)
            redigerbare << c;
        grdSalgsbudsjett->setModel(new Kolonner(
            kilde, QStringList{S("Varegruppe")} + mnd + QStringList{S("Tot")}, redigerbare,
            grdSalgsbudsjett));
        side->layout()->addWidget(grdSalgsbudsjett);
        grdSalgsbudsjett->setColumnWidth(0, 200);
        for (int c = 1; c < 14; ++c)
            grdSalgsbudsjett->setColumnWidth(c, 60);
        grdSalgsbudsjettSum = lagSumrad(grdSalgsbudsjett, side, "grdSalgsbudsjettSum");
        side->layout()->addWidget(grdSalgsbudsjettSum);
    }
    // The turnover of three years.
    {
        QWidget *side = ui->tsSalgsstatistikk;
        auto *deler = new QSplitter(Qt::Vertical, side);
        deler->setObjectName(S("splSalgsstatistikk"));
        grdSalgsstatistikk = lagGrid(deler, "grdSalgsstatistikk");
        grdSalgsstatistikk->setContextMenuPolicy(Qt::NoContextMenu);
        auto *kilde = new DatasetModel(new DataSource(m.qrySalgsstatistikk, grdSalgsstatistikk),
                                       grdSalgsstatistikk);
        // Here the short month captions also serve as field names, so the query must deliver its
        // columns as "Jan", "Feb" and so on.
        kilde->setColumns(QStringList{S("Aarstall")} + mnd + QStringList{S("Tot")});
        grdSalgsstatistikk->setModel(new Kolonner(
            kilde, QStringList{S("Årstall")} + mnd + QStringList{S("Tot")}, {},
            grdSalgsstatistikk));
        grdSalgsstatistikk->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (int c = 0; c < 14; ++c)
            grdSalgsstatistikk->setColumnWidth(c, c == 0 ? 70 : 60);
        auto *chart = new QChart;
        chart->setTitle(S("Salgsstatistikk"));
        auto *serie = new QBarSeries(chart);
        const QColor farger[] = {QColor(0x4f, 0x81, 0xbd), QColor(0x9b, 0xbb, 0x59),
                                 QColor(0xc0, 0x50, 0x4d)};
        // Each set gets twelve zeros once, so that VisSalgsstatistikk can overwrite them with
        // replace. Index 0 is the oldest year and 2 the chosen one; farger needs one colour per
        // set.
        for (size_t i = 0; i < serier.size(); ++i) {
            serier[i] = new QBarSet(QString(), serie);
            serier[i]->setColor(farger[i]);
            for (int md = 0; md < 12; ++md)
                serier[i]->append(0);
            serie->append(serier[i]);
        }
        chart->addSeries(serie);
        auto *x = new QBarCategoryAxis(chart);
        x->append(mnd);
        // An axis has to be in the chart before the series can be attached to it, and so does the
        // series itself.
        chart->addAxis(x, Qt::AlignBottom);
        serie->attachAxis(x);
        auto *y = new QValueAxis(chart);
        y->setLabelFormat(S("%g"));
        chart->addAxis(y, Qt::AlignLeft);
        serie->attachAxis(y);
        chart->legend()->setAlignment(Qt::AlignBottom);
        chSalgsstatistikk = new QChartView(chart, deler);
        chSalgsstatistikk->setObjectName(S("chSalgsstatistikk"));
        chSalgsstatistikk->setRenderHint(QPainter::Antialiasing);
        deler->addWidget(grdSalgsstatistikk);
        deler->addWidget(chSalgsstatistikk);
        deler->setStretchFactor(1, 3);
        deler->setSizes({120, 400});
        side->layout()->addWidget(deler);
    }

    for (const auto &[grid, fil] : {std::pair{grdSalgsrapport, "Salgsbudsjett.xlsx"},
                                    std::pair{grdSalgsbudsjett, "budsjett.xlsx"}}) {
        // The grid pointer and file name are copied into the handler, because the loop variables
        // are gone when the menu is requested.
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid = grid, fil = S(fil)](const QPoint &p) {
                    guarded([&] {
                        QMenu meny(this);
                        QAction *a = meny.addAction(S("Eksporter til Excel"));
                        // exec gives null when the menu is dismissed, which never equals the
                        // action, so nothing is exported.
                        if (meny.exec(grid->viewport()->mapToGlobal(p)) == a)
                            EksporterTilExcel(grid, fil);
                    });
                });
    }

    // A new row first gives every group with articles its row of the year.
    m.tblSalgsbudsjett->beforeInsert = [this](Dataset &) {
        vm().OppdaterVaregrupperSalgsbudsjett(QString::number(ui->edAar->value()));
        // The dataset is in the middle of an insert here, so closing and reopening it waits until
        // control is back in the event loop. With this as context, the call is dropped if the form
        // is destroyed first.
        QTimer::singleShot(0, this, [this] { guarded([this] { apne(ui->edAar->value()); }); });
        abortSilently();
    };
    // Rows cannot be deleted from the grids; the attempt ends without a message.
    m.tblSalgsbudsjett->beforeDelete = [](Dataset &) { abortSilently(); };
    m.tblSalgsbudsjett->afterOpen = [this](Dataset &) { oppdaterSummer(); };
    m.tblSalgsbudsjett->afterPost = [this](Dataset &) { oppdaterSummer(); };

    connect(ui->sbtnShow, &QPushButton::clicked, this, [this] { guarded([this] { sbtnShowClick(); }); });
    connect(ui->sbtnOppdater, &QPushButton::clicked, this,
            [this] { guarded([this] { sbtnOppdaterClick(); }); });
    connect(ui->edAar, &QSpinBox::valueChanged, this, [this] { guarded([this] { sbtnShowClick(); }); });
    // Changing the year or updating skips the statistics while their page is hidden, so they are
    // fetched when the user turns to it.
    connect(ui->pcMain, &QTabWidget::currentChanged, this, [this] {
        guarded([this] {
            if (statistikkVist())
                VisSalgsstatistikk(ui->edAar->value());
        });
    });

    {
        // Without the blocker, setting the year would run sbtnShowClick and might ask the user to
        // build the year while the form is still being constructed. The call to apne below opens
        // the year without asking.
        const QSignalBlocker blokk(ui->edAar);
        ui->edAar->setValue(ShopClock::today().year());
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto tilbake = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    apne(ui->edAar->value());
    TfrmGeneric::FormCreate();
}

TfrmSalgsbudsjett::~TfrmSalgsbudsjett()
{
    // The hooks hold a pointer to this form and would be called after its death if left in place.
    // The module may already be gone, in which case there is nothing to clear.
    if (VareDatamodule) {
        VareDatamodule->tblSalgsbudsjett->beforeInsert = nullptr;
        VareDatamodule->tblSalgsbudsjett->beforeDelete = nullptr;
        VareDatamodule->tblSalgsbudsjett->afterOpen = nullptr;
        VareDatamodule->tblSalgsbudsjett->afterPost = nullptr;
    }
    if (frmSalgsbudsjett == this)
        frmSalgsbudsjett = nullptr;
    delete ui;
}

bool TfrmSalgsbudsjett::statistikkVist() const
{
    return ui->pcMain->currentWidget() == ui->tsSalgsstatistikk;
}

void TfrmSalgsbudsjett::Find()
{
    sbtnShowClick();
}

void TfrmSalgsbudsjett::FormActivate()
{
    // Chosen before the year is shown, so that sbtnShowClick finds the statistics page hidden and
    // skips its queries.
    ui->pcMain->setCurrentWidget(ui->tsSalgsrapport);
    const int aar = ShopClock::today().year();
    // A changed value emits valueChanged, which already runs sbtnShowClick; an unchanged one emits
    // nothing, so the year is then shown by a direct call. Doing both would fetch the year twice.
    if (ui->edAar->value() != aar)
        ui->edAar->setValue(aar); // shows the year
    else
        sbtnShowClick();
}

void TfrmSalgsbudsjett::apne(int aar)
{
    Dataset &t = *vm().tblSalgsbudsjett;
    // The new year takes effect when the dataset is opened again. Opening runs afterOpen, which
    // refreshes the sum rows and the update time.
    t.close();
    vm().tblSalgsbudsjett->setParam(S("SbAar"), aar);
    t.open();
}

void TfrmSalgsbudsjett::oppdaterSummer()
{
    summer(grdSalgsrapport, grdSalgsrapportSum, 4);
    summer(grdSalgsbudsjett, grdSalgsbudsjettSum, 1);
    Dataset &t = *vm().tblSalgsbudsjett;
    QDateTime sist;
    // The latest time among the rows is shown. Missing times become invalid date-times, which sort
    // before valid ones and so lose to them. With no rows, or without the field, the label is
    // emptied.
    if (Field *f = t.findField(S("SB_SISTOPPDATERT")))
        for (int r = 0; r < t.rowCount(); ++r)
            sist = std::max(sist, t.valueAt(r, *f).toDateTime());
    ui->dbtSistOppdatert->setText(sist.isValid() ? sist.toString(S("dd.MM.yyyy HH:mm"))
                                                 : QString());
}

void TfrmSalgsbudsjett::sbtnShowClick()
{
    try {
        const int aar = ui->edAar->value();
        const int rader =
            vm().connection()
                ->scalar(S("select count(*) from salgsbudsjett where sb_aar = :aar"),
                         {{S("aar"), aar}})
                .toInt();
        // A year with rows is just opened. For a year without rows the user is asked first, and a
        // no leaves the form showing what it had. The false passed to oppdater keeps it from
        // asking a second time.
        if (rader > 0) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto tilbake = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            apne(aar);
        } else {
            if (!askYesNo(S("Det er ikke laget budsjett/statistikk for året %1. Vil du gjøre "
                            "dette nå ?")
                              .arg(aar)))
                return;
            oppdater(aar, false);
        }
        if (statistikkVist())
            VisSalgsstatistikk(aar);
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        showMessage(errorText(e));
    }
}

void TfrmSalgsbudsjett::sbtnOppdaterClick()
{
    oppdater(ui->edAar->value(), true);
}

void TfrmSalgsbudsjett::oppdater(int aar, bool sporForst)
{
    if (sporForst && !askYesNo(S("Vil du oppdaterere statistikken nå ?")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set up after the question, so a no leaves the dataset open as it was. From here on the year
    // is reopened however the method ends, also after an exception. guarded is needed because the
    // guard runs in a destructor, where a throw would end the program.
    const auto tilbake = qScopeGuard([this, aar] {
        QApplication::restoreOverrideCursor();
        guarded([this, aar] { apne(aar); });
    });
    TVareDatamodule &m = vm();
    m.tblSalgsbudsjett->close();
    // The statistics page needs all three years it shows: for 2024 the loop runs over 2022, 2023
    // and 2024. On the other pages only 2024 is updated.
    const int fra = statistikkVist() ? aar - 2 : aar;
    for (int y = fra; y <= aar; ++y) {
        m.OppdaterVaregrupperSalgsbudsjett(QString::number(y));
        m.OppdaterBudsjett(y);
    }
    if (statistikkVist())
        VisSalgsstatistikk(aar);
}

void TfrmSalgsbudsjett::VisSalgsstatistikk(int aar)
{
    TVareDatamodule &m = vm();
    m.qrySalgsstatistikk->close();
    m.qrySalgsstatistikk->setParam(S("FraAar"), aar - 2);
    m.qrySalgsstatistikk->setParam(S("TilAar"), aar);
    m.qrySalgsstatistikk->open();
    for (int c = 0; c < 14; ++c)
        grdSalgsstatistikk->setColumnWidth(c, c == 0 ? 70 : 60);
    // Query, bar set and year share the index: for 2024, index 0 is 2022, 1 is 2023 and 2 is 2024.
    Query *q[] = {m.qrySeries1, m.qrySeries2, m.qrySeries3};
    double maks = 0;
    for (int i = 0; i < 3; ++i) {
        q[i]->close();
        q[i]->setParam(S("Aar"), aar - 2 + i);
        q[i]->open();
        serier[size_t(i)]->setLabel(QString::number(aar - 2 + i));
        Field &sum = q[i]->fieldByName(S("SumOmsetning"));
        for (int r = 0; r < 12; ++r) {
            // Row r is taken as month r, with 0 for January. If the query gives fewer than twelve
            // rows, the remaining months are set to 0, so no bar keeps a value from the year shown
            // before.
            const double v = r < q[i]->rowCount() ? q[i]->valueAt(r, sum).toDouble() : 0;
            serier[size_t(i)]->replace(r, v);
            maks = std::max(maks, v);
        }
    }
    const auto akser = chSalgsstatistikk->chart()->axes(Qt::Vertical);
    if (!akser.isEmpty()) {
        // Whole numbers on the axis, at steps a reader takes in at a glance.
        auto *y = static_cast<QValueAxis *>(akser.first());
        // Leaves a tenth of headroom above the tallest bar: a maximum of 1000 gives 1100, which
        // applyNiceNumbers then rounds out. Without turnover the range is 0 to 1, as 0 to 0 would
        // leave no axis to draw.
        y->setRange(0, maks > 0 ? maks * 1.1 : 1);
        y->applyNiceNumbers();
        // A low axis may have steps below one, which "%.0f" would round to repeated labels. On a
        // high axis "%g" would write a million as 1e+06.
        y->setLabelFormat(y->max() >= 5 ? QStringLiteral("%.0f") : QStringLiteral("%g"));
    }
}

void TfrmSalgsbudsjett::EksporterTilExcel(QTableView *grid, const QString &filnavn)
{
    const QString sti = (Installasjon().ProgramPath) + filnavn;
    XlsxSheet ark(sti);
    QAbstractItemModel *m = grid->model();
    QStringList overskrifter;
    for (int c = 0; c < m->columnCount(); ++c)
        overskrifter << m->headerData(c, Qt::Horizontal).toString();
    ark.header(overskrifter);
    // Row 0 holds the captions. The counter lives on after the loop and then points just below the
    // data: three groups fill rows 1 to 3, and the sums go in row 4.
    int rad = 1;
    for (int r = 0; r < m->rowCount(); ++r, ++rad)
        for (int c = 0; c < m->columnCount(); ++c)
            ark.cell(rad, c, m->index(r, c).data(Qt::EditRole));
    // Any grid other than the report is taken to be the budget, so a further grid would need its
    // own sum row chosen here.
    QTableView *sum = grid == grdSalgsrapport ? grdSalgsrapportSum : grdSalgsbudsjettSum;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString t = sum->model()->index(0, c).data().toString();
        bool tall = false;
        // Sums are stored as numbers so the spreadsheet can calculate with them; "Sum" and the
        // blank cells do not convert and are written as text.
        const qlonglong v = t.toLongLong(&tall);
        ark.cell(rad, c, tall ? QVariant(v) : QVariant(t));
    }
    // The sheet is closed before the document is opened from the same path.
    ark.close();
    launcher().openDocument(sti);
}

void actiSalgsbudsjettExecute()
{
    // The result of new is not kept here because the constructor stores it in frmSalgsbudsjett.
    // FormActivate runs on each call, so a reused form also returns to the report page and the
    // current year.
    if (!frmSalgsbudsjett)
        new TfrmSalgsbudsjett(nullptr);
    frmSalgsbudsjett->Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    frmSalgsbudsjett->FormActivate();
}
