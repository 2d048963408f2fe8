/*
 * Makes stock counts, lets their lines be edited and puts the result into the stock table.
 * LagTelling stores a header and fills its lines from the stock rows that TellingUtvalgSql
 * selects; the line query then follows the current header. BrukTelling marks the header as used,
 * after which ErLaast is true and the dataset events refuse changes. The terminal functions write
 * articles to a text file and add scanned quantities to the lines. SQL that changes lines goes
 * past the datasets, so a line being typed is posted first and the lines are read again
 * afterwards.
 */
#include "articles/Varetelling.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Sesjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "shared/Handterminal.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

const char *kLaastPost = "Denne varetellingen er brukt til oppdatering, og kan ikke enders!";

// The lines of one count with the article's group and cost price, and what is reserved
// for the article in the count's department: order lines of open orders (the status
// rule is the slot, narrower in centrally managed mode) and tyre-hotel order lines of
// open reservations. Read in pages of VL_ID, so the first screen of a big count shows at
// once; the page is cut before the reservations are summed, so that no plan sums them
// for lines the page does not show.
const char *kLinjeSql = R"(select l.vl_id, upper(l.vl_va_id) as vl_va_id, upper(l.vl_va_navn) as vl_va_navn,
  upper(l.vl_lokasjon) as vl_lokasjon, l.vl_vh_id, l.vl_teoretisk_antall, l.vl_faktisk_antall,
  v.va_id2 as vl_va_id2, l.vl_sortering, g.vg_id, upper(g.vg_navn) as vg_navn, v.va_prisinn,
  coalesce((select sum(ol.ol_levert) from ordrelinje ol join ordre o on o.or_id = ol.ol_or_id
             where ol.ol_va_id = l.vl_va_id and o.or_fra_av_ku_id = h.vh_av_ku_id
               and {{iordrestatus}}), 0)
  + coalesce((select sum(dho.dho_antall) from dekkhotellordrelinje dho
               join dekkhotellreservasjon dhr on dhr.dhr_id = dho.dho_dhr_id
              where dho.dho_va_id = l.vl_va_id and dhr.dhr_status < 3
                and dhr.dhr_av_ku_id = h.vh_av_ku_id), 0) as iordre
from (select * from varetellinglinje where vl_vh_id = :vh_id {{packetafter}}
       order by vl_id {{packetlimit}}) l
join varetellinghode h on h.vh_id = l.vl_vh_id
left join vare v on v.va_id = l.vl_va_id
left join varegruppe g on g.vg_id = v.va_vg_id
order by l.vl_id)";

// "I bestilling" and "I ordre" of one article in one department.
const char *kBeholdningSql = R"(select
  coalesce((select sum(bl.bl_bestilt - bl.bl_levert) from bestillinglinje bl
             join bestilling be on be.be_id = bl.bl_be_id
            where bl.bl_va_id = :va_id::citext and bl.bl_levert < bl.bl_bestilt
              and be.be_av_ku_id = :av_ku_id and be.be_status < 3), 0) as ibestilling,
  coalesce((select sum(ol.ol_levert) from ordrelinje ol join ordre o on o.or_id = ol.ol_or_id
             where ol.ol_va_id = :va_id::citext and o.or_fra_av_ku_id = :av_ku_id
               and o.or_status between 2 and 3), 0) as iordre)";

// The new count's lines, straight from the selected stock rows.
const char *kLagLinjerSql = R"(insert into varetellinglinje (vl_va_id, vl_va_navn, vl_vh_id,
  vl_teoretisk_antall, vl_faktisk_antall, vl_lokasjon)
select v.va_id, left(coalesce(v.va_navn, ''), 50), :vh_id, coalesce(b.bh_antall, 0),
       coalesce(b.bh_antall, 0), b.bh_lokasjon
  from beholdning b join vare v on v.va_id = b.bh_va_id
  left join varegruppe g on g.vg_id = v.va_vg_id
 where {{utvalg}}
 order by b.bh_lokasjon)";

// Centrally managed: counted from zero, numbered for the paper list in the order of
// groups, tyre and rim sizes and names, with the supplier's number.
const char *kLagLinjerSentralSql = R"(insert into varetellinglinje (vl_va_id, vl_va_navn, vl_vh_id,
  vl_teoretisk_antall, vl_faktisk_antall, vl_lokasjon, vl_va_id2, vl_sortering)
select va_id, navn, :vh_id, antall, 0, lokasjon, levnr, nr from (
  select v.va_id, left(coalesce(v.va_navn, ''), 50) as navn, coalesce(b.bh_antall, 0) as antall,
         b.bh_lokasjon as lokasjon,
         (select max(a.vr_alias) from varealias a
           where a.vr_va_id = v.va_id and a.vr_navn = 'LEVNR') as levnr,
         row_number() over (order by g.vg_navn, d.de_produsent, d.de_bredde, d.de_profil,
           d.de_hoyde, f.fe_bolter, f.fe_boltsirkel, f.fe_hoyde, f.fe_bredde, f.fe_navn,
           v.va_navn) as nr
    from beholdning b join vare v on v.va_id = b.bh_va_id
    left join varegruppe g on g.vg_id = v.va_vg_id
    left join dekk d on d.de_va_id = v.va_id
    left join felg f on f.fe_va_id = v.va_id
   where {{utvalg}}) s
 order by nr)";

// Callers that look for an article read an invalid result as "no such row". Where a number is
// needed, the SQL itself turns null into 0 with coalesce.
QVariant one(Connection &c, const QString &sql, const QVariantMap &p)
{
    return c.scalar(sql, p);
}

// The first row's values, empty without a row. The statement is gone when this returns,
// so nothing of it is left to free on a transaction that a later statement aborts.
QVariantList rad(Connection &c, const QString &sql, const QVariantMap &p)
{
    QSqlQuery q = c.exec(sql, p);
    QVariantList v;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            v << q.value(i);
    return v;
}

// 1.236 becomes 123.6, then 124, then 1.24. A half goes away from zero, so -0.125 becomes -0.13.
double toer(double v)
{
    // The figures go in as the counter reads them, with two decimals.
    return std::round(v * 100.0) / 100.0;
}

// Clean-up on the way out must not raise while another error is on its way.
void stille(const std::function<void()> &f)
{
    // The callers are scope guards, whose destructors may not throw: an exception that got out
    // here would end the program even when no other error is under way.
    try {
        f();
    } catch (...) {
    }
}

// Rounds to the nearest whole day: 2.4 gives "2 dager" and 2.5 gives "3 dager".
QString dagerTekst(double dager)
{
    return QString::number(std::llround(dager)) + QStringLiteral(" dager");
}

} // namespace

// ---------------------------------------------------------------- rules

