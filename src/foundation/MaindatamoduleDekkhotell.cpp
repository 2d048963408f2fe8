// The tyre hotel's datasets: agreements, storage periods, stored tyres, the order lines
// of a period and the shelf locations, with the rules every tyre-hotel window shares.
#include "MaindatamoduleDekkhotell.h"
#include "Maindatamodule.h"
#include "MaindatamoduleSettings.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Sesjon.h"

#include "platform/clock.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/pause.h"
#include "platform/prompt.h"

#include <QSqlQuery>
#include <cmath>
#include <utility>
#include <vector>

using platform::Dataset;
using platform::DatasetState;
using platform::DataSource;
using platform::Field;
using platform::FieldKind;
using platform::Query;
using platform::Table;

namespace {

// Every literal with Norwegian letters goes through here: the source strings are UTF-8, and
// decoding them as such keeps "å" and "ø" whole in messages and labels.
QString L(const char *s)
{
    return QString::fromUtf8(s);
}

// The agreement's own columns, the ones its statements write.
const char *const kAvtaleKolonner[] = {"DHA_ID",
                                       "DHA_KU_ID",
                                       "DHA_REGNR",
                                       "DHA_DATO",
                                       "DHA_DATO_ENDRET",
                                       "DHA_DATO_SKREVET",
                                       "DHA_STATUS",
                                       "DHA_FRITEKST",
                                       "DHA_DERES_REF",
                                       "DHA_INNKALLING",
                                       "DHA_BILTYPE",
                                       "DHA_PIGG",
                                       "DHA_INNKALLINGTYPE",
                                       "DHA_INNKALLING_MOBIL",
                                       "DHA_INNKALLING_EPOST",
                                       "DHA_AVBALANSERING",
                                       "DHA_VELKOMSTMELDING"};

// The read-only companions of the agreement.
const char *const kAvtaleTillegg[] = {
    "Kundenavn",   "Telefon",      "Faks",     "Mobil",     "Epost",      "FakturaEier",
    "KundeAvtale", "SisteFaktura", "Bilmerke", "Bilmodell", "Aarsmodell", "StdDekk",
    "StdDekkBak",  "AntDekk",      "Lager",    "Dekk",      "Lokasjon"};

// One agreement with its customer, its vehicle and the newest open period ({{where}}:
// the agreement asked for). The vehicle, its type approval and make are outer joins:
// an agreement on a number the register lacks still shows.
const char *const kAvtaleSql =
    R"(select a.dha_id, a.dha_ku_id, a.dha_regnr, a.dha_dato, a.dha_dato_endret,
  a.dha_dato_skrevet, a.dha_status, a.dha_fritekst, a.dha_deres_ref, a.dha_innkalling, a.dha_biltype,
  a.dha_pigg, a.dha_innkallingtype, a.dha_innkalling_mobil, a.dha_innkalling_epost,
  a.dha_avbalansering, a.dha_velkomstmelding,
  k.ku_navn Kundenavn, k.ku_telefon Telefon, k.ku_telefaks Faks, k.ku_mobil Mobil, k.ku_epost Epost,
  k.ku_fakt_eier_id FakturaEier, k.ku_kg_id KundeAvtale,
  (select max(coalesce(o.or_fakturadato, o.or_dato)) from ordre o
    where o.or_bilregnr = a.dha_regnr and o.or_status > 2 and o.or_status <> 6) SisteFaktura,
  bm.bm_navn Bilmerke, tg.tg_modellnavn Bilmodell,
  coalesce(nullif(mv.mv_regaar, 0), mv.mv_reg1gang / 10000) Aarsmodell,
  'f:' || concat(tg.tg_stddekkforan, ' ', tg.tg_minliforan, tg.tg_minhastforan) StdDekk,
  'b:' || concat(tg.tg_stddekkbak, ' ', tg.tg_minlibak,
                 coalesce(nullif(tg.tg_minhastbak, ''), tg.tg_minhastforan)) StdDekkBak,
  (select count(*) from dekkhotelldekk d join dekkhotellreservasjon r on r.dhr_id = d.dhd_dhr_id
    where r.dhr_dha_id = a.dha_id and r.dhr_status < 3)::int AntDekk,
  lager.ku_navn Lager, siste.dhr_dato_inn Dekk, siste.dhr_dhl_id Lokasjon
from dekkhotellavtale a
left join kunde k on k.ku_id = a.dha_ku_id
left join motorvogn mv on mv.mv_regnr = a.dha_regnr
left join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id
left join bilmerke bm on bm.bm_typegodmerkeid = tg.tg_merkekode
left join lateral (select r.dhr_dato_inn, r.dhr_dhl_id, r.dhr_av_ku_id from dekkhotellreservasjon r
                   where r.dhr_dha_id = a.dha_id and r.dhr_status < 3
                   order by r.dhr_id desc limit 1) siste on true
left join kunde lager on lager.ku_id = siste.dhr_av_ku_id
where {{where}})";

// Each parameter carries the name of its column, and DHA_ID is among them because
// tblDHAvtaleNewRecord has already drawn the number; nothing is read back from the insert. A new
// stored column has to be added to the select, to this statement and to the update below, or its
// value is lost when the row is read again.
const char *const kAvtaleInsert =
    R"(insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato,
  dha_dato_endret, dha_dato_skrevet, dha_status, dha_fritekst, dha_deres_ref, dha_innkalling,
  dha_biltype, dha_pigg, dha_innkallingtype, dha_innkalling_mobil, dha_innkalling_epost,
  dha_avbalansering, dha_velkomstmelding)
values (:DHA_ID, :DHA_KU_ID, :DHA_REGNR, :DHA_DATO, :DHA_DATO_ENDRET, :DHA_DATO_SKREVET, :DHA_STATUS,
  :DHA_FRITEKST, :DHA_DERES_REF, :DHA_INNKALLING, :DHA_BILTYPE, :DHA_PIGG, :DHA_INNKALLINGTYPE,
  :DHA_INNKALLING_MOBIL, :DHA_INNKALLING_EPOST, :DHA_AVBALANSERING, :DHA_VELKOMSTMELDING))";

// The row is found by OLD_DHA_ID, the key as it was before the edit, while DHA_ID is written like
// the other columns. The companions from the joined tables are absent here, as they belong to the
// customer, the vehicle and the periods.
const char *const kAvtaleUpdate =
    R"(update dekkhotellavtale set dha_id = :DHA_ID, dha_ku_id = :DHA_KU_ID,
  dha_regnr = :DHA_REGNR, dha_dato = :DHA_DATO, dha_dato_endret = :DHA_DATO_ENDRET,
  dha_dato_skrevet = :DHA_DATO_SKREVET, dha_status = :DHA_STATUS, dha_fritekst = :DHA_FRITEKST,
  dha_deres_ref = :DHA_DERES_REF, dha_innkalling = :DHA_INNKALLING, dha_biltype = :DHA_BILTYPE,
  dha_pigg = :DHA_PIGG, dha_innkallingtype = :DHA_INNKALLINGTYPE,
  dha_innkalling_mobil = :DHA_INNKALLING_MOBIL, dha_innkalling_epost = :DHA_INNKALLING_EPOST,
  dha_avbalansering = :DHA_AVBALANSERING, dha_velkomstmelding = :DHA_VELKOMSTMELDING
where dha_id = :OLD_DHA_ID)";

// The tyres of the period before the newest one of the agreement, measures as text.
const char *const kForrigeSesongSql =
    R"(select d.dhd_id, d.dhd_dhr_id, d.dhd_bredde::text dhd_bredde,
  d.dhd_hoyde::text dhd_hoyde, d.dhd_profil::text dhd_profil, d.dhd_monster::text dhd_monster,
  d.dhd_merke, d.dhd_type, d.dhd_sommer, d.dhd_pigg, d.dhd_lettmetall, d.dhd_staal, d.dhd_kommentar,
  d.dhd_tpms_ok, d.dhd_plassering, d.dhd_produsert, d.dhd_skade, d.dhd_hastighetskode, d.dhd_loadindeks
from dekkhotelldekk d join dekkhotellreservasjon r on r.dhr_id = d.dhd_dhr_id
where r.dhr_id = (select max(p.dhr_id) from dekkhotellreservasjon p
                  where p.dhr_dha_id = :dha_id
                    and p.dhr_id < (select max(n.dhr_id) from dekkhotellreservasjon n
                                    where n.dhr_dha_id = :dha_id))
order by r.dhr_dato_inn desc, d.dhd_id)";

// A measure typed with either decimal separator.
const char *const kForrigeSesongUpdate = R"(update dekkhotelldekk set
  dhd_bredde = cast(replace(:DHD_BREDDE::text, ',', '.') as double precision),
  dhd_hoyde = cast(replace(:DHD_HOYDE::text, ',', '.') as double precision),
  dhd_profil = cast(replace(:DHD_PROFIL::text, ',', '.') as double precision),
  dhd_monster = cast(replace(:DHD_MONSTER::text, ',', '.') as double precision),
  dhd_merke = :DHD_MERKE, dhd_type = :DHD_TYPE, dhd_sommer = :DHD_SOMMER, dhd_pigg = :DHD_PIGG,
  dhd_lettmetall = :DHD_LETTMETALL, dhd_staal = :DHD_STAAL, dhd_kommentar = :DHD_KOMMENTAR,
  dhd_tpms_ok = :DHD_TPMS_OK, dhd_plassering = :DHD_PLASSERING, dhd_produsert = :DHD_PRODUSERT,
  dhd_skade = :DHD_SKADE, dhd_hastighetskode = :DHD_HASTIGHETSKODE, dhd_loadindeks = :DHD_LOADINDEKS
where dhd_id = :OLD_DHD_ID)";

// Every location with its use, in one pass over the open periods: the period, its
// agreement and the customer's name when exactly one lies there, else the count.
const char *const kLokasjonSql = R"(select l.dhl_id, l.dhl_navn,
  case when b.antall = 1 then b.res_id end ResId,
  case when b.antall = 1 then b.avtale_id end AvtaleId,
  case when b.antall = 1 then coalesce(k.ku_navn::text, '')
       when b.antall > 1 then b.antall || ' dekkhotell på denne lokasjonen' end::text Kundenavn
