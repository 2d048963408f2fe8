#pragma once

// The workers of the order-financing calls: one request each, by the gateway's request
// conventions (see ApiClient.h).

#include "payments/gateway/ApiClient.h"
#include "payments/gateway/ConectoModels.h"

// POST "conecto/v1/initiateorderrequest?" with the request model as its body.
class TapiConectoInitiateOrderThread : public TapiBaseThread<IapiConectoInitiateOrderResponseDTO>
{
public:
    TapiConectoInitiateOrderThread(const TpaymentClientSettings &settings,
                                   std::shared_ptr<IapiConectoInitiateOrderRequestDTO> model);

protected:
    void ExecuteApiCall(apiclient::TapiHttpClient &client, Result &result) override;

private:
    std::shared_ptr<IapiConectoInitiateOrderRequestDTO> fModel;
};

// GET "conecto/v1/getorderrequeststatus?orderReferenceNumber=…&".
class TapiConectoGetOrderStatusThread : public TapiBaseThread<IapiConectoGetOrderStatusResponseDTO>
{
public:
    TapiConectoGetOrderStatusThread(const TpaymentClientSettings &settings,
                                    TNullable<QString> orderReferenceNumber);

protected:
    void ExecuteApiCall(apiclient::TapiHttpClient &client, Result &result) override;

private:
    TNullable<QString> fOrderReferenceNumber;
};

// POST "conecto/v1/refundorder?" with the request model as its body.
class TapiConectoRefundOrderThread : public TapiBaseThread<IapiConectoRefundOrderResponseDTO>
{
public:
    TapiConectoRefundOrderThread(const TpaymentClientSettings &settings,
                                 std::shared_ptr<IapiConectoRefundOrderRequestDTO> model);

protected:
    void ExecuteApiCall(apiclient::TapiHttpClient &client, Result &result) override;

private:
    std::shared_ptr<IapiConectoRefundOrderRequestDTO> fModel;
};