QString TellingUtvalgSql(const TTellingUtvalg &u, QVariantMap &params)
{
    // Returns the conditions only. They use the aliases b (beholdning), v (vare) and g
    // (varegruppe), so a statement that takes them in must join all three under those names. User
    // input goes into `params` as bound values and never into the text. The caller adds whatever
    // else its own statement binds, such as vh_id in LagTelling.
    const QString fra = u.fraLokasjon;
    const QString til = u.tilLokasjon;
    // Equal ends pass and select a single location. An empty upper end sorts before any text, so
    // giving just the lower end raises here.
    if (til < fra)
        throw Error(QStringLiteral("Lokasjon intervallet er feil"));
    QStringList w;
    w << QStringLiteral("v.va_lagerstyres = 1");
    // A group id wins over a typed group text, and the text is then not used at all. The text
    // matches any part of the name without regard to case, so "dekk" finds "Vinterdekk". Articles
    // without a group drop out in that case, as their group name is null.
    if (u.vgId > 0) {
        w << QStringLiteral("v.va_vg_id in (select item from FnExpand(:vg_id))");
        params[QStringLiteral("vg_id")] = u.vgId;
    } else if (!u.gruppeTekst.isEmpty()) {
        w << QStringLiteral("upper(g.vg_navn::text) like '%' || upper(:gruppe::text) || '%'");
        params[QStringLiteral("gruppe")] = u.gruppeTekst;
    }
    params[QStringLiteral("til")] = til;
    // Without a lower end, stock rows that have no location belong to the selection too. Null must
    // be tested by itself, because a null location never satisfies `between`.
    if (fra.isEmpty()) {
        w << QStringLiteral("(b.bh_lokasjon between ''::citext and :til::citext"
                            " or b.bh_lokasjon is null or b.bh_lokasjon = '')");
    } else {
        params[QStringLiteral("fra")] = fra;
        // A location field can hold several places, as "A1, B2", which sorts under its first one.
        // For the interval B2 to B9 the plain `between` misses that row, while the test on the
        // field's ending finds it. Both ends are non-empty here, since the upper end is not below
        // a non-empty lower end, so neither pattern shrinks to a bare '%'.
        if (u.inneholder)
            w << QStringLiteral("(b.bh_lokasjon between :fra::citext and :til::citext"
                                " or b.bh_lokasjon like '%' || :fra::citext"
                                " or b.bh_lokasjon like '%' || :til::citext)");
        else
            w << QStringLiteral("b.bh_lokasjon between :fra::citext and :til::citext");
    }
    // In centrally managed mode there is no condition on the department, and `bareBeholdning` is
    // not looked at: rows with a quantity other than zero are taken. av_ku_id is then left out of
    // `params` as well, since the text does not name it.
    if (u.sentralstyrt) {
        w << QStringLiteral("b.bh_antall <> 0");
    } else {
        w << QStringLiteral("b.bh_av_ku_id = :av_ku_id");
        params[QStringLiteral("av_ku_id")] = u.avKuId;
        // The two choices differ in more than quantity. With `bareBeholdning`, an inactive article
        // that still has stock is counted; without it, active articles are taken whatever their
        // quantity, zero included.
        w << (u.bareBeholdning ? QStringLiteral("b.bh_antall <> 0")
                               : QStringLiteral("v.va_aktiv = 1"));
    }
    return w.join(QStringLiteral("\n   and "));
}

// Measures to the start of `iDag`, not to the present moment. A count made on the 8th at 18:00 and
// asked about on the 10th is 30 hours old, so 108000 / 86400 = 1.25 days. One made during `iDag`
// itself gives a negative number.
double TellingAlderDager(const QDate &iDag, const QDateTime &opprettet)
{
    const QDateTime midnatt(iDag, QTime(0, 0));
    return double(opprettet.secsTo(midnatt)) / 86400.0;
}

// Everything below two days reads "1 dag", so a count from yesterday evening (0.25 days) does not
// come out as "0 dager". From two days on the number is rounded.
QString TellingAlderTekst(double dager)
{
    return dager < 2 ? QStringLiteral("1 dag") : dagerTekst(dager);
}

// Compares whole entries between the commas, without case or surrounding blanks: "A1, B2" holds
// "b2", but "A10" does not hold "A1". A plain substring search would get the latter wrong. An
// empty list counts as one empty entry, so an empty location is found in it; LesTerminalfil tests
// for an empty location before it asks.
bool LokasjonFinnes(const QString &lokasjoner, const QString &lokasjon)
{
    const QString l = lokasjon.trimmed();
    const QStringList deler = lokasjoner.split(QLatin1Char(','));
    return std::any_of(deler.begin(), deler.end(), [&](const QString &d) {
        return d.trimmed().compare(l, Qt::CaseInsensitive) == 0;
    });
}

// ---------------------------------------------------------------- module

TVaretelling::TVaretelling(Connection *db, QObject *parent) : QObject(parent), m_db(db)
{
    setObjectName(QStringLiteral("Varetelling"));
    // A connection passed in wins over the main data module's. It is used but not owned here, so
    // it must live at least as long as this object.
    if (!m_db && Maindatamodule)
        m_db = Maindatamodule->dbMain.get();
    // The three hooks get their defaults here and can be replaced after construction. They are
    // called each time an answer is needed, so a change of mode, user or department takes effect
    // without building the module again.
    UlmaroStyrt = [] { return Driftsmodus().UlmaroStyrt; };
    Bruker = [] {
        return Sesjon().CurrentUser.isEmpty() ? Sesjon().CurrentSqlLogin
                                                 : Sesjon().CurrentUser;
    };
    // The department of the login comes first, then the one in the settings. 0 means that neither
    // gives a department.
    StandardAvdeling = [] {
        if (Sesjon().LoginAvKuId >= 1)
            return Sesjon().LoginAvKuId;
        return Innstill().IN_AV_KU_ID().intOr(0);
    };
    // Comes after the hooks are set, because it builds the order status condition through
    // UlmaroStyrt.
    lagDatasett();
}

TVaretelling::~TVaretelling() = default;

// An empty hook counts as not centrally managed.
bool TVaretelling::Sentralstyrt() const
{
    return UlmaroStyrt && UlmaroStyrt();
}

// Builds and wires the datasets without opening them; Open does that. The order matters where one
// part refers to another: the header's data source must exist before the line query can take it as
// master. The handlers refer to members created further down, such as qryBeholdning, which works
// because no event runs before the datasets are opened.
void TVaretelling::lagDatasett()
{
    tblVaretellinghode = new Table(m_db, this);
    tblVaretellinghode->setObjectName(QStringLiteral("tblVaretellinghode"));
    tblVaretellinghode->setTableName(QStringLiteral("varetellinghode"));
    tblVaretellinghode->setIndexFieldNames(QStringLiteral("VH_ID"));
    tblVaretellinghode->declareField(QStringLiteral("VH_DATO"))
        .setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    tblVaretellinghode->declareField(QStringLiteral("VH_DATO_OPPDATERT"))
        .setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    // These two handlers stop the action by raising, through abortSilently, after they have told
    // the user why.
    tblVaretellinghode->beforeEdit = [this](Dataset &ds) { hodeBeforeEdit(ds); };
    tblVaretellinghode->beforeDelete = [this](Dataset &ds) { hodeBeforeDelete(ds); };
    tblVaretellinghode->afterScroll = [this](Dataset &) { OppdaterBeholdningPanel(); };
    dsVaretellinghode = new DataSource(tblVaretellinghode, this);
    dsVaretellinghode->setObjectName(QStringLiteral("dsVaretellinghode"));

    auto *l = new Query(m_db, this);
    tblVaretellingLinje = l;
    l->setObjectName(QStringLiteral("tblVaretellingLinje"));
    l->setSql(S(kLinjeSql));
    // Set here so that the SQL is complete from the start, and set again before each open because
    // the mode may have changed since.
    l->setSlot(QStringLiteral("iordrestatus"), iOrdreVilkaar());
    // The page keys must match the `order by vl_id` in the inner select, as each new page
    // continues after the last VL_ID that was read. 200 lines are fetched at a time.
    l->setPacketKeys({{QStringLiteral("vl_id"), QStringLiteral("vl_id")}});
    l->setFetchOnDemand(true, 200);
    // Supplies :vh_id from the current header row; no code here sets that parameter by hand.
    l->setMasterSource(dsVaretellinghode);
    // The query joins several tables, so it must be told which one takes the edits and by which
    // key a row is found.
    l->setUpdateTable(QStringLiteral("varetellinglinje"));
    l->setKeyFields(QStringLiteral("VL_ID"));
    l->beforeOpen = [this](Dataset &) {
        tblVaretellingLinje->setSlot(QStringLiteral("iordrestatus"), iOrdreVilkaar());
    };
    // The article's second number is shown, never written over the stored one; the
    // joined columns are not the table's and stay out of writes by themselves.
    l->declareField(QStringLiteral("VL_VA_ID2")).setReadOnly(true);
    // Not stored anywhere. It is the expected quantity times the article's cost price, so 4 pieces
    // at 12.50 give 50. The counted quantity plays no part in it.
    l->declareField(QStringLiteral("TEORETISK_LINJESUM"), FieldKind::Calculated,
                    QMetaType(QMetaType::Double));
    l->onCalcFields = [](Dataset &ds) {
        ds.fieldByName(QStringLiteral("TEORETISK_LINJESUM"))
            .setValue(ds.fieldByName(QStringLiteral("VL_TEORETISK_ANTALL")).asFloat() *
                      ds.fieldByName(QStringLiteral("VA_PRISINN")).asFloat());
    };
    Field &vaId = l->declareField(QStringLiteral("VL_VA_ID"));
    // Validation refuses an unknown number before it lands in the line. The change handler then
    // turns an accepted number into the article's own and fills in the rest.
    vaId.onValidate = [this](Field &f) { linjeVaIdValidate(f); };
    vaId.onChange = [this](Field &f) { linjeVaIdChange(f); };
    l->onNewRecord = [this](Dataset &ds) { linjeNewRecord(ds); };
    l->beforePost = [this](Dataset &ds) { linjeBeforePost(ds); };
    l->afterScroll = [this](Dataset &) { OppdaterBeholdningPanel(); };
    dsVaretellingLinje = new DataSource(l, this);
    dsVaretellingLinje->setObjectName(QStringLiteral("dsVaretellingLinje"));

    // Has no master source. OppdaterBeholdningPanel sets its parameters and opens it, which lets
    // the refresh be held back during longer work.
    qryBeholdning = new Query(m_db, this);
    qryBeholdning->setObjectName(QStringLiteral("qryBeholdning"));
    qryBeholdning->setSql(S(kBeholdningSql));
    dsBeholdning = new DataSource(qryBeholdning, this);
    dsBeholdning->setObjectName(QStringLiteral("dsBeholdning"));
}

