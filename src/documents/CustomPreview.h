#pragma once

#include "documents/DokumentEpost.h"
#include "shared/GenericEmpty.h"
#include "platform/report/pages.h"

#include <QPrinter>
#include <memory>

namespace platform {
class DataSource;
class DatasetModel;
namespace report {
class Report;
}
} // namespace platform

namespace Ui {
class frmCustomPreview;
}

class QLineEdit;
class QTableView;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QTimer;

// The live report that rendered a preview's pages, with the printer settings it prints
// on. Pages loaded from a file have none.
class TPreviewMasterReport
{
public:
    explicit TPreviewMasterReport(platform::report::Report &report) : m_report(report) {}
    platform::report::Report &report() const { return m_report; }

    int Tag = 0;
    QPrinter PrinterSettings{QPrinter::HighResolution};

    // The printer set-up dialog (objectName "dlgPrinterSetup") on PrinterSettings,
    // through the prompt service; false when the user cancelled it.
    bool PrinterSetup(QWidget *parent);
    // Renders the report again and prints it with the copies and page range of
    // PrinterSettings. Raises platform::Error.
    void Print();

private:
    platform::report::Report &m_report;
};

// The one preview window of every report: pages, zoom, print with range and copies,
// save and open of rendered pages, PDF export.
class TfrmCustomPreview : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    // `epost`: the mail of the document shown, as the routine that shows it knows it.
    explicit TfrmCustomPreview(platform::report::PageModel pages, QWidget *parent = nullptr,
                               const TDokumentEpostValg &epost = {});
    ~TfrmCustomPreview() override;

    bool bCanPrint = true;
    QString sJobName = QStringLiteral("Generell");
    const platform::report::PageModel &pages() const { return m_pages; }
    int currentPage() const;
    int zoomPercent() const;

    QPrintPreviewWidget *QRPreview1;
    QPushButton *btnPrint, *btnEtikett, *btnFirst, *btnPrior, *btnNext, *btnLast, *btnZoomIn,
        *btnZoomOut, *btnOpen, *btnSave, *btnExcel, *btnPdf, *btnEpost, *btnClose;
    QLineEdit *edGaaTilSide;
    QLabel *lblStatus, *lblPage;

    // The data behind a user report: the caller sets its dataset (the report script's
    // query); "Excel" is offered only when it has one. The grid is never shown.
    platform::DataSource *dsReportScript;
    QTableView *dbgGrunnlag;
    // The user's folder, where "grunnlag.xlsx" is written (the main window's PrivPath).
    QString PrivPath;

    // The report that rendered the pages; not owned, it must outlive the preview.
    // Null (the default, and after opening a saved report): "Etikett" is disabled.
    void setMasterReport(platform::report::Report *report);
    TPreviewMasterReport *masterReport() const { return m_master.get(); }

    // The steps behind the buttons, with the file names given (the buttons ask).
    void PrintTo(QPrinter &printer, int fromPage, int toPage, int copies);
    void SaveTo(const QString &fileName);
    void OpenFrom(const QString &fileName);
    void ExportPdf(const QString &fileName);
    // Every row and column of dsReportScript's dataset as "grunnlag.xlsx" in PrivPath;
    // returns the file. Raises platform::Error with a Norwegian message.
    QString ExportGrunnlag();

    // The document's mail as it stood when the preview opened (mail name, "S&end
    // e-post", document type, the order and its recipient); the caller may amend it
    // before the preview is shown.
    TDokumentEpostGrunnlag EpostGrunnlag;
    // Fires once, half a second after the pages are shown: presses "e-post" when the
    // user chose to send the document by e-mail.
    QTimer *tSendPrEpost;
    // "e-post": the pages as PDF in the documents folder, then the address dialog and
    // the sending. True when sent.
    bool btnEpostClick();

Q_SIGNALS:
    // The pages went to a printer or into a PDF file (a journal marks what it listed).
    void printed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void FormShow() override;

private:
    void updateCaption();
    void updatePageText();
    void btnPrintClick();
    void btnSaveClick();
    void btnOpenClick();
    void btnPdfClick();
    void btnEtikettClick();
    void btnExcelClick();
    void edGaaTilSideChange();
    platform::report::PageModel m_pages;
    int m_zoom = 100;
    std::unique_ptr<TPreviewMasterReport> m_master;
    platform::DatasetModel *m_grunnlagModel;
    std::unique_ptr<Ui::frmCustomPreview> ui;
};
