#include "hardware/QuartonyxHardwareComponentList.h"

#include "gui/GuiRoot.h"

#include "dialogs/MessagePopup.h"
#include "UserPresets/PlaylistController.h"

#include <CLog.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::DeclarativeUI::SmartComponent;

namespace
{
/// An answer that runs once, whichever button (or both, through a stale popup) calls it.
template <typename... Args>
std::function<void(Args...)> Once(std::function<void(Args...)> answer)
{
    auto pending = std::make_shared<std::function<void(Args...)>>(std::move(answer));
    return [pending](Args... args) {
        if (!*pending)
            return;
        auto run = std::move(*pending);
        *pending = nullptr;
        run(args...);
    };
}
} // namespace

QuartonyxHardwareComponentList::QuartonyxHardwareComponentList(const std::string& name) : SmartComponent(name)
{
    for (const char* name : {"SwitchPage", "load-preset-requested", "save-preset-requested", "erase-preset-requested",
                             "load-preset-source-changed", "send-to-right-panel"})
        RegisterSignal(name, JuceKorvaneLib::DeclarativeUI::e_void_int, &mSignals[name]);
    RegisterSlot<void()>("LoadPresetsList", JuceKorvaneLib::DeclarativeUI::e_void_void, [this] { LoadPresetsList(); });
    RegisterSlot<void()>("UnloadPresetsList", JuceKorvaneLib::DeclarativeUI::e_void_void, [this] { UnloadPresetsList(); });
}

void QuartonyxHardwareComponentList::LoadPresetsList()
{
    if (mPlaylistController != nullptr && mPlaylistController->GetCurrentPlaylistName() != kMemoryName)
        mPlaylistController->SetPlaylist(kMemoryName);
}

void QuartonyxHardwareComponentList::UnloadPresetsList()
{
    if (mPlaylistController != nullptr && !mPlaylistController->GetCurrentPlaylistName().empty())
        mPlaylistController->SetPlaylist("");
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

void QuartonyxHardwareComponentList::InitAfterAllGUILoaded()
{
    SmartComponent* root = GuiRootOf(*this);
    FindPopups(root);
}

void QuartonyxHardwareComponentList::ShowPresetLoadFailedPopup(bool readFailed, Utils::InstanceState state,
                                                               std::function<void()> retry)
{
    if (!readFailed)
        return;
    KLOG("Preset Transfer", kLogError, "Reading the Quartonyx memory failed");
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(kLoadFailedTitle);
    if (state == Utils::InstanceState::ActiveConnected)
    {
        mMessagePopup->SetMessage("Click Retry to try again. If the issue persists, please unplug / replug your "
                                  "device and restart the software.");
        auto again = Once<>(std::move(retry));
        mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
        mMessagePopup->SetButton(0, "Retry", [again] {
            again();
            return true;
        }, true, true);
    }
    else
    {
        mMessagePopup->SetMessage("Device was disconnected. Please plug in your device to try again.");
        mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
    }
    mMessagePopup->FitToText();
    mMessagePopup->Open();
}

void QuartonyxHardwareComponentList::ShowMemoryProtectError() const
{
    KLOG("Preset Transfer", kLogError, kMemoryProtectMessage);
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(kMemoryProtectTitle);
    mMessagePopup->SetMessage(kMemoryProtectMessage);
    mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
    mMessagePopup->FitToText();
    mMessagePopup->Open();
}

void QuartonyxHardwareComponentList::ShowQX12Warning(bool withCancel, std::function<void(bool)> answer)
{
    auto reply = Once<bool>(std::move(answer));
    if ((mPreferences != nullptr && !mPreferences->IsWarned(kWarnAboutQX12Preset)) || mMessagePopup == nullptr)
    {
        reply(true);
        return;
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(kQX12Title);
    mMessagePopup->SetMessage(kQX12Message);
    if (withCancel)
        mMessagePopup->SetButton(1, "Cancel", [reply] {
            reply(false);
            return true;
        }, true, true);
    mMessagePopup->SetButton(0, "Ok", [reply] {
        reply(true);
        return true;
    }, true, true);
    juce::Component::SafePointer<QuartonyxHardwareComponentList> self(this);
    mMessagePopup->SetCheckbox("Do not warn me again", [self] {
        if (self != nullptr && self->mPreferences != nullptr)
            self->mPreferences->SetPreference(kWarnAboutQX12Preset, 0.0f);
        return true;
    }, {0}, false);
    mMessagePopup->FitToText();
    mMessagePopup->Open();
    // Without cancel the transfer does not wait for the reader.
    if (!withCancel)
        reply(true);
}
} // namespace Korvane::QuartonyxEditor