// The text is put straight into the SQL, where `o` is the alias of `ordre`. It must therefore stay
// fixed text with no outside values in it.
QString TVaretelling::iOrdreVilkaar() const
{
    return Sentralstyrt() ? QStringLiteral("o.or_status = 2")
                          : QStringLiteral("o.or_status between 2 and 3");
}

// Headers open before lines, since the lines need a current header. Datasets already open are left
// as they are, so calling this again does not move the user's position.
void TVaretelling::Open()
{
    if (!tblVaretellinghode->isActive())
        tblVaretellinghode->open();
    if (!tblVaretellingLinje->isActive())
        tblVaretellingLinje->open();
}

// Returns false when the count is not there. On a hit the lines follow through the master link.
bool TVaretelling::LocateTelling(int vhId)
{
    Open();
    return tblVaretellinghode->locate(QStringLiteral("VH_ID"), vhId);
}

// 0 is the sign for "no count to work on", and the callers stop on it. A header still being
// inserted gives 0 too, because it has no stored row for lines or updates to refer to.
int TVaretelling::CurrentVhId()
{
    Dataset *h = tblVaretellinghode;
    if (!h->isActive() || h->isEmpty() || h->state() == DatasetState::Insert)
        return 0;
    return h->fieldByName(QStringLiteral("VH_ID")).asInteger();
}

// False also when there is no current header, so it does not say that a count exists. Callers that
// need one test CurrentVhId first.
bool TVaretelling::ErLaast()
{
    const int vh = CurrentVhId();
    if (!vh)
        return false;
    // The stored state: another workstation may have used the count meanwhile.
    return one(*m_db,
               QStringLiteral("select coalesce(vh_oppdatert, 0) from varetellinghode "
                              "where vh_id = :vh_id"),
               {{QStringLiteral("vh_id"), vh}})
               .toInt() == 1;
}

// Unlike CurrentVhId, this also answers for a header still being inserted, with the department
// entered so far. 0 means that no header is shown.
int TVaretelling::avdelingAvTelling()
{
    Dataset *h = tblVaretellinghode;
    if (!h->isActive() || h->isEmpty())
        return 0;
    return h->fieldByName(QStringLiteral("VH_AV_KU_ID")).asInteger();
}

// Closing and opening drops the pages already read, which is how lines inserted or changed
// directly by SQL become visible. It also drops a line being typed, so that must be posted
// beforehand if it is to be kept. EtterLinjerLest runs last and finds the new lines open.
void TVaretelling::lesLinjer()
{
    tblVaretellingLinje->close();
    tblVaretellingLinje->open();
    if (EtterLinjerLest)
        EtterLinjerLest();
}

// ---- header and lines

void TVaretelling::hodeBeforeEdit(Dataset &ds)
{
    // Looks at the value already loaded, which needs no query. It can be behind the database when
    // another workstation has used the count; deleting, which cannot be undone, asks the database
    // as well.
    if (ds.fieldByName(QStringLiteral("VH_OPPDATERT")).asInteger() == 1) {
        showMessage(S(kLaastPost));
        abortSilently();
    }
}

void TVaretelling::hodeBeforeDelete(Dataset &ds)
{
    // Either source is enough to refuse: the stored state catches a count used elsewhere in the
    // meantime. The lock is tested before the question, so the user is not asked to confirm
    // something that will then be refused.
    if (ErLaast() || ds.fieldByName(QStringLiteral("VH_OPPDATERT")).asInteger() == 1) {
        showMessage(S("Denne varetellingen er brukt til oppdatering, og kan ikke slettes!"));
        abortSilently();
    }
    if (!askYesNo(S("Vil du slette denne varetellingen og alle varetellingslinjene?")))
        abortSilently();
    // The lines go with their header (the key cascades), in the one delete statement.
    tblVaretellingLinje->close();
}

void TVaretelling::linjeNewRecord(Dataset &ds)
{
    // Without a stored header the line is left with no count number.
    const int vh = CurrentVhId();
    if (vh)
        ds.fieldByName(QStringLiteral("VL_VH_ID")).setValueSilently(vh);
    // Sorts last while it is typed; the server gives the real number.
    const int maks = one(*m_db, QStringLiteral("select coalesce(max(vl_id), 0) from varetellinglinje"),
                         {})
                         .toInt();
    ds.fieldByName(QStringLiteral("VL_ID")).setValueSilently(maks + 1);
    if (Sentralstyrt()) {
        // The number continues from the highest in the whole table, not just in this count, so the
        // new line comes after those numbered when the count was made. 240 as the highest gives
        // 241.
        const int nr = one(*m_db,
                           QStringLiteral("select coalesce(max(vl_sortering), 0) from "
                                          "varetellinglinje"),
                           {})
                           .toInt();
        ds.fieldByName(QStringLiteral("VL_SORTERING")).setValueSilently(nr + 1);
    }
}

void TVaretelling::linjeBeforePost(Dataset &ds)
{
    // Asks the database at each post, since the count may have been used after the user began
    // typing. The edit is cancelled before the abort, so the line does not stay in edit mode and
    // get refused again at every attempt to leave it.
    if (ErLaast()) {
        showMessage(S(kLaastPost));
        ds.cancel();
        abortSilently();
    }
    if (ds.fieldByName(QStringLiteral("VL_VA_ID")).asString().trimmed().isEmpty())
        throw Error(S("Varenummer må fylles ut."));
    // A name or expected quantity that was never filled in is stored as empty text and 0 instead
    // of null. This happens when the article has no stock row in the department, where
    // linjeVaIdChange fills in nothing.
    if (ds.fieldByName(QStringLiteral("VL_VA_NAVN")).isNull())
        ds.fieldByName(QStringLiteral("VL_VA_NAVN")).setValueSilently(QString());
    if (ds.fieldByName(QStringLiteral("VL_TEORETISK_ANTALL")).isNull())
        ds.fieldByName(QStringLiteral("VL_TEORETISK_ANTALL")).setValueSilently(0.0);
    // Two workstations typing at once can both have been given 501 as the next number. Clearing it
    // leaves the numbering to the server, so they do not collide.
    if (ds.state() == DatasetState::Insert)
        // The provisional number only sorted the line while it was typed.
        ds.fieldByName(QStringLiteral("VL_ID")).setValueSilently(QVariant());
}

