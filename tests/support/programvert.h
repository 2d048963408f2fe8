#pragma once

#include "articles/VareDatamodule.h"
#include "customers/KundeDataModule.h"
#include "mainwindowhost.h"
#include "ordretestcontext.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QString>

#include <memory>

namespace testsupport {

// The running program in one main window, for a test program that works it through the
// main window for all its cases: the test environment, the main data module over the
// shop's rows with the order, customer and article modules, a scripted prompt, a
// recording launcher and the main window. The test class derives from it (after
// QObject), calls startProgram() in initTestCase and stopProgram() in cleanupTestCase.
class ProgramIHovedvindu
{
protected:
    std::unique_ptr<TestEnvironment> env;
    OrdreTestModuler mods;
    std::unique_ptr<TKundeDataModule> km;
    std::unique_ptr<TVareDatamodule> vm;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<RecordingLauncher> launcher;
    std::unique_ptr<TfrmMain> main;

    void startProgram(const char *shop, int width, int height)
    {
        env = std::make_unique<TestEnvironment>();
        mods.openMain(QString::fromUtf8(shop));
        mods.openOrdre();
        km = std::make_unique<TKundeDataModule>();
        KundeDataModule = km.get();
        vm = std::make_unique<TVareDatamodule>();
        VareDatamodule = vm.get();
        prompt = std::make_unique<ScriptedPrompt>();
        launcher = std::make_unique<RecordingLauncher>();
        main = startMainWindow(width, height);
    }

    void stopProgram()
    {
        stopMainWindow(main);
        VareDatamodule = nullptr;
        vm.reset();
        KundeDataModule = nullptr;
        km.reset();
        mods.close();
        prompt.reset();
        launcher.reset();
    }
};

} // namespace testsupport
