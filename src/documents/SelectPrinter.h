#pragma once

#include "shared/GenericEmpty.h"

#include <QList>
#include <QString>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
namespace Ui {
class frmSelectPrinter;
}

// The printer dialog of the preview's print button: printer, page range, copies and
// tray; the printer and tray are remembered per print job.
class TfrmSelectPrinter : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmSelectPrinter(QWidget *parent = nullptr);
    ~TfrmSelectPrinter() override;

    bool Execute();

    QString sJobName;
    int PageCount = 0; // the pages of the report to print
    int PrinterIndex = -1;
    int NumCopies = 1;
    int FromPage = 0, ToPage = 0; // both 0: all pages
    QList<int> BinNumbers;
    // The chosen printer and tray index after OK.
    QString printerName() const;
    int outputBin() const;

    QComboBox *cbPrinter;
    QLabel *lblStatus;
    QRadioButton *rbAlle, *rbSider;
    QLineEdit *edFra, *edTil;
    QSpinBox *seAntall;
    QComboBox *cbSkuff;
    QPushButton *btnOK, *btnCancel, *btnStandard;

protected:
    void FormShow() override;
    void done(int result) override;

private:
    void cbPrinterChange();
    void btnStandardClick();
    void btnOKClick();
    void pageFieldExit(QLineEdit *edit);
    QString jobKey() const;
    std::unique_ptr<Ui::frmSelectPrinter> ui;
};
