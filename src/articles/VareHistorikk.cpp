/*
 * Fetches the past of the current article: who bought it, its purchase orders with their receipts,
 * and its stock movements in one department. InitHistorikk creates the three read-only queries
 * with their data sources, so it has to run before the other methods, which use those pointers
 * unchecked. VelgVaresalg writes the chosen conditions into the sales query and leaves it closed.
 * OpenVaresalg, OpenBestillinger and qryVisBevegelser read VA_ID from tblVare and open one query
 * each. The functions in the VareHistorikk namespace keep no state, and AntallPerManed works on
 * whatever dataset it is handed.
 */
#include "VareHistorikk.h"

#include "VareDatamodule.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/utf8.h"

using namespace platform;

namespace {

// Who bought the article: its order lines (one row per order and distinct line values)
// and the articles of tyre-hotel storage periods. The selection fills the two conditions.
const char *kVaresalgSql = R"(select o.or_id, o.or_ordrenummer, o.or_fakturanr, o.or_dato,
       o.or_fakturadato, k.ku_navn::text as ku_navn, sum(l.ol_levert) as ol_levert,
       l.ol_pris, l.ol_rabattprosent, a.an_navn::text as an_navn, l.ol_plukket
  from ordrelinje l
  join ordre o on o.or_id = l.ol_or_id
  left join kunde k on k.ku_id = o.or_ku_id
  left join ansatt a on a.an_id = o.or_an_id
 where l.ol_va_id = :va_id::citext
   and ({{ordrevilkar}})
 group by o.or_id, o.or_ordrenummer, o.or_fakturanr, o.or_dato, o.or_fakturadato, k.ku_navn,
          l.ol_pris, l.ol_rabattprosent, a.an_navn, l.ol_plukket
union all
select dha.dha_id, dha.dha_id, null, dhr.dhr_dato_inn, null,
       'Fra Dekkhotell - ' || coalesce(k.ku_navn::text, ''), dho.dho_antall, dho.dho_pris,
       null, null, null
  from dekkhotellordrelinje dho
  join dekkhotellreservasjon dhr on dhr.dhr_id = dho.dho_dhr_id
  join dekkhotellavtale dha on dha.dha_id = dhr.dhr_dha_id
  left join kunde k on k.ku_id = dha.dha_ku_id
 where dho.dho_va_id = :va_id::citext
   and ({{reservasjonsvilkar}})
 order by 2 desc)";

// The article's purchase orders, each receipt of them, and receipts without an order.
const char *kBestillingerSql = R"(with mottak as (
  select vm.vm_id, vm.vm_be_id, vm.vm_dato, vm.vm_status, vm.vm_av_ku_id,
         sum(vml.vml_mottak_antall) as antall
    from varemottakhode vm
    join varemottaklinje vml on vml.vml_vm_id = vm.vm_id
   where vml.vml_va_id = :va_id::citext
   group by vm.vm_id),
bestilt as (
  select bl.bl_be_id, sum(bl.bl_bestilt) as bestilt, sum(bl.bl_levert) as levert
    from bestillinglinje bl
   where bl.bl_va_id = :va_id::citext
   group by bl.bl_be_id)
select 'B'::text as MottakType, b.be_id as Bestillingsnr, ak.ku_navn::text as Lager,
       le.le_navn::text as Leverandør, b.be_dato as Bestillingsdato, b.be_mottattdato as Mottatt,
       b.be_forventetinndato as Forventetinn, b.be_status as Status,
       b.be_fritekst::text as Fritekst, x.bestilt as Bestillt,
       x.levert - coalesce((select sum(m.antall) from mottak m where m.vm_be_id = b.be_id), 0)
         as Levert,
       x.bestilt - x.levert as Rest
  from bestilt x
  join bestilling b on b.be_id = x.bl_be_id
  left join kunde ak on ak.ku_id = b.be_av_ku_id
  left join leverandor le on le.le_id = b.be_le_id
