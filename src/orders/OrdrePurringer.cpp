#include "OrdreDataModule.h"

#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/sqlmoney.h"
#include "platform/errors.h"
#include "platform/utf8.h"

#include <QSqlQuery>
#include <QStringList>
#include <memory>

using namespace platform;

namespace {

// The letters: one row per invoice, by customer (case-insensitive name) and then oldest
// first. The balance is the open amount to the øre: the stored total (rounding included)
// less the signed sum of the payments, the fee (form 9) left out, each amount rounded to
// two decimals as numeric rounds it. A refund and the payment it refunds cancel each other.
//
// The invoices are picked on narrow rows first ("utvalg"); the wide columns of order and
// customer join only the invoices picked. What is paid comes in whole øre from the sums
// the payments table keeps per invoice (betalt_ordre: every payment but the fees, each
// rounded to the øre). The total is counted in whole øre where that is exact (%1, by
// platform::sqlHeleOre), and as numeric only where it has a part of an øre: such an
// invoice carries its total as numeric (total) in place of øre (total_ore), and a
// condition whose øre is null is decided on the numeric amount. In øre the amount
// conditions read: the total rounded to kroner above 0.5 (50 øre or more), the balance
// above 0.5 (above 50 øre), the total with the order its reference points to above 1
// (above 100 øre). The "offset 0" fences compute each invoice's total once (not once per
// condition); the time limit is computed once. The invoices are held against the
// customers that get no letter (dunning stopped, postal code not found), usually few,
// rather than against every customer; an invoice whose customer record is missing drops
// out where the letters join the customer's columns. The postal code is looked up as it
// is written first (a plain text hash) and case-insensitively only when that fails, since
// the citext compare lower-cases both sides through the collation.
const char *kPurringerSql = R"(with utvalg as materialized (
select f.or_id, f.or_ku_id, f.ore as total_ore, coalesce(b.ore, 0) as betalt_ore,
  case when f.ore is null then round(f.sum::numeric, 2) end as total
from (select o.or_id, o.or_ku_id, o.or_fakt_ref,
    coalesce(o.or_sum_inkl_mva, 0) + coalesce(o.or_sum_oreavr, 0) as sum, %1 as ore
  from ordre o
  where o.or_ku_id is not null
    and not exists (select from kunde k where k.ku_id = o.or_ku_id
      and (k.ku_stopp_purring <> 0
        or (k.ku_po_id::text in (select po.po_id::text from poststed po)
          or k.ku_po_id in (select po.po_id from poststed po)) is not true))
    and o.or_status in (4, 5, 7)
    and (o.or_internfaktura = 0 or o.or_internfaktura is null)
    and o.or_fakturanr is not null
    and (o.or_purrekode = :kode::int or (o.or_purrekode is null and :kode::int = 0))
    and coalesce(o.or_purredato, o.or_forfallsdato)
      < (select statement_timestamp()::timestamp - make_interval(days => :dager::int))
{{utvalg}}
  offset 0) f
left join (select x.bp_or_id, x.bp_betalt + x.bp_udatert + x.bp_rente as ore
  from betalt_ordre x) b on b.bp_or_id = f.or_id
left join (select r.or_ordrenummer, sum(round((coalesce(r.or_sum_inkl_mva, 0)
  + coalesce(r.or_sum_oreavr, 0))::numeric, 2)) as total from ordre r
  where r.or_status in (4, 5, 7) and r.or_ordrenummer in
    (select f.or_fakt_ref from ordre f where f.or_fakt_ref is not null)
  group by r.or_ordrenummer) ref on ref.or_ordrenummer = f.or_fakt_ref
where coalesce(f.ore >= 50, round(round(f.sum::numeric, 2)) > 0.5)
  and coalesce(f.ore - coalesce(b.ore, 0) > 50,
    round(f.sum::numeric, 2) - coalesce(b.ore, 0) * 0.01 > 0.5)
  and case when ref.or_ordrenummer is null then coalesce(f.ore > 100, round(f.sum::numeric, 2) > 1)
    else round(f.sum::numeric, 2) + ref.total > 1 end
),
g as (select round(:gebyr::numeric, 2) as gebyr),
belop as (select u.or_id, u.or_ku_id, coalesce(u.total, u.total_ore * 0.01) as total,
  u.betalt_ore * 0.01 as betalt from utvalg u),
