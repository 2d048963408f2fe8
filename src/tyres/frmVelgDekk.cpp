/*
 * Lets a clerk find a car or type a tyre size, lists the matching tyres with prices, and puts the
 * chosen tyre on an order. A car found by the base class fills the size lists, and these lead
 * through SizeSearch to SearchTyres, which fills the slots and parameters of qryDekk and loads the
 * grid. Option boxes skip the size check and search again with the size kept in MyTyreCalculator.
 * The current grid row drives the buttons, the picture and the order line. The free functions at
 * the end keep one shared window and carry the order's plate number into it.
 */
#include "tyres/frmVelgDekk.h"

#include "articles/FinnEan.h"
#include "articles/VareDatamodule.h"
#include "articles/frmBeholdninger.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Sesjon.h"
#include "orders/OrdreDataModule.h"
#include "services/EdiWheel.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdrekunde.h"
#include "shared/ErrorLog.h"
#include "shared/Nedlasting.h"
#include "shared/SharedDialogs.h"
#include "tyres/DekkSok.h"
#include "tyres/frmDekkhotell.h"
#include "platform/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/widgets/groupedgrid.h"
#include "ui_frmVelgDekk.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <climits>

using namespace platform;

// The one shared window, created by VelgDekkVindu and set back to null by the destructor. The
// callback given to TfrmBeholdninger reads it too, so it must not outlive the window.
TfrmVelgDekk *frmVelgDekk = nullptr;

namespace {

// Literals go through UTF-8 because captions hold letters such as ø and Å, which a Latin-1 or
// ASCII conversion would garble.
QString L(const char *s)
{
    return QString::fromUtf8(s);
}

// FormShow reads and lagreRegistry writes under this same key, so a value name changed in one of
// them must be changed in the other.
const QString kRegKey = QStringLiteral("Windows\\frmVelgDekk");

// The register's data of one axle: caption, the field of the front and of the rear page.
struct Aksedatum
{
    const char *tekst;
    const char *foran;
    const char *bak;
};
// lagAksedata builds a caption and a value label from each entry, and visAksedata finds the value
// label again by the field name. Vehicle data that does not depend on the axle names the same
// field twice.
const Aksedatum kAksedata[] = {
    {"Min. LI", "Tg_MinLIForan", "Tg_MinLIBak"},
    {"Min. hast.", "Tg_MinHastForan", "HastighetKodeBak"},
    {"Std. dekk", "Tg_StdDekkForan", "Tg_StdDekkBak"},
    {"Merke", "BM_NAVN", "BM_NAVN"},
    {"Modell", "Tg_Modellnavn", "Tg_Modellnavn"},
    {"Reg. 1. gang", "Reg1Gang", "Reg1Gang"},
    {"Type", "Tg_Typenavn", "Tg_Typenavn"},
    {"Årsmodell", "Mv_RegAar", "Mv_RegAar"},
    {"Tot.vekt", "Tg_TillattTotalvekt", "Tg_TillattTotalvekt"},
    {"Effekt (kW)", "MotorEffekt", "MotorEffekt"},
    {"Slagvolum", "SlagVolum", "SlagVolum"},
    {"Understellsnr", "Mv_Understellsnr", "Mv_Understellsnr"},
};

// A number of a size list as the list writes it ("205", "16", "17.5").
QString talltekst(double v)
{
    // The size lists are filled with this text and CarSearched looks sizes up with it, so both
    // must use the same format: 205.0 becomes "205" and 17.5 stays "17.5".
    return QString::number(v, 'g', 10);
}

double listetall(const QComboBox *c)
{
    // Returns 0 both when nothing is selected and when the item is no number, such as "<Ingen>". A
    // decimal comma is accepted, so "17,5" gives 17.5.
    if (c->currentIndex() < 0)
        return 0;
    bool ok = false;
    const double v = c->currentText().trimmed().replace(QLatin1Char(','), QLatin1Char('.'))
                         .toDouble(&ok);
    return ok ? v : 0;
}

// An editable list whose typed text is one of its items selects that item.
void velgSkrevet(QComboBox *c)
{
    if (!c->isEditable())
        return;
    const QString t = c->currentText().trimmed();
    // MatchFixedString compares the whole text without regard to case, so "20" does not select
    // "205". Empty text counts as no selection.
    const int i = t.isEmpty() ? -1 : c->findText(t, Qt::MatchFixedString);
    if (i != c->currentIndex())
        c->setCurrentIndex(i);
    // Selecting index -1 empties the edit field of an editable list, so text that matches no item
    // is put back for the clerk to correct.
    if (i < 0 && c->lineEdit())
        c->lineEdit()->setText(t);
}

void settListe(QComboBox *c, int index)
{
    // Signals are blocked so that a list set from code does not set off the handlers meant for
    // typing, which move the focus to the next list.
    const QSignalBlocker b(c);
    c->setCurrentIndex(index);
    // Without this, text typed earlier could stay visible although no item is selected.
    if (index < 0 && c->isEditable())
        c->setEditText(QString());
}

QVector<GroupedGrid::Column> dekkKolonner(bool sentralt)
{
    using K = GroupedGrid::Kind;
    QVector<GroupedGrid::Column> k = {
        {L("Rulleomkrets"), L("Rulleomkr."), K::Integer},
        {L("va_navn"), L("Varenavn"), K::Text},
        {L("de_dimensjon"), L("Dimensjon"), K::Text},
        {L("de_hastighet"), L("Hast."), K::Text},
        {L("de_loadindex"), L("LI"), K::Text},
        {L("de_monster"), L("Mønster"), K::Text},
        {L("RulleomkretsAvvik"), L("Avvik %"), K::Money},
        {L("BH_ANTALL"), L("Beholdning"), K::Integer},
        {L("iordre"), L("I ordre"), K::Integer},
        {L("Disponibelt"), L("Disponibelt"), K::Integer},
        {L("Ibestilling"), L("I best."), K::Integer},
        {L("Rm_Rabatt"), L("Rabatt %"), K::Money},
        {L("va_prisut"), L("Pris eks. mva."), K::Money},
        {L("PrisInklMvaEtterRabatt"), L("Pris inkl. mva."), K::Money},
        {L("Inkl4Stk"), L("4 stk. inkl."), K::Money},
        {L("VeilInkl"), L("Veil. inkl. mva."), K::Money},
        {L("DGProsent"), L("DG %"), K::Money},
        {L("de_rr"), L("RR"), K::Text},
        {L("de_db"), L("dB"), K::Text},
        {L("de_wg"), L("WG"), K::Text},
        {L("le_navn"), L("Leverandør"), K::Text},
        {L("vg_navn"), L("Varegruppe"), K::Text},
        {L("Lager"), L("Lager"), K::Text},
        {L("de_va_id"), L("Varenummer"), K::Text},
    };
    // The chain's stock beside the department's.
    if (sentralt) {
        const QVector<GroupedGrid::Column> kjede = {
            {L("TotBeh"), L("Egne avd."), K::Integer},
            {L("RegionBeh"), L("Min region"), K::Integer},
            {L("LevBeh"), L("Sentrallager"), K::Integer},
            {L("LevBehNor"), L("Beh. lev."), K::Integer},
            {L("LevBehUtl"), L("Beh. utland"), K::Integer}};
        for (qsizetype i = 0; i < kjede.size(); ++i)
            k.insert(8 + i, kjede.at(i));
    }
    return k;
}

} // namespace