union all
select 'B', b.be_id, ak.ku_navn::text, le.le_navn::text, b.be_dato, m.vm_dato,
       b.be_forventetinndato, b.be_status, b.be_fritekst::text, x.bestilt, m.antall,
       x.bestilt - x.levert
  from mottak m
  join bestilling b on b.be_id = m.vm_be_id
  join bestilt x on x.bl_be_id = b.be_id
  left join kunde ak on ak.ku_id = b.be_av_ku_id
  left join leverandor le on le.le_id = b.be_le_id
union all
select 'V', m.vm_id, ak.ku_navn::text, le.le_navn::text, m.vm_dato, m.vm_dato, m.vm_dato, 1, '',
       m.antall, m.antall, 0
  from mottak m
  left join kunde ak on ak.ku_id = m.vm_av_ku_id
  left join vare va on va.va_id = :va_id::citext
  left join leverandor le on le.le_id = va.va_le_id
 where coalesce(m.vm_be_id, 0) = 0 and m.vm_status = 1
 order by Bestillingsdato desc)";

// Every stock movement of the article in one department, newest first.
const char *kBevegelserSql = R"(with mottak as (
  select vm.vm_id, vm.vm_be_id, vm.vm_dato, vm.vm_status, vm.vm_av_ku_id,
         vml.vml_mottak_antall as antall
    from varemottakhode vm
    join varemottaklinje vml on vml.vml_vm_id = vm.vm_id
   where vml.vml_va_id = :va_id::citext)
select * from (
select o.or_fakturadato as Dato, o.or_ordrenummer as Id, sum(l.ol_levert) as Antall,
       case o.or_status when 7 then 'Internfaktura' when 9 then 'Ekstern kasse'
            else 'Eksternfaktura' end as DokType, ''::text as Melding
  from ordrelinje l
  join ordre o on o.or_id = l.ol_or_id
 where l.ol_va_id = :va_id::citext and o.or_fra_av_ku_id = :lager::int
   and o.or_status in (4, 5, 7, 9) and coalesce(l.ol_levert, 0) <> 0
 group by o.or_fakturadato, o.or_ordrenummer, o.or_status
union all
select b.be_mottattdato, b.be_id, x.levert - x.mottatt, 'Bestilling', ''
  from bestilling b
  cross join lateral (
    select sum(bl.bl_levert) as levert,
           coalesce((select sum(m.antall) from mottak m where m.vm_be_id = b.be_id), 0) as mottatt
      from bestillinglinje bl
     where bl.bl_be_id = b.be_id and bl.bl_va_id = :va_id::citext) x
 where b.be_av_ku_id = :lager::int and coalesce(x.levert, 0) <> 0 and x.levert - x.mottatt <> 0
union all
select m.vm_dato, b.be_id, sum(m.antall), 'Bestilling', ''
  from mottak m
  join bestilling b on b.be_id = m.vm_be_id
 where b.be_av_ku_id = :lager::int
 group by b.be_id, m.vm_dato
having sum(m.antall) <> 0
union all
select vh.vh_dato_oppdatert, vh.vh_id, sum(vl.vl_faktisk_antall), 'Varetelling',
       'Endret fra: ' || replace(sum(vl.vl_teoretisk_antall)::text, '.', ',')
  from varetellinghode vh
  join varetellinglinje vl on vl.vl_vh_id = vh.vh_id
 where vl.vl_va_id = :va_id::citext and vh.vh_av_ku_id = :lager::int
   and vh.vh_dato_oppdatert is not null
 group by vh.vh_id, vh.vh_dato_oppdatert
union all
select bh.bh_siste_beholdning_dato, null, bh.bh_siste_beholdning, '', 'Ny startbeholdning!'
  from beholdning bh
 where bh.bh_va_id = :va_id::citext and bh.bh_av_ku_id = :lager::int
   and bh.bh_siste_beholdning_dato is not null
union all
select m.vm_dato, m.vm_id, m.antall, 'Varemottak', ''
  from mottak m
 where coalesce(m.vm_be_id, 0) = 0 and m.vm_status = 1 and m.vm_av_ku_id = :lager::int
union all
select statement_timestamp()::timestamp(0), null, bh.bh_antall, '', 'Nåværende beholdning'
  from beholdning bh
 where bh.bh_va_id = :va_id::citext and bh.bh_av_ku_id = :lager::int
) x
order by Dato desc nulls last)";

} // namespace

