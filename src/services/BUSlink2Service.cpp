/*
 * Calls a vehicle inspection service over SOAP and converts between its XML values and the C++
 * contract classes. The field lists of the header are expanded here into toSoap, fromSoap and the
 * type table, so all three follow the same rows. An operation collects its parameters in a
 * structure, kall() sends them under the operation's name, and readSoap turns the result element
 * into the wanted type. The table is built once and shared by all instances; its operation and
 * parameter names must agree with the strings the methods use.
 */
#include "BUSlink2Service.h"
#include "SoapTjeneste.h"

#include "platform/net/httpclient.h"
#include "platform/net/soapclient.h"

using platform::net::SoapElement;
using platform::net::SoapOperation;
using platform::net::SoapService;
using platform::net::SoapType;
using platform::net::SoapValue;

namespace {

// Used for the element, type and operation names below. Each byte becomes one character, so a
// literal passed in must be ASCII or Latin-1, not UTF-8 with multi-byte characters.
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// ---------------------------------------------------------------- values both ways

template <typename T>
concept Kontrakt = requires(const T &t) { t.toSoap(); };

// The overloads for simple types must stand above the templates that call them: for an int, bool
// or double argument the compiler finds just the overloads already declared at the template.
SoapValue tilSoap(const QString &v)
{
    return SoapValue(v);
}
SoapValue tilSoap(int v)
{
    return SoapValue(v);
}
SoapValue tilSoap(bool v)
{
    return SoapValue(v);
}
SoapValue tilSoap(double v)
{
    return SoapValue(v);
}
SoapValue tilSoap(const QDateTime &v)
{
    return SoapValue(v);
}
// Chosen for any type with a const toSoap(), which is how a contract nested in another contract is
// converted. The nested value brings its own XmlType along.
template <Kontrakt T> SoapValue tilSoap(const T &v)
{
    return v.toSoap();
}
// An empty list still gives a list value, so a list field that is set but empty is not the same as
// one that was never set. The items go through tilSoap again, in their order.
template <typename T> SoapValue tilSoap(const QList<T> &v)
{
    SoapValue l = SoapValue::list();
    for (const T &x : v)
        l.append(tilSoap(x));
    return l;
}

// Simple values by the shared readers; contracts and lists of them here.
using platform::net::readSoap;
// Kontrakt tests for toSoap() alone, while this also needs a static fromSoap(); BUS_CONTRACT
// declares the two together.
template <Kontrakt T> void readSoap(const SoapValue &v, T &out)
{
    out = T::fromSoap(v);
}
// Replaces whatever out held. An empty list value gives an empty list, and each item starts from a
// value-initialised T, so nothing carries over from the item before.
template <typename T> void readSoap(const SoapValue &v, QList<T> &out)
{
    out.clear();
    // A list of one item may read as the item itself.
    if (v.kind() != SoapValue::Kind::List) {
        T x{};
        readSoap(v, x);
        out.append(x);
        return;
    }
    for (const SoapValue &i : v.items()) {
        T x{};
        readSoap(i, x);
        out.append(x);
    }
}

// Leaves the member out altogether when the field is empty, so an unset int is not sent as 0 nor
// an unset text as an empty string.
template <typename T> void legg(SoapValue &s, const char *navn, const std::optional<T> &f)
{
    if (f)
        s[L(navn)] = tilSoap(*f);
}

template <typename T> void les(const SoapValue &s, const char *navn, std::optional<T> &f)
{
    const SoapValue &m = s.member(L(navn));
    // A missing element and a nil one both leave the field as it was, which is empty in the fresh
    // object of fromSoap. After reading, the two cases can no longer be told apart.
    if (!m.isAssigned() || m.isNil())
        return;
    T x{};
    readSoap(m, x);
    // Assigned only once the value has been read in full, so an exception from readSoap leaves the
    // field unchanged.
    f = std::move(x);
}

// One row of a field list, applied three ways. The first two rely on local names of the function
// they are expanded in: s in toSoap, v and r in fromSoap. The row X(int, UserID, "UserID", "int",
// "") becomes legg(s, "UserID", UserID), then les(v, "UserID", r.UserID), then a SoapElement of
// the three strings.
#define BUS_TO(T, f, e, x, l) legg(s, e, f);
#define BUS_FROM(T, f, e, x, l) les(v, e, r.f);
#define BUS_ELEMENT(T, f, e, x, l) SoapElement(L(e), L(x), L(l)),

} // namespace

