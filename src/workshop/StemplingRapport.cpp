/*
 * Builds the four printed reports on clocked time and the dialog that selects among them. The
 * dialog's choices travel as one TStemplingRappValg: LagRapport creates the matching report form,
 * and its Utvalg turns the choices into query parameters and layout before the rows are fetched.
 * The constructors lay out bands and set the SQL, while the common base holds the query, binds the
 * period and department and makes elements. Utvalg in a report form has to call the base version
 * before it adds parameters of its own, because the base clears them, and it opens the query last.
 */
#include "workshop/StemplingRapport.h"

#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/prompt.h"
#include "ui_frmStemplingRappUtv.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>

using namespace platform::report;
using platform::Dataset;

namespace {

// Decodes the literal as UTF-8, which the Norwegian letters in texts such as "på" need; fromLatin1
// would turn each of their bytes into a character of its own. The plain ASCII names further down
// go through fromLatin1 instead.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Hours of an entry from its stored times; null while it is open.
#define TIMER(a) "(extract(epoch from (" a ".st_stopp - " a ".st_start)) / 3600)::double precision"

// Two decimals for hours and amounts. Giving it to felt also right-aligns the element, since felt
// does that for a format that is not empty.
const QString kTall = QStringLiteral("0.00");

// Every entry starting in the period, its article as an outer join: an entry of the order
// dialog has the employee number as article, which need not exist. The month and the ISO
// week keep their year in the sort keys, so a period across a new year stays in order.
const char *kSqlStempling =
    "select s.st_id, s.st_or_id, s.st_an_id,\n"
    "  to_char(s.st_start, 'YYYY-MM') as mndnokkel,\n"
    "  extract(month from s.st_start)::int as mnd,\n"
    "  (array['Januar', 'Februar', 'Mars', 'April', 'Mai', 'Juni', 'Juli', 'August',\n"
    "    'September', 'Oktober', 'November', 'Desember'])[extract(month from s.st_start)::int]"
    " as smnd,\n"
    "  (extract(isoyear from s.st_start) * 100 + extract(week from s.st_start))::int"
    " as ukenokkel,\n"
    "  extract(week from s.st_start)::int::text as uke,\n"
    "  s.st_start, s.st_stopp,\n"
    "  to_char(s.st_start, 'DD.MM \"kl.\" HH24:MI') as start,\n"
    "  to_char(s.st_stopp, 'DD.MM \"kl.\" HH24:MI') as stopp,\n"
    "  " TIMER("s") " as tid,\n"
    "  coalesce(s.st_va_id::text, '') as st_va_id, coalesce(s.st_type_id, 0) as st_type_id,\n"
    "  case coalesce(s.st_type_id, 0) when 0 then 'Ikke fakturerbart arbeid'\n"
    "    when 1 then 'Timebasert fakturerbart arbeid'\n"
    "    when 2 then 'Fastpris fakturerbart arbeid' else '' end as typetekst,\n"
    "  coalesce(v.va_navn::text, '') as va_navn, coalesce(a.an_navn::text, '') as an_navn,\n"
    "  coalesce(a.an_fodselsnr::text, '') as an_fodselsnr\n"
    "from stempling s join ansatt a on a.an_id = s.st_an_id\n"
    "  left join vare v on v.va_id = s.st_va_id\n"
    "where s.st_start >= :Fra and s.st_start < :Til\n"
    "  and (:RaId::int is null or a.an_ra_id = :RaId::int)\n"
    "{{orden}}";

// The orders the efficiency reports count: from FraStatus to 5, or 9, or the extra status
// (7 with internal invoices).
#define STATUS(o)                                                                          \
    "(" o ".or_status between :FraStatus and 5 or " o ".or_status = 9 or " o                 \
    ".or_status = :Tillegg)"

// The discounted amount of an order line.
#define BELOP(l)                                                                           \
    "(coalesce(" l ".ol_levert, 0)::numeric * coalesce(" l ".ol_pris, 0)::numeric * (100 - "   \
    "coalesce(" l ".ol_rabattprosent, 0)::numeric) / 100)"

// Clocked time against delivered quantity, per employee, order, job type and article. The
// delivered quantity is multiplied by the mounting time (0 or missing counts as 1) and shared out
// by each employee's part of the hours clocked on that order and article, whatever the period.
// Example: A clocked 6 hours and B 2, and 10 units at mounting time 1 were delivered for 8000. A
// gets 10 / 8 * 6 = 7.5 adjusted hours and 6000 in adjusted amount, a difference of 1.5 and an
// efficiency of 125. Zero hours give null through nullif, not a division error.
const char *kSqlEffektivitet =
    "with s as (\n"
    "  select s.st_an_id, s.st_or_id, coalesce(s.st_type_id, 0) as st_type_id,\n"
    "    coalesce(s.st_va_id::text, '') as st_va_id, o.or_id, o.or_status,\n"
    "    coalesce(nullif(v.va_monteringstid, 0), 1)::numeric as montering,\n"
    "    coalesce(v.va_navn::text, '') as va_navn, a.an_navn::text as an_navn,\n"
    "    coalesce(s.st_stopp - s.st_start, interval '0') as varighet,\n"
    "    coalesce(" TIMER("s") ", 0) as timer\n"
    "  from stempling s join ordre o on o.or_ordrenummer = s.st_or_id\n"
    "    join ansatt a on a.an_id = s.st_an_id\n"
    "    left join vare v on v.va_id = s.st_va_id\n"
    "  where s.st_start >= :Fra and s.st_start < :Til and " STATUS("o") "\n"
    "    and (:RaId::int is null or a.an_ra_id = :RaId::int)),\n"
    "g as (\n"
    "  select st_an_id, an_navn, st_or_id, or_id, or_status, st_type_id, st_va_id, va_navn,\n"
    "    montering, sum(varighet) as varighet, sum(timer) as tottiddec\n"
    "  from s group by st_or_id, or_id, st_va_id, va_navn, or_status, st_an_id, an_navn,\n"
    "    st_type_id, montering),\n"
    "h as (\n"
    "  select g.*,\n"
    "    (select coalesce(sum(" TIMER("x") "), 0) from stempling x\n"
    "      where x.st_or_id = g.st_or_id and x.st_va_id = g.st_va_id) as sumallesteplinger,\n"
    "    (select coalesce(sum(l.ol_levert), 0) from ordrelinje l\n"
    "      where l.ol_or_id = g.or_id and l.ol_va_id = g.st_va_id)::numeric * g.montering"
    " as levertant,\n"
    "    (select coalesce(sum(" BELOP("l") "), 0) from ordrelinje l\n"
    "      where l.ol_or_id = g.or_id and l.ol_va_id = g.st_va_id) as levertsum,\n"
    "    (select string_agg(distinct a2.an_navn::text, ', ') from stempling x\n"
    "      join ordre o2 on o2.or_ordrenummer = x.st_or_id join ansatt a2 on a2.an_id = x.st_an_id\n"
    "      where x.st_or_id = g.st_or_id and x.st_va_id = g.st_va_id and x.st_an_id <> g.st_an_id\n"
    "        and coalesce(o2.or_fakturadato, o2.or_dato) >= :Fra\n"
    "        and coalesce(o2.or_fakturadato, o2.or_dato) < :Til and " STATUS("o2") ") as flere\n"
    "  from g)\n"
    "select st_an_id, an_navn, st_or_id, st_type_id, st_va_id, va_navn, or_status,\n"
    "  case when minutter < 600 then '0' else '' end || (minutter / 60)::text || ':'\n"
    "    || lpad((minutter % 60)::text, 2, '0') as tottid,\n"
    "  tottiddec::double precision as tottiddec,\n"
    "  sumallesteplinger::double precision as sumallesteplinger,\n"
    "  levertant::double precision as levertant, levertsum::double precision as levertsum,\n"
    "  j.justertlevert, j.justertsum, j.justertlevert - tottiddec as differanse,\n"
    "  j.justertlevert / nullif(tottiddec, 0) * 100 as effektivitet,\n"
    "  coalesce(flere, '') as flere,\n"
    "  case when or_status > 3 then 'Fakturert' else 'Ordre' end as statustekst\n"
    "from h cross join lateral (select\n"
    "    round(extract(epoch from varighet) / 60)::bigint as minutter,\n"
    "    (levertant::double precision / nullif(sumallesteplinger, 0) * tottiddec)"
    " as justertlevert,\n"
    "    (levertsum::double precision / nullif(sumallesteplinger, 0) * tottiddec)"
    " as justertsum) j\n"
    "order by st_an_id, st_type_id, st_or_id, st_va_id";

// Lines of time: a unit containing "TIM", or a mounting time other than 0 and 1 under a
// unit not beginning with "TIM"; parts: mounting time 0 or 1 and no "TIM" in the unit.
const char *kSqlEffektivitet2 =
    "with s as (\n"
    "  select s.st_an_id, s.st_or_id, o.or_id, o.or_status, a.an_navn::text as an_navn,\n"
    "    coalesce(o.or_fakturadato, o.or_dato)::date as dato,\n"
    "    sum(coalesce(" TIMER("s") ", 0)) as stemplet\n"
    "  from stempling s join ordre o on o.or_ordrenummer = s.st_or_id\n"
    "    join ansatt a on a.an_id = s.st_an_id\n"
    "  where coalesce(o.or_fakturadato, o.or_dato) >= :Fra\n"
    "    and coalesce(o.or_fakturadato, o.or_dato) < :Til and " STATUS("o") "\n"
    "    and (:RaId::int is null or a.an_ra_id = :RaId::int)\n"
    "  group by s.st_an_id, s.st_or_id, o.or_id, o.or_status, a.an_navn, 6),\n"
    "l as (\n"
    "  select l.ol_or_id,\n"
    "    sum(case when upper(coalesce(v.va_enhet::text, '')) like '%TIM%'"
    " then coalesce(l.ol_levert, 0) else 0 end)::numeric\n"
    "    + sum(case when coalesce(v.va_monteringstid, 0) > 0 and v.va_monteringstid <> 1\n"
    "      and upper(coalesce(v.va_enhet::text, '')) not like 'TIM%'\n"
    "      then coalesce(l.ol_levert, 0) * v.va_monteringstid else 0 end)::numeric as tid,\n"
    "    sum(case when upper(coalesce(v.va_enhet::text, '')) like '%TIM%' then " BELOP("l")
    " else 0 end)\n"
    "    + sum(case when coalesce(v.va_monteringstid, 0) > 0 and v.va_monteringstid <> 1\n"
    "      and upper(coalesce(v.va_enhet::text, '')) not like 'TIM%' then " BELOP("l")
    " else 0 end) as tidkr,\n"
    "    sum(case when coalesce(v.va_monteringstid, 0) in (0, 1)\n"
    "      and upper(coalesce(v.va_enhet::text, '')) not like '%TIM%' then " BELOP("l")
    " else 0 end) as delerkr\n"
    "  from ordrelinje l join vare v on v.va_id = l.ol_va_id\n"
    "  where l.ol_or_id in (select or_id from s) group by l.ol_or_id),\n"
    "a as (\n"
    "  select x.st_or_id, sum(coalesce(" TIMER("x") ", 0)) as alle from stempling x\n"
    "  where x.st_or_id in (select st_or_id from s) group by x.st_or_id),\n"
    "r as (\n"
    "  select s.*, coalesce(l.tid, 0)::double precision / nullif(a.alle, 0) * s.stemplet"
    " as solgttid,\n"
    "    coalesce(l.tidkr, 0)::double precision / nullif(a.alle, 0) * s.stemplet as solgtidkr,\n"
    "    coalesce(l.delerkr, 0)::double precision / nullif(a.alle, 0) * s.stemplet"
    " as solgdelerkr\n"
    "  from s join a on a.st_or_id = s.st_or_id left join l on l.ol_or_id = s.or_id)\n"
    "select r.st_an_id, r.an_navn, r.st_or_id, r.or_status, r.dato,\n"
    "  r.stemplet::double precision as stemplettid, r.solgttid, r.solgtidkr, r.solgdelerkr,\n"
    "  r.solgttid / nullif(r.stemplet, 0) * 100 as effektivitet,\n"
    "  r.solgdelerkr / nullif(r.solgtidkr, 0) as faktor,\n"
    "  case when r.or_status > 8 then 'Kasse' when r.or_status > 3 then 'Fakturert'"
    " else 'Ordre' end as statustekst,\n"
    "  (select coalesce(sum(" TIMER("n") "), 0) from stempling n\n"
    "    where n.st_an_id = r.st_an_id and n.st_or_id = -1\n"
    "      and n.st_start >= :Fra and n.st_start < :Til) as ikkefakturerbar\n"
    "from r order by r.st_an_id, r.st_or_id";

// One row per day and employee, then one per correction of the employee's entries whose
// first stored start lies on that day.
const char *kSqlPersonalliste =
    "with d0 as (\n"
    "  select s.st_an_id, s.st_start::date as dag, min(s.st_start) as forste\n"
    "  from stempling s where s.st_start >= :Fra and s.st_start < :Til\n"
    "  group by s.st_an_id, s.st_start::date),\n"
    "d as (\n"
    "  select d0.*, (select x.st_stopp from stempling x where x.st_an_id = d0.st_an_id\n"
    "      and x.st_start >= d0.dag and x.st_start < d0.dag + 1\n"
    "      order by x.st_id desc limit 1) as siste\n"
    "  from d0)\n"
    "select d.st_an_id, d.dag, to_char(d.dag, 'DD.MM.YYYY') as dato,\n"
    "  to_char(d.dag, 'YYYYMMDD') || '-' || d.st_an_id as radnokkel,\n"
    "  to_char(d.forste, 'HH24:MI') as inn, to_char(d.siste, 'HH24:MI') as ut,\n"
    "  coalesce(a.an_navn::text, '') as an_navn,\n"
    "  coalesce(a.an_fodselsnr::text, '') as an_fodselsnr,\n"
    "  case when k.st_id is null then 0 else 1 end as harkorreksjon,\n"
    "  to_char(k.st_start_org, 'HH24:MI') as start_org,\n"
    "  to_char(k.st_stopp_org, 'HH24:MI') as stopp_org,\n"
    "  to_char(k.st_start, 'HH24:MI') as korr_start, to_char(k.st_stopp, 'HH24:MI') as korr_stopp,\n"
    "  coalesce(k.st_endret_av::text, '') as endret_av,\n"
    "  to_char(k.st_endret_av_tidspunkt, 'DD.MM.YYYY HH24:MI') as endret_tidspunkt\n"
    "from d join ansatt a on a.an_id = d.st_an_id\n"
    "  left join stempling k on k.st_an_id = d.st_an_id\n"
    "    and k.st_endret_av_tidspunkt is not null\n"
    "    and coalesce(k.st_start_org, k.st_start) >= d.dag\n"
    "    and coalesce(k.st_start_org, k.st_start) < d.dag + 1\n"
    "order by d.dag, d.forste, a.an_navn, d.st_an_id, k.st_id";

// Appends the group, so the order of the calls decides its index in r.groups. The bands point to
// that index through their group member, and Utvalg of the entry report changes groups 1 and 2 by
// number; a group put in between would shift them all.
void leggTilGruppe(Report &r, const QString &navn, const QString &uttrykk)
{
    auto grp = std::make_unique<ReportGroup>();
    grp->name = navn;
    grp->expression = uttrykk;
    r.groups.push_back(std::move(grp));
}

// Opens the query and then fetches in blocks of 10000 until it reports no more rows, so the result
// is complete before the caller goes on. Parameters and slots must be in place before this call.
void aapne(platform::Query &q)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on the way out even when open or fetchMore throws; otherwise
    // the wait cursor would stay on after a failed query.
    const auto tilbake = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    q.open();
    while (q.canFetchMore())
        q.fetchMore(10000);
}

} // namespace

