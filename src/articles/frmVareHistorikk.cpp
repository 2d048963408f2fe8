/*
 * Fills four history pages of the article window: a sales chart per month, sales lines, purchase
 * orders and stock movements. The constructor builds the pages once, and it needs the article data
 * module to exist because the grids bind to that module's datasets. After that SideVist is the
 * entry point: it gets the page now shown, loads that page's query and closes the grid queries of
 * the others. A double click first moves the dataset to the clicked row, then reads that row's
 * fields and jumps to the order, receipt, purchase order or stock count through the window's
 * services or a callback.
 */
#include "frmVareHistorikk.h"

#include "VareDatamodule.h"
#include "VareHistorikk.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "frmVare.h"
#include "frmVaretelling.h"
#include "platform/Conversions.h"
#include "orders/OrdreDataModule.h"
#include "platform/clock.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmVare.h"
#include "platform/utf8.h"
#include "platform/data/table.h"
#include "purchasing/frmBestilling.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QTableView>
#include <QToolTip>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

using namespace platform;

namespace {

// The movements grid: the count and starting-stock rows stand out, bold and red on the
// tooltip colour.
class BevegelseModell : public QIdentityProxyModel
{
public:
    // The source is kept as a DatasetModel as well, since uthevet needs its dataset and the base
    // class hands back a plain item model.
    BevegelseModell(DatasetModel *kilde, QObject *parent)
        : QIdentityProxyModel(parent), m_kilde(kilde)
    {
        setSourceModel(kilde);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Three roles are answered here, and just for highlighted rows; the text and the other
        // roles come from the source unchanged.
        if (role == Qt::FontRole || role == Qt::ForegroundRole || role == Qt::BackgroundRole) {
            if (uthevet(index.row())) {
                if (role == Qt::FontRole) {
                    QFont f;
                    f.setBold(true);
                    return f;
                }
                if (role == Qt::ForegroundRole)
                    return QColor(Qt::red);
                return QToolTip::palette().color(QPalette::ToolTipBase);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
    // Decides from the Melding text alone: an empty text gives false, "Nåværende beholdning" gives
    // false, another text gives true. The row number is used directly on the dataset, which works
    // because an identity proxy keeps the source's row order.
    bool uthevet(int row) const
    {
        Dataset *ds = m_kilde->dataset();
        Field *m = ds ? ds->findField(S("Melding")) : nullptr;
        // A view can ask for a row while the dataset is closed or has shrunk, so a missing field
        // or a row outside the range counts as not highlighted.
        if (!m || row < 0 || row >= ds->rowCount())
            return false;
        const QString t = ds->valueAt(row, *m).toString();
        return !t.isEmpty() && t != S("Nåværende beholdning");
    }

private:
    DatasetModel *m_kilde;
};

// Builds a read-only grid at the end of the page's layout, so the page must already have one. The
// grid owns its DatasetModel, and callers may cast model() back to that type until they put
// another model on top.
QTableView *lagGrid(QWidget *side, const char *navn, DataSource *ds, const QStringList &kolonner)
{
    auto *g = new QTableView(side);
    g->setObjectName(QString::fromLatin1(navn));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->horizontalHeader()->setStretchLastSection(true);
    auto *modell = new DatasetModel(ds, g);
    modell->setColumns(kolonner);
    g->setModel(modell);
    // Keeps the dataset's current row equal to the selected grid row. An invalid index, as when
    // the selection is cleared, leaves the dataset where it stands.
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, g,
                     [modell](const QModelIndex &i) {
                         guarded([&] {
                             if (i.isValid())
                                 modell->setCurrentRow(i.row());
                         });
                     });
    side->layout()->addWidget(g);
    return g;
}

void etiketter(Dataset &ds, std::initializer_list<std::pair<const char *, const char *>> l)
{
    for (const auto &[felt, tekst] : l)
        ds.declareField(S(felt)).setDisplayLabel(S(tekst));
}

// The current row of a grid's dataset, or -1 without rows.
int radI(QTableView *g)
{
    // The model is either the DatasetModel itself or, for the movements grid, a proxy on top of
    // it; both lead to the same dataset.
    auto *m = qobject_cast<DatasetModel *>(g->model());
    if (!m) {
        auto *p = qobject_cast<QAbstractProxyModel *>(g->model());
        m = p ? qobject_cast<DatasetModel *>(p->sourceModel()) : nullptr;
    }
    Dataset *ds = m ? m->dataset() : nullptr;
    if (!ds || !ds->isActive() || ds->rowCount() == 0)
        return -1;
    // The dataset is moved to the grid's row before returning, and the double-click handlers rely
    // on this when they read fields right afterwards. Without a grid row the model's own current
    // row is the answer.
    const QModelIndex i = g->currentIndex();
    if (i.isValid())
        m->setCurrentRow(i.row());
    return m->currentRow();
}

} // namespace

TfrmVareHistorikk::TfrmVareHistorikk(Ui::frmVare &u, TVareVinduTjenester &tjenester,
                                     QWidget *vindu)
    : QObject(vindu), ui(u), m_tjenester(tjenester), m_vindu(vindu)
{
    setObjectName(S("VareHistorikk"));
    // The order window is started before the record is looked up, and OrdreDataModule is tested
    // after that, so a module created by the action is also found. Without the service the lookup
    // still runs.
    VisOrdre = [this](const QString &felt, const QVariant &verdi) {
        if (m_tjenester.KjorHandling)
            m_tjenester.KjorHandling(S("actiOrdre"));
        if (OrdreDataModule)
            OrdreDataModule->LocateOrder(felt, verdi);
    };
    VisTelling = [](int vhId) { VisVaretelling(vhId); };
    byggGrafikk();
    byggVaresalg();
    byggBestillinger();
    byggBevegelser();
}

TfrmVareHistorikk::~TfrmVareHistorikk() = default;

// The single way to the data module here; a missing module becomes an error with a readable text
// instead of a null access.
TVareDatamodule &TfrmVareHistorikk::vm() const
{
    if (!VareDatamodule)
        throw Error(S("Varemodulen er ikke startet."));
    return *VareDatamodule;
}

// Creates the chart with its axes and empty bars; the figures come later from VisGrafikk, which
// changes the same bar sets in place.
void TfrmVareHistorikk::byggGrafikk()
{
    auto *chart = new QChart;
    chart->setTitle(S("Antall solgte enheter"));
    auto *serie = new QBarSeries(chart);
    // The order matters: position 0 is this year and position 3 is three years ago, and VisGrafikk
    // copies its yearly rows by the same index.
    const std::array<std::pair<const char *, QColor>, 4> farger{
        {{"I år", Qt::red}, {"I fjor", Qt::green}, {"2 år siden", Qt::yellow},
         {"3 år siden", Qt::blue}}};
    for (size_t i = 0; i < farger.size(); ++i) {
        serier[i] = new QBarSet(S(farger[i].first), serie);
        serier[i]->setColor(farger[i].second);
        // Twelve zeros give January to December a place, because VisGrafikk replaces values by
        // month index and adds none.
        for (int m = 0; m < 12; ++m)
            serier[i]->append(0);
        serie->append(serier[i]);
    }
    chart->addSeries(serie);
    auto *x = new QBarCategoryAxis(chart);
    for (int m = 1; m <= 12; ++m)
        x->append(Conversions::ShortMonthNames(m));
    // An axis can be attached to a series just when both belong to the chart, hence addSeries and
    // addAxis before attachAxis.
    chart->addAxis(x, Qt::AlignBottom);
    serie->attachAxis(x);
    auto *y = new QValueAxis(chart);
    y->setLabelFormat(S("%g"));
    y->setMin(0);
    chart->addAxis(y, Qt::AlignLeft);
    serie->attachAxis(y);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chStatistikk = new QChartView(chart, ui.tsStatistikk2);
    chStatistikk->setObjectName(S("chStatistikk"));
    chStatistikk->setRenderHint(QPainter::Antialiasing);
    ui.tsStatistikk2->layout()->addWidget(chStatistikk);
}

// Reads qryStatistikk as it stands and does not reopen it; SideVist does that first. The four
// years are counted back from the shop clock's year.
void TfrmVareHistorikk::VisGrafikk()
{
    TVareDatamodule &m = vm();
    const VareHistorikk::Manedstall tall =
        VareHistorikk::AntallPerManed(*m.qryStatistikk, ShopClock::today().year());
    double maks = 0;
    for (size_t s = 0; s < serier.size(); ++s)
        for (int md = 0; md < 12; ++md) {
            serier[s]->replace(md, tall[s][size_t(md)]);
            maks = std::max(maks, tall[s][size_t(md)]);
        }
    const auto akser = chStatistikk->chart()->axes(Qt::Vertical);
    if (!akser.isEmpty()) {
        // Whole numbers on the axis, at steps a reader takes in at a glance.
        auto *y = static_cast<QValueAxis *>(akser.first());
        // Ten per cent of air above the tallest bar: a maximum of 20 gives 0 to 22 before
        // rounding. With no sales the range is 0 to 1, since a range of 0 to 0 could not be drawn.
        y->setRange(0, maks > 0 ? maks * 1.1 : 1);
        y->applyNiceNumbers();
        // Tested after the rounding, on the final top value. A low axis can have steps below one,
        // and without decimals several marks would get the same number.
        y->setLabelFormat(y->max() >= 5 ? QStringLiteral("%.0f") : QStringLiteral("%g"));
    }
}

void TfrmVareHistorikk::byggVaresalg()
{
    QWidget *side = ui.tsVaresalg;
    auto *rad = new QHBoxLayout;
    rbVisSolgte = new QRadioButton(S("Vis solgte"), side);
    rbVisTilbud = new QRadioButton(S("Vis tilbud"), side);
    rbVisOrdrer = new QRadioButton(S("Vis ordrer"), side);
    rbVisSlettede = new QRadioButton(S("Vis slettede tilbud/ordrer"), side);
    // The four buttons exist before the first signal is connected, because visVaresalg asks
    // several of them whichever one was pressed.
    for (QRadioButton *b : {rbVisSolgte, rbVisTilbud, rbVisOrdrer, rbVisSlettede}) {
        b->setObjectName(b == rbVisSolgte    ? S("rbVisSolgte")
                         : b == rbVisTilbud  ? S("rbVisTilbud")
                         : b == rbVisOrdrer  ? S("rbVisOrdrer")
                                             : S("rbVisSlettede"));
        rad->addWidget(b);
        // A change of choice toggles two buttons, one off and one on. Reacting to the one turned
        // on runs the query once.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                guarded([this] { visVaresalg(); });
        });
    }
    // Comes after the connections, so this already selects and opens the sold lines while the page
    // is being built. The grid does not exist yet, and visVaresalg must therefore not use it.
    rbVisSolgte->setChecked(true);
    rad->addStretch();
    // The page's layout must be a box layout for this cast to hold. The buttons are added before
    // lagGrid adds the grid, which places them first.
    static_cast<QBoxLayout *>(side->layout())->addLayout(rad);
    Dataset &ds = *vm().qryVaresalg;
    etiketter(ds, {{"or_ordrenummer", "Ordrenummer"}, {"or_dato", "Ordredato"},
                   {"or_fakturanr", "Fakturanummer"}, {"or_fakturadato", "Fakturadato"},
                   {"ku_navn", "Kunde"}, {"ol_levert", "Antall"}, {"ol_plukket", "Plukket"},
                   {"ol_pris", "Enh. pris"}, {"ol_rabattprosent", "Rabattprosent"},
                   {"an_navn", "Selger"}});
    ds.declareField(S("ol_pris")).setDisplayFormat(S("#,##0.00"));
    dbgVaresalg = lagGrid(side, "dbgVaresalg", vm().dsVareSalg,
                          {S("or_ordrenummer"), S("or_dato"), S("or_fakturanr"),
                           S("or_fakturadato"), S("ku_navn"), S("ol_levert"), S("ol_pris"),
                           S("ol_rabattprosent"), S("an_navn")});
    // Section 4 is ku_navn, counted from 0 in the column list above; a change in that list moves
    // this number too.
    dbgVaresalg->horizontalHeader()->resizeSection(4, 260);
    connect(dbgVaresalg, &QTableView::doubleClicked, this,
            [this] { guarded([this] { dbgVaresalgDblClick(); }); });
}

