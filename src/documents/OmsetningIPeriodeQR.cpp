/*
 * Reports turnover, cost and margin per article for a period, grouped as chosen by customer,
 * invoice recipient, seller or not at all, and within that by registration number and article
 * group. The data query is kept as a list of eight lines: one function writes them for the chosen
 * grouping, and Utvalg then replaces single lines by index to add filters. A second query gives
 * the workshop material sum and has to get the same period and matching filters. Available stock
 * is read separately after the rows are loaded and reaches them through a calculated field.
 * Execute runs dialog, Utvalg, preview and the optional spreadsheet in that order.
 */
#include "documents/OmsetningIPeriodeQR.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <tuple>

using namespace platform::report;
using platform::Dataset;
using platform::Field;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

enum Parti { Ingen, Kunde, Fakturamottaker, Selger };

// Turnover of the lines (delivered × price less the discount) in exact decimals, so that it
// is right to the øre; the hundredth of the percentage is taken once per row of the result.
const char *kOmsetning = "cast(coalesce(sum(ol_levert::numeric * ol_pris::numeric"
                         " * (100 - coalesce(ol_rabattprosent, 0)::numeric)), 0) / 100"
                         " as numeric(10, 2))";

// "dd mmm yyyy" with the Norwegian month names.
QString datoTekst(const QDate &d)
{
    // The table is indexed by month number minus one. Fixed names keep the text independent of the
    // computer's language.
    static const char *mnd[] = {"jan", "feb", "mar", "apr", "mai", "jun",
                                "jul", "aug", "sep", "okt", "nov", "des"};
    if (!d.isValid())
        return QString();
    // The day is padded to two digits: 5 March 2024 becomes "05 mar 2024".
    return QStringLiteral("%1 %2 %3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(mnd[d.month() - 1]))
        .arg(d.year());
}

// The period and status rule of the site: a centrally managed site counts effectuated
// orders by their order date, others invoices by their invoice date.
QString periodeOgStatus(bool ekstern, bool intern)
{
    const bool sentral = Driftsmodus().UlmaroStyrt;
    const QString dato = sentral ? S("or_dato") : S("or_fakturadato");
    QString status;
    // If both flags are set, ekstern wins. A centrally managed site tells the two kinds apart by
    // or_internfaktura together with the status, other sites by the status alone.
    if (sentral)
        status = ekstern  ? S("or_internfaktura = 0 and or_status in (3, 4, 5)")
                 : intern ? S("or_internfaktura = 1 and or_status in (3, 7)")
                          : S("or_status in (3, 4, 5, 7)");
    else
        status = ekstern  ? S("or_status in (4, 5)")
                 : intern ? S("or_status = 7")
                          : S("or_status in (4, 5, 7)");
    // The period runs to before the day after the last day, so no fraction of its last
    // second is lost.
    return dato + S(" >= :fra_dato and ") + dato + S(" < :til_dato and ") + status;
}

} // namespace

// Holds the parts that settSynlighet switches, and the period rule that bygg leaves for the
// workshop material query.
struct TfrmOmsetningIPeriodeQR::Baand
{
    ReportBand *partiHode = nullptr, *partiFot = nullptr, *regnrHode = nullptr,
               *regnrFot = nullptr, *vgHode = nullptr, *vgFot = nullptr, *detalj = nullptr,
               *summary = nullptr;
    // Varekost, DB and % of the bands that hide them without "Vis Varekost".
    QList<ReportElement *> kost;
    ReportElement *disp = nullptr;
    QString periode; // the site's period and status rule of this run
};

// The order counts: both queries must exist before byggRapport registers them, and b before
// BuildTotalSql stores the period rule in it.
TfrmOmsetningIPeriodeQR::TfrmOmsetningIPeriodeQR(QWidget *parent)
    : TfrmGenericReportQR(parent), b(std::make_unique<Baand>())
{
    setObjectName(QStringLiteral("frmOmsetningIPeriodeQR"));
    platform::Connection *c = Maindatamodule ? Maindatamodule->dbMain.get() : nullptr;
    qryData = std::make_unique<platform::Query>(c);
    qryData->setObjectName(QStringLiteral("qryData"));
    // No statement returns a column called Disp. The field is declared here and qryDataCalcFields
    // gives it a value for each row.
    qryData->declareField(QStringLiteral("Disp"), platform::FieldKind::Calculated,
                          QMetaType(QMetaType::Double));
    qryData->onCalcFields = [this](Dataset &ds) { qryDataCalcFields(ds); };
    qryVerkstedmatr = std::make_unique<platform::Query>(c);
    qryVerkstedmatr->setObjectName(QStringLiteral("qryVerkstedmatr"));
    // Utvalg replaces the third and fourth of these lines by index (2 and 3), so their number and
    // order must stay as they are.
    qryVerkstedmatr->setSqlLines({S("select coalesce(sum(or_arbeid), 0) as Verkstedmatr"),
                                  S("from ordre, betalingsbetingelse"), S("where 1 = 1"),
                                  S("and or_bt_id = bt_id")});
    // Gives the data query a complete statement from the start; Utvalg writes a new one for each
    // run.
    BuildTotalSql(false, false, false);
    byggRapport();
    qrReport->beforePrint = [this](Report &rep) { qrReportBeforePrint(rep); };
    onPreview = [](TfrmOmsetningIPeriodeQR &r) { r.Preview(); };
}

