/*
 * Finds a vehicle by registration number and its owner, and shows both in a panel that order
 * windows can build on. Typing in cbRegnr runs lookup through cbRegnrChange; once the number is
 * complete it fetches missing vehicle data, fills the labels, finds the owner and reports through
 * OnCarSearched. The chosen customer lives in two shared values, cbRegnrTag for the customer and
 * edKundeTag for the invoice customer, which the customer picker, the search and the link buttons
 * also read or set. Code that writes cbRegnr must block its signals unless a new lookup is wanted.
 */
#include "frmVelgGeneric.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "orders/HistorikkAction.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreFakturaAksjoner.h"
#include "orders/frmHistorikk.h"
#include "orders/frmNyKunde.h"
#include "orders/frmOrdrekunde.h"
#include "purchasing/VelgBil.h"
#include "services/Bilvision.h"
#include "services/BisnodeBileier.h"
#include "shared/Adresser.h"
#include "shared/frmKundeSok.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/uppercasevalidator.h"
#include "ui_frmVelgGeneric.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>

using namespace platform;

namespace {

QString L(const char *s)
{
    return QString::fromUtf8(s);
}

// Shows a progress message when the global debug flag is on, and does nothing otherwise.
void debugMelding(const char *tekst)
{
    if (Driftsmodus().GlobalDebugFlag)
        showMessage(L(tekst));
}

// The vehicle data of the two pages: caption, the fields shown side by side, the unit.
struct Bildatum
{
    int side; // 0 "Info", 1 "Mer info"
    const char *tekst;
    // A column of qryMotorvogn, and also the tail of the label's object name. visBildata uses it
    // for both, so the spelling here has to match the query.
    const char *felt1;
    // Null when the row shows a single value.
    const char *felt2;
    // Null when the value has no unit.
    const char *enhet;
};
// The order here is the order on the pages. A field may stand in one row only, because its label
// is looked up by a name made from the field.
const Bildatum kBildata[] = {
    {0, "Merke/mod.", "BM_NAVN", "Tg_Modellnavn", nullptr},
    {0, "Type", "Tg_Typenavn", nullptr, nullptr},
    {0, "Reg. 1. gang", "Reg1Gang", nullptr, nullptr},
    {0, "Reg. år", "Mv_RegAar", nullptr, nullptr},
    {0, "Motoreffekt", "MotorEffekt", nullptr, "kW"},
    {0, "Slagvolum", "SlagVolum", nullptr, "ccm."},
    {0, "Motork. / Gir", "Tg_Motorkode", "Tg_Gir", nullptr},
    {0, "Tot.vekt:", "Tg_TillattTotalvekt", nullptr, nullptr},
    {0, "Understellsnr", "Mv_Understellsnr", nullptr, nullptr},
    {1, "Typegodkj.nr.", "TypeGodId", nullptr, nullptr},
    {1, "Kjøretøygruppe", "Tg_Mg_Id", "Mg_Navn", nullptr},
    {1, "Drivstoffskode", "Tg_Drivstoffkode", "TT_DRIVSTOFFKODE2", nullptr},
    {1, "Drivende hjul", "Tg_DrivendeHjul", nullptr, nullptr},
    {1, "Dekk dim. f/b", "Tg_StdDekkForan", "Tg_StdDekkBak", nullptr},
    {1, "Min. Hast. f/b", "Tg_MinHastForan", "HastighetKodeBak", nullptr},
    {1, "Min. Li. f/b", "Tg_MinLIForan", "Tg_MinLIBak", nullptr},
};

// Makes the object name that Bildata searches for: Tg_Gir gives dbtTg_Gir.
QString labelName(const char *felt)
{
    return L("dbt") + L(felt);
}

} // namespace

// Builds the vehicle query; RegNr1, RegNr2 and RegNr3 all take the same number. The two halves are
// joined by position, so a new column must be added to both, in the same place and with a matching
// type. Dates are stored as numbers: 20150321 is shown as 21.03.2015. Engine power is divided by
// 100, so 8500 becomes 85 kW, and a displacement that is not purely digits becomes null instead of
// failing the cast. The lateral joins with limit 1 keep further matches from multiplying the
// vehicle's row.
QString TfrmVelgGeneric::MotorvognSql(bool medKatalogmodell)
{
    // Both parts give the same columns; the second only when the register lacks the
    // vehicle. The make is the first make row of the type approval's code.
    QString sql = L(R"(select mv.mv_regnr, mv.mv_understellsnr, mv.mv_reg1gang, mv.mv_regaar,
  mv.mv_tg_id, tg.tg_id, tg.tg_merkekode, tg.tg_modellnavn, tg.tg_typenavn, tg.tg_mg_id,
  tg.tg_motoreffekt, tg.tg_slagvolum, tg.tg_drivstoffkode, tg.tg_stddekkforan, tg.tg_stddekkbak,
  tg.tg_minliforan, tg.tg_minlibak, tg.tg_minhastforan, tg.tg_minhastbak, tg.tg_tillatttotalvekt,
  tg.tg_drivendehjul, tg.tg_motorkode, tg.tg_gir, tt.tt_bd_id, null::smallint as tt_drivstoffkode2,
  mg.mg_navn, bm.bm_id, bm.bm_navn,
  case when coalesce(mv.mv_reg1gang, 0) > 0 then
    substr(lpad(mv.mv_reg1gang::text, 8, '0'), 7, 2) || '.' ||
    substr(lpad(mv.mv_reg1gang::text, 8, '0'), 5, 2) || '.' ||
    substr(lpad(mv.mv_reg1gang::text, 8, '0'), 1, 4) end as Reg1Gang,
  tg.tg_id as TypeGodId, tg.tg_motoreffekt / 100 as MotorEffekt,
  case when tg.tg_slagvolum ~ '^\s*[0-9]+\s*$' then trim(tg.tg_slagvolum)::int end as SlagVolum,
  coalesce(nullif(trim(tg.tg_minhastbak), ''), tg.tg_minhastforan)::citext as HastighetKodeBak
from motorvogn mv
left join typegodkjenning tg on mv.mv_tg_id = tg.tg_id
left join lateral (select t.tt_bd_id from typegod_tillegg t where t.tt_tg_id = tg.tg_id
                   order by t.tt_bd_id limit 1) tt on true
left join motorvogngrp mg on tg.tg_mg_id = mg.mg_id
left join lateral (select b.bm_id, b.bm_navn from bilmerke b
                   where b.bm_typegodmerkeid = tg.tg_merkekode order by b.bm_id limit 1) bm on true
where mv.mv_regnr = :RegNr1
union all
select mom.mom_regnr, mom.mom_chassinr::citext, to_char(mom.mom_reg1gang, 'YYYYMMDD')::int,
  case when mom.mom_regaar ~ '^\s*[0-9]+\s*$' then trim(mom.mom_regaar)::int else 0 end,
  null::citext, null::citext, bm.bm_typegodmerkeid::smallint, bd.bd_navn::citext, {{typenavn}},
  null::int, 0::double precision, mom.mom_slagvolum::citext, null::smallint, null::citext,
  null::citext, null::citext, null::citext, null::citext, null::citext, null::int, null::citext,
  null::citext, null::citext, {{katalogmodell}}, null::smallint, null::citext, bm.bm_id,
  bm.bm_navn, to_char(mom.mom_reg1gang, 'DD.MM.YYYY'), null::citext, 0::double precision,
  case when mom.mom_slagvolum ~ '^\s*[0-9]+\s*$' then trim(mom.mom_slagvolum)::int end,
  null::citext
from motorvogn_manuell mom
left join bilmerke bm on bm.bm_id = mom.mom_merke
left join bilmodell bd on bd.bd_id = mom.mom_modell
where mom.mom_regnr = :RegNr2
  and not exists (select 1 from motorvogn x where x.mv_regnr = :RegNr3))");
    // Fills the two places where the variants differ. With medKatalogmodell a manually registered
    // vehicle gets its type name and model id from the catalogue; without it both are typed nulls,
    // so the union keeps its column types.
    sql.replace(L("{{typenavn}}"),
                medKatalogmodell ? L("bd.bd_motorytelse::citext") : L("null::citext"));
    sql.replace(L("{{katalogmodell}}"), medKatalogmodell ? L("mom.mom_modell") : L("null::int"));
    return sql;
}

