/*
 * Shows two datasets of the order data module, the received invoices and their lines, in one
 * window with a list page and a details page. Both pages follow the module's current record, so
 * moving in the list decides what the edits, the buttons and the transfer work on. The window
 * keeps no invoice data itself: its handlers check that there is a row, then have the module save,
 * delete or transfer it. FormCreate connects everything before the first load, and the handlers
 * run inside guarded when started from a signal.
 */
#include "frmFakturamottak.h"

#include "OrdreDataModule.h"
#include "articles/frmVareSok.h"
#include "shared/frmKundeSok.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"
#include "ui_frmFakturamottak.h"
#include "platform/utf8.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

using namespace platform;

// Points to the first window that was completely constructed, and is null again once that window
// is destroyed.
TfrmFakturamottak *frmFakturamottak = nullptr;

namespace {

// The order of the entries is the order of the columns. FormCreate sets widths by column number, 0
// in the list and 1 in the lines, so moving an entry gives that width to another field.
struct Kolonne
{
    const char *felt;
    const char *tittel;
};

const Kolonne kListe[] = {{"ORI_FORHANDLER", "Forhandler"},
                          {"ORI_FAKTURANR", "Fakturanr"},
                          {"ORI_ORDRENUMMER", "Ordrenr"},
                          {"FaktDato", "Fakturadato"},
                          {"KundeNavn", "Kunde"}};

const Kolonne kLinjer[] = {{"OLI_VA_ID", "Varenummer"},
                           {"OLI_NAVN", "Varenavn"},
                           {"OLI_LEVERT", "Antall"},
                           {"OLI_PRIS", "Pris fra forh."},
                           {"OLI_RABATTPROSENT", "Rabatt fra forh."},
                           {"OLI_PRIS_MASTER", "Pris til kunde"},
                           {"OLI_RABATTPROSENT_MASTER", "Rabatt til kunde"},
                           {"OLI_MVAKODE", "Mva"},
                           {"OLI_OB_ID", "Objekt"},
                           {"OLI_PR_ID", "Prosjekt"}};

// Every use of the module goes through here, so a missing one ends in a readable error and not a
// null pointer. From a signal guarded takes the error; during construction it goes on to whoever
// creates the window.
TOrdreDataModule &om()
{
    if (!OrdreDataModule)
        throw Error(QStringLiteral("Ingen forbindelse til databasen."));
    return *OrdreDataModule;
}

} // namespace

// Plain pointers without ownership: the models, the menu and the actions have the window as their
// parent and are deleted with it.
struct TfrmFakturamottak::Private
{
    DatasetModel *liste = nullptr;
    DatasetModel *linjer = nullptr;
    QMenu *pmFakturamottak = nullptr;
    QAction *miVisdetaljer = nullptr;
    QAction *miOverfor = nullptr;
    QAction *miSlett = nullptr;
    bool viserDetaljer = false; // the details page is being brought forward by code
};

TfrmFakturamottak::TfrmFakturamottak(QWidget *parent)
    : QWidget(parent), ui(new Ui::frmFakturamottak), d(new Private)
{
    ui->setupUi(this);
    setWindowFlag(Qt::Window, true);
    setObjectName(QStringLiteral("frmFakturamottak"));
    // Set before FormCreate and open to replacement from outside, which is why the handlers test
    // that a search is present before calling it. Each call makes a new search dialog that lives
    // only until the choice is made.
    FindCustomer = [this](Field &f) {
        TfrmKundeSok sok(this);
        return sok.Execute(&f);
    };
    FindItem = [this](Field &f) {
        TfrmVareSok sok(this);
        return sok.Execute(&f);
    };
    FormCreate();
    // Only a window that was made whole becomes the one the main window shows.
    if (!frmFakturamottak)
        frmFakturamottak = this;
}

TfrmFakturamottak::~TfrmFakturamottak()
{
    // A second window never took the pointer, so closing it must not clear the first one's.
    if (frmFakturamottak == this)
        frmFakturamottak = nullptr;
    delete ui;
}

