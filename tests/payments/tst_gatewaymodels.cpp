/*
 * Checks that the payment gateway models read JSON answers and write JSON bodies exactly as
 * expected, down to the byte. Builder functions fill one model each, and a constant beside them
 * holds the bytes that model must write; larger constants are joined from smaller ones, so their
 * order of definition matters. modelCases() gathers builders and bytes into one table for the
 * write and round-trip tests. The reading tests instead paste a raw JSON value into a small
 * answer, deserialize it and look at the typed member, with errorOf turning a thrown error into
 * text that can be compared. Models are built afresh in each test, so the shared state is constant
 * data plus the default locale set at the start.
 */
#include "payments/gateway/ConectoModels.h"
#include "payments/gateway/VippsModels.h"
#include "platform/errors.h"

#include <QLocale>
#include <QTest>
#include <cmath>
#include <functional>
#include <map>

using apijson::Json;

namespace {

// Compared as a whole text, so a change of wording in the nullable type shows up here. It is
// expected both when a value is asked for directly and when a text list with a valueless element
// is written, as in writeFailures.
const QString NoValueText = QStringLiteral("Invalid operation, TNullable type has no value");
// Marks a member left out of the answer in the reading tables.
const QByteArray Missing("<missing>");

// Runs f and hands back the text of the platform error it threw. Exceptions of other types are not
// caught and leave the function, so an unexpected kind of failure cannot pass for an expected one.
template <class F> QString errorOf(F &&f)
{
    try {
        f();
    } catch (const platform::Error &e) {
        return e.message();
    }
    // A null string, not just an empty one, stands for "nothing was thrown". The reading tests
    // decide between success and failure with isNull(), so returning "" here would make each
    // successful row look like a failure.
    return QString();
}

// Comparing the compact text rather than the Json value makes member order, spacing, escapes and
// number format part of each check. An 1234.5 written as 1234.50 would be an equal number but
// fails as bytes.
QByteArray written(const Json &value)
{
    return QByteArray::fromStdString(apijson::writeCompact(value));
}

// Inputs start as text so that the parser decides what kind each value is. The tables depend on
// this, since 200, 200.0 and "200" are different inputs to the models.
Json parsed(const QByteArray &text)
{
    return apijson::parseObject(text);
}

// An answer holding one member, or none when the value is Missing.
Json answerWith(const char *name, const QByteArray &value)
{
    // The marker is compared by content. It cannot collide with a real table value, because
    // <missing> is not valid JSON.
    if (value == Missing)
        return parsed("{}");
    // The value is pasted in as it stands, so a text must bring its own quotes: 200 gives
    // {"orderId":200}, while "200" with its quotes gives {"orderId":"200"}. The name is not
    // escaped either.
    return parsed(QByteArray("{\"") + name + "\":" + value + "}");
}

// The result has a value even for "", which the models write as an empty text; a member that was
// never set is left out instead. Literals are decoded as UTF-8, which the Norwegian letters in the
// fixtures need.
TNullable<QString> S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

template <class I>
std::unique_ptr<TapiList<I>> listOf(std::initializer_list<std::shared_ptr<I>> items)
{
    return std::make_unique<TapiList<I>>(items);
}

// Filled models: every member set, texts with characters that must be escaped.

std::shared_ptr<IapiVippsErrorModel> errorModel()
{
    auto m = TapiVippsErrorModel::Create();
    m->SetErrorCode(S("E1"));
    m->SetErrorGroup(S("Payment"));
    m->SetErrorMessage(S("Beløp \"for\" høyt"));
    return m;
}
const QByteArray ErrorBytes = "{\"errorCode\":\"E1\",\"errorGroup\":\"Payment\",\"errorMessage\":"
                              "\"Bel\\u00f8p \\\"for\\\" h\\u00f8yt\"}";

std::shared_ptr<IapiVippsInitiatePaymentResponse> initiateAnswer()
{
    auto m = TapiVippsInitiatePaymentResponse::Create();
    m->SetOrderId(S("10234T093015"));
    m->SetUrl(S("https://pay.example/a/b?c=1&d=2"));
    return m;
}
// Slashes, the question mark, & and = stand unescaped. A writer that turned / into \/ would still
// give valid JSON but would fail here.
const QByteArray InitiateAnswerBytes =
    R"({"orderId":"10234T093015","url":"https://pay.example/a/b?c=1&d=2"})";

// One template serves the capture, refund and cancel variants, which share these setters and this
// written form. The return type is the interface named by M, the type that the answer's setter is
// given in transactionAnswer.
template <class M> std::shared_ptr<typename M::Interface> transactionInfo()
{
    auto m = M::Create();
    m->SetAmount(15000);
    // The type of the status is taken from the getter, so the template need not know what each M
    // calls its enumeration.
    m->SetStatus(decltype(m->Status())(0));
    m->SetTimeStamp(S("2021-03-04T10:15:00.123Z"));
    m->SetTransactionId(S("5001234567"));
    m->SetTransactionText(S("Kjøp ved Verksted"));
    return m;
}
const QByteArray TransactionInfoBytes =
    R"({"amount":15000,"status":0,"timeStamp":"2021-03-04T10:15:00.123Z",)"
    R"("transactionId":"5001234567","transactionText":"Kj\u00f8p ved Verksted"})";

// The amounts fit together: of 15000 captured, 2500 is refunded, which leaves 12500 to refund and
// nothing to capture. Each is set separately, so a change to one figure must be carried over by
// hand to the others and to TransactionSummaryBytes.
template <class M> std::shared_ptr<typename M::Interface> transactionSummary()
{
    auto m = M::Create();
    m->SetCapturedAmount(15000);
    m->SetRefundedAmount(2500);
    m->SetRemainingAmountToCapture(0);
    m->SetRemainingAmountToRefund(12500);
    m->SetBankIdentificationNumber(S("492500"));
    return m;
}
const QByteArray TransactionSummaryBytes =
    R"({"capturedAmount":15000,"refundedAmount":2500,"remainingAmountToCapture":0,)"
    R"("remainingAmountToRefund":12500,"bankIdentificationNumber":"492500"})";
// The four amounts are plain numbers and are written even in a new model, as 0. The bank
// identification number is an optional text and is left out until it is set. The same split
// between plain and optional members explains the other constants for new models.
const QByteArray NewTransactionSummaryBytes =
    R"({"capturedAmount":0,"refundedAmount":0,"remainingAmountToCapture":0,)"
    R"("remainingAmountToRefund":0})";

// Info and Summary are passed along with M because each answer class has nested classes of its
// own. The caller has to pick three that belong together, as modelCases does for capture, refund
// and cancel.
template <class M, class Info, class Summary>
std::shared_ptr<typename M::Interface> transactionAnswer()
{
    auto m = M::Create();
    m->SetOrderId(S("10234T093015"));
    m->SetTransactionInfo(transactionInfo<Info>());
    m->SetTransactionSummary(transactionSummary<Summary>());
    return m;
}
// Joined from the two constants above when the program starts. Constants in one source file are
// initialized from top to bottom, so moving this above TransactionInfoBytes or
// TransactionSummaryBytes would read a byte array that has not been constructed yet.
const QByteArray TransactionAnswerBytes = R"({"orderId":"10234T093015","transactionInfo":)" +
                                          TransactionInfoBytes + R"(,"transactionSummary":)" +
                                          TransactionSummaryBytes + "}";

std::shared_ptr<IapiVippsDetailsResponseShippingDetailsAddress> shippingAddress()
{
    auto m = TapiVippsDetailsResponseShippingDetailsAddress::Create();
    m->SetAddressLine1(S("Storgata 1"));
    // Set to an empty text on purpose: it must come out as "addressLine2":"" and not disappear as
    // an unset member would.
    m->SetAddressLine2(S(""));
    m->SetCity(S("Tromsø"));
    m->SetCountry(S("NO"));
    m->SetPostCode(S("9008"));
    return m;
}
const QByteArray ShippingAddressBytes = R"({"addressLine1":"Storgata 1","addressLine2":"",)"
                                        R"("city":"Troms\u00f8","country":"NO","postCode":"9008"})";

// The address goes in as a nested model, and the matching constant embeds ShippingAddressBytes, so
// a change to the address fixture follows through to this level and to the details answer.
std::shared_ptr<IapiVippsDetailsResponseShippingDetails> shippingDetails()
{
    auto m = TapiVippsDetailsResponseShippingDetails::Create();
    m->SetAddress(shippingAddress());
    m->SetShippingCost(4900);
    m->SetShippingMethod(S("Posten"));
    m->SetShippingMethodId(S("P/1"));
    return m;
}
const QByteArray ShippingDetailsBytes = R"({"address":)" + ShippingAddressBytes +
                                        R"(,"shippingCost":4900,"shippingMethod":"Posten",)"
                                        R"("shippingMethodId":"P/1"})";

std::shared_ptr<IapiVippsDetailsResponseTransactionLogHistory> logEntry()
{
    auto m = TapiVippsDetailsResponseTransactionLogHistory::Create();
    m->SetAmount(15000);
    // Enumeration members are written as their number, so this constant becomes "operation":1 in
    // LogEntryBytes, with no name and no quotes.
    m->SetOperation(TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Reserve);
    m->SetOperationSuccess(true);
    m->SetRequestId(S("r-1"));
    m->SetTimeStamp(S("2021-03-04T10:15:00Z"));
    m->SetTransactionId(S("5001234567"));
    m->SetTransactionText(S("Kjøp"));
    return m;
}
const QByteArray LogEntryBytes =
    R"({"amount":15000,"operation":1,"operationSuccess":true,"requestId":"r-1",)"
    R"("timeStamp":"2021-03-04T10:15:00Z","transactionId":"5001234567",)"
    R"("transactionText":"Kj\u00f8p"})";
// Amount, operation and success flag are plain members and show their zero values; the four texts
// of the entry are unset and left out. These bytes are used for the new model itself and again as
// the second log element in DetailsAnswerBytes.
const QByteArray NewLogEntryBytes = R"({"amount":0,"operation":0,"operationSuccess":false})";

std::shared_ptr<IapiVippsDetailsResponseUserDetails> userDetails()
{
    auto m = TapiVippsDetailsResponseUserDetails::Create();
    // This member is a text that happens to read true. It is written with quotes, unlike
    // operationSuccess in the log entry, which is a real JSON truth value.
    m->SetBankIdVerified(S("true"));
    m->SetDateOfBirth(S("1980-01-31"));
    m->SetEmail(S("kari@example.no"));
    m->SetFirstName(S("Kari"));
    m->SetLastName(S("Nordmann"));
    m->SetMobileNumber(S("12345678"));
    m->SetSsn(S("31018012345"));
    m->SetUserId(S("u1"));
    return m;
}
const QByteArray UserDetailsBytes =
    R"({"bankIdVerified":"true","dateOfBirth":"1980-01-31","email":"kari@example.no",)"
    R"("firstName":"Kari","lastName":"Nordmann","mobileNumber":"12345678",)"
    R"("ssn":"31018012345","userId":"u1"})";

std::shared_ptr<IapiVippsDetailsResponse> detailsAnswer()
{
    auto m = TapiVippsDetailsResponse::Create();
    m->SetOrderId(S("10234T093015"));
    m->SetShippingDetails(shippingDetails());
    // A filled entry is followed by a newly created one, so that the list shows both that order is
    // kept and that an entry with unset texts is written inside a list. The bytes follow as
    // LogEntryBytes, a comma and NewLogEntryBytes.
    m->SetTransactionLogHistory(
        listOf({logEntry(), TapiVippsDetailsResponseTransactionLogHistory::Create()}));
    m->SetTransactionSummary(transactionSummary<TapiVippsDetailsResponseTransactionSummary>());
    m->SetUserDetails(userDetails());
    return m;
}
const QByteArray DetailsAnswerBytes = R"({"orderId":"10234T093015","shippingDetails":)" +
                                      ShippingDetailsBytes + R"(,"transactionLogHistory":[)" +
                                      LogEntryBytes + "," + NewLogEntryBytes +
                                      R"(],"transactionSummary":)" + TransactionSummaryBytes +
                                      R"(,"userDetails":)" + UserDetailsBytes + "}";

// Answer must be named by the caller, since the compiler cannot deduce it from a parameter type
// nested inside it. That is why calls read envelope<Dto, Answer>(answer()).
template <class M, class Answer>
std::shared_ptr<typename M::Interface> envelope(std::shared_ptr<typename Answer::Interface> answer)
{
    auto m = M::Create();
    m->SetStatusCode(200);
    m->SetResponse(std::move(answer));
    // The second error is a new model with no texts set, which is written as {}. It is the ",{}"
    // near the end of envelopeBytes.
    m->SetError(listOf({errorModel(), TapiVippsErrorModel::Create()}));
    return m;
}
// Must mirror envelope(): status 200, then the answer, then the two errors. The answer's bytes are
// inserted unchanged, so passing {} would give {"statusCode":200,"response":{},"error":[ and so
// on.
QByteArray envelopeBytes(const QByteArray &answer)
{
    return R"({"statusCode":200,"response":)" + answer + R"(,"error":[)" + ErrorBytes + ",{}]}";
}

// The parts of the address are set one by one and have to agree with each other by hand. The same
// model also serves as the callback address in initiateOrderRequest, so editing it changes the
// expected bytes of two rows through UriBytes.
std::shared_ptr<IapiUri> uri()
{
    auto m = TapiUri::Create();
    m->SetAbsolutePath(S("/cb/ordre"));
    m->SetAbsoluteUri(S("http://127.0.0.1:8080/cb/ordre?x=1#f"));
    m->SetLocalPath(S("/cb/ordre"));
    m->SetAuthority(S("127.0.0.1:8080"));
    m->SetHostNameType(TapiUriHostNameType_IPv4);
    m->SetIsDefaultPort(false);
    m->SetIsFile(false);
    m->SetIsLoopback(true);
    m->SetPathAndQuery(S("/cb/ordre?x=1"));
    // The segments keep their slashes and join up to the path: "/" + "cb/" + "ordre" is
    // "/cb/ordre". The list is handed over with its ownership, like the lists of models.
    m->SetSegments(std::make_unique<TapiTextList>(TapiTextList{S("/"), S("cb/"), S("ordre")}));
    m->SetIsUnc(false);
    m->SetHost(S("127.0.0.1"));
    m->SetPort(8080);
    m->SetQuery(S("?x=1"));
    m->SetFragment(S("#f"));
    m->SetScheme(S("http"));
    m->SetOriginalString(S("http://127.0.0.1:8080/cb/ordre?x=1#f"));
    m->SetDnsSafeHost(S("127.0.0.1"));
    m->SetIdnHost(S("127.0.0.1"));
    m->SetIsAbsoluteUri(true);
    m->SetUserEscaped(false);
    m->SetUserInfo(S(""));
    return m;
}
// The host name type appears as the number 3, the value of the IPv4 constant set above. The user
// info was set to an empty text and therefore appears as "" at the end.
const QByteArray UriBytes =
    R"({"absolutePath":"/cb/ordre","absoluteUri":"http://127.0.0.1:8080/cb/ordre?x=1#f",)"
    R"("localPath":"/cb/ordre","authority":"127.0.0.1:8080","hostNameType":3,)"
    R"("isDefaultPort":false,"isFile":false,"isLoopback":true,"pathAndQuery":"/cb/ordre?x=1",)"
    R"("segments":["/","cb/","ordre"],"isUnc":false,"host":"127.0.0.1","port":8080,)"
    R"("query":"?x=1","fragment":"#f","scheme":"http",)"
    R"("originalString":"http://127.0.0.1:8080/cb/ordre?x=1#f","dnsSafeHost":"127.0.0.1",)"
    R"("idnHost":"127.0.0.1","isAbsoluteUri":true,"userEscaped":false,"userInfo":""})";
// The host name type, the port and the truth values are plain members and are written with their
// zero values. The texts and the segment list are optional, so a new address model leaves them out
// entirely.
const QByteArray NewUriBytes =
    R"({"hostNameType":0,"isDefaultPort":false,"isFile":false,"isLoopback":false,)"
    R"("isUnc":false,"port":0,"isAbsoluteUri":false,"userEscaped":false})";

// Shared by the delivery and invoice address classes, which have the same setters and the same
// written form. One constant, CustomerAddressBytes, therefore covers both, and it occurs twice
// within CustomerBytes.
template <class M> std::shared_ptr<typename M::Interface> customerAddress()
{
    auto m = M::Create();
    m->SetStreetAddress(S("Storgata"));
    m->SetHouseNo(S("1"));
    m->SetHouseNoExtension(S("B"));
    m->SetZipCode(S("9008"));
    m->SetPlace(S("Tromsø"));
    m->SetCountryCode(S("NO"));
    return m;
}
const QByteArray CustomerAddressBytes =
    R"({"streetAddress":"Storgata","houseNo":"1","houseNoExtension":"B","zipCode":"9008",)"
    R"("place":"Troms\u00f8","countryCode":"NO"})";

std::shared_ptr<IapiConectoInitiateOrderRequestOrderCustomerDTO> customer()
{
    auto m = TapiConectoInitiateOrderRequestOrderCustomerDTO::Create();
    m->SetMobileNumber(S("12345678"));
    m->SetEmail(S("ola@example.no"));
    m->SetSsn(S("01017012345"));
    m->SetFirstName(S("Ola"));
    m->SetLastName(S("Nordmann"));
    m->SetDeliveryAddress(
        customerAddress<TapiConectoInitiateOrderRequestOrderCustomerDeliveryAddressDTO>());
    m->SetInvoiceAddress(
        customerAddress<TapiConectoInitiateOrderRequestOrderCustomerInvoiceAddressDTO>());
    return m;
}
const QByteArray CustomerBytes =
    R"({"mobileNumber":"12345678","email":"ola@example.no","ssn":"01017012345",)"
    R"("firstName":"Ola","lastName":"Nordmann","deliveryAddress":)" +
    CustomerAddressBytes + R"(,"invoiceAddress":)" + CustomerAddressBytes + "}";

std::shared_ptr<IapiConectoInitiateOrderRequestOrderOrderLineDTO> orderLine()
{
    auto m = TapiConectoInitiateOrderRequestOrderOrderLineDTO::Create();
    m->SetItemNumber(S("VA-1"));
    m->SetRowDef(S("R"));
    // Holds two quotes and a tab, so that the writer has to produce both \" and \t inside one
    // text.
    m->SetDescription(S("Olje \"5W-30\"\tfat"));
    m->SetQuantity(4.5);
    m->SetItemUnit(S("STK"));
    m->SetItemPrice(1234.5);
    m->SetGrossAmount(-99.95);
    // A double with a whole value must be written as 25, without a decimal point, while the
    // quantity 4.5 keeps its fraction.
    m->SetVatPercent(25);
    // The fee is a text, so it is written as "0" in quotes, in contrast to the numeric members
    // before it.
    m->SetFee(S("0"));
    return m;
}
// The first pieces are ordinary literals with doubled backslashes because of the escaped
// description; the rest are raw literals. The compiler joins adjacent pieces, so no comma may be
// put between them.
const QByteArray OrderLineBytes =
    "{\"itemNumber\":\"VA-1\",\"rowDef\":\"R\",\"description\":\"Olje "
    "\\\"5W-30\\\"\\tfat\",\"quantity\":4.5,"
    R"("itemUnit":"STK","itemPrice":1234.5,"grossAmount":-99.95,"vatPercent":25,"fee":"0"})";
// The four decimal members are written as 0, not 0.0, when nothing has been set.
const QByteArray NewOrderLineBytes =
    R"({"quantity":0,"itemPrice":0,"grossAmount":0,"vatPercent":0})";

std::shared_ptr<IapiConectoInitiateOrderRequestOrderDTO> order()
{
    auto m = TapiConectoInitiateOrderRequestOrderDTO::Create();
    m->SetCustomer(customer());
    // Has no exact binary form, so it also checks that the writer gives back 1234.57 and not a
    // longer run of digits.
    m->SetTotalOrderAmount(1234.57);
    m->SetCurrencyCode(S("NOK"));
    m->SetOrderNumber(S("10234"));
    m->SetTextOnly(S("N"));
    // An optional truth value set to false is still a set value and is written. In a new order the
    // same member has no value and is left out, which is why that row expects
    // {"totalOrderAmount":0} alone.
    m->SetSummaryOnly(false);
    m->SetOrderLines(listOf({orderLine()}));
    return m;
}
const QByteArray OrderBytes = R"({"customer":)" + CustomerBytes +
                              R"(,"totalOrderAmount":1234.57,"currencyCode":"NOK",)"
                              R"("orderNumber":"10234","textOnly":"N","summaryOnly":false,)"
                              R"("orderLines":[)" +
                              OrderLineBytes + "]}";

// The deepest fixture: the request holds an order with its customer, two addresses and a line, and
// beside it the callback address. Its bytes are put together from the constants of those parts, so
// a failure here while the rows of the parts pass points to the nesting or to the members set
// here.
std::shared_ptr<IapiConectoInitiateOrderRequestDTO> initiateOrderRequest()
{
    auto m = TapiConectoInitiateOrderRequestDTO::Create();
    m->SetOrder(order());
    m->SetLanguageCode(S("nb"));
    m->SetCountryCode(S("NO"));
    m->SetCallbackUrl(uri());
    return m;
}
const QByteArray InitiateOrderRequestBytes = R"({"order":)" + OrderBytes +
                                             R"(,"languageCode":"nb","countryCode":"NO",)"
                                             R"("callbackUrl":)" +
                                             UriBytes + "}";

std::shared_ptr<IapiConectoRefundOrderRequestDTO> refundOrderRequest()
{
    auto m = TapiConectoRefundOrderRequestDTO::Create();
    // The text is M, one backslash and 1; JSON must double the backslash. The raw literal below
    // shows the output as it is, M\\1.
    m->SetMerchantReferenceCode(S("M\\1"));
    m->SetOrderNumber(S("REF-77"));
    m->SetTotalReturnGrossAmount(-1234.5);
    m->SetLanguageCode(S("nb"));
    m->SetCountryCode(S("NO"));
    m->SetCurrencyCode(S("NOK"));
    return m;
}
const QByteArray RefundOrderRequestBytes =
    R"({"merchantReferenceCode":"M\\1","orderNumber":"REF-77","totalReturnGrossAmount":-1234.5,)"
    R"("languageCode":"nb","countryCode":"NO","currencyCode":"NOK"})";

// Used for the result record in each of the three order-financing answers, which have a class of
// their own for it. The code is 7 rather than 0 so that it differs from what a new result writes.
template <class M> std::shared_ptr<typename M::Interface> result()
{
    auto m = M::Create();
    m->SetResultCode(7);
    m->SetResultCodeDescription(S("Avslått"));
    m->SetUserFriendlyMessage(S("Søknaden ble avslått"));
    return m;
}
const QByteArray ResultBytes = R"({"resultCode":7,"resultCodeDescription":"Avsl\u00e5tt",)"
                               R"("userFriendlyMessage":"S\u00f8knaden ble avsl\u00e5tt"})";

// This answer and the two after it differ in what stands beside the result: an order reference, an
// order status, or nothing at all. Their expected bytes are put together directly in modelCases
// from ResultBytes.
std::shared_ptr<IapiConectoInitiateOrderResponseDTO> initiateOrderAnswer()
{
    auto m = TapiConectoInitiateOrderResponseDTO::Create();
    m->SetOrderReference(S("ABC-123"));
    m->SetResult(result<TapiConectoInitiateOrderResponseResultDTO>());
    return m;
}
std::shared_ptr<IapiConectoGetOrderStatusResponseDTO> orderStatusAnswer()
{
    auto m = TapiConectoGetOrderStatusResponseDTO::Create();
    m->SetOrderStatus(S("51"));
    m->SetResult(result<TapiConectoGetOrderStatusResponseResultDTO>());
    return m;
}
std::shared_ptr<IapiConectoRefundOrderResponseDTO> refundOrderAnswer()
{
    auto m = TapiConectoRefundOrderResponseDTO::Create();
    m->SetResult(result<TapiConectoRefundOrderResponseResultDTO>());
    return m;
}

// One row per model: what a new one writes, what one with every member set writes, and how
// it reads back.
struct ModelCase
{
    // Kept as a pointer, not copied, so it has to refer to a string literal or something else that
    // lives as long as the table. It also labels the test row.
    const char *name;
    // Functions are stored rather than finished values, so each test builds its own model and
    // nothing done in one test can reach another.
    std::function<Json()> created;
    QByteArray createdBytes;
    std::function<Json()> filled;
    QByteArray filledBytes;
    // Deserializes the input into a new model and serializes that model again. It must be the same
    // model class that created and filled use, which modelCase ensures by taking all three from M.
    std::function<Json(const Json &)> reread;
};

// M is given by the caller, while Build is deduced and may be a plain function, a template
// instance or a lambda. The two byte arrays are taken by value and moved into the row.
template <class M, class Build>
ModelCase modelCase(const char *name, QByteArray createdBytes, Build build, QByteArray filledBytes)
{
    // The values must follow the order of the fields in ModelCase, since they are matched by
    // position. Both byte arrays have the same type, so swapping them would compile and only show
    // as failing rows.
    return {name,
            [] { return M::Create()->Serialize(); },
            std::move(createdBytes),
            [build] { return build()->Serialize(); },
            std::move(filledBytes),
            [](const Json &input) { return M::Deserialize(input)->Serialize(); }};
}

// Returns a reference to one table that lives until the program ends. The tests pass positions in
// it from the data slot to the test slot, which works because the table is never changed after it
// is built.
const std::vector<ModelCase> &modelCases()
{
    // Built by a lambda that runs on the first call. That call comes from a test slot, after the
    // byte constants above have been initialized; building the table as a global placed before
    // them would not have that guarantee.
    static const std::vector<ModelCase> cases = [] {
        std::vector<ModelCase> c;
        c.push_back(
            modelCase<TapiVippsErrorModel>("TapiVippsErrorModel", "{}", errorModel, ErrorBytes));
        c.push_back(modelCase<TapiVippsInitiatePaymentResponse>(
            "TapiVippsInitiatePaymentResponse", "{}", initiateAnswer, InitiateAnswerBytes));

        // Amount and status are plain members of the three transaction info classes, so a new one
        // writes both as zero and leaves out its three texts.
        const QByteArray newInfo = R"({"amount":0,"status":0})";
        c.push_back(modelCase<TapiVippsCaptureResponseTransactionInfo>(
            "TapiVippsCaptureResponseTransactionInfo", newInfo,
            transactionInfo<TapiVippsCaptureResponseTransactionInfo>, TransactionInfoBytes));
        c.push_back(modelCase<TapiVippsRefundResponseTransactionInfo>(
            "TapiVippsRefundResponseTransactionInfo", newInfo,
            transactionInfo<TapiVippsRefundResponseTransactionInfo>, TransactionInfoBytes));
        c.push_back(modelCase<TapiVippsCancelResponseTransactionInfo>(
            "TapiVippsCancelResponseTransactionInfo", newInfo,
            transactionInfo<TapiVippsCancelResponseTransactionInfo>, TransactionInfoBytes));

        c.push_back(modelCase<TapiVippsCaptureResponseTransactionSummary>(
            "TapiVippsCaptureResponseTransactionSummary", NewTransactionSummaryBytes,
            transactionSummary<TapiVippsCaptureResponseTransactionSummary>,
            TransactionSummaryBytes));
        c.push_back(modelCase<TapiVippsRefundResponseTransactionSummary>(
            "TapiVippsRefundResponseTransactionSummary", NewTransactionSummaryBytes,
            transactionSummary<TapiVippsRefundResponseTransactionSummary>,
            TransactionSummaryBytes));
        c.push_back(modelCase<TapiVippsCancelResponseTransactionSummary>(
            "TapiVippsCancelResponseTransactionSummary", NewTransactionSummaryBytes,
            transactionSummary<TapiVippsCancelResponseTransactionSummary>,
            TransactionSummaryBytes));
        // The details answer has the same kind of summary as capture, refund and cancel, and
        // shares their bytes. It has no row among the transaction info classes because its
        // transactions are described by log entries.
        c.push_back(modelCase<TapiVippsDetailsResponseTransactionSummary>(
            "TapiVippsDetailsResponseTransactionSummary", NewTransactionSummaryBytes,
            transactionSummary<TapiVippsDetailsResponseTransactionSummary>,
            TransactionSummaryBytes));

        // Names one instance of the template, with its matching nested classes, so that it can be
        // used twice: as the builder for the plain answer and again inside the envelope of that
        // answer.
        const auto capture =
            transactionAnswer<TapiVippsCaptureResponse, TapiVippsCaptureResponseTransactionInfo,
                              TapiVippsCaptureResponseTransactionSummary>;
        const auto refund =
            transactionAnswer<TapiVippsRefundResponse, TapiVippsRefundResponseTransactionInfo,
                              TapiVippsRefundResponseTransactionSummary>;
        const auto cancel =
            transactionAnswer<TapiVippsCancelResponse, TapiVippsCancelResponseTransactionInfo,
                              TapiVippsCancelResponseTransactionSummary>;
        // A new answer writes {} because its order number is an unset text and both nested models
        // are null pointers. A null nested model is left out, not written as null.
        c.push_back(modelCase<TapiVippsCaptureResponse>("TapiVippsCaptureResponse", "{}", capture,
                                                        TransactionAnswerBytes));
        c.push_back(modelCase<TapiVippsRefundResponse>("TapiVippsRefundResponse", "{}", refund,
                                                       TransactionAnswerBytes));
        c.push_back(modelCase<TapiVippsCancelResponse>("TapiVippsCancelResponse", "{}", cancel,
                                                       TransactionAnswerBytes));

        c.push_back(modelCase<TapiVippsDetailsResponseShippingDetailsAddress>(
            "TapiVippsDetailsResponseShippingDetailsAddress", "{}", shippingAddress,
            ShippingAddressBytes));
        // The shipping cost is a plain number, so it is the one member a new model shows; the
        // address and the texts are left out.
        c.push_back(modelCase<TapiVippsDetailsResponseShippingDetails>(
            "TapiVippsDetailsResponseShippingDetails", R"({"shippingCost":0})", shippingDetails,
            ShippingDetailsBytes));
        c.push_back(modelCase<TapiVippsDetailsResponseTransactionLogHistory>(
            "TapiVippsDetailsResponseTransactionLogHistory", NewLogEntryBytes, logEntry,
            LogEntryBytes));
        c.push_back(modelCase<TapiVippsDetailsResponseUserDetails>(
            "TapiVippsDetailsResponseUserDetails", "{}", userDetails, UserDetailsBytes));
        c.push_back(modelCase<TapiVippsDetailsResponse>("TapiVippsDetailsResponse", "{}",
                                                        detailsAnswer, DetailsAnswerBytes));

        // Of the three envelope members only the status code is plain. With no answer and no error
        // list set, a new envelope shows the code alone.
        const QByteArray newEnvelope = R"({"statusCode":0})";
        // A lambda is needed for the envelopes because envelope() takes the answer as an argument,
        // while a builder in this table is called without any.
        c.push_back(modelCase<TapiVippsInitiatePaymentResponseDTO>(
            "TapiVippsInitiatePaymentResponseDTO", newEnvelope,
            [] {
                return envelope<TapiVippsInitiatePaymentResponseDTO,
                                TapiVippsInitiatePaymentResponse>(initiateAnswer());
            },
            envelopeBytes(InitiateAnswerBytes)));
        // The lambda takes a copy of the local capture, which is gone once the table has been
        // built. Capturing it by reference would leave the stored function pointing at a dead
        // variable.
        c.push_back(modelCase<TapiVippsCaptureResponseDTO>(
            "TapiVippsCaptureResponseDTO", newEnvelope,
            [capture] {
                return envelope<TapiVippsCaptureResponseDTO, TapiVippsCaptureResponse>(capture());
            },
            envelopeBytes(TransactionAnswerBytes)));
        c.push_back(modelCase<TapiVippsRefundResponseDTO>(
            "TapiVippsRefundResponseDTO", newEnvelope,
            [refund] {
                return envelope<TapiVippsRefundResponseDTO, TapiVippsRefundResponse>(refund());
            },
            envelopeBytes(TransactionAnswerBytes)));
        c.push_back(modelCase<TapiVippsCancelResponseDTO>(
            "TapiVippsCancelResponseDTO", newEnvelope,
            [cancel] {
                return envelope<TapiVippsCancelResponseDTO, TapiVippsCancelResponse>(cancel());
            },
            envelopeBytes(TransactionAnswerBytes)));
        c.push_back(modelCase<TapiVippsDetailsResponseDTO>(
            "TapiVippsDetailsResponseDTO", newEnvelope,
            [] {
                return envelope<TapiVippsDetailsResponseDTO, TapiVippsDetailsResponse>(
                    detailsAnswer());
            },
            envelopeBytes(DetailsAnswerBytes)));

        c.push_back(modelCase<TapiUri>("TapiUri", NewUriBytes, uri, UriBytes));
        c.push_back(modelCase<TapiConectoInitiateOrderRequestOrderCustomerDeliveryAddressDTO>(
            "TapiConectoInitiateOrderRequestOrderCustomerDeliveryAddressDTO", "{}",
            customerAddress<TapiConectoInitiateOrderRequestOrderCustomerDeliveryAddressDTO>,
            CustomerAddressBytes));
        c.push_back(modelCase<TapiConectoInitiateOrderRequestOrderCustomerInvoiceAddressDTO>(
            "TapiConectoInitiateOrderRequestOrderCustomerInvoiceAddressDTO", "{}",
            customerAddress<TapiConectoInitiateOrderRequestOrderCustomerInvoiceAddressDTO>,
            CustomerAddressBytes));
        c.push_back(modelCase<TapiConectoInitiateOrderRequestOrderCustomerDTO>(
            "TapiConectoInitiateOrderRequestOrderCustomerDTO", "{}", customer, CustomerBytes));
        c.push_back(modelCase<TapiConectoInitiateOrderRequestOrderOrderLineDTO>(
            "TapiConectoInitiateOrderRequestOrderOrderLineDTO", NewOrderLineBytes, orderLine,
            OrderLineBytes));
        c.push_back(modelCase<TapiConectoInitiateOrderRequestOrderDTO>(
            "TapiConectoInitiateOrderRequestOrderDTO", R"({"totalOrderAmount":0})", order,
            OrderBytes));
        c.push_back(modelCase<TapiConectoInitiateOrderRequestDTO>(
            "TapiConectoInitiateOrderRequestDTO", "{}", initiateOrderRequest,
            InitiateOrderRequestBytes));
        // The refund amount is a plain decimal and appears as 0 in a new request, while the five
        // texts are left out.
        c.push_back(modelCase<TapiConectoRefundOrderRequestDTO>(
            "TapiConectoRefundOrderRequestDTO", R"({"totalReturnGrossAmount":0})",
            refundOrderRequest, RefundOrderRequestBytes));

        // A result created in code starts with code 0. A result read from an answer that has no
        // code behaves differently and gets the unreadable code, as readResultCode shows. The
        // round trip of this row still holds because the written bytes do contain the code.
        const QByteArray newResult = R"({"resultCode":0})";
        c.push_back(modelCase<TapiConectoInitiateOrderResponseResultDTO>(
            "TapiConectoInitiateOrderResponseResultDTO", newResult,
            result<TapiConectoInitiateOrderResponseResultDTO>, ResultBytes));
        c.push_back(modelCase<TapiConectoGetOrderStatusResponseResultDTO>(
            "TapiConectoGetOrderStatusResponseResultDTO", newResult,
            result<TapiConectoGetOrderStatusResponseResultDTO>, ResultBytes));
        c.push_back(modelCase<TapiConectoRefundOrderResponseResultDTO>(
            "TapiConectoRefundOrderResponseResultDTO", newResult,
            result<TapiConectoRefundOrderResponseResultDTO>, ResultBytes));
        c.push_back(modelCase<TapiConectoInitiateOrderResponseDTO>(
            "TapiConectoInitiateOrderResponseDTO", "{}", initiateOrderAnswer,
            R"({"orderReference":"ABC-123","result":)" + ResultBytes + "}"));
        c.push_back(modelCase<TapiConectoGetOrderStatusResponseDTO>(
            "TapiConectoGetOrderStatusResponseDTO", "{}", orderStatusAnswer,
            R"({"orderStatus":"51","result":)" + ResultBytes + "}"));
        c.push_back(modelCase<TapiConectoRefundOrderResponseDTO>(
            "TapiConectoRefundOrderResponseDTO", "{}", refundOrderAnswer,
            R"({"result":)" + ResultBytes + "}"));
        return c;
    }();
    return cases;
}

// Reading failures by model, for the table of failure texts.
const std::map<QByteArray, std::function<void(const Json &)>> &readers()
{
    // The keys have to match the model column of readFailureTexts_data; a new model in that table
    // needs an entry here too. The deserialized model is thrown away, since those rows are about
    // the error alone.
    static const std::map<QByteArray, std::function<void(const Json &)>> r = {
        {"TapiVippsCaptureResponseDTO",
         [](const Json &j) { TapiVippsCaptureResponseDTO::Deserialize(j); }},
        {"TapiVippsDetailsResponseDTO",
         [](const Json &j) { TapiVippsDetailsResponseDTO::Deserialize(j); }},
        {"TapiConectoInitiateOrderRequestOrderDTO",
         [](const Json &j) { TapiConectoInitiateOrderRequestOrderDTO::Deserialize(j); }},
        {"TapiConectoRefundOrderResponseDTO",
         [](const Json &j) { TapiConectoRefundOrderResponseDTO::Deserialize(j); }},
        {"TapiUri", [](const Json &j) { TapiUri::Deserialize(j); }},
    };
    return r;
}

} // namespace

