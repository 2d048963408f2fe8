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
    // The installation's default central-invoicing server (files go into "ftproot").
    {QStringLiteral("Sentralfaktura"), QString()},
    // The debt-collection partners of the receivables window: the order site, the
    // contact page and the contact address.
    {QStringLiteral("Hokas"), QStringLiteral("https://www.hokas.no")},
    {QStringLiteral("Finexa"), QStringLiteral("https://www.finexa.no/kontakt")},
    {QStringLiteral("FinexaEpost"), QStringLiteral("post@finexa.no")},
};

} // namespace

QString Adresse(const char *key)
{
    const QString k = QString::fromLatin1(key);
    const auto it = kAddresses.find(k);
    const QString def = it == kAddresses.end() ? QString() : it->second;
    return platform::Registry().stringOr(QStringLiteral("Adresser"), k, def);
}
