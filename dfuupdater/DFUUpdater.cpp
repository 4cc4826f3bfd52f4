#include "DFUUpdater.h"

#include <device/LibusbDeviceManager.h>
#include <device/UsbTypes.h>

#include <CLog.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace Korvane::DFUUpdater
{
using namespace Korvane::USB;

DeviceManagerFactory DefaultDeviceManagerFactory()
{
    return [] { return LibusbDeviceManager::Create(); };
}

DFUUpdater::DFUUpdater(DeviceManagerFactory factory) : mFactory(factory ? std::move(factory) : DefaultDeviceManagerFactory())
{
}

DFUUpdater::~DFUUpdater() { mDeviceManager.reset(); }

UniqueDeviceIdentifier DFUUpdater::GetCurrentDevice() const
{
    std::lock_guard<std::mutex> lock(mCurrentLock);
    return mCurrentDevice;
}

void DFUUpdater::SetCurrentDevice(const UniqueDeviceIdentifier& identifier)
{
    std::lock_guard<std::mutex> lock(mCurrentLock);
    mCurrentDevice = identifier;
}

UniqueDeviceIdentifier DFUUpdater::ChooseDevice(const UniqueDeviceIdentifier& requested, std::string& error)
{
    const unsigned count = mDeviceManager->GetDeviceCount();
    KLOG("usb", kLogDebug, "DFUUpdater: device count = ", count);
    std::vector<UniqueDeviceIdentifier> candidates;
    for (unsigned i = 0; i < count; ++i)
    {
        const UniqueDeviceIdentifier id = mDeviceManager->GetDeviceIdentifier(i);
        if (id.vid != MakerUsbVendorId || id.pid != mProductId)
            continue;
        if (!requested.serial.empty() && id.serial != requested.serial)
            continue;
        candidates.push_back(id);
    }
    if (candidates.empty())
    {
        error = "Failed to init DeviceManager";
        return {};
    }
    if (candidates.size() > 1)
    {
        // The same place on the bus tells them apart; without it the choice would be a guess.
        auto same = std::find_if(candidates.begin(), candidates.end(),
                                 [&](const UniqueDeviceIdentifier& c) { return !requested.uid.empty() && c.uid == requested.uid; });
        if (same != candidates.end())
            return *same;
        error = "Several devices of this model are connected: the one to update cannot be told apart. Connect only "
                "the synthesizer to update.";
        return {};
    }
    return candidates.front();
}

UpdateResult DFUUpdater::UpdateFirmware(const UniqueDeviceIdentifier& device, const std::string& packagePath)
{
    try
    {
        KLOG("usb", kLogInfo, "Burning ", packagePath, " on device ", device.ToString());
        mProgress = 0.0f;
        FirmwarePackage package;
        UpdateResult unpacked = ReadFirmwarePackage(packagePath, device.pid, package);
        if (!unpacked.success)
        {
            KLOG("usb", kLogError, "The firmware package ", packagePath, " is refused: ", unpacked.message);
            if (unpacked.refusal == UpdateResult::Refusal::None)
                unpacked.refusal = UpdateResult::Refusal::Package;
            return unpacked;
        }
        SetCurrentDevice(device);
        mProductId = device.pid;

        mDeviceManager.reset();
        mDeviceManager = mFactory();
        if (!mDeviceManager)
            return UpdateResult::Refused(UpdateResult::Refusal::Device, "Failed to init DeviceManager");
        mDeviceManager->Refresh();
        mDeviceManager->AddListener(this);
        SetCurrentDevice({});

        std::string error;
        const UniqueDeviceIdentifier chosen = ChooseDevice(device, error);
        if (chosen.pid == -1)
            return UpdateResult::Refused(UpdateResult::Refusal::Device, error);
        SetCurrentDevice(chosen);

        mImageCount = package.images.size();
        mImageIndex = 0;
        mProgress = 0.0f;
        for (const FirmwareImage& image : package.images)
        {
            if (package.method != UpdateMethod::Dfu)
                return UpdateResult::Refused(UpdateResult::Refusal::Package, "Upgrade mode not supported");
            UpdateResult burnt = BurnImage(*mDeviceManager, chosen, package.ImagePath(image), image.imageNumber,
                                           mImageIndex == 0, mImageIndex + 1 == mImageCount);
            if (!burnt.success)
                return burnt;
            ++mImageIndex;
        }
        mProgress = 1.0f;
        return UpdateResult::Ok();
    }
    catch (const std::exception& e)
    {
        return UpdateResult::Failure(std::string("Firmware update failed: ") + e.what());
    }
}

UpdateResult DFUUpdater::BurnImage(IDeviceManager& manager, const UniqueDeviceIdentifier& device,
                                   const std::string& imagePath, int imageNumber, bool first, bool last)
{
    const float count = static_cast<float>(std::max<uint64_t>(1, mImageCount));
    const float base = static_cast<float>(mImageIndex) / count;
    const std::string deviceText = device.ToString();
    if (first)
    {
        const UsbResult entered = manager.EnterDfuMode(device);
        if (entered != Success)
        {
            manager.LeaveDfuMode(true);
            return UpdateResult::Failure("Failed to enter DFU mode for device " + deviceText);
        }
    }
    if (manager.SetFirmwareFile(imagePath) != Success)
    {
        // The image was checked before: a device in DFU mode is not left there.
        manager.LeaveDfuMode(true);
        return UpdateResult::Failure("Failed to load firmware file '" + imagePath + "' into memory.");
    }
    if (manager.StartDownload(static_cast<uint16_t>(imageNumber)) != Success)
    {
        manager.LeaveDfuMode(true);
        return UpdateResult::Failure("Failed to start firmware download for device " + deviceText);
    }

    UpdateResult result = UpdateResult::Failure("Firmware download failed for device " + deviceText);
    int answers = 0;
    uint32_t lastTransferred = 0;
    auto lastMove = std::chrono::steady_clock::now();
    for (;;)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(mTimeouts.pollMs));
        DfuProgress progress;
        const UsbResult queried = manager.GetProgress(progress);
        if (queried != Success)
        {
            result = UpdateResult::Failure("Firmware download failed for device " + deviceText +
                                           ". Reason: " + UsbResultTexts[queried]);
            break;
        }
        if (progress.transferred != lastTransferred)
        {
            lastTransferred = progress.transferred;
            lastMove = std::chrono::steady_clock::now();
        }
        if (progress.state == InProgress)
        {
            // A total of 0 or 0xFFFFFFFF is not known yet.
            if (progress.total != 0 && progress.total != 0xFFFFFFFFu)
            {
                const float share = std::min(1.0f, static_cast<float>(progress.transferred) /
                                                        static_cast<float>(progress.total));
                mProgress = std::clamp(base + share / count, 0.0f, 1.0f);
            }
            if (answers++ % 20 == 0)
            {
                std::ostringstream line;
                line << "Firmware Update Progress: " << mProgress.load();
                KLOG("usb", kLogNotice, line.str());
            }
        }
        if (progress.state == EnteringAppMode || progress.state == Finished || progress.state == Failed)
        {
            KLOG("usb", kLogNotice, "Finished: ", progress.state);
            if (progress.state == Failed)
                result = UpdateResult::Failure(progress.status != 0
                                                   ? DfuStatusText(progress.status)
                                                   : std::string("DFU Status is OK. The device may have been disconected."));
            else
                result = UpdateResult::Ok("Firmware download successful for device " + deviceText);
            break;
        }
        if (std::chrono::steady_clock::now() - lastMove > std::chrono::milliseconds(mTimeouts.stallMs))
        {
            result = UpdateResult::Failure("Firmware download failed for device " + deviceText +
                                           ". Reason: " + UsbResultTexts[Timeout]);
            break;
        }
    }
    // After the last image (and after any failure) the device goes back to its application.
    manager.LeaveDfuMode(last || !result.success);
    return result;
}

void DFUUpdater::OnDeviceConnectionChanged(const UniqueDeviceIdentifier& identifier, bool connected)
{
    KLOG("usb", kLogInfo, "device connection changed, unique device identifier: ", identifier.ToString());
    KLOG("usb", kLogInfo, connected ? " is " : " was ", "connected.");
    const UniqueDeviceIdentifier current = GetCurrentDevice();
    const bool currentSet = current.pid != -1;
    const bool same = currentSet && current == identifier;
    if (!connected)
    {
        if (same)
            KLOG("usb", kLogInfo, " unplugging current device");
        else
            KLOG("usb", kLogInfo, "A device has been disconnected that is supported... but was not the current device .... ",
                 identifier.ToString());
        return;
    }
    KLOG("usb", kLogInfo, " plugging a device", identifier.ToString());
    if (same)
        KLOG("usb", kLogInfo, " RE plugging a device previously selected");
    else if (!currentSet)
        KLOG("usb", kLogInfo, " plugging a NEW device.");
}
} // namespace Korvane::DFUUpdater
