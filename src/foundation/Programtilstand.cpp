/*
 * Gives the program one shared object each for installation, session, operating mode and formats.
 * Each is created at the first call of its accessor and then lives until the process ends, so
 * callers may keep the reference. The image folder is not held in memory but read from and written
 * to the registry.
 */
#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Installasjon.h"
#include "foundation/Sesjon.h"

#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/registry.h"

#include <QDir>

TInstallasjon::TInstallasjon() = default;
TInstallasjon::~TInstallasjon() = default;
TInstallasjon::TInstallasjon(TInstallasjon &&) noexcept = default;
TInstallasjon &TInstallasjon::operator=(TInstallasjon &&) noexcept = default;

QString TInstallasjon::ImagePath() const
{
    return TheRegistry
               ? TheRegistry->stringOr(QStringLiteral("Images"), QStringLiteral("Path"), QString())
               : QString();
}

void TInstallasjon::setImagePath(const QString &path)
{
    // The check comes before the write, so a refused folder leaves the stored path as it was.
    if (!QDir(platform::nativePath(path)).exists())
        throw platform::Error(QStringLiteral("Katalogen %1 finnes ikke.").arg(path));
    if (TheRegistry)
        TheRegistry->writeString(QStringLiteral("Images"), QStringLiteral("Path"), path);
}

TInstallasjon &Installasjon()
{
    static TInstallasjon installasjon;
    return installasjon;
}

TSesjon &Sesjon()
{
    static TSesjon sesjon;
    return sesjon;
}

TDriftsmodus &Driftsmodus()
{
    static TDriftsmodus modus;
    return modus;
}

TFormater &Formater()
{
    static TFormater formater;
    return formater;
}
