/*
 * Declares a typed client whose data classes are generated from field lists. Each list is a macro
 * of rows, and applying another macro to it yields the members here and the conversions and type
 * table in the implementation, so adding a field takes one row. BUS_CONTRACT makes the classes,
 * inner ones first, because a contract holds its nested contracts by value. A caller builds
 * IBUSlink2Service from an address and an HTTP client, obtains a token with Authenticate and hands
 * it to each other operation, because the interface does not supply it by itself.
 */
#pragma once

// The client of BUS's inspection service (BUSpek): the contract IBUSlink2Service over
// SOAP 1.1, document/literal. The data contracts are plain classes whose fields are
// optionals: a field counts as assigned once it is set, and only assigned fields go into
// a request; every element read from an answer is assigned.

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace platform::net {
// Forward declarations are enough here, since HttpClient is used by reference and the others as
// references or return types of declared functions. Code that calls toSoap() or creates an
// HttpClient must include the platform headers itself.
class HttpClient;
class SoapValue;
struct SoapService;
} // namespace platform::net

// The namespaces of the service's WSDL: the operations', the token's and the other
// data contracts'.
namespace buslink2 {
// Ends in a slash because op() appends "IBUSlink2Service/" and the operation's name directly to it
// to form the SOAP action. It also serves as the namespace of the service as a whole.
inline constexpr const char *TjenesteNs = "http://tempuri.org/";
// Belongs to the token alone. To XML, an element of the same name in another namespace is a
// different element, so this constant and the next cannot be swapped.
inline constexpr const char *SikkerhetNs =
    "http://schemas.datacontract.org/2004/07/BUS.Services.Security";
// Shared by all contracts other than the token, and given to them one by one in lagBeskrivelse().
inline constexpr const char *KontraktNs =
    "http://schemas.datacontract.org/2004/07/BUS.Services.BUSlink2.Contracts";
// The service's path below the address setting.
inline constexpr const char *TjenesteSti = "BUSNewPL/Services/BUSlink2Service.svc";
} // namespace buslink2

// The fields of each class: X(C++ type, field, element, XML type, list item type).
// A list item type names the items of an "ArrayOf…" element.
#define BUS_SECURITYTOKEN_FIELDS(X)                                                         \
    X(QString, CustomerName, "CustomerName", "string", "")                                 \
    X(int, CustomerNo, "CustomerNo", "int", "")                                            \
    X(QString, Salt, "Salt", "string", "")                                                 \
    X(QString, Signature, "Signature", "string", "")                                       \
    X(int, UserID, "UserID", "int", "")                                                    \
    X(QString, UserName, "UserName", "string", "")                                         \
    X(QDateTime, ValidTo, "ValidTo", "dateTime", "")

// Name_ carries an underscore in C++ only; its element is "Name". CustomerNo is text here, while
// the token and the test stations hold an int under that name, so comparing them takes a
// conversion. The int of this contract is CustomerNoInternal, a field of its own.
#define BUS_CUSTOMERDATA_FIELDS(X)                                                          \
    X(QString, Address1, "Address1", "string", "")                                         \
    X(QString, Address2, "Address2", "string", "")                                         \
    X(QString, City, "City", "string", "")                                                 \
    X(QString, Comments, "Comments", "string", "")                                         \
    X(QString, CustomerNo, "CustomerNo", "string", "")                                     \
    X(int, CustomerNoInternal, "CustomerNoInternal", "int", "")                            \
    X(QString, Email, "Email", "string", "")                                               \
    X(QString, Fax, "Fax", "string", "")                                                   \
    X(QString, FirstName, "FirstName", "string", "")                                       \
    X(QString, HomePhone, "HomePhone", "string", "")                                       \
    X(bool, IsCompany, "IsCompany", "boolean", "")                                         \
    X(QString, MiddleName, "MiddleName", "string", "")                                     \
    X(QString, MobilePhone, "MobilePhone", "string", "")                                   \
    X(QString, Name_, "Name", "string", "")                                                \
    X(QString, WorkPhone, "WorkPhone", "string", "")                                       \
    X(QString, ZipCode, "ZipCode", "string", "")

