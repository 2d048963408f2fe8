/*
 * Runs the print dialog, the printer selection dialog, the preview window and the generic report
 * as a user would, and checks what they show, store, print and export. Modal dialogs are answered
 * by callbacks registered on a ScriptedPrompt before the dialog opens; a callback clicks and reads
 * the widgets, and the locals it captured are compared afterwards. The cases share a test
 * environment, a directory of form files and a job list that are set up once, while stored
 * settings are cleared before each case. Printed output is judged by running pdfinfo and pdftotext
 * on PDF files, so both tools must be installed.
 */
#include "documents/CustomPreview.h"
#include "documents/PrintDialog.h"
#include "documents/Printers.h"
#include "documents/SelectPrinter.h"
#include "shared/GenericReportQR.h"
#include "orders/Formular.h"
#include "platform/data/memorytable.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "xlsxcells.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using testsupport::xlsxCells;

namespace {

const QString kJob = QStringLiteral("Faktura");
// The last part must equal kJob: the dialogs store their choices under the name of the job, and
// the cases read them back here.
const QString kKey = QStringLiteral("Printjob\\Faktura");

// Returns -1 if pdfinfo cannot start, the file is missing or the output has no page line, so a
// comparison with an expected count fails instead of passing by accident.
int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(-1);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// With MOLVEX_DIALOG_PNG set, a picture of the window to look at.
void lookAt(QWidget &w)
{
    // The value is a path prefix: "/tmp/a" and the window frmPrintDialog give
    // "/tmp/a_frmPrintDialog.png". A later picture of a window with the same object name replaces
    // the earlier one.
    const QString png = qEnvironmentVariable("MOLVEX_DIALOG_PNG");
    if (!png.isEmpty())
        w.grab().save(png + QLatin1Char('_') + w.objectName() + QStringLiteral(".png"));
}

// The "-" argument sends the text to standard output. A failed run gives an empty string, which
// would satisfy a "does not contain" check, so pair such a check with one for text that must be
// there.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A one-page report whose only text is `text`.
std::unique_ptr<report::Report> labelReport(const QString &text)
{
    // Each part is moved into its parent once it is filled in, so the label and the band may not
    // be used after their push_back. The caller owns the finished report.
    auto r = std::make_unique<report::Report>();
    auto band = std::make_unique<report::ReportBand>();
    band->type = report::BandType::Title;
    band->height = 20;
    auto label = std::make_unique<report::ReportElement>();
    label->name = QStringLiteral("qrlblEtikett");
    label->text = text;
    label->rect = QRectF(0, 0, 100, 10);
    band->elements.push_back(std::move(label));
    r->bands.push_back(std::move(band));
    return r;
}

// Builds pages that are already laid out, numbered from "Side 1" to "Side n". With n = 0 the model
// has a layout but no pages.
report::PageModel pagesOf(int n)
{
    report::PageModel m;
    m.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    for (int i = 1; i <= n; ++i) {
        report::Page p;
        report::PageItem it;
        it.rect = QRectF(20, 20, 100, 10);
        it.text = QStringLiteral("Side %1").arg(i);
        p.items << it;
        m.pages << p;
    }
    return m;
}

} // namespace

// Qt Test calls initTestCase once, then init before each test function and each data row. A slot
// ending in _data supplies the rows for the slot of the same name. Each case builds its own
// dialogs, so none depends on widgets left by another.
class tst_Dialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Filled in initTestCase and removed with its files when the test object is destroyed. A case
    // that needs a directory without forms makes its own.
    QTemporaryDir forms;
    TFormularListe jobs;

