#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
namespace Ui {
class frmVelgEpostAdresse;
}

// Where a document goes by e-mail: recipient, sender, heading, message, extra
// attachments, Outlook (the desktop's mail program), read receipt and SMS notice. It
// only collects the choices; the caller fills it, runs it and sends.
class TfrmVelgEpostAdresse : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVelgEpostAdresse(QWidget *parent = nullptr);
    ~TfrmVelgEpostAdresse() override;

    // The document to be sent ("Se dokument" opens it).
    QString AFileName;

    // Modal through the prompt service; true on OK.
    bool Execute();
    // The sender field follows the Outlook box; the caller runs it once before showing.
    void cbSendViaOutlookClick();
    // OK needs a recipient with "@" and, unless Outlook sends, a sender with "@".
    void UpdateOK();
    // The attachment list's files.
    QStringList Vedlegg() const;

    QCheckBox *cbSendViaOutlook, *cbLesebekreftelse, *cbSendSMSVarsel;
    QLineEdit *edFromMailAddress, *edMailAddress, *edHeading;
    QPlainTextEdit *memMelding;
    QListWidget *lbAttachments;
    QPushButton *btnVedlegg, *btnView, *OKBtn, *CancelBtn;

    // The registry key of the remembered choices.
    static QString registryKey();
    // The box "Send via Outlook" stands for handing the mail to the desktop's mail
    // program (xdg-email); without that program it is hidden and off.
    static QString Epostprogram();

protected:
    void done(int result) override;
    void reject() override;

private:
    void btnVedleggClick();
    void CancelBtnClick();
    void lagre();
    bool m_epostprogram = false;
    std::unique_ptr<Ui::frmVelgEpostAdresse> ui;
};