TfrmVelgGeneric::TfrmVelgGeneric(QWidget *parent)
    : TfrmGeneric(parent), ui(new Ui::frmVelgGeneric)
{
    ui->setupUi(clientArea());
    setWindowTitle(L("Velg bil"));
    lblTitle()->setText(windowTitle());
    // Held as a function object so that the external lookup can be replaced; lookup skips it when
    // it is empty.
    FinnRegnrBilvision = [](const QString &regnr, const QString &dokumenttype) {
        return Bilvision::FinnRegnrBilvision(regnr, dokumenttype);
    };
    // Without a main data module the queries are still created, with a null connection. lookup
    // returns before it opens them in that case.
    Connection *c = Maindatamodule ? Maindatamodule->dbMain.get() : nullptr;

    qryMotorvogn = new Query(c, this);
    qryMotorvogn->setObjectName(L("qryMotorvogn"));
    qryMotorvogn->setReadOnly(true);
    qryMotorvogn->setSql(MotorvognSql(false));
    dsMotorvogn = new DataSource(qryMotorvogn, this);

    // Owners known from the orders (newest order first), then the tyre-hotel customers.
    qryKunde = new Query(c, this);
    qryKunde->setObjectName(L("qryKunde"));
    qryKunde->setReadOnly(true);
    // Tyre-hotel agreements get order number -1 and therefore sort below the real orders, so a
    // customer with order 500 comes before one known only from an agreement. visKunde uses the
    // first row. A number listed in ekskluderpkkregnr gives no rows at all, which is how
    // btnKobleFraKundeRegnrClick removes an owner without touching the orders. Customers marked as
    // not being vehicle owners are left out of the order half.
    qryKunde->setSql(L(R"(with r as (select cast(:RegNr as citext) as regnr)
select k.ku_id, k.ku_navn, k.ku_fakt_eier_id, p.po_id, p.po_navn, x.or_ordrenummer
from (select o.or_bileier_id as ku_id, max(o.or_id) as or_ordrenummer
        from ordre o join r on o.or_bilregnr = r.regnr
        join kunde k2 on k2.ku_id = o.or_bileier_id
       where coalesce(k2.ku_ikke_bileier, 0) = 0
       group by o.or_bileier_id
      union all
      select d.dha_ku_id, -1 from dekkhotellavtale d join r on d.dha_regnr = r.regnr) x
join kunde k on k.ku_id = x.ku_id
left join poststed p on p.po_id = k.ku_po_id
where not exists (select 1 from ekskluderpkkregnr e, r where e.epr_regnr = r.regnr)
order by x.or_ordrenummer desc, k.ku_id)"));

    // The customer's vehicles: those whose newest owner order is this customer's.
    qryKundeBilregnr = new Query(c, this);
    qryKundeBilregnr->setObjectName(L("qryKundeBilregnr"));
    qryKundeBilregnr->setReadOnly(true);
    // The distinct on keeps the order with the highest or_id for each number, so a vehicle whose
    // newest such order belongs to someone else drops out of this customer's list. The text has
    // the form "AB12345 - make model"; VelgFraBilliste recognises a list entry by the hyphen.
    qryKundeBilregnr->setSql(L(R"(with siste as (
  select distinct on (o.or_bilregnr) o.or_bilregnr, o.or_ku_id
    from ordre o join kunde k on k.ku_id = o.or_ku_id
   where coalesce(o.or_bilregnr, '') <> '' and coalesce(k.ku_ikke_bileier, 0) = 0
   order by o.or_bilregnr, o.or_id desc)
select trim(s.or_bilregnr) || ' - ' || trim(coalesce(bm.bm_navn, '')) || ' ' ||
       trim(coalesce(tg.tg_modellnavn, '')) as bil
from siste s
join motorvogn mv on mv.mv_regnr = s.or_bilregnr
left join typegodkjenning tg on tg.tg_id = mv.mv_tg_id
left join lateral (select b.bm_navn from bilmerke b where b.bm_typegodmerkeid = tg.tg_merkekode
                   order by b.bm_id limit 1) bm on true
where s.or_ku_id = :KU_ID
  and not exists (select 1 from ekskluderpkkregnr e where e.epr_regnr = s.or_bilregnr)
group by 1 order by 1)"));

    qryRegnrBilmodell = new Query(c, this);
    qryRegnrBilmodell->setObjectName(L("qryRegnrBilmodell"));
    qryRegnrBilmodell->setReadOnly(true);
    // The model comes from the catalogue link or from the manual registration. Both parameters
    // take the same number, and union removes a row that is equal in both.
    qryRegnrBilmodell->setSql(
        L("select rb_regnr, rb_bilmodell from regnr_bilmodell where rb_regnr = :regnr1 "
          "union select mom_regnr, mom_modell from motorvogn_manuell where mom_regnr = :regnr2"));

    // The vehicle data labels.
    for (const Bildatum &b : kBildata) {
        QGridLayout *g = b.side == 0 ? ui->layInfo : ui->layMerInfo;
        // Taken before anything is added, so it is the next free row; label and values then share
        // it.
        const int rad = g->rowCount();
        auto *tekst = new QLabel(L(b.tekst), b.side == 0 ? ui->tsInfo : ui->tsMerInfo);
        g->addWidget(tekst, rad, 0);
        // The values of a row side by side, then the unit.
        auto *verdier = new QHBoxLayout;
        verdier->setSpacing(8);
        for (const char *felt : {b.felt1, b.felt2}) {
            if (!felt)
                continue;
            // The parent is the tab page, which puts the label below this window, where Bildata's
            // recursive search finds it.
            auto *l = new QLabel(tekst->parentWidget());
            l->setObjectName(labelName(felt));
            l->setTextInteractionFlags(Qt::TextSelectableByMouse);
            l->setContextMenuPolicy(Qt::CustomContextMenu);
            l->setStyleSheet(L("font-weight: bold;"));
            connect(l, &QWidget::customContextMenuRequested, this, [this, l](const QPoint &p) {
                // Remembers which label was right-clicked, since the one menu handler serves them
                // all.
                sCompSender = l;
                QMenu m(this);
                m.addAction(L("Kopier"), this, [this] {
                    if (sCompSender)
                        QApplication::clipboard()->setText(sCompSender->text());
                });
                m.exec(l->mapToGlobal(p));
            });
            verdier->addWidget(l);
        }
        if (b.enhet)
            verdier->addWidget(new QLabel(L(b.enhet), tekst->parentWidget()));
        verdier->addStretch(1);
        g->addLayout(verdier, rad, 1);
    }
    for (QGridLayout *g : {ui->layInfo, ui->layMerInfo}) {
        // The value column takes the spare width, and an empty row after the last one takes the
        // spare height.
        g->setColumnStretch(1, 1);
        g->setRowStretch(g->rowCount(), 1);
    }
    // The total weight is a label that works as a button: eventFilter turns a click on it into
    // dbtEgenvektClick.
    if (QLabel *vekt = Bildata(L("Tg_TillattTotalvekt"))) {
        vekt->setCursor(Qt::PointingHandCursor);
        vekt->installEventFilter(this);
    }

    // cbRegnr: capitals, the lookup on every change, the customer's vehicles as its list.
    cbRegnr()->lineEdit()->setValidator(new UpperCaseValidator(cbRegnr()));
    // This signal also comes when the program changes the text. LimInn and VelgFraBilliste use
    // that to start a lookup, and silent changes need a QSignalBlocker.
    connect(cbRegnr(), &QComboBox::editTextChanged, this,
            [this] { guarded([this] { cbRegnrChange(); }); });
    connect(cbRegnr(), &QComboBox::textActivated, this,
            [this](const QString &t) { guarded([this, t] { VelgFraBilliste(t); }); });
    // Lets eventFilter fill the drop-down list before it opens.
    cbRegnr()->installEventFilter(this);
    cbRegnr()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cbRegnr(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu m(this);
        m.addAction(L("Lim inn.."), this, [this] { guarded([this] { LimInn(); }); });
        QAction *bisnode = m.addAction(L("Opprett kunde fra regnr."), this,
                                       [this] { guarded([this] { OpprettKundeFraRegnr(); }); });
        auto in = Innstill();
        // Creating a customer from the number needs an account with the owner service, so the
        // choice is hidden until both user and password are set.
        bisnode->setVisible(!in.IN_BISNODE_BRUKER().text().isEmpty() &&
                            !in.IN_BISNODE_PASSORD().isEmpty());
        m.exec(cbRegnr()->mapToGlobal(p));
    });

    // The customer picker as edKunde's drop-down.
    m_velgKunde = std::make_unique<TfrmVelgOrdrekunde>();
    m_velgKunde->resize(600, 400);
    connect(m_velgKunde.get(), &TfrmVelgOrdrekunde::closed, this,
            [this] { guarded([this] { edKundePropertiesCloseUp(); }); });
    // textEdited comes from typing alone. The names that visKunde and the pickers set with setText
    // therefore do not open the picker.
    connect(edKunde(), &QLineEdit::textEdited, this,
            [this](const QString &t) { guarded([this, t] { edKundeTextEdited(t); }); });

    // Connects a button to a method of this window and runs it through guarded.
    const auto knapp = [this](QToolButton *b, void (TfrmVelgGeneric::*fn)()) {
        connect(b, &QToolButton::clicked, this, [this, fn] { guarded([this, fn] { (this->*fn)(); }); });
    };
    knapp(sbtnFindCustomer(), &TfrmVelgGeneric::sbtnFindCustomerClick);
    knapp(btnKobleKundeRegnr(), &TfrmVelgGeneric::btnKobleKundeRegnrClick);
    knapp(btnKobleFraKundeRegnr(), &TfrmVelgGeneric::btnKobleFraKundeRegnrClick);
    knapp(sbMotorvognTillegg(), &TfrmVelgGeneric::sbMotorvognTilleggClick);
    lNestePKK()->installEventFilter(this);
    lOpneTilbudOrdrer()->installEventFilter(this);

    // FormCreate.
    fyllAarsliste();
    setFindEnabled(true);
    FUseRegNo = true;
    lNestePKK()->clear();
    // The inspection date is shown only where the standard module is installed, though lookup sets
    // its text in either case.
    lNestePKK()->setVisible(Driftsmodus().StandardInstalled);
    lOpneTilbudOrdrer()->hide();
    btnKobleKundeRegnr()->hide();
    if (OrdreDataModule)
        dsourceMain = OrdreDataModule->dsOrdre;
    visBildata();
}

