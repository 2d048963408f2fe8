/*
 * Carries out one payment or refund through the gateway while a window follows it for the clerk.
 * Capture asks for the phone number, initiates the payment, polls its details until the amount is
 * reserved and then captures it; Refund asks for the reference and makes a single call. Calls are
 * started as workers and waited for with messages processed, so the clerk can ask to cancel
 * meanwhile. Begin stores the order id that ties the calls of a payment together. Failures leave
 * as exceptions, and a failed poll first tries to cancel at the gateway.
 */
#include "payments/VippsV2.h"

#include "foundation/Hovedvindu.h"
#include "payments/frmVippsV2Dlg.h"
#include "payments/gateway/ConectoApi.h"
#include "platform/errors.h"
#include "platform/pause.h"

#include <QApplication>
#include <QElapsedTimer>
#include <climits>
#include <cmath>

namespace {

// Raises the operation's status message unless the answer carries status 200.
template <class Answer> void checkStatus(const Answer &answer, const char *operation)
{
    // A null answer is refused before its status is read, so callers can use the answer freely
    // once this returns.
    if (!answer)
        apiclient::fail(QStringLiteral("Uleselig svar fra Vipps %1").arg(QLatin1String(operation)));
    if (answer->StatusCode() != 200)
        apiclient::fail(QStringLiteral("En feil oppstod i Vipps %1 (%2)")
                            .arg(QLatin1String(operation), VippsErrorListText(answer->Error())));
}

template <class W> auto waitFor(W &worker)
{
    // The limit is read at each call, so a changed CallTimeoutMs applies from the next wait on. A
    // wait can end in an exception for two reasons, which callers tell apart with Completed(): the
    // request failed, or it is still running.
    return worker->WaitForResultWithProcessMessages(TVippsV2::CallTimeoutMs);
}

template <class Log>
const IapiVippsDetailsResponseTransactionLogHistory *
findEntry(const Log *log, TapiVippsDetailsResponseTransactionLogHistoryOperationEnum op)
{
    if (!log)
        return nullptr;
    // Unsuccessful attempts are passed over, so a failed Reserve does not count as a reservation.
    // The returned pointer belongs to the log and must not outlive the answer.
    for (const auto &e : *log)
        if (e && e->Operation() == op && e->OperationSuccess())
            return e.get();
    return nullptr;
}

} // namespace

TVippsV2::TVippsV2(const QString &baseUrl, const QString &username, const QString &password)
    : paymentClientSettings{baseUrl, username, password}
{}

TVippsV2::~TVippsV2() = default;

std::int32_t TVippsV2::AmountInOre(double kroner)
{
    // The decimal the amount shows, rounded to the øre with halves to even, exactly.
    const double rounded = ConectoOrdreTotal(kroner, 0.0);
    // The amount already has two decimals; this rounding only removes the binary remainder. 0.29 *
    // 100.0 comes out just below 29, and a plain cast would give 28.
    const long long ore = std::llround(rounded * 100.0);
    // INT32_MIN itself is refused too, because Refund negates negative amounts and its positive
    // counterpart does not fit in 32 bits.
    if (ore > INT32_MAX || ore <= INT32_MIN)
        apiclient::fail(QStringLiteral("Beløpet er for stort for Vipps"));
    return static_cast<std::int32_t>(ore);
}

TapiVippsClient &TVippsV2::VippsClient()
{
    if (!fapiVippsClient)
        fapiVippsClient = std::make_unique<TapiVippsClient>(paymentClientSettings);
    return *fapiVippsClient;
}

TfrmVippsV2Dlg &TVippsV2::AfrmVippsDlg()
{
    if (!ffrmVippsDlg) {
        // Over the main window rather than the payment dialog, which is disabled while
        // the payment runs (and would disable its child windows with it).
        ffrmVippsDlg = std::make_unique<TfrmVippsV2Dlg>(HovedvinduWidget());
    }
    return *ffrmVippsDlg;
}

QString TVippsV2::PhoneNumber() const
{
    // Asking for the number never creates the window; before the first payment the answer is
    // empty.
    return ffrmVippsDlg ? ffrmVippsDlg->PhoneNumber() : QString();
}

bool TVippsV2::CancelRequested() const
{
    return ffrmVippsDlg && ffrmVippsDlg->CancelRequested();
}

