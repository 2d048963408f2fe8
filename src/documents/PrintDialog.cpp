/*
 * Lets the user choose printer, trays, form, copies and scope for one named print job and
 * remembers the choices per job in the registry. Execute sets the job name first, because the
 * registry key and the form's file extension both depend on it, then fills the form list and
 * preselects from the job's settings in FormularListe. FormShow lays the stored registry values
 * over that, the click handlers keep the controls consistent, and btnOKClick checks the input
 * before accepting. Closing goes through done, which writes the values that FormShow reads the
 * next time.
 */
#include "PrintDialog.h"

#include "Printers.h"
#include "foundation/Installasjon.h"
#include "orders/Formular.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "ui_frmPrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

TfrmPrintDialog::TfrmPrintDialog(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(std::make_unique<Ui::frmPrintDialog>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The members are plain aliases for the widgets that setupUi has just created, so they must
    // not be read before this point.
    cbCurrent = ui->cbCurrent;
    cbGivenStatus = ui->cbGivenStatus;
    cbRange = ui->cbRange;
    cbSamleFakturaAlle = ui->cbSamleFakturaAlle;
    cbSamleFakturaEn = ui->cbSamleFakturaEn;
    edFra = ui->edFra;
    edTil = ui->edTil;
    lFraTil = ui->lFraTil;
    lblRange = ui->lblRange;
    cbPrinter = ui->cbPrinter;
    cbFormular = ui->cbFormular;
    cbOutputBin = ui->cbOutputBin;
    cbOutputBin2 = ui->cbOutputBin2;
    lblOutputBin2 = ui->lblOutputBin2;
    lblCopies = ui->lblCopies;
    cbPreview = ui->cbPreview;
    cbSorterAnsatt = ui->cbSorterAnsatt;
    medCopies = ui->medCopies;
    btnOK = ui->btnOK;
    btnEpost = ui->btnEpost;
    btnCancel = ui->btnCancel;
    btnSetup = ui->btnSetup;
    imgEfaktura = ui->imgEfaktura;
    cbOutputBin->addItems(Printers::defaultBinNames());
    cbOutputBin2->addItems(Printers::defaultBinNames());

    // The system's printers, the default one selected.
    cbPrinter->addItems(Printers::names());
    cbPrinter->setCurrentIndex(int(Printers::names().indexOf(Printers::defaultName())));

    // The clicked signal comes from user clicks and not from setChecked, so the setChecked call in
    // cbCurrentClick does not trigger the handler again.
    for (QRadioButton *rb :
         {cbCurrent, cbGivenStatus, cbRange, cbSamleFakturaAlle, cbSamleFakturaEn})
        connect(rb, &QRadioButton::clicked, this, [this, rb] { cbCurrentClick(rb); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
    connect(btnEpost, &QPushButton::clicked, this, [this] { btnOKClick(btnEpost); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSetup, &QPushButton::clicked, this, [this] { btnSetupClick(); });
    // The activated signal is sent only when the user picks an entry. Code that sets the index
    // itself must call cbPrinterChange afterwards, as FormShow and btnSetupClick do.
    connect(cbPrinter, &QComboBox::activated, this, [this] { cbPrinterChange(); });

    // The leading :: is needed because the member of the same name hides the global function. The
    // result may be null, and the other methods test for that.
    FormularListe = ::FormularListe();
    FormularPath = Installasjon().FormularPath;
}

// Defined here, where Ui::frmPrintDialog is a complete type and can be deleted.
TfrmPrintDialog::~TfrmPrintDialog() = default;

QString TfrmPrintDialog::jobKey() const
{
    return QStringLiteral("Printjob\\") + sJobName;
}

QString TfrmPrintDialog::chosenFile() const
{
    const QString ext = FormularListe ? FormularListe->GetExtention(sJobName) : QString();
    const QString navn = cbFormular->currentText() + QLatin1Char('.') + ext;
    // The list shows the forms whatever the case of their extension ("service.srv" of a
    // job whose extension is "SRV"): the file is the one on disk.
    const QDir mappe(FormularPath);
    if (!mappe.exists(navn)) {
        // Name filters in QDir ignore case unless QDir::CaseSensitive is given, so "service.SRV"
        // finds "service.srv".
        const QStringList treff = mappe.entryList({navn}, QDir::Files);
        if (!treff.isEmpty())
            return mappe.filePath(treff.first());
    }
    // Reached both for an exact match and when nothing matched, so the returned path need not
    // exist on disk.
    return mappe.filePath(navn);
}

bool TfrmPrintDialog::Execute(const QString &JobName, bool Show)
{
    sJobName = JobName;
    cbFormular->clear();
    const QString ext = FormularListe ? FormularListe->GetExtention(JobName) : QString();
    if (!ext.isEmpty()) {
        const QStringList files =
            QDir(FormularPath).entryList({QStringLiteral("*.") + ext}, QDir::Files, QDir::Name);
        // The last four characters, a dot and a three-letter extension, are cut off: "service.srv"
        // is listed as "service". chosenFile puts the extension back on.
        for (const QString &f : files)
            if (!f.startsWith(QLatin1Char('.')))
                cbFormular->addItem(f.left(f.size() - 4));
    }
    if (FormularListe) {
        // Only the low byte serves as the index: a value of 259 would select entry 3.
        cbOutputBin->setCurrentIndex(int(FormularListe->GetOutputBin(JobName)) & 0xFF);
        cbOutputBin2->setCurrentIndex(int(FormularListe->GetOutputBin2(JobName)) & 0xFF);
        QString fileToUse;
        try {
            fileToUse = FormularListe->GetFileToUse(JobName);
        } catch (const platform::Error &) {
            // An unknown job has no file of its own; the list stays unselected.
        }
        cbPreview->setChecked(FormularListe->GetPreview(JobName));
        medCopies->setValue(FormularListe->GetCopies(JobName));
        const int printerNo = FormularListe->GetPrinterNo(JobName);
        // With -1 or a number past the end of the list, the default printer selected in the
        // constructor stays.
        if (printerNo != -1 && printerNo < cbPrinter->count())
            cbPrinter->setCurrentIndex(printerNo);
        // The job's own form may be missing from the folder (a default name no shipped
        // form has, or a form deleted since): the first form of the job's kind is chosen
        // then, never a file without a name.
        const int valgt = cbFormular->findText(QFileInfo(fileToUse).completeBaseName());
        // The list holds names without extension, hence the base name in the search. If the folder
        // has no form of this kind the index is -1, and btnOKClick then refuses to accept.
        cbFormular->setCurrentIndex(valgt >= 0 ? valgt : cbFormular->count() > 0 ? 0 : -1);
    }
    if (!Show) {
        // Shown without waiting and counted as confirmed; the caller frees it unclosed.
        m_noWait = true;
        show();
        return true;
    }
    // True covers both the OK and the e-mail button; iSendTo tells them apart.
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

void TfrmPrintDialog::FormShow()
{
    TfrmGenericEmpty::FormShow();
    // isVisibleTo answers whether the image would show once the dialog does, even while the dialog
    // itself is hidden. The answer is kept because cbCurrentClick hides the image and may only
    // bring it back if it was there from the start.
    bShowEfakturaImg = imgEfaktura->isVisibleTo(this);
    cbRange->setEnabled(cbRange->isVisibleTo(this));
    edFra->setVisible(cbRange->isVisibleTo(this));
    edTil->setVisible(cbRange->isVisibleTo(this));
    lblRange->setVisible(cbRange->isVisibleTo(this));
    platform::Registry reg;
    const QString key = jobKey();
    if (auto v = reg.readInteger(key, QStringLiteral("Copies")))
        medCopies->setValue(*v);
    else
        medCopies->setValue(1);
    cbPreview->setChecked(reg.boolOr(key, QStringLiteral("Preview"), true));
    cbSorterAnsatt->setChecked(reg.boolOr(key, QStringLiteral("SorterAnsatt"), false));
    const int printerNo = reg.integerOr(key, QStringLiteral("PrinterNo"), 0);
    if (printerNo >= 0 && printerNo < cbPrinter->count())
        cbPrinter->setCurrentIndex(printerNo);
    const int byName = Printers::FinnSkriverUtFraNavn(
        Printers::names(), reg.stringOr(key, QStringLiteral("PrinterName"), QString()));
    if (byName != -1)
        cbPrinter->setCurrentIndex(byName); // the name wins over the number
    // Must run before the trays are selected below, since it rebuilds both tray lists for the
    // printer just chosen.
    cbPrinterChange();
    // A stored index outside the list leaves the current selection alone: 7 is ignored when there
    // are five entries.
    auto select = [](QComboBox *c, int i) {
        if (i >= 0 && i < c->count())
            c->setCurrentIndex(i);
    };
    select(cbOutputBin, reg.integerOr(key, QStringLiteral("OutputBin"), 0));
    select(cbOutputBin2, reg.integerOr(key, QStringLiteral("OutputBin2"), 0));
    select(cbFormular, reg.integerOr(key, QStringLiteral("PreferredFileNameNo"), 0));
}

void TfrmPrintDialog::cbPrinterChange()
{
    const QStringList bins = Printers::binNames(cbPrinter->currentText());
    for (QComboBox *c : {cbOutputBin, cbOutputBin2}) {
        // Read before clear, which resets it. The tray is kept by position, not by name: index 4
        // falls back to 0 when the new printer has three trays.
        const int i = c->currentIndex();
        c->clear();
        c->addItems(bins);
        c->setCurrentIndex(i >= 0 && i < c->count() ? i : 0);
    }
}

void TfrmPrintDialog::btnSetupClick()
{
    QPrinter printer;
    if (cbPrinter->currentIndex() >= 0)
        printer.setPrinterName(cbPrinter->currentText());
    // The printer object is local and only its name is carried back, so other settings made in the
    // system dialog are dropped.
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int i = cbPrinter->findText(printer.printerName());
    if (i < 0) {
        platform::showMessage(QStringLiteral("Klarte ikke å sette skriveren"));
        return;
    }
    cbPrinter->setCurrentIndex(i);
    cbPrinterChange();
}

void TfrmPrintDialog::cbCurrentClick(QRadioButton *Sender)
{
    Sender->setChecked(true);
    const bool current = Sender == cbCurrent;
    const bool given = Sender == cbGivenStatus;
    const bool range = Sender == cbRange;
    edFra->setEnabled(range);
    edTil->setEnabled(range);
    if (range)
        edFra->setFocus();
    // Second tray and copies apply to the current document and to a given status. For a range or
    // either cbSamleFaktura choice they are hidden, along with preview, employee sorting and
    // e-mail.
    const bool trayAndCopies = current || given;
    lblOutputBin2->setVisible(trayAndCopies);
    cbOutputBin2->setVisible(trayAndCopies);
    lblCopies->setVisible(trayAndCopies);
    medCopies->setVisible(trayAndCopies);
    cbPreview->setVisible(current);
    cbSorterAnsatt->setVisible(given);
    btnEpost->setVisible(current);
    imgEfaktura->setVisible(current && bShowEfakturaImg);
}

void TfrmPrintDialog::btnOKClick(QPushButton *sender)
{
    if (cbRange->isChecked()) {
        const QString fra = edFra->text().trimmed(), til = edTil->text().trimmed();
        bool okFra = true, okTil = true;
        const int a = fra.toInt(&okFra), b = til.toInt(&okTil);
        // Tested before the number check, because toInt also fails on an empty text and would give
        // the wrong message.
        if (fra.isEmpty() || til.isEmpty()) {
            platform::showMessage(QStringLiteral("Du må taste inn et gyldig intervall!"));
            return;
        }
        if (!okFra || !okTil) {
            // Names the first field that fails: "10" and "x" report 'x', while two bad values
            // report the first.
            platform::showError(
                QStringLiteral("'%1' er ikke en gyldig heltallsverdi.").arg(okFra ? til : fra));
            return;
        }
        // Equal ends are accepted, so 5 to 5 is a range of one.
        if (b < a) {
            platform::showMessage(QStringLiteral("Du må taste inn et gyldig intervall!"));
            return;
        }
    }
    if (cbFormular->currentText().isEmpty()) {
        platform::showMessage(QStringLiteral("Du må velge et formular!"));
        return;
    }
    // Set before accept, so the value is in place when Execute returns to its caller.
    iSendTo = sender == btnEpost ? 99 : 0;
    accept();
}

void TfrmPrintDialog::done(int result)
{
    // Every way of closing remembers the choices for the job.
    platform::Registry reg;
    // Both accept and reject end in done, so Cancel stores the values too. FormShow reads back all
    // of them except PreferredFileName; the form is restored from PreferredFileNameNo.
    const QString key = jobKey();
    reg.writeString(key, QStringLiteral("PreferredFileName"), cbFormular->currentText());
    reg.writeInteger(key, QStringLiteral("Copies"), medCopies->value());
    reg.writeBool(key, QStringLiteral("SorterAnsatt"), cbSorterAnsatt->isChecked());
    reg.writeBool(key, QStringLiteral("Preview"), cbPreview->isChecked());
    reg.writeInteger(key, QStringLiteral("OutputBin"), cbOutputBin->currentIndex());
    reg.writeInteger(key, QStringLiteral("OutputBin2"), cbOutputBin2->currentIndex());
    reg.writeInteger(key, QStringLiteral("PrinterNo"), cbPrinter->currentIndex());
    reg.writeString(key, QStringLiteral("PrinterName"), cbPrinter->currentText());
    reg.writeInteger(key, QStringLiteral("PreferredFileNameNo"), cbFormular->currentIndex());
    TfrmGenericEmpty::done(result);
}