// Defined here because Baand is completed only in this file, and unique_ptr needs the complete
// type to delete it.
TfrmOmsetningIPeriodeQR::~TfrmOmsetningIPeriodeQR() = default;

// Builds the bands for every grouping once; settSynlighet later hides what a run does not need. A
// second call would add the groups and bands again.
void TfrmOmsetningIPeriodeQR::byggRapport()
{
    Report &r = *qrReport;
    r.title = S("Omsetning i en periode");
    qrlblTitle->text = r.title;
    qrlblSubTitle->rect.setWidth(190);
    r.detailDataset = QStringLiteral("qryData");
    r.setDataset(QStringLiteral("qryData"), qryData.get());
    r.setDataset(QStringLiteral("qryVerkstedmatr"), qryVerkstedmatr.get());

    // The bands refer to these groups by position: 0 party, 1 registration number, 2 article
    // group. A level that was not chosen comes from the SQL as an empty text in each row, so its
    // value never changes and it causes no breaks of its own.
    for (const char *g : {"Kundenavn", "or_bilregnr", "vg_navn"}) {
        auto grp = std::make_unique<ReportGroup>();
        grp->name = QStringLiteral("qrg") + QString::fromLatin1(g);
        grp->expression = QString::fromLatin1(g);
        r.groups.push_back(std::move(grp));
    }
    const QString kr = QStringLiteral("#,##0.00");
    const auto felt = [&](ReportBand *band, const QString &navn, const QString &uttrykk,
                          double x, double w, bool fet = false) {
        auto *e = addElement(band, ReportElement::DataField, navn, QRectF(x, 0.5, w, 5));
        e->expression = uttrykk;
        e->font.setBold(fet);
        return e;
    };
    // Returns the element it was given, so that it can be wrapped around the call that makes it.
    const auto hoyre = [](ReportElement *e, const QString &format) {
        e->alignment = Qt::AlignRight | Qt::AlignVCenter;
        e->format = format;
        return e;
    };

    // Headers, outermost first.
    b->partiHode = addBand(BandType::GroupHeader, QStringLiteral("qrbPartiHode"), 6);
    b->partiHode->group = 0;
    felt(b->partiHode, QStringLiteral("qrdbtKundenr"), QStringLiteral("Kundenr"), 0, 13, true);
    felt(b->partiHode, QStringLiteral("qrdbtKundenavnHode"), QStringLiteral("Kundenavn"), 14, 90,
         true);
    b->regnrHode = addBand(BandType::GroupHeader, QStringLiteral("qrbRegnrHode"), 6);
    b->regnrHode->group = 1;
    felt(b->regnrHode, QStringLiteral("qrdbtRegnrHode"), QStringLiteral("or_bilregnr"), 4, 60, true);
    b->vgHode = addBand(BandType::GroupHeader, QStringLiteral("qrbVgHode"), 6);
    b->vgHode->group = 2;
    felt(b->vgHode, QStringLiteral("qrdbtVgNavnHode"), QStringLiteral("vg_navn"), 0, 90, true);

    // The detail and its column heads.
    b->detalj = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    auto *vg = addElement(qrbColHeader, ReportElement::Label, QStringLiteral("qrlblVaregr"),
                          QRectF(0, 0.5, 14, 5));
    vg->text = S("Varegr.");
    addColumn(b->detalj, QStringLiteral("ol_va_id"), S("Varenummer"), QStringLiteral("ol_va_id"),
              14, 26);
    addColumn(b->detalj, QStringLiteral("ol_navn"), S("Varenavn"), QStringLiteral("ol_navn"), 41,
              50);
    addColumn(b->detalj, QStringLiteral("Levert"), S("Antall"), QStringLiteral("Levert"), 92, 14,
              true)
        ->format = QStringLiteral("0.0");
    addColumn(b->detalj, QStringLiteral("Omsetning"), S("Omsetning"), QStringLiteral("Omsetning"),
              107, 22, true)
        ->format = kr;
    b->kost << addColumn(b->detalj, QStringLiteral("Varekost"), S("Varekost"),
                         QStringLiteral("Varekost"), 130, 20, true);
    b->kost.last()->format = kr;
    // addColumn returns the field in the detail band. Its heading is fetched by name, so that the
    // heading is hidden together with the column.
    b->kost << r.element(QStringLiteral("qrlblVarekost"));
    // Margin and percentage are expressions, not fields of the query, so their headings are made
    // by hand instead of through addColumn.
    for (const auto &[navn, tekst, x, w] :
         {std::tuple{"DB", "DB", 151.0, 20.0}, std::tuple{"Prosent", "%", 171.5, 9.0}}) {
        auto *h = addElement(qrbColHeader, ReportElement::Label,
                             QStringLiteral("qrlbl") + QString::fromLatin1(navn),
                             QRectF(x, 0.5, w, 5));
        h->text = QString::fromUtf8(tekst);
        h->alignment = Qt::AlignRight | Qt::AlignVCenter;
        b->kost << h;
    }
    auto *db = hoyre(addElement(b->detalj, ReportElement::Expr, QStringLiteral("qrexprDB"),
                                QRectF(151, 0, 20, 5)),
                     kr);
    db->expression = QStringLiteral("Omsetning - Varekost");
    // No turnover, no share: the % stays empty rather than dividing by zero.
    auto *pst = hoyre(addElement(b->detalj, ReportElement::Expr, QStringLiteral("qrexprProsent"),
                                 QRectF(171.5, 0, 9, 5)),
                      QStringLiteral("0.0"));
    // Example: turnover 1000 and cost 750 give a margin of 250 and 25.0 percent.
    pst->expression = QStringLiteral("IF(Omsetning = 0, '', (Omsetning - Varekost) * 100 / Omsetning)");
    b->kost << db << pst;
    b->disp = addColumn(b->detalj, QStringLiteral("Disp"), S("Disp."), QStringLiteral("Disp"),
                        181, 9, true);

    // The sums of a footer or the summary, under their columns.
    const auto summer = [&](ReportBand *band, const QString &navn, bool medKost) {
        // Draws a thin line and places each sum at the same x and width as its detail column. With
        // medKost the cost, margin and percentage also go into the list that follows the cost
        // choice; the registration number footer passes false, so its sums stay visible.
        auto *strek = addElement(band, ReportElement::Line, QString(),
                                 QRectF(QPointF(92, 0.3), QPointF(190, 0.3)));
        strek->penWidth = 0.2;
        const auto sum = [&](const QString &del, const QString &uttrykk, double x, double w,
                             const QString &format) {
            auto *e = hoyre(addElement(band, ReportElement::Expr,
                                       QStringLiteral("qrexpr") + navn + del, QRectF(x, 0.8, w, 5)),
                            format);
            e->expression = uttrykk;
            e->font.setBold(true);
            return e;
        };
        sum(QStringLiteral("Levert"), QStringLiteral("SUM(Levert)"), 92, 14, QStringLiteral("0.0"));
        sum(QStringLiteral("Omsetning"), QStringLiteral("SUM(Omsetning)"), 107, 22, kr);
        // The percentage is worked out from the sums, not averaged over the rows. Rows of 100 with
        // cost 50 and 900 with cost 810 give 140 * 100 / 1000 = 14.0, whereas the mean of 50 and
        // 10 would be 30.
        QList<ReportElement *> k{
            sum(QStringLiteral("Varekost"), QStringLiteral("SUM(Varekost)"), 130, 20, kr),
            sum(QStringLiteral("DB"), QStringLiteral("SUM(Omsetning) - SUM(Varekost)"), 151, 20,
                kr),
            sum(QStringLiteral("Prosent"),
                QStringLiteral("IF(SUM(Omsetning) = 0, '', (SUM(Omsetning) - SUM(Varekost)) * 100 "
                               "/ SUM(Omsetning))"),
                171.5, 9, QStringLiteral("0.0"))};
        if (medKost)
            b->kost << k;
    };

    // Footers, innermost first.
    b->vgFot = addBand(BandType::GroupFooter, QStringLiteral("qrbVgFot"), 7);
    b->vgFot->group = 2;
    // The name is moved down to 0.8, the height at which summer places its figures, so that both
    // stand on one line.
    felt(b->vgFot, QStringLiteral("qrdbtVgNavnFot"), QStringLiteral("vg_navn"), 0, 90, true)
        ->rect.moveTop(0.8);
    summer(b->vgFot, QStringLiteral("Vg"), true);
    b->regnrFot = addBand(BandType::GroupFooter, QStringLiteral("qrbRegnrFot"), 7);
    b->regnrFot->group = 1;
    felt(b->regnrFot, QStringLiteral("qrdbtRegnrFot"), QStringLiteral("or_bilregnr"), 4, 80, true)
        ->rect.moveTop(0.8);
    summer(b->regnrFot, QStringLiteral("Regnr"), false);
    b->partiFot = addBand(BandType::GroupFooter, QStringLiteral("qrbPartiFot"), 8);
    b->partiFot->group = 0;
    felt(b->partiFot, QStringLiteral("qrdbtKundenavnFot"), QStringLiteral("Kundenavn"), 0, 90, true)
        ->rect.moveTop(0.8);
    summer(b->partiFot, QStringLiteral("Parti"), true);

    b->summary = addBand(BandType::Summary, QStringLiteral("qrbSummary"), 14);
    auto *tot = addElement(b->summary, ReportElement::Label, QStringLiteral("qrlblTotalt"),
                           QRectF(0, 0.8, 90, 5));
    tot->text = S("Totalt alle varegrupper");
    tot->font.setBold(true);
    summer(b->summary, QStringLiteral("Totalt"), true);
    auto *vm = addElement(b->summary, ReportElement::Label, QStringLiteral("qrlblVerkstedmatr"),
                          QRectF(0, 7.5, 90, 5));
    vm->text = S("Sum verkstedmateriell i perioden:");
    vm->font.setBold(true);
    // The prefix names the other registered dataset. The value is a single sum for the whole
    // period, so it stands in the summary and not in a group.
    hoyre(felt(b->summary, QStringLiteral("qrdbtVerkstedmatr"),
               QStringLiteral("qryVerkstedmatr.Verkstedmatr"), 107, 22, true),
          kr)
        ->rect.moveTop(7.5);
}

