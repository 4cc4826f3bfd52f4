#include "UpdaterWindow.h"

#include "ProductState.h"
#include "UpdateSettings.h"
#include "UserDisplay.h"

#include "CLog.h"

#include <iostream>

namespace um = Korvane::UpdateManager;

namespace Korvane::Updater
{
namespace
{
std::string ServerOrDefault(const std::string& server)
{
    return server.empty() ? um::ReadUpdateSettings().serverUrl : server;
}
} // namespace

UpdaterWindow::SecondaryWindow::SecondaryWindow()
    : juce::DocumentWindow("Log window", juce::Colour(0xFFFFFFFF), juce::DocumentWindow::allButtons, true)
{
}

UpdaterWindow::UpdaterWindow(const std::string& sku, const std::string& server, const std::string& affinity,
                             int answerWithin)
    : juce::DocumentWindow("Auto Update", juce::Colour(0xFFD3D3D3), juce::DocumentWindow::closeButton, true),
      panel("main", [this] { LaunchInstaller(); }, [this] { closeButtonPressed(); }),
      updateManager("", ServerOrDefault(server), "linux", 0), productKey(sku, "soft"), answerWithinMs(answerWithin)
{
    if (!affinity.empty())
        updateManager.SetRequestHeaders({{um::ReadUpdateSettings().affinityHeader, affinity}});
}

UpdaterWindow::~UpdaterWindow()
{
    Stop();
    clearContentComponent();
}

bool UpdaterWindow::HasDisplay()
{
    // Without a display named there is none to show on (the toolkit opens none either).
    if (UserDisplay().empty())
        return false;
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

bool UpdaterWindow::Start()
{
    try
    {
        panel.setBounds(0, 0, 500, 120);
        setBackgroundColour(juce::Colour(0xFFF7F7F7));
        setOpaque(true);
        retryCount = 0;
        // The server may take its whole time-out to answer: the window says what happens from its
        // first frame and stays live meanwhile.
        panel.SetMessage("Looking for the latest version of " + productKey.identifier + "...");
        panel.SetProgress(-1);
        Show();
        // What is installed is what the install record says, not a fixed "0.0".
        const std::string recorded = um::UpdateManager::ReadInstalledVersion("", productKey.identifier);
        const um::ProductDescription description(productKey, productKey.identifier, recorded.empty() ? "0.0" : recorded,
                                                 "");
        lookUp = std::thread([this, description] {
            try
            {
                updateManager.AddProduct(description);
            }
            catch (const std::exception& exception)
            {
                lookUpError = exception.what();
            }
            lookUpDone = true;
        });
        startTimer(50);
        return true;
    }
    catch (const std::exception& exception)
    {
        return Refuse(exception.what());
    }
}

void UpdaterWindow::BeginDownload()
{
    try
    {
        if (!lookUpError.empty())
        {
            Refuse(lookUpError);
            return;
        }
        updateManager.AddListener(static_cast<IEventListener<um::ProductChangedEvent>*>(this));
        const int32_t state = updateManager.GetProduct(productKey).installer.GetState();
        if (state == um::kStateUnknown || state == um::kStateError)
        {
            const std::string& cause = updateManager.GetLastRequestFailure();
            Refuse(cause.empty() ? "the server gives no version of it" : cause);
            return;
        }
        if (!updateManager.LaunchDownload(productKey, um::kLaunchRestart, "", ""))
        {
            Refuse("its download cannot start");
            return;
        }
        panel.SetMessage("Downloading latest version...");
        panel.SetProgress(0);
    }
    catch (const std::exception& exception)
    {
        Refuse(exception.what());
    }
}

void UpdaterWindow::Show()
{
    // Without a display the update runs all the same: only its log and standard error tell.
    if (!HasDisplay())
        return;
    setUsingNativeTitleBar(false);
    setTitleBarHeight(46);
    setTitleBarTextCentred(true);
    setContentNonOwned(&panel, true);
    centreWithSize(getWidth(), getHeight());
    setVisible(true);
    toFront(true);
    setAlwaysOnTop(true);
}

bool UpdaterWindow::Refuse(const std::string& cause)
{
    const std::string text = "No update of " + productKey.identifier + ": " + cause;
    KLOG("updater", kLogError, text);
    std::cerr << "updater: " << text << std::endl;
    refused = true;
    stopTimer();
    panel.SetMessage(text + ".");
    panel.SetProgress(0);
    panel.ShowButtons(true);
    panel.GetLaunchInstallerButton().setVisible(false);
    Show();
    if (!isVisible())
    {
        // Nobody can read it: standard error has said it, the updater ends.
        closeButtonPressed();
        return false;
    }
    // The user who sees the window reads why nothing happens; it ends with "Quit" or its close
    // button, or by itself when nobody has answered within the bound (an unattended run).
    answerDue = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(answerWithinMs);
    startTimer(50);
    return false;
}

void UpdaterWindow::Stop()
{
    stopTimer();
    if (lookUp.joinable())
    {
        if (!lookUpDone)
            KLOG("updater", kLogInfo, "Waiting for the look-up of ", productKey.identifier, " to end (its time-out)");
        lookUp.join();
    }
    updateManager.RemoveListener(static_cast<IEventListener<um::ProductChangedEvent>*>(this));
}

void UpdaterWindow::closeButtonPressed()
{
    endRequested = true;
    if (auto* application = juce::JUCEApplicationBase::getInstance())
    {
        if (refused)
            application->setApplicationReturnValue(1);
        application->quit();
    }
}

double UpdaterWindow::DownloadProgress()
{
    return updateManager.GetProduct(productKey).downloader->GetOverallProgress();
}

void UpdaterWindow::FailUpdate()
{
    panel.SetMessage("Update failed.");
    quitRequested = true;
    relaunchRequested = true;
}

void UpdaterWindow::HandleFailure(bool fromTimer)
{
    if (!fromTimer)
        panel.SetProgress(0);
    if (installStarted)
    {
        panel.SetMessage("Install failed.");
        panel.ShowButtons(true);
    }
    else if (fromTimer)
    {
        quitRequested = true;
        relaunchRequested = true;
    }
    else
        FailUpdate();
}

void UpdaterWindow::OnEvent(const um::ProductChangedEvent&)
{
    try
    {
        HandleProductState();
    }
    catch (const std::out_of_range&)
    {
        std::cout << "Error: Product " << productKey.identifier << " not found" << std::flush;
        FailUpdate();
    }
    catch (const std::exception& exception)
    {
        KLOG("updater", kLogError, "Product change not handled: ", exception.what());
        FailUpdate();
    }
}

void UpdaterWindow::HandleProductState()
{
    const int32_t state = updateManager.GetProduct(productKey).installer.GetState();
    switch (state)
    {
    case um::kStateUpdateNeeded:
    case um::kStateDownloadInProgress:
        retryCount = 0;
        panel.SetMessage("Downloading latest version...");
        panel.SetProgress(DownloadProgress());
        break;
    case um::kStateDownloadPaused:
    case um::kStateDownloadInterrupted:
        if (retryDue != 0)
            break; // a retry is already on its way
        if (retryCount >= kMaxRetries)
        {
            ++retryCount;
            panel.SetProgress(0);
            FailUpdate();
            break;
        }
        ++retryCount;
        retryDue = juce::Time::getMillisecondCounter() + kRetryDelayMs;
        break;
    case um::kStateDownloadError:
    case um::kStateError:
    case um::kStateInstallError:
        HandleFailure(false);
        break;
    case um::kStateInstallerAvailable:
        if (installStarted)
            break;
        installStarted = true;
        updateManager.LaunchInstall(productKey, true, "", "", "");
        panel.SetMessage("Install in progress...");
        panel.SetProgress(-1);
        break;
    case um::kStateInstallInProgress:
        panel.SetMessage("Install in progress...");
        break;
    case um::kStateInstallComplete:
        if (installCompleted)
            break;
        // The run is over: what the update manager makes of the product from here on (it reads
        // the version installed back) is no longer this window's to follow.
        Stop();
        updateManager.CancelDownload(productKey);
        relaunchRequested = true;
        installCompleted = true;
        quitRequested = true;
        closeButtonPressed();
        break;
    default:
        std::cout << "Update status not handled: " << state << std::flush;
        break;
    }
}

void UpdaterWindow::timerCallback()
{
    if (refused)
    {
        if (answerDue != 0 && juce::Time::getMillisecondCounter() >= answerDue)
        {
            answerDue = 0;
            stopTimer();
            const std::string text = "nobody answered within " + std::to_string(answerWithinMs / 1000) +
                                     " s; the updater ends";
            KLOG("updater", kLogError, text);
            std::cerr << "updater: " << text << std::endl;
            closeButtonPressed();
        }
        return;
    }
    if (!lookUpHandled)
    {
        // The update manager is the look-up's until it has ended.
        if (!lookUpDone)
            return;
        lookUpHandled = true;
        lookUp.join();
        BeginDownload();
        return;
    }
    try
    {
        if (retryDue != 0 && juce::Time::getMillisecondCounter() >= retryDue)
        {
            retryDue = 0;
            updateManager.LaunchDownload(productKey, 0, "", "");
        }
        updateManager.UpdateStates();
        updateManager.ProcessInstallResults();
        const int32_t state = updateManager.GetProduct(productKey).installer.GetState();
        if (state == um::kStateDownloadInProgress)
            panel.SetProgress(DownloadProgress());
        else if (state == um::kStateDownloadError || state == um::kStateError || state == um::kStateInstallError)
            HandleFailure(true);
    }
    catch (const std::out_of_range&)
    {
        std::cout << "Error: Product " << productKey.identifier << " not found" << std::flush;
        FailUpdate();
    }
    catch (const std::exception& exception)
    {
        KLOG("updater", kLogError, "Update step failed: ", exception.what());
        FailUpdate();
    }
    if (quitRequested)
        closeButtonPressed();
}

void UpdaterWindow::LaunchInstaller()
{
    try
    {
        updateManager.RefreshProduct(productKey);
        if (updateManager.LaunchInstall(productKey, false, "", "", ""))
            setAlwaysOnTop(false);
    }
    catch (const std::exception& exception)
    {
        KLOG("updater", kLogError, "The installer cannot be launched: ", exception.what());
    }
}

} // namespace Korvane::Updater