TfrmVelgGeneric::~TfrmVelgGeneric()
{
    delete ui;
}

QComboBox *TfrmVelgGeneric::cbRegnr() const { return ui->cbRegnr; }
QLineEdit *TfrmVelgGeneric::edKunde() const { return ui->edKunde; }
QComboBox *TfrmVelgGeneric::cbAar() const { return ui->cbAar; }
QToolButton *TfrmVelgGeneric::sbMotorvognTillegg() const { return ui->sbMotorvognTillegg; }
QToolButton *TfrmVelgGeneric::sbtnFindCustomer() const { return ui->sbtnFindCustomer; }
QToolButton *TfrmVelgGeneric::btnKobleKundeRegnr() const { return ui->btnKobleKundeRegnr; }
QToolButton *TfrmVelgGeneric::btnKobleFraKundeRegnr() const { return ui->btnKobleFraKundeRegnr; }
QLabel *TfrmVelgGeneric::lNestePKK() const { return ui->lNestePKK; }
QLabel *TfrmVelgGeneric::lOpneTilbudOrdrer() const { return ui->lOpneTilbudOrdrer; }
QTabWidget *TfrmVelgGeneric::pgcBilInfo() const { return ui->pgcBilInfo; }
QVBoxLayout *TfrmVelgGeneric::layInnhold() const { return ui->layInnhold; }
QWidget *TfrmVelgGeneric::pnlInnhold() const { return ui->pnlInnhold; }
QFrame *TfrmVelgGeneric::pnlTop() const { return ui->pnlTop; }