// ---- the data query's eight lines

void TfrmOmsetningIPeriodeQR::bygg(int parti, bool regnr, bool ekstern, bool intern)
{
    // Grouped by the keys of group and article (va_id is the line's article, as the join
    // says), their names follow from the keys: no aggregate over the names is needed.
    QString partiKol, partiTab, partiJoin, partiGruppe, partiOrden, omraade;
    switch (parti) {
    case Kunde:
    case Fakturamottaker:
        // Both groupings read the customer table. They differ in the join: the car's owner for
        // Kunde, the order's customer for Fakturamottaker.
        partiKol = S("ku_id as \"Kundenr\", ku_navn as \"Kundenavn\", ");
        partiTab = S(", kunde");
        partiJoin = parti == Kunde ? S(" and or_bileier_id = ku_id") : S(" and or_ku_id = ku_id");
        partiGruppe = S("ku_id, ku_navn, ");
        partiOrden = S("ku_navn, ");
        break;
    case Selger:
        partiKol = S("an_id as \"Kundenr\", an_navn as \"Kundenavn\", ");
        partiTab = S(", ansatt");
        partiJoin = S(" and or_an_id = an_id");
        partiGruppe = S("an_id, an_navn, ");
        partiOrden = S("an_navn, ");
        break;
    default:
        // Without a party the two columns are still returned, as null and an empty text, so the
        // fields in the party bands have something to refer to.
        partiKol = S("null::int as \"Kundenr\", ''::text as \"Kundenavn\", ");
        break;
    }
    // The customer range applies to the car's owner when grouping by customer and otherwise to the
    // order's customer.
    omraade = parti == Kunde ? S("or_bileier_id") : S("or_ku_id");
    // Null and empty registration numbers are treated alike and end up in one common group.
    const QString regnrUttrykk = S("coalesce(nullif(or_bilregnr::citext, ''), '<ukjent regnr.>')");
    // Kept so that Utvalg can put exactly the same condition into the workshop material query.
    b->periode = periodeOgStatus(ekstern, intern);
    // The lines by index: 0 select, 1 from, 2 joins and period, 3 credit days and customer, 4
    // filters, 5 group by, 6 having, 7 order by. Utvalg may replace 3 and 4 and extend 5, so a
    // line added here shifts those numbers.
    QStringList l;
    l << S("select ") + partiKol + S("vg_id, ") +
             (regnr ? regnrUttrykk + S(" as or_bilregnr, ") : S("''::text as or_bilregnr, ")) +
             S("vg_navn, va_id as ol_va_id, va_navn as ol_navn, ") +
             QString::fromLatin1(kOmsetning) +
             S(" as \"Omsetning\", coalesce(sum(ol_levert), 0) as \"Levert\","
               " coalesce(sum(ol_kostpris * ol_levert), 0) as \"Varekost\"");
    l << S("from ordre, ordrelinje, vare, varegruppe, betalingsbetingelse") + partiTab;
    l << S("where ol_or_id = or_id and ol_va_id = va_id and va_vg_id = vg_id") + partiJoin +
             S(" and ") + b->periode;
    l << S("and or_bt_id = bt_id and bt_dagerkreditt between :FraDager and :TilDager and ") +
             omraade + S(" between :FraKunde and :TilKunde");
    // Always true. It holds the place of the filters, so that the lines after it have the same
    // index with and without them.
    l << S("and 1 = 1");
    // The registration expression is written out in full because PostgreSQL takes a bare name in
    // group by as the table's column first, and that would split null and empty into two groups.
    l << S("group by ") + partiGruppe + (regnr ? regnrUttrykk + S(", ") : QString()) +
             S("vg_id, va_id");
    // An article is dropped only when turnover and cost are both 0. Goods delivered at price 0 but
    // with a cost still appear.
    l << S("having ") + QString::fromLatin1(kOmsetning) +
             S(" <> 0 or coalesce(sum(ol_levert * ol_kostpris), 0) <> 0");
    // The sort must follow the report's groups from the outside in, or one group would be printed
    // in several pieces. Here or_bilregnr means the selected expression, since order by looks at
    // the output names first.
    l << S("order by ") + partiOrden + (regnr ? S("or_bilregnr, ") : QString()) +
             S("vg_navn, ol_va_id");
    qryData->setSqlLines(l);
}

