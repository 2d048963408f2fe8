/*
 * Owns the datasets behind the article window and wires them to their event handlers. The article
 * in tblVare is the centre: stock, sub-articles, aliases, car models, net prices, statistics and
 * tyre and rim data hang on it through dsVare. The constructor builds the datasets without a
 * connection and SetConnection hands one out, so it has to run before they are opened. LocateVare
 * loads an article; saving one runs the checks, the insert of stock rows and fee sub-article, and
 * then a fresh LocateVare. frmVare is optional, and each handler here that uses it tests it first.
 */
#include "VareDatamodule.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "shared/Generic.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QSqlQuery>
#include <cmath>

using namespace platform;

// The shared pointer to the module is null at start, and the destructor clears it again when it
// points at the module being destroyed.
TVareDatamodule *VareDatamodule = nullptr;

namespace {

// Article numbers compare without letter case; a text parameter would make them case-sensitive.
const char *kVareSql = "select * from vare where va_id = :va_id::citext";

// Stock per department with what is on order from suppliers and promised to
// customers. In centrally managed mode only orders with status 2 count as promised.
const char *kBeholdningSql = R"(select b.*, a.av_id, a.av_aktiv, k.ku_navn, k.ku_adresse1,
  (select case when sum(bl.bl_bestilt - bl.bl_levert) > 0
               then sum(bl.bl_bestilt - bl.bl_levert) end
     from bestillinglinje bl join bestilling be on be.be_id = bl.bl_be_id
    where bl.bl_va_id = b.bh_va_id and be.be_status < 3 and be.be_av_ku_id = b.bh_av_ku_id)
    as ibestilling,
  coalesce((select sum(ol.ol_levert)
              from ordrelinje ol join ordre o on o.or_id = ol.ol_or_id
             where ol.ol_va_id = b.bh_va_id and o.or_fra_av_ku_id = b.bh_av_ku_id
               and (o.or_status = 2 or (o.or_status = 3 and :bare_status2::int = 0))), 0)
  + coalesce((select sum(dho.dho_antall)
                from dekkhotellordrelinje dho
                join dekkhotellreservasjon dhr on dhr.dhr_id = dho.dho_dhr_id
               where dho.dho_va_id = b.bh_va_id and dhr.dhr_status < 3
                 and dhr.dhr_av_ku_id = b.bh_av_ku_id), 0) as iordre
from beholdning b
join avdeling a on a.av_ku_id = b.bh_av_ku_id
left join kunde k on k.ku_id = a.av_ku_id
where b.bh_va_id = :va_id::citext
order by a.av_id)";

// One set-based statement: only the departments without a row get one.
const char *kInsertBeholdningSql =
    R"(insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall, bh_lokasjon,
                        bh_siste_beholdning, bh_siste_beholdning_dato)
select :va_id::citext, a.av_ku_id, 0, null, 0.0, statement_timestamp()::timestamp
  from avdeling a
 where a.av_ku_id is not null
   and not exists (select 1 from beholdning b
                    where b.bh_va_id = :va_id::citext and b.bh_av_ku_id = a.av_ku_id)
on conflict (bh_va_id, bh_av_ku_id) do nothing)";

// The article and the rows that hang on it go in one statement, so that a refusal
// (rim data, stock counts) leaves every one of them in place.
const char *kDeleteVareSql = R"(with d1 as (delete from dekk where de_va_id = :OLD_VA_ID),
  d2 as (delete from beholdning where bh_va_id = :OLD_VA_ID),
  d3 as (delete from delvare where dv_mor_va_id = :OLD_VA_ID or dv_datter_va_id = :OLD_VA_ID),
  d4 as (delete from monteringsvare where mo_va_id = :OLD_VA_ID),
  d5 as (delete from modellvare where mv_va_id = :OLD_VA_ID)
delete from vare where va_id = :OLD_VA_ID)";

// Each account is judged by itself: it changes only where it is blank or equal to the old one.
// With :GmlKonto 3000 and :NyKonto 3010, a group on 3000 or without an account gets 3010, while a
// group on 3050 keeps it. If :GmlKonto is null the comparison is never true, so only blank
// accounts are filled.
const char *kOppdaterKontoerSql = R"(update varegruppe
   set vg_salgskonto = case when coalesce(vg_salgskonto, '') = '' or vg_salgskonto = :GmlKonto
                            then :NyKonto else vg_salgskonto end,
       vg_salgskonto_fritt = case when coalesce(vg_salgskonto_fritt, '') = ''
                                       or vg_salgskonto_fritt = :GmlKontoFritt
                                  then :NyKontoFritt else vg_salgskonto_fritt end
 where vg_id in (select item from fnexpand(:vg_id)))";

// The fee sub-articles removed are those equal to the groups' fee articles as they
// were before this statement; other sub-articles stay.
const char *kSlettMiljoavgiftSql = R"(with grupper as (
  select vg_id, vg_va_avgift_id from varegruppe where vg_id in (select item from fnexpand(:vg_id))),
slett as (
  delete from delvare d using vare v, grupper g
   where v.va_id = d.dv_mor_va_id and v.va_vg_id = g.vg_id
     and d.dv_datter_va_id = g.vg_va_avgift_id)
update varegruppe set vg_va_avgift_id = :NyAvgift::citext
 where vg_id in (select vg_id from grupper))";

// The groups are updated in the first step, and the ids it returns decide which articles get the
// fee as a sub-article with quantity 1. An article that already has it keeps its row and quantity,
// and the fee article does not get itself. With a null :NyAvgift the join on f finds nothing, so
// the groups lose their fee and no sub-article is added.
const char *kOppdaterMiljoavgiftSql = R"(with grupper as (
  update varegruppe set vg_va_avgift_id = :NyAvgift::citext
   where vg_id in (select item from fnexpand(:vg_id)) returning vg_id)
insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall)
select v.va_id, f.va_id, 1
  from vare v join grupper g on g.vg_id = v.va_vg_id
  join vare f on f.va_id = :NyAvgift::citext
 where v.va_id <> f.va_id
   and not exists (select 1 from delvare d
                    where d.dv_mor_va_id = v.va_id and d.dv_datter_va_id = f.va_id)
on conflict do nothing)";

// True for null, for an empty text and for a text of spaces alone, so a number or name of blanks
// does not pass the checks before post.
bool isBlank(const Field &f)
{
    return f.isNull() || f.asString().trimmed().isEmpty();
}

} // namespace

