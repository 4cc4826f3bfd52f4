#include "JUCEUpdaterApplication.h"

#include "Relaunch.h"
#include "UpdaterCommandLine.h"
#include "UserDisplay.h"

#include "CLog.h"

#include <iostream>
#include <unistd.h>

namespace Korvane::Updater
{
namespace
{
/// The updater's log goes to the standard output: its own categories at info level.
void SetUpLog()
{
    CLog* log = CLog::GetInstance();
    log->SetLogInRelease(true);
    log->SetOutputColours(::isatty(1) != 0);
    for (const char* category : {"update_manager", "web", "download", "install", "description", "init", "updater"})
        log->SetCategoryLevel(category, kLogInfo);
    log->SetCategoryLevel("timing", kLogWarning);
}

juce::JUCEApplicationBase* CreateUpdaterApplication()
{
    return new JUCEUpdaterApplication();
}
} // namespace

void JUCEUpdaterApplication::initialise(const juce::String&)
{
    std::vector<std::string> arguments;
    for (const juce::String& argument : getCommandLineParameterArray())
        arguments.push_back(argument.toStdString());
    const UpdaterCommandLine line = ParseUpdaterCommandLine(arguments);
    if (!line.accepted)
    {
        std::cout << kUpdaterUsage << std::flush;
        setApplicationReturnValue(1);
        quit();
        return;
    }
    GetRelaunchState().command = line.relaunch;
    if (UpdaterWindow::HasDisplay())
        ReportLostDisplay();
    else
    {
        const std::string display = UserDisplay();
        if (display.empty())
            std::cerr << "updater: no display (DISPLAY is not set); the update goes on without a window" << std::endl;
        else
            std::cerr << "updater: cannot open the display \"" << display << "\"; the update goes on without a window"
                      << std::endl;
    }
    lookAndFeel = std::make_unique<UpdaterLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());
    window = std::make_unique<UpdaterWindow>(line.sku, line.server, line.affinity);
    if (!window->Start())
    {
        // Shown, the reason stays until the user quits; else it is on standard error already.
        setApplicationReturnValue(1);
        if (!window->isVisible())
            quit();
    }
}

void JUCEUpdaterApplication::shutdown()
{
    if (window)
    {
        RelaunchState& relaunch = GetRelaunchState();
        relaunch.requested = window->IsRelaunchRequested();
        if (!window->IsInstallCompleted() && !relaunch.command.empty())
            relaunch.command.push_back(kDisableAutoUpdate);
        window.reset();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void JUCEUpdaterApplication::unhandledException(const std::exception* exception, const juce::String&, int)
{
    KLOG("updater", kLogError, "Unhandled exception: ", exception != nullptr ? exception->what() : "unknown");
}

int RunUpdater(int argc, const char* argv[])
{
    KeepToolkitToUserDisplay();
    SetUpLog();
    juce::JUCEApplicationBase::createInstance = &CreateUpdaterApplication;
    const int status = juce::JUCEApplicationBase::main(argc, argv);
    const RelaunchState& relaunch = GetRelaunchState();
    if (status == 0 && relaunch.requested && !relaunch.command.empty())
    {
        RestoreUserDisplay();
        RelaunchProcess(relaunch.command);
        return 1; // the relaunch could not be started (standard error says why)
    }
    CLog::DestroyInstance();
    return status;
}

} // namespace Korvane::Updater