QLabel *TfrmVelgGeneric::Bildata(const QString &felt) const
{
    // Returns null for a field that has no label here.
    return findChild<QLabel *>(L("dbt") + felt);
}

QString TfrmVelgGeneric::RegNr() const
{
    // Trimmed, unlike the text that RegnrKomplett and lookup measure.
    return cbRegnr()->currentText().trimmed();
}

bool TfrmVelgGeneric::RegnrKomplett() const
{
    // The same length test as in lookup, on the untrimmed text, so a space counts as a character.
    return cbRegnr()->currentText().size() == Formater().RegnrLengde;
}

// Switches searching by registration number on or off. Switching off empties the field without
// starting a lookup, and the callback runs only when the value really changed.
void TfrmVelgGeneric::setUseRegNo(bool value)
{
    const bool endret = value != FUseRegNo;
    FUseRegNo = value;
    if (!value) {
        const QSignalBlocker b(cbRegnr());
        cbRegnr()->setEditText(QString());
    }
    if (endret && OnSearchModeChanged)
        OnSearchModeChanged(value);
}

// Index 0 means all years, index 1 is this year and index 51 is fifty years back: in 2024 the
// years run from 2024 to 1974. lookup selects by index, so the order must be kept.
void TfrmVelgGeneric::fyllAarsliste()
{
    cbAar()->clear();
    cbAar()->addItem(L("<Alle>"));
    const int iaar = ShopClock::today().year();
    for (int aar = iaar; aar >= iaar - 50; --aar)
        cbAar()->addItem(QString::number(aar));
    cbAar()->setCurrentIndex(0);
}

void TfrmVelgGeneric::visBildata()
{
    // Without a vehicle each label is emptied, so no data from the previous one remains on the
    // pages.
    const bool rad = qryMotorvogn->isActive() && !qryMotorvogn->isEmpty();
    for (const Bildatum &b : kBildata)
        for (const char *felt : {b.felt1, b.felt2}) {
            if (!felt)
                continue;
            QLabel *l = Bildata(L(felt));
            // A column the query lacks and a null value both end as an empty text.
            Field *f = rad ? qryMotorvogn->findField(L(felt)) : nullptr;
            l->setText(f && !f->isNull() ? f->displayText().trimmed() : QString());
        }
}

void TfrmVelgGeneric::cbRegnrChange()
{
    // A change made by the lookup itself (the vehicle list) starts none.
    if (m_iOppslag)
        return;
    m_iOppslag = true;
    // Resets the flag on every way out, also when lookup throws. Otherwise one failed lookup would
    // stop all later ones.
    const auto ferdig = qScopeGuard([this] { m_iOppslag = false; });
    lookup(false);
}