// The order of the blocks matters: a data source takes its dataset when it is created, and a
// detail query takes dsVare, dsDelvare or dsBilmerke as its master, so each master has to exist
// before its details. Connections come last, when all the queries are children of the module.
TVareDatamodule::TVareDatamodule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("VareDatamodule"));

    // The query becomes a direct child of the module, which is what SetConnection and the
    // destructor search for. It starts with no connection.
    auto query = [this](const char *name, const QString &sql = QString()) {
        auto *q = new Query(nullptr, this);
        q->setObjectName(QString::fromLatin1(name));
        if (!sql.isEmpty())
            q->setSql(sql);
        return q;
    };
    // As for the queries, the parent is the module and the connection comes later. A null index
    // leaves the sort order unset.
    auto table = [this](const char *name, const char *tableName, const char *index) {
        auto *t = new Table(nullptr, this);
        t->setObjectName(QString::fromLatin1(name));
        t->setTableName(QString::fromLatin1(tableName));
        if (index)
            t->setIndexFieldNames(QString::fromLatin1(index));
        return t;
    };
    // The data source is a direct child too, so that the destructor can find it and cut its
    // handlers.
    auto source = [this](const char *name, Dataset *ds) {
        auto *s = new DataSource(ds, this);
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };

    // The article.
    tblVare = query("tblVare", S(kVareSql));
    tblVare->setUpdateTable(QStringLiteral("vare"));
    tblVare->setKeyFields(QStringLiteral("VA_ID"));
    // Replaces a plain delete of the row, so that the tyre data, stock, sub-article, assembly and
    // car model rows go together with the article.
    tblVare->setDeleteSql(S(kDeleteVareSql));
    tblVare
        ->declareField(QStringLiteral("VA_PRIS_INKL_MVA"), FieldKind::Calculated,
                       QMetaType(QMetaType::Double))
        .setDisplayFormat(QStringLiteral("0.00"));
    // A percentage: two decimals at most, as the shop reads it ("49,69").
    tblVare
        ->declareField(QStringLiteral("VA_DB"), FieldKind::Calculated, QMetaType(QMetaType::Double))
        .setDisplayFormat(QStringLiteral("0.##"));
    // Runs ahead of each open to fetch the VAT rate that tblVareCalcFields needs for the rows
    // about to be read.
    tblVare->beforeOpen = [this](Dataset &ds) { tblVareBeforeOpen(ds); };
    tblVare->afterOpen = [this](Dataset &ds) { tblVareAfterOpen(ds); };
    tblVare->onNewRecord = [this](Dataset &ds) { tblVareNewRecord(ds); };
    tblVare->beforePost = [this](Dataset &ds) { tblVareBeforePost(ds); };
    tblVare->afterPost = [this](Dataset &ds) { tblVareAfterPost(ds); };
    tblVare->beforeDelete = [this](Dataset &ds) { tblVareBeforeDelete(ds); };
    tblVare->onCalcFields = [this](Dataset &ds) { tblVareCalcFields(ds); };
    // tblVarePostError throws a readable error for a number already in use. For other errors it
    // returns without touching the action, so the dataset's own handling goes on.
    tblVare->onPostError = [](Dataset &ds, const std::exception &e, ErrorAction &) {
        tblVarePostError(ds, e);
    };
    tblVare->onDeleteError = [](Dataset &, const std::exception &e, ErrorAction &) {
        auto *db = dynamic_cast<const DatabaseError *>(&e);
        // 23503 is PostgreSQL's code for a foreign key violation: some other table still refers to
        // the article. Other errors are left to the dataset's own handling.
        if (db && db->code() == QLatin1String("23503"))
            throw Error(QStringLiteral("Varen kan ikke fjernes fordi den har relasjoner i andre "
                                       "tabeller."));
    };
    // The article number can be typed in only while the article is being inserted or edited;
    // afterCancel and tblVareAfterPost lock it again.
    tblVare->afterInsert = [this](Dataset &) {
        if (frmVare)
            frmVare->SettVarenummerRedigerbart(true);
    };
    // Takes the handler as it stands now, so afterInsert has to be assigned before this line.
    tblVare->afterEdit = tblVare->afterInsert;
    tblVare->afterCancel = [this](Dataset &) {
        if (frmVare)
            frmVare->SettVarenummerRedigerbart(false);
    };
    // Tyre data being edited is dropped before the article itself is cancelled, while the article
    // it belongs to is still in place.
    tblVare->beforeCancel = [this](Dataset &) { AvbrytDekk(); };
    tblVare->afterScroll = [this](Dataset &) {
        if (frmVare)
            frmVare->tblVareAfterScroll();
    };
    dsVare = source("dsVare", tblVare);
    // Changes of data and of state end in the same method, since what the window shows depends
    // both on the article and on whether it is being edited.
    dsVare->onDataChange = [this](DataSource &, Field *) { dsVareDataChange(); };
    dsVare->onStateChange = [this](DataSource &) { dsVareDataChange(); };

    tblLeverandor = table("tblLeverandor", "leverandor", "LE_NAVN");
    dsLeverandor = source("dsLeverandor", tblLeverandor);

    // Groups.
    tblVaregruppe = table("tblVaregruppe", "varegruppe", "VG_ID");
    tblVaregruppe->onNewRecord = [this](Dataset &ds) { tblVaregruppeNewRecord(ds); };
    tblVaregruppe->beforeEdit = [this](Dataset &ds) { tblVaregruppeBeforeEdit(ds); };
    tblVaregruppe->beforePost = [this](Dataset &ds) { tblVaregruppeBeforePost(ds); };
    tblVaregruppe->afterPost = [this](Dataset &ds) { tblVaregruppeAfterPost(ds); };
    // Only notes that the mother group was touched. tblVaregruppeBeforePost then inherits from the
    // new mother, and tblVaregruppeAfterPost passes the fee on and clears the mark.
    tblVaregruppe->declareField(QStringLiteral("VG_MOR_VG_ID")).onChange = [this](Field &) {
        MorVaregruppeEndret = true;
    };
    dsVaregruppe = source("dsVaregruppe", tblVaregruppe);
    // A group without a mother counts as having mother 0, so the top groups come ahead of those
    // under a mother with a positive id. Groups with the same mother are sorted by name.
    qryVaregruppeSok =
        query("qryVaregruppeSok",
              QStringLiteral("select * from varegruppe order by coalesce(case when vg_mor_vg_id is "
                             "null then 0 else vg_mor_vg_id end,-1), vg_navn"));
    dsVaregruppeSok = source("dsVaregruppeSok", qryVaregruppeSok);

    // Invoiced, exported and internally invoiced lines, by the invoice date's year, month
    // and ISO week.
    auto statistikk = [](const char *where) {
        // The text passed in has to end in a where clause, because the status condition is added
        // to it with "and"; joins may come before it. Nulls count as 0. Four delivered at 100 with
        // 10 percent discount and cost price 60 give 4 * 100 * 90 / 100 = 360 in turnover and 360
        // - 4 * 60 = 120 in contribution.
        return QStringLiteral(
                   "select extract(year from o.or_fakturadato)::int as Vs_Aar,\n"
                   "       extract(month from o.or_fakturadato)::int as Vs_Mnd,\n"
                   "       extract(week from o.or_fakturadato)::int as Vs_Uke,\n"
                   "       sum(coalesce(l.ol_levert, 0) * coalesce(l.ol_pris, 0)\n"
                   "           * (100 - coalesce(l.ol_rabattprosent, 0)) / 100) as Vs_OmsEksMva,\n"
                   "       sum(coalesce(l.ol_levert, 0) * coalesce(l.ol_pris, 0)\n"
                   "           * (100 - coalesce(l.ol_rabattprosent, 0)) / 100\n"
                   "           - coalesce(l.ol_levert, 0) * coalesce(l.ol_kostpris, 0)) as "
                   "Vs_Dekningsbidrag,\n"
                   "       sum(coalesce(l.ol_levert, 0)) as Vs_Antall\n"
                   "from ordrelinje l join ordre o on o.or_id = l.ol_or_id\n") +
               QString::fromLatin1(where) +
               QStringLiteral("\n  and o.or_status in (4, 5, 7) and o.or_fakturadato is not null\n"
                              "group by 1, 2, 3\norder by 1, 2, 3");
    };
    // Takes :va_id from the article in dsVare, so the figures follow the article shown.
    qryStatistikk = query("qryStatistikk", statistikk("where l.ol_va_id = :va_id"));
    qryStatistikk->setReadOnly(true);
    qryStatistikk->setMasterSource(dsVare);
    // Has no master source, unlike the article's statistics: :vg_id has to be set before it is
    // opened.
    qryVaregruppeStatistikk =
        query("qryVaregruppeStatistikk",
              statistikk("join vare va on va.va_id = l.ol_va_id\n"
                         "where va.va_vg_id in (select item from fnexpand(:vg_id))"));
    qryVaregruppeStatistikk->setReadOnly(true);

    // Stock.
    qryBeholdning = query("qryBeholdning", S(kBeholdningSql));
    // The rows come from a join with computed columns, so the table that edits are written to has
    // to be named.
    qryBeholdning->setUpdateTable(QStringLiteral("beholdning"));
    qryBeholdning->setMasterSource(dsVare);
    // Set before each execution and not once, so a change of mode takes effect the next time the
    // stock is read. With 1 only orders in status 2 are counted; with 0 those in status 3 are
    // counted as well.
    qryBeholdning->beforeExecute = [this](Query &q) {
        q.setParam(QStringLiteral("bare_status2"), sentralstyrt() ? 1 : 0);
    };
    qryBeholdning->declareField(QStringLiteral("Disponibelt"), FieldKind::Calculated,
                                QMetaType(QMetaType::Double));
    // What is left when the promised quantity is taken off the stock: 10 in stock and 3 promised
    // give 7, and 2 in stock and 5 promised give -3. Goods on order from suppliers are not added.
    qryBeholdning->onCalcFields = [](Dataset &ds) {
        ds.fieldByName(QStringLiteral("Disponibelt"))
            .setValue(ds.fieldByName(QStringLiteral("BH_ANTALL")).asFloat() -
                      ds.fieldByName(QStringLiteral("IOrdre")).asFloat());
    };
    dsBeholdning = source("dsBeholdning", qryBeholdning);
    qryInsertBeholdning = query("qryInsertBeholdning", S(kInsertBeholdningSql));

    // Sub-articles.
    tblDelvare = query("tblDelvare",
                       QStringLiteral("select * from delvare where dv_mor_va_id = :va_id::citext"));
    tblDelvare->setUpdateTable(QStringLiteral("delvare"));
    tblDelvare->setMasterSource(dsVare);
    tblDelvare->declareField(QStringLiteral("Navn"), FieldKind::Calculated,
                             QMetaType(QMetaType::QString));
    tblDelvare->onCalcFields = [this](Dataset &ds) { tblDelvareCalcFields(ds); };
    // The mother is filled in from the article shown, so the user only has to give the
    // sub-article.
    tblDelvare->onNewRecord = [this](Dataset &ds) {
        ds.fieldByName(QStringLiteral("DV_MOR_VA_ID"))
            .setValue(tblVare->fieldByName(QStringLiteral("VA_ID")).value());
    };
    // Checked as soon as the number is entered, not at post, so a sub-article that would close a
    // ring is rejected at once.
    tblDelvare->declareField(QStringLiteral("DV_DATTER_VA_ID")).onChange = [this](Field &f) {
        tblDelvareDV_DATTER_VA_IDChange(f);
    };
    // Reads the record again after the save, so that the row shows what the server stored.
    tblDelvare->afterPost = [](Dataset &ds) { ds.refreshRecord(); };
    dsDelvare = source("dsDelvare", tblDelvare);
    tblDelvareOppslag =
        query("tblDelvareOppslag",
              QStringLiteral("select * from vare where va_id = :dv_datter_va_id::citext"));
    // Details in two steps: dsVare decides the sub-articles, and the current sub-article decides
    // the one article read here.
    tblDelvareOppslag->setMasterSource(dsDelvare);
    dsDelvareOppslag = source("dsDelvareOppslag", tblDelvareOppslag);
    // The lookup takes its number from the current row of tblDelvare, so it is opened after it and
    // closed along with it.
    tblDelvare->afterOpen = [this](Dataset &) { tblDelvareOppslag->open(); };
    tblDelvare->afterClose = [this](Dataset &) { tblDelvareOppslag->close(); };

    // Aliases and car models.
    qryVarealias = query("qryVarealias",
                         QStringLiteral("select * from varealias where vr_va_id = :va_id::citext"));
    qryVarealias->setUpdateTable(QStringLiteral("varealias"));
    // The article number alone does not identify a row, since an article can have several aliases;
    // the alias is therefore part of the key.
    qryVarealias->setKeyFields(QStringLiteral("VR_VA_ID;VR_ALIAS"));
    qryVarealias->setMasterSource(dsVare);
    qryVarealias->onNewRecord = [this](Dataset &ds) {
        ds.fieldByName(QStringLiteral("VR_VA_ID"))
            .setValue(tblVare->fieldByName(QStringLiteral("VA_ID")).value());
    };
    dsVarealias = source("dsVarealias", qryVarealias);
    qryModellvare = query(
        "qryModellvare",
        QStringLiteral("select mv.*, rtrim(bm.bm_navn) || ' ' || bd.bd_navn as merkeogmodell\n"
                       "  from modellvare mv\n"
                       "  join bilmodell bd on bd.bd_id = mv.mv_bd_id\n"
                       "  join bilmerke bm on bm.bm_id = bd.bd_bm_id\n"
                       " where mv.mv_va_id = :va_id::citext\n"
                       " order by bm.bm_navn, bd.bd_navn"));
    // The make and model text is put together from joined tables, so edits are directed to
    // modellvare alone.
    qryModellvare->setUpdateTable(QStringLiteral("modellvare"));
    qryModellvare->setMasterSource(dsVare);
    dsModellvare = source("dsModellvare", qryModellvare);
    tblBilmerke = table("tblBilmerke", "bilmerke", "BM_NAVN");
    dsBilmerke = source("dsBilmerke", tblBilmerke);
    tblBilmodell = table("tblBilmodell", "bilmodell", nullptr);
    // Shows only the models of the make that dsBilmerke stands on.
    tblBilmodell->setMasterFields(dsBilmerke, QStringLiteral("BM_ID"), QStringLiteral("BD_BM_ID"));
    // The id is fetched when the record is created, so the row has its key before it is posted.
    // Needs Maindatamodule to be set.
    tblBilmodell->onNewRecord = [](Dataset &ds) {
        ds.fieldByName(QStringLiteral("BD_ID"))
            .setValue(Maindatamodule->GetID(QStringLiteral("BD_ID"), QStringLiteral("Bilmodell")));
    };
    dsBilmodell = source("dsBilmodell", tblBilmodell);
    // The models depend on the current make and are opened once the makes are there.
    tblBilmerke->afterOpen = [this](Dataset &) { tblBilmodell->open(); };

    // Tyre and rim data: saved and cancelled with the article.
    tblDekk = table("tblDekk", "dekk", nullptr);
    tblDekk->setMasterFields(dsVare, QStringLiteral("VA_ID"), QStringLiteral("DE_VA_ID"));
    tblDekk->onNewRecord = [this](Dataset &ds) { tblDekkNewRecord(ds); };
    // Starting on the tyre data also puts the article in edit, so that saving or cancelling the
    // article covers both.
    tblDekk->beforeInsert = [this](Dataset &ds) { VareTilRedigering(ds); };
    tblDekk->beforeEdit = tblDekk->beforeInsert;
    tblDekk->afterPost = [](Dataset &ds) { ds.refreshRecord(); };
    // An error from the database is taken to mean missing fields: the user gets the message and
    // the post is aborted with the record still to be completed. Errors of other kinds keep the
    // dataset's own handling.
    tblDekk->onPostError = [](Dataset &, const std::exception &e, ErrorAction &action) {
        if (!dynamic_cast<const DatabaseError *>(&e))
            return;
        showMessage(QStringLiteral("Du må minimum fylle ut følgende felt før du får lagret: "
                                   "Dimensjon, Pris, Plyrating!"));
        action = ErrorAction::Abort;
    };
    dsDekk = source("dsDekk", tblDekk);
    tblFelg = table("tblFelg", "felg", nullptr);
    tblFelg->setMasterFields(dsVare, QStringLiteral("VA_ID"), QStringLiteral("FE_VA_ID"));
    tblFelg->onNewRecord = [this](Dataset &ds) { tblFelgNewRecord(ds); };
    // The same coupling as for the tyre data: a change to the rim data puts the article in edit.
    tblFelg->beforeInsert = [this](Dataset &ds) { VareTilRedigering(ds); };
    tblFelg->beforeEdit = tblFelg->beforeInsert;
    tblFelg->afterPost = [](Dataset &ds) { ds.refreshRecord(); };
    tblFelg->onPostError = [](Dataset &, const std::exception &e, ErrorAction &action) {
        if (!dynamic_cast<const DatabaseError *>(&e))
            return;
        showMessage(QStringLiteral("Du må minimum fylle ut følgende felt før du får lagret: "
                                   "Navn, Høyde og Bredde!"));
        action = ErrorAction::Abort;
    };
    dsFelg = source("dsFelg", tblFelg);
    // Each flag is true when the table is open and either has a row or has one being entered. The
    // test for open comes first, so a closed table is not asked about its rows. Shared by both
    // data sources, as both flags are passed in one call.
    auto knapper = [this](DataSource &, Field *) {
        if (frmVare)
            frmVare->SettDekkFelgKnapper(
                tblDekk->isActive() && (!tblDekk->isEmpty() || tblDekk->isEditing()),
                tblFelg->isActive() && (!tblFelg->isEmpty() || tblFelg->isEditing()));
    };
    dsDekk->onDataChange = knapper;
    dsFelg->onDataChange = knapper;

    // Customer and customer-group net prices.
    tblVarePrisKunde =
        query("tblVarePrisKunde",
              QStringLiteral("select * from varepris_kunde where vpku_va_id = :va_id::citext"));
    tblVarePrisKunde->setUpdateTable(QStringLiteral("varepris_kunde"));
    tblVarePrisKunde->setMasterSource(dsVare);
    tblVarePrisKunde->declareField(QStringLiteral("Kunde"), FieldKind::Calculated,
                                   QMetaType(QMetaType::QString));
    // Looks the name up in the database for each row calculated. A row without a customer gets an
    // empty name and no query is run.
    tblVarePrisKunde->onCalcFields = [this](Dataset &ds) {
        const Field &id = ds.fieldByName(QStringLiteral("VPKU_KU_ID"));
        ds.fieldByName(QStringLiteral("Kunde"))
            .setValue(id.isNull()
                          ? QString()
                          : scalar(QStringLiteral("select ku_navn from kunde where ku_id = :id"),
                                   {{QStringLiteral("id"), id.value()}})
                                .toString());
    };
    tblVarePrisKunde->onNewRecord = [this](Dataset &ds) {
        ds.fieldByName(QStringLiteral("VPKU_VA_ID"))
            .setValue(tblVare->fieldByName(QStringLiteral("VA_ID")).value());
    };
    dsVarePrisKunde = source("dsVarePrisKunde", tblVarePrisKunde);
    tblVarePrisGruppe = query(
        "tblVarePrisGruppe",
        QStringLiteral("select * from varepris_kundegruppe where vpkg_va_id = :va_id::citext"));
    tblVarePrisGruppe->setUpdateTable(QStringLiteral("varepris_kundegruppe"));
    tblVarePrisGruppe->setMasterSource(dsVare);
    // The customer-group name; read from the table until the main module holds the list.
    tblVarePrisGruppe->declareField(QStringLiteral("Kundegruppe"), FieldKind::Calculated,
                                    QMetaType(QMetaType::QString));
    // Same pattern as the customer name: one lookup per row, and none while the customer group is
    // empty.
    tblVarePrisGruppe->onCalcFields = [this](Dataset &ds) {
        const Field &id = ds.fieldByName(QStringLiteral("VPKG_KG_ID"));
        ds.fieldByName(QStringLiteral("Kundegruppe"))
            .setValue(id.isNull() ? QString()
                                  : scalar(QStringLiteral(
                                               "select kg_navn from kundegruppe where kg_id = :id"),
                                           {{QStringLiteral("id"), id.value()}})
                                        .toString());
    };
    tblVarePrisGruppe->onNewRecord = [this](Dataset &ds) {
        ds.fieldByName(QStringLiteral("VPKG_VA_ID"))
            .setValue(tblVare->fieldByName(QStringLiteral("VA_ID")).value());
    };
    dsVarePrisGruppe = source("dsVarePrisGruppe", tblVarePrisGruppe);

    // Group-wide updates of the settings window.
    qryOppdaterKontoer = query("qryOppdaterKontoer", S(kOppdaterKontoerSql));
    qrySlettMiljoavgift = query("qrySlettMiljoavgift", S(kSlettMiljoavgiftSql));
    qryOppdaterMiljoavgift = query("qryOppdaterMiljoavgift", S(kOppdaterMiljoavgiftSql));

    // These two run before SetConnection, which reaches only the queries that are children of the
    // module at the moment it is called.
    InitHistorikk();
    InitSalgsbudsjett();

    // Without a main module the datasets stay without a connection until SetConnection is called
    // from elsewhere, and scalar answers with an invalid value in the meantime.
    if (Maindatamodule) {
        SetConnection(Maindatamodule->dbMain.get());
        // Other windows keep lists of the groups and suppliers.
        Maindatamodule->FolgReferansetabell(tblVaregruppe, QStringLiteral("VAREGRUPPE"));
        Maindatamodule->FolgReferansetabell(tblLeverandor, QStringLiteral("LEVERANDOR"));
    }
}

