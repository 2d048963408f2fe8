#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

// Starting local programs and opening documents and addresses. Tests install a
// recording launcher in place of the real one.
class Launcher
{
public:
    virtual ~Launcher();
    // Starts `program` (a full path) with its arguments; with `wait` the call returns
    // when the program has ended. Returns false when it could not be started.
    virtual bool start(const QString &program, const QStringList &arguments,
                       const QString &workingFolder, bool wait) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool openDocument(const QString &path) = 0;
};

class SystemLauncher : public Launcher
{
public:
    bool start(const QString &program, const QStringList &arguments,
               const QString &workingFolder, bool wait) override;
    bool openUrl(const QUrl &url) override;
    bool openDocument(const QString &path) override;
};

Launcher &launcher();
void setLauncher(Launcher *launcher); // not owned; nullptr restores the system launcher

} // namespace platform
