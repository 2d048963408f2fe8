/*
 * Describes the gateway's SALESORDER operation as data and turns its answer into plain structs.
 * lagBeskrivelse lays out the request and answer types; Beskrivelse hands that description to the
 * SOAP layer and to Tom, which builds a blank request from it. A caller makes the port, sets user
 * and password through endpoint(), fills in a value from Tom and passes it to SALESORDER, which
 * sends it and copies the answer out. Names in the description, the reading code and the header's
 * field lists must agree to the letter.
 */
#include "SAPGateWayV2Service.h"
#include "SoapTjeneste.h"

#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/net/soapclient.h"

using platform::net::SoapElement;
using platform::net::SoapOperation;
using platform::net::SoapService;
using platform::net::SoapType;
using platform::net::SoapValue;

namespace {

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// An array element whose entries are each called "item". Tom recognises an array by that item name
// and would fill one declared without it as a single structure.
SoapElement liste(const char *navn, const char *type)
{
    return SoapElement(L(navn), L(type), L("item"));
}

SoapService lagBeskrivelse()
{
    SoapService s;
    s.name = L("Hellanor");
    s.namespaceUri = L(sapgateway::TjenesteNs);
    s.version = SoapService::Version::Soap11;
    s.style = SoapService::Style::Rpc;
    s.qualifiedElements = false;
    const SoapElement dato(L("dateValue"), L("long"));
    // A bare string declares a text element, so a number, a date or a nested type needs an
    // explicit SoapElement. Tom treats a type name that is neither declared here nor "long" as
    // text.
    s.types = {
        SoapType(L("Date"), {dato, "genericDateValue"}),
        SoapType(L("Z_NF_SALESORDERV2"),
                 {"ID", SoapElement(L("ORDER_HEADER_IN"), L("ZNF_VPSOHIV2")),
                  liste("ORDER_ITEMS_IN", "ZNF_VPSOIIV2"), liste("ORDER_PARTNERS", "ZNF_VPSOPAV2"),
                  liste("ORDER_TEXT", "BAPISDTEXTV2"), "REQUEST_TYPE", "SIMULATION",
                  SoapElement(L("ownOrderNumber"), L("long")), "testOrder"}),
        SoapType(L("ZNF_VPSOHIV2"), {"ANO",
                                     "BACK",
                                     "CARRIER_ID_ILN",
                                     "CHECK_AVAIL",
                                     "COMPL_DLV",
                                     "CURRENCY",
                                     "DISTR_CHAN",
                                     "DIVISION",
                                     "DOC_NUMBER",
                                     "DOC_TYPE",
                                     "EXPRESS_DLV_COND",
                                     "FREE_TEXT",
                                     "INCOTERMS1",
                                     "INCOTERMS2",
                                     "NAME",
                                     "PARTN_NUMB",
                                     SoapElement(L("PO_DATE"), L("Date")),
                                     "PO_NUMBER",
                                     "PO_NUMBER_C",
                                     "PO_SUPPLEM",
                                     "PROMOTION_CODE",
                                     "SALES_ORG",
                                     "SHIP_COND",
                                     "SPEDITION",
                                     "STANDARD",
                                     "STORAGE_LOCATION",
                                     "SUPPL_NUMB",
                                     "TELEPHONE"}),
        SoapType(L("ZNF_VPSOIIV2"), {"ALTERNATE",      "ANO",
                                     "BACK",           "CARRIER_ID_ILN",
                                     "CUST_MATERIAL",  "DISCOUNT_GROUP",
                                     "EAN_CODE",       "EXPRESS_DLV_COND",
                                     "FREE_TEXT",      "INCOTERMS1",
                                     "INCOTERMS2",     "MAKER",
                                     "MATERIAL",       "PART_DLV",
                                     "PO_ITM_NO",      "PRICE_CATEGORY",
                                     "PRICE_PER",      "PRICE_PQTY_UNIT",
                                     "PROMOTION_CODE", SoapElement(L("REQ_DATE"), L("Date")),
                                     "REQ_QTY",        "SALES_UNIT",
                                     "SPEDITION",      "STORAGE_LOCATION"}),
        SoapType(L("ZNF_VPSOPAV2"), {"CITY", "COUNTRY", "NAME1", "NAME2", "PARNT_ROLE",
                                     "PARTN_NUMB", "STREET1", "STREET2", "ZIP_CODE1"}),
        SoapType(L("BAPISDTEXTV2"), {"DOC_NUMBER", "FORMAT_COL", "FUNCTION", "ITM_NUMBER", "LANGU",
                                     "LANGU_ISO", "TEXT_ID", "TEXT_LINE"}),
        SoapType(L("Z_NF_SALESORDERV2_Response"),
                 {"ID", liste("ORDER_ITEMS_OUT", "ZNF_VPSOIOV2"),
                  SoapElement(L("RETURN"), L("ZNF_VPSRETV2")), "SALESDOCUMENT"}),
#define SAP_ELEMENT(f) #f,
        SoapType(L("ZNF_VPSOIOV2"), {SAP_ZNF_VPSOIOV2_FIELDS(SAP_ELEMENT)}),
        SoapType(L("ZNF_VPSRETV2"), {SAP_ZNF_VPSRETV2_FIELDS(SAP_ELEMENT)}),
#undef SAP_ELEMENT
    };
    // SALESORDER uses these operation and part names as its keys, so a rename here has to be made
    // there as well.
    s.operations = {SoapOperation(
        L("SALESORDER"), L("SALESORDER"),
        {SoapElement(L("Z_NF_SALESORDERV2"), L("Z_NF_SALESORDERV2"))},
        {SoapElement(L("Z_NF_SALESORDERV2_Response"), L("Z_NF_SALESORDERV2_Response"))})};
    return s;
}

// Expects a result r and a SOAP value v in scope. One name serves as struct member and element
// name, so a field added to the header's list is declared, described and read without further
// code.
#define SAP_READ(f) r.f = v.member(L(#f)).toString();

TZNF_VPSOIOV2 lesItem(const SoapValue &v)
{
    TZNF_VPSOIOV2 r;
    SAP_ZNF_VPSOIOV2_FIELDS(SAP_READ)
    return r;
}

TZNF_VPSRETV2 lesReturn(const SoapValue &v)
{
    TZNF_VPSRETV2 r;
    SAP_ZNF_VPSRETV2_FIELDS(SAP_READ)
    return r;
}

#undef SAP_READ

} // namespace