// Qt deletes the children after this body has run, when the module's own members are already gone.
// The handlers cut here capture the module, so they have to be cleared while it is still whole.
TVareDatamodule::~TVareDatamodule()
{
    // The datasets go one by one with the module: no handler may reach one already gone.
    frmVare = nullptr;
    // The data sources are silenced first. Their handlers use several datasets at once, such as
    // knapper, which reads both tblDekk and tblFelg.
    for (DataSource *s : findChildren<DataSource *>(Qt::FindDirectChildrenOnly)) {
        s->onDataChange = nullptr;
        s->onStateChange = nullptr;
    }
    for (Dataset *d : findChildren<Dataset *>(Qt::FindDirectChildrenOnly)) {
        for (Dataset::Event *e :
             {&d->beforeOpen,   &d->afterOpen,     &d->beforeClose,  &d->afterClose,
              &d->beforeInsert, &d->onNewRecord,   &d->afterInsert,  &d->beforeEdit,
              &d->afterEdit,    &d->beforePost,    &d->afterPost,    &d->beforeCancel,
              &d->afterCancel,  &d->beforeDelete,  &d->afterDelete,  &d->beforeScroll,
              &d->afterScroll,  &d->beforeRefresh, &d->afterRefresh, &d->onCalcFields})
            *e = nullptr;
    }
    // Only when the pointer is to this module, so destroying a second instance does not take away
    // the one in use.
    if (VareDatamodule == this)
        VareDatamodule = nullptr;
}

