/*
 * Builds one landscape report in code on top of the page frame that TfrmGenericReportQR supplies.
 * The constructors end in the protected one, which calls byggRapport once; the flag utvidet is all
 * that separates the extended report from the ordinary one. byggRapport first fits the inherited
 * frame to the wider page, then adds a group header per dhr_id and below it a detail band for the
 * wheels. The elements find their data by field name, so the result passed in must carry the names
 * written here.
 */
#include "tyres/DekkhotellRapportQR.h"

#include "platform/data/dataset.h"

using namespace platform::report;

namespace {
// Decodes the literal as UTF-8, which texts and field names with letters such as ø need.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

TfrmDHRapportQR::TfrmDHRapportQR(platform::Dataset *rapporter, bool medDekk, QWidget *parent)
    : TfrmDHRapportQR(rapporter, medDekk, false, parent)
{
    // Runs after the delegated constructor has built the whole report, so this name is the one
    // that stays.
    setObjectName(QStringLiteral("frmDHRapportQR"));
}

TfrmDHRapportQR::TfrmDHRapportQR(platform::Dataset *rapporter, bool medDekk, bool utvidet,
                                 QWidget *parent)
    : TfrmGenericReportQR(parent)
{
    // Called during construction, so the differences between the two reports must travel as the
    // flag: a virtual method of the derived class would not be reached from here.
    byggRapport(rapporter, medDekk, utvidet);
}

TfrmDHRapportStorQR::TfrmDHRapportStorQR(platform::Dataset *rapporter, bool medDekk, QWidget *parent)
    : TfrmDHRapportQR(rapporter, medDekk, true, parent)
{
    setObjectName(QStringLiteral("frmDHRapportStorQR"));
}

void TfrmDHRapportQR::byggRapport(platform::Dataset *rapporter, bool medDekk, bool utvidet)
{
    Report &r = *qrReport;
    r.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                           QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    r.title = S("Rapport fra Dekkhotell");
    qrlblTitle->text = r.title;
    r.detailDataset = QStringLiteral("qryRapporter");
    r.setDataset(QStringLiteral("qryRapporter"), rapporter);
    // The usable width in millimetres: 297 for A4 landscape less the two side margins of 10.
    const double bredde = 277;
    // The page frame of the ancestor is drawn for portrait: its lines span the landscape page.
    for (ReportBand *b : {qrbTitle, qrbColHeader, qrbPageFooter})
        for (auto &e : b->elements)
            if (e->kind == ReportElement::Line)
                e->rect.setRight(bredde);
    // Moving by the left edge keeps each width: an element 40 wide starts at 277 - 40 = 237 and
    // ends at the right margin. The page number is centred the same way.
    qrApplicationName->rect.moveLeft(bredde - qrApplicationName->rect.width());
    qrsysDatoOgTid->rect.moveLeft(bredde - qrsysDatoOgTid->rect.width());
    qrsysSidenr->rect.moveLeft(bredde / 2 - qrsysSidenr->rect.width() / 2);
    qrsysSidenr->text = S("Side: ");
    qrsysDatoOgTid->text = S("Skrevet ut: ");
    qrsysDatoOgTid->format = QStringLiteral("dd.MM.yyyy");

    auto grp = std::make_unique<ReportGroup>();
    grp->name = QStringLiteral("qrgPeriode");
    grp->expression = QStringLiteral("dhr_id");
    r.groups.push_back(std::move(grp));

    ReportBand *hode = addBand(BandType::GroupHeader, QStringLiteral("qrbPeriodeHode"), 17);
    // Refers to the group by its index, so the dhr_id group has to be the first one in r.groups.
    hode->group = 0;
    // Places a bold label and its field side by side, the field starting where the label ends: x 0
    // with widths 20 and 20 gives a label at 0-20 and a field at 20-40. The field is returned so
    // that a caller can set its format.
    const auto par = [&](const QString &navn, const QString &tekst, const QString &felt, double x,
                         double y, double wl, double wf) {
        auto *l = addElement(hode, ReportElement::Label, QStringLiteral("qrlbl") + navn,
                             QRectF(x, y, wl, 5));
        l->text = tekst;
        l->font.setBold(true);
        auto *f = addElement(hode, ReportElement::DataField, QStringLiteral("qrdbt") + navn,
                             QRectF(x + wl, y, wf, 5));
        f->expression = felt;
        return f;
    };
    par(QStringLiteral("Avtalenr"), S("Avtalenr."), QStringLiteral("Avtalenr"), 0, 1, 20, 20);
    par(QStringLiteral("Resnr"), S("Res.nr."), QStringLiteral("dhr_id"), 42, 1, 15, 20);
    par(QStringLiteral("Kundenr"), S("Kundenr."), QStringLiteral("Kundenr"), 79, 1, 18, 20);
    par(QStringLiteral("Kundenavn"), S("Kundenavn"), QStringLiteral("Navn"), 119, 1, 20, 70);
    par(QStringLiteral("Regnr"), S("Regnr."), QStringLiteral("Regnr"), 211, 1, 14, 30);
    par(QStringLiteral("Kundeeier"), S("Kunde eier"), QStringLiteral("KundeEierNavn"), 0, 6, 20, 70);
    par(QStringLiteral("Lokasjon"), S("Lokasjon:"), QStringLiteral("Lokasjon"), 92, 6, 18, 30);
    // Both variants fill the second row from 142 on: the two dates end at 187 and 236, the
    // telephone at 198, all within the 277 available.
    if (utvidet) {
        par(QStringLiteral("Avtaledato"), S("Avtaledato"), QStringLiteral("Avtaledato"), 142, 6, 20,
            25)
            ->format = QStringLiteral("dd.MM.yyyy");
        par(QStringLiteral("Mottattdato"), S("Mottatt dato"), QStringLiteral("Mottattdato"), 189, 6,
            22, 25)
            ->format = QStringLiteral("dd.MM.yyyy");
    } else {
        par(QStringLiteral("Telefon"), S("Telefon"), QStringLiteral("Mobil"), 142, 6, 16, 40);
    }
    auto *fritekst = par(QStringLiteral("Fritekst"), S("Fritekst:"), QStringLiteral("Fritekst"), 0,
                         11, 20, bredde - 20);
    // The text has one row, 11 to 16 mm down; a wrapped second row would run into the line at
    // 16.5.
    fritekst->wordWrap = false;
    auto *strek = addElement(hode, ReportElement::Line, QString(),
                             QRectF(QPointF(0, 16.5), QPointF(bredde, 16.5)));
    strek->penWidth = 0.2;

    // The wheel band: every wheel of the period, or nothing without wheels.
    ReportBand *dekk = addBand(BandType::Detail, QStringLiteral("qrbDekk"), medDekk ? 6 : 0);
    // The columns below are added in either case; without wheels the band has no height and is
    // hidden.
    dekk->visible = medDekk;
    const auto kol = [&](const QString &navn, const QString &tekst, const QString &felt, double x,
                         double w) {
        auto *f = addColumn(dekk, navn, tekst, felt, x, w);
        f->rect.moveTop(0.5);
        return f;
    };
    kol(QStringLiteral("Dimensjon"), S("Dimensjon"), QStringLiteral("Dimensjon"), 0, 30);
    kol(QStringLiteral("Merke"), S("Merke"), QStringLiteral("Merke"), 32, 45);
    kol(QStringLiteral("Type"), S("Mønster"), QStringLiteral("Type"), 79, 50);
    kol(QStringLiteral("Dekk"), S("Dekk"), QStringLiteral("Dekk"), 131, 28);
    // The stud text stays empty on a summer tyre.
    auto *pigg = kol(QStringLiteral("Pigg"), S("Pigg"), QString(), 161, 25);
    // The column is made without a field and then turned into an expression. It compares with the
    // exact text 'Sommerdekk', so that wording in the result must not change alone.
    pigg->kind = ReportElement::Expr;
    pigg->expression = QStringLiteral("if(Dekk = 'Sommerdekk', '', Pigg)");
    kol(QStringLiteral("Felg"), S("Felg"), QStringLiteral("Felg"), 188, 35);
    // The tread depth comes from the field Mønster, while the column headed "Mønster" above shows
    // the field Type.
    auto *mm = kol(QStringLiteral("Monster"), utvidet ? S("Mønsterdybde i mm.") : S("Mønster mm."),
                   S("Mønster"), 225, 35);
    mm->format = QStringLiteral("0.#");
    // Hides only the headings; the lines of the column header stay as part of the page frame.
    if (!medDekk)
        for (auto &e : qrbColHeader->elements)
            if (e->kind == ReportElement::Label)
                e->visible = false;
}