kunder as materialized (select u.or_ku_id, sum(u.total - u.betalt) as saldo, count(*) as antall
  from belop u group by u.or_ku_id)
select o.*, k.*, po.po_navn, an.an_navn, bt.bt_dagerkreditt,
  (statement_timestamp()::timestamp::date - o.or_forfallsdato::date) as alder,
  u.total::double precision as ordresuminklmva,
  (u.total - u.betalt)::double precision as saldo,
  u.betalt::double precision as sumbetalt,
  g.gebyr::double precision as gebyr,
  (u.total - u.betalt + g.gebyr)::double precision as saldoinklgebyr,
  (ku.saldo + ku.antall * g.gebyr)::double precision as kundesaldoinklgebyr
from belop u
join ordre o on o.or_id = u.or_id
join kunde k on k.ku_id = u.or_ku_id
join poststed po on po.po_id = k.ku_po_id
join kunder ku on ku.or_ku_id = u.or_ku_id
cross join g
left join ansatt an on an.an_id = o.or_an_id
left join betalingsbetingelse bt on bt.bt_id = o.or_bt_id
order by lower(k.ku_navn::text), k.ku_id, o.or_forfallsdato, o.or_fakturanr)";

// Only invoices still at the level printed move on, so a second Yes (or another
// workstation's run) never moves one twice. The date is kept to the millisecond, as the
// reset of the receivables window compares it.
const char *kUpdatePurringerSql = R"(update ordre
set or_purredato = date_trunc('milliseconds', statement_timestamp()::timestamp),
  or_purrekode = coalesce(or_purrekode, 0) + 1
where or_id = any(:ider::int[]) and coalesce(or_purrekode, 0) = :kode::int)";

// Invoices per update statement, so that a long run shows its progress.
constexpr int kBatch = 5000;

struct KidOppsett
{
    bool egen = false;
    QVector<TKidElement> layout;
};

} // namespace

QString VarseltypeTekst(TVarseltype type)
{
    switch (type) {
    case TVarseltype::Paaminnelse:
        return S("Påminnelse");
    case TVarseltype::Inkassovarsel:
        return S("Inkassovarsel");
    case TVarseltype::Inkasso:
        return S("Inkasso");
    }
    return QString();
}

QString VarseltypeJobb(TVarseltype type)
{
    return type == TVarseltype::Paaminnelse ? S("Påminnelse") : S("Inkassovarsel");
}

TPurreParametere LesPurreparametere(Connection &db)
{
    db.exec(S("insert into purreparameter (pu_id) values (1) on conflict (pu_id) do nothing"));
    QSqlQuery q = db.exec(S("select coalesce(pu_forfall_1purring, 0), "
                            "coalesce(pu_1purring_2purring, 0), coalesce(pu_2purring_inkasso, 0), "
                            "coalesce(pu_purregebyr, 0) from purreparameter where pu_id = 1"));
    TPurreParametere p;
    if (q.next()) {
        p.forfall1Purring = q.value(0).toInt();
        p.purring1Purring2 = q.value(1).toInt();
        p.purring2Inkasso = q.value(2).toInt();
        p.purregebyr = q.value(3).toDouble();
    }
    return p;
}

void LagrePurreparametere(Connection &db, const TPurreParametere &p)
{
    db.exec(
        S("insert into purreparameter (pu_id, pu_forfall_1purring, pu_1purring_2purring, "
          "pu_2purring_inkasso, pu_purregebyr) values (1, :f1, :f2, :f3, :gebyr) "
          "on conflict (pu_id) do update set pu_forfall_1purring = excluded.pu_forfall_1purring, "
          "pu_1purring_2purring = excluded.pu_1purring_2purring, "
          "pu_2purring_inkasso = excluded.pu_2purring_inkasso, "
          "pu_purregebyr = excluded.pu_purregebyr"),
        {{S("f1"), p.forfall1Purring},
         {S("f2"), p.purring1Purring2},
         {S("f3"), p.purring2Inkasso},
         {S("gebyr"), p.purregebyr}});
}

TPurreUtvalg PurreUtvalg(const TPurreParametere &p, TVarseltype type)
{
    TPurreUtvalg u;
    u.type = type;
    u.gebyr = p.purregebyr;
    u.dager = type == TVarseltype::Paaminnelse     ? p.forfall1Purring
              : type == TVarseltype::Inkassovarsel ? p.purring1Purring2
                                                   : p.purring2Inkasso;
    return u;
}