from dekkhotellokasjon l
left join (select r.dhr_dhl_id, count(*) antall, min(r.dhr_id) res_id, min(r.dhr_dha_id) avtale_id
           from dekkhotellreservasjon r where r.dhr_status < 3 group by r.dhr_dhl_id) b
  on b.dhr_dhl_id = l.dhl_id
left join dekkhotellavtale a on b.antall = 1 and a.dha_id = b.avtale_id
left join kunde k on k.ku_id = a.dha_ku_id
order by l.dhl_id)";

// The print row of one agreement ({{fra}}: how the agreement is reached). Of the settings
// row only the company's own data, named: no credential of a service reaches a form.
const char *const kPrintSql =
    R"(select a.*, k.ku_navn, k.ku_adresse1, k.ku_adresse2, k.ku_po_id, po.po_navn,
  k.ku_telefon, k.ku_telefaks, k.ku_mobil, k.ku_epost, bm.bm_navn, tg.tg_modellnavn,
  mv.mv_understellsnr, mv.mv_regaar,
  case when mv.mv_reg1gang > 0 then lpad((mv.mv_reg1gang % 100)::text, 2, '0') || '.' ||
    lpad((mv.mv_reg1gang / 100 % 100)::text, 2, '0') || '.' || (mv.mv_reg1gang / 10000)::text end Reg1Gang,
  coalesce(nullif(mv.mv_regaar, 0), mv.mv_reg1gang / 10000) RegAar,
  i.in_id, i.in_av_ku_id, i.in_navn, i.in_adresse1, i.in_adresse2, i.in_adresse3, i.in_telefon,
  i.in_telefax, i.in_epost, i.in_orgnr, i.in_bank, i.in_bankkonto, i.in_postkonto, i.in_mvasats,
  i.in_dekkhotell_velkomstmelding
from {{fra}}
left join kunde k on k.ku_id = a.dha_ku_id
left join poststed po on po.po_id = k.ku_po_id
left join motorvogn mv on mv.mv_regnr = a.dha_regnr
left join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id
left join bilmerke bm on bm.bm_typegodmerkeid = tg.tg_merkekode
left join lateral (select * from innstill order by in_id limit 1) i on true)";

// These names go unchanged to the view's width calls in dsDHReservasjonDataChange, so they must
// stay spelled as the view knows them.
const char *const kTpmsKolonner[] = {"dbgDekkDBTableView1TPMSOK1", "cxGridDBTableView2DHD_TPMS_OK"};

// The three mode questions build a Driftsmodus on each call and keep nothing here, so a caller
// gets the mode as it stands at that moment.
bool inTyreInstallation()
{
    return Driftsmodus().DekkInstalled;
}
bool standardInstallation()
{
    return Driftsmodus().StandardInstalled;
}
// Decides two things in this module: whether a customer who already has an agreement still gets
// the contact details copied, and whether an order line is priced by FinnKundePris or by the
// item's own price.
bool centrallyManaged()
{
    return Driftsmodus().UlmaroStyrt;
}

// A number with one decimal when it has a fraction, none otherwise; always a point.
QString measure(double v)
{
    // The tolerance absorbs rounding noise from floating point: 205.0 and 7.0000000001 give "205"
    // and "7", while 6.5 differs from its rounded value by 0.5 and falls through to "6.5".
    // QString::number ignores the user's locale, hence the point.
    if (std::abs(v - std::round(v)) < 1e-9)
        return QString::number(std::llround(v));
    return QString::number(v, 'f', 1);
}

// Switches the status locks off for the system's own changes, and on again on every
// way out.
class SystemChange
{
public:
    // The destructor sets the flag to true instead of restoring what it was. Scopes must therefore
    // not be nested, since the end of the inner one would switch the locks on for the rest of the
    // outer one.
    explicit SystemChange(TMaindatamodule &m) : m_m(m) { m_m.EndretAvbruker = false; }
    ~SystemChange() { m_m.EndretAvbruker = true; }
    // A copy would switch the locks on again when it went out of scope, while the original was
    // still at work.
    SystemChange(const SystemChange &) = delete;
    SystemChange &operator=(const SystemChange &) = delete;

private:
    TMaindatamodule &m_m;
};

} // namespace

// ---- creation ----------------------------------------------------------------------

