#pragma once
// One firmware update of the synthesizer on a thread of its own: the package flashed through the
// DFU updater, then the wait for the synthesizer to come back in its application. The job lives as
// long as its thread needs it: a view or editor that goes away in the middle does not stop it.

#include "firmware/FirmwareVersion.h"

#include <DFUUpdater.h>

#include <device/DeviceIdentifier.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Korvane::QuartonyxEditor
{
class FirmwareFlashJob : public std::enable_shared_from_this<FirmwareFlashJob>
{
public:
    enum class Stage : int
    {
        Flashing,
        Restarting,
        Finished
    };
    enum class Outcome : int
    {
        Running,
        Refused,   ///< refused before any request to the synthesizer (GetRefusal says why)
        FlashFailed,
        NotBack,   ///< flashed, but the synthesizer did not come back in time
        Succeeded
    };

    struct Settings
    {
        DFUUpdater::DeviceManagerFactory factory;
        int restartWaitMs = 239000;
        int restartPollMs = 250;
        /// The MIDI search waits this long after the synthesizer came back.
        int detectionDelayMs = 5000;
    };

    /// Starts the update. `removePackage`: the package (staged by a download) and its folder are
    /// removed once read. `finished` runs on the job's thread when it ends.
    static std::shared_ptr<FirmwareFlashJob> Start(const USB::UniqueDeviceIdentifier& device, std::string packagePath,
                                                   bool removePackage, Settings settings, std::function<void()> finished);

    /// The job that runs in this process now, if any.
    static std::shared_ptr<FirmwareFlashJob> Current();

    Stage GetStage() const { return mStage.load(); }
    Outcome GetOutcome() const { return mOutcome.load(); }
    /// Overall progress of the flash, 0 to 1.
    float GetProgress() const { return mUpdater.GetProgress(); }
    /// The failure's text (empty while running and after success).
    std::string GetMessage() const;
    /// Why a refused update was refused.
    DFUUpdater::UpdateResult::Refusal GetRefusal() const { return mRefusal.load(); }
    /// The synthesizer's version after it came back (0.0.0 otherwise).
    FirmwareVersion GetVersionAfter() const;
    const USB::UniqueDeviceIdentifier& GetDevice() const { return mDevice; }

private:
    FirmwareFlashJob(const USB::UniqueDeviceIdentifier& device, std::string packagePath, bool removePackage,
                     Settings settings);
    void Run(const std::function<void()>& finished);
    /// Looks for the synthesizer in its application until it is there or the wait is over.
    bool WaitForRestart(FirmwareVersion& version);
    void Finish(Outcome outcome, const std::string& message);

    const USB::UniqueDeviceIdentifier mDevice;
    const std::string mPackagePath;
    const bool mRemovePackage;
    const Settings mSettings;
    DFUUpdater::DFUUpdater mUpdater;
    std::atomic<Stage> mStage {Stage::Flashing};
    std::atomic<Outcome> mOutcome {Outcome::Running};
    std::atomic<DFUUpdater::UpdateResult::Refusal> mRefusal {DFUUpdater::UpdateResult::Refusal::None};
    mutable std::mutex mLock;
    std::string mMessage;
    FirmwareVersion mVersionAfter;
};
} // namespace Korvane::QuartonyxEditor
