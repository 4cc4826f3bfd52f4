#pragma once
// The USB MIDI device manager of Linux: libusb hot-plug for real devices, and the announcements
// of virtual devices (the simulator) read from their sockets. When libusb cannot start (no USB
// bus) it says so once in the log and serves the virtual devices alone.

#include "device/LibusbApi.h"
#include "midi/UsbMidiDeviceManager.h"
#include "midi/VirtualUsbWatcher.h"

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace Korvane
{
class LinuxDeviceManager : public UsbMidiDeviceManager
{
public:
    /// `watchVirtual`: also follow the virtual devices of VirtualMidi::DefaultFolder().
    explicit LinuxDeviceManager(const USB::LibusbApi& api = USB::RealLibusbApi(), bool watchVirtual = true);
    ~LinuxDeviceManager() override;

    void RegisterDevice(uint16_t vendorId, uint16_t productId, bool synchronous) override;
    void UnregisterDevice(uint16_t vendorId, uint16_t productId) override;
    std::vector<std::pair<int, int>> FindMidiEndpoints(uint16_t vendorId, uint16_t productId) override;
    void AddListener(Listener* listener) override;
    void RemoveListener(Listener* listener) override;

    /// A virtual device (key: its id) arrived or left; reported when its ids are watched.
    void ReportVirtualDevice(const std::string& key, uint16_t vendorId, uint16_t productId, bool arrived);
    bool HasLibusb() const { return mContext != nullptr; }

    /// Told, on the manager's threads, whenever any USB device or virtual device arrives or
    /// leaves, watched ids or not: a controller keyboard, whose ids nobody registers, is looked
    /// for then. Answers the token RemoveDevicesChangedListener takes.
    uint64_t AddDevicesChangedListener(std::function<void()> listener);
    /// When it returns, that listener is not running and will not be called again.
    void RemoveDevicesChangedListener(uint64_t token);

    /// Names of an attached USB device of these ids: of the first whose manufacturer and product
    /// both read, the names that the generic USB MIDI driver gives ("Generic", "USB MIDI Device")
    /// in place of one that stays empty. False when no device of these ids is attached.
    bool ReadUsbDeviceNames(uint16_t vendorId, uint16_t productId, std::string& manufacturer, std::string& product);

private:
    static int HotplugCallback(libusb_context* context, libusb_device* device, libusb_hotplug_event event,
                               void* userData);
    void EventThread();
    bool IsWatched(uint16_t vendorId, uint16_t productId);
    void Report(uint16_t vendorId, uint16_t productId, bool arrived, bool synchronous);
    void ReportDevicesChanged();

    const USB::LibusbApi& mApi;
    libusb_context* mContext = nullptr;
    libusb_hotplug_callback_handle mHotplugHandle {};
    bool mHotplugRegistered = false;
    std::atomic<bool> mStopping {false};
    std::thread mEventThread;
    std::unique_ptr<VirtualMidi::VirtualUsbWatcher> mVirtualWatcher;

    std::mutex mWatchedLock;
    std::set<uint32_t> mWatched;
    std::recursive_mutex mListenersLock;
    std::list<Listener*> mListeners;
    std::mutex mChangedLock;
    std::map<uint64_t, std::function<void()>> mChangedListeners;
    uint64_t mNextChangedToken = 1;
    std::mutex mVirtualLock;
    std::map<std::string, std::pair<uint16_t, uint16_t>> mVirtualPresent;
};

/// The USB MIDI device manager of this platform under its other name.
using MacDeviceManager = LinuxDeviceManager;
} // namespace Korvane
