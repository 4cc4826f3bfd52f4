#include "firmware/FirmwareFlashJob.h"

#include "firmware/BackgroundThreads.h"
#include "firmware/FirmwareServerSession.h"

#include <device/UsbTypes.h>
#include <midi/MidiDevices.h>

#include <CLog.h>

#include <chrono>
#include <thread>

namespace Korvane::QuartonyxEditor
{
namespace
{
std::mutex gCurrentLock;
std::weak_ptr<FirmwareFlashJob> gCurrent;
} // namespace

std::shared_ptr<FirmwareFlashJob> FirmwareFlashJob::Start(const USB::UniqueDeviceIdentifier& device,
                                                          std::string packagePath, bool removePackage,
                                                          Settings settings, std::function<void()> finished)
{
    std::shared_ptr<FirmwareFlashJob> job(
        new FirmwareFlashJob(device, std::move(packagePath), removePackage, std::move(settings)));
    {
        std::lock_guard<std::mutex> lock(gCurrentLock);
        gCurrent = job;
    }
    BackgroundThreads::Start("FirmwareFlash", [job, finished = std::move(finished)] { job->Run(finished); });
    return job;
}

std::shared_ptr<FirmwareFlashJob> FirmwareFlashJob::Current()
{
    std::lock_guard<std::mutex> lock(gCurrentLock);
    auto job = gCurrent.lock();
    return job != nullptr && job->GetStage() != Stage::Finished ? job : nullptr;
}

FirmwareFlashJob::FirmwareFlashJob(const USB::UniqueDeviceIdentifier& device, std::string packagePath,
                                   bool removePackage, Settings settings)
    : mDevice(device),
      mPackagePath(std::move(packagePath)),
      mRemovePackage(removePackage),
      mSettings(std::move(settings)),
      mUpdater(mSettings.factory)
{
}

std::string FirmwareFlashJob::GetMessage() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mMessage;
}

FirmwareVersion FirmwareFlashJob::GetVersionAfter() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mVersionAfter;
}

void FirmwareFlashJob::Finish(Outcome outcome, const std::string& message)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mMessage = message;
    }
    mOutcome = outcome;
    mStage = Stage::Finished;
}

void FirmwareFlashJob::Run(const std::function<void()>& finished)
{
    const DFUUpdater::UpdateResult result = mUpdater.UpdateFirmware(mDevice, mPackagePath);
    if (mRemovePackage)
        FirmwareServerSession::RemoveStagedPackage(mPackagePath);
    if (!result.success)
    {
        KLOG("usb", kLogError, "Firmware download failed for device ", mDevice.ToString(), ".");
        mRefusal = result.refusal;
        Finish(result.refusal == DFUUpdater::UpdateResult::Refusal::None ? Outcome::FlashFailed : Outcome::Refused,
               result.message);
    }
    else
    {
        KLOG("usb", kLogNotice, "Firmware download succeeded for device ", mDevice.ToString(), ".");
        mStage = Stage::Restarting;
        FirmwareVersion version;
        const bool back = WaitForRestart(version);
        {
            std::lock_guard<std::mutex> lock(mLock);
            mVersionAfter = version;
        }
        if (back)
            Finish(Outcome::Succeeded, {});
        else
        {
            KLOG("update", kLogError, "The synthesizer did not come back within ", mSettings.restartWaitMs / 1000,
                 " s after the firmware update");
            Finish(Outcome::NotBack, "The synthesizer did not come back after the update.");
        }
    }
    if (finished)
        finished();
}

bool FirmwareFlashJob::WaitForRestart(FirmwareVersion& version)
{
    // The MIDI search that follows the synthesizer's return waits until it has settled.
    CRefCountedSingleton<MidiDevices>::Ref devices;
    devices->SetDetectionDelay(mSettings.detectionDelayMs);
    bool back = false;
    auto manager = mSettings.factory ? mSettings.factory() : nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mSettings.restartWaitMs);
    // The synthesizer is looked for on the bus itself: an arrival at any moment of the update
    // counts, also one before this wait began.
    while (manager != nullptr && !back && std::chrono::steady_clock::now() < deadline)
    {
        manager->Refresh();
        for (unsigned i = 0; i < manager->GetDeviceCount() && !back; ++i)
        {
            const USB::UniqueDeviceIdentifier id = manager->GetDeviceIdentifier(i);
            if (id.vid != USB::MakerUsbVendorId || id.pid != mDevice.pid ||
                (!mDevice.serial.empty() && id.serial != mDevice.serial))
                continue;
            auto device = manager->GetDevice(i).lock();
            libusb_device_descriptor descriptor {};
            if (device == nullptr || device->GetDeviceDescriptor(descriptor) != USB::Success)
                continue;
            const FirmwareVersion found = FirmwareVersion::FromDeviceRelease(descriptor.bcdDevice);
            // Major 0 is the bootloader: the device is still (or again) in DFU mode.
            if (found.major != 0)
            {
                version = found;
                back = true;
            }
        }
        if (!back)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, mSettings.restartPollMs)));
    }
    devices->SetDetectionDelay(0);
    return back;
}
} // namespace Korvane::QuartonyxEditor