TfrmVelgDekk::TfrmVelgDekk(QWidget *parent) : TfrmVelgGeneric(parent), ui(new Ui::frmVelgDekk)
{
    setObjectName(L("frmVelgDekk"));
    auto *innhold = new QWidget(pnlInnhold());
    ui->setupUi(innhold);
    layInnhold()->addWidget(innhold);
    setWindowTitle(L("Valg av bil og dekk"));
    lblTitle()->setText(windowTitle());
    Connection *c = Maindatamodule ? Maindatamodule->dbMain.get() : nullptr;

    // The tyre list: its statement with the slots one search fills, and the prices and
    // circumference of each row.
    qryDekk = new Query(c, this);
    qryDekk->setObjectName(L("qryDekk"));
    qryDekk->setReadOnly(true);
    qryDekk->setSqlLines(DekkSok::DekkSqlLinjer());
    const QVariantMap tomt = DekkSok::TomtSok();
    // Each slot from TomtSok gets a starting value, which gives the statement a complete text
    // before the first search. SearchTyres later sets the slots anew from its own result.
    for (auto it = tomt.begin(); it != tomt.end(); ++it)
        qryDekk->setSlot(it.key(), it.value().toString());
    for (const char *f : {"Disponibelt", "Rm_Rabatt", "va_prisut", "PRISUT_INKLMVA",
                          "PrisInklMvaEtterRabatt", "PrisInklMvaEtterRabattMedMont",
                          "PrisInklMvaMedMont", "Hoyde", "Rulleomkrets", "RulleomkretsAvvik",
                          "Inkl4Stk", "DGProsent"})
        qryDekk->declareField(L(f), FieldKind::Calculated, QMetaType(QMetaType::Double));
    qryDekk->declareField(L("FelgDim"), FieldKind::Calculated, QMetaType(QMetaType::QString));
    qryDekk->declareField(L("FelgDimLev"), FieldKind::Calculated, QMetaType(QMetaType::QString));
    qryDekk->declareField(L("DekkNokkel"), FieldKind::Calculated, QMetaType(QMetaType::QString));
    // Works out the calculated fields of one row. The size lists are read at that moment, so the
    // deviation depends on what is selected when the row is calculated and not just on the row's
    // own data.
    qryDekk->onCalcFields = [this](Dataset &ds) {
        const auto f = [&ds](const char *n) -> Field & { return ds.fieldByName(L(n)); };
        const double mvasats = Innstill().IN_MVASATS().doubleOr(25);
        const DekkSok::TDekkPris p = DekkSok::BeregnPris(
            f("KundePris").value(), f("KundeGruppePris").value(), f("GruppeKundeRabatt").value(),
            f("StdRabatt").value(), f("NettoVeilEks").asFloat(), f("va_prisinn").asFloat(),
            mvasats);
        // Stock less what is already in orders: 10 in stock with 4 in orders gives 6, and more in
        // orders than in stock gives a negative number.
        f("Disponibelt").setValue(f("BH_ANTALL").asFloat() - f("iordre").asFloat());
        f("Rm_Rabatt").setValue(p.Rm_Rabatt);
        f("va_prisut").setValue(p.va_prisut);
        f("PRISUT_INKLMVA").setValue(p.PRISUT_INKLMVA);
        f("PrisInklMvaEtterRabatt").setValue(p.PrisInklMvaEtterRabatt);
        f("PrisInklMvaEtterRabattMedMont").setValue(p.PrisInklMvaEtterRabattMedMont);
        f("PrisInklMvaMedMont").setValue(p.PrisInklMvaMedMont);
        f("Inkl4Stk").setValue(p.Inkl4Stk);
        f("DGProsent").setValue(p.DGProsent);
        // Sizes without profile are measured as the nominal series, for the row and for
        // the size asked for alike.
        const double omkrets = DekkSok::Rulleomkrets(
            f("de_bredde").asFloat(), f("de_profil").asFloat(), f("de_hoyde").asFloat());
        f("Rulleomkrets").setValue(omkrets);
        f("Hoyde").setValue(omkrets / 3.05);
        // Until width, profile and height are all selected, the row is compared with its own
        // circumference. With 205, "<Ingen>" and 16 selected, the reference is the circumference
        // for 205, 0 and 16, since profile item 0 is passed on as zero.
        double referanse = omkrets;
        if (cbWidth()->currentIndex() >= 0 && cbProfile()->currentIndex() >= 0 &&
            cbHeight()->currentIndex() >= 0)
            referanse = DekkSok::Rulleomkrets(listetall(cbWidth()),
                                              cbProfile()->currentIndex() == 0
                                                  ? 0
                                                  : listetall(cbProfile()),
                                              listetall(cbHeight()));
        f("RulleomkretsAvvik").setValue(DekkSok::RulleomkretsAvvik(omkrets, referanse));
        // The two group texts of the grid: "Felg dim 16" gathers the rows by rim size, and the
        // longer one adds the supplier's name for grouping per supplier as well.
        const QString felg = L("Felg dim ") + talltekst(f("de_hoyde").asFloat());
        f("FelgDim").setValue(felg);
        f("FelgDimLev").setValue(felg + L(" - ") + f("le_navn").asString());
        // The row key joins the article number and Lager, so one article listed under two values
        // of Lager still has two distinct keys.
        f("DekkNokkel").setValue(f("de_va_id").asString() + L(";") + f("Lager").asString());
    };
    qryDekk->afterOpen = [this](Dataset &ds) { ui->btnVelgDekk->setEnabled(!ds.isEmpty()); };
    // Every close of the query ends here, also the one at the start of a search, so the buttons go
    // off and the grid is loaded from the closed query in one place.
    qryDekk->afterClose = [this](Dataset &) {
        ui->btnVelgDekk->setEnabled(false);
        ui->btnTilbud->setEnabled(false);
        ui->btnPriskalkyle->setEnabled(false);
        dbgDekkNy()->load(*qryDekk);
    };
    dsDekk = new DataSource(qryDekk, this);
    // The rim list belongs to the rim search; until it runs it stays closed.
    qryFelg = new Query(c, this);
    qryFelg->setObjectName(L("qryFelg"));
    qryFelg->setReadOnly(true);
    dsFelg = new DataSource(qryFelg, this);

    // A first set of columns without the chain's stock; FormShow replaces it when it knows whether
    // the shop is centrally managed.
    dbgDekkNy()->setColumns(dekkKolonner(false));
    dbgDekkNy()->setGroupField(L("FelgDim"));
    dbgDekkNy()->setKeyField(L("DekkNokkel"));
    // Buttons and picture follow the current row. SearchTyres calls the same two methods itself
    // after loading, since a search may end without a row being selected.
    connect(dbgDekkNy(), &GroupedGrid::currentRowChanged, this, [this] {
        guarded([this] {
            settKnapper();
            visBilde();
        });
    });
    connect(dbgDekkNy(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { guarded([this, p] { pmdbgDekkPopup(p); }); });
    ui->imgBilde->installEventFilter(this);

    // The stock of the other databases names the car it was asked for.
    TfrmBeholdninger::VelgDekkRegnr = []() -> std::optional<QString> {
        if (!frmVelgDekk)
            return std::nullopt;
        return frmVelgDekk->RegNr();
    };

    // FormCreate.
    OnCarSearched = [this](bool f, const QString &r) { CarSearched(f, r); };
    OnSearchModeChanged = [this](bool v) { SearchModeChanged(v); };
    lagAksedata();
    guarded([this] { FillDimensionLists(); });
    // A combo box that was empty makes its first item current when it is filled, so the size lists
    // are set back to no selection. Otherwise the smallest size would look chosen.
    settListe(cbWidth(), -1);
    settListe(cbProfile(), -1);
    settListe(cbHeight(), -1);
    settListe(cbSpeed(), 0);
    btnDH()->setVisible(Driftsmodus().DekkInstalled);
    lLokasjon()->clear();
    {
        // The department box: "all departments" first, then each active department.
        const QSignalBlocker b(edLager());
        // The item data holds the department's customer id, with -1 standing for all departments.
        // Position 0 must stay the "all" entry, because the activated handler treats it as -1
        // without looking at the data.
        edLager()->addItem(QString(), -1);
        int avdelinger = 0;
        if (Maindatamodule && Maindatamodule->qryAvdeling) {
            Query &a = *Maindatamodule->qryAvdeling;
            guarded([&] {
                if (!a.isActive())
                    a.open();
                for (a.first(); !a.eof(); a.next()) {
                    edLager()->addItem(a.fieldByName(L("Kundenavn")).asString(),
                                       a.fieldByName(L("AV_KU_ID")).asInteger());
                    ++avdelinger;
                }
            });
        }
        // With a single department there is nothing to choose between, so the box and its label
        // are hidden.
        edLager()->setVisible(avdelinger > 1);
        ui->lblLager->setVisible(avdelinger > 1);
    }
    lOpneTilbudOrdrer()->hide();
    ui->btnVelgDekk->setEnabled(false);
    ui->btnTilbud->setEnabled(false);
    // The package calculation opens from here once it is part of the program.
    ui->btnPriskalkyle->setVisible(false);

    // The size lists: a closed list or Enter searches, typing moves on.
    for (QComboBox *l : {cbWidth(), cbProfile(), cbHeight(), cbSpeed()}) {
        // activated is emitted when the user picks an item, not when code sets the index, so
        // filling the lists from a car does not search once per list.
        connect(l, &QComboBox::activated, this, [this] { guarded([this] { SizeSearch(); }); });
        // An editable list passes its keys through the line edit inside it, so the filter has to
        // sit on both objects to catch Enter.
        l->installEventFilter(this);
        if (l->lineEdit())
            l->lineEdit()->installEventFilter(this);
    }
    for (QComboBox *l : {cbWidth(), cbProfile(), cbHeight()}) {
        // Typing 205, 55 and 16 moves from width to profile to height and on to speed. The focus
        // reaching the speed list then starts the search in eventFilter, so no Enter is needed.
        connect(l, &QComboBox::editTextChanged, this, [this, l](const QString &t) {
            // Text set before the window is on screen must not move the focus.
            if (!isVisible())
                return;
            if (l == cbWidth() && t.size() == 3)
                cbProfile()->setFocus();
            else if (l == cbProfile() && t.size() == 2)
                cbHeight()->setFocus();
            else if (l == cbHeight() && t.size() > 1)
                cbSpeed()->setFocus();
        });
    }
    for (QCheckBox *b : {ui->cbSommer, ui->cbVinter, ui->cbPigg, ui->cbPiggFrie,
                         ui->cbVisAlternativ, ui->cbVisMedBeh, ui->cbNytt, ui->cbSlange,
                         ui->cbSlangeLost, ui->cbDiagonal, ui->cbRadial, ui->cbRegummi})
        connect(b, &QCheckBox::clicked, this, [this] { guarded([this] { OptionClick(); }); });
    connect(ui->cbGruppePrProdusent, &QCheckBox::clicked, this, [this](bool pa) {
        // Grouping is a matter of display, so the open query is loaded again under the other group
        // field and no new search is run.
        guarded([this, pa] {
            dbgDekkNy()->setGroupField(pa ? L("FelgDimLev") : L("FelgDim"));
            if (qryDekk->isActive()) {
                dbgDekkNy()->load(*qryDekk);
                dbgDekkNy()->expandGroups();
            }
        });
    });
    connect(edLager(), &QComboBox::activated, this, [this](int i) {
        guarded([this, i] {
            // Position 0 is the "all departments" entry and becomes -1; other positions give the
            // customer id stored with the item. OptionClick then searches the current size for
            // that department.
            ValgtAvKuId = i <= 0 ? -1 : edLager()->itemData(i).toInt();
            if (ValgtAvKuId < 0)
                MyTyreCalculator.setOnlyOneRimSize(false);
            OptionClick();
        });
    });
    // After the base has chosen the customer (its search or its picker), the car's sizes
    // again and the customer's prices for the next search.
    const auto kundeValgt = [this] {
        guarded([this] {
            // With a complete plate number the car is run through CarSearched again, which reads
            // the customer on its way. Without one, lesKunde alone brings in the customer.
            if (RegnrKomplett())
                CarSearched(true, RegNr());
            lesKunde();
        });
    };
    connect(sbtnFindCustomer(), &QToolButton::clicked, this, kundeValgt);
    connect(AVelgOrdrekunde(), &TfrmVelgOrdrekunde::closed, this, kundeValgt);
    connect(pcDekkInfo(), &QTabWidget::currentChanged, this,
            [this] { guarded([this] { pcDekkInfoChange(); }); });
    connect(btnDH(), &QPushButton::clicked, this, [this] { guarded([this] { btnDHClick(); }); });
    connect(ui->btnVelgDekk, &QPushButton::clicked, this,
            [this] { guarded([this] { btnVelgDekkClick(ui->btnVelgDekk); }); });
    connect(ui->btnTilbud, &QPushButton::clicked, this,
            [this] { guarded([this] { btnVelgDekkClick(ui->btnTilbud); }); });
    connect(ui->btnTomOrdre, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTomOrdreClick(); }); });
}

