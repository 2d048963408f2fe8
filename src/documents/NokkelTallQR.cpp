/*
 * Produces a key figure report with one row per article group: number of orders, average parts and
 * order sum per order, and stock value. Execute asks for the selection in a shared dialog and
 * passes the choices to Utvalg, which sets the parameters, writes the subtitle and opens the
 * query; the preview then works on the fetched rows. The calculation is done in one SQL statement
 * whose text never changes, so each filter is a range that is widened when nothing was chosen. The
 * layout is built once, in the constructor, and adds sums below the rows.
 */
#include "documents/NokkelTallQR.h"

#include "foundation/Formater.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QApplication>
#include <QScopeGuard>
#include <limits>

using namespace platform::report;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// One row per article group. The sums are taken in exact decimals; a group without
// orders has no averages, so they are 0 rather than a division by zero. A group with
// no sales counts its stock only when the site's own department lies in the range.
const char *kSql =
    "with o as (\n"
    "  select or_id from ordre join betalingsbetingelse on or_bt_id = bt_id\n"
    "  where or_fakturadato >= :FraDato and or_fakturadato < :TilDato\n"
    "    and or_ku_id between :FraKunde and :TilKunde\n"
    "    and bt_dagerkreditt between :FraDager and :TilDager\n"
    "    and or_fra_av_ku_id between :FraAvd and :TilAvd),\n"
    "s as (\n"
    "  select va_vg_id as vg_id, count(distinct ol_or_id) as antordre,\n"
    "    coalesce(sum(ol_levert::numeric), 0) as antdeler,\n"
    "    coalesce(sum(ol_levert::numeric * ol_pris::numeric\n"
    "      * (100 - coalesce(ol_rabattprosent, 0)::numeric) / 100), 0) as ordresum\n"
    "  from o join ordrelinje on ol_or_id = o.or_id join vare on va_id = ol_va_id\n"
    "  group by va_vg_id),\n"
    "l as (\n"
    "  select va_vg_id as vg_id, sum(bh_antall::numeric * coalesce(va_prisinn, 0)::numeric)"
    " as verdi\n"
    "  from vare join beholdning on bh_va_id = va_id\n"
    "  where va_lagerstyres = 1 and bh_antall > 0 and bh_av_ku_id = :EgenAvd\n"
    "  group by va_vg_id),\n"
    "r as (\n"
    "  select g.vg_id, g.vg_navn, s.antordre, s.antdeler, s.ordresum,\n"
    "    coalesce(l.verdi, 0) as verdi\n"
    "  from varegruppe g join s on s.vg_id = g.vg_id left join l on l.vg_id = g.vg_id\n"
    "  union all\n"
    "  select g.vg_id, g.vg_navn, 0, 0, 0,\n"
    "    case when :EgenAvd::int between :FraAvd::int and :TilAvd::int then coalesce(l.verdi, 0) else 0 end\n"
    "  from varegruppe g left join l on l.vg_id = g.vg_id\n"
    "  where not exists (select 1 from s where s.vg_id = g.vg_id)\n"
    "    and exists (select 1 from vare where va_vg_id = g.vg_id)),\n"
    "t as (\n"
    "  select vg_id, vg_navn as \"Varegruppe\", antordre::int as \"AntOrdre\",\n"
    "    case when antordre = 0 then 0 else round(antdeler / antordre, 2) end"
    "::numeric(12, 2) as \"AntDelerPrOrdre\",\n"
    "    case when antordre = 0 then 0 else round(ordresum / antordre, 0) end"
    "::numeric(14, 0) as \"OrdreSum\",\n"
    "    round(verdi, 0)::numeric(14, 0) as \"LagerVerdi\"\n"
    "  from r)\n"
    "select * from t\n"
    "where not (\"AntOrdre\" = 0 and \"AntDelerPrOrdre\" = 0 and \"OrdreSum\" = 0"
    " and \"LagerVerdi\" = 0)\n"
    "order by \"OrdreSum\" desc, \"Varegruppe\"";

} // namespace

// The query is made before byggRapport, which registers its bare pointer as the report's dataset.
TfrmNokkelTallQR::TfrmNokkelTallQR(QWidget *parent) : TfrmGenericReportQR(parent)
{
    setObjectName(QStringLiteral("frmNokkelTallQR"));
    qryNokkeltall =
        std::make_unique<platform::Query>(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr);
    qryNokkeltall->setObjectName(QStringLiteral("qryNokkeltall"));
    // Example: a group with 5 parts delivered on 2 orders and a turnover of 3000 gets 2.50 parts
    // per order and an order sum of 1500. A group whose four figures are all 0 is left out of the
    // result.
    qryNokkeltall->setSql(QString::fromUtf8(kSql));
    byggRapport();
    onPreview = [](TfrmNokkelTallQR &r) { r.Preview(); };
}

// Defined here because the header only forward declares platform::Query, and unique_ptr needs the
// complete type to delete it.
TfrmNokkelTallQR::~TfrmNokkelTallQR() = default;

