#include "AppContext.h"

#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/registry.h"

#include <QDir>

TAppContext *AppContext = nullptr;

TAppContext::TAppContext() = default;
TAppContext::~TAppContext() = default;

QString TAppContext::ImagePath() const
{
    return TheRegistry
               ? TheRegistry->stringOr(QStringLiteral("Images"), QStringLiteral("Path"), QString())
               : QString();
}

void TAppContext::setImagePath(const QString &path)
{
    if (!QDir(platform::nativePath(path)).exists())
        throw platform::Error(QStringLiteral("Katalogen %1 finnes ikke.").arg(path));
    if (TheRegistry)
        TheRegistry->writeString(QStringLiteral("Images"), QStringLiteral("Path"), path);
}
