/*
 * Builds the common A4 page frame of a report in code and takes it through checking, rendering and
 * preview. The constructor creates the Report, its three bands and their elements, and hooks
 * qrReportBeforePrint to it; descendants add bands and columns through addBand, addElement and
 * addColumn. Prepare renders the report, and Preview hands the resulting pages to a window. The
 * Report owns bands and elements, so the raw pointers kept here and returned by the add methods
 * are borrowed and last as long as qrReport.
 */
#include "GenericReportQR.h"

#include "documents/CustomPreview.h"
#include "foundation/InnstillUtskrift.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Formater.h"
#include "foundation/Hovedvindu.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/table.h"
#include "platform/errors.h"

using namespace platform::report;

TfrmGenericReportQR::TfrmGenericReportQR(QWidget *parent) : QWidget(parent)
{
    // An explicit hide keeps Qt from showing this widget along with its parent.
    hide();
    qrReport = std::make_unique<Report>();
    Report &r = *qrReport;
    r.name = QStringLiteral("qrReport");
    // Positions are in millimetres inside the margins: A4 is 210 wide, less 10 on each side, which
    // gives the 190 that the lines below span.
    r.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                           QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    r.font = QFont(QStringLiteral("Arial"), 10); // 13 px at 96 dpi
    r.printIfEmpty = true;
    r.firstPageHeader = true;
    r.lastPageFooter = true;
    const QColor grey(0x80, 0x80, 0x80);

    qrbTitle = addBand(BandType::Title, QStringLiteral("qrbTitle"), 22);
    // For a line the rectangle carries the two end points: equal y values give a height of 0 and
    // so a horizontal rule.
    auto *top = addElement(qrbTitle, ReportElement::Line, QString(),
                           QRectF(QPointF(0, 0.3), QPointF(190, 0.3)));
    top->penWidth = 0.53;
    top->color = grey;
    // Title and subtitle take x 0 to 130, and the program name takes the remaining 130 to 190, so
    // a longer title area would run into it.
    qrlblTitle = addElement(qrbTitle, ReportElement::Label, QStringLiteral("qrlblTitle"),
                            QRectF(0, 1.5, 130, 8));
    qrlblTitle->font = QFont(QStringLiteral("Arial"), 16, QFont::Bold);
    qrlblSubTitle = addElement(qrbTitle, ReportElement::Label, QStringLiteral("qrlblSubTitle"),
                               QRectF(0, 10.5, 130, 6));
    qrlblSubTitle->font = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    qrApplicationName = addElement(qrbTitle, ReportElement::Label,
                                   QStringLiteral("qrApplicationName"), QRectF(130, 1.5, 60, 5));
    qrApplicationName->text = QStringLiteral("Molvex ");
    qrApplicationName->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold, true);
    qrApplicationName->color = grey;
    qrApplicationName->alignment = Qt::AlignRight | Qt::AlignVCenter;
    auto *bottom = addElement(qrbTitle, ReportElement::Line, QString(),
                              QRectF(QPointF(0, 19), QPointF(190, 19)));
    bottom->penWidth = 0.53;
    bottom->color = grey;

    qrbColHeader = addBand(BandType::ColumnHeader, QStringLiteral("qrbColHeader"), 7);
    auto *under = addElement(qrbColHeader, ReportElement::Line, QString(),
                             QRectF(QPointF(0, 6.5), QPointF(190, 6.5)));
    under->color = grey;

    // The footer shares out its 190 mm from the left: logo to 8.5, company name 10 to 80, page
    // number 80 to 110, print time 115 to 190. The page number is centred in its box, which puts
    // it at 95, the middle of the page.
    qrbPageFooter = addBand(BandType::PageFooter, QStringLiteral("qrbPageFooter"), 10);
    auto *above = addElement(qrbPageFooter, ReportElement::Line, QString(),
                             QRectF(QPointF(0, 0.5), QPointF(190, 0.5)));
    above->color = grey;
    above->penStyle = Qt::DashDotLine;
    qrimgProgramLogo = addElement(qrbPageFooter, ReportElement::Image,
                                  QStringLiteral("qrimgProgramLogo"), QRectF(0, 1.2, 8.5, 8.5));
    qrimgProgramLogo->image.load(QStringLiteral(":/images/molvex.png"));
    qrdbtCompanyName = addElement(qrbPageFooter, ReportElement::DataField,
                                  QStringLiteral("qrdbtCompanyName"), QRectF(10, 3, 70, 5));
    // A dotted expression names dataset and field; the dataset is registered under this same name
    // further down.
    qrdbtCompanyName->expression = QStringLiteral("INNSTILL.IN_NAVN");
    qrsysSidenr = addElement(qrbPageFooter, ReportElement::PageNumber,
                             QStringLiteral("qrsysSidenr"), QRectF(80, 3, 30, 5));
    qrsysSidenr->text = QStringLiteral("Side ");
    qrsysSidenr->alignment = Qt::AlignCenter;
    qrsysDatoOgTid = addElement(qrbPageFooter, ReportElement::PrintTime,
                                QStringLiteral("qrsysDatoOgTid"), QRectF(115, 3, 75, 5));
    qrsysDatoOgTid->text = QStringLiteral("Skrevet ut  ");
    qrsysDatoOgTid->format = QStringLiteral("dd.MM.yyyy HH:mm");
    qrsysDatoOgTid->alignment = Qt::AlignRight | Qt::AlignVCenter;

    // The company name in the footer depends on this registration: qrReportBeforePrint raises an
    // error when the report has no dataset called INNSTILL.
    if (platform::Query *innstill = InnstillUtskrift())
        r.setDataset(QStringLiteral("INNSTILL"), innstill);
    // The main window is tested inside the function, at each call, so a report built before the
    // main window exists still picks up its format later. Descendants may replace either source.
    floatFormatSource = [] { return Hovedvindu ? Formater().sFloatFormat : QStringLiteral("0.00"); };
    dateFormatSource = [] {
        return Hovedvindu ? Formater().sDateFormat : QStringLiteral("dd.MM.yyyy");
    };
    r.beforePrint = [this](Report &rep) { qrReportBeforePrint(rep); };
}

