/*
 * Describes the JSON objects exchanged with the financing service as member lists, from which
 * MOLVEX_API_MODEL makes an interface and a class for each. An entry gives the kind, the C++
 * member name and the JSON key, so renaming a member leaves the wire format alone while changing
 * the quoted key alters it. Each list is named after its class with _MEMBERS added. Inner objects
 * are declared before the ones that hold them: address, customer, order, then request. The workers
 * in ConectoThreads.cpp call Serialize on a request model and the static Deserialize of an answer
 * class.
 */
#pragma once

// The order-financing (Conecto) requests and answers of the payment gateway. Amounts are
// kroner with two decimals. The answers carry no envelope; their result record tells
// success (result code 0) or failure.

#include "payments/gateway/ApiModel.h"

#include <cstdint>

using apimodel::ConectoResultCodeUnreadable;

// The numbers are those of .NET's UriHostNameType, so a new name must not shift them. The fixed
// std::uint8_t base holds 0 to 255: a number without a name, such as 9, is kept unchanged, while a
// cast of 256 wraps to 0 and reads as Unknown.
enum TapiUriHostNameType : std::uint8_t {
    // Zero is also what a value-initialized TapiUriHostNameType holds, so a type that was never
    // set looks the same as an unknown one.
    TapiUriHostNameType_Unknown = 0,
    // In .NET this means that a host is present but its kind could not be determined.
    TapiUriHostNameType_Basic = 1,
    TapiUriHostNameType_Dns = 2,
    TapiUriHostNameType_IPv4 = 3,
    TapiUriHostNameType_IPv6 = 4,
};

// The form of "callbackUrl".
#define TapiUri_MEMBERS(P)                                                                         \
    P(Text, AbsolutePath, "absolutePath")                                                          \
    P(Text, AbsoluteUri, "absoluteUri")                                                            \
    P(Text, LocalPath, "localPath")                                                                \
    P(Text, Authority, "authority")                                                                \
    P(Enumeration<TapiUriHostNameType>, HostNameType, "hostNameType")                              \
    P(Truth, IsDefaultPort, "isDefaultPort")                                                       \
    P(Truth, IsFile, "isFile")                                                                     \
    P(Truth, IsLoopback, "isLoopback")                                                             \
    P(Text, PathAndQuery, "pathAndQuery")                                                          \
    P(TextList, Segments, "segments")                                                              \
    P(Truth, IsUnc, "isUnc")                                                                       \
    P(Text, Host, "host")                                                                          \
    P(Integer, Port, "port")                                                                       \
    P(Text, Query, "query")                                                                        \
    P(Text, Fragment, "fragment")                                                                  \
    P(Text, Scheme, "scheme")                                                                      \
    P(Text, OriginalString, "originalString")                                                      \
    P(Text, DnsSafeHost, "dnsSafeHost")                                                            \
    P(Text, IdnHost, "idnHost")                                                                    \
    P(Truth, IsAbsoluteUri, "isAbsoluteUri")                                                       \
    P(Truth, UserEscaped, "userEscaped")                                                           \
    P(Text, UserInfo, "userInfo")
// The members follow the properties of .NET's System.Uri, and several of them overlap: the path
// /a/b and the query ?x=1 appear again together as pathAndQuery /a/b?x=1. The list names them as
// separate members with nothing tying them together, so code that changes one part has to change
// the members that repeat it too.
MOLVEX_API_MODEL(IapiUri, TapiUri);

// Initiate order

#define MOLVEX_CONECTO_ADDRESS_MEMBERS(P)                                                          \
    P(Text, StreetAddress, "streetAddress")                                                        \
    P(Text, HouseNo, "houseNo")                                                                    \
    P(Text, HouseNoExtension, "houseNoExtension")                                                  \
    P(Text, ZipCode, "zipCode")                                                                    \
    P(Text, Place, "place")                                                                        \
    P(Text, CountryCode, "countryCode")

// This name takes no parameter of its own. Where a use writes (P) after it, the preprocessor first
// puts MOLVEX_CONECTO_ADDRESS_MEMBERS in its place and then expands that with P. Adding (P) on the
// left side only would swallow the argument and leave the shared list unexpanded.
#define TapiConectoInitiateOrderRequestOrderCustomerDeliveryAddressDTO_MEMBERS                     \
    MOLVEX_CONECTO_ADDRESS_MEMBERS