void TfrmFakturamottak::FormCreate()
{
    TOrdreDataModule &m = om();
    Query &h = *m.qryFakturamottak;
    Query &l = *m.tblFakturalinjemottak;
    // Headings and visible columns come from the same arrays. A new column therefore needs just
    // one new entry.
    for (const Kolonne &k : kListe)
        h.declareField(QString::fromLatin1(k.felt)).setDisplayLabel(S(k.tittel));
    for (const Kolonne &k : kLinjer)
        l.declareField(QString::fromLatin1(k.felt)).setDisplayLabel(S(k.tittel));

    // The list: read only, no rows added or removed here.
    d->liste = new DatasetModel(m.dsFakturamottak, this);
    QStringList felt;
    for (const Kolonne &k : kListe)
        felt << QString::fromLatin1(k.felt);
    d->liste->setColumns(felt);
    QTableView *liste = ui->dbgFakturaMottakDBTableView1;
    liste->setModel(d->liste);
    liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste->setSelectionMode(QAbstractItemView::SingleSelection);
    liste->verticalHeader()->hide();
    liste->horizontalHeader()->setStretchLastSection(true);
    liste->setColumnWidth(0, 260);

    d->linjer = new DatasetModel(m.dsFakturalinjemottak, this);
    felt.clear();
    for (const Kolonne &k : kLinjer)
        felt << QString::fromLatin1(k.felt);
    d->linjer->setColumns(felt);
    QTableView *linjer = ui->dxdbgFakturamottaklinjeNyDBTableView1;
    linjer->setModel(d->linjer);
    linjer->verticalHeader()->hide();
    linjer->horizontalHeader()->setStretchLastSection(true);
    linjer->setColumnWidth(1, 240);

    // Couples view and dataset both ways, for the list and the lines alike. The cast holds because
    // both views were given a DatasetModel just above.
    for (QTableView *v : {liste, linjer}) {
        auto *model = static_cast<DatasetModel *>(v->model());
        connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [model](const QModelIndex &cur) {
                    guarded([&] {
                        if (cur.isValid())
                            model->setCurrentRow(cur.row());
                    });
                });
        // The row comparison keeps the two connections from answering each other. If the dataset
        // moves to row 3 while the view is on row 1, the view follows and reports row 3 back; the
        // rows are then equal and it stops. A view with no current cell has column -1, which would
        // give an invalid index, so column 0 is used.
        connect(model, &DatasetModel::currentRowChanged, v, [v, model](int row) {
            if (row >= 0 && row < model->rowCount() && v->currentIndex().row() != row)
                v->setCurrentIndex(model->index(row, qMax(0, v->currentIndex().column())));
        });
    }
    // The clicked row is made current first, since the details page shows the dataset's current
    // record and not the row under the mouse.
    connect(liste, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        guarded([&] {
            if (i.isValid())
                d->liste->setCurrentRow(i.row());
            dbgFakturaMottakDBTableView1DblClick();
        });
    });

    // The list's pop-up menu; its keys work wherever the window has the focus.
    d->pmFakturamottak = new QMenu(this);
    d->pmFakturamottak->setObjectName(QStringLiteral("pmFakturamottak"));
    // Builds one menu entry and wraps its handler in guarded, so an error in it does not escape
    // into the Qt event loop.
    auto menypunkt = [this](const char *name, const char *tekst, const char *tast,
                            void (TfrmFakturamottak::*handler)()) {
        auto *a = new QAction(S(tekst), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(QString::fromLatin1(tast)));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
        d->pmFakturamottak->addAction(a);
        // Added to the window as well as to the menu. With the menu alone, the shortcut would have
        // no visible widget to belong to while the menu is closed.
        addAction(a);
        return a;
    };
    d->miVisdetaljer = menypunkt("miVisdetaljer", "&Vis detaljer", "Ctrl+S",
                                 &TfrmFakturamottak::miVisdetaljerClick);
    d->miOverfor = menypunkt("miOverfor", "&Overfør til ordremodul", "Ctrl+O",
                             &TfrmFakturamottak::miOverforClick);
    d->miSlett = menypunkt("miSlett", "&Slett", "Ctrl+D", &TfrmFakturamottak::miSlettClick);
    liste->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area gives this position relative to its viewport, so the viewport has to map it.
    // Mapping from the table itself would be off by the height of the heading row.
    connect(liste, &QWidget::customContextMenuRequested, this, [this, liste](const QPoint &p) {
        d->pmFakturamottak->popup(liste->viewport()->mapToGlobal(p));
    });

    // The head of the received invoice.
    const std::pair<QLineEdit *, const char *> hode[] = {
        {ui->edORI_BILEIER_ID, "ORI_BILEIER_ID"},
        {ui->edKundeNavn, "KundeNavn"},
        {ui->edORI_KU_ID, "ORI_KU_ID"},
        {ui->edFakturaEierNavn, "FakturaEierNavn"},
        {ui->edORI_FOR_KUNDE_ID, "ORI_FOR_KUNDE_ID"},
        {ui->edForhandler, "Forhandler"},
        {ui->edORI_KUNDEREF, "ORI_KUNDEREF"},
        {ui->edORI_BILREGNR, "ORI_BILREGNR"},
        {ui->edORI_KMSTAND, "ORI_KMSTAND"},
        {ui->edORI_AN_ID, "ORI_AN_ID"},
        {ui->edORI_RA_ID, "ORI_RA_ID"},
        {ui->edORI_PR_ID, "ORI_PR_ID"},
        {ui->edORI_OB_ID, "ORI_OB_ID"},
        {ui->edORI_FAKT_REF, "ORI_FAKT_REF"},
        {ui->edORI_FRA_AV_KU_ID, "ORI_FRA_AV_KU_ID"}};
    // The head fields share the list's data source and so change with the selected row, without
    // any loading of their own.
    for (const auto &[ed, name] : hode)
        bindLineEdit(ed, m.dsFakturamottak, QString::fromLatin1(name));
    bindMemo(ui->memORI_TILBUDFRITEKST, m.dsFakturamottak, QStringLiteral("ORI_TILBUDFRITEKST"));
    bindMemo(ui->memORI_FRITEKST, m.dsFakturamottak, QStringLiteral("ORI_FRITEKST"));
    bindMemo(ui->memORI_FAKTFRITEKST, m.dsFakturamottak, QStringLiteral("ORI_FAKTFRITEKST"));

    auto knapp = [this](QAbstractButton *b, void (TfrmFakturamottak::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    knapp(ui->SpeedButton1, &TfrmFakturamottak::SpeedButton1Click);
    knapp(ui->SpeedButton2, &TfrmFakturamottak::SpeedButton2Click);
    knapp(ui->sbForKunde, &TfrmFakturamottak::sbForKundeClick);
    knapp(ui->sbVaresok,
          &TfrmFakturamottak::dxdbgFakturamottaklinjeNyDBTableView1OLI_VA_ID1PropertiesButtonClick);
    knapp(ui->sbSlett, &TfrmFakturamottak::miSlettClick);
    knapp(ui->sbLagre, &TfrmFakturamottak::sbLagreClick);
    knapp(ui->sbOverfor, &TfrmFakturamottak::miOverforClick);
    connect(ui->pcFakturamotak, &QTabWidget::currentChanged, this,
            [this] { guarded([this] { pcFakturamotakChange(); }); });
    connect(ui->pgcTekster, &QTabWidget::currentChanged, this,
            [this] { guarded([this] { pgcTeksterChange(); }); });
    // currentChanged does not fire for the tab that is already in front, so the first colouring is
    // done by hand.
    pgcTeksterChange();

    // The help texts take the width the buttons do not need.
    ui->hlKnapper->setStretch(0, 1);
    resize(1000, 660);
    // Comes last, when the models, connections and binders are in place to receive the rows.
    m.ApneFakturamottak();
}

void TfrmFakturamottak::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Only a show asked for by the program fetches the invoices again, so restoring the
    // window does not reload under the user's hands.
    if (!event->spontaneous())
        guarded([] { om().ApneFakturamottak(); });
}