// This and the next three functions differ only in the party they pass on. Each rewrites the whole
// data query, so changes to single lines must come after the call.
void TfrmOmsetningIPeriodeQR::BuildCustomerSql(bool regnr, bool ekstern, bool intern)
{
    bygg(Kunde, regnr, ekstern, intern);
}

void TfrmOmsetningIPeriodeQR::BuildInvoiceRecipientSql(bool regnr, bool ekstern, bool intern)
{
    bygg(Fakturamottaker, regnr, ekstern, intern);
}

void TfrmOmsetningIPeriodeQR::BuildSellerSql(bool regnr, bool ekstern, bool intern)
{
    bygg(Selger, regnr, ekstern, intern);
}

void TfrmOmsetningIPeriodeQR::BuildTotalSql(bool regnr, bool ekstern, bool intern)
{
    bygg(Ingen, regnr, ekstern, intern);
}

// Example: 10 in stock, 3 on open orders and 2 held by tyre-hotel periods leave 5 available; with
// no stock row the same article gives -5. Only articles with va_lagerstyres = 1 are returned. The
// location's value is not written into the text: it only decides whether the statement has a
// :lager parameter, which the caller must then supply.
QString TfrmOmsetningIPeriodeQR::GetAvailableAmountSql(bool sentralstyrt, const QString &lagerKuId)
{
    // One grouped reading for all the listed articles: stock (at the location when one is
    // chosen), less what open orders and active tyre-hotel periods hold at any location.
    QString sql = S(
        "with ids as (select distinct trim(value)::citext as va_id"
        " from json_array_elements_text(:ids::json)),\n"
        "b as (select bh_va_id as va_id, sum(bh_antall) as s from beholdning"
        " join ids on bh_va_id = ids.va_id{{lager}} group by bh_va_id),\n"
        // Open orders and active reservations are few: read them whole, from the orders.
        "o as (select ol_va_id as va_id, sum(ol_levert) as s from ordre"
        " join ordrelinje on ol_or_id = or_id where {{status}} group by ol_va_id),\n"
        "h as (select dho_va_id as va_id, sum(dho_antall) as s from dekkhotellreservasjon"
        " join dekkhotellordrelinje on dho_dhr_id = dhr_id where dhr_status < 3"
        " group by dho_va_id)\n"
        "select v.va_id, coalesce(b.s, 0) - coalesce(o.s, 0) - coalesce(h.s, 0) as Disp\n"
        "from vare v join ids on v.va_id = ids.va_id\n"
        "left join b on b.va_id = v.va_id left join o on o.va_id = v.va_id"
        " left join h on h.va_id = v.va_id\n"
        "where v.va_lagerstyres = 1");
    sql.replace(S("{{lager}}"), lagerKuId.isEmpty() ? QString() : S(" where bh_av_ku_id = :lager"));
    // The set of order statuses that hold back stock depends on the kind of site, as the period
    // rule does.
    sql.replace(S("{{status}}"), sentralstyrt ? S("or_status = 2") : S("or_status in (2, 3)"));
    return sql;
}