TfrmVelgDekk::~TfrmVelgDekk()
{
    // The settings are read from the check boxes, so they have to be saved before ui is deleted.
    guarded([this] { lagreRegistry(); });
    // The query is a child of the window and is destroyed after ui is gone. The callbacks use ui,
    // so they are removed first; a close during the teardown would otherwise reach deleted
    // widgets.
    qryDekk->afterOpen = nullptr;
    qryDekk->afterClose = nullptr;
    qryDekk->onCalcFields = nullptr;
    // Clearing the pointer lets VelgDekkVindu build a new window next time, and the callback that
    // reads the pointer goes with it.
    if (frmVelgDekk == this) {
        frmVelgDekk = nullptr;
        TfrmBeholdninger::VelgDekkRegnr = nullptr;
    }
    delete ui;
}

QComboBox *TfrmVelgDekk::cbWidth() const { return ui->cbWidth; }
QComboBox *TfrmVelgDekk::cbProfile() const { return ui->cbProfile; }
QComboBox *TfrmVelgDekk::cbHeight() const { return ui->cbHeight; }
QComboBox *TfrmVelgDekk::cbSpeed() const { return ui->cbSpeed; }
QComboBox *TfrmVelgDekk::edLager() const { return ui->edLager; }
QCheckBox *TfrmVelgDekk::cbVisAlternativ() const { return ui->cbVisAlternativ; }
QCheckBox *TfrmVelgDekk::cbVisMedBeh() const { return ui->cbVisMedBeh; }
QCheckBox *TfrmVelgDekk::cbGruppePrProdusent() const { return ui->cbGruppePrProdusent; }
QPushButton *TfrmVelgDekk::btnDH() const { return ui->btnDH; }
QPushButton *TfrmVelgDekk::btnVelgDekk() const { return ui->btnVelgDekk; }
QLabel *TfrmVelgDekk::lLokasjon() const { return ui->lLokasjon; }
QLabel *TfrmVelgDekk::lHoydeRulle() const { return ui->lHoydeRulle; }
QTabWidget *TfrmVelgDekk::pcDekkInfo() const { return ui->pcDekkInfo; }
QTabWidget *TfrmVelgDekk::pcDekkFelg() const { return ui->pcDekkFelg; }
GroupedGrid *TfrmVelgDekk::dbgDekkNy() const { return ui->dbgDekkNy; }

// Creates the label pairs of the front page (side 0) and the rear page (side 1). The object name
// is the link to visAksedata: "dbt" and the field name, with "_Bak" added on the rear page, as in
// "dbtBM_NAVN" and "dbtBM_NAVN_Bak".
void TfrmVelgDekk::lagAksedata()
{
    for (int side = 0; side < 2; ++side) {
        auto *lay = static_cast<QGridLayout *>(side == 0 ? ui->layForan : ui->layBak);
        int rad = 0;
        for (const Aksedatum &a : kAksedata) {
            auto *tekst = new QLabel(L(a.tekst), pcDekkInfo()->widget(side));
            auto *verdi = new QLabel(pcDekkInfo()->widget(side));
            verdi->setObjectName(L("dbt") + L(side == 0 ? a.foran : a.bak) +
                                 (side == 0 ? QString() : L("_Bak")));
            verdi->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Six entries per column pair: entry 0 goes to row 0 in columns 0 and 1, while entry
            // 6, "Type", starts again at row 0 in columns 2 and 3.
            lay->addWidget(tekst, rad % 6, (rad / 6) * 2);
            lay->addWidget(verdi, rad % 6, (rad / 6) * 2 + 1);
            ++rad;
        }
    }
}

// Fills the labels from the open vehicle query, or empties them when there is no vehicle.
// NewSearch relies on the latter and therefore closes the query before calling this.
void TfrmVelgDekk::visAksedata()
{
    const bool bil = qryMotorvogn->isActive() && !qryMotorvogn->isEmpty();
    for (int side = 0; side < 2; ++side)
        for (const Aksedatum &a : kAksedata) {
            const QString felt = L(side == 0 ? a.foran : a.bak);
            auto *l = pcDekkInfo()->widget(side)->findChild<QLabel *>(
                L("dbt") + felt + (side == 0 ? QString() : L("_Bak")));
            if (l)
                l->setText(bil ? qryMotorvogn->fieldByName(felt).asString().trimmed() : QString());
        }
}

// Gives the front or the rear field, depending on which axle page is open; page index 1 is the
// rear and any other index counts as the front. CarSearched and SearchTyres read through here, so
// the open page decides which axle is searched for.
QString TfrmVelgDekk::aksefelt(const char *foran, const char *bak) const
{
    if (!qryMotorvogn->isActive() || qryMotorvogn->isEmpty())
        return QString();
    return qryMotorvogn->fieldByName(L(pcDekkInfo()->currentIndex() == 1 ? bak : foran))
        .asString()
        .trimmed();
}

void TfrmVelgDekk::FillDimensionLists()
{
    // Refilling a list changes its index and text, which would otherwise set off the search and
    // focus handlers.
    const QSignalBlocker b1(cbSpeed()), b2(cbHeight()), b3(cbWidth()), b4(cbProfile());
    cbSpeed()->clear();
    // The speed symbols come from the program itself and are filled before the database check, so
    // this list has content without a database too.
    for (const char *s : SpeedSymbols)
        cbSpeed()->addItem(QString::fromLatin1(s));
    if (!Maindatamodule)
        return;
    Connection &c = *Maindatamodule->dbMain;
    const auto fyll = [&c](QComboBox *cb, const char *kolonne) {
        cb->clear();
        // One arg() call replaces each %1 in the text with the same column name. Grouping gives
        // every size once, and missing or zero sizes are left out.
        QSqlQuery q = c.exec(L("select %1 from dekk where %1 is not null and %1 > 0 group by %1 "
                               "order by %1")
                                 .arg(L(kolonne)));
        while (q.next())
            cb->addItem(talltekst(q.value(0).toDouble()));
    };
    fyll(cbHeight(), "de_hoyde");
    fyll(cbWidth(), "de_bredde");
    fyll(cbProfile(), "de_profil");
    // Item 0 means that no profile is given.
    cbProfile()->insertItem(0, L("<Ingen>"));
}

