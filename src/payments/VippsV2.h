#pragma once

// A Vipps payment at the counter, from the clerk's confirmation of the phone number (or
// of the payment reference of a refund) to the captured or refunded amount, through the
// payment gateway. One object per payment:
//
//   TVippsV2 vipps(url, user, password);
//   if (vipps.Capture(phone, orderId, text, 451.25))    // raises with a message on failure
//       book(vipps.PhoneNumber(), vipps.ReceiptText());
//
// True: the money has moved. False: the clerk closed the entry window without OK, and
// no call was made.

#include "payments/gateway/Nullable.h"
#include "payments/gateway/VippsClient.h"

#include <QString>
#include <cstdint>
#include <memory>

class TfrmVippsV2Dlg;

class TVippsV2
{
public:
    TVippsV2(const QString &baseUrl, const QString &username, const QString &password);
    ~TVippsV2();
    TVippsV2(const TVippsV2 &) = delete;
    TVippsV2 &operator=(const TVippsV2 &) = delete;

    // Initiate, wait until the customer has approved (the reservation), capture.
    bool Capture(const TNullable<QString> &phoneNumber, const TNullable<QString> &orderId,
                 const TNullable<QString> &transactionText, double amount);
    // Refunds `amount` (its absolute value) of the payment whose reference the clerk
    // confirms in the window.
    bool Refund(const TNullable<QString> &phoneNumber, const TNullable<QString> &orderId,
                const TNullable<QString> &transactionText, double amount);

    // After true: the capture's transaction id (the order id when the gateway gave
    // none), or the payment reference the refund went to.
    QString ReceiptText() const { return fReceiptText; }
    QString PhoneNumber() const;
    bool CancelRequested() const;

    double Amount() const { return fAmount; }
    TNullable<QString> OrderId() const { return fOrderId; }
    TNullable<QString> TransactionText() const { return fTransactionText; }

    TapiVippsClient &VippsClient();
    TfrmVippsV2Dlg &AfrmVippsDlg();

    // Kroner to øre: halves to the even neighbour, from the decimal amount the number
    // shows (0.125 → 12, 0.375 → 38).
    static std::int32_t AmountInOre(double kroner);

    // How long one call is waited for before it counts as timed out (ten seconds; a
    // test shortens it).
    static inline int CallTimeoutMs = 10000;

private:
    // Clears the receipt, keeps the arguments and puts the phone number into the window
    // (raises when it has no value).
    TfrmVippsV2Dlg &Begin(const TNullable<QString> &phoneNumber, const TNullable<QString> &orderId,
                          const TNullable<QString> &transactionText, double amount);
    void WaitUntilReserved(std::int32_t ore);
    [[noreturn]] void CancelPayment();
    void CancelQuietly();
    QString CaptureAndWait(std::int32_t ore);
    bool CapturedPerLog(std::int32_t ore, QString &transactionId);

    std::unique_ptr<TapiVippsClient> fapiVippsClient;
    TpaymentClientSettings paymentClientSettings;
    QString fReceiptText;
    std::unique_ptr<TfrmVippsV2Dlg> ffrmVippsDlg;
    double fAmount = 0;
    TNullable<QString> fOrderId;
    TNullable<QString> fTransactionText;
};
