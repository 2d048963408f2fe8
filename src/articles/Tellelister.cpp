/*
 * Builds and shows three printed lists: a count or stock list from a query, a sheet for centrally
 * managed counts from the count window's own dataset, and a shortage list by supplier. Each
 * constructor lays out bands and elements and ties them to a dataset by name. The two forms with a
 * query have no rows until Velg or Apne has set the parameters and opened it, so that call must
 * come before the form is shown. SkrivTellingsliste picks between the first two lists and asks the
 * user for selection, grouping and sorting, while actiMankoListeExecute runs the third. Both paths
 * end in vis.
 */
#include "articles/Tellelister.h"

#include "articles/Varetelling.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QCoreApplication>

using namespace platform;
using namespace platform::report;

// When set, this takes the place of Preview for every list here. The forms are local variables of
// their callers, so the function must be finished with the report when it returns.
std::function<void(TfrmGenericReportQR &)> TellelisteVisning;

namespace {

void vis(TfrmGenericReportQR &r)
{
    if (TellelisteVisning)
        TellelisteVisning(r);
    else
        r.Preview();
}

// The fallback for forms created without a connection; null as long as there is no data module.
Connection *hovedforbindelse()
{
    return Maindatamodule ? Maindatamodule->dbMain.get() : nullptr;
}

// The lines of one count for its two lists, with the values at cost and sales price and
// what orders and tyre-hotel reservations of the count's department hold.
const char *kVaretellingSql = R"(select l.vl_id, l.vl_va_id, l.vl_va_navn, l.vl_vh_id,
  l.vl_teoretisk_antall, l.vl_faktisk_antall, upper(l.vl_lokasjon) as vl_lokasjon,
  coalesce(g.vg_navn, '') as vg_navn, v.va_navn, v.va_prisinn, v.va_prisut,
  l.vl_teoretisk_antall * v.va_prisinn as teoretisk_linjesum,
  coalesce(l.vl_faktisk_antall, 0) * v.va_prisinn as faktisk_linjesum,
  l.vl_teoretisk_antall * v.va_prisut as teoretisk_linjesum_ut,
  coalesce(l.vl_faktisk_antall, 0) * v.va_prisut as faktisk_linjesum_ut,
  coalesce((select sum(ol.ol_levert) from ordrelinje ol join ordre o on o.or_id = ol.ol_or_id
             where ol.ol_va_id = l.vl_va_id and o.or_fra_av_ku_id = h.vh_av_ku_id
               and {{iordrestatus}}), 0)
  + coalesce((select sum(dho.dho_antall) from dekkhotellordrelinje dho
               join dekkhotellreservasjon dhr on dhr.dhr_id = dho.dho_dhr_id
              where dho.dho_va_id = l.vl_va_id and dhr.dhr_status < 3
                and dhr.dhr_av_ku_id = h.vh_av_ku_id), 0) as iordre
from varetellinglinje l
join varetellinghode h on h.vh_id = l.vl_vh_id
left join vare v on v.va_id = l.vl_va_id
left join varegruppe g on g.vg_id = v.va_vg_id
where l.vl_vh_id = :vh_id
  and {{vilkaar}}
{{rekkefolge}})";

// The shortage of each stock row: what the orders of its own department hold against
// its stock, and what purchase orders of that department bring.
const char *kMankoSql = R"(select le.le_id, le.le_navn, le.le_telefon, le.le_telefaks, le.le_epost,
  v.va_id, v.va_navn, b.bh_av_ku_id, coalesce(b.bh_antall, 0) as bh_antall, o.iordre,
  coalesce(bs.ibest, 0) as ibest,
  coalesce(b.bh_antall, 0) - o.iordre + coalesce(bs.ibest, 0) as manko
