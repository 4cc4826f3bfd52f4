#pragma once
// Follows the USB presence of the virtual devices (simulators) of a folder of virtual ports: one
// watcher connection to each listed device, whose arrival and removal announcements it reports,
// as libusb's hot-plug does for real devices.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace Korvane::VirtualMidi
{
/// Runs a thread of its own from construction to destruction. The folder is listed every
/// 100 ms; a device found there gets a watcher connection, whose announcements reach `report`
/// (key: the device's id; vendor and product id; arrived). A connection that closes reports the
/// device as gone with ids 0 (the receiver knows which ids it had). `report` runs on the
/// watcher's thread.
class VirtualUsbWatcher
{
public:
    using Report = std::function<void(const std::string& key, uint16_t vendorId, uint16_t productId, bool arrived)>;

    /// `folder` empty: DefaultFolder(), read at every listing. `threadName` names the thread.
    VirtualUsbWatcher(std::string folder, Report report, std::string threadName);
    ~VirtualUsbWatcher();
    VirtualUsbWatcher(const VirtualUsbWatcher&) = delete;
    VirtualUsbWatcher& operator=(const VirtualUsbWatcher&) = delete;

    /// The folder listed now.
    std::string Folder() const;

private:
    void Run();

    std::string mFolder;
    Report mReport;
    std::string mThreadName;
    std::atomic<bool> mStopping {false};
    std::thread mThread;
};
} // namespace Korvane::VirtualMidi
