/*
 * Shows finished report pages in a window and lets the user print, save, open, mail or export
 * them. The preview, btnPrint, the PDF and the mail all take their pages from one page model,
 * m_pages, which OpenFrom replaces as a whole. Beside it stand two optional sources: the master
 * report, which btnEtikett renders anew, and the dataset behind dsReportScript, which goes to a
 * spreadsheet. FormShow reads bCanPrint and the dataset, so both must be set before the window is
 * shown; it also starts the timer that may mail the document by itself.
 */
#include "CustomPreview.h"

#include "Printers.h"
#include "SelectPrinter.h"
#include "foundation/Installasjon.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/report/report.h"
#include "platform/shoplocale.h"
#include "platform/xlsx.h"
#include "ui_frmCustomPreview.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QCloseEvent>

bool TPreviewMasterReport::PrinterSetup(QWidget *parent)
{
    QPrintDialog dlg(&PrinterSettings, parent);
    dlg.setObjectName(QStringLiteral("dlgPrinterSetup"));
    return platform::prompts().execDialog(dlg) == QDialog::Accepted;
}

// Renders the report again instead of using the pages on screen. When no page range is chosen, 0
// and 0 are passed as the range.
void TPreviewMasterReport::Print()
{
    // Read before printing, because print() changes it: with 3 copies chosen the count is 1
    // afterwards, and putting 3 back lets a second run print 3 again.
    const int copies = qMax(1, PrinterSettings.copyCount());
    const bool range = PrinterSettings.printRange() == QPrinter::PageRange;
    const platform::report::PageModel pages = m_report.render();
    pages.print(PrinterSettings, range ? PrinterSettings.fromPage() : 0,
                range ? PrinterSettings.toPage() : 0, copies);
    // print() makes the copies itself and sets the printer's own count to one.
    PrinterSettings.setCopyCount(copies);
}