// Covers direct children only. A query created later, or owned by another object, has to be given
// its connection separately. m_db serves the statements that are run without a dataset.
void TVareDatamodule::SetConnection(Connection *connection)
{
    m_db = connection;
    for (Query *q : findChildren<Query *>(Qt::FindDirectChildrenOnly))
        q->setConnection(connection);
}

// UlmaroStyrt, when set, decides alone and the host is not asked. With neither of them the answer
// is false.
bool TVareDatamodule::sentralstyrt() const
{
    if (UlmaroStyrt)
        return UlmaroStyrt();
    return genericHost() && genericHost()->IsUlmaroStyrt();
}

// Without a connection the result is an invalid QVariant, which callers see as no row found, an
// empty text or an empty default value.
QVariant TVareDatamodule::scalar(const QString &sql, const QVariantMap &params)
{
    if (!m_db)
        return {};
    return m_db->scalar(sql, params);
}

// Can be called repeatedly: an open group table is left alone and keeps its position.
void TVareDatamodule::InitiateDM()
{
    if (!tblVaregruppe->isActive())
        tblVaregruppe->open();
}

// Returns the number of rows, 0 for an unknown number; the dataset is then open but empty. The
// statement is set each time because LocateVareId2 puts other ones into the same dataset. Opening
// tblVare fires tblVareBeforeOpen and tblVareAfterOpen.
int TVareDatamodule::LocateVare(const QString &sVaId)
{
    tblVare->close();
    tblVare->setSql(S(kVareSql));
    tblVare->setParam(QStringLiteral("va_id"), sVaId, QMetaType(QMetaType::QString));
    tblVare->open();
    // Reopened after the article because its :va_id comes from there. After a save this also
    // brings in the stock rows that LagBeholdning has just added.
    qryBeholdning->close();
    qryBeholdning->open();
    return tblVare->recordCount();
}