// ---- the common part

TfrmStemplingRapportBase::TfrmStemplingRapportBase(QWidget *parent) : TfrmGenericReportQR(parent)
{
    // Without a data module the query gets a null connection, so the form and its layout can still
    // be constructed.
    qryData =
        std::make_unique<platform::Query>(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr);
    qryData->setObjectName(QStringLiteral("qryData"));
    // The detail dataset is found by name, so this string must be the same as the one registered
    // with setDataset on the next line. Expressions without a prefix, such as st_an_id, are
    // columns of this query; company fields carry the prefix INNSTILL.
    qrReport->detailDataset = QStringLiteral("qryData");
    qrReport->setDataset(QStringLiteral("qryData"), qryData.get());
    qrlblTitle->text = S("Rapport fra stemplingsmodul");
    // Widened to make room for the whole period text, two dates with words around them, that
    // Utvalg writes here.
    qrlblSubTitle->rect.setWidth(160);
}

TfrmStemplingRapportBase::~TfrmStemplingRapportBase() = default;

// Binds what the reports have in common but leaves the query closed; the derived Utvalg opens it
// through aapne. The derived constructor must have set the SQL already, because the text is
// searched for :RaId below. As clearParams drops all earlier values, extra parameters such as
// those of statusParametre have to be set after this call.
void TfrmStemplingRapportBase::Utvalg(const TStemplingRappValg &v)
{
    platform::Query &q = *qryData;
    q.close();
    q.clearParams();
    // The period runs to the midnight after its last day: an entry of the last quarter
    // hour belongs to it.
    const QDate fra = v.FraDato.isValid() ? v.FraDato : QDate(1900, 1, 1);
    // The open end is 30 December and not the 31st because a day is added below: the bound becomes
    // 31.12.9999 and keeps a four-digit year.
    const QDate til = v.TilDato.isValid() ? v.TilDato : QDate(9999, 12, 30);
    q.setParam(QStringLiteral("Fra"), QDateTime(fra, QTime(0, 0)));
    // The queries compare with "less than", so the upper bound itself is outside. With 31.03.2024
    // as the last day, Til is 01.04.2024 00:00: an entry started at 23:50 on 31 March is in, one
    // started at midnight is not.
    q.setParam(QStringLiteral("Til"), QDateTime(til.addDays(1), QTime(0, 0)));
    // The personnel list has no :RaId in its SQL, so the parameter is bound only where the text
    // names it. With no department chosen it is bound as a null of type int, and the condition
    // ":RaId::int is null" then lets employees of all departments through.
    if (q.sql().contains(QLatin1String(":RaId")))
        q.setParam(QStringLiteral("RaId"),
                   v.RaId.isNull() || !v.RaId.isValid() ? QVariant(QMetaType(QMetaType::Int))
                                                        : QVariant(v.RaId.toInt()),
                   QMetaType(QMetaType::Int));
    // Prints the last day itself, not the midnight after it that the query uses. For an invalid
    // date the replacement is printed, 01.01.1900 or 30.12.9999.
    qrlblSubTitle->text = S("Fra og med ") + fra.toString(QStringLiteral("dd.MM.yyyy")) +
                          S(" til og med ") + til.toString(QStringLiteral("dd.MM.yyyy"));
}

