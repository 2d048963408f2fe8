/*
 * Reports articles bought in a period from one query that joins purchase orders and goods receipts
 * into a single list. The constructor creates the query and binds the report band to it, but reads
 * no data. Execute shows the criteria dialog and passes its choices to Utvalg, which sets the
 * query's parameters, writes the subtitle and fetches the rows; onPreview comes last, because it
 * shows what Utvalg has opened. A cancelled dialog leaves the query closed.
 */
#include "documents/VarekjopQR.h"

#include "foundation/Formater.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QApplication>
#include <QScopeGuard>
#include <limits>

using namespace platform::report;

namespace {

// Decodes the literal as UTF-8, so that the "ø" in "Varekjøp" comes out as one letter.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Purchase orders count in their own department only; a goods receipt counts wherever
// it was received, so the department range does not apply to it.
const char *kSql =
    "select k.vg_id, vg_navn as \"Varegruppe\", k.va_id as \"Varenummer\",\n"
    "  k.navn as \"Varenavn\", k.antall as \"Antall\", k.modul as \"FraModul\"\n"
    "from (\n"
    "  select va_vg_id as vg_id, bl_va_id as va_id, bl_navn as navn,\n"
    "    sum(bl_levert) as antall, 'Fra bestilling'::text as modul\n"
    "  from bestilling join bestillinglinje on bl_be_id = be_id\n"
    "    join vare on va_id = bl_va_id\n"
    "  where bl_levert > 0\n"
    "    and coalesce(be_mottattdato, be_dato) >= :FraDato\n"
    "    and coalesce(be_mottattdato, be_dato) < :TilDato\n"
    "    and be_av_ku_id between :FraAvd and :TilAvd\n"
    "    and va_vg_id between :FraVg and :TilVg\n"
    "  group by va_vg_id, bl_va_id, bl_navn\n"
    "  union all\n"
    "  select va_vg_id, vml_va_id, va_navn, sum(vml_mottak_antall), 'Fra varemottak'\n"
    "  from varemottakhode join varemottaklinje on vml_vm_id = vm_id\n"
    "    join vare on va_id = vml_va_id\n"
    "  where vml_mottak_antall > 0 and vm_dato >= :FraDato and vm_dato < :TilDato\n"
    "    and va_vg_id between :FraVg and :TilVg\n"
    "  group by va_vg_id, vml_va_id, va_navn) k\n"
    "left join varegruppe g on g.vg_id = k.vg_id\n"
    "order by vg_navn, k.vg_id, k.va_id, k.modul";

} // namespace

// The query must exist before byggRapport, which hands its raw pointer to the report.
TfrmVarekjopQR::TfrmVarekjopQR(QWidget *parent) : TfrmGenericReportQR(parent)
{
    setObjectName(QStringLiteral("frmVarekjopQR"));
    // Without a main data module the query gets a null connection; the report object can still be
    // built.
    qryVarekjop =
        std::make_unique<platform::Query>(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr);
    qryVarekjop->setObjectName(QStringLiteral("qryVarekjop"));
    qryVarekjop->setSql(QString::fromUtf8(kSql));
    byggRapport();
    onPreview = [](TfrmVarekjopQR &r) { r.Preview(); };
}

// Defined here and not in the header, where platform::Query is only declared: unique_ptr needs the
// full type to delete it.
TfrmVarekjopQR::~TfrmVarekjopQR() = default;

// These strings must equal the object names in the dialog's form. The compiler does not check
// them, so a control renamed there has to be renamed here too.
QStringList TfrmVarekjopQR::SkjulteKontroller()
{
    return {QStringLiteral("edKundenummer"),       QStringLiteral("dblcAvdeling"),
            QStringLiteral("dblcProsjekt"),        QStringLiteral("dblcKundegruppe"),
            QStringLiteral("cbKunKreditt"),        QStringLiteral("cbVisVareKost"),
            QStringLiteral("cbVisTotaler"),        QStringLiteral("cbKunIntern"),
            QStringLiteral("cbKunEkstern"),        QStringLiteral("cbPrKunde"),
            QStringLiteral("cbPrFakturamottaker"), QStringLiteral("cbPrSelger"),
            QStringLiteral("cbDisp"),              QStringLiteral("cbRegnr")};
}