// Comes both alone, as the answer about one vehicle and period, and nested in the vehicle data.
// IsApproved has three states: true, false and not given. Testing the optional itself tells only
// whether the service answered, so read its value as well.
#define BUS_VEHICLEAPPROVAL_FIELDS(X)                                                       \
    X(int, ApprovedBy, "ApprovedBy", "int", "")                                            \
    X(QDateTime, ApprovedDate, "ApprovedDate", "dateTime", "")                             \
    X(QString, ApprovedInspectionNo, "ApprovedInspectionNo", "string", "")                 \
    X(bool, IsApproved, "IsApproved", "boolean", "")                                       \
    X(QString, RegNo, "RegNo", "string", "")

// The rows run by element name in character-code order, capitals before small letters, which is
// why DPF precedes Displacement and EuVersion precedes Euronorm. This is also the default member
// order of .NET data contracts, so a new row belongs at its sorted place. Two C++ types are wider
// or looser than their XML types: AutosysMakeCode is an int for a short, so 40000 fits the member
// but not the element, and EnginePower is a double for a decimal, so a fraction such as 0.1 is
// held approximately.
#define BUS_VEHICLEDATA_FIELDS(X)                                                           \
    X(int, AutosysMakeCode, "AutosysMakeCode", "short", "")                                \
    X(int, AxleCount, "AxleCount", "int", "")                                              \
    X(int, AxleDriveCount, "AxleDriveCount", "int", "")                                    \
    X(int, AxleLoadMaxFront, "AxleLoadMaxFront", "int", "")                                \
    X(int, AxleLoadMaxRear, "AxleLoadMaxRear", "int", "")                                  \
    X(QString, Body, "Body", "string", "")                                                 \
    X(int, Co2Emissions, "Co2Emissions", "int", "")                                        \
    X(QString, Color, "Color", "string", "")                                               \
    X(int, DPF, "DPF", "int", "")                                                          \
    X(int, Displacement, "Displacement", "int", "")                                        \
    X(QString, EngineCode, "EngineCode", "string", "")                                     \
    X(double, EnginePower, "EnginePower", "decimal", "")                                   \
    X(QString, EuMainNo, "EuMainNo", "string", "")                                         \
    X(QString, EuVariant, "EuVariant", "string", "")                                       \
    X(QString, EuVersion, "EuVersion", "string", "")                                       \
    X(QString, Euronorm, "Euronorm", "string", "")                                         \
    X(QString, EuronormClass, "EuronormClass", "string", "")                               \
    X(QString, FactoryOrLab, "FactoryOrLab", "string", "")                                 \
    X(QString, FrameBody, "FrameBody", "string", "")                                       \
    X(QString, Fuel, "Fuel", "string", "")                                                 \
    X(int, FuelCode, "FuelCode", "int", "")                                                \
    X(QString, Gear, "Gear", "string", "")                                                 \
    X(QString, Group, "Group", "string", "")                                               \
    X(int, GroupNo, "GroupNo", "int", "")                                                  \
    X(bool, HasPneumaticBrakes, "HasPneumaticBrakes", "boolean", "")                       \
    X(bool, HasTowbar, "HasTowbar", "boolean", "")                                         \
    X(QString, IdentityNotes, "IdentityNotes", "string", "")                               \
    X(int, InsetMinFront, "InsetMinFront", "int", "")                                      \
    X(int, InsetMinRear, "InsetMinRear", "int", "")                                        \
    X(int, Length, "Length", "int", "")                                                    \
    X(QString, LoadIndexMinFront, "LoadIndexMinFront", "string", "")                       \
    X(QString, LoadIndexMinRear, "LoadIndexMinRear", "string", "")                         \
    X(QString, Model, "Model", "string", "")                                               \
    X(int, ModelYear, "ModelYear", "int", "")                                              \
    X(QDateTime, PkkLastDate, "PkkLastDate", "dateTime", "")                               \
    X(QDateTime, PkkNextDate, "PkkNextDate", "dateTime", "")                               \
    X(QDateTime, RecentRegistrationDate, "RecentRegistrationDate", "dateTime", "")         \
    X(QString, RegNo, "RegNo", "string", "")                                               \
    X(QDateTime, RegistrationCountryDate, "RegistrationCountryDate", "dateTime", "")       \
    X(QDateTime, RegistrationDate, "RegistrationDate", "dateTime", "")                     \
    X(QString, RegistrationNotes, "RegistrationNotes", "string", "")                       \
    X(QDateTime, RegistrationOffDate, "RegistrationOffDate", "dateTime", "")               \
    X(QString, RimStandardFront, "RimStandardFront", "string", "")                         \
    X(QString, RimStandardRear, "RimStandardRear", "string", "")                           \
    X(int, Rpm, "Rpm", "int", "")                                                          \
    X(int, Seats, "Seats", "int", "")                                                      \
    X(QString, SpeedMinFront, "SpeedMinFront", "string", "")                               \
    X(QString, SpeedMinRear, "SpeedMinRear", "string", "")                                 \
    X(int, StationarySpl, "StationarySpl", "int", "")                                      \
    X(int, TowBracketLength, "TowBracketLength", "int", "")                                \
    X(int, TowLoadMax, "TowLoadMax", "int", "")                                            \
    X(int, TowWeightNoBrakes, "TowWeightNoBrakes", "int", "")                              \
    X(int, TowWeightWithBrakes, "TowWeightWithBrakes", "int", "")                          \
    X(int, TrackWidthMaxFront, "TrackWidthMaxFront", "int", "")                            \
    X(int, TrackWidthMaxRear, "TrackWidthMaxRear", "int", "")                              \
    X(QString, Type_, "Type", "string", "")                                                \
    X(QString, TypeApprovalNo, "TypeApprovalNo", "string", "")                             \
    X(QString, TypeApprovalValidFromVin, "TypeApprovalValidFromVin", "string", "")         \
    X(QString, TyreStandardFront, "TyreStandardFront", "string", "")                       \
    X(QString, TyreStandardRear, "TyreStandardRear", "string", "")                         \
    X(bool, UsedImported, "UsedImported", "boolean", "")                                   \
    X(BUSlink2VehicleApprovalData2, VehicleApproval, "VehicleApproval",                    \
      "BUSlink2VehicleApprovalData", "")                                                   \
    X(QString, VehicleMake, "VehicleMake", "string", "")                                   \
    X(int, VehicleMakeNo, "VehicleMakeNo", "int", "")                                      \
    X(QString, Vin, "Vin", "string", "")                                                   \
    X(int, Weight, "Weight", "int", "")                                                    \
    X(int, WeightRoofMax, "WeightRoofMax", "int", "")                                      \
    X(int, WeightTotalMax, "WeightTotalMax", "int", "")                                    \
    X(int, WeightTruck, "WeightTruck", "int", "")                                          \
    X(QString, WheelDrive, "WheelDrive", "string", "")                                     \
    X(int, Width, "Width", "int", "")