namespace VareHistorikk {

// The result is pasted as SQL text into the ordrevilkar slot of kVaresalgSql, so it may only use
// the aliases that statement defines, here o for ordre and l for ordrelinje.
QString OrdreVilkar(Utvalg u, bool sentralstyrt)
{
    switch (u) {
    case Utvalg::Tilbud:
        return S("o.or_status = 1");
    case Utvalg::Ordrer:
        // Status 3 changes sides with the mode: under central management it belongs to the sold
        // selection below, otherwise it is still an order. Both places must change together, or
        // such an order shows up twice or not at all.
        return sentralstyrt ? S("o.or_status = 2") : S("o.or_status in (2, 3)");
    case Utvalg::Slettede:
        return S("o.or_status = 6");
    case Utvalg::Solgte:
        break;
    }
    // Reached for Solgte. A line with a null ol_levert drops out as well, because a comparison
    // with null is not true in SQL. Status 9 counts as sold only without central management.
    return sentralstyrt ? S("o.or_status in (3, 4, 5, 7) and l.ol_levert <> 0")
                        : S("o.or_status in (4, 5, 7, 9) and l.ol_levert <> 0");
}

// The text goes into the reservasjonsvilkar slot. The condition false keeps the union valid while
// its storage half returns no rows.
QString ReservasjonVilkar(Utvalg u)
{
    // Only open storage periods count as orders; the other selections take none.
    return u == Utvalg::Ordrer ? S("dhr.dhr_status < 3") : S("false");
}

QString DatoTidTekst(const QDateTime &dato)
{
    // The movements query can return rows without a date, for instance an order with no
    // be_mottattdato; these get an empty text.
    if (!dato.isValid())
        return QString();
    // In a Qt format MM is the month and mm the minutes. Seconds are left out, so 00:00:30 also
    // counts as midnight below.
    QString t = dato.toString(S("dd.MM.yyyy HH:mm"));
    // Only the time can match, since the date part has no colon. For "05.03.2024 00:00" p is 11,
    // and left(10) cuts the space too, leaving "05.03.2024".
    const qsizetype p = t.indexOf(S("00:00"));
    if (p > 0)
        t = t.left(p - 1);
    return t;
}

Manedstall AntallPerManed(Dataset &statistikk, int iAar)
{
    // The braces set all 48 sums to zero, so months without rows, and a dataset lacking one of the
    // three fields, give 0.
    Manedstall m{};
    Field *aar = statistikk.findField(S("Vs_Aar"));
    Field *mnd = statistikk.findField(S("Vs_Mnd"));
    Field *antall = statistikk.findField(S("Vs_Antall"));
    if (!aar || !mnd || !antall)
        return m;
    for (int r = 0; r < statistikk.rowCount(); ++r) {
        // With iAar 2024 a row from 2022 lands in series 2. A year after iAar gives a negative
        // number and is skipped below, as is anything more than three years back.
        const int serie = iAar - statistikk.valueAt(r, *aar).toInt();
        const int md = statistikk.valueAt(r, *mnd).toInt();
        if (serie < 0 || serie > 3 || md < 1 || md > 12)
            continue;
        // Months run from 1 to 12 in the rows but from 0 in the array, so March goes to index 2.
        // The value is added, not assigned, because a month can have several rows.
        m[size_t(serie)][size_t(md - 1)] += statistikk.valueAt(r, *antall).toDouble();
    }
    return m;
}

} // namespace VareHistorikk

