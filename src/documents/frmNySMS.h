#pragma once

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace Ui {
class frmNySMS;
}
namespace platform {
class DataSource;
class DatasetModel;
class Query;
} // namespace platform

// "Send ny SMS": one message to a customer. The recipient list holds the invoice
// recipients' and vehicle users' mobile numbers of the customers in a range; the caller
// fills it, proposes number and text, runs it and sends.
class TfrmNySMS : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaksTegn = 640;

    explicit TfrmNySMS(QWidget *parent = nullptr);
    ~TfrmNySMS() override;

    // Opens the recipient list for the customers p1 to p2, on its first row.
    void ApneMottagere(int p1, int p2);
    // Modal through the prompt service; true when "Send" was confirmed.
    bool Execute();

    // The message a new SMS starts with: the prepared text and the shop's suffix
    // (IN_SMSPrefix) with a blank between, either alone when the other is empty.
    static QString Startmelding(const QString &standardtekst, const QString &suffiks);
    // `tekst` with every "<KODE>", in any letter case, replaced by the message code:
    // "yyyyMMddhhmm" of `naa` and `nummer`, as Base64 with "=" written "_".
    static QString MedKode(const QString &tekst, const QDateTime &naa, const QString &nummer);

    void btnSendClick();
    void mMeldingChange();
    // A row chosen in the list: its number becomes the recipient.
    void lcMottagerListPropertiesChange(int row);

    QComboBox *lcMottagerList;
    QLineEdit *lcMottager;
    QPlainTextEdit *mMelding;
    QLabel *lmelding;
    QPushButton *btnSend, *btnLukk;
    platform::Query *qryGeneral = nullptr;
    platform::DataSource *dsGeneral = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::frmNySMS *ui;
    platform::DatasetModel *m_model = nullptr;
    bool m_begrenser = false;
};
