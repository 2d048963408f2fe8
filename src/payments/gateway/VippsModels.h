/*
 * Describes the JSON answers of the five Vipps operations as lists of members, from which the
 * model macros make one interface and one class each. Small parts come first, then the answer
 * built from them, then the envelope that wraps the answer beside a status code and an error list.
 * A worker in VippsClient.h is typed by the envelope's interface, so a caller goes from envelope
 * to answer to part. The types hold what was sent; no total or state is worked out here.
 */
#pragma once

// The mobile-payment (Vipps) answers of the payment gateway. Each operation answers with
// an envelope of its own ("statusCode", "response", "error"); amounts are øre.

#include "payments/gateway/ApiModel.h"

#include <cstdint>

// A value-initialized variable of this type equals Captured, because that is zero. Zero can
// therefore not stand for "no status"; whether one was sent has to be asked of the field.
enum TapiVippsCaptureResponseTransactionInfoStatusEnum : std::uint8_t {
    TapiVippsCaptureResponseTransactionInfoStatusEnum_Captured = 0,
};

// Spelled Refund, where the capture and cancel enums have Captured and Cancelled, so code carried
// over from one operation to another must change more than the prefix.
enum TapiVippsRefundResponseTransactionInfoStatusEnum : std::uint8_t {
    TapiVippsRefundResponseTransactionInfoStatusEnum_Refund = 0,
};

// The status enums are separate types although each has a single value of zero. The number alone
// does not tell a cancelled payment from a captured one; the type does.
enum TapiVippsCancelResponseTransactionInfoStatusEnum : std::uint8_t {
    TapiVippsCancelResponseTransactionInfoStatusEnum_Cancelled = 0,
};

// These are unscoped enums, so their names land in the surrounding scope and need the long prefix:
// Refund occurs both here and in the refund status enum, and the two would clash without it.
// Cancel (5) and Void (6) are distinct, as are Sale (2) and Capture (3), so a test for one does
// not cover the other.
enum TapiVippsDetailsResponseTransactionLogHistoryOperationEnum : std::uint8_t {
    TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Initiate = 0,
    TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Reserve = 1,
    TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Sale = 2,
    TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Capture = 3,
    TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Refund = 4,
    TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Cancel = 5,
    TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Void = 6,
};

// Errors

#define TapiVippsErrorModel_MEMBERS(P)                                                             \
    P(Text, ErrorCode, "errorCode")                                                                \
    P(Text, ErrorGroup, "errorGroup")                                                              \
    P(Text, ErrorMessage, "errorMessage")
// The pattern for the models below: a list named after the class plus _MEMBERS gives P one entry
// per member, with its kind, its C++ name and its JSON name. The list has to stand above this
// line, which uses it. As the two names are separate arguments, the C++ name can change without
// touching the JSON, while the quoted name must match what the service sends.
MOLVEX_API_MODEL(IapiVippsErrorModel, TapiVippsErrorModel);

// The error messages of an answer in list order, joined with ", "; an error without a
// message adds the empty text, and no list gives the empty text.
QString VippsErrorListText(const TapiList<IapiVippsErrorModel> *errors);

// Initiate

#define TapiVippsInitiatePaymentResponse_MEMBERS(P)                                                \
    P(Text, OrderId, "orderId")                                                                    \
    P(Text, Url, "url")
// The answer to an initiate request holds an order id and an address, but no amount or status. How
// the payment went on has to be asked for with the details operation.
MOLVEX_API_MODEL(IapiVippsInitiatePaymentResponse, TapiVippsInitiatePaymentResponse);

// Capture, refund and cancel: one shape, each with classes of its own.

#define TapiVippsCaptureResponseTransactionInfo_MEMBERS(P)                                         \
    P(Integer, Amount, "amount")                                                                   \
    P(Enumeration<TapiVippsCaptureResponseTransactionInfoStatusEnum>, Status, "status")            \
    P(Text, TimeStamp, "timeStamp")                                                                \
    P(Text, TransactionId, "transactionId")                                                        \
    P(Text, TransactionText, "transactionText")