void TVaretelling::linjeVaIdValidate(Field &f)
{
    // The value now being set is the article's own number, which linjeVaIdChange has just read
    // from the database.
    if (m_setterVaId)
        return;
    const QString nr = f.asString().trimmed();
    // An empty number passes here, so that the field can be cleared while typing. linjeBeforePost
    // refuses it when the line is to be stored.
    if (nr.isEmpty())
        return;
    // Either the article's own number or its second number will do. linjeVaIdChange looks in the
    // same two columns, so a number let through here is also found there.
    const QVariant finnes = one(*m_db,
                                QStringLiteral("select 1 from vare where va_id = :n::citext or "
                                               "va_id2 = :n::citext limit 1"),
                                {{QStringLiteral("n"), nr}});
    if (!finnes.isValid()) {
        // The typed number is refused; the line keeps what it had.
        showMessage(QStringLiteral("Varenummer %1 finnes ikke i databasen.\nDu må registrere "
                                   "varen i varearkivet før du bruker den på en ordre")
                        .arg(nr));
        abortSilently();
    }
}

void TVaretelling::linjeVaIdChange(Field &f)
{
    // Setting the field below triggers this handler again; the flag ends that second call at once.
    if (m_setterVaId)
        return;
    Dataset &ds = f.dataset();
    const QString nr = f.asString().trimmed();
    if (nr.isEmpty())
        return;
    // An article's own number goes before a second number. If 55 is typed and there is both an
    // article 55 and an article 12 with second number 55, article 55 is taken. When several
    // articles share the second number, the one with the lowest va_id is chosen, so the same input
    // gives the same article each time.
    QVariant vaId = one(*m_db, QStringLiteral("select va_id from vare where va_id = :n::citext"),
                        {{QStringLiteral("n"), nr}});
    if (!vaId.isValid())
        vaId = one(*m_db,
                   QStringLiteral("select va_id from vare where va_id2 = :n::citext order by "
                                  "va_id limit 1"),
                   {{QStringLiteral("n"), nr}});
    if (!vaId.isValid())
        return;
    {
        // The second number gives way to the article's own.
        m_setterVaId = true;
        // The guard clears the flag even if setting the value raises. If it stayed set, later
        // numbers would be neither checked nor looked up.
        const auto ferdig = qScopeGuard([this] { m_setterVaId = false; });
        f.setValue(vaId.toString().toUpper());
    }
    // The stock row must belong to the count's department, not to the department of the login. The
    // join requires one, so an article without stock there gives no row, and the line keeps the
    // number but gets no name, quantity, location or price from here.
    const QVariantList v = rad(
        *m_db,
        QStringLiteral("select v.va_navn, b.bh_antall, b.bh_lokasjon, v.va_prisinn, g.vg_id, "
                       "upper(g.vg_navn) as vg_navn from vare v "
                       "join beholdning b on b.bh_va_id = v.va_id and b.bh_av_ku_id = :av "
                       "left join varegruppe g on g.vg_id = v.va_vg_id "
                       "where v.va_id = :va::citext"),
        {{QStringLiteral("va"), vaId}, {QStringLiteral("av"), avdelingAvTelling()}});
    if (v.isEmpty())
        return;
    // Cut to 50 characters, as in the statements that make the lines.
    ds.fieldByName(QStringLiteral("VL_VA_NAVN")).setValue(v[0].toString().left(50).toUpper());
    ds.fieldByName(QStringLiteral("VL_TEORETISK_ANTALL")).setValueSilently(v[1]);
    ds.fieldByName(QStringLiteral("VL_LOKASJON")).setValue(v[2].toString().toUpper());
    // Price and group come from joined tables, so a new article number does not bring them along
    // by itself. They are filled in here for the display, and TEORETISK_LINJESUM needs the price
    // to come out right before the line is stored.
    ds.fieldByName(QStringLiteral("VA_PRISINN")).setValueSilently(v[3]);
    ds.fieldByName(QStringLiteral("VG_ID")).setValueSilently(v[4]);
    ds.fieldByName(QStringLiteral("VG_NAVN")).setValueSilently(v[5]);
}

// Opens the datasets if need be and starts an empty line, which linjeNewRecord fills in. Nothing
// happens without a stored count, since the line would have nothing to belong to.
void TVaretelling::NyLinje()
{
    Open();
    if (!CurrentVhId())
        return;
    tblVaretellingLinje->append();
}

// Called before work that uses the stored lines, which would otherwise miss what the user has
// typed but not yet left.
void TVaretelling::PostVentendeLinje()
{
    Dataset *l = tblVaretellingLinje;
    if (!l->isActive() || !l->isEditing())
        return;
    // A line with no article number is one that was opened and never used. It is dropped quietly,
    // because posting it would raise and stop the work that called this.
    if (l->fieldByName(QStringLiteral("VL_VA_ID")).asString().trimmed().isEmpty()) {
        l->cancel();
        return;
    }
    try {
        l->post();
    } catch (...) {
        // linjeBeforePost may already have cancelled the edit, hence the test. The error is passed
        // on so that the caller stops and does not go on with lines that lack the typed one.
        if (l->isEditing())
            l->cancel();
        throw;
    }
}

void TVaretelling::OppdaterBeholdningPanel()
{
    // A counter and not a flag, so that pauses can lie inside each other; the panel is refreshed
    // again when the last one ends. Without the pause, each move in either dataset during longer
    // work would run a query.
    if (m_panelPause > 0)
        return;
    // Closed before the tests, so that the panel goes blank when there is no line, rather than
    // showing the previous article's figures.
    qryBeholdning->close();
    Dataset *l = tblVaretellingLinje;
    if (!l->isActive() || l->isEmpty() || !CurrentVhId())
        return;
    qryBeholdning->setParam(QStringLiteral("va_id"),
                            l->fieldByName(QStringLiteral("VL_VA_ID")).asString(),
                            QMetaType(QMetaType::QString));
    qryBeholdning->setParam(QStringLiteral("av_ku_id"), avdelingAvTelling(),
                            QMetaType(QMetaType::Int));
    qryBeholdning->open();
}

// ---- making a count

