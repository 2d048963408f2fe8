/*
 * Carries out the three financing requests. The constructors only keep the input and pass the
 * settings to the base; ExecuteApiCall then turns the input into a JSON body or a query, sends it
 * and reads the answer into result.
 */
#include "payments/gateway/ConectoThreads.h"

TapiConectoInitiateOrderThread::TapiConectoInitiateOrderThread(
    const TpaymentClientSettings &settings,
    std::shared_ptr<IapiConectoInitiateOrderRequestDTO> model)
    : TapiBaseThread(settings), fModel(std::move(model))
{}

void TapiConectoInitiateOrderThread::ExecuteApiCall(apiclient::TapiHttpClient &client,
                                                    Result &result)
{
    // The body is made at this point and not in the constructor, so changes made to the shared
    // model in between are sent too. fModel must not be null.
    const apijson::Json body = fModel->Serialize();
    result = TapiConectoInitiateOrderResponseDTO::Deserialize(
        client.Post("conecto/v1/initiateorderrequest?", {}, &body));
}

TapiConectoGetOrderStatusThread::TapiConectoGetOrderStatusThread(
    const TpaymentClientSettings &settings, TNullable<QString> orderReferenceNumber)
    : TapiBaseThread(settings), fOrderReferenceNumber(std::move(orderReferenceNumber))
{}

void TapiConectoGetOrderStatusThread::ExecuteApiCall(apiclient::TapiHttpClient &client,
                                                     Result &result)
{
    apiclient::TapiQuery query;
    query.Add("orderReferenceNumber", fOrderReferenceNumber);
    result = TapiConectoGetOrderStatusResponseDTO::Deserialize(
        client.Get("conecto/v1/getorderrequeststatus?", query));
}

TapiConectoRefundOrderThread::TapiConectoRefundOrderThread(
    const TpaymentClientSettings &settings, std::shared_ptr<IapiConectoRefundOrderRequestDTO> model)
    : TapiBaseThread(settings), fModel(std::move(model))
{}

void TapiConectoRefundOrderThread::ExecuteApiCall(apiclient::TapiHttpClient &client, Result &result)
{
    // Post takes the body by address, so it is a named local that lives until the call has
    // returned.
    const apijson::Json body = fModel->Serialize();
    result = TapiConectoRefundOrderResponseDTO::Deserialize(
        client.Post("conecto/v1/refundorder?", {}, &body));
}