TfrmCustomPreview::TfrmCustomPreview(platform::report::PageModel pages, QWidget *parent,
                                     const TDokumentEpostValg &epost)
    : TfrmGenericEmpty(parent), m_pages(std::move(pages)),
      ui(std::make_unique<Ui::frmCustomPreview>())
{
    ui->setupUi(this);
    // These pointers only borrow widgets that setupUi made as children of this window; Qt deletes
    // them with it.
    btnPrint = ui->btnPrint;
    btnEtikett = ui->btnEtikett;
    btnFirst = ui->btnFirst;
    btnPrior = ui->btnPrior;
    btnNext = ui->btnNext;
    btnLast = ui->btnLast;
    btnZoomIn = ui->btnZoomIn;
    btnZoomOut = ui->btnZoomOut;
    btnOpen = ui->btnOpen;
    btnSave = ui->btnSave;
    btnExcel = ui->btnExcel;
    btnPdf = ui->btnPdf;
    btnEpost = ui->btnEpost;
    btnClose = ui->btnClose;
    edGaaTilSide = ui->edGaaTilSide;
    QRPreview1 = ui->QRPreview1;
    lblStatus = ui->lblStatus;
    lblPage = ui->lblPage;
    dbgGrunnlag = ui->dbgGrunnlag;

    dsReportScript = new platform::DataSource(nullptr, this);
    dsReportScript->setObjectName(QStringLiteral("dsReportScript"));
    m_grunnlagModel = new platform::DatasetModel(dsReportScript, this);
    dbgGrunnlag->setModel(m_grunnlagModel);
    btnEtikett->setEnabled(false);
    PrivPath = !Installasjon().PrivPath.isEmpty()
                   ? Installasjon().PrivPath
                   : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

    // The preview asks for its pages through this signal, also after updatePreview. Errors are
    // caught here because an exception must not pass through Qt's signal delivery.
    connect(QRPreview1, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        try {
            m_pages.print(*printer);
        } catch (const platform::Error &e) {
            platform::showError(e.message());
        }
    });
    connect(QRPreview1, &QPrintPreviewWidget::previewChanged, this, [this] { updatePageText(); });
    connect(btnFirst, &QPushButton::clicked, this, [this] {
        QRPreview1->setCurrentPage(1);
        updatePageText();
    });
    connect(btnPrior, &QPushButton::clicked, this, [this] {
        if (currentPage() > 1)
            QRPreview1->setCurrentPage(currentPage() - 1);
        updatePageText();
    });
    connect(btnNext, &QPushButton::clicked, this, [this] {
        if (currentPage() < m_pages.pageCount())
            QRPreview1->setCurrentPage(currentPage() + 1);
        updatePageText();
    });
    connect(btnLast, &QPushButton::clicked, this, [this] {
        QRPreview1->setCurrentPage(m_pages.pageCount());
        updatePageText();
    });
    connect(btnZoomIn, &QPushButton::clicked, this, [this] {
        m_zoom += 10;
        QRPreview1->setZoomFactor(m_zoom / 100.0);
    });
    connect(btnZoomOut, &QPushButton::clicked, this, [this] {
        // At 10 percent the button does nothing more, as one further step would give the factor 0.
        if (m_zoom > 10) {
            m_zoom -= 10;
            QRPreview1->setZoomFactor(m_zoom / 100.0);
        }
    });
    connect(edGaaTilSide, &QLineEdit::returnPressed, this, [this] { edGaaTilSideChange(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(); });
    connect(btnPdf, &QPushButton::clicked, this, [this] { btnPdfClick(); });
    connect(btnEtikett, &QPushButton::clicked, this, [this] { btnEtikettClick(); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { btnExcelClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnEpost, &QPushButton::clicked, this, [this] {
        platform::guarded([this] { btnEpostClick(); });
    });
    EpostGrunnlag = TDokumentEpostGrunnlag::FraProgrammet(epost);
    tSendPrEpost = new QTimer(this);
    tSendPrEpost->setObjectName(QStringLiteral("tSendPrEpost"));
    tSendPrEpost->setInterval(500);
    tSendPrEpost->setSingleShot(true);
    // bSendByEmail is tested when the timer fires, not when it starts, so the flag can still be
    // set or cleared after construction. The click takes the same path as the user's own.
    connect(tSendPrEpost, &QTimer::timeout, this, [this] {
        if (EpostGrunnlag.bSendByEmail)
            btnEpost->click();
    });
    updateCaption();
}

// Defined here because destroying the unique_ptr ui needs the full Ui::frmCustomPreview, which
// this source includes.
TfrmCustomPreview::~TfrmCustomPreview() = default;

int TfrmCustomPreview::currentPage() const
{
    return QRPreview1->currentPage();
}

int TfrmCustomPreview::zoomPercent() const
{
    return m_zoom;
}

void TfrmCustomPreview::FormShow()
{
    TfrmGenericEmpty::FormShow();
    btnPrint->setVisible(bCanPrint);
    btnPrint->setEnabled(bCanPrint);
    btnExcel->setVisible(dsReportScript->dataset() != nullptr);
    QRPreview1->fitInView();
    updatePageText();
    // The pages are rendered before the window opens: it shows them finished.
    lblStatus->setText(QStringLiteral("Fullført"));
    tSendPrEpost->start();
}

// Writes the pages to a PDF at the path PdfFilnavn gives, then lets TDokumentEpost send it and
// returns its answer. An exception while the file is made ends the method before anything is sent.
bool TfrmCustomPreview::btnEpostClick()
{
    // A click within the first half second must not be followed by the timer's own mailing.
    tSendPrEpost->stop();
    TDokumentEpost d;
    d.Grunnlag = EpostGrunnlag;
    d.PdfFil = TDokumentEpost::PdfFilnavn(EpostGrunnlag.MailFileName);
    d.Sider = m_pages.pageCount();
    d.Rapporttittel = m_pages.title;
    QDir().mkpath(QFileInfo(d.PdfFil).absolutePath());
    // An old file that cannot be removed stops the mailing, so a PDF from an earlier document is
    // not sent in place of this one.
    if (QFileInfo::exists(d.PdfFil) && !QFile::remove(d.PdfFil))
        throw platform::Error(QStringLiteral("Kan ikke erstatte filen %1.")
                                  .arg(QDir::toNativeSeparators(d.PdfFil)));
    m_pages.exportPdf(d.PdfFil);
    const bool sendt = d.Send(this);
    // A document is mailed once by itself; a second time only when asked.
    EpostGrunnlag.bSendByEmail = false;
    return sendt;
}

// A blank title with three pages gives "Rapport uten navn - 3 sider". The count is filled in
// before the parts are joined, so a "%1" inside a title stays as it is.
void TfrmCustomPreview::updateCaption()
{
    const QString title =
        m_pages.title.trimmed().isEmpty() ? QStringLiteral("Rapport uten navn") : m_pages.title;
    const int n = m_pages.pageCount();
    setWindowTitle(title +
                   (n == 1 ? QStringLiteral(" - 1 side") : QStringLiteral(" - %1 sider").arg(n)));
}

void TfrmCustomPreview::updatePageText()
{
    lblPage->setText(QStringLiteral("Side %1 av %2").arg(currentPage()).arg(m_pages.pageCount()));
}

// In a document of 12 pages, "5" goes to page 5, "15" leaves the page alone but keeps the text,
// and "abc" empties the box.
void TfrmCustomPreview::edGaaTilSideChange()
{
    const QString t = edGaaTilSide->text().trimmed();
    if (t.isEmpty())
        return;
    bool ok = false;
    const int page = t.toInt(&ok);
    if (!ok) {
        edGaaTilSide->clear();
        return;
    }
    if (page >= 1 && page <= m_pages.pageCount())
        QRPreview1->setCurrentPage(page);
    updatePageText();
}

void TfrmCustomPreview::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        btnClose->click();
        return;
    }
    TfrmGenericEmpty::keyPressEvent(event);
}

