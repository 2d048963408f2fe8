/*
 * Takes the clerk from a registration number to a catalogue model, on to supplier catalogues,
 * parts and labour times, and finally to an order. The base class looks the number up and reports
 * through OnCarSearched, where BilSokt narrows down the model; cbRegnrChange then refreshes the
 * catalogue page. Parts and jobs picked on the two grid pages are copied to the memory table
 * dxmemSelected, which BeregnValgte prices and bbtnLeggTilOrdreClick moves to the order in
 * OrdreDataModule. The current row of qryBilmodell is shared state: it decides which model is
 * stored, asked for and put on the order. One window is made and reused, so NewSearch has to clear
 * what the previous vehicle left.
 */
#include "frmVelgRomnes.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "orders/HistorikkAction.h"
#include "orders/frmHistorikk.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdrekunde.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreHusket.h"
#include "purchasing/RomnesKatalog.h"
#include "purchasing/frmVelgMonteringsVare.h"
#include "purchasing/VelgBil.h"
#include "shared/SharedDialogs.h"
#include "platform/widgets/groupedgrid.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/widgets/webview.h"
#include "ui_frmVelgRomnes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSqlQuery>
#include <cmath>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>


// The one shared instance: VelgRomnesVindu fills it on first use, and the destructor resets it so
// that a later call builds a new window instead of reaching a destroyed one.
TfrmVelgRomnes *frmVelgRomnes = nullptr;

using namespace platform;