// Tries the second article number first and the aliases only if that gives nothing, so a va_id2
// wins over an equal alias. tblVare keeps the statement that was used last until LocateVare sets
// the normal one back. Returns 0, with an open and empty dataset, when neither matches.
int TVareDatamodule::LocateVareId2(const QString &sVaId)
{
    tblVare->close();
    tblVare->setSql(QStringLiteral("select * from vare where va_id2 = :va_id::citext"));
    tblVare->setParam(QStringLiteral("va_id"), sVaId, QMetaType(QMetaType::QString));
    tblVare->open();
    if (tblVare->recordCount() > 0)
        return tblVare->recordCount();
    tblVare->close();
    tblVare->setSql(QStringLiteral("select vare.* from vare, varealias where vr_va_id = va_id "
                                   "and vr_alias = :va_id::citext"));
    tblVare->setParam(QStringLiteral("va_id"), sVaId, QMetaType(QMetaType::QString));
    tblVare->open();
    return tblVare->recordCount();
}

// The value selected is of no interest: a valid result means that a row exists. Without a
// connection the answer is false.
bool TVareDatamodule::IsMonteringsvare(const QString &va_id)
{
    return scalar(QStringLiteral("select 1 from monteringsvare where mo_va_id = :va_id::citext "
                                 "limit 1"),
                  {{QStringLiteral("va_id"), va_id}})
        .isValid();
}