int TVaretelling::LagTelling(TTellingUtvalg u)
{
    // The mode is decided here, whatever the caller filled in. A result of -1 means that the user
    // backed out; 0 or more is the number of lines made.
    u.sentralstyrt = Sentralstyrt();
    if (u.avKuId <= 0 && StandardAvdeling)
        u.avKuId = StandardAvdeling();
    if (!u.sentralstyrt) {
        const QString gruppe = u.vgId > 0 || !u.gruppeTekst.isEmpty() ? u.gruppeTekst : QString();
        if (!gruppe.isEmpty()) {
            if (!askYesNo(S("Vil du lage en varetelling for varegruppen(e) ") + QLatin1Char('\n') +
                          gruppe + S(" ?")))
                return -1;
        } else if (!askYesNo(S("Vil du lage en varetelling for alle varegrupper?"))) {
            return -1;
        }
        // Yes takes articles with stock other than zero, No takes the active ones. Abort, and
        // closing the box without an answer, stop before anything is stored.
        const Button b = messageDlg(S("Vil du bare ha varer som har beholdning <> 0 ?"),
                                    MessageKind::Confirmation,
                                    Button::Yes | Button::No | Button::Abort, Button::Yes);
        if (b == Button::Abort || b == Button::None || b == Button::Cancel)
            return -1;
        u.bareBeholdning = b == Button::Yes;
    } else {
        // The question is left out, as the centrally managed selection takes just the rows with
        // stock anyway.
        u.bareBeholdning = true;
    }
    QVariantMap params;
    // Built before the header is stored, because a wrong location interval raises here and should
    // not leave a header without lines behind.
    const QString utvalg = TellingUtvalgSql(u, params);

    // The datasets are closed, opened and moved several times below, and each move would query for
    // the panel. The guard also covers the early return and errors, and refreshes the panel once
    // at the end.
    ++m_panelPause;
    const auto fortsett = qScopeGuard([this] {
        --m_panelPause;
        stille([this] { OppdaterBeholdningPanel(); });
    });

    // A header not posted yet (the shown one, with a changed department) is dropped.
    tblVaretellingLinje->close();
    tblVaretellinghode->close();
    tblVaretellinghode->open();
    tblVaretellinghode->append();
    tblVaretellinghode->fieldByName(QStringLiteral("VH_DATO")).setValue(ShopClock::now());
    tblVaretellinghode->fieldByName(QStringLiteral("VH_AV_KU_ID")).setValue(u.avKuId);
    if (u.vgId > 0)
        tblVaretellinghode->fieldByName(QStringLiteral("VH_VG_ID")).setValue(u.vgId);
    tblVaretellinghode->post();
    // The number is read before the dataset is closed. Opening again may put another header first,
    // so the new one is looked up by that number, and the lines and the panel then follow the
    // right count.
    const int vh = tblVaretellinghode->fieldByName(QStringLiteral("VH_ID")).asInteger();
    tblVaretellinghode->close();
    tblVaretellinghode->open();
    tblVaretellinghode->locate(QStringLiteral("VH_ID"), vh);

    if (!u.sentralstyrt) {
        // Uses the same joins and conditions as the insert, so the number shown is the number of
        // lines that would be made. Exactly 5000 goes through without a question.
        const int n =
            m_db->scalar(QStringLiteral("select count(*) from beholdning b join vare v on "
                                        "v.va_id = b.bh_va_id left join varegruppe g on "
                                        "g.vg_id = v.va_vg_id where ") +
                             utvalg,
                         params)
                .toInt();
        if (n > 5000 &&
            !askYesNo(QStringLiteral("Denne varetellingen vil føre til %1 varetellingslinjer! Er "
                                     "du sikker på at du vil fortsette? Du bør ikke opprette "
                                     "varetellinger med mer enn 5000 linjer, da vil det gå "
                                     "svært tregt!")
                          .arg(n))) {
            tblVaretellingLinje->open();
            return -1;
        }
    }
    QString sql = S(u.sentralstyrt ? kLagLinjerSentralSql : kLagLinjerSql);
    // The conditions go into the text first. Their parameters are already in `params`, and vh_id
    // is added just below, as the counting statement above has no use for it.
    sql.replace(QStringLiteral("{{utvalg}}"), utvalg);
    params[QStringLiteral("vh_id")] = vh;
    const int lagt = m_db->exec(sql, params).numRowsAffected();
    lesLinjer();
    showMessage(QStringLiteral("Det er lagt til %1 linjer").arg(lagt));
    // When the selection found nothing, an empty line is opened for typing instead. The lines are
    // open at this point because lesLinjer has run.
    if (lagt == 0)
        tblVaretellingLinje->append();
    return lagt;
}

// ---- using a count

void TVaretelling::sjekkAlder(const QString &)
{
    const QDateTime dato =
        tblVaretellinghode->fieldByName(QStringLiteral("VH_DATO")).asDateTime();
    // A count made today passes without a question, at whatever hour, and so does one without a
    // date.
    if (!dato.isValid() || dato.date() >= ShopClock::today())
        return;
    const double d = TellingAlderDager(ShopClock::today(), dato);
    if (!askYesNo(QStringLiteral("Varetellingen ble opprettet for %1 siden. Dersom det er "
                                 "bevegelser på varene i tellingen i mellomtiden, vil beholdning "
                                 "bli feil dersom det ikke er tatt hensyn til dette! Vil du "
                                 "fortsette?")
                      .arg(TellingAlderTekst(d))))
        abortSilently();
}

void TVaretelling::BrukTelling(Connection &c, int vhId, bool sentralstyrt, const QString &bruker)
{
    // Stock, locations and the used mark belong together: an error in one statement leaves the
    // commit unreached, so a count cannot be marked as used with its stock not updated.
    Transaction tx(c);
    // The header row is held until the end, so a second workstation applying the same
    // count waits here and then finds it used.
    const QVariantList h = rad(c,
                               QStringLiteral("select coalesce(vh_oppdatert, 0), vh_av_ku_id from "
                                              "varetellinghode where vh_id = :vh for update"),
                               {{QStringLiteral("vh"), vhId}});
    if (h.isEmpty())
        throw Error(S("Varetellingen finnes ikke lenger."));
    if (h.value(0).toInt() == 1)
        throw Error(S("Denne varetellingen er allerede brukt til oppdatering, og kan ikke brukes "
                      "igjen!"));
    // The department comes from the row held here, not from the screen, so it is the stored one
    // even if the header on screen is out of date.
    const QVariantMap p{{QStringLiteral("vh"), vhId}, {QStringLiteral("av"), h.value(1)}};
    if (!sentralstyrt) {
        // Stock is set to what was counted, not adjusted by a difference. An article on several
        // lines gets their sum: 3 at A1 and 4 at B2 give 7, with B2 as the location, since max
        // picks one text. A line without a counted quantity adds 0. Articles that lack a stock row
        // in the department are passed over, because this is an update and adds no rows.
        c.exec(QStringLiteral(
                   "update beholdning b set bh_antall = s.antall, bh_siste_beholdning = s.antall,\n"
                   "  bh_siste_beholdning_dato = statement_timestamp()::timestamp,\n"
                   "  bh_lokasjon = s.lokasjon\n"
                   "from (select vl_va_id, sum(coalesce(vl_faktisk_antall, 0)) as antall,\n"
                   "             max(vl_lokasjon) as lokasjon\n"
                   "        from varetellinglinje where vl_vh_id = :vh group by vl_va_id) s\n"
                   "where b.bh_va_id = s.vl_va_id and b.bh_av_ku_id = :av"),
               p);
    }
    // The time is the database server's, so workstations with clocks that differ do not matter.
    // The user name is cut to 30 characters.
    c.exec(QStringLiteral("update varetellinghode set vh_oppdatert = 1,\n"
                          "  vh_dato_oppdatert = statement_timestamp()::timestamp, vh_bruker = "
                          ":bruker\nwhere vh_id = :vh"),
           {{QStringLiteral("vh"), vhId}, {QStringLiteral("bruker"), bruker.left(30)}});
    // Centrally managed, the quantities are left as they are and just the locations move over. An
    // article whose lines all have a null location keeps the one it has.
    if (sentralstyrt) {
        c.exec(QStringLiteral(
                   "update beholdning b set bh_lokasjon = s.lokasjon\n"
                   "from (select vl_va_id, max(vl_lokasjon) as lokasjon from varetellinglinje\n"
                   "       where vl_vh_id = :vh and vl_lokasjon is not null group by vl_va_id) s\n"
                   "where b.bh_va_id = s.vl_va_id and b.bh_av_ku_id = :av"),
               p);
    }
    tx.commit();
}

