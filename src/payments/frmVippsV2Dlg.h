#pragma once

// The small window of a Vipps payment at the counter ("Betale med Vipps"): first the
// entry of the customer's phone number (purchase) or of the payment reference (refund),
// shown modally; then, shown without waiting, the status while the customer approves
// the payment in the app, where "Avbryt" only asks for the payment to be cancelled.

#include <QDialog>
#include <QString>

namespace Ui {
class frmVippsV2Dlg;
}

enum TDlgMode { modGetPhoneNumber, modGetRefundDetails, modInTransaction, modCancelling };

class TfrmVippsV2Dlg : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVippsV2Dlg(QWidget *parent = nullptr);
    ~TfrmVippsV2Dlg() override;

    // The purchase's entry: the number in the field, shown modally; true when closed with OK.
    bool AskForPhoneNumber(double amount, const QString &phoneNumber);
    // The refund's entry, prefilled from the current order's requisition number.
    bool AskForOrderNumber(double amount);
    // Sets the mode. The status modes show the window without waiting and process the
    // pending events once (false); the entry modes show it modally (true when OK).
    bool Show(TDlgMode mode);

    void SetAmount(double amount);
    double Amount() const { return fAmount; }
    QString PhoneNumber() const;
    void SetPhoneNumber(const QString &phoneNumber);
    QString OrderNumber() const;
    TDlgMode Mode() const { return fMode; }
    // A change of mode clears the cancel request: one made during a status mode is kept
    // until it has been seen.
    void SetMode(TDlgMode mode);
    bool CancelRequested() const { return fCancelRequested; }

    Ui::frmVippsV2Dlg *ui;

public Q_SLOTS:
    void reject() override;

private:
    void applyMode();
    void updateOk();
    void cancelClick();

    double fAmount = 0;
    TDlgMode fMode = modGetPhoneNumber;
    bool fCancelRequested = false;
    bool fModal = false; // shown modally just now
};