// Only VAT code 1 adds VAT; with other codes the price is returned as it is, without rounding.
double TVareDatamodule::PrisInklMva(double prisUt, int mvaKode, double mvaSats)
{
    if (mvaKode != 1)
        return prisUt;
    // To the øre, as an order line charges it; the binary noise of the product (99,9 ×
    // 1,25 is a hair below 124,875) is cut off first, so a half øre rounds up.
    const double inkl = std::round(prisUt * (1 + mvaSats / 100) * 1e6) / 1e4;
    // The value above is in øre with four decimals. For 99.9 at 25 percent the product becomes
    // 124875000 after the first rounding, then 12487.5 øre, which rounds to 12488 here and gives
    // 124.88. std::round takes halves away from zero, so a negative price gives the same figure
    // with a minus sign.
    return std::round(inkl) / 100;
}

// The margin in percent of the selling price, not of the cost: 60 in and 100 out give 40, and 50
// in and 40 out give -25.
double TVareDatamodule::Dekningsbidrag(double prisInn, double prisUt)
{
    // A selling price of 0 would divide by zero, so the margin is set to 0 for it.
    if (prisUt == 0)
        return 0;
    const double db = (prisUt - prisInn) * 100 / prisUt;
    // Catches extreme amounts whose result is infinite or not a number, so that the field shows 0
    // instead.
    return std::isfinite(db) ? db : 0;
}

void TVareDatamodule::tblVareBeforeOpen(Dataset &)
{
    // A mark that stands for no article shown yet. It makes dsVareDataChange refresh the bottom
    // pages even when the same article is opened again.
    Prev_Va_Id = QStringLiteral("|");
    // The rate is read once per open: the calculated fields run for every row shown.
    if (MvaSats)
        m_mvaSats = MvaSats();
    else
        m_mvaSats = Innstill(m_db).IN_MVASATS().doubleOr(0);
}

// Closed and opened again so the car models are read for the new article; it ends up open even if
// it was closed before.
void TVareDatamodule::tblVareAfterOpen(Dataset &)
{
    qryModellvare->close();
    qryModellvare->open();
}

// Uses the rate that tblVareBeforeOpen stored, so no settings are read per row. A change of the
// rate shows the next time tblVare is opened.
void TVareDatamodule::tblVareCalcFields(Dataset &ds)
{
    const double prisUt = ds.fieldByName(QStringLiteral("VA_PRISUT")).asFloat();
    const double prisInn = ds.fieldByName(QStringLiteral("VA_PRISINN")).asFloat();
    ds.fieldByName(QStringLiteral("VA_PRIS_INKL_MVA"))
        .setValue(PrisInklMva(prisUt, ds.fieldByName(QStringLiteral("VA_MVAKODE")).asInteger(),
                              m_mvaSats));
    ds.fieldByName(QStringLiteral("VA_DB")).setValue(Dekningsbidrag(prisInn, prisUt));
}

void TVareDatamodule::tblVareNewRecord(Dataset &ds)
{
    // Checked before the defaults are set, so a centrally managed shop gets the message and the
    // insert is given up.
    if (sentralstyrt()) {
        showMessage(QStringLiteral("Varer kan kun opprettes sentralt. Ta kontakt med hovedkontor "
                                   "for oppretting av nye varer."));
        abortSilently();
    }
    // Sets a field of the new record by name. The values fill in fields that tblVareBeforePost
    // demands, apart from the article number, which the user has to enter.
    auto set = [&ds](const char *name, const QVariant &v) {
        ds.fieldByName(QString::fromLatin1(name)).setValue(v);
    };
    set("VA_AKTIV", 1);
    set("VA_MVAKODE", StandardMvakode);
    set("VA_ENHET", QStringLiteral("Stk"));
    set("VA_MONTERINGSTID", 0.0);
    set("VA_PRISINN", 0.0);
    set("VA_PRISUT", 0.0);
    set("VA_STDPRIS", 0.0);
    set("VA_STDPRIS_UT", 0.0);
    set("VA_LAGERSTYRES", 0);
    set("VA_IKKE_RABATT", 0);
    set("VA_MINLAGER", 0.0);
    set("VA_MAKSLAGER", 0.0);
    set("VA_NAVN", QStringLiteral("<Ukjent>"));
    // "Diverse" first, else the labour group; a missing group or supplier leaves the field
    // empty, and the checks before post ask for it.
    set("VA_VG_ID",
        scalar(QStringLiteral("select coalesce((select min(vg_id) from varegruppe"
                              " where vg_navn = 'Diverse'),"
                              " (select min(vg_id) from varegruppe where vg_navn like 'Arb%'))"),
               {}));
    set("VA_LE_ID", scalar(QStringLiteral("select min(le_id) from leverandor"), {}));
    // The window is switched to the new article only when it is the active one, so an insert
    // started elsewhere does not disturb it.
    if (frmVare && frmVare->ErAktivtVindu())
        frmVare->VisNyVare();
}

// The first rule broken throws and stops the save, so the user gets one message at a time, the
// article number first. When an article is being inserted, tyre data still being entered is
// cancelled at the end, after all the checks have passed.
void TVareDatamodule::tblVareBeforePost(Dataset &ds)
{
    auto f = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    if (isBlank(f("VA_ID")))
        throw Error(QStringLiteral("Varen mangler varenummer"));
    // Can be empty even though tblVareNewRecord fills it, because the lookup of a default group
    // may find nothing.
    if (f("VA_VG_ID").isNull())
        throw Error(QStringLiteral("Varen må tilhøre en varegruppe"));
    if (f("VA_LE_ID").isNull())
        throw Error(QStringLiteral("Varen må ha en leverandør"));
    if (isBlank(f("VA_NAVN")))
        throw Error(QStringLiteral("Varen må ha et navn"));
    if (f("VA_PRISINN").isNull())
        throw Error(QStringLiteral("Varen må ha pris inn. Dette skal være innkjøpspris eks. mva."));
    if (f("VA_PRISUT").isNull())
        throw Error(QStringLiteral("Varen må ha en utsalgspris. Dette skal være eks. mva."));
    if (f("VA_LAGERSTYRES").isNull())
        throw Error(QStringLiteral("Du må oppgi om varen skal lagerstyres eller ikke"));
    // Equal limits are accepted, which lets the default of 0 and 0 through.
    if (f("VA_MAKSLAGER").asFloat() < f("VA_MINLAGER").asFloat())
        throw Error(QStringLiteral("Minimumslager kan ikke være større enn maksimumslager"));
    // The widths of the columns, told before the server refuses them.
    if (f("VA_ID").asString().size() > 30)
        throw Error(QStringLiteral("Varenummeret kan ikke være lengre enn 30 tegn"));
    // Exactly 100 characters are accepted and 101 refused.
    if (f("VA_NAVN").asString().size() > 100)
        throw Error(QStringLiteral("Varenavnet kan ikke være lengre enn 100 tegn"));
    // Tyre data of an article not yet stored cannot be written before it.
    if (ds.state() == DatasetState::Insert && tblDekk->isEditing())
        tblDekk->cancel();
}

