#pragma once

#include <QString>
#include <memory>

namespace platform {
class Registry;
}

enum TServerType { stMSSQL = 0, stMYSQL = 1 };

// The order-related tables, for the order module's direct delete.
enum TMolvexTable {
    mtOrdre = 0x1,
    mtOrdrelinje = 0x2,
    mtAvtalebok = 0x4,
    mtBetaling = 0x8,
    mtOrdrelinjemekaniker = 0x10,
};
using TMolvexTables = unsigned;

// The stored login of the workstation, under "Security". The password is kept
// protected; a value in clear from an older installation is still read.
class TLoginSettings
{
public:
    TLoginSettings();
    ~TLoginSettings();

    void Load();
    void Save();

    std::unique_ptr<platform::Registry> Registry;
    QString ServerName;
    QString DatabaseName;
    TServerType ServerType = stMSSQL;
    QString UserName;
    QString Password;

    static constexpr const char *Key = "Security";
    static constexpr const char *PasswordSlot = "Security/Password";
};
