#pragma once
// The firmware update of the synthesizer as the editor runs it: the synthesizer's version found on
// the bus, the latest version looked up on the resources server while this instance is the active
// one, and an update (from a package file or the latest download) flashed by a job of its own,
// followed by a 100 ms timer until the synthesizer is back. Nothing here waits on the message
// thread: the download, the flash and the restart wait run on their own threads, and the file
// chooser is asynchronous. Only its end waits, bounded, for the server session's thread to end.

#include "controller/InstanceState.h"
#include "firmware/FirmwareFlashJob.h"
#include "firmware/FirmwareServerSession.h"
#include "firmware/FirmwareUpdateSettings.h"
#include "firmware/FirmwareVersion.h"

#include <DFUUpdater.h>
#include <midi/UsbMidiDeviceManager.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Korvane::QuartonyxEditor
{
/// What the controller shows through its view (the view's signals, progress and versions).
class FirmwareUpdaterView
{
public:
    virtual ~FirmwareUpdaterView() = default;
    /// The view's signals "UpdateInProgress", "CloseAllowed", "UpdateAvailable" (0 or 1) and
    /// "LatestFWVersionChanged" (text).
    virtual void EmitSignal(const std::string& name, int value) = 0;
    virtual void EmitSignal(const std::string& name, const std::string& value) = 0;
    virtual void SetProgress(const std::string& text, float progress) = 0;
    virtual void ShowFirmwareVersions(const FirmwareVersion& current, const FirmwareVersion& expected,
                                      bool bypassed) = 0;
    virtual void ResetToIdle() = 0;
    /// The popup around the view closes on a click outside it and on Escape (off while flashing
    /// and while the firmware is not the expected one).
    virtual void SetCloseOnClick(bool closes) = 0;
};

/// Seams of the firmware updater's controller (tests replace them).
struct FirmwareUpdaterOptions
{
    FirmwareUpdateSettings settings = ReadFirmwareUpdateSettings();
    DFUUpdater::DeviceManagerFactory factory = DFUUpdater::DefaultDeviceManagerFactory();
    /// Runs a call on the message thread later (juce::MessageManager::callAsync).
    std::function<void(std::function<void()>)> post;
    /// Asks the user for a package file and calls back with its path ("" when cancelled);
    /// default: an asynchronous native chooser.
    std::function<void(std::function<void(const std::string&)>)> choosePackage;
    /// The 100 ms timer runs (tests call Tick themselves).
    bool useTimer = true;
    /// Listens to the process-wide USB MIDI device manager.
    bool listenToUsb = true;
    /// Talks to the resources server.
    bool useServer = true;
};

class FirmwareUpdaterController : public Utils::IInstanceStateListener,
                                  public UsbMidiDeviceManager::Listener,
                                  private juce::Timer
{
public:
    enum Phase : int32_t
    {
        kIdle = 0,
        kDownloading = 1,
        kFlashing = 2,
        kRestarting = 3
    };

    using Options = FirmwareUpdaterOptions;
    /// How long the controller's end waits for its server session's thread to end.
    static constexpr std::chrono::milliseconds kSessionEndBound {3000};

    /// `view` may be null (no layout places the view); it must outlive the controller.
    explicit FirmwareUpdaterController(FirmwareUpdaterView* view = nullptr, Options options = Options());
    ~FirmwareUpdaterController() override;
    FirmwareUpdaterController(const FirmwareUpdaterController&) = delete;
    FirmwareUpdaterController& operator=(const FirmwareUpdaterController&) = delete;

    /// Message thread.
    void InstanceStateChanged(Utils::InstanceState state) override;
    Utils::InstanceState GetInstanceState() const { return mInstanceState; }

    /// The update's phase: kIdle, else the step the running update is in. Any thread.
    int32_t GetUpdateState() const { return mPhase; }
    bool IsUpdateRunning() const { return mPhase.load() != kIdle; }
    /// Sets the phase as it is (tests of the controller's callers).
    void SetUpdateState(int32_t phase) { mPhase = phase; }

    /// The view's "UpdateFromFile" slot: the chooser, then the flash. Refused unless idle.
    bool UpdateFromFile();
    /// The view's "UpdateToLatest" slot: download, check, flash. Refused unless idle.
    bool UpdateToLatest();
    /// Flashes a package; `removePackage`: a staged download, removed once read. Refused unless
    /// idle or without a synthesizer.
    bool FirmwareUpgradeOrUpload(const std::string& packagePath, bool removePackage = false);

    /// Looks for the synthesizer on the bus and reads its version. Message thread.
    void FindDevice();
    FirmwareVersion GetCurrentVersion() const;
    std::string GetLatestVersion() const;
    USB::UniqueDeviceIdentifier GetDevice() const;

    /// The timer's step (every 100 ms while an update runs).
    void Tick();
    /// The status line says how the last update ended (until another update or the view's reset).
    bool IsShowingUpdateOutcome() const { return mShownUpdateResult; }
    /// Asks the resources server again with what is known now (the view's reset, which also
    /// lets the look-ups use the status line again). Message thread.
    void RestartVersionCheck();
    /// No exchange with the resources server runs or is due (true without a server): nothing
    /// more is asked before the next period or the next change here. Message thread.
    bool IsServerSessionIdle() const { return !mSession || mSession->IsIdle(); }

    /// USB MIDI device manager's thread: posted to the message thread.
    void OnDeviceArrived(uint16_t vendorId, uint16_t productId, bool synchronous) override;
    void OnDeviceRemoved(uint16_t vendorId, uint16_t productId) override;

private:
    void timerCallback() override { Tick(); }
    void Post(std::function<void()> call);
    void SetPhase(int32_t phase);
    void ShowVersions();
    void OnLatest(const std::string& latest, const std::string& failure);
    void OnDownloaded(const FirmwareServerSession::DownloadResult& result);
    void EndUpdate(bool success, const std::string& text);
    void UpdateChecking();

    FirmwareUpdaterView* const mView;
    Options mOptions;
    /// Cleared at destruction: calls posted earlier find it false and do nothing.
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
    std::atomic<Utils::InstanceState> mInstanceState {Utils::InstanceState::Inactive};
    std::atomic<int32_t> mPhase {kIdle};
    bool mShownInstall = false;
    /// The status line says why the last look-up failed.
    bool mShownLookUpFailure = false;
    /// The status line says how the last update ended: it stays there, whatever the look-ups
    /// find meanwhile, until the user acts (another update, the view's reset).
    bool mShownUpdateResult = false;

    mutable std::mutex mLock;  // the fields below
    USB::UniqueDeviceIdentifier mDevice;
    FirmwareVersion mCurrentVersion;
    std::string mLatestVersion;

    std::shared_ptr<FirmwareFlashJob> mJob;
    std::shared_ptr<FirmwareServerSession> mSession;
};
} // namespace Korvane::QuartonyxEditor
