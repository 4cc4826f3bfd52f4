#pragma once
// The device manager over libusb 1.0: hot-plug events queued by libusb's callback and handled on
// an event thread, the open devices, and the DFU update of one device on a worker thread.

#include "device/IDeviceManager.h"
#include "device/LibusbApi.h"
#include "device/LibusbDevice.h"
#include "device/VirtualLibusb.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace Korvane::USB
{
class LibusbDeviceManager : public IDeviceManager
{
public:
    /// A working manager, or a NullDeviceManager (with a log line saying why) when libusb cannot
    /// start, for example on a machine without a USB bus. By default the manager sees libusb's
    /// devices and the virtual ones (the simulator) beside them.
    static std::unique_ptr<IDeviceManager> Create(const LibusbApi& api = DefaultLibusbApi());

    /// Takes over an initialised context.
    LibusbDeviceManager(const LibusbApi& api, libusb_context* context);
    ~LibusbDeviceManager() override;

    bool Refresh() override;
    unsigned GetDeviceCount() override;
    UniqueDeviceIdentifier GetDeviceIdentifier(unsigned index) override;
    std::weak_ptr<IDevice> GetDevice(unsigned index) override;
    std::weak_ptr<IDevice> GetDevice(const UniqueDeviceIdentifier& identifier) override;
    std::vector<std::weak_ptr<IDevice>> GetOpenDevices() override;
    UsbResult SetFirmwareFile(const std::string& path) override;
    UsbResult SetFirmwareFile(const std::wstring& path) override;
    UsbResult SaveUploadedFirmware(const std::string& path) override;
    UsbResult EnterDfuMode(unsigned index) override;
    UsbResult EnterDfuMode(const UniqueDeviceIdentifier& identifier) override;
    UsbResult StartDownload(uint16_t imageNumber) override;
    UsbResult StartUpload() override;
    UsbResult GetProgress(DfuProgress& out) override;
    UsbResult LeaveDfuMode(bool sendToApplication) override;
    bool IsInDfuMode() override;

    static int HotplugCallback(libusb_context* context, libusb_device* device, libusb_hotplug_event event,
                               void* userData);
    UniqueDeviceIdentifier MakeIdentifier(libusb_device* device, bool arrived);

private:
    struct DeviceRecord
    {
        libusb_device* device;
        UniqueDeviceIdentifier identifier;
    };
    using DeviceMap = std::map<UniqueDeviceIdentifier, std::shared_ptr<LibusbDevice>, FullIdentifierLess>;

    void EventThreadLoop();
    void HandleHotplug(libusb_device* device, bool arrived);
    std::shared_ptr<LibusbDevice> GetDeviceLocked(unsigned index);
    std::shared_ptr<LibusbDevice> GetDeviceLocked(const UniqueDeviceIdentifier& identifier);
    std::shared_ptr<LibusbDevice> DfuDeviceLocked();
    void JoinWorker();

    const LibusbApi& mApi;
    libusb_context* mContext;
    std::thread mEventThread;
    std::atomic<bool> mStopping {false};
    std::deque<std::pair<libusb_device*, bool>> mHotplugQueue;
    std::mutex mQueueLock;
    libusb_hotplug_callback_handle mHotplugHandle {};
    bool mHotplugRegistered = false;
    std::thread mWorker;
    std::mutex mWorkerLock;
    std::mutex mDevicesLock;
    std::condition_variable mDfuArrivedSignal;
    bool mDfuArrived = false;
    std::unique_ptr<UniqueDeviceIdentifier> mDfuIdentifier;
    std::vector<DeviceRecord> mRecords;
    DeviceMap mOpenDevices;
    std::string mFirmwarePath;
    std::string mUploadPath;
};
} // namespace Korvane::USB