// VIN is written in capitals here but Vin in the vehicle and in the shorter inspection contracts,
// and XML names are case-sensitive. RegNo and CustomerNo can appear twice, directly and inside
// Vehicle or Customer; they are separate fields and nothing here keeps them equal. Setting
// Customer or Vehicle sends that whole nested contract, reduced to its own assigned fields, even
// if none of them is set.
#define BUS_INSPECTIONDATA_FIELDS(X)                                                        \
    X(int, Count0, "Count0", "int", "")                                                    \
    X(int, Count1, "Count1", "int", "")                                                    \
    X(int, Count2, "Count2", "int", "")                                                    \
    X(int, Count3, "Count3", "int", "")                                                    \
    X(int, Count4, "Count4", "int", "")                                                    \
    X(int, Count9, "Count9", "int", "")                                                    \
    X(QString, CreateFailedReason, "CreateFailedReason", "string", "")                     \
    X(bool, CreateSucceeded, "CreateSucceeded", "boolean", "")                             \
    X(BUSlink2CustomerData2, Customer, "Customer", "BUSlink2CustomerData", "")             \
    X(QString, CustomerNo, "CustomerNo", "string", "")                                     \
    X(QString, InspectedByInitials, "InspectedByInitials", "string", "")                   \
    X(QDateTime, InspectionConcludedDate, "InspectionConcludedDate", "dateTime", "")       \
    X(QDateTime, InspectionCreatedDate, "InspectionCreatedDate", "dateTime", "")           \
    X(int, InspectionId, "InspectionId", "int", "")                                        \
    X(QString, InspectionNo, "InspectionNo", "string", "")                                 \
    X(QDateTime, InspectionPeriod, "InspectionPeriod", "dateTime", "")                     \
    X(QString, InspectionStatusName, "InspectionStatusName", "string", "")                 \
    X(int, InspectionStatusNo, "InspectionStatusNo", "int", "")                            \
    X(QString, InspectionTypeCode, "InspectionTypeCode", "string", "")                     \
    X(QString, InspectionTypeName, "InspectionTypeName", "string", "")                     \
    X(int, InspectionTypeNo, "InspectionTypeNo", "int", "")                                \
    X(int, Mileage, "Mileage", "int", "")                                                  \
    X(QString, OrderNo, "OrderNo", "string", "")                                           \
    X(QString, PreviousInspectionNo, "PreviousInspectionNo", "string", "")                 \
    X(QString, Reference, "Reference", "string", "")                                       \
    X(QString, RegNo, "RegNo", "string", "")                                               \
    X(int, SvvWorkshopNo, "SvvWorkshopNo", "int", "")                                      \
    X(int, UnitId, "UnitId", "int", "")                                                    \
    X(QString, VIN, "VIN", "string", "")                                                   \
    X(BUSlink2VehicleData2, Vehicle, "Vehicle", "BUSlink2VehicleData", "")                 \
    X(bool, VehicleApproved, "VehicleApproved", "boolean", "")                             \
    X(bool, VehicleBannedFromUse, "VehicleBannedFromUse", "boolean", "")