from beholdning b
join vare v on v.va_id = b.bh_va_id
left join leverandor le on le.le_id = v.va_le_id
cross join lateral (
  select coalesce(sum(ol.ol_levert), 0) as iordre
    from ordrelinje ol join ordre r on r.or_id = ol.ol_or_id
   where ol.ol_va_id = b.bh_va_id and r.or_fra_av_ku_id = b.bh_av_ku_id
     and r.or_status between :frastatus and 3) o
left join lateral (
  select sum(bl.bl_bestilt - bl.bl_levert) as ibest
    from bestillinglinje bl join bestilling be on be.be_id = bl.bl_be_id
   where bl.bl_va_id = b.bh_va_id and be.be_av_ku_id = b.bh_av_ku_id
     and be.be_status between 0 and 2) bs on true
where v.va_aktiv = 1 and v.va_lagerstyres = 1
  and coalesce(v.va_enhet::text, '') not ilike 'tim%'
  and coalesce(b.bh_antall, 0) - o.iordre < 0
order by le.le_id, v.va_id)";

// One column of a list: heading, dataset field, left edge and width. `tall` right-aligns both the
// heading and the value.
struct Kol
{
    const char *tittel;
    const char *felt; // a field, or an expression for the sums
    double x, w;
    bool tall;
};

// Adapts what the base form has already placed to a landscape page. Only lines that exist in these
// three bands at the time of the call are stretched, so one added to them later must bring its own
// length. The right edge of 277 is also where the last column of the count list ends (259 + 18).
void landskap(TfrmGenericReportQR &r)
{
    r.qrReport->layout.setOrientation(QPageLayout::Landscape);
    for (ReportBand *b : {r.qrbTitle, r.qrbColHeader, r.qrbPageFooter})
        for (auto &e : b->elements)
            if (e->kind == ReportElement::Line)
                e->rect.setRight(277);
    r.qrApplicationName->rect.moveLeft(217);
    r.qrsysDatoOgTid->rect.moveLeft(202);
    r.qrsysSidenr->rect.moveLeft(123.5);
    r.qrlblSubTitle->rect.setWidth(210);
}

// Adds a value element, where `uttrykk` is a field name for a DataField and a formula for an Expr.
// The element is returned so that the caller can adjust its font.
ReportElement *felt(TfrmGenericReportQR &r, ReportBand *b, ReportElement::Kind kind,
                    const QString &navn, const QString &uttrykk, const QRectF &rect, bool tall)
{
    ReportElement *e = r.addElement(b, kind, navn, rect);
    e->expression = uttrykk;
    e->font.setPointSizeF(8);
    if (tall) {
        e->alignment = Qt::AlignRight | Qt::AlignVCenter;
        // Only computed sums get two decimals here; a plain field keeps the format it came with,
        // so quantities are not forced into decimals.
        if (kind == ReportElement::Expr)
            e->format = QStringLiteral("#,##0.00");
    }
    return e;
}

ReportElement *tekst(TfrmGenericReportQR &r, ReportBand *b, const QString &navn,
                     const QString &t, const QRectF &rect, bool hoyre = false)
{
    ReportElement *e = r.addElement(b, ReportElement::Label, navn, rect);
    e->text = t;
    e->font.setPointSizeF(8);
    // Lets a heading such as "Teoretisk antall" break over two lines in a column only 16 wide.
    e->wordWrap = true;
    if (hoyre)
        e->alignment = Qt::AlignRight | Qt::AlignVCenter;
    return e;
}

} // namespace

// Chooses among four wordings, by kind of list and by whether a group is named; an empty `gruppe`
// means all groups. The values go into one arg call, which replaces all markers in a single pass,
// so a "%1" inside a group name is printed as it stands.
QString TellelisteUndertittel(bool beholdningsliste, int vhId, const QDateTime &dato,
                              const QString &gruppe)
{
    const QString nr = QString::number(vhId);
    const QString naar = dato.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    if (beholdningsliste)
        return gruppe.isEmpty()
                   ? QStringLiteral("Beholdninger/lagerverdier fra telling nr. %1 pr. %2, for "
                                    "alle varegrupper")
                         .arg(nr, naar)
                   : QStringLiteral("Beholdninger fra telling nr. %1 pr. %2, varegruppe: %3")
                         .arg(nr, naar, gruppe);
    return gruppe.isEmpty()
               ? QStringLiteral("Telling nr. %1 opprettet %2, for alle varegrupper").arg(nr, naar)
               : QStringLiteral("Telling nr. %1 opprettet %2, varegruppe: %3")
                     .arg(nr, naar, gruppe);
}