void TMaindatamodule::createDekkhotellDatasets()
{
    // Ownership moves into m_settingsObjects, and the raw pointer is what the module's members
    // hold. It has to be taken before the move, because p is empty afterwards. The members stay
    // valid for as long as that list keeps its objects.
    auto keep = [this](auto p) {
        auto *raw = p.get();
        raw->setParent(this);
        m_settingsObjects.objects.push_back(std::move(p));
        return raw;
    };
    // A source must be made after its dataset and before the details that name it as master, which
    // fixes the order below: agreement, period, then tyres and order lines.
    auto source = [&](const char *name, Dataset *ds) {
        auto *s = keep(std::make_unique<DataSource>(ds));
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };
    const QMetaType text = QMetaType::fromType<QString>();
    const QMetaType integer = QMetaType::fromType<int>();
    const QMetaType real = QMetaType::fromType<double>();
    const QMetaType flag = QMetaType::fromType<bool>();

    // The agreement.
    tblDHAvtale = keep(std::make_unique<Query>(dbMain.get()));
    Query &a = *tblDHAvtale;
    a.setObjectName(QStringLiteral("tblDHAvtale"));
    a.setSql(QString::fromUtf8(kAvtaleSql));
    // The limit 3 lets through statuses 0 to 2, so a closed agreement is not found.
    // ApneDekkhotellAvtale raises the limit when closed agreements are wanted too.
    a.setSlot(QStringLiteral("where"),
              QStringLiteral("a.dha_status < :sDhaStatus and a.dha_id = :sCurrentId"));
    a.setParam(QStringLiteral("sDhaStatus"), 3, integer);
    // Until an agreement is chosen the id is null, and a comparison with null is never true in
    // SQL, so opening the query at this stage gives no rows instead of the whole table.
    a.setParam(QStringLiteral("sCurrentId"), QVariant(), integer);
    // With cached updates a post goes no further than the cache. The database sees the row when
    // tblDHAvtaleAfterPost calls ApplyDHAvtale, so a constraint is refused there and not in the
    // post itself.
    a.setCachedUpdates(true);
    a.setKeyFields(QStringLiteral("DHA_ID"));
    a.setInsertSql(QString::fromUtf8(kAvtaleInsert));
    a.setModifySql(QString::fromUtf8(kAvtaleUpdate));
    a.setDeleteSql(QStringLiteral("delete from dekkhotellavtale where dha_id = :OLD_DHA_ID"));
    {
        // The refresh reuses the whole select, so the companions are read again along with the
        // agreement's own columns. Its condition leaves out the status, so a row that has just
        // been closed can still be re-read by its key.
        QString refresh = QString::fromUtf8(kAvtaleSql);
        refresh.replace(QStringLiteral("{{where}}"), QStringLiteral("a.dha_id = :OLD_DHA_ID"));
        a.setRefreshSql(refresh);
    }
    // These values come from joins and subqueries, and no statement of the agreement writes them.
    // Read-only keeps a form from accepting input that could not be stored.
    for (const char *c : kAvtaleTillegg)
        a.declareField(QString::fromLatin1(c)).setReadOnly(true);
    a.declareField(QStringLiteral("StatusTekst"), FieldKind::Calculated, text).setSize(30);
    a.declareField(QStringLiteral("Dekktype"), FieldKind::Calculated, text).setSize(10);
    a.declareField(QStringLiteral("dha_biltypetekst"), FieldKind::Calculated, text).setSize(30);
    a.declareField(QStringLiteral("DHA_KU_ID")).onChange = [this](Field &f) {
        tblDHAvtaledha_ku_idChange(f);
    };
    a.declareField(QStringLiteral("DHA_REGNR")).onChange = [this](Field &f) {
        tblDHAvtaledha_regnrChange(f);
    };
    a.onNewRecord = [this](Dataset &ds) { tblDHAvtaleNewRecord(ds); };
    a.beforeEdit = [this](Dataset &ds) { tblDHAvtaleBeforeEdit(ds); };
    a.beforePost = [this](Dataset &ds) { tblDHAvtaleBeforePost(ds); };
    a.afterPost = [this](Dataset &ds) { tblDHAvtaleAfterPost(ds); };
    a.beforeDelete = [this](Dataset &ds) { tblDHAvtaleBeforeDelete(ds); };
    a.afterDelete = [this](Dataset &ds) { tblDHAvtaleAfterDelete(ds); };
    a.afterCancel = [this](Dataset &ds) { tblDHAvtaleAfterCancel(ds); };
    a.afterOpen = [this](Dataset &ds) { tblDHAvtaleAfterOpen(ds); };
    a.afterScroll = [this](Dataset &ds) { tblDHAvtaleAfterScroll(ds); };
    a.onCalcFields = [this](Dataset &ds) { tblDHAvtaleCalcFields(ds); };
    // One handler serves both routes: a failing post calls it directly, a failing applyUpdates
    // through the small adapter below, which drops the update kind. Abort ends the operation
    // without a second message, and ApplyDHAvtale relies on that when it catches SilentAbort.
    const auto avtaleFeil = [](Dataset &, const std::exception &, platform::ErrorAction &act) {
        platform::showMessage(L("Du må minimum fylle ut kundenummer for å lagre avtalen!"));
        act = platform::ErrorAction::Abort;
    };
    a.onPostError = avtaleFeil;
    a.onUpdateError = [avtaleFeil](Dataset &ds, const platform::DatabaseError &e,
                                   platform::UpdateKind,
                                   platform::ErrorAction &act) { avtaleFeil(ds, e, act); };
    dsDHAvtale = source("dsDHAvtale", tblDHAvtale);

    // Its periods.
    tblDHReservasjon = keep(std::make_unique<Table>(dbMain.get()));
    Table &r = *tblDHReservasjon;
    r.setObjectName(QStringLiteral("tblDHReservasjon"));
    r.setTableName(QStringLiteral("DEKKHOTELLRESERVASJON"));
    // The periods follow the current agreement: DHR_DHA_ID is matched with its DHA_ID. The tyres
    // and the order lines hang on the period in the same way, so moving the agreement moves all
    // three levels.
    r.setMasterFields(dsDHAvtale, QStringLiteral("DHA_ID"), QStringLiteral("DHR_DHA_ID"));
    // Ordering by DHR_ID puts the newest period last. FiltrerReservasjoner and
    // tblDHAvtaleAfterScroll count on this when they call last() to show it.
    r.setIndexFieldNames(QStringLiteral("DHR_ID"));
    r.declareField(QStringLiteral("StatusTekst"), FieldKind::Calculated, text).setSize(30);
    r.beforeInsert = [this](Dataset &ds) { tblDHReservasjonBeforeInsert(ds); };
    r.onNewRecord = [this](Dataset &ds) { tblDHReservasjonNewRecord(ds); };
    r.beforeEdit = [this](Dataset &ds) { tblDHReservasjonBeforeEdit(ds); };
    r.beforePost = [this](Dataset &ds) { tblDHReservasjonBeforePost(ds); };
    r.afterPost = [this](Dataset &ds) { tblDHReservasjonAfterPost(ds); };
    r.afterScroll = [this](Dataset &ds) { tblDHReservasjonAfterScroll(ds); };
    r.beforeDelete = [this](Dataset &ds) { tblDHReservasjonBeforeDelete(ds); };
    r.afterCancel = [this](Dataset &ds) { tblDHReservasjonAfterCancel(ds); };
    r.onCalcFields = [this](Dataset &ds) { tblDHReservasjonCalcFields(ds); };
    // The database's own text comes first, then the fields that must be filled in. Which fields
    // are named depends on the installation: the standard one names just the location, the others
    // the received date as well.
    r.onPostError = [](Dataset &, const std::exception &e, platform::ErrorAction &act) {
        platform::showMessage(platform::errorText(e));
        platform::showMessage(
            standardInstallation()
                ? L("Feltet \"Lokasjon\" må fylles ut før du kan endre på posten!")
                : L("Feltene \"Mottatt dato\" og \"Lokasjon\" må fylles ut før du kan lagre!"));
        act = platform::ErrorAction::Abort;
    };
    dsDHReservasjon = source("dsDHReservasjon", tblDHReservasjon);
    dsDHReservasjon->onDataChange = [this](DataSource &s, Field *f) {
        dsDHReservasjonDataChange(s, f);
    };

    // The tyres of the period.
    tblDHDekk = keep(std::make_unique<Table>(dbMain.get()));
    Table &d = *tblDHDekk;
    d.setObjectName(QStringLiteral("tblDHDekk"));
    d.setTableName(QStringLiteral("DEKKHOTELLDEKK"));
    d.setMasterFields(dsDHReservasjon, QStringLiteral("DHR_ID"), QStringLiteral("DHD_DHR_ID"));
    d.setIndexFieldNames(QStringLiteral("DHD_ID"));
    d.declareField(QStringLiteral("DHD_BREDDE")).setDisplayFormat(QStringLiteral("0"));
    d.declareField(QStringLiteral("DHD_HOYDE")).setDisplayFormat(QStringLiteral("0.0"));
    d.declareField(QStringLiteral("DHD_PROFIL")).setDisplayFormat(QStringLiteral("0"));
    d.declareField(QStringLiteral("Dimensjon"), FieldKind::Calculated, text).setSize(30);
    d.declareField(QStringLiteral("Dekk"), FieldKind::Calculated, text).setSize(20);
    d.declareField(QStringLiteral("Felg"), FieldKind::Calculated, text).setSize(20);
    d.beforeInsert = [this](Dataset &ds) { tblDHDekkBeforeInsert(ds); };
    d.beforeEdit = [this](Dataset &ds) { tblDHDekkBeforeEdit(ds); };
    d.beforeDelete = [this](Dataset &ds) { tblDHDekkBeforeDelete(ds); };
    d.onNewRecord = [this](Dataset &ds) { tblDHDekkNewRecord(ds); };
    d.beforePost = [this](Dataset &ds) { tblDHDekkBeforePost(ds); };
    d.afterPost = [this](Dataset &ds) { tblDHDekkAfterPost(ds); };
    d.onCalcFields = [this](Dataset &ds) { tblDHDekkCalcFields(ds); };
    dsDHDekk = source("dsDHDekk", tblDHDekk);

    // The order lines of the period.
    tblDHOrdrelinje = keep(std::make_unique<Table>(dbMain.get()));
    Table &o = *tblDHOrdrelinje;
    o.setObjectName(QStringLiteral("tblDHOrdrelinje"));
    o.setTableName(QStringLiteral("DEKKHOTELLORDRELINJE"));
    o.setMasterFields(dsDHReservasjon, QStringLiteral("DHR_ID"), QStringLiteral("DHO_DHR_ID"));
    o.setIndexFieldNames(QStringLiteral("DHO_ID"));
    o.declareField(QStringLiteral("PrisTotalt"), FieldKind::Calculated, real);
    // As a validation: a number that is refused leaves the one before in place.
    o.declareField(QStringLiteral("DHO_VA_ID")).onValidate = [this](Field &f) {
        tblDHOrdrelinjeDHO_VA_IDChange(f);
    };
    o.beforeInsert = [this](Dataset &ds) { tblDHOrdrelinjeBeforeInsert(ds); };
    o.beforeEdit = [this](Dataset &ds) { tblDHOrdrelinjeBeforeEdit(ds); };
    o.beforeDelete = [this](Dataset &ds) { tblDHOrdrelinjeBeforeDelete(ds); };
    o.onNewRecord = [this](Dataset &ds) { tblDHOrdrelinjeNewRecord(ds); };
    o.onCalcFields = [this](Dataset &ds) { tblDHOrdrelinjeCalcFields(ds); };
    dsDHordrelinje = source("dsDHordrelinje", tblDHOrdrelinje);

    // The refresh chain.
    for (Dataset *ds :
         {static_cast<Dataset *>(tblDHAvtale), static_cast<Dataset *>(tblDHReservasjon),
          static_cast<Dataset *>(tblDHDekk), static_cast<Dataset *>(tblDHOrdrelinje)})
        ds->afterRefresh = [this](Dataset &x) { DekkhotellRefreshKjede(x); };

    // The locations.
    tblDHLokasjon = keep(std::make_unique<Query>(dbMain.get()));
    Query &l = *tblDHLokasjon;
    l.setObjectName(QStringLiteral("tblDHLokasjon"));
    l.setSql(QString::fromUtf8(kLokasjonSql));
    l.setCachedUpdates(true);
    // The query joins several tables, so the target of its updates is named. With the column list
    // below, a store touches just the number and the name of the location, never the derived usage
    // columns.
    l.setUpdateTable(QStringLiteral("dekkhotellokasjon"));
    l.setKeyFields(QStringLiteral("DHL_ID"));
    l.setUpdateColumns({QStringLiteral("DHL_ID"), QStringLiteral("DHL_NAVN")});
    for (const char *c : {"ResId", "AvtaleId", "Kundenavn"})
        l.declareField(QString::fromLatin1(c)).setReadOnly(true);
    // Brukt is calculated from Kundenavn in tblDHLokasjonCalcFields and is what
    // tblDHLokasjonBeforeDelete asks before a location may go.
    l.declareField(QStringLiteral("Brukt"), FieldKind::Calculated, flag)
        .setDisplayLabel(L("I bruk"));
    l.beforeDelete = [this](Dataset &ds) { tblDHLokasjonBeforeDelete(ds); };
    l.afterPost = [this](Dataset &ds) { tblDHLokasjonAfterPost(ds); };
    l.afterDelete = [this](Dataset &ds) { tblDHLokasjonAfterDelete(ds); };
    l.afterCancel = [this](Dataset &ds) { tblDHLokasjonAfterCancel(ds); };
    l.onCalcFields = [this](Dataset &ds) { tblDHLokasjonCalcFields(ds); };
    dsDHLokasjon = source("dsDHLokasjon", tblDHLokasjon);

    // All periods of the agreement.
    qryReservasjoner = keep(std::make_unique<Query>(dbMain.get()));
    qryReservasjoner->setObjectName(QStringLiteral("qryReservasjoner"));
    // Unlike tblDHReservasjon this list has no status filter, so invoiced periods are included,
    // newest first.
    qryReservasjoner->setSql(QStringLiteral(
        "select * from dekkhotellreservasjon where dhr_dha_id = :dha_id order by dhr_id desc"));
    qryReservasjoner->setParam(QStringLiteral("dha_id"), QVariant(), integer);
    qryReservasjoner->setMasterSource(dsDHAvtale);
    qryReservasjoner->declareField(QStringLiteral("StatusTekst"), FieldKind::Calculated, text)
        .setSize(30);
    qryReservasjoner->onCalcFields = [](Dataset &ds) {
        ds.fieldByName(QStringLiteral("StatusTekst"))
            .setValue(DhrStatusTekst(ds.fieldByName(QStringLiteral("DHR_STATUS")).value()));
    };

    // The previous season's tyres.
    qryForrigeSesong = keep(std::make_unique<Query>(dbMain.get()));
    qryForrigeSesong->setObjectName(QStringLiteral("qryForrigeSesong"));
    qryForrigeSesong->setSql(QString::fromUtf8(kForrigeSesongSql));
    // This query has no master source. ApneForrigeSesong sets the id and reopens it each time the
    // agreement changes, and until then the null id gives no rows.
    qryForrigeSesong->setParam(QStringLiteral("dha_id"), QVariant(), integer);
    qryForrigeSesong->setKeyFields(QStringLiteral("DHD_ID"));
    qryForrigeSesong->setModifySql(QString::fromUtf8(kForrigeSesongUpdate));
    qryForrigeSesong->setDeleteSql(
        QStringLiteral("delete from dekkhotelldekk where dhd_id = :OLD_DHD_ID"));
    // The measures are selected as text so that either decimal separator can be typed; the update
    // statement turns "6,5" into 6.5 before the cast. The handler here stamps the period the wheel
    // belongs to.
    qryForrigeSesong->beforePost = [this](Dataset &ds) { qryForrigeSesongBeforePost(ds); };

    // The print rows.
    qryDHAvtale = keep(std::make_unique<Query>(dbMain.get()));
    qryDHAvtale->setObjectName(QStringLiteral("qryDHAvtale"));
    qryDHAvtale->setSql(QString::fromUtf8(kPrintSql));
    // Whatever fills the slot must be named a and carry the agreement's columns, because the
    // select list and the joins of kPrintSql refer to a.
    qryDHAvtale->setSlot(
        QStringLiteral("fra"),
        QStringLiteral("(select * from dekkhotellavtale where dha_id = :dha_id) a"));
    qryDHAvtale->setParam(QStringLiteral("dha_id"), QVariant(), integer);
    qryDHAvtale->setMasterSource(dsDHAvtale);
    qryDHMottak = keep(std::make_unique<Query>(dbMain.get()));
    qryDHMottak->setObjectName(QStringLiteral("qryDHMottak"));
    qryDHMottak->setSql(QString::fromUtf8(kPrintSql));
    // The same print row, reached from a period: the join finds the agreement owning dhr_id. As
    // dhr_id names one period, the agreement comes out once, however many periods it has.
    qryDHMottak->setSlot(
        QStringLiteral("fra"),
        QStringLiteral("(select da.* from dekkhotellavtale da join dekkhotellreservasjon dr "
                       "on dr.dhr_dha_id = da.dha_id where dr.dhr_id = :dhr_id) a"));
    qryDHMottak->setParam(QStringLiteral("dhr_id"), QVariant(), integer);
    qryDHMottak->setMasterSource(dsDHReservasjon);
}

