#pragma once

#include "platform/httpsettings.h"
#include "platform/net/fileclient.h"

// The maker's file server (program updates, change lists, print forms, pictures): one
// set of settings for every download from it, the shop's settings row when it names an
// address, else the workstation's under "FileServer".
namespace Filserver {

// Protocol ("ftp" or "https"), host, port, account, TLS and extra CA file from the
// settings, passive FTP, and the settings row's proxy when one is set. The passwords are
// read as the settings keep secrets (encrypted in the row; protected in the registry,
// where an older value in clear still counts).
platform::net::FileServer FraInnstillinger();

// `base` with the settings row's proxy when one is set (a port above 0), else as it is: the
// web calls' counterpart of the file server's proxy.
platform::HttpClientSettings MedProxy(platform::HttpClientSettings base);

} // namespace Filserver