private Q_SLOTS:
    void initTestCase()
    {
        // Expected texts such as "1,50" have the Norwegian decimal comma, so the default locale is
        // fixed here instead of following the machine.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        env = std::make_unique<testsupport::TestEnvironment>();
        // The order matters, because cases pick printers by index: 0 is Kontor, 1 is HP LaserJet
        // (verksted) and 2 is Etikett.
        Printers::setInstalledForTesting({QStringLiteral("Kontor"),
                                          QStringLiteral("HP LaserJet (verksted)"),
                                          QStringLiteral("Etikett")},
                                         QStringLiteral("Kontor"));
        // Just the first two belong in the form list of the job: the third is a hidden file and
        // the fourth has another extension. Empty files will do, since the dialog cases check
        // names and paths, not contents.
        for (const char *f : {"Faktura.FAK", "Faktura_med_giro.FAK", ".skjult.FAK", "Tilbud.TIL"}) {
            QFile file(QDir(forms.path()).filePath(QLatin1String(f)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The preferred file and the copy count differ on purpose from what the cases expect.
        // Without stored settings the dialog is to give Faktura and 1 copy, so taking
        // Faktura_med_giro or 3 from the job would show up as a failure.
        TFormular *f = jobs.Add();
        f->JobName = kJob;
        f->Extention = QStringLiteral("FAK");
        f->UserPreferredFileName = QStringLiteral("Faktura_med_giro.FAK");
        f->Copies = 3;
        jobs.formularPath = [this] { return forms.path() + QLatin1Char('/'); };
    }
    // Without this a data row could find the printer name or copy count that the row before it had
    // stored.
    void init() { env->clearSettings(); }

    void formListAndRemembering()
    {
        testsupport::ScriptedPrompt prompt;
        QStringList listed;
        // The value returned by the callback serves as the outcome of the dialog. Here the click
        // on Cancel leaves Rejected in result(), which makes Execute return false.
        prompt.onDialog(QStringLiteral("frmPrintDialog"), [&](QDialog &d) {
            d.show();
            lookAt(d);
            auto *c = d.findChild<QComboBox *>(QStringLiteral("cbFormular"));
            for (int i = 0; i < c->count(); ++i)
                listed << c->itemText(i);
            // Index 2 differs from the first entry, so the stored name and number below must come
            // from this choice and not from a default.
            d.findChild<QComboBox *>(QStringLiteral("cbPrinter"))->setCurrentIndex(2);
            d.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            return d.result();
        });
        TfrmPrintDialog dlg;
        dlg.FormularListe = &jobs;
        dlg.FormularPath = forms.path();
        // With true, Execute runs the dialog and waits for the answer; withoutWaitingWritesNothing
        // covers false.
        QVERIFY(!dlg.Execute(kJob, true));
        QCOMPARE(listed,
                 (QStringList{QStringLiteral("Faktura"), QStringLiteral("Faktura_med_giro")}));
        // Cancel still stores the dialog's choices for the job.
        Registry reg;
        QCOMPARE(reg.stringOr(kKey, QStringLiteral("PrinterName"), QString()),
                 QStringLiteral("Etikett"));
        // The fallback -1 is no valid index, so a missing value cannot pass for a stored one.
        QCOMPARE(reg.integerOr(kKey, QStringLiteral("PrinterNo"), -1), 2);
        QCOMPARE(reg.stringOr(kKey, QStringLiteral("PreferredFileName"), QString()),
                 QStringLiteral("Faktura"));
        QCOMPARE(reg.integerOr(kKey, QStringLiteral("Copies"), -1), 1); // no stored value: 1
    }

    void storedPrinterName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("printerNo");
        QTest::addColumn<QString>("chosen");
        // Name and number disagree here: number 0 would give Kontor, but the installed name
        // Etikett decides.
        QTest::newRow("name wins") << "Etikett" << 0 << "Etikett";
        // No printer is called Borte, so the stored number 2 selects Etikett.
        QTest::newRow("unknown name keeps number") << "Borte" << 2 << "Etikett";
        // The full name is not installed, but the part before the parenthesis, "HP LaserJet",
        // matches an installed printer. That match goes before the number, as 0 would give Kontor.
        QTest::newRow("parenthesis")
            << "HP LaserJet (kontor på nett)" << 0 << "HP LaserJet (verksted)";
    }

    void storedPrinterName()
    {
        QFETCH(QString, name);
        QFETCH(int, printerNo);
        QFETCH(QString, chosen);
        Registry reg;
        // The settings must be in place before Execute, which reads them to fill the dialog.
        reg.writeString(kKey, QStringLiteral("PrinterName"), name);
        reg.writeInteger(kKey, QStringLiteral("PrinterNo"), printerNo);
        reg.writeInteger(kKey, QStringLiteral("Copies"), 4);
        testsupport::ScriptedPrompt prompt;
        QString seen;
        int copies = 0;
        prompt.onDialog(QStringLiteral("frmPrintDialog"), [&](QDialog &d) {
            d.show();
            seen = d.findChild<QComboBox *>(QStringLiteral("cbPrinter"))->currentText();
            copies = d.findChild<QSpinBox *>(QStringLiteral("medCopies"))->value();
            d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            return d.result();
        });
        TfrmPrintDialog dlg;
        dlg.FormularListe = &jobs;
        dlg.FormularPath = forms.path();
        QVERIFY(dlg.Execute(kJob, true));
        QCOMPARE(seen, chosen);
        QCOMPARE(copies, 4);
        // A plain OK leaves 0 here, as opposed to the 99 set by the mail button.
        QCOMPARE(dlg.iSendTo, 0);
    }

    // "S&end e-post" is shown for the current order and confirms the dialog as a mail
    // (iSendTo 99): the preview then mails the document.
    void mailButtonConfirmsAsMail()
    {
        testsupport::ScriptedPrompt prompt;
        // Both start as false, so the checks at the end also fail if the callback is not run.
        bool enabled = false, visible = false;
        prompt.onDialog(QStringLiteral("frmPrintDialog"), [&](QDialog &d) {
            d.show();
            d.findChild<QRadioButton *>(QStringLiteral("cbCurrent"))->click();
            auto *mail = d.findChild<QPushButton *>(QStringLiteral("btnEpost"));
            // The state is read before the click, because the click closes the dialog and
            // isVisible() would then be false in any case.
            enabled = mail->isEnabled();
            visible = mail->isVisible();
            QTest::mouseClick(mail, Qt::LeftButton);
            return d.result();
        });
        TfrmPrintDialog dlg;
        dlg.FormularListe = &jobs;
        dlg.FormularPath = forms.path();
        QVERIFY(dlg.Execute(kJob, true));
        QVERIFY(visible);
        QVERIFY(enabled);
        QCOMPARE(dlg.iSendTo, 99);
    }

    void rangeChecks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        // A range of one number is valid: both ends are included. An empty message column means
        // that no prompt may appear.
        QTest::newRow("equal") << "10"
                               << "10" << true << "";
        QTest::newRow("reversed") << "10"
                                  << "9" << false << "Du må taste inn et gyldig intervall!";
        QTest::newRow("blank to") << "10"
                                  << "  " << false << "Du må taste inn et gyldig intervall!";
        // The number check comes before the interval check, so the message names the faulty text
        // "1x" and says nothing of the range.
        QTest::newRow("no number") << "1x"
                                   << "9" << false << "'1x' er ikke en gyldig heltallsverdi.";
    }

    void rangeChecks()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        testsupport::ScriptedPrompt prompt;
        bool open = false, rangeEnabled = false;
        prompt.onDialog(QStringLiteral("frmPrintDialog"), [&](QDialog &d) {
            d.show();
            auto &pd = static_cast<TfrmPrintDialog &>(d);
            // The cast holds because the dialog with this object name is the TfrmPrintDialog
            // created below. The handler is called directly with the range button as sender.
            pd.cbCurrentClick(pd.cbRange);
            // Choosing a range must open the "from" field and hide the copy count. isVisibleTo
            // asks about the box relative to the dialog, so it does not depend on the dialog
            // itself being on screen.
            rangeEnabled = pd.edFra->isEnabled() && !pd.medCopies->isVisibleTo(&pd);
            pd.edFra->setText(from);
            pd.edTil->setText(to);
            pd.btnOK->click();
            // Refused input must leave the dialog open. The callback then has to cancel it, which
            // gives Execute the false that the refused rows expect.
            open = d.isVisible();
            if (open)
                pd.btnCancel->click();
            return d.result();
        });
        TfrmPrintDialog dlg;
        dlg.FormularListe = &jobs;
        dlg.FormularPath = forms.path();
        dlg.cbRange->setText(QStringLiteral("Fakturanr."));
        QCOMPARE(dlg.Execute(kJob, true), accepted);
        QCOMPARE(open, !accepted);
        QVERIFY(rangeEnabled);
        // Compares the whole list, so a second message fails the case just as a missing one does.
        QCOMPARE(prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void noFormsRefusesOk()
    {
        QTemporaryDir empty;
        testsupport::ScriptedPrompt prompt;
        prompt.onDialog(QStringLiteral("frmPrintDialog"), [&](QDialog &d) {
            d.show();
            d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            // Must be read before the click on Cancel, which closes the dialog and would hide
            // whether OK had already done so.
            const bool stillOpen = d.isVisible();
            d.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            return stillOpen ? int(QDialog::Rejected) : d.result();
        });
        TfrmPrintDialog dlg;
        dlg.FormularListe = &jobs;
        dlg.FormularPath = empty.path();
        QVERIFY(!dlg.Execute(kJob, true));
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Du må velge et formular!")});
    }

    void withoutWaitingWritesNothing()
    {
        {
            // The inner block destroys the dialog before the registry is examined, so settings
            // written during destruction would be noticed too.
            TfrmPrintDialog dlg;
            dlg.FormularListe = &jobs;
            dlg.FormularPath = forms.path();
            QVERIFY(dlg.Execute(kJob, false));
            // The show step selects the stored form entry, the first when none is stored.
            QCOMPARE(dlg.cbFormular->currentText(), QStringLiteral("Faktura"));
            // The list shows the bare form name, while chosenFile() gives the full path with the
            // extension.
            QCOMPARE(dlg.chosenFile(), QDir(forms.path()).filePath(QStringLiteral("Faktura.FAK")));
        }
        Registry reg;
        QVERIFY(!reg.keyExists(kKey));
    }

    void selectPrinter()
    {
        testsupport::ScriptedPrompt prompt;
        QString all, from, to, status;
        prompt.onDialog(QStringLiteral("frmSelectPrinter"), [&](QDialog &d) {
            d.show();
            auto &sp = static_cast<TfrmSelectPrinter &>(d);
            lookAt(d);
            all = sp.rbAlle->text();
            from = sp.edFra->text();
            to = sp.edTil->text();
            status = sp.lblStatus->text();
            sp.rbSider->setChecked(true);
            sp.edFra->setText(QStringLiteral("1a"));
            // setText does not emit editingFinished, so the signal is sent by hand to start the
            // check of the field. The invalid "1a" is then cleared, which is why the expected text
            // is "1|": the initial 1, the separator and nothing.
            Q_EMIT sp.edFra->editingFinished();
            from += QLatin1Char('|') + sp.edFra->text();
            sp.cbPrinter->setCurrentIndex(1);
            sp.cbSkuff->setCurrentIndex(4);
            sp.btnCancel->click();
            return d.result();
        });
        TfrmSelectPrinter dlg;
        // Set before Execute: the job name decides the registry key, and the page count gives both
        // the caption "Alle 7 sider" and the initial end of the range.
        dlg.sJobName = kJob;
        dlg.PageCount = 7;
        QVERIFY(!dlg.Execute());
        QCOMPARE(all, QStringLiteral("Alle 7 sider"));
        QCOMPARE(from, QStringLiteral("1|"));
        QCOMPARE(to, QStringLiteral("7"));
        QCOMPARE(status, QStringLiteral("Skriveren støtter ikke flere eksemplar"));
        Registry reg;
        // The dialog was cancelled, yet the printer and the tray index are stored, as with the
        // print dialog.
        QCOMPARE(reg.stringOr(kKey, QStringLiteral("PrinterName"), QString()),
                 QStringLiteral("HP LaserJet (verksted)"));
        QCOMPARE(reg.integerOr(kKey, QStringLiteral("OutputBin"), -1), 4);
    }

    void previewPrintsRangeAndCopies_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("printed");
        // The columns are pages, from, to, copies and the expected total. Pages 2 to 3 include
        // both ends, which makes 2.
        QTest::newRow("pages 2 to 3 of 5") << 5 << 2 << 3 << 1 << 2;
        QTest::newRow("3 copies") << 1 << 0 << 0 << 3 << 3;
        // From 0 to 0 stands for the whole report: 4 pages times 2 copies make 8.
        QTest::newRow("all twice") << 4 << 0 << 0 << 2 << 8;
    }

    void previewPrintsRangeAndCopies()
    {
        QFETCH(int, pages);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(int, printed);
        TfrmCustomPreview preview(pagesOf(pages));
        QTemporaryDir dir;
        // Copies end up as further pages in the PDF, so one page count checks both the range and
        // the copies.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("ut.pdf")));
        preview.PrintTo(printer, from, to, copies);
        QCOMPARE(pdfPages(dir.filePath(QStringLiteral("ut.pdf"))), printed);
    }

    // The zoom buttons speak Norwegian and step by ten percent, never below ten.
    void previewZoom()
    {
        TfrmCustomPreview preview(pagesOf(1));
        QCOMPARE(preview.btnZoomIn->text(), QStringLiteral("Zoom &inn"));
        QCOMPARE(preview.btnZoomOut->text(), QStringLiteral("&Zoom ut"));
        preview.btnZoomIn->click();
        // The first step up gives 110, so the preview starts at 100 percent.
        QCOMPARE(preview.zoomPercent(), 110);
        // Ten clicks bring 110 down to 10; the last two must have no effect.
        for (int i = 0; i < 12; ++i)
            preview.btnZoomOut->click();
        QCOMPARE(preview.zoomPercent(), 10);
    }

    void previewCaptionSaveAndOpen()
    {
        TfrmCustomPreview preview(pagesOf(1));
        QCOMPARE(preview.windowTitle(), QStringLiteral("Rapport uten navn - 1 side"));
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("r.mvr"));
        preview.SaveTo(saved);
        // Starts with three pages, so a count of 1 after OpenFrom shows that the loaded report has
        // replaced them.
        TfrmCustomPreview other(pagesOf(3));
        QCOMPARE(other.windowTitle(), QStringLiteral("Rapport uten navn - 3 sider"));
        other.OpenFrom(saved);
        QCOMPARE(other.pages().pageCount(), 1);
        QCOMPARE(other.windowTitle(),
                 QStringLiteral("Viser lagret rapport - %1 - 1 sider").arg(saved));
        // The try block lets the exact message be compared. QFAIL leaves the function if OpenFrom
        // returns without an error.
        try {
            other.OpenFrom(dir.filePath(QStringLiteral("borte.mvr")));
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Feil! Filen finnes ikke"));
        }
    }

    void etikett_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("setupAccepted");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("printed"); // pages in the printer's file; 0: nothing printed
        QTest::addColumn<bool>("closed");
        QTest::newRow("printed") << 0 << true << 1 << 1 << true;
        QTest::newRow("copies chosen in the set-up") << 0 << true << 3 << 3 << true;
        // This row and the next both print nothing, but the window tells them apart: an accepted
        // set-up closes the preview, a cancelled one leaves it open.
        QTest::newRow("tag set: set-up only") << 7 << true << 1 << 0 << true;
        QTest::newRow("set-up cancelled") << 0 << false << 1 << 0 << false;
    }

    void etikett()
    {
        QFETCH(int, tag);
        QFETCH(bool, setupAccepted);
        QFETCH(int, copies);
        QFETCH(int, printed);
        QFETCH(bool, closed);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("etikett.pdf"));
        // The preview gets a plain pointer, so the report must outlive it. Being declared first,
        // it is destroyed last.
        const auto master = labelReport(QStringLiteral("Etikett 4711"));
        testsupport::ScriptedPrompt prompt;
        bool setupRan = false;
        prompt.onDialog(QStringLiteral("dlgPrinterSetup"), [&](QDialog &d) {
            setupRan = true;
            // The user's choice in the set-up reaches the printer that prints.
            static_cast<QPrintDialog &>(d).printer()->setCopyCount(copies);
            return int(setupAccepted ? QDialog::Accepted : QDialog::Rejected);
        });
        TfrmCustomPreview preview(pagesOf(2));
        preview.setMasterReport(master.get());
        preview.masterReport()->Tag = tag;
        // The output is directed to a file before the button is clicked, because the label is
        // printed with the printer settings of the report and not with those of the preview.
        preview.masterReport()->PrinterSettings.setOutputFormat(QPrinter::PdfFormat);
        preview.masterReport()->PrinterSettings.setOutputFileName(out);
        preview.show();
        QVERIFY(preview.btnEtikett->isEnabled());
        preview.btnEtikett->click();
        QVERIFY(setupRan);
        QCOMPARE(preview.isVisible(), !closed);
        QCOMPARE(prompt.texts(), QStringList());
        // The absence of the file is checked instead of its page count, since pdfPages would give
        // -1 and not 0 for a missing file.
        if (printed == 0) {
            QVERIFY(!QFileInfo::exists(out));
            return;
        }
        // The master report is rendered again, not the previewed pages.
        QCOMPARE(pdfPages(out), printed);
        QVERIFY(pdfText(out).contains(QStringLiteral("Etikett 4711")));
        QVERIFY(!pdfText(out).contains(QStringLiteral("Side 1")));
    }

    void etikettWithoutMaster()
    {
        TfrmCustomPreview preview(pagesOf(1));
        preview.show();
        QVERIFY(!preview.btnEtikett->isEnabled());
        // A saved report opened in the preview has no live report behind it.
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("r.mvr"));
        preview.SaveTo(saved);
        const auto master = labelReport(QStringLiteral("Etikett"));
        preview.setMasterReport(master.get());
        QVERIFY(preview.btnEtikett->isEnabled());
        // Opening a saved report must both drop the pointer and disable the button, or the label
        // would be printed from a report that does not belong to the pages shown.
        preview.OpenFrom(saved);
        QVERIFY(!preview.btnEtikett->isEnabled());
        QVERIFY(!preview.masterReport());
    }

    void excelOnlyWithDataset()
    {
        TfrmCustomPreview without(pagesOf(1));
        // isVisible() is false for all children of a window that is not shown, so without this
        // call the two checks below would prove nothing.
        without.show();
        QVERIFY(!without.btnExcel->isVisible());
        QVERIFY(!without.dbgGrunnlag->isVisible());
        MemoryTable t;
        t.addField(QStringLiteral("A"), QMetaType(QMetaType::QString));
        t.open();
        TfrmCustomPreview with(pagesOf(1));
        // The table has no rows: being connected to a dataset is enough for the Excel button to
        // appear.
        with.dsReportScript->setDataset(&t);
        with.show();
        QVERIFY(with.btnExcel->isVisible());
        QVERIFY(!with.dbgGrunnlag->isVisible());
    }

    void excelExportsEveryRowAndColumn()
    {
        MemoryTable t;
        t.addField(QStringLiteral("KU_NAVN"), QMetaType(QMetaType::QString))
            .setDisplayLabel(QStringLiteral("Kunde"));
        t.addField(QStringLiteral("ANTALL"), QMetaType(QMetaType::Int));
        t.addField(QStringLiteral("BELOP"), QMetaType(QMetaType::Double))
            .setDisplayFormat(QStringLiteral("0.00"));
        t.addField(QStringLiteral("DATO"), QMetaType(QMetaType::QDate));
        // Hidden on purpose: the export must include this column anyway, as E1 to E4 below show.
        t.addField(QStringLiteral("SKJULT"), QMetaType(QMetaType::QString)).setVisible(false);
        t.open();
        // The rows cover Norwegian letters, characters that need escaping in XML, nulls, zeros, a
        // negative number and an early date. Values are in the order in which the fields were
        // added.
        const QList<QVariantList> rows = {
            {QStringLiteral("Ærlig Øystein Åsen"), 3, 1234.5, QDate(2026, 5, 17),
             QStringLiteral("x")},
            {QStringLiteral("A & B <AS>"), QVariant(), -0.25, QVariant(), QVariant()},
            {QStringLiteral("Siste"), 0, 0.0, QDate(1900, 3, 1), QStringLiteral("y")},
        };
        for (const auto &r : rows) {
            t.append();
            for (int c = 0; c < r.size(); ++c)
                t.field(c).setValue(r[c]);
            t.post();
        }
        // Appending leaves the table on its last row. Going back to the first lets the later
        // recNo() check notice an export that walks the rows and stays at the end.
        t.setRecNo(1);

        QTemporaryDir priv;
        testsupport::RecordingLauncher launcher;
        testsupport::ScriptedPrompt prompt;
        TfrmCustomPreview preview(pagesOf(1));
        preview.PrivPath = priv.path();
        preview.dsReportScript->setDataset(&t);
        preview.resize(1000, 700);
        preview.show();
        lookAt(preview);
        preview.btnExcel->click();

        const QString file = QDir(priv.path()).filePath(QStringLiteral("grunnlag.xlsx"));
        QCOMPARE(prompt.texts(), QStringList());
        QCOMPARE(launcher.documents, QStringList{file});
        QCOMPARE(t.recNo(), 1); // the export does not move the report's row
        QMap<QString, int> styles;
        const auto cells = xlsxCells(file, &styles);
        // Spreadsheet dates are day counts from 30 December 1899: 1 March 1900 gives 61 and 17 May
        // 2026 gives 46159. This matches Excel from 1 March 1900 on; earlier dates differ by one
        // because Excel counts a 29 February 1900.
        auto serial = [](const QDate &d) { return QString::number(QDate(1899, 12, 30).daysTo(d)); };
        // A1 is the display label, while the fields without one use their names. B3, D3 and E3 are
        // left out because their values are null, whereas a zero gives a cell. The display format
        // does not touch the stored number: C2 is 1234.5, not 1234.50.
        const QMap<QString, QString> expected = {
            {"A1", "Kunde"},
            {"B1", "ANTALL"},
            {"C1", "BELOP"},
            {"D1", "DATO"},
            {"E1", "SKJULT"},
            {"A2", QStringLiteral("Ærlig Øystein Åsen")},
            {"B2", "3"},
            {"C2", "1234.5"},
            {"D2", serial(QDate(2026, 5, 17))},
            {"E2", "x"},
            {"A3", "A & B <AS>"},
            {"C3", "-0.25"},
            {"A4", "Siste"},
            {"B4", "0"},
            {"C4", "0"},
            {"D4", serial(QDate(1900, 3, 1))},
            {"E4", "y"},
        };
        QCOMPARE(cells, expected);
        QVERIFY(styles["D2"] != 0); // a date cell, not a bare number
        QCOMPARE(styles["D4"], styles["D2"]);

        // A second export replaces the file with the rows as they are now.
        t.first();
        // Two rows remain, so "A & B <AS>" moves up to row 2 and "Siste" to row 3. An A4 left in
        // the file would mean that old content had survived.
        t.deleteRecord();
        preview.btnExcel->click();
        QCOMPARE(launcher.documents.size(), 2);
        const auto again = xlsxCells(file);
        QCOMPARE(again.value(QStringLiteral("A2")), QStringLiteral("A & B <AS>"));
        QVERIFY(!again.contains(QStringLiteral("A4")));
    }

    void excelWriteFailure()
    {
        MemoryTable t;
        t.addField(QStringLiteral("A"), QMetaType(QMetaType::QString));
        t.open();
        QTemporaryDir priv;
        testsupport::RecordingLauncher launcher;
        testsupport::ScriptedPrompt prompt;
        TfrmCustomPreview preview(pagesOf(1));
        // This directory does not exist, which makes writing the file fail.
        preview.PrivPath = QDir(priv.path()).filePath(QStringLiteral("finnes-ikke"));
        preview.dsReportScript->setDataset(&t);
        preview.show();
        preview.btnExcel->click();
        QCOMPARE(prompt.texts(),
                 QStringList{QStringLiteral("Kunne ikke skrive filen %1.")
                                 .arg(QDir::toNativeSeparators(
                                     QDir(preview.PrivPath).filePath("grunnlag.xlsx")))});
        // After a failed write nothing may be opened, and the preview stays usable.
        QVERIFY(launcher.documents.isEmpty());
        QVERIFY(preview.isVisible());
    }

    void reportBaseFormats()
    {
        MemoryTable t, innstill;
        // The format of the field itself would give four decimals. The expected "1,50" shows that
        // the report's float format takes its place.
        t.addField(QStringLiteral("F"), QMetaType(QMetaType::Double))
            .setDisplayFormat(QStringLiteral("0.0000"));
        t.addField(QStringLiteral("I"), QMetaType(QMetaType::Int));
        t.addField(QStringLiteral("D"), QMetaType(QMetaType::QDateTime));
        t.addField(QStringLiteral("DD"), QMetaType(QMetaType::QDate))
            .setDisplayFormat(QStringLiteral("yyyy"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("F")).setValue(1.5);
        t.fieldByName(QStringLiteral("I")).setValue(3);
        t.fieldByName(QStringLiteral("D")).setValue(QDateTime(QDate(2026, 5, 17), QTime(8, 0)));
        t.fieldByName(QStringLiteral("DD")).setValue(QDate(2026, 5, 17));
        t.post();
        innstill.addField(QStringLiteral("IN_NAVN"), QMetaType(QMetaType::QString));
        innstill.open();
        innstill.append();
        innstill.fieldByName(QStringLiteral("IN_NAVN")).setValue(QStringLiteral("Berg Bil AS"));
        innstill.post();

        TfrmGenericReportQR rep;
        // In these patterns mm is the month, not minutes as in Qt's own date formats: 17 May 2026
        // becomes 17.05.2026.
        QString floatFormat = QStringLiteral("0.00"), dateFormat = QStringLiteral("dd.mm.yyyy");
        // The formats are supplied as functions that read the local variables, so a changed
        // variable takes effect at the next Prepare without setting up the report again.
        rep.floatFormatSource = [&] { return floatFormat; };
        rep.dateFormatSource = [&] { return dateFormat; };
        rep.qrReport->setDataset(QStringLiteral("T"), &t);
        rep.qrReport->setDataset(QStringLiteral("INNSTILL"), &innstill);
        // Must be the name under which the table was registered above. Its single row gives one
        // detail band, so each element name occurs once there.
        rep.qrReport->detailDataset = QStringLiteral("T");
        rep.qrlblTitle->text = QStringLiteral("Testrapport");
        auto *detail = rep.addBand(report::BandType::Detail, QStringLiteral("qrbDetail"), 6);
        // Each element is named after its field, so the results can be looked up by field name.
        for (const char *f : {"F", "I", "D", "DD"})
            rep.addElement(detail, report::ReportElement::DataField, QLatin1String(f),
                           QRectF(0, 0, 30, 5))
                ->expression = QLatin1String(f);
        rep.addElement(detail, report::ReportElement::Expr, QStringLiteral("N"),
                       QRectF(40, 0, 30, 5))
            ->expression = QStringLiteral("I * 2");
        // Prepares the report anew on each call and maps element names on the first page to their
        // texts. If a name occurred twice, the later item would win.
        auto texts = [&] {
            QMap<QString, QString> out;
            const auto m = rep.Prepare();
            for (const auto &i : m.pages[0].items)
                out[i.element] = i.text;
            return out;
        };
        auto a = texts();
        QCOMPARE(a["F"], QStringLiteral("1,50"));
        QCOMPARE(a["I"], QStringLiteral("3"));
        QCOMPARE(a["D"], QStringLiteral("17.05.2026"));
        QCOMPARE(a["DD"], QStringLiteral("2026")); // date-only keeps its own
        QCOMPARE(a["N"], QStringLiteral("6,00"));  // an integer expression gets the float format
        QCOMPARE(a["qrsysSidenr"], QStringLiteral("Side 1"));
        QVERIFY(a["qrsysDatoOgTid"].startsWith(QStringLiteral("Skrevet ut  ")));
        QCOMPARE(a["qrApplicationName"], QStringLiteral("Molvex "));
        QCOMPARE(a["qrdbtCompanyName"], QStringLiteral("Berg Bil AS"));
        QCOMPARE(a["qrlblTitle"], QStringLiteral("Testrapport"));
        floatFormat = QStringLiteral("0.000");
        dateFormat = QStringLiteral("yyyy-mm-dd");
        a = texts();
        QCOMPARE(a["F"], QStringLiteral("1,500"));
        QCOMPARE(a["D"], QStringLiteral("2026-05-17"));
        // A field its dataset lacks: the report does not print.
        rep.addElement(detail, report::ReportElement::DataField, QStringLiteral("X"), QRectF())
            ->expression = QStringLiteral("MANGLER");
        // Kept last, because the faulty element stays in the report and a further Prepare would
        // fail as well.
        QVERIFY_THROWS_EXCEPTION(Error, rep.Prepare());
    }
};

// Creates the main function with a QApplication, which the widgets need. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