namespace {

QString L(const char *s)
{
    return QString::fromUtf8(s);
}

// FormShow reads the page index and the check boxes under this key and LagreRegistry writes them.
// Both must use the same key and value names, or the stored choices are no longer found.
const QString kRegKey = QStringLiteral("Windows\\frmVelgRomnes");

// The make condition: every make row whose name begins with the first name among the
// makes of the type-approval make code, so that a make and its commercial-vehicle
// variant are offered together.
const char *kMerkevilkaar =
    "bd_bm_id in (select b.bm_id from bilmerke b, (select min(b2.bm_navn::text) as navn "
    "from bilmerke b2 where b2.bm_typegodmerkeid = cast(:merkekode as int)) m "
    "where m.navn is not null and lower(left(b.bm_navn::text, length(m.navn))) = lower(m.navn))";

// A text for LIKE: its own wildcard characters taken literally.
QString inneholder(const QString &s)
{
    // The backslash is doubled first; done last, it would also double the backslashes just put in
    // front of % and _. The text A_4 becomes %A\_4%. An empty text becomes %%, which matches any
    // value that is not null.
    QString t = s;
    t.replace(QLatin1Char('\\'), L("\\\\"));
    t.replace(QLatin1Char('%'), L("\\%"));
    t.replace(QLatin1Char('_'), L("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// False also when there is no data module, so a caller may use Maindatamodule directly after a
// true answer, as SettSider does for the NBK page.
bool katalogsokPaa()
{
    return Maindatamodule && Maindatamodule->bNewSearchEngineRomnes;
}

// Blanks alone count as empty, so a user name or path made of spaces does not switch a page or
// button on.
bool fylt(const QString &s)
{
    return !s.trimmed().isEmpty();
}

} // namespace

// Queries and tables are built before the handlers that use them, and the pages are hidden before
// SettSider shows the ones in use. The queries are opened near the end, each followed at once by
// the method that fills its box.
TfrmVelgRomnes::TfrmVelgRomnes(QWidget *parent)
    : TfrmVelgGeneric(parent), ui(new Ui::frmVelgRomnes)
{
    setObjectName(L("frmVelgRomnes"));
    auto *innhold = new QWidget(pnlInnhold());
    ui->setupUi(innhold);
    layInnhold()->addWidget(innhold);
    setWindowTitle(L("Velg Bil"));
    lblTitle()->setText(windowTitle());
    Connection *c = Maindatamodule ? Maindatamodule->dbMain.get() : nullptr;

    // A hand-kept vehicle brings its catalogue model.
    qryMotorvogn->setSql(MotorvognSql(true));

    qryBilmerke = new Query(c, this);
    qryBilmerke->setObjectName(L("qryBilmerke"));
    qryBilmerke->setReadOnly(true);
    // The inner join leaves out makes without any model, and distinct folds the repeats it gives,
    // one per model. "order by 2" sorts on the trimmed name.
    qryBilmerke->setSql(L("select distinct bm.bm_id, trim(bm.bm_navn) as bm_navn, "
                          "bm.bm_typegodmerkeid, bm.bm_bokstavkode from bilmerke bm "
                          "join bilmodell bd on bm.bm_id = bd.bd_bm_id order by 2"));

    // Lines 2 to 4 (FROM, WHERE and one extra condition) are rewritten by the matching.
    qryBilmodell = new Query(c, this);
    qryBilmodell->setObjectName(L("qryBilmodell"));
    qryBilmodell->setReadOnly(true);
    qryBilmodell->setSqlLines({L("SELECT distinct bilmodell.*"), L("{{fra}}"), L("{{hvor}}"),
                               L("{{tillegg}}"), L("ORDER BY bd_navn")});
    // With bd_id = -1 standing for no model, the query can be opened before a vehicle is known.
    // AND 1 = 1 fills the third slot without narrowing anything.
    settModellVilkaar(L("FROM bilmodell"), L("WHERE bd_id = -1"), L("AND 1 = 1"), {});

    dxmemSelected = new MemoryTable(this);
    dxmemSelected->setObjectName(L("dxmemSelected"));
    dxmemSelected->addField(L("va_id"), QMetaType(QMetaType::QString), 20)
        .setDisplayLabel(L("Varenummer"));
    dxmemSelected->addField(L("va_navn"), QMetaType(QMetaType::QString), 40)
        .setDisplayLabel(L("Varenavn"));
    // The unit price behind Pakkepris or Monteringspris. It is hidden in the list but kept with
    // the row, because BeregnValgte(false) calculates from it and the order line gets it as
    // OL_PRIS.
    dxmemSelected->addField(L("va_prisut"), QMetaType(QMetaType::Double)).setVisible(false);
    {
        Field &f = dxmemSelected->addField(L("Pakkepris"), QMetaType(QMetaType::Double));
        f.setDisplayLabel(L("Pakkepris"));
        f.setDisplayFormat(L("0.00"));
    }
    dxmemSelected->addField(L("Monteringstid"), QMetaType(QMetaType::Double))
        .setDisplayLabel(L("Ant. arbeid"));
    {
        Field &f = dxmemSelected->addField(L("Materiellpris"), QMetaType(QMetaType::Double));
        f.setDisplayLabel(L("Verkstedmateriell"));
        f.setDisplayFormat(L("0.00"));
    }
    {
        Field &f = dxmemSelected->addField(L("Monteringspris"), QMetaType(QMetaType::Double));
        f.setDisplayLabel(L("Monteringspris"));
        f.setDisplayFormat(L("0.00"));
    }
    dxmemSelected->addField(L("MontVa_Id"), QMetaType(QMetaType::QString), 20);
    dxmemSelected->addField(L("Level"), QMetaType(QMetaType::Int));
    {
        Field &f = dxmemSelected->addField(L("Antall"), QMetaType(QMetaType::Double));
        f.setDisplayLabel(L("Ant. deler"));
        f.setDisplayFormat(L("0.00"));
        f.setDefaultValue(0.0);
    }
    // Calculated, not stored: onCalcFields below adds the two prices, so a row with Pakkepris 500
    // and Monteringspris 300 shows 800. Workshop material is not part of the sum.
    dxmemSelected->declareField(L("PakkeOgMontering"), FieldKind::Calculated,
                                QMetaType(QMetaType::Double));
    dxmemSelected->fieldByName(L("PakkeOgMontering")).setDisplayLabel(L("Pris eks. mva."));
    dxmemSelected->fieldByName(L("PakkeOgMontering")).setDisplayFormat(L("0.00"));
    dxmemSelected->onCalcFields = [](Dataset &ds) {
        ds.fieldByName(L("PakkeOgMontering"))
            .setValue(ds.fieldByName(L("Pakkepris")).asFloat() +
                      ds.fieldByName(L("Monteringspris")).asFloat());
    };
    dxmemSelected->open();
    auto *valgte = new DatasetModel(new DataSource(dxmemSelected, this), this);
    valgte->setColumns({L("va_id"), L("va_navn"), L("Antall"), L("Monteringstid"),
                        L("Pakkepris"), L("Monteringspris"), L("Materiellpris"),
                        L("PakkeOgMontering")});
    ui->dbgSelected->setModel(valgte);
    ui->dbgSelected->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 1 is va_navn in the list set above; it takes the width left when the other columns
    // fit their contents. Moving the columns means changing this index too.
    ui->dbgSelected->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ui->dbgSelected->verticalHeader()->hide();
    ui->dbgSelected->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Has to come after dxmemSelected is opened and shown: the grid signals connected in there
    // lead to settVelgAktiv, which asks whether that table is empty.
    lagKatalogsider();

    // The model box lists its columns.
    auto *modellView = new QTreeView(cbBilmodell());
    modellView->setRootIsDecorated(false);
    modellView->setMinimumWidth(640);
    cbBilmodell()->setView(modellView);
    // fyllBilmodeller casts this model back to QStandardItemModel without a check, so the type
    // must stay. The six columns are the six fields it writes for each model.
    cbBilmodell()->setModel(new QStandardItemModel(0, 6, cbBilmodell()));

    // The base's events.
    OnCarSearched = [this](bool f, const QString &r) { BilSokt(f, r); };
    OnSearchModeChanged = [this](bool u) { SokemodusEndret(u); };

    // The activated signal comes from the user's choice only, not from setCurrentIndex, so filling
    // the boxes or showing a matched vehicle does not run these handlers.
    connect(cbBilmerke(), qOverload<int>(&QComboBox::activated), this,
            [this] { guarded([this] { cbBilmerkeCloseUp(); }); });
    connect(cbBilmodell(), qOverload<int>(&QComboBox::activated), this, [this](int i) {
        guarded([this, i] {
            // Box rows and query records are in the same order and both count from 0, so the index
            // is the record number. Choosing another row than the current one sets InsertNewCar,
            // which makes cbBilmodellCloseUp store the choice; choosing the current row again
            // leaves the flag as it was.
            if (i >= 0 && i < qryBilmodell->recordCount()) {
                if (qryBilmodell->recNo() != i)
                    InsertNewCar = true;
                qryBilmodell->setRecNo(i);
            }
            cbBilmodellCloseUp();
        });
    });
    // Page changes made in code raise this signal too, hence the QSignalBlocker around them
    // elsewhere. Without it, restoring or resetting a page could load a catalogue or open the
    // clerk's browser.
    connect(pgcTecdoc(), &QTabWidget::currentChanged, this,
            [this] { guarded([this] { VisKatalog(); }); });

    const auto knapp = [this](QAbstractButton *b, std::function<void()> fn) {
        connect(b, &QAbstractButton::clicked, this, [fn] { guarded(fn); });
    };
    knapp(ui->sbVelgAnnen, [this] { sbVelgAnnenClick(); });
    knapp(ui->sbMotorvognManuell, [this] { sbMotorvognManuellClick(); });
    knapp(ui->imgRomnes, [this] { LogoClick(tsRomnes); });
    knapp(ui->imgNBK, [this] { LogoClick(tsNBK); });
    knapp(ui->imgSmorekatalog, [this] { LogoClick(tsSmorekatalog); });
    knapp(ui->imgAutoShop, [this] { LogoClick(tsAutoShop); });
    knapp(ui->btnValvoline, [this] { btnValvolineClick(); });
    knapp(ui->btnPhilips, [this] { btnPhilipsClick(); });
    knapp(ui->btnTolerancedata, [this] { btnTolerancedataClick(); });
    knapp(ui->btnNBK, [this] { btnNBKClick(); });
    knapp(ui->btnAutoFrontal, [this] { btnAutoFrontalClick(); });
    knapp(ui->btnOpprettKunde, [this] { OpprettKundeFraRegnr(); });
    // Gives the catalogue the full height by hiding the vehicle part above and the chosen items
    // below; sbNed brings both back.
    knapp(ui->sbOpp, [this] {
        pnlTop()->hide();
        ui->pnlBunn->hide();
    });
    knapp(ui->sbNed, [this] {
        pnlTop()->show();
        ui->pnlBunn->show();
    });
    // A QLabel has no clicked signal, so the click on the chassis number is picked up in
    // eventFilter. Without the label there is nothing to watch, and lChassisClick is never
    // reached.
    if (QLabel *chassis = Bildata(L("Mv_Understellsnr"))) {
        chassis->setCursor(Qt::PointingHandCursor);
        chassis->installEventFilter(this);
    }

    // FormCreate.
    DoEksosClick = false;
    bSkjulwbNBK = false;
    const bool standard = Driftsmodus().StandardInstalled;
    auto in = Innstill();
    for (QWidget *w : {ui->btnHentMekoCat, ui->btnStartMekoCat, ui->btnStartBilXtra,
                       ui->btnHentBilXtra})
        w->setEnabled(false);
    ui->cbUndertekster->setVisible(in.IN_NBK_KATALOG().text().trimmed() != QLatin1String("71"));
    // Everything starts hidden, so a page that SettSider does not reach, because of the installed
    // mode or a missing data module, stays hidden.
    for (int i = 0; i < pgcTecdoc()->count(); ++i)
        settSide(i, false);
    SettSider(true);
    pgcTecdoc()->setVisible(katalogsokPaa());
    if (katalogsokPaa()) {
        const QSignalBlocker b(pgcTecdoc());
        pgcTecdoc()->setCurrentIndex(tsRomnes);
    }
    ui->btnPhilips->setVisible(false);
    ui->btnTolerancedata->setVisible(false);
    ui->btnOpprettKunde->setVisible(false);
    ui->sbOpp->setVisible(standard);
    ui->sbNed->setVisible(standard);
    ui->sbMotorvognManuell->hide();
    basketIdGS = -1;
    loginTokenGS.clear();
    // Empty means that no list has been fetched yet. VisKatalog compares these two with the number
    // typed and fetches parts or labour times when they differ.
    PrevRegNr.clear();
    PrevRegNrArbTider.clear();
    if (Maindatamodule) {
        qryBilmerke->open();
        fyllBilmerker();
        qryBilmodell->open();
        fyllBilmodeller();
    }
    settBunnHoyde();
}

TfrmVelgRomnes::~TfrmVelgRomnes()
{
    // Must run before ui is deleted, as it reads the page index and the check boxes from the
    // widgets.
    guarded([this] { LagreRegistry(true); });
    // Only the registered instance clears the shared pointer; another window being destroyed must
    // leave it alone.
    if (frmVelgRomnes == this)
        frmVelgRomnes = nullptr;
    delete ui;
}

// Made on first use, so that no embedded browser starts for a clerk who never needs it. VisKatalog
// asks WebView::unavailableReason before it calls this; KlikkEksosLenke uses the member directly
// so as not to create one.
WebView *TfrmVelgRomnes::wbNBK()
{
    if (!m_wbNBK) {
        m_wbNBK = new WebView(ui->wbNBKHolder);
        m_wbNBK->setObjectName(L("wbNBK"));
        ui->lay_wbNBKHolder->addWidget(m_wbNBK);
        // A page that opens a window of its own: that address in the same view.
        m_wbNBK->onNewWindow = [w = m_wbNBK](const QUrl &u) { w->load(u); };
        connect(m_wbNBK, &WebView::loadSucceeded, this,
                [this] { guarded([this] { KlikkEksosLenke(); }); });
        // Our own page, naming the site only: the address carries the login.
        connect(m_wbNBK, &WebView::loadFailed, this, [this](const QUrl &u) {
            m_wbNBK->setHtml(L("<html><body><p>Siden kunne ikke vises: %1</p></body></html>")
                                 .arg(u.host().toHtmlEscaped()));
        });
        connect(ui->sbTilbake, &QToolButton::clicked, m_wbNBK, &WebView::back);
        connect(ui->sbFrem, &QToolButton::clicked, m_wbNBK, &WebView::forward);
    }
    return m_wbNBK;
}

// Made on first use like wbNBK, but with no back and forward buttons connected and no page of its
// own for a failed load.
WebView *TfrmVelgRomnes::wbSmorekatalog()
{
    if (!m_wbSmore) {
        m_wbSmore = new WebView(ui->wbSmorekatalogHolder);
        m_wbSmore->setObjectName(L("wbSmorekatalog"));
        ui->lay_wbSmorekatalogHolder->addWidget(m_wbSmore);
        m_wbSmore->onNewWindow = [w = m_wbSmore](const QUrl &u) { w->load(u); };
    }
    return m_wbSmore;
}

QTabWidget *TfrmVelgRomnes::pgcTecdoc() const { return ui->pgcTecdoc; }
QComboBox *TfrmVelgRomnes::cbBilmerke() const { return ui->cbBilmerke; }
QComboBox *TfrmVelgRomnes::cbBilmodell() const { return ui->cbBilmodell; }
QCheckBox *TfrmVelgRomnes::cbSlaaAvAutoNettleser() const { return ui->cbSlaaAvAutoNettleser; }
QLabel *TfrmVelgRomnes::lDekkhotell() const { return ui->lDekkhotell; }

bool TfrmVelgRomnes::side(int i) const
{
    return pgcTecdoc()->isTabVisible(i);
}

// Pages are hidden rather than removed, so the ts constants stay right as tab indexes whichever
// pages are shown.
void TfrmVelgRomnes::settSide(int i, bool synlig)
{
    pgcTecdoc()->setTabVisible(i, synlig);
}

// Decides which pages show, from the installed mode, the supplier accounts and the program paths.
// The constructor calls it with true and each activation with false, so a changed account takes
// effect the next time the window is brought up. The blocker is needed because hiding the current
// tab makes Qt move to another one, which would otherwise run VisKatalog.
void TfrmVelgRomnes::SettSider(bool atCreation)
{
    if (!Maindatamodule)
        return;
    const bool standard = Driftsmodus().StandardInstalled;
    const bool tovrik = Driftsmodus().TovrikInstalled;
    auto in = Innstill();
    const TLeverandorkonto romnes = Maindatamodule->Leverandorkonto(TLeverandorportal::Romnes);
    // With both a user name and a password for Romnes the web page shows; otherwise the parts and
    // labour pages take its place. The web page and those two are therefore not shown together.
    const bool side0 = fylt(romnes.bruker) && fylt(romnes.passord);
    const QSignalBlocker b(pgcTecdoc());
    settSide(tsRomnes, side0);
    settSide(tsRomnesDeler, !side0);
    settSide(tsArbeidstider, !side0);
    // Outside these two modes an activation refreshes only the three pages above; the others keep
    // what creation gave them.
    if (!(standard || tovrik) && !atCreation)
        return;
    const QString nbk = in.IN_NBK_KATALOG().text().trimmed();
    settSide(tsNBK, katalogsokPaa() && Maindatamodule->NBKKatalogKlar() &&
                        (nbk == QLatin1String("4") || nbk == QLatin1String("71")));
    // Pages 4 to 10 in the Standard mode at creation; activation looks again at 4 to 9.
    if ((atCreation && standard && katalogsokPaa()) || (!atCreation && (standard || tovrik))) {
        settSide(tsSmorekatalog, in.IN_VIS_SMOREKATALOG_VALVOLINE().value().toBool());
        settSide(tsMekonomen, fylt(Installasjon().sMekonomenExeFile));
        settSide(tsBilXtra, fylt(Installasjon().sBilxtraExeFile));
        const TLeverandorkonto meca = Maindatamodule->Leverandorkonto(TLeverandorportal::Meca);
        settSide(tsMeca, fylt(meca.bruker) && fylt(meca.passord));
        settSide(tsGSBildeler,
                 fylt(in.IN_GSBILDELER_BRUKER().text()) && fylt(in.IN_GSBILDELER_PASSORD()));
        settSide(tsAutoShop, fylt(in.IN_AUTOSHOP_BRUKER().text()) && fylt(in.IN_AUTOSHOP_PASSORD()));
        if (atCreation)
            settSide(tsMekonomenPro, fylt(in.IN_MEKONOMEN_WEB_USER().text()) &&
                                         fylt(in.IN_MEKONOMEN_WEB_PASSWORD()));
    }
    // The two-wheeler shop works in the NBK catalogue alone, whenever the pages are
    // looked at again.
    if (tovrik && !standard)
        for (int i : {tsRomnesDeler, tsArbeidstider, tsMekonomen, tsBilXtra, tsMeca,
                      tsGSBildeler, tsMekonomenPro})
            settSide(i, false);
}

// Every change of the model search goes through here, so that slots and parameters are replaced
// together. clearParams drops names bound for an earlier condition, such as :regnr, which the new
// statement may not have. The query is not reopened here: a caller that wants the new rows has to
// close and open it.
void TfrmVelgRomnes::settModellVilkaar(const QString &fra, const QString &hvor,
                                       const QString &tillegg, const QVariantMap &param)
{
    qryBilmodell->setSlot(L("fra"), fra);
    qryBilmodell->setSlot(L("hvor"), hvor);
    qryBilmodell->setSlot(L("tillegg"), tillegg);
    qryBilmodell->clearParams();
    for (auto it = param.begin(); it != param.end(); ++it)
        qryBilmodell->setParam(it.key(), it.value());
}

// bm_id travels as item data: BilSokt finds the vehicle's make by it and SokemodusEndret goes from
// the box back to the query with it. The index ends at -1 because a combo box selects its first
// item when items are added to an empty one.
void TfrmVelgRomnes::fyllBilmerker()
{
    const QSignalBlocker b(cbBilmerke());
    cbBilmerke()->clear();
    for (qryBilmerke->first(); !qryBilmerke->eof(); qryBilmerke->next())
        cbBilmerke()->addItem(qryBilmerke->fieldByName(L("bm_navn")).asString(),
                              qryBilmerke->fieldByName(L("bm_id")).value());
    cbBilmerke()->setCurrentIndex(-1);
}

// Copies the query into the box record by record, so that box row i is record i; visModell and the
// activated handler build on that. m_modellRader becomes the number of rows, 0 for a closed query,
// and tells BilSokt whether the match is unique.
void TfrmVelgRomnes::fyllBilmodeller()
{
    auto *m = static_cast<QStandardItemModel *>(cbBilmodell()->model());
    const QSignalBlocker b(cbBilmodell());
    m->clear();
    m->setHorizontalHeaderLabels({L("Bilmodell"), L("ccm"), L("Effekt"), L("Produsert"),
                                  L("Motorkode"), L("Serie")});
    m_modellRader = 0;
    if (!qryBilmodell->isActive())
        return;
    // The loop moves the query to its end. Afterwards the record noted here is made current again,
    // or the first one if the number no longer fits, so that the box and the query agree.
    const int cur = qryBilmodell->recNo();
    for (qryBilmodell->first(); !qryBilmodell->eof(); qryBilmodell->next()) {
        QList<QStandardItem *> rad;
        for (const char *f :
             {"bd_navn", "bd_motorytelse", "bd_effekt", "bd_produsert", "bd_motorkode", "bd_serie"}) {
            // A column that the query lacks gives an empty cell, which keeps the later cells under
            // their own headings.
            Field *felt = qryBilmodell->findField(L(f));
            rad << new QStandardItem(felt ? felt->asString().trimmed() : QString());
        }
        m->appendRow(rad);
        ++m_modellRader;
    }
    if (cur >= 0 && cur < qryBilmodell->recordCount())
        qryBilmodell->setRecNo(cur);
    else if (!qryBilmodell->isEmpty())
        qryBilmodell->first();
    if (auto *v = qobject_cast<QTreeView *>(cbBilmodell()->view()))
        for (int i = 0; i < 6; ++i)
            v->resizeColumnToContents(i);
}

// The index can be taken straight from recNo because fyllBilmodeller wrote the rows in record
// order; an empty query gives no selection.
void TfrmVelgRomnes::visModell()
{
    const QSignalBlocker b(cbBilmodell());
    if (qryBilmodell->isEmpty())
        cbBilmodell()->setCurrentIndex(-1);
    else
        cbBilmodell()->setCurrentIndex(qryBilmodell->recNo());
}

void TfrmVelgRomnes::tomValgte()
{
    TomValgte();
}

// Puts the window back to an empty search. Chosen items that are not yet on an order are dropped
// without a question, so a caller who wants to keep them must ask first.
void TfrmVelgRomnes::NewSearch()
{
    lNestePKK()->clear();
    lOpneTilbudOrdrer()->hide();
    edKunde()->clear();
    {
        // Blocked so that clear and setEditText do not each report a changed number from the box
        // while the rest of the window is still being reset.
        const QSignalBlocker b(cbRegnr());
        cbRegnr()->clear();
        cbRegnr()->setEditText(QString());
    }
    cbAar()->setCurrentIndex(0);
    {
        const QSignalBlocker b(cbBilmerke());
        cbBilmerke()->setCurrentIndex(-1);
    }
    tomValgte();
    // SokemodusEndret does nothing on a change to true, so the models are not touched by this
    // call; the bd_id = -1 condition below empties them.
    setUseRegNo(true);
    qryMotorvogn->close();
    settModellVilkaar(L("FROM bilmodell"), L("WHERE bd_id = -1"), L("AND 1 = 1"), {});
    if (Maindatamodule) {
        qryBilmodell->close();
        qryBilmodell->open();
    }
    fyllBilmodeller();
    visModell();
    FilterMemDeler.clear();
    ui->btnPhilips->hide();
    ui->btnTolerancedata->hide();
    ui->btnOpprettKunde->hide();
    ui->sbMotorvognManuell->hide();
    ui->sbVelgAnnen->setVisible(side(tsRomnesDeler));
    // A shop with the two-wheeler mode alone works on the NBK page, so the car pages, the vehicle
    // data, the bottom panel and the car buttons are put away at each new search.
    if (Driftsmodus().TovrikInstalled && !Driftsmodus().StandardInstalled) {
        ui->pnlBunn->hide();
        {
            const QSignalBlocker b(pgcTecdoc());
            pgcTecdoc()->setCurrentIndex(tsNBK);
        }
        for (int i : {tsRomnesDeler, tsArbeidstider, tsMekonomen, tsBilXtra, tsMeca,
                      tsGSBildeler, tsMekonomenPro})
            settSide(i, false);
        pgcBilInfo()->hide();
        ui->btnNBK->hide();
        ui->btnAutoFrontal->hide();
        lNestePKK()->hide();
        lOpneTilbudOrdrer()->hide();
        ui->pnlRomnesTop->hide();
        DoEksosClick = true;
    }
    lDekkhotell()->clear();
    cbRegnr()->setFocus();
    cbRegnr()->lineEdit()->selectAll();
}

void TfrmVelgRomnes::CleanWindow()
{
    TfrmVelgGeneric::CleanWindow();
    NewSearch();
}

// The base handler comes first: its lookup of a complete number ends in BilSokt, which opens
// qryMotorvogn and picks the model, and the steps after it read that result. The chosen items
// belonged to the previous number and are emptied. For an incomplete number VisKatalog returns
// early and the buttons that need a number are hidden.
void TfrmVelgRomnes::cbRegnrChange()
{
    TfrmVelgGeneric::cbRegnrChange();
    tomValgte();
    VisKatalog();
    const bool komplett = RegnrKomplett();
    if (komplett)
        sbtnFindCustomer()->setFocus();
    settKnapper();
    visDekkhotell();
    // A vehicle without a type approval is one kept by hand.
    ui->sbMotorvognManuell->setVisible(komplett && qryMotorvogn->isActive() &&
                                       !qryMotorvogn->isEmpty() &&
                                       qryMotorvogn->fieldByName(L("TG_ID")).asString().isEmpty());
}

// The lookup buttons need a complete number, and some also a login or the Standard mode.
// sbVelgAnnen is different: it follows the parts page, whatever has been typed.
void TfrmVelgRomnes::settKnapper()
{
    const bool komplett = RegnrKomplett();
    const bool standard = Driftsmodus().StandardInstalled;
    auto in = Innstill();
    ui->btnPhilips->setVisible(komplett && standard);
    ui->btnTolerancedata->setVisible(komplett && standard &&
                                     fylt(in.IN_TOLERANCEDATA_BRUKER().text()));
    ui->btnOpprettKunde->setVisible(komplett && fylt(in.IN_BISNODE_BRUKER().text()) &&
                                    fylt(in.IN_BISNODE_PASSORD()));
    ui->sbVelgAnnen->setVisible(side(tsRomnesDeler));
}

void TfrmVelgRomnes::visDekkhotell()
{
    if (!RegnrKomplett() || !Maindatamodule) {
        lDekkhotell()->clear();
        return;
    }
    // string_agg without group by returns one row even when nothing matches, and its value is then
    // null; that empties the label. Reservations 12 and 15 show as "Dekkhotell: 12, 15". Rows with
    // status 3 or higher are left out, for the agreement as well as for the reservation.
    const QVariant v = Maindatamodule->dbMain->scalar(
        L("select string_agg(r.dhr_dhl_id::text, ', ' order by r.dhr_dhl_id) "
          "from dekkhotellavtale a join dekkhotellreservasjon r on r.dhr_dha_id = a.dha_id "
          "where a.dha_status < 3 and r.dhr_status < 3 and a.dha_regnr = :r"),
        {{L("r"), RegNr()}});
    lDekkhotell()->setText(v.isNull() ? QString() : L("Dekkhotell: ") + v.toString());
}

// Finds the catalogue models of the vehicle just looked up. Step 4 uses an exact link if there is
// one, step 5 searches by make with looser and looser conditions, and steps 6 and 7 settle on one
// row or leave the choice to the clerk. InsertNewCar ends as true only when the clerk's choice is
// to be stored for the number. For a number not found nothing is changed here.
void TfrmVelgRomnes::BilSokt(bool Found, const QString &RegNo)
{
    if (!Found || !Maindatamodule)
        return;
    // 1.
    InsertNewCar = false;
    if (!qryMotorvogn->isActive())
        qryMotorvogn->open();
    Query &mv = *qryMotorvogn;
    // 2.
    {
        const QSignalBlocker b(cbBilmerke());
        // A make that is not in the box gives -1 from findData, which leaves the box without a
        // choice.
        cbBilmerke()->setCurrentIndex(cbBilmerke()->findData(mv.fieldByName(L("BM_ID")).value()));
    }
    // 3. The catalogue's own number of the vehicle.
    if (Driftsmodus().GlobalDebugFlag)
        showMessage(L("Finn tecdoc nummer til bilen"));
    // -1 means no number. A failed call is shown to the clerk and then treated the same way, so
    // the matching goes on with the shop's own tables.
    int katalogId = -1;
    try {
        katalogId = VelgBil::FinnKatalogBilnummer(RegNo);
    } catch (const std::exception &e) {
        showMessage(errorText(e) + QLatin1Char('\n') +
                    L("Feil ved tilkobling til webtjeneste! Sjekk din internettforbindelse."));
        katalogId = -1;
    }
    // 4.
    const QString tgId = mv.fieldByName(L("TG_ID")).asString();
    const Field &ttBd = mv.fieldByName(L("TT_BD_ID"));
    // The most direct source goes first. The service's number names one model, a type approval can
    // be linked to several through typegod_tillegg, and TT_BD_ID is used for a vehicle without a
    // type approval. If the chosen source gives no rows, for instance a type approval with no
    // linked model, step 5 takes over.
    if (katalogId != -1)
        settModellVilkaar(L("FROM bilmodell"), L("WHERE bd_id = :bdid"), L("AND 1 = 1"),
                          {{L("bdid"), katalogId}});
    else if (!tgId.isEmpty())
        settModellVilkaar(L("FROM bilmodell join typegod_tillegg on bd_id = tt_bd_id "
                            "join typegodkjenning on tt_tg_id = tg_id "
                            "join motorvogn on tg_id = mv_tg_id"),
                          L("WHERE mv_regnr = :regnr"), L("AND 1 = 1"), {{L("regnr"), RegNo}});
    else if (!ttBd.isNull())
        settModellVilkaar(L("FROM bilmodell"), L("WHERE bd_id = :bdid"), L("AND 1 = 1"),
                          {{L("bdid"), ttBd.asInteger()}});
    else
        settModellVilkaar(L("FROM bilmodell"), L("WHERE bd_id = -1"), L("AND 1 = 1"), {});
    qryBilmodell->close();
    qryBilmodell->open();

    // 5. The make's models, by widening conditions.
    if (qryBilmodell->isEmpty()) {
        const QString modellnavn = mv.fieldByName(L("Tg_Modellnavn")).asString();
        // Only the first n characters of the registered name are searched for. With n = 0 the name
        // is left out of the first attempt below.
        const int n = VelgBil::Modellnavnlengde(modellnavn);
        const QString navn = modellnavn.left(n);
        const QVariant merkekode = mv.fieldByName(L("Tg_Merkekode")).isNull()
                                       ? QVariant(0)
                                       : mv.fieldByName(L("Tg_Merkekode")).value();
        const QString hvor = L("WHERE ") + L(kMerkevilkaar);
        // Makes one attempt and tells whether it found a model. The map is taken by value because
        // the make code is added to it, so each attempt binds only what its own condition names.
        const auto prov = [&](const QString &tillegg, QVariantMap p) {
            p.insert(L("merkekode"), merkekode);
            settModellVilkaar(L("FROM bilmodell"), hvor, tillegg, p);
            qryBilmodell->close();
            qryBilmodell->open();
            return !qryBilmodell->isEmpty();
        };
        // The first attempt joins what is known with AND. An empty name or an output of 0 leaves
        // its condition out, since comparing with it would rule out models for no reason.
        QStringList vilkaar;
        QVariantMap p;
        if (n > 0) {
            vilkaar << L("AND bd_navn like :navn");
            p.insert(L("navn"), inneholder(navn));
        }
        const double effekt = mv.fieldByName(L("Tg_MotorEffekt")).asFloat();
        if (effekt != 0) {
            vilkaar << L("AND bd_effekt like :effekt");
            // The registered output is divided by 100 and rounded before it is sought as text, so
            // 8500 is 85 before the rounding. The text may stand anywhere in bd_effekt: a search
            // for 85 also finds 185.
            p.insert(L("effekt"), inneholder(QString::number(VelgBil::AvrundTilPar(effekt / 100))));
        }
        if (mv.fieldByName(L("Tg_Drivstoffkode")).asInteger() == 2)
            vilkaar << L("AND bd_motorytelse like '%Diesel%'");
        // The later attempts drop output and fuel and look in the engine text, first for the model
        // name, then for the volume in litres. The && chain stops at the first attempt with rows
        // and leaves qryBilmodell open on them. If all three fail, the last call lists every model
        // of the make for the clerk to choose from.
        const QVariantMap ytelse{{L("navn"), inneholder(navn)}};
        const QVariantMap liter{
            {L("liter"),
             inneholder(VelgBil::LiterFraSlagvolum(mv.fieldByName(L("Tg_Slagvolum")).asString()))}};
        // The engine volume is tried on its own: with the name as well it could only
        // find rows the name alone had found already.
        if (!prov(vilkaar.isEmpty() ? L("AND 1 = 1") : vilkaar.join(QLatin1Char(' ')), p) &&
            !prov(L("AND bd_motorytelse like :navn"), ytelse) &&
            !prov(L("AND bd_motorytelse like :liter"), liter))
            prov(L("AND 1 = 1"), {});
    }
    fyllBilmodeller();

    // 6. Several: the one stored for the number, or the user chooses and it is stored.
    if (m_modellRader > 1) {
        // qryRegnrBilmodell holds the model stored earlier for this number. locate both tests that
        // it is among the candidates and moves qryBilmodell to it, which is the row visModell then
        // shows. With nothing stored, or a stored model outside the list, the clerk's next choice
        // is to be saved.
        const bool lagret = qryRegnrBilmodell->isActive() && !qryRegnrBilmodell->isEmpty() &&
                            !qryRegnrBilmodell->fieldByName(L("rb_bilmodell")).isNull();
        if (!lagret ||
            !qryBilmodell->locate(L("bd_id"),
                                  qryRegnrBilmodell->fieldByName(L("rb_bilmodell")).value()))
            InsertNewCar = true;
    }
    // 7.
    visModell();
    // With several candidates and no stored choice the box is emptied, so that the first row does
    // not look like a match. With the two-wheeler mode installed the current row stays shown.
    if (m_modellRader > 1 && InsertNewCar && !Driftsmodus().TovrikInstalled) {
        const QSignalBlocker b(cbBilmodell());
        cbBilmodell()->setCurrentIndex(-1);
    }
    // 8.
    qryKunde->close();
    qryKunde->open();
}

// Only the change to searching by make needs work: the model query is set to the models of the
// make chosen in the box. No make, or a make without a type-approval code, gives code 0.
void TfrmVelgRomnes::SokemodusEndret(bool UseRegNo)
{
    if (UseRegNo)
        return;
    const int i = cbBilmerke()->currentIndex();
    QVariant kode = 0;
    if (i >= 0 && qryBilmerke->locate(L("bm_id"), cbBilmerke()->itemData(i)) &&
        !qryBilmerke->fieldByName(L("bm_typegodmerkeid")).isNull())
        kode = qryBilmerke->fieldByName(L("bm_typegodmerkeid")).value();
    // A query that was closed gets its new condition but stays closed; only an open one is read
    // again and shown, with no model chosen.
    const bool aapen = qryBilmodell->isActive();
    settModellVilkaar(L("FROM bilmodell"), L("WHERE ") + L(kMerkevilkaar), L("AND 1 = 1"),
                      {{L("merkekode"), kode}});
    qryBilmodell->close();
    if (aapen) {
        qryBilmodell->open();
        fyllBilmodeller();
        const QSignalBlocker b(cbBilmodell());
        cbBilmodell()->setCurrentIndex(-1);
    }
}

// A make chosen by hand is not tied to the vehicle, so the vehicle query is closed.
// setUseRegNo(false) leads to SokemodusEndret through OnSearchModeChanged, but only when the mode
// changes; for a second make in a row it has to be called directly.
void TfrmVelgRomnes::cbBilmerkeCloseUp()
{
    qryMotorvogn->close();
    if (UseRegNo())
        setUseRegNo(false);
    else
        SokemodusEndret(false);
}

void TfrmVelgRomnes::cbBilmodellCloseUp()
{
    if (cbBilmodell()->currentIndex() < 0 || qryBilmodell->isEmpty() || !Maindatamodule)
        return;
    // Runs after the activated handler has moved qryBilmodell to the chosen row, so bd_id is that
    // of the choice. The conflict clause needs rb_regnr to be unique. Clearing the flag keeps the
    // same choice from being written again.
    if (InsertNewCar && !RegNr().isEmpty()) {
        // One statement: the number's row gets the model, or is made with it.
        Maindatamodule->dbMain->exec(
            L("insert into regnr_bilmodell (rb_regnr, rb_bilmodell) values (:r, :bd) "
              "on conflict (rb_regnr) do update set rb_bilmodell = excluded.rb_bilmodell"),
            {{L("r"), RegNr()}, {L("bd"), qryBilmodell->fieldByName(L("bd_id")).value()}});
        InsertNewCar = false;
    }
}

// Forgets the model so that another can be chosen, then runs the whole search again, which also
// empties the chosen items. The rows in typegod_tillegg belong to the type approval and not to the
// number, so other vehicles with the same approval lose the link as well.
void TfrmVelgRomnes::sbVelgAnnenClick()
{
    if (RegNr().isEmpty() || !Maindatamodule)
        return;
    Connection &c = *Maindatamodule->dbMain;
    c.exec(L("delete from typegod_tillegg where tt_tg_id in "
             "(select mv_tg_id from motorvogn where mv_regnr = :r)"),
           {{L("r"), RegNr()}});
    c.exec(L("delete from regnr_bilmodell where rb_regnr = :r"), {{L("r"), RegNr()}});
    cbRegnrChange();
}

void TfrmVelgRomnes::sbMotorvognManuellClick()
{
    if (RegNr().isEmpty() || !Maindatamodule)
        return;
    Maindatamodule->Motorvogn_Manuell(RegNr());
    cbRegnrChange();
}

void TfrmVelgRomnes::lChassisClick()
{
    // The label is used without a check because this runs only from eventFilter, when the click
    // was on that very label.
    const QString chassis = Bildata(L("Mv_Understellsnr"))->text().trimmed();
    if (chassis.isEmpty())
        return;
    TfrmHistorikk &h = VisHistorikkVindu();
    SokHistorikk(h, false, chassis);
    h.edRegnr()->setFocus();
    h.edRegnr()->selectAll();
}

// Pages without a web address give an invalid QUrl, so callers test isValid before they open
// anything.
QUrl TfrmVelgRomnes::KatalogAdresse(int s) const
{
    switch (s) {
    case tsRomnes:
        return VelgBil::RomnesKatalogAdresse(RegNr());
    case tsNBK:
        return VelgBil::NBKKatalogAdresse(RegNr());
    case tsSmorekatalog:
        return VelgBil::SmorekatalogAdresse(RegNr());
    case tsAutoShop:
        return VelgBil::AutoShopAdresse(RegNr());
    default:
        return QUrl();
    }
}

// Brings the current page up to date after a change of page or number. The shared browser panel is
// placed for any number; buttons, addresses and lists wait for a complete one. The scope guard
// restores the cursor on each of the early returns.
void TfrmVelgRomnes::VisKatalog()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto tilbake = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const bool tovrik = Driftsmodus().TovrikInstalled && !Driftsmodus().StandardInstalled;
    // 1.
    if (tovrik)
        DoEksosClick = true;
    ui->btnAutoFrontal->hide();
    ui->btnNBK->hide();
    const int s = pgcTecdoc()->currentIndex();
    // The web pages share one pnlNettleser. Adding it to another holder's layout moves it there,
    // since Qt gives a widget only one parent; pages without a holder hide it.
    QWidget *holder = nullptr;
    switch (s) {
    case tsRomnes: holder = ui->pnlRomnesNettleser; break;
    case tsNBK: holder = ui->pnlNBKNettleser; break;
    case tsSmorekatalog: holder = ui->pnlSmoreNettleser; break;
    case tsMeca: holder = ui->pnlMecaNettleser; break;
    case tsGSBildeler: holder = ui->pnlGSNettleser; break;
    case tsAutoShop: holder = ui->pnlAutoShopNettleser; break;
    case tsMekonomenPro: holder = ui->pnlMekoProNettleser; break;
    default: break;
    }
    if (holder) {
        holder->layout()->addWidget(ui->pnlNettleser);
        ui->pnlNettleser->show();
        // The embedded pages show the catalogue here, the others in the clerk's browser.
        ui->mmoNotis->setVisible(s != tsNBK && s != tsSmorekatalog);
    } else {
        ui->pnlNettleser->hide();
    }
    if (!RegnrKomplett())
        return;
    // 2.
    if (katalogsokPaa()) {
        ui->btnAutoFrontal->setVisible(!tovrik && fylt(Installasjon().sAutoFrontalExeFile));
        ui->btnNBK->setVisible(!tovrik && Maindatamodule && Maindatamodule->NBKKatalogKlar());
    }
    // isVisible is false as long as any window around the pages is hidden, so a number that
    // arrives then opens no browser and fetches no list.
    if (!katalogsokPaa() || !pgcTecdoc()->isVisible() || !side(s))
        return;
    // 3.
    const bool auto_ = !cbSlaaAvAutoNettleser()->isChecked();
    switch (s) {
    case tsRomnes:
        // The check box stops only this automatic opening; the logos go through LogoClick, which
        // does not look at it.
        if (auto_) {
            const QUrl u = KatalogAdresse(tsRomnes);
            if (u.isValid())
                launcher().openUrl(u);
        }
        break;
    case tsNBK:
        if (auto_) {
            const QUrl u = KatalogAdresse(tsNBK);
            // Without a browser of its own here, the clerk's browser shows it.
            if (u.isValid() && !WebView::unavailableReason().isEmpty())
                launcher().openUrl(u);
            else if (u.isValid())
                wbNBK()->load(u);
        }
        break;
    case tsSmorekatalog:
        if (auto_ && Innstill().IN_VIS_SMOREKATALOG_VALVOLINE().value().toBool()) {
            const QUrl u = KatalogAdresse(tsSmorekatalog);
            if (u.isValid() && !WebView::unavailableReason().isEmpty())
                launcher().openUrl(u);
            else if (u.isValid())
                wbSmorekatalog()->load(u);
        }
        break;
    case tsAutoShop:
        if (auto_) {
            const QUrl u = KatalogAdresse(tsAutoShop);
            if (u.isValid())
                launcher().openUrl(u);
        }
        break;
    case tsRomnesDeler:
        // Fetched once per number, so going back and forth between pages does not ask the service
        // again. The number is noted before the call, which means that a failed fetch is not
        // repeated until the number has changed.
        if (PrevRegNr != RegNr()) {
            PrevRegNr = RegNr();
            HentDeleliste(true);
        }
        break;
    case tsArbeidstider:
        // Has its own remembered number, as the parts and labour pages are opened independently
        // and each fetches when first shown for a vehicle.
        if (PrevRegNrArbTider != RegNr()) {
            PrevRegNrArbTider = RegNr();
            HentArbeidstider(true);
        }
        break;
    default:
        break;
    }
}

// Opens the same address as the page itself, but in the clerk's own browser, also for the
// catalogues that VisKatalog can show embedded.
void TfrmVelgRomnes::LogoClick(int s)
{
    const QUrl u = KatalogAdresse(s);
    if (u.isValid())
        launcher().openUrl(u);
}

void TfrmVelgRomnes::btnValvolineClick()
{
    const QUrl u = VelgBil::SmoreveilederAdresse(RegNr());
    if (u.isValid())
        launcher().openUrl(u);
}

void TfrmVelgRomnes::btnPhilipsClick()
{
    const QUrl u = VelgBil::ChangemeToolAdresse();
    if (u.isValid())
        launcher().openUrl(u);
}

void TfrmVelgRomnes::btnTolerancedataClick()
{
    const QUrl u = VelgBil::TolerancedataAdresse(RegNr());
    if (u.isValid())
        launcher().openUrl(u);
}

void TfrmVelgRomnes::btnNBKClick()
{
    LogoClick(tsNBK);
}

void TfrmVelgRomnes::btnAutoFrontalClick()
{
    // The number is passed as one argument, so AB12345 becomes /REG:AB12345. Without a path in the
    // installation settings nothing is started.
    const QString exe = Installasjon().sAutoFrontalExeFile;
    if (fylt(exe))
        launcher().start(exe, {L("/REG:") + RegNr()}, QString(), false);
}

void TfrmVelgRomnes::KlikkEksosLenke()
{
    if (!Driftsmodus().TovrikInstalled || !DoEksosClick)
        return;
    // Cleared before the click: the link loads a new page, whose loadSucceeded comes back here and
    // would otherwise click once more. VisKatalog or NewSearch sets the flag again for the next
    // vehicle.
    DoEksosClick = false;
    if (m_wbNBK)
        m_wbNBK->clickFirstLink(L("EKSOS"), nullptr);
}

void TfrmVelgRomnes::FormShow()
{
    Registry r;
    // Each value on its own: one that cannot be read keeps its default.
    int side = 0;
    guarded([&] { side = r.integerOr(kRegKey, L("PageIndex"), 0); });
    guarded([&] {
        cbSlaaAvAutoNettleser()->setChecked(r.boolOr(kRegKey, L("cbSlaaAvAutoNettleser"), false));
    });
    guarded([&] { ui->cbUndertekster->setChecked(r.boolOr(kRegKey, L("cbUndertekster"), true)); });
    guarded([&] {
        ui->cbUnderteksterRomnes->setChecked(r.boolOr(kRegKey, L("cbUnderteksterRomnes"), true));
    });
    // The stored page may be out of range or hidden since last time, for instance after a changed
    // account; the current page is then kept. The local variable side hides the method of the same
    // name, hence this->.
    if (side >= 0 && side < pgcTecdoc()->count() && this->side(side)) {
        const QSignalBlocker b(pgcTecdoc());
        pgcTecdoc()->setCurrentIndex(side);
    }
    // Comes last because a shop with the two-wheeler mode alone gets the NBK page here, in place
    // of the one just restored.
    NewSearch();
}

void TfrmVelgRomnes::FormActivate()
{
    TfrmVelgGeneric::FormActivate();
    SettSider(false);
    cbRegnr()->setFocus();
    cbRegnr()->lineEdit()->selectAll();
}

// Hiding the window saves the page only; the destructor passes true and saves the check boxes as
// well.
void TfrmVelgRomnes::LagreRegistry(bool alle)
{
    Registry r;
    r.writeInteger(kRegKey, L("PageIndex"), pgcTecdoc()->currentIndex());
    if (!alle)
        return;
    r.writeBool(kRegKey, L("cbSlaaAvAutoNettleser"), cbSlaaAvAutoNettleser()->isChecked());
    r.writeBool(kRegKey, L("cbUndertekster"), ui->cbUndertekster->isChecked());
    r.writeBool(kRegKey, L("cbUnderteksterRomnes"), ui->cbUnderteksterRomnes->isChecked());
}

void TfrmVelgRomnes::showEvent(QShowEvent *event)
{
    TfrmVelgGeneric::showEvent(event);
    // FormShow ends in NewSearch, so running it on every show would lose the number and the chosen
    // items each time the clerk came back to the window.
    if (!m_vist) {
        m_vist = true;
        guarded([this] { FormShow(); });
    }
}

void TfrmVelgRomnes::hideEvent(QHideEvent *event)
{
    guarded([this] { LagreRegistry(false); });
    TfrmVelgGeneric::hideEvent(event);
}

bool TfrmVelgRomnes::eventFilter(QObject *watched, QEvent *event)
{
    // The release of the left button counts as the click. Returning true ends the event here;
    // everything else goes on to the base, which has a filter of its own.
    if (event->type() == QEvent::MouseButtonRelease && watched == Bildata(L("Mv_Understellsnr")) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        guarded([this] { lChassisClick(); });
        return true;
    }
    return TfrmVelgGeneric::eventFilter(watched, event);
}

void TfrmVelgRomnes::settBunnHoyde()
{
    // The bottom panel may be 180 high, plus what the pages have above 320 while the Romnes page
    // is available. Pages 500 high give 180 + 180 = 360; at 320 or less it stays 180.
    int h = 180;
    if (side(tsRomnes) && pgcTecdoc()->isVisible() && pgcTecdoc()->height() > 320)
        h += pgcTecdoc()->height() - 320;
    ui->pnlBunn->setMaximumHeight(h);
}

void TfrmVelgRomnes::resizeEvent(QResizeEvent *event)
{
    TfrmVelgGeneric::resizeEvent(event);
    settBunnHoyde();
}

// ---------------------------------------------------------------- parts and labour times

namespace {

// The button text, then the value that ge_hovedgruppe must equal. The filter compares whole
// strings, so the second text has to be exactly what the parts list holds: the button Eksos shows
// the parts in EKSOSSYSTEM.
const char *kGrupper[][2] = {
    {"Automatgirkasse", "AUTOMATGIRKASSE"},
    {"Belysning", "BELYSNING"},
    {"Bremsesystem", "BREMSESYSTEM"},
    {"Brytere", "BRYTERE"},
    {"Clutch", "CLUTCH"},
    {"Drivstofforsyningsanlegg", "DRIVSTOFFORSYNINGSANLEGG"},
    {"Driv-verk", "DRIV-VERK"},
    {"Eksos", "EKSOSSYSTEM"},
    {"Filter", "FILTER"},
    {"Fjæring/Demping", "FJÆRING/DEMPING"},
    {"Forstilling", "FORSTILLING/BAKSTILLING"},
    {"Hjuloppheng / Hjullager", "HJULOPPHENG/HJULLAGER"},
    {"Kjøling", "KJØLING"},
    {"Klimaanlegg", "KLIMAANLEG"},
    {"Komfortsystemer", "KOMFORTSYSTEMER"},
    {"Motorfeste", "MOTORFESTE"},
    {"Remtrekk", "REMTREKK"},
    {"Starter/Dynamo", "ELEKTRISK START/DYNAMO"},
    {"Tenning/Gløding", "TENNING/GLØDING"},
};

// Whole kroner for the labels only, with halves rounded away from zero: 1687.5 shows as 1688. Sums
// are added up before they come here, so the rounding does not build up.
QString kroner(double v)
{
    return QString::number(std::round(v), 'f', 0);
}

} // namespace

void TfrmVelgRomnes::lagKatalogsider()
{
    using C = GroupedGrid::Column;
    memDeler = new MemoryTable(this);
    memDeler->setObjectName(L("memDeler"));
    RomnesKatalog::LagDeler(*memDeler);
    // A part is shown when it passes engine code, model year and group. The first two are tested
    // only while their switch is on and a vehicle is open, and a field missing from the vehicle
    // query hides nothing. An empty Gruppefilter lets all groups through. The answer depends on
    // members of the window, so the table must be filtered again when one of them changes, as
    // FiltrerDeler does.
    memDeler->filterRecord = [this](Dataset &d) {
        if (MotorkodeFilter && qryMotorvogn->isActive() && !qryMotorvogn->isEmpty()) {
            Field *mk = qryMotorvogn->findField(L("Tg_Motorkode"));
            if (mk && !RomnesKatalog::MotorkodePasser(mk->asString(),
                                                      d.fieldByName(L("de_motorkode")).asString()))
                return false;
        }
        if (AarsmodellFilter && qryMotorvogn->isActive() && !qryMotorvogn->isEmpty()) {
            Field *aar = qryMotorvogn->findField(L("Mv_RegAar"));
            if (aar && !RomnesKatalog::AarsmodellPasser(d.fieldByName(L("de_passerfra")).asString(),
                                                        aar->asString()))
                return false;
        }
        return Gruppefilter.isEmpty() || d.fieldByName(L("ge_hovedgruppe")).asString() == Gruppefilter;
    };
    memDeler->setFiltered(true);
    memArbTider = new MemoryTable(this);
    memArbTider->setObjectName(L("memArbTider"));
    RomnesKatalog::LagArbeidstider(*memArbTider);

    // The parts page: the filters, the grid and the group bar.
    auto *deler = ui->pnlRomnesDeler->layout();
    auto *filtre = new QHBoxLayout;
    // The text says what the next click does, not what is filtered now: "Vis alle motorkoder..."
    // stands there while the filter is on. Whoever changes MotorkodeFilter must change the text
    // too.
    m_btnMotorkode = new QPushButton(L("Vis alle motorkoder..."), ui->pnlRomnesDeler);
    m_btnMotorkode->setObjectName(L("btnMotorkodeFilter"));
    m_btnMotorkode->setToolTip(L("Slå av/på filtrering av delelliste basert på motorkode"));
    m_btnAarsmodell = new QPushButton(L("Vis alle årsmodeller..."), ui->pnlRomnesDeler);
    m_btnAarsmodell->setObjectName(L("btnAarsmodellFilter"));
    m_btnAarsmodell->setToolTip(L("Slå av/på filtrering av delelliste basert på årsmodell"));
    filtre->addWidget(m_btnMotorkode);
    filtre->addWidget(m_btnAarsmodell);
    filtre->addStretch();
    // QLayout has no addLayout, hence the cast. It is unchecked, so the form must keep a vertical
    // layout on pnlRomnesDeler.
    static_cast<QVBoxLayout *>(deler)->addLayout(filtre);
    m_dbgDeler = new GroupedGrid(ui->pnlRomnesDeler);
    m_dbgDeler->setObjectName(L("dbgDeler"));
    m_dbgDeler->setColumns({C{L("de_varenr"), L("Varenr")}, C{L("ge_undergruppe"), L("Undergruppe")},
                            C{L("ge_beskrivelse"), L("Beskrivelse")},
                            C{L("de_montering"), L("Montering")},
                            C{L("de_passerfra"), L("Passer fra/til")},
                            C{L("de_motorkode"), L("Motorkode")},
                            C{L("de_fritekst2"), L("Andre kriterier")},
                            C{L("de_PrisBeh"), L("Beh./Pris")}});
    m_dbgDeler->setGroupField(L("ge_hovedgruppe"));
    m_dbgDeler->setKeyField(L("RecNo"));
    m_dbgDeler->setToolTip(L("<ingen deler i listen>"));
    deler->addWidget(m_dbgDeler);
    auto *gruppebar = new QHBoxLayout;
    auto *alle = new QToolButton(ui->pnlRomnesDeler);
    alle->setObjectName(L("btnAlleDeler"));
    alle->setText(L("ALLE DELER"));
    alle->setToolTip(L("Alle varegrupper"));
    gruppebar->addWidget(alle);
    connect(alle, &QToolButton::clicked, this, [this] { guarded([this] { VelgGruppe({}); }); });
    int nr = 0;
    for (const auto &g : kGrupper) {
        auto *b = new QToolButton(ui->pnlRomnesDeler);
        // The names follow the order of kGrupper, from btnGruppe1 for the first entry, so a group
        // put in the middle renames the buttons after it.
        b->setObjectName(L("btnGruppe%1").arg(++nr));
        b->setText(L(g[0]));
        b->setToolTip(L(g[0]));
        const QString gruppe = L(g[1]);
        connect(b, &QToolButton::clicked, this,
                [this, gruppe] { guarded([this, gruppe] { VelgGruppe(gruppe); }); });
        gruppebar->addWidget(b);
    }
    gruppebar->addStretch();
    auto *gruppeHolder = new QWidget(ui->pnlRomnesDeler);
    gruppeHolder->setObjectName(L("pnlGrupper"));
    gruppeHolder->setLayout(gruppebar);
    auto *rull = new QScrollArea(ui->pnlRomnesDeler);
    rull->setWidget(gruppeHolder);
    rull->setWidgetResizable(true);
    rull->setFixedHeight(gruppeHolder->sizeHint().height() + 18);
    deler->addWidget(rull);
    connect(m_btnMotorkode, &QPushButton::clicked, this,
            [this] { guarded([this] { btnMotorkodeFilterClick(); }); });
    connect(m_btnAarsmodell, &QPushButton::clicked, this,
            [this] { guarded([this] { btnAarsmodellFilterClick(); }); });

    // The labour page.
    m_dbgArbTider = new GroupedGrid(ui->pnlArbeidstider);
    m_dbgArbTider->setObjectName(L("dbgArbTider"));
    m_dbgArbTider->setColumns({C{L("arb_modell"), L("Modell")},
                               C{L("arb_itemcattext"), L("Jobb")},
                               C{L("arb_subcattext"), L("Underkategori")},
                               C{L("arb_jobdescript"), L("Beskrivelse")},
                               C{L("arb_reptime"), L("Arbeidstid")},
                               C{L("arb_reptime_adj"), L("Arbeidstid beregnet")},
                               C{L("arb_incjob"), L("Jobb inkluderer")}});
    m_dbgArbTider->setGroupField(L("arb_maincattext"));
    m_dbgArbTider->setKeyField(L("RecNo"));
    m_dbgArbTider->setToolTip(L("<ingen arbeidstider i listen>"));
    ui->pnlArbeidstider->layout()->addWidget(m_dbgArbTider);
    for (GroupedGrid *g : {m_dbgDeler, m_dbgArbTider}) {
        // Both grids share the buttons below, so a new current row in either decides whether Velg
        // can be used, and activating a row does the same as that button.
        connect(g, &GroupedGrid::currentRowChanged, this, [this] { settVelgAktiv(); });
        connect(g, &GroupedGrid::rowActivated, this,
                [this] { guarded([this] { actiSelectExecute(); }); });
    }
    m_dbgDeler->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *passer = new QAction(L("Vis hvilke bilmodeller delen passer til"), m_dbgDeler);
    passer->setObjectName(L("miVisBilmodeller"));
    m_dbgDeler->addAction(passer);
    connect(passer, &QAction::triggered, this, [this] {
        guarded([this] {
            const QString nr = m_dbgDeler->currentValues().value(L("de_varenr")).toString();
            if (!nr.isEmpty() && Maindatamodule)
                Maindatamodule->GetAndShowCarModelsByItem(nr);
        });
    });

    // The selected items' buttons and sums.
    auto *knapper = new QHBoxLayout;
    m_btnVelg = new QPushButton(L("Velg"), ui->pnlBunn);
    m_btnVelg->setObjectName(L("btnVelg"));
    m_btnVelg->setToolTip(L("Velg en jobb/vare fra menyen"));
    m_btnVelg->setEnabled(false);
    m_btnFjern = new QPushButton(L("Fjern"), ui->pnlBunn);
    m_btnFjern->setObjectName(L("btnFjern"));
    m_btnFjern->setToolTip(L("Fjern en valgt jobb/vare fra 'valgte varer'"));
    m_btnFjern->setEnabled(false);
    m_btnLeggTil = new QPushButton(L("Legg til ordre"), ui->pnlBunn);
    m_btnLeggTil->setObjectName(L("bbtnLeggTilOrdre"));
    knapper->addWidget(m_btnVelg);
    knapper->addWidget(m_btnFjern);
    knapper->addWidget(m_btnLeggTil);
    knapper->addStretch();
    static_cast<QVBoxLayout *>(ui->layBunn)->insertLayout(0, knapper);
    ui->lblSumDeler->setText(L("Sum deler: inkl. mva."));
    ui->lblVerkstedmateriell->setText(L("Verkstedmateriell: inkl. mva."));
    auto *lblJobb = new QLabel(L("Sum jobb: inkl. mva."), ui->pnlBunn);
    m_lSumJobb = new QLabel(L("0"), ui->pnlBunn);
    m_lSumJobb->setObjectName(L("lSumJobb"));
    auto *lblTotal = new QLabel(L("Sum (før evt. rabatt): inkl. mva."), ui->pnlBunn);
    m_lSumTotal = new QLabel(L("0"), ui->pnlBunn);
    m_lSumTotal->setObjectName(L("lSumTotal"));
    // The positions count what the form already has in laySummer, and the second depends on the
    // first insertion. A widget added to the form before them moves the job sum.
    ui->laySummer->insertWidget(3, lblJobb);
    ui->laySummer->insertWidget(4, m_lSumJobb);
    ui->laySummer->addWidget(lblTotal);
    ui->laySummer->addWidget(m_lSumTotal);
    connect(m_btnVelg, &QPushButton::clicked, this, [this] { guarded([this] { actiSelectExecute(); }); });
    connect(m_btnFjern, &QPushButton::clicked, this,
            [this] { guarded([this] { actiUnSelectExecute(); }); });
    connect(m_btnLeggTil, &QPushButton::clicked, this,
            [this] { guarded([this] { bbtnLeggTilOrdreClick(); }); });
}

// Velg needs a current row in the grid of the page shown and is off on every other page. Fjern
// depends only on whether anything has been chosen, whichever page is open.
void TfrmVelgRomnes::settVelgAktiv()
{
    bool paa = false;
    if (pgcTecdoc()->currentIndex() == tsRomnesDeler)
        paa = memDeler->recordCount() > 0 && m_dbgDeler->currentKey().isValid();
    else if (pgcTecdoc()->currentIndex() == tsArbeidstider)
        paa = memArbTider->recordCount() > 0 && m_dbgArbTider->currentKey().isValid();
    m_btnVelg->setEnabled(paa);
    m_btnFjern->setEnabled(!dxmemSelected->isEmpty());
}

void TfrmVelgRomnes::visDeler()
{
    m_dbgDeler->load(*memDeler);
    m_dbgDeler->setToolTip(memDeler->isEmpty() ? L("<ingen deler i listen>") : QString());
    // Without a vehicle the filter skips engine code and model year, so the two switches would
    // have no effect and are hidden.
    const bool kjent = qryMotorvogn->isActive() && !qryMotorvogn->isEmpty();
    m_btnMotorkode->setVisible(kjent);
    m_btnAarsmodell->setVisible(kjent);
    settVelgAktiv();
}

void TfrmVelgRomnes::FiltrerDeler()
{
    memDeler->refilter();
    visDeler();
}

void TfrmVelgRomnes::VelgGruppe(const QString &hovedgruppe)
{
    Gruppefilter = hovedgruppe;
    FiltrerDeler();
}

void TfrmVelgRomnes::btnMotorkodeFilterClick()
{
    MotorkodeFilter = !MotorkodeFilter;
    m_btnMotorkode->setText(MotorkodeFilter ? L("Vis alle motorkoder...")
                                            : L("Filtrer på motorkode..."));
    FiltrerDeler();
}

void TfrmVelgRomnes::btnAarsmodellFilterClick()
{
    AarsmodellFilter = !AarsmodellFilter;
    m_btnAarsmodell->setText(AarsmodellFilter ? L("Vis alle årsmodeller...")
                                              : L("Filtrer på årsmodell..."));
    FiltrerDeler();
}

// Asks by registration number, or else by the current catalogue model; with neither, nothing is
// sent. When the call fails the clerk gets a message, and the list and filters from before are
// left as they were.
void TfrmVelgRomnes::HentDeleliste(bool perRegnr)
{
    if (!Maindatamodule)
        return;
    QString side;
    if (perRegnr)
        side = L("getregnr.asp?regnr=") + TMaindatamodule::FiksOEUrl(RegNr());
    else if (qryBilmodell->isActive() && !qryBilmodell->isEmpty())
        side = L("gettecdoc.asp?tecdoc_id=") + qryBilmodell->fieldByName(L("bd_id")).asString();
    else
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto tilbake = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    QString svar;
    try {
        svar = Maindatamodule->HentMotorvognTjeneste(side);
    } catch (const std::exception &e) {
        // The normal cursor must be back before the message waits for an answer. Override cursors
        // are stacked, so the guard is dismissed to keep it from restoring a second time.
        tilbake.dismiss();
        QApplication::restoreOverrideCursor();
        showMessage(errorText(e) + QLatin1Char('\n') +
                    L("Feil ved tilkobling til webtjeneste! Sjekk din internettforbindelse."));
        return;
    }
    // A new list starts with all groups and with both vehicle filters on. This is set before the
    // table is filled and shown, as the filter reads these members, and the button texts follow.
    Gruppefilter.clear();
    MotorkodeFilter = AarsmodellFilter = true;
    m_btnMotorkode->setText(L("Vis alle motorkoder..."));
    m_btnAarsmodell->setText(L("Vis alle årsmodeller..."));
    Connection &c = *Maindatamodule->dbMain;
    // Answers whether a part number can be sold from the shop's own register: true only for an
    // article with a price above 0. An unknown number, a null price and a price of 0 all give
    // false.
    RomnesKatalog::LesDeleliste(svar, *memDeler, [&c](const QString &nr) {
        const QVariant p = c.scalar(L("select va_prisut from vare where va_id = :va"),
                                    {{L("va"), nr}});
        return p.isValid() && !p.isNull() && p.toDouble() > 0;
    });
    visDeler();
}

void TfrmVelgRomnes::HentArbeidstider(bool perRegnr)
{
    if (!Maindatamodule)
        return;
    QString side;
    if (perRegnr)
        side = L("getarbtiderregnr_redir.asp?regnr=") + TMaindatamodule::FiksOEUrl(RegNr());
    else if (qryBilmodell->isActive() && !qryBilmodell->isEmpty())
        side = L("getarbtidertecdoc_redir.asp?techdocid=") +
               qryBilmodell->fieldByName(L("bd_id")).asString();
    else
        return;
    QString svar;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto tilbake = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            svar = Maindatamodule->HentMotorvognTjeneste(side);
        } catch (const std::exception &) {
            // A single null character marks a failed call, which keeps it apart from an empty
            // reply. The inner block ends before the question is asked, so the wait cursor is gone
            // by then.
            svar = QString(QChar(0));
        }
    }
    if (svar == QString(QChar(0))) {
        if (messageDlg(L("Feil ved tilkobling til webtjeneste! Sjekk din internettforbindelse. "
                         "Vil du se webadressen som forsøkes brukt?"),
                       MessageKind::Warning, Button::Yes | Button::No) == Button::Yes) {
            const QUrl u(Innstill().IN_TECDOC_URL().text().trimmed() + side);
            // The start of the address comes from a setting, so only http and https addresses are
            // handed to the launcher.
            if (u.isValid() && (u.scheme() == QLatin1String("http") ||
                                u.scheme() == QLatin1String("https")))
                launcher().openUrl(u);
        }
        return;
    }
    RomnesKatalog::LesArbeidstider(svar, *memArbTider, Driftsmodus().fPakkefaktor);
    m_dbgArbTider->load(*memArbTider);
    m_dbgArbTider->setToolTip(memArbTider->isEmpty() ? L("<ingen arbeidstider i listen>")
                                                     : QString());
    settVelgAktiv();
}

