#pragma once

// The client of the credit-information provider's decision service
// (DecisionMakerWebServices3): document-style SOAP 1.1 with an empty SOAP action; each
// operation's result element is the operation's name + "Return", and every list is a
// sequence of "item" elements. The system calls only getInformation; the table covers the
// whole service, and call() reaches any of its operations.

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace platform::net {
class HttpClient;
class SoapValue;
struct SoapService;
} // namespace platform::net

namespace decisionmaker {
inline constexpr const char *TjenesteNs = "urn:DecisionMakerWebServices3";
// The namespace of the model classes, as the service's description publishes it.
inline constexpr const char *ModellNs = "urn:DecisionMakerWebServices3:model";
// The service's path below the provider's host.
inline constexpr const char *TjenesteSti = "/webservices/services/DecisionMakerWebServices3";
} // namespace decisionmaker

struct DmWSAddress
{
    std::optional<QString> city, country, houseLetter, houseNo, houseSubNo, street, zipCode;
};

struct DmWSMemberValue
{
    std::optional<QString> name_;
    std::optional<bool> set_;
    std::optional<QString> val;
};

struct DmWSAppInfo
{
    std::optional<QList<DmWSMemberValue>> memberValues;
    std::optional<QString> name_;
};

struct DmWSEiendomsInfo
{
    std::optional<DmWSAddress> address;
    std::optional<QString> areal, bruksnr, festenr, gardsnr, kommunenr, seksjonsnr;
};

// Only assigned fields go on the wire.
struct DmWSApplicant
{
    std::optional<DmWSAddress> address, address2;
    std::optional<DmWSAppInfo> appInfo;
    std::optional<int> applicantNo;
    std::optional<DmWSEiendomsInfo> eiendomsInfo;
    std::optional<QString> email, extClientNr, firstName, lastName, name_, nationality, ssn,
        type_;
};

// One entry of an answer's responses. `Type` is the subtype the answer named by its
// xsi:type (DmWSInformationResponse, DmWSError, DmWSScoreResponse, DmWSStatus,
// DmWSAnyResponse, or DmWSSingleResponse itself); the subtypes' fields are filled where
// the answer has them.
struct DmWSSingleResponse
{
    QString Type;
    std::optional<QList<DmWSApplicant>> applicants;
    std::optional<QString> user, responseId;
    // DmWSInformationResponse
    std::optional<QString> informationResult;
    // DmWSError
    std::optional<QString> detailedMessage, errorCode, errorMeasure, errorMessage, productName,
        time;
    // DmWSStatus
    std::optional<QString> name_, status;

    bool isInformationResponse() const { return Type == QLatin1String("DmWSInformationResponse"); }
    bool isError() const { return Type == QLatin1String("DmWSError"); }
};

struct DmWSResponse
{
    std::optional<QList<DmWSSingleResponse>> responses;
    std::optional<QString> userRef;
};

class DecisionMakerWebServices3
{
public:
    DecisionMakerWebServices3(const QString &url, platform::net::HttpClient &http);
    ~DecisionMakerWebServices3();

    static const platform::net::SoapService &Beskrivelse();

    // Raises platform::Error for a transport failure and SoapFault for a fault. Empty
    // texts of the parameters that may be nil go as nil.
    std::optional<DmWSResponse> getInformation(const QString &user, const QString &passWord,
                                               const QString &userRef, const QString &requestId,
                                               const DmWSApplicant &applicant,
                                               const QString &handlerName);

    // Any operation of the table, with its parameters as a structure.
    platform::net::SoapValue call(const QString &operation,
                                  const platform::net::SoapValue &parameters);

    // The conversions, for tests and callers of call().
    static platform::net::SoapValue toSoap(const DmWSApplicant &a);
    static DmWSResponse responseFromSoap(const platform::net::SoapValue &v);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
