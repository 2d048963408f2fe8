/*
 * Keeps the customer being worked on in tblKunde, together with the lists that depend on it and
 * the rules for saving, clearing and deleting a customer. The datasets are built once with their
 * event handlers and get their connection only when opened; moving tblKunde moves the detail sets
 * tied to dsKunde. A save passes through validation, numbering and copying to the vehicle user's
 * fields before the statement runs, and the window and the tyre hotel hook are told afterwards.
 * OppdaterBruker, bMobilChanged and Prev_Ku_Id carry state between these events. The window is
 * reached through KundeView, which may be null, so the rules also work without one.
 */
#include "KundeDataModule.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreStatusTekst.h"
#include "platform/Conversions.h"
#include "platform/clock.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QSqlQuery>

using platform::Dataset;
using platform::DataSource;
using platform::Field;
using platform::FieldKind;
using platform::Query;
using platform::Table;

// The constructor does not set this pointer; the destructor clears it if it points to the module
// being destroyed.
TKundeDataModule *KundeDataModule = nullptr;

TKundeView::~TKundeView() = default;

namespace {

// SQLSTATE of a unique violation: a customer number already in use.
const QString kUniqueViolation = QStringLiteral("23505");

// The customer's own value and the vehicle user's field that copies it.
const std::pair<const char *, const char *> kBrukerFelt[] = {
    {"KU_NAVN", "KU_BRUKER_NAVN"},         {"KU_ADRESSE1", "KU_BRUKER_ADR1"},
    {"KU_ADRESSE2", "KU_BRUKER_ADR2"},     {"KU_TELEFON", "KU_BRUKER_TELEFON"},
    {"KU_TELEFAKS", "KU_BRUKER_TELEFAKS"}, {"KU_WEB", "KU_BRUKER_WEB"},
    {"KU_EPOST", "KU_BRUKER_EPOST"},       {"KU_PO_ID", "KU_BRUKER_PO_ID"},
    {"KU_MOBIL", "KU_BRUKER_MOBIL"},
};

// For plain ASCII names of fields, objects and controls. Texts with Norwegian letters must go
// through QStringLiteral or fromUtf8 instead, since Latin-1 decoding would split each such letter
// in two.
QString s(const char *t)
{
    return QString::fromLatin1(t);
}

// Vehicle groups of the type approval in the two inspection lists.
const char *kLettGrupper = "301, 310, 311, 312, 314, 315, 504, 505, 506, 507, 508";
// Every group of the light list is here too, so for those groups the weight limits in
// PkkDokumentSql alone decide which list a vehicle lands in. A group added to one list must be
// checked against the other.
const char *kTungGrupper = "201, 210, 211, 212, 213, 214, 215, 301, 310, 311, 312, 314, 315, "
                           "360, 365, 370, 375, 504, 505, 506, 507, 508, "
                           "701, 703, 709, 711, 719, 721, 723, 729";

} // namespace

TKundeDataModule::TKundeDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("KundeDataModule"));
    DataModuleCreate();
}

TKundeDataModule::~TKundeDataModule()
{
    // A second instance may exist for a while; destroying it must not clear the pointer to the one
    // in use.
    if (KundeDataModule == this)
        KundeDataModule = nullptr;
}

platform::Connection &TKundeDataModule::db() const
{
    // Looked up on every call and never cached, so the module can be built before the connection
    // exists. Code that needs the database before then gets this exception rather than a null
    // pointer.
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw platform::Error(QStringLiteral("Hoveddatamodulen er ikke opprettet."));
    return *Maindatamodule->dbMain;
}

// Every dataset meets the shared connection when it opens, not at creation: the
// module is made on the worker thread before dbMain is connected.
void TKundeDataModule::onOpen(Dataset &ds)
{
    if (auto *q = qobject_cast<Query *>(&ds))
        q->setConnection(&db());
}