// The row with the lowest mo_nr counts. The answer is empty when there is none or when the
// articles named are not in vare, as the join then drops them. timepris is optional and is left
// untouched when nothing is found.
QString TfrmVelgRomnes::montVare(double *timepris) const
{
    if (!Maindatamodule)
        return QString();
    QSqlQuery q = Maindatamodule->dbMain->exec(
        L("select m.mo_va_id, v.va_prisut from monteringsvare m join vare v on v.va_id = m.mo_va_id "
          "order by m.mo_nr limit 1"));
    if (!q.next())
        return QString();
    if (timepris)
        *timepris = q.value(1).toDouble();
    return q.value(0).toString();
}

// Prices each chosen row, then the sums below the list. With true the unit price is read from the
// article register; with false the price already in the row is used. A labour article at 900 with
// 1.5 hours and a material rate of 5 gives Monteringspris 1350 and Materiellpris 67.50; with 25
// per cent VAT the total shows 1772.
void TfrmVelgRomnes::BeregnValgte(bool UseRegisterPrice)
{
    if (!dxmemSelected->isActive() || !Maindatamodule)
        return;
    Connection &c = *Maindatamodule->dbMain;
    QString mont = montVare();
    // Without a labour article the clerk names one; cancelled, the prices go on without.
    if (mont.isEmpty() && !dxmemSelected->isEmpty()) {
        TfrmVelgMonteringsVare d(this);
        if (prompts().execDialog(d) == QDialog::Accepted)
            mont = montVare();
    }
    // The loop moves the table, so the current row is noted and restored afterwards if that
    // position still exists.
    const int cur = dxmemSelected->recNo();
    const double sats = Innstill().IN_MATERIALSATS().doubleOr(0);
    double deler = 0, jobb = 0, materiell = 0;
    for (dxmemSelected->first(); !dxmemSelected->eof(); dxmemSelected->next()) {
        const QString va = dxmemSelected->fieldByName(L("va_id")).asString();
        QSqlQuery vare = c.exec(L("select va_prisut from vare where va_id = :va"), {{L("va"), va}});
        // A row whose article is not in the register is not priced again, but what it already
        // holds still counts in the sums below.
        if (vare.next()) {
            const double antall = dxmemSelected->fieldByName(L("Antall")).asFloat();
            const double p = UseRegisterPrice ? vare.value(0).toDouble()
                                              : dxmemSelected->fieldByName(L("va_prisut")).asFloat();
            double pakke = 0, grunn = 0;
            // The labour article is priced by the hour and goes to Monteringspris by way of grunn;
            // any other article goes to Pakkepris. With no labour article named, every row is
            // treated as a part.
            if (!mont.isEmpty() && va == mont)
                grunn = antall * p;
            else
                pakke = antall * p;
            // Adds what the article's component articles cost, read from the register whatever
            // UseRegisterPrice says. An article at 100 with two components at 30 each, chosen
            // three times, gives 300 + 3 * 60 = 480.
            const QVariant under = c.scalar(
                L("select coalesce(sum(v.va_prisut * d.dv_antall), 0) from delvare d "
                  "join vare v on v.va_id = d.dv_datter_va_id where d.dv_mor_va_id = :va"),
                {{L("va"), va}});
            pakke += antall * under.toDouble();
            // The hours are rounded the same way as when the order line is made, so that the price
            // shown here and quantity times price on the order agree.
            const double montering =
                RomnesKatalog::AvrundEnDesimal(dxmemSelected->fieldByName(L("Monteringstid")).asFloat()) *
                grunn;
            dxmemSelected->edit();
            dxmemSelected->fieldByName(L("MontVa_Id")).setValue(mont);
            dxmemSelected->fieldByName(L("Pakkepris")).setValue(pakke);
            dxmemSelected->fieldByName(L("va_prisut")).setValue(p);
            dxmemSelected->fieldByName(L("Monteringspris")).setValue(montering);
            dxmemSelected->fieldByName(L("Materiellpris")).setValue(montering * sats / 100);
            dxmemSelected->post();
        }
        deler += dxmemSelected->fieldByName(L("Pakkepris")).asFloat();
        jobb += dxmemSelected->fieldByName(L("Monteringspris")).asFloat();
        materiell += dxmemSelected->fieldByName(L("Materiellpris")).asFloat();
    }
    if (cur >= 0 && cur < dxmemSelected->recordCount())
        dxmemSelected->setRecNo(cur);
    // Kept without VAT, because it is written to OR_ARBEID on the order; only the labels below
    // include VAT.
    SumMateriellEksMva = materiell;
    // 25 per cent is used when no rate is set, which gives the factor 1.25: a sum of 400 shows as
    // 500.
    const double faktor = 1 + Innstill().IN_MVASATS().doubleOr(25) / 100;
    ui->lSumDeler->setText(kroner(deler * faktor));
    m_lSumJobb->setText(kroner(jobb * faktor));
    ui->lVerkstedmateriell->setText(kroner(materiell * faktor));
    m_lSumTotal->setText(kroner((deler + jobb + materiell) * faktor));
    settVelgAktiv();
}

