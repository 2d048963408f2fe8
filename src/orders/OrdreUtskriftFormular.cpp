// Printing a print job's form for datasets of the caller's own (the dunning letters),
// through the same dialog, preview and printer as the order documents.

#include "OrdreUtskrift.h"

#include "Formular.h"
#include "documents/CustomPreview.h"
#include "documents/PrintDialog.h"
#include "foundation/Formater.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Installasjon.h"
#include "platform/errors.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>

using namespace platform;

void TOrdreUtskriftMiljo::ForhandsvisOgVent(const report::PageModel &sider, const QString &jobb,
                                            const TDokumentEpostValg &epost)
{
    QPointer<TfrmCustomPreview> preview =
        new TfrmCustomPreview(sider, HovedvinduWidget(), epost);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->sJobName = jobb;
    // Printed from a modal window (the service checklist): the preview must take input.
    if (QApplication::activeModalWidget())
        preview->setWindowModality(Qt::ApplicationModal);
    QEventLoop vent;
    QObject::connect(preview.data(), &QObject::destroyed, &vent, &QEventLoop::quit);
    preview->show();
    preview->raise();
    preview->activateWindow();
    if (preview)
        vent.exec();
}

bool TOrdreUtskrift::PrintFormularet(
    int nPrinterNo, int nCopies, bool bPreview, bool ShowDialog, const QString &JobName,
    QString FileName, const std::function<std::shared_ptr<void>(report::Report &)> &binding,
    int iDocumentType)
{
    (void)nPrinterNo;
    TFormularListe *liste = m_miljo->FormularListe();
    if (!liste)
        throw Error(QStringLiteral("Utskriftsjobbene er ikke lastet."));

    auto dlg = std::make_unique<TfrmPrintDialog>(HovedvinduWidget());
    dlg->FormularListe = liste;
    dlg->FormularPath = Installasjon().FormularPath;
    dlg->sJobName = JobName;
    // The letters of the run are the one choice: no ranges, runs or collective invoices.
    for (QWidget *w :
         {static_cast<QWidget *>(dlg->cbGivenStatus), static_cast<QWidget *>(dlg->cbSorterAnsatt),
          static_cast<QWidget *>(dlg->cbSamleFakturaAlle),
          static_cast<QWidget *>(dlg->cbSamleFakturaEn), static_cast<QWidget *>(dlg->cbRange),
          static_cast<QWidget *>(dlg->edFra), static_cast<QWidget *>(dlg->lblRange),
          static_cast<QWidget *>(dlg->edTil), static_cast<QWidget *>(dlg->lFraTil),
          static_cast<QWidget *>(dlg->imgEfaktura)}) {
        w->setVisible(false);
        w->setEnabled(false);
    }
    dlg->cbCurrent->setVisible(true);
    dlg->cbCurrentClick(dlg->cbCurrent);
    if (!FileName.isEmpty())
        liste->SetUserPreferredFileName(JobName, QFileInfo(FileName).fileName());
    if (!dlg->Execute(JobName, ShowDialog))
        return false;

    const bool epost = dlg->iSendTo == 99;
    FileName = dlg->chosenFile();
    const QString skriver = dlg->cbPrinter->currentText();
    if (dlg->cbPrinter->currentIndex() >= 0)
        liste->SetPrinterName(JobName, skriver);
    if (ShowDialog)
        bPreview = dlg->cbPreview->isChecked();
    liste->SetPreview(JobName, bPreview);
    liste->SetUserPreferredFileName(JobName, QFileInfo(FileName).fileName());
    const QVector<int> bins = m_miljo->BinNumbers();
    auto skuff = [&bins](int i) { return i >= 0 && i < bins.size() ? bins.at(i) : 0; };
    const int skuff1 = skuff(dlg->cbOutputBin->currentIndex());
    const int skuff2 = skuff(dlg->cbOutputBin2->currentIndex());
    if (dlg->medCopies->value() != liste->GetCopies(JobName))
        liste->SetCopies(JobName, dlg->medCopies->value());
    const int kopier = qMax(1, ShowDialog ? liste->GetCopies(JobName) : nCopies);
    liste->SetPrinterNo(JobName, dlg->cbPrinter->currentIndex());
    dlg.reset();

    // Without a printer the letters open in the preview, which saves and mails them;
    // only the e-mail button opens the mail dialog by itself.
    const bool vis = bPreview || epost || !m_miljo->HarSkriver();
    report::PageModel sider;
    {
        // The main window rests while the letters render and print; a preview is shown
        // once it is back, so that the user can leaf through it.
        struct Hvile
        {
            TOrdreUtskriftMiljo &m;
            ~Hvile() { m.Gjenopprett(); }
        } hvile{*m_miljo};
        m_miljo->Suspender(!vis);
        std::unique_ptr<report::Report> r = report::Report::loadFile(FileName);
        const std::shared_ptr<void> data = binding(*r);
        r->floatFormat = Formater().sFloatFormat;
        r->dateFormat = Formater().sDateFormat;
        sider = r->render();
        if (!vis)
            for (int i = 0; i < kopier; ++i)
                m_miljo->Skriv(sider, skriver, i == 0 ? skuff1 : skuff2);
    }
    if (vis)
        m_miljo->ForhandsvisOgVent(sider, QFileInfo(FileName).completeBaseName(),
                                   {JobName, epost, iDocumentType});
    return true;
}