// ---- the run

void TfrmOmsetningIPeriodeQR::Execute()
{
    // Cancel ends the run here, before any query and before the question about Excel. The choices
    // are copied out because the dialog is destroyed before the queries start.
    TfrmGenericReportQR::Execute();
    auto dlg = std::make_unique<TfrmStdUtvalg>(QApplication::activeWindow());
    if (!dlg->Execute())
        return;
    const TStdUtvalgValg valg = dlg->Valg();
    dlg.reset();
    Utvalg(valg);
    if (onPreview)
        onPreview(*this);
    // Lets waiting events be handled before the next question appears. The export uses the rows
    // already fetched by Utvalg.
    QCoreApplication::processEvents();
    if (platform::askYesNo(S("Vil du ha rapportgrunnlaget over i Excel også?")))
        ExportToExcel();
}

// The order of steps matters: close both queries, write new SQL, set the common parameters, add
// the filters, set the visibility, open, and read the available stock last, because that needs the
// loaded rows.
void TfrmOmsetningIPeriodeQR::Utvalg(const TStdUtvalgValg &v)
{
    qryData->close();
    qryVerkstedmatr->close();
    // Set early because both settSynlighet and the calculated field read it further on.
    bShowDisp = v.Disp;

    // The period: from the first day's start to before the day after the last.
    const QDate fra = v.FraDato.isValid() ? v.FraDato : QDate(1900, 1, 1);
    const QDate til = v.TilDato.isValid() ? v.TilDato : QDate(9999, 12, 30);
    const QDateTime fraDato(fra, QTime(0, 0)), tilDato(til.addDays(1), QTime(0, 0));

    // If several groupings are set, customer comes before seller and seller before invoice
    // recipient; with none there is one total over the article groups.
    if (v.PrKunde)
        BuildCustomerSql(v.Regnr, v.KunEkstern, v.KunIntern);
    else if (v.PrSelger)
        BuildSellerSql(v.Regnr, v.KunEkstern, v.KunIntern);
    else if (v.PrFakturamottaker)
        BuildInvoiceRecipientSql(v.Regnr, v.KunEkstern, v.KunIntern);
    else
        BuildTotalSql(v.Regnr, v.KunEkstern, v.KunIntern);
    // The workshop material follows the same site rule and invoice kind as the rows.
    qryVerkstedmatr->setSqlLine(2, S("where ") + b->periode);
    qryVerkstedmatr->setSqlLine(
        3, S("and or_bt_id = bt_id and bt_dagerkreditt between :FraDager and :TilDager"
             " and or_ku_id between :FraKunde and :TilKunde"));

    QString undertittel =
        (v.KunKreditt ? S("Omsetning kredittsalg i perioden f.o.m. %1 t.o.m. %2")
                      : S("Omsetning totalt i perioden f.o.m. %1 t.o.m. %2"))
            .arg(datoTekst(v.FraDato.isValid() ? fra : QDate()),
                 datoTekst(v.TilDato.isValid() ? til : QDate()));
    // clearParams wipes what the last run left, so this loop must come before any filter sets its
    // own parameter.
    for (platform::Query *q : {qryData.get(), qryVerkstedmatr.get()}) {
        q->clearParams();
        q->setParam(QStringLiteral("fra_dato"), fraDato);
        q->setParam(QStringLiteral("til_dato"), tilDato);
        // From 1 day of credit upwards only credit sales count; from 0 cash sales are included.
        q->setParam(QStringLiteral("FraDager"), v.KunKreditt ? 1 : 0);
        q->setParam(QStringLiteral("TilDager"), 9999);
        q->setParam(QStringLiteral("FraKunde"), 0);
        q->setParam(QStringLiteral("TilKunde"), 999999999);
    }

    // A customer number: that customer and every customer under it, whatever the grouping.
    const QString kunde = Conversions::MakeIntString(v.Kundenummer);
    if (!kunde.isEmpty()) {
        undertittel += S(" for kunde: ") + kunde;
        // Takes the place of the line with the customer range. That line also carries the join to
        // the payment terms and the credit days, so these must be repeated here.
        const QString linje =
            S("and or_bt_id = bt_id and bt_dagerkreditt between :FraDager and :TilDager and ") +
            (v.PrFakturamottaker ? S("or_ku_id") : S("or_bileier_id")) +
            S(" in (select item from FnCustomer(:Kunde))");
        qryData->setSqlLine(3, linje);
        qryVerkstedmatr->setSqlLine(3, linje);
        for (platform::Query *q : {qryData.get(), qryVerkstedmatr.get()})
            q->setParam(QStringLiteral("Kunde"), kunde.toInt());
    }

    // The filters, each on the data query's line 5 and the workshop material's line 4.
    QString linje5 = S("and 1 = 1");
    // Read only now, after the customer choice may have replaced the line, so that the filters
    // extend that version and do not lose it.
    QString vmLinje4 = qryVerkstedmatr->sqlLine(3);
    const auto begge = [&](const QString &navn, const QVariant &verdi) {
        qryData->setParam(navn, verdi);
        qryVerkstedmatr->setParam(navn, verdi);
    };
    // The article group must be the first filter, because it assigns the line while the others
    // append to it. It does not touch the workshop material, which is summed from the orders and
    // has no articles.
    if (!v.Varegruppe.trimmed().isEmpty()) {
        undertittel += S(" / ") + v.Varegruppe.trimmed();
        linje5 = S("and vg_id in (select item from FnExpand(:vg_id))");
        qryData->setParam(QStringLiteral("vg_id"), v.VgId);
    }
    if (v.RaId.isValid()) {
        undertittel += S(" / ") + v.RaNavn;
        linje5 += S(" and or_ra_id = :ra_id");
        vmLinje4 += S(" and or_ra_id = :ra_id");
        begge(QStringLiteral("ra_id"), v.RaId.toInt());
    }
    if (v.PrId.isValid()) {
        undertittel += S(" / ") + v.PrBeskrivelse;
        // A line's own project for the articles, the order's for the workshop material.
        linje5 += S(" and ol_pr_id = :pr_id");
        vmLinje4 += S(" and or_pr_id = :pr_id");
        begge(QStringLiteral("pr_id"), v.PrId.toInt());
    }
    if (v.KgId.isValid()) {
        undertittel += S(" / ") + v.KgNavn;
        // Selects by the customer group of the car's owner, whichever party the report is grouped
        // by.
        const QString k = S(" and or_bileier_id in (select ku_id from kunde"
                            " where or_bileier_id = ku_id and ku_kg_id = :kg_id)");
        linje5 += k;
        vmLinje4 += k;
        begge(QStringLiteral("kg_id"), v.KgId.toInt());
    }
    if (v.AvKuId.isValid()) {
        undertittel += S(" for ") + v.Lagernavn;
        linje5 += S(" and or_fra_av_ku_id = :av_ku_id");
        vmLinje4 += S(" and or_fra_av_ku_id = :av_ku_id");
        qryData->setSqlLine(5, qryData->sqlLine(5) + S(", or_fra_av_ku_id"));
        begge(QStringLiteral("av_ku_id"), v.AvKuId.toInt());
    }
    // The collected filters are written back in one go; the data query's line and the workshop
    // material's line have different indexes.
    qryData->setSqlLine(4, linje5);
    qryVerkstedmatr->setSqlLine(3, vmLinje4);

    // The statement and the location kept below come from the same choice and must agree: lesDisp
    // supplies :lager when m_dispLager is valid.
    DispSql = GetAvailableAmountSql(Driftsmodus().UlmaroStyrt,
                                    v.AvKuId.isValid() ? v.AvKuId.toString() : QString());
    m_dispLager = v.AvKuId;

    settSynlighet(v);
    qrlblSubTitle->text = undertittel;
    qrlblSubTitle->font.setPointSize(undertittel.size() > 70 ? 9 : 12);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto tilbake = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Emptied before the query opens, so that no row picks up an amount from the previous run.
    m_disp.clear();
    qryData->open();
    // Every row is fetched here because lesDisp collects its article numbers from the loaded rows
    // only.
    while (qryData->canFetchMore())
        qryData->fetchMore(10000);
    qryVerkstedmatr->open();
    if (bShowDisp)
        lesDisp();
}

