/*
 * Lays out and fills the printed service checklist, one row for each entry of Punkter. The
 * constructor places an X label in every column a point can use, and the handler run before
 * printing shows only those that match the stored values. The two halves find the same labels
 * through the names made by merkeNavn. Comments, tyre readings, next service date and remarks need
 * no such step, as they are expressions on the checklist's fields.
 */
#include "ServiceSvendsenQR.h"

#include "OrdreDataModule.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/utf8.h"

using namespace platform::report;

namespace {

// Left edges of the three mark columns and their common width. The columns stand 12 apart and are
// 10 wide, which leaves a gap of 2; the last ends at 126, before the comments at 130.
const double kOk = 92, kNb = 104, kStop = 116, kMerke = 10;

// Field SSE_OLJE with value 0 gives qrlblXSSE_OLJE_0. Layout and printing both build the name
// here; if they differed, the lookup would find nothing and the X would stay as it was laid out.
QString merkeNavn(const char *felt, int verdi)
{
    return QStringLiteral("qrlblX%1_%2").arg(QString::fromLatin1(felt)).arg(verdi);
}

} // namespace

// The order here is the order on paper, and the length of the list sets the height of the detail
// band. The field name is also the stem for the _TXT, _MM and _TRYKK fields, so a new point needs
// the matching ones in the query. Entries with true at the end have two values and get neither an
// NB mark nor a comment.
const std::vector<TfrmServiceSvendsenQR::Punkt> &TfrmServiceSvendsenQR::Punkter()
{
    static const std::vector<Punkt> punkter = {
        {"SSE_OLJE", "Olje og oljefilter skiftet", false},
        {"SSE_BATTERI", "Batteri og ladespenning", false},
        {"SSE_REIM", "Reimer", false},
        {"SSE_LUFT", "Luftfilter", false},
        {"SSE_FROST", "Kjølevæske, nivå og frysepunkt", false},
        {"SSE_EKSOS", "Eksosanlegg", false},
        {"SSE_KLIMA", "Klimaanlegg", false},
        {"SSE_KUPE", "Kupéfilter", false},
        {"SSE_VISK", "Vindusviskere og spyler", false},
        {"SSE_LYS", "Utvendig lys", false},
        {"SSE_FRONT", "Rengjøring av frontrute", false},
        {"SSE_DEKK_HF", "Dekk høyre foran", false},
        {"SSE_DEKK_VF", "Dekk venstre foran", false},
        {"SSE_DEKK_HB", "Dekk høyre bak", false},
        {"SSE_DEKK_VB", "Dekk venstre bak", false},
        {"SSE_ECU", "Diagnosekvittering (ECU)", true},
        {"SSE_AUTO", "Innkalling til neste service ikke ønsket", true},
    };
    return punkter;
}