void TVaretelling::OppdaterBeholdning()
{
    // The first argument decides what BrukTelling does with the stock: false here writes the
    // counted quantities.
    bruk(false,
         S("Vil du oppdatere beholdningen på varelageret med de verdiene som du har lagt inn i "
           "denne tellelisten?"),
         S("De nye beholdningene er lagt inn"));
}

void TVaretelling::OverforTilHK()
{
    // With true, the local quantities stay untouched; the count is locked and its locations are
    // copied.
    bruk(true,
         S("Vil du lukke denne tellingen i Molvex og overføre den til endelig behandling på "
           "hovedkontor? Tellingen vil bli låst for videre redigering her!"),
         S("Varetelling er overført til hovedkontor, og låst for videre redigering her."));
}

// The common path for both ways of using a count. The questions come first, then the pending line
// is posted, then the count is applied. That order matters: once the count is marked as used,
// linjeBeforePost would refuse the pending line and its quantity would be lost.
void TVaretelling::bruk(bool tilHK, const QString &spoersmaal, const QString &ferdig)
{
    const int vh = CurrentVhId();
    if (!vh)
        return;
    // Tells the user early and spares the questions. It does not replace the test in BrukTelling,
    // which is made with the header row held, since another workstation can use the count while a
    // question is on the screen.
    if (ErLaast()) {
        showMessage(S("Denne varetellingen er allerede brukt til oppdatering, og kan ikke brukes "
                      "igjen!"));
        return;
    }
    sjekkAlder(QString());
    if (!askYesNo(spoersmaal))
        return;
    PostVentendeLinje();
    BrukTelling(*m_db, vh, tilHK, Bruker ? Bruker() : QString());
    // The used mark was set by SQL, so the loaded header still has the old value. hodeBeforeEdit
    // reads that value and would go on allowing edits.
    tblVaretellinghode->refresh();
    showMessage(ferdig);
}

void TVaretelling::OppdaterLokasjoner()
{
    // Copies the locations and nothing else. The count is not marked as used by this, so it can be
    // repeated and the stock can still be updated afterwards.
    const int vh = CurrentVhId();
    if (!vh)
        return;
    const QDateTime dato =
        tblVaretellinghode->fieldByName(QStringLiteral("VH_DATO")).asDateTime();
    const double d = TellingAlderDager(ShopClock::today(), dato);
    // Locations change less than quantities, so the question comes only above ten days, against
    // one day for using the count. Made on the 1st at noon, a count is 9.5 days old on the 11th
    // and passes; on the 12th it is 10.5 and the text says "11 dager".
    if (d > 10 &&
        !askYesNo(QStringLiteral("Varetellingen ble opprettet for %1 siden. Vil du fortsatt "
                                 "oppdatere lokasjoner fra denne tellingen over til varearkivet "
                                 "ditt?")
                      .arg(dagerTekst(d))))
        return;
    PostVentendeLinje();
    // Lines with no location are left out, so they do not wipe out a location in the stock. Of
    // several locations for one article, the one that sorts last is used.
    m_db->exec(QStringLiteral(
                   "update beholdning b set bh_lokasjon = s.lokasjon\n"
                   "from (select vl_va_id, max(vl_lokasjon) as lokasjon from varetellinglinje\n"
                   "       where vl_vh_id = :vh and vl_lokasjon is not null group by vl_va_id) s\n"
                   "where b.bh_va_id = s.vl_va_id and b.bh_av_ku_id = :av"),
               {{QStringLiteral("vh"), vh}, {QStringLiteral("av"), avdelingAvTelling()}});
    showMessage(S("Ferdig!"));
}

void TVaretelling::NullstillLager(int avKuId, const QString &avNavn, int vgId,
                                  const QString &gruppeTekst,
                                  const std::function<bool(const QString &)> &passordOk)
{
    // The caller supplies the password question. With no function given, the work goes straight on
    // to the two confirmations.
    if (passordOk && !passordOk(S(" for å nullstille alle beholdninger")))
        return;
    // A department must be chosen, as the update is limited by it.
    if (avKuId <= 0)
        return;
    const QString gruppe = gruppeTekst.isEmpty() ? S("<alle varegrupper>") : gruppeTekst;
    if (!askYesNo(QStringLiteral("Denne rutinen vil sette alle beholdninger til 0 for lager: %1, "
                                 "og varegruppe: %2!!! Vil du fortsette?")
                      .arg(avNavn, gruppe)))
        return;
    // Asked twice because this changes the stock itself, without a count to show what the
    // quantities were before.
    if (!askYesNo(S("Er du helt sikker?")))
        return;
    QVariantMap p{{QStringLiteral("av"), avKuId}};
    QString sql = S("update beholdning set bh_antall = 0, bh_siste_beholdning = 0,\n"
                    "  bh_siste_beholdning_dato = statement_timestamp()::timestamp\n"
                    "where bh_av_ku_id = :av");
    // The group limit follows the id, through the same FnExpand as in TellingUtvalgSql.
    // `gruppeTekst` is used in the question only.
    if (vgId > 0) {
        sql += S("\n  and bh_va_id in (select va_id from vare where va_vg_id in "
                 "(select item from FnExpand(:vg)))");
        p[QStringLiteral("vg")] = vgId;
    }
    m_db->exec(sql, p);
    // The expected quantities in the lines were copied when the count was made and do not change
    // with the stock.
    lesLinjer();
}

void TVaretelling::SettFaktiskNull(bool bareNegative)
{
    const int vh = CurrentVhId();
    if (!vh)
        return;
    if (ErLaast()) {
        showMessage(S(kLaastPost));
        return;
    }
    // A line still being edited would otherwise lose its typed values when the lines are read
    // again below.
    PostVentendeLinje();
    // With `bareNegative`, just the lines with negative expected stock are set. A stock of -3 was
    // copied to both quantities by kLagLinjerSql, and the counted one now becomes 0, while a line
    // expecting 5 is left alone.
    m_db->exec(QStringLiteral("update varetellinglinje set vl_faktisk_antall = 0 where vl_vh_id "
                              "= :vh") +
                   (bareNegative ? QStringLiteral(" and vl_teoretisk_antall < 0") : QString()),
               {{QStringLiteral("vh"), vh}});
    lesLinjer();
}

// ---------------------------------------------------------------- hand-held terminal

namespace {

QString mappeMedSkille(QString p)
{
    // An empty path stays empty, so "vare.txt" is taken relative to the current folder and does
    // not become "/vare.txt" at the root. Both kinds of slash count as an ending, since Windows
    // paths may use either.
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('\\')))
        p += QLatin1Char('/');
    return p;
}

QString programMappe()
{
    return mappeMedSkille(Installasjon().ProgramPath);
}

QString terminalMappe()
{
    // The terminal's own folder is used when one is set, otherwise the program folder.
    const QString m = Installasjon().DataFraTerminalOnlyPath;
    return m.isEmpty() ? programMappe() : mappeMedSkille(m);
}

} // namespace

