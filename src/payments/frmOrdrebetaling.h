#pragma once

#include "payments/terminal/PointBankTerminal.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

namespace Ui {
class frmOrdrebetaling;
}
class QLineEdit;
class TOrdreDataModule;
class TSteriaPAYBankTerminal;
class TBaxiBankTerminal;
class TBaxiDotNetBankTerminal;
class TfrmOrdrebetaling;

// How cash back is handed out; the dialog always pays it in cash.
enum TPaybackOption { pbUndefined, pbGiftCoupon, pbCreditSlip, pbCash };

// The last Vipps payment of the dialog.
struct TVippsData
{
    QString Telefonnummer;
    QString Referanse;
    QString Ordrenummer;
};

// The three kinds of card transaction the dialog asks a terminal for.
enum class TTerminalTransaksjon { Kjop, KjopMedKontant, Retur };

// What the dialog needs of a card terminal driver of the configured type (IN_BANKTERMINAL
// 1 Point, 2 SteriaPAY, 3 BAXI, 4 BAXI .NET). Amounts are in øre.
class TBankterminal
{
public:
    virtual ~TBankterminal() = default;
    // Creates or opens the driver; false when it is not ready.
    virtual bool Klar(int type) = 0;
    // One transaction; true when approved. The terminal's receipt and card issuer follow.
    virtual bool Betal(int type, TTerminalTransaksjon kind, qint64 belopOre, qint64 kontantOre,
                       const QString &operatorId) = 0;
    // The SteriaPAY bonus-card reading; true when the customer paid with a bank card
    // instead.
    virtual bool Bonusregistrering(qint64 belopOre, const QString &operatorId)
    {
        (void)belopOre;
        (void)operatorId;
        return false;
    }
    virtual void TomKvittering() {}
    // Point: the last purchase went through the terminal's manual backup solution, and
    // the amount above which it needs authorisation by phone (section "BankTerminal" of
    // the driver's configuration file).
    virtual bool UseBackupSolution() const { return false; }
    virtual int AuthorizeThreshold() const { return 2500; }
    virtual QString AuthorizePhoneNumber() const { return QStringLiteral("08989"); }
    virtual QString Kvittering() const = 0; // the driver's receipt text
    virtual int IssuerID() const = 0;
    // The payment is over (every way out): a driver made for one payment goes.
    virtual void Ferdig(int type) { (void)type; }
};

// The Vipps client of one payment (address, user and password given when it is made).
class TVippsKlient
{
public:
    virtual ~TVippsKlient() = default;
    virtual bool Capture(const QString &phone, const QString &orderId, const QString &text,
                         double amount) = 0;
    virtual bool Refund(const QString &phone, const QString &orderId, const QString &text,
                        double amount) = 0;
    virtual QString PhoneNumber() const = 0;
    virtual QString ReceiptText() const = 0;
};

// The key-locker service.
class TSharebox
{
public:
    virtual ~TSharebox() = default;
    // Reservation id, subscription id, location, locker number.
    virtual QStringList GetShareboxAvailableReservation(const QString &sessionId) = 0;
    virtual bool ReserveShareboxAvailableReservationWithPayment(
        const QString &sessionId, const QString &subscriptionId, const QString &reservationId,
        const QString &name, const QString &exchangeMethod, const QString &mobile,
        int paymentProvider, double amount) = 0;
    // Whether the last call got an answer at all: an empty drawer list is a full cabinet
    // only when the service answered.
    virtual bool Besvart() const { return true; }
};

// What the dialog reads of the running program: the main window's flags and settings and
// the outside services. The default reads the main window; without one there is no
// terminal, no Vipps and no key locker.
// The shop's settings the dialog reads, as text (the secrets in clear); empty when unset.
struct TOrdrebetalingInnstillinger {
    QString navn;                  // the shop's name, on the Vipps purchase
    QString flexIp, flexPort;      // where the Point terminal answers
    QString shareboxBruker, shareboxPassord, shareboxSesjon, shareboxBetalingstype;
    QString vippsUrl, vippsBruker, vippsPassord;
};

