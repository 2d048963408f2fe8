#pragma once

// The client of Hellanor's sales-order gateway to its SAP system (port type
// SAPGateWayV2ServicePortType): SOAP 1.1, RPC style, SOAP action "SALESORDER", Basic
// authentication with the shop's Hellanor user. A request carries every element of its
// types, the empty ones as empty texts.

#include <QList>
#include <QString>

#include <memory>

namespace platform::net {
class HttpClient;
struct HttpRequest;
class SoapValue;
struct SoapService;
} // namespace platform::net

namespace sapgateway {
inline constexpr const char *TjenesteNs = "urn:SAPGateWayV2Service";
inline constexpr const char *TjenesteSti = "/cgi-bin/jsmdirect?SAPGATEWAYV2";
// The registry's value of the gateway's host, beside the other suppliers' addresses.
inline constexpr const char *RegistryKey = "FileServer";
inline constexpr const char *RegistryValue = "HellanorUrl";
inline constexpr const char *DefaultHost = "https://www.hellanor.no";
// The service's address on the host ("https://host" or "host", a port allowed).
QString TjenesteUrl(const QString &host);
} // namespace sapgateway

// An item of the answer (ZNF_VPSOIOV2), its elements in the service's order.
#define SAP_ZNF_VPSOIOV2_FIELDS(X)                                                                 \
    X(CODE)                                                                                        \
    X(CURRENCY1) X(CURRENCY2) X(DISCOUNT_GROUP) X(ITM_NUMBER) X(MATERIAL) X(NET_VALUE)             \
        X(NVALUE_EUR) X(PO_ITM_NO) X(PRICE_CATEGORY) X(PRICE_PER) X(PRICE_PQTY_UNIT) X(QTY_REQ_DT) \
            X(QUANTITY) X(RESPONSE_PAR1) X(RESPONSE_PAR2) X(SALES_UNIT) X(SHORT_TEXT)

// The answer's return (ZNF_VPSRETV2).
#define SAP_ZNF_VPSRETV2_FIELDS(X) X(CODE) X(MESSAGE) X(RESPONSE_PAR1) X(RESPONSE_PAR2)

#define SAP_FIELD_DECL(f) QString f;
struct TZNF_VPSOIOV2
{
    SAP_ZNF_VPSOIOV2_FIELDS(SAP_FIELD_DECL)
};
struct TZNF_VPSRETV2
{
    SAP_ZNF_VPSRETV2_FIELDS(SAP_FIELD_DECL)
};
#undef SAP_FIELD_DECL

struct TZ_NF_SALESORDERV2_Response
{
    QString ID;
    QList<TZNF_VPSOIOV2> ORDER_ITEMS_OUT;
    TZNF_VPSRETV2 RETURN;
    QString SALESDOCUMENT;
};

class SAPGateWayV2ServicePortType
{
public:
    SAPGateWayV2ServicePortType(const QString &url, platform::net::HttpClient &http);
    ~SAPGateWayV2ServicePortType();

    static const platform::net::SoapService &Beskrivelse();
    // Address, Basic user and password, time-outs and CA file of every call.
    platform::net::HttpRequest &endpoint();

    // A value of one of the service's types with every element assigned: texts empty,
    // numbers 0, arrays without items, structures filled the same way.
    static platform::net::SoapValue Tom(const QString &typeName);

    // A fault raises platform::net::SoapFault, a transport failure platform::Error.
    TZ_NF_SALESORDERV2_Response SALESORDER(const platform::net::SoapValue &Z_NF_SALESORDERV2);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The port type at `addr` (the service's default address when empty) over `http`.
std::unique_ptr<SAPGateWayV2ServicePortType>
GetSAPGateWayV2ServicePortType(const QString &addr, platform::net::HttpClient &http);