// The order matters: dsKunde must exist before the detail sets that take it as master, and
// tblKundegruppe and qryVaregrupper before the lookup fields that refer to them. Everything is
// given this module as its parent and is destroyed with it.
void TKundeDataModule::DataModuleCreate()
{
    // Created without a connection; beforeOpen supplies it. Code that replaces beforeOpen on one
    // of these queries has to call onOpen itself, or the query opens with no connection.
    auto query = [this](const char *name, const QString &sql) {
        auto *q = new Query(nullptr, this);
        q->setObjectName(s(name));
        q->setSql(sql);
        q->beforeOpen = [this](Dataset &d) { onOpen(d); };
        return q;
    };
    auto table = [this](const char *name, const QString &tableName) {
        auto *t = new Table(nullptr, this);
        t->setObjectName(s(name));
        t->setTableName(tableName);
        t->beforeOpen = [this](Dataset &d) { onOpen(d); };
        return t;
    };
    auto source = [this](const char *name, Dataset *d) {
        auto *ds = new DataSource(d, this);
        ds->setObjectName(s(name));
        return ds;
    };

    // The current customer; generated statements on kunde write every column of it.
    // The update itself holds the row lock until the save commits.
    tblKunde = query("tblKunde", QStringLiteral("select * from kunde where ku_id = :ku_id"));
    tblKunde->setUpdateTable(QStringLiteral("kunde"));
    tblKunde->setKeyFields(QStringLiteral("KU_ID"));
    // This replaces the hook set by query(), so the connection is attached here before the
    // customer's own reset runs.
    tblKunde->beforeOpen = [this](Dataset &d) {
        onOpen(d);
        tblKundeBeforeOpen(d);
    };
    tblKunde->onNewRecord = [this](Dataset &d) { tblKundeNewRecord(d); };
    tblKunde->beforePost = [this](Dataset &d) { tblKundeBeforePost(d); };
    tblKunde->afterPost = [this](Dataset &d) { tblKundeAfterPost(d); };
    tblKunde->afterCancel = [this](Dataset &d) { tblKundeAfterCancel(d); };
    tblKunde->beforeDelete = [this](Dataset &d) { tblKundeBeforeDelete(d); };
    tblKunde->afterRefresh = [this](Dataset &d) { tblKundeAfterRefresh(d); };
    // Translates the handler's bool into the dataset's error action. When the handler leaves abort
    // false, the action the dataset came with stands.
    tblKunde->onDeleteError = [this](Dataset &d, const std::exception &e,
                                     platform::ErrorAction &action) {
        bool abort = false;
        tblKundeDeleteError(d, e, abort);
        if (abort)
            action = platform::ErrorAction::Abort;
    };
    tblKunde->onPostError = [](Dataset &, const std::exception &e, platform::ErrorAction &action) {
        // A number typed in that another customer has: say so, and keep the row in
        // editing so that the user can give another.
        const auto *de = dynamic_cast<const platform::DatabaseError *>(&e);
        // Only the duplicate number is handled here; for other errors the action is left as it was
        // and the dataset treats them in its usual way. nextFreeCustomerNumber cannot rule this
        // case out, since another user may save the same number between its check and the insert.
        if (de && de->code() == kUniqueViolation) {
            platform::showInformation(QStringLiteral("Kundenummeret er allerede i bruk."));
            action = platform::ErrorAction::Abort;
        }
    };
    // Declared by hand so that the change handler can be attached before the dataset has ever been
    // opened.
    tblKunde->declareField(QStringLiteral("KU_STATUS")).onChange = [this](Field &f) {
        tblKundeKU_STATUSChange(f);
    };
    dsKunde = source("dsKunde", tblKunde);
    dsKunde->onDataChange = [this](DataSource &src, Field *f) { dsKundeDataChange(src, f); };

    tblKundegruppe = table("tblKundegruppe", QStringLiteral("kundegruppe"));
    tblKundegruppe->setIndexFieldNames(QStringLiteral("KG_ID"));
    dsKundegruppe = source("dsKundegruppe", tblKundegruppe);

    // The same table as tblKundegruppe, but sorted by name for choosing from a list; the table
    // version is ordered by KG_ID and serves as the lookup of the discount matrix.
    qryKundegruppe =
        query("qryKundegruppe", QStringLiteral("select * from kundegruppe order by kg_navn"));
    dsKundegruppeQry = source("dsKundegruppeQry", qryKundegruppe);

    // The order total as charged, the rounding to whole kroner included.
    qryKundeOrdre = query(
        "qryKundeOrdre",
        QStringLiteral("select o.or_id, o.or_ordrenummer, o.or_status, o.or_dato, o.or_bilregnr,\n"
                       "       a.ab_fra, o.or_fakturanr,\n"
                       "       o.or_sum_inkl_mva + coalesce(o.or_sum_oreavr, 0)\n"
                       "         as or_sum_inkl_mva,\n"
                       "       o.or_kunderef\n"
                       "from ordre o left join avtalebok a on a.ab_or_id = o.or_id\n"
                       "where o.or_bileier_id = :ku_id\n"
                       "order by o.or_dato desc, o.or_id desc"));
    // This list goes by the vehicle owner, or_bileier_id, while qryStatistikk goes by the order's
    // customer, or_ku_id. An order where the two differ shows up in one customer's list and counts
    // in the other's sales.
    qryKundeOrdre->setReadOnly(true);
    qryKundeOrdre
        ->declareField(QStringLiteral("OR_STATUSTEKST"), FieldKind::Calculated,
                       QMetaType(QMetaType::QString))
        .setSize(30);
    // OR_STATUSTEKST has no column in the statement; it is worked out for each row from OR_STATUS.
    qryKundeOrdre->onCalcFields = [this](Dataset &d) { qryKundeOrdreCalcFields(d); };
    qryKundeOrdre->setMasterSource(dsKunde);
    dsKundeOrdre = source("dsKundeOrdre", qryKundeOrdre);

    // Sales of the lines the customer was invoiced for, by calendar year, month and
    // week of the order date; price inquiries, quotes, deleted and collected orders
    // carry no sale of their own.
    qryStatistikk =
        query("qryStatistikk",
              QStringLiteral(
                  "select extract(year from o.or_dato)::int as Vs_Aar,\n"
                  "       extract(month from o.or_dato)::int as Vs_Mnd,\n"
                  "       extract(week from o.or_dato)::int as Vs_Uke,\n"
                  "       sum(coalesce(l.ol_levert, 0) * coalesce(l.ol_pris, 0)\n"
                  "           * (1 - coalesce(l.ol_rabattprosent, 0) / 100)) as Vs_OmsEksMva,\n"
                  "       sum(coalesce(l.ol_levert, 0) * coalesce(l.ol_pris, 0)\n"
                  "           * (1 - coalesce(l.ol_rabattprosent, 0) / 100)\n"
                  "           - coalesce(l.ol_levert, 0) * coalesce(l.ol_kostpris, 0)) as "
                  "Vs_Dekningsbidrag,\n"
                  "       sum(coalesce(l.ol_levert, 0)) as Vs_Antall\n"
                  "from ordre o join ordrelinje l on l.ol_or_id = o.or_id\n"
                  "where o.or_ku_id = :ku_id and o.or_status not in (0, 1, 6, 8)\n"
                  "group by 1, 2, 3\n"
                  "order by 1, 2, 3"));
    // Two units delivered at 100 with 10 percent discount and a cost price of 60 give 2 * 100 *
    // 0.9 = 180 in sales and 180 - 2 * 60 = 60 in contribution. The week is PostgreSQL's ISO week
    // while the year is the calendar year, so 30 December 2024 is grouped as year 2024, month 12,
    // week 1. An order whose status is null fails the not in test and is left out.
    qryStatistikk->setReadOnly(true);
    qryStatistikk->setMasterSource(dsKunde);

    qryDokument =
        query("qryDokument", QStringLiteral("select * from dokument d\n"
                                            "join dokumentkategori k on d.do_dk_id = k.dk_id\n"
                                            "where d.do_ku_id = :ku_id\n"
                                            "order by d.do_dato desc, d.do_id desc"));
    // The join to dokumentkategori is an inner one, so a document without a category does not
    // appear.
    qryDokument->setReadOnly(true);
    qryDokument->declareField(QStringLiteral("DatoTid"), FieldKind::Calculated,
                              QMetaType(QMetaType::QString));
    qryDokument->onCalcFields = [this](Dataset &d) { qryDokumentCalcFields(d); };
    qryDokument->setMasterSource(dsKunde);
    dsDokument = source("dsDokument", qryDokument);

    qryKundeTyper = query("qryKundeTyper", QStringLiteral("select * from kundetype"));
    qryKundeTyper->setUpdateTable(QStringLiteral("kundetype"));
    qryKundeTyper->setKeyFields(QStringLiteral("KT_ID"));
    qryKundeTyper->onNewRecord = [this](Dataset &d) { qryKundeTyperNewRecord(d); };
    dsKundetyper = source("dsKundetyper", qryKundeTyper);

    qryKundeKundetyper =
        query("qryKundeKundetyper",
              QStringLiteral("select kkt.kkt_ku_id, kkt.kkt_kt_id, k.ku_navn, t.kt_navn\n"
                             "from kundekundetype kkt\n"
                             "join kunde k on k.ku_id = kkt.kkt_ku_id\n"
                             "join kundetype t on t.kt_id = kkt.kkt_kt_id\n"
                             "where k.ku_id = :ku_id"));
    qryKundeKundetyper->setUpdateTable(QStringLiteral("kundekundetype"));
    // Both columns make up the key, since a customer may have several types. The joined names are
    // for display; changes are written to kundekundetype alone.
    qryKundeKundetyper->setKeyFields(QStringLiteral("KKT_KU_ID;KKT_KT_ID"));
    qryKundeKundetyper->setMasterSource(dsKunde);
    dsKundeKundetyper = source("dsKundeKundetyper", qryKundeKundetyper);

    qryVaregrupper =
        query("qryVaregrupper",
              QStringLiteral("select vg_id, vg_navn from varegruppe g\n"
                             "where exists (select 1 from vare v where v.va_vg_id = g.vg_id)\n"
                             "order by vg_navn"));
    // Groups without articles are left out. The two lookup fields below use this set, so a
    // discount line for such a group finds no name here.
    qryVaregrupper->setReadOnly(true);

    tblKundePrisGruppe = table("tblKundePrisGruppe", QStringLiteral("kunderabatt_varegruppe"));
    tblKundePrisGruppe->setMasterFields(dsKunde, QStringLiteral("KU_ID"),
                                        QStringLiteral("KRVG_KU_ID"));
    tblKundePrisGruppe
        ->declareField(QStringLiteral("VG_NAVN"), FieldKind::Lookup, QMetaType(QMetaType::QString))
        .setLookup(qryVaregrupper, QStringLiteral("KRVG_VG_ID"), QStringLiteral("vg_id"),
                   QStringLiteral("vg_navn"));
    dsKundePrisGruppe = source("dsKundePrisGruppe", tblKundePrisGruppe);

    tblVareprisKunde = table("tblVareprisKunde", QStringLiteral("varepris_kunde"));
    tblVareprisKunde->setMasterFields(dsKunde, QStringLiteral("KU_ID"),
                                      QStringLiteral("VPKU_KU_ID"));
    dsVareprisKunde = source("dsVareprisKunde", tblVareprisKunde);

    tblVareprisKundegruppe =
        table("tblVareprisKundegruppe", QStringLiteral("varepris_kundegruppe"));
    // Tied to the customer's group, not to the customer: a price changed here changes for every
    // customer in the same group. The same goes for tblRabattmatrise below.
    tblVareprisKundegruppe->setMasterFields(dsKunde, QStringLiteral("KU_KG_ID"),
                                            QStringLiteral("VPKG_KG_ID"));
    dsVareprisKundegruppe = source("dsVareprisKundegruppe", tblVareprisKundegruppe);

    tblRabattmatrise = table("tblRabattmatrise", QStringLiteral("rabattmatrise"));
    tblRabattmatrise->setMasterFields(dsKunde, QStringLiteral("KU_KG_ID"),
                                      QStringLiteral("RM_KG_ID"));
    tblRabattmatrise->setIndexFieldNames(QStringLiteral("RM_KG_ID;RM_VG_ID"));
    tblRabattmatrise
        ->declareField(QStringLiteral("Kundegruppe"), FieldKind::Lookup,
                       QMetaType(QMetaType::QString))
        .setLookup(tblKundegruppe, QStringLiteral("RM_KG_ID"), QStringLiteral("KG_ID"),
                   QStringLiteral("KG_NAVN"));
    tblRabattmatrise
        ->declareField(QStringLiteral("Varegruppe"), FieldKind::Lookup,
                       QMetaType(QMetaType::QString))
        .setLookup(qryVaregrupper, QStringLiteral("RM_VG_ID"), QStringLiteral("vg_id"),
                   QStringLiteral("vg_navn"));
    dsRabattmatrise = source("dsRabattmatrise", tblRabattmatrise);

    // The statement still holds the {{vilkar}} marker and the :Regnr parameter. Both must be
    // filled in before the query is opened, as the marker is not valid SQL.
    qryKundePkkDokument = query("qryKundePkkDokument", PkkDokumentSql(false));
    qryKundePkkDokument->setReadOnly(true);
    dsKundePkkDokument = source("dsKundePkkDokument", qryKundePkkDokument);
    qryKundePkkDokumentLast = query("qryKundePkkDokumentLast", PkkDokumentSql(true));
    qryKundePkkDokumentLast->setReadOnly(true);

    // As for the inspection lists, the markers, here {{vilkar}} and {{enprkunde}}, must be
    // replaced before opening.
    qryKundeDmDokument = query("qryKundeDmDokument", DmDokumentSql());
    qryKundeDmDokument->setReadOnly(true);
    qryKundeDmDokument->filterRecord = [this](Dataset &d) {
        return qryKundeDmDokumentFilterRecord(d);
    };
    dsKundeDmDokument = source("dsKundeDmDokument", qryKundeDmDokument);

    // In these four handlers a new detail row gets its key from the current customer. Without it
    // the row would not belong to the master it was entered under. The first two take the customer
    // number, the last two the customer's group.
    tblKundePrisGruppe->onNewRecord = [this](Dataset &d) {
        DetailNewRecord(d, "KRVG_KU_ID", "KU_ID");
    };
    tblVareprisKunde->onNewRecord = [this](Dataset &d) {
        DetailNewRecord(d, "VPKU_KU_ID", "KU_ID");
    };
    tblVareprisKundegruppe->onNewRecord = [this](Dataset &d) {
        DetailNewRecord(d, "VPKG_KG_ID", "KU_KG_ID");
    };
    tblRabattmatrise->onNewRecord = [this](Dataset &d) {
        DetailNewRecord(d, "RM_KG_ID", "KU_KG_ID");
    };

    // The function members below are defaults that other code can replace. This one asks again on
    // every call, so a change in the operating mode is noticed without rebuilding the module.
    StandardInstalled = [] { return Driftsmodus().StandardInstalled; };
    SjekkOmMobilSkalOppdateresDekkhotell = [](int kuId, const QString &mobil) {
        if (Maindatamodule)
            Maindatamodule->SjekkOmMobilSkalOppdateresDekkhotell(kuId, mobil);
    };
    ReopenOrderCustomers = [] {};
    // Returning null means that no report limits the direct mail list, and
    // qryKundeDmDokumentFilterRecord then keeps every row.
    DekkhotellRapporter = []() -> Dataset * { return nullptr; };
}