// The last numbers of each column are its left edge and width. They run from 0 to 163 + 27 = 190,
// the width also given to the subtitle, so a wider column must take its room from another.
void TfrmVarekjopQR::byggRapport()
{
    Report &r = *qrReport;
    r.title = S("Varekjøp");
    qrlblTitle->text = r.title;
    qrlblSubTitle->rect.setWidth(190);
    // The detail band finds its rows by this name, so it must be the same as the one registered
    // with setDataset on the next line.
    r.detailDataset = QStringLiteral("qryVarekjop");
    r.setDataset(QStringLiteral("qryVarekjop"), qryVarekjop.get());
    ReportBand *detalj = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    addColumn(detalj, QStringLiteral("Varenummer"), S("Varenummer"), QStringLiteral("Varenummer"),
              0, 30);
    addColumn(detalj, QStringLiteral("Varegruppe"), S("Varegruppe"), QStringLiteral("Varegruppe"),
              31, 40);
    addColumn(detalj, QStringLiteral("Varenavn"), S("Varenavn"), QStringLiteral("Varenavn"), 72,
              70);
    addColumn(detalj, QStringLiteral("Antall"), S("Antall"), QStringLiteral("Antall"), 143, 17,
              true)
        ->format = QStringLiteral("0.##");
    addColumn(detalj, QStringLiteral("FraModul"), S("Fra modul"), QStringLiteral("FraModul"), 163,
              27);
}

void TfrmVarekjopQR::Execute()
{
    TfrmGenericReportQR::Execute();
    auto dlg = std::make_unique<TfrmStdUtvalg>(QApplication::activeWindow());
    dlg->SkjulKontroller(SkjulteKontroller());
    if (!dlg->Execute())
        return;
    // The choices are copied out first, so the dialog can be destroyed before the query runs and
    // the preview opens.
    const TStdUtvalgValg valg = dlg->Valg();
    dlg.reset();
    Utvalg(valg);
    if (onPreview)
        onPreview(*this);
}

// Can be run again on the same report: the query is closed and its old parameters cleared before
// the new ones are set.
void TfrmVarekjopQR::Utvalg(const TStdUtvalgValg &v)
{
    platform::Query &q = *qryVarekjop;
    q.close();
    q.clearParams();
    // From the first day's start to before the day after the last.
    const QDate fra = v.FraDato.isValid() ? v.FraDato : QDate(1900, 1, 1);
    // One day short of the year's end, so that the day added below still falls within year 9999.
    const QDate til = v.TilDato.isValid() ? v.TilDato : QDate(9999, 12, 30);
    q.setParam(QStringLiteral("FraDato"), QDateTime(fra, QTime(0, 0)));
    // The query compares with "<", so the limit is midnight after the last day. A receipt stamped
    // 15:30 on the to-date is then still counted.
    q.setParam(QStringLiteral("TilDato"), QDateTime(til.addDays(1), QTime(0, 0)));
    const QString fmt = Formater().sDateFormat;
    // A cleared date leaves its place in the subtitle empty, though the query uses the wide limits
    // above.
    QString undertittel = S("Gjelder varekjøp i perioden f.o.m. %1 t.o.m. %2")
                              .arg(v.FraDato.isValid() ? platform::formatValue(fra, fmt) : QString(),
                                   v.TilDato.isValid() ? platform::formatValue(til, fmt) : QString());
    // The id may remain from an earlier choice after the text has been cleared, so both are
    // needed. VgId 7 with an empty text searches 0 to the largest int, not 7 to 7.
    const bool gruppe = v.VgId > 0 && !v.Varegruppe.trimmed().isEmpty();
    q.setParam(QStringLiteral("FraVg"), gruppe ? v.VgId : 0);
    q.setParam(QStringLiteral("TilVg"), gruppe ? v.VgId : std::numeric_limits<int>::max());
    if (v.AvKuId.isValid()) {
        undertittel += S(" til ") + v.Lagernavn;
        q.setParam(QStringLiteral("FraAvd"), v.AvKuId.toInt());
        q.setParam(QStringLiteral("TilAvd"), v.AvKuId.toInt());
    } else {
        // No department chosen: the range spans all int values, so the SQL text stays the same in
        // both cases.
        q.setParam(QStringLiteral("FraAvd"), std::numeric_limits<int>::min());
        q.setParam(QStringLiteral("TilAvd"), std::numeric_limits<int>::max());
    }
    qrlblSubTitle->text = undertittel;
    // With ten-character dates the sentence is 63 characters and keeps size 12. " til " adds 5, so
    // a name of three characters or more passes 70 and gives size 9.
    qrlblSubTitle->font.setPointSize(undertittel.size() > 70 ? 9 : 12);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor also when opening or fetching throws.
    const auto tilbake = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    q.open();
    // Fetches the remaining rows in portions, so the whole result is in memory before the preview
    // starts.
    while (q.canFetchMore())
        q.fetchMore(10000);
}

// The report and its query live on the stack for this one run and are gone when Execute returns.
void actiVarekjopExecute()
{
    TfrmVarekjopQR rapport;
    rapport.Execute();
}
