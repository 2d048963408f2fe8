#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// Isolates one test executable: its own settings files, its own installation folder,
// pauses that take no time, and no keyring. Call from initTestCase().
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();
    QString settingsFolder() const;
    QString installationFolder() const;
    // The settings file of the current key ("Trevask/Molvex.conf").
    QString settingsFile(const QString &application = QStringLiteral("Molvex")) const;
    // Removes every setting (for a fresh start between test functions).
    void clearSettings();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace testsupport