// Amounts are whole øre, so 12500 means 125.00 kroner, and dividing an integer by 100 would drop
// the øre. The time stamp is kept as text and must be parsed before times are compared.
MOLVEX_API_MODEL(IapiVippsCaptureResponseTransactionInfo, TapiVippsCaptureResponseTransactionInfo);

// Same members as the capture list except for the enum type of the status, which is why this list
// is written out and not shared. A member added to one of the three must be added to the others by
// hand.
#define TapiVippsRefundResponseTransactionInfo_MEMBERS(P)                                          \
    P(Integer, Amount, "amount")                                                                   \
    P(Enumeration<TapiVippsRefundResponseTransactionInfoStatusEnum>, Status, "status")             \
    P(Text, TimeStamp, "timeStamp")                                                                \
    P(Text, TransactionId, "transactionId")                                                        \
    P(Text, TransactionText, "transactionText")
MOLVEX_API_MODEL(IapiVippsRefundResponseTransactionInfo, TapiVippsRefundResponseTransactionInfo);

#define TapiVippsCancelResponseTransactionInfo_MEMBERS(P)                                          \
    P(Integer, Amount, "amount")                                                                   \
    P(Enumeration<TapiVippsCancelResponseTransactionInfoStatusEnum>, Status, "status")             \
    P(Text, TimeStamp, "timeStamp")                                                                \
    P(Text, TransactionId, "transactionId")                                                        \
    P(Text, TransactionText, "transactionText")
// Cancel answers carry an amount too, though the cancel request in VippsClient.h sends none.
MOLVEX_API_MODEL(IapiVippsCancelResponseTransactionInfo, TapiVippsCancelResponseTransactionInfo);

// One list shared by the four summary classes below, so a change here changes the capture, refund,
// cancel and details answers together. The captured, refunded and remaining amounts are separate
// members; none is computed from the others.
#define MOLVEX_VIPPS_TRANSACTION_SUMMARY_MEMBERS(P)                                                \
    P(Integer, CapturedAmount, "capturedAmount")                                                   \
    P(Integer, RefundedAmount, "refundedAmount")                                                   \
    P(Integer, RemainingAmountToCapture, "remainingAmountToCapture")                               \
    P(Integer, RemainingAmountToRefund, "remainingAmountToRefund")                                 \
    P(Text, BankIdentificationNumber, "bankIdentificationNumber")

// The alias takes no parameter of its own. When the model macro writes this name followed by its
// argument, the preprocessor first replaces the name and then expands the shared list with that
// same argument.
#define TapiVippsCaptureResponseTransactionSummary_MEMBERS MOLVEX_VIPPS_TRANSACTION_SUMMARY_MEMBERS
MOLVEX_API_MODEL(IapiVippsCaptureResponseTransactionSummary,
                 TapiVippsCaptureResponseTransactionSummary);

#define TapiVippsRefundResponseTransactionSummary_MEMBERS MOLVEX_VIPPS_TRANSACTION_SUMMARY_MEMBERS
MOLVEX_API_MODEL(IapiVippsRefundResponseTransactionSummary,
                 TapiVippsRefundResponseTransactionSummary);

#define TapiVippsCancelResponseTransactionSummary_MEMBERS MOLVEX_VIPPS_TRANSACTION_SUMMARY_MEMBERS
MOLVEX_API_MODEL(IapiVippsCancelResponseTransactionSummary,
                 TapiVippsCancelResponseTransactionSummary);

// The details answer has the same summary members but a class of its own, so a summary from a
// capture cannot be passed where one from a details request is expected.
#define TapiVippsDetailsResponseTransactionSummary_MEMBERS MOLVEX_VIPPS_TRANSACTION_SUMMARY_MEMBERS
MOLVEX_API_MODEL(IapiVippsDetailsResponseTransactionSummary,
                 TapiVippsDetailsResponseTransactionSummary);

