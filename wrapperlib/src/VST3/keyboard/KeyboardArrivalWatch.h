#pragma once
// Looks again for a controller keyboard once the plug-in has started: the USB MIDI device
// manager's watch (the one that finds the synthesizer's ports) tells it whenever a device arrives
// or leaves, and it has the message thread look.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Korvane
{
class UsbMidiDeviceManager;
}

namespace Korvane::WrapperLib
{
class KeyboardArrivalWatch
{
public:
    /// `look` runs on the message thread after each change, until the watch goes. Message thread.
    explicit KeyboardArrivalWatch(std::function<void()> look);
    /// Message thread: once it returns `look` is not called again.
    ~KeyboardArrivalWatch();
    KeyboardArrivalWatch(const KeyboardArrivalWatch&) = delete;
    KeyboardArrivalWatch& operator=(const KeyboardArrivalWatch&) = delete;

    /// Whether the device manager tells this watch of its changes (false without one that can).
    bool IsWatching() const { return mToken != 0; }

private:
    struct Shared
    {
        std::atomic<bool> alive {true};
        std::function<void()> look;
    };
    std::shared_ptr<Shared> mShared;
    std::shared_ptr<UsbMidiDeviceManager> mUsb;
    uint64_t mToken = 0;
};
} // namespace Korvane::WrapperLib