// Runs the whole search for the number in cbRegnr, step by step. The order matters: missing data
// is fetched or typed in before the vehicle query is opened, and the owner is read before the link
// buttons are set. igjen is true only in the second round, after the external register reported a
// find, and prevents a third.
void TfrmVelgGeneric::lookup(bool igjen)
{
    const QString regnr = cbRegnr()->currentText();
    // 1. Only a complete number is looked up.
    if (regnr.size() != Formater().RegnrLengde) {
        // An incomplete number clears the notes mark and the inspection date. Vehicle data and
        // owner stay until the next complete number, and OnCarSearched is not called.
        sbMotorvognTillegg()->setText(L("...."));
        sbMotorvognTillegg()->setStyleSheet(QString());
        lNestePKK()->clear();
        return;
    }
    if (!Maindatamodule)
        return;
    TMaindatamodule &dm = *Maindatamodule;
    Connection &c = *dm.dbMain;

    // 2. A vehicle missing from the register is fetched, except on the maker's hosted
    // server, which holds the register itself.
    debugMelding("Sjekker om regnr finnes, og laster ned eventuelt manglende bil");
    const QString hostet = Adresse("HostetDatabaseserver").trimmed().toUpper();
    // The empty test has to come first: every string contains the empty string, so without a
    // configured host name each server would pass as the hosted one and nothing would be fetched.
    if (hostet.isEmpty() || !dm.sServer.toUpper().contains(hostet))
        dm.LastNedOgOpprettMV(regnr, false);

    // 3.-4. The inspection date.
    QColor farge;
    const QString pkk = dm.FinnPkk(regnr, farge);
    lNestePKK()->setText(L("PKK: ") + pkk);
    lNestePKK()->setStyleSheet(L("color: %1;").arg(farge.name()));

    // 5. Open quotes and orders.
    if (Driftsmodus().StandardInstalled)
        lOpneTilbudOrdrer()->setVisible(
            c.exec(L("select 1 from ordre where or_bilregnr = :r and or_status between 1 and 2 "
                     "limit 1"),
                   {{L("r"), regnr}})
                .next());
    else
        lOpneTilbudOrdrer()->hide();

    // 6. The vehicle notes.
    const bool notat = c.exec(L("select 1 from motorvogn_tillegg where mot_regnr = :r limit 1"),
                              {{L("r"), regnr}})
                           .next();
    // Notes turn the button red. With the standard module installed they are also opened at once,
    // so they are seen before the work goes on.
    if (notat) {
        sbMotorvognTillegg()->setText(L("!!!"));
        sbMotorvognTillegg()->setStyleSheet(
            L("QToolButton { background-color: red; color: white; font-weight: bold; }"));
        if (Driftsmodus().StandardInstalled)
            dm.Motorvogn_Tillegg(regnr, true);
    } else {
        sbMotorvognTillegg()->setText(L("...."));
        sbMotorvognTillegg()->setStyleSheet(QString());
    }

    // 7. A vehicle the register lacks.
    debugMelding("Sjekker om regnr finnes, og laster ned eventuelt manglende bil");
    // Asked again here because the download above may have added the vehicle in the meantime.
    const bool iRegisteret =
        c.exec(L("select 1 from motorvogn where mv_regnr = :r"), {{L("r"), regnr}}).next();
    if (!iRegisteret) {
        const bool manuell =
            c.exec(L("select 1 from motorvogn_manuell where mom_regnr = :r"), {{L("r"), regnr}})
                .next();
        if (manuell) {
            // The vehicle is already registered by hand, and the manual dialog is opened for it.
            // What is stored there is picked up by the second half of the query in step 8.
            dm.Motorvogn_Manuell(regnr);
        } else if (Driftsmodus().DekkInstalled &&
                   Innstill().IN_LANDKODE().text().trimmed().compare(L("SE"),
                                                                     Qt::CaseInsensitive) == 0 &&
                   !Innstill().IN_BRUKER_BILVISION().text().trimmed().isEmpty()) {
            // Found there: the lookup once more from the start. A register that says
            // found and stores nothing gets the manual dialog on that second round.
            if (!igjen && FinnRegnrBilvision && FinnRegnrBilvision(regnr, L("Teknikfraga"))) {
                // The second round does all the remaining steps itself. Returning here keeps the
                // owner search and OnCarSearched from running twice.
                lookup(true);
                return;
            }
            dm.Motorvogn_Manuell(regnr);
        }
    }

    // 8. The vehicle and its catalogue model.
    debugMelding("Henter motorvogndata");
    // Closed before the parameters change, so that open reads the new number.
    qryMotorvogn->close();
    for (const char *p : {"RegNr1", "RegNr2", "RegNr3"})
        qryMotorvogn->setParam(L(p), regnr);
    qryMotorvogn->open();
    qryRegnrBilmodell->close();
    qryRegnrBilmodell->setParam(L("regnr1"), regnr);
    qryRegnrBilmodell->setParam(L("regnr2"), regnr);
    qryRegnrBilmodell->open();
    debugMelding("Ferdig med å hente motorvogndata");
    visBildata();

    // 9.
    const bool funnet = !qryMotorvogn->isEmpty();
    if (!funnet) {
        // The question is asked only when this is the docked window in front, or a visible one
        // when there is no main window, so a lookup in the background does not interrupt.
        const bool aktiv = Hovedvindu ? Hovedvindu->AktivtDokkvindu() == this : isVisible();
        if (aktiv &&
            askYesNo(L("Ingen bil ble funnet på reg nr. %1, vil du legge inn en registrering på "
                       "denne bilen manuelt?")
                         .arg(regnr)))
            dm.Motorvogn_Manuell(regnr);
    } else {
        // A vehicle found by its number means that the search is by number again. The member is
        // set directly, so OnSearchModeChanged is not called.
        FUseRegNo = true;
        // The year list follows the vehicle. Both the year and the first registration date are
        // handed over for choosing the entry.
        cbAar()->setCurrentIndex(
            VelgBil::Aarsindeks(qryMotorvogn->fieldByName(L("Mv_RegAar")).asInteger(),
                                qryMotorvogn->fieldByName(L("Mv_Reg1Gang")).asString(),
                                ShopClock::today().year()));
    }

    // 10. The owner.
    debugMelding("Henter kundeinfo");
    qryKunde->close();
    qryKunde->setParam(L("RegNr"), regnr);
    qryKunde->open();
    visKunde();
    debugMelding("Ferdig hente kundeinfo");

    // 11.-12.
    SettKoblingsknapper();
    // Called last, when vehicle, owner and buttons are in place. funnet tells what the query gave
    // in step 8, so a vehicle typed in afterwards in step 9 is still reported as not found.
    if (OnCarSearched)
        OnCarSearched(funnet, cbRegnr()->currentText());
}

