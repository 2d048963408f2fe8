#pragma once

// The mobile-payment (Vipps) side of the payment gateway client: five operations on one
// payment, each one request on a worker of its own (see ApiClient.h). The client only
// builds the requests; the caller waits for the worker and judges the answer, whatever
// "statusCode" it carries.
//
//   TapiVippsClient client(settings);
//   auto w = client.BeginDetailsPayment(orderId);
//   auto answer = w->WaitForResultWithProcessMessages(10000);

#include "payments/gateway/ApiClient.h"
#include "payments/gateway/VippsModels.h"

#include <cstdint>

// POST "vipps/v2/initiatepayment?phoneNumber=…&orderId=…&amount=…&transactionText=…&".
class TapiVippsInitiatePaymentThread : public TapiBaseThread<IapiVippsInitiatePaymentResponseDTO>
{
public:
    TapiVippsInitiatePaymentThread(const TpaymentClientSettings &settings,
                                   TNullable<QString> phoneNumber, TNullable<QString> orderId,
                                   std::int32_t amount, TNullable<QString> transactionText);

protected:
    void ExecuteApiCall(apiclient::TapiHttpClient &client, Result &result) override;

private:
    TNullable<QString> fPhoneNumber;
    TNullable<QString> fOrderId;
    std::int32_t fAmount;
    TNullable<QString> fTransactionText;
};

// POST "vipps/v2/capturepayment?orderId=…&transactionText=…&amount=…&".
class TapiVippsCapturePaymentThread : public TapiBaseThread<IapiVippsCaptureResponseDTO>
{
public:
    TapiVippsCapturePaymentThread(const TpaymentClientSettings &settings,
                                  TNullable<QString> orderId, TNullable<QString> transactionText,
                                  std::int32_t amount);

protected:
    void ExecuteApiCall(apiclient::TapiHttpClient &client, Result &result) override;

private:
    TNullable<QString> fOrderId;
    TNullable<QString> fTransactionText;
    std::int32_t fAmount;
};

// POST "vipps/v2/refundpayment?orderId=…&transactionText=…&amount=…&".
class TapiVippsRefundPaymentThread : public TapiBaseThread<IapiVippsRefundResponseDTO>
{
public:
    TapiVippsRefundPaymentThread(const TpaymentClientSettings &settings, TNullable<QString> orderId,
                                 TNullable<QString> transactionText, std::int32_t amount);

protected:
    void ExecuteApiCall(apiclient::TapiHttpClient &client, Result &result) override;

private:
    TNullable<QString> fOrderId;
    TNullable<QString> fTransactionText;
    std::int32_t fAmount;
};

// PUT "vipps/v2/cancelpayment?orderId=…&transactionText=…&".
class TapiVippsCancelPaymentThread : public TapiBaseThread<IapiVippsCancelResponseDTO>
{
public:
    TapiVippsCancelPaymentThread(const TpaymentClientSettings &settings, TNullable<QString> orderId,
                                 TNullable<QString> transactionText);

protected:
    void ExecuteApiCall(apiclient::TapiHttpClient &client, Result &result) override;

private:
    TNullable<QString> fOrderId;
    TNullable<QString> fTransactionText;
};

// GET "vipps/v2/detailspayment?orderId=…&".
class TapiVippsDetailsPaymentThread : public TapiBaseThread<IapiVippsDetailsResponseDTO>
{
public:
    TapiVippsDetailsPaymentThread(const TpaymentClientSettings &settings,
                                  TNullable<QString> orderId);

protected:
    void ExecuteApiCall(apiclient::TapiHttpClient &client, Result &result) override;

private:
    TNullable<QString> fOrderId;
};

// Starts the workers with a copy of its settings; the caller owns each worker returned.
// Amounts are øre; a text without a value is left out of the request.
class TapiVippsClient : public TapiBaseClient
{
public:
    using TapiBaseClient::TapiBaseClient;

    TapiThreadPtr<TapiVippsInitiatePaymentThread>
    BeginInitiatePayment(const TNullable<QString> &phoneNumber, const TNullable<QString> &orderId,
                         std::int32_t amount, const TNullable<QString> &transactionText);
    TapiThreadPtr<TapiVippsCapturePaymentThread>
    BeginCapturePayment(const TNullable<QString> &orderId,
                        const TNullable<QString> &transactionText, std::int32_t amount);
    TapiThreadPtr<TapiVippsRefundPaymentThread>
    BeginRefundPayment(const TNullable<QString> &orderId, const TNullable<QString> &transactionText,
                       std::int32_t amount);
    TapiThreadPtr<TapiVippsCancelPaymentThread>
    BeginCancelPayment(const TNullable<QString> &orderId,
                       const TNullable<QString> &transactionText);
    TapiThreadPtr<TapiVippsDetailsPaymentThread>
    BeginDetailsPayment(const TNullable<QString> &orderId);
};
