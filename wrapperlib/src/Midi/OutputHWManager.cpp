// The hardware output manager: display output and its pacing, the timers, presets, filters, the
// compact keyboard's screen buttons, the LEDs and the part shortcuts.

#include "Midi/OutputHWManager.h"

#include "Macros/ParamMappingMgr.h"
#include "Midi/ControllerModels.h"
#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/SysexComponent.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/ScreenText.h"
#include "Params/BaseParameter.h"
#include "Params/ParamDescriptor.h"
#include "VST3/controller/BaseController.h"
#include "VST3/keyboard/KeyboardBrowsing.h"

#include <CLog.h>
#include <Preset/manager/IPresetManager.h>
#include <Preset/vocabulary/InstrumentNames.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <UserPresets/PlaylistController.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korvane::WrapperLib
{
using JuceKorvaneLib::FilterInfo;
using JuceKorvaneLib::PresetBrowserController;
using JuceKorvaneLib::PresetData;
using JuceKorvaneLib::PresetDataId;

namespace
{
constexpr const char* kKeyboardCategory = "controllers";

/// trunc(v x count) limited to 0 ... count - 1 (NaN reads as 0).
int32_t ItemIndexOf(float value, std::size_t count)
{
    if (count < 1)
        return 0;
    const float scaled = value * static_cast<float>(count);
    return std::clamp(std::isfinite(scaled) ? static_cast<int32_t>(scaled) : 0, 0, static_cast<int32_t>(count) - 1);
}

/// The controlled slot of a current-slot value: trunc(3 v) limited to 0 ... 2.
int32_t SlotOfValue(float value)
{
    const float scaled = value * 3.0f;
    return std::clamp(std::isfinite(scaled) ? static_cast<int32_t>(scaled) : 0, 0, 2);
}

bool SameShownId(const PresetDataId& a, const PresetDataId& b)
{
    return a.mName == b.mName && a.mPackName == b.mPackName && a.mInstrumentId == b.mInstrumentId;
}
} // namespace

OutputHWManager::OutputHWManager(BaseController* owner, KeyboardClock* clock)
    : mOwner(owner), mClock(clock != nullptr ? clock : &KeyboardClock::System()), mCategoryIcons(MakeCategoryIcons())
{
    for (int32_t id = 0; id < kTimerCount; ++id)
        mTimers[static_cast<std::size_t>(id)] = mClock->CreateTimer([this, id] { timerCallback(id); });
    mLastAnnouncement = mClock->Now();
    if (JuceKorvaneLib::IPresetManager* presets = GetPresetManager())
        mShownPreset = presets->GetCurrentPreset();
    mStateMachine = std::make_unique<CXE3Browser>(owner, *this);
}

OutputHWManager::~OutputHWManager()
{
    for (auto& timer : mTimers)
        timer.reset();
    mKeyboardBrowser = nullptr;
    mSysexShared.reset();
    mSysexRoot.reset();
    mStateMachine.reset();
}

// ----- What the manager stands on ----------------------------------------------------------------

JuceKorvaneLib::IPresetManager* OutputHWManager::GetPresetManager() const
{
    return mOwner != nullptr ? mOwner->GetPresetManager() : nullptr;
}

PresetBrowserController* OutputHWManager::FindBrowserController(const char* where) const
{
    JuceKorvaneLib::IPresetManager* presets = GetPresetManager();
    if (presets == nullptr)
        return nullptr;
    PresetBrowserController* browser = presets->FindPresetBrowserController();
    if (browser == nullptr)
        KLOG(kKeyboardCategory, kLogError, where, ": ", kNoBrowserText);
    return browser;
}

uint32_t OutputHWManager::FindParam(const std::string& name) const
{
    if (mOwner == nullptr)
        return kNoParamId;
    const auto id = mOwner->GetReservedParamId(0, name);
    return id && mOwner->FindParamInterface(*id) != nullptr ? *id : kNoParamId;
}

bool OutputHWManager::IsTimerRunning(int32_t timerId) const
{
    return timerId >= 0 && timerId < kTimerCount && mTimers[static_cast<std::size_t>(timerId)]->IsRunning();
}

void OutputHWManager::StartTimer(int32_t timerId, int32_t milliseconds)
{
    if (timerId >= 0 && timerId < kTimerCount)
        mTimers[static_cast<std::size_t>(timerId)]->Start(milliseconds);
}

void OutputHWManager::StopTimer(int32_t timerId)
{
    if (timerId >= 0 && timerId < kTimerCount)
        mTimers[static_cast<std::size_t>(timerId)]->Stop();
}

const PresetData& OutputHWManager::CurrentPresetOrShown() const
{
    if (JuceKorvaneLib::IPresetManager* presets = GetPresetManager())
        return presets->GetCurrentPreset();
    return mShownPreset;
}

bool OutputHWManager::IsTwoPartPreset(const PresetDataId& id)
{
    return id.mMode == 1 && (id.mInstrumentId == 60 || id.mInstrumentId == 1) && id.mInstrumentPart1 != 0
        && id.mInstrumentPart2 != 0;
}

// ----- Models ---------------------------------------------------------------------------------------

bool OutputHWManager::IsCXE3Controller()
{
    return mOwner != nullptr && mOwner->GetControllerModelName() == ControllerModels::kCompactKeyboard;
}

bool OutputHWManager::IsPellorn3Controller()
{
    return mOwner != nullptr && mOwner->GetControllerModelName() == ControllerModels::kPellorn3;
}

bool OutputHWManager::IsCX3Controller()
{
    return mOwner != nullptr && mOwner->GetControllerModelName() == ControllerModels::kThirdGenerationKeyboard;
}

bool OutputHWManager::CanSelectFilteringMode()
{
    return mOwner != nullptr && (mOwner->GetControllerCapabilities() & ControllerModels::kFlagCanSelectFilteringMode) != 0;
}

bool OutputHWManager::IsCompactKeyboard()
{
    return IsCXE3Controller();
}

// ----- Display output ---------------------------------------------------------------------------------

void OutputHWManager::SetHardwareDisplay(const std::string& text, bool remember)
{
    const uint32_t id = FindParam("Hardware Display");
    if (id == kNoParamId)
        return;
    if (remember)
        mRememberedText = text;
    const ParamValue& model = mOwner->GetParamDescriptor(id).mDefaultValue;
    if (!model.IsData())
        return;
    const std::size_t size = std::min<std::size_t>(text.size(), model.GetSize());
    ParamValue data(reinterpret_cast<const uint8_t*>(text.data()), size);
    mOwner->SetParamValue(kOriginController, id, data);
}

void OutputHWManager::SendSysexToController(const std::vector<uint8_t>& bytes)
{
    const uint32_t id = FindParam("Hardware Display");
    if (id == kNoParamId)
        return;
    const ParamValue& model = mOwner->GetParamDescriptor(id).mDefaultValue;
    if (!model.IsData())
        return;
    ParamValue data(bytes.data(), std::min<std::size_t>(bytes.size(), model.GetSize()));
    mOwner->SetParamValue(kOriginController, id, data);
}

void OutputHWManager::SendScreenSetNow(const ScreenSet& set)
{
    for (const std::string* message : {&set.mMain, &set.mHeader, &set.mButtons})
        if (!message->empty())
            SetHardwareDisplay(*message, false);
}

void OutputHWManager::SendScreenSet(const ScreenSet& set)
{
    mLastScreenSet = set;
    if (IsTimerRunning(kScreenSendTimer))
    {
        mScreenResendPending = true;
        return;
    }
    SendScreenSetNow(set);
    StartTimer(kScreenSendTimer, mSendInterval);
}

void OutputHWManager::ResendLastScreenSet()
{
    SendScreenSetNow(mLastScreenSet);
}

// ----- Timers -------------------------------------------------------------------------------------------

void OutputHWManager::timerCallback(int32_t timerId)
{
    StopTimer(timerId);
    switch (timerId)
    {
    case kReadoutRestoreTimer: ReadoutRestore(); break;
    case kReadoutSendTimer: RefreshReadout(false); break;
    case kTooltipTimer: RefreshReadout(true); break;
    case kLikeTimer: OnPresetChanged(mShownPreset, true); break;
    case kScreenSendTimer:
        if (mScreenResendPending)
        {
            mScreenResendPending = false;
            ResendLastScreenSet();
            // The interval runs again from this send.
            StartTimer(kScreenSendTimer, mSendInterval);
        }
        break;
    case kLedTimer:
        if (mLedRefreshPending && IsCompactKeyboard())
            RefreshLeds();
        mLedRefreshPending = false;
        break;
    case kAutoLoadTimer:
        if (PresetBrowserController* browser = FindBrowserController("auto load"))
            browser->LoadHighlightedPreset();
        break;
    default: break;
    }
}

void OutputHWManager::RefreshLeds()
{
    UpdatePartLEDState();
    const ScreenButtons& buttons = mStateMachine->GetButtons();
    for (int32_t i = 0; i < 4; ++i)
        SetHardwareScreenButtonLEDState(i, buttons[static_cast<std::size_t>(i)].mLedState);
}

// ----- Presets ----------------------------------------------------------------------------------------------

void OutputHWManager::OnPresetChanged(const PresetData& preset, bool resetToBrowsing)
{
    mShownPreset = preset;
    if (JuceKorvaneLib::IPresetManager* presets = GetPresetManager())
    {
        const PresetData& current = presets->GetCurrentPreset();
        bool differs = false;
        if (current.mId.mInstrumentId != 60 || IsTwoPartPreset(current.mId) || current.mChildren.empty())
            differs = !SameShownId(mShownPreset.mId, current.mId);
        else if (mShownPreset.mChildren.empty())
            differs = !SameShownId(mShownPreset.mId, current.mChildren.front());
        else
            differs = !SameShownId(mShownPreset.mChildren.front(), current.mChildren.front());
        mShownDiffers = differs;
    }
    if (mKeyboardBrowser != nullptr)
    {
        mKeyboardBrowser->OnPresetChanged(mShownPreset.mId);
        if (resetToBrowsing)
            mKeyboardBrowser->ShowPresetBrowsing();
        return;
    }
    if (IsCompactKeyboard())
    {
        if (!mShownDiffers)
        {
            if (IsTimerRunning(kLedTimer))
                mLedRefreshPending = true;
            else
            {
                RefreshLeds();
                StartTimer(kLedTimer, kLedRefreshMs);
            }
        }
        if (resetToBrowsing)
            mStateMachine->SwitchTo(CXE3Browser::kBrowsingPresets);
        if (FindBrowserController("OnPresetChanged") == nullptr)
            return;
        SendScreenSet(BuildPresetScreenSet());
        return;
    }
    if (mOwner == nullptr || FindBrowserController("OnPresetChanged") == nullptr)
        return;
    SetHardwareDisplay(BuildPresetLineMessage(), true);
}

void OutputHWManager::ShowHighlightedPreset()
{
    if (PresetBrowserController* browser = FindBrowserController("ShowHighlightedPreset"))
        OnPresetChanged(browser->GetPresetAtOffset(0), false);
}

void OutputHWManager::SelectPresetByOffset(int32_t offset, bool autoLoad)
{
    PresetBrowserController* browser = FindBrowserController("SelectPresetByOffset");
    if (browser == nullptr)
        return;
    if (mOwner != nullptr && mOwner->GetKeyboardBrowsing().KeepStepUntilLibraryReady(offset, autoLoad, true))
        return;
    browser->StandBeforeFirstResultIfNone();
    OnPresetChanged(browser->GetPresetAtOffset(offset), false);
    if (autoLoad)
        StartTimer(kAutoLoadTimer, kAutoLoadMs);
}

void OutputHWManager::EnsureHighlightedPreset()
{
    BaseController* owner = mOwner;
    if (owner != nullptr && owner->GetKeyboardOutput().HasPort())
    {
        PresetBrowserController* browser = FindBrowserController("EnsureHighlightedPreset");
        if (browser == nullptr)
            return;
        const auto& model = browser->GetModel();
        const bool highlighted = browser->IsBrowsingPlaylist() || model.GetSelectedRow() >= 0 || model.GetPendingRow() >= 0;
        // Before anything was highlighted (the start) the screen shows the current preset, the
        // one the editor shows (the synthesizer's, say), not the first result: the encoder's
        // first step forward lands on that result, as the header's first Next does, and does not
        // go past it.
        JuceKorvaneLib::IPresetManager* presets = GetPresetManager();
        const bool showsCurrent = !CanSelectFilteringMode() && !highlighted && presets != nullptr;
        browser->SelectFirstResultIfNone(showsCurrent);
        if (!CanSelectFilteringMode())
        {
            if (highlighted || presets == nullptr)
                ShowHighlightedPreset();
            else
                OnPresetChanged(presets->GetCurrentPreset(), false);
        }
    }
    if (!IsCompactKeyboard())
        return;
    if (mStateMachine->GetCurrentId() == CXE3Browser::kBrowsingFilters)
        mStateMachine->ExchangeWithPrevious();
    else
        mStateMachine->SwitchTo(CXE3Browser::kBrowsingPresets);
}

void OutputHWManager::ValidateHighlightedPreset(bool pressed)
{
    if (mOwner != nullptr)
        mOwner->GetKeyboardBrowsing().SetHardwarePresetBrowsing(pressed);
}

// ----- Filters ---------------------------------------------------------------------------------------------

void OutputHWManager::ShowFilter(const FilterInfo& filter)
{
    if (mKeyboardBrowser != nullptr)
    {
        mKeyboardBrowser->mFilterInfoSignal(filter);
        return;
    }
    if (IsCompactKeyboard())
    {
        if (mStateMachine->GetCurrentId() != CXE3Browser::kBrowsingFilters || (filter.mItem.empty() && filter.mCategory.empty()))
            return;
        mStateMachine->GetCurrentState().Refresh();
        SendScreenSet(BuildFilterScreenSet(filter));
        return;
    }
    if (IsPellorn3Controller())
    {
        int32_t indicator = 0;
        if (GetPresetManager() != nullptr)
        {
            PresetBrowserController* browser = FindBrowserController("ShowFilter");
            if (browser == nullptr)
                return;
            const JuceKorvaneLib::Visitable* node = browser->GetCurrentVisitable();
            indicator = node != nullptr && node->mKind == 2 ? 2 : 1;
        }
        SetHardwareDisplay(BuildFilterLines(filter, false, true, indicator), true);
        return;
    }
    bool bracketValue = true;
    if (GetPresetManager() != nullptr)
    {
        PresetBrowserController* browser = FindBrowserController("ShowFilter");
        if (browser == nullptr)
            return;
        bracketValue = !(browser->IsBrowsingPlaylist() && !browser->mStateFlag);
    }
    SetHardwareDisplay(BuildFilterLines(filter, bracketValue, false, 0), true);
}

void OutputHWManager::ShowBrowseDisplay(const JuceKorvaneLib::BrowseDisplay& display)
{
    ShowFilter({display.mCategory, display.mItem, display.mDetail, display.mSelected});
}

void OutputHWManager::StepFilterBrowsing(int32_t steps, float)
{
    if (mOwner != nullptr)
        mOwner->GetKeyboardBrowsing().BrowseHardwareFilter(steps);
}

void OutputHWManager::SetHardwareFilterBrowsing(bool on)
{
    if (mOwner != nullptr)
        mOwner->GetKeyboardBrowsing().SetHardwareFilterBrowsing(on);
}

void OutputHWManager::SetFilterBrowsing(bool on)
{
    if (on == mFilterBrowsing)
        return;
    PresetBrowserController* browser = FindBrowserController("SetFilterBrowsing");
    if (GetPresetManager() != nullptr && browser == nullptr)
        return;
    mFilterBrowsing = on;
    const bool compact = IsCompactKeyboard();
    const bool thirdGeneration = IsCX3Controller();
    if (on)
    {
        if (compact || thirdGeneration)
        {
            if (browser != nullptr && browser->IsBrowsingPlaylist())
                return;
            if (browser != nullptr)
                browser->AnnounceBrowsing();
            if (compact)
                mStateMachine->SwitchTo(CXE3Browser::kBrowsingFilters);
        }
        if (!thirdGeneration && browser != nullptr)
            ShowFilter(browser->BrowseFilter(0));
        return;
    }
    if (!compact && !thirdGeneration)
        return;
    if (browser != nullptr)
        browser->EndFilterBrowsing(true);
    if (compact && mStateMachine->HasPrevious())
        mStateMachine->ExchangeWithPrevious();
    // A browser that ends filter browsing while it leaves its filter state must not be sent
    // back to preset browsing in the middle of that change.
    if (mKeyboardBrowser != nullptr && !mKeyboardBrowser->IsChangingState())
        mKeyboardBrowser->ShowPresetBrowsing();
}

void OutputHWManager::SetFilterCategory(int32_t category)
{
    if (category != 0 && category != 1 && category != 3)
    {
        KLOG(kKeyboardCategory, kLogWarning, "OutputHWManager - Filter category not implemented : ", category);
        return;
    }
    PresetBrowserController* browser = FindBrowserController("SetFilterCategory");
    if (browser == nullptr)
        return;
    if (category == 3)
        browser->SelectBankFilter();
    else
        browser->SetCurrentFilterCategory(category == 0 ? 1 : 0);
}

bool OutputHWManager::OnFilterValidate()
{
    const bool compact = IsCompactKeyboard();
    if (!(compact && mStateMachine->GetCurrentId() == CXE3Browser::kBrowsingFilters) && !IsCX3Controller())
        return false;
    PresetBrowserController* browser = FindBrowserController("OnFilterValidate");
    if (browser == nullptr)
        return false;
    const JuceKorvaneLib::Visitable* node = browser->GetCurrentVisitable();
    if (!browser->mStateFlag && (node == nullptr || node->mName != "Root"))
    {
        browser->ValidateFilterEntry();
        return true;
    }
    if (compact)
        SetFilterBrowsing(false);
    return false;
}

// ----- Like, split point, parts -------------------------------------------------------------------------------

void OutputHWManager::ShowLikeChange(bool liked, const std::string& presetName)
{
    if (mOwner == nullptr || (mOwner->GetControllerCapabilities() & ControllerModels::kFlagDontDisplayLikeAnimation) != 0)
        return;
    const std::string text = ToScreenText((liked ? "Liked " : "Unliked ") + presetName);
    SetHardwareDisplay(BuildLineMessage({{1, text}, {2, ""}, {3, text}}), true);
    StartTimer(kLikeTimer, kLikeMs);
}

void OutputHWManager::ShowSplitPoint(uint8_t note, bool on)
{
    const std::string name = !on ? "Off" : NoteName(note);
    if (mKeyboardBrowser != nullptr)
    {
        SysexEvent event;
        event.mKind = SysexEvent::kSplitPoint;
        event.mNote = note;
        event.mOn = on ? 1 : 0;
        bool consumed = false;
        ForwardEvent(event, consumed);
        return;
    }
    if (IsCompactKeyboard())
        SetHardwareDisplay(BuildCommandMessage(23, {{1, "Split Point : " + name}, {2, ""}, {3, ByteField(0)}}, false), true);
    else
        SetHardwareDisplay("Split Point:\n" + name, true);
}

void OutputHWManager::ShowSplitPointSetting()
{
    if (IsCompactKeyboard())
        SetHardwareDisplay(BuildCommandMessage(18, {{1, "Split point setting"},
                                                    {2, "Press a key to set split\nOr release button to edit"}},
                                               false),
                           true);
}

void OutputHWManager::ShowNotice(const std::string& text1, const std::string& text2, int32_t icon)
{
    if (IsCompactKeyboard())
        SetHardwareDisplay(BuildCommandMessage(23, {{1, ToScreenText(text1)}, {2, ToScreenText(text2)}, {3, ByteField(icon)}}, false),
                           true);
}

void OutputHWManager::OnControllerTabChanged()
{
    JuceKorvaneLib::IPresetManager* presets = GetPresetManager();
    const float v = presets != nullptr ? presets->GetCurrentSlotValue() : 0.0f;
    const float x = v * 3.0f;
    const int32_t s = SlotOfValue(v);
    if (mKeyboardBrowser != nullptr)
        mKeyboardBrowser->OnControlledSlotChanged(s);
    if (!IsCompactKeyboard())
        return;
    UpdatePartLEDState();
    const int32_t whole = std::isfinite(x) ? static_cast<int32_t>(x) : 0;
    if (whole > 0 && IsTwoPartPreset(CurrentPresetOrShown().mId))
    {
        mStateMachine->SwitchTo(CXE3Browser::kControllingPart);
        OnPresetChanged(mShownPreset, false);
        SetHardwareDisplay(BuildCommandMessage(23, {{1, "Controlling P" + std::to_string(s)}, {2, "Long press to edit"}}, false),
                           true);
    }
    else
        OnPresetChanged(mShownPreset, false);
}

bool OutputHWManager::SetControlledSlot(int32_t slot)
{
    PresetBrowserController* browser = FindBrowserController("SetControlledSlot");
    return browser != nullptr && browser->SetTargetSlot(slot);
}

void OutputHWManager::SelectSlot(int32_t slot)
{
    if (mOwner == nullptr)
        return;
    PresetBrowserController* browser = FindBrowserController("SelectSlot");
    if (browser == nullptr)
        return;
    mOwner->GetParamMappingMgr().SelectSlotFromHwEvent(
        slot, slot, [browser](int32_t from, int32_t to) { return browser->AcceptSlotSwitch(from, to); });
    browser->SetTargetSlot(0);
}

void OutputHWManager::SelectSlotFromControllerTab()
{
    JuceKorvaneLib::IPresetManager* presets = GetPresetManager();
    SelectSlot(SlotOfValue(presets != nullptr ? presets->GetCurrentSlotValue() : 0.0f));
}

void OutputHWManager::ResetControlledSlot()
{
    if (mOwner != nullptr)
    {
        PresetBrowserController* browser = FindBrowserController("ResetControlledSlot");
        mOwner->GetParamMappingMgr().SelectSlotFromHwEvent(0, 0, [browser](int32_t from, int32_t to) {
            return browser != nullptr && browser->AcceptSlotSwitch(from, to);
        });
    }
    UpdatePartLEDState();
}

void OutputHWManager::BeginPartLoad()
{
    PresetBrowserController* browser = FindBrowserController("BeginPartLoad");
    mAddingOrReplacingText = "Adding Part " + std::to_string(browser != nullptr ? browser->GetTargetSlot() : 0);
    if (IsCompactKeyboard())
        mStateMachine->SwitchTo(CXE3Browser::kAddingOrReplacingPart);
    if (mKeyboardBrowser != nullptr)
        mKeyboardBrowser->mAddOrReplaceTextSignal(mAddingOrReplacingText);
}

void OutputHWManager::RemoveSlotOnCurrentPreset(uint32_t slot)
{
    if (slot != 1 && slot != 2)
    {
        KLOG(kKeyboardCategory, kLogError, "OutputHWManager - Trying to remove a slot that does not exists : ", slot);
        return;
    }
    if (PresetBrowserController* browser = FindBrowserController("RemoveSlotOnCurrentPreset"))
        browser->LoadPresetIntoSlot(nullptr, static_cast<int32_t>(slot), std::string(), 3, 0);
}

std::vector<std::string> OutputHWManager::GetPlaylistNames()
{
    std::vector<std::string> names;
    PresetBrowserController* browser = FindBrowserController("GetPlaylistNames");
    if (browser == nullptr)
        return names;
    if (JuceKorvaneLib::IPlaylistController* playlists = browser->GetPlaylistController())
        for (const auto& playlist : playlists->GetPlaylists())
            names.push_back(ToScreenText(playlist.name));
    return names;
}

// ----- Controls of the keyboard ---------------------------------------------------------------------------------

void OutputHWManager::ForwardEvent(const SysexEvent& event, bool& consumed)
{
    consumed = false;
    if (mKeyboardBrowser == nullptr)
        return;
    RunGuarded("keyboard event", [&] { consumed = mKeyboardBrowser->DispatchEvent(event); });
}

void OutputHWManager::OnScreenButton(int32_t index, bool pressed)
{
    if (mKeyboardBrowser != nullptr)
    {
        bool consumed = false;
        ForwardEvent(SysexEvent::ScreenButton(static_cast<uint32_t>(index), pressed), consumed);
        if (consumed)
            return;
    }
    if (!IsCompactKeyboard())
        return;
    if (index >= 0 && index <= 3)
        mHeldScreenButtons[static_cast<std::size_t>(index)] = pressed;
    RunGuarded("screen button", [&] { mStateMachine->GetCurrentState().OnButton(index, pressed); });
    if (index < 0 || index > 3)
        return;
    SetHardwareScreenButtonLEDState(index, mStateMachine->GetButtons()[static_cast<std::size_t>(index)].mLedState);
}

void OutputHWManager::OnBrowsePresetTurn(int32_t steps, float fraction)
{
    bool consumed = false;
    ForwardEvent(SysexEvent::EncoderTurn(steps, fraction), consumed);
    if (!consumed && mKeyboardBrowser == nullptr && IsCompactKeyboard())
        consumed = mStateMachine->GetCurrentState().OnKnobTurn(steps, fraction);
    if (!consumed && mOwner != nullptr)
        mOwner->GetKeyboardBrowsing().BrowseHardwarePreset(steps);
}

void OutputHWManager::OnValidatePresetPress(bool pressed)
{
    bool consumed = false;
    ForwardEvent(SysexEvent::Validate(pressed), consumed);
    if (!consumed && mKeyboardBrowser == nullptr && IsCompactKeyboard())
        consumed = mStateMachine->GetCurrentState().OnKnobClick(pressed);
    if (!consumed)
        ValidateHighlightedPreset(pressed);
}

bool OutputHWManager::OnBackPress(bool pressed)
{
    bool consumed = false;
    ForwardEvent(SysexEvent::Back(pressed), consumed);
    return consumed;
}

// ----- LEDs -------------------------------------------------------------------------------------------------------

void OutputHWManager::SetLedValue(const char* name, float value)
{
    const uint32_t id = FindParam(name);
    if (id != kNoParamId)
        mOwner->SetParamValue(kOriginController, id, std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f));
}

