#include "VST3/keyboard/KeyboardArrivalWatch.h"

#include <midi/LinuxDeviceManager.h>

#include <CLog.h>

#include <juce_events/juce_events.h>

namespace Korvane::WrapperLib
{
KeyboardArrivalWatch::KeyboardArrivalWatch(std::function<void()> look) : mShared(std::make_shared<Shared>())
{
    mShared->look = std::move(look);
    mUsb = UsbMidiDeviceManager::GetShared();
    auto* devices = dynamic_cast<LinuxDeviceManager*>(mUsb.get());
    if (devices == nullptr)
    {
        KLOG("controllers", kLogWarning, "No device watch: a controller keyboard is looked for at the start only");
        return;
    }
    // The manager's thread only posts; the look runs where the keyboard's output lives.
    mToken = devices->AddDevicesChangedListener([shared = mShared] {
        juce::MessageManager::callAsync([shared] {
            if (shared->alive.load(std::memory_order_acquire))
                shared->look();
        });
    });
}

KeyboardArrivalWatch::~KeyboardArrivalWatch()
{
    mShared->alive.store(false, std::memory_order_release);
    if (auto* devices = dynamic_cast<LinuxDeviceManager*>(mUsb.get()); devices != nullptr && mToken != 0)
        devices->RemoveDevicesChangedListener(mToken);
}
} // namespace Korvane::WrapperLib