// Qt Test pairs slots by name: a slot ending in _data fills the table, and the slot without the
// ending runs once for each row. QVERIFY and QCOMPARE leave the slot when they fail, so a check of
// a pointer also protects the lines that use it afterwards.
class tst_GatewayModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests. Norwegian has a comma as its decimal sign, so code that
    // formatted or parsed through the default locale would give 12,5 for 12.5 and fail the tables
    // below. The models have to use the JSON form whatever the user's locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway)); }

    // TNullable

    void nullableWithoutValue()
    {
        const TNullable<QString> text;
        QVERIFY(!text.HasValue());
        // Both ways to the value, the call and the conversion on the next line, must throw the
        // same text. GetValueOrDefault is the way that does not throw; it gives a null string or
        // false.
        QCOMPARE(errorOf([&] { text.Value(); }), NoValueText);
        QCOMPARE(errorOf([&] { (void)static_cast<QString>(text); }), NoValueText);
        QCOMPARE(text.GetValueOrDefault(), QString());
        const TNullable<bool> truth;
        QVERIFY(!truth.HasValue());
        QCOMPARE(errorOf([&] { truth.Value(); }), NoValueText);
        QCOMPARE(truth.GetValueOrDefault(), false);
        // A member of a new model has none either.
        QVERIFY(!TapiVippsErrorModel::Create()->ErrorMessage().HasValue());
        // SummaryOnly is an optional truth value, so a new order can tell "not set" apart from
        // false.
        QVERIFY(!TapiConectoInitiateOrderRequestOrderDTO::Create()->SummaryOnly().HasValue());
    }

    void nullableWithValue()
    {
        // Having a value depends on something having been assigned, not on what it is. Even a null
        // QString counts as a value, and so does false further down.
        TNullable<QString> empty = QString();
        QVERIFY(empty.HasValue());
        QCOMPARE(empty.Value(), QString());
        const auto created = TNullable<QString>::Create(QStringLiteral("Kjøp"));
        QCOMPARE(static_cast<QString>(created), QStringLiteral("Kjøp"));
        TNullable<bool> no = false;
        QVERIFY(no.HasValue());
        QCOMPARE(no.Value(), false);

        // Copies are independent values.
        TNullable<QString> copy = created;
        copy = QStringLiteral("annet");
        QCOMPARE(created.Value(), QStringLiteral("Kjøp"));
        // Assigning an empty nullable takes the value away again. The original keeps its own,
        // which the check on created confirms.
        copy = TNullable<QString>();
        QVERIFY(!copy.HasValue());
        QVERIFY(created.HasValue());
        QVERIFY(copy == TNullable<QString>());
        // Equality looks at whether there is a value before the content: nothing is not equal to
        // an empty text, although GetValueOrDefault gives the same string for both.
        QVERIFY(!(copy == empty));
    }

    // Reading, one table per kind of member.

    void readText_data()
    {
        // The rule for an optional text is lenient: values of other kinds are turned into text and
        // no row fails. Only null and an absent member leave it without a value.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QByteArray("200") << true << QStringLiteral("200");
        QTest::newRow("negative integer") << QByteArray("-7") << true << QStringLiteral("-7");
        QTest::newRow("big integer")
            << QByteArray("4294967496") << true << QStringLiteral("4294967496");
        // A decimal with a whole value loses its point, so 200.0 gives the same text as 200, while
        // 12.5 is kept.
        QTest::newRow("decimal whole") << QByteArray("200.0") << true << QStringLiteral("200");
        QTest::newRow("decimal") << QByteArray("12.5") << true << QStringLiteral("12.5");
        QTest::newRow("text") << QByteArray("\"abc\"") << true << QStringLiteral("abc");
        QTest::newRow("empty text") << QByteArray("\"\"") << true << QString();
        QTest::newRow("escaped text")
            << QByteArray("\"Kj\\u00f8p \\\"A\\\"\\n\"") << true << QStringLiteral("Kjøp \"A\"\n");
        // Text that looks like a time is passed on character for character, including the
        // milliseconds and the Z. Nothing is parsed or moved to local time.
        QTest::newRow("date text kept as sent")
            << QByteArray(R"("2021-03-04T10:15:00.123Z")") << true
            << QStringLiteral("2021-03-04T10:15:00.123Z");
        QTest::newRow("true") << QByteArray("true") << true << QStringLiteral("true");
        QTest::newRow("false") << QByteArray("false") << true << QStringLiteral("false");
        QTest::newRow("null") << QByteArray("null") << false << QString();
        // Objects and arrays have no text form here and read as an empty text, yet the member
        // counts as having a value. Their content is dropped without an error.
        QTest::newRow("object") << QByteArray(R"({"a":1})") << true << QString();
        QTest::newRow("array") << QByteArray("[1]") << true << QString();
        QTest::newRow("missing") << Missing << false << QString();
    }
    void readText()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, hasValue);
        QFETCH(QString, text);
        // The order number stands in for optional texts in general; the table says nothing that is
        // special to this model.
        const auto m = TapiVippsInitiatePaymentResponse::Deserialize(answerWith("orderId", value));
        QCOMPARE(m->OrderId().HasValue(), hasValue);
        // Reads through the default so that rows without a value can be compared as well; Value()
        // would throw for them. QCOMPARE treats a null and an empty QString as equal, which the
        // empty rows rely on.
        QCOMPARE(m->OrderId().GetValueOrDefault(), text);
    }

    void readWholeNumber_data()
    {
        // Plain whole numbers are read without ever failing: what cannot be used becomes 0. A
        // caller therefore cannot tell an unreadable number from a real zero by looking at the
        // member.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("number");
        QTest::newRow("integer") << QByteArray("200") << 200;
        QTest::newRow("negative integer") << QByteArray("-7") << -7;
        // A JSON integer beyond 32 bits keeps its low 32 bits: 4294967496 - 4294967296 = 200.
        QTest::newRow("low 32 bits") << QByteArray("4294967496") << 200;
        QTest::newRow("decimal whole") << QByteArray("200.0") << 200;
        QTest::newRow("decimal exponent") << QByteArray("2e2") << 200;
        // A fraction is not rounded or cut off to 12; the whole value is given up and 0 is read.
        // The two rows before it are decimals too but have whole values, and those are accepted.
        QTest::newRow("decimal") << QByteArray("12.5") << 0;
        QTest::newRow("text number") << QByteArray("\"200\"") << 200;
        QTest::newRow("negative text number") << QByteArray("\"-15\"") << -15;
        // Digits in a text are accepted when the whole text is a number that fits. Unlike the JSON
        // integer above, a text that is too large is not wrapped but becomes 0. A leading blank or
        // a decimal point also gives 0.
        QTest::newRow("text beyond 32 bits") << QByteArray("\"99999999999\"") << 0;
        QTest::newRow("text decimal") << QByteArray("\"12.5\"") << 0;
        QTest::newRow("text with blank") << QByteArray("\" 200\"") << 0;
        QTest::newRow("text") << QByteArray("\"abc\"") << 0;
        QTest::newRow("empty text") << QByteArray("\"\"") << 0;
        QTest::newRow("true") << QByteArray("true") << 0;
        QTest::newRow("false") << QByteArray("false") << 0;
        QTest::newRow("null") << QByteArray("null") << 0;
        QTest::newRow("object") << QByteArray(R"({"a":200})") << 0;
        QTest::newRow("array") << QByteArray("[200]") << 0;
        QTest::newRow("missing") << Missing << 0;
    }
    // Each row is tried on two members of different classes, the status code of an envelope and
    // the amount of a transaction, since both must follow the same rule.
    void readWholeNumber()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, number);
        const auto m = TapiVippsCaptureResponseDTO::Deserialize(answerWith("statusCode", value));
        QCOMPARE(m->StatusCode(), number);
        const auto info =
            TapiVippsCaptureResponseTransactionInfo::Deserialize(answerWith("amount", value));
        QCOMPARE(info->Amount(), number);
    }

    void readEnumeration_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("ordinal");
        QTest::newRow("cancel") << QByteArray("5") << 5;
        // A number without a named constant is kept as it is, so a caller that switches on the
        // operation has to be ready for values outside the named ones.
        QTest::newRow("not named") << QByteArray("9") << 9;
        // Enumerations keep the low 8 bits: 257 = 256 + 1 reads as 1, and -1 in the next row reads
        // as 255.
        QTest::newRow("low 8 bits") << QByteArray("257") << 1;
        QTest::newRow("negative") << QByteArray("-1") << 255;
        QTest::newRow("decimal whole") << QByteArray("3.0") << 3;
        QTest::newRow("decimal") << QByteArray("1.5") << 0;
        QTest::newRow("text number") << QByteArray("\"3\"") << 3;
        // Names are not looked up. A text is useful only if it holds a number, as "3" does; the
        // name of a constant gives 0.
        QTest::newRow("text") << QByteArray("\"Reserve\"") << 0;
        QTest::newRow("true") << QByteArray("true") << 0;
        QTest::newRow("null") << QByteArray("null") << 0;
        QTest::newRow("object") << QByteArray("{}") << 0;
        QTest::newRow("array") << QByteArray("[]") << 0;
        QTest::newRow("missing") << Missing << 0;
    }
    void readEnumeration()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, ordinal);
        const auto m = TapiVippsDetailsResponseTransactionLogHistory::Deserialize(
            answerWith("operation", value));
        // Cast to int so that the check is on the stored number and also works for values that no
        // constant names.
        QCOMPARE(int(m->Operation()), ordinal);
        const auto info =
            TapiVippsRefundResponseTransactionInfo::Deserialize(answerWith("status", value));
        QCOMPARE(int(info->Status()), ordinal);
    }

    void readDecimal_data()
    {
        // Decimals are strict where whole numbers are lenient. Apart from a JSON number, only an
        // absent member is accepted, and it gives 0.0; null and texts holding digits are errors.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<double>("number");
        QTest::newRow("integer") << QByteArray("200") << false << 200.0;
        QTest::newRow("negative integer") << QByteArray("-7") << false << -7.0;
        QTest::newRow("decimal") << QByteArray("1234.57") << false << 1234.57;
        QTest::newRow("exponent") << QByteArray("-1.5e2") << false << -150.0;
        QTest::newRow("text number") << QByteArray("\"200\"") << true << 0.0;
        QTest::newRow("text") << QByteArray("\"abc\"") << true << 0.0;
        QTest::newRow("true") << QByteArray("true") << true << 0.0;
        QTest::newRow("false") << QByteArray("false") << true << 0.0;
        QTest::newRow("null") << QByteArray("null") << true << 0.0;
        QTest::newRow("object") << QByteArray("{}") << true << 0.0;
        QTest::newRow("array") << QByteArray("[1]") << true << 0.0;
        QTest::newRow("missing") << Missing << false << 0.0;
    }
    void readDecimal()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, fails);
        QFETCH(double, number);
        // Declared outside the lambda so that the model is still there for the check below. When
        // reading throws, nothing is assigned and the pointer stays null, which is why the number
        // is looked at only in rows that do not fail.
        std::shared_ptr<IapiConectoInitiateOrderRequestOrderOrderLineDTO> m;
        const QString error = errorOf([&] {
            m = TapiConectoInitiateOrderRequestOrderOrderLineDTO::Deserialize(
                answerWith("quantity", value));
        });
        QCOMPARE(!error.isNull(), fails);
        // QCOMPARE allows a tiny relative difference between doubles, so 1234.57 does not have to
        // match to the last bit.
        if (!fails)
            QCOMPARE(m->Quantity(), number);
    }

    void readTruth_data()
    {
        // Only true and false are accepted for a plain truth value. An absent member is false, but
        // an explicit null is an error, and neither 1 nor "true" is converted.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("truth");
        QTest::newRow("true") << QByteArray("true") << false << true;
        QTest::newRow("false") << QByteArray("false") << false << false;
        QTest::newRow("missing") << Missing << false << false;
        QTest::newRow("null") << QByteArray("null") << true << false;
        QTest::newRow("integer") << QByteArray("1") << true << false;
        QTest::newRow("decimal") << QByteArray("0.0") << true << false;
        QTest::newRow("text") << QByteArray("\"true\"") << true << false;
        QTest::newRow("object") << QByteArray("{}") << true << false;
        QTest::newRow("array") << QByteArray("[]") << true << false;
    }
    void readTruth()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, fails);
        QFETCH(bool, truth);
        std::shared_ptr<IapiVippsDetailsResponseTransactionLogHistory> m;
        const QString error = errorOf([&] {
            m = TapiVippsDetailsResponseTransactionLogHistory::Deserialize(
                answerWith("operationSuccess", value));
        });
        // The success flag of a log entry must not be guessed from another kind of value, so the
        // failing rows expect the whole reading to be given up rather than a model with false in
        // it.
        QCOMPARE(!error.isNull(), fails);
        if (!fails)
            QCOMPARE(m->OperationSuccess(), truth);
    }

    void readOptionalTruth_data()
    {
        // The optional kind differs from the plain one in a single input: null is accepted and
        // means no value, the same as an absent member. Numbers and texts are still errors, even 0
        // and "false".
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<bool>("truth");
        QTest::newRow("true") << QByteArray("true") << false << true << true;
        QTest::newRow("false") << QByteArray("false") << false << true << false;
        QTest::newRow("missing") << Missing << false << false << false;
        QTest::newRow("null") << QByteArray("null") << false << false << false;
        QTest::newRow("integer") << QByteArray("0") << true << false << false;
        QTest::newRow("decimal") << QByteArray("1.5") << true << false << false;
        QTest::newRow("text") << QByteArray("\"false\"") << true << false << false;
        QTest::newRow("object") << QByteArray("{}") << true << false << false;
        QTest::newRow("array") << QByteArray("[]") << true << false << false;
    }
    void readOptionalTruth()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, fails);
        QFETCH(bool, hasValue);
        QFETCH(bool, truth);
        std::shared_ptr<IapiConectoInitiateOrderRequestOrderDTO> m;
        const QString error = errorOf([&] {
            m = TapiConectoInitiateOrderRequestOrderDTO::Deserialize(
                answerWith("summaryOnly", value));
        });
        QCOMPARE(!error.isNull(), fails);
        if (!fails) {
            // Both checks are needed, since false with a value and no value at all give the same
            // result from GetValueOrDefault.
            QCOMPARE(m->SummaryOnly().HasValue(), hasValue);
            QCOMPARE(m->SummaryOnly().GetValueOrDefault(), truth);
        }
    }

    void readObject_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("isSet");
        QTest::addColumn<QString>("orderId");
        // The extra member "other" is unknown to the model and is skipped, so an answer may gain
        // new members without breaking the reading.
        QTest::newRow("object") << QByteArray(R"({"orderId":"A1","other":1})") << false << true
                                << QStringLiteral("A1");
        // An empty object still creates a nested model, with its members unset. Null and an absent
        // member leave the pointer null, and callers have to test it before use.
        QTest::newRow("empty object") << QByteArray("{}") << false << true << QString();
        QTest::newRow("null") << QByteArray("null") << false << false << QString();
        QTest::newRow("missing") << Missing << false << false << QString();
        QTest::newRow("text") << QByteArray("\"A1\"") << true << false << QString();
        QTest::newRow("integer") << QByteArray("1") << true << false << QString();
        QTest::newRow("decimal") << QByteArray("1.5") << true << false << QString();
        QTest::newRow("true") << QByteArray("true") << true << false << QString();
        // An array is an error even when it holds exactly one fitting object; it is not unwrapped.
        QTest::newRow("array") << QByteArray(R"([{"orderId":"A1"}])") << true << false << QString();
    }
    void readObject()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, fails);
        QFETCH(bool, isSet);
        QFETCH(QString, orderId);
        std::shared_ptr<IapiVippsInitiatePaymentResponseDTO> m;
        const QString error = errorOf([&] {
            m = TapiVippsInitiatePaymentResponseDTO::Deserialize(answerWith("response", value));
        });
        QCOMPARE(!error.isNull(), fails);
        // No model exists after a failed reading, so the checks below would go through a null
        // pointer.
        if (fails)
            return;
        QCOMPARE(bool(m->Response()), isSet);
        if (isSet)
            QCOMPARE(m->Response()->OrderId().GetValueOrDefault(), orderId);
    }

    void readObjectList_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<QStringList>("messages"); // "-" for an error without a message
        QTest::newRow("two errors")
            << QByteArray(R"([{"errorMessage":"A"},{"errorCode":"2","errorMessage":null}])")
            << false << true << QStringList{"A", "-"};
        // Null elements are dropped instead of being kept as null pointers: three elements in the
        // answer give a list of one. Positions in the list can therefore differ from positions in
        // the JSON.
        QTest::newRow("null elements skipped") << QByteArray(R"([null,{"errorMessage":"B"},null])")
                                               << false << true << QStringList{"B"};
        // An empty array gives a list with no elements, while null or an absent member gives no
        // list at all. Callers have to handle both.
        QTest::newRow("empty array") << QByteArray("[]") << false << true << QStringList();
        QTest::newRow("null") << QByteArray("null") << false << false << QStringList();
        QTest::newRow("missing") << Missing << false << false << QStringList();
        QTest::newRow("object") << QByteArray(R"({"errorMessage":"A"})") << true << false
                                << QStringList();
        QTest::newRow("text") << QByteArray("\"A\"") << true << false << QStringList();
        QTest::newRow("integer") << QByteArray("1") << true << false << QStringList();
        QTest::newRow("decimal") << QByteArray("1.5") << true << false << QStringList();
        QTest::newRow("true") << QByteArray("true") << true << false << QStringList();
        // One element of the wrong kind fails the whole reading, although the element before it is
        // good. No partial list is handed out.
        QTest::newRow("text element")
            << QByteArray(R"([{"errorMessage":"A"},"B"])") << true << false << QStringList();
        QTest::newRow("number element") << QByteArray("[1]") << true << false << QStringList();
        QTest::newRow("array element") << QByteArray("[[]]") << true << false << QStringList();
        QTest::newRow("truth element") << QByteArray("[false]") << true << false << QStringList();
        // The strictness applies to the elements, not to what is inside them. An object where a
        // text belongs reads as an empty text with a value, so the row expects "" and not the "-"
        // for no message.
        QTest::newRow("element of the wrong kind inside")
            << QByteArray(R"([{"errorMessage":{}}])") << false << true << QStringList{""};
    }
    void readObjectList()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, fails);
        QFETCH(bool, hasList);
        QFETCH(QStringList, messages);
        std::shared_ptr<IapiVippsCaptureResponseDTO> m;
        const QString error = errorOf(
            [&] { m = TapiVippsCaptureResponseDTO::Deserialize(answerWith("error", value)); });
        QCOMPARE(!error.isNull(), fails);
        if (fails)
            return;
        QCOMPARE(m->Error() != nullptr, hasList);
        if (!hasList)
            return;
        QStringList read;
        for (const auto &e : *m->Error()) {
            // The loop uses each element without a further test in the message check, which relies
            // on null elements having been left out during reading.
            QVERIFY(e);
            read << (e->ErrorMessage().HasValue() ? e->ErrorMessage().Value()
                                                  : QStringLiteral("-"));
        }
        QCOMPARE(read, messages);
    }

    void readTextList_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("texts") << QByteArray(R"(["/","cb/"])") << false << true
                               << QStringList{"/", "cb/"};
        QTest::newRow("null elements skipped")
            << QByteArray(R"([null,"a",null])") << false << true << QStringList{"a"};
        // Elements are turned into text by the same rule as a single text member, so the six
        // elements give "1", "2.5", "true" and three empty texts. A list of objects would fail on
        // these kinds.
        QTest::newRow("other kinds as text") << QByteArray(R"([1,2.5,true,"",{},[]])") << false
                                             << true << QStringList{"1", "2.5", "true", "", "", ""};
        QTest::newRow("empty array") << QByteArray("[]") << false << true << QStringList();
        QTest::newRow("null") << QByteArray("null") << false << false << QStringList();
        QTest::newRow("missing") << Missing << false << false << QStringList();
        // Only the elements are treated leniently. The member itself must be an array, null or
        // absent; a single text is not taken as a list of one.
        QTest::newRow("text") << QByteArray("\"a\"") << true << false << QStringList();
        QTest::newRow("object") << QByteArray("{}") << true << false << QStringList();
        QTest::newRow("integer") << QByteArray("1") << true << false << QStringList();
        QTest::newRow("decimal") << QByteArray("1.5") << true << false << QStringList();
        QTest::newRow("false") << QByteArray("false") << true << false << QStringList();
    }
    void readTextList()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, fails);
        QFETCH(bool, hasList);
        QFETCH(QStringList, texts);
        std::shared_ptr<IapiUri> m;
        const QString error =
            errorOf([&] { m = TapiUri::Deserialize(answerWith("segments", value)); });
        QCOMPARE(!error.isNull(), fails);
        if (fails)
            return;
        QCOMPARE(m->Segments() != nullptr, hasList);
        if (!hasList)
            return;
        QStringList read;
        for (const auto &t : *m->Segments()) {
            // Null elements were skipped, so each text that was read has a value and Value()
            // cannot throw here. Lists filled in code can hold elements without one, see
            // writeFailures.
            QVERIFY(t.HasValue());
            read << t.Value();
        }
        QCOMPARE(read, texts);
    }

    // The result code of an order-financing answer: only a whole number is a code, so that
    // an answer without a readable code is never taken for success (code 0).
    void readResultCode_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("code");
        // Copied into an int so that the rows stream exactly the type of the code column, which Qt
        // Test requires.
        const int unreadable = ConectoResultCodeUnreadable;
        // The marker must differ from 0, or an answer without a readable code would look like
        // success.
        QVERIFY(unreadable != 0);
        QTest::newRow("success") << QByteArray("0") << 0;
        QTest::newRow("failure") << QByteArray("7") << 7;
        QTest::newRow("negative") << QByteArray("-3") << -3;
        // Written as a subtraction because 2147483648 does not fit in an int, so the negated
        // literal would have a wider type than the column.
        QTest::newRow("smallest") << QByteArray("-2147483648") << -2147483647 - 1;
        QTest::newRow("decimal whole") << QByteArray("0.0") << 0;
        QTest::newRow("decimal whole failure") << QByteArray("7.0") << 7;
        QTest::newRow("decimal") << QByteArray("0.5") << unreadable;
        // 4294967296 is 2 to the power of 32, and its low 32 bits are all zero. Under the rule for
        // ordinary whole numbers it would read as 0 and so as success; here anything outside the
        // int range is unreadable.
        QTest::newRow("beyond 32 bits") << QByteArray("4294967296") << unreadable;
        QTest::newRow("decimal beyond 32 bits") << QByteArray("4294967296.0") << unreadable;
        // A status code may come as a text with digits, but a result code may not: "0" counts as
        // unreadable, not as success.
        QTest::newRow("text zero") << QByteArray("\"0\"") << unreadable;
        QTest::newRow("text") << QByteArray("\"OK\"") << unreadable;
        QTest::newRow("true") << QByteArray("true") << unreadable;
        QTest::newRow("false") << QByteArray("false") << unreadable;
        QTest::newRow("null") << QByteArray("null") << unreadable;
        QTest::newRow("object") << QByteArray("{}") << unreadable;
        QTest::newRow("array") << QByteArray("[0]") << unreadable;
        QTest::newRow("missing") << Missing << unreadable;
    }
    void readResultCode()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, code);
        // For an absent code the record keeps another member, so the result itself exists and only
        // its code is lacking. An answer without any result is another case, covered in
        // orderFinancingAnswers.
        const QByteArray resultRecord = value == Missing
                                            ? QByteArray(R"({"resultCodeDescription":"x"})")
                                            : QByteArray(R"({"resultCode":)") + value + "}";
        // The three answers have separate result classes, so each row goes through all of them to
        // show that the strict rule holds for refund, initiate and status alike.
        const auto refund = TapiConectoRefundOrderResponseDTO::Deserialize(
            parsed(R"({"result":)" + resultRecord + "}"));
        QVERIFY(refund->Result());
        QCOMPARE(refund->Result()->ResultCode(), code);
        const auto initiate = TapiConectoInitiateOrderResponseDTO::Deserialize(
            parsed(R"({"orderReference":"R","result":)" + resultRecord + "}"));
        QCOMPARE(initiate->Result()->ResultCode(), code);
        const auto status = TapiConectoGetOrderStatusResponseDTO::Deserialize(
            parsed(R"({"orderStatus":"1","result":)" + resultRecord + "}"));
        QCOMPARE(status->Result()->ResultCode(), code);
    }

    void readFailureTexts_data()
    {
        // The messages are compared in full. They are built from the name of the member, the kind
        // that was found and the kind that was expected, and they do not quote the value itself.
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("answer object holding a text")
            << QByteArray("TapiVippsCaptureResponseDTO")
            << QByteArray(R"({"statusCode":200,"response":"OK"})")
            << QStringLiteral("Ugyldig svar fra betalingstjenesten: \"response\" er en tekst, "
                              "men skal være et objekt.");
        // The message names the innermost member alone, without the path through "response" that
        // leads to it.
        QTest::newRow("nested object holding a list")
            << QByteArray("TapiVippsCaptureResponseDTO")
            << QByteArray(R"({"response":{"transactionInfo":[]}})")
            << QStringLiteral("Ugyldig svar fra betalingstjenesten: \"transactionInfo\" er en "
                              "liste, men skal være et objekt.");
        // The first log entry is correct and the second has a null flag, so the row also shows
        // that a fault deep in a later element fails the whole answer.
        QTest::newRow("null truth value in the log")
            << QByteArray("TapiVippsDetailsResponseDTO")
            << QByteArray(R"({"statusCode":200,"response":{"transactionLogHistory":)"
                          R"([{"operation":1,"operationSuccess":true},)"
                          R"({"operation":5,"operationSuccess":null}]}})")
            << QStringLiteral("Ugyldig svar fra betalingstjenesten: \"operationSuccess\" er "
                              "null, men skal være true eller false.");
        // A wrong element has its own wording: the list "inneholder" a number, while the next row,
        // where the member itself is of the wrong kind, says what it "er".
        QTest::newRow("error list holding a number")
            << QByteArray("TapiVippsCaptureResponseDTO") << QByteArray(R"({"error":[1]})")
            << QStringLiteral("Ugyldig svar fra betalingstjenesten: \"error\" inneholder et "
                              "tall, men skal bare inneholde objekter.");
        QTest::newRow("error list that is an object")
            << QByteArray("TapiVippsCaptureResponseDTO") << QByteArray(R"({"error":{}})")
            << QStringLiteral("Ugyldig svar fra betalingstjenesten: \"error\" er et objekt, "
                              "men skal være en liste.");
        QTest::newRow("decimal holding a text")
            << QByteArray("TapiConectoInitiateOrderRequestOrderDTO")
            << QByteArray(R"({"totalOrderAmount":"1234,50"})")
            << QStringLiteral("Ugyldig svar fra betalingstjenesten: \"totalOrderAmount\" er en "
                              "tekst, men skal være et tall.");
        QTest::newRow("result holding a text")
            << QByteArray("TapiConectoRefundOrderResponseDTO") << QByteArray(R"({"result":"0"})")
            << QStringLiteral("Ugyldig svar fra betalingstjenesten: \"result\" er en tekst, "
                              "men skal være et objekt.");
        QTest::newRow("text list holding an object")
            << QByteArray("TapiUri") << QByteArray(R"({"segments":{"a":"b"}})")
            << QStringLiteral("Ugyldig svar fra betalingstjenesten: \"segments\" er et objekt, "
                              "men skal være en liste.");
    }
    void readFailureTexts()
    {
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        // at() throws a standard exception for a model that readers() does not know. errorOf does
        // not catch that type, so a misspelled row cannot pass as an empty text.
        QCOMPARE(errorOf([&] { readers().at(model)(parsed(answer)); }), error);
    }

    void readInputThatIsNoObject()
    {
        // An absent input gives a model as created.
        const auto created = TapiVippsCaptureResponseDTO::Deserialize(Json());
        QCOMPARE(created->StatusCode(), 0);
        QVERIFY(!created->Response());
        QVERIFY(!created->Error());
        // There is no member to name at the outermost level, so the message speaks of the answer
        // itself. An absent input is accepted, but an array is not.
        QCOMPARE(errorOf([] { TapiVippsCaptureResponseDTO::Deserialize(Json::array()); }),
                 QStringLiteral("Ugyldig svar fra betalingstjenesten: svaret er en liste, men skal "
                                "være et objekt."));
    }

    void readMemberNames()
    {
        // Names are matched without regard to upper and lower case, here and in nested models.
        const auto upper =
            TapiVippsCaptureResponseDTO::Deserialize(parsed(R"({"STATUSCODE":200})"));
        QCOMPARE(upper->StatusCode(), 200);
        // When two spellings of a name occur in one object, the later one wins: 500 is read first
        // and then replaced by 200.
        const auto twice = TapiVippsCaptureResponseDTO::Deserialize(
            parsed(R"({"statusCode":500,"response":null,"STATUSCODE":200})"));
        QCOMPARE(twice->StatusCode(), 200);
        // The same two rules one and two levels down: "y" replaces "x" for the order number, and
        // the amount is found under an all-lowercase name.
        const auto mixed = TapiVippsDetailsResponseDTO::Deserialize(
            parsed(R"({"Response":{"OrderID":"x","orderId":"y","TransactionSummary":)"
                   R"({"remainingamounttocapture":15000}}})"));
        QCOMPARE(mixed->Response()->OrderId().Value(), QStringLiteral("y"));
        QCOMPARE(mixed->Response()->TransactionSummary()->RemainingAmountToCapture(), 15000);
    }

    // Answers of mobile payment.

    void envelopeWithStatusOnly()
    {
        const auto m =
            TapiVippsInitiatePaymentResponseDTO::Deserialize(parsed(R"({"statusCode":200})"));
        QCOMPARE(m->StatusCode(), 200);
        QVERIFY(!m->Response());
        QVERIFY(!m->Error());
        // The text function accepts a null list and gives an empty text, so callers can pass
        // Error() on without testing it first.
        QCOMPARE(VippsErrorListText(m->Error()), QString());
    }

    void errorListText_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("no error member") << QByteArray(R"({"statusCode":400})") << QString();
        QTest::newRow("null list") << QByteArray(R"({"statusCode":400,"error":null})") << QString();
        QTest::newRow("empty list") << QByteArray(R"({"statusCode":400,"error":[]})") << QString();
        QTest::newRow("one error")
            << QByteArray(R"({"statusCode":400,"error":[{"errorCode":"81",)"
                          R"("errorGroup":"Payment","errorMessage":"Ugyldig bel\u00f8p"}]})")
            << QStringLiteral("Ugyldig beløp");
        // Each error gives one part, also when it has no message, and the parts are joined with a
        // comma and a blank. Two errors with the second message null therefore end in ", ", and an
        // empty first one gives ", B".
        QTest::newRow("second without text")
            << QByteArray(R"({"statusCode":400,"error":[{"errorMessage":"Ordre finnes ikke"},)"
                          R"({"errorMessage":null}]})")
            << QStringLiteral("Ordre finnes ikke, ");
        QTest::newRow("first without member")
            << QByteArray(R"({"statusCode":400,"error":[{"errorCode":"1"},)"
                          R"({"errorMessage":"B"}]})")
            << QStringLiteral(", B");
        // Unlike an error without a message, a null element leaves no separator behind, because it
        // was already dropped when the list was read.
        QTest::newRow("null element skipped")
            << QByteArray(R"({"error":[null,{"errorMessage":"A"}]})") << QStringLiteral("A");
        QTest::newRow("three in order")
            << QByteArray(R"({"error":[{"errorMessage":"A"},{"errorMessage":"B"},)"
                          R"({"errorMessage":"C"}]})")
            << QStringLiteral("A, B, C");
    }
    void errorListText()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        // The same answer is read as a capture and as a details envelope. Both give a list the
        // text function accepts, so one function serves the different calls.
        const auto capture = TapiVippsCaptureResponseDTO::Deserialize(parsed(answer));
        QCOMPARE(VippsErrorListText(capture->Error()), text);
        const auto details = TapiVippsDetailsResponseDTO::Deserialize(parsed(answer));
        QCOMPARE(VippsErrorListText(details->Error()), text);
        // How a caller puts it into its status message.
        QCOMPARE(QStringLiteral("En feil oppstod i Vipps BeginCapturePayment (%1)")
                     .arg(VippsErrorListText(capture->Error())),
                 QStringLiteral("En feil oppstod i Vipps BeginCapturePayment (") + text + ")");
    }

    void readDetailsAnswer()
    {
        // One answer with the cases that matter together: an operation number without a name, an
        // absent success flag, a false one, and no shipping details at all.
        const auto m = TapiVippsDetailsResponseDTO::Deserialize(parsed(
            R"({"statusCode":200,"response":{"orderId":"10234T093015",)"
            R"("transactionLogHistory":[{"amount":15000,"operation":0,"operationSuccess":true},)"
            R"({"amount":15000,"operation":1,"operationSuccess":true},)"
            R"({"amount":15000,"operation":9},)"
            R"({"amount":15000,"operation":5,"operationSuccess":false}],)"
            R"("transactionSummary":{"capturedAmount":0,"refundedAmount":0,)"
            R"("remainingAmountToCapture":15000,"remainingAmountToRefund":0},)"
            R"("userDetails":{"dateOfBirth":"1980-01-31","mobileNumber":"12345678"}}})"));
        QCOMPARE(m->StatusCode(), 200);
        const auto answer = m->Response();
        QVERIFY(answer);
        QVERIFY(!answer->ShippingDetails());
        // The list belongs to the answer and is seen here through a plain pointer, so answer has
        // to stay alive for as long as log is used.
        const auto *log = answer->TransactionLogHistory();
        QVERIFY(log);
        QCOMPARE(log->size(), size_t(4));
        QCOMPARE(log->at(1)->Operation(),
                 TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Reserve);
        QVERIFY(log->at(1)->OperationSuccess());
        // The entry with the unnamed operation 9 stays in the list with its number, so the entries
        // after it keep their positions.
        QCOMPARE(int(log->at(2)->Operation()), 9);
        QVERIFY(!log->at(2)->OperationSuccess()); // absent: not successful
        QCOMPARE(log->at(3)->Operation(),
                 TapiVippsDetailsResponseTransactionLogHistoryOperationEnum_Cancel);
        QVERIFY(!log->at(3)->OperationSuccess());
        QVERIFY(!log->at(3)->TransactionId().HasValue());
        QCOMPARE(answer->TransactionSummary()->RemainingAmountToCapture(), 15000);
        QVERIFY(!answer->TransactionSummary()->BankIdentificationNumber().HasValue());
        QCOMPARE(answer->UserDetails()->DateOfBirth().Value(), QStringLiteral("1980-01-31"));
        QVERIFY(!answer->UserDetails()->Email().HasValue());
    }

    void detailsLog_data()
    {
        // Holds a piece of JSON that is pasted in after the order number. It brings its own
        // leading comma, so that the empty piece in the first row still gives a valid object.
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<int>("count"); // -1: no list
        QTest::newRow("missing") << QByteArray() << -1;
        QTest::newRow("null") << QByteArray(R"(,"transactionLogHistory":null)") << -1;
        QTest::newRow("empty") << QByteArray(R"(,"transactionLogHistory":[])") << 0;
        QTest::newRow("one") << QByteArray(R"(,"transactionLogHistory":[{"operation":1}])") << 1;
    }
    void detailsLog()
    {
        QFETCH(QByteArray, log);
        QFETCH(int, count);
        const auto m = TapiVippsDetailsResponseDTO::Deserialize(
            parsed(R"({"statusCode":200,"response":{"orderId":"1")" + log + "}}"));
        const auto *list = m->Response()->TransactionLogHistory();
        // Folds "no list" into -1 so that it is kept apart from an empty list, which gives 0, in a
        // single comparison.
        QCOMPARE(list ? int(list->size()) : -1, count);
    }

    void transactionInfoStatusKeepsItsNumber()
    {
        // The status is read as an enumeration, and the check is on its number. The summary is
        // absent from this answer and must stay a null pointer instead of becoming an empty model.
        const auto m = TapiVippsCancelResponseDTO::Deserialize(
            parsed(R"({"statusCode":200,"response":{"orderId":"1","transactionInfo":)"
                   R"({"amount":15000,"status":2,"transactionId":"77"}}})"));
        const auto info = m->Response()->TransactionInfo();
        QCOMPARE(int(info->Status()), 2);
        QCOMPARE(info->TransactionId().Value(), QStringLiteral("77"));
        QVERIFY(!m->Response()->TransactionSummary());
    }

    // Answers of order financing.

    void orderFinancingAnswers()
    {
        const auto status = TapiConectoGetOrderStatusResponseDTO::Deserialize(
            parsed(R"({"orderStatus":null,"result":{"resultCode":0}})"));
        QVERIFY(!status->OrderStatus().HasValue());
        // An order status of null has no value, and asking for it throws. Callers have to test
        // HasValue() even when the result code is 0, as it is in this answer.
        QCOMPARE(errorOf([&] { status->OrderStatus().Value(); }), NoValueText);
        QCOMPARE(status->Result()->ResultCode(), 0);
        QVERIFY(!status->Result()->ResultCodeDescription().HasValue());

        // A status sent as a number is read as the text "51", so callers can compare texts
        // whichever way it was sent.
        const auto numeric = TapiConectoGetOrderStatusResponseDTO::Deserialize(
            parsed(R"({"orderStatus":51,"result":{"resultCode":0}})"));
        QCOMPARE(numeric->OrderStatus().Value(), QStringLiteral("51"));

        // An absent result and a null result both give a null pointer. The unreadable code exists
        // only within a result, so the pointer has to be tested before the code is.
        const auto noResult = TapiConectoRefundOrderResponseDTO::Deserialize(parsed("{}"));
        QVERIFY(!noResult->Result());
        const auto nullResult =
            TapiConectoRefundOrderResponseDTO::Deserialize(parsed(R"({"result":null})"));
        QVERIFY(!nullResult->Result());

        const auto initiate = TapiConectoInitiateOrderResponseDTO::Deserialize(
            parsed(R"({"orderReference":"ABC-123","result":{"resultCode":7,)"
                   R"("resultCodeDescription":"Avsl\u00e5tt"}})"));
        QCOMPARE(initiate->OrderReference().Value(), QStringLiteral("ABC-123"));
        QCOMPARE(initiate->Result()->ResultCode(), 7);
        QCOMPARE(initiate->Result()->ResultCodeDescription().Value(), QStringLiteral("Avslått"));
    }

    // Writing

    void writeModel_data()
    {
        // The rows carry a position in the table instead of the case itself, since a test column
        // needs a type known to Qt's meta-type system and ModelCase is not registered as one.
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(modelCases().size()); ++i)
            QTest::newRow(modelCases()[size_t(i)].name) << i;
    }
    void writeModel()
    {
        QFETCH(int, index);
        const ModelCase &c = modelCases()[size_t(index)];
        // The new model is checked as well as the filled one, because its bytes show which members
        // are written without being set.
        QCOMPARE(written(c.created()), c.createdBytes);
        QCOMPARE(written(c.filled()), c.filledBytes);
    }

    void roundTrip_data() { writeModel_data(); }
    void roundTrip()
    {
        QFETCH(int, index);
        const ModelCase &c = modelCases()[size_t(index)];
        // Every member of the filled model differs from its creation value, so equal bytes
        // mean every member was read back.
        QCOMPARE(written(c.reread(parsed(c.filledBytes))), c.filledBytes);
        // Reading back the bytes of a new model must not give values to members that were left
        // out; if it did, they would appear in the second writing.
        QCOMPARE(written(c.reread(parsed(c.createdBytes))), c.createdBytes);
    }

    // The request bodies the order-financing calls send.
    void initiateOrderBody()
    {
        const double total = 1234.57;
        // Uses the price for the gross amount too and leaves out the row type and the fee, so
        // neither of those appears in the expected lines.
        auto line = [](const char *itemNumber, const char *description, double quantity,
                       double price, double vat) {
            auto l = TapiConectoInitiateOrderRequestOrderOrderLineDTO::Create();
            l->SetItemNumber(S(itemNumber));
            l->SetDescription(S(description));
            l->SetQuantity(quantity);
            l->SetItemUnit(S("STK"));
            l->SetItemPrice(price);
            l->SetGrossAmount(price);
            l->SetVatPercent(vat);
            return l;
        };
        auto customer = TapiConectoInitiateOrderRequestOrderCustomerDTO::Create();
        customer->SetMobileNumber(S("12345678"));
        auto order = TapiConectoInitiateOrderRequestOrderDTO::Create();
        order->SetCustomer(customer);
        order->SetTotalOrderAmount(total);
        order->SetOrderNumber(S("10234"));
        // An empty list has to be set first, because a new order has none and OrderLines() would
        // give nothing to add to.
        order->SetOrderLines(
            std::make_unique<TapiList<IapiConectoInitiateOrderRequestOrderOrderLineDTO>>());
        // The list belongs to the model; filling it through the read operation fills the body.
        order->OrderLines()->push_back(
            line("-", "Kjøp ved Verksted, fra ordrenr. 10234", 1, total, 25));
        // A line with price 0 and VAT 0 still writes these members, as they are plain numbers. The
        // quantity 4.5 keeps its fraction, while the 1 in the lines around it is written without a
        // decimal point.
        order->OrderLines()->push_back(line("OLJE-5W30", "Motorolje 5W-30", 4.5, 0, 0));
        order->OrderLines()->push_back(line("FILTER/1", "Oljefilter \"OE\"", 1, 0, 0));
        auto request = TapiConectoInitiateOrderRequestDTO::Create();
        request->SetOrder(order);

        // Members that were never set, such as the currency, the language and the callback
        // address, must not appear at all, not even as null.
        QCOMPARE(
            written(request->Serialize()),
            QByteArray(
                R"({"order":{"customer":{"mobileNumber":"12345678"},"totalOrderAmount":1234.57,)"
                R"("orderNumber":"10234","orderLines":[)"
                R"({"itemNumber":"-","description":"Kj\u00f8p ved Verksted, fra ordrenr. 10234",)"
                R"("quantity":1,"itemUnit":"STK","itemPrice":1234.57,"grossAmount":1234.57,)"
                R"("vatPercent":25},)"
                R"({"itemNumber":"OLJE-5W30","description":"Motorolje 5W-30","quantity":4.5,)"
                R"("itemUnit":"STK","itemPrice":0,"grossAmount":0,"vatPercent":0},)"
                "{\"itemNumber\":\"FILTER/1\",\"description\":\"Oljefilter "
                "\\\"OE\\\"\",\"quantity\":1,"
                R"("itemUnit":"STK","itemPrice":0,"grossAmount":0,"vatPercent":0}]}})"));
    }

    void refundOrderBody_data()
    {
        QTest::addColumn<double>("orderTotal");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("positive total")
            << 1234.5
            << QByteArray(R"({"orderNumber":"ABC-123","totalReturnGrossAmount":-1234.5})");
        // The sign is turned round in both directions: a total of -1234.5 becomes a return amount
        // of 1234.5, just as a positive total becomes a negative one.
        QTest::newRow("credit note")
            << -1234.5
            << QByteArray(R"({"orderNumber":"ABC-123","totalReturnGrossAmount":1234.5})");
        QTest::newRow("whole kroner")
            << -500.0 << QByteArray(R"({"orderNumber":"ABC-123","totalReturnGrossAmount":500})");
    }
    void refundOrderBody()
    {
        QFETCH(double, orderTotal);
        QFETCH(QByteArray, body);
        auto request = TapiConectoRefundOrderRequestDTO::Create();
        request->SetOrderNumber(S("ABC-123"));
        // The request does not change the sign itself, so the caller negates the order total
        // before setting it.
        request->SetTotalReturnGrossAmount(-orderTotal);
        QCOMPARE(written(request->Serialize()), body);
    }

    void emptyTextIsWritten()
    {
        auto customer = TapiConectoInitiateOrderRequestOrderCustomerDTO::Create();
        customer->SetMobileNumber(S(""));
        QCOMPARE(written(customer->Serialize()), QByteArray(R"({"mobileNumber":""})"));
        // Setting a nullable without a value takes the member out of the body again. An empty text
        // is written as "", so the two must not be exchanged when a body is built.
        customer->SetMobileNumber(TNullable<QString>());
        QCOMPARE(written(customer->Serialize()), QByteArray("{}"));
    }

    void writeFailures()
    {
        auto uri = TapiUri::Create();
        // The second element has no value and, unlike a text member without a value, cannot simply
        // be left out. Writing fails with the nullable's own message, which does not name the
        // member.
        uri->SetSegments(
            std::make_unique<TapiTextList>(TapiTextList{S("a"), TNullable<QString>()}));
        QCOMPARE(errorOf([&] { uri->Serialize(); }), NoValueText);

        auto order = TapiConectoInitiateOrderRequestOrderDTO::Create();
        // A null element in a list of models also stops the writing, with a message that names the
        // list. Reading drops such elements, so a list like this can only have been filled in
        // code.
        order->SetOrderLines(listOf<IapiConectoInitiateOrderRequestOrderOrderLineDTO>({nullptr}));
        QCOMPARE(errorOf([&] { order->Serialize(); }),
                 QStringLiteral("Kan ikke skrive \"orderLines\": listen har et tomt element."));

        auto refund = TapiConectoRefundOrderRequestDTO::Create();
        // JSON has no form for NaN, so writing must fail rather than send a body with another
        // value in its place. Only the start of the message is compared, which leaves the wording
        // after the member name open.
        refund->SetTotalReturnGrossAmount(std::nan(""));
        QVERIFY(errorOf([&] {
                    refund->Serialize();
                }).startsWith(QStringLiteral("Kan ikke skrive \"totalReturnGrossAmount\"")));
    }

    void nestedModelsAreShared()
    {
        auto info = TapiVippsCaptureResponseTransactionInfo::Create();
        auto answer = TapiVippsCaptureResponse::Create();
        answer->SetTransactionInfo(info);
        QCOMPARE(answer->TransactionInfo().get(), info.get());
        info->SetAmount(100); // the same object, seen through both references
        QCOMPARE(answer->TransactionInfo()->Amount(), 100);
        // A weak pointer watches the nested model without keeping it alive. After info lets go,
        // the answer alone holds it, so it must still exist; once the answer is gone too, it must
        // have been freed.
        std::weak_ptr<IapiVippsCaptureResponseTransactionInfo> watch = info;
        info.reset();
        QVERIFY(!watch.expired());
        answer.reset();
        QVERIFY(watch.expired()); // freed with the last reference
    }
};

// Supplies main() and runs the slots of the class. The moc include after it is needed because a
// class with Q_OBJECT is defined in a source file, and its generated code must see that
// definition.
QTEST_MAIN(tst_GatewayModels)
#include "tst_gatewaymodels.moc"
