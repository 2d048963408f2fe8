#pragma once

#include "platform/net/fileclient.h"

#include <QString>
#include <QStringList>

// The standard print forms and reports from the maker's file server, installed only once
// they are proven genuine. Every folder on the server holds a digest list
// ("SHA256SUMS", one "<sha-256 in hex>  <name>" line per file) and its detached
// signature by the maker's key ("SHA256SUMS.sig"). A file is fetched into a staging
// folder beside the local ones and replaces the local file, by a rename, only when the
// list's signature holds, the file matches its digest and it loads as a form.
namespace SignertNedlasting {

constexpr const char *SjekksumListe = "SHA256SUMS";
constexpr const char *SjekksumSignatur = "SHA256SUMS.sig";

struct Resultat
{
    QStringList installert; // the names put in place, in the order fetched
    QStringList avvist;     // one line per refused file: its name and why
};

// Fetches `names` out of `remoteFolder` into `localFolder` (made when missing), each
// under its own name. Raises platform::Error, with nothing installed, when the digest
// list cannot be fetched or its signature does not hold; a transfer that fails ends the
// fetch with its error (the files installed before it stay). A refused file leaves the
// local file of its name untouched and the fetch goes on with the next.
Resultat Hent(platform::net::FileClient &client, const platform::net::FileServer &server,
              const QString &remoteFolder, const QStringList &names, const QString &localFolder);

// Hent and the folder listing on the maker's file server of the workstation's settings,
// with the hourglass shown while they work.
Resultat HentFraFilserver(const QString &remoteFolder, const QStringList &names,
                          const QString &localFolder);
QStringList ListFraFilserver(const QString &remoteFolder, const QString &mask);

// The message that tells the user which files were refused; empty when none was.
QString Avvisninger(const Resultat &r);

} // namespace SignertNedlasting