// Sold lines are the fallback when none of the other three buttons is checked. The selection is
// set before the query is opened.
void TfrmVareHistorikk::visVaresalg()
{
    TVareDatamodule &m = vm();
    const VareHistorikk::Utvalg u = rbVisTilbud->isChecked()     ? VareHistorikk::Utvalg::Tilbud
                                    : rbVisOrdrer->isChecked()   ? VareHistorikk::Utvalg::Ordrer
                                    : rbVisSlettede->isChecked() ? VareHistorikk::Utvalg::Slettede
                                                                 : VareHistorikk::Utvalg::Solgte;
    m.VelgVaresalg(u);
    m.OpenVaresalg();
}

void TfrmVareHistorikk::dbgVaresalgDblClick()
{
    // Besides testing for rows, this moves the dataset to the clicked row, so it must come before
    // the fields are read.
    const int r = radI(dbgVaresalg);
    if (r < 0)
        throw Error(S("Ingen ordre å åpne!"));
    Dataset &ds = *vm().qryVaresalg;
    const QString kunde = ds.fieldByName(S("ku_navn")).asString();
    // For an ordinary row this is the order's id; for a tyre-hotel row the same column holds the
    // agreement number shown in the message below.
    const QVariant id = ds.fieldByName(S("or_id")).value();
    // The tyre-hotel rows are named by the statement; a customer whose own name holds
    // "Dekkhotell" still has an order to open.
    if (!kunde.startsWith(S("Fra Dekkhotell - "))) {
        VisOrdre(S("OR_ID"), id);
        return;
    }
    showInformation(S("Du må gå inn i dekkhotell modulen og søke frem dekkhotell avtale: %1 for "
                      "å se på disse ordrelinjene")
                        .arg(id.toString()));
}