// Defines both conversions of one contract. They call each other through legg, les and the
// Kontrakt overloads, so an inspection converts its customer and its vehicle, and the vehicle its
// approval, without further code.
#define BUS_CONVERSIONS(Klasse, FIELDS)                                                     \
    SoapValue Klasse::toSoap() const                                                       \
    {                                                                                      \
        SoapValue s = SoapValue::structure(L(XmlType));                                   \
        FIELDS(BUS_TO)                                                                     \
        return s;                                                                          \
    }                                                                                      \
    Klasse Klasse::fromSoap(const SoapValue &v)                                            \
    {                                                                                      \
        Klasse r;                                                                          \
        FIELDS(BUS_FROM)                                                                   \
        return r;                                                                          \
    }

// One line for each BUS_CONTRACT of the header, with the same field list. A contract left out here
// would be declared but not defined, and would fail at link time once used.
BUS_CONVERSIONS(BUSSecurityToken2, BUS_SECURITYTOKEN_FIELDS)
BUS_CONVERSIONS(BUSlink2CustomerData2, BUS_CUSTOMERDATA_FIELDS)
BUS_CONVERSIONS(BUSlink2VehicleApprovalData2, BUS_VEHICLEAPPROVAL_FIELDS)
BUS_CONVERSIONS(BUSlink2VehicleData2, BUS_VEHICLEDATA_FIELDS)
BUS_CONVERSIONS(BUSlink2InspectionData2, BUS_INSPECTIONDATA_FIELDS)
BUS_CONVERSIONS(BUSlink2InspectionComment2, BUS_INSPECTIONCOMMENT_FIELDS)
BUS_CONVERSIONS(BUSlink2InspectionDefect2, BUS_INSPECTIONDEFECT_FIELDS)
BUS_CONVERSIONS(BUSlink2InspectionDetailedData2, BUS_INSPECTIONDETAILED_FIELDS)
BUS_CONVERSIONS(BUSlink2GroupInspectionData2, BUS_GROUPINSPECTION_FIELDS)
BUS_CONVERSIONS(BUSlink2TestStation2, BUS_TESTSTATION_FIELDS)
BUS_CONVERSIONS(BUSlink2InspectionProvider12, BUS_INSPECTIONPROVIDER1_FIELDS)
BUS_CONVERSIONS(BUSlink2InspectionV22, BUS_INSPECTIONV2_FIELDS)
BUS_CONVERSIONS(BUSlink2InspectionV32, BUS_INSPECTIONV3_FIELDS)
BUS_CONVERSIONS(BUSlink2TestStationV22, BUS_TESTSTATIONV2_FIELDS)
BUS_CONVERSIONS(BUSlink2TestStationV32, BUS_TESTSTATIONV3_FIELDS)

#undef BUS_CONVERSIONS

// ---------------------------------------------------------------- the service's table