QString TKundeDataModule::PkkDokumentSql(bool heavy)
{
    // The customer of a vehicle is taken from its newest order (the highest order id)
    // among those whose vehicle owner still takes inspection reminders: the owner for
    // the light list, the order's customer for the heavy one. A vehicle above 3500 kg
    // is heavy, so none of them falls between the two lists. {{vilkar}} takes the
    // window's conditions (each beginning " and"), their values bound.
    const QString customer =
        heavy ? QStringLiteral("o.or_ku_id") : QStringLiteral("o.or_bileier_id");
    // The limits are whole kilos that meet without overlap: 3500 is light and 3501 is heavy, and
    // for 101, 313 and 316 the border runs between 7500 and 7501. Groups 106 and 107 are heavy
    // whatever they weigh. SQL binds "and" before "or", so each weight limit belongs to its own
    // line, and the whole text needs the parentheses around %2 below. A missing weight fails every
    // comparison and matches no weighted line.
    const QString classes =
        heavy
            ? QStringLiteral("(tg.tg_mg_id in (%1) or tg.tg_mg_id between 320 and 340)"
                             " and tg.tg_tillatttotalvekt > 3500\n"
                             "       or tg.tg_mg_id in (106, 107)\n"
                             "       or tg.tg_mg_id in (101, 313, 316) and tg.tg_tillatttotalvekt "
                             "> 7500")
                  .arg(s(kTungGrupper))
            : QStringLiteral("(tg.tg_mg_id in (%1) or tg.tg_mg_id between 320 and 340)"
                             " and tg.tg_tillatttotalvekt < 3501\n"
                             "       or tg.tg_mg_id in (101, 313, 316) and tg.tg_tillatttotalvekt "
                             "<= 7500")
                  .arg(s(kLettGrupper));
    // :Regnr is not a registration number here but the leading digits of mv_neste_eu: 202505
    // selects 20250500 to 20250599. The inner lateral join drops vehicles for which no order
    // qualifies. Contact details come from the vehicle user's fields, and a blank one falls back
    // to the customer's own, field by field. The poststed join repeats the same fallback so that
    // place and postcode agree. Both texts go into a single arg call, which does not search
    // inserted text for further place markers.
    return QStringLiteral(
               "select k.ku_id as Kundenummer, mv.mv_regnr::varchar(7) as Regnr,\n"
               "       left(trim(coalesce((select b.bm_navn from bilmerke b\n"
               "                           where b.bm_typegodmerkeid = tg.tg_merkekode\n"
               "                           order by b.bm_id limit 1), '')\n"
               "            || ' ' || coalesce(tg.tg_modellnavn, '')), 71) as Bilmerke,\n"
               "       coalesce(nullif(trim(k.ku_bruker_navn), ''), k.ku_navn) as Kundenavn,\n"
               "       coalesce(nullif(trim(k.ku_bruker_adr1), ''), k.ku_adresse1) as Adresse1,\n"
               "       coalesce(nullif(trim(k.ku_bruker_adr2), ''), k.ku_adresse2) as Adresse2,\n"
               "       coalesce(nullif(trim(k.ku_bruker_po_id), ''), k.ku_po_id) as Postnummer,\n"
               "       p.po_navn as Poststed, k.ku_kontaktperson as Kontkatperson,\n"
               "       coalesce(nullif(trim(k.ku_bruker_telefon), ''), k.ku_telefon) as Telefon,\n"
               "       coalesce(nullif(trim(k.ku_bruker_telefaks), ''), k.ku_telefaks) as Telefaks,\n"
               "       coalesce(nullif(trim(k.ku_bruker_mobil), ''), k.ku_mobil) as Mobiltelefon,\n"
               "       k.ku_samtykke_pkk_epost, k.ku_samtykke_pkk_sms,\n"
               "       coalesce(t.kt_samtykke, 1) as TrengerSamtykke,\n"
               "       coalesce(nullif(trim(k.ku_bruker_epost), ''), k.ku_epost) as Epostadresse,\n"
               "       km.km as Kilometerstand\n"
               "from motorvogn mv\n"
               "join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id\n"
               "join lateral (select %1 as kunde_id\n"
               "              from ordre o join kunde e on e.ku_id = o.or_bileier_id\n"
               "              where o.or_bilregnr = mv.mv_regnr and e.ku_stop_pkk = 0\n"
               "              order by o.or_id desc limit 1) sv on true\n"
               "join kunde k on k.ku_id = sv.kunde_id\n"
               "left join poststed p\n"
               "  on p.po_id = coalesce(nullif(trim(k.ku_bruker_po_id), ''), k.ku_po_id)\n"
               "left join kundetype t on t.kt_id = k.ku_kt_id\n"
               "left join lateral (select max(x.or_kmstand) as km from ordre x\n"
               "                   where x.or_bilregnr = mv.mv_regnr) km on true\n"
               "where mv.mv_neste_eu between cast(:Regnr as int) * 100\n"
               "                         and cast(:Regnr as int) * 100 + 99\n"
               "  and (%2)\n"
               "  and coalesce(k.ku_stop_pkk, 0) = 0\n"
               "  and not exists (select 1 from ekskluderpkkregnr x where x.epr_regnr = "
               "mv.mv_regnr)\n"
               "{{vilkar}}\n"
               "order by k.ku_id, mv.mv_regnr")
        .arg(customer, classes);
}

