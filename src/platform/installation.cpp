/*
 * Finds the program's writable folder and turns stored paths into paths on this machine.
 */
#include "installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {

QString installationFolder()
{
#ifdef Q_OS_WIN
    QString folder = QCoreApplication::applicationDirPath();
#else
    QString folder = qEnvironmentVariable("MOLVEX_HOME");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/Trevask/Molvex");
#endif
    // Made on each call, so callers may write there at once.
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

QString nativePath(const QString &stored)
{
    QString p = stored;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Also resolves "." and ".." and doubled separators: "forms\\..\\a.txt" becomes "a.txt".
    return QDir::cleanPath(p);
}

QString installationPath(const QString &relative)
{
    return installationFolder() + QLatin1Char('/') + nativePath(relative);
}

} // namespace platform
