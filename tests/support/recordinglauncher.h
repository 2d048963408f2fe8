/*
 * Stands in for the platform launcher from construction to destruction, keeping the requests in
 * call order for a test to inspect; only start() can be made to report failure, through
 * startResult.
 */
#pragma once

#include "platform/launcher.h"

#include <QList>

namespace testsupport {

// Records what the system starts and opens, and starts nothing.
class RecordingLauncher : public platform::Launcher
{
public:
    struct Started
    {
        QString program;
        QStringList arguments;
        QString workingFolder;
        bool wait;
    };
    RecordingLauncher() { platform::setLauncher(this); }
    // Leaves no launcher set, whatever was installed before, so two of these must not overlap in
    // lifetime.
    ~RecordingLauncher() override { platform::setLauncher(nullptr); }

    bool start(const QString &program, const QStringList &arguments, const QString &workingFolder,
               bool wait) override
    {
        started << Started{program, arguments, workingFolder, wait};
        return startResult;
    }
    bool openUrl(const QUrl &url) override
    {
        urls << url;
        return true;
    }
    bool openDocument(const QString &path) override
    {
        documents << path;
        return true;
    }

    QList<Started> started;
    QList<QUrl> urls;
    QStringList documents;
    bool startResult = true;
};

} // namespace testsupport
