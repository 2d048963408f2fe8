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
#include "purchasing/VelgBil.h"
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
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>


TfrmVelgRomnes *frmVelgRomnes = nullptr;

using namespace platform;

namespace {

QString L(const char *s)
{
    return QString::fromUtf8(s);
}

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
    QString t = s;
    t.replace(QLatin1Char('\\'), L("\\\\"));
    t.replace(QLatin1Char('%'), L("\\%"));
    t.replace(QLatin1Char('_'), L("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

bool katalogsokPaa()
{
    return Maindatamodule && Maindatamodule->bNewSearchEngineRomnes;
}

bool fylt(const QString &s)
{
    return !s.trimmed().isEmpty();
}

} // namespace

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
    qryBilmerke->setSql(L("select distinct bm.bm_id, trim(bm.bm_navn) as bm_navn, "
                          "bm.bm_typegodmerkeid, bm.bm_bokstavkode from bilmerke bm "
                          "join bilmodell bd on bm.bm_id = bd.bd_bm_id order by 2"));

    // Lines 2 to 4 (FROM, WHERE and one extra condition) are rewritten by the matching.
    qryBilmodell = new Query(c, this);
    qryBilmodell->setObjectName(L("qryBilmodell"));
    qryBilmodell->setReadOnly(true);
    qryBilmodell->setSqlLines({L("SELECT distinct bilmodell.*"), L("{{fra}}"), L("{{hvor}}"),
                               L("{{tillegg}}"), L("ORDER BY bd_navn")});
    settModellVilkaar(L("FROM bilmodell"), L("WHERE bd_id = -1"), L("AND 1 = 1"), {});

    dxmemSelected = new MemoryTable(this);
    dxmemSelected->setObjectName(L("dxmemSelected"));
    dxmemSelected->addField(L("va_id"), QMetaType(QMetaType::QString), 30)
        .setDisplayLabel(L("Varenr."));
    dxmemSelected->addField(L("va_navn"), QMetaType(QMetaType::QString), 100)
        .setDisplayLabel(L("Varenavn"));
    dxmemSelected->addField(L("antall"), QMetaType(QMetaType::Double)).setDisplayLabel(L("Antall"));
    dxmemSelected->addField(L("pris"), QMetaType(QMetaType::Double)).setDisplayLabel(L("Pris"));
    dxmemSelected->open();
    auto *valgte = new DatasetModel(new DataSource(dxmemSelected, this), this);
    valgte->setColumns({L("va_id"), L("va_navn"), L("antall"), L("pris")});
    ui->dbgSelected->setModel(valgte);
    ui->dbgSelected->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ui->dbgSelected->verticalHeader()->hide();

    // The model box lists its columns.
    auto *modellView = new QTreeView(cbBilmodell());
    modellView->setRootIsDecorated(false);
    modellView->setMinimumWidth(640);
    cbBilmodell()->setView(modellView);
    cbBilmodell()->setModel(new QStandardItemModel(0, 6, cbBilmodell()));

    // The base's events.
    OnCarSearched = [this](bool f, const QString &r) { BilSokt(f, r); };
    OnSearchModeChanged = [this](bool u) { SokemodusEndret(u); };

    connect(cbBilmerke(), qOverload<int>(&QComboBox::activated), this,
            [this] { guarded([this] { cbBilmerkeCloseUp(); }); });
    connect(cbBilmodell(), qOverload<int>(&QComboBox::activated), this, [this](int i) {
        guarded([this, i] {
            if (i >= 0 && i < qryBilmodell->recordCount()) {
                if (qryBilmodell->recNo() != i)
                    InsertNewCar = true;
                qryBilmodell->setRecNo(i);
            }
            cbBilmodellCloseUp();
        });
    });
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
    knapp(ui->sbOpp, [this] {
        pnlTop()->hide();
        ui->pnlBunn->hide();
    });
    knapp(ui->sbNed, [this] {
        pnlTop()->show();
        ui->pnlBunn->show();
    });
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
    guarded([this] { LagreRegistry(true); });
    if (frmVelgRomnes == this)
        frmVelgRomnes = nullptr;
    delete ui;
}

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

void TfrmVelgRomnes::settSide(int i, bool synlig)
{
    pgcTecdoc()->setTabVisible(i, synlig);
}

void TfrmVelgRomnes::SettSider(bool atCreation)
{
    if (!Maindatamodule)
        return;
    const bool standard = Driftsmodus().StandardInstalled;
    const bool tovrik = Driftsmodus().TovrikInstalled;
    auto in = Innstill();
    const TLeverandorkonto romnes = Maindatamodule->Leverandorkonto(TLeverandorportal::Romnes);
    const bool side0 = fylt(romnes.bruker) && fylt(romnes.passord);
    const QSignalBlocker b(pgcTecdoc());
    settSide(tsRomnes, side0);
    settSide(tsRomnesDeler, !side0);
    settSide(tsArbeidstider, !side0);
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

void TfrmVelgRomnes::fyllBilmerker()
{
    const QSignalBlocker b(cbBilmerke());
    cbBilmerke()->clear();
    for (qryBilmerke->first(); !qryBilmerke->eof(); qryBilmerke->next())
        cbBilmerke()->addItem(qryBilmerke->fieldByName(L("bm_navn")).asString(),
                              qryBilmerke->fieldByName(L("bm_id")).value());
    cbBilmerke()->setCurrentIndex(-1);
}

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
    const int cur = qryBilmodell->recNo();
    for (qryBilmodell->first(); !qryBilmodell->eof(); qryBilmodell->next()) {
        QList<QStandardItem *> rad;
        for (const char *f :
             {"bd_navn", "bd_motorytelse", "bd_effekt", "bd_produsert", "bd_motorkode", "bd_serie"}) {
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
    dxmemSelected->emptyTable();
    SumMateriellEksMva = 0;
    ui->lSumDeler->setText(QLocale().toString(0.0, 'f', 2));
    ui->lVerkstedmateriell->setText(QLocale().toString(0.0, 'f', 2));
}

void TfrmVelgRomnes::NewSearch()
{
    lNestePKK()->clear();
    lOpneTilbudOrdrer()->hide();
    edKunde()->clear();
    {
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
    const QVariant v = Maindatamodule->dbMain->scalar(
        L("select string_agg(r.dhr_dhl_id::text, ', ' order by r.dhr_dhl_id) "
          "from dekkhotellavtale a join dekkhotellreservasjon r on r.dhr_dha_id = a.dha_id "
          "where a.dha_status < 3 and r.dhr_status < 3 and a.dha_regnr = :r"),
        {{L("r"), RegNr()}});
    lDekkhotell()->setText(v.isNull() ? QString() : L("Dekkhotell: ") + v.toString());
}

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
        cbBilmerke()->setCurrentIndex(cbBilmerke()->findData(mv.fieldByName(L("BM_ID")).value()));
    }
    // 3. The catalogue's own number of the vehicle.
    if (Driftsmodus().GlobalDebugFlag)
        showMessage(L("Finn tecdoc nummer til bilen"));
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
        const int n = VelgBil::Modellnavnlengde(modellnavn);
        const QString navn = modellnavn.left(n);
        const QVariant merkekode = mv.fieldByName(L("Tg_Merkekode")).isNull()
                                       ? QVariant(0)
                                       : mv.fieldByName(L("Tg_Merkekode")).value();
        const QString hvor = L("WHERE ") + L(kMerkevilkaar);
        const auto prov = [&](const QString &tillegg, QVariantMap p) {
            p.insert(L("merkekode"), merkekode);
            settModellVilkaar(L("FROM bilmodell"), hvor, tillegg, p);
            qryBilmodell->close();
            qryBilmodell->open();
            return !qryBilmodell->isEmpty();
        };
        QStringList vilkaar;
        QVariantMap p;
        if (n > 0) {
            vilkaar << L("AND bd_navn like :navn");
            p.insert(L("navn"), inneholder(navn));
        }
        const double effekt = mv.fieldByName(L("Tg_MotorEffekt")).asFloat();
        if (effekt != 0) {
            vilkaar << L("AND bd_effekt like :effekt");
            p.insert(L("effekt"), inneholder(QString::number(VelgBil::AvrundTilPar(effekt / 100))));
        }
        if (mv.fieldByName(L("Tg_Drivstoffkode")).asInteger() == 2)
            vilkaar << L("AND bd_motorytelse like '%Diesel%'");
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
        const bool lagret = qryRegnrBilmodell->isActive() && !qryRegnrBilmodell->isEmpty() &&
                            !qryRegnrBilmodell->fieldByName(L("rb_bilmodell")).isNull();
        if (!lagret ||
            !qryBilmodell->locate(L("bd_id"),
                                  qryRegnrBilmodell->fieldByName(L("rb_bilmodell")).value()))
            InsertNewCar = true;
    }
    // 7.
    visModell();
    if (m_modellRader > 1 && InsertNewCar && !Driftsmodus().TovrikInstalled) {
        const QSignalBlocker b(cbBilmodell());
        cbBilmodell()->setCurrentIndex(-1);
    }
    // 8.
    qryKunde->close();
    qryKunde->open();
}

void TfrmVelgRomnes::SokemodusEndret(bool UseRegNo)
{
    if (UseRegNo)
        return;
    const int i = cbBilmerke()->currentIndex();
    QVariant kode = 0;
    if (i >= 0 && qryBilmerke->locate(L("bm_id"), cbBilmerke()->itemData(i)) &&
        !qryBilmerke->fieldByName(L("bm_typegodmerkeid")).isNull())
        kode = qryBilmerke->fieldByName(L("bm_typegodmerkeid")).value();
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
    if (InsertNewCar && !RegNr().isEmpty()) {
        // One statement: the number's row gets the model, or is made with it.
        Maindatamodule->dbMain->exec(
            L("insert into regnr_bilmodell (rb_regnr, rb_bilmodell) values (:r, :bd) "
              "on conflict (rb_regnr) do update set rb_bilmodell = excluded.rb_bilmodell"),
            {{L("r"), RegNr()}, {L("bd"), qryBilmodell->fieldByName(L("bd_id")).value()}});
        InsertNewCar = false;
    }
}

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
    const QString chassis = Bildata(L("Mv_Understellsnr"))->text().trimmed();
    if (chassis.isEmpty())
        return;
    TfrmHistorikk &h = VisHistorikkVindu();
    SokHistorikk(h, false, chassis);
    h.edRegnr()->setFocus();
    h.edRegnr()->selectAll();
}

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
    if (!katalogsokPaa() || !pgcTecdoc()->isVisible() || !side(s))
        return;
    // 3.
    const bool auto_ = !cbSlaaAvAutoNettleser()->isChecked();
    switch (s) {
    case tsRomnes:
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
    default:
        break;
    }
}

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
    const QString exe = Installasjon().sAutoFrontalExeFile;
    if (fylt(exe))
        launcher().start(exe, {L("/REG:") + RegNr()}, QString(), false);
}