TfrmVippsV2Dlg &TVippsV2::Begin(const TNullable<QString> &phoneNumber,
                                const TNullable<QString> &orderId,
                                const TNullable<QString> &transactionText, double amount)
{
    // Cleared first, so a payment that fails later cannot leave an earlier receipt behind.
    fReceiptText.clear();
    fAmount = amount;
    fOrderId = orderId;
    fTransactionText = transactionText;
    TfrmVippsV2Dlg &dlg = AfrmVippsDlg();
    dlg.SetPhoneNumber(phoneNumber.Value());
    return dlg;
}

bool TVippsV2::Capture(const TNullable<QString> &phoneNumber, const TNullable<QString> &orderId,
                       const TNullable<QString> &transactionText, double amount)
{
    TfrmVippsV2Dlg &dlg = Begin(phoneNumber, orderId, transactionText, amount);
    if (!dlg.AskForPhoneNumber(amount, phoneNumber.Value()))
        return false;
    // Converted before the first call, so an amount that is too large fails with nothing started
    // at the gateway.
    const std::int32_t ore = AmountInOre(amount);

    {
        auto w =
            VippsClient().BeginInitiatePayment(dlg.PhoneNumber(), fOrderId, ore, fTransactionText);
        dlg.SetMode(modInTransaction);
        std::shared_ptr<IapiVippsInitiatePaymentResponseDTO> answer;
        try {
            answer = waitFor(w);
        } catch (const std::exception &) {
            // Timed out, the request may still reach the gateway: the payment is
            // cancelled there too.
            if (!w->Completed())
                CancelQuietly();
            throw;
        }
        checkStatus(answer, "BeginInitiatePayment");
    }

    // The first poll comes five seconds after the payment is initiated; later ones follow about a
    // second apart.
    platform::Pause::wait(5000);
    WaitUntilReserved(ore);
    fReceiptText = CaptureAndWait(ore);
    return true;
}

// Returns only when the reservation covers the amount; the other ways out are exceptions. The loop
// ends on a reservation, a cancellation by the customer, a cancel request from the clerk or a
// failed poll.
void TVippsV2::WaitUntilReserved(std::int32_t ore)
{
    TfrmVippsV2Dlg &dlg = AfrmVippsDlg();
    dlg.Show(modInTransaction);
    bool reserved = false;
    for (;;) {
        bool customerCancelled = false;
        try {
            auto w = VippsClient().BeginDetailsPayment(fOrderId);
            dlg.SetMode(modInTransaction);
            const auto answer = waitFor(w);
            checkStatus(answer, "BeginDetailsPayment");
            const auto response = answer->Response();
            const auto *log = response ? response->TransactionLogHistory() : nullptr;
            // Looked for before the reservation, so a payment that was reserved and then cancelled
            // counts as cancelled.
            customerCancelled =
                findEntry(log, TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Cancel);
            if (!customerCancelled) {
                const auto summary = response ? response->TransactionSummary() : nullptr;
                // Both conditions are needed: a successful Reserve entry and enough left to
                // capture. For 45125 øre, a remaining amount of 40000 keeps the polling going.
                reserved =
                    summary && summary->RemainingAmountToCapture() >= ore &&
                    findEntry(log,
                              TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Reserve);
            }
        } catch (const std::exception &) {
            // A failed poll leaves the payment open at the gateway: close it there first.
            CancelQuietly();
            throw;
        }
        // Raised outside the try block, so no further cancel is sent for a payment the customer
        // has already cancelled.
        if (customerCancelled)
            apiclient::fail(QStringLiteral("Kjøp avbrutt av kunde"));
        if (!reserved)
            platform::Pause::wait(1000);
        // The reservation is seen before the cancel request: a reserved payment is taken.
        if (reserved || dlg.CancelRequested())
            break;
    }
    if (!reserved)
        CancelPayment();
}

void TVippsV2::CancelPayment()
{
    // This method ends in an exception on each path, as [[noreturn]] demands. Status 200 leaves
    // with the operator message, and other answers, including an unreadable one, leave through
    // checkStatus.
    auto w = VippsClient().BeginCancelPayment(fOrderId, QStringLiteral("Avbrutt"));
    AfrmVippsDlg().SetMode(modCancelling);
    const auto answer = waitFor(w);
    if (answer && answer->StatusCode() == 200)
        apiclient::fail(QStringLiteral("Avbrutt av operatør"));
    checkStatus(answer, "BeginCancelPayment");
    apiclient::fail(QStringLiteral("En feil oppstod i Vipps BeginCancelPayment ()"));
}