namespace {

// The parameter `token` of every operation but the login.
SoapElement token()
{
    // The type name is the one registered in lagBeskrivelse(), not the C++ class name
    // BUSSecurityToken2.
    return {L("token"), L("BUSSecurityToken")};
}

// For the date parameters, whose type has to be named. A parameter given as a bare string in the
// table, such as "regNo", gets the default type of SoapElement.
SoapElement dato(const char *navn)
{
    return {L(navn), L("dateTime")};
}

// An operation: its SOAP action is the target namespace + "IBUSlink2Service/" + name,
// and its result element is the name + "Result".
SoapOperation op(const char *navn, QList<SoapElement> inn, const QString &resultatType,
                 const QString &listeAv = {})
{
    const QString n = L(navn);
    // With listeAv set, it serves as both type and item type and resultatType is ignored, so list
    // operations pass {} there. GetCustomers gives the element GetCustomersResult with
    // BUSlink2CustomerData in both places; GetCustomer gives GetCustomerResult with an empty item
    // type.
    return {n,
            L(buslink2::TjenesteNs) + L("IBUSlink2Service/") + n,
            std::move(inn),
            {SoapElement(n + L("Result"), listeAv.isEmpty() ? resultatType : listeAv, listeAv)}};
}

// Puts together the whole description: the general settings first, then the contract types, then
// the operations that refer to those types by name.
SoapService lagBeskrivelse()
{
    const QString sikkerhet = L(buslink2::SikkerhetNs);
    const QString kontrakt = L(buslink2::KontraktNs);
    SoapService s;
    s.name = L("BUSpek");
    s.namespaceUri = L(buslink2::TjenesteNs);
    s.version = SoapService::Version::Soap11;
    s.style = SoapService::Style::DocumentLiteral;
    s.qualifiedElements = true;
    // Adds one type under its XML name and namespace. The name must equal the XmlType of the
    // class, since toSoap labels its structure with that.
    auto type = [&](const char *navn, QList<SoapElement> e, const QString &ns) {
        s.types.append(SoapType(L(navn), std::move(e), QString(), ns));
    };
    // The token is the one contract in the security namespace; those below share the contract
    // namespace.
    type("BUSSecurityToken", {BUS_SECURITYTOKEN_FIELDS(BUS_ELEMENT)}, sikkerhet);
    type("BUSlink2CustomerData", {BUS_CUSTOMERDATA_FIELDS(BUS_ELEMENT)}, kontrakt);
    type("BUSlink2VehicleApprovalData", {BUS_VEHICLEAPPROVAL_FIELDS(BUS_ELEMENT)}, kontrakt);
    type("BUSlink2VehicleData", {BUS_VEHICLEDATA_FIELDS(BUS_ELEMENT)}, kontrakt);
    type("BUSlink2InspectionData", {BUS_INSPECTIONDATA_FIELDS(BUS_ELEMENT)}, kontrakt);
    type("BUSlink2InspectionComment", {BUS_INSPECTIONCOMMENT_FIELDS(BUS_ELEMENT)}, kontrakt);
    type("BUSlink2InspectionDefect", {BUS_INSPECTIONDEFECT_FIELDS(BUS_ELEMENT)}, kontrakt);
    type("BUSlink2InspectionDetailedData", {BUS_INSPECTIONDETAILED_FIELDS(BUS_ELEMENT)},
         kontrakt);
    type("BUSlink2GroupInspectionData", {BUS_GROUPINSPECTION_FIELDS(BUS_ELEMENT)}, kontrakt);
    type("BUSlink2TestStation", {BUS_TESTSTATION_FIELDS(BUS_ELEMENT)}, kontrakt);
    type("BUSlink2InspectionProvider1", {BUS_INSPECTIONPROVIDER1_FIELDS(BUS_ELEMENT)}, kontrakt);
    type("BUSlink2InspectionV2", {BUS_INSPECTIONV2_FIELDS(BUS_ELEMENT)}, kontrakt);
    type("BUSlink2InspectionV3", {BUS_INSPECTIONV3_FIELDS(BUS_ELEMENT)}, kontrakt);
    type("BUSlink2TestStationV2", {BUS_TESTSTATIONV2_FIELDS(BUS_ELEMENT)}, kontrakt);
    type("BUSlink2TestStationV3", {BUS_TESTSTATIONV3_FIELDS(BUS_ELEMENT)}, kontrakt);

    const QString str = L("string");
    // The names here are the link to the methods further down: kall("GetVehicleData", p) needs an
    // entry of that name, and the keys set in p need the same spelling as the parameters listed.
    // Changing a name means changing both places.
    s.operations = {
        op("GetVehicleData", {"regNo", token()}, L("BUSlink2VehicleData")),
        op("GetCustomers", {token()}, {}, L("BUSlink2CustomerData")),
        op("GetCustomer", {"customerNo", token()}, L("BUSlink2CustomerData")),
        op("SaveCustomer",
           {SoapElement(L("customerData"), L("BUSlink2CustomerData")), token()},
           L("BUSlink2CustomerData")),
        op("SaveInspection",
           {SoapElement(L("inspectionData"), L("BUSlink2InspectionData")), token()},
           L("BUSlink2InspectionData")),
        op("GetInspectionURL", {"inspectionNo", token()}, str),
        op("Authenticate", {"userName", "password", "salt"}, L("BUSSecurityToken")),
        op("RenewToken", {token()}, L("BUSSecurityToken")),
        op("IsTokenValid", {token()}, L("boolean")),
        op("IsVehicleApprovedForPeriod",
           {"regNo", SoapElement(L("month"), L("int")), SoapElement(L("year"), L("int")),
            token()},
           L("BUSlink2VehicleApprovalData")),
        op("GetInspectionsForVehicleForPeriod",
           {"regNo", SoapElement(L("month"), L("int")), SoapElement(L("year"), L("int")),
            token()},
           {}, L("BUSlink2VehicleApprovalData")),
        op("GetInspectionData", {"inspectionNo", token()}, L("BUSlink2InspectionData")),
        op("GetInspectionsForGroup",
           {SoapElement(L("groupId"), L("int")), dato("fromDate"), token()}, {},
           L("BUSlink2InspectionData")),
        op("GetAllInspectionsAndFlagGroup",
           {SoapElement(L("groupId"), L("int")), dato("fromDate"), dato("toDate"), token()}, {},
           L("BUSlink2GroupInspectionData")),
        op("GetAllInspectionsProvider1", {dato("fromDate"), dato("toDate"), token()}, {},
           L("BUSlink2InspectionProvider1")),
        op("GetTestStationsWithInspections", {dato("fromDate"), dato("toDate"), token()}, {},
           L("BUSlink2TestStationV2")),
        op("GetTestStationsWithInspectionsV3", {dato("fromDate"), dato("toDate"), token()}, {},
           L("BUSlink2TestStationV3")),
        op("GetInspectionDetailedDataById", {SoapElement(L("inspectionId"), L("int")), token()},
           L("BUSlink2InspectionDetailedData")),
        op("GetInspectionDetailedDataByRegNo", {"regNo", token()},
           L("BUSlink2InspectionDetailedData")),
        op("GetInspectionDetailedDataByReference", {"reference", token()},
           L("BUSlink2InspectionDetailedData")),
    };
    return s;
}

} // namespace