void TfrmVareHistorikk::byggBestillinger()
{
    Dataset &ds = *vm().qryBestillinger;
    etiketter(ds, {{"Bestillingsnr", "Best.nr."}, {"Lager", "Lager"},
                   {"Leverandør", "Leverandør"}, {"Bestillingsdato", "Best.dato"},
                   {"Bestillt", "Bestilt"}, {"Levert", "Levert"}, {"Rest", "Rest"},
                   {"Mottatt", "Mottattdato"}, {"Forventetinn", "Forventet inn"},
                   {"Fritekst", "Fritekst"}});
    dbgBestillinger = lagGrid(ui.tsBestillinger, "dbgBestillinger", vm().dsBestillinger,
                              {S("Bestillingsnr"), S("Lager"), S("Leverandør"),
                               S("Bestillingsdato"), S("Bestillt"), S("Levert"), S("Rest"),
                               S("Mottatt"), S("Forventetinn"), S("Fritekst")});
    // Sections 1 and 2 are Lager and Leverandør, counted from 0.
    dbgBestillinger->horizontalHeader()->resizeSection(1, 180);
    dbgBestillinger->horizontalHeader()->resizeSection(2, 180);
    connect(dbgBestillinger, &QTableView::doubleClicked, this,
            [this] { guarded([this] { dbgBestillingerDblClick(); }); });
}