// Object<…> names the class of the nested part, not its interface, so that class must be declared
// further up. The preprocessor does not treat angle brackets as grouping: a kind with a comma
// between template arguments would be split into two macro arguments.
#define TapiVippsCaptureResponse_MEMBERS(P)                                                        \
    P(Text, OrderId, "orderId")                                                                    \
    P(Object<TapiVippsCaptureResponseTransactionInfo>, TransactionInfo, "transactionInfo")         \
    P(Object<TapiVippsCaptureResponseTransactionSummary>, TransactionSummary, "transactionSummary")
MOLVEX_API_MODEL(IapiVippsCaptureResponse, TapiVippsCaptureResponse);

// The nested types must be the refund ones. The capture types have the same member names, so a
// mix-up would be easy to overlook when reading.
#define TapiVippsRefundResponse_MEMBERS(P)                                                         \
    P(Text, OrderId, "orderId")                                                                    \
    P(Object<TapiVippsRefundResponseTransactionInfo>, TransactionInfo, "transactionInfo")          \
    P(Object<TapiVippsRefundResponseTransactionSummary>, TransactionSummary, "transactionSummary")
MOLVEX_API_MODEL(IapiVippsRefundResponse, TapiVippsRefundResponse);

#define TapiVippsCancelResponse_MEMBERS(P)                                                         \
    P(Text, OrderId, "orderId")                                                                    \
    P(Object<TapiVippsCancelResponseTransactionInfo>, TransactionInfo, "transactionInfo")          \
    P(Object<TapiVippsCancelResponseTransactionSummary>, TransactionSummary, "transactionSummary")
MOLVEX_API_MODEL(IapiVippsCancelResponse, TapiVippsCancelResponse);

// Details

#define TapiVippsDetailsResponseShippingDetailsAddress_MEMBERS(P)                                  \
    P(Text, AddressLine1, "addressLine1")                                                          \
    P(Text, AddressLine2, "addressLine2")                                                          \
    P(Text, City, "city")                                                                          \
    P(Text, Country, "country")                                                                    \
    P(Text, PostCode, "postCode")
// The post code is text, which keeps a leading zero: "0150" would become 150 as a number.
MOLVEX_API_MODEL(IapiVippsDetailsResponseShippingDetailsAddress,
                 TapiVippsDetailsResponseShippingDetailsAddress);

// The address is an object nested one level further down, while the cost is an integer in øre like
// the other amounts.
#define TapiVippsDetailsResponseShippingDetails_MEMBERS(P)                                         \
    P(Object<TapiVippsDetailsResponseShippingDetailsAddress>, Address, "address")                  \
    P(Integer, ShippingCost, "shippingCost")                                                       \
    P(Text, ShippingMethod, "shippingMethod")                                                      \
    P(Text, ShippingMethodId, "shippingMethodId")
MOLVEX_API_MODEL(IapiVippsDetailsResponseShippingDetails, TapiVippsDetailsResponseShippingDetails);

// An entry names the operation and, separately, whether it succeeded. Operation equal to Capture
// does not prove that money was captured; OperationSuccess has to be looked at as well.
#define TapiVippsDetailsResponseTransactionLogHistory_MEMBERS(P)                                   \
    P(Integer, Amount, "amount")                                                                   \
    P(Enumeration<TapiVippsDetailsResponseTransactionLogHistoryOperationEnum>, Operation,          \
      "operation")                                                                                 \
    P(Truth, OperationSuccess, "operationSuccess")                                                 \
    P(Text, RequestId, "requestId")                                                                \
    P(Text, TimeStamp, "timeStamp")                                                                \
    P(Text, TransactionId, "transactionId")                                                        \
    P(Text, TransactionText, "transactionText")
MOLVEX_API_MODEL(IapiVippsDetailsResponseTransactionLogHistory,
                 TapiVippsDetailsResponseTransactionLogHistory);

