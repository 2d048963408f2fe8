/*
 * Moves the workstation's login between the fields of TLoginSettings and the registry key
 * Security. Load overwrites a field only when its value could be read, so defaults or earlier
 * contents survive, while Save writes all five values and then syncs.
 */
#include "LoginSettings.h"

#include "platform/protect.h"
#include "platform/registry.h"

namespace {
const QString kKey = QString::fromLatin1(TLoginSettings::Key);
}

TLoginSettings::TLoginSettings() : Registry(std::make_unique<platform::Registry>()) {}

// Defined here because unique_ptr needs the complete platform::Registry, which the header only
// declares.
TLoginSettings::~TLoginSettings() = default;

void TLoginSettings::Load()
{
    // Each value on its own: one that is missing or unreadable keeps what was there.
    if (auto v = Registry->readString(kKey, QStringLiteral("Server")))
        ServerName = *v;
    if (auto v = Registry->readString(kKey, QStringLiteral("Database")))
        DatabaseName = *v;
    // Numbers other than 0 and 1 are ignored, so the cast cannot give a value outside the enum.
    if (auto v = Registry->readInteger(kKey, QStringLiteral("ServerType")))
        if (*v == stMSSQL || *v == stMYSQL)
            ServerType = static_cast<TServerType>(*v);
    if (auto v = Registry->readString(kKey, QStringLiteral("UserName")))
        UserName = *v;
    // Uses the slot name that Save protects under; the two must change together.
    if (auto v = Registry->readString(kKey, QStringLiteral("Password")))
        Password = platform::protect::unprotectSecret(QString::fromLatin1(PasswordSlot), *v);
}

void TLoginSettings::Save()
{
    Registry->writeString(kKey, QStringLiteral("Server"), ServerName);
    Registry->writeString(kKey, QStringLiteral("Database"), DatabaseName);
    Registry->writeInteger(kKey, QStringLiteral("ServerType"), ServerType);
    Registry->writeString(kKey, QStringLiteral("UserName"), UserName);
    Registry->writeString(kKey, QStringLiteral("Password"),
                          platform::protect::protectSecret(QString::fromLatin1(PasswordSlot),
                                                           Password));
    Registry->sync();
}