void TOrdreDataModule::initPurringer()
{
    qryPurringer = new Query(nullptr, this);
    qryPurringer->setObjectName(S("qryPurringer"));
    qryPurringer->setSql(
        S(kPurringerSql)
            .arg(sqlHeleOre(S("coalesce(o.or_sum_inkl_mva, 0) + coalesce(o.or_sum_oreavr, 0)"))));
    const auto str = QMetaType::fromType<QString>();
    qryPurringer->declareField(S("Kronepart"), FieldKind::Calculated, str).setSize(20);
    qryPurringer->declareField(S("KID"), FieldKind::Calculated, str).setSize(50);
    for (const char *f : {"ordresuminklmva", "saldo", "sumbetalt", "gebyr", "saldoinklgebyr",
                          "kundesaldoinklgebyr"})
        qryPurringer->declareField(QString::fromLatin1(f)).setDisplayFormat(S("#,##0.00"));
    // The KID layout is read once per run, not once per letter.
    auto kid = std::make_shared<KidOppsett>();
    qryPurringer->beforeExecute = [this, kid](Query &) {
        kid->egen = m_context->KidEgenDef();
        kid->layout = kid->egen ? m_context->KidLayout() : QVector<TKidElement>();
    };
    qryPurringer->onCalcFields = [kid](Dataset &ds) {
        auto f = [&ds](const char *n) -> Field & { return ds.fieldByName(QString::fromLatin1(n)); };
        f("Kronepart").setValue(QString::number(f("SaldoInklGebyr").asFloat(), 'f', 0));
        // The letter carries the KID the invoice was printed with, so that a payment
        // with it is matched to the invoice.
        f("KID").setValue(kid->egen ? ::BeregnKIDEgenDef(kid->layout, f("KU_ID").asString(),
                                                         f("OR_FAKTURANR").asString())
                                    : ::BeregnKID(f("OR_FAKTURANR").value()));
    };

    qryUpdatePurringer = new Query(nullptr, this);
    qryUpdatePurringer->setObjectName(S("qryUpdatePurringer"));
    qryUpdatePurringer->setSql(S(kUpdatePurringerSql));
}

void TOrdreDataModule::ApnePurringer(const TPurreUtvalg &u)
{
    Query &q = *qryPurringer;
    q.setConnection(&db());
    q.close();
    q.clearParams();
    QStringList utvalg;
    if (u.kunde > 0)
        utvalg << S("  and o.or_ku_id = :kunde::int");
    if (u.bilag > 0)
        utvalg << S("  and o.or_id = :bilag::int");
    q.setSlot(S("utvalg"), utvalg.join(QLatin1Char('\n')));
    q.setParam(S("gebyr"), u.gebyr);
    q.setParam(S("kode"), int(u.type));
    q.setParam(S("dager"), u.dager);
    if (u.kunde > 0)
        q.setParam(S("kunde"), u.kunde);
    if (u.bilag > 0)
        q.setParam(S("bilag"), u.bilag);
    q.open();
}

QVector<int> TOrdreDataModule::PurringerIder() const
{
    QVector<int> ider;
    Query &q = *qryPurringer;
    if (!q.isActive() || q.isEmpty())
        return ider;
    const ControlsDisabled frakoblet(q);
    const Bookmark b = q.bookmark();
    for (q.first(); !q.eof(); q.next())
        ider << q.fieldByName(S("OR_ID")).asInteger();
    q.gotoBookmark(b);
    return ider;
}

int TOrdreDataModule::OppdaterPurrestatus(const QVector<int> &ider, int kode,
                                          const std::function<void(int, int)> &fremdrift)
{
    Connection &c = db();
    Query &q = *qryUpdatePurringer;
    q.setConnection(&c);
    int flyttet = 0;
    Transaction tx(c);
    for (qsizetype i = 0; i < ider.size(); i += kBatch) {
        QStringList tall;
        for (qsizetype j = i; j < qMin(ider.size(), i + kBatch); ++j)
            tall << QString::number(ider.at(j));
        q.setParam(S("ider"), QLatin1Char('{') + tall.join(QLatin1Char(',')) + QLatin1Char('}'));
        q.setParam(S("kode"), kode);
        q.execSql();
        flyttet += q.rowsAffected();
        if (fremdrift)
            fremdrift(int(qMin(ider.size(), i + kBatch)), int(ider.size()));
    }
    tx.commit();
    return flyttet;
}