// Shows the first row of qryKunde as owner and sets both customer values. With KU_ID 15 and
// KU_FAKT_EIER_ID 40 they become 15 and 40; without an invoice customer both become 15. No owner
// gives -1 in both, which the rest of the window reads as no customer.
void TfrmVelgGeneric::visKunde()
{
    if (qryKunde->isEmpty()) {
        edKunde()->clear();
        cbRegnrTag = -1;
        edKundeTag = -1;
        return;
    }
    qryKunde->first();
    // Name, postcode and place; a customer without a postcode shows the name alone.
    const QString po = qryKunde->fieldByName(L("PO_ID")).asString().trimmed();
    // A customer with a postcode is shown as "Name ,0150 OSLO".
    edKunde()->setText(qryKunde->fieldByName(L("KU_NAVN")).asString().trimmed() +
                       (po.isEmpty() ? QString()
                                     : L(" ,") + po + L(" ") +
                                           qryKunde->fieldByName(L("PO_NAVN")).asString().trimmed()));
    cbRegnrTag = qryKunde->fieldByName(L("KU_ID")).asInteger();
    const Field &fakt = qryKunde->fieldByName(L("KU_FAKT_EIER_ID"));
    edKundeTag = fakt.isNull() ? cbRegnrTag : fakt.asInteger();
}

// Offers to link only when a customer is chosen who is not the owner the lookup found; otherwise
// the unlink button is shown. Must be called after each change of the customer or the number.
void TfrmVelgGeneric::SettKoblingsknapper()
{
    btnKobleKundeRegnr()->hide();
    btnKobleFraKundeRegnr()->show();
    if (edKundeTag != -1 && !RegNr().isEmpty()) {
        const bool annen =
            !qryKunde->isActive() || qryKunde->isEmpty() ||
            (qryKunde->first(), qryKunde->fieldByName(L("KU_ID")).asInteger() != cbRegnrTag);
        if (annen) {
            btnKobleKundeRegnr()->show();
            btnKobleFraKundeRegnr()->hide();
        }
    }
}

void TfrmVelgGeneric::btnKobleKundeRegnrClick()
{
    // Ownership comes from the orders: the link is a deleted order (status 6).
    if (!Maindatamodule)
        return;
    Connection &c = *Maindatamodule->dbMain;
    // The newest order is the template for fields the new row needs, such as warehouse, payment
    // and VAT settings. With no orders there is nothing to copy from, and no link is made.
    const QVariant siste = c.scalar(L("select max(or_id) from ordre"));
    if (siste.isNull() || cbRegnrTag == -1)
        return;
    const QString regnr = RegNr();
    try {
        const int id = Maindatamodule->GetID(L("OR_ID"), L("Ordreid"));
        // The chosen customer is stored as both customer and owner. Amounts, mileage and order
        // number are 0, and the texts and references are null, so that only the link between
        // customer and number is carried.
        c.exec(L(R"(insert into ordre (or_id, or_ku_id, or_bileier_id, or_bilregnr, or_status,
  or_dato, or_fakturadato, or_lb_id, or_bt_id, or_fra_av_ku_id, or_ra_id, or_mvaberegnes,
  or_mvasats, or_an_id, or_oreavrunding, or_arbeid, or_frakt, or_rabatt, or_sum_mvafritt,
  or_sum_mvapliktig, or_betalt, or_kmstand, or_internfaktura, or_ordrenummer, or_levdato,
  or_fritekst, or_fakturanr, or_forfallsdato, or_levadresse1, or_levadresse2, or_levadresse3,
  or_kunderef, or_motreferanse, or_faktfritekst, or_rekvnr, or_bd_id, or_tovriksystemid,
  or_oppkrav)
select :id, :ku, :ku2, :regnr, 6, statement_timestamp()::timestamp,
  statement_timestamp()::timestamp, o.or_lb_id, o.or_bt_id, o.or_fra_av_ku_id, o.or_ra_id,
  o.or_mvaberegnes, o.or_mvasats, o.or_an_id, 0, 0, 0, 0, 0, 0, 0, 0, 0, null, null, null, null,
  null, null, null, null, null, null, null, null, null, null, null
from ordre o where o.or_id = :siste)"),
               {{L("id"), id},
                {L("ku"), cbRegnrTag},
                {L("ku2"), cbRegnrTag},
                {L("regnr"), regnr},
                {L("siste"), siste}});
    } catch (const std::exception &) {
        showMessage(L("Linking mellom kunde og regnr feilet! Du kan linke de manuelt ved å "
                      "opprette en tom ordre som du bare sletter etterpå."));
        return;
    }
    btnKobleKundeRegnr()->hide();
    btnKobleFraKundeRegnr()->show();
    // Lifts an earlier exclusion, since qryKunde gives no owner for an excluded number and the new
    // link would not be seen. Done only after the order row was stored.
    c.exec(L("delete from ekskluderpkkregnr where epr_regnr = :r"), {{L("r"), regnr}});
}

// Removes the owner by putting the number on the exclusion list; the orders stay as they are. The
// lookup afterwards shows the result.
void TfrmVelgGeneric::btnKobleFraKundeRegnrClick()
{
    if (!Maindatamodule || RegNr().isEmpty())
        return;
    // One statement: a number already on the list gets no second row.
    Maindatamodule->dbMain->exec(
        L("with r as (select upper(cast(:r as text))::citext as regnr) "
          "insert into ekskluderpkkregnr (epr_regnr) select r.regnr from r "
          "where not exists (select 1 from ekskluderpkkregnr e where e.epr_regnr = r.regnr)"),
        {{L("r"), RegNr()}});
    cbRegnrChange();
}

void TfrmVelgGeneric::edKundeTextEdited(const QString &text)
{
    // An emptied field means no customer, so both values are reset together and an old id cannot
    // follow along.
    if (text.trimmed().isEmpty()) {
        cbRegnrTag = -1;
        edKundeTag = -1;
        return;
    }
    // The picker opens from the second character. While it is open, further typing here does not
    // open it again.
    if (text.trimmed().size() >= 2 && !m_velgKunde->isOpen())
        edKundePropertiesPopup();
}

// Prepares the shared picker and shows it below edKunde. The result is preset to drCancel, so
// closing without a choice leaves the customer unchanged.
void TfrmVelgGeneric::edKundePropertiesPopup()
{
    TfrmVelgOrdrekunde &v = *m_velgKunde;
    // Held on while the search fields are filled and released before the picker is shown.
    v.OverrideTimer = true;
    v.DisplayResult = drCancel;
    v.SelectedCustomerID = cbRegnrTag;
    v.SelectedCustomerInvoiceID = edKundeTag;
    v.SelectedCustomerName.clear();
    v.edRegNr->clear();
    v.edNavn->setText(edKunde()->text().trimmed());
    // The cursor is put after the copied text, so the user can go on typing the name.
    v.edNavn->setCursorPosition(int(v.edNavn->text().size()));
    v.OverrideTimer = false;
    v.Popup(edKunde());
}