void TfrmVelgRomnes::KlikkEksosLenke()
{
    if (!Driftsmodus().TovrikInstalled || !DoEksosClick)
        return;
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
    if (side >= 0 && side < pgcTecdoc()->count() && this->side(side)) {
        const QSignalBlocker b(pgcTecdoc());
        pgcTecdoc()->setCurrentIndex(side);
    }
    NewSearch();
}

void TfrmVelgRomnes::FormActivate()
{
    TfrmVelgGeneric::FormActivate();
    SettSider(false);
    cbRegnr()->setFocus();
    cbRegnr()->lineEdit()->selectAll();
}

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
    if (event->type() == QEvent::MouseButtonRelease && watched == Bildata(L("Mv_Understellsnr")) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        guarded([this] { lChassisClick(); });
        return true;
    }
    return TfrmVelgGeneric::eventFilter(watched, event);
}

void TfrmVelgRomnes::settBunnHoyde()
{
    int h = 100;
    if (side(tsRomnes) && pgcTecdoc()->isVisible() && pgcTecdoc()->height() > 320)
        h += pgcTecdoc()->height() - 320;
    ui->pnlBunn->setMaximumHeight(h);
}

void TfrmVelgRomnes::resizeEvent(QResizeEvent *event)
{
    TfrmVelgGeneric::resizeEvent(event);
    settBunnHoyde();
}

