#include "launcher.h"

#include "batchfile.h"
#include "pause.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace platform {

Launcher::~Launcher() = default;

namespace {
Launcher *g_launcher = nullptr;
}

bool SystemLauncher::start(const QString &program, const QStringList &arguments,
                           const QString &workingFolder, bool wait)
{
#ifndef Q_OS_WIN
    // A DOS batch file has no interpreter here; a shop's own executable script of that
    // name runs as any program does.
    const QFileInfo file(program);
    if (file.suffix().compare(QLatin1String("bat"), Qt::CaseInsensitive) == 0 &&
        !file.isExecutable())
        return BatchFile::run(program, workingFolder);
#endif
    if (!wait)
        return QProcess::startDetached(program, arguments, workingFolder);
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    // Keep the user interface alive while the program runs.
    Pause::processUntil([&] { return process.state() == QProcess::NotRunning; });
    return true;
}

bool SystemLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemLauncher::openDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

Launcher &launcher()
{
    static SystemLauncher system;
    return g_launcher ? *g_launcher : system;
}

void setLauncher(Launcher *l)
{
    g_launcher = l;
}

} // namespace platform