// ---------------------------------------------------------------- count and stock list

TfrmTellelisteQR::TfrmTellelisteQR(Connection *db, bool beholdningsliste, bool sentralstyrt,
                                   QWidget *parent)
    : TfrmGenericReportQR(parent), Beholdningsliste(beholdningsliste)
{
    setObjectName(QStringLiteral("frmTellelisteQR"));
    qryVaretelling = std::make_unique<Query>(db ? db : hovedforbindelse());
    qryVaretelling->setObjectName(QStringLiteral("qryVaretelling"));
    qryVaretelling->setSql(S(kVaretellingSql));
    // The order status is settled here because it depends on the kind of count and not on the
    // user's answers: a centrally managed count takes status 2 alone, others 2 and 3. The slots
    // `vilkaar` and `rekkefolge` stay open until Velg fills them, so the query cannot be opened
    // before that.
    qryVaretelling->setSlot(QStringLiteral("iordrestatus"),
                            sentralstyrt ? QStringLiteral("o.or_status = 2")
                                         : QStringLiteral("o.or_status between 2 and 3"));
    landskap(*this);
    Report &r = *qrReport;
    const QString tittel =
        beholdningsliste ? S("Beholdning-/lagerverdi liste") : S("Telleliste");
    r.title = tittel;
    qrlblTitle->text = tittel;
    // The name must be the same as the one given to setDataset on the next line. The report gets a
    // plain pointer, and the form keeps ownership of the query.
    r.detailDataset = QStringLiteral("qryVaretelling");
    r.setDataset(QStringLiteral("qryVaretelling"), qryVaretelling.get());
    qrbColHeader->height = 9;

    auto g = std::make_unique<ReportGroup>();
    g->name = QStringLiteral("qrGruppering");
    // A starting value only; Velg replaces it with the grouping the user chose.
    g->expression = QStringLiteral("VG_NAVN");
    r.groups.push_back(std::move(g));
    ReportBand *gh = addBand(BandType::GroupHeader, QStringLiteral("qrGruppering"), 6);
    // An index into r.groups. The header here and the footer below both point at the single group
    // added above.
    gh->group = 0;
    // Velg finds this element by its name to change the field it shows, so the name here and the
    // one there must stay the same.
    ReportElement *gt = felt(*this, gh, ReportElement::DataField, QStringLiteral("qrdbGruppering"),
                             QStringLiteral("VG_NAVN"), QRectF(0, 0.5, 150, 5), false);
    gt->font.setBold(true);
    gt->font.setPointSizeF(9);
    ReportBand *detail = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    ReportBand *gf = addBand(BandType::GroupFooter, QStringLiteral("qrbGruppeSum"), 6);
    gf->group = 0;
    ReportBand *sum = addBand(BandType::Summary, QStringLiteral("qrbTotaler"), 8);

    // Each column starts 1 after the one before it ends, for instance 0 + 30 and then 31. A change
    // of width therefore means moving all the columns to its right, and the last must still end at
    // 277.
    std::vector<Kol> kol = {
        {"Varenummer", "VL_VA_ID", 0, 30, false},
        {"Varenavn", "VL_VA_NAVN", 31, 50, false},
        {"Lokasjon", "VL_LOKASJON", 82, 20, false},
        {"Teoretisk antall", "VL_TEORETISK_ANTALL", 103, 16, true},
        {"Faktisk antall", "VL_FAKTISK_ANTALL", 120, 16, true},
        {"Pris inn", "VA_PRISINN", 137, 16, true},
        {"Teoretisk sum inn", "TEORETISK_LINJESUM", 154, 21, true},
        {"Faktisk sum inn", "FAKTISK_LINJESUM", 176, 21, true},
        {"Pris ut", "VA_PRISUT", 198, 16, true},
        {"Teoretisk sum ut", "TEORETISK_LINJESUM_UT", 215, 21, true},
        {"Faktisk sum ut", "FAKTISK_LINJESUM_UT", 237, 21, true},
        {"I ordre", "IOrdre", 259, 18, true},
    };
    for (const Kol &k : kol) {
        const QString f = QString::fromLatin1(k.felt);
        const bool faktisk = f.startsWith(QLatin1String("FAKTISK")) ||
                             f == QLatin1String("VL_FAKTISK_ANTALL");
        // A count sheet leaves out the two sums of counted values, as nothing is counted yet. The
        // column for the counted quantity stays, since its heading is needed above the box.
        // Positions are fixed, so the columns left out show as gaps.
        if (faktisk && !beholdningsliste && f != QLatin1String("VL_FAKTISK_ANTALL"))
            continue;
        ReportElement *h = tekst(*this, qrbColHeader, QStringLiteral("qrlbl") + f,
                                 QString::fromUtf8(k.tittel), QRectF(k.x, 0.3, k.w, 8), k.tall);
        h->font.setBold(true);
        // The `continue` below keeps the recorded quantity off the count sheet: the box stands in
        // place of the data field.
        if (f == QLatin1String("VL_FAKTISK_ANTALL") && !beholdningsliste) {
            // The counter writes the figure in the box.
            ReportElement *box = addElement(detail, ReportElement::Rect,
                                            QStringLiteral("qrTellelinje"),
                                            QRectF(k.x + 1, 0.4, k.w - 1, 4.2));
            box->penWidth = 0.25;
            continue;
        }
        felt(*this, detail, ReportElement::DataField,
             (f == QLatin1String("VL_FAKTISK_ANTALL") ? QStringLiteral("qrFaktiskAntall")
                                                       : QStringLiteral("qrdb") + f),
             f, QRectF(k.x, 0, k.w, 5), k.tall);
        // Picks the value columns by the end of their names: four on the stock list, two on the
        // count sheet. Quantities and prices get no sum. A new value column must follow the same
        // naming to be summed.
        if (f.endsWith(QLatin1String("LINJESUM")) || f.endsWith(QLatin1String("LINJESUM_UT"))) {
            // The two sums of counted values have fixed names; the others are built from the
            // field, such as qrSumTEORETISK_LINJESUM.
            const QString navn = f == QLatin1String("FAKTISK_LINJESUM")      ? S("qrFaktiskSum")
                                 : f == QLatin1String("FAKTISK_LINJESUM_UT") ? S("qrFaktiskSumUt")
                                                                             : S("qrSum") + f;
            felt(*this, gf, ReportElement::Expr, navn, QStringLiteral("SUM(%1)").arg(f),
                 QRectF(k.x, 0.5, k.w, 5), true)
                ->font.setBold(true);
            const QString totalNavn = f == QLatin1String("FAKTISK_LINJESUM")
                                          ? S("qrFaktiskTotalt")
                                      : f == QLatin1String("FAKTISK_LINJESUM_UT")
                                          ? S("qrFaktiskTotaltUt")
                                          : S("qrTotalt") + f;
            // The same formula as in the group footer. Nothing in it says which rows it covers, so
            // that is left to the band it stands in.
            felt(*this, sum, ReportElement::Expr, totalNavn, QStringLiteral("SUM(%1)").arg(f),
                 QRectF(k.x, 1.5, k.w, 5), true)
                ->font.setBold(true);
        }
    }
    // Fits at 103 to 143 because the quantity and price columns there have no sums; the first sum
    // starts at 154.
    tekst(*this, gf, QStringLiteral("qrlblGruppeSum"), S("Sum:"), QRectF(103, 0.5, 40, 5))
        ->font.setBold(true);
    auto *strek = addElement(gf, ReportElement::Line, QString(),
                             QRectF(QPointF(150, 0.2), QPointF(277, 0.2)));
    strek->color = QColor(0x80, 0x80, 0x80);
    tekst(*this, sum, QStringLiteral("qrlblTotaler"), S("Totaler:"), QRectF(103, 1.5, 40, 5))
        ->font.setBold(true);
}