void TVareDatamodule::tblVarePostError(Dataset &ds, const std::exception &e)
{
    // A number that another article already has, in any letter case.
    auto *db = dynamic_cast<const DatabaseError *>(&e);
    // 23505 is PostgreSQL's code for a unique violation. Other errors return from here without a
    // message and are left to the caller.
    if (db && db->code() == QLatin1String("23505"))
        throw Error(QStringLiteral("Det finnes allerede en vare med varenummer %1")
                        .arg(ds.fieldByName(QStringLiteral("VA_ID")).asString()));
}

// The number and group are copied first, because LocateVare closes the dataset they come from. The
// stock rows and the fee sub-article are written before it, so that the reload shows them. The
// statement is then the one for a single article, whichever way the article was found.
void TVareDatamodule::tblVareAfterPost(Dataset &ds)
{
    if (frmVare)
        frmVare->SettVarenummerRedigerbart(false);
    const QString vaId = ds.fieldByName(QStringLiteral("VA_ID")).asString();
    const QVariant vgId = ds.fieldByName(QStringLiteral("VA_VG_ID")).value();
    LagBeholdning(vaId);
    LeggTilMiljoavgiftDelvare(vaId, vgId);
    LocateVare(vaId);
}

// Runs at each save and can be repeated: existing stock rows are not touched, and a department
// that has come since the last save gets a row with quantity 0.
void TVareDatamodule::LagBeholdning(const QString &vaId)
{
    qryInsertBeholdning->setParam(QStringLiteral("va_id"), vaId, QMetaType(QMetaType::QString));
    qryInsertBeholdning->execSql();
}

// Does nothing when the article has no group, the group has no fee, or the fee is not an existing
// article. A sub-article row that is already there keeps its quantity because of the conflict
// clause.
void TVareDatamodule::LeggTilMiljoavgiftDelvare(const QString &vaId, const QVariant &vgId)
{
    if (!m_db || vgId.isNull())
        return;
    // An article is never its own fee.
    m_db->exec(
        QStringLiteral("insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall)\n"
                       "select :va_id::citext, vg.vg_va_avgift_id, 1 from varegruppe vg\n"
                       " where vg.vg_id = :vg_id and coalesce(vg.vg_va_avgift_id, '') <> ''\n"
                       "   and vg.vg_va_avgift_id <> :va_id::citext\n"
                       "   and exists (select 1 from vare where va_id = vg.vg_va_avgift_id)\n"
                       "on conflict (dv_mor_va_id, dv_datter_va_id) do nothing"),
        {{QStringLiteral("va_id"), vaId}, {QStringLiteral("vg_id"), vgId}});
}

// The user is asked first and the order lines are looked up after a yes; both ways out stop the
// delete without a further message. Relations in other tables are left to the foreign keys, whose
// refusal onDeleteError turns into text. The lookup uses the old value, the number as stored,
// since the field may have been changed.
void TVareDatamodule::tblVareBeforeDelete(Dataset &ds)
{
    if (!askYesNo(QStringLiteral("Vil du fjerne varen ?\nDette er ikke mulig hvis varen har "
                                 "relasjoner i andre tabeller)")))
        abortSilently();
    // The question has warned the user: an article on an order line stays.
    if (scalar(QStringLiteral("select 1 from ordrelinje where ol_va_id = :va_id::citext limit 1"),
               {{QStringLiteral("va_id"), ds.fieldByName(QStringLiteral("VA_ID")).oldValue()}})
            .isValid())
        abortSilently();
}

// Called before the article is cancelled. Does nothing unless tyre data is being edited.
void TVareDatamodule::AvbrytDekk()
{
    if (tblDekk->isEditing())
        tblDekk->cancel();
}

// An article already being edited is left as it is, so changes made so far are kept; a closed
// tblVare is not touched.
void TVareDatamodule::VareTilRedigering(Dataset &)
{
    if (tblVare->isActive() && !tblVare->isEditing())
        tblVare->edit();
}

void TVareDatamodule::dsVareDataChange()
{
    if (!frmVare || !tblVare->isActive())
        return;
    const Field &id = tblVare->fieldByName(QStringLiteral("VA_ID"));
    // Compares with the last article shown, so the bottom pages are refreshed once per article and
    // not at each change of a field. After an open, article 100 differs from the mark and
    // refreshes them; editing its name then does not. A new article without a number does not
    // count as a change.
    if (!id.isNull() && id.asString() != Prev_Va_Id) {
        if (frmVare->ErAktivtVindu())
            frmVare->pcBottomChange();
        Prev_Va_Id = id.asString();
    }
    // Called at each change, also when the article is the same, since the editing state, the mode
    // or the stock flag may have changed.
    frmVare->VisVaredata(id.asString(), tblVare->isEditing(), sentralstyrt(),
                         tblVare->fieldByName(QStringLiteral("VA_LAGERSTYRES")).asInteger() == 1);
}

// Reads the name from vare for each row calculated. An empty number gives an empty name without a
// query, and so does a number that is not found.
void TVareDatamodule::tblDelvareCalcFields(Dataset &ds)
{
    const Field &id = ds.fieldByName(QStringLiteral("DV_DATTER_VA_ID"));
    ds.fieldByName(QStringLiteral("Navn"))
        .setValue(id.isNull() ? QString()
                              : scalar(QStringLiteral("select va_navn from vare where va_id = "
                                                      ":id::citext"),
                                       {{QStringLiteral("id"), id.asString()}})
                                    .toString());
}

// Two steps: an article cannot be its own sub-article, and the new one may not lead back to the
// mother further down. When either fails, the whole change of the row is cancelled and not only
// the field.
void TVareDatamodule::tblDelvareDV_DATTER_VA_IDChange(Field &f)
{
    const QString mor = tblDelvare->fieldByName(QStringLiteral("DV_MOR_VA_ID")).asString();
    const QString n = f.asString();
    // Article numbers are the same article in any letter case.
    if (n.toUpper() == mor.toUpper()) {
        messageDlg(QStringLiteral("En vare kan ikke inneholde seg selv."), MessageKind::Warning,
                   Button::Ok);
        tblDelvare->cancel();
        return;
    }
    // The chain starts with the mother, so that meeting her anywhere below the new sub-article
    // counts as a ring. It is cleared after the check because a false answer leaves the chain
    // filled.
    DelvareListe = {mor};
    const bool ok = SjekkDelvareRekursjon(n);
    DelvareListe.clear();
    if (!ok)
        tblDelvare->cancel();
}