// Takes over what the picker decided. A cancel keeps the customer, a selection replaces both ids
// and the name, and a new customer opens the dialog for creating one. The link buttons are set
// again in every case.
void TfrmVelgGeneric::edKundePropertiesCloseUp()
{
    TfrmVelgOrdrekunde &v = *m_velgKunde;
    switch (v.DisplayResult) {
    case drSelected:
        edKundeTag = v.SelectedCustomerInvoiceID;
        cbRegnrTag = v.SelectedCustomerID;
        edKunde()->setText(v.SelectedCustomerName);
        break;
    case drNew: {
        // Reset before the dialog, so cancelling it leaves no customer chosen.
        cbRegnrTag = -1;
        edKundeTag = -1;
        TfrmNyKunde ny(this);
        if (ny.Execute()) {
            edKundeTag = ny.selCustInvId;
            cbRegnrTag = ny.selCustId;
            // The name is written only when both ids are valid, so a name is not shown for a
            // customer that was not stored.
            if (edKundeTag != -1 && cbRegnrTag != -1)
                edKunde()->setText(ny.selCustName);
        }
        break;
    }
    case drCancel:
        break;
    }
    v.edNavn->clear();
    SettKoblingsknapper();
}

void TfrmVelgGeneric::sbtnFindCustomerClick()
{
    edKunde()->setFocus();
    TfrmKundeSok sok(this);
    const QVariant v = sok.Execute(L("KU_ID"));
    if (!v.isValid() || v.isNull() || v.toInt() == -1 || !Maindatamodule)
        return;
    // The search gives just the id, so the invoice customer and the name are read here; a missing
    // invoice customer means the customer itself.
    QSqlQuery q = Maindatamodule->dbMain->exec(
        L("select k.ku_fakt_eier_id, k.ku_id, k.ku_navn, p.po_id, p.po_navn from kunde k "
          "left join poststed p on p.po_id = k.ku_po_id where k.ku_id = :id"),
        {{L("id"), v.toInt()}});
    if (!q.next())
        return;
    const int kuId = q.value(1).toInt();
    const int fakt = q.value(0).isNull() ? kuId : q.value(0).toInt();
    const QString navn = q.value(2).toString().trimmed();
    // The lookup has to come before the assignments below, because visKunde writes the vehicle's
    // owner into the same three places and would replace the customer just chosen.
    cbRegnrChange();
    edKundeTag = fakt;
    cbRegnrTag = kuId;
    edKunde()->setText(navn);
    SettKoblingsknapper();
}

void TfrmVelgGeneric::OpprettKundeFraRegnr()
{
    TBisnodeKunde k;
    try {
        // A failure in the owner service is shown as a message, and the customer already in the
        // window is kept.
        k = BisnodeBileier::OpprettBisNodeKunde(RegNr());
    } catch (const std::exception &e) {
        showMessage(errorText(e));
        return;
    }
    // An empty name means that no owner was returned, and nothing is changed.
    if (k.KU_MOLVEXNAVN.isEmpty())
        return;
    cbRegnrTag = -1;
    edKundeTag = -1;
    TfrmNyKunde ny(this);
    // Both must be set before Execute, so the dialog can start from the fetched owner data.
    ny.bFromBisnode = true;
    ny.BisnodeKunde = k;
    if (ny.Execute()) {
        edKundeTag = ny.selCustInvId;
        cbRegnrTag = ny.selCustId;
        if (edKundeTag != -1 && cbRegnrTag != -1)
            edKunde()->setText(ny.selCustName);
    }
    SettKoblingsknapper();
}

void TfrmVelgGeneric::sbMotorvognTilleggClick()
{
    if (Maindatamodule && !RegNr().isEmpty()) {
        Maindatamodule->Motorvogn_Tillegg(RegNr(), true);
        // The notes may have been added or removed in the dialog; the new lookup sets the button
        // accordingly.
        cbRegnrChange();
    }
}

// Changes the permitted total weight. The value belongs to the type approval and not to the
// vehicle, so the new weight shows on every vehicle with the same tg_id.
void TfrmVelgGeneric::dbtEgenvektClick()
{
    if (!Maindatamodule || !qryMotorvogn->isActive() || qryMotorvogn->isEmpty())
        return;
    const QString tg = qryMotorvogn->fieldByName(L("TypeGodId")).asString();
    // A manually registered vehicle has no type approval in the query, so there is no row to
    // change.
    if (tg.isEmpty())
        return;
    QString verdi = Bildata(L("Tg_TillattTotalvekt"))->text();
    if (!prompts().inputText(L("Angi ny tillatt totalvekt"), L("Ny totalvekt"), verdi, false))
        return;
    bool ok = false;
    // The text must be a whole number: "1850" is accepted, while "1 850" and "1850 kg" give the
    // message and change nothing.
    const int vekt = verdi.trimmed().toInt(&ok);
    if (!ok) {
        showMessage(L("Ugyldig vektangivelse, prøv på nytt!"));
        return;
    }
    Maindatamodule->dbMain->exec(
        L("update typegodkjenning set tg_tillatttotalvekt = :v where tg_id = :id"),
        {{L("v"), vekt}, {L("id"), tg}});
    cbRegnrChange();
}

void TfrmVelgGeneric::lOpneTilbudOrdrerClick()
{
    TfrmHistorikk &h = VisHistorikkVindu();
    // The other search fields are emptied so that old conditions in the shared history window do
    // not narrow the search for this number.
    for (QLineEdit *e : {h.edKundenr(), h.edKundeNavn(), h.edPoststed(), h.edMerke(),
                         h.edModell(), h.edOrdrenummer(), h.edFakturanr()})
        e->clear();
    h.edRegnr()->setText(RegNr().toUpper());
    h.cbVisTilbudOrdrer()->setChecked(true);
    h.Find();
}