// Fills the two placeholders of the STATUS macro. FraOrdre lowers the start of the range from 4 to
// 2, and Tillegg adds 7 for internal invoices. Otherwise Tillegg is 9, which the condition accepts
// anyway, so it adds nothing. Example: FraOrdre off and Internfaktura on count statuses 4, 5, 7
// and 9; the other way round they count 2 to 5 and 9. Call it after the base Utvalg, which clears
// the parameters, and only for SQL that uses STATUS.
void TfrmStemplingRapportBase::statusParametre(const TStemplingRappValg &v)
{
    qryData->setParam(QStringLiteral("FraStatus"), v.FraOrdre ? 2 : 4);
    qryData->setParam(QStringLiteral("Tillegg"), v.Internfaktura ? 7 : 9);
}

// Adds a data element on the band's first text row, 0.5 from the top and 4.5 high. With uttrykkEr
// the text is evaluated as an expression, as in SUM(tid); without it, it is the name of a column.
// The element is returned so that callers can move it or change its alignment afterwards.
ReportElement *TfrmStemplingRapportBase::felt(ReportBand *band, const QString &navn,
                                              const QString &uttrykk, double x, double w,
                                              const QString &format, bool fet, bool uttrykkEr)
{
    auto *e = addElement(band, uttrykkEr ? ReportElement::Expr : ReportElement::DataField, navn,
                         QRectF(x, 0.5, w, 4.5));
    e->expression = uttrykk;
    e->format = format;
    e->font.setBold(fet);
    // This applies to any format, also "0" for numbers used as identifiers and "dd.MM.yyyy" for
    // dates. Callers that want those to the left set the alignment again on the returned element.
    if (!format.isEmpty())
        e->alignment = Qt::AlignRight | Qt::AlignVCenter;
    return e;
}

// The label counterpart of felt, with the same row position and height, so a heading and its field
// line up when they get the same x and w. Here the alignment follows hoyre, as a label has no
// format to derive it from.
ReportElement *TfrmStemplingRapportBase::tekst(ReportBand *band, const QString &navn,
                                               const QString &text, double x, double w, bool fet,
                                               bool hoyre)
{
    auto *e = addElement(band, ReportElement::Label, navn, QRectF(x, 0.5, w, 4.5));
    e->text = text;
    e->font.setBold(fet);
    if (hoyre)
        e->alignment = Qt::AlignRight | Qt::AlignVCenter;
    return e;
}

// ---- report 0: the entries per employee

struct TfrmStemplingQR::Baand
{
    // Pointers kept from the constructor so that Utvalg can adapt the finished layout to the
    // chosen grouping and level of detail instead of building it again. The employee bands are not
    // here because they are the same in both groupings.
    ReportBand *detalj = nullptr;
    // Number 1 belongs to the middle group, month or job type, and number 2 to the innermost, week
    // or article. They match indexes 1 and 2 in the report's list of groups.
    ReportBand *hode1 = nullptr, *hode2 = nullptr, *fot1 = nullptr, *fot2 = nullptr;
    // hode2Uke is the fixed label "Uke:" in front of the week number. It is a separate element so
    // that it can be hidden when the innermost group is an article.
    ReportElement *hode1Tekst = nullptr, *hode2Tekst = nullptr, *hode2Uke = nullptr,
                  *fot1Tekst = nullptr, *fot2Tekst = nullptr;
};