// Asks once for all articles in the report instead of once per row, and stores the amounts by
// article number for qryDataCalcFields.
void TfrmOmsetningIPeriodeQR::lesDisp()
{
    Field &va = qryData->fieldByName(QStringLiteral("ol_va_id"));
    QJsonArray ids;
    QSet<QString> sett;
    for (int r = 0; r < qryData->rowCount(); ++r) {
        const QString id = qryData->valueAt(r, va).toString().trimmed();
        // The same article can occur under several parties or registration numbers but is asked
        // for once. Lower case is used for the comparison, as the SQL compares with citext: ab1
        // and AB1 are one article.
        if (!sett.contains(id.toLower())) {
            sett.insert(id.toLower());
            ids.append(id);
        }
    }
    if (!ids.isEmpty()) {
        // The list travels as one JSON text, for example ["A1","B2"], which the SQL unpacks into
        // rows. That keeps the statement the same for any number of articles.
        QVariantMap p{{QStringLiteral("ids"),
                       QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))}};
        // Supplied only when a location was chosen, since the statement has no such parameter
        // otherwise.
        if (m_dispLager.isValid())
            p.insert(QStringLiteral("lager"), m_dispLager.toInt());
        QSqlQuery q = qryData->connection()->exec(DispSql, p);
        while (q.next())
            m_disp.insert(q.value(0).toString().trimmed().toLower(), q.value(1).toDouble());
    }
    // Rows computed while the query was loading found an empty map. This has them computed again,
    // now with the amounts in place.
    qryData->invalidateCalcFields();
}