void TfrmVareHistorikk::dbgBestillingerDblClick()
{
    if (radI(dbgBestillinger) < 0)
        throw Error(S("Ingen bestillinger å åpne!"));
    // The receipt and purchase-order windows take their row from these actions; until
    // they exist the actions stay disabled and the jump does nothing.
    const QString type = vm().qryBestillinger->fieldByName(S("MottakType")).asString();
    // "V" in MottakType leads to the goods receipt; other values, an empty one included, lead to
    // the purchase order.
    if (m_tjenester.KjorHandling)
        m_tjenester.KjorHandling(type == QLatin1String("V") ? S("actiVaremottak")
                                                            : S("actiBestilling"));
}

void TfrmVareHistorikk::byggBevegelser()
{
    QWidget *side = ui.tsBevegelser;
    auto *rad = new QHBoxLayout;
    auto *tekst = new QLabel(S("Listen under viser alle bevegelser på dette varenummeret, "
                               "sortert på dato for følgende lager:"),
                             side);
    tekst->setObjectName(S("lblBevegelser"));
    lcLager = new QComboBox(side);
    lcLager->setObjectName(S("lcLager"));
    lcLager->setMinimumWidth(220);
    rad->addWidget(tekst);
    rad->addWidget(lcLager);
    rad->addStretch();
    static_cast<QBoxLayout *>(side->layout())->addLayout(rad);
    // A new choice of stock location reloads the list just while this page is in front. On another
    // page the query stays closed until SideVist opens it.
    connect(lcLager, &QComboBox::currentIndexChanged, this, [this] {
        guarded([this] {
            if (ui.pcBottom->currentWidget() == ui.tsBevegelser)
                visBevegelser();
        });
    });

    Dataset &ds = *vm().qryBevegelser;
    etiketter(ds, {{"DatoTidTekst", "Dato / kl."}, {"DokType", "DokType"}, {"Id", "Id"},
                   {"Antall", "Antall"}, {"Melding", "Melding"}});
    ds.declareField(S("DokType")).setDisplayWidth(14);
    ds.declareField(S("Melding")).setDisplayWidth(42);
    dbgBevegelser = lagGrid(side, "dbgBevegelser", vm().dsBevegelser,
                            {S("DatoTidTekst"), S("DokType"), S("Id"), S("Antall"),
                             S("Melding")});
    // The cast holds because lagGrid has just set a DatasetModel; it must be taken before the
    // styling proxy replaces it as the grid's model.
    auto *kilde = static_cast<DatasetModel *>(dbgBevegelser->model());
    auto *stil = new BevegelseModell(kilde, dbgBevegelser);
    // setModel gives the view a new selection model and leaves the old one alive, so the old one
    // is fetched first and deleted afterwards. The row connection made in lagGrid goes with it and
    // is made again below, this time from the proxy's rows to the source's.
    QItemSelectionModel *gammel = dbgBevegelser->selectionModel();
    dbgBevegelser->setModel(stil);
    delete gammel;
    connect(dbgBevegelser->selectionModel(), &QItemSelectionModel::currentRowChanged,
            dbgBevegelser, [kilde](const QModelIndex &i) {
                guarded([&] {
                    if (i.isValid())
                        kilde->setCurrentRow(i.row());
                });
            });
    dbgBevegelser->horizontalHeader()->resizeSection(0, 130);
    dbgBevegelser->horizontalHeader()->resizeSection(1, 120);
    connect(dbgBevegelser, &QTableView::doubleClicked, this,
            [this] { guarded([this] { dbgBevegelserDblClick(); }); });
}