// ---- shared small rules --------------------------------------------------------------

namespace {
// The text of a code from its table; outside the table the fallback.
template <size_t N>
QString kodeTekst(const char *const (&tekster)[N], int kode, const char *ellers = nullptr)
{
    // A code is used as an index, so both ends are checked before the table is read. With the four
    // texts of kDhaStatus, code 3 gives "Avsluttet" and code 4 falls through to the fallback, or
    // to an empty text when there is none.
    if (kode >= 0 && size_t(kode) < N)
        return QString::fromUtf8(tekster[kode]);
    return ellers ? QString::fromUtf8(ellers) : QString();
}
// The position is the stored code, so texts may be added at the end but not reordered. The tests
// on status below 3 in this module mean "not yet Avsluttet".
const char *const kDhaStatus[] = {"Under registrering", "Registrert", "Skrevet ut", "Avsluttet"};
// The position is again the stored code. The edit locks build on it: above 2 means handed out or
// invoiced, above 3 means invoiced.
const char *const kDhrStatus[] = {"Under registrering", "Registrert", "Mottatt dekk",
                                  "Utlevert dekk", "Fakturert"};
// Codes 0 and 6 both read "Annet", and BiltypeTekst gives the same text for a code outside the
// table.
const char *const kBiltype[] = {"Annet",           "Personbil",      "Varebil / SUV", "Lastebil",
                                "Varebil / Bobil", "Truck / Anlegg", "Annet"};
} // namespace

// A null status gives an empty text here, unlike for a period, where null reads as code 0. A
// calculated field on an agreement without a status thus stays blank.
QString TMaindatamodule::DhaStatusTekst(const QVariant &status)
{
    return status.isNull() ? QString() : kodeTekst(kDhaStatus, status.toInt());
}

QString TMaindatamodule::DhrStatusTekst(const QVariant &status)
{
    // A period without a status is still being registered.
    return kodeTekst(kDhrStatus, status.toInt());
}

// A null type converts to 0, which is "Annet", so the text is never empty.
QString TMaindatamodule::BiltypeTekst(const QVariant &biltype)
{
    return kodeTekst(kBiltype, biltype.toInt(), "Annet");
}

QString TMaindatamodule::Dekktype(const QDateTime &mottatt)
{
    // An agreement without a period below status 3 has no received date in its row, and then shows
    // no tyre type at all instead of a guess by month.
    if (!mottatt.isValid())
        return {};
    // A set taken in from March to August is the winter set; the summer set comes in
    // from September to February.
    const int m = mottatt.date().month();
    return m >= 3 && m <= 8 ? L("Vinter") : L("Sommer");
}

// The order of the arguments is the order in the text: 205, 55 and 16 give "205/55-16", and a last
// measure of 16.5 gives "205/55-16.5".
QString TMaindatamodule::Dimensjon(double bredde, double profil, double hoyde)
{
    return measure(bredde) + QLatin1Char('/') + measure(profil) + QLatin1Char('-') + measure(hoyde);
}

// The guards on tyres and order lines all ask here. With no period the answer is 0, which passes
// every limit. A first period that is still being inserted makes the table look empty, so the
// editing state is tested as well and its own status is used.
int TMaindatamodule::DekkhotellPeriodeStatus()
{
    Dataset &r = *tblDHReservasjon;
    if (!r.isActive() || (r.isEmpty() && !r.isEditing()))
        return 0;
    return r.fieldByName(QStringLiteral("DHR_STATUS")).asInteger();
}

// ---- the agreement -------------------------------------------------------------------

void TMaindatamodule::ApneDekkhotellAvtale(int dhaId, bool bMedAvsluttede)
{
    // Set before the query opens, because the handlers that run on opening may already need the
    // current agreement.
    DhaCurrentId = dhaId;
    Query &a = *tblDHAvtale;
    a.close();
    // 99 lies above every status with a text (0 to 3), so closed agreements pass; 3 shuts them
    // out. The limit stays on the query until the next call, so the reopening in
    // tblDHAvtaleAfterPost works under the same one.
    a.setParam(QStringLiteral("sDhaStatus"), bMedAvsluttede ? 99 : 3, QMetaType(QMetaType::Int));
    a.setParam(QStringLiteral("sCurrentId"), dhaId, QMetaType(QMetaType::Int));
    a.open();
}

// Fills a new agreement with its number and defaults. The number is drawn now, not at the store,
// so it is used up even if the user cancels. Status 0 lasts until the first post, which lifts it
// to 1.
void TMaindatamodule::tblDHAvtaleNewRecord(Dataset &ds)
{
    auto f = [&ds](const char *n) -> Field & { return ds.fieldByName(QString::fromLatin1(n)); };
    const int id = GetID(QStringLiteral("DHA_ID"), QStringLiteral("Dekkhotell avtaleid"));
    DhaCurrentId = id;
    const QDateTime now = platform::ShopClock::now();
    f("DHA_ID").setValue(id);
    f("DHA_DATO").setValue(now);
    f("DHA_DATO_ENDRET").setValue(now);
    f("DHA_STATUS").setValue(0);
    // "-" stands for a number not yet known. It is one character long, so the duplicate check in
    // tblDHAvtaleBeforePost and the question in tblDHAvtaledha_regnrChange both pass it by. It is
    // set silently because it is not a change made by the user.
    f("DHA_REGNR").setValueSilently(QStringLiteral("-"));
    f("DHA_BILTYPE").setValue(1);
    f("DHA_INNKALLING").setAsBoolean(true);
    f("DHA_INNKALLINGTYPE").setValue(2);
    f("DHA_AVBALANSERING").setAsBoolean(false);
    f("DHA_VELKOMSTMELDING").setAsBoolean(false);
    if (DekkhotellView)
        DekkhotellView->NyAvtale(standardInstallation());
}

// Choosing a customer fills in the mobile number, the e-mail and the note, but just where the
// agreement has nothing yet. With a mobile number already typed and the e-mail blank, the e-mail
// alone is copied.
void TMaindatamodule::tblDHAvtaledha_ku_idChange(Field &f)
{
    Dataset &ds = f.dataset();
    if (f.isNull())
        return;
    const QVariantMap ku{{QStringLiteral("ku"), f.asInteger()}};
    // In central mode a customer who already has an agreement in status 1 or 2 gets no copies. In
    // the other modes this query is not run at all, since centrallyManaged() is tested first.
    if (centrallyManaged() &&
        dbMain->scalar(QStringLiteral("select count(*) from dekkhotellavtale where dha_ku_id = :ku "
                                      "and dha_status in (1, 2)"),
                       ku)
                .toInt() > 0)
        return;
    QSqlQuery q = dbMain->exec(
        QStringLiteral("select ku_mobil, ku_epost, ku_fritekst from kunde where ku_id = :ku"), ku);
    if (!q.next())
        return;
    // The numbers are column positions in the select above, so the two have to be changed
    // together.
    const std::pair<const char *, int> copies[] = {
        {"DHA_INNKALLING_MOBIL", 0}, {"DHA_INNKALLING_EPOST", 1}, {"DHA_FRITEKST", 2}};
    for (const auto &[name, col] : copies) {
        Field &target = ds.fieldByName(QString::fromLatin1(name));
        if (target.asString().trimmed().isEmpty() && !q.value(col).isNull())
            target.setValue(q.value(col));
    }
}

// Asks before the registration number of a stored agreement is changed. New agreements are outside
// the question, and so are entries shorter than two characters after trimming.
void TMaindatamodule::tblDHAvtaledha_regnrChange(Field &f)
{
    Dataset &ds = f.dataset();
    if (ds.state() != DatasetState::Edit || f.asString().trimmed().size() < 2)
        return;
    // An agreement saved before its car was known ("-", the new agreement's value) gets
    // its first number: nothing is changed, so nothing is asked.
    if (const QString stored = f.oldValue().toString().trimmed();
        stored.isEmpty() || stored == QLatin1String("-"))
        return;
    if (platform::messageDlg(L("Er du sikker på at du vil endre regnr på denne dekkhotellavtalen?"),
                             platform::MessageKind::Warning,
                             platform::Button::Yes | platform::Button::No) !=
        platform::Button::Yes) {
        // A refusal throws away the whole edit, not just the number, so other fields changed in
        // the same edit go back too. The silent abort then stops the assignment that was under way
        // without showing an error.
        ds.cancel();
        platform::abortSilently();
    }
}

// EndretAvbruker is true for a person's changes, and then a closed agreement cannot be opened for
// edit. Inside a SystemChange the check is skipped.
void TMaindatamodule::tblDHAvtaleBeforeEdit(Dataset &ds)
{
    if (EndretAvbruker && ds.fieldByName(QStringLiteral("DHA_STATUS")).asInteger() > 2)
        throw platform::Error(L("Det er ikke tillatt å endre en avtale som er avsluttet!"));
}

