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

struct DmWSAttribute
{
    std::optional<QString> name_, text;
};

// An element of a request's additional information or of a scoring. `Type` is the
// subtype (DmWSElement, DmWSDataElement, DmWSScoreElement, DmWSTotalScoreElement,
// DmWSPolicyElement); its fields are filled where it has them. `val` is read as text.
struct DmWSElement
{
    QString Type = QStringLiteral("DmWSElement");
    std::optional<QList<DmWSAttribute>> attributes;
    std::optional<QList<DmWSElement>> elements;
    std::optional<QString> name_, type_, val;
    std::optional<QString> result;           // data, score, total score and policy elements
    std::optional<QString> points, zone;     // total score (zone also policy)
    std::optional<QString> key;              // policy
    std::optional<int> level;                // policy
};

struct DmWSZone
{
    std::optional<float> borderValue;
    std::optional<QString> result, zone;
    std::optional<int> zoneNo;
};

struct DmWSScoring
{
    std::optional<QString> basePoints;
    std::optional<QList<DmWSElement>> dataElements;
    std::optional<bool> linear;
    std::optional<QString> name_;
    std::optional<QList<DmWSElement>> policyElements;
    std::optional<QString> result, scoreDate;
    std::optional<QList<DmWSElement>> scoreElements, totalScoreElements;
    std::optional<QString> zone, zoneModelId;
    std::optional<QList<DmWSZone>> zones;
};

// One request of a DmWSRequest. `Type` is the subtype (DmWSSingleRequest,
// DmWSScoreRequest, DmWSInformationRequest, DmWSAdminRequest).
struct DmWSSingleRequest
{
    QString Type = QStringLiteral("DmWSSingleRequest");
    std::optional<QList<DmWSElement>> addInfo;
    std::optional<QList<DmWSApplicant>> applicants;
    std::optional<QString> requestId;
    // DmWSScoreRequest
    std::optional<QString> comment;
    std::optional<bool> extended;
    std::optional<QString> productName, scoreGroupName;
    // DmWSInformationRequest
    std::optional<QString> informationHandler;
    // DmWSAdminRequest
    std::optional<QString> action;
};

struct DmWSRequest
{
    std::optional<QString> customerId, passWord;
    std::optional<QList<DmWSSingleRequest>> requests;
    std::optional<QString> user, userRef;
};

struct DmWSVersion
{
    std::optional<QString> dmVersion, wsVersion;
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
    // DmWSScoreResponse (productName as the error's)
    std::optional<QString> comment, created, finalResult, overruleComment, overruled,
        overruledBy, overruledDate, points, result, scoreGroupName, scoreId;
    std::optional<QList<DmWSScoring>> scorings;
    std::optional<QString> xml, zone;
    // DmWSAnyResponse: the response as text
    std::optional<QString> response;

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

    std::optional<DmWSResponse> scoreX(const DmWSRequest &request);
    std::optional<DmWSSingleResponse> score(const QString &user, const QString &passWord,
                                            const QString &userRef, const QString &requestId,
                                            const DmWSApplicant &applicant,
                                            const QString &productName);
    std::optional<DmWSResponse> getScoreInformationById(const QString &user,
                                                        const QString &passWord,
                                                        const QString &requestId,
                                                        const QString &scoreId, bool extended);
    std::optional<DmWSResponse>
    updateScoreDecisionById(const QString &user, const QString &passWord,
                            const QString &requestId, const QString &scoreId,
                            const QString &decision, const QString &decisionCause);
    std::optional<DmWSResponse> getInformationX(const DmWSRequest &request);
    std::optional<DmWSVersion> getVersion();
    QList<DmWSSingleResponse> getStatus(const QString &dmVersion, const QString &wsVersion);

    // Any operation of the table, with its parameters as a structure.
    platform::net::SoapValue call(const QString &operation,
                                  const platform::net::SoapValue &parameters);

    // The conversions, for tests and callers of call().
    static platform::net::SoapValue toSoap(const DmWSApplicant &a);
    static platform::net::SoapValue toSoap(const DmWSRequest &r);
    static DmWSResponse responseFromSoap(const platform::net::SoapValue &v);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
