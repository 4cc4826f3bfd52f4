#pragma once
// Writes a firmware package into the synthesizer over USB DFU: the package is unpacked and
// checked whole first, then the device the user chose is found on the bus, switched into DFU mode,
// each image selected, downloaded and its status followed, and finally the device is reset into
// its application.

#include "FirmwarePackage.h"
#include "UpdateResult.h"

#include <device/IDeviceManager.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Korvane::DFUUpdater
{
/// Makes the device manager of an update (the libusb one, unless a test gives another).
using DeviceManagerFactory = std::function<std::unique_ptr<USB::IDeviceManager>()>;

/// The default factory: USB::LibusbDeviceManager::Create().
DeviceManagerFactory DefaultDeviceManagerFactory();

/// Time limits of a burn (tests shorten them).
struct BurnTimeouts
{
    int pollMs = 25;          ///< pause between two status queries
    int stallMs = 90000;      ///< a download whose progress does not move for this long fails
};

/// One update at a time; UpdateFirmware blocks its caller (a worker thread). The progress may be
/// read from any thread while it runs. The device manager of the last update stays until the next
/// one or the updater's end.
class DFUUpdater : public USB::IDeviceManager::Listener
{
public:
    explicit DFUUpdater(DeviceManagerFactory factory = DefaultDeviceManagerFactory());
    ~DFUUpdater();
    DFUUpdater(const DFUUpdater&) = delete;
    DFUUpdater& operator=(const DFUUpdater&) = delete;

    /// Flashes the package into the device. The device is the one of the same vendor, product id
    /// and serial number (any serial when the identifier has none); several candidates without a
    /// serial to tell them apart are refused. Every failure after the device entered DFU mode
    /// asks it to leave DFU mode. Answers "Success" or the failure's text. Never throws.
    UpdateResult UpdateFirmware(const USB::UniqueDeviceIdentifier& device, const std::string& packagePath);

    /// Overall progress of the running update, 0 to 1 (kept after it ends).
    float GetProgress() const { return mProgress.load(); }
    /// The device the running update chose (the empty identifier when none).
    USB::UniqueDeviceIdentifier GetCurrentDevice() const;
    void SetTimeouts(const BurnTimeouts& timeouts) { mTimeouts = timeouts; }

    /// Logs arrivals and departures of the maker's devices. Device manager's event thread.
    void OnDeviceConnectionChanged(const USB::UniqueDeviceIdentifier& identifier, bool connected) override;

    /// Burns one image of the package into the device found by UpdateFirmware.
    UpdateResult BurnImage(USB::IDeviceManager& manager, const USB::UniqueDeviceIdentifier& device,
                           const std::string& imagePath, int imageNumber, bool first, bool last);

private:
    void SetCurrentDevice(const USB::UniqueDeviceIdentifier& identifier);
    /// Chooses the device of the update among the manager's; empty with `error` set when none or
    /// several fit.
    USB::UniqueDeviceIdentifier ChooseDevice(const USB::UniqueDeviceIdentifier& requested, std::string& error);

    DeviceManagerFactory mFactory;
    std::unique_ptr<USB::IDeviceManager> mDeviceManager;
    int32_t mProductId = 0;
    uint64_t mImageCount = 1;
    uint64_t mImageIndex = 0;
    std::atomic<float> mProgress {0.0f};
    mutable std::mutex mCurrentLock;
    USB::UniqueDeviceIdentifier mCurrentDevice;
    BurnTimeouts mTimeouts;
};
} // namespace Korvane::DFUUpdater
