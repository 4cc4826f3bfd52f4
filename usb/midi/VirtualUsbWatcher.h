#pragma once
// Follows the USB presence of the virtual devices (simulators) of a folder of virtual ports: one
// watcher connection to each listed device, whose arrival and removal announcements it reports,
// as libusb's hot-plug does for real devices.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace Korvane::VirtualMidi
{
/// Runs a thread of its own from construction to destruction. The folder is listed at the start
/// and again whenever an entry appears in it or its mode changes (inotify; for a folder that
/// does not exist yet, on the nearest folder above it), a device's connection closes, and for an
/// empty `folder` whenever
/// SetProcessFolder changes the process's folder; while the folder cannot be watched or a listed
/// device refuses the connection, every 100 ms as well. A device found there gets a watcher
/// connection, whose announcements reach `report` (key: the device's id; vendor and product id;
/// arrived); a device whose description gives no USB ids is reported arrived with ids 0 once
/// connected. A connection that closes reports the device as gone with ids 0 (the receiver knows
/// which ids it had). `report` runs on the watcher's thread. Between listings the thread sleeps
/// until a connection has something to read, the folder changes, a due listing or the watcher
/// goes. A change of the environment alone is seen at the next listing.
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

    static constexpr std::chrono::milliseconds kListingPeriod {100};
    /// How often the thread has listed the folder, and how often it has woken (each pass of its
    /// loop), so far.
    uint64_t ListingCount() const { return mListings.load(std::memory_order_relaxed); }
    uint64_t PassCount() const { return mPasses.load(std::memory_order_relaxed); }
    /// Whether the thread is waiting with no period, for a change alone (the folder watched and
    /// every listed device connected): set before that wait, cleared when it ends.
    bool IsWaitingForAChange() const { return mWaitingForChange.load(std::memory_order_acquire); }

private:
    void Run();

    std::string mFolder;
    Report mReport;
    std::string mThreadName;
    std::atomic<bool> mStopping {false};
    /// Written by the destructor: ends the thread's wait at once.
    int mWakeFd = -1;
    std::atomic<uint64_t> mListings {0};
    std::atomic<uint64_t> mPasses {0};
    std::atomic<bool> mWaitingForChange {false};
    std::thread mThread;
};
} // namespace Korvane::VirtualMidi