// printed is emitted only after the page model has returned; an exception from it skips the
// signal.
void TfrmCustomPreview::PrintTo(QPrinter &printer, int fromPage, int toPage, int copies)
{
    // The page model makes each copy itself, so a printer that cannot make copies
    // still gets them all, and a range prints exactly its pages.
    m_pages.print(printer, fromPage, toPage, copies);
    Q_EMIT printed();
}

// Offers the printer choice, prints and then closes the preview. A cancelled choice or an error
// leaves the window open, because close() is reached only after PrintTo.
void TfrmCustomPreview::btnPrintClick()
{
    try {
        TfrmSelectPrinter dlg(this);
        dlg.sJobName = sJobName;
        dlg.PageCount = m_pages.pageCount();
        dlg.PrinterIndex = int(Printers::names().indexOf(Printers::defaultName()));
        if (!dlg.Execute())
            return;
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(dlg.printerName());
        // outputBin is a position in BinNumbers, not the tray number itself; when it is out of
        // range the printer keeps its own paper source.
        if (dlg.outputBin() >= 0 && dlg.outputBin() < dlg.BinNumbers.size())
            printer.setPaperSource(QPrinter::PaperSource(dlg.BinNumbers.at(dlg.outputBin())));
        PrintTo(printer, dlg.FromPage, dlg.ToPage, dlg.NumCopies);
        close();
    } catch (const platform::Error &e) {
        platform::showError(e.message());
    }
}

// The ending alone decides: "rapport.PDF" is exported and emits printed, while any other name gets
// the page model's own format, which OpenFrom reads, without the signal.
void TfrmCustomPreview::SaveTo(const QString &fileName)
{
    if (fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        ExportPdf(fileName);
    else
        m_pages.save(fileName);
}

void TfrmCustomPreview::OpenFrom(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        throw platform::Error(QStringLiteral("Feil! Filen finnes ikke"));
    // load runs before the assignment, so if it throws, the old pages stay in place.
    m_pages = platform::report::PageModel::load(fileName);
    // The master report belongs to the former pages and must not be printed for those of the file.
    setMasterReport(nullptr);
    QRPreview1->updatePreview();
    QRPreview1->setCurrentPage(1);
    setWindowTitle(QStringLiteral("Viser lagret rapport - ") + fileName + QStringLiteral(" - ") +
                   QString::number(m_pages.pageCount()) + QStringLiteral(" sider"));
    updatePageText();
}

void TfrmCustomPreview::ExportPdf(const QString &fileName)
{
    m_pages.exportPdf(fileName);
    Q_EMIT printed();
}

void TfrmCustomPreview::btnSaveClick()
{
    try {
        const QString f = QFileDialog::getSaveFileName(
            this, QStringLiteral("Lagre rapport"), platform::dialogStartFolder(),
            QStringLiteral("Molvex rapport (*.mvr);;PDF-fil (*.pdf)"));
        if (!f.isEmpty())
            SaveTo(f);
    } catch (const platform::Error &e) {
        platform::showError(e.message());
    }
}

void TfrmCustomPreview::btnOpenClick()
{
    try {
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Åpne rapport"),
                                                       platform::dialogStartFolder(),
                                                       QStringLiteral("Molvex rapport (*.mvr)"));
        if (!f.isEmpty())
            OpenFrom(f);
    } catch (const platform::Error &e) {
        platform::showError(e.message());
    }
}