class TOrdrebetalingMiljo
{
public:
    virtual ~TOrdrebetalingMiljo() = default;
    virtual int Bankterminaltype() const; // IN_BANKTERMINAL
    // The settings the dialog reads; all empty without a database.
    virtual TOrdrebetalingInnstillinger Innstillinger() const;
    // The card terminal: by default the dialog's own drivers. Null without a dialog.
    virtual TBankterminal *Bankterminal();
    // How the Point terminal is reached: IN_FLEXIP, IN_FLEXIP_IP, IN_FLEXIP_PORT, the
    // driver library in the installation folder, the document folder.
    virtual TPointTilkobling PointTilkobling() const;
    // The dialog this environment serves (set by SetMiljo).
    TfrmOrdrebetaling *Dialog = nullptr;
    // A Vipps client can be made; without one the Vipps group stays hidden. By default
    // the payment gateway's (see OrdrebetalingVipps.cpp).
    virtual bool KanVipps() const;
    // A Vipps client for one payment; null when none is available.
    virtual std::unique_ptr<TVippsKlient> LagVippsKlient(const QString &url, const QString &user,
                                                         const QString &password);
    // The key-locker service (by default the program's client); null when none is
    // available (the button stays hidden).
    virtual TSharebox *Sharebox();
};

// The payment of the current order at the counter, before its cash receipt is printed.
// OK: the payments are posted and the order may be invoiced; anything else: not paid.
class TfrmOrdrebetaling : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOrdrebetaling(QWidget *parent = nullptr);
    ~TfrmOrdrebetaling() override;

    // The one payment dialog of the program, made the first time a sale needs it and
    // owned by eier (the main window); made anew if that owner has gone or changed.
    static TfrmOrdrebetaling &Felles(QWidget *eier);

    // The order module (null: the global one) and the environment (null: the default).
    void SetOrdreDataModule(TOrdreDataModule *om) { m_om = om; }
    void SetMiljo(TOrdrebetalingMiljo *miljo);

    // Prepares the dialog for the current order and shows it modally through the prompt
    // service; the dialog's result.
    int Execute();

    bool bOkToEnd = false;
    bool bOkToEndVipps = false;
    double dTotAmount = 0;
    double dRestAmount = 0;
    int iIssuerId = -1;
    TVippsData VippsData;

    bool GetBankPayment(double CollectedAmount, double RemainingCollect,
                        TPaybackOption SelectedPayBackOption);
    bool GetBonusRegistration(double CollectedAmount, double RemainingCollect,
                              TPaybackOption SelectedPayBackOption);

    // The Point driver of the current payment or Z report; null between them.
    std::unique_ptr<TPointBankTerminal> PointBankTerminal;
    // Makes and opens a new Point driver (an open status that is an error is told, and
    // the driver kept); raises platform::Error when its library cannot be loaded.
    void CreatePointBankTerminal();
    // The Z report on the current Point driver.
    void PointZOppgjor();

    // The SteriaPAY driver, made on the first card payment and kept; the BAXI drivers,
    // made at start-up and kept to the end. Null until made.
    std::unique_ptr<TSteriaPAYBankTerminal> PayPointBankterminal;
    std::unique_ptr<TBaxiBankTerminal> BaxiBankTerminal;
    std::unique_ptr<TBaxiDotNetBankTerminal> BaxiDotNetBankTerminal;
    // Make and open the driver unless it exists; raise platform::Error when its
    // component is not on this machine. True when the terminal is ready.
    void CreatePayPointBankTerminal();
    bool CreateBaxiBankTerminal();
    bool CreateBaxiDotNetBankTerminal();
    // The Z reports on the drivers made above (no driver: the report fails).
    void PayPointZOppgjor();
    void BaxiZOppgjor();
    void BaxiDotNetZOppgjor();
    // The dialog's own drivers behind the environment's default.
    TBankterminal &Terminal();

    Ui::frmOrdrebetaling *ui;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    TOrdreDataModule *m_om = nullptr;

    // Deletes the provisional payments; a captured Vipps payment is stored with its text
    // and stays.
    void SlettForeloepige(TOrdreDataModule &om, int orId);
    // The header read again and the totals computed after the payments of the order.
    void etterPostering();

    void FormShow();
    // The payment forms of "Annet:", the one chosen kept while it is still there.
    void FyllBetalingsformer();
    // The settings or the payment forms changed while the dialog is shown: its choices
    // follow (the next showing reads them anyway).
    void LesValgPaaNytt();
    void OppdaterSummer();
    void BelopChange();
    void cxAnnenBetLookupChange();
    void btnBetalAltKontantClick();
    void btnBetalAltKortClick();
    void btnTerminalClick();
    void btnOkClick();
    void btnCancelClick();
    void btnVippsClick();
    void btnBetalAltSharboxClick();
    void btnLesBonuskortClick();
    bool BetalMedVipps();
    // The amount still due shown on the big buttons.
    void VisTilBetaling();
    bool ReserverNokkelskap();
    bool Ok();
    // An approved card payment is kept for the rest of the showing: the card has been
    // charged, so the terminal is not asked again and OK books it with its issuer.
    void HoldGodkjentKort(double belop);
    bool KortGodkjent() const;
};