// Defined here, where Query is a complete type, as deleting the query through its unique_ptr
// requires.
TfrmTellelisteQR::~TfrmTellelisteQR() = default;

// Sets the selection, sort order and grouping, then opens the query. It closes the query first, so
// it can be called again on the same form with other choices.
void TfrmTellelisteQR::Velg(int vhId, bool alle, bool perVaregruppe, bool etterNavn)
{
    Query &q = *qryVaretelling;
    q.close();
    // Without `alle`, the stock list keeps lines with a counted quantity above zero, so lines not
    // yet counted (null) fall away together with those counted as 0. The count sheet tests the
    // theoretical quantity for being other than zero, so a line at -2 is still listed for
    // counting.
    q.setSlot(QStringLiteral("vilkaar"),
              alle ? QStringLiteral("1=1")
              : Beholdningsliste ? QStringLiteral("vl_faktisk_antall > 0")
                                 : QStringLiteral("vl_teoretisk_antall <> 0"));
    // The name comes from the joined article, so a line whose article no longer exists has a null
    // name and sorts last within its group. The article number comes from the count line itself
    // and is there either way.
    const QString navnNr = etterNavn ? QStringLiteral("va_navn") : QStringLiteral("vl_va_id");
    QString rekkefolge;
    // The first sort key is the value that the group expression reads further down, so the rows of
    // one group arrive together. Change one and the other must follow. In the stock list a null
    // location comes last, as PostgreSQL places nulls at the end of an ascending sort.
    if (perVaregruppe)
        rekkefolge = QStringLiteral("order by vg_navn, ") + navnNr;
    else if (Beholdningsliste)
        rekkefolge = QStringLiteral("order by vl_lokasjon, ") + navnNr;
    else
        // An empty location sorts first.
        rekkefolge = QStringLiteral("order by upper(coalesce(l.vl_lokasjon, '')), ") + navnNr;
    q.setSlot(QStringLiteral("rekkefolge"), rekkefolge);
    q.setParam(QStringLiteral("vh_id"), vhId, QMetaType(QMetaType::Int));
    // The field that starts a new group and the field printed in its heading must change together;
    // otherwise the heading would name something other than what the rows are grouped by.
    qrReport->groups.front()->expression =
        perVaregruppe ? QStringLiteral("VG_NAVN") : QStringLiteral("VL_LOKASJON");
    // The constructor keeps no pointer to the heading element, so it is looked up by name through
    // all the bands.
    for (auto &b : qrReport->bands)
        for (auto &e : b->elements)
            if (e->name == QLatin1String("qrdbGruppering"))
                e->expression = perVaregruppe ? QStringLiteral("VG_NAVN")
                                              : QStringLiteral("VL_LOKASJON");
    // Comes last, since the SQL is complete only when all slots and the parameter are set.
    q.open();
}