// Runs per row and only looks in the map, so it costs no query. The key is trimmed and lower-cased
// exactly as in lesDisp; if one changes, the other must too.
void TfrmOmsetningIPeriodeQR::qryDataCalcFields(Dataset &ds)
{
    Field &disp = ds.fieldByName(QStringLiteral("Disp"));
    if (!bShowDisp) {
        disp.setValue(QVariant());
        return;
    }
    const auto it =
        m_disp.constFind(ds.fieldByName(QStringLiteral("ol_va_id")).asString().trimmed().toLower());
    // An article missing from the map gets null and not 0, because 0 would read as sold out.
    disp.setValue(it == m_disp.cend() ? QVariant() : it.value());
}

// Called after Utvalg has set bShowDisp. With totals only, the detail and the headers of article
// group and registration number go, while the article group footer stays as the line with the
// sums.
void TfrmOmsetningIPeriodeQR::settSynlighet(const TStdUtvalgValg &v)
{
    const bool parti = v.PrKunde || v.PrFakturamottaker || v.PrSelger;
    // Sets the height too, so that a band switched on again gets its size back.
    const auto vis = [](ReportBand *band, bool on, double h) {
        band->visible = on;
        band->height = on ? h : 0;
    };
    vis(b->detalj, !v.VisTotaler, 5);
    vis(b->vgHode, !v.VisTotaler, 6);
    // A header with nothing to show (no registration numbers, no party) takes no room.
    vis(b->regnrHode, !v.VisTotaler && v.Regnr, 6);
    vis(b->partiHode, parti, 6);
    vis(b->partiFot, parti, 8);
    vis(b->regnrFot, v.Regnr, 7);
    for (ReportElement *e : b->kost)
        e->visible = v.VisVareKost;
    b->disp->visible = bShowDisp;
}

