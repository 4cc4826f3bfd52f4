#pragma once
// The updater's window: it owns the update manager for the run, follows the one product named on
// the command line through download and install, and then asks the application to quit.

#include "UpdaterPanel.h"

#include "UpdateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <string>
#include <thread>

namespace Korvane::Updater
{

/// Runs on JUCE's message thread. The message thread never waits on its own: requests have
/// time-outs, downloads and installs run on their own threads, and a retry waits on the timer.
class UpdaterWindow : public juce::DocumentWindow,
                      public Korvane::IEventListener<Korvane::UpdateManager::ProductChangedEvent>,
                      public juce::Timer
{
public:
    /// How long a reason shown with "Quit" waits for the user before the updater ends by itself.
    static constexpr int kAnswerWithinMs = 120000;

    /// `answerWithinMs`: how long a refusal shown on a display waits for the user's "Quit".
    UpdaterWindow(const std::string& sku, const std::string& server, const std::string& affinity,
                  int answerWithinMs = kAnswerWithinMs);
    ~UpdaterWindow() override;

    /// Shows the window (on a display) saying that the latest version is being looked for, and
    /// asks the server on a thread of its own, returning at once. Once the server has answered,
    /// the product's download starts. A product that is unknown, in state "unknown" or "error",
    /// or whose download cannot start is refused: the reason goes to standard error and, on a
    /// display, the window shows it with "Quit" until the user quits or `answerWithinMs` has
    /// passed; without a display the updater ends at once. Either way it ends with status 1.
    /// False when the look-up could not even begin (refused as above).
    virtual bool Start();
    /// Stops the timer and the product-change events, and waits for the look-up (its requests
    /// have time-outs).
    virtual void Stop();
    /// The update was refused before it began (the reason said): the updater ends with status 1.
    bool IsRefused() const { return refused; }
    /// The updater has asked to end (the user, the end of the update, or a refusal nobody answered).
    bool IsEndRequested() const { return endRequested; }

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
    /// The look-up's end, on the message thread: the download starts, or the update is refused.
    void BeginDownload();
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
    const int answerWithinMs;
    /// When a refusal shown to the user ends the updater by itself (milliseconds counter), or 0.
    juce::uint32 answerDue = 0;
    bool refused = false;
    bool endRequested = false;
    /// The server's look-up (UpdateManager::AddProduct), on a thread of its own; the message
    /// thread leaves the update manager alone until `lookUpDone`, and then reads `lookUpError`.
    std::thread lookUp;
    std::atomic<bool> lookUpDone {false};
    bool lookUpHandled = false;
    std::string lookUpError;
};

} // namespace Korvane::Updater