const SoapService &IBUSlink2Service::Beskrivelse()
{
    // Built at the first call and kept until the program ends, so the reference stays valid. The
    // language guarantees a single initialisation even when several threads arrive at once.
    static const SoapService s = lagBeskrivelse();
    return s;
}

// The hidden part of the client. TSoapTjeneste supplies the SOAP client, resultat() and
// hemmelig(); this adds the typed reading of a result and the handling of the token.
struct IBUSlink2Service::Private : TSoapTjeneste
{
    Private(const QString &url, platform::net::HttpClient &http)
        : TSoapTjeneste(Beskrivelse(), url, http)
    {
        soap.endpoint.personalData = true; // names, addresses and phone numbers
    }

    // The result element of the operation, when the answer held one that was not nil.
    template <typename T> std::optional<T> kall(const char *navn, const SoapValue &p)
    {
        // The suffix must match the one op() gives the result element: GetVehicleData is answered
        // in GetVehicleDataResult.
        const std::optional<SoapValue> r = resultat(L(navn), p, L("Result"));
        if (!r)
            return std::nullopt;
        // The braces matter for simple types: a bool or an int starts as false or 0 instead of an
        // undetermined value.
        T x{};
        readSoap(*r, x);
        return x;
    }

    // A token's signature goes into the secrets, so that the error log masks it.
    SoapValue med(const BUSSecurityToken2 &t)
    {
        // Registered while the parameters are being built, thus before the request goes out, so
        // that a failure of that very call is already covered.
        if (t.Signature)
            hemmelig(*t.Signature);
        SoapValue p = SoapValue::structure();
        p[L("token")] = t.toSoap();
        return p;
    }
};