// Goes depth first through the stored sub-articles, with DelvareListe holding the path from the
// mother to n. If B is added to A, B contains C and C contains A, the path grows to A, B, C and
// then meets A: false. Since each number on the path is tested, the search also stops at a ring
// already stored that does not include the mother.
bool TVareDatamodule::SjekkDelvareRekursjon(const QString &n)
{
    for (const QString &s : std::as_const(DelvareListe))
        if (s.compare(n, Qt::CaseInsensitive) == 0) {
            messageDlg(QStringLiteral("Dette nummeret fører til en uendelig undervaregruppe "
                                      "kjede.\n(Rekursjon)"),
                       MessageKind::Warning, Button::Ok);
            return false;
        }
    // From here n is on the path and has to be taken off again on each way out that returns true.
    DelvareListe << n;
    QStringList barn;
    try {
        QSqlQuery q =
            m_db->exec(QStringLiteral("select dv_datter_va_id from delvare where "
                                      "dv_mor_va_id = :n::citext order by dv_datter_va_id"),
                       {{QStringLiteral("n"), n}});
        // The children are all read into a list before going down, so no result set is left half
        // read while the next level runs its own query.
        while (q.next())
            barn << q.value(0).toString();
    } catch (const std::exception &e) {
        showMessage(errorText(e));
        DelvareListe.removeLast();
        return true;
    }
    // The first ring found ends the search at all levels, so the user gets the warning once.
    for (const QString &b : std::as_const(barn))
        if (!SjekkDelvareRekursjon(b))
            return false;
    // Takes n off the path, so the same article may occur in separate branches. If B contains C
    // and D and both contain E, E is gone from the list when D is checked, and the structure is
    // accepted.
    DelvareListe.removeLast();
    return true;
}

// The change mark is cleared last, so that a mark left from an earlier record does not make the
// new group inherit anything.
void TVareDatamodule::tblVaregruppeNewRecord(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("VG_ID"))
        .setValue(Maindatamodule->GetID(QStringLiteral("VG_ID"), QStringLiteral("Varegruppe")));
    ds.fieldByName(QStringLiteral("VG_BESKYTTET")).setValue(0);
    MorVaregruppeEndret = false;
}

// Keeps the two sales accounts as they were, since the fields no longer show them once the user
// has typed new ones.
void TVareDatamodule::tblVaregruppeBeforeEdit(Dataset &ds)
{
    gmlKonto = ds.fieldByName(QStringLiteral("VG_SALGSKONTO")).asString();
    gmlKontoFritt = ds.fieldByName(QStringLiteral("VG_SALGSKONTO_FRITT")).asString();
}

// A new group named "Alle varegrupper", in any letter case, gets id -1 in place of the one
// tblVaregruppeNewRecord fetched. After that, a group whose mother was changed takes over the
// mother's accounts and fee article. MorVaregruppeEndret is left set, because
// tblVaregruppeAfterPost needs it too.
void TVareDatamodule::tblVaregruppeBeforePost(Dataset &ds)
{
    // The pseudo-group standing for all groups.
    if (ds.state() == DatasetState::Insert &&
        ds.fieldByName(QStringLiteral("VG_NAVN")).asString().toUpper() ==
            QStringLiteral("ALLE VAREGRUPPER"))
        ds.fieldByName(QStringLiteral("VG_ID")).setValue(-1);
    Field &mor = ds.fieldByName(QStringLiteral("VG_MOR_VG_ID"));
    // Without a change of mother the group keeps its own values, so saving another change does not
    // overwrite them.
    if (!MorVaregruppeEndret || mor.isNull())
        return;
    QSqlQuery q = m_db->exec(QStringLiteral("select vg_salgskonto, vg_salgskonto_fritt, "
                                            "vg_va_avgift_id from varegruppe where vg_id = :id"),
                             {{QStringLiteral("id"), mor.value()}});
    // A mother that is not found gives nothing to inherit, and the group is saved as it is.
    if (!q.next())
        return;
    const char *cols[] = {"VG_SALGSKONTO", "VG_SALGSKONTO_FRITT", "VG_VA_AVGIFT_ID"};
    // Only values the mother really has are copied. If she has a sales account but no fee article,
    // the group gets her account and keeps its own fee.
    for (int i = 0; i < 3; ++i)
        if (!q.value(i).isNull() && !q.value(i).toString().isEmpty())
            ds.fieldByName(QString::fromLatin1(cols[i])).setValue(q.value(i));
}

// The fee is passed on only after the group is stored, and only when the mother was changed and
// SettNyAvgiftId is set. The mark is cleared afterwards, so the next save starts without it.
void TVareDatamodule::tblVaregruppeAfterPost(Dataset &ds)
{
    if (MorVaregruppeEndret && SettNyAvgiftId)
        SettNyAvgiftId(ds.fieldByName(QStringLiteral("VG_ID")).asInteger(),
                       ds.fieldByName(QStringLiteral("VG_VA_AVGIFT_ID")).value());
    MorVaregruppeEndret = false;
    // Reopened so that the search list shows the saved group with its new name and place.
    qryVaregruppeSok->close();
    qryVaregruppeSok->open();
}

// Links the row to the article and sets each flag to 0, so that no box starts out as null.
void TVareDatamodule::tblDekkNewRecord(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("DE_VA_ID"))
        .setValue(tblVare->fieldByName(QStringLiteral("VA_ID")).value());
    for (const char *n : {"DE_VINTER",   "DE_SOMMER",   "DE_REGUMMI",   "DE_NYTT", "DE_PERSONBIL",
                          "DE_VAREBIL",  "DE_4X4",      "DE_LETTLAST",  "DE_LAST", "DE_TRUCK",
                          "DE_ANLEGG",   "DE_LANDBRUK", "DE_IMPLEMENT", "DE_MC",   "DE_STYREHJUL",
                          "DE_DRIVHJUL", "DE_RADIAL",   "DE_DIAGONAL",  "DE_PIGG", "DE_SLANGE"})
        ds.fieldByName(QString::fromLatin1(n)).setValue(0);
}

// The name gets a placeholder and the measures 0, so the user has values to write over. The row is
// tied to the article in tblVare.
void TVareDatamodule::tblFelgNewRecord(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("FE_VA_ID"))
        .setValue(tblVare->fieldByName(QStringLiteral("VA_ID")).value());
    ds.fieldByName(QStringLiteral("FE_NAVN")).setValue(QStringLiteral("<Felgnavn>"));
    for (const char *n : {"FE_BREDDE", "FE_HOYDE", "FE_INNPRESS", "FE_NAVOPNING"})
        ds.fieldByName(QString::fromLatin1(n)).setValue(0.0);
    // The bolt circle is text in this schema.
    ds.fieldByName(QStringLiteral("FE_BOLTSIRKEL")).setValue(QStringLiteral("0"));
    ds.fieldByName(QStringLiteral("FE_BOLTER")).setValue(0);
}
