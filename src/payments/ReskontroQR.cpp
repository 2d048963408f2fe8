/*
 * Lays out a report in code over an overview query that the caller has opened: group header,
 * detail row, group footer and summary. One column table drives both the detail row and the sums,
 * so amounts and totals stay under each other. The constructor builds the bands once; Forbered
 * then sets the subtitle and folds or unfolds the detail band, and Vis does the same before
 * showing the preview.
 */
#include "ReskontroQR.h"

#include "documents/CustomPreview.h"
#include "platform/data/query.h"

using namespace platform::report;

TfrmReskontroQR::TfrmReskontroQR(platform::Query &oversikt, bool grupperPaaAlder, QWidget *parent)
    : TfrmGenericReportQR(parent)
{
    setObjectName(QStringLiteral("frmReskontroQR"));
    Report &r = *qrReport;
    r.title = QStringLiteral("Oversikt over reskontro");
    qrlblTitle->text = QStringLiteral("Oversikt over reskontro");
    r.detailDataset = QStringLiteral("qryOversikt");
    // The query is handed over by address, so it has to outlive the report's use of it.
    r.setDataset(QStringLiteral("qryOversikt"), &oversikt);

    // The same field splits the groups and is printed in the header, so the heading shows the
    // value the group was formed on.
    const QString gruppe = grupperPaaAlder ? QStringLiteral("alder") : QStringLiteral("ku_navn");
    auto grp = std::make_unique<ReportGroup>();
    grp->name = QStringLiteral("qrgGruppe");
    grp->expression = gruppe;
    r.groups.push_back(std::move(grp));
    ReportBand *hode = addBand(BandType::GroupHeader, QStringLiteral("qrbGruppeHode"), 7);
    // Index 0 is the group pushed just above; the footer band further down uses the same index to
    // close it.
    hode->group = 0;
    auto *g = addElement(hode, ReportElement::DataField, QStringLiteral("qrdbtGruppe"),
                         QRectF(0, 1, 120, 5));
    g->expression = gruppe;
    g->font.setBold(true);

    struct Col
    {
        const char *head, *field;
        double x, w;
        bool right;
    };
    // Each column starts one unit after the previous one ends: the invoice amount covers 123 to
    // 145 and the balance starts at 146. The last flag marks an amount, which is right-aligned,
    // formatted with two decimals and summed in the footers. Changing a position here moves the
    // sums too, but not the fixed line above them.
    static const Col cols[] = {
        {"Fakturanr.", "or_fakturanr", 0, 18, false},
        {"Dato", "or_fakturadato", 19, 18, false},
        {"Forfall", "or_forfallsdato", 38, 18, false},
        {"Kundenr", "ku_id", 57, 14, false},
        {"Navn", "ku_navn", 72, 50, false},
        {"Fakturabeløp", "ordresuminklmva", 123, 22, true},
        {"Saldo", "saldo", 146, 22, true},
        {"Betalt", "or_betalt", 169, 22, true},
    };
    m_detail = addBand(BandType::Detail, QStringLiteral("qrbDetail"), 5);
    for (const Col &c : cols) {
        ReportElement *e = addColumn(m_detail, QLatin1Char('_') + QString::fromLatin1(c.field),
                                     QString::fromUtf8(c.head), QString::fromLatin1(c.field), c.x,
                                     c.w, c.right);
        // The suffix test catches or_fakturadato and or_forfallsdato, and would also catch a new
        // column whose field ends in "dato".
        if (QString::fromLatin1(c.field).endsWith(QLatin1String("dato")))
            e->format = QStringLiteral("dd.MM.yyyy");
        if (c.right) // amounts to the øre, whatever the shop's float format
            e->format = QStringLiteral("#,##0.00");
    }
    // The sums of invoice amount, balance and paid, under their columns.
    const auto summer = [&](ReportBand *band, const QString &navn, const QString &tekst) {
        // The line runs from the left edge of the first amount column, 123, to the right edge of
        // the last, 169 + 22 = 191.
        auto *strek = addElement(band, ReportElement::Line, QString(),
                                 QRectF(QPointF(123, 0.5), QPointF(191, 0.5)));
        strek->penWidth = 0.2;
        auto *lbl = addElement(band, ReportElement::Label, QStringLiteral("qrlbl") + navn,
                               QRectF(72, 1, 50, 5));
        lbl->text = tekst;
        lbl->font.setBold(true);
        for (const Col &c : cols) {
            if (!c.right)
                continue;
            // The field name is part of the element name, which keeps the sums of one band apart:
            // the group's balance becomes qrexprSumGruppesaldo.
            auto *s = addElement(band, ReportElement::Expr,
                                 QStringLiteral("qrexpr") + navn + QString::fromLatin1(c.field),
                                 QRectF(c.x, 1, c.w, 5));
            s->expression = QStringLiteral("SUM(%1)").arg(QString::fromLatin1(c.field));
            s->format = QStringLiteral("#,##0.00");
            s->alignment = Qt::AlignRight | Qt::AlignVCenter;
            s->font.setBold(true);
        }
    };
    ReportBand *fot = addBand(BandType::GroupFooter, QStringLiteral("qrbGruppeFot"), 8);
    fot->group = 0;
    summer(fot, QStringLiteral("SumGruppe"), QStringLiteral("Sum:"));
    ReportBand *total = addBand(BandType::Summary, QStringLiteral("qrbSummary"), 8);
    summer(total, QStringLiteral("SumTotalt"), QStringLiteral("Totalt denne rapport:"));
}

TfrmReskontroQR::~TfrmReskontroQR() = default;

QString TfrmReskontroQR::Undertittel(bool bareApne, const QString &navn, const QString &fakturanr,
                                     const QString &dato)
{
    // Parts that are blank after trimming are left out. With open items only and the number " 1042
    // " the result is "Åpne poster og fakturanummer = 1042".
    QString s = bareApne ? QStringLiteral("Åpne poster") : QStringLiteral("Alle poster");
    if (!navn.trimmed().isEmpty())
        s += QStringLiteral(" og navn begynner med %1").arg(navn.trimmed());
    if (!fakturanr.trimmed().isEmpty())
        s += QStringLiteral(" og fakturanummer = %1").arg(fakturanr.trimmed());
    if (!dato.trimmed().isEmpty())
        s += QStringLiteral(" pr. %1").arg(dato.trimmed());
    return s;
}

void TfrmReskontroQR::Forbered(const QString &undertittel)
{
    qrlblSubTitle->text = undertittel;
    // Height and visibility are both set on each call, so one report object can go from totals
    // back to the full list. KunTotaler must be set before this runs.
    m_detail->height = KunTotaler ? 0 : 5;
    m_detail->visible = !KunTotaler;
}

TfrmCustomPreview *TfrmReskontroQR::Vis(const QString &undertittel)
{
    Forbered(undertittel);
    return Preview();
}