TfrmGenericReportQR::~TfrmGenericReportQR() = default;

// Bands are held through unique_ptr, so the returned pointer stays valid when the list grows and
// moves its entries.
ReportBand *TfrmGenericReportQR::addBand(BandType type, const QString &name, double height)
{
    auto b = std::make_unique<ReportBand>();
    b->type = type;
    b->name = name;
    b->height = height;
    qrReport->bands.push_back(std::move(b));
    return qrReport->bands.back().get();
}

ReportElement *TfrmGenericReportQR::addColumn(ReportBand *band, const QString &name,
                                              const QString &caption, const QString &expression,
                                              double x, double width, bool right)
{
    // Both halves of the column share x and width, which keeps the caption above its figures. The
    // caption becomes bold because addElement sees a column header band. With the name "Sum" the
    // two elements are "qrlblSum" and "qrdbtSum".
    ReportElement *h = addElement(qrbColHeader, ReportElement::Label, QStringLiteral("qrlbl") + name,
                                  QRectF(x, 0.5, width, 5));
    h->text = caption;
    ReportElement *e = addElement(band, ReportElement::DataField, QStringLiteral("qrdbt") + name,
                                  QRectF(x, 0, width, 5));
    e->expression = expression;
    if (right) {
        h->alignment = Qt::AlignRight | Qt::AlignVCenter;
        e->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    return e;
}

ReportElement *TfrmGenericReportQR::addElement(ReportBand *band, ReportElement::Kind kind,
                                               const QString &name, const QRectF &rect)
{
    auto e = std::make_unique<ReportElement>();
    e->kind = kind;
    e->name = name;
    e->rect = rect;
    // The report font is copied at this moment, so a later change to qrReport->font does not reach
    // elements already made.
    e->font = qrReport->font;
    if (band->type == BandType::ColumnHeader)
        e->font.setBold(true);
    band->elements.push_back(std::move(e));
    return band->elements.back().get();
}

void TfrmGenericReportQR::qrReportBeforePrint(Report &report)
{
    // The formats are taken again on every print, so a change shows in the next one. They
    // go to float and date-time fields and numeric expressions without a format of their
    // own: a field the report gives its own format keeps it.
    report.floatFormat = floatFormatSource ? floatFormatSource() : QString();
    report.floatFormatOnIntegers = true;
    report.dateFormat = dateFormatSource ? dateFormatSource() : QString();
    // Checks the data fields of the bands one by one before pages are made, so a misspelt field
    // stops the print with a message. Labels, lines and other kinds have no field to look up.
    for (auto &b : report.bands)
        for (auto &e : b->elements) {
            if (e->kind != ReportElement::DataField)
                continue;
            // "INNSTILL.IN_NAVN" has its dot at 8 and splits into dataset INNSTILL and field
            // IN_NAVN. A reference without a dot gives -1 and is looked up whole in the detail
            // dataset.
            const QString ref = e->expression.trimmed();
            const int dot = int(ref.indexOf(QLatin1Char('.')));
            const QString dsName = dot < 0 ? report.detailDataset : ref.left(dot);
            platform::Dataset *ds = report.dataset(dsName);
            if (!ds)
                throw platform::Error(
                    QStringLiteral("Datasettet «%1» finnes ikke i rapporten.").arg(dsName));
            // Raises for a field the dataset lacks: the report does not print.
            ds->fieldByName(dot < 0 ? ref : ref.mid(dot + 1));
        }
}

PageModel TfrmGenericReportQR::Prepare()
{
    return qrReport->render();
}

TfrmCustomPreview *TfrmGenericReportQR::Preview()
{
    // The pages are rendered before the window is constructed, so an error from Prepare reaches
    // the caller without leaving a window behind. The preview has no parent and deletes itself on
    // close; a caller must not keep the returned pointer beyond that.
    auto *preview = new TfrmCustomPreview(Prepare(), nullptr);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // "Etikett" prints this report again; a form that goes first takes its report along.
    preview->setMasterReport(qrReport.get());
    // With the preview as context object, Qt drops this connection when the preview goes first,
    // and the function never runs on a deleted window.
    connect(this, &QObject::destroyed, preview, [preview] { preview->setMasterReport(nullptr); });
    preview->show();
    return preview;
}