// The format is set after the base class has done its part, so this is the last word on it: whole
// numbers for the available stock.
void TfrmOmsetningIPeriodeQR::qrReportBeforePrint(Report &report)
{
    TfrmGenericReportQR::qrReportBeforePrint(report);
    b->disp->format = QStringLiteral("0");
}

// Writes the rows the data query holds, so Utvalg must have run first. The name is fixed and the
// old file is removed, so each export takes the place of the one before.
QString TfrmOmsetningIPeriodeQR::ExportToExcel()
{
    Dataset &q = *qryData;
    QString folder = Installasjon().PrivPath;
    // Without a private folder in the installation settings the file goes to the home directory.
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("PeriodevisOmsetning.xlsx"));
    QFile::remove(path);
    platform::XlsxSheet sheet(path);
    QStringList navn;
    for (int c = 0; c < q.fieldCount(); ++c)
        navn << q.field(c).name();
    sheet.header(navn);
    // Row 0 holds the field names, so the data starts at sheet row 1. A closed query gives a sheet
    // with no data rows.
    if (q.isActive())
        for (int r = 0; r < q.rowCount(); ++r)
            for (int c = 0; c < q.fieldCount(); ++c)
                sheet.cell(r + 1, c, q.valueAt(r, q.field(c)));
    // Closed before the launcher gets the path, so that the file is complete when another program
    // opens it.
    sheet.close();
    platform::launcher().openDocument(path);
    return path;
}

// The report object lasts for this one call, so the preview and the export both have to finish
// inside Execute.
void actiOmsetningIPeriodeExecute()
{
    TfrmOmsetningIPeriodeQR rapport;
    rapport.Execute();
}