TfrmStemplingQR::TfrmStemplingQR(QWidget *parent)
    : TfrmStemplingRapportBase(parent), b(std::make_unique<Baand>())
{
    setObjectName(QStringLiteral("frmStemplingQR"));
    setWindowTitle(S("Rapport fra stempling"));
    Report &r = *qrReport;
    r.title = S("Rapport fra stempling");
    qryData->setSql(QString::fromUtf8(kSqlStempling));
    // Fills the slot with a valid order until Utvalg puts in the real one, so the SQL text is
    // complete from the start.
    qryData->setSlot(QStringLiteral("orden"), QStringLiteral("order by 1"));

    auto *orgnr = addElement(qrbTitle, ReportElement::DataField, QStringLiteral("qrdbtOrgnr"),
                             QRectF(130, 7, 60, 5));
    orgnr->expression = QStringLiteral("INNSTILL.IN_ORGNR");
    orgnr->alignment = Qt::AlignRight | Qt::AlignVCenter;

    // The positions repeat those of the fields in the detail band further down and have to be
    // changed together with them. "Ordrenr" spans 153 to 190, over both the small label and the
    // number that share the end of each detail row.
    for (const auto &[navn, x, w, hoyre] :
         {std::tuple{"Start", 12.0, 28.0, false}, std::tuple{"Stopp", 41.0, 28.0, false},
          std::tuple{"Varenr", 70.0, 22.0, false}, std::tuple{"Varenavn", 93.0, 40.0, false},
          std::tuple{"Timer", 134.0, 16.0, true}, std::tuple{"Ordrenr", 153.0, 37.0, false}}) {
        tekst(qrbColHeader, QStringLiteral("qrlbl") + QString::fromLatin1(navn),
              QString::fromLatin1(navn), x, w, true, hoyre);
    }

    // The outermost group comes first: employee, then month, then week. The keys mndnokkel and
    // ukenokkel contain the year, so March of two different years makes two groups although both
    // print as "Mars".
    leggTilGruppe(r, QStringLiteral("qrgAnsatt"), QStringLiteral("st_an_id"));
    leggTilGruppe(r, QStringLiteral("qrgMnd"), QStringLiteral("mndnokkel"));
    leggTilGruppe(r, QStringLiteral("qrgUke"), QStringLiteral("ukenokkel"));

    ReportBand *ansattHode = addBand(BandType::GroupHeader, QStringLiteral("qrbAnsattHode"), 7);
    ansattHode->group = 0;
    // The format "0" makes felt align to the right; an employee number in front of the name should
    // stand to the left, so the alignment is set back.
    felt(ansattHode, QStringLiteral("qrdbtAnId"), QStringLiteral("st_an_id"), 0, 12,
         QStringLiteral("0"), true)
        ->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    felt(ansattHode, QStringLiteral("qrdbtAnNavn"), QStringLiteral("an_navn"), 13, 90, QString(),
         true);
    felt(ansattHode, QStringLiteral("qrexprPersonnr"),
         QStringLiteral("'Personnr: ' + an_fodselsnr"), 110, 80, QString(), true, true);

    b->hode1 = addBand(BandType::GroupHeader, QStringLiteral("qrbMndHode"), 6);
    b->hode1->group = 1;
    b->hode1Tekst = felt(b->hode1, QStringLiteral("qrdbtMnd"), QStringLiteral("smnd"), 4, 100,
                         QString(), true);

    b->hode2 = addBand(BandType::GroupHeader, QStringLiteral("qrbUkeHode"), 6);
    b->hode2->group = 2;
    b->hode2Uke = tekst(b->hode2, QStringLiteral("qrlblUke"), S("Uke:"), 8, 12, true);
    b->hode2Tekst = felt(b->hode2, QStringLiteral("qrdbtUke"), QStringLiteral("uke"), 20, 100,
                         QString(), true);

    b->detalj = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    felt(b->detalj, QStringLiteral("qrdbtStart"), QStringLiteral("start"), 12, 28);
    felt(b->detalj, QStringLiteral("qrdbtStopp"), QStringLiteral("stopp"), 41, 28);
    felt(b->detalj, QStringLiteral("qrdbtVarenr"), QStringLiteral("st_va_id"), 70, 22);
    felt(b->detalj, QStringLiteral("qrdbtVarenavn"), QStringLiteral("va_navn"), 93, 40);
    felt(b->detalj, QStringLiteral("qrdbtTid"), QStringLiteral("tid"), 134, 16, kTall);
    tekst(b->detalj, QStringLiteral("qrlblOrdrenr"), S("Ordrenr.:"), 153, 17);
    // Aligned left again after the "0" format, so that the number follows directly after its
    // label.
    felt(b->detalj, QStringLiteral("qrdbtOrdrenr"), QStringLiteral("st_or_id"), 170, 20,
         QStringLiteral("0"))
        ->alignment = Qt::AlignLeft | Qt::AlignVCenter;

    b->fot2 = addBand(BandType::GroupFooter, QStringLiteral("qrbUkeFot"), 7);
    b->fot2->group = 2;
    // The expression is empty here because it depends on the grouping; Utvalg sets it before the
    // report is used. The same goes for the month footer below.
    b->fot2Tekst = felt(b->fot2, QStringLiteral("qrexprUkeFot"), QString(), 8, 120, QString(),
                        true, true);
    felt(b->fot2, QStringLiteral("qrexprUkeSum"), QStringLiteral("SUM(tid)"), 134, 16, kTall,
         true, true);

    b->fot1 = addBand(BandType::GroupFooter, QStringLiteral("qrbMndFot"), 7);
    b->fot1->group = 1;
    b->fot1Tekst = felt(b->fot1, QStringLiteral("qrexprMndFot"), QString(), 4, 120, QString(),
                        true, true);
    felt(b->fot1, QStringLiteral("qrexprMndSum"), QStringLiteral("SUM(tid)"), 134, 16, kTall,
         true, true);

    ReportBand *ansattFot = addBand(BandType::GroupFooter, QStringLiteral("qrbAnsattFot"), 9);
    ansattFot->group = 0;
    auto *strek = addElement(ansattFot, ReportElement::Line, QString(),
                             QRectF(QPointF(130, 0.3), QPointF(150, 0.3)));
    strek->penWidth = 0.2;
    felt(ansattFot, QStringLiteral("qrexprAnsattFot"), QStringLiteral("'Sum: ' + an_navn"), 0,
         120, QString(), true, true);
    felt(ansattFot, QStringLiteral("qrexprAnsattSum"), QStringLiteral("SUM(tid)"), 134, 16,
         kTall, true, true);
}

// Defaulted here and not in the class, because the unique_ptr to Baand can only be destroyed where
// that struct is fully defined, which is in this source file.
TfrmStemplingQR::~TfrmStemplingQR() = default;