void TVippsV2::CancelQuietly()
{
    // Called from catch blocks that rethrow afterwards; an exception escaping from here would
    // replace the original failure.
    try {
        auto w = VippsClient().BeginCancelPayment(fOrderId, QStringLiteral("Avbrutt"));
        AfrmVippsDlg().SetMode(modCancelling);
        waitFor(w);
    } catch (const std::exception &) {
        // Best effort: the failure that led here is the one reported.
    }
}

QString TVippsV2::CaptureAndWait(std::int32_t ore)
{
    TfrmVippsV2Dlg &dlg = AfrmVippsDlg();
    auto w = VippsClient().BeginCapturePayment(fOrderId, fTransactionText, ore);
    dlg.SetMode(modInTransaction);
    std::shared_ptr<IapiVippsCaptureResponseDTO> answer;
    // Turns false only when the wait ended with the request still running. The outcome is then
    // sought in two steps, a longer wait and the payment's log, before the clerk is told that it
    // is unknown.
    bool known = true;
    try {
        answer = waitFor(w);
    } catch (const std::exception &) {
        if (w->Completed())
            throw; // the request failed: nothing was captured
        known = false;
    }
    if (!known) {
        // The capture may still go through: its own answer is waited for, bounded by
        // the transfer's time-outs, before anything is decided.
        try {
            // The same worker is waited for again; a second capture is not sent.
            answer = w->WaitForResultWithProcessMessages(
                int((apiclient::ConnectTimeout + apiclient::TransferTimeout).count()));
            known = true;
        } catch (const std::exception &) {
        }
    }
    if (!known) {
        QString transactionId;
        if (CapturedPerLog(ore, transactionId))
            return transactionId.isEmpty() ? fOrderId.GetValueOrDefault() : transactionId;
        apiclient::fail(
            QStringLiteral("Vipps svarte ikke på trekket av betalingen, og det er ukjent om "
                           "beløpet er trukket. Ingenting er bokført. Kontroller betalingen "
                           "hos Vipps (referanse %1) før kunden betaler på nytt.")
                .arg(fOrderId.GetValueOrDefault()));
    }
    // Reached with an answer in hand from either wait, so a late refusal is reported just like a
    // prompt one.
    checkStatus(answer, "BeginCapturePayment");
    const auto response = answer->Response();
    const auto info = response ? response->TransactionInfo() : nullptr;
    // Captured without a transaction id in the answer: the order id identifies it.
    if (!info)
        return fOrderId.GetValueOrDefault();
    return info->TransactionId().GetValueOrDefault();
}

bool TVippsV2::CapturedPerLog(std::int32_t ore, QString &transactionId)
{
    // False means that no capture could be confirmed, not that none took place: a failed lookup, a
    // missing log and a log without a match look the same to the caller. Exceptions are swallowed
    // so that CaptureAndWait can give its own message with the reference.
    try {
        auto w = VippsClient().BeginDetailsPayment(fOrderId);
        const auto answer = waitFor(w);
        if (!answer || answer->StatusCode() != 200 || !answer->Response())
            return false;
        const auto *log = answer->Response()->TransactionLogHistory();
        if (!log)
            return false;
        for (const auto &e : *log) {
            // The amount must match exactly; a successful capture of another amount is not taken
            // as this one.
            if (e &&
                e->Operation() ==
                    TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Capture &&
                e->OperationSuccess() && e->Amount() == ore) {
                transactionId = e->TransactionId().GetValueOrDefault();
                return true;
            }
        }
    } catch (const std::exception &) {
    }
    return false;
}

bool TVippsV2::Refund(const TNullable<QString> &phoneNumber, const TNullable<QString> &orderId,
                      const TNullable<QString> &transactionText, double amount)
{
    TfrmVippsV2Dlg &dlg = Begin(phoneNumber, orderId, transactionText, amount);
    if (!dlg.AskForOrderNumber(amount))
        return false;
    const std::int32_t ore = AmountInOre(amount);
    const QString reference = dlg.OrderNumber();
    // The refund is sent as a positive amount, so -451.25 kroner becomes -45125 and goes out as
    // 45125. The payment is identified by the reference from the window, not by fOrderId.
    auto w = VippsClient().BeginRefundPayment(reference, fTransactionText, ore < 0 ? -ore : ore);
    dlg.SetMode(modInTransaction);
    const auto answer = waitFor(w);
    checkStatus(answer, "BeginRefundPayment");
    // The reference the clerk confirmed is the payment the money went back to.
    fReceiptText = reference;
    return true;
}