// ---------------------------------------------------------------- centrally managed

TfrmTelleliste_Sentralstyrt::TfrmTelleliste_Sentralstyrt(TVaretelling &telling, QWidget *parent)
    : TfrmGenericReportQR(parent)
{
    setObjectName(QStringLiteral("frmTelleliste_Sentralstyrt"));
    Report &r = *qrReport;
    r.title = S("Telleliste");
    qrlblTitle->text = S("Telleliste");
    r.detailDataset = QStringLiteral("tblVaretellingLinje");
    Dataset *l = telling.tblVaretellingLinje;
    // The report reads the count window's own dataset, which may have fetched only some of its
    // rows. The rest are brought in here, 1000 at a time, so that the list covers the whole count.
    while (l->canFetchMore())
        l->fetchMore(1000);
    // The dataset belongs to `telling`, not to this form, so `telling` must live for as long as
    // the report is in use.
    r.setDataset(QStringLiteral("tblVaretellingLinje"), l);
    qrbColHeader->height = 9;
    auto g = std::make_unique<ReportGroup>();
    g->name = QStringLiteral("qrGruppering");
    // The grouping is fixed, and no sort order is set here: the rows print in the order the
    // dataset already has.
    g->expression = QStringLiteral("VG_NAVN");
    r.groups.push_back(std::move(g));
    ReportBand *gh = addBand(BandType::GroupHeader, QStringLiteral("qrGruppering"), 6);
    gh->group = 0;
    tekst(*this, gh, QStringLiteral("qrlblVaregruppe"), S("Varegruppe:"), QRectF(0, 0.5, 22, 5))
        ->font.setBold(true);
    felt(*this, gh, ReportElement::DataField, QStringLiteral("qrdbGruppering"),
         QStringLiteral("VG_NAVN"), QRectF(23, 0.5, 120, 5), false)
        ->font.setBold(true);
    // High enough for two article numbers, one below the other: the second starts at 4.3 and ends
    // at 8.8.
    ReportBand *detail = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 9);
    tekst(*this, qrbColHeader, QStringLiteral("qrlblVarenummer"), S("Varenummer"),
          QRectF(0, 0.3, 40, 8));
    tekst(*this, qrbColHeader, QStringLiteral("qrlblVarenavn"), S("Varenavn"),
          QRectF(41, 0.3, 70, 8));
    tekst(*this, qrbColHeader, QStringLiteral("qrlblLokasjon"), S("Lokasjon"),
          QRectF(112, 0.3, 30, 8));
    tekst(*this, qrbColHeader, QStringLiteral("qrlblOpptalt"), S("Opptalt\nantall"),
          QRectF(143, 0.3, 25, 8));
    tekst(*this, qrbColHeader, QStringLiteral("qrlblLinjenr"), S("Linjenr"),
          QRectF(170, 0.3, 20, 8), true);
    felt(*this, detail, ReportElement::DataField, QStringLiteral("qrdbVL_VA_ID"),
         QStringLiteral("VL_VA_ID"), QRectF(0, 0, 40, 4.5), false);
    felt(*this, detail, ReportElement::DataField, QStringLiteral("qrdbVL_VA_ID2"),
         QStringLiteral("VL_VA_ID2"), QRectF(0, 4.3, 40, 4.5), false);
    felt(*this, detail, ReportElement::DataField, QStringLiteral("qrdbVL_VA_NAVN"),
         QStringLiteral("VL_VA_NAVN"), QRectF(41, 0, 70, 4.5), false);
    felt(*this, detail, ReportElement::DataField, QStringLiteral("qrdbVL_LOKASJON"),
         QStringLiteral("VL_LOKASJON"), QRectF(112, 0, 30, 4.5), false);
    // Left and width match the heading "Opptalt antall" above, and the box ends at 8, which leaves
    // a small gap before the next line's box.
    auto *box = addElement(detail, ReportElement::Rect, QStringLiteral("qrTellelinje"),
                           QRectF(143, 0.5, 25, 7.5));
    box->penWidth = 0.25;
    felt(*this, detail, ReportElement::DataField, QStringLiteral("qrdbVL_SORTERING"),
         QStringLiteral("VL_SORTERING"), QRectF(170, 0, 20, 4.5), true);
}