// Switches the one layout between two groupings: by month and week, or, when Gruppering is 1, by
// job type and article. Sort order, group expressions, headings and footers have to change
// together. If the rows were sorted by month while the groups followed the job type, the entries
// of one job type would no longer stand together.
void TfrmStemplingQR::Utvalg(const TStemplingRappValg &v)
{
    Report &r = *qrReport;
    const bool jobb = v.Gruppering == 1;
    // By month and week, or by job type and article.
    qryData->setSlot(QStringLiteral("orden"),
                     jobb ? QStringLiteral("order by s.st_an_id, st_type_id, st_va_id, mndnokkel, "
                                           "ukenokkel, s.st_start, s.st_id")
                          : QStringLiteral("order by s.st_an_id, mndnokkel, ukenokkel, "
                                           "s.st_start, s.st_id"));
    // Group 0, the employee, stays as it is. The group expressions are the columns that follow
    // st_an_id in the sort order, in the same sequence.
    r.groups[1]->expression = jobb ? QStringLiteral("st_type_id") : QStringLiteral("mndnokkel");
    r.groups[2]->expression = jobb ? QStringLiteral("st_va_id") : QStringLiteral("ukenokkel");
    b->hode1Tekst->expression = jobb ? QStringLiteral("typetekst") : QStringLiteral("smnd");
    b->hode2Uke->visible = !jobb;
    // Made an expression for both groupings, since the article heading joins number and name; a
    // plain data field could show just one column.
    b->hode2Tekst->kind = ReportElement::Expr;
    b->hode2Tekst->expression =
        jobb ? QStringLiteral("st_va_id + '  ' + va_navn") : QStringLiteral("uke");
    // Without the "Uke:" label the text starts at 8, where the label stood; with it, it starts at
    // 20, just after the label.
    b->hode2Tekst->rect.moveLeft(jobb ? 8 : 20);
    // The article is an outer join, so va_navn may be empty, for instance when the order dialog
    // stored an employee number as article. The sum line then shows the stored number instead of
    // nothing.
    b->fot2Tekst->expression = jobb ? QStringLiteral("'Sum: ' + IF(va_navn = '', st_va_id, va_navn)")
                                    : QStringLiteral("'Sum uke: ' + uke");
    b->fot1Tekst->expression = jobb ? QStringLiteral("'Sum: ' + typetekst")
                                    : QStringLiteral("'Sum mnd: ' + smnd");
    // Without details only the sums print.
    b->detalj->visible = v.Detaljer;
    qrbColHeader->visible = v.Detaljer;

    // The base call closes the query and binds the period; the rows are fetched last, when the
    // slot and the parameters both match the chosen grouping.
    TfrmStemplingRapportBase::Utvalg(v);
    aapne(*qryData);
}

// ---- report 1: efficiency per order line article

TfrmStemplingEffektivitetQR::TfrmStemplingEffektivitetQR(QWidget *parent)
    : TfrmStemplingRapportBase(parent)
{
    setObjectName(QStringLiteral("frmStemplingEffektivitetQR"));
    setWindowTitle(S("Effektivitet på stempling mot ordrelinjer"));
    Report &r = *qrReport;
    r.title = S("Effektivitet på stempling mot ordrelinjer");
    r.font = QFont(QStringLiteral("Arial"), 7);
    qryData->setSql(QString::fromUtf8(kSqlEffektivitet));
    qrApplicationName->text = S("Molvex 2000 ");
    auto *firma = addElement(qrbTitle, ReportElement::DataField, QStringLiteral("qrdbtFirma"),
                             QRectF(120, 7, 70, 5));
    firma->expression = QStringLiteral("INNSTILL.IN_NAVN");
    firma->alignment = Qt::AlignRight | Qt::AlignVCenter;

    // Higher than in the other reports because the long column titles wrap over two lines.
    qrbColHeader->height = 10;
    // The heading band already has an element from the base form, and nothing has been added to it
    // yet, so the first one is that rule. It is stretched over the full width and moved down to
    // the bottom of the higher band.
    qrbColHeader->elements.front()->rect = QRectF(QPointF(0, 9.5), QPointF(190, 9.5));
    // One row describes both the heading and the detail field, so the two cannot drift apart. navn
    // forms the element names after the prefixes qrlbl and qrdbt, felt is the query column, and
    // tall selects two decimals and right alignment.
    struct Kol
    {
        const char *navn, *tekst, *felt;
        double x, w;
        bool tall;
    };
    // The clocked time appears twice: tottid is text in hours and minutes, tottiddec the same time
    // as a decimal number that can be summed. 365 minutes, for example, become "06:05" and 6.08.
    // The column "flere" lists other employees with entries on the same order and article, limited
    // to orders whose invoice date, or order date when there is none, lies in the period.
    const Kol kol[] = {{"Varenr", "Varenr", "st_va_id", 0, 18, false},
                       {"TotTid", "Tid", "tottid", 19, 10, false},
                       {"TotTidDec", "Timer", "tottiddec", 30, 11, true},
                       {"Ordrenr", "Ordrenr", "st_or_id", 44, 11, false},
                       {"LevertAnt", "Levert", "levertant", 56, 11, true},
                       {"Differanse", "Avvik", "differanse", 68, 11, true},
                       {"Flere", "Flere som har stemplet \npå samme ordre og vare", "flere", 80,
                        38, false},
                       {"Effektivitet", "Effektivitet", "effektivitet", 119, 15, true},
                       {"JustertLevert", "Justert tid", "justertlevert", 135, 13, true},
                       {"JustertSum", "Justert kr.", "justertsum", 149, 14, true},
                       {"LevertSum", "Levert kr.", "levertsum", 164, 14, true},
                       {"Status", "Status", "statustekst", 179, 11, false}};
    ReportBand *detalj = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 4.5);
    for (const Kol &k : kol) {
        auto *h = tekst(qrbColHeader, QStringLiteral("qrlbl") + QString::fromLatin1(k.navn),
                        S(k.tekst), k.x, k.w, true, k.tall);
        h->rect.setHeight(8.5);
        h->wordWrap = true;
        auto *e = felt(detalj, QStringLiteral("qrdbt") + QString::fromLatin1(k.navn),
                       QString::fromLatin1(k.felt), k.x, k.w, k.tall ? kTall : QString());
        e->rect.setTop(0);
        // An efficiency over no hours prints empty.
        if (QLatin1String(k.navn) == QLatin1String("Effektivitet"))
            e->format = QStringLiteral("0.00 %");
    }

    leggTilGruppe(r, QStringLiteral("qrgAnsatt"), QStringLiteral("st_an_id"));
    ReportBand *hode = addBand(BandType::GroupHeader, QStringLiteral("qrbAnsattHode"), 6);
    hode->group = 0;
    felt(hode, QStringLiteral("qrdbtAnNavn"), QStringLiteral("an_navn"), 0, 100, QString(), true);
    ReportBand *fot = addBand(BandType::GroupFooter, QStringLiteral("qrbAnsattFot"), 8);
    fot->group = 0;
    auto *strek = addElement(fot, ReportElement::Line, QString(),
                             QRectF(QPointF(0, 0.3), QPointF(190, 0.3)));
    strek->penWidth = 0.2;
    felt(fot, QStringLiteral("qrexprAnsattFot"), QStringLiteral("'Sum: ' + an_navn"), 0, 29,
         QString(), true, true);
    // The sums stand under their columns, so x and w repeat the values of the table above. The
    // text column tottid has no sum; the decimal hours are summed instead.
    for (const auto &[navn, uttrykk, x, w] :
         {std::tuple{"TotTidDec", "SUM(tottiddec)", 30.0, 11.0},
          std::tuple{"LevertAnt", "SUM(levertant)", 56.0, 11.0},
          std::tuple{"Differanse", "SUM(differanse)", 68.0, 11.0},
          std::tuple{"JustertLevert", "SUM(justertlevert)", 135.0, 13.0},
          std::tuple{"JustertSum", "SUM(justertsum)", 149.0, 14.0},
          std::tuple{"LevertSum", "SUM(levertsum)", 164.0, 14.0}})
        felt(fot, QStringLiteral("qrexprSum") + QString::fromLatin1(navn),
             QString::fromLatin1(uttrykk), x, w, kTall, true, true);
    // The efficiency of the employee is worked out from the sums, not as an average of the
    // percentages. Rows with 7.5 adjusted of 6 clocked hours (125) and 1 of 2 (50) give 8.5 / 8 *
    // 100 = 106.25, where the average would be 87.5 and let a short job weigh as much as a long
    // one.
    felt(fot, QStringLiteral("qrexprSumEffektivitet"),
         QStringLiteral("SUM(justertlevert) / SUM(tottiddec) * 100"), 119, 15,
         QStringLiteral("0.00 %"), true, true);

    ReportBand *sum = addBand(BandType::Summary, QStringLiteral("qrbSummary"), 24);
    const char *merknader[] = {
        "Datagrunnlag forutsetter at varenummer man har stemplet på eksisterer i ordren.",
        "NB! Husk at når flere har stemplet på samme ordre på samme varenummer, så vil du måtte "
        "korrigere \"effektivitet\" manuelt på disse linjene.",
        "Justert tid og kr. på ordre er kalkulert ut fra totalt stemplet på tvers av alle "
        "ansatte prosentvis fordelt ut fra tid og kr. levert på ordren."};
    double y = 3;
    // i is increased before use, so the elements are named qrlblMerknad1 to qrlblMerknad3. y runs
    // 3, 10, 17, and the last note ends at 23, inside the band's height of 24; a further note
    // needs a higher band.
    int i = 0;
    for (const char *m : merknader) {
        auto *e = tekst(sum, QStringLiteral("qrlblMerknad%1").arg(++i), S(m), 0, 190);
        e->rect = QRectF(0, y, 190, 6);
        e->wordWrap = true;
        y += 7;
    }
}