void OutputHWManager::SetHardwareScreenButtonLEDState(int32_t index, int32_t state)
{
    if (index < 0 || index > 3)
        return;
    if (mHeldScreenButtons[static_cast<std::size_t>(index)] && state != 0)
        state = 2;
    const std::string name = "HardwareDisplayLEDControl" + std::to_string(index + 1);
    const uint32_t id = FindParam(name);
    if (id == kNoParamId)
        return;
    if (mOwner->GetParamDescriptor(id).GetItems().size() != 4)
    {
        KLOG("midi", kLogError, "OutputHWManager hardware screen button LED States don't match with parameter values items nb for ",
             name);
        return;
    }
    SetLedValue(name.c_str(), static_cast<float>(state) * 0.25f);
}

void OutputHWManager::UpdatePartLEDState()
{
    const uint32_t id = FindParam("HardwarePartLEDControl");
    if (id == kNoParamId)
        return;
    if (mOwner->GetParamDescriptor(id).GetItems().size() != 7)
    {
        KLOG("midi", kLogError, "OutputHWManager Part button LED States don't match with parameter values items nb for ",
             "HardwarePartLEDControl");
        return;
    }
    int32_t d = 0;
    if (mStateMachine->GetCurrentState().IsPartEditing())
        d = 4;
    else
    {
        const PresetDataId& current = CurrentPresetOrShown().mId;
        if (current.mMode == 1 && (current.mInstrumentId == 60 || current.mInstrumentId == 1) && current.mInstrumentPart1 != 0)
        {
            JuceKorvaneLib::IPresetManager* presets = GetPresetManager();
            d = current.mInstrumentPart2 != 0 ? 1 + SlotOfValue(presets != nullptr ? presets->GetCurrentSlotValue() : 0.0f) : 0;
        }
    }
    mPartLedState = d;
    SetLedValue("HardwarePartLEDControl", static_cast<float>(d) * 0.14285715f);
}