MOLVEX_API_MODEL(IapiConectoInitiateOrderRequestOrderCustomerDeliveryAddressDTO,
                 TapiConectoInitiateOrderRequestOrderCustomerDeliveryAddressDTO);

#define TapiConectoInitiateOrderRequestOrderCustomerInvoiceAddressDTO_MEMBERS                      \
    MOLVEX_CONECTO_ADDRESS_MEMBERS
// The delivery and invoice addresses have the same keys but are separate C++ types, so an order
// that uses one address for both still needs an object of each type.
MOLVEX_API_MODEL(IapiConectoInitiateOrderRequestOrderCustomerInvoiceAddressDTO,
                 TapiConectoInitiateOrderRequestOrderCustomerInvoiceAddressDTO);

// Angle brackets do not shield a comma from the preprocessor. The address kinds can stand inside
// P(...) because each has a single template argument; a kind with two would be split into two
// macro arguments.
#define TapiConectoInitiateOrderRequestOrderCustomerDTO_MEMBERS(P)                                 \
    P(Text, MobileNumber, "mobileNumber")                                                          \
    P(Text, Email, "email")                                                                        \
    P(Text, Ssn, "ssn")                                                                            \
    P(Text, FirstName, "firstName")                                                                \
    P(Text, LastName, "lastName")                                                                  \
    P(Object<TapiConectoInitiateOrderRequestOrderCustomerDeliveryAddressDTO>, DeliveryAddress,     \
      "deliveryAddress")                                                                           \
    P(Object<TapiConectoInitiateOrderRequestOrderCustomerInvoiceAddressDTO>, InvoiceAddress,       \
      "invoiceAddress")
// Both address classes must be declared above this point, because the member list is expanded here
// and not where it is defined.
MOLVEX_API_MODEL(IapiConectoInitiateOrderRequestOrderCustomerDTO,
                 TapiConectoInitiateOrderRequestOrderCustomerDTO);

// Quantity has the same Decimal kind as the amounts, so a part of a unit, such as 2.5, can be
// ordered. Fee is Text although it stands among the amounts, so a number has to be turned into
// text before it is set.
#define TapiConectoInitiateOrderRequestOrderOrderLineDTO_MEMBERS(P)                                \
    P(Text, ItemNumber, "itemNumber")                                                              \
    P(Text, RowDef, "rowDef")                                                                      \
    P(Text, Description, "description")                                                            \
    P(Decimal, Quantity, "quantity")                                                               \
    P(Text, ItemUnit, "itemUnit")                                                                  \
    P(Decimal, ItemPrice, "itemPrice")                                                             \
    P(Decimal, GrossAmount, "grossAmount")                                                         \
    P(Decimal, VatPercent, "vatPercent")                                                           \
    P(Text, Fee, "fee")
MOLVEX_API_MODEL(IapiConectoInitiateOrderRequestOrderOrderLineDTO,
                 TapiConectoInitiateOrderRequestOrderOrderLineDTO);

#define TapiConectoInitiateOrderRequestOrderDTO_MEMBERS(P)                                         \
    P(Object<TapiConectoInitiateOrderRequestOrderCustomerDTO>, Customer, "customer")               \
    P(Decimal, TotalOrderAmount, "totalOrderAmount")                                               \
    P(Text, CurrencyCode, "currencyCode")                                                          \
    P(Text, OrderNumber, "orderNumber")                                                            \
    P(Text, TextOnly, "textOnly")                                                                  \
    P(OptionalTruth, SummaryOnly, "summaryOnly")                                                   \
    P(ObjectList<TapiConectoInitiateOrderRequestOrderOrderLineDTO>, OrderLines, "orderLines")
// TotalOrderAmount is meant for the total that ConectoOrdreTotal makes: 99.60 with a rounding
// amount of 0.40 gives 100.00, and a half such as 100.125 goes to the even neighbour 100.12. The
// lines are an ObjectList, so their class has to be declared before this model as well.
MOLVEX_API_MODEL(IapiConectoInitiateOrderRequestOrderDTO, TapiConectoInitiateOrderRequestOrderDTO);

#define TapiConectoInitiateOrderRequestDTO_MEMBERS(P)                                              \
    P(Object<TapiConectoInitiateOrderRequestOrderDTO>, Order, "order")                             \
    P(Text, LanguageCode, "languageCode")                                                          \
    P(Text, CountryCode, "countryCode")                                                            \
    P(Object<TapiUri>, CallbackUrl, "callbackUrl")