// The status parameters come after the base call, which would otherwise clear them, and before the
// query is opened.
void TfrmStemplingEffektivitetQR::Utvalg(const TStemplingRappValg &v)
{
    TfrmStemplingRapportBase::Utvalg(v);
    statusParametre(v);
    aapne(*qryData);
}

// ---- report 2: efficiency per order

TfrmStemplingEffektivitet2QR::TfrmStemplingEffektivitet2QR(QWidget *parent)
    : TfrmStemplingRapportBase(parent)
{
    setObjectName(QStringLiteral("frmStemplingEffektivitet2QR"));
    setWindowTitle(S("Effektivitetsrapport"));
    Report &r = *qrReport;
    r.title = S("Effektivitetsrapport");
    r.font = QFont(QStringLiteral("Arial"), 8);
    // Here the period selects orders, by invoice date or else order date, not entries by their
    // start. What the order sold is shared by the employee's part of all hours clocked on it, in
    // any period. Example: 10 hours clocked, 4 by this employee, 12 hours sold for 9600 and parts
    // for 4800 give 12 / 10 * 4 = 4.8 sold hours, 3840 for labour and 1920 for parts. The
    // efficiency is then 4.8 / 4 = 120 percent and the parts factor 1920 / 3840 = 0.5.
    qryData->setSql(QString::fromUtf8(kSqlEffektivitet2));
    qrApplicationName->text = S("Molvex 2000 ");
    auto *firma = addElement(qrbTitle, ReportElement::DataField, QStringLiteral("qrdbtFirma"),
                             QRectF(120, 7, 70, 5));
    firma->expression = QStringLiteral("INNSTILL.IN_NAVN");
    firma->alignment = Qt::AlignRight | Qt::AlignVCenter;

    // As in the report above, one row gives heading and field, but here it carries the format
    // itself, because the date needs one that is not a number format. An empty format means plain
    // text.
    struct Kol
    {
        const char *navn, *tekst, *felt;
        double x, w;
        const char *format;
    };
    const Kol kol[] = {{"Dato", "Dato", "dato", 0, 18, "dd.MM.yyyy"},
                       {"Ordrenr", "Ordrenr", "st_or_id", 19, 15, ""},
                       {"StempletTid", "Stemplet tid", "stemplettid", 35, 20, "0.00"},
                       {"SolgtTid", "Solgt tid", "solgttid", 56, 18, "0.00"},
                       {"Effektivitet", "Effektivitet i %", "effektivitet", 75, 24, "0.00"},
                       {"SalgDeler", "Salg deler", "solgdelerkr", 100, 20, "0.00"},
                       {"SalgArbeid", "Salg arbeid", "solgtidkr", 121, 20, "0.00"},
                       {"Faktor", "Deleomsetningsfaktor", "faktor", 142, 31, "0.00"},
                       {"Status", "Status", "statustekst", 175, 15, ""}};
    ReportBand *detalj = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    for (const Kol &k : kol) {
        // Wrapped in QByteArray so that the characters are compared; two bare char pointers would
        // compare addresses.
        const bool tall = QByteArray(k.format) == "0.00";
        tekst(qrbColHeader, QStringLiteral("qrlbl") + QString::fromLatin1(k.navn), S(k.tekst),
              k.x, k.w, true, tall);
        auto *e = felt(detalj, QStringLiteral("qrdbt") + QString::fromLatin1(k.navn),
                       QString::fromLatin1(k.felt), k.x, k.w, QString::fromLatin1(k.format));
        // felt has right-aligned the date because it has a format, while its heading stands to the
        // left. This brings the field back under the heading.
        if (!tall)
            e->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    }

    leggTilGruppe(r, QStringLiteral("qrgAnsatt"), QStringLiteral("st_an_id"));
    ReportBand *hode = addBand(BandType::GroupHeader, QStringLiteral("qrbAnsattHode"), 6);
    hode->group = 0;
    felt(hode, QStringLiteral("qrdbtAnNavn"), QStringLiteral("an_navn"), 0, 100, QString(), true);
    ReportBand *fot = addBand(BandType::GroupFooter, QStringLiteral("qrbAnsattFot"), 14);
    fot->group = 0;
    auto *strek = addElement(fot, ReportElement::Line, QString(),
                             QRectF(QPointF(0, 0.3), QPointF(190, 0.3)));
    strek->penWidth = 0.2;
    felt(fot, QStringLiteral("qrexprAnsattFot"), QStringLiteral("'Sum: ' + an_navn"), 0, 34,
         QString(), true, true);
    // The two ratios are taken from the summed columns, so large orders weigh more than small
    // ones; adding up or averaging the ratios of the rows would give another figure.
    for (const auto &[navn, uttrykk, x, w] :
         {std::tuple{"StempletTid", "SUM(stemplettid)", 35.0, 20.0},
          std::tuple{"SolgtTid", "SUM(solgttid)", 56.0, 18.0},
          std::tuple{"Effektivitet", "SUM(solgttid) / SUM(stemplettid) * 100", 75.0, 24.0},
          std::tuple{"SalgDeler", "SUM(solgdelerkr)", 100.0, 20.0},
          std::tuple{"SalgArbeid", "SUM(solgtidkr)", 121.0, 20.0},
          std::tuple{"Faktor", "SUM(solgdelerkr) / SUM(solgtidkr)", 142.0, 31.0}})
        felt(fot, QStringLiteral("qrexprSum") + QString::fromLatin1(navn),
             QString::fromLatin1(uttrykk), x, w, kTall, true, true);
    auto *ikke = tekst(fot, QStringLiteral("qrlblIkkeFakturerbar"),
                       S("Sum stemplet \"ikke fakturerbar tid\"."), 0, 70);
    ikke->rect.moveTop(6.5);
    // Shown as a field and not as a SUM: the query works out the employee's hours without an order
    // (st_or_id -1) once for the whole period and repeats the value on each order row. With three
    // orders and 5 such hours, a sum would print 15. These hours are selected by the start of the
    // entry, not by an order date.
    auto *ikkeTid = felt(fot, QStringLiteral("qrdbtIkkeFakturerbar"),
                         QStringLiteral("ikkefakturerbar"), 56, 18, kTall);
    // Moved, together with its label, to a second line under the sums; the footer is 14 high to
    // hold both.
    ikkeTid->rect.moveTop(6.5);
}

