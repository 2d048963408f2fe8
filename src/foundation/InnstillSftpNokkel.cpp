/*
 * Lets the user approve the SSH host key of the server that e-invoices or customer files are
 * uploaded to. GodkjennEfaktura and GodkjennDM read the address from the open settings row, have
 * EfakturaServer or DmServer turn it into an SFTP server, and pass that to Godkjenn. When there is
 * no such server they explain why and stop before any connection is made. Godkjenn fetches the
 * key, compares it with the stored one and saves it only after a yes and the system password.
 */
#include "foundation/InnstillSftpNokkel.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "shared/SharedDialogs.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"

namespace InnstillSftpNokkel {

using platform::net::FileServer;

// While this is empty, Godkjenn makes an ordinary FileClient. A function set here must return a
// client, as the result is used without a null check.
std::function<std::unique_ptr<platform::net::FileClient>()> clientFactory;

namespace {

// The keys are approved from the settings window, on the values of its open row.
void kreverApneInnstillinger()
{
    if (!Maindatamodule || !Maindatamodule->tblInnstill)
        throw platform::Error(QStringLiteral("Innstillingene er ikke åpnet."));
}

// User and password stay empty because the result only serves to fetch a host key. An address that
// yields no host gives no server.
std::optional<FileServer> sftp(const QString &adresse, int port)
{
    FileServer s = platform::net::uploadServer(adresse, FileServer::Protocol::Sftp, port, QString(),
                                               QString());
    if (s.host.isEmpty())
        return std::nullopt;
    return s;
}

} // namespace

std::optional<FileServer> EfakturaServer(const QString &adresse)
{
    if (!platform::net::addressSelectsSftp(adresse))
        return std::nullopt;
    return sftp(adresse, 22);
}

std::optional<FileServer> DmServer(int format, const QString &adresse)
{
    if (format == 0)
        return sftp(adresse, 22);
    // Customer data goes in clear only where the address says FTP.
    if (platform::net::addressSelectsSftp(adresse))
        return sftp(adresse, format == 1 ? 2222 : 22);
    // Reached by every format except 0 when the address does not select SFTP; there is then no
    // host key to approve.
    return std::nullopt;
}

bool Godkjenn(const FileServer &server)
{
    std::unique_ptr<platform::net::FileClient> client =
        clientFactory ? clientFactory() : std::make_unique<platform::net::FileClient>();
    const platform::net::HostKey key = client->fetchHostKey(server);
    // The port is named only when it is not 22: port 2222 shows as "host (port 2222)".
    const QString where =
        key.port == 22 ? key.host : QStringLiteral("%1 (port %2)").arg(key.host).arg(key.port);
    // Looked up by the host and port in the fetched key, the same key object that is stored below.
    // An empty result means no earlier approval, so the warning about a changed key is left out.
    const QByteArray stored = platform::net::KnownHosts::storedBlob(key.host, key.port);
    if (stored == key.blob) {
        platform::showInformation(QStringLiteral("Nøkkelen til SFTP-serveren %1 er allerede "
                                                 "godkjent.\n\n%2")
                                      .arg(where, key.fingerprint()));
        // False means that nothing was stored, not that the key was refused.
        return false;
    }
    QString text = QStringLiteral("SFTP-serveren %1 viser denne nøkkelen:\n\n%2 %3\n\n")
                       .arg(where, QString::fromLatin1(key.type), key.fingerprint());
    if (!stored.isEmpty())
        text += QStringLiteral("NB! En annen nøkkel var godkjent for denne serveren. Godkjenn "
                               "bare den nye hvis leverandøren har bekreftet at serveren er "
                               "byttet.\n\n");
    text += QStringLiteral("Sammenlign fingeravtrykket med det leverandøren oppgir. Vil du "
                           "godkjenne nøkkelen?");
    if (!platform::askYesNo(text, platform::Button::No))
        return false;
    if (!SharedDialogs::SystemPasswordOk(QStringLiteral(" for å godkjenne SFTP-nøkkel")))
        return false;
    platform::net::KnownHosts::store(key);
    platform::showInformation(
        QStringLiteral("Nøkkelen til SFTP-serveren %1 er godkjent.").arg(where));
    return true;
}

bool GodkjennEfaktura()
{
    // Must come first: it raises an error when the settings table is missing, before the row is
    // read.
    kreverApneInnstillinger();
    const std::optional<FileServer> s = EfakturaServer(Innstill().IN_EFAKTURA_FTP_ADR().text());
    if (!s) {
        platform::showInformation(QStringLiteral("E-faktura sendes med SFTP bare når ftp-"
                                                 "adressen inneholder \"SFTP\". Det er ingen "
                                                 "SFTP-nøkkel å godkjenne."));
        return false;
    }
    return Godkjenn(*s);
}

bool GodkjennDM()
{
    kreverApneInnstillinger();
    // An empty partner reads as 0, as the export reads it.
    const int format = Innstill().IN_DM_FORMAT().intOr(0);
    const std::optional<FileServer> s = DmServer(format, Innstill().IN_DM_FTP_ADR().text());
    if (!s) {
        platform::showInformation(QStringLiteral("Med denne avtalepartneren og adressen sendes "
                                                 "kundefilen med FTP. Det er ingen SFTP-nøkkel å "
                                                 "godkjenne."));
        return false;
    }
    return Godkjenn(*s);
}

} // namespace InnstillSftpNokkel