void TfrmVelgDekk::showEvent(QShowEvent *event)
{
    TfrmVelgGeneric::showEvent(event);
    // Show events also come when the window is hidden and shown again. The flag is set before the
    // call, so the start-up work runs once and later shows keep the clerk's search.
    if (!m_vist) {
        m_vist = true;
        guarded([this] { FormShow(); });
    }
}

void TfrmVelgDekk::FormShow()
{
    Registry r;
    ui->cbSommer->setChecked(r.boolOr(kRegKey, L("Sommer"), true));
    ui->cbVinter->setChecked(r.boolOr(kRegKey, L("Vinter"), true));
    ui->cbPigg->setChecked(r.boolOr(kRegKey, L("Pigg"), true));
    ui->cbPiggFrie->setChecked(r.boolOr(kRegKey, L("PiggFrie"), true));
    ui->cbGruppePrProdusent->setChecked(r.boolOr(kRegKey, L("GruppePrProdusent"), false));
    ui->cbVisMedBeh->setChecked(r.boolOr(kRegKey, L("VisMedBeh"), false));
    ValgtAvKuId = r.integerOr(kRegKey, L("AvKuId"), -1);
    {
        const QString lager = r.stringOr(kRegKey, L("Lager"), QString());
        // A stored -1 goes straight to the "all" entry. If the stored department is no longer in
        // the list, findData gives -1, and both the box and ValgtAvKuId fall back to all
        // departments, so that they agree.
        const int i = ValgtAvKuId < 0 ? 0 : edLager()->findData(ValgtAvKuId);
        edLager()->setCurrentIndex(i < 0 ? 0 : i);
        if (i < 0)
            ValgtAvKuId = -1;
        (void)lager;
    }
    ui->cbVisAlternativ->setChecked(false);
    // setChecked does not emit clicked, so the handler that normally changes the group field has
    // not run and the field is set here.
    dbgDekkNy()->setGroupField(ui->cbGruppePrProdusent->isChecked() ? L("FelgDimLev")
                                                                    : L("FelgDim"));
    NewSearch();
    cbRegnr()->setFocus();
    // The alternatives panel of the centrally managed mode waits for its rim sizes; the
    // stock columns of the chain show only there.
    ui->cbVisAlternativSentral->hide();
    dbgDekkNy()->setColumns(dekkKolonner(Sentralt()));
}

void TfrmVelgDekk::lagreRegistry()
{
    Registry r;
    r.writeBool(kRegKey, L("Sommer"), ui->cbSommer->isChecked());
    r.writeBool(kRegKey, L("Vinter"), ui->cbVinter->isChecked());
    r.writeBool(kRegKey, L("Pigg"), ui->cbPigg->isChecked());
    r.writeBool(kRegKey, L("PiggFrie"), ui->cbPiggFrie->isChecked());
    r.writeBool(kRegKey, L("GruppePrProdusent"), ui->cbGruppePrProdusent->isChecked());
    r.writeBool(kRegKey, L("VisAlternativ"), ui->cbVisAlternativ->isChecked());
    r.writeBool(kRegKey, L("VisMedBeh"), ui->cbVisMedBeh->isChecked());
    r.writeInteger(kRegKey, L("AvKuId"), ValgtAvKuId);
    r.writeString(kRegKey, L("Lager"), edLager()->currentText());
    r.sync();
}

// Brings the window back to the state before any car or size. Closing qryDekk also turns off the
// buttons and reloads the grid through afterClose, so that is not repeated here.
void TfrmVelgDekk::NewSearch()
{
    if (OrdreDataModule)
        OrdreDataModule->OrderType = 1;
    SelectedQty = 1.0;
    SubItems = true;
    qryDekk->close();
    qryFelg->close();
    qryMotorvogn->close();
    cbRegnr()->setFocus();
    edKunde()->clear();
    {
        // Signals are blocked so that emptying the plate number does not start the handling of a
        // changed plate while the reset is half done.
        const QSignalBlocker b(cbRegnr());
        cbRegnr()->clear();
        cbRegnr()->setEditText(QString());
    }
    for (QComboBox *l : {cbWidth(), cbProfile(), cbHeight(), cbSpeed()})
        settListe(l, -1);
    // "-1" is the text SizeSearch uses for a list without selection, so the next complete size
    // counts as changed and is searched even if it equals the previous car's.
    fHeight = fWidth = fProfile = fSpeed = L("-1");
    // The next car starts from no size at all, so that an option box cannot bring the
    // previous car's tyres back.
    MyTyreCalculator.setBaseTyreDim(TTyreDim());
    lHoydeRulle()->clear();
    ValgtDekk = false;
    DekkOgFelg = false;
    DekkRabattVedFelg = L("0");
    pcDekkFelg()->setCurrentWidget(ui->tsDekk);
    ui->imgBilde->clear();
    ui->imgFelgBilde->clear();
    BildeFilNavn.clear();
    FelgBildeFilNavn.clear();
    // The mark differs from the empty article number of a grid without a current row, so the next
    // call of visBilde does not stop at its check for an unchanged article.
    prevDe_Va_Id = prevFe_Va_Id = L("|");
    btnDH()->setEnabled(false);
    btnDH()->setStyleSheet(QString());
    lLokasjon()->clear();
    // Must come after qryMotorvogn is closed, since it is the closed query that makes the axle
    // labels empty.
    visAksedata();
    // The vehicle pages of the base show the closed vehicle as nothing.
    for (QLabel *l : pgcBilInfo()->findChildren<QLabel *>())
        if (l->objectName().startsWith(QLatin1String("dbt")))
            l->clear();
    cbAar()->setCurrentIndex(0);
}

void TfrmVelgDekk::CleanWindow()
{
    // The base clears its own part first, and NewSearch then sets the tyre part on top of it.
    TfrmVelgGeneric::CleanWindow();
    NewSearch();
}

// Tells where the tyres of a car are stored, with three kinds of answer: empty text when no open
// agreement with a storage period exists, one blank when none of them has a location, and
// otherwise the locations, such as "A1, B2". Callers must test the text before trimming it, or the
// second case looks like the first.
QString TfrmVelgDekk::Dekkhotellokasjoner(const QString &regnr)
{
    if (!Maindatamodule)
        return QString();
    // Of each open agreement only its latest storage period tells where the tyres are.
    QSqlQuery q = Maindatamodule->dbMain->exec(
        L("select a.dha_id, r.dhr_dhl_id from dekkhotellavtale a join dekkhotellreservasjon r "
          "on r.dhr_dha_id = a.dha_id where a.dha_status < 3 and a.dha_regnr = :regnr and "
          "r.dhr_id = (select max(r2.dhr_id) from dekkhotellreservasjon r2 where r2.dhr_dha_id "
          "= a.dha_id) order by a.dha_id"),
        {{L("regnr"), regnr}});
    QStringList steder;
    bool rader = false;
    while (q.next()) {
        // Noted apart from the locations, because a row without a location still proves that there
        // is an open agreement.
        rader = true;
        const QString s = q.value(1).toString().trimmed();
        if (!s.isEmpty())
            steder << s;
    }
    if (!rader)
        return QString();
    // One blank stands for an open agreement whose tyres have no location yet.
    return steder.isEmpty() ? L(" ") : steder.join(L(", "));
}

void TfrmVelgDekk::cbRegnrChange()
{
    // The base handles the plate first; what follows adds the tyre hotel's button and location.
    TfrmVelgGeneric::cbRegnrChange();
    btnDH()->setStyleSheet(QString());
    const QString regnr = cbRegnr()->currentText();
    // While the plate is still being typed its length is wrong, so the size lists of the former
    // car are emptied and the database is not asked. The lookup below runs once the length fits.
    if (regnr.size() != Formater().RegnrLengde) {
        for (QComboBox *l : {cbHeight(), cbWidth(), cbProfile()})
            settListe(l, -1);
        btnDH()->setEnabled(false);
        lLokasjon()->clear();
        pcDekkFelg()->setCurrentWidget(ui->tsDekk);
        return;
    }
    const QString steder = Dekkhotellokasjoner(regnr);
    // Tested untrimmed: an agreement without location returns one blank, which turns the button
    // red and leaves the label empty.
    if (!steder.isEmpty()) {
        btnDH()->setStyleSheet(L("QPushButton { color: red; font-weight: bold; }"));
        lLokasjon()->setText(steder.trimmed());
    } else {
        lLokasjon()->clear();
    }
    // The button works for each complete plate, with or without an agreement; the red text alone
    // marks that one exists.
    btnDH()->setEnabled(true);
}