// The item type of CheckPointComments in the defect contract. It has its own Grade, apart from the
// Grade of the defect that holds it.
#define BUS_INSPECTIONCOMMENT_FIELDS(X)                                                     \
    X(QString, Comment, "Comment", "string", "")                                           \
    X(QString, Grade, "Grade", "string", "")

// CheckPointComments shows how a list is written: the C++ type is a QList of the class, and both
// last columns carry the item's XML name. The last column is what marks the element as a list in
// the type table; left empty, the element would be described as a single contract while the member
// is a QList.
#define BUS_INSPECTIONDEFECT_FIELDS(X)                                                      \
    X(QString, CheckPointCode, "CheckPointCode", "string", "")                             \
    X(QList<BUSlink2InspectionComment2>, CheckPointComments, "CheckPointComments",         \
      "BUSlink2InspectionComment", "BUSlink2InspectionComment")                            \
    X(QString, CheckPointName, "CheckPointName", "string", "")                             \
    X(QString, Grade, "Grade", "string", "")

// Reuses the rows of the inspection and adds the defects after them. Defects therefore stands last
// instead of in its sorted place, as members of a derived .NET contract follow those of its base.
// The C++ classes are not related by inheritance: the detailed class has its own copy of each
// field and cannot be passed where BUSlink2InspectionData2 is wanted, for instance to
// SaveInspection.
#define BUS_INSPECTIONDETAILED_FIELDS(X)                                                    \
    BUS_INSPECTIONDATA_FIELDS(X)                                                           \
    X(QList<BUSlink2InspectionDefect2>, Defects, "Defects", "BUSlink2InspectionDefect",    \
      "BUSlink2InspectionDefect")

