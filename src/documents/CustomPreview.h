#pragma once

#include "mainwindow/GenericEmpty.h"
#include "platform/report/pages.h"

class QLineEdit;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

// The one preview window of every report: pages, zoom, print with range and copies,
// save and open of rendered pages, PDF export.
class TfrmCustomPreview : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmCustomPreview(platform::report::PageModel pages, QWidget *parent = nullptr);
    ~TfrmCustomPreview() override;

    bool bCanPrint = true;
    QString sJobName = QStringLiteral("Generell");
    const platform::report::PageModel &pages() const { return m_pages; }
    int currentPage() const;
    int zoomPercent() const;

    QPrintPreviewWidget *QRPreview1;
    QPushButton *btnPrint, *btnFirst, *btnPrior, *btnNext, *btnLast, *btnZoomIn, *btnZoomOut,
        *btnOpen, *btnSave, *btnPdf, *btnClose;
    QLineEdit *edGaaTilSide;
    QLabel *lblStatus, *lblPage;

    // The steps behind the buttons, with the file names given (the buttons ask).
    void PrintTo(QPrinter &printer, int fromPage, int toPage, int copies);
    void SaveTo(const QString &fileName);
    void OpenFrom(const QString &fileName);
    void ExportPdf(const QString &fileName);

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
    void edGaaTilSideChange();
    platform::report::PageModel m_pages;
    int m_zoom = 100;
};
