#pragma once

// The client of GS Bildeler's web-shop service (interface ServiceSoap): SOAP 1.1,
// document/literal, every element in the service's namespace, the SOAP action the
// namespace followed by the operation's name and each result in an element named after
// the operation with "Result" behind it. The login token is of the .NET type guid, a
// text such as "0f8fad5b-d9cb-469f-a165-70867728950e".

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace platform::net {
class HttpClient;
struct HttpRequest;
struct SoapService;
} // namespace platform::net

namespace gsbildeler {
inline constexpr const char *TjenesteNs = "http://tempuri.org/";
// The service's path on the web shop's host.
inline constexpr const char *TjenesteSti = "/service/service.asmx";
// The default of the registry value "GSShopUrl" under "FileServer".
inline constexpr const char *DefaultUrl = "https://www.gsbildeler.no/service/service.asmx";
// The service's address for the setting: as it stands when it names a path, else the
// host with the service's path.
QString TjenesteUrl(const QString &setting);
// The item number the service knows an article by: the digits after the article number's
// three-character prefix and its separator ("GSB-123" is 123); an article number of digits
// alone is that number. None when the article number holds no such number.
std::optional<qint64> Varenummer(const QString &vaId);
// The web shop's address on this workstation: the registry value "GSShopUrl" under
// "FileServer", else the default.
QString ShopUrl();
// The shop's user at the web shop (the settings row), read when asked; empty when the
// shop has no account there. The password is read by the login alone.
QString Bruker();
} // namespace gsbildeler

// One item of a basket or of the item information.
struct TBasketItem
{
    int Id = 0;
    int ItemId = 0;
    QString ItemNumber;
    QString ItemNumberAlternative;
    int ItemGroup = 0;
    QString ItemName;
    double ItemCount = 0;
    double ItemCost = 0;
    double ItemCostWithVat = 0;
    double ItemStockCount = 0;
    int ItemStockId = 0;
    QString ItemType;
    double ItemGrossCost = 0;
    bool ItemIsServicePart = false;
    int ItemImageId = 0;
    bool ItemUsedPart = false;
};
using ArrayOfBasketItem = QList<TBasketItem>;

// The operations the program calls. A fault raises platform::net::SoapFault with the
// server's text, a transport failure platform::Error.
class ServiceSoap
{
public:
    ServiceSoap(const QString &url, platform::net::HttpClient &http);
    ~ServiceSoap();

    static const platform::net::SoapService &Beskrivelse();
    // Address, time-outs and CA file of every call.
    platform::net::HttpRequest &endpoint();

    // The login token; a login the service refuses (no token, or the empty guid)
    // raises platform::Error.
    QString Login(const QString &username, const QString &password);
    ArrayOfBasketItem GetItemInfoById(const QString &token, double itemid);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// GetServiceSoap without a service description: the interface at `addr` (the service's
// address when empty) over `http`.
std::unique_ptr<ServiceSoap> GetServiceSoap(const QString &addr, platform::net::HttpClient &http);

// The login at GS Bildeler that the stock check and the parts-catalogue window share:
// made once with the shop's GS user and password and kept for every later call.
class TGSBildelerInnlogging
{
public:
    static TGSBildelerInnlogging &instance();

    QString loginTokenGS;
    // Logs in when there is no token yet; returns the token.
    QString LoginGS(ServiceSoap &service);
    // Forgets the token, so that the next call logs in again.
    void Glem() { loginTokenGS.clear(); }
};