void OutputHWManager::SetHardwareButtonLed(bool pressed)
{
    if (!IsCX3Controller())
        return;
    JuceKorvaneLib::IPresetManager* presets = GetPresetManager();
    float value = 0.0f;
    if (presets != nullptr && presets->CanOverwriteCurrentPreset()
        && (presets->IsStateRestored() || presets->IsFactoryEditAllowed()) && mPresetModified)
        value = pressed ? 1.0f : 0.5f;
    SetLedValue("HardwareSaveLEDControl", value);
}

void OutputHWManager::SetUndoRedoLed(int32_t which, bool pressed)
{
    if (mOwner == nullptr)
        return;
    const char* name = which == 1 ? "HardwareUndoLEDControl" : "HardwareRedoLEDControl";
    const uint32_t id = FindParam(name);
    if (id == kNoParamId)
        return;
    const auto& undo = mOwner->GetUndoSystemImpl();
    const bool possible = which == 1 ? undo.CanUndo() : undo.CanRedo();
    const auto n = static_cast<int32_t>(mOwner->GetParamDescriptor(id).GetItems().size());
    if (n < 1)
        return; // an LED without items has no state to show
    float value = 0.0f;
    if (possible)
    {
        const float numerator = pressed ? 2.0f : 1.0f;
        value = n > 1 ? numerator / static_cast<float>(n - 1) : numerator;
    }
    SetLedValue(name, value); // clamped: a one-item LED reads 1 for "possible"
}

