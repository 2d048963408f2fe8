#include "shoplocale.h"

#include "installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <private/qlocale_p.h>

namespace platform {

QLocale shopLocale()
{
    return QLocale(QLocale::NorwegianBokmal, QLocale::Norway);
}

void pinSystemLocale()
{
    const char *name = "LC_ALL";
    const bool had = qEnvironmentVariableIsSet(name);
    const QByteArray machine = qgetenv(name);
    qputenv(name, QByteArrayLiteral("nb_NO.UTF-8"));
    // A library's start-up may have read the system locale before main() (the web engine
    // does): a system-locale object of our own, kept for the program's life, makes Qt
    // read it again, now with the shop's locale.
    static const QSystemLocale *const pinned = new QSystemLocale;
    (void)pinned;
    (void)QLocale::system();
    if (had)
        qputenv(name, machine);
    else
        qunsetenv(name);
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
