/*
 * Opens the cash drawer by running a small batch file that copies a text file to the configured
 * port. Apne is the entry point: it checks the port, has SkrivKasseBat create the batch file if it
 * is absent, starts it, and then leaves a signal file in a folder if one is configured.
 */
#include "Kasseskuff.h"

#include "foundation/Installasjon.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/launcher.h"
#include "platform/prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Kasseskuff {

namespace {

QString port()
{
    return Installasjon().sComPort.trimmed();
}

} // namespace

bool IngenPort(const QString &p)
{
    const QString t = p.trimmed();
    // Blank and "INGEN" in any case both mean that no drawer is connected, which callers treat as
    // nothing to do.
    return t.isEmpty() || t.compare(QLatin1String("INGEN"), Qt::CaseInsensitive) == 0;
}

bool GyldigPort(const QString &p)
{
    // Anything else would be a command in the batch file.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9:._\\\\-]{1,40}$"));
    // "COM1:" passes, but "COM 1" fails on the space. The permitted characters are all ASCII, so
    // toLatin1 below loses nothing.
    return re.match(p).hasMatch();
}

bool SkrivKasseBat()
{
    const QString p = port();
    if (IngenPort(p) || !GyldigPort(p))
        return false;
    QFile f(platform::installationPath(QStringLiteral("KASSE.BAT")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw platform::Error(QStringLiteral("Kunne ikke skrive filen ") +
                              QDir::toNativeSeparators(f.fileName()) +
                              QStringLiteral(" for kasseskuffen."));
    f.write(QByteArray("copy Kasse.txt ") + p.toLatin1() + "\r\n");
    return true;
}

void Apne()
{
    const QString p = port();
    if (IngenPort(p))
        return;
    if (!GyldigPort(p)) {
        platform::showError(QStringLiteral("Porten til kasseskuffen er ugyldig: ") + p);
        return;
    }
    // The file as the order window wrote it, by its full path: never one found in the
    // process's current folder.
    const QString bat = platform::installationPath(QStringLiteral("KASSE.BAT"));
    // An existing batch file is run as it stands, so a changed port takes effect only after
    // SkrivKasseBat has been called again.
    if (!QFileInfo::exists(bat))
        SkrivKasseBat();
    // The batch names Kasse.txt without a path, hence the installation folder is passed along.
    if (!platform::launcher().start(bat, {}, platform::installationFolder(), false))
        platform::showError(QStringLiteral("Kunne ikke åpne kasseskuffen."));
    const QString mappe = Installasjon().sKasseSkuff.trimmed();
    if (!mappe.isEmpty()) {
        QFile f(QDir(platform::nativePath(mappe)).filePath(QStringLiteral("molvex_open.txt")));
        // Opening with Truncate creates the file or empties an old one; no content is written.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            platform::showError(QStringLiteral("Kunne ikke skrive filen ") +
                                QDir::toNativeSeparators(f.fileName()) + QStringLiteral("."));
    }
}

} // namespace Kasseskuff
