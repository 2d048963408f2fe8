#pragma once

#include <QByteArray>
#include <QChar>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {
class Dataset;
namespace net {
class FileClient;
}
} // namespace platform

// Once a day, at the first invoicing after a day has passed since the last sending, the
// central invoice receiver gets every invoice made to it for vehicles of other customers
// that no file has carried yet, as one semicolon-separated file by FTP. Failures are
// shown; the invoicing goes on, and what was not sent goes with the next file.
void EksporterSentralfaktura();

namespace Sentralfaktura {

// The lines of the file for the rows of qrySentralfakturaer, from the first row.
QStringList Linjer(platform::Dataset &rader, QChar desimaltegn);

// The registry key under "Adresser" naming the installation's default central server,
// whose files go into "ftproot".
inline constexpr const char *AdresseNokkel = "Sentralfaktura";

// The client the upload goes through; tests give one of their own.
extern std::function<std::unique_ptr<platform::net::FileClient>()> clientFactory;
// Runs after the rows are selected and the file is written, before the upload: where
// another workstation's invoice may arrive.
extern std::function<void()> etterUtvalg;

} // namespace Sentralfaktura