// ---------------------------------------------------------------- the main window's

TfrmVelgRomnes &VelgRomnesVindu()
{
    if (!frmVelgRomnes)
        frmVelgRomnes = new TfrmVelgRomnes(nullptr);
    TfrmVelgRomnes &v = *frmVelgRomnes;
    v.Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    v.FormActivate();
    return v;
}

namespace {

QString ordrensRegnr()
{
    if (!frmOrdre)
        return QString();
    auto *c = frmOrdre->findChild<QComboBox *>(QStringLiteral("dbedKundensRef"));
    return c ? c->currentText().trimmed() : QString();
}

} // namespace

void actiVelgRomesExecute(bool fraOrdrevindu)
{
    TfrmVelgRomnes &v = VelgRomnesVindu();
    if (!fraOrdrevindu || !frmOrdre)
        return;
    const QString regnr = ordrensRegnr();
    if (frmOrdrekunde) {
        auto *kunde = frmOrdrekunde->findChild<QLineEdit *>(QStringLiteral("dblcOrdreKunde"));
        const QString navn = kunde ? kunde->text() : QString();
        if (v.cbRegnr()->currentText() != regnr || !v.edKunde()->text().contains(navn))
            v.NewSearch();
    }
    if (regnr.size() != Formater().RegnrLengde || regnr == v.cbRegnr()->currentText())
        return;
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