TfrmServiceSvendsenQR::TfrmServiceSvendsenQR(TOrdreDataModule &om, QWidget *parent)
    : TfrmGenericReportQR(parent), m_om(om)
{
    setObjectName(QStringLiteral("frmServiceSvendsenQR"));
    Report &r = *qrReport;
    r.name = QStringLiteral("qrServiceSkjema");
    r.title = QStringLiteral("Serviceskjema");
    qrlblTitle->text = QStringLiteral("Serviceskjema");
    r.detailDataset = QStringLiteral("qryServiceSvendsen");
    // The names registered here are the ones the expressions use as prefixes; fields without a
    // prefix, such as SSE_NEST, come from the detail dataset.
    r.setDataset(QStringLiteral("qryServiceSvendsen"), om.qryServiceSvendsen);
    r.setDataset(QStringLiteral("ORDRE"), om.tblOrdre);
    if (om.qryOrdreKunde)
        r.setDataset(QStringLiteral("KUNDE"), om.qryOrdreKunde);

    // Order, car and customer under the title.
    auto *ordre = addElement(qrbTitle, ReportElement::Expr, QStringLiteral("qrexOrdre"),
                             QRectF(0, 10.5, 190, 6));
    // ISNULL puts an empty text in place of a missing registration number.
    ordre->expression = QStringLiteral(
        "'Ordre ' & ORDRE.OR_ORDRENUMMER & '   Regnr. ' & ISNULL(ORDRE.OR_BILREGNR, '')");
    ordre->font = QFont(QStringLiteral("Arial"), 11, QFont::Bold);
    qrlblSubTitle->visible = false;

    const std::pair<const char *, double> koler[] = {
        {"Kontrollpunkt", 0}, {"OK", kOk}, {"NB", kNb}, {"Stop", kStop}, {"Kommentar", 130}};
    for (const auto &[tekst, x] : koler) {
        // The width follows from the position: 80 at 0, 60 at 130 and kMerke for the mark columns.
        // Moving the comment column means changing 130 here, in the alignment test below and in
        // the comment elements of the detail band.
        auto *l = addElement(qrbColHeader, ReportElement::Label,
                             QStringLiteral("qrlblKol") + QString::fromUtf8(tekst),
                             QRectF(x, 0.5, x == 0 ? 80 : (x == 130 ? 60 : kMerke), 5.5));
        l->text = QString::fromUtf8(tekst);
        l->font.setBold(true);
        if (x > 0 && x < 130)
            l->alignment = Qt::AlignCenter;
    }

    const auto &punkter = Punkter();
    const double linje = 6.5;
    // The 17 points take 17 × 6.5 = 110.5, and the 32 added make 142.5. The remarks begin 15 below
    // the last row, at 125.5, and are 16 high, so they end at 141.5, just inside the band.
    ReportBand *d = addBand(BandType::Detail, QStringLiteral("qrbDetail"),
                            linje * double(punkter.size()) + 32);
    double y = 0;
    for (const Punkt &p : punkter) {
        const QString felt = QString::fromLatin1(p.felt);
        auto *l = addElement(d, ReportElement::Label, QStringLiteral("qrlbl") + felt,
                             QRectF(0, y, 90, 6));
        l->text = QString::fromUtf8(p.tekst);
        for (int v = 0; v < 3; ++v) {
            // Value 1 of a two-valued point is printed under Stop, so no label is made in the NB
            // column.
            if (p.toVerdier && v == 1)
                continue;
            const double x = v == 0 ? kOk : (v == 1 ? kNb : kStop);
            auto *x1 = addElement(d, ReportElement::Label, merkeNavn(p.felt, v),
                                  QRectF(x, y, kMerke, 6));
            x1->text = QStringLiteral("X");
            x1->font.setBold(true);
            x1->alignment = Qt::AlignCenter;
        }
        auto *k = addElement(d, ReportElement::Expr, QStringLiteral("qrex") + felt,
                             QRectF(130, y, 60, 6));
        // Tyre points print their readings in place of a _TXT comment. With 5 and 2.2 stored, the
        // result is "Mønster 5 mm  Trykk 2.2 bar"; a blank reading drops out together with its
        // unit.
        if (felt.startsWith(QLatin1String("SSE_DEKK_")))
            // Tread and pressure, each only when measured.
            k->expression =
                QStringLiteral("IF(TRIM(ISNULL(%1_MM, '')) = '', '', "
                               "'Mønster ' & %1_MM & ' mm  ') & "
                               "IF(TRIM(ISNULL(%1_TRYKK, '')) = '', '', "
                               "'Trykk ' & %1_TRYKK & ' bar')")
                    .arg(felt);
        else if (p.toVerdier)
            k->expression = QStringLiteral("''");
        else
            k->expression = QStringLiteral("ISNULL(%1_TXT, '')").arg(felt);
        k->font = QFont(QStringLiteral("Arial"), 9);
        // The line lies at 6.2, between the text, which ends at 6, and the next row, which starts
        // at 6.5.
        auto *strek = addElement(d, ReportElement::Line, QString(),
                                 QRectF(QPointF(0, y + 6.2), QPointF(190, y + 6.2)));
        strek->penWidth = 0.1;
        strek->color = QColor(0xd0, 0xd0, 0xd0);
        y += linje;
    }
    auto *nesteL = addElement(d, ReportElement::Label, QStringLiteral("qrlblNeste"),
                              QRectF(0, y + 2, 40, 6));
    nesteL->text = QStringLiteral("Neste service:");
    nesteL->font.setBold(true);
    auto *neste = addElement(d, ReportElement::Expr, QStringLiteral("qrexNeste"),
                             QRectF(40, y + 2, 60, 6));
    neste->expression = QStringLiteral("SSE_NEST");
    neste->format = QStringLiteral("dd.MM.yyyy");
    auto *merkL = addElement(d, ReportElement::Label, QStringLiteral("qrlblMerknad"),
                             QRectF(0, y + 9, 100, 6));
    merkL->text = QStringLiteral("Merknader og anbefalinger:");
    merkL->font.setBold(true);
    auto *merk = addElement(d, ReportElement::Expr, QStringLiteral("qrexMerknad"),
                            QRectF(0, y + 15, 190, 16));
    merk->expression = QStringLiteral("ISNULL(SSE_MERKNAD, '')");
    merk->wordWrap = true;
    merk->alignment = Qt::AlignLeft | Qt::AlignTop;

    // The handler already set is kept and run first, so the marks are decided after whatever it
    // does.
    auto grunn = r.beforePrint;
    r.beforePrint = [this, grunn](Report &rep) {
        if (grunn)
            grunn(rep);
        qrServiceSkjemaBeforePrint(rep);
    };
}

TfrmServiceSvendsenQR::~TfrmServiceSvendsenQR() = default;

void TfrmServiceSvendsenQR::qrServiceSkjemaBeforePrint(Report &r)
{
    platform::Query &q = *m_om.qryServiceSvendsen;
    const bool rad = q.isActive() && !q.isEmpty();
    for (const Punkt &p : Punkter()) {
        // Without a checklist row the value is -1, which matches no mark, and the form prints with
        // every X hidden.
        const int verdi =
            rad ? q.fieldByName(QString::fromLatin1(p.felt)).asInteger() : -1;
        for (int v = 0; v < 3; ++v) {
            // A two-valued item prints its 1 under Stop.
            ReportElement *e = r.element(merkeNavn(p.felt, p.toVerdier && v == 2 ? 2 : v));
            if (!e || (p.toVerdier && v == 1))
                continue;
            // Sets each label to shown or hidden, so nothing lingers from an earlier printing. A
            // three-valued point with 1 shows the X under NB; SSE_ECU with 1 shows the label
            // ending in _2, and with 0 the one under OK.
            e->visible = p.toVerdier ? (v == 0 ? verdi == 0 : verdi == 1) : verdi == v;
        }
    }
}