// A wrapper around one inspection with a flag beside it. The flag belongs to the pair and not to
// the inspection, so it is lost when only Inspection is kept.
#define BUS_GROUPINSPECTION_FIELDS(X)                                                       \
    X(BUSlink2InspectionData2, Inspection, "Inspection", "BUSlink2InspectionData", "")     \
    X(bool, IsFromGroup, "IsFromGroup", "boolean", "")

// The station without its inspections. The two versioned station contracts below repeat these rows
// and add a list, so a change to the address fields has to be considered in all three.
#define BUS_TESTSTATION_FIELDS(X)                                                           \
    X(QString, Address, "Address", "string", "")                                           \
    X(QString, City, "City", "string", "")                                                 \
    X(QString, CompanyName, "CompanyName", "string", "")                                   \
    X(int, CustomerNo, "CustomerNo", "int", "")                                            \
    X(QString, Email, "Email", "string", "")                                               \
    X(QString, OrganizationNo, "OrganizationNo", "string", "")                             \
    X(QString, Telephone, "Telephone", "string", "")                                       \
    X(QString, ZipCode, "ZipCode", "string", "")

// Model, RegNo, VehicleMake and Vin stand beside the inspection, although the inspection also has
// a RegNo and may contain a whole vehicle. Each is read from its own element, so one can be filled
// while the other is empty.
#define BUS_INSPECTIONPROVIDER1_FIELDS(X)                                                   \
    X(BUSlink2InspectionData2, Inspection, "Inspection", "BUSlink2InspectionData", "")     \
    X(QString, Model, "Model", "string", "")                                               \
    X(QString, RegNo, "RegNo", "string", "")                                               \
    X(BUSlink2TestStation2, TestStation, "TestStation", "BUSlink2TestStation", "")         \
    X(QString, VehicleMake, "VehicleMake", "string", "")                                   \
    X(QString, Vin, "Vin", "string", "")

// A flat inspection: no nested customer or vehicle and no counts, just simple values. Its date is
// the single InspectionDate, where the full contract has separate created and concluded dates and
// a period.
#define BUS_INSPECTIONV2_FIELDS(X)                                                          \
    X(bool, DrivingBan, "DrivingBan", "boolean", "")                                       \
    X(QDateTime, InspectionDate, "InspectionDate", "dateTime", "")                         \
    X(QString, InspectionNo, "InspectionNo", "string", "")                                 \
    X(QString, InspectionTypeCode, "InspectionTypeCode", "string", "")                     \
    X(int, InspectorCode, "InspectorCode", "int", "")                                      \
    X(QString, OrderNo, "OrderNo", "string", "")                                           \
    X(QString, Reference, "Reference", "string", "")                                       \
    X(QString, RegNo, "RegNo", "string", "")                                               \
    X(bool, VehicleApproved, "VehicleApproved", "boolean", "")                             \
    X(QString, Vin, "Vin", "string", "")

// Compared with V2 this lacks InspectorCode, OrderNo and Reference, and has TestStationNo,
// VehicleMake and VehicleModel in addition. Neither is a superset of the other, so code that moves
// from one to the other loses fields. The model is called VehicleModel here, not Model as in the
// vehicle data.
#define BUS_INSPECTIONV3_FIELDS(X)                                                          \
    X(bool, DrivingBan, "DrivingBan", "boolean", "")                                       \
    X(QDateTime, InspectionDate, "InspectionDate", "dateTime", "")                         \
    X(QString, InspectionNo, "InspectionNo", "string", "")                                 \
    X(QString, InspectionTypeCode, "InspectionTypeCode", "string", "")                     \
    X(QString, RegNo, "RegNo", "string", "")                                               \
    X(int, TestStationNo, "TestStationNo", "int", "")                                      \
    X(bool, VehicleApproved, "VehicleApproved", "boolean", "")                             \
    X(QString, VehicleMake, "VehicleMake", "string", "")                                   \
    X(QString, VehicleModel, "VehicleModel", "string", "")                                 \
    X(QString, Vin, "Vin", "string", "")

