#include "Adresser.h"

#include "platform/registry.h"

#include <map>

namespace {

const std::map<QString, QString> kAddresses = {
    {QStringLiteral("Dokumentasjon"),
     QStringLiteral("https://www.trevask.no/molvex/dokumentasjon")},
    {QStringLiteral("Hjemmeside"), QStringLiteral("https://www.trevask.no")},
    {QStringLiteral("Epost"), QStringLiteral("support@trevask.no")},
    {QStringLiteral("Fjernsupport"), QStringLiteral("https://www.trevask.no/support/fjernsupport")},
    {QStringLiteral("Supportside"), QStringLiteral("https://www.trevask.no/support")},
    {QStringLiteral("Romnes"), QStringLiteral("https://www.romnes.no")},
    {QStringLiteral("Uparts"), QStringLiteral("https://www.uparts.no")},
    {QStringLiteral("Norgesdekk"), QStringLiteral("https://bedrift.norgesdekk.no")},
    // The web shop a purchase order to Norgesdekk opens.
    {QStringLiteral("NorgesdekkNettbutikk"), QStringLiteral("https://bedrift.norgesdekk.no")},
    // The installation's default central-invoicing server (files go into "ftproot").
    {QStringLiteral("Sentralfaktura"), QString()},
    // The debt-collection partners of the receivables window: the order site, the
    // contact page and the contact address.
    {QStringLiteral("Hokas"), QStringLiteral("https://www.hokas.no")},
    {QStringLiteral("Finexa"), QStringLiteral("https://www.finexa.no/kontakt")},
    {QStringLiteral("FinexaEpost"), QStringLiteral("post@finexa.no")},
    // The parts-catalogue site with its auto-login page, and the site ids of the
    // wholesaler's login and of the two NBK catalogues.
    {QStringLiteral("Bildelkatalog"), QStringLiteral("https://katalog.romnes.no/")},
    {QStringLiteral("BildelkatalogGrossist"), QStringLiteral("837514")},
    {QStringLiteral("BildelkatalogNBK4"), QStringLiteral("731905")},
    {QStringLiteral("BildelkatalogNBK"), QStringLiteral("708952")},
    // The catalogue window's other sites.
    {QStringLiteral("Tolerancedata"), QStringLiteral("https://www.tolerancedata.com/sso.aspx")},
    {QStringLiteral("Smorekatalog"), QStringLiteral("https://smorekatalog.valvoline.no/")},
    {QStringLiteral("Smoreveileder"), QStringLiteral("https://oilfinder.valvoline.no/")},
    {QStringLiteral("ChangemeTool"), QStringLiteral("https://changemetool.philips.com/")},
    {QStringLiteral("AutoShop"), QStringLiteral("https://autoshop.nds.no")},
    // The maker's hosted database server: a shop there has the vehicle register on the
    // server already, so the vehicle selection fetches nothing.
    {QStringLiteral("HostetDatabaseserver"), QStringLiteral("SQL.TREVASK.NO")},
};

} // namespace

QString Adresse(const char *key)
{
    const QString k = QString::fromLatin1(key);
    const auto it = kAddresses.find(k);
    const QString def = it == kAddresses.end() ? QString() : it->second;
    return platform::Registry().stringOr(QStringLiteral("Adresser"), k, def);
}