void TfrmVelgRomnes::TomValgte()
{
    dxmemSelected->emptyTable();
    SumMateriellEksMva = 0;
    // On an empty table this only sets the sums to 0 and turns Fjern off; the labour article is
    // asked for only when there are rows. Without a data module it returns at once, so the labels
    // are set here instead.
    BeregnValgte(true);
    if (!Maindatamodule) {
        ui->lSumDeler->setText(L("0"));
        ui->lVerkstedmateriell->setText(L("0"));
    }
}

// Copies the current grid row to the chosen items and prices the list again. A part must be in the
// shop's own article register and appears once with a count; a job gets a row of its own under the
// labour article.
void TfrmVelgRomnes::actiSelectExecute()
{
    if (!katalogsokPaa() || !Maindatamodule)
        return;
    Connection &c = *Maindatamodule->dbMain;
    const int s = pgcTecdoc()->currentIndex();
    if (s == tsRomnesDeler && !memDeler->isEmpty()) {
        const QVariantMap del = m_dbgDeler->currentValues();
        if (!m_dbgDeler->currentKey().isValid())
            return;
        const QString nr = RomnesKatalog::RensVarenr(del.value(L("de_varenr")).toString());
        const QVariant navn =
            c.scalar(L("select va_navn from vare where va_id = :va"), {{L("va"), nr}});
        if (!navn.isValid() || navn.isNull()) {
            showMessage(L("Denne varen finnes ikke i varearkivet ditt! Den er enten utgått, eller "
                          "ta kontakt med din grossist for å få oppdaterte varefiler!"));
            return;
        }
        if (dxmemSelected->locate(L("va_id"), nr)) {
            dxmemSelected->edit();
        } else {
            dxmemSelected->append();
            dxmemSelected->fieldByName(L("va_id")).setValue(nr);
            // Starts at 0 so that the common step below counts the first choice as 1.
            dxmemSelected->fieldByName(L("Antall")).setValue(0.0);
        }
        // Cut to the 40 characters that va_navn is declared with in the constructor.
        dxmemSelected->fieldByName(L("va_navn")).setValue(navn.toString().left(40));
        const double antall = dxmemSelected->fieldByName(L("Antall")).asFloat();
        // Numbers that begin with SKI are set to 2, also when chosen again; for other parts each
        // choice adds one, so three choices give 3.
        dxmemSelected->fieldByName(L("Antall"))
            .setValue(nr.startsWith(QLatin1String("SKI")) ? 2.0 : antall + 1);
        dxmemSelected->post();
        BeregnValgte(true);
    } else if (s == tsArbeidstider && !memArbTider->isEmpty()) {
        if (!m_dbgArbTider->currentKey().isValid())
            return;
        const QVariantMap jobb = m_dbgArbTider->currentValues();
        QString mont = montVare();
        if (mont.isEmpty()) {
            TfrmVelgMonteringsVare d(this);
            if (prompts().execDialog(d) == QDialog::Accepted)
                mont = montVare();
        }
        // No locate here: jobs share the number of the labour article, so a search on va_id would
        // merge two different jobs. The hours go to Monteringstid, while Antall stays 1 and leaves
        // the hourly price unmultiplied.
        dxmemSelected->append();
        dxmemSelected->fieldByName(L("va_id")).setValue(mont);
        dxmemSelected->fieldByName(L("va_navn"))
            .setValue((L("Skifte ") + jobb.value(L("arb_molvextext")).toString()).left(40));
        dxmemSelected->fieldByName(L("Monteringstid")).setValue(jobb.value(L("arb_reptime_adj")).toDouble());
        dxmemSelected->fieldByName(L("Antall")).setValue(1.0);
        dxmemSelected->post();
        BeregnValgte(true);
    }
}

