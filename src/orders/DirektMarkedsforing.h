#pragma once

#include <QStringList>
#include <functional>
#include <memory>

namespace platform::net {
class FileClient;
}

// At start-up, every IN_DM_FTP_INTERVALL days, the customers, vehicles and (for partner 1)
// the service history since the last export go to the shop's direct-marketing partner as
// tab-separated files by FTP or SFTP. Failures go to the error log; the start-up goes on,
// and what was not sent goes with the next export.
void EksporterDmData();

namespace DirektMarkedsforing {

// The files of the last run, in upload order (full paths); empty when nothing was
// written.
QStringList SkrevneFiler();

// The client the uploads go through; tests give one of their own.
extern std::function<std::unique_ptr<platform::net::FileClient>()> clientFactory;

} // namespace DirektMarkedsforing
