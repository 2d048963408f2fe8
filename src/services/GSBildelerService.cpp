/*
 * Calls a web shop's SOAP service and turns its answers into TBasketItem values. One field list
 * yields both the type description given to the SOAP client and the code that reads an item, so
 * the two stay in step. GetServiceSoap settles the address and creates the client; Login then
 * gives the token that GetItemInfoById sends along with an item number, which Varenummer can
 * derive from an article number. TGSBildelerInnlogging keeps one token for the whole process, and
 * its LoginGS contacts the service only while that token is empty.
 */
#include "GSBildelerService.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/net/soapclient.h"
#include "platform/registry.h"

#include <QLocale>
#include <QUrl>
#include <QUuid>

using platform::net::SoapElement;
using platform::net::SoapOperation;
using platform::net::SoapService;
using platform::net::SoapType;
using platform::net::SoapValue;
using platform::net::readSoap;

namespace {

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// The elements of BasketItem in the service's order.
#define GS_BASKETITEM_FIELDS(X)                                                                    \
    X(int, Id, "int")                                                                              \
    X(int, ItemId, "int")                                                                          \
    X(QString, ItemNumber, "string")                                                               \
    X(QString, ItemNumberAlternative, "string")                                                    \
    X(int, ItemGroup, "int")                                                                       \
    X(QString, ItemName, "string")                                                                 \
    X(double, ItemCount, "double")                                                                 \
    X(double, ItemCost, "double")                                                                  \
    X(double, ItemCostWithVat, "double")                                                           \
    X(double, ItemStockCount, "double")                                                            \
    X(int, ItemStockId, "int")                                                                     \
    X(QString, ItemType, "string")                                                                 \
    X(double, ItemGrossCost, "double")                                                             \
    X(bool, ItemIsServicePart, "boolean")                                                          \
    X(int, ItemImageId, "int")                                                                     \
    X(bool, ItemUsedPart, "boolean")

// The comma at the end lets the expansions stand side by side in the initializer list of the type:
// X(int, Id, "int") becomes SoapElement(L("Id"), L("int")),.
#define GS_ELEMENT(T, f, x) SoapElement(L(#f), L(x)),

// Needs a SoapValue v and a TBasketItem r in scope. The field's name serves as the element's name
// too, so a member renamed in TBasketItem alone no longer compiles, and one renamed in the list as
// well changes what is read from the answer.
#define GS_READ(T, f, x) readSoap(v.member(L(#f)), r.f);

TBasketItem lesBasketItem(const SoapValue &v)
{
    TBasketItem r;
    GS_BASKETITEM_FIELDS(GS_READ)
    return r;
}

// The action is the namespace and the name joined with nothing between them, which relies on
// TjenesteNs ending with a slash.
SoapOperation op(const char *navn, QList<SoapElement> inn, SoapElement resultat)
{
    const QString n = L(navn);
    return {n, L(gsbildeler::TjenesteNs) + n, std::move(inn), {std::move(resultat)}};
}

SoapService lagBeskrivelse()
{
    SoapService s;
    s.name = L("GS Bildeler");
    s.namespaceUri = L(gsbildeler::TjenesteNs);
    s.version = SoapService::Version::Soap11;
    s.style = SoapService::Style::DocumentLiteral;
    s.qualifiedElements = true;
    s.types.append(SoapType(L("BasketItem"), {GS_BASKETITEM_FIELDS(GS_ELEMENT)}));
    const SoapElement token(L("token"), L("guid"));
    s.operations = {
        op("Login", {"username", "password"}, SoapElement(L("LoginResult"), L("guid"))),
        op("GetItemInfoById", {token, SoapElement(L("itemid"), L("double"))},
           SoapElement(L("GetItemInfoByIdResult"), L("BasketItem"), L("BasketItem"))),
    };
    return s;
}

// A double as XML Schema writes it, without an exponent (1234567, not 1.234567E6).
QString xmlDouble(double v)
{
    // Minus zero compares equal to 0 and is replaced, so "-0" is not sent. The shortest form
    // writes just the digits needed to read the same double back: 0.1 gives "0.1", 123 gives
    // "123".
    return QString::number(v == 0 ? 0.0 : v, 'f', QLocale::FloatingPointShortest);
}

} // namespace

// Tries the whole text first, then what follows the fourth character. "GSB-123" fails at "G", has
// a "-" at index 3 and gives 123; "GSB123" has a digit there and gives none; "1234567" is taken
// whole.
std::optional<qint64> gsbildeler::Varenummer(const QString &vaId)
{
    // The limit of 15 digits also keeps the value well inside qint64, so the conversion cannot
    // overflow.
    const auto tall = [](const QString &t) -> std::optional<qint64> {
        // At most 15 digits: the service takes the number as a double.
        if (t.isEmpty() || t.size() > 15)
            return std::nullopt;
        // Compared with "0" to "9" directly, because QChar::isDigit would accept the digits of
        // other scripts too.
        for (QChar c : t)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        return t.toLongLong();
    };
    const QString t = vaId.trimmed();
    if (const auto n = tall(t))
        return n;
    // More than four characters means that index 3 exists and that something follows the
    // separator.
    if (t.size() > 4 && !t.at(3).isLetterOrNumber())
        return tall(t.mid(4).trimmed());
    return std::nullopt;
}