// Fills the list once. If the main data module or its department query is not there yet, nothing
// is marked as done and the next call tries again.
void TfrmVareHistorikk::fyllLager()
{
    if (m_lagerFylt || !Maindatamodule || !Maindatamodule->qryAvdeling)
        return;
    Dataset *a = Maindatamodule->qryAvdeling;
    if (!a->isActive())
        a->open();
    // The first item added to an empty combo box becomes current and would signal a change, which
    // could start visBevegelser in the middle of the filling.
    const QSignalBlocker blokk(lcLager);
    lcLager->clear();
    Field *id = a->findField(S("AV_KU_ID"));
    Field *navn = a->findField(S("Kundenavn"));
    for (int r = 0; id && r < a->rowCount(); ++r) {
        const QVariant v = a->valueAt(r, *id);
        lcLager->addItem(navn ? S("%1  %2").arg(v.toString(), a->valueAt(r, *navn).toString())
                              : v.toString(),
                         v);
    }
    // Takes away the automatic choice of the first item, so that visBevegelser sees an empty
    // choice and picks the shop's own department.
    lcLager->setCurrentIndex(-1);
    m_lagerFylt = true;
}

void TfrmVareHistorikk::visBevegelser()
{
    fyllLager();
    // Empty: the shop's own department.
    if (lcLager->currentIndex() < 0 && Maindatamodule) {
        // Blocked because the change signal would call this method again and run the query twice.
        // With departments 1, 3 and 7 in the list and 3 as the shop's own, findData gives index 1.
        // A location the user has chosen is kept, since the index is then 0 or higher.
        const QSignalBlocker blokk(lcLager);
        lcLager->setCurrentIndex(
            lcLager->findData(Innstill().IN_AV_KU_ID().intOr(0)));
    }
    const QVariant lager = lcLager->currentData();
    // No department matched or the list is empty: the query is closed, so movements from an
    // earlier choice do not stay on the screen.
    if (!lager.isValid()) {
        vm().qryBevegelser->close();
        return;
    }
    vm().qryVisBevegelser(lager);
}