void TVaretelling::SkrivVarerTilHandterminal()
{
    const bool sentral = Sentralstyrt();
    const QString fil = terminalMappe() + QStringLiteral("vare.txt");
    QFile f;
    // Done before the questions, so that the user does not answer them only to learn that the file
    // cannot be made.
    if (!Handterminal::LagDataFil(fil, f))
        return;
    const int vh = CurrentVhId();
    const int av = avdelingAvTelling();
    const double mva = Innstill().IN_MVASATS().doubleOr(0);
    QString sql;
    QVariantMap p;
    if (sentral) {
        // Centrally managed, articles are listed by their aliases and not by their own number, one
        // line for each alias and stock row. Aliases of a single character are left out.
        sql = S("select left(a.vr_alias::text, 30) as varenr, left(v.va_navn::text, 30) as "
                "varenavn,\n  v.va_prisut as pris, b.bh_lokasjon as lokasjon\n"
                "from varealias a join vare v on v.va_id = a.vr_va_id\n"
                "join beholdning b on b.bh_va_id = v.va_id\n"
                "where a.vr_navn in ('EAN13', 'LEVNR') and length(trim(a.vr_alias::text)) > 1\n"
                "order by 1");
    } else if (askYesNo(S("Vil du skrive varene i denne varetellingen til håndterminalen?"))) {
        // Each article in the count can give two lines, one under its own number and one under its
        // second, so that the terminal knows both. The last condition drops missing second
        // numbers. VAT is added to the price: 100 at 25 percent gives 125.
        sql = S("select v.va_id::text as varenr, v.va_navn::text as varenavn,\n"
                "  v.va_prisut * (1 + :mva::float8 / 100) as pris, b.bh_lokasjon as lokasjon\n"
                "from vare v join beholdning b on b.bh_va_id = v.va_id and b.bh_av_ku_id = :av\n"
                "where v.va_id in (select vl_va_id from varetellinglinje where vl_vh_id = :vh)\n"
                "union all\n"
                "select v.va_id2::text, v.va_navn::text, v.va_prisut * (1 + :mva::float8 / 100),\n"
                "  b.bh_lokasjon\n"
                "from vare v join beholdning b on b.bh_va_id = v.va_id and b.bh_av_ku_id = :av\n"
                "where v.va_id in (select vl_va_id from varetellinglinje where vl_vh_id = :vh)\n"
                "  and v.va_id2 > '0'\n"
                "order by 1");
        p = {{QStringLiteral("mva"), mva}, {QStringLiteral("av"), av}, {QStringLiteral("vh"), vh}};
    } else if (askYesNo(S("Vil du skrive alle varer i varekatalogen til håndterminalen (OBS. "
                          "dette kan ta lang tid!)?"))) {
        // Same two-part form for the whole catalogue, but limited to articles with a stock row in
        // the count's department and a price below 500000 before VAT.
        sql = S("select v.va_id::text as varenr, v.va_navn::text as varenavn,\n"
                "  round((v.va_prisut * (1 + :mva::float8 / 100))::numeric, 2)::float8 as pris,\n"
                "  b.bh_lokasjon as lokasjon\n"
                "from vare v join beholdning b on b.bh_va_id = v.va_id and b.bh_av_ku_id = :av\n"
                "where v.va_id > '0' and v.va_prisut < 500000\n"
                "union all\n"
                "select v.va_id2::text, v.va_navn::text,\n"
                "  round((v.va_prisut * (1 + :mva::float8 / 100))::numeric, 2)::float8, b.bh_lokasjon\n"
                "from vare v join beholdning b on b.bh_va_id = v.va_id and b.bh_av_ku_id = :av\n"
                "where v.va_id > '0' and v.va_prisut < 500000 and v.va_id2 > '0'\n"
                "order by 1");
        p = {{QStringLiteral("mva"), mva}, {QStringLiteral("av"), av}};
    }
    ++m_panelPause;
    const auto fortsett = qScopeGuard([this] {
        --m_panelPause;
        stille([this] { OppdaterBeholdningPanel(); });
    });
    QStringList linjer;
    // With no to both questions there is no query, and the file is left without lines.
    if (!sql.isEmpty()) {
        const QString des = TMaindatamodule::GetLocalDesSymbole();
        QSqlQuery q = m_db->exec(sql, p);
        while (q.next()) {
            QString pris = QString::number(q.value(2).toDouble(), 'f', 2);
            pris.replace(QLatin1Char('.'), des);
            // Each record is built from fields of 30, 30, 10 and 20 characters, 90 in all, with no
            // separators. That is why line breaks are taken out of the name: one inside it would
            // split the record in two.
            linjer << Conversions::FyllBlanke(30, S(" "), q.value(0).toString(), true) +
                          Conversions::FyllBlanke(30, S(" "),
                                                  Conversions::StrippLinjeskift(
                                                      q.value(1).toString()),
                                                  true) +
                          Conversions::FyllBlanke(10, S(" "), pris, false) +
                          Conversions::FyllBlanke(20, S(" "), q.value(3).toString(), true);
        }
    }
    // Sorted again here because the query's order follows the database's collation, and because it
    // sorted the number alone, not the finished line.
    std::stable_sort(linjer.begin(), linjer.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QStringList unike;
    // An article whose second number equals its own gives two identical lines, and just the first
    // is kept.
    for (const QString &l : linjer)
        if (!unike.contains(l))
            unike << l;
    QByteArray bytes;
    // In windows-1252 letters such as Å take one byte, against two in UTF-8, so a field of 30
    // characters is also 30 bytes and the columns stay in place.
    QStringEncoder cp1252("windows-1252");
    for (const QString &l : unike)
        bytes += cp1252.encode(l + QStringLiteral("\r\n"));
    if (f.write(bytes) != bytes.size()) {
        showMessage(S("Kunne ikke skrive til angitt filnavn, kontroller at filen ikke er i bruk "
                      "av andre, og at filnavnet du har angitt er gyldig."));
        return;
    }
    // Closed before the transfer starts, so that everything is on disk and the batch file can open
    // it.
    f.close();
    if (sentral)
        showMessage(S("Varefil er ferdig generert, og klar til overføring til håndterminal."));
    if (sql.isEmpty())
        return;
    // The batch file lies in the program folder and is started from there, while vare.txt may lie
    // in the terminal's own folder.
    const QString bat = programMappe() + QStringLiteral("vare.bat");
    if (QFileInfo(bat).isFile())
        launcher().start(bat, {}, programMappe(), false);
    else
        showMessage(S("Finner ikke filen som overfører varene til håndterminalen: ") +
                    QDir::toNativeSeparators(bat));
}

int TVaretelling::LesInnFraHandterminal(const std::function<void(int)> &fremdrift)
{
    // The tests run from the cheapest to the one that involves the user. 0 comes back whenever
    // nothing was read.
    if (!CurrentVhId())
        return 0;
    if (ErLaast()) {
        showMessage(S(kLaastPost));
        return 0;
    }
    if (!Handterminal::StartTerminal())
        return 0;
    // Posted after the terminal step but before the reading, which adds to the stored quantities
    // and then reads the lines again.
    PostVentendeLinje();
    const QString fil = Installasjon().DataFraTerminalPath;
    if (fil.isEmpty() || !QFileInfo::exists(fil))
        return 0;
    return LesTerminalfil(fil, fremdrift);
}

int TVaretelling::LesTerminalfil(const QString &fil, const std::function<void(int)> &fremdrift)
{
    const int vh = CurrentVhId();
    if (!vh || !QFileInfo::exists(fil))
        return 0;
    const bool sentral = Sentralstyrt();
    ++m_panelPause;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The order inside matters: the pause must end before the panel is refreshed, or the refresh
    // would return at once, and the lines must be read first, since the panel shows the current
    // line's article. The guard runs on errors as well, so the wait cursor does not stay on.
    const auto ferdig = qScopeGuard([this] {
        QGuiApplication::restoreOverrideCursor();
        --m_panelPause;
        stille([this] {
            lesLinjer();
            OppdaterBeholdningPanel();
        });
    });

    struct Skann
    {
        QString nr, lokasjon;
        double antall = 0;
    };
    // The whole file is read into memory first. The scans are gone through twice in centrally
    // managed mode, the database rows are not held while the file is read, and the reader is gone
    // before the file is renamed or cleaned up.
    QList<Skann> skann;
    {
        Handterminal::TTerminalFil F(fil);
        QString nr, ekstra;
        double antall = 0;
        while (Handterminal::LesIR_ReadFil(F, nr, ekstra, antall))
            skann << Skann{nr, ekstra, antall};
    }

    Connection &c = *m_db;
    // An article number as the count knows it: the number itself, the second number, or
    // an alias.
    auto finn = [&c](const QString &nr, QString &navn) -> QString {
        // Tried in order, and the first hit wins, so an article's own number goes before another
        // article's second number or alias. Where several articles share a number, the lowest
        // va_id is taken. An empty result means that the number is unknown, and `navn` is then
        // unchanged.
        for (const char *sql :
             {"select va_id, va_navn from vare where va_id = :n::citext",
              "select va_id, va_navn from vare where va_id2 = :n::citext order by va_id limit 1",
              "select v.va_id, v.va_navn from vare v join varealias a on a.vr_va_id = v.va_id "
              "where a.vr_alias = :n::citext order by v.va_id limit 1"}) {
            const QVariantList v = rad(c, QString::fromLatin1(sql), {{QStringLiteral("n"), nr}});
            if (!v.isEmpty()) {
                navn = v.value(1).toString();
                return v.value(0).toString();
            }
        }
        return QString();
    };

    QString feil;
    int lest = 0;
    {
        Transaction tx(c);
        // Holds the same header row as BrukTelling, so the count cannot be used while scans are
        // being added to it, and a count used in the meantime is noticed here.
        const QVariantList h =
            rad(c,
                QStringLiteral("select coalesce(vh_oppdatert, 0), vh_av_ku_id from "
                               "varetellinghode where vh_id = :vh for update"),
                {{QStringLiteral("vh"), vh}});
        if (h.isEmpty() || h.value(0).toInt() == 1) {
            showMessage(S(kLaastPost));
            // Leaves before the file is touched, so the scans can still be read into another
            // count.
            return 0;
        }
        const QVariant av = h.value(1);
        if (sentral) {
            // The locations are built again from the scans.
            for (const Skann &s : skann) {
                QString navn;
                const QString va = s.nr.isEmpty() ? QString() : finn(s.nr, navn);
                if (va.isEmpty())
                    continue;
                c.exec(QStringLiteral("update varetellinglinje set vl_lokasjon = '' where vl_id = "
                                      "(select min(vl_id) from varetellinglinje where vl_vh_id = "
                                      ":vh and vl_va_id = :va::citext)"),
                       {{QStringLiteral("vh"), vh}, {QStringLiteral("va"), va}});
            }
        }
        // Remembers the last article that was recognised. An unknown number is reported together
        // with it, so that the user can find the place on the shelf where the scan was made.
        QString sisteNavn = S("Første varenummer");
        QString sisteNr = S("Første varenummer");
        for (const Skann &s : skann) {
            // Counts each scan, empty and unknown ones included, so the returned number is what
            // the file held and not how many lines were changed.
            ++lest;
            if (fremdrift)
                fremdrift(lest);
            if (s.nr.isEmpty())
                continue;
            QString navn;
            const QString va = finn(s.nr, navn);
            if (va.isEmpty()) {
                if (!feil.isEmpty())
                    feil += QStringLiteral("\r\n");
                // One report line holds the previous article's name and number and then the
                // unknown number, with tabs between. The reading goes on, so one bad scan does not
                // cost the others.
                feil += Conversions::FyllBlanke(30, S(" "), sisteNavn, true) + QLatin1Char('\t') +
                        Conversions::FyllBlanke(20, S(" "), sisteNr, true) + QLatin1Char('\t') +
                        s.nr;
                continue;
            }
            sisteNavn = navn;
            sisteNr = s.nr;
            const double antall = toer(s.antall);
            const QString lok = s.lokasjon.left(20);
            // An article with several lines in the count gets all its scans on the first one.
            // Since BrukTelling adds the lines together, the stock comes out the same.
            const QVariantList l =
                rad(c,
                    QStringLiteral("select vl_id, vl_lokasjon from varetellinglinje "
                                   "where vl_vh_id = :vh and vl_va_id = :va::citext "
                                   "order by vl_id limit 1 for update"),
                    {{QStringLiteral("vh"), vh}, {QStringLiteral("va"), va}});
            // An article that the count did not select is added to it. Its expected quantity is
            // the department's stock, or 0 when it has no stock row there. The scanned location
            // goes before the one in stock.
            if (l.isEmpty()) {
                const QVariantList b =
                    rad(c,
                        QStringLiteral("select v.va_navn, b.bh_antall, b.bh_lokasjon "
                                       "from beholdning b join vare v on v.va_id = "
                                       "b.bh_va_id where b.bh_va_id = :va::citext "
                                       "and b.bh_av_ku_id = :av"),
                        {{QStringLiteral("va"), va}, {QStringLiteral("av"), av}});
                const bool har = !b.isEmpty();
                c.exec(QStringLiteral("insert into varetellinglinje (vl_va_id, vl_va_navn, "
                                      "vl_vh_id, vl_teoretisk_antall, vl_faktisk_antall, "
                                      "vl_lokasjon) values (:va, coalesce(:navn::text, ''), :vh, "
                                      ":teor, :antall, :lok)"),
                       {{QStringLiteral("va"), va},
                        {QStringLiteral("navn"), har ? b.value(0).toString().left(50) : QString()},
                        {QStringLiteral("vh"), vh},
                        {QStringLiteral("teor"), har ? toer(b.value(1).toDouble()) : 0.0},
                        {QStringLiteral("antall"), antall},
                        {QStringLiteral("lok"), !lok.isEmpty() ? lok
                                                : har          ? b.value(2).toString()
                                                               : QString()}});
                continue;
            }
            const QVariant id = l.value(0);
            const QString linjeLok = l.value(1).toString();
            QString nyLok = linjeLok;
            // A scan without a location leaves the line's own as it is. Otherwise the place is
            // added once: "A1" and a scan at B2 give "A1, B2", a second scan at b2 changes
            // nothing, and C3 gives "A1, B2, C3". The text is held to 20 characters.
            if (!lok.isEmpty()) {
                if (linjeLok.trimmed().isEmpty())
                    nyLok = lok;
                else if (!LokasjonFinnes(linjeLok, lok))
                    nyLok = (linjeLok + QStringLiteral(", ") + lok).left(20);
            }
            // The scan is added to what the line already has, so scans of 3 and 4 give 7 on a line
            // at 0. Lines from kLagLinjerSql start with the stock figure as counted: with 5 in
            // stock, a scan of 4 gives 9, unless SettFaktiskNull has been run first.
            c.exec(QStringLiteral("update varetellinglinje set vl_faktisk_antall = "
                                  "coalesce(vl_faktisk_antall, 0) + :antall, vl_lokasjon = :lok "
                                  "where vl_id = :id"),
                   {{QStringLiteral("antall"), antall},
                    {QStringLiteral("lok"), nyLok},
                    {QStringLiteral("id"), id}});
        }
        // All scans are stored together or not at all. As the quantities are added, a half-stored
        // file that was read again would count its first part twice.
        tx.commit();
    }
    // Only a reading that was stored consumes the file; a failed one can be read again.
    if (Installasjon().DataFraTerminalPath == fil) {
        Handterminal::CleanUpFile();
    } else {
        // Another file than the terminal's own is kept under a new name, the old one followed by
        // fourteen digits of date and time and ".bak". The stamp keeps earlier copies apart.
        const QString stamp = ShopClock::now().toString(QStringLiteral("yyyyMMddhhmmss"));
        QFile::rename(fil, fil + stamp + QStringLiteral(".bak"));
    }
    // Written after the commit, since the recognised scans are stored whether or not some numbers
    // were unknown.
    if (!feil.isEmpty())
        Handterminal::MakeVaIdErrorFile(feil);
    return lest;
}