void TVareDatamodule::InitHistorikk()
{
    // The module is passed as the parent of each query. No connection or parameter is set here,
    // and nothing is opened.
    auto query = [this](const char *name, const char *sql) {
        auto *q = new Query(nullptr, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(S(sql));
        q->setReadOnly(true);
        return q;
    };
    auto source = [this](const char *name, Dataset *ds) {
        auto *s = new DataSource(ds, this);
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };

    // In the tyre-hotel half of the union both or_id and or_ordrenummer hold dha_id, so or_id is
    // not an order's key there. Those rows can be told by the customer name, which starts with
    // "Fra Dekkhotell - ".
    qryVaresalg = query("qryVaresalg", kVaresalgSql);
    // The SQL text still contains its two slot markers, which are not valid SQL; this call fills
    // them so that the query can be opened before anybody has made a selection.
    VelgVaresalg(VareHistorikk::Utvalg::Solgte);
    qryVaresalg->declareField(S("or_dato")).setDisplayFormat(S("dd.mm.yyyy"));
    qryVaresalg->declareField(S("or_fakturadato")).setDisplayFormat(S("dd.mm.yyyy"));
    dsVareSalg = source("dsVareSalg", qryVaresalg);

    // The order's own row shows only what was delivered without a registered receipt. With 10
    // ordered, 8 delivered and one receipt of 5, that row has Levert 3, the receipt's row has 5,
    // and both have Rest 2.
    qryBestillinger = query("qryBestillinger", kBestillingerSql);
    for (const char *f : {"Bestillingsdato", "Mottatt", "Forventetinn"})
        qryBestillinger->declareField(S(f)).setDisplayFormat(S("dd.mm.yyyy"));
    dsBestillinger = source("dsBestillinger", qryBestillinger);

    // Receipts of an order are listed by themselves, and the order adds a row only for the
    // remainder: 8 delivered with 5 received gives a row of 3, while 8 and 8 gives none. A stock
    // count shows the counted amount, with the expected one in Melding.
    qryBevegelser = query("qryBevegelser", kBevegelserSql);
    // In this display format nn is the minutes and mm the month, unlike the Qt format in
    // DatoTidTekst.
    qryBevegelser->declareField(S("Dato")).setDisplayFormat(S("dd.mm.yyyy hh:nn:ss"));
    Field &tekst = qryBevegelser->declareField(S("DatoTidTekst"), FieldKind::Calculated,
                                               QMetaType(QMetaType::QString));
    // The longest text, date and time together, is 16 characters.
    tekst.setSize(25);
    qryBevegelser->onCalcFields = [](Dataset &ds) {
        ds.fieldByName(S("DatoTidTekst"))
            .setValue(VareHistorikk::DatoTidTekst(ds.fieldByName(S("Dato")).asDateTime()));
    };
    dsBevegelser = source("dsBevegelser", qryBevegelser);
}

// The query stays closed afterwards, so OpenVaresalg must follow before the new selection shows
// any rows.
void TVareDatamodule::VelgVaresalg(VareHistorikk::Utvalg u)
{
    qryVaresalg->close();
    // The mode is read here and not at opening, so a change of sentralstyrt() reaches the sales
    // list only with the next selection.
    qryVaresalg->setSlot(S("ordrevilkar"), VareHistorikk::OrdreVilkar(u, sentralstyrt()));
    qryVaresalg->setSlot(S("reservasjonsvilkar"), VareHistorikk::ReservasjonVilkar(u));
}

void TVareDatamodule::qryVisBevegelser(const QVariant &lager)
{
    // Closing comes before the check, so the rows of the previous article do not stay on the page
    // when there is no current one.
    qryBevegelser->close();
    if (!tblVare->isActive() || tblVare->rowCount() == 0)
        return;
    qryBevegelser->setParam(S("va_id"), tblVare->fieldByName(S("VA_ID")).value());
    // Each part of the movements union compares its department with this value, so a null lager
    // matches nothing and gives an empty list.
    qryBevegelser->setParam(S("lager"), lager);
    qryBevegelser->open();
}

// Runs with the conditions VelgVaresalg last put in. The same va_id parameter serves both halves
// of the union.
void TVareDatamodule::OpenVaresalg()
{
    qryVaresalg->close();
    if (!tblVare->isActive() || tblVare->rowCount() == 0)
        return;
    qryVaresalg->setParam(S("va_id"), tblVare->fieldByName(S("VA_ID")).value());
    qryVaresalg->open();
}

void TVareDatamodule::OpenBestillinger()
{
    qryBestillinger->close();
    if (!tblVare->isActive() || tblVare->rowCount() == 0)
        return;
    // Besides filtering order and receipt lines, va_id finds the article's own supplier, which is
    // shown for receipts that have no purchase order.
    qryBestillinger->setParam(S("va_id"), tblVare->fieldByName(S("VA_ID")).value());
    qryBestillinger->open();
}