// BankIdVerified is declared as text, unlike the truth value OperationSuccess above, so it must be
// compared as text and not used as a condition. The birth date is likewise unparsed text. These
// members are personal data, which matters wherever an answer is logged or stored.
#define TapiVippsDetailsResponseUserDetails_MEMBERS(P)                                             \
    P(Text, BankIdVerified, "bankIdVerified")                                                      \
    P(Text, DateOfBirth, "dateOfBirth")                                                            \
    P(Text, Email, "email")                                                                        \
    P(Text, FirstName, "firstName")                                                                \
    P(Text, LastName, "lastName")                                                                  \
    P(Text, MobileNumber, "mobileNumber")                                                          \
    P(Text, Ssn, "ssn")                                                                            \
    P(Text, UserId, "userId")
MOLVEX_API_MODEL(IapiVippsDetailsResponseUserDetails, TapiVippsDetailsResponseUserDetails);

// There is no member for the payment's current state. A caller has to derive it from the log
// history, which is a list with one object per operation, and from the amounts in the summary.
#define TapiVippsDetailsResponse_MEMBERS(P)                                                        \
    P(Text, OrderId, "orderId")                                                                    \
    P(Object<TapiVippsDetailsResponseShippingDetails>, ShippingDetails, "shippingDetails")         \
    P(ObjectList<TapiVippsDetailsResponseTransactionLogHistory>, TransactionLogHistory,            \
      "transactionLogHistory")                                                                     \
    P(Object<TapiVippsDetailsResponseTransactionSummary>, TransactionSummary,                      \
      "transactionSummary")                                                                        \
    P(Object<TapiVippsDetailsResponseUserDetails>, UserDetails, "userDetails")
MOLVEX_API_MODEL(IapiVippsDetailsResponse, TapiVippsDetailsResponse);

// The envelopes: one class per operation, alike but for the answer they carry.

#define MOLVEX_VIPPS_ENVELOPE_MEMBERS(Answer, P)                                                   \
    P(Integer, StatusCode, "statusCode")                                                           \
    P(Object<Answer>, Response, "response")                                                        \
    P(ObjectList<TapiVippsErrorModel>, Error, "error")

// The shared envelope list needs two arguments, the answer class and P, while a member list is
// given just P. This wrapper fills in the answer class, which ends up as the type of "response".
#define TapiVippsInitiatePaymentResponseDTO_MEMBERS(P)                                             \
    MOLVEX_VIPPS_ENVELOPE_MEMBERS(TapiVippsInitiatePaymentResponse, P)
// This interface is the result type of TapiVippsInitiatePaymentThread, and the other four
// envelopes serve their workers in the same way.
MOLVEX_API_MODEL(IapiVippsInitiatePaymentResponseDTO, TapiVippsInitiatePaymentResponseDTO);

#define TapiVippsCaptureResponseDTO_MEMBERS(P)                                                     \
    MOLVEX_VIPPS_ENVELOPE_MEMBERS(TapiVippsCaptureResponse, P)
MOLVEX_API_MODEL(IapiVippsCaptureResponseDTO, TapiVippsCaptureResponseDTO);

// The error part is the same class in each envelope, so VippsErrorListText serves all five
// operations although the answers differ.
#define TapiVippsRefundResponseDTO_MEMBERS(P)                                                      \
    MOLVEX_VIPPS_ENVELOPE_MEMBERS(TapiVippsRefundResponse, P)
MOLVEX_API_MODEL(IapiVippsRefundResponseDTO, TapiVippsRefundResponseDTO);

#define TapiVippsCancelResponseDTO_MEMBERS(P)                                                      \
    MOLVEX_VIPPS_ENVELOPE_MEMBERS(TapiVippsCancelResponse, P)
MOLVEX_API_MODEL(IapiVippsCancelResponseDTO, TapiVippsCancelResponseDTO);

// Reading one log entry goes from this envelope through Response and TransactionLogHistory to
// Operation.
#define TapiVippsDetailsResponseDTO_MEMBERS(P)                                                     \
    MOLVEX_VIPPS_ENVELOPE_MEMBERS(TapiVippsDetailsResponse, P)
MOLVEX_API_MODEL(IapiVippsDetailsResponseDTO, TapiVippsDetailsResponseDTO);