QString sapgateway::TjenesteUrl(const QString &host)
{
    QString s = host.trimmed();
    if (s.isEmpty())
        s = L(DefaultHost);
    if (!s.contains(QLatin1String("://")))
        s = QStringLiteral("https://") + s;
    // TjenesteSti begins with a slash, so trailing ones are cut to keep the path from starting
    // with two.
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s + L(TjenesteSti);
}

struct SAPGateWayV2ServicePortType::Private : TSoapTjeneste
{
    Private(const QString &url, platform::net::HttpClient &http)
        : TSoapTjeneste(Beskrivelse(), url, http)
    {
    }
};

SAPGateWayV2ServicePortType::SAPGateWayV2ServicePortType(const QString &url,
                                                         platform::net::HttpClient &http)
    : d(std::make_unique<Private>(url, http))
{}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares that struct.
SAPGateWayV2ServicePortType::~SAPGateWayV2ServicePortType() = default;

const SoapService &SAPGateWayV2ServicePortType::Beskrivelse()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const SoapService s = lagBeskrivelse();
    return s;
}

platform::net::HttpRequest &SAPGateWayV2ServicePortType::endpoint()
{
    return d->soap.endpoint;
}

// Calls itself for nested structures and ends because no described type contains itself. For
// Z_NF_SALESORDERV2, ownOrderNumber becomes 0, ORDER_ITEMS_IN an empty list, and ORDER_HEADER_IN a
// structure whose PO_DATE is again a structure, with dateValue 0.
SoapValue SAPGateWayV2ServicePortType::Tom(const QString &typeName)
{
    const SoapService &s = Beskrivelse();
    SoapValue v = SoapValue::structure(typeName);
    for (const SoapElement &e : s.elementsOf(typeName)) {
        // The list test has to come first: an array's type is itself a declared structure, so the
        // next test would match it too.
        if (!e.listItem.isEmpty())
            v[e.name] = SoapValue::list();
        else if (s.type(e.type))
            v[e.name] = Tom(e.type);
        else if (e.type == QLatin1String("long"))
            v[e.name] = qint64(0);
        else
            v[e.name] = QString();
    }
    return v;
}

TZ_NF_SALESORDERV2_Response
SAPGateWayV2ServicePortType::SALESORDER(const SoapValue &Z_NF_SALESORDERV2)
{
    SoapValue p = SoapValue::structure();
    p[L("Z_NF_SALESORDERV2")] = Z_NF_SALESORDERV2;
    const SoapValue svar = d->soap.call(L("SALESORDER"), p);
    const SoapValue &v = svar.member(L("Z_NF_SALESORDERV2_Response"));
    TZ_NF_SALESORDERV2_Response r;
    r.ID = v.member(L("ID")).toString();
    r.SALESDOCUMENT = v.member(L("SALESDOCUMENT")).toString();
    r.RETURN = lesReturn(v.member(L("RETURN")));
    const SoapValue &items = v.member(L("ORDER_ITEMS_OUT"));
    // A lone structure is taken as one item; a value that is neither list nor structure leaves
    // ORDER_ITEMS_OUT empty.
    if (items.kind() == SoapValue::Kind::List) {
        for (const SoapValue &i : items.items())
            r.ORDER_ITEMS_OUT.append(lesItem(i));
    } else if (items.kind() == SoapValue::Kind::Struct) {
        r.ORDER_ITEMS_OUT.append(lesItem(items));
    }
    return r;
}

std::unique_ptr<SAPGateWayV2ServicePortType>
GetSAPGateWayV2ServicePortType(const QString &addr, platform::net::HttpClient &http)
{
    // Only an empty addr goes through TjenesteUrl. Anything else is used as it stands, so it must
    // already include the service path.
    return std::make_unique<SAPGateWayV2ServicePortType>(
        addr.isEmpty() ? sapgateway::TjenesteUrl(QString()) : addr, http);
}
