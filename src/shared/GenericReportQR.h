#pragma once

#include "platform/report/report.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class TfrmCustomPreview;

// The ancestor of the reports laid out in code: one page frame (title, column header,
// page footer with company name, page number and print time), and numbers and dates
// that follow the main window's display formats on every print. Never shown itself.
class TfrmGenericReportQR : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmGenericReportQR(QWidget *parent = nullptr);
    ~TfrmGenericReportQR() override;

    // Each descendant prepares its queries and previews the report.
    virtual void Execute() {}

    // Renders the pages; raises platform::Error (a field missing in its dataset, …).
    platform::report::PageModel Prepare();
    // Renders and opens the preview window (it deletes itself when closed).
    TfrmCustomPreview *Preview();

    std::unique_ptr<platform::report::Report> qrReport;
    platform::report::ReportBand *qrbTitle = nullptr;
    platform::report::ReportBand *qrbColHeader = nullptr;
    platform::report::ReportBand *qrbPageFooter = nullptr;
    platform::report::ReportElement *qrlblTitle = nullptr;
    platform::report::ReportElement *qrlblSubTitle = nullptr;
    platform::report::ReportElement *qrApplicationName = nullptr;
    platform::report::ReportElement *qrdbtCompanyName = nullptr;
    platform::report::ReportElement *qrsysSidenr = nullptr;
    platform::report::ReportElement *qrsysDatoOgTid = nullptr;
    platform::report::ReportElement *qrimgProgramLogo = nullptr;

    // Where the display formats come from: the main window's sFloatFormat and
    // sDateFormat (their defaults without a main window).
    std::function<QString()> floatFormatSource;
    std::function<QString()> dateFormatSource;

    // Adds an element to a band (descendants build their bands with these).
    platform::report::ReportElement *addElement(platform::report::ReportBand *band,
                                                platform::report::ReportElement::Kind kind,
                                                const QString &name, const QRectF &rect);
    platform::report::ReportBand *addBand(platform::report::BandType type, const QString &name,
                                          double height);
    // A column of a list: its caption in the column header ("qrlbl" + name) above its field
    // in the band ("qrdbt" + name), both right-aligned for a figure. Gives the field.
    platform::report::ReportElement *addColumn(platform::report::ReportBand *band,
                                               const QString &name, const QString &caption,
                                               const QString &expression, double x, double width,
                                               bool right = false);

protected:
    void qrReportBeforePrint(platform::report::Report &report);
};