// ---------------------------------------------------------------- shortage list

TfrmMankoListeQR::TfrmMankoListeQR(Connection *db, QWidget *parent) : TfrmGenericReportQR(parent)
{
    setObjectName(QStringLiteral("frmMankoListeQR"));
    qryData = std::make_unique<Query>(db ? db : hovedforbindelse());
    qryData->setObjectName(QStringLiteral("qryData"));
    // Gives one row per stock record, so an article short in two departments takes two lines. A
    // row appears when stock minus orders is below zero, whatever has been ordered from the
    // supplier: stock 5, orders 8 and purchases 2 give a `manko` of 5 - 8 + 2 = -1, while
    // purchases of 4 still give a row, now with 1. The query needs `frastatus`, which Apne sets.
    qryData->setSql(S(kMankoSql));
    Report &r = *qrReport;
    r.title = S("Mankoliste");
    qrlblTitle->text = S("Mankoliste");
    qrlblSubTitle->text = S("Varer som mangler for leveranse fremover");
    r.detailDataset = QStringLiteral("qryData");
    r.setDataset(QStringLiteral("qryData"), qryData.get());
    auto g = std::make_unique<ReportGroup>();
    g->name = QStringLiteral("qrgLeverandor");
    // Groups on the supplier's id and not on the name printed in the heading, so two suppliers
    // with the same name stay apart. The query sorts by the same id first; articles without a
    // supplier have a null id and come last.
    g->expression = QStringLiteral("LE_ID");
    r.groups.push_back(std::move(g));
    ReportBand *gh = addBand(BandType::GroupHeader, QStringLiteral("qrgLeverandor"), 7);
    gh->group = 0;
    tekst(*this, gh, QStringLiteral("qrlblLeverandor"), S("Leverandør:"), QRectF(0, 1, 20, 5))
        ->font.setBold(true);
    felt(*this, gh, ReportElement::DataField, QStringLiteral("qrdbLE_NAVN"),
         QStringLiteral("LE_NAVN"), QRectF(21, 1, 60, 5), false)
        ->font.setBold(true);
    tekst(*this, gh, QStringLiteral("qrlblTelefon"), S("Telefon:"), QRectF(83, 1, 14, 5));
    felt(*this, gh, ReportElement::DataField, QStringLiteral("qrdbLE_TELEFON"),
         QStringLiteral("LE_TELEFON"), QRectF(98, 1, 30, 5), false);
    tekst(*this, gh, QStringLiteral("qrlblEpost"), S("E-post"), QRectF(130, 1, 12, 5));
    felt(*this, gh, ReportElement::DataField, QStringLiteral("qrdbLE_EPOST"),
         QStringLiteral("LE_EPOST"), QRectF(143, 1, 47, 5), false);
    ReportBand *detail = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    // The columns end at 190 (171 + 19), the same width as the footnotes, since this list stays in
    // portrait and does not call landskap.
    const Kol kol[] = {
        {"Varenummer", "VA_ID", 0, 32, false},
        {"Varenavn", "VA_NAVN", 33, 62, false},
        {"Beholdning", "BH_ANTALL", 96, 20, true},
        {"Antall i ordre", "IORDRE", 117, 24, true},
        {"Antall i bestilling", "IBEST", 142, 28, true},
        {"Manko", "MANKO", 171, 19, true},
    };
    for (const Kol &k : kol) {
        tekst(*this, qrbColHeader, QStringLiteral("qrlbl") + QString::fromLatin1(k.felt),
              QString::fromUtf8(k.tittel), QRectF(k.x, 0.5, k.w, 5), k.tall)
            ->font.setBold(true);
        felt(*this, detail, ReportElement::DataField,
             QStringLiteral("qrdb") + QString::fromLatin1(k.felt), QString::fromLatin1(k.felt),
             QRectF(k.x, 0, k.w, 5), k.tall);
    }
    // Holds two footnotes of height 5, at 3 and at 8, so they end at 13 of the 14 available.
    ReportBand *sum = addBand(BandType::Summary, QStringLiteral("qrbFotnote"), 14);
    tekst(*this, sum, QStringLiteral("qrlblFotnote1"),
          S("NB! Varer på ordre uten avtale kommer i tillegg"), QRectF(0, 3, 190, 5));
    tekst(*this, sum, QStringLiteral("qrlblFotnote2"),
          S("Varer på ordre med automatisk påminnelse behandles separat."),
          QRectF(0, 8, 190, 5));
}