// The rows of the plain station with Inspections added at its sorted place between Email and
// OrganizationNo. Inspections is an optional list: empty optional for a missing or nil element,
// empty list for one read with no items.
#define BUS_TESTSTATIONV2_FIELDS(X)                                                         \
    X(QString, Address, "Address", "string", "")                                           \
    X(QString, City, "City", "string", "")                                                 \
    X(QString, CompanyName, "CompanyName", "string", "")                                   \
    X(int, CustomerNo, "CustomerNo", "int", "")                                            \
    X(QString, Email, "Email", "string", "")                                               \
    X(QList<BUSlink2InspectionV22>, Inspections, "Inspections", "BUSlink2InspectionV2",    \
      "BUSlink2InspectionV2")                                                              \
    X(QString, OrganizationNo, "OrganizationNo", "string", "")                             \
    X(QString, Telephone, "Telephone", "string", "")                                       \
    X(QString, ZipCode, "ZipCode", "string", "")

// Differs from the V2 station in the item type of Inspections alone. The item class and both XML
// names in that row must be changed together, since the compiler checks only the class.
#define BUS_TESTSTATIONV3_FIELDS(X)                                                         \
    X(QString, Address, "Address", "string", "")                                           \
    X(QString, City, "City", "string", "")                                                 \
    X(QString, CompanyName, "CompanyName", "string", "")                                   \
    X(int, CustomerNo, "CustomerNo", "int", "")                                            \
    X(QString, Email, "Email", "string", "")                                               \
    X(QList<BUSlink2InspectionV32>, Inspections, "Inspections", "BUSlink2InspectionV3",    \
      "BUSlink2InspectionV3")                                                              \
    X(QString, OrganizationNo, "OrganizationNo", "string", "")                             \
    X(QString, Telephone, "Telephone", "string", "")                                       \
    X(QString, ZipCode, "ZipCode", "string", "")

// Uses the first two columns of a row and ignores the rest: X(int, UserID, "UserID", "int", "")
// becomes std::optional<int> UserID. A new object thus starts with each field unassigned.
#define BUS_FIELD_DECL(T, f, e, x, l) std::optional<T> f;

// One data-contract class: its fields, and its conversion to and from a SOAP value of
// the XML type `XmlName`.
#define BUS_CONTRACT(Klasse, XmlName, FIELDS)                                               \
    class Klasse                                                                           \
    {                                                                                      \
    public:                                                                                \
        static constexpr const char *XmlType = XmlName;                                   \
        FIELDS(BUS_FIELD_DECL)                                                             \
        platform::net::SoapValue toSoap() const;                                           \
        static Klasse fromSoap(const platform::net::SoapValue &v);                         \
    };

// The order matters: an optional member needs its complete type, so the approval comes before the
// vehicle, and the customer and vehicle before the inspection. The C++ names add a 2 to the XML
// names, which makes BUSlink2InspectionV22 the class of the XML type BUSlink2InspectionV2. The
// helper macros are undefined afterwards, but the field lists stay defined because the
// implementation expands them again.
BUS_CONTRACT(BUSSecurityToken2, "BUSSecurityToken", BUS_SECURITYTOKEN_FIELDS)
BUS_CONTRACT(BUSlink2CustomerData2, "BUSlink2CustomerData", BUS_CUSTOMERDATA_FIELDS)
BUS_CONTRACT(BUSlink2VehicleApprovalData2, "BUSlink2VehicleApprovalData",
             BUS_VEHICLEAPPROVAL_FIELDS)
BUS_CONTRACT(BUSlink2VehicleData2, "BUSlink2VehicleData", BUS_VEHICLEDATA_FIELDS)
BUS_CONTRACT(BUSlink2InspectionData2, "BUSlink2InspectionData", BUS_INSPECTIONDATA_FIELDS)
BUS_CONTRACT(BUSlink2InspectionComment2, "BUSlink2InspectionComment",
             BUS_INSPECTIONCOMMENT_FIELDS)
BUS_CONTRACT(BUSlink2InspectionDefect2, "BUSlink2InspectionDefect", BUS_INSPECTIONDEFECT_FIELDS)
BUS_CONTRACT(BUSlink2InspectionDetailedData2, "BUSlink2InspectionDetailedData",
             BUS_INSPECTIONDETAILED_FIELDS)