void TfrmFakturamottak::miVisdetaljerClick()
{
    TOrdreDataModule &m = om();
    if (!m.qryFakturamottak->isActive() || m.qryFakturamottak->isEmpty())
        return;
    // Comes before the page change, so an error here leaves the user on the page where they were.
    m.FakturamottakDetaljer();
    // setCurrentWidget signals at once, and pcFakturamotakChange would then call this method again
    // and prepare the details twice. The flag covers just that one call. When the user clicked the
    // tab, the page is already in front and no signal comes.
    d->viserDetaljer = true;
    ui->pcFakturamotak->setCurrentWidget(ui->tsFakturamottakDetaljer);
    d->viserDetaljer = false;
    ui->edORI_BILEIER_ID->setFocus();
}

void TfrmFakturamottak::dbgFakturaMottakDBTableView1DblClick()
{
    miVisdetaljerClick();
}

void TfrmFakturamottak::pcFakturamotakChange()
{
    // Catches the user clicking the details tab directly, so that way in gets the same preparation
    // as the menu and the double click.
    if (!d->viserDetaljer && ui->pcFakturamotak->currentWidget() == ui->tsFakturamottakDetaljer)
        miVisdetaljerClick();
}

void TfrmFakturamottak::miOverforClick()
{
    OverforFakturamottakTilOrdre();
}