TfrmMankoListeQR::~TfrmMankoListeQR() = default;

// Orders count from status `fraStatus` up to and including 3: a value of 1 takes 1, 2 and 3, and a
// value of 2 takes 2 and 3. The query is closed first so that the new value applies when it is
// opened again.
void TfrmMankoListeQR::Apne(int fraStatus)
{
    qryData->close();
    qryData->setParam(QStringLiteral("frastatus"), fraStatus, QMetaType(QMetaType::Int));
    qryData->open();
}

void TfrmMankoListeQR::Execute()
{
    // Yes lowers the first status to 1, which brings quotations into the ordered quantities. No is
    // not a way to cancel: the list is shown either way.
    Apne(askYesNo(S("Trykk Ja dersom du også vil ha med tilbud i rapportgrunnlaget.")) ? 1 : 2);
    vis(*this);
}

void actiMankoListeExecute()
{
    // A local variable, so the form and its query are gone once Execute returns.
    TfrmMankoListeQR r;
    r.Execute();
}

// ---------------------------------------------------------------- from the count window

void SkrivTellingsliste(TVaretelling &t, bool beholdningsliste, QWidget *parent)
{
    // Zero means that no count is current, and then nothing is asked or printed.
    const int vh = t.CurrentVhId();
    if (!vh)
        return;
    Dataset &h = *t.tblVaretellinghode;
    QString gruppe;
    // A count with no group leaves `gruppe` empty, which TellelisteUndertittel turns into the
    // wording for all groups.
    const QVariant vg = h.fieldByName(QStringLiteral("VH_VG_ID")).value();
    if (!vg.isNull() && t.connection())
        gruppe = t.connection()
                     ->scalar(QStringLiteral("select vg_navn from varegruppe where vg_id = :vg"),
                              {{QStringLiteral("vg"), vg}})
                     .toString()
                     .trimmed();
    const QString undertittel = TellelisteUndertittel(
        beholdningsliste, vh, h.fieldByName(QStringLiteral("VH_DATO")).asDateTime(), gruppe);
    // The sheet for a centrally managed count has fixed contents and grouping, so it is shown
    // without any questions. The stock list of such a count goes on below and uses the query like
    // the others.
    if (t.Sentralstyrt() && !beholdningsliste) {
        TfrmTelleliste_Sentralstyrt r(t, parent);
        r.qrlblSubTitle->text = undertittel;
        vis(r);
        return;
    }
    const Button forste = messageDlg(S("Vil du også ta med de varene som ikke har beholdning ?"),
                                     MessageKind::Confirmation,
                                     Button::Yes | Button::No | Button::Abort, Button::Yes);
    // Abort, or any answer other than Yes or No, ends here with nothing printed. This is the only
    // question that can stop the list; the two that follow just choose between two layouts.
    if (forste != Button::Yes && forste != Button::No)
        return;
    const bool perGruppe = askYesNo(
        S("Vil du gruppere rapporten pr. varegruppe, trykk Ja, ellers gruppert pr. lokasjon."));
    const bool etterNavn = askYesNo(
        S("Vil du sortere varene etter varenavn? Hvis ikke, blir de sortert etter varenummer!"));
    TfrmTellelisteQR r(t.connection(), beholdningsliste, t.Sentralstyrt(), parent);
    r.qrlblSubTitle->text = undertittel;
    // Must come before vis, as the query is not open until Velg has run. Yes to the first question
    // becomes `alle`, which drops the quantity condition altogether.
    r.Velg(vh, forste == Button::Yes, perGruppe, etterNavn);
    vis(r);
}