// Brings the row into order before it reaches the cache. Nothing here refuses the post: the
// message about an existing agreement on the same number is for information, and the store goes on
// afterwards.
void TMaindatamodule::tblDHAvtaleBeforePost(Dataset &ds)
{
    Field &status = ds.fieldByName(QStringLiteral("DHA_STATUS"));
    if (status.asInteger() < 1)
        status.setValue(1);
    // A change made by the system leaves the changed date alone, so the date keeps telling when a
    // person last altered the agreement.
    if (EndretAvbruker)
        ds.fieldByName(QStringLiteral("DHA_DATO_ENDRET")).setValue(platform::ShopClock::now());
    const QString regnr = ds.fieldByName(QStringLiteral("DHA_REGNR")).asString().trimmed();
    // Asked for new rows alone and not for "-", which is too short. The cast to citext makes the
    // comparison ignore case, so "ab12345" finds "AB12345", and the agreement's own id is left
    // out.
    if (ds.state() == DatasetState::Insert && regnr.size() > 1 &&
        dbMain->scalar(QStringLiteral("select count(*) from dekkhotellavtale where dha_status < 3 "
                                      "and dha_regnr = :regnr::citext and dha_id <> :id"),
                       {{QStringLiteral("regnr"), regnr},
                        {QStringLiteral("id"), ds.fieldByName(QStringLiteral("DHA_ID")).value()}})
                .toInt() > 0)
        platform::showMessage(L("Til info! Det er allerede registrert dekkhotell på ") + regnr);
}

// Sends the cached row to the database and never returns normally after a failure: both branches
// put the row back in edit and end in an abort. The caller therefore does not go on to close the
// query, which would lose what the user typed.
void TMaindatamodule::ApplyDHAvtale(Dataset &ds)
{
    try {
        ds.applyUpdates();
    } catch (const platform::SilentAbort &) {
        // Told by the update-error handler; the row stays open for the customer number.
        ds.edit();
        throw;
    } catch (const std::exception &) {
        platform::showMessage(L("Du må minimum fylle ut kundenummer for å lagre avtalen!"));
        ds.edit();
        platform::abortSilently();
    }
}

void TMaindatamodule::tblDHAvtaleAfterPost(Dataset &ds)
{
    ApplyDHAvtale(ds);
    // The id is read while the row is still there, since closing the query takes the row away.
    const int id = ds.fieldByName(QStringLiteral("DHA_ID")).asInteger();
    DhaCurrentId = id;
    // Read again: the companions (customer, vehicle, periods) follow the stored row.
    tblDHAvtale->close();
    // The new id must be set, or the query would look for the agreement opened earlier. The status
    // limit is left as it was: with 3, an agreement that has just been closed fails the test 3 < 3
    // and the query comes back empty.
    tblDHAvtale->setParam(QStringLiteral("sCurrentId"), id, QMetaType(QMetaType::Int));
    tblDHAvtale->open();
    // The view is told last, when the reopened row holds the stored values; the visibility rules
    // read from that row and from its current period.
    if (DekkhotellView) {
        DekkhotellView->OppdaterAvtaleliste(id);
        DekkhotellView->SetReservasjonEnabled(true);
        DekkhotellVisAvtale();
        DekkhotellVisPeriode();
    }
}

void TMaindatamodule::tblDHAvtaleBeforeDelete(Dataset &ds)
{
    // An agreement is never removed, only closed.
    const int id = ds.fieldByName(QStringLiteral("DHA_ID")).asInteger();
    // A null status counts as 0 and so as an active period. Periods that are handed out (3) or
    // invoiced (4) do not hinder the closing.
    if (dbMain
            ->scalar(QStringLiteral("select count(*) from dekkhotellreservasjon where "
                                    "dhr_dha_id = :id and coalesce(dhr_status, 0) < 3"),
                     {{QStringLiteral("id"), id}})
            .toInt() > 0)
        throw platform::Error(
            L("Du kan ikke slette/avslutte en avtale som har aktive reservasjoner på seg!"));
    if (ds.fieldByName(QStringLiteral("DHA_STATUS")).asInteger() < 3) {
        {
            // The status is below 3 here, so tblDHAvtaleBeforeEdit would let the edit through
            // anyway; what the scope changes is that the post does not stamp DHA_DATO_ENDRET. It
            // ends before the message is shown, so the locks are on again while the dialog waits.
            SystemChange system(*this);
            ds.edit();
            ds.fieldByName(QStringLiteral("DHA_STATUS")).setValue(3);
            // This post runs the ordinary handlers, and tblDHAvtaleAfterPost closes and reopens
            // the query. After this line ds may stand on no row, so its fields must not be read.
            ds.post();
        }
        platform::showInformation(L("Avtalen er nå markert som avsluttet! Du vil fortsatt kunne "
                                    "søke den frem ved å søke på avsluttede dekkhotell."));
    }
    // Reached also when the agreement was already closed. The abort is what keeps the dataset from
    // carrying out the delete after this handler.
    platform::abortSilently();
}

// tblDHAvtaleBeforeDelete always ends in an exception, so the work here is done by way of
// tblDHAvtaleAfterCancel. What is still cached is stored if the row has a customer, which the
// agreement needs in order to be saved, and iDHOrdrenr goes back to -1.
void TMaindatamodule::tblDHAvtaleAfterDelete(Dataset &ds)
{
    if (ds.updatesPending() && !ds.isEmpty() &&
        !ds.fieldByName(QStringLiteral("DHA_KU_ID")).isNull())
        ds.applyUpdates();
    iDHOrdrenr = -1;
}

void TMaindatamodule::tblDHAvtaleAfterCancel(Dataset &ds)
{
    tblDHAvtaleAfterDelete(ds);
}

// Runs on each opening, also on the reopening after a store. The previous season and the period
// filter both depend on the agreement just read, so they are set up again here.
void TMaindatamodule::tblDHAvtaleAfterOpen(Dataset &)
{
    if (View)
        View->OrdreRegnrPaaNytt();
    ApneForrigeSesong();
    FiltrerReservasjoner();
}

void TMaindatamodule::FiltrerReservasjoner()
{
    Table &r = *tblDHReservasjon;
    // The filter is put back each time, because the agreement shown before may have switched it
    // off for having nothing but invoiced periods. Periods at 1 and 4 show the first one; periods
    // at 4 and 4 show both.
    r.setFilter(QStringLiteral("DHR_STATUS < 4"));
    r.setFiltered(true);
    if (!r.isActive())
        return;
    // With every period invoiced the agreement shows them all.
    if (r.isEmpty())
        r.setFiltered(false);
    // With the index on DHR_ID the last row is the newest period, so that is the one the tyres and
    // order lines follow.
    r.last();
}

// Closed before anything is checked, so an empty agreement leaves no tyres of another one on show.
// tblDHAvtaleAfterScroll reads the closed state as "nothing to show".
void TMaindatamodule::ApneForrigeSesong()
{
    Query &q = *qryForrigeSesong;
    q.close();
    Dataset &a = *tblDHAvtale;
    if (!a.isActive() || a.isEmpty())
        return;
    q.setParam(QStringLiteral("dha_id"), a.fieldByName(QStringLiteral("DHA_ID")).value(),
               QMetaType(QMetaType::Int));
    q.open();
}

// The previous season is opened first because its visibility in the view is decided further down
// from whether the query holds rows.
void TMaindatamodule::tblDHAvtaleAfterScroll(Dataset &ds)
{
    ApneForrigeSesong();
    Table &r = *tblDHReservasjon;
    if (r.isActive()) {
        if (DekkhotellView) {
            // With one period or none there is nothing to step between, so the navigator is
            // hidden.
            DekkhotellView->SetReservasjonNavigatorVisible(r.recordCount() > 1);
            // Periods can be worked on once the agreement has a customer. A new agreement starts
            // without one, so this part of the view stays disabled until then.
            DekkhotellView->SetReservasjonEnabled(
                !ds.isEmpty() && !ds.fieldByName(QStringLiteral("DHA_KU_ID")).isNull());
            DekkhotellView->SetForrigeSesongVisible(qryForrigeSesong->isActive() &&
                                                    !qryForrigeSesong->isEmpty());
            DekkhotellVisAvtale();
        }
        r.last();
    }
    // On an empty set the last id is kept, so callers still have an agreement to go back to.
    if (!ds.isEmpty())
        DhaCurrentId = ds.fieldByName(QStringLiteral("DHA_ID")).asInteger();
}

void TMaindatamodule::DekkhotellVisAvtale()
{
    Dataset &a = *tblDHAvtale;
    if (!DekkhotellView || !a.isActive() || a.isEmpty())
        return;
    // The welcome message is offered when three things hold: the settings contain a text, the
    // agreement is not flagged as having had it, and there is a mobile number. Clearing any one of
    // them hides it.
    const bool velkomst =
        !Innstill(dbMain.get()).IN_DEKKHOTELL_VELKOMSTMELDING().text().trimmed().isEmpty() &&
        !a.fieldByName(QStringLiteral("DHA_VELKOMSTMELDING")).asBoolean() &&
        !a.fieldByName(QStringLiteral("DHA_INNKALLING_MOBIL")).asString().trimmed().isEmpty();
    DekkhotellView->SetVelkomstmeldingVisible(velkomst);
}

void TMaindatamodule::tblDHAvtaleCalcFields(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("StatusTekst"))
        .setValue(DhaStatusTekst(ds.fieldByName(QStringLiteral("DHA_STATUS")).value()));
    // The field Dekk holds the received date of the newest period below status 3, and the season
    // is derived from that date. A date in April gives "Vinter", one in October "Sommer".
    ds.fieldByName(QStringLiteral("Dekktype"))
        .setValue(Dekktype(ds.fieldByName(QStringLiteral("Dekk")).asDateTime()));
    ds.fieldByName(QStringLiteral("dha_biltypetekst"))
        .setValue(BiltypeTekst(ds.fieldByName(QStringLiteral("DHA_BILTYPE")).value()));
    // The view's marks follow the chosen way of recall: type 1 needs an e-mail, type 2 a mobile
    // number. With type 2 and a blank mobile number MerkMobil gets true and MerkEpost false. Both
    // are called each time, so a mark disappears once the value is there.
    if (DekkhotellView && ds.recNo() >= 0) {
        const int type = ds.fieldByName(QStringLiteral("DHA_INNKALLINGTYPE")).asInteger();
        DekkhotellView->MerkEpost(
            type == 1 &&
            ds.fieldByName(QStringLiteral("DHA_INNKALLING_EPOST")).asString().trimmed().isEmpty());
        DekkhotellView->MerkMobil(
            type == 2 &&
            ds.fieldByName(QStringLiteral("DHA_INNKALLING_MOBIL")).asString().trimmed().isEmpty());
    }
}