void TfrmVelgGeneric::lNestePKKClick()
{
    OpneVegvesenData(RegNr());
}

void TfrmVelgGeneric::LimInn()
{
    // Setting the text starts the lookup through editTextChanged, just as typing does.
    cbRegnr()->setEditText(QApplication::clipboard()->text().trimmed().toUpper());
}

// Refills the list with the customer's vehicles while the typed number stays. Signals are blocked
// throughout, since clear and the restored text would otherwise start lookups.
void TfrmVelgGeneric::cbRegnrPopup()
{
    const QString tekst = cbRegnr()->currentText();
    const QSignalBlocker b(cbRegnr());
    cbRegnr()->clear();
    cbRegnr()->setEditText(tekst);
    // The value 0 is set by CleanWindow and means that no customer has been looked up yet, so the
    // list stays empty.
    if (edKundeTag == 0 || !Maindatamodule)
        return;
    qryKundeBilregnr->close();
    // The customer's own id is preferred; the invoice customer is used only when there is none.
    qryKundeBilregnr->setParam(L("KU_ID"), cbRegnrTag > 0 ? cbRegnrTag : edKundeTag);
    qryKundeBilregnr->open();
    for (qryKundeBilregnr->first(); !qryKundeBilregnr->eof(); qryKundeBilregnr->next())
        cbRegnr()->addItem(qryKundeBilregnr->fieldByName(L("bil")).asString());
    // The first item added to an empty combo box becomes the current one and takes over the text.
    // The choice is removed and the number written back.
    cbRegnr()->setCurrentIndex(-1);
    cbRegnr()->setEditText(tekst);
}

void TfrmVelgGeneric::VelgFraBilliste(const QString &tekst)
{
    // Activation can also come from a number typed directly. Only a list entry has the hyphen, and
    // anything else is left alone.
    if (!tekst.contains(QLatin1Char('-')))
        return;
    const QString regnr = VelgBil::RegnrFraListe(tekst);
    {
        const QSignalBlocker b(cbRegnr());
        // The list is emptied silently; the text set after the block is the one change that starts
        // the lookup.
        cbRegnr()->clear();
    }
    cbRegnr()->setEditText(regnr);
}

// Empties the window for a new order. A changed order is first saved or undone, as the user
// chooses. For an unsaved new one, a no leaves the order and the fields below untouched, though
// the base class has already done its part.
void TfrmVelgGeneric::CleanWindow()
{
    TfrmGeneric::CleanWindow();
    TOrdreDataModule *o = OrdreDataModule;
    if (o && o->tblOrdre && o->tblOrdre->isActive()) {
        Query &t = *o->tblOrdre;
        if (t.state() == DatasetState::Edit) {
            if (askYesNo(L("Vil du først lagre endringene på den ordren du har på skjermen ?")))
                t.post();
            else
                t.cancel();
        } else if (t.state() == DatasetState::Insert) {
            if (!askYesNo(L("Du har en prisforespørsel som ikke er lagret\rVil du likevel blanke "
                            "skjermen ?")))
                return;
            // The order line is cancelled before its order, so no line is left in edit state under
            // a header that is gone.
            if (o->qryOrdrelinje && o->qryOrdrelinje->isEditing())
                o->qryOrdrelinje->cancel();
            if (t.isEditing())
                t.cancel();
        }
    }
    edKunde()->clear();
    // 0 stands for a cleaned window, unlike -1, which means that a search found no customer.
    cbRegnrTag = 0;
    edKundeTag = 0;
    {
        const QSignalBlocker b(cbRegnr());
        cbRegnr()->clear();
        cbRegnr()->setEditText(QString());
    }
    cbAar()->setCurrentIndex(0);
    sbMotorvognTillegg()->setText(L("...."));
    sbMotorvognTillegg()->setStyleSheet(QString());
    FUseRegNo = true;
    if (o && o->tblOrdre) {
        if (!o->tblOrdre->isActive())
            o->tblOrdre->open();
        // The order table must be open before a new order is started in it.
        o->NyOrdre();
    }
}

void TfrmVelgGeneric::Find()
{
    TfrmGeneric::Find();
    // The customer search starts only when the focus is in edKunde, and goes through the button so
    // that a disabled button also blocks the shortcut.
    if (edKunde()->hasFocus() && sbtnFindCustomer()->isEnabled())
        sbtnFindCustomer()->click();
}

void TfrmVelgGeneric::FormActivate()
{
    TfrmGeneric::FormActivate();
    if (cbRegnr()->isVisible() && cbRegnr()->isEnabled()) {
        cbRegnr()->setFocus();
        // The old number is selected, so typing replaces it.
        cbRegnr()->lineEdit()->selectAll();
    }
}

void TfrmVelgGeneric::showEvent(QShowEvent *event)
{
    TfrmGeneric::showEvent(event);
}

// Gives plain labels the behaviour of links and fills the vehicle list. Clicks on the three labels
// are consumed with true; the hover styling and the press on cbRegnr go on to the base class.
bool TfrmVelgGeneric::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == lNestePKK()) {
            guarded([this] { lNestePKKClick(); });
            return true;
        }
        if (watched == lOpneTilbudOrdrer()) {
            guarded([this] { lOpneTilbudOrdrerClick(); });
            return true;
        }
        if (watched == Bildata(L("Tg_TillattTotalvekt"))) {
            guarded([this] { dbtEgenvektClick(); });
            return true;
        }
    }
    if (watched == lOpneTilbudOrdrer() && event->type() == QEvent::Enter)
        lOpneTilbudOrdrer()->setStyleSheet(L("color: blue; text-decoration: underline;"));
    if (watched == lOpneTilbudOrdrer() && event->type() == QEvent::Leave)
        lOpneTilbudOrdrer()->setStyleSheet(L("color: navy;"));
    // The press is handled here before the combo box sees it, so the list is ready when the box
    // then opens it.
    if (watched == cbRegnr() && event->type() == QEvent::MouseButtonPress) {
        // The list is filled each time it opens.
        guarded([this] { cbRegnrPopup(); });
    }
    return TfrmGeneric::eventFilter(watched, event);
}