// Same sequence as in the report above: common parameters, then the statuses, then the fetch.
void TfrmStemplingEffektivitet2QR::Utvalg(const TStemplingRappValg &v)
{
    TfrmStemplingRapportBase::Utvalg(v);
    statusParametre(v);
    aapne(*qryData);
}

// ---- report 3: the personnel list

TfrmPersonalliste::TfrmPersonalliste(QWidget *parent) : TfrmStemplingRapportBase(parent)
{
    setObjectName(QStringLiteral("frmPersonalliste"));
    setWindowTitle(S("Personalliste"));
    Report &r = *qrReport;
    r.title = S("Personalliste");
    qryData->setSql(QString::fromUtf8(kSqlPersonalliste));
    // A second query, separate from the report rows, for the manager in the title. If several
    // employees are marked as manager, the descending order with limit 1 takes the one whose name
    // sorts last. It has no parameters, so the period does not affect it.
    qryLeder =
        std::make_unique<platform::Query>(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr);
    qryLeder->setSql(QStringLiteral(
        "select an_navn::text as an_navn, coalesce(an_fodselsnr::text, '') as an_fodselsnr "
        "from ansatt where an_dagligleder = 1 order by an_navn desc limit 1"));

    // A title of its own: the company, its number and its manager.
    qrlblTitle->text = S("Personalliste");
    // Raised to hold two extra lines under the title. The subtitle with the period is hidden; the
    // base Utvalg still writes its text, which simply does not print.
    qrbTitle->height = 24;
    qrlblSubTitle->visible = false;
    auto *firma = addElement(qrbTitle, ReportElement::DataField, QStringLiteral("qrdbtFirma"),
                             QRectF(0, 10.5, 100, 5));
    firma->expression = QStringLiteral("INNSTILL.IN_NAVN");
    firma->font.setBold(true);
    auto *orgnr = addElement(qrbTitle, ReportElement::DataField, QStringLiteral("qrdbtOrgnr"),
                             QRectF(0, 16, 100, 5));
    orgnr->expression = QStringLiteral("INNSTILL.IN_ORGNR");
    auto *leder = tekst(qrbTitle, QStringLiteral("qrlblDagligLeder"), S("Daglig leder:"), 105, 25);
    // tekst places everything on the first row of the band, so each title element is moved down to
    // its line afterwards: 10.5 for company and manager, 16 for the two numbers.
    leder->rect.moveTop(10.5);
    // Empty until Utvalg looks the element up by this name and fills in the manager; the name has
    // to be the same in both places.
    auto *lederNavn =
        tekst(qrbTitle, QStringLiteral("qrlblDagligLederNavn"), QString(), 130, 60, true);
    lederNavn->rect.moveTop(10.5);
    auto *pnr = tekst(qrbTitle, QStringLiteral("qrlblPersonnr"), S("Personnr:"), 105, 25);
    pnr->rect.moveTop(16);
    auto *pnrVerdi = tekst(qrbTitle, QStringLiteral("qrlblDagligLederPersonnr"), QString(), 130, 60);
    pnrVerdi->rect.moveTop(16);
    // The rule at the bottom of the base form's title would cut through the lines added above, so
    // it is moved to 23, just inside the new height. Rules placed higher than 15 are left alone.
    for (auto &e : qrbTitle->elements)
        if (e->kind == ReportElement::Line && e->rect.top() > 15)
            e->rect.moveTop(23);

    for (const auto &[navn, tekstet, x, w] :
         {std::tuple{"Dato", "Dato", 0.0, 24.0}, std::tuple{"Ansatt", "Ansatt", 25.0, 60.0},
          std::tuple{"Personnummer", "Personnummer", 86.0, 40.0},
          std::tuple{"Inn", "Inn", 127.0, 15.0}, std::tuple{"Ut", "Ut", 143.0, 15.0}})
        tekst(qrbColHeader, QStringLiteral("qrlbl") + QString::fromLatin1(navn),
              QString::fromLatin1(tekstet), x, w, true);

    // The day is the outer group and the employee's row within it the inner one. radnokkel joins
    // date and employee number, as in "20240305-7", so it is unique for each printed row.
    leggTilGruppe(r, QStringLiteral("qrgDato"), QStringLiteral("dag"));
    leggTilGruppe(r, QStringLiteral("qrgRad"), QStringLiteral("radnokkel"));
    // The attendance row is a group header and not a detail, because the query returns the day
    // once per correction. Three corrections on a day give three result rows, but the employee, in
    // and out are printed once, with the corrections below.
    ReportBand *rad = addBand(BandType::GroupHeader, QStringLiteral("qrbRad"), 5.5);
    rad->group = 1;
    felt(rad, QStringLiteral("qrdbtDato"), QStringLiteral("dato"), 0, 24);
    felt(rad, QStringLiteral("qrdbtAnsatt"), QStringLiteral("an_navn"), 25, 60);
    felt(rad, QStringLiteral("qrdbtPersonnummer"), QStringLiteral("an_fodselsnr"), 86, 40);
    felt(rad, QStringLiteral("qrdbtInn"), QStringLiteral("inn"), 127, 15);
    // The stop of the day's entry with the highest st_id; it is empty while that entry is still
    // open.
    felt(rad, QStringLiteral("qrdbtUt"), QStringLiteral("ut"), 143, 15);

    // The corrections, under the day they belong to.
    ReportBand *korr = addBand(BandType::Detail, QStringLiteral("qrbKorreksjon"), 4.5);
    // A day without corrections still comes as one row, from the outer join, with harkorreksjon 0.
    // That row is needed for the attendance line above but must not print an empty correction.
    korr->printWhen = QStringLiteral("harkorreksjon = 1");
    // Sets the smaller type of the correction line on a label or field just made, and returns the
    // element so that the call can be wrapped around tekst and felt.
    const auto liten = [](ReportElement *e) {
        e->font.setPointSize(7);
        e->rect.setTop(0);
        return e;
    };
    liten(tekst(korr, QStringLiteral("qrlblOriginal"), S("Original"), 25, 13));
    // The stored stop can be null, for an entry that was open; the empty string takes its place,
    // so the start still prints with the dash after it.
    liten(felt(korr, QStringLiteral("qrexprOriginal"),
               QStringLiteral("start_org + ' - ' + COALESCE(stopp_org, '')"), 38, 20, QString(),
               false, true));
    liten(tekst(korr, QStringLiteral("qrlblKorreksjon"), S("Korreksjon"), 60, 15));
    liten(felt(korr, QStringLiteral("qrexprKorreksjon"),
               QStringLiteral("korr_start + ' - ' + COALESCE(korr_stopp, '')"), 75, 20, QString(),
               false, true));
    liten(tekst(korr, QStringLiteral("qrlblGjortAv"), S("Korreksjon gjort av:"), 97, 27));
    liten(felt(korr, QStringLiteral("qrdbtEndretAv"), QStringLiteral("endret_av"), 124, 25));
    liten(tekst(korr, QStringLiteral("qrlblTidspunkt"), S("tidspunkt"), 150, 13));
    liten(felt(korr, QStringLiteral("qrdbtTidspunkt"), QStringLiteral("endret_tidspunkt"), 163,
               27));

    ReportBand *datoFot = addBand(BandType::GroupFooter, QStringLiteral("qrbDatoFot"), 2);
    datoFot->group = 0;
    auto *strek = addElement(datoFot, ReportElement::Line, QString(),
                             QRectF(QPointF(0, 1), QPointF(190, 1)));
    strek->penWidth = 0.1;
    strek->color = QColor(0x80, 0x80, 0x80);

    ReportBand *sum = addBand(BandType::Summary, QStringLiteral("qrbSummary"), 12);
    auto *merk = tekst(sum, QStringLiteral("qrlblMerknad"),
                       S("Eventuelle korreksjoner er spesifisert pr. stempling gjort gjennom "
                         "dagen, altså trenger ikke påvirke start og slutttidspunktet for hele "
                         "dagen!"),
                       0, 190);
    // Replaces the one-line rectangle from tekst with one 8 high, since the note is too long for a
    // single line and has to wrap.
    merk->rect = QRectF(0, 3, 190, 8);
    merk->wordWrap = true;
}

