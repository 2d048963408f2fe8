/*
 * Runs a print dialog for a named job and hands the choices back through public members and
 * getters. The caller sets sJobName, PageCount and the other inputs before Execute; FormShow then
 * fills the controls from them and from the values stored for the job. OK copies the page range
 * and number of copies into the members, while printer and tray are read straight from the combo
 * boxes, so the dialog must still exist when the caller asks for them.
 */
#include "SelectPrinter.h"

#include "Printers.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "ui_frmSelectPrinter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>

TfrmSelectPrinter::TfrmSelectPrinter(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(std::make_unique<Ui::frmSelectPrinter>())
{
    ui->setupUi(this);
    cbPrinter = ui->cbPrinter;
    lblStatus = ui->lblStatus;
    rbAlle = ui->rbAlle;
    rbSider = ui->rbSider;
    edFra = ui->edFra;
    edTil = ui->edTil;
    seAntall = ui->seAntall;
    cbSkuff = ui->cbSkuff;
    btnOK = ui->btnOK;
    btnCancel = ui->btnCancel;
    btnStandard = ui->btnStandard;

    auto enableRange = [this] {
        edFra->setEnabled(rbSider->isChecked());
        edTil->setEnabled(rbSider->isChecked());
    };
    // Run once by hand, because toggled only fires on a later change.
    enableRange();
    connect(rbSider, &QRadioButton::toggled, this, enableRange);
    connect(edFra, &QLineEdit::editingFinished, this, [this] { pageFieldExit(edFra); });
    connect(edTil, &QLineEdit::editingFinished, this, [this] { pageFieldExit(edTil); });
    connect(cbPrinter, &QComboBox::activated, this, [this] { cbPrinterChange(); });
    connect(btnStandard, &QPushButton::clicked, this, [this] { btnStandardClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSelectPrinter::~TfrmSelectPrinter() = default;

QString TfrmSelectPrinter::jobKey() const
{
    // A sJobName of "Faktura" gives the key "Printjob\Faktura". FormShow reads and done writes
    // under it, so the name must not change in between.
    return QStringLiteral("Printjob\\") + sJobName;
}

bool TfrmSelectPrinter::Execute()
{
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

QString TfrmSelectPrinter::printerName() const
{
    return cbPrinter->currentText();
}

int TfrmSelectPrinter::outputBin() const
{
    return cbSkuff->currentIndex();
}

void TfrmSelectPrinter::FormShow()
{
    TfrmGenericEmpty::FormShow();
    lblStatus->setText(QStringLiteral("Vennligst vent..."));
    seAntall->setValue(qMax(1, NumCopies));
    cbPrinter->clear();
    cbPrinter->addItems(Printers::names());
    if (PrinterIndex >= 0 && PrinterIndex < cbPrinter->count())
        cbPrinter->setCurrentIndex(PrinterIndex);
    rbAlle->setText(QStringLiteral("Alle ") + QString::number(PageCount) +
                    QStringLiteral(" sider"));
    edFra->setText(QStringLiteral("1"));
    edTil->setText(QString::number(PageCount));
    platform::Registry reg;
    // Looked up after PrinterIndex is applied, so a remembered printer that is found wins over the
    // caller's.
    const int found = Printers::FinnSkriverUtFraNavn(
        Printers::names(), reg.stringOr(jobKey(), QStringLiteral("PrinterName"), QString()));
    if (found >= 0)
        cbPrinter->setCurrentIndex(found);
    cbSkuff->clear();
    cbSkuff->addItems(Printers::binNames(cbPrinter->currentText(), &BinNumbers));
    const int bin = reg.integerOr(jobKey(), QStringLiteral("OutputBin"), 0);
    // Selected before cbPrinterChange runs, as that refills the list and keeps the current index.
    // With three trays a stored 2 stays 2; with two trays it becomes 0.
    cbSkuff->setCurrentIndex(bin >= 0 && bin < cbSkuff->count() ? bin : 0);
    QCoreApplication::processEvents();
    cbPrinterChange();
}

void TfrmSelectPrinter::cbPrinterChange()
{
    // Taken before clear, which resets the index to -1.
    const int tray = cbSkuff->currentIndex();
    lblStatus->setText(Printers::supportsCopies(cbPrinter->currentText())
                           ? QStringLiteral("Skriveren støtter flere eksemplar")
                           : QStringLiteral("Skriveren støtter ikke flere eksemplar"));
    cbSkuff->clear();
    cbSkuff->addItems(Printers::binNames(cbPrinter->currentText(), &BinNumbers));
    cbSkuff->setCurrentIndex(tray >= 0 && tray < cbSkuff->count() ? tray : 0);
}

void TfrmSelectPrinter::btnStandardClick()
{
    const int i = int(Printers::names().indexOf(Printers::defaultName()));
    if (i >= 0)
        cbPrinter->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, so the status text and the trays have to be
    // refreshed here.
    cbPrinterChange();
}

void TfrmSelectPrinter::pageFieldExit(QLineEdit *edit)
{
    // An empty field matches too, and btnOKClick reads it as 0; "2-4" does not match and is
    // cleared.
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    if (!digits.match(edit->text()).hasMatch())
        edit->clear();
}

void TfrmSelectPrinter::btnOKClick()
{
    pageFieldExit(edFra);
    pageFieldExit(edTil);
    // Reset first, so that a range from an earlier OK does not survive when all pages are chosen.
    FromPage = 0;
    ToPage = 0;
    NumCopies = seAntall->value();
    if (rbSider->isChecked()) {
        FromPage = edFra->text().toInt();
        ToPage = edTil->text().toInt();
    }
    accept();
}

void TfrmSelectPrinter::done(int result)
{
    // Every way of closing remembers the printer and tray of the job.
    platform::Registry reg;
    // The tray is stored as its position in the list; an empty list stores -1, which FormShow
    // turns into 0.
    reg.writeInteger(jobKey(), QStringLiteral("OutputBin"), cbSkuff->currentIndex());
    reg.writeString(jobKey(), QStringLiteral("PrinterName"), cbPrinter->currentText());
    TfrmGenericEmpty::done(result);
}