void TfrmCustomPreview::btnPdfClick()
{
    try {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("Lagre som PDF"),
                                                       platform::dialogStartFolder(),
                                                       QStringLiteral("PDF-fil (*.pdf)"));
        if (!f.isEmpty())
            ExportPdf(f);
    } catch (const platform::Error &e) {
        platform::showError(e.message());
    }
}

// Keeps btnEtikett enabled exactly while m_master exists; a null report removes the one and
// disables the other.
void TfrmCustomPreview::setMasterReport(platform::report::Report *report)
{
    m_master = report ? std::make_unique<TPreviewMasterReport>(*report) : nullptr;
    btnEtikett->setEnabled(m_master != nullptr);
}

void TfrmCustomPreview::btnEtikettClick()
{
    platform::guarded([this] {
        if (!m_master)
            return;
        // A cancelled set-up prints nothing and leaves the preview open.
        if (!m_master->PrinterSetup(this))
            return;
        // Only Tag 0 prints here; with another value the accepted set-up just closes the preview.
        if (m_master->Tag == 0)
            m_master->Print();
        close();
    });
}

// Writes the bound fields of the dataset to grunnlag.xlsx and returns the path. Row 0 holds the
// display labels, so dataset row r lands in sheet row r + 1. The file name is fixed, so exports to
// one folder share the same file. An inactive dataset gives the headings alone.
QString TfrmCustomPreview::ExportGrunnlag()
{
    platform::Dataset *ds = dsReportScript->dataset();
    if (!ds)
        throw platform::Error(QStringLiteral("Rapporten har ingen data å eksportere."));
    // The grid gets every column of its dataset, hidden fields too.
    QStringList names;
    for (int i = 0; i < ds->fieldCount(); ++i)
        if (ds->field(i).isBound())
            names << ds->field(i).name();
    m_grunnlagModel->setDataSource(dsReportScript);
    m_grunnlagModel->setColumns(names);

    // writableLocation can return an empty string, so PrivPath may be empty even after the
    // constructor has set it; the home folder then takes its place.
    const QString folder = PrivPath.isEmpty() ? QDir::homePath() : PrivPath;
    const QString path = QDir(folder).filePath(QStringLiteral("grunnlag.xlsx"));
    platform::XlsxSheet sheet(path);
    const int columns = m_grunnlagModel->columnCount();
    for (int c = 0; c < columns; ++c)
        sheet.cell(0, c, m_grunnlagModel->fieldAt(c)->displayLabel());
    if (ds->isActive()) {
        // The loop below stops at rowCount, so the rows not yet fetched are brought in first, 1000
        // at a time.
        while (ds->canFetchMore())
            ds->fetchMore(1000);
        for (int r = 0; r < ds->rowCount(); ++r)
            for (int c = 0; c < columns; ++c) {
                const platform::Field &f = *m_grunnlagModel->fieldAt(c);
                sheet.cell(r + 1, c, ds->valueAt(r, f), ds->displayTextAt(r, f));
            }
    }
    // The workbook must be finished before its path is returned, as btnExcelClick opens it at
    // once.
    sheet.close();
    return path;
}

void TfrmCustomPreview::btnExcelClick()
{
    platform::guarded([this] { platform::launcher().openDocument(ExportGrunnlag()); });
}