// Turns the vehicle's data into a selected size and starts the search. It runs when the base
// reports a car, when a customer is chosen and when the clerk changes to an axle page with other
// tyres, so it must cope with being run again for the same car.
void TfrmVelgDekk::CarSearched(bool Found, const QString &Regnr)
{
    (void)Regnr;
    visAksedata();
    lesKunde();
    if (!Found) {
        // With all four lists unselected, SizeSearch takes its closing branch, so the tyres of the
        // former car disappear.
        for (QComboBox *l : {cbWidth(), cbProfile(), cbHeight(), cbSpeed()})
            settListe(l, -1);
        SizeSearch();
        return;
    }
    const QString std = aksefelt("Tg_StdDekkForan", "Tg_StdDekkBak");
    const QString hast = aksefelt("Tg_MinHastForan", "HastighetKodeBak");
    const QString li = aksefelt("Tg_MinLIForan", "Tg_MinLIBak");
    TTyreDim d = ParseTyreDimension(std, cLastDelimiter);
    // Only a register that gives both speed code and load index overrides the speed of
    // the size text.
    if (!hast.isEmpty() && !li.isEmpty())
        d.Speed = GetSpeedLetter(hast, li, QString());
    // A value that is not in the list selects item 0. For the profile this is intended by the
    // list's layout: a size without profile gives "0", which is not listed, and lands on
    // "<Ingen>".
    const auto velg = [](QComboBox *c, const QString &t) {
        const int i = c->findText(t, Qt::MatchFixedString);
        settListe(c, i < 0 ? 0 : i);
    };
    velg(cbWidth(), talltekst(d.Width));
    velg(cbProfile(), talltekst(d.Profile));
    velg(cbHeight(), talltekst(d.Height));
    velg(cbSpeed(), d.Speed);
    MyTyreCalculator.setBaseTyreSpeed(cbSpeed()->currentText());
    lHoydeRulle()->setText(TyreDiameterLabel(d));
    // SizeSearch reads the lists and not the parsed size, so the lists must be set first. If they
    // show the same four texts as at the last search, the tyre list is kept as it is.
    SizeSearch();
    // Comes after the search, because SearchTyres ends by giving the focus to the grid.
    cbWidth()->setFocus();
}

void TfrmVelgDekk::SearchModeChanged(bool Value)
{
    pcDekkInfo()->setVisible(Value);
    pgcBilInfo()->setVisible(Value);
}

// Front and rear pages can call for different tyres. If standard size, speed and load index are
// alike on both axles, changing page leaves the result as it is; if one of them differs, the car
// is searched again for the page now open.
void TfrmVelgDekk::pcDekkInfoChange()
{
    if (!qryMotorvogn->isActive() || qryMotorvogn->isEmpty())
        return;
    const auto lik = [this](const char *a, const char *b) {
        return qryMotorvogn->fieldByName(L(a)).asString().trimmed() ==
               qryMotorvogn->fieldByName(L(b)).asString().trimmed();
    };
    if (lik("Tg_StdDekkForan", "Tg_StdDekkBak") && lik("Tg_MinHastForan", "HastighetKodeBak") &&
        lik("Tg_MinLIForan", "Tg_MinLIBak"))
        return;
    if (RegnrKomplett())
        CarSearched(true, RegNr());
}

// Sets the customer number and customer group that the price lookup uses. It starts from the
// defaults, the IN_KONTANT_KU_ID setting and group 1, and these stay when no customer is tied to
// the car or the id is not found. A customer without a group also counts as group 1.
void TfrmVelgDekk::lesKunde()
{
    Kundenummer = Innstill().IN_KONTANT_KU_ID().intOr(0);
    Kundegruppe = 1;
    if (cbRegnrTag <= 0 || !Maindatamodule)
        return;
    QSqlQuery q = Maindatamodule->dbMain->exec(
        L("select ku_kg_id, ku_id from kunde where ku_id = :ku_id"), {{L("ku_id"), cbRegnrTag}});
    if (q.next()) {
        Kundegruppe = q.value(0).isNull() ? 1 : q.value(0).toInt();
        Kundenummer = q.value(1).toInt();
    }
}

// Decides whether the lists now describe a size worth searching for. Picking an item, pressing
// Enter, focus on the speed list and CarSearched all end here, often several times for one size,
// so it compares with the size last searched before it calls SearchTyres.
void TfrmVelgDekk::SizeSearch()
{
    // A call that arrives while SearchTyres is still running, for example from a focus event, is
    // dropped so that one search does not start inside another.
    if (m_iSok)
        return;
    for (QComboBox *l : {cbWidth(), cbProfile(), cbHeight()})
        velgSkrevet(l);
    // Speed item 0 is filled in as soon as width or height is chosen, so that a size can be
    // searched without a speed being picked. With neither chosen, speed stays empty and the
    // closing branch below can still be reached.
    if (cbSpeed()->currentIndex() < 0 &&
        (cbWidth()->currentIndex() >= 0 || cbHeight()->currentIndex() >= 0))
        settListe(cbSpeed(), 0);
    TTyreDim d;
    d.Height = d.OrgHeight = listetall(cbHeight());
    d.Width = listetall(cbWidth());
    // Item 0, "<Ingen>", and no selection both give profile 0 here; the texts compared below still
    // tell the two apart.
    d.Profile = cbProfile()->currentIndex() > 0 ? listetall(cbProfile()) : 0;
    d.Speed = cbSpeed()->currentIndex() >= 0 ? cbSpeed()->currentText() : L("A2");
    // The profile is not required, since sizes without one exist.
    const bool valgt = cbHeight()->currentIndex() >= 0 && cbWidth()->currentIndex() >= 0 &&
                       cbSpeed()->currentIndex() >= 0;
    const auto tekst = [](QComboBox *c) {
        return c->currentIndex() < 0 ? L("-1") : c->currentText();
    };
    // If Enter has searched 205/55/16 and the focus then moves to the speed list, the four texts
    // equal the stored ones and the second call does nothing.
    const bool endret = tekst(cbHeight()) != fHeight || tekst(cbWidth()) != fWidth ||
                        tekst(cbProfile()) != fProfile || tekst(cbSpeed()) != fSpeed;
    bool nede = false;
    // An open drop-down means that the clerk is still choosing, so the search waits; the size is
    // not stored either and counts as changed at the next call.
    for (QComboBox *l : {cbWidth(), cbProfile(), cbHeight(), cbSpeed()})
        nede = nede || (l->view() && l->view()->isVisible());
    if (valgt && endret && !nede) {
        SearchTyres(d);
        // Stored after the search, also when its query failed, because SearchTyres handles that
        // itself. To repeat an unchanged size, OptionClick calls SearchTyres directly.
        fHeight = tekst(cbHeight());
        fWidth = tekst(cbWidth());
        fProfile = tekst(cbProfile());
        fSpeed = tekst(cbSpeed());
    } else if (cbHeight()->currentIndex() < 0 && cbWidth()->currentIndex() < 0 &&
               cbProfile()->currentIndex() < 0 && cbSpeed()->currentIndex() < 0) {
        qryDekk->close();
        fHeight = fWidth = fProfile = fSpeed = L("-1");
    }
    if (valgt)
        lHoydeRulle()->setText(TyreDiameterLabel(d));
}

// Hands the option boxes to the calculator and searches again with the size it already holds. The
// size is unchanged, so SizeSearch would refuse to do it; that is why SearchTyres is called
// directly.
void TfrmVelgDekk::OptionClick()
{
    MyTyreCalculator.setShowAlternatives(ui->cbVisAlternativ->isChecked());
    MyTyreCalculator.setOnlyOneRimSize(ui->pnlAlternativer->isVisible());
    MyTyreCalculator.setIncludeWinter(ui->cbVinter->isChecked());
    MyTyreCalculator.setIncludeSummer(ui->cbSommer->isChecked());
    MyTyreCalculator.setIncludeSlange(ui->cbSlange->isChecked());
    MyTyreCalculator.setIncludeSlangeLost(ui->cbSlangeLost->isChecked());
    MyTyreCalculator.setIncludeRadial(ui->cbRadial->isChecked());
    MyTyreCalculator.setIncludeDiagonal(ui->cbDiagonal->isChecked());
    MyTyreCalculator.setIncludePigg(ui->cbPigg->isChecked());
    MyTyreCalculator.setIncludePiggFritt(ui->cbPiggFrie->isChecked());
    MyTyreCalculator.setIncludeNytt(ui->cbNytt->isChecked());
    MyTyreCalculator.setIncludeRegummi(ui->cbRegummi->isChecked());
    // Without a size (a new car) there is nothing to search for.
    const TTyreDim &d = MyTyreCalculator.BaseTyreDim();
    if (d.Width == 0 && d.Height == 0)
        return;
    SearchTyres(d);
}