// ---- the storage period ----------------------------------------------------------------

void TMaindatamodule::tblDHReservasjonBeforeInsert(Dataset &)
{
    // An insert is let through without a count when there is no agreement to count for. An
    // agreement that is itself being inserted is counted by its new number.
    Dataset &a = *tblDHAvtale;
    if (!a.isActive() || (a.isEmpty() && !a.isEditing()))
        return;
    // Only a period still below status 4 stands in the way of a new one. Asking whether
    // the agreement shows a period would not do: once every period is invoiced the
    // status filter is dropped and the invoiced periods show, so a new season could
    // never be added by hand.
    const int open =
        dbMain
            ->scalar(QStringLiteral("select count(*) from dekkhotellreservasjon "
                                    "where dhr_dha_id = :id and "
                                    "coalesce(dhr_status, 0) < 4"),
                     {{QStringLiteral("id"), a.fieldByName(QStringLiteral("DHA_ID")).value()}})
            .toInt();
    // Handed out is not enough: a period at 3 still counts and refuses the new one, while an
    // agreement whose periods are all at 4 gives 0 and lets it through. A null status counts as 0,
    // so it blocks as well.
    if (open > 0)
        throw platform::Error(
            L("Opprett nytt dekkhotell for å legge inn flere lagringer. Du kan ikke legge inn "
              "flere lagringer på ett og samme dekkhotell!"));
}

// The period starts at status 0 and is lifted to 1 by its first post. Its received date is the
// present time, which the user may change before storing.
void TMaindatamodule::tblDHReservasjonNewRecord(Dataset &ds)
{
    auto f = [&ds](const char *n) -> Field & { return ds.fieldByName(QString::fromLatin1(n)); };
    f("DHR_ID").setValue(
        GetID(QStringLiteral("DHR_ID"), QStringLiteral("Dekkhotell reservajonsid")));
    f("DHR_DATO_INN").setValue(platform::ShopClock::now());
    f("DHR_STATUS").setValue(0);
    f("DHR_PIGG").setAsBoolean(false);
    f("DHR_MONSTER_OPPDATERT").setAsBoolean(false);
    f("DHR_LOSEDEKK").setValue(0);
    f("DHR_INNKALLING_SMS").setValue(1);
    Dataset &a = *tblDHAvtale;
    // The customer's reference is copied once, as a starting value. A later change on the
    // agreement does not reach a period that already exists.
    if (a.isActive() && !a.isEmpty())
        f("DHR_DERES_REF").setValue(a.fieldByName(QStringLiteral("DHA_DERES_REF")).value());
    // The department comes from the login, then from the settings. If neither gives a number above
    // 0 the field is left unset, so no department 0 is stored.
    const int avdeling = Sesjon().LoginAvKuId > 0 ? Sesjon().LoginAvKuId
                                                  : Innstill(dbMain.get()).IN_AV_KU_ID().intOr(0);
    if (avdeling > 0)
        f("DHR_AV_KU_ID").setValue(avdeling);
}

// Status 3 and 4 are locked for people. The handlers here that must change such a row write it by
// SQL instead, which passes this check by.
void TMaindatamodule::tblDHReservasjonBeforeEdit(Dataset &ds)
{
    if (EndretAvbruker && ds.fieldByName(QStringLiteral("DHR_STATUS")).asInteger() > 2)
        throw platform::Error(
            L("Det er ikke tillatt å endre en reservasjon som er utlevert/fakturert!"));
}

// A period still in the hotel whose recall order has since been effectuated is free
// for the next recall: its order, recall booking and time go.
void TMaindatamodule::DekkhotellFrigiInnkalling(Dataset &ds, bool lagre)
{
    // Nothing to free without an order number, and a period at 3 or above keeps its order as part
    // of its history.
    Field &ordre = ds.fieldByName(QStringLiteral("DHR_OR_ORDRENR"));
    if (ordre.isNull() || ordre.asInteger() == 0 ||
        ds.fieldByName(QStringLiteral("DHR_STATUS")).asInteger() >= 3)
        return;
    const QVariant status =
        dbMain->scalar(QStringLiteral("select or_status from ordre where or_ordrenummer = :nr"),
                       {{QStringLiteral("nr"), ordre.asInteger()}});
    // An order that is not found gives null and is left in place, as are orders up to status 2.
    // Example: a period at 2 whose order stands at 3 is freed; with the order at 2 it keeps its
    // recall.
    if (status.isNull() || status.toInt() <= 2)
        return;
    // During a post the row is already open for edit, so clearing the fields is enough and they
    // are stored with the rest. Writing by SQL at this point would change the row underneath the
    // edit.
    if (!lagre) {
        for (const char *n : {"DHR_OR_ORDRENR", "DHR_INNKALLINGS_ID", "DHR_INNKALLING_TID"})
            ds.fieldByName(QString::fromLatin1(n)).clear();
        return;
    }
    // Shown: stored at once, as the system's own change.
    dbMain->exec(QStringLiteral("update dekkhotellreservasjon set dhr_or_ordrenr = null, "
                                "dhr_innkallings_id = null, dhr_innkalling_tid = null "
                                "where dhr_id = :id"),
                 {{QStringLiteral("id"), ds.fieldByName(QStringLiteral("DHR_ID")).value()}});
    // The SQL went past the dataset, so the row is read again; without this the old order number
    // would still be shown and could be stored back.
    ds.refreshRecord();
}

// The number is kept in DHR_Id because the dataset may stand on another row once the post is done;
// tblDHReservasjonAfterPost uses it to find the way back.
void TMaindatamodule::tblDHReservasjonBeforePost(Dataset &ds)
{
    DHR_Id = ds.fieldByName(QStringLiteral("DHR_ID")).asInteger();
    DekkhotellFrigiInnkalling(ds, false);
    // Any status set during the insert is replaced by 1, so a period always begins as registered.
    // Later posts leave the status as it is.
    if (ds.state() == DatasetState::Insert)
        ds.fieldByName(QStringLiteral("DHR_STATUS")).setValue(1);
}

// Storing a period can take or free a shelf, so the location list is read again with its selected
// row kept. The tyre and order line parts are then enabled if the period has a location.
void TMaindatamodule::tblDHReservasjonAfterPost(Dataset &ds)
{
    ds.locate(QStringLiteral("DHR_ID"), DHR_Id);
    iDHOrdrenr = -1;
    ApneLokasjonerPaa(tblDHLokasjon->isActive() && !tblDHLokasjon->isEmpty()
                          ? tblDHLokasjon->fieldByName(QStringLiteral("DHL_ID")).value()
                          : QVariant());
    if (DekkhotellView) {
        DekkhotellView->SetDekkOgOrdrelinjerEnabled(
            !ds.fieldByName(QStringLiteral("DHR_DHL_ID")).asString().trimmed().isEmpty());
        if (standardInstallation())
            DekkhotellView->OppdaterAvtaleliste(DhaCurrentId);
    }
}

void TMaindatamodule::tblDHReservasjonAfterScroll(Dataset &ds)
{
    if (ds.isEmpty())
        return;
    // Freeing comes before showing: otherwise the view would be given the recall booking and time
    // that this call has just removed.
    DekkhotellFrigiInnkalling(ds, true);
    DekkhotellVisPeriode();
}

void TMaindatamodule::DekkhotellVisPeriode()
{
    Dataset &r = *tblDHReservasjon;
    if (!DekkhotellView || !r.isActive() || r.isEmpty())
        return;
    // Takes the booking and time from the current period, also when they are null, so that a freed
    // recall disappears from the view.
    DekkhotellView->SetInnkalling(r.fieldByName(QStringLiteral("DHR_INNKALLINGS_ID")).value(),
                                  r.fieldByName(QStringLiteral("DHR_INNKALLING_TID")).value());
    DekkhotellView->SetDekkOgOrdrelinjerEnabled(
        !r.fieldByName(QStringLiteral("DHR_DHL_ID")).asString().trimmed().isEmpty());
}

void TMaindatamodule::dsDHReservasjonDataChange(DataSource &src, Field *f)
{
    Dataset *r = src.dataset();
    // A field pointer means that one field changed; the work is done when it is null, that is for
    // a change of row or of the whole record. Setting DHR_TPMS alone therefore does not move the
    // columns.
    if (f || !DekkhotellView || !r || !r->isActive())
        return;
    const bool tpms = !r->isEmpty() && r->fieldByName(QStringLiteral("DHR_TPMS")).asBoolean();
    for (const char *k : kTpmsKolonner) {
        const QString kolonne = QString::fromLatin1(k);
        // Width 0 hides the column. When it is to show, a width of 0 becomes 50, while one of 80
        // stays at 80, so a column that someone has widened is not reset as the user steps through
        // the periods.
        DekkhotellView->SetTpmsKolonnebredde(
            kolonne, tpms ? std::max(50, DekkhotellView->TpmsKolonnebredde(kolonne)) : 0);
    }
}

void TMaindatamodule::tblDHReservasjonBeforeDelete(Dataset &ds)
{
    // A period is never removed: it ends as invoiced.
    if (platform::askYesNo(L("Vil du fjerne denne registreringen!"), platform::Button::No)) {
        // Written by SQL, so neither the status lock nor the post handlers are involved, and a
        // period at 3 can end here too. After the refresh the filter on status below 4 takes the
        // row out of view.
        dbMain->exec(
            QStringLiteral("update dekkhotellreservasjon set dhr_status = 4 where dhr_id = :id"),
            {{QStringLiteral("id"), ds.fieldByName(QStringLiteral("DHR_ID")).value()}});
        ds.refresh();
    }
    // Both answers end here, since the dataset must not delete the row whatever the user chose.
    platform::abortSilently();
}