// This is the outermost object of the initiate request; the worker serializes it as the whole
// body. Its countryCode is separate from the one in each address. The currency sits one level
// down, in the order, whereas the refund request keeps language, country and currency together at
// its top level.
MOLVEX_API_MODEL(IapiConectoInitiateOrderRequestDTO, TapiConectoInitiateOrderRequestDTO);

// Refund order

#define TapiConectoRefundOrderRequestDTO_MEMBERS(P)                                                \
    P(Text, MerchantReferenceCode, "merchantReferenceCode")                                        \
    P(Text, OrderNumber, "orderNumber")                                                            \
    P(Decimal, TotalReturnGrossAmount, "totalReturnGrossAmount")                                   \
    P(Text, LanguageCode, "languageCode")                                                          \
    P(Text, CountryCode, "countryCode")                                                            \
    P(Text, CurrencyCode, "currencyCode")
// The amount states what is returned, so ConectoCancelOrderRequest turns the sign of the credit
// note's total: a credit note of -250.00 is sent as 250.00.
MOLVEX_API_MODEL(IapiConectoRefundOrderRequestDTO, TapiConectoRefundOrderRequestDTO);

// Answers. The result code is read strictly (see apimodel::ResultCode): an answer whose
// code cannot be read is a failure, never an accepted request or credit.

#define MOLVEX_CONECTO_RESULT_MEMBERS(P)                                                           \
    P(ResultCode, ResultCode, "resultCode")                                                        \
    P(Text, ResultCodeDescription, "resultCodeDescription")                                        \
    P(Text, UserFriendlyMessage, "userFriendlyMessage")

// The three result classes share one list, so a field added to MOLVEX_CONECTO_RESULT_MEMBERS
// appears in all three answers. A field for one answer alone needs a list of its own here.
#define TapiConectoInitiateOrderResponseResultDTO_MEMBERS MOLVEX_CONECTO_RESULT_MEMBERS
MOLVEX_API_MODEL(IapiConectoInitiateOrderResponseResultDTO,
                 TapiConectoInitiateOrderResponseResultDTO);

#define TapiConectoGetOrderStatusResponseResultDTO_MEMBERS MOLVEX_CONECTO_RESULT_MEMBERS
MOLVEX_API_MODEL(IapiConectoGetOrderStatusResponseResultDTO,
                 TapiConectoGetOrderStatusResponseResultDTO);

#define TapiConectoRefundOrderResponseResultDTO_MEMBERS MOLVEX_CONECTO_RESULT_MEMBERS
MOLVEX_API_MODEL(IapiConectoRefundOrderResponseResultDTO, TapiConectoRefundOrderResponseResultDTO);

#define TapiConectoInitiateOrderResponseDTO_MEMBERS(P)                                             \
    P(Text, OrderReference, "orderReference")                                                      \
    P(Object<TapiConectoInitiateOrderResponseResultDTO>, Result, "result")
// OrderReference is the value ConectoOrderRequest hands to its caller, where an empty text means
// that no reference was obtained.
MOLVEX_API_MODEL(IapiConectoInitiateOrderResponseDTO, TapiConectoInitiateOrderResponseDTO);

#define TapiConectoGetOrderStatusResponseDTO_MEMBERS(P)                                            \
    P(Text, OrderStatus, "orderStatus")                                                            \
    P(Object<TapiConectoGetOrderStatusResponseResultDTO>, Result, "result")
// OrderStatus stays plain Text and is passed on as received, so a status word new to the program
// still reaches the caller of ConectoOrderStatus.
MOLVEX_API_MODEL(IapiConectoGetOrderStatusResponseDTO, TapiConectoGetOrderStatusResponseDTO);

#define TapiConectoRefundOrderResponseDTO_MEMBERS(P)                                               \
    P(Object<TapiConectoRefundOrderResponseResultDTO>, Result, "result")
// The result record is the whole answer here, so without it there is no code to read.
// ConectoCancelOrderRequest has to treat that as a failed credit, since a code of 0 would let the
// credit note be invoiced.
MOLVEX_API_MODEL(IapiConectoRefundOrderResponseDTO, TapiConectoRefundOrderResponseDTO);