BUS_CONTRACT(BUSlink2GroupInspectionData2, "BUSlink2GroupInspectionData",
             BUS_GROUPINSPECTION_FIELDS)
BUS_CONTRACT(BUSlink2TestStation2, "BUSlink2TestStation", BUS_TESTSTATION_FIELDS)
BUS_CONTRACT(BUSlink2InspectionProvider12, "BUSlink2InspectionProvider1",
             BUS_INSPECTIONPROVIDER1_FIELDS)
BUS_CONTRACT(BUSlink2InspectionV22, "BUSlink2InspectionV2", BUS_INSPECTIONV2_FIELDS)
BUS_CONTRACT(BUSlink2InspectionV32, "BUSlink2InspectionV3", BUS_INSPECTIONV3_FIELDS)
BUS_CONTRACT(BUSlink2TestStationV22, "BUSlink2TestStationV2", BUS_TESTSTATIONV2_FIELDS)
BUS_CONTRACT(BUSlink2TestStationV32, "BUSlink2TestStationV3", BUS_TESTSTATIONV3_FIELDS)

#undef BUS_CONTRACT
#undef BUS_FIELD_DECL

// The service's operations. `url` is the service's address; the call raises
// platform::Error for a transport failure and platform::net::SoapFault for a fault. A
// nil or missing result is an empty optional.
class IBUSlink2Service
{
public:
    // http is passed by reference and remains the caller's. Constructing the client sends no
    // login; a token has to be fetched with Authenticate.
    IBUSlink2Service(const QString &url, platform::net::HttpClient &http);
    // Declared here and defaulted in the implementation, where Private is complete. Because of the
    // unique_ptr member the client cannot be copied.
    ~IBUSlink2Service();

    // The table of the service (its operations and types).
    static const platform::net::SoapService &Beskrivelse();