// DokType decides what Id means and which window opens; a type not named below does nothing. An
// empty list is passed over silently, unlike the sales and purchase-order grids, which raise an
// error.
void TfrmVareHistorikk::dbgBevegelserDblClick()
{
    if (radI(dbgBevegelser) < 0)
        return;
    Dataset &ds = *vm().qryBevegelser;
    const QString type = ds.fieldByName(S("DokType")).asString();
    const QVariant id = ds.fieldByName(S("Id")).value();
    const auto kjor = [this](const char *navn) {
        if (m_tjenester.KjorHandling)
            m_tjenester.KjorHandling(S(navn));
    };
    if (type == QLatin1String("Varemottak")) {
        // The goods receipt window shows the receipt of the movement.
        if (m_tjenester.VisVaremottak)
            m_tjenester.VisVaremottak(id.toInt());
        else
            kjor("actiVaremottak");
    }
    else if (type == QLatin1String("Bestilling")) {
        // Runs before the test of frmBestilling, so a window created by the action is found.
        kjor("actiBestilling");
        // The purchase-order window shows the order of the movement.
        if (frmBestilling && BestillingDataModule) {
            platform::Table *h = BestillingDataModule->tblBestilling;
            // A pending edit is stored before the table is moved to another order.
            if (h->isEditing())
                h->post();
            // An order made after the table was read is not found at first, so the rows are read
            // again and the search is repeated once.
            if (!h->locate(S("BE_ID"), id)) {
                h->refresh();
                h->locate(S("BE_ID"), id);
            }
        }
    }
    else if (type == QLatin1String("Varetelling"))
        VisTelling(id.toInt());
    else if (type == QLatin1String("Eksternfaktura"))
        VisOrdre(S("OR_ORDRENUMMER"), id);
}

// Called with the page now in front. At most one of the three grid queries is left open
// afterwards, and a page unknown here closes them all, so hidden lists cost no reading.
void TfrmVareHistorikk::SideVist(QWidget *side)
{
    TVareDatamodule &m = vm();
    if (side == ui.tsStatistikk2) {
        // Closed and opened again so that the figures are read anew for the current article; an
        // already open query would keep its old rows.
        if (m.tblVare->isActive()) {
            m.qryStatistikk->close();
            m.qryStatistikk->open();
        }
        VisGrafikk();
    }
    if (side == ui.tsVaresalg)
        visVaresalg();
    else
        m.qryVaresalg->close();
    if (side == ui.tsBestillinger)
        m.OpenBestillinger();
    else
        m.qryBestillinger->close();
    if (side == ui.tsBevegelser)
        visBevegelser();
    else
        m.qryBevegelser->close();
}
