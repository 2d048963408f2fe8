/*
 * Supplies the definitions behind the Vipps answer classes and turns an answer's error list into
 * one line of text. The definitions pair one to one with the model declarations in the header, so
 * a model added there needs its line here as well. The text function reads the errors through
 * their interface.
 */
#include "payments/gateway/VippsModels.h"

#include <QStringList>

MOLVEX_API_MODEL_DEFINITION(TapiVippsErrorModel);
MOLVEX_API_MODEL_DEFINITION(TapiVippsInitiatePaymentResponse);
MOLVEX_API_MODEL_DEFINITION(TapiVippsCaptureResponseTransactionInfo);
MOLVEX_API_MODEL_DEFINITION(TapiVippsRefundResponseTransactionInfo);
MOLVEX_API_MODEL_DEFINITION(TapiVippsCancelResponseTransactionInfo);
MOLVEX_API_MODEL_DEFINITION(TapiVippsCaptureResponseTransactionSummary);
MOLVEX_API_MODEL_DEFINITION(TapiVippsRefundResponseTransactionSummary);
MOLVEX_API_MODEL_DEFINITION(TapiVippsCancelResponseTransactionSummary);
MOLVEX_API_MODEL_DEFINITION(TapiVippsDetailsResponseTransactionSummary);
MOLVEX_API_MODEL_DEFINITION(TapiVippsCaptureResponse);
MOLVEX_API_MODEL_DEFINITION(TapiVippsRefundResponse);
MOLVEX_API_MODEL_DEFINITION(TapiVippsCancelResponse);
MOLVEX_API_MODEL_DEFINITION(TapiVippsDetailsResponseShippingDetailsAddress);
MOLVEX_API_MODEL_DEFINITION(TapiVippsDetailsResponseShippingDetails);
MOLVEX_API_MODEL_DEFINITION(TapiVippsDetailsResponseTransactionLogHistory);
MOLVEX_API_MODEL_DEFINITION(TapiVippsDetailsResponseUserDetails);
MOLVEX_API_MODEL_DEFINITION(TapiVippsDetailsResponse);
MOLVEX_API_MODEL_DEFINITION(TapiVippsInitiatePaymentResponseDTO);
MOLVEX_API_MODEL_DEFINITION(TapiVippsCaptureResponseDTO);
MOLVEX_API_MODEL_DEFINITION(TapiVippsRefundResponseDTO);
MOLVEX_API_MODEL_DEFINITION(TapiVippsCancelResponseDTO);
MOLVEX_API_MODEL_DEFINITION(TapiVippsDetailsResponseDTO);

QString VippsErrorListText(const TapiList<IapiVippsErrorModel> *errors)
{
    if (!errors)
        return QString();
    QStringList texts;
    // The entry is tested before it is dereferenced, so a null entry counts as an error without a
    // message. It still takes its place in the list: "A", null and "B" give "A, , B".
    for (const auto &error : *errors)
        texts << (error ? error->ErrorMessage().GetValueOrDefault() : QString());
    return texts.join(QStringLiteral(", "));
}
