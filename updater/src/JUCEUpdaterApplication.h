#pragma once
// The updater program: its JUCE application object and its entry point.

#include "UpdaterLookAndFeel.h"
#include "UpdaterWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvane::Updater
{

class JUCEUpdaterApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Updater"; }
    const juce::String getApplicationVersion() override { return "2.7.1.2466"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    /// Reads the command line and starts the window; a refused command line or an update that
    /// cannot start ends the program with status 1.
    void initialise(const juce::String& commandLine) override;
    /// Hands the window's result to the relaunch and deletes the window.
    void shutdown() override;
    void anotherInstanceStarted(const juce::String&) override {}
    void unhandledException(const std::exception* exception, const juce::String& file, int line) override;

private:
    std::unique_ptr<UpdaterWindow> window;
    std::unique_ptr<UpdaterLookAndFeel> lookAndFeel;
};

/// The whole program: runs the application, then relaunches the product when asked; answers the
/// exit status (1 for a refused command line, an update that could not start or a relaunch that
/// could not be started).
int RunUpdater(int argc, const char* argv[]);

} // namespace Korvane::Updater