// Runs one search from start to end: options and size go to the calculator, LagDekkSok turns them
// and the choices in v into slots and parameters, and the opened query fills the grid. The size is
// kept in the calculator for the next OptionClick.
void TfrmVelgDekk::SearchTyres(const TTyreDim &Dim)
{
    m_iSok = true;
    // Resets the flag on each way out, including the early return after a failed query; a flag
    // left set would make SizeSearch ignore every later size.
    const auto ferdig = qScopeGuard([this] { m_iSok = false; });
    qryDekk->close();
    // The option boxes may have changed since the size was stored: the list of
    // interchangeable sizes follows them.
    MyTyreCalculator.setShowAlternatives(ui->cbVisAlternativ->isChecked());
    MyTyreCalculator.setIncludeWinter(ui->cbVinter->isChecked());
    MyTyreCalculator.setIncludeSummer(ui->cbSommer->isChecked());
    MyTyreCalculator.setIncludePigg(ui->cbPigg->isChecked());
    MyTyreCalculator.setIncludePiggFritt(ui->cbPiggFrie->isChecked());
    MyTyreCalculator.setBaseTyreDim(Dim);
    // Read just before the search, so that the prices belong to the customer chosen now.
    lesKunde();
    DekkSok::TSokevalg v;
    v.VisMedBeh = ui->cbVisMedBeh->isChecked();
    v.FraIntranett = FraIntranett;
    v.LoginAvKuId = Sesjon().LoginAvKuId;
    v.ValgtAvKuId = ValgtAvKuId;
    v.MedBil = qryMotorvogn->isActive() && !qryMotorvogn->isEmpty();
    // The load index comes from the axle page that is open, as the size does in CarSearched.
    v.MinLoadIndex = DekkSok::MinLoadIndex(aksefelt("Tg_MinLIForan", "Tg_MinLIBak"));
    // A summer search means that summer is ticked and winter is not; with both ticked it counts as
    // an ordinary search.
    v.Sommersok = ui->cbSommer->isChecked() && !ui->cbVinter->isChecked();
    v.Kundegruppe = Kundegruppe;
    v.Kundenummer = Kundenummer;
    v.Sentralt = Sentralt();
    const DekkSok::TDekkSok s = DekkSok::LagDekkSok(MyTyreCalculator, v);
    // Slots change the text of the statement while parameters are bound as values, so both must be
    // in place before open().
    for (auto it = s.slots.begin(); it != s.slots.end(); ++it)
        qryDekk->setSlot(it.key(), it.value().toString());
    // Searches can need different parameters, so those of the former search are dropped before the
    // new ones are set.
    qryDekk->clearParams();
    for (auto it = s.params.begin(); it != s.params.end(); ++it)
        qryDekk->setParam(it.key(), it.value());
    try {
        // Kept inside the try block because it queries a second database: if that fails, the
        // search ends like a failed tyre query, with a log entry and a closed list. It must also
        // come after clearParams.
        if (v.Sentralt)
            qryDekk->setParam(L("sentral"), SentralBeholdning(v.Sommersok));
        qryDekk->open();
    } catch (const std::exception &e) {
        // The list stays closed; the clerk tries another size.
        qryDekk->close();
        // A log that cannot be written must not turn a handled search error into a new exception.
        try {
            ErrorLog::write(L("Dekksøk: ") + QString::fromUtf8(e.what()));
        } catch (...) {
        }
        return;
    }
    const bool samlet = !ui->cbVisAlternativ->isChecked() && !ui->cbGruppePrProdusent->isChecked();
    dbgDekkNy()->load(*qryDekk, samlet ? INT_MAX : 21);
    // The first tyre is the chosen one until the clerk picks another.
    if (!dbgDekkNy()->keys().isEmpty() && (samlet || dbgDekkNy()->rowsLoaded() <= 20))
        dbgDekkNy()->selectKey(dbgDekkNy()->keys().first());
    settKnapper();
    visBilde();
    dbgDekkNy()->setFocus();
}

// True when the shop is centrally managed, a central database is named and the connection to it is
// open. The pointers are tested before isOpen(), and SentralBeholdning uses the connection without
// testing it again, so it may be called only when this is true.
bool TfrmVelgDekk::Sentralt() const
{
    return Driftsmodus().UlmaroStyrt && !Driftsmodus().sSentralDatabase.isEmpty() &&
           Maindatamodule && Maindatamodule->dbUlmaro && Maindatamodule->dbUlmaro->isOpen();
}

// Collects the chain's stock in two steps: the shop's database gives the article numbers that fit
// the size, and the head office's database gives the stock of just those. The result is a JSON
// array with one object per article and department.
QString TfrmVelgDekk::SentralBeholdning(bool sommersok)
{
    // The head office is another database: its stock of the tyres of the size comes in
    // one query, and travels into the shop's statement as rows bound as one value.
    Connection &butikk = *Maindatamodule->dbMain;
    const TTyreSqlCondition k = DekkSok::KandidaterSql(MyTyreCalculator, sommersok);
    QStringList ids;
    {
        QSqlQuery q = butikk.exec(k.sql, k.params);
        while (q.next())
            ids << q.value(0).toString();
    }
    QJsonArray rader;
    // Without candidates the head office is not asked, and the result is the empty array "[]",
    // which is still a value that can be bound.
    if (!ids.isEmpty()) {
        QSqlQuery q = Maindatamodule->dbUlmaro->exec(
            DekkSok::SentralBeholdningSql(),
            {{L("ids"), ids.join(DekkSok::SentralSkille)}, {L("region"), Driftsmodus().iRegion}});
        while (q.next()) {
            QJsonObject o;
            o.insert(L("va_id"), q.value(0).toString());
            o.insert(L("av_ku_id"), q.value(1).toInt());
            // Read by position: columns 0 and 1 are the article and the department, and name i
            // belongs to column 2 + i, so "levbehutl" is column 7. The order must match the select
            // list of SentralBeholdningSql.
            static const char *const navn[] = {"bh_antall", "totbeh",    "regionbeh",
                                               "levbeh",    "levbehnor", "levbehutl"};
            for (int i = 0; i < 6; ++i)
                o.insert(L(navn[i]), q.value(2 + i).toDouble());
            rader.append(o);
        }
    }
    return QString::fromUtf8(QJsonDocument(rader).toJson(QJsonDocument::Compact));
}

// The buttons need a current row with an article number. An open query alone is not enough,
// because the grid can stand without a selected tyre.
void TfrmVelgDekk::settKnapper()
{
    const bool rad = qryDekk->isActive() && !qryDekk->isEmpty() &&
                     !dbgDekkNy()->currentValues().value(L("de_va_id")).toString().trimmed()
                          .isEmpty();
    ui->btnVelgDekk->setEnabled(rad);
    ui->btnTilbud->setEnabled(rad);
    ui->btnPriskalkyle->setEnabled(rad);
}