QString gsbildeler::ShopUrl()
{
    return platform::Registry().stringOr(QStringLiteral("FileServer"), QStringLiteral("GSShopUrl"),
                                         L(DefaultUrl));
}

QString gsbildeler::Bruker()
{
    return Innstill().IN_GSBILDELER_BRUKER().text();
}

// An empty setting stays empty, which GetServiceSoap takes as the sign to use the default address.
QString gsbildeler::TjenesteUrl(const QString &setting)
{
    QString s = setting.trimmed();
    if (s.isEmpty())
        return s;
    // Without a scheme QUrl would read a bare host name as a path, and the test below would then
    // find a path where there is none.
    if (!s.contains(QLatin1String("://")))
        s = QStringLiteral("https://") + s;
    const QUrl url(s);
    const QString path = url.path();
    if (path.isEmpty() || path == QLatin1String("/")) {
        // The service's path begins with a slash of its own, so those at the end of the host go
        // first.
        while (s.endsWith(QLatin1Char('/')))
            s.chop(1);
        s += L(TjenesteSti);
    }
    return s;
}

// Keeps the SOAP client's type out of the header. The HttpClient is passed by reference and
// remains the caller's.
struct ServiceSoap::Private
{
    Private(const QString &url, platform::net::HttpClient &http) : soap(Beskrivelse(), http)
    {
        soap.endpoint.url = QUrl(url);
    }
    platform::net::SoapClient soap;
};

ServiceSoap::ServiceSoap(const QString &url, platform::net::HttpClient &http)
    : d(std::make_unique<Private>(url, http))
{}

// Defined here because the unique_ptr needs the complete Private to delete it.
ServiceSoap::~ServiceSoap() = default;

// Built at the first call and then shared by all ServiceSoap objects until the program ends.
const SoapService &ServiceSoap::Beskrivelse()
{
    static const SoapService s = lagBeskrivelse();
    return s;
}

platform::net::HttpRequest &ServiceSoap::endpoint()
{
    return d->soap.endpoint;
}

// The token must parse as a guid other than the all-zero one; QUuid reports both that one and
// unreadable text as null. The service's own text is returned, since QUuid's default formatting
// would put braces around it.
QString ServiceSoap::Login(const QString &username, const QString &password)
{
    SoapValue p = SoapValue::structure();
    p[L("username")] = username;
    p[L("password")] = password;
    d->soap.endpoint.secrets = QStringList{password};
    const SoapValue svar = d->soap.call(L("Login"), p);
    const QString token = svar.member(L("LoginResult")).toString().trimmed();
    const QUuid id(token);
    if (token.isEmpty() || id.isNull())
        throw platform::Error(QStringLiteral("%1 godtok ikke innloggingen med brukeren \"%2\".")
                                  .arg(platform::net::serviceAndHost(d->soap.endpoint), username));
    return token;
}

ArrayOfBasketItem ServiceSoap::GetItemInfoById(const QString &token, double itemid)
{
    SoapValue p = SoapValue::structure();
    p[L("token")] = token;
    p[L("itemid")] = xmlDouble(itemid);
    // Assigned rather than appended: the endpoint is shared by all calls of this object, and the
    // token replaces the password that Login left in the list.
    d->soap.endpoint.secrets = QStringList{token};
    const SoapValue svar = d->soap.call(L("GetItemInfoById"), p);
    ArrayOfBasketItem out;
    const SoapValue &r = svar.member(L("GetItemInfoByIdResult"));
    // The result may arrive as a list of items or as a single structure, and both end up as a
    // list. A result of another kind gives an empty list, so the caller must check for that before
    // taking the first item.
    if (r.kind() == SoapValue::Kind::List) {
        for (const SoapValue &i : r.items())
            out.append(lesBasketItem(i));
    } else if (r.kind() == SoapValue::Kind::Struct) {
        out.append(lesBasketItem(r));
    }
    return out;
}

// An address of blanks counts as empty too, because TjenesteUrl trims it.
std::unique_ptr<ServiceSoap> GetServiceSoap(const QString &addr, platform::net::HttpClient &http)
{
    QString url = gsbildeler::TjenesteUrl(addr);
    if (url.isEmpty())
        url = L(gsbildeler::DefaultUrl);
    return std::make_unique<ServiceSoap>(url, http);
}

TGSBildelerInnlogging &TGSBildelerInnlogging::instance()
{
    static TGSBildelerInnlogging one;
    return one;
}

// Login raises before the assignment takes place, so a refused login leaves the token empty and
// the next call tries again.
QString TGSBildelerInnlogging::LoginGS(ServiceSoap &service)
{
    if (loginTokenGS.isEmpty()) {
        const QString user = gsbildeler::Bruker();
        const QString password = Innstill().IN_GSBILDELER_PASSORD();
        loginTokenGS = service.Login(user, password);
    }
    return loginTokenGS;
}