// The conditions put in at {{vilkar}} stand inside the par step and can use its aliases k, o, mv,
// tg and t, but not those of the final select. Customers without orders never get into par. The
// ordering in rad puts a null registration number last, so when only the first row per customer is
// kept, a vehicle wins over an order without one. The mileage is the highest seen on any order of
// the vehicle, 0 if there is none.
QString TKundeDataModule::DmDokumentSql()
{
    // The pairs of customer and vehicle: the vehicle owners of the orders, each order's
    // owner the owner of the vehicle's newest order (or an order without a vehicle);
    // {{vilkar}} takes the window's conditions. {{enprkunde}} makes one row per
    // customer. The vehicle user's name, addresses and numbers where they are filled in.
    return QStringLiteral(
        "with par as (\n"
        "  select distinct k.ku_id, nullif(o.or_bilregnr, '') as regnr\n"
        "  from kunde k\n"
        "  join ordre o on o.or_bileier_id = k.ku_id\n"
        "  left join motorvogn mv on mv.mv_regnr = o.or_bilregnr\n"
        "  left join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id\n"
        "  left join kundetype t on t.kt_id = k.ku_kt_id\n"
        "  where coalesce(k.ku_stop_dm, 0) = 0\n"
        "    and (coalesce(o.or_bilregnr, '') = ''\n"
        "         or o.or_bileier_id = (select s.or_bileier_id from ordre s\n"
        "                               where s.or_bilregnr = o.or_bilregnr\n"
        "                               order by s.or_id desc limit 1))\n"
        "    and not exists (select 1 from ekskluderpkkregnr x where x.epr_regnr = "
        "o.or_bilregnr)\n"
        "{{vilkar}}),\n"
        "rad as (select {{enprkunde}} par.ku_id, par.regnr from par\n"
        "        order by par.ku_id, par.regnr nulls last),\n"
        "km as (select x.or_bilregnr as regnr, max(x.or_kmstand) as km from ordre x\n"
        "       join rad on rad.regnr = x.or_bilregnr group by x.or_bilregnr)\n"
        "select r.ku_id as Kundenummer,\n"
        "       coalesce(nullif(trim(k.ku_bruker_navn), ''), k.ku_navn) as Kundenavn,\n"
        "       coalesce(nullif(trim(k.ku_bruker_adr1), ''), k.ku_adresse1) as Adresse1,\n"
        "       coalesce(nullif(trim(k.ku_bruker_adr2), ''), k.ku_adresse2) as Adresse2,\n"
        "       coalesce(nullif(trim(k.ku_bruker_po_id), ''), k.ku_po_id) as Postnummer,\n"
        "       p.po_navn as Poststed, k.ku_kontaktperson as Kontaktperson,\n"
        "       coalesce(nullif(trim(k.ku_bruker_telefon), ''), k.ku_telefon) as Telefon,\n"
        "       coalesce(nullif(trim(k.ku_bruker_telefaks), ''), k.ku_telefaks) as Telefaks,\n"
        "       coalesce(nullif(trim(k.ku_bruker_mobil), ''), k.ku_mobil) as Mobiltelefon,\n"
        "       coalesce(nullif(trim(k.ku_bruker_epost), ''), k.ku_epost) as Epostadresse,\n"
        "       r.regnr::varchar(10) as Regnr,\n"
        "       left(trim(coalesce((select b.bm_navn from bilmerke b\n"
        "                           where b.bm_typegodmerkeid = tg.tg_merkekode\n"
        "                           order by b.bm_id limit 1), '')\n"
        "            || ' ' || coalesce(tg.tg_modellnavn, '')), 71) as Bilmerke,\n"
        "       coalesce(km.km, 0) as Kilometerstand, '0'::varchar(1) as Kgr,\n"
        "       mv.mv_understellsnr::varchar(19) as Understellsnr\n"
        "from rad r\n"
        "join kunde k on k.ku_id = r.ku_id\n"
        "left join poststed p\n"
        "  on p.po_id = coalesce(nullif(trim(k.ku_bruker_po_id), ''), k.ku_po_id)\n"
        "left join km on km.regnr = r.regnr\n"
        "left join motorvogn mv on mv.mv_regnr = r.regnr\n"
        "left join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id\n"
        "order by Kundenavn, r.ku_id, r.regnr");
}