    // The approval inside the vehicle is an optional of its own, so both the result and its
    // VehicleApproval need testing before use.
    std::optional<BUSlink2VehicleData2> GetVehicleData(const QString &regNo,
                                                       const BUSSecurityToken2 &token);
    // Takes nothing but the token, so there is no filter or paging on this side; the whole answer
    // is read into memory.
    std::optional<QList<BUSlink2CustomerData2>> GetCustomers(const BUSSecurityToken2 &token);
    // The number is text, like CustomerNo of the customer contract, so leading zeros survive.
    std::optional<BUSlink2CustomerData2> GetCustomer(const QString &customerNo,
                                                     const BUSSecurityToken2 &token);
    // Assign only what is meant to be sent. An empty string that is assigned is sent as a value,
    // while an unassigned field is left out of the request.
    std::optional<BUSlink2CustomerData2> SaveCustomer(const BUSlink2CustomerData2 &customerData,
                                                      const BUSSecurityToken2 &token);
    // Takes the plain inspection; defects are not part of this contract and cannot be sent this
    // way. Look at CreateSucceeded in the answer as well as at the optional.
    std::optional<BUSlink2InspectionData2>
    SaveInspection(const BUSlink2InspectionData2 &inspectionData, const BUSSecurityToken2 &token);
    // Returns the address as the text the service sent, without parsing or checking it, and does
    // not open it.
    std::optional<QString> GetInspectionURL(const QString &inspectionNo,
                                            const BUSSecurityToken2 &token);
    // The one operation without a token, and the source of the token for the others. password and
    // salt enter the request unchanged, so they must be passed in the form the service expects. An
    // empty optional means no token was returned, so the result must be tested before it is passed
    // on.
    std::optional<BUSSecurityToken2> Authenticate(const QString &userName, const QString &password,
                                                  const QString &salt);
    // The argument is const and stays as it was. The caller has to replace its stored token with
    // the returned one, and should test for an empty optional first so that it does not lose the
    // old one.
    std::optional<BUSSecurityToken2> RenewToken(const BUSSecurityToken2 &token);
    // Two levels to test: an engaged optional holding false means the service said no, an empty
    // one that it gave no result. Writing if (IsTokenValid(t)) tests only the second.
    std::optional<bool> IsTokenValid(const BUSSecurityToken2 &token);
    // One approval for the month and year asked. Its IsApproved is the answer; an engaged result
    // alone does not mean approved.
    std::optional<BUSlink2VehicleApprovalData2>
    IsVehicleApprovedForPeriod(const QString &regNo, int month, int year,
                               const BUSSecurityToken2 &token);
    // Same arguments as the operation above, but a list of approvals where that one gives a single
    // approval. The items are of the approval contract, not full inspections; ApprovedInspectionNo
    // is the text to use for fetching one with GetInspectionData.
    std::optional<QList<BUSlink2VehicleApprovalData2>>
    GetInspectionsForVehicleForPeriod(const QString &regNo, int month, int year,
                                      const BUSSecurityToken2 &token);
    // Looks up by the inspection's number, which is text. InspectionId is a separate int and is
    // what GetInspectionDetailedDataById takes.
    std::optional<BUSlink2InspectionData2> GetInspectionData(const QString &inspectionNo,
                                                             const BUSSecurityToken2 &token);
    // Open-ended: only a start date is sent. The items are bare inspections, without the flag that
    // the next operation adds.
    std::optional<QList<BUSlink2InspectionData2>>
    GetInspectionsForGroup(int groupId, const QDateTime &fromDate, const BUSSecurityToken2 &token);
    // Each item pairs an inspection with IsFromGroup, so groupId here goes with a flag on the
    // items. Read the flag per item before treating an inspection as the group's.
    std::optional<QList<BUSlink2GroupInspectionData2>>
    GetAllInspectionsAndFlagGroup(int groupId, const QDateTime &fromDate, const QDateTime &toDate,
                                  const BUSSecurityToken2 &token);
    // The period applies to this and the next two operations in the same way: both dates are sent
    // as given, and their order is not checked. Each item here carries its own station.
    std::optional<QList<BUSlink2InspectionProvider12>>
    GetAllInspectionsProvider1(const QDateTime &fromDate, const QDateTime &toDate,
                               const BUSSecurityToken2 &token);
    // Grouped the other way round from the operation above: one item per station, with its
    // inspections in a list inside.
    std::optional<QList<BUSlink2TestStationV22>>
    GetTestStationsWithInspections(const QDateTime &fromDate, const QDateTime &toDate,
                                   const BUSSecurityToken2 &token);
    // As above but with V3 inspections, which name the make and model and the station's number,
    // and have no inspector, order number or reference.
    std::optional<QList<BUSlink2TestStationV32>>
    GetTestStationsWithInspectionsV3(const QDateTime &fromDate, const QDateTime &toDate,
                                     const BUSSecurityToken2 &token);
    // The three detailed operations return the same contract and differ in the key alone. This one
    // takes the int InspectionId of an inspection already read.
    std::optional<BUSlink2InspectionDetailedData2>
    GetInspectionDetailedDataById(int inspectionId, const BUSSecurityToken2 &token);
    // Returns a single inspection although a vehicle can have several; the request has no period
    // or number to choose between them, so the choice is the service's.
    std::optional<BUSlink2InspectionDetailedData2>
    GetInspectionDetailedDataByRegNo(const QString &regNo, const BUSSecurityToken2 &token);
    // reference is free text as far as this client is concerned and is sent unaltered. The
    // contract has a Reference field to compare the answer with.
    std::optional<BUSlink2InspectionDetailedData2>
    GetInspectionDetailedDataByReference(const QString &reference,
                                         const BUSSecurityToken2 &token);

private:
    // Keeps the SOAP base class and its headers out of this one, so changes to them do not force
    // users of the client to recompile.
    struct Private;
    // Set in the constructor and not replaced by the operations, which use it without a null
    // check. A moved-from client has none and must not be called.
    std::unique_ptr<Private> d;
};
