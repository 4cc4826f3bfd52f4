#include "hardware/QuartonyxHardwareComponentList.h"

#include <CLog.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::QuartonyxEditor
{
namespace
{
bool CanShowDialogs()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}
} // namespace

QuartonyxHardwareComponentList::QuartonyxHardwareComponentList(const std::string& name) : SmartComponent(name)
{
    for (const char* name : {"SwitchPage", "load-preset-requested", "save-preset-requested", "erase-preset-requested",
                             "load-preset-source-changed", "send-to-right-panel"})
        RegisterSignal(name, JuceKorvaneLib::DeclarativeUI::e_void_int, &mSignals[name]);
}

QuartonyxHardwareComponentList::IntSignal* QuartonyxHardwareComponentList::GetSignal(const std::string& name)
{
    const auto found = mSignals.find(name);
    return found == mSignals.end() ? nullptr : &found->second;
}

void QuartonyxHardwareComponentList::Emit(const std::string& name, int value)
{
    if (IntSignal* signal = GetSignal(name))
        (*signal)(value);
}

bool QuartonyxHardwareComponentList::ShowLoadingFailed(bool readFailed, Utils::InstanceState state)
{
    if (!readFailed)
        return false;
    if (!CanShowDialogs())
        return false;
    if (state == Utils::InstanceState::ActiveConnected)
        return juce::AlertWindow::showOkCancelBox(
            juce::MessageBoxIconType::WarningIcon, "Loading failed",
            "Click Retry to try again. If the issue persists, please unplug / replug your device and restart the "
            "software.",
            "Retry", "Cancel", nullptr, nullptr);
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Loading failed",
                                           "Device was disconnected. Please plug in your device to try again.", "Ok");
    return false;
}

void QuartonyxHardwareComponentList::ShowMemoryProtectError() const
{
    KLOG("midi", kLogWarning, "The Quartonyx Memory Protect switch is On. Presets could not be written in memory.");
    if (CanShowDialogs())
        juce::AlertWindow::showMessageBoxAsync(
            juce::MessageBoxIconType::WarningIcon, "Preset transfert failed.",
            "The Quartonyx Memory Protect switch is On. Presets could not be written in memory.");
}

bool QuartonyxHardwareComponentList::ShowQX12Warning(bool withCancel)
{
    if (!CanShowDialogs())
        return true;
    const juce::String text =
        "You are sending a preset made for Quartonyx 12 to a Quartonyx 6 device. Please note that it might sound "
        "different than expected, as it may use aftertouch features that are only available on Quartonyx 12.";
    if (!withCancel)
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, "Transferring Quartonyx 12 preset",
                                               text, "Ok");
        return true;
    }
    return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::InfoIcon, "Transferring Quartonyx 12 preset",
                                              text, "Ok", "Cancel", nullptr, nullptr);
}
} // namespace Korvane::QuartonyxEditor