// The columns have the same names and order as in DmDokumentSql, with typed nulls standing in for
// the vehicle, so a reader of one result can read the other. Keep the two select lists in step. A
// customer without a type gets null from the left join, which coalesce turns into 1, consent
// needed.
QString TKundeDataModule::SamtykkeDokumentSql()
{
    // Active customers whose type asks for consent, or who have no type; the customer's
    // own columns, no vehicle. {{vilkar}} takes the window's conditions.
    return QStringLiteral(
        "select k.ku_id as Kundenummer, k.ku_navn as Kundenavn, k.ku_adresse1 as Adresse1,\n"
        "       k.ku_adresse2 as Adresse2, k.ku_po_id as Postnummer, p.po_navn as Poststed,\n"
        "       k.ku_kontaktperson as Kontaktperson, k.ku_telefon as Telefon,\n"
        "       k.ku_telefaks as Telefaks, k.ku_mobil as Mobiltelefon,\n"
        "       k.ku_epost as Epostadresse, null::varchar(10) as Regnr,\n"
        "       null::varchar(71) as Bilmerke, null::int as Kilometerstand,\n"
        "       '0'::varchar(1) as Kgr, null::varchar(19) as Understellsnr\n"
        "from kunde k\n"
        "left join poststed p on p.po_id = k.ku_po_id\n"
        "left join kundetype t on t.kt_id = k.ku_kt_id\n"
        "where k.ku_status = 1 and coalesce(t.kt_samtykke, 1) = 1\n"
        "{{vilkar}}\n"
        "order by k.ku_navn, k.ku_mobil, k.ku_id");
}

// Makes one customer current and returns the number of rows found. The statement is set again each
// time because LocateKunder may have left its own on tblKunde.
int TKundeDataModule::LocateKunde(const QString &sKuId)
{
    tblKunde->close();
    tblKunde->setSql(QStringLiteral("select * from kunde where ku_id = :ku_id"));
    bool ok = false;
    // Blanks around the number are accepted: " 1042 " gives 1042. Empty text, "12a" and a number
    // too large for an int all leave ok false, and the search then finds nothing.
    const int id = sKuId.trimmed().toInt(&ok);
    // No number is no customer: a null key finds no row.
    tblKunde->setParam(QStringLiteral("ku_id"), ok ? QVariant(id) : QVariant(),
                       QMetaType(QMetaType::Int));
    tblKunde->open();
    return tblKunde->recordCount();
}

