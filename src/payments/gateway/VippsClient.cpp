/*
 * Sends the Vipps payment requests through the gateway and creates the workers that do so. A Begin
 * method of TapiVippsClient passes its arguments and the client's settings to Create, which is
 * told the worker type to make. The worker keeps the values until its ExecuteApiCall builds the
 * query, sends it and reads the answer into result. Unlike the financing calls, these requests
 * carry their input in the query and have no JSON body.
 */
#include "payments/gateway/VippsClient.h"

// The amount stands before the text here, but after it in the capture and refund constructors.
// Phone number and order id have the same type, so swapping them would compile without a warning.
TapiVippsInitiatePaymentThread::TapiVippsInitiatePaymentThread(
    const TpaymentClientSettings &settings, TNullable<QString> phoneNumber,
    TNullable<QString> orderId, std::int32_t amount, TNullable<QString> transactionText)
    : TapiBaseThread(settings), fPhoneNumber(std::move(phoneNumber)), fOrderId(std::move(orderId)),
      fAmount(amount), fTransactionText(std::move(transactionText))
{}

void TapiVippsInitiatePaymentThread::ExecuteApiCall(apiclient::TapiHttpClient &client,
                                                    Result &result)
{
    // The optional values go to Add as TNullable and are not opened here, so a missing one does
    // not raise the error of TNullable::Value. The amount is a plain std::int32_t and has no such
    // missing state: 0 is a value like any other.
    apiclient::TapiQuery query;
    query.Add("phoneNumber", fPhoneNumber)
        .Add("orderId", fOrderId)
        .Add("amount", fAmount)
        .Add("transactionText", fTransactionText);
    result = TapiVippsInitiatePaymentResponseDTO::Deserialize(
        client.Post("vipps/v2/initiatepayment?", query));
}

// Order id and text share a type, so only their position tells them apart.
TapiVippsCapturePaymentThread::TapiVippsCapturePaymentThread(const TpaymentClientSettings &settings,
                                                             TNullable<QString> orderId,
                                                             TNullable<QString> transactionText,
                                                             std::int32_t amount)
    : TapiBaseThread(settings), fOrderId(std::move(orderId)),
      fTransactionText(std::move(transactionText)), fAmount(amount)
{}

void TapiVippsCapturePaymentThread::ExecuteApiCall(apiclient::TapiHttpClient &client,
                                                   Result &result)
{
    apiclient::TapiQuery query;
    query.Add("orderId", fOrderId).Add("transactionText", fTransactionText).Add("amount", fAmount);
    // The response class has to fit the path: capture, refund and cancel each have their own, and
    // result takes the answer of this one call.
    result =
        TapiVippsCaptureResponseDTO::Deserialize(client.Post("vipps/v2/capturepayment?", query));
}

TapiVippsRefundPaymentThread::TapiVippsRefundPaymentThread(const TpaymentClientSettings &settings,
                                                           TNullable<QString> orderId,
                                                           TNullable<QString> transactionText,
                                                           std::int32_t amount)
    : TapiBaseThread(settings), fOrderId(std::move(orderId)),
      fTransactionText(std::move(transactionText)), fAmount(amount)
{}

// Sends the same three parameters as a capture, so the path alone tells the gateway to return
// money instead of taking it.
void TapiVippsRefundPaymentThread::ExecuteApiCall(apiclient::TapiHttpClient &client, Result &result)
{
    apiclient::TapiQuery query;
    query.Add("orderId", fOrderId).Add("transactionText", fTransactionText).Add("amount", fAmount);
    result = TapiVippsRefundResponseDTO::Deserialize(client.Post("vipps/v2/refundpayment?", query));
}

TapiVippsCancelPaymentThread::TapiVippsCancelPaymentThread(const TpaymentClientSettings &settings,
                                                           TNullable<QString> orderId,
                                                           TNullable<QString> transactionText)
    : TapiBaseThread(settings), fOrderId(std::move(orderId)),
      fTransactionText(std::move(transactionText))
{}

// A cancel names no amount, so it cannot ask for a part of the payment. It is sent with PUT, where
// initiate, capture and refund use POST.
void TapiVippsCancelPaymentThread::ExecuteApiCall(apiclient::TapiHttpClient &client, Result &result)
{
    apiclient::TapiQuery query;
    query.Add("orderId", fOrderId).Add("transactionText", fTransactionText);
    result = TapiVippsCancelResponseDTO::Deserialize(client.Put("vipps/v2/cancelpayment?", query));
}

TapiVippsDetailsPaymentThread::TapiVippsDetailsPaymentThread(const TpaymentClientSettings &settings,
                                                             TNullable<QString> orderId)
    : TapiBaseThread(settings), fOrderId(std::move(orderId))
{}

// The order id is the whole input, and the request is a GET.
void TapiVippsDetailsPaymentThread::ExecuteApiCall(apiclient::TapiHttpClient &client,
                                                   Result &result)
{
    apiclient::TapiQuery query;
    query.Add("orderId", fOrderId);
    result =
        TapiVippsDetailsResponseDTO::Deserialize(client.Get("vipps/v2/detailspayment?", query));
}

// Create is reached through TapiBaseThread with its default argument; the worker type named in the
// angle brackets decides what is made and which result it gives. The arguments after fSettings
// have to stand in the order of that worker's constructor.
TapiThreadPtr<TapiVippsInitiatePaymentThread>
TapiVippsClient::BeginInitiatePayment(const TNullable<QString> &phoneNumber,
                                      const TNullable<QString> &orderId, std::int32_t amount,
                                      const TNullable<QString> &transactionText)
{
    return TapiBaseThread<>::Create<TapiVippsInitiatePaymentThread>(fSettings, phoneNumber, orderId,
                                                                    amount, transactionText);
}

TapiThreadPtr<TapiVippsCapturePaymentThread>
TapiVippsClient::BeginCapturePayment(const TNullable<QString> &orderId,
                                     const TNullable<QString> &transactionText, std::int32_t amount)
{
    // Text comes before amount, as the capture constructor expects, which is not the order used
    // for initiating a payment.
    return TapiBaseThread<>::Create<TapiVippsCapturePaymentThread>(fSettings, orderId,
                                                                   transactionText, amount);
}

TapiThreadPtr<TapiVippsRefundPaymentThread>
TapiVippsClient::BeginRefundPayment(const TNullable<QString> &orderId,
                                    const TNullable<QString> &transactionText, std::int32_t amount)
{
    return TapiBaseThread<>::Create<TapiVippsRefundPaymentThread>(fSettings, orderId,
                                                                  transactionText, amount);
}

// Takes no amount, matching the cancel worker, so a caller who wants to give back only part of a
// sum needs BeginRefundPayment.
TapiThreadPtr<TapiVippsCancelPaymentThread>
TapiVippsClient::BeginCancelPayment(const TNullable<QString> &orderId,
                                    const TNullable<QString> &transactionText)
{
    return TapiBaseThread<>::Create<TapiVippsCancelPaymentThread>(fSettings, orderId,
                                                                  transactionText);
}

// The returned pointer has the concrete worker type, as in the other Begin methods, so the caller
// keeps access to the details result without a cast.
TapiThreadPtr<TapiVippsDetailsPaymentThread>
TapiVippsClient::BeginDetailsPayment(const TNullable<QString> &orderId)
{
    return TapiBaseThread<>::Create<TapiVippsDetailsPaymentThread>(fSettings, orderId);
}