// Shows the picture of the current tyre, trying several file names in turn. BildeFilNavn is set
// only when a picture is really shown, and both the click on the picture and btnVelgDekkClick
// depend on that.
void TfrmVelgDekk::visBilde()
{
    const QVariantMap rad = dbgDekkNy()->currentValues();
    const QString va = rad.value(L("de_va_id")).toString();
    // The row can change without the article changing, as for the same tyre in another stock, and
    // the files need not be searched again then.
    if (va == prevDe_Va_Id)
        return;
    prevDe_Va_Id = va;
    BildeFilNavn.clear();
    ui->imgBilde->clear();
    if (va.isEmpty())
        return;
    QString mappe = Installasjon().ImagePath();
    if (!mappe.isEmpty() && !mappe.endsWith(QLatin1Char('/')) && !mappe.endsWith(QLatin1Char('\\')))
        mappe += QLatin1Char('/');
    const QString bildefil = rad.value(L("va_bildefil")).toString().trimmed();
    const QString monster = rad.value(L("de_monster")).toString().trimmed();
    // Article 123 without a picture file of its own is looked for as 123.jpg and 123.bmp. With
    // abc.png registered, the order is abc.png, abc.bmp and abc.jpg, and then the files named
    // after the pattern.
    const QString forste = mappe + (bildefil.isEmpty() ? va + L(".jpg") : bildefil);
    // Cuts off just the suffix and keeps the dot, so "123.jpg" becomes "123." and the new ending
    // can be added directly.
    const QString uten = forste.left(forste.size() - QFileInfo(forste).suffix().size());
    QStringList navn{forste, uten + L("bmp"), uten + L("jpg")};
    if (!monster.isEmpty())
        navn << mappe + monster + L(".jpg") << mappe + monster + L(".bmp");
    if (!bildefil.isEmpty())
        navn << mappe + bildefil;
    QString fil;
    for (const QString &n : navn)
        if (QFileInfo::exists(n)) {
            fil = n;
            break;
        }
    // The maker's file server has the pictures of the tyre files; only a plain name in
    // the picture folder is fetched.
    if (fil.isEmpty() && !bildefil.isEmpty() && !Driftsmodus().UlmaroStyrt &&
        !bildefil.contains(QLatin1Char('/')) && !bildefil.contains(QLatin1Char('\\')) &&
        !bildefil.contains(L(".."))) {
        // A failed download is no error for the clerk. Whether it worked is settled by checking
        // afterwards that the file exists.
        try {
            Nedlasting::SjekkOmFinnesFtpOgLastNed(mappe + bildefil);
        } catch (const std::exception &) {
        }
        if (QFileInfo::exists(mappe + bildefil))
            fil = mappe + bildefil;
    }
    if (fil.isEmpty())
        return;
    QPixmap p(fil);
    if (p.isNull())
        return;
    const QSize boks = ui->imgBilde->size() - QSize(4, 4);
    // Pictures are only made smaller, and the width follows the height. A box that has no height
    // yet leaves the picture in its own size.
    if (p.height() > boks.height() && boks.height() > 0)
        p = p.scaledToHeight(boks.height(), Qt::SmoothTransformation);
    ui->imgBilde->setPixmap(p);
    BildeFilNavn = fil;
}

// Builds the menu anew for each right-click. The row under the pointer is selected first, because
// the actions read the grid's current row and not the position of the click.
void TfrmVelgDekk::pmdbgDekkPopup(const QPoint &pos)
{
    dbgDekkNy()->selectRowAt(pos);
    QMenu m(this);
    const bool rader = qryDekk->isActive() && !qryDekk->isEmpty();
    m.addAction(L("Utvid"), this, [this] { dbgDekkNy()->expandGroups(); });
    m.addAction(L("Trekk sammen"), this, [this] { dbgDekkNy()->collapseAll(); });
    QAction *tilgj = m.addAction(L("Sjekk leverandørens tilgjengelighet"), this,
                                 [this] { guarded([this] { sjekkTilgjengelighet(); }); });
    // Hidden until the supplier's settings have been read below; it appears when address, user and
    // password are all filled in.
    tilgj->setVisible(false);
    QAction *vare = m.addAction(L("Åpne i varevinduet"), this, [this] {
        guarded([this] {
            const QString va = dbgDekkNy()->currentValues().value(L("de_va_id")).toString();
            if (va.isEmpty() || !VareDatamodule || !Hovedvindu)
                return;
            VareDatamodule->LocateVare(va);
            if (QAction *a = Hovedvindu->action(L("actiVare")))
                a->trigger();
        });
    });
    vare->setEnabled(rader);
    QAction *andre = m.addAction(L("Vis beholdninger andre Molvex databaser"), this, [this] {
        guarded([this] {
            const QString va = dbgDekkNy()->currentValues().value(L("de_va_id")).toString();
            // The callback is set elsewhere and may be empty, so it is tested before the call.
            if (!va.isEmpty() && TfrmVareSok::VisBeholdninger)
                TfrmVareSok::VisBeholdninger(va, 1);
        });
    });
    andre->setEnabled(rader);
    if (rader && Maindatamodule) {
        // The supplier's ordering settings are read for the question and dropped again.
        const TfrmVareSok::EdiWheelSettings e = LesEdiWheelInnstillinger(
            *Maindatamodule->dbMain, dbgDekkNy()->currentValues().value(L("le_id")).toInt());
        tilgj->setVisible(!e.url.trimmed().isEmpty() && !e.user.trimmed().isEmpty() &&
                          !e.password.isEmpty());
    }
    m.exec(dbgDekkNy()->viewport()->mapToGlobal(pos));
}

// Asks the supplier's service how many of the current tyre can be delivered and shows the answer
// lines. The settings are read again here, as the popup does not keep them.
void TfrmVelgDekk::sjekkTilgjengelighet()
{
    if (!Maindatamodule || !qryDekk->isActive() || qryDekk->isEmpty())
        return;
    Connection &c = *Maindatamodule->dbMain;
    const QVariantMap rad = dbgDekkNy()->currentValues();
    const QString va = rad.value(L("de_va_id")).toString();
    if (va.isEmpty())
        return;
    QString antall = L("4");
    // The answer counts whether or not the box is confirmed.
    prompts().inputText(L("Spørring på tilgjengelig beholdning"), L("Oppgi ønsket antall"),
                        antall, false);
    const TfrmVareSok::EdiWheelSettings e = LesEdiWheelInnstillinger(c, rad.value(L("le_id")).toInt());
    EdiWheel::Konto k;
    k.baseUrl = e.url;
    k.resource = e.inquiry;
    k.agencyCode = e.agencyCode;
    k.user = e.user;
    k.password = e.password;
    k.customerNo = e.customerNo;
    k.levNavn = rad.value(L("le_navn")).toString();
    // The supplier is asked with the code FinnEan gives for the article, not with the shop's own
    // article number.
    const QStringList linjer =
        EdiWheel::GetStockEdiWheel(k, false, {FinnEan(c, va)}, {antall.trimmed()});
    // A fixed-width font keeps columns in the answer lines aligned.
    SharedDialogs::MolvexMessageDlgBareOkBtn(L("Tilgjengelighet av vare hos ") + k.levNavn,
                                             linjer.join(QLatin1Char('\n')),
                                             TMsgDlgType::mtInformation, true, L("Courier New"),
                                             linjer.size() > 20);
}

bool TfrmVelgDekk::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter may reach the list or the line edit inside it, so both are compared. Returning
            // true uses up the key, which keeps it from also acting on the list or a default
            // button.
            for (QComboBox *l : {cbWidth(), cbProfile(), cbHeight(), cbSpeed()})
                if (watched == l || watched == l->lineEdit()) {
                    guarded([this] { SizeSearch(); });
                    return true;
                }
        }
    }
    // Reaching the speed list means that the size is typed, so the search starts here. The event
    // is not used up, since the list still needs it to take the focus.
    if (event->type() == QEvent::FocusIn &&
        (watched == cbSpeed() || watched == cbSpeed()->lineEdit()))
        guarded([this] { SizeSearch(); });
    // A click matters only when a picture is shown; otherwise the event goes on to the base.
    if (watched == ui->imgBilde && event->type() == QEvent::MouseButtonRelease &&
        !BildeFilNavn.isEmpty()) {
        guarded([this] { SharedDialogs::VisBilde(BildeFilNavn); });
        return true;
    }
    return TfrmVelgGeneric::eventFilter(watched, event);
}

void TfrmVelgDekk::btnDHClick()
{
    const QString regnr = RegNr();
    // 0 stands for no agreement and is also passed on when the plate is empty. Of several open
    // agreements the one with the lowest id is taken.
    int dhaId = 0;
    if (!regnr.isEmpty() && Maindatamodule)
        dhaId = Maindatamodule->dbMain
                    ->scalar(L("select dha_id from dekkhotellavtale where dha_status < 3 and "
                               "dha_regnr = :regnr order by dha_id limit 1"),
                             {{L("regnr"), regnr}})
                    .toInt();
    TfrmDekkhotell &h = VisDekkhotellVindu();
    h.VisFraOrdre(dhaId, regnr, cbRegnrTag > 0 ? cbRegnrTag : 0);
    h.SettRegnrKnappAttributter();
}