// Utvalg reads the period, the credit choice, the customer number and the location. A control for
// anything else would let the user make a choice that changes nothing, so a new filter in Utvalg
// needs its control taken off this list.
QStringList TfrmNokkelTallQR::SkjulteKontroller()
{
    return {QStringLiteral("peVaregruppe"),        QStringLiteral("dblcAvdeling"),
            QStringLiteral("dblcProsjekt"),        QStringLiteral("dblcKundegruppe"),
            QStringLiteral("cbVisVareKost"),       QStringLiteral("cbVisTotaler"),
            QStringLiteral("cbKunIntern"),         QStringLiteral("cbKunEkstern"),
            QStringLiteral("cbPrKunde"),           QStringLiteral("cbPrFakturamottaker"),
            QStringLiteral("cbPrSelger"),          QStringLiteral("cbDisp"),
            QStringLiteral("cbRegnr")};
}

void TfrmNokkelTallQR::byggRapport()
{
    Report &r = *qrReport;
    r.title = S("Nøkkeltallsrapport");
    qrlblTitle->text = r.title;
    // The subtitle gets the full width because a customer and a location may be added to the
    // period text.
    qrlblSubTitle->rect.setWidth(190);
    r.detailDataset = QStringLiteral("qryNokkeltall");
    r.setDataset(QStringLiteral("qryNokkeltall"), qryNokkeltall.get());

    // Two-line column heads.
    qrbColHeader->height = 12;
    // The second heading line ends at 10.5 (5.5 plus a height of 5), so the rule in the header is
    // moved down to 11.5 to stay clear of it.
    for (auto &e : qrbColHeader->elements)
        if (e->kind == ReportElement::Line)
            e->rect.moveTop(11.5);
    ReportBand *detalj = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    // A null format marks a text column, and an empty linje2 marks a column without a second
    // heading line.
    struct Kol
    {
        const char *navn, *linje1, *linje2;
        double x, w;
        const char *format;
    };
    const Kol kol[] = {
        {"Varegruppe", "Varegruppe", "", 0, 70, nullptr},
        {"AntOrdre", "Ant. ordrer på", "denne varegruppen", 72, 32, "0"},
        {"AntDelerPrOrdre", "Ant. deler", "Gjennomsnitt", 106, 25, "0.00"},
        {"OrdreSum", "Ordresum", "Gjennomsnitt", 133, 27, "#,##0"},
        {"LagerVerdi", "Lagerverdi", "", 162, 28, "#,##0"},
    };
    for (const Kol &k : kol) {
        const QString navn = QString::fromLatin1(k.navn);
        const bool tall = k.format != nullptr;
        ReportElement *e = addColumn(detalj, navn, S(k.linje1), navn, k.x, k.w, tall);
        if (tall)
            e->format = QString::fromLatin1(k.format);
        // Looks at the first character, so an empty string adds no element. The "2" at the end of
        // the name tells this label apart from the first heading line.
        if (*k.linje2) {
            ReportElement *l2 = addElement(qrbColHeader, ReportElement::Label,
                                           QStringLiteral("qrlbl") + navn + QStringLiteral("2"),
                                           QRectF(k.x, 5.5, k.w, 5));
            l2->text = S(k.linje2);
            l2->alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
    }

    ReportBand *sum = addBand(BandType::Summary, QStringLiteral("qrbSummary"), 20);
    auto *strek = addElement(sum, ReportElement::Line, QString(),
                             QRectF(QPointF(0, 0.3), QPointF(190, 0.3)));
    strek->penWidth = 0.3;
    auto *lbl = addElement(sum, ReportElement::Label, QStringLiteral("qrlblSum"),
                           QRectF(0, 1, 70, 5));
    lbl->text = S("Sum");
    lbl->font.setBold(true);
    const auto sumFelt = [&](const char *navn, const char *uttrykk, double x, double w,
                             const char *format) {
        auto *e = addElement(sum, ReportElement::Expr, QString::fromLatin1(navn),
                             QRectF(x, 1, w, 5));
        e->expression = QString::fromLatin1(uttrykk);
        e->format = QString::fromLatin1(format);
        e->alignment = Qt::AlignRight | Qt::AlignVCenter;
        e->font.setBold(true);
    };
    // The orders are counted per group, so an order with articles from two groups counts once in
    // each row and twice in this sum.
    sumFelt("qrexprAntOrdre", "SUM(AntOrdre)", 72, 32, "0");
    // The mean of the rows' own averages, in which each article group weighs the same whatever its
    // number of orders. A report without rows shows 0.
    sumFelt("qrexprAntDelerPrOrdre", "IF(COUNT() = 0, 0, AVG(AntDelerPrOrdre))", 106, 25,
            "0.00");
    // No orders in the period: the average is 0, not a division by zero.
    sumFelt("qrexprOrdreSum", "IF(SUM(AntOrdre) = 0, 0, SUM(OrdreSum) / SUM(AntOrdre))", 133,
            27, "#,##0");
    // Adds the values as the rows show them, already rounded to whole amounts, so the sum agrees
    // with the printed column.
    sumFelt("qrexprLagerVerdi", "SUM(LagerVerdi)", 162, 28, "#,##0");
    // The note matches the condition va_lagerstyres = 1 in the SQL; change one together with the
    // other.
    auto *merk = addElement(sum, ReportElement::Label, QStringLiteral("qrlblMerk"),
                            QRectF(0, 10, 190, 5));
    merk->text = S("Merk: Det er kun varer som har kryss på \"Lagerstyres\" i varearkivet som "
                   "blir med i lagerverdien.");
    merk->font.setPointSize(9);
}

// Runs the report from dialog to preview. The choices are taken out before the dialog is
// destroyed, and the dialog is gone before the query starts, so it does not stay on the screen
// during the wait.
void TfrmNokkelTallQR::Execute()
{
    TfrmGenericReportQR::Execute();
    auto dlg = std::make_unique<TfrmStdUtvalg>(QApplication::activeWindow());
    dlg->SkjulKontroller(SkjulteKontroller());
    if (!dlg->Execute())
        return;
    const TStdUtvalgValg valg = dlg->Valg();
    dlg.reset();
    Utvalg(valg);
    if (onPreview)
        onPreview(*this);
}

// Sets each parameter of the SQL on every run, because clearParams removes the values of the
// previous one. The query is closed first and opened last.
void TfrmNokkelTallQR::Utvalg(const TStdUtvalgValg &v)
{
    platform::Query &q = *qryNokkeltall;
    q.close();
    q.clearParams();
    // From the first day's start to before the day after the last, so that nothing of
    // the last day's final second is lost.
    const QDate fra = v.FraDato.isValid() ? v.FraDato : QDate(1900, 1, 1);
    const QDate til = v.TilDato.isValid() ? v.TilDato : QDate(9999, 12, 30);
    q.setParam(QStringLiteral("FraDato"), QDateTime(fra, QTime(0, 0)));
    q.setParam(QStringLiteral("TilDato"), QDateTime(til.addDays(1), QTime(0, 0)));
    const QString fmt = Formater().sDateFormat;
    // The shop's date format, as the main window shows dates.
    const QString fraTekst = v.FraDato.isValid() ? platform::formatValue(fra, fmt) : QString();
    // A bound that was not chosen is left blank in the subtitle, although the query then uses the
    // far date above.
    const QString tilTekst = v.TilDato.isValid() ? platform::formatValue(til, fmt) : QString();
    QString undertittel = (v.KunKreditt ? S("Gjelder kredittsalg i perioden f.o.m. %1 t.o.m. %2")
                                        : S("Gjelder alt salg i perioden f.o.m. %1 t.o.m. %2"))
                              .arg(fraTekst, tilTekst);
    // Credit sales are orders whose payment terms give at least 1 day of credit; from 0 days, cash
    // sales are included too.
    q.setParam(QStringLiteral("FraDager"), v.KunKreditt ? 1 : 0);
    q.setParam(QStringLiteral("TilDager"), 9999);

    const QString kunde = Conversions::MakeIntString(v.Kundenummer);
    // One customer is given as a range with equal ends, so the SQL needs no second form: customer
    // 1234 becomes between 1234 and 1234.
    if (!kunde.isEmpty()) {
        undertittel += S(" for kunde: ") + kunde;
        q.setParam(QStringLiteral("FraKunde"), kunde.toInt());
        q.setParam(QStringLiteral("TilKunde"), kunde.toInt());
    } else {
        q.setParam(QStringLiteral("FraKunde"), 0);
        q.setParam(QStringLiteral("TilKunde"), 999999999);
    }
    if (v.AvKuId.isValid()) {
        undertittel += S(" for ") + v.Lagernavn;
        q.setParam(QStringLiteral("FraAvd"), v.AvKuId.toInt());
        q.setParam(QStringLiteral("TilAvd"), v.AvKuId.toInt());
    } else {
        // The full integer range lets any department number through, but an order with no
        // department still falls outside, since between is not true for null.
        q.setParam(QStringLiteral("FraAvd"), std::numeric_limits<int>::min());
        q.setParam(QStringLiteral("TilAvd"), std::numeric_limits<int>::max());
    }
    // Stock is valued for the site's own department only. Example: with own department 10 and
    // location 20 chosen, a group without sales gets stock value 0 and drops out, while a group
    // with sales keeps the stock value of department 10.
    q.setParam(QStringLiteral("EgenAvd"), Innstill().IN_AV_KU_ID().intOr(0));
    qrlblSubTitle->text = undertittel;
    // The size is set in both cases, so a long subtitle from one run does not leave the small font
    // behind for the next.
    qrlblSubTitle->font.setPointSize(undertittel.size() > 70 ? 9 : 12);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor also when opening or fetching throws.
    const auto tilbake = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    q.open();
    // Fetches until nothing is left, so the preview starts with the complete result.
    while (q.canFetchMore())
        q.fetchMore(10000);
}

// The report object exists for this one call and is destroyed when Execute returns, so the preview
// must be finished by then.
void actiNokkeltallExecute()
{
    TfrmNokkelTallQR rapport;
    rapport.Execute();
}
