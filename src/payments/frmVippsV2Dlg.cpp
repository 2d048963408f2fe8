/*
 * Drives one small dialog through two entry modes, which wait for the operator's answer, and two
 * status modes, which return at once. Every mode change passes through SetMode and applyMode,
 * which rearrange the same widgets, while edits in the two input fields only re-evaluate the OK
 * button. What Cancel does hangs on fModal: during a modal entry it closes the dialog, otherwise
 * it just leaves a flag that the caller has to poll.
 */
#include "payments/frmVippsV2Dlg.h"

#include "orders/OrdreDataModule.h"
#include "payments/Belopstekst.h"
#include "platform/data/field.h"
#include "platform/data/table.h"
#include "platform/prompt.h"
#include "ui_frmVippsV2Dlg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TfrmVippsV2Dlg::TfrmVippsV2Dlg(QWidget *parent) : QDialog(parent), ui(new Ui::frmVippsV2Dlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmVippsV2Dlg"));
    // A fixed border without system buttons. Shown without waiting it still keeps the
    // input to itself: the payment dialog below is not to be worked meanwhile.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    ui->OKBtn->setAutoDefault(true);
    ui->CancelBtn->setAutoDefault(false);
    // The visibility test matters because a programmatic click still fires on a hidden button;
    // without it the status modes could be closed as accepted.
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] {
        if (!ui->OKBtn->isHidden() && ui->OKBtn->isEnabled())
            done(QDialog::Accepted);
    });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TfrmVippsV2Dlg::cancelClick);
    connect(ui->mePhoneNumber, &QLineEdit::textChanged, this, &TfrmVippsV2Dlg::updateOk);
    connect(ui->meOrderNumber, &QLineEdit::textChanged, this, &TfrmVippsV2Dlg::updateOk);
    applyMode();
}

TfrmVippsV2Dlg::~TfrmVippsV2Dlg()
{
    delete ui;
}

void TfrmVippsV2Dlg::SetAmount(double amount)
{
    fAmount = amount;
    ui->edAmount->setText(Belopstekst(amount));
}

QString TfrmVippsV2Dlg::PhoneNumber() const
{
    return ui->mePhoneNumber->text().trimmed();
}

void TfrmVippsV2Dlg::SetPhoneNumber(const QString &phoneNumber)
{
    ui->mePhoneNumber->setText(phoneNumber);
}

QString TfrmVippsV2Dlg::OrderNumber() const
{
    return ui->meOrderNumber->text().trimmed();
}

void TfrmVippsV2Dlg::SetMode(TDlgMode mode)
{
    // Setting the same mode again keeps a pending cancel request, so a caller may repeat
    // modInTransaction without losing it; going on to modCancelling clears it.
    if (mode != fMode)
        fCancelRequested = false;
    fMode = mode;
    applyMode();
}

void TfrmVippsV2Dlg::applyMode()
{
    const bool entry = fMode == modGetPhoneNumber || fMode == modGetRefundDetails;
    const bool refund = fMode == modGetRefundDetails;
    ui->OKBtn->setVisible(entry);
    ui->CancelBtn->setVisible(true);
    if (fMode == modGetPhoneNumber)
        ui->lblPhone_OrderNo->setText(QStringLiteral("Telefonnummer"));
    else if (refund)
        ui->lblPhone_OrderNo->setText(QStringLiteral("Betalingsreferanse"));
    ui->mePhoneNumber->setVisible(!refund);
    ui->mePhoneNumber->setEnabled(entry);
    ui->meOrderNumber->setVisible(refund);
    // Drops the reference of an earlier refund, so any prefill has to come after the mode is set,
    // as Show does.
    if (refund)
        ui->meOrderNumber->clear();
    ui->gbStatus->setVisible(!entry);
    if (fMode == modInTransaction)
        ui->lblStatus->setText(QStringLiteral("Venter på svar fra Vipps. Vennligst vent :-)"));
    else if (fMode == modCancelling)
        ui->lblStatus->setText(QStringLiteral("Avbryter, vennligst vent..."));
    ui->gbCaptureInput->setEnabled(entry);
    ui->lTlfNrPaaminnelse->setVisible(!refund);
    // The height reserves room for the status box even while it is hidden: with its top at 200,
    // height 60 and an input box top of 10, it becomes 200 + 60 + 40 = 300.
    setFixedSize(width(), ui->gbStatus->geometry().top() + ui->gbStatus->height() +
                              4 * ui->gbCaptureInput->geometry().top());
    updateOk();
}

// A phone number needs at least 8 characters and a reference at least 6: "1234567" leaves OK
// disabled, "12345678" enables it. The status modes leave the state alone, as the button is hidden
// there.
void TfrmVippsV2Dlg::updateOk()
{
    // Counted on the text as typed, blanks included.
    if (fMode == modGetPhoneNumber)
        ui->OKBtn->setEnabled(ui->mePhoneNumber->text().size() > 7);
    else if (fMode == modGetRefundDetails)
        ui->OKBtn->setEnabled(ui->meOrderNumber->text().size() > 5);
}

bool TfrmVippsV2Dlg::Show(TDlgMode mode)
{
    SetMode(mode);
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    if (mode == modInTransaction || mode == modCancelling) {
        fModal = false;
        show();
        // Lets the window paint and a waiting Cancel click arrive before the caller carries on.
        QCoreApplication::processEvents();
        return false;
    }
    if (mode == modGetRefundDetails && OrdreDataModule && OrdreDataModule->tblOrdre &&
        OrdreDataModule->tblOrdre->isActive() && !OrdreDataModule->tblOrdre->isEmpty()) {
        const QString rekvnr = OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_REKVNR"))
                                   .asString()
                                   .trimmed();
        if (!rekvnr.isEmpty())
            ui->meOrderNumber->setText(rekvnr);
    }
    if (mode == modGetPhoneNumber)
        ui->mePhoneNumber->setFocus();
    else
        ui->meOrderNumber->setFocus();
    // Must be set before the dialog runs, since cancelClick reads it to choose between closing and
    // recording.
    fModal = true;
    const int r = platform::prompts().execDialog(*this);
    fModal = false;
    hide();
    return r == QDialog::Accepted;
}

bool TfrmVippsV2Dlg::AskForPhoneNumber(double amount, const QString &phoneNumber)
{
    // The previous mode may still be set here; applyMode ends with updateOk, which judges the
    // number again under the entry mode.
    SetPhoneNumber(phoneNumber);
    SetAmount(amount);
    return Show(modGetPhoneNumber);
}

bool TfrmVippsV2Dlg::AskForOrderNumber(double amount)
{
    SetAmount(amount);
    return Show(modGetRefundDetails);
}

void TfrmVippsV2Dlg::cancelClick()
{
    if (fModal) {
        done(QDialog::Rejected);
        return;
    }
    // The window stays open, and the flag holds until the mode changes.
    fCancelRequested = true;
}

// Replaces the base behaviour, which would hide the status window on Escape. No recursion arises,
// because done() does not call reject().
void TfrmVippsV2Dlg::reject()
{
    // Escape acts as "Avbryt".
    cancelClick();
}