void OutputHWManager::UpdateUndoRedoLeds()
{
    SetUndoRedoLed(0, false);
    SetUndoRedoLed(1, false);
}

// ----- Part shortcuts (third-generation keyboard) -------------------------------------------------------------------

void OutputHWManager::SetSplitShortcut(bool pressed)
{
    SetLedValue("SplitPointMode", pressed ? 1.0f : 0.0f);
}

void OutputHWManager::SetPartShortcut(int32_t part, bool pressed)
{
    if (!IsCX3Controller())
        return;
    SetLedValue("ControlPartShortcuts", pressed ? 1.0f : 0.0f);
    mPartShortcutsOn = pressed;
    if (part == 0 || part == 1)
        mShortcutPart = part;
    UpdateShortcutLeds();
}

void OutputHWManager::UpdateShortcutLeds()
{
    if (!IsCX3Controller())
        return;
    const uint32_t id = FindParam("ControlPartShortcuts");
    if (id == kNoParamId)
        return;
    const BaseParameter* parameter = mOwner->FindParamInterface(id);
    if (parameter == nullptr || !(parameter->GetValue().GetFloat() > 0.5f))
        return;
    const char* octave = mShortcutPart == 0 ? "Slot1_TransposeOctave" : "Slot2_TransposeOctave";
    const char* transpose = mShortcutPart == 0 ? "Slot1_Transpose" : "Slot2_Transpose";
    SetShortcutLedColour(octave, "HWOctaveMinusLEDColor");
    SetShortcutLedColour(octave, "HWOctavePlusLEDColor");
    SetShortcutLedColour(transpose, "HWTransposeMinusLEDColor");
    SetShortcutLedColour(transpose, "HWTransposePlusLEDColor");
}

