#include "Midi/Controllers/MidiControllerBrowser.h"

#include "Midi/OutputHWManager.h"
#include "Midi/ScreenText.h"
#include "VST3/controller/BaseController.h"
#include "VST3/keyboard/KeyboardBrowsing.h"

#include <CLog.h>
#include <Preset/manager/IPresetManager.h>

#include <algorithm>
#include <cmath>

namespace Korvane::WrapperLib
{
using namespace JuceKorvaneLib::DeclarativeUI;
using JuceKorvaneLib::PresetBrowserController;

MidiControllerBrowser::MidiControllerBrowser(std::string_view name, OutputHWManager& manager)
    : SysexComponent(name), mManager(manager)
{
    KLOG("controllers", kLogInfo, "[OutputHWManager] inBrowser ", static_cast<const void*>(this));
    mManager.SetKeyboardBrowser(this);
    RegisterSignal("StateChanged", e_void_int, &mStateChangedSignal);
    RegisterSignal("LikeChanged", e_void_int, &mLikeSignal);
    RegisterSignal("ShowSlotControls", e_void_int, &mPartControlsSignal);
    RegisterSignal("ControlledSlotChanged", e_void_int, &mControlledSlotSignal);
    RegisterSignal("ControlledSlotColorChanged", e_void_string, &mControlledSlotColourSignal);
    RegisterSignal("LoadedPresetName", e_void_string, &mPresetNameSignal);
    RegisterSignal("IsCurrentPresetHighlighted", e_void_int, &mHighlightSignal);
    RegisterSignal("PresetMultiChanged", e_void_int, &mMultiSignal);
    RegisterSignal("SetTextForAddOrReplaceSlot", e_void_string, &mAddOrReplaceTextSignal);

    const auto browser = [this](const char* where) { return mManager.FindBrowserController(where); };
    RegisterSlot<void()>("UndoState", e_void_void, [this] { UndoState(); });
    RegisterSlot<void(int)>("ChangeState", e_void_int, [this](int state) { SetState(static_cast<uint32_t>(state)); });
    RegisterSlot<void()>("SelectNextPreset", e_void_void, [this] { mManager.SelectPresetByOffset(1, true); });
    RegisterSlot<void()>("SelectPreviousPreset", e_void_void, [this] { mManager.SelectPresetByOffset(-1, true); });
    RegisterSlot<void()>("OpenTypesFilter", e_void_void, [browser] {
        if (PresetBrowserController* b = browser("OpenTypesFilter"))
            b->SetCurrentFilterCategory(1);
    });
    RegisterSlot<void()>("OpenInstrumentsFilter", e_void_void, [browser] {
        if (PresetBrowserController* b = browser("OpenInstrumentsFilter"))
            b->SetCurrentFilterCategory(0);
    });
    RegisterSlot<void()>("OpenGenresFilter", e_void_void, [this] { mManager.SetFilterCategory(2); });
    RegisterSlot<void()>("OpenBanksFilter", e_void_void, [browser] {
        if (PresetBrowserController* b = browser("OpenBanksFilter"))
            b->SelectBankFilter();
    });
    RegisterSlot<void()>("LikeHighlightedPreset", e_void_void, [this] {
        if (BaseController* owner = mManager.GetOwner())
            owner->GetKeyboardBrowsing().LikeHighlightedPreset(true);
    });
    RegisterSlot<void(int)>("SetControlledSlot", e_void_int, [this](int slot) {
        mManager.SetControlledSlot(slot);
        OnControlledSlotChanged(slot);
    });
    RegisterSlot<void(int)>("SetHotswappedSlot", e_void_int, [this](int slot) { SetHotswappedSlot(slot); });
    RegisterSlot<void(int)>("RemoveInstrumentFromSlot", e_void_int, [this](int slot) { RemoveInstrumentFromSlot(slot); });
    RegisterSlot<void()>("ValidateHighlightedPreset", e_void_void, [this] { mManager.ValidateHighlightedPreset(false); });

    mSysexOutConnection = mSysexOutSignal.connect([this](const SysexBytes& bytes) { mManager.SendSysexToController(bytes); });
}

MidiControllerBrowser::~MidiControllerBrowser()
{
    ReleaseLifeToken();
    if (mManager.GetKeyboardBrowser() == this)
        mManager.SetKeyboardBrowser(nullptr);
}

void MidiControllerBrowser::SendSysex(const SysexBytes& bytes)
{
    mSysexOutSignal(bytes);
}

void MidiControllerBrowser::SetHotswappedSlot(int32_t slot)
{
    if (mManager.FindBrowserController("SetHotswappedSlot") != nullptr)
        mManager.SelectSlot(slot);
}

void MidiControllerBrowser::RemoveInstrumentFromSlot(int32_t slot)
{
    mManager.RemoveSlotOnCurrentPreset(static_cast<uint32_t>(slot));
}

bool MidiControllerBrowser::DeferWhileChanging(uint32_t state)
{
    if (!mChangingState)
        return false;
    mDeferredState = state;
    return true;
}

void MidiControllerBrowser::ApplyStateChange(uint32_t previous, uint32_t next)
{
    if (previous == next)
        return;
    if (next == 0)
    {
        if (!mRestoring)
            mHistory.clear();
    }
    else if (!mRestoring)
        mHistory.push_back(previous);
    mChangingState = true;
    RunGuarded("OnStateLeft", [&] { OnStateLeft(previous, next); });
    RunGuarded("OnStateEntered", [&] { OnStateEntered(next); });
    mChangingState = false;
    mStateChangedSignal(static_cast<int>(next));
    if (mDeferredState)
    {
        const uint32_t deferred = *mDeferredState;
        mDeferredState.reset();
        if (deferred != GetState())
            SetState(deferred);
    }
}

void MidiControllerBrowser::UndoState()
{
    if (GetState() != 0)
    {
        if (mHistory.empty())
            return;
        const uint64_t state = mHistory.back();
        mHistory.pop_back();
        mRestoring = true;
        SetState(static_cast<uint32_t>(state));
        mRestoring = false;
        return;
    }
    if (JuceKorvaneLib::IPresetManager* presets = mManager.GetPresetManager())
        mManager.OnPresetChanged(presets->GetCurrentPreset(), false);
}

void MidiControllerBrowser::OnPresetChanged(const JuceKorvaneLib::PresetDataId& id)
{
    mPresetChangedSignal();
    mLikeSignal(id.mIsLiked ? 1 : 0);
    const bool twoPart = OutputHWManager::IsTwoPartPreset(id);
    const bool differs = mManager.IsShownDiffering();
    mPartControlsSignal(twoPart && !differs ? 1 : 0);
    mHighlightSignal(differs ? 1 : 0);
    JuceKorvaneLib::IPresetManager* presets = mManager.GetPresetManager();
    mPresetNameSignal(presets != nullptr ? ToScreenText(presets->GetCurrentPreset().mId.mName) : std::string());
    mMultiSignal(twoPart ? 1 : 0);
    const float scaled = (presets != nullptr ? presets->GetCurrentSlotValue() : 0.0f) * 3.0f;
    OnControlledSlotChanged(std::clamp(std::isfinite(scaled) ? static_cast<int32_t>(scaled) : 0, 0, 2));
    Display(true);
}
} // namespace Korvane::WrapperLib
