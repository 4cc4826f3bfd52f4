#include "Midi/Controllers/Clavix3/CX3Browser.h"

#include "Midi/OutputHWManager.h"

#include <CLog.h>

#include <cstdio>

namespace Korvane::WrapperLib
{
using namespace JuceKorvaneLib::DeclarativeUI;

CX3Browser::CX3Browser(std::string_view name, OutputHWManager& manager) : MidiControllerBrowser(name, manager)
{
    RegisterSlot<void(int)>("SetKeyboardSettingsSlot", e_void_int, [this](int v) {
        mKeyboardSettingsColour = v != 0 ? kGreen : kOrange;
        SendStateColour();
    });
    RegisterSlot<void(int)>("SetEditPresetControl", e_void_int, [this](int v) {
        mPresetEditColour = v == 1 ? kGreen : v == 0 ? kOrange : kBlue;
        SendStateColour();
    });
    RegisterSlot<void(int)>("SetCurrentFilterCategory", e_void_int, [this](int c) {
        if (c >= 0 && c <= 5)
            mFilterCategory = static_cast<uint32_t>(c);
        else
            KLOG("controllers ", kLogError, "[CX3Browser] Trying to set a filter category that does not exists. ", c);
    });
    RegisterSlot<void(int)>("SplitShortcutPressed", e_void_int, [this](int v) { GetManager().SetSplitShortcut(v > 0); });
    RegisterSlot<void(int, int)>("PartShortcutPressed", e_void_int_int,
                                 [this](int part, int v) { GetManager().SetPartShortcut(part, v > 0); });
}

uint32_t CX3Browser::GetStateColour() const
{
    return mState == 6 ? mPresetEditColour : mState == 5 ? mKeyboardSettingsColour : mBrowseColour;
}

void CX3Browser::SendStateColour()
{
    const uint32_t colour = GetStateColour();
    if (colour == mLastSentColour)
        return;
    mLastSentColour = colour;
    SendSysex(BuildColourMessage(colour));
}

uint32_t CX3Browser::GetSlotColour(int32_t slot) const
{
    return slot == 1 ? kOrange : slot == 2 ? kGreen : kBlue;
}

void CX3Browser::SetState(uint32_t state)
{
    if (state >= kStateCount)
    {
        KLOG("controllers ", kLogError, "[CX3Browser] Trying to set a state that does not exists. ", state);
        return;
    }
    KLOG("controllers", kLogDebug, "Set state ", state);
    if (state == mState || DeferWhileChanging(state))
        return;
    const uint32_t previous = mState;
    mState = state;
    ApplyStateChange(previous, state);
}

void CX3Browser::SetHotswappedSlot(int32_t slot)
{
    MidiControllerBrowser::SetHotswappedSlot(slot);
    SetState(2);
}

void CX3Browser::OnStateLeft(uint32_t previous, uint32_t next)
{
    OutputHWManager& manager = GetManager();
    if (previous == 5 || previous == 6)
        SendStateColour();
    else if (previous == 2)
    {
        if (next != 1)
            manager.ResetControlledSlot();
    }
    else if (previous == 1)
    {
        manager.SetFilterBrowsing(false);
        manager.FindBrowserController("CX3Browser::OnStateLeft");
    }
}

void CX3Browser::OnStateEntered(uint32_t state)
{
    OutputHWManager& manager = GetManager();
    if (state == 5 || state == 6)
        SendStateColour();
    else if (state == 1)
    {
        manager.SetFilterBrowsing(true);
        manager.SetFilterCategory(static_cast<int32_t>(mFilterCategory));
    }
}

void CX3Browser::OnControlledSlotChanged(int32_t slot)
{
    OutputHWManager& manager = GetManager();
    const bool twoPart = OutputHWManager::IsTwoPartPreset(manager.CurrentPresetOrShown().mId);
    if (manager.GetPresetManager() != nullptr && manager.FindBrowserController("OnControlledSlotChanged") == nullptr)
        return;
    int32_t reported = slot;
    if (manager.IsShownDiffering())
    {
        mBrowseColour = kWhite;
        reported = 0;
    }
    else if (!twoPart)
        mBrowseColour = kBlue;
    else if (slot == 2)
        mBrowseColour = kGreen;
    else if (slot == 1)
        mBrowseColour = kOrange;
    else if (slot == 0)
        mBrowseColour = kBlue;
    else
        KLOG("controllers ", kLogError, "[CX3Browser] Slot does not exist ", slot);
    SendStateColour();
    mControlledSlotSignal(reported);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", mBrowseColour);
    mControlledSlotColourSignal(hex);
}

bool CX3Browser::HandleEvent(const SysexEvent& event)
{
    if (mState != 3)
        return false;
    if (event.mKind == SysexEvent::kValidate)
    {
        if (event.mPressed == 0)
        {
            GetManager().RemoveSlotOnCurrentPreset(2);
            SetState(0);
        }
        return true;
    }
    return event.mKind == SysexEvent::kEncoderTurn;
}
} // namespace Korvane::WrapperLib