// Opens several customers at once in the order of the list, and returns how many rows came back.
// Numbers with no customer fall out in the join, a number listed twice gives its customer twice,
// and an empty list gives no rows.
int TKundeDataModule::LocateKunder(const QList<int> &kuIds)
{
    QStringList ids;
    ids.reserve(kuIds.size());
    for (int id : kuIds)
        ids << QString::number(id);
    tblKunde->close();
    tblKunde->setSql(QStringLiteral(
        "select k.* from kunde k join unnest(cast(:ku_ids as int[])) with ordinality u(id, n) "
        "on k.ku_id = u.id order by u.n"));
    // The list is passed as the text of a PostgreSQL array: 7 and 3 become {7,3}. The ordinality
    // gives 7 the position 1 and 3 the position 2, and sorting on it keeps customer 7 first.
    tblKunde->setParam(QStringLiteral("ku_ids"),
                       QString(QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}')));
    tblKunde->open();
    return tblKunde->recordCount();
}

bool TKundeDataModule::postcodeExists(const QString &postcode)
{
    // Postcodes compare without case and without the blanks of the old fixed-width text.
    const QVariant v =
        db().scalar(QStringLiteral("select count(*) from poststed where po_id = :po::citext"),
                    {{QStringLiteral("po"), postcode}});
    return v.toInt() > 0;
}

// Without a window, or when the control cannot take focus, this does nothing; the message that
// follows is still shown.
void TKundeDataModule::focus(const QString &control)
{
    if (KundeView && KundeView->CanFocusControl(control))
        KundeView->FocusControl(control);
}

// Tells whether the row may be saved, stopping at the first fault so that the user gets one
// message at a time. The user is informed here, which is why tblKundeBeforePost can abort without
// a text of its own.
bool TKundeDataModule::CustomerDataValid(Dataset &ADataset)
{
    auto empty = [&](const char *name) {
        return ADataset.fieldByName(s(name)).asString().trimmed().isEmpty();
    };
    struct Check
    {
        const char *field;
        const char *control;
        const char *message;
    };
    // The order is the order in which faults are reported. The messages are UTF-8 and are decoded
    // as such, unlike the field and control names, which go through s().
    static const Check checks[] = {
        {"KU_NAVN", "dbeNavn", "Du må fylle inn kundens navn."},
        {"KU_PO_ID", "dbePostnr", "Du må fylle inn kundens postnummer."},
        {"KU_KG_ID", "dblcKundegr", "Kunden må tilhøre en rabattavtale."},
        {"KU_BT_ID", "dblcBetbet2", "Gi kunden en betalingsbetingelse."},
        {"KU_LB_ID", "dblcLevbet", "Gi kunden en leveringsbetingelse."},
    };
    // Focus is moved before the message is shown, so that the user is in the right field once the
    // message is closed.
    for (const Check &c : checks) {
        if (empty(c.field)) {
            focus(s(c.control));
            platform::showInformation(QString::fromUtf8(c.message));
            return false;
        }
    }
    // The message shows the code as it was typed, while the search uses it without trailing
    // blanks: "0150 " is looked up as "0150". Leading blanks are kept and count in the comparison.
    const QString typed = ADataset.fieldByName(QStringLiteral("KU_PO_ID")).asString();
    QString key = typed;
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    if (postcodeExists(key))
        return true;
    const QString message = QStringLiteral("Postnummer %1 finnes ikke").arg(typed);
    if (!KundeView) {
        platform::showInformation(message);
        return false;
    }
    // From the window the code can be registered on the spot, as from an order's
    // customer panel; a new shop has no postcodes at all.
    if (!platform::askYesNo(message + QStringLiteral("\r\n") +
                            QStringLiteral("Vil du registrere dette nå ?")) ||
        !KundeView->NyttPoststed(key))
        return false;
    // An open postcode table still holds the rows read before the new code was registered.
    if (Maindatamodule && Maindatamodule->tblPoststed && Maindatamodule->tblPoststed->isActive())
        Maindatamodule->tblPoststed->refresh();
    // The database is asked again, so the save goes on only if this very code now exists, whatever
    // was registered in the dialog.
    return postcodeExists(key);
}

void TKundeDataModule::tblKundeNewRecord(Dataset &DataSet)
{
    auto f = [&](const char *name) -> Field & { return DataSet.fieldByName(s(name)); };
    // KU_ID is normally still empty here, because the number is handed out at the save.
    // tblKundeBeforePost therefore sets both owner fields again once the number is known.
    f("KU_EIER_ID").setValue(f("KU_ID").value());
    f("KU_FAKT_EIER_ID").setValue(f("KU_ID").value());
    f("KU_TILREGNSKAP").setValue(1);
    f("KU_NY_ENDRET").setAsBoolean(true);
    f("KU_EKSPORT_DM").setAsBoolean(true);
    f("KU_MVAFRITAK").setValue(0);
    // A setting that is null or 0 leaves the payment terms empty, and CustomerDataValid then makes
    // the user choose.
    const QVariant btId = Innstill(&db()).IN_KU_BT_ID().value();
    if (btId.toInt() > 0)
        f("KU_BT_ID").setValue(btId.toInt());
    f("KU_SAMLEFAKTURA").setAsBoolean(false);
    f("KU_STOP_DM").setValue(0);
    f("KU_STOP_PKK").setValue(0);
    f("KU_STATUS").setValue(1);
    f("KU_INTERNKUNDE").setValue(0);
    f("KU_IKKE_BILEIER").setAsBoolean(false);
    f("KU_STOPP_PURRING").setAsBoolean(false);
    f("KU_STOPP_FAKTURAGEBYR").setAsBoolean(false);
    // min over an empty table gives null; the field is then left empty and the save is refused
    // until delivery terms exist and are chosen.
    const QVariant lbId = db().scalar(QStringLiteral("select min(lb_id) from leveringsbetingelse"));
    if (!lbId.isNull())
        f("KU_LB_ID").setValue(lbId.toInt());
    f("KU_EHF_KUNDEREFID").setValue(0);
    // A shop with a single discount agreement (a new database has only "Standard") gives
    // it to every new customer, so that the first save is not refused for the lack of one.
    const QVariant kgId = db().scalar(
        QStringLiteral("select case when count(*) = 1 then min(kg_id) end from kundegruppe"));
    // With no group or with several, the case expression gives null, and the user has to pick the
    // agreement.
    if (!kgId.isNull())
        f("KU_KG_ID").setValue(kgId.toInt());

    // The window is touched last, when the defaults are in place, because iEniroClick may run at
    // once and should meet a row that is already filled with them.
    if (KundeView && KundeView->CanFocusControl(QStringLiteral("dbeNavn"))) {
        KundeView->ClearOwnerBoxes();
        KundeView->FocusControl(QStringLiteral("dbeNavn"));
        KundeView->SetEniroVisible(true);
        const QVariant auto_ = Innstill(&db()).IN_AUTO_ENIRO().value();
        if (auto_.toInt() == 1)
            KundeView->iEniroClick();
    }
}

// Fetches numbers until one is free. If the counter gives 1042 and that number was typed in
// earlier, 1043 is tried next. Maindatamodule must exist.
int TKundeDataModule::nextFreeCustomerNumber()
{
    // Numbers typed in by hand may lie ahead of the counter; such a number is passed
    // over rather than handed out a second time.
    for (;;) {
        const int id =
            Maindatamodule->GetID(QStringLiteral("KU_ID"), QStringLiteral("Kundenummer"));
        const QVariant used =
            db().scalar(QStringLiteral("select count(*) from kunde where ku_id = :id"),
                        {{QStringLiteral("id"), id}});
        if (used.toInt() == 0)
            return id;
    }
}

// Runs before each insert and update of a customer. The steps build on each other: validation,
// cleaning of the mobile number, the customer number, and finally the copies that depend on the
// earlier values.
void TKundeDataModule::tblKundeBeforePost(Dataset &DataSet)
{
    if (!CustomerDataValid(DataSet))
        platform::abortSilently();
    auto f = [&](const char *name) -> Field & { return DataSet.fieldByName(s(name)); };
    f("KU_NY_ENDRET").setAsBoolean(true);
    f("KU_EKSPORT_DM").setAsBoolean(true);
    // Done before the copying below, so that KU_BRUKER_MOBIL receives the cleaned number too. A
    // null number stays null.
    if (!f("KU_MOBIL").isNull())
        f("KU_MOBIL").setValue(Conversions::MakeValidPhoneNo(f("KU_MOBIL").asString()));
    if (DataSet.state() == platform::DatasetState::Insert) {
        // A number typed by the user is kept. A new one is fetched only after validation has
        // passed, so a refused save does not use up a number.
        if (f("KU_ID").isNull())
            f("KU_ID").setValue(nextFreeCustomerNumber());
        // A new customer owns its own vehicles and receives its own invoices.
        f("KU_EIER_ID").setValue(f("KU_ID").value());
        f("KU_FAKT_EIER_ID").setValue(f("KU_ID").value());
        // Only blank fields are filled, so a vehicle user entered separately from the customer
        // survives the first save.
        for (const auto &[own, bruker] : kBrukerFelt) {
            if (f(bruker).asString().trimmed().isEmpty())
                f(bruker).setValue(f(own).value());
        }
        // Cleared here so that the block below, which overwrites without looking, cannot undo what
        // was just kept for a new customer.
        OppdaterBruker = false;
    }
    // For an existing customer all the vehicle user's fields are replaced, filled in or not, but
    // only when the flag was raised for this save and StandardInstalled answers true.
    if (OppdaterBruker && StandardInstalled && StandardInstalled()) {
        for (const auto &[own, bruker] : kBrukerFelt)
            f(bruker).setValue(f(own).value());
    }
    // The request counts for one save. It is dropped even when StandardInstalled answered false,
    // so it cannot take effect on a later customer.
    OppdaterBruker = false;
}

void TKundeDataModule::tblKundeAfterPost(Dataset &DataSet)
{
    // The statement holds the current customer by its number: a new or renumbered
    // customer must still be the one read again by a refresh.
    tblKunde->setParam(QStringLiteral("ku_id"),
                       DataSet.fieldByName(QStringLiteral("KU_ID")).value(),
                       QMetaType(QMetaType::Int));
    if (KundeView) {
        KundeView->pcClientChange();
        KundeView->SetEniroVisible(false);
    }
    // Reported only after the post has succeeded, with the number as saved, that is after the
    // cleaning in tblKundeBeforePost. The flag is then lowered so that the next save does not
    // report again.
    if (bMobilChanged && SjekkOmMobilSkalOppdateresDekkhotell)
        SjekkOmMobilSkalOppdateresDekkhotell(
            DataSet.fieldByName(QStringLiteral("KU_ID")).asInteger(),
            DataSet.fieldByName(QStringLiteral("KU_MOBIL")).asString());
    bMobilChanged = false;
    if (ReopenOrderCustomers)
        ReopenOrderCustomers();
}

void TKundeDataModule::tblKundeAfterCancel(Dataset &)
{
    if (KundeView)
        KundeView->SetEniroVisible(false);
    // The mobile number went back to its old value with the cancel; a flag left standing would
    // make the next save report a change that never happened.
    bMobilChanged = false;
}

// Asks the user, then refuses if the customer owns vehicles on orders. Other references are not
// looked for here: the database refuses those, and tblKundeDeleteError explains it.
void TKundeDataModule::tblKundeBeforeDelete(Dataset &DataSet)
{
    const QString navn = DataSet.fieldByName(QStringLiteral("KU_NAVN")).asString();
    if (!platform::askYesNo(QStringLiteral("Vil du slette kunde %1 ?").arg(navn)))
        platform::abortSilently();
    // A customer who owns a vehicle on any order, deleted orders too, stays.
    const QVariant owner = db().scalar(
        QStringLiteral("select count(*) from ordre where or_bileier_id = :ku_id"),
        {{QStringLiteral("ku_id"), DataSet.fieldByName(QStringLiteral("KU_ID")).value()}});
    if (owner.toInt() > 0)
        platform::abortSilently();
}

void TKundeDataModule::tblKundeDeleteError(Dataset &DataSet, const std::exception &E, bool &Abort)
{
    // Errors from elsewhere keep the default handling. Every database error gets the message about
    // related data, whatever its code.
    if (!dynamic_cast<const platform::DatabaseError *>(&E))
        return;
    platform::showInformation(
        QStringLiteral("Kan ikke slette kunde %1, fordi det er registrert relatert data mot han!")
            .arg(DataSet.fieldByName(QStringLiteral("KU_NAVN")).asString()));
    Abort = true;
}

void TKundeDataModule::tblKundeBeforeOpen(Dataset &)
{
    // No customer is remembered across an open, so even the same customer read again counts as a
    // change in dsKundeDataChange and the window's tabs are updated.
    Prev_Ku_Id = -1;
}

void TKundeDataModule::tblKundeAfterRefresh(Dataset &)
{
    // Refreshing the same customer does not change the key the lists depend on, so they are read
    // again here. Lists that are closed stay closed and are not opened for the sake of a refresh.
    if (qryKundeOrdre->isActive())
        qryKundeOrdre->refresh();
    if (qryDokument->isActive())
        qryDokument->refresh();
}

// Tells the window when the current customer is another one. The event also comes for edits within
// a row, so the number is compared with the previous one: going from 1041 to 1042 updates the
// tabs, while changing the name of 1042 does not.
void TKundeDataModule::dsKundeDataChange(DataSource &, Field *)
{
    if (!tblKunde->isActive())
        return;
    Field *id = tblKunde->findField(QStringLiteral("KU_ID"));
    if (!id)
        return;
    // An empty number becomes -1, the value set at opening, so a freshly opened set without a
    // customer does not count as a change.
    const int kuId = id->isNull() ? -1 : id->asInteger();
    if (kuId != Prev_Ku_Id && KundeView && KundeView->IsActiveGenericWindow() &&
        tblKunde->state() == platform::DatasetState::Browse)
        KundeView->pcClientChange();
    // Remembered even when the window was not told, because it was inactive or the row was being
    // edited. That change is not reported again later for the same customer.
    Prev_Ku_Id = kuId;
}

// Works one way only: setting the status back to active does not lift the three stops, which have
// to be removed by hand.
void TKundeDataModule::tblKundeKU_STATUSChange(Field &Sender)
{
    // An inactive customer gets no mail and is no longer taken as a vehicle owner.
    if (Sender.isNull() || Sender.asInteger() != 0)
        return;
    Dataset &d = Sender.dataset();
    d.fieldByName(QStringLiteral("KU_STOP_DM")).setValue(1);
    d.fieldByName(QStringLiteral("KU_STOP_PKK")).setValue(1);
    d.fieldByName(QStringLiteral("KU_IKKE_BILEIER")).setAsBoolean(true);
}

void TKundeDataModule::qryKundeOrdreCalcFields(Dataset &DataSet)
{
    const Field &status = DataSet.fieldByName(QStringLiteral("OR_STATUS"));
    // The customer's list names status 0 "Registrert" and knows no status above 8.
    const int nr = status.isNull() ? -1 : status.asInteger();
    // Null was turned into -1 above and ends as "Ukjent" together with anything above 8. Status 0
    // is caught first, and 1 to 8 take the common text from OrdreStatusTekst.
    DataSet.fieldByName(QStringLiteral("OR_STATUSTEKST"))
        .setValue(nr == 0           ? QStringLiteral("Registrert")
                  : nr < 0 || nr > 8 ? QStringLiteral("Ukjent")
                                     : OrdreStatusTekst(nr));
}

void TKundeDataModule::qryDokumentCalcFields(Dataset &DataSet)
{
    const Field &dato = DataSet.fieldByName(QStringLiteral("DO_DATO"));
    // A document without a date shows an empty text rather than an invalid time.
    DataSet.fieldByName(QStringLiteral("DatoTid"))
        .setValue(dato.isNull() ? QString()
                                : dato.asDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
}

void TKundeDataModule::qryKundeTyperNewRecord(Dataset &DataSet)
{
    // Unlike a customer's number, the number of a type is fetched as soon as the row is begun, not
    // at the save.
    DataSet.fieldByName(QStringLiteral("Kt_Id"))
        .setValue(Maindatamodule->GetID(QStringLiteral("KT_ID"), QStringLiteral("Kundetyper")));
    // A new type asks for consent until someone turns it off, which matches how the lists treat a
    // customer without a type.
    DataSet.fieldByName(QStringLiteral("KT_SAMTYKKE")).setAsBoolean(true);
}

bool TKundeDataModule::qryKundeDmDokumentFilterRecord(Dataset &DataSet)
{
    // Asked for each row, since the report set can be opened or closed between two passes. Without
    // an active set the list is not limited.
    Dataset *rapporter = DekkhotellRapporter ? DekkhotellRapporter() : nullptr;
    if (!rapporter || !rapporter->isActive())
        return true;
    // Customer and vehicle must match together: a customer in the report with another vehicle does
    // not keep this row. A null answer means that no such pair was found.
    const QVariant hit =
        rapporter->lookup(QStringLiteral("Kundenr;Regnr"),
                          QVariantList{DataSet.fieldByName(QStringLiteral("Kundenummer")).value(),
                                       DataSet.fieldByName(QStringLiteral("Regnr")).value()},
                          QStringLiteral("Kundenr"));
    return !hit.isNull();
}

void TKundeDataModule::DetailNewRecord(Dataset &DataSet, const char *detailField,
                                       const char *masterField)
{
    // With no current customer there is no key to copy; the new row is left with its key empty.
    if (!tblKunde->isActive() || tblKunde->isEmpty())
        return;
    DataSet.fieldByName(s(detailField)).setValue(tblKunde->fieldByName(s(masterField)).value());
}

// Uses a query of its own, so the customer open in tblKunde is not moved. An unknown number gives
// an invalid QVariant, which a caller can tell from a customer whose name is empty.
QVariant TKundeDataModule::KundeNavn(int kuId)
{
    platform::Query q(&db());
    q.setSql(QStringLiteral("select ku_id, ku_navn from kunde where ku_id = :ku_id"));
    q.setParam(QStringLiteral("ku_id"), kuId);
    q.open();
    if (q.isEmpty())
        return QVariant();
    return q.fieldByName(QStringLiteral("ku_navn")).asString();
}

// Gives the current customer a type, and can be repeated without making a second row. A negative
// type, or no current customer, changes nothing.
void TKundeDataModule::LinkKundetype(int ktId)
{
    if (ktId < 0 || !tblKunde->isActive() || tblKunde->isEmpty())
        return;
    const QVariant kuId = tblKunde->fieldByName(QStringLiteral("KU_ID")).value();
    // A new customer that has not been saved has no number yet, so there is nothing to tie the
    // type to.
    if (kuId.isNull())
        return;
    // The test and the insert are one statement: where the pair exists already, the select gives
    // no row and nothing is inserted.
    db().exec(QStringLiteral("insert into kundekundetype (kkt_ku_id, kkt_kt_id)\n"
                             "select :ku, :kt where not exists (select 1 from kundekundetype\n"
                             "  where kkt_ku_id = :ku and kkt_kt_id = :kt)"),
              {{QStringLiteral("ku"), kuId}, {QStringLiteral("kt"), ktId}});
    // The insert went past the dataset, so the list has to be read again to show it; if it was
    // closed, it is opened.
    qryKundeKundetyper->isActive() ? qryKundeKundetyper->refresh() : qryKundeKundetyper->open();
}

void TKundeDataModule::UnlinkKundetype(int ktId)
{
    if (ktId < 0 || !tblKunde->isActive() || tblKunde->isEmpty())
        return;
    const QVariant kuId = tblKunde->fieldByName(QStringLiteral("KU_ID")).value();
    // No test for a null number is needed here: comparing with null matches no row, so an unsaved
    // customer deletes nothing.
    db().exec(
        QStringLiteral("delete from kundekundetype where kkt_ku_id = :ku and kkt_kt_id = :kt"),
        {{QStringLiteral("ku"), kuId}, {QStringLiteral("kt"), ktId}});
    qryKundeKundetyper->isActive() ? qryKundeKundetyper->refresh() : qryKundeKundetyper->open();
}

void TKundeDataModule::SamtykkerOppdatert()
{
    // There is no where clause, so every row of innstill is stamped. The time is that of the
    // database server, not ShopClock, and the open settings table is refreshed to pick it up.
    db().exec(
        QStringLiteral("update innstill set in_samtykke_dato = statement_timestamp()::timestamp"));
    if (Maindatamodule && Maindatamodule->tblInnstill && Maindatamodule->tblInnstill->isActive())
        Maindatamodule->tblInnstill->refresh();
}

// Withdraws the consents and clears the contact details of the current customer; the row itself
// stays. If the customer is already being edited, the user's unsaved changes are saved along with
// it. The post runs through tblKundeBeforePost, so a customer with missing data or an unknown
// postcode is refused here as well.
void TKundeDataModule::SlettKundedata()
{
    Dataset &k = *tblKunde;
    if (!k.isEditing())
        k.edit();
    SettKundedataSlettet(k);
    k.post();
}

// Only sets the fields; the caller must have put the dataset in editing and must post it. Kept
// apart from SlettKundedata so that it can be used on a dataset other than tblKunde.
void TKundeDataModule::SettKundedataSlettet(Dataset &k)
{
    auto f = [&](const char *name) -> Field & { return k.fieldByName(s(name)); };
    for (const char *c : {"KU_SAMTYKKE_PKK_SMS", "KU_SAMTYKKE_PKK_EPOST", "KU_SAMTYKKE_SERV_SMS",
                          "KU_SAMTYKKE_SERV_EPOST", "KU_SAMTYKKE_NYH_SMS", "KU_SAMTYKKE_NYH_EPOST",
                          "KU_SAMTYKKE_SOME"})
        f(c).setAsBoolean(false);
    f("KU_MOBIL").setValue(QString());
    f("KU_EPOST").setValue(QString());
    // The stops and KU_IKKE_BILEIER are set outright even though tblKundeKU_STATUSChange does the
    // same when the status becomes 0: that handler is attached to tblKunde only, and another
    // dataset would be left without them.
    f("KU_STOP_PKK").setValue(1);
    f("KU_STOP_DM").setValue(1);
    f("KU_STATUS").setValue(0);
    f("KU_STATUS_DATO").setValue(platform::ShopClock::now());
    f("KU_IKKE_BILEIER").setAsBoolean(true);
}
