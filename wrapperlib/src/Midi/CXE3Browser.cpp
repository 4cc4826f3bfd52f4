#include "Midi/CXE3Browser.h"

#include "Macros/ParamMappingMgr.h"
#include "Midi/OutputHWManager.h"
#include "VST3/controller/BaseController.h"
#include "VST3/keyboard/KeyboardBrowsing.h"

#include <CLog.h>
#include <Preset/manager/IPresetManager.h>
#include <PresetBrowser/controller/PresetBrowserController.h>

#include <algorithm>
#include <cmath>

namespace Korvane::WrapperLib
{
using JuceKorvaneLib::PresetBrowserController;

namespace
{
/// trunc(3 v) limited to 0 ... 2 for the current-slot value v.
int32_t ControlledSlotOf(float value)
{
    const float scaled = value * 3.0f;
    return std::clamp(std::isfinite(scaled) ? static_cast<int32_t>(scaled) : 0, 0, 2);
}
} // namespace

// ----- The states ------------------------------------------------------------------------------

/// A state whose screen buttons are the browsing buttons.
class CXE3Browser::BrowsingButtonsState : public State
{
public:
    using State::State;
    void Show() override { mBrowser.UpdateBrowsingButtons(false); }
    void Refresh() override { mBrowser.UpdateBrowsingButtons(true); }

protected:
    /// The part states' buttons: 0 the filters, 1 the state `second`, 2 and 3 the previous and
    /// next preset.
    int32_t OnPartButton(int32_t index, bool pressed, StateId second)
    {
        if (!pressed)
            return 0;
        if (index == 0)
            mBrowser.SwitchTo(kBrowsingFilters);
        else if (index == 1)
            mBrowser.SwitchTo(second);
        else if (index == 2 || index == 3)
            mBrowser.GetManager().SelectPresetByOffset(index == 2 ? -1 : 1, true);
        return 1;
    }
};

class CXE3Browser::BrowsingPresetsState final : public BrowsingButtonsState
{
public:
    using BrowsingButtonsState::BrowsingButtonsState;
    int32_t GetId() const override { return kBrowsingPresets; }
    void Enter(State*) override { mBrowser.GetManager().ShowHighlightedPreset(); }
    int32_t OnButton(int32_t index, bool pressed) override
    {
        if (!pressed)
            return 0;
        OutputHWManager& manager = mBrowser.GetManager();
        PresetBrowserController* browser = manager.FindBrowserController("BrowsingPresetsState::OnButton");
        if (browser == nullptr)
            return 1;
        const JuceKorvaneLib::PresetData highlighted = browser->GetPresetAtOffset(0);
        if (index == 0)
            mBrowser.SwitchTo(kBrowsingFilters);
        else if (index == 1)
        {
            if (BaseController* owner = mBrowser.GetOwner())
                owner->GetKeyboardBrowsing().LikeHighlightedPreset(false);
        }
        else if (index == 2 || index == 3)
        {
            manager.OnPresetChanged(highlighted, false);
            manager.StartTimer(OutputHWManager::kAutoLoadTimer, OutputHWManager::kAutoLoadMs);
        }
        return 1;
    }
};

class CXE3Browser::BrowsingFiltersState final : public State
{
public:
    using State::State;
    int32_t GetId() const override { return kBrowsingFilters; }
    void Enter(State*) override { mBrowser.GetManager().SetFilterBrowsing(true); }
    void Exit(State&) override
    {
        OutputHWManager& manager = mBrowser.GetManager();
        if (mValidateOnExit)
            manager.OnFilterValidate();
        else if (BaseController* owner = mBrowser.GetOwner())
            owner->GetKeyboardBrowsing().SetHardwareFilterBrowsing(true);
        // Filter browsing ends with the state, validated or not.
        manager.SetFilterBrowsing(false);
    }
    bool OnKnobClick(bool pressed) override
    {
        if (BaseController* owner = mBrowser.GetOwner())
            owner->GetKeyboardBrowsing().SetHardwareFilterBrowsing(pressed);
        return true;
    }
    bool OnKnobTurn(int32_t steps, float) override
    {
        if (BaseController* owner = mBrowser.GetOwner())
            owner->GetKeyboardBrowsing().BrowseHardwareFilter(steps);
        return true;
    }
    int32_t OnButton(int32_t index, bool pressed) override
    {
        if (!pressed)
            return 0;
        if (index == 0 || index == 1)
        {
            mValidateOnExit = index == 0;
            mBrowser.SwitchTo(kBrowsingPresets);
        }
        else if (index == 2 || index == 3)
        {
            OutputHWManager& manager = mBrowser.GetManager();
            if (PresetBrowserController* browser = manager.FindBrowserController("BrowsingFiltersState::OnButton"))
                manager.ShowFilter(browser->BrowseFilter(index == 2 ? -1 : 1));
        }
        return 1;
    }
    void Show() override
    {
        mBrowser.SetButton(0, "", 2, 0, 1, false);
        mBrowser.SetButton(1, "", 61, 0, 1, false);
        mBrowser.SetButton(2, "", 59, 0, 1, false);
        mBrowser.SetButton(3, "", 60, 0, 1, false);
    }

private:
    bool mValidateOnExit = false;
};

class CXE3Browser::ControllingPartState final : public BrowsingButtonsState
{
public:
    using BrowsingButtonsState::BrowsingButtonsState;
    int32_t GetId() const override { return kControllingPart; }
    int32_t OnButton(int32_t index, bool pressed) override { return OnPartButton(index, pressed, kAddingOrReplacingPart); }
};

class CXE3Browser::AddingOrReplacingPartState final : public BrowsingButtonsState
{
public:
    using BrowsingButtonsState::BrowsingButtonsState;
    int32_t GetId() const override { return kAddingOrReplacingPart; }
    bool IsPartEditing() const override { return true; }
    void Enter(State*) override
    {
        OutputHWManager& manager = mBrowser.GetManager();
        manager.SelectSlotFromControllerTab();
        manager.OnPresetChanged(manager.GetShownPreset(), false);
    }
    void Exit(State&) override { mBrowser.GetManager().ResetControlledSlot(); }
    int32_t OnButton(int32_t index, bool pressed) override { return OnPartButton(index, pressed, kBrowsingPresets); }
};

class CXE3Browser::EditingPartsState final : public State
{
public:
    using State::State;
    int32_t GetId() const override { return kEditingParts; }
    bool IsPartEditing() const override { return true; }
    void Enter(State*) override { mBrowser.GetManager().ShowPartRanges(); }
    bool OnKnobClick(bool pressed) override
    {
        if (!pressed)
            return false;
        OutputHWManager& manager = mBrowser.GetManager();
        manager.SetRangeEditing(!manager.IsRangeEditing());
        manager.ShowPartRanges();
        return true;
    }
    bool OnKnobTurn(int32_t steps, float) override
    {
        OutputHWManager& manager = mBrowser.GetManager();
        if (manager.IsRangeEditing())
        {
            if (BaseController* owner = mBrowser.GetOwner())
                owner->GetKeyboardBrowsing().StepPartRangeNote(steps);
            return true;
        }
        int32_t selection = manager.GetRangeSelection() + steps;
        if (selection < 0)
            selection = 3;
        else if (selection >= 4)
            selection = 0;
        manager.SetRangeSelection(selection);
        manager.ShowPartRanges();
        return true;
    }
    int32_t OnButton(int32_t index, bool pressed) override
    {
        if (!pressed)
            return 0;
        if (index == 0)
            mBrowser.SwitchTo(kBrowsingPresets);
        else if (index == 1)
            mBrowser.SwitchTo(kEditingPart1);
        else if (index == 2)
            mBrowser.SwitchTo(kEditingPart2);
        else if (index == 3)
            mBrowser.SwitchTo(kRemovePart2);
        return 1;
    }
    void Show() override
    {
        mBrowser.SetButton(0, "", 2, 0, 1, false);
        mBrowser.SetButton(1, "P1", 39, 0, 1, false);
        mBrowser.SetButton(2, "P2", 39, 0, 1, false);
        mBrowser.SetButton(3, "P2", 10, 0, 1, false);
    }
};

class CXE3Browser::EditingPartState final : public State
{
public:
    EditingPartState(CXE3Browser& browser, int32_t part) : State(browser), mPart(part) { mBrowser.SetPartPage(0); }
    int32_t GetId() const override { return mPart == 1 ? kEditingPart1 : kEditingPart2; }
    bool IsPartEditing() const override { return true; }
    void Enter(State*) override
    {
        OutputHWManager& manager = mBrowser.GetManager();
        if (mBrowser.GetPartPage() == 0)
            manager.ShowPartOctavePage(mPart);
        else
            manager.ShowPartChannelPage(mPart);
    }
    void Exit(State&) override
    {
        if (PresetBrowserController* browser = mBrowser.GetManager().FindBrowserController("EditingPartState::Exit"))
            browser->SetTargetSlot(0);
    }
    bool OnKnobTurn(int32_t steps, float) override
    {
        BaseController* owner = mBrowser.GetOwner();
        if (owner == nullptr)
            return true;
        if (mBrowser.GetPartPage() == 1)
            owner->GetKeyboardBrowsing().StepPartMidiChannel(mPart, steps);
        else
        {
            owner->GetKeyboardBrowsing().StepPartOctaveOrTranspose(mPart, steps, false);
            mBrowser.GetManager().ShowPartOctavePage(mPart);
        }
        return true;
    }
    int32_t OnButton(int32_t index, bool pressed) override
    {
        if (!pressed)
            return 0;
        OutputHWManager& manager = mBrowser.GetManager();
        if (index == 0)
            mBrowser.SwitchTo(kEditingParts);
        else if (index == 1)
        {
            manager.SelectSlot(mPart);
            mBrowser.SwitchTo(kAddingOrReplacingPart);
        }
        else if (index == 2 && mBrowser.GetPartPage() != 0)
        {
            mBrowser.SetPartPage(0);
            manager.ShowPartOctavePage(mPart);
        }
        else if (index == 3 && mBrowser.GetPartPage() != 1)
        {
            mBrowser.SetPartPage(1);
            manager.ShowPartChannelPage(mPart);
        }
        return 1;
    }
    void Show() override { mBrowser.UpdatePartButtons(mPart, false); }
    void Refresh() override { mBrowser.UpdatePartButtons(mPart, true); }

private:
    int32_t mPart;
};

class CXE3Browser::RemovePart2State final : public State
{
public:
    using State::State;
    int32_t GetId() const override { return kRemovePart2; }
    void Enter(State*) override { mBrowser.GetManager().ShowRemovePart2Question(); }
    int32_t OnButton(int32_t index, bool pressed) override
    {
        if (!pressed)
            return 0;
        if (index == 0)
            mBrowser.SwitchTo(kEditingParts);
        else if (index == 1)
        {
            mBrowser.GetManager().RemoveSlotOnCurrentPreset(2);
            mBrowser.SwitchTo(kBrowsingPresets);
        }
        return 1;
    }
    void Show() override
    {
        mBrowser.SetButton(0, "No", 0, 0, 1, false);
        mBrowser.SetButton(1, "Yes", 0, 0, 1, false);
        mBrowser.SetButton(2, "", 0, 0, 0, false);
        mBrowser.SetButton(3, "", 0, 0, 0, false);
    }
};

// ----- The machine -----------------------------------------------------------------------------

CXE3Browser::CXE3Browser(BaseController* owner, OutputHWManager& manager) : mOwner(owner), mManager(manager)
{
    SetState(MakeState(kBrowsingPresets));
}

CXE3Browser::~CXE3Browser() = default;

std::unique_ptr<CXE3Browser::State> CXE3Browser::MakeState(StateId id)
{
    switch (id)
    {
    case kBrowsingFilters: return std::make_unique<BrowsingFiltersState>(*this);
    case kControllingPart: return std::make_unique<ControllingPartState>(*this);
    case kAddingOrReplacingPart: return std::make_unique<AddingOrReplacingPartState>(*this);
    case kEditingParts: return std::make_unique<EditingPartsState>(*this);
    case kEditingPart1: return std::make_unique<EditingPartState>(*this, 1);
    case kEditingPart2: return std::make_unique<EditingPartState>(*this, 2);
    case kRemovePart2: return std::make_unique<RemovePart2State>(*this);
    case kBrowsingPresets:
    default: return std::make_unique<BrowsingPresetsState>(*this);
    }
}

void CXE3Browser::SwitchTo(StateId id)
{
    if (mStarted && mCurrent != nullptr && mCurrent->GetId() == id && mPendingState == nullptr)
        return;
    SetState(MakeState(id));
}

bool CXE3Browser::SetState(std::unique_ptr<State> next)
{
    if (next == nullptr)
        return true;
    if (mChanging)
    {
        // A state's Exit or Enter asked for another change: it follows this one.
        mPendingState = std::move(next);
        return true;
    }
    mChanging = true;
    if (mStarted && mCurrent != nullptr)
    {
        mCurrent->Exit(*next);
        mPrevious = std::move(mCurrent);
        mHasPrevious = true;
        mCurrent = std::move(next);
        mCurrent->Enter(mPrevious.get());
    }
    else
        mCurrent = std::move(next);
    mCurrent->Show();
    mStarted = true;
    mChanging = false;
    if (mPendingState != nullptr)
    {
        std::unique_ptr<State> pending = std::move(mPendingState);
        if (pending->GetId() != mCurrent->GetId())
            SetState(std::move(pending));
    }
    return true;
}

void CXE3Browser::ExchangeWithPrevious()
{
    if (mChanging || !HasPrevious())
        return;
    std::swap(mCurrent, mPrevious);
}

void CXE3Browser::SetButton(int32_t index, const std::string& label, int32_t icon, int32_t look, int32_t ledState,
                            bool refresh)
{
    if (index < 0 || index > 3)
        return;
    ScreenButton& button = mButtons[static_cast<std::size_t>(index)];
    const bool ledChanged = button.mLedState != ledState;
    button.mLabel = label;
    button.mIcon = icon;
    button.mLook = look;
    button.mLedState = ledState;
    if (mStarted && (!refresh || ledChanged))
        mManager.SetHardwareScreenButtonLEDState(index, ledState);
}

void CXE3Browser::UpdateBrowsingButtons(bool refresh)
{
    PresetBrowserController* browser = mManager.FindBrowserController("UpdateBrowsingButtons");
    if (browser == nullptr)
        return;
    const bool playlist = browser->IsBrowsingPlaylist();
    JuceKorvaneLib::IPresetManager* presets = mManager.GetPresetManager();
    const JuceKorvaneLib::PresetData& current = mManager.CurrentPresetOrShown();
    const int32_t controlled = presets != nullptr ? ControlledSlotOf(presets->GetCurrentSlotValue()) : 0;
    if (OutputHWManager::IsTwoPartPreset(current.mId) && controlled >= 1)
        SetButton(1, "P" + std::to_string(controlled), 42, 0, 1, refresh);
    else if (playlist)
        SetButton(1, "", 0, 0, 0, refresh);
    else if (browser->GetHighlightedPresetId().mIsLiked)
        SetButton(1, "", 28, 0, 2, refresh);
    else
        SetButton(1, "", 29, 0, 1, refresh);
    if (playlist)
        SetButton(0, "", 0, 0, 0, refresh);
    else
        SetButton(0, "Types", 0, 0, 1, refresh);
    if (!refresh)
    {
        SetButton(2, "", 58, 0, 1, refresh);
        SetButton(3, "", 57, 0, 1, refresh);
    }
}

void CXE3Browser::UpdatePartButtons(int32_t part, bool refresh)
{
    if (!refresh)
    {
        SetButton(0, "", 2, 0, 1, refresh);
        SetButton(1, "P" + std::to_string(part), 42, 0, 1, refresh);
    }
    const int32_t octave = mPartPage == 0 ? 2 : 1;
    const int32_t channel = mPartPage == 1 ? 2 : 1;
    SetButton(2, "Oct", 0, octave, octave, refresh);
    SetButton(3, "Chan", 0, channel, channel, refresh);
}
} // namespace Korvane::WrapperLib