void TfrmVelgRomnes::actiUnSelectExecute()
{
    if (dxmemSelected->isEmpty())
        return;
    dxmemSelected->deleteRecord();
    // The remaining rows keep the prices they were chosen with; only the sums change.
    BeregnValgte(false);
}

// Finds the target order, puts it in edit state, fills in customer and vehicle, makes one order
// line per chosen row and then goes to the order window. A cancelled question or an invalid order
// number ends the method before step 10 with the chosen items still in the list, so the clerk can
// try again.
void TfrmVelgRomnes::bbtnLeggTilOrdreClick()
{
    TOrdreDataModule *m = OrdreDataModule;
    if (!m || !Maindatamodule)
        return;
    Connection &c = *Maindatamodule->dbMain;
    Query &ordre = *m->tblOrdre;
    // 1.
    const QString mont = montVare();
    // Switched off for the whole transfer. The guard sets it to true on every way out, exceptions
    // included, whatever it was before.
    m->bCheckQty = false;
    const auto sjekk = qScopeGuard([m] { m->bCheckQty = true; });
    // 2.
    if (dxmemSelected->isActive() && dxmemSelected->isEmpty() &&
        messageDlg(L("Du har ikke valgt noe. Vil du likevel gå over i ordrevinduet ?"),
                   MessageKind::Confirmation, Button::Yes | Button::No) == Button::No)
        return;
    const auto kundenavn = [&c](const QVariant &kuId) {
        return c.scalar(L("select ku_navn from kunde where ku_id = :k"), {{L("k"), kuId}}).toString();
    };
    const auto ordretekst = [&](const QString &start) {
        return start + ordre.fieldByName(L("OR_ORDRENUMMER")).asString() + L(", ") +
               ordre.fieldByName(L("OR_BILREGNR")).asString() + L(", ") +
               kundenavn(ordre.fieldByName(L("OR_KU_ID")).value());
    };
    const bool harOrdre = ordre.isActive() && !ordre.isEmpty();
    const int status = harOrdre ? ordre.fieldByName(L("OR_STATUS")).asInteger() : 0;
    // 3. The target: the current order, a located open one, or a new one.
    bool nyOrdre = false;
    bool vurder = false; // step 5
    // Without a customer in the window nothing is asked at this point, and the current order goes
    // straight to the checks in step 5.
    if (!edKunde()->text().trimmed().isEmpty()) {
        // The current order is offered only if customer, vehicle owner and registration number are
        // those of the window and its status is 1, worded as an offer, or 2, worded as an order.
        // On a no, the open orders of the vehicle are looked up instead.
        bool tilbud = harOrdre && ordre.fieldByName(L("OR_KU_ID")).asInteger() == edKundeTag &&
                      ordre.fieldByName(L("OR_BILEIER_ID")).asInteger() == cbRegnrTag &&
                      ordre.fieldByName(L("OR_BILREGNR")).asString().trimmed() == RegNr() &&
                      (status == 1 || status == 2);
        if (tilbud)
            tilbud = messageDlg(ordretekst(status == 1
                                               ? L("Vil du legge til valgte varer på gjeldende tilbud ")
                                               : L("Vil du legge til valgte varer på gjeldende ordre ")) +
                                    L("?"),
                                MessageKind::Confirmation, Button::Yes | Button::No) == Button::Yes;
        if (tilbud) {
            vurder = true;
        } else {
            QStringList apne;
            QSqlQuery q = c.exec(L("select or_ordrenummer from ordre where or_bilregnr = :r and "
                                   "or_status = 2 order by or_ordrenummer"),
                                 {{L("r"), RegNr()}});
            while (q.next())
                apne << q.value(0).toString();
            if (apne.isEmpty()) {
                nyOrdre = true;
            } else {
                // The list is sorted ascending, so the highest order number is suggested. Cancel
                // ends the transfer, a blank answer means a new order, and a number is looked up.
                QString svar = apne.last();
                if (!prompts().inputText(L("Det finnes åpne ordrer på denne kunden!"),
                                         L("Det er åpne ordre(r) mot ") + RegNr() +
                                             L(". Angi hvilken av følgende ordrer du vil legge "
                                               "varene på (blank = ny ordre): ") +
                                             apne.join(L(", ")),
                                         svar, false))
                    return;
                svar = svar.trimmed();
                if (svar.isEmpty()) {
                    nyOrdre = true;
                } else {
                    // A new order still being entered has to be dealt with before the query moves
                    // to another one; a true answer here stops the transfer.
                    if (ordre.state() == DatasetState::Insert && m->SjekkOmOrdreSkalKanselleres())
                        return;
                    bool ok = false;
                    // Text that is not a number leaves funnet false and ends in the same message
                    // as an unknown order. The number need not be one of those listed; step 5 goes
                    // on to check the status and registration number of the order found.
                    const int nr = svar.toInt(&ok);
                    bool funnet = false;
                    if (ok) {
                        // LocateOrder runs with the question turned off, and the guard turns it on
                        // again even if the call throws.
                        OrdreHusket().AskQuestion = false;
                        const auto paaIgjen = qScopeGuard([] { OrdreHusket().AskQuestion = true; });
                        funnet = m->LocateOrder(L("or_ordrenummer"), nr);
                    }
                    if (!funnet) {
                        showMessage(L("Ugyldig ordrenummer. Overføring avbrytes!"));
                        return;
                    }
                    vurder = true;
                }
            }
        }
    } else {
        vurder = true;
    }
    // An order already being edited or entered is used as the new one, so that NyOrdre is not
    // called on top of it.
    const auto ny = [&] {
        if (!ordre.isActive() || !(ordre.state() == DatasetState::Edit ||
                                   ordre.state() == DatasetState::Insert))
            m->NyOrdre();
    };
    // 4. and 5.
    if (nyOrdre) {
        ny();
    } else if (vurder) {
        const bool finnes = ordre.isActive() && !ordre.isEmpty();
        const int st = finnes ? ordre.fieldByName(L("OR_STATUS")).asInteger() : 0;
        const QString regnr = finnes ? ordre.fieldByName(L("OR_BILREGNR")).asString().trimmed()
                                     : QString();
        // No order, or a status above 2, gives a new one. An order without a registration number,
        // or with the same one, is used as it is. One with another number and status 1 or 2 is
        // overwritten only if the clerk confirms; otherwise a new order is started.
        if (!finnes || st > 2) {
            m->NyOrdre();
        } else if (regnr.isEmpty() || regnr == RegNr()) {
            // used as it is
        } else if (st == 1 || st == 2) {
            if (!SharedDialogs::EgenDefinertAdvarsel(
                    L("Advarsel!"),
                    ordretekst(st == 2 ? L("Du er i ferd med å overskrive gjeldende ordre ")
                                       : L("Du er i ferd med å overskrive gjeldende tilbud ")) +
                        L(". Vil du virkelig gjøre dette?")))
                m->NyOrdre();
        } else {
            m->NyOrdre();
        }
    }
    // 6.
    if (ordre.state() != DatasetState::Edit && ordre.state() != DatasetState::Insert)
        ordre.edit();
    // 7.
    if (Driftsmodus().TovrikInstalled && m->qryOrdrelinje->isActive() &&
        !m->qryOrdrelinje->isEmpty()) {
        // Deleting takes a yes to both questions. A no to either keeps the lines and the new ones
        // are added to them, while Cancel ends the transfer.
        const Button b = messageDlg(L("Skal gjeldende ordrelinjer slettes først ?"),
                                    MessageKind::Confirmation,
                                    Button::Yes | Button::No | Button::Cancel);
        if (b == Button::Cancel)
            return;
        if (b == Button::Yes &&
            messageDlg(L("Er du sikker på at gjeldende ordrelinjer skal slettes først!!!?"),
                       MessageKind::Confirmation, Button::Yes | Button::No) == Button::Yes)
            m->DeleteItems();
    }
    // 8.
    if (!edKunde()->text().trimmed().isEmpty() && ordre.fieldByName(L("OR_KU_ID")).isNull()) {
        // Reached only when the order has no customer yet, so an existing one is not replaced. The
        // invoice customer goes to OR_KU_ID and the vehicle's customer to OR_BILEIER_ID, the same
        // pairing that step 3 compares.
        ordre.fieldByName(L("OR_KU_ID")).setValue(edKundeTag);
        ordre.fieldByName(L("OR_BILEIER_ID")).setValue(cbRegnrTag);
    }
    // 9.
    ordre.fieldByName(L("OR_TOVRIKSYSTEMID")).clear();
    if (qryBilmodell->isActive() && !qryBilmodell->isEmpty() &&
        qryBilmodell->fieldByName(L("bd_id")).asInteger() != 0)
        ordre.fieldByName(L("OR_BD_ID")).setValue(qryBilmodell->fieldByName(L("bd_id")).value());
    ordre.fieldByName(L("OR_BILREGNR")).setValue(RegNr());
    // The workshop material without VAT, as the last BeregnValgte left it. It has to be written
    // before TomValgte at the end sets the sum to 0.
    guarded([&] { ordre.fieldByName(L("OR_ARBEID")).setValue(SumMateriellEksMva); });
    if (m->qryOrdreKunde && m->qryOrdreKunde->isActive())
        m->qryOrdreKundeAfterScroll(*m->qryOrdreKunde);
    // 10. Each row leaves the list once it is on the order, so that a refusal midway
    // keeps what is not posted yet.
    QStringList ikkeLagtTil;
    Query &linje = *m->qryOrdrelinje;
    {
        // UnderVarerAntall carries the row's count to the order module while its line is made. The
        // guard puts it back to 0 if a step throws, so that it does not affect lines entered
        // later.
        const auto nullUnder = qScopeGuard([m] { m->UnderVarerAntall = 0; });
        int beholdt = 0; // rows kept at the top: their article is on the order already
        while (dxmemSelected->recordCount() > beholdt) {
            // Record numbers count from 0, so beholdt is also the position of the next row to
            // move. With A, B and C chosen and B on the order already: A is moved and removed, B
            // is kept and beholdt becomes 1, C at position 1 is moved, and the loop ends with one
            // row left.
            dxmemSelected->setRecNo(beholdt);
            const QString va = dxmemSelected->fieldByName(L("va_id")).asString();
            // The labour article, ARB and - may stand on several lines of an order, so they are
            // not tested for being there already.
            const bool fri = va == mont || va == QLatin1String("ARB") || va == QLatin1String("-");
            if (!fri && linje.isActive() && linje.locate(L("OL_VA_ID"), va)) {
                ikkeLagtTil << va;
                ++beholdt;
                continue;
            }
            const double antall = dxmemSelected->fieldByName(L("Antall")).asFloat();
            const double timer = dxmemSelected->fieldByName(L("Monteringstid")).asFloat();
            m->UnderVarerAntall = antall;
            linje.append();
            // The id is noted before the article is set. If the query stands on another line
            // afterwards, locate goes back to this one, so that quantity and price are written to
            // the right line.
            const QVariant olId = linje.fieldByName(L("OL_ID")).value();
            linje.fieldByName(L("OL_VA_ID")).setValue(va);
            if (!olId.isNull() && linje.fieldByName(L("OL_ID")).value() != olId)
                linje.locate(L("OL_ID"), olId);
            // A row without hours brings its count. A row with hours brings them as the quantity,
            // so a job of 1.5 hours becomes 1.5 at the hourly price, and it keeps the job's own
            // text instead of the article name; - takes this path too.
            if (timer == 0 && va != QLatin1String("-")) {
                linje.fieldByName(L("OL_LEVERT")).setValue(antall);
                linje.fieldByName(L("OL_BESTILT")).setValue(antall);
            } else {
                const double t = RomnesKatalog::AvrundEnDesimal(timer);
                linje.fieldByName(L("OL_LEVERT")).setValue(t);
                linje.fieldByName(L("OL_BESTILT")).setValue(t);
                linje.fieldByName(L("OL_NAVN")).setValue(dxmemSelected->fieldByName(L("va_navn")).value());
            }
            linje.post();
            // The price is written in a second edit after the line is posted, so that the price
            // from the chosen list is the last one set.
            linje.edit();
            linje.fieldByName(L("OL_PRIS")).setValue(dxmemSelected->fieldByName(L("va_prisut")).value());
            linje.post();
            m->UnderVarerAntall = 0;
            dxmemSelected->deleteRecord();
        }
    }
    // 11.
    if (linje.state() == DatasetState::Edit || linje.state() == DatasetState::Insert)
        linje.post();
    TomValgte();
    actiOrdreExecute();
    // The page is found by its object name. Its direct parent is the stacked widget inside the
    // QTabWidget, so the loop climbs until it meets the tab widget itself and brings the page
    // forward. Without either window the transfer is still complete.
    if (frmOrdre) {
        if (auto *hode = frmOrdre->findChild<QWidget *>(L("tsOrdrehode")))
            for (QWidget *w = hode->parentWidget(); w; w = w->parentWidget())
                if (auto *tab = qobject_cast<QTabWidget *>(w)) {
                    tab->setCurrentWidget(hode);
                    break;
                }
        if (frmOrdrekunde)
            if (auto *kunde = frmOrdrekunde->findChild<QWidget *>(L("dblcOrdreKunde")))
                if (kunde->isVisible() && kunde->isEnabled())
                    kunde->setFocus();
    }
    // An existing order is saved here. One in Insert state is left open for the clerk to finish.
    if (ordre.state() == DatasetState::Edit)
        ordre.post();
    if (!ikkeLagtTil.isEmpty())
        showMessage(L("Disse varene finnes allerede på ordren og ble ikke lagt til: ") +
                    ikkeLagtTil.join(L(", ")));
}

