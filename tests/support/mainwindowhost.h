#pragma once

#include "mainwindow/StartupRoutine.h"
#include "mainwindow/frmMain.h"
#include "platform/registry.h"
#include "quiethost.h"

#include <memory>

namespace testsupport {

// The main window as the program starts it, over the data modules the test has made:
// the start-up routine meets an unreachable file server, the working mode comes from
// "ModeIndex", and neither ending the program nor its help does anything.
inline std::unique_ptr<TfrmMain> startMainWindow(int width = 1400, int height = 900,
                                                 int modeIndex = 0)
{
    StartupRoutine::fileClientFactory = [] { return std::make_unique<UnreachableServer>(); };
    platform::Registry().writeInteger(QStringLiteral("Windows\\frmMain"),
                                      QStringLiteral("ModeIndex"), modeIndex);
    auto main = std::make_unique<TfrmMain>();
    frmMain = main.get();
    main->onTerminate = [] {};
    main->onHelp = nullptr;
    main->FormCreate();
    main->resize(width, height);
    main->show();
    return main;
}

// Closes what startMainWindow opened; the test's data modules stay.
inline void stopMainWindow(std::unique_ptr<TfrmMain> &main)
{
    main.reset();
    frmMain = nullptr;
    StartupRoutine::fileClientFactory = nullptr;
}

} // namespace testsupport