void TMaindatamodule::tblDHReservasjonAfterCancel(Dataset &)
{
    iDHOrdrenr = -1;
}

void TMaindatamodule::tblDHReservasjonCalcFields(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("StatusTekst"))
        .setValue(DhrStatusTekst(ds.fieldByName(QStringLiteral("DHR_STATUS")).value()));
}

// ---- the stored tyres ------------------------------------------------------------------

namespace {
// limit is the highest status that still permits the action. Tyres use 2, so they are fixed once
// handed out; order lines use 3, so they can still be altered after the hand-over and until the
// invoice.
void refuseAbove(int status, int limit, const char *text)
{
    if (status > limit)
        throw platform::Error(QString::fromUtf8(text));
}
} // namespace

// The three tyre guards look at the period, not at the tyre row, since a tyre has no status of its
// own.
void TMaindatamodule::tblDHDekkBeforeInsert(Dataset &)
{
    refuseAbove(DekkhotellPeriodeStatus(), 2,
                "Du kan ikke legge til dekk på en reservasjon som har status \"Utlevert "
                "dekk/Fakturert\"!");
}

void TMaindatamodule::tblDHDekkBeforeEdit(Dataset &)
{
    refuseAbove(DekkhotellPeriodeStatus(), 2,
                "Du kan ikke redigere dekk på en reservasjon som har status \"Utlevert "
                "dekk/Fakturert\"!");
}

void TMaindatamodule::tblDHDekkBeforeDelete(Dataset &)
{
    refuseAbove(DekkhotellPeriodeStatus(), 2,
                "Du kan ikke slette dekk på en reservasjon som har status \"Utlevert "
                "dekk/Fakturert\"!");
}

void TMaindatamodule::tblDHDekkNewRecord(Dataset &ds)
{
    auto f = [&ds](const char *n) -> Field & { return ds.fieldByName(QString::fromLatin1(n)); };
    f("DHD_ID").setValue(GetID(QStringLiteral("DHD_ID"), QStringLiteral("Dekkhotell dekk")));
    // The link to the period is set here, so the tyre belongs to the period that is current at the
    // moment of the insert.
    if (tblDHReservasjon->isActive() && !tblDHReservasjon->isEmpty())
        f("DHD_DHR_ID").setValue(tblDHReservasjon->fieldByName(QStringLiteral("DHR_ID")).value());
    for (const char *n : {"DHD_PIGG", "DHD_LETTMETALL", "DHD_STAAL", "DHD_SKADE"})
        f(n).setAsBoolean(false);
    // The texts begin as "-" and the measures as 0, so a wheel can be stored before its details
    // are known; its dimension then reads "0/0-0".
    f("DHD_MERKE").setValue(QStringLiteral("-"));
    f("DHD_TYPE").setValue(QStringLiteral("-"));
    for (const char *n : {"DHD_BREDDE", "DHD_HOYDE", "DHD_PROFIL", "DHD_MONSTER"})
        f(n).setValue(0);
    // Tyres taken in during the first half of the year are the winter set coming off.
    f("DHD_SOMMER").setAsBoolean(platform::ShopClock::today().month() > 6);
}

void TMaindatamodule::tblDHDekkBeforePost(Dataset &ds)
{
    // Studs do not exist on a summer tyre, so the flag is cleared whatever was ticked. This also
    // covers a tyre changed from winter to summer.
    if (ds.fieldByName(QStringLiteral("DHD_SOMMER")).asBoolean())
        ds.fieldByName(QStringLiteral("DHD_PIGG")).setAsBoolean(false);
    // A new wheel does not stamp the period; a changed one does.
    if (ds.state() == DatasetState::Edit)
        DekkhotellDekkEndret(ds);
}

// A changed wheel stamps its period with the server's time.
void TMaindatamodule::DekkhotellDekkEndret(Dataset &ds)
{
    // statement_timestamp() gives the time of this statement. now() would give the start of the
    // transaction, which can lie well before it.
    dbMain->exec(QStringLiteral("update dekkhotellreservasjon set dhr_dekk_oppdatert = "
                                "statement_timestamp()::timestamp where dhr_id = :id"),
                 {{QStringLiteral("id"), ds.fieldByName(QStringLiteral("DHD_DHR_ID")).value()}});
}

void TMaindatamodule::tblDHDekkAfterPost(Dataset &ds)
{
    // The refresh also sets off DekkhotellRefreshKjede, and through it the period row is read
    // again with the time that DekkhotellDekkEndret wrote by SQL.
    ds.refresh();
}

// The row carries its own DHD_DHR_ID, so it is the earlier period that gets the stamp, not the one
// shown on the form.
void TMaindatamodule::qryForrigeSesongBeforePost(Dataset &ds)
{
    if (ds.state() == DatasetState::Edit)
        DekkhotellDekkEndret(ds);
}

void TMaindatamodule::tblDHDekkCalcFields(Dataset &ds)
{
    auto f = [&ds](const char *n) -> Field & { return ds.fieldByName(QString::fromLatin1(n)); };
    f("Dimensjon")
        .setValue(Dimensjon(f("DHD_BREDDE").asFloat(), f("DHD_PROFIL").asFloat(),
                            f("DHD_HOYDE").asFloat()));
    // Summer is tested first and outranks the stud flag. The rim text works the same way: light
    // alloy comes before steel, and with neither ticked the text is empty.
    f("Dekk").setValue(f("DHD_SOMMER").asBoolean() ? L("Sommerdekk")
                       : f("DHD_PIGG").asBoolean() ? L("M+S Pigg")
                                                   : L("M+S"));
    f("Felg").setValue(f("DHD_LETTMETALL").asBoolean() ? L("Lettmetallfelg")
                       : f("DHD_STAAL").asBoolean()    ? L("Stålfelg")
                                                       : QString());
}

// ---- the order lines of a period -------------------------------------------------------

void TMaindatamodule::tblDHOrdrelinjeBeforeInsert(Dataset &)
{
    // The limit is 3 for order lines, so just an invoiced period refuses them. The edit and delete
    // guards below use the same limit.
    refuseAbove(DekkhotellPeriodeStatus(), 3,
                "Du kan ikke legge til en ordrelinje på en reservasjon som har status "
                "\"Fakturert\"!");
}

void TMaindatamodule::tblDHOrdrelinjeBeforeEdit(Dataset &)
{
    refuseAbove(DekkhotellPeriodeStatus(), 3,
                "Du kan ikke redigere en ordrelinje på en reservasjon som har status "
                "\"Fakturert\"!");
}

void TMaindatamodule::tblDHOrdrelinjeBeforeDelete(Dataset &)
{
    refuseAbove(DekkhotellPeriodeStatus(), 3,
                "Du kan ikke slette en ordrelinje på en reservasjon som har status "
                "\"Fakturert\"!");
}

void TMaindatamodule::tblDHOrdrelinjeNewRecord(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("DHO_ID"))
        .setValue(GetID(QStringLiteral("DHO_ID"), QStringLiteral("Dekkhotell ordrelinje")));
    if (tblDHReservasjon->isActive() && !tblDHReservasjon->isEmpty())
        ds.fieldByName(QStringLiteral("DHO_DHR_ID"))
            .setValue(tblDHReservasjon->fieldByName(QStringLiteral("DHR_ID")).value());
    // A quantity of 1 is in place before an item is chosen, which matters because the price lookup
    // sends the quantity along.
    ds.fieldByName(QStringLiteral("DHO_ANTALL")).setValue(1);
    ds.fieldByName(QStringLiteral("DHO_SESONGVARE")).setAsBoolean(true);
}

// Looks up the item and fills in its name, price, discount and cost. It runs as the item number is
// being assigned, so an abort here keeps the former number and leaves the other fields untouched.
void TMaindatamodule::tblDHOrdrelinjeDHO_VA_IDChange(Field &f)
{
    Dataset &ds = f.dataset();
    if (!ds.isEditing())
        return;
    Dataset &a = *tblDHAvtale;
    const bool harAvtale = a.isActive() && !a.isEmpty();
    // Without an agreement, or without a customer on it, this is null. The item is still looked
    // up, and the price lookup further down receives an empty text for the customer.
    const QVariant kunde =
        harAvtale ? a.fieldByName(QStringLiteral("DHA_KU_ID")).value() : QVariant();
    const QString vaId = f.asString();
    Query &v = *qryVareInfo;
    // qryVareInfo is a shared query that may still be open with another item, so it is closed
    // before its parameters are changed, and closed again on both ways out below.
    v.close();
    v.setParam(QStringLiteral("ku_id"), kunde, QMetaType(QMetaType::Int));
    v.setParam(QStringLiteral("or_fra_av_ku_id"), Innstill(dbMain.get()).IN_AV_KU_ID().value(),
               QMetaType(QMetaType::Int));
    v.setParam(QStringLiteral("va_id"), vaId, QMetaType(QMetaType::QString));
    v.open();
    if (v.isEmpty()) {
        v.close();
        platform::showInformation(L("Varenummer %1 finnes ikke i databasen.").arg(vaId) +
                                  QLatin1Char('\n') +
                                  L("Du må registrere varen i varearkivet før du bruker den på en "
                                    "ordre"));
        platform::abortSilently();
    }
    auto l = [&ds](const char *n) -> Field & { return ds.fieldByName(QString::fromLatin1(n)); };
    l("DHO_BETEGNELSE").setValue(v.fieldByName(QStringLiteral("va_navn")).value());
    // In central mode FinnKundePris puts its answer in tblVarePris, and the price before discount
    // is stored with the discount beside it. Otherwise the item's own va_prisut is used, with
    // discount and cost at 0.
    if (centrallyManaged()) {
        Dataset &r = *tblDHReservasjon;
        const QString avdeling = r.isActive() && (r.isEditing() || !r.isEmpty())
                                     ? r.fieldByName(QStringLiteral("DHR_AV_KU_ID")).asString()
                                     : QString();
        const QString bruker = Sesjon().LoginAnNavn;
        const QString avtale =
            harAvtale ? a.fieldByName(QStringLiteral("KundeAvtale")).asString() : QString();
        // The quantity travels as text with up to 15 significant digits: 4 becomes "4" and 2.5
        // becomes "2.5", always with a point. A lookup that succeeds without a row counts as a
        // failure.
        const bool ok =
            FinnKundePris(avdeling, bruker, kunde.isNull() ? QString() : kunde.toString(), avtale,
                          vaId, QString::number(l("DHO_ANTALL").asFloat(), 'g', 15)) &&
            !tblVarePris->isEmpty();
        // On failure each value is 0. The line then gets no price instead of keeping the one from
        // the item it had before.
        auto svar = [&](const char *n) {
            return ok ? tblVarePris->fieldByName(QString::fromLatin1(n)).asFloat() : 0.0;
        };
        l("DHO_RABATTSATS").setValue(svar("DiscountPercentage"));
        l("DHO_PRIS").setValue(svar("PriceBeforeDiscountExclVat"));
        l("DHO_KOSTPRIS").setValue(svar("AverageCostprice"));
    } else {
        l("DHO_PRIS").setValue(v.fieldByName(QStringLiteral("va_prisut")).asFloat());
        l("DHO_RABATTSATS").setValue(0.0);
        l("DHO_KOSTPRIS").setValue(0.0);
    }
    v.close();
}

