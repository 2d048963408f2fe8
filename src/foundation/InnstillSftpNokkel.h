#pragma once

#include "platform/net/fileclient.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Admitting the first SSH host key of an e-invoice or direct-marketing SFTP server: the
// settings window's button "Godkjenn SFTP-nøkkel..." in gbEfaktura and gbDMFtp.

namespace InnstillSftpNokkel {

inline constexpr const char *KnappEfaktura = "btnGodkjennSftpEfaktura";
inline constexpr const char *KnappDM = "btnGodkjennSftpDM";
inline constexpr const char *Knappetekst = "Godkjenn SFTP-nøkkel...";

// The SFTP server the e-invoice upload reaches with these settings (an address holding
// "SFTP" in any case, port 22); none when it uploads by FTP.
std::optional<platform::net::FileServer> EfakturaServer(const QString &adresse);
// The SFTP server of the direct-marketing upload: partner 0 always on port 22; the others
// when the address holds "SFTP", partner 1 on port 2222 and partners 2 and 3 on port 22;
// none when the upload goes by FTP.
std::optional<platform::net::FileServer> DmServer(int format, const QString &adresse);

// Fetches the server's key, shows its SHA-256 fingerprint and, when the user accepts
// it and then gives the administrator password, stores it in the known-hosts file of
// the installation folder. True when a key was stored. Raises platform::Error when the
// key cannot be fetched or stored.
bool Godkjenn(const platform::net::FileServer &server);

// The settings row's own values: the group's button handlers.
bool GodkjennEfaktura();
bool GodkjennDM();

// The client the routine fetches keys with; tests give one of their own.
extern std::function<std::unique_ptr<platform::net::FileClient>()> clientFactory;

} // namespace InnstillSftpNokkel
