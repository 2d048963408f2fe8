/*
 * Downloads named files from a server folder into a staging folder and moves each one into the
 * local folder only after its checks pass. Hent verifies the signature on the digest list before
 * it reads a digest from it, then takes the files one by one: name, digest entry, download,
 * checksum, load, rename. A failed check puts a line in avvist and the loop goes on, whereas a
 * failed transfer throws. HentFraFilserver wraps Hent with the configured server and a wait
 * cursor, and Avvisninger turns the result into text for the user.
 */
#include "SignertNedlasting.h"

#include "foundation/Filserver.h"
#include "foundation/Signatur.h"
#include "platform/errors.h"
#include "platform/report/report.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <system_error>

using platform::Error;

namespace SignertNedlasting {

namespace {

QString remotePath(const QString &folder, const QString &name)
{
    // Without a folder the name stands alone, with no leading slash. The folders "skjema" and
    // "skjema/" both give "skjema/A.FAK" for A.FAK.
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A plain name that stays in the folder it is stored in: the names come from the server.
bool plainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[^/\\\\:*?\"|\\x00-\\x1f]+$"));
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && plain.match(name).hasMatch();
}

// "<hex>  <name>" or "<hex> *<name>" (sha256sum's text and binary marks).
QHash<QString, QByteArray> readDigests(const QByteArray &list)
{
    static const QRegularExpression line(QStringLiteral("^([0-9A-Fa-f]{64}) [ *](.+)$"));
    QHash<QString, QByteArray> out;
    for (const QByteArray &raw : list.split('\n')) {
        // Trimming also removes the carriage return that a list with CRLF line endings leaves on
        // each line.
        const QString text = QString::fromUtf8(raw).trimmed();
        const auto m = line.match(text);
        // Lower case, because sha256Of returns lower case and Hent compares the two byte for byte.
        // A name listed twice keeps its last digest, and lines of another shape are skipped.
        if (m.hasMatch())
            out.insert(m.captured(2), m.captured(1).toLower().toLatin1());
    }
    return out;
}

QByteArray sha256Of(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened gives an empty result, which cannot equal a digest of 64 hex
    // digits, so Hent refuses it.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// Replaces `target` with `staged` in one step, so a reader sees the old file or the new.
bool replaceByRename(const QString &staged, const QString &target)
{
    std::error_code ec;
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
    // Given an error code, it reports a failed rename there instead of throwing.
    std::filesystem::rename(std::filesystem::path(staged.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), ec);
    return !ec;
}

} // namespace

Resultat Hent(platform::net::FileClient &client, const platform::net::FileServer &server,
              const QString &remoteFolder, const QStringList &names, const QString &localFolder)
{
    if (!QDir().mkpath(localFolder))
        throw Error(QStringLiteral("Klarte ikke å opprette mappen %1.")
                        .arg(QDir::toNativeSeparators(localFolder)));
    // The staging folder lies beside the local files, so that the rename stays on one
    // disk; its name begins with "." and is never listed as a form.
    QTemporaryDir staging(QDir(localFolder).filePath(QStringLiteral(".nedlasting-XXXXXX")));
    // The folder and whatever is left in it are removed when staging goes out of scope, also when
    // an error is thrown below.
    if (!staging.isValid())
        throw Error(QStringLiteral("Klarte ikke å lage en mappe for nedlastingen i %1.")
                        .arg(QDir::toNativeSeparators(localFolder)));

    const QString listFile = staging.filePath(QString::fromLatin1(SjekksumListe));
    const QString sigFile = staging.filePath(QString::fromLatin1(SjekksumSignatur));
    try {
        client.download(server, remotePath(remoteFolder, QString::fromLatin1(SjekksumListe)),
                        listFile);
        client.download(server, remotePath(remoteFolder, QString::fromLatin1(SjekksumSignatur)),
                        sigFile);
    } catch (const std::exception &e) {
        throw Error(QStringLiteral("Klarte ikke å hente listen over sjekksummer fra serveren. "
                                   "Ingen filer er installert.\n\n%1")
                        .arg(platform::errorText(e)));
    }
    QString reason;
    if (!Signatur::VerifySignature(listFile, sigFile, &reason))
        throw Error(QStringLiteral("Listen over sjekksummer i %1 på serveren kunne ikke "
                                   "godkjennes (%2). Ingen filer er installert.")
                        .arg(remoteFolder, reason));
    // Opened only after the signature has held, so digests are not taken from a list that failed
    // the check.
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Klarte ikke å lese listen over sjekksummer."));
    const QHash<QString, QByteArray> digests = readDigests(list.readAll());

    Resultat r;
    for (const QString &name : names) {
        if (!plainName(name)) {
            r.avvist << QStringLiteral("%1: ugyldig filnavn").arg(name);
            continue;
        }
        // The lookup is case-sensitive and comes before the download, so a file without a digest
        // is not transferred at all.
        const auto digest = digests.constFind(name);
        if (digest == digests.constEnd()) {
            r.avvist << QStringLiteral("%1: finnes ikke i listen over sjekksummer").arg(name);
            continue;
        }
        const QString staged = staging.filePath(name);
        try {
            client.download(server, remotePath(remoteFolder, name), staged);
        } catch (const std::exception &e) {
            // Throwing discards r, so the refusals gathered so far are added to the error text.
            QString text = platform::errorText(e);
            if (const QString refused = Avvisninger(r); !refused.isEmpty())
                text += QStringLiteral("\n\n") + refused;
            throw Error(text);
        }
        if (sha256Of(staged) != *digest) {
            r.avvist << QStringLiteral("%1: sjekksummen stemmer ikke").arg(name);
            continue;
        }
        // Parsed only after the checksum has matched. The loaded report is dropped, since all that
        // counts here is whether loading throws.
        try {
            (void)platform::report::Report::loadFile(staged);
        } catch (const std::exception &e) {
            r.avvist << QStringLiteral("%1: kan ikke leses som formular (%2)")
                            .arg(name, platform::errorText(e));
            continue;
        }
        const QString target = QDir(localFolder).filePath(name);
        if (!replaceByRename(staged, target)) {
            r.avvist << QStringLiteral("%1: klarte ikke å erstatte den lokale filen").arg(name);
            continue;
        }
        r.installert << name;
    }
    return r;
}

namespace {
// The destructor restores the cursor also when a transfer throws. Qt keeps override cursors on a
// stack, so a copy of this object would pop one too many; hence the deleted copy operations.
struct Venter
{
    Venter() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Venter() { QGuiApplication::restoreOverrideCursor(); }
    Venter(const Venter &) = delete;
    Venter &operator=(const Venter &) = delete;
};
} // namespace

Resultat HentFraFilserver(const QString &remoteFolder, const QStringList &names,
                          const QString &localFolder)
{
    Venter venter;
    platform::net::FileClient client;
    return Hent(client, Filserver::FraInnstillinger(), remoteFolder, names, localFolder);
}

QStringList ListFraFilserver(const QString &remoteFolder, const QString &mask)
{
    Venter venter;
    platform::net::FileClient client;
    return client.list(Filserver::FraInnstillinger(), remoteFolder, mask);
}

QString Avvisninger(const Resultat &r)
{
    // Hent relies on the empty string to tell that no file has been refused yet.
    if (r.avvist.isEmpty())
        return {};
    QString text = QStringLiteral("Disse filene fra serveren ble avvist, og de lokale filene er "
                                  "ikke endret:\n\n") +
                   r.avvist.join(QLatin1Char('\n'));
    if (!r.installert.isEmpty())
        text += QStringLiteral("\n\nLastet ned og klar til bruk: ") +
                r.installert.join(QStringLiteral(", "));
    return text;
}

} // namespace SignertNedlasting