// ---------------------------------------------------------------- the main window's

TfrmVelgRomnes &VelgRomnesVindu()
{
    // Created on the first call and shown again after that, in the dock panel when there is a main
    // window. FormActivate is called by hand each time, also if the window was showing already, so
    // that the pages are checked again.
    if (!frmVelgRomnes)
        frmVelgRomnes = new TfrmVelgRomnes(nullptr);
    TfrmVelgRomnes &v = *frmVelgRomnes;
    v.Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    v.FormActivate();
    return v;
}

namespace {

// Finds the field in the order window by object name. Both a missing window and a missing field
// give an empty text, which then fails the length test in the callers.
QString ordrensRegnr()
{
    if (!frmOrdre)
        return QString();
    auto *c = frmOrdre->findChild<QComboBox *>(QStringLiteral("dbedKundensRef"));
    return c ? c->currentText().trimmed() : QString();
}

} // namespace

// Opens the window and, when called from the order window, takes over the registration number of
// the order. Only a complete number that differs from the one already there is set.
void actiVelgRomesExecute(bool fraOrdrevindu)
{
    TfrmVelgRomnes &v = VelgRomnesVindu();
    if (!fraOrdrevindu || !frmOrdre)
        return;
    const QString regnr = ordrensRegnr();
    if (frmOrdrekunde) {
        auto *kunde = frmOrdrekunde->findChild<QLineEdit *>(QStringLiteral("dblcOrdreKunde"));
        const QString navn = kunde ? kunde->text() : QString();
        // Another number or customer on the order clears the window, chosen items included; if
        // both agree, the clerk's work is kept. An empty customer name is contained in any text,
        // so an order without a customer is not a difference in itself.
        if (v.cbRegnr()->currentText() != regnr || !v.edKunde()->text().contains(navn))
            v.NewSearch();
    }
    if (regnr.size() != Formater().RegnrLengde || regnr == v.cbRegnr()->currentText())
        return;
    // The question is asked only when items are chosen and a number is in the window; if either is
    // missing, nothing is lost by taking over the order's number at once.
    bool taOver = v.dxmemSelected->isEmpty() || v.cbRegnr()->currentText().isEmpty();
    if (!taOver)
        taOver = messageDlg(QString::fromUtf8("Du har valgt varer på en annen bil i Velg Bil "
                                              "bildet. Vil forkaste disse og starte et nytt søk "
                                              "på regnr. ") +
                                regnr,
                            MessageKind::Confirmation, Button::Yes | Button::No) != Button::No;
    if (taOver)
        v.cbRegnr()->setEditText(regnr);
}

// Unlike actiVelgRomesExecute, this takes the order's number over without a question and without
// comparing customers, from wherever it is called; the number must only be complete and different.
void actiVelgTovrikExecute(bool fraOrdrevindu)
{
    TfrmVelgRomnes &v = VelgRomnesVindu();
    (void)fraOrdrevindu;
    if (!frmOrdre)
        return;
    const QString regnr = ordrensRegnr();
    if (regnr.size() == Formater().RegnrLengde && regnr != v.cbRegnr()->currentText())
        v.cbRegnr()->setEditText(regnr);
}
