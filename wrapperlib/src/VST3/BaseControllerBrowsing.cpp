// Browsing presets and filters from a controller keyboard: the encoders, their push buttons,
// previous and next, the filter chips, snapshots, shift and the hold of the validate buttons.

#include "VST3/BaseController.h"

#include "Params/BaseParameter.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "Params/ParamDescriptor.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ReservedReactionNames.h"
#include "VST3/ReservedReactionState.h"

#include <CLog.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

namespace Korvane::WrapperLib
{
namespace Names = ReservedNames;

namespace
{
constexpr const char* kUsageCategory = "HW";
constexpr const char* kBrowsingPrefix = "Browsing presets, ";
constexpr float kEncoderCentreValue = 64.0f / 127.0f;
constexpr int32_t kHoldTimer = 1;
constexpr int32_t kHoldMs = 1000;
constexpr int32_t kFilterResultsPeriodMs = 1000;

/// The browser of the preset manager, ready for hardware browsing: its announcements reach the
/// screen reader through the controller, and a pending initialisation is completed. Null (logged
/// with `where`) when the manager has no browser controller yet: the keyboard's reactions run in
/// parameter callbacks, which nothing may leave with an exception.
JuceKorvaneLib::PresetBrowserController* ReadyBrowser(JuceKorvaneLib::IPresetManager& manager,
                                                      const std::function<void(const std::string&)>& announce,
                                                      const char* where)
{
    JuceKorvaneLib::PresetBrowserController* browser = manager.FindPresetBrowserController();
    if (browser == nullptr)
    {
        KLOG("controllers", kLogError, where, ": ", OutputHWManager::kNoBrowserText);
        return nullptr;
    }
    if (!browser->mAnnounce)
        browser->mAnnounce = announce;
    browser->CompleteInitialization();
    return browser;
}
} // namespace

uint32_t BaseController::FindReservedId(const std::string& name) const
{
    return GetReservedParamId(0, name).value_or(kNoParamId);
}

float BaseController::LatchButtonValue(uint32_t id, float value) const
{
    return ToggleButtonValue(GetControllerModelName(), id, value);
}

bool BaseController::IsPressHandled() const
{
    return Reserved().mPressHandled;
}

bool BaseController::IsHardwareBrowsingBlocked(int32_t origin) const
{
    if (mPresetManager != nullptr)
    {
        const JuceKorvaneLib::PresetBrowserController* browser = mPresetManager->FindPresetBrowserController();
        if (browser == nullptr)
        {
            KLOG("controllers", kLogError, "IsHardwareBrowsingBlocked: ", OutputHWManager::kNoBrowserText);
            return true;
        }
        if (browser->IsModalShowing())
            return true;
    }
    return origin != kOriginHostAutomation && origin != kOriginHostMidi;
}

void BaseController::Announce(const std::string& text)
{
    if (text.empty())
        return;
    KLOG("accessibility", kLogInfo, "Announce: ", text);
    if (!IsAccessibilityEnabled())
        return;
    juce::AccessibilityHandler::postAnnouncement(juce::String(text),
                                                 juce::AccessibilityHandler::AnnouncementPriority::medium);
}

void BaseController::RedirectBrowseControl(uint32_t& id) const
{
    const JuceKorvaneLib::PresetBrowserController* browser =
        mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
    if (browser == nullptr)
        return;
    const bool shift = browser->mStateFlag;
    const uint32_t browsePreset = FindReservedId(Names::kBrowsePreset);
    const uint32_t validatePreset = FindReservedId(Names::kValidatePreset);
    const uint32_t browseFilter = FindReservedId(Names::kBrowseFilter);
    const uint32_t validateFilter = FindReservedId(Names::kValidateFilter);
    if (!shift)
    {
        if (id == browseFilter && browsePreset != kNoParamId)
            id = browsePreset;
        else if (id == validateFilter && validatePreset != kNoParamId)
            id = validatePreset;
    }
    else
    {
        if (id == browsePreset && browseFilter != kNoParamId)
            id = browseFilter;
        else if (id == validatePreset && validateFilter != kNoParamId)
            id = validateFilter;
    }
}

void BaseController::BrowseHardwarePreset(int32_t step)
{
    if (mPresetManager == nullptr || step == 0)
        return;
    JuceKorvaneLib::PresetBrowserController* ready = ReadyBrowser(*mPresetManager, [this](const std::string& t) { Announce(t); }, __func__);
    if (ready == nullptr)
        return;
    JuceKorvaneLib::PresetBrowserController& browser = *ready;
    mPresetManager->RecordUsage(kUsageCategory, "Browse Preset", {});
    const JuceKorvaneLib::PresetData record = browser.GetPresetAtOffset(step);
    if (browser.IsPlaylistMode())
        browser.SelectPreset(record);
    else if (!record.mId.mName.empty())
    {
        browser.SelectPreset(record);
        std::string text;
        if (browser.mAnnouncementPrefix != kBrowsingPrefix)
        {
            browser.mAnnouncementPrefix = kBrowsingPrefix;
            text = kBrowsingPrefix;
        }
        Announce(text + record.mId.mName);
    }
    if (browser.HasView())
        browser.RefreshViewIfHidden();
}

void BaseController::SetHardwarePresetBrowsing(bool pressed)
{
    if (mPresetManager == nullptr)
        return;
    JuceKorvaneLib::PresetBrowserController* ready = ReadyBrowser(*mPresetManager, [this](const std::string& t) { Announce(t); }, __func__);
    if (ready == nullptr)
        return;
    JuceKorvaneLib::PresetBrowserController& browser = *ready;
    browser.mValidateHeld = pressed;
    if (pressed)
    {
        StartControllerTimer(kHoldTimer, kHoldMs);
        return;
    }
    StopControllerTimer(kHoldTimer);
    ReservedReactionState& state = Reserved();
    if (state.mPressHandled)
        state.mPressHandled = false; // the hold acted already
    else
    {
        mPresetManager->RecordUsage(kUsageCategory, "Validate Preset", {});
        const JuceKorvaneLib::PresetData record = browser.GetPresetAtOffset(0);
        browser.LoadHighlightedPreset();
        Announce("Load " + record.mId.mName);
    }
    if (browser.IsPlaylistMode())
        browser.SelectPreset(browser.GetPresetAtOffset(0));
}

void BaseController::BrowseHardwareFilter(int32_t step)
{
    if (mPresetManager == nullptr || step == 0)
        return;
    JuceKorvaneLib::PresetBrowserController* ready = ReadyBrowser(*mPresetManager, [this](const std::string& t) { Announce(t); }, __func__);
    if (ready == nullptr)
        return;
    JuceKorvaneLib::PresetBrowserController& browser = *ready;
    mPresetManager->RecordUsage(kUsageCategory, "Browse Filter", {});
    const JuceKorvaneLib::BrowserDisplayRecord display = browser.BrowseFilter(step);
    if (browser.HasView())
        browser.RefreshViewIfHidden();
    if (mOutputHWManager != nullptr)
        mOutputHWManager->ShowFilter(display);
}

void BaseController::SetHardwareFilterBrowsing(bool on)
{
    if (mPresetManager == nullptr)
        return;
    JuceKorvaneLib::PresetBrowserController* ready = ReadyBrowser(*mPresetManager, [this](const std::string& t) { Announce(t); }, __func__);
    if (ready == nullptr)
        return;
    JuceKorvaneLib::PresetBrowserController& browser = *ready;
    if (on)
    {
        StartControllerTimer(kHoldTimer, kHoldMs);
        return;
    }
    StopControllerTimer(kHoldTimer);
    mPresetManager->RecordUsage(kUsageCategory, "Validate Filter", {});
    const JuceKorvaneLib::BrowserDisplayRecord display = browser.ValidateFilter(0, true);
    browser.AnnounceBrowsing(display);
    if (mOutputHWManager != nullptr)
        mOutputHWManager->ShowFilter(display);
    // The keyboard gets the result list once the browser's query for the new filter has ended.
    StartControllerTimer(BaseControllerMessageListener::kTimerFilterResults, kFilterResultsPeriodMs);
}

void BaseController::ShowBrowsedPresetOnHardware(int32_t result)
{
    (void)result;
    if (mPresetManager == nullptr)
        return;
    JuceKorvaneLib::PresetBrowserController* found = mPresetManager->FindPresetBrowserController();
    if (found == nullptr)
        return;
    JuceKorvaneLib::PresetBrowserController& browser = *found;
    const JuceKorvaneLib::BrowserDisplayRecord display = browser.GetDisplayRecord();
    if (display.mCategory.empty())
        return;
    browser.AnnounceBrowsing(display);
    if (mOutputHWManager != nullptr)
        mOutputHWManager->ShowFilter(display);
}

void BaseController::SelectPresetByTimeoutControl(uint32_t id, float value)
{
    if (mPresetManager == nullptr || value == kEncoderCentreValue || value == 0.0f)
        return;
    JuceKorvaneLib::PresetBrowserController* ready = ReadyBrowser(*mPresetManager, [this](const std::string& t) { Announce(t); }, __func__);
    if (ready == nullptr)
        return;
    JuceKorvaneLib::PresetBrowserController& browser = *ready;
    const int32_t g = std::min(static_cast<int32_t>(std::lround(value * 127.0f)), 65);
    browser.StepAndLoad(g < 64 ? -1 : g - 64);
    SetParamValue(kOriginController, id, kEncoderCentreValue);
}

void BaseController::HandleBrowsingControl(const std::string& name, uint32_t id, float value)
{
    if (mPresetManager == nullptr)
        return;
    JuceKorvaneLib::PresetBrowserController* ready = ReadyBrowser(*mPresetManager, [this](const std::string& t) { Announce(t); }, __func__);
    if (ready == nullptr)
        return;
    JuceKorvaneLib::PresetBrowserController& browser = *ready;
    JuceKorvaneLib::IPresetManager& manager = *mPresetManager;
    if (name == Names::kSelectMultiFilter)
    {
        const bool on = value >= 0.5f;
        if (!browser.SetMultiFilter(on) && on)
            SetParamValue(kOriginController, id, 0.0f);
    }
    else if (name == Names::kSelectClavixMk2Filter)
    {
        const int32_t k = std::clamp(static_cast<int32_t>(value * 128.0f), 0, 127);
        if (k % 2 == 1)
        {
            const int32_t snapshot = k / 2 + 1;
            manager.RecordUsage(kUsageCategory, "Snapshot", {std::to_string(snapshot)});
            int32_t category = 0;
            if (const uint32_t display = FindReservedId(Names::kHardwareClavixMk2FilterDisplay); display != kNoParamId)
            {
                const std::size_t count = GetParamDescriptor(display).GetItems().size();
                category = count < 1 ? 0
                                     : std::clamp(static_cast<int32_t>(GetParamFloatValue(display) * static_cast<float>(count)),
                                                  0, static_cast<int32_t>(count) - 1);
            }
            browser.SelectSnapshot(category, snapshot);
        }
    }
    else if (name == Names::kPreviousPreset || name == Names::kNextPreset)
    {
        const bool previous = name == Names::kPreviousPreset;
        (previous ? browser.mPreviousHeld : browser.mNextHeld) = value > 0.0f;
        if (value == 0.0f)
            return;
        manager.RecordUsage(kUsageCategory, previous ? "Previous" : "Next", {});
        const bool stepping = (GetControllerCapabilities() & 2u) != 0;
        if (stepping && browser.mStateFlag)
            if (BaseParameter* parameter = FindParamInterface(id))
                parameter->SetValue(ParamValue(0.0f), kOriginController, kAlwaysNotify);
        const int32_t result = previous ? browser.SelectPrevious(!stepping) : browser.SelectNext(!stepping);
        ShowBrowsedPresetOnHardware(result);
    }
    else if (name == Names::kHwControllerShift)
    {
        KLOG("midi", kLogWarning, "[MidiController] SHIFT ", value);
        if (value != 0.0f)
            browser.mStateFlag = true;
        else
        {
            browser.mStateFlag = false;
            if (browser.HasView())
            {
                browser.RefreshShiftState();
                if (mOutputHWManager != nullptr)
                    mOutputHWManager->ShowHighlightedPreset();
            }
        }
    }
    else if (name == Names::kClearFilters)
    {
        manager.RecordUsage(kUsageCategory, "Clear Filter", {});
        browser.ClearFilters(true);
    }
    else if (name == Names::kActiveFilterPreset)
    {
        Reserved().mFilterChip[0] = value >= 0.5f;
        if (value < 0.5f)
            return;
        manager.RecordUsage(kUsageCategory, "Active Filter Preset", {});
        const JuceKorvaneLib::BrowserPresetRecord result = browser.ActivateFilterPreset(true);
        if (mOutputHWManager != nullptr && result.Designates() && !browser.IsPlaylistMode())
            mOutputHWManager->ShowHighlightedPreset();
    }
    else if (name == Names::kActiveFilterCategory)
    {
        Reserved().mFilterChip[1] = value >= 0.5f;
        if (value < 0.5f)
            return;
        manager.RecordUsage(kUsageCategory, "Active Filter Category", {});
        browser.ActivateFilterCategory();
    }
    else if (name == Names::kBrowseBack)
        browser.GoBack();
}

void BaseController::OnControllerTimer(int32_t timer)
{
    if (timer == kHoldTimer)
        OnValidateHold();
    else if (timer == 3)
        OnPartTabLongPress();
}

void BaseController::OnValidateHold()
{
    JuceKorvaneLib::PresetBrowserController* browser =
        mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
    if (browser == nullptr)
    {
        StopControllerTimer(kHoldTimer);
        return;
    }
    // While shift is held the hold waits for the release, except on the filter category 4.
    if (browser->mStateFlag && browser->GetCurrentFilterCategoryId() != 4)
        return;
    const JuceKorvaneLib::PresetData record = browser->GetPresetAtOffset(0);
    if ((GetControllerCapabilities() & 128u) != 0)
        browser->SelectPreset(record);
    else if (mOutputHWManager != nullptr)
        mOutputHWManager->OnPresetChanged(record, false);
    StopControllerTimer(kHoldTimer);
    Reserved().mPressHandled = true;
}
} // namespace Korvane::WrapperLib
