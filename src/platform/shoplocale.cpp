#include "shoplocale.h"

#include "installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

QLocale shopLocale()
{
    return QLocale(QLocale::NorwegianBokmal, QLocale::Norway);
}

void installShopLocale()
{
    QLocale::setDefault(shopLocale());
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    // Qt ships its own texts in Nynorsk only; ours are Bokmål, built from the resources.
    auto *qt = new QTranslator(app);
    if (qt->load(QStringLiteral(":/translations/qtbase_nb.qm")))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

QString dialogStartFolder(const QString &preferred)
{
    if (!preferred.trimmed().isEmpty()) {
        const QFileInfo info(nativePath(preferred));
        if (info.isDir())
            return info.absoluteFilePath();
        if (info.absoluteDir().exists())
            return info.absoluteFilePath();
    }
    return installationFolder();
}

} // namespace platform