IBUSlink2Service::IBUSlink2Service(const QString &url, platform::net::HttpClient &http)
    : d(std::make_unique<Private>(url, http))
{
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares the name.
IBUSlink2Service::~IBUSlink2Service() = default;

std::optional<BUSlink2VehicleData2> IBUSlink2Service::GetVehicleData(const QString &regNo,
                                                                     const BUSSecurityToken2 &t)
{
    // The pattern of the operations with a token: med() starts the structure, the method adds its
    // own parameters under the names of the table, and kall() sends it and reads the answer.
    SoapValue p = d->med(t);
    p[L("regNo")] = regNo;
    return d->kall<BUSlink2VehicleData2>("GetVehicleData", p);
}

std::optional<QList<BUSlink2CustomerData2>>
IBUSlink2Service::GetCustomers(const BUSSecurityToken2 &t)
{
    // An engaged but empty list means the answer held no customers; an empty optional means there
    // was no result at all.
    return d->kall<QList<BUSlink2CustomerData2>>("GetCustomers", d->med(t));
}

std::optional<BUSlink2CustomerData2> IBUSlink2Service::GetCustomer(const QString &customerNo,
                                                                   const BUSSecurityToken2 &t)
{
    SoapValue p = d->med(t);
    p[L("customerNo")] = customerNo;
    return d->kall<BUSlink2CustomerData2>("GetCustomer", p);
}

std::optional<BUSlink2CustomerData2>
IBUSlink2Service::SaveCustomer(const BUSlink2CustomerData2 &customerData,
                               const BUSSecurityToken2 &t)
{
    SoapValue p = d->med(t);
    // Just the assigned fields of customerData travel. The argument is not updated; the service's
    // answer comes back as a separate object.
    p[L("customerData")] = customerData.toSoap();
    return d->kall<BUSlink2CustomerData2>("SaveCustomer", p);
}

std::optional<BUSlink2InspectionData2>
IBUSlink2Service::SaveInspection(const BUSlink2InspectionData2 &inspectionData,
                                 const BUSSecurityToken2 &t)
{
    SoapValue p = d->med(t);
    p[L("inspectionData")] = inspectionData.toSoap();
    // CreateSucceeded and CreateFailedReason of the returned inspection are passed on unchecked,
    // so a returned object is not in itself a sign of success.
    return d->kall<BUSlink2InspectionData2>("SaveInspection", p);
}

std::optional<QString> IBUSlink2Service::GetInspectionURL(const QString &inspectionNo,
                                                          const BUSSecurityToken2 &t)
{
    SoapValue p = d->med(t);
    p[L("inspectionNo")] = inspectionNo;
    return d->kall<QString>("GetInspectionURL", p);
}

std::optional<BUSSecurityToken2>
IBUSlink2Service::Authenticate(const QString &userName, const QString &password,
                               const QString &salt)
{
    SoapValue p = SoapValue::structure();
    p[L("userName")] = userName;
    p[L("password")] = password;
    p[L("salt")] = salt;
    // Before the call, so the password is masked even if the login fails. No med() here, as there
    // is no token yet.
    d->hemmelig(password);
    std::optional<BUSSecurityToken2> r = d->kall<BUSSecurityToken2>("Authenticate", p);
    // The new signature is registered on arrival, before the caller has had a chance to use the
    // token.
    if (r && r->Signature)
        d->hemmelig(*r->Signature);
    return r;
}

std::optional<BUSSecurityToken2> IBUSlink2Service::RenewToken(const BUSSecurityToken2 &t)
{
    // The old signature is registered by med() and the new one below, so both are masked from here
    // on.
    std::optional<BUSSecurityToken2> r = d->kall<BUSSecurityToken2>("RenewToken", d->med(t));
    if (r && r->Signature)
        d->hemmelig(*r->Signature);
    return r;
}

std::optional<bool> IBUSlink2Service::IsTokenValid(const BUSSecurityToken2 &t)
{
    return d->kall<bool>("IsTokenValid", d->med(t));
}

std::optional<BUSlink2VehicleApprovalData2>
IBUSlink2Service::IsVehicleApprovedForPeriod(const QString &regNo, int month, int year,
                                             const BUSSecurityToken2 &t)
{
    SoapValue p = d->med(t);
    // month and year are sent as given, with no range check on this side.
    p[L("regNo")] = regNo;
    p[L("month")] = month;
    p[L("year")] = year;
    return d->kall<BUSlink2VehicleApprovalData2>("IsVehicleApprovedForPeriod", p);
}

std::optional<QList<BUSlink2VehicleApprovalData2>>
IBUSlink2Service::GetInspectionsForVehicleForPeriod(const QString &regNo, int month, int year,
                                                    const BUSSecurityToken2 &t)
{
    SoapValue p = d->med(t);
    p[L("regNo")] = regNo;
    p[L("month")] = month;
    p[L("year")] = year;
    return d->kall<QList<BUSlink2VehicleApprovalData2>>("GetInspectionsForVehicleForPeriod", p);
}

std::optional<BUSlink2InspectionData2>
IBUSlink2Service::GetInspectionData(const QString &inspectionNo, const BUSSecurityToken2 &t)
{
    SoapValue p = d->med(t);
    p[L("inspectionNo")] = inspectionNo;
    return d->kall<BUSlink2InspectionData2>("GetInspectionData", p);
}

std::optional<QList<BUSlink2InspectionData2>>
IBUSlink2Service::GetInspectionsForGroup(int groupId, const QDateTime &fromDate,
                                         const BUSSecurityToken2 &t)
{
    SoapValue p = d->med(t);
    p[L("groupId")] = groupId;
    // There is no end date in this operation, so periode() does not fit.
    p[L("fromDate")] = fromDate;
    return d->kall<QList<BUSlink2InspectionData2>>("GetInspectionsForGroup", p);
}

std::optional<QList<BUSlink2GroupInspectionData2>>
IBUSlink2Service::GetAllInspectionsAndFlagGroup(int groupId, const QDateTime &fromDate,
                                                const QDateTime &toDate,
                                                const BUSSecurityToken2 &t)
{
    SoapValue p = d->med(t);
    p[L("groupId")] = groupId;
    p[L("fromDate")] = fromDate;
    p[L("toDate")] = toDate;
    return d->kall<QList<BUSlink2GroupInspectionData2>>("GetAllInspectionsAndFlagGroup", p);
}

namespace {
// Takes the structure by value and returns it, so it can wrap med(t) directly in the call. The two
// keys are those dato() declares in the table. The order of the dates is not checked.
SoapValue periode(SoapValue p, const QDateTime &fra, const QDateTime &til)
{
    p[L("fromDate")] = fra;
    p[L("toDate")] = til;
    return p;
}
} // namespace

std::optional<QList<BUSlink2InspectionProvider12>>
IBUSlink2Service::GetAllInspectionsProvider1(const QDateTime &fromDate, const QDateTime &toDate,
                                             const BUSSecurityToken2 &t)
{
    return d->kall<QList<BUSlink2InspectionProvider12>>("GetAllInspectionsProvider1",
                                                        periode(d->med(t), fromDate, toDate));
}

std::optional<QList<BUSlink2TestStationV22>>
IBUSlink2Service::GetTestStationsWithInspections(const QDateTime &fromDate,
                                                 const QDateTime &toDate,
                                                 const BUSSecurityToken2 &t)
{
    return d->kall<QList<BUSlink2TestStationV22>>("GetTestStationsWithInspections",
                                                  periode(d->med(t), fromDate, toDate));
}

// Same parameters as the operation before it; the station type differs, and with it the type of
// the inspections inside.
std::optional<QList<BUSlink2TestStationV32>>
IBUSlink2Service::GetTestStationsWithInspectionsV3(const QDateTime &fromDate,
                                                   const QDateTime &toDate,
                                                   const BUSSecurityToken2 &t)
{
    return d->kall<QList<BUSlink2TestStationV32>>("GetTestStationsWithInspectionsV3",
                                                  periode(d->med(t), fromDate, toDate));
}

std::optional<BUSlink2InspectionDetailedData2>
IBUSlink2Service::GetInspectionDetailedDataById(int inspectionId, const BUSSecurityToken2 &t)
{
    SoapValue p = d->med(t);
    // Sent as an int, as the table declares it; the two variants below send text.
    p[L("inspectionId")] = inspectionId;
    return d->kall<BUSlink2InspectionDetailedData2>("GetInspectionDetailedDataById", p);
}

std::optional<BUSlink2InspectionDetailedData2>
IBUSlink2Service::GetInspectionDetailedDataByRegNo(const QString &regNo,
                                                   const BUSSecurityToken2 &t)
{
    SoapValue p = d->med(t);
    p[L("regNo")] = regNo;
    return d->kall<BUSlink2InspectionDetailedData2>("GetInspectionDetailedDataByRegNo", p);
}

std::optional<BUSlink2InspectionDetailedData2>
IBUSlink2Service::GetInspectionDetailedDataByReference(const QString &reference,
                                                       const BUSSecurityToken2 &t)
{
    SoapValue p = d->med(t);
    p[L("reference")] = reference;
    return d->kall<BUSlink2InspectionDetailedData2>("GetInspectionDetailedDataByReference", p);
}
