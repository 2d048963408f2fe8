#include "CustomPreview.h"

#include "Printers.h"
#include "SelectPrinter.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmCustomPreview::TfrmCustomPreview(platform::report::PageModel pages, QWidget *parent)
    : TfrmGenericEmpty(parent), m_pages(std::move(pages))
{
    setObjectName(QStringLiteral("frmCustomPreview"));
    setWindowTitle(QStringLiteral("Forhåndsvisning"));
    auto *lay = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto button = [&](QPushButton *&b, const QString &name, const QString &caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        bar->addWidget(b);
    };
    button(btnPrint, QStringLiteral("btnPrint"), QStringLiteral("Skriv ut"));
    button(btnFirst, QStringLiteral("btnFirst"), QStringLiteral("|<"));
    button(btnPrior, QStringLiteral("btnPrior"), QStringLiteral("<"));
    edGaaTilSide = new QLineEdit(this);
    edGaaTilSide->setObjectName(QStringLiteral("edGaaTilSide"));
    edGaaTilSide->setMaximumWidth(60);
    bar->addWidget(edGaaTilSide);
    button(btnNext, QStringLiteral("btnNext"), QStringLiteral(">"));
    button(btnLast, QStringLiteral("btnLast"), QStringLiteral(">|"));
    button(btnZoomIn, QStringLiteral("btnZoomIn"), QStringLiteral("Zoom &In"));
    button(btnZoomOut, QStringLiteral("btnZoomOut"), QStringLiteral("&Zoom Out"));
    button(btnOpen, QStringLiteral("btnOpen"), QStringLiteral("&Åpne"));
    button(btnSave, QStringLiteral("btnSave"), QStringLiteral("Lagre"));
    button(btnPdf, QStringLiteral("btnPdf"), QStringLiteral("PDF"));
    button(btnClose, QStringLiteral("btnClose"), QStringLiteral("&Lukk"));
    bar->addStretch();
    lay->addLayout(bar);
    QRPreview1 = new QPrintPreviewWidget(this);
    QRPreview1->setObjectName(QStringLiteral("QRPreview1"));
    lay->addWidget(QRPreview1, 1);
    auto *status = new QHBoxLayout;
    lblStatus = new QLabel(QStringLiteral("Fullført"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    status->addWidget(lblStatus);
    status->addWidget(lblPage);
    status->addStretch();
    lay->addLayout(status);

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
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    updateCaption();
}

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
    QRPreview1->fitInView();
    updatePageText();
}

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

void TfrmCustomPreview::PrintTo(QPrinter &printer, int fromPage, int toPage, int copies)
{
    // The page model makes each copy itself, so a printer that cannot make copies
    // still gets them all, and a range prints exactly its pages.
    m_pages.print(printer, fromPage, toPage, copies);
}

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
        if (dlg.outputBin() >= 0 && dlg.outputBin() < dlg.BinNumbers.size())
            printer.setPaperSource(QPrinter::PaperSource(dlg.BinNumbers.at(dlg.outputBin())));
        PrintTo(printer, dlg.FromPage, dlg.ToPage, dlg.NumCopies);
        close();
    } catch (const platform::Error &e) {
        platform::showError(e.message());
    }
}

void TfrmCustomPreview::SaveTo(const QString &fileName)
{
    if (fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        m_pages.exportPdf(fileName);
    else
        m_pages.save(fileName);
}

void TfrmCustomPreview::OpenFrom(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        throw platform::Error(QStringLiteral("Feil! Filen finnes ikke"));
    m_pages = platform::report::PageModel::load(fileName);
    QRPreview1->updatePreview();
    QRPreview1->setCurrentPage(1);
    setWindowTitle(QStringLiteral("Viser lagret rapport - ") + fileName + QStringLiteral(" - ") +
                   QString::number(m_pages.pageCount()) + QStringLiteral(" sider"));
    updatePageText();
}

void TfrmCustomPreview::ExportPdf(const QString &fileName)
{
    m_pages.exportPdf(fileName);
}

void TfrmCustomPreview::btnSaveClick()
{
    try {
        const QString f =
            QFileDialog::getSaveFileName(this, QStringLiteral("Lagre rapport"), QString(),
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
        const QString f =
            QFileDialog::getOpenFileName(this, QStringLiteral("Åpne rapport"), QString(),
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
        const QString f = QFileDialog::getSaveFileName(
            this, QStringLiteral("Lagre som PDF"), QString(), QStringLiteral("PDF-fil (*.pdf)"));
        if (!f.isEmpty())
            ExportPdf(f);
    } catch (const platform::Error &e) {
        platform::showError(e.message());
    }
}