void OutputHWManager::SetShortcutLedColour(const char* valueParameter, const char* ledParameter)
{
    const uint32_t led = FindParam(ledParameter);
    if (led == kNoParamId)
        return;
    const std::size_t ledItems = mOwner->GetParamDescriptor(led).GetItems().size();
    if (ledItems == 0)
        return; // nothing to divide by
    int32_t c = 0;
    const uint32_t source = FindParam(valueParameter);
    if (source != kNoParamId)
    {
        const auto& items = mOwner->GetParamDescriptor(source).GetItems();
        const int32_t m = items.empty() ? 0 : ItemIndexOf(mOwner->GetParamFloatValue(source), items.size());
        const auto zero = std::find(items.begin(), items.end(), "0");
        if (zero != items.end())
        {
            const auto z = static_cast<int32_t>(zero - items.begin());
            const bool plus = std::strstr(ledParameter, "Plus") != nullptr;
            c = (plus && z < m) || (!plus && m < z) ? 2 : 0;
        }
    }
    SetLedValue(ledParameter, static_cast<float>(c + mShortcutPart) / static_cast<float>(ledItems));
}

void OutputHWManager::ShowPartShift(int32_t part, const std::string& valueText, bool transposition)
{
    if (mKeyboardBrowser != nullptr)
    {
        SysexEvent event;
        event.mKind = SysexEvent::kPartShift;
        event.mPart = part;
        event.mValueText = &valueText;
        event.mTransposition = transposition ? 1 : 0;
        bool consumed = false;
        ForwardEvent(event, consumed);
        UpdateShortcutLeds();
        return;
    }
    SetHardwareDisplay("Part " + std::to_string(part) + (transposition ? " Transp" : " Oct") + ":\n" + ToScreenText(valueText),
                       true);
}

void OutputHWManager::ReleaseHardwareDisplay()
{
    if (!IsPellorn3Controller())
        return;
    if (mOwner != nullptr)
        mOwner->SetHardwareDisplayText("_Q"); // the owner keeps the text it last showed
    else
        SetHardwareDisplay("_Q", true);
}
} // namespace Korvane::WrapperLib