void TfrmFakturamottak::miSlettClick()
{
    Query &h = *om().qryFakturamottak;
    if (!h.isActive() || h.isEmpty())
        return;
    // Besides giving the number for the question, this stops a row without a positive order number
    // from being deleted here.
    const int nr = h.fieldByName(QStringLiteral("ORI_ORDRENUMMER")).asInteger();
    if (nr <= 0)
        return;
    if (!askYesNo(QStringLiteral("Vil du slette ordrenummer: ") + QString::number(nr) +
                  QStringLiteral(" ?")))
        return;
    // No key is passed: the module works on its current record, the same one the question was
    // asked about.
    om().SlettFakturamottak();
}

void TfrmFakturamottak::sbLagreClick()
{
    om().LagreFakturamottak();
}

void TfrmFakturamottak::sbForKundeClick()
{
    Query &h = *om().qryFakturamottak;
    // An empty dataset is accepted while a row is being edited, since a new row may not be counted
    // yet. The same test guards the other customer searches.
    if (h.isActive() && (!h.isEmpty() || h.isEditing()) && FindCustomer)
        FindCustomer(h.fieldByName(QStringLiteral("ORI_FOR_KUNDE_ID")));
}

void TfrmFakturamottak::SpeedButton1Click()
{
    TOrdreDataModule &m = om();
    Query &h = *m.qryFakturamottak;
    if (!h.isActive() || (h.isEmpty() && !h.isEditing()) || !FindCustomer)
        return;
    Field &kunde = h.fieldByName(QStringLiteral("ORI_BILEIER_ID"));
    // Copied before the search, because the search writes the chosen key into this same field. The
    // module gets the former key only when a customer was chosen; a cancelled search has no
    // follow-up.
    const QVariant forrige = kunde.value();
    if (FindCustomer(kunde))
        m.FakturamottakKundeValgt(forrige);
}

void TfrmFakturamottak::SpeedButton2Click()
{
    Query &h = *om().qryFakturamottak;
    // Only the key is filled in here; unlike SpeedButton1Click, the module is not told of the
    // choice.
    if (h.isActive() && (!h.isEmpty() || h.isEditing()) && FindCustomer)
        FindCustomer(h.fieldByName(QStringLiteral("ORI_KU_ID")));
}

void TfrmFakturamottak::pgcTeksterChange()
{
    QTabBar *bar = ui->pgcTekster->tabBar();
    const QColor aktiv = palette().color(QPalette::Highlight);
    // All tabs are set each time, so the one just left gets its ordinary colour back. The colours
    // are read from the palette at each change.
    for (int i = 0; i < bar->count(); ++i)
        bar->setTabTextColor(i, i == bar->currentIndex() ? aktiv
                                                         : palette().color(QPalette::WindowText));
}

void TfrmFakturamottak::dxdbgFakturamottaklinjeNyDBTableView1OLI_VA_ID1PropertiesButtonClick()
{
    Query &l = *om().tblFakturalinjemottak;
    if (l.isActive() && FindItem)
        FindItem(l.fieldByName(QStringLiteral("OLI_VA_ID")));
}

bool TfrmFakturamottak::KontrollerFakturamottak(int ordrenummer, const QString &forhandler)
{
    // The module answers with an error text, and an empty text means the invoice can be
    // transferred. The user has been told the reason when this returns false, so callers just
    // stop.
    const QString feil = om().KontrollerFakturamottak(ordrenummer, forhandler);
    if (feil.isEmpty())
        return true;
    showMessage(feil);
    return false;
}

void TfrmFakturamottak::OverforFakturamottakTilOrdre()
{
    TOrdreDataModule &m = om();
    Query &h = *m.qryFakturamottak;
    if (!h.isActive() || h.isEmpty())
        return;
    // The order of steps matters. Saving first puts what was just typed into the record, so the
    // check and the transfer do not work on older values. If saving throws or the check fails,
    // nothing is transferred and the page stays in front for correction.
    m.LagreFakturamottak();
    if (!KontrollerFakturamottak(h.fieldByName(QStringLiteral("ORI_ORDRENUMMER")).asInteger(),
                                 h.fieldByName(QStringLiteral("ORI_FORHANDLER")).asString()))
        return;
    m.OverforFakturamottakTilOrdre();
    // Back to the list only after a completed transfer.
    ui->pcFakturamotak->setCurrentWidget(ui->tsFakturamottakListe);
}