// Reads the manager first and writes name and number into the title, then fetches the rows. The
// manager query is closed and opened again on each call, so a changed manager shows the next time.
void TfrmPersonalliste::Utvalg(const TStemplingRappValg &v)
{
    TfrmStemplingRapportBase::Utvalg(v);
    // Both stay empty when no employee is marked as manager, and are then written all the same,
    // which removes a name left by an earlier call.
    QString navn, pnr;
    platform::Query &l = *qryLeder;
    l.close();
    aapne(l);
    if (!l.eof()) {
        navn = l.fieldByName(QStringLiteral("an_navn")).value().toString();
        pnr = l.fieldByName(QStringLiteral("an_fodselsnr")).value().toString();
    }
    // The elements are looked up by the names given in the constructor and used directly, so
    // renaming one there means renaming it here too.
    qrReport->element(QStringLiteral("qrlblDagligLederNavn"))->text = navn;
    qrReport->element(QStringLiteral("qrlblDagligLederPersonnr"))->text = pnr;
    aapne(*qryData);
}

// ---- the selection

TfrmStemplingRappUtv::TfrmStemplingRappUtv(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmStemplingRappUtv)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmStemplingRappUtv"));
    const QDate idag = platform::ShopClock::today();
    ui->deFra->setDate(idag);
    ui->deTil->setDate(idag);
    QComboBox *avd = ui->lcAvdeling;
    // The first entry is empty with an invalid variant as its data, which the base Utvalg turns
    // into a null department, meaning all of them. It has to stay at index 0, as the Delete key
    // selects that index.
    avd->addItem(QString(), QVariant());
    // With no data module the lambda returns early and the list keeps just the empty entry, so the
    // dialog can still be used for all departments.
    platform::guarded([avd] {
        Dataset *ra = Maindatamodule ? Maindatamodule->tblRegnskapsavdeling : nullptr;
        if (!ra)
            return;
        // The dataset belongs to the data module and may be in use already, so it is opened only
        // when it is not active and is not closed again here.
        if (!ra->isActive())
            ra->open();
        platform::Field &id = ra->fieldByName(QStringLiteral("RA_ID"));
        platform::Field &navn = ra->fieldByName(QStringLiteral("RA_NAVN"));
        // Rows are read by number with valueAt and displayTextAt. The text is what the user sees;
        // RA_ID is stored as item data and ends up as RaId in the selection.
        for (int r = 0; r < ra->rowCount(); ++r)
            avd->addItem(ra->displayTextAt(r, navn).trimmed(), ra->valueAt(r, id));
    });
    avd->installEventFilter(this);
    // A change of report emits toggled twice, once for the button switched off and once for the
    // one switched on. Acting on the second alone updates the controls once per change.
    for (QRadioButton *rb : {ui->rbRapport0, ui->rbRapport1, ui->rbRapport2, ui->rbRapport3})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                VisKontroller();
        });
    connect(ui->btnOK, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnOKClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
    // The buttons got their initial state in setupUi, before the connections were made, so no
    // signal has come for it; this call shows the right controls from the start.
    VisKontroller();
}

TfrmStemplingRappUtv::~TfrmStemplingRappUtv()
{
    delete ui;
}

bool TfrmStemplingRappUtv::eventFilter(QObject *watched, QEvent *event)
{
    // Delete clears the department.
    if (watched == ui->lcAvdeling && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // Index 0 is the empty entry, so this selects all departments. Returning true afterwards
        // keeps the key press from reaching the combo box.
        ui->lcAvdeling->setCurrentIndex(0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the dialog into a plain value that outlives it. VisKontroller also uses it, so it must
// work at any time, not just after OK.
TStemplingRappValg TfrmStemplingRappUtv::Valg() const
{
    TStemplingRappValg v;
    v.FraDato = ui->deFra->date();
    v.TilDato = ui->deTil->date();
    // Tested from 3 down to 1; report 0 is the fallback, so a valid number comes out even if no
    // button is checked.
    v.Rapport = ui->rbRapport3->isChecked()   ? 3
                : ui->rbRapport2->isChecked() ? 2
                : ui->rbRapport1->isChecked() ? 1
                                              : 0;
    v.Gruppering = ui->rbGruppering1->isChecked() ? 1 : 0;
    v.Detaljer = ui->cbDetaljer->isChecked();
    v.FraOrdre = ui->cbFraOrdre->isChecked();
    v.Internfaktura = ui->cbInernfaktura->isChecked();
    v.RaId = ui->lcAvdeling->currentData();
    return v;
}

// Shows just the choices that belong to the selected report: grouping and details for 0, the order
// status choice for 1, internal invoices for 1 and 2, the department for 0 and 1. For the
// personnel list all of them are hidden and the period remains.
void TfrmStemplingRappUtv::VisKontroller()
{
    const int r = Valg().Rapport;
    ui->rgGruppering->setVisible(r == 0);
    ui->cbDetaljer->setVisible(r == 0);
    ui->cbFraOrdre->setVisible(r == 1);
    ui->cbInernfaktura->setVisible(r == 1 || r == 2);
    ui->lblAvdeling->setVisible(r == 0 || r == 1);
    ui->lcAvdeling->setVisible(r == 0 || r == 1);
}

void TfrmStemplingRappUtv::btnOKClick()
{
    accept();
}

// Creates the form for the chosen report and runs its Utvalg, so the caller receives and owns a
// report with its rows already fetched. It takes the selection as a value and needs no open
// dialog. A number other than 1 to 3 gives the entry report.
std::unique_ptr<TfrmStemplingRapportBase>
TfrmStemplingRappUtv::LagRapport(const TStemplingRappValg &v)
{
    std::unique_ptr<TfrmStemplingRapportBase> r;
    switch (v.Rapport) {
    case 1:
        r = std::make_unique<TfrmStemplingEffektivitetQR>();
        break;
    case 2:
        r = std::make_unique<TfrmStemplingEffektivitet2QR>();
        break;
    case 3:
        r = std::make_unique<TfrmPersonalliste>();
        break;
    default:
        r = std::make_unique<TfrmStemplingQR>();
        break;
    }
    r->Utvalg(v);
    return r;
}

// Asks for the selection, builds the report and previews it. Cancelling the dialog ends the
// command before any query runs.
void actiStemplingRappExecute()
{
    // Declared outside the block so that the selection survives the dialog, which is destroyed at
    // the closing brace, before the report is built and shown.
    TStemplingRappValg v;
    {
        TfrmStemplingRappUtv d(HovedvinduWidget());
        if (platform::prompts().execDialog(d) != QDialog::Accepted)
            return;
        v = d.Valg();
    }
    // Owned by this function: the report form and its query live until Preview has returned and
    // are then deleted.
    const auto rapport = TfrmStemplingRappUtv::LagRapport(v);
    rapport->Preview();
}
