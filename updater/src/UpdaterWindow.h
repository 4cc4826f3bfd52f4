#pragma once
// The updater's window: it owns the update manager for the run, follows the one product named on
// the command line through download and install, and then asks the application to quit.

#include "UpdaterPanel.h"

#include "UpdateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Korvane::Updater
{

/// Runs on JUCE's message thread. The message thread never waits on its own: requests have
/// time-outs, downloads and installs run on their own threads, and a retry waits on the timer.
class UpdaterWindow : public juce::DocumentWindow,
                      public Korvane::IEventListener<Korvane::UpdateManager::ProductChangedEvent>,
                      public juce::Timer
{
public:
    UpdaterWindow(const std::string& sku, const std::string& server, const std::string& affinity);
    ~UpdaterWindow() override;

    /// Registers the product, starts its download and shows the window (on a display); false when
    /// the product is unknown, in state "unknown" or "error", or its download cannot start: the
    /// reason then goes to standard error and, on a display, the window shows it with "Quit".
    virtual bool Start();
    /// Stops the timer and the product-change events.
    virtual void Stop();

    void OnEvent(const Korvane::UpdateManager::ProductChangedEvent& event) override;
    void timerCallback() override;
    /// Asks the application to quit.
    void closeButtonPressed() override;

    /// Whether the toolkit has a screen to show windows on (false when no display is named or the
    /// named one cannot be opened).
    static bool HasDisplay();

    bool IsRelaunchRequested() const { return relaunchRequested; }
    bool IsInstallCompleted() const { return installCompleted; }
    UpdaterPanel& GetPanel() { return panel; }

    /// The pause before a paused or interrupted download is launched again, and how many times.
    static constexpr int kRetryDelayMs = 200;
    static constexpr int kMaxRetries = 5;

private:
    class SecondaryWindow : public juce::DocumentWindow
    {
    public:
        SecondaryWindow();
        void closeButtonPressed() override { setVisible(false); }
    };

    /// Shows the window when there is a display to show it on.
    void Show();
    /// Says why the update cannot begin (log, standard error, the window); answers false.
    bool Refuse(const std::string& cause);
    void HandleProductState();
    void HandleFailure(bool fromTimer);
    void FailUpdate();
    void LaunchInstaller();
    double DownloadProgress();

    UpdaterPanel panel;
    SecondaryWindow logWindow;
    Korvane::UpdateManager::UpdateManager updateManager;
    bool quitRequested = false;
    Korvane::UpdateManager::ProductKey productKey;
    bool relaunchRequested = false;
    bool installCompleted = false;
    bool installStarted = false;
    int32_t retryCount = 0;
    /// When the next retry is due (milliseconds counter), or 0.
    juce::uint32 retryDue = 0;
};

} // namespace Korvane::Updater
