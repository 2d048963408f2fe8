/*
 * Redirects process-wide state when the object is made: the QSettings paths, two environment
 * variables and the pause scale. Nothing is put back afterwards and the folder goes with the
 * object, so keep it alive as long as tests use settings.
 */
#include "testenv.h"

#include "platform/pause.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace testsupport {

TestEnvironment::TestEnvironment() : m_dir(std::make_unique<QTemporaryDir>())
{
    QDir(m_dir->path()).mkpath(QStringLiteral("config"));
    QDir(m_dir->path()).mkpath(QStringLiteral("home"));
    // QSettings objects opened earlier keep their old path, so this has to run before the code
    // under test opens one.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder());
    qputenv("MOLVEX_HOME", installationFolder().toLocal8Bit());
    qputenv("MOLVEX_NO_KEYRING", "1");
    platform::Pause::setScale(0.0);
}

TestEnvironment::~TestEnvironment() = default;

QString TestEnvironment::settingsFolder() const
{
    return m_dir->path() + QStringLiteral("/config");
}

QString TestEnvironment::installationFolder() const
{
    return m_dir->path() + QStringLiteral("/home");
}

QString TestEnvironment::settingsFile(const QString &application) const
{
    return QSettings(QStringLiteral("Trevask"), application).fileName();
}

void TestEnvironment::clearSettings()
{
    for (const char *app : {"Molvex", "Molvex 2000"}) {
        QSettings s(QStringLiteral("Trevask"), QString::fromLatin1(app));
        s.clear();
        s.sync();
    }
}

} // namespace testsupport