void TMaindatamodule::tblDHOrdrelinjeCalcFields(Dataset &ds)
{
    const double antall = ds.fieldByName(QStringLiteral("DHO_ANTALL")).asFloat();
    const double pris = ds.fieldByName(QStringLiteral("DHO_PRIS")).asFloat();
    const double rabatt = ds.fieldByName(QStringLiteral("DHO_RABATTSATS")).asFloat();
    // The discount is a percentage of the line's sum: 4 pieces at 500 with 10 gives 2000 - 200 =
    // 1800. Nothing is rounded here.
    ds.fieldByName(QStringLiteral("PrisTotalt"))
        .setValue(antall * pris - antall * pris * rabatt / 100.0);
}

// Prices every order line of the period afresh, by sending each one through the same item lookup
// as when the item was first chosen. Each edit meets the status guard, so an invoiced period stops
// it at the first line.
void TMaindatamodule::OppdterDekkhotellOrdrelinjer()
{
    Table &o = *tblDHOrdrelinje;
    if (!o.isActive() || o.isEmpty())
        return;
    platform::ControlsDisabled hidden(o);
    // Taken before the loop, which leaves the table at its end, so that the user's line can be
    // found again.
    const platform::Bookmark here = o.bookmark();
    o.first();
    while (!o.eof()) {
        o.edit();
        Field &va = o.fieldByName(QStringLiteral("DHO_VA_ID"));
        // The value does not change; setting it again is what runs the validation and with it the
        // price lookup. It must stand between edit and post, since the lookup does nothing in a
        // row that is not being edited.
        va.setValue(va.value());
        o.post();
        o.next();
    }
    if (o.bookmarkValid(here))
        o.gotoBookmark(here);
}

// ---- the locations ---------------------------------------------------------------------

void TMaindatamodule::ApneLokasjonerPaa(const QVariant &dhlId)
{
    Query &l = *tblDHLokasjon;
    // A list that is not open stays closed; it reads fresh usage when it is opened.
    if (!l.isActive())
        return;
    // Usage is counted in the query itself, so the whole of it is run again. That loses the
    // position, which is why callers read the id before they come here.
    l.close();
    l.open();
    if (!dhlId.isNull())
        l.locate(QStringLiteral("DHL_ID"), dhlId);
}

void TMaindatamodule::tblDHLokasjonBeforeDelete(Dataset &ds)
{
    // Brukt covers periods below status 3. A location named by handed out or invoiced periods
    // passes this check and is stopped by the database in tblDHLokasjonAfterDelete.
    if (ds.fieldByName(QStringLiteral("Brukt")).asBoolean())
        throw platform::Error(L("Du kan ikke slette en lokasjon som er i bruk!"));
}

void TMaindatamodule::tblDHLokasjonAfterPost(Dataset &ds)
{
    // Read before the store and the reopening, so that the location just saved is the one selected
    // afterwards.
    const QVariant id = ds.fieldByName(QStringLiteral("DHL_ID")).value();
    ds.applyUpdates();
    ApneLokasjonerPaa(id);
}

void TMaindatamodule::tblDHLokasjonAfterDelete(Dataset &ds)
{
    // After the delete the dataset stands on a neighbouring row, and that one becomes the
    // selection. If the last location was removed there is none to select.
    const QVariant id =
        ds.isEmpty() ? QVariant() : ds.fieldByName(QStringLiteral("DHL_ID")).value();
    try {
        ds.applyUpdates();
    } catch (const platform::DatabaseError &e) {
        // Invoiced periods still name the location: it comes back, as it is in use.
        ds.cancelUpdates();
        // 23503 is PostgreSQL's code for a foreign key violation. It gets the same text as
        // tblDHLokasjonBeforeDelete gives; any other database error goes on unchanged after the
        // cache has been reset.
        if (e.code() == QLatin1String("23503"))
            throw platform::Error(L("Du kan ikke slette en lokasjon som er i bruk!"));
        throw;
    }
    ApneLokasjonerPaa(id);
}

void TMaindatamodule::tblDHLokasjonAfterCancel(Dataset &ds)
{
    ds.applyUpdates();
}

void TMaindatamodule::tblDHLokasjonCalcFields(Dataset &ds)
{
    // The query gives null for a location without open periods and an empty text for one whose
    // customer has no name or is not found. Testing for null, not for an empty text, keeps such a
    // shelf marked as in use.
    ds.fieldByName(QStringLiteral("Brukt"))
        .setValue(!ds.fieldByName(QStringLiteral("Kundenavn")).isNull());
}

// ---- the refresh chain -----------------------------------------------------------------

void TMaindatamodule::DekkhotellRefreshKjede(Dataset &origin)
{
    // The others follow with their own refresh handlers off, so the chain runs once.
    Dataset *const kjede[] = {tblDHAvtale, tblDHReservasjon, tblDHDekk, tblDHOrdrelinje};
    // The handlers are put back by the destructor, so they return also when one of the refreshes
    // below throws. Without that, later refreshes would no longer reach the other datasets.
    struct Frakoblet
    {
        std::vector<std::pair<Dataset *, Dataset::Event>> handlers;
        ~Frakoblet()
        {
            for (auto &[ds, h] : handlers)
                ds->afterRefresh = std::move(h);
        }
    } frakoblet;
    // All four are switched off before the first refresh; doing it one at a time would let an
    // early refresh start the chain again through a dataset not yet reached.
    for (Dataset *ds : kjede) {
        frakoblet.handlers.emplace_back(ds, ds->afterRefresh);
        ds->afterRefresh = nullptr;
    }
    for (Dataset *ds : kjede) {
        // The origin has just been refreshed. A dataset that is closed, being edited or holding
        // cached changes is passed over, because a refresh could discard what the user has
        // entered.
        if (ds == &origin || ds->state() != DatasetState::Browse || ds->updatesPending())
            continue;
        // The two masters re-read just their current row, so the position the details hang on does
        // not move. Tyres and order lines are read in full, which also brings in rows added or
        // removed elsewhere.
        if (ds == tblDHAvtale || ds == tblDHReservasjon)
            ds->refreshRecord();
        else
            ds->refresh();
    }
}

// ---- the customer's mobile number ------------------------------------------------------

void TMaindatamodule::SjekkOmMobilSkalOppdateresDekkhotell(int KuId, const QString &Mobilnr)
{
    // The question concerns tyre installations alone; elsewhere the call returns without touching
    // the database.
    if (!inTyreInstallation())
        return;
    const QVariantMap ku{{QStringLiteral("ku"), KuId}};
    int antall = 0;
    // A failing count is shown and then ends the matter here. It does not reach the caller, whose
    // own work on the customer goes on.
    try {
        antall = dbMain
                     ->scalar(QStringLiteral("select count(*) from dekkhotellavtale "
                                             "where dha_ku_id = :ku and dha_status < 3"),
                              ku)
                     .toInt();
    } catch (const std::exception &e) {
        platform::showMessage(platform::errorText(e));
        platform::Pause::wait(1000);
        return;
    }
    if (antall <= 0)
        return;
    const QString n = QString::number(antall);
    if (!platform::askYesNo(L("Det finnes ") + n +
                                L(" aktiv(e) Dekkhotellavtaler på denne kunden i Dekkhotellet "
                                  "ditt. Vil du oppdatere den/disse med det nye mobilnummeret?"),
                            platform::Button::No))
        return;
    // From four agreements upwards a second question is asked: 3 gives one question, 4 gives two.
    // Both have No as the default, so pressing Enter changes nothing.
    if (antall >= 4 &&
        !platform::askYesNo(L("Er du helt sikker på at du vil oppdatere ") + n +
                                L(" aktiv(e) Dekkhotellavtaler på denne kunden i Dekkhotellet "
                                  "ditt? Samtlige av disse vil da få samme mobilnummer!"),
                            platform::Button::No))
        return;
    try {
        // In PostgreSQL a failed statement makes the rest of its transaction unusable. The
        // savepoint limits that to this update, so work the caller may have begun in the same
        // transaction can still be completed.
        platform::withSavepoint(*dbMain, [&] {
            dbMain->exec(QStringLiteral("update dekkhotellavtale set dha_innkalling_mobil = :mobil "
                                        "where dha_ku_id = :ku and dha_status < 3"),
                         {{QStringLiteral("mobil"), Mobilnr}, {QStringLiteral("ku"), KuId}});
        });
    } catch (const std::exception &e) {
        platform::showMessage(platform::errorText(e));
        platform::Pause::wait(1000);
        return;
    }
    // The open agreement of that customer shows the new number, so that its next store
    // does not write the old one back.
    Dataset &a = *tblDHAvtale;
    // An agreement that is being edited or has cached changes is left alone, since reading it
    // again would discard them. The customer is compared because the open agreement may belong to
    // someone else.
    if (a.isActive() && !a.isEmpty() && a.state() == DatasetState::Browse && !a.updatesPending() &&
        a.fieldByName(QStringLiteral("DHA_KU_ID")).asInteger() == KuId)
        a.refreshRecord();
}
