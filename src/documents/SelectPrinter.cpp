#include "SelectPrinter.h"

#include "Printers.h"
#include "platform/prompt.h"
#include "platform/registry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmSelectPrinter::TfrmSelectPrinter(QWidget *parent) : TfrmGenericEmpty(parent)
{
    setObjectName(QStringLiteral("frmSelectPrinter"));
    setWindowTitle(QStringLiteral("Velg skriver"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbPrinter = new QComboBox(this);
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    form->addRow(QStringLiteral("&Skriver:"), cbPrinter);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    form->addRow(QString(), lblStatus);
    lay->addLayout(form);

    auto *range = new QGroupBox(QStringLiteral("Utvalg av sider: "), this);
    auto *rl = new QHBoxLayout(range);
    rbAlle = new QRadioButton(QStringLiteral("&Alle sider"), range);
    rbAlle->setObjectName(QStringLiteral("rbAlle"));
    rbAlle->setChecked(true);
    rbSider = new QRadioButton(QStringLiteral("Sider"), range);
    rbSider->setObjectName(QStringLiteral("rbSider"));
    edFra = new QLineEdit(range);
    edFra->setObjectName(QStringLiteral("edFra"));
    edTil = new QLineEdit(range);
    edTil->setObjectName(QStringLiteral("edTil"));
    rl->addWidget(rbAlle);
    rl->addWidget(rbSider);
    rl->addWidget(new QLabel(QStringLiteral("&fra:"), range));
    rl->addWidget(edFra);
    rl->addWidget(new QLabel(QStringLiteral("&til:"), range));
    rl->addWidget(edTil);
    lay->addWidget(range);

    auto *copies = new QGroupBox(QStringLiteral("Eksemplar: "), this);
    auto *cl = new QFormLayout(copies);
    seAntall = new QSpinBox(copies);
    seAntall->setObjectName(QStringLiteral("seAntall"));
    seAntall->setRange(1, 999);
    seAntall->setValue(1);
    cl->addRow(QStringLiteral("An&tall eksemplar:"), seAntall);
    cbSkuff = new QComboBox(copies);
    cbSkuff->setObjectName(QStringLiteral("cbSkuff"));
    cl->addRow(QStringLiteral("Velg Skuff:"), cbSkuff);
    lay->addWidget(copies);

    auto *buttons = new QHBoxLayout;
    btnStandard = new QPushButton(QStringLiteral("&Standard"), this);
    btnStandard->setObjectName(QStringLiteral("btnStandard"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnStandard);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);

    auto enableRange = [this] {
        edFra->setEnabled(rbSider->isChecked());
        edTil->setEnabled(rbSider->isChecked());
    };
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
    const int found = Printers::FinnSkriverUtFraNavn(
        Printers::names(), reg.stringOr(jobKey(), QStringLiteral("PrinterName"), QString()));
    if (found >= 0)
        cbPrinter->setCurrentIndex(found);
    cbSkuff->clear();
    cbSkuff->addItems(Printers::binNames(cbPrinter->currentText(), &BinNumbers));
    const int bin = reg.integerOr(jobKey(), QStringLiteral("OutputBin"), 0);
    cbSkuff->setCurrentIndex(bin >= 0 && bin < cbSkuff->count() ? bin : 0);
    QCoreApplication::processEvents();
    cbPrinterChange();
}

void TfrmSelectPrinter::cbPrinterChange()
{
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
    cbPrinterChange();
}

void TfrmSelectPrinter::pageFieldExit(QLineEdit *edit)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    if (!digits.match(edit->text()).hasMatch())
        edit->clear();
}

void TfrmSelectPrinter::btnOKClick()
{
    pageFieldExit(edFra);
    pageFieldExit(edTil);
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
    reg.writeInteger(jobKey(), QStringLiteral("OutputBin"), cbSkuff->currentIndex());
    reg.writeString(jobKey(), QStringLiteral("PrinterName"), cbPrinter->currentText());
    TfrmGenericEmpty::done(result);
}
