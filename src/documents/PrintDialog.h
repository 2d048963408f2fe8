#pragma once

#include "shared/GenericEmpty.h"

#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TFormularListe;
namespace Ui {
class frmPrintDialog;
}

// The choices of one print job: which documents, form file, printer, trays, copies,
// preview, print or e-mail. Only collects and remembers them per job; the caller prints.
class TfrmPrintDialog : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmPrintDialog(QWidget *parent = nullptr);
    ~TfrmPrintDialog() override;

    QString sJobName;
    int iSendTo = 0;
    // The print-job list and the form folder; the main window's by default.
    TFormularListe *FormularListe = nullptr;
    QString FormularPath;

    bool Execute(const QString &JobName, bool Show);
    void cbCurrentClick(QRadioButton *Sender);
    // The chosen form file: the form folder, the entry, "." and the job's extension.
    QString chosenFile() const;

    QRadioButton *cbCurrent, *cbGivenStatus, *cbRange, *cbSamleFakturaAlle, *cbSamleFakturaEn;
    QLineEdit *edFra, *edTil;
    QLabel *lFraTil, *lblRange;
    QComboBox *cbPrinter, *cbFormular, *cbOutputBin, *cbOutputBin2;
    QLabel *lblOutputBin2, *lblCopies;
    QCheckBox *cbPreview, *cbSorterAnsatt;
    QSpinBox *medCopies;
    QPushButton *btnOK, *btnEpost, *btnCancel, *btnSetup;
    QLabel *imgEfaktura;

protected:
    void FormShow() override;
    void done(int result) override;

private:
    void btnOKClick(QPushButton *sender);
    void cbPrinterChange();
    void btnSetupClick();
    QString jobKey() const;
    bool bShowEfakturaImg = false;
    bool m_noWait = false;
    std::unique_ptr<Ui::frmPrintDialog> ui;
};