// Puts the current tyre on an order and opens the order window. Both the quote and the order
// button come here, and Sender tells them apart. The steps build on each other: first the order is
// settled, then its header, then the lines, and the window is shown last.
void TfrmVelgDekk::btnVelgDekkClick(QObject *Sender)
{
    TOrdreDataModule *m = OrdreDataModule;
    if (!m)
        return;
    // From here on, each way out, an exception included, sets the quantities back, so that a
    // quantity chosen for one tyre does not follow the next.
    const auto igjen = qScopeGuard([this, m] {
        m->UnderVarerAntall = 0;
        SelectedQty = 1;
    });
    Query &ordre = *m->tblOrdre;
    if (!ordre.isActive())
        ordre.open();
    // 1. Which order receives the lines.
    if (ordre.state() != DatasetState::Insert) {
        const bool finnes = !ordre.isEmpty();
        if (!finnes || ordre.fieldByName(L("OR_STATUS")).asInteger() >= 3)
            m->NyOrdre();
        else if (RegNr() != ordre.fieldByName(L("OR_BILREGNR")).asString().trimmed())
            m->NyOrdre();
        else if (messageDlg(L("Vil du legge valgte varer på gjeldende ordre i ordrebildet?"),
                            MessageKind::Confirmation, Button::Yes | Button::No) == Button::No)
            m->NyOrdre();
    }
    // 2.-3.
    if (ordre.state() != DatasetState::Edit && ordre.state() != DatasetState::Insert)
        ordre.edit();
    // 1 is a quote and 2 an order; a call without a sender counts as an order.
    m->OrderType = Sender && Sender->objectName() == QLatin1String("btnTilbud") ? 1 : 2;
    // 4. The tyre of the list (the rim list belongs to the rim search).
    const QString a1 = dbgDekkNy()->currentValues().value(L("de_va_id")).toString();
    // 5. The header.
    ordre.fieldByName(L("OR_TOVRIKSYSTEMID")).clear();
    // The status is only ever raised: an order at status 2 stays there when a quote is asked for,
    // while one at status 1 becomes 2 when ordered.
    if (ordre.fieldByName(L("OR_STATUS")).asInteger() < m->OrderType)
        ordre.fieldByName(L("OR_STATUS")).setValue(m->OrderType);
    // With an empty customer box the customer already on the order is kept.
    if (!edKunde()->text().trimmed().isEmpty()) {
        ordre.fieldByName(L("OR_KU_ID")).setValue(edKundeTag);
        ordre.fieldByName(L("OR_BILEIER_ID")).setValue(cbRegnrTag);
    }
    if (RegNr().isEmpty())
        ordre.fieldByName(L("OR_BILREGNR")).clear();
    else
        ordre.fieldByName(L("OR_BILREGNR")).setValue(RegNr());
    ordre.fieldByName(L("OR_BD_ID")).clear();
    // 6.
    if (SelectedQty <= 0)
        SelectedQty = 1;
    Query &linje = *m->qryOrdrelinje;
    if (!linje.isActive())
        linje.open();
    // Both values are set before the article is, because setting OL_VA_ID is what may add the
    // sub-articles that use them.
    m->UnderVarerAntall = SelectedQty;
    m->OrSubItems = SubItems;
    // 7. The tyre line; setting the article may add its sub-articles and move the row.
    if (!a1.isEmpty()) {
        linje.append();
        // The line's id is kept so that the tyre line can be found again if setting the article
        // moves the row.
        const QVariant olId = linje.fieldByName(L("OL_ID")).value();
        linje.fieldByName(L("OL_BESTILT")).setValue(SelectedQty);
        linje.fieldByName(L("OL_LEVERT")).setValue(SelectedQty);
        linje.fieldByName(L("OL_VA_ID")).setValue(a1);
        if (!olId.isNull() && linje.fieldByName(L("OL_ID")).value() != olId)
            linje.locate(L("OL_ID"), olId);
        // Discount and totals are meant for the tyre line, so they are skipped if the row could
        // not be found again.
        if (linje.fieldByName(L("OL_ID")).value() == olId) {
            // After a move the line may no longer be in edit mode, and the discount needs it to
            // be.
            if (linje.state() == DatasetState::Browse)
                linje.edit();
            // In the centrally managed mode the discount is left as the article lookup set it.
            if (!Driftsmodus().UlmaroStyrt)
                linje.fieldByName(L("OL_RABATTPROSENT")).setValue(SelectedDiscount);
            m->CalcTotals();
        }
        if (linje.isEditing())
            linje.post();
    }
    // 8.-9. The site's fixed article (a mounting or environmental fee) follows the tyre.
    const QString fast = Innstill().IN_FAST_VA_ID().text().trimmed();
    // The extra line needs a tyre, a fixed article in the settings and a shop that is not
    // centrally managed. It takes the tyre's quantity, so four tyres give four of the fixed
    // article.
    if (!a1.isEmpty() && !fast.isEmpty() && !Driftsmodus().UlmaroStyrt) {
        linje.append();
        linje.fieldByName(L("OL_BESTILT")).setValue(SelectedQty);
        linje.fieldByName(L("OL_LEVERT")).setValue(SelectedQty);
        linje.fieldByName(L("OL_VA_ID")).setValue(fast);
        if (!linje.isEditing())
            linje.edit();
        linje.fieldByName(L("OL_RABATTPROSENT")).setValue(SelectedDiscountFelg);
        m->CalcTotals();
    }
    // 10.
    actiOrdreExecute();
    if (frmOrdre && !BildeFilNavn.isEmpty())
        if (auto *bilde = frmOrdre->findChild<QLabel *>(L("imgPartImage")))
            bilde->setPixmap(QPixmap(BildeFilNavn));
    // 11.
    m->OrSubItems = true;
    if (frmOrdrekunde)
        if (auto *kunde = frmOrdrekunde->findChild<QWidget *>(L("dblcOrdreKunde")))
            if (kunde->isVisible() && kunde->isEnabled())
                kunde->setFocus();
}

// Starts an order with customer and plate but no lines. Unlike btnVelgDekkClick it never offers
// the current order: unless one is already being entered, a new one is made, and its status is set
// to 1.
void TfrmVelgDekk::btnTomOrdreClick()
{
    TOrdreDataModule *m = OrdreDataModule;
    if (!m)
        return;
    m->OrderType = 1;
    Query &ordre = *m->tblOrdre;
    if (!ordre.isActive())
        ordre.open();
    if (ordre.state() != DatasetState::Insert)
        m->NyOrdre();
    if (ordre.state() != DatasetState::Edit && ordre.state() != DatasetState::Insert)
        ordre.edit();
    if (!edKunde()->text().trimmed().isEmpty()) {
        ordre.fieldByName(L("OR_KU_ID")).setValue(edKundeTag);
        ordre.fieldByName(L("OR_BILEIER_ID")).setValue(cbRegnrTag);
    }
    if (RegNr().isEmpty())
        ordre.fieldByName(L("OR_BILREGNR")).clear();
    else
        ordre.fieldByName(L("OR_BILREGNR")).setValue(RegNr());
    ordre.fieldByName(L("OR_BD_ID")).clear();
    ordre.fieldByName(L("OR_STATUS")).setValue(1);
    actiOrdreExecute();
    if (frmOrdrekunde)
        if (auto *kunde = frmOrdrekunde->findChild<QWidget *>(L("dblcOrdreKunde")))
            if (kunde->isVisible() && kunde->isEnabled())
                kunde->setFocus();
}

// ---------------------------------------------------------------- the main window's

TfrmVelgDekk &VelgDekkVindu()
{
    // The window is created at the first call and used again afterwards, so a search in progress
    // is still there when the clerk returns.
    if (!frmVelgDekk)
        frmVelgDekk = new TfrmVelgDekk(nullptr);
    TfrmVelgDekk &v = *frmVelgDekk;
    v.Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    v.FormActivate();
    return v;
}

// Opens the window and, when called from the order window, brings it in line with the order's car
// and customer. Without an order window it just shows the window as it was left.
void actiVelgDekkExecute(bool fraOrdrevindu)
{
    // Shown before the plate is filled in: the first show runs FormShow, and its NewSearch would
    // empty the plate again.
    TfrmVelgDekk &v = VelgDekkVindu();
    if (!fraOrdrevindu || !frmOrdre)
        return;
    auto *c = frmOrdre->findChild<QComboBox *>(QStringLiteral("dbedKundensRef"));
    const QString regnr = c ? c->currentText().trimmed() : QString();
    // Only a plate of full length is carried over, and not when it is already there, so an
    // existing search for the same car is left alone.
    if ((Driftsmodus().UlmaroStyrt || Driftsmodus().DekkInstalled) &&
        regnr.size() == Formater().RegnrLengde && regnr != v.cbRegnr()->currentText())
        v.cbRegnr()->setEditText(regnr);
    if (!Driftsmodus().UlmaroStyrt && frmOrdrekunde) {
        auto *kunde = frmOrdrekunde->findChild<QLineEdit *>(QStringLiteral("dblcOrdreKunde"));
        const QString navn = kunde ? kunde->text() : QString();
        // What is left on screen belongs to another car or customer, so it is cleared. An order
        // without a plate clears a window that still shows one, while an empty customer name
        // matches any customer, because each text contains the empty text.
        if (v.cbRegnr()->currentText() != regnr || !v.edKunde()->text().contains(navn))
            v.NewSearch();
    }
}
