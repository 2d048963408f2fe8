#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;
namespace platform {
class WebView;
}
namespace Ui {
class frmSMSkonto;
}

// "Din SMS Konto": the shop's account pages at the SMS service in an embedded browser
// (balance, outbox, sent messages, the sign-up page) and "Send SMS..." to a customer.
// Made, run and freed by the main window's SmsShow.
class TfrmSMSkonto : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSMSkonto(QWidget *parent = nullptr);
    ~TfrmSMSkonto() override;

    // The button SmsShow runs first: 0 balance, 1 outbox, 2 sent, 3 or 4 send, 5 sign-up;
    // 6 once a compose was cancelled (the window is then not shown).
    int btnMain = 0;
    // The order the SMS belongs to, or -1.
    int OrdreId = -1;

    void btnSaldoClick();
    void btnUavsendteClick();
    void btnSendteClick();
    void btnSendSMSClick();
    void btnOppdaterClick();
    void btnRegistrerClick();
    // The five account buttons are enabled below 5 (the sign-up page shows alone).
    void FormShow();
    // FormShow, then modal through the prompt service.
    int Execute();

    // The page asked for last (never shown to the user).
    QUrl Adresse() const { return m_adresse; }
    // The embedded browser, or null where it cannot start or pages go elsewhere.
    platform::WebView *WebBrowser1 = nullptr;

    // Where the pages go instead of the embedded browser (tests); unset: the browser.
    static std::function<void(const QUrl &)> SideLaster;

    QPushButton *btnSaldo, *btnUavsendte, *btnSendte, *btnSendSMS, *btnOppdater, *btnLukk,
        *btnRegistrer;
    QLabel *lblNettleser;

private:
    void vis(const QUrl &adresse, bool medPassord);
    void lagNettleser();
    void visKontoside(int side);
    Ui::frmSMSkonto *ui;
    QUrl m_adresse;
};
