// Browsing presets and filters from a controller keyboard: the encoders, their push buttons,
// previous and next, the filter chips, snapshots, shift and the hold of the validate buttons.

#include "VST3/BaseController.h"

#include "Params/BaseParameter.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "Params/ParamDescriptor.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ReservedReactionNames.h"
#include "VST3/ReservedReactions.h"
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
constexpr int32_t kHoldTimer = 1;
constexpr int32_t kHoldMs = 1000;
constexpr int32_t kFilterResultsPeriodMs = 1000;
} // namespace

// The id of a reserved name in the active parameter set of slot 0, or -1.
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

// True when the preset browser shows a modal element, or the origin is neither the host
// (0) nor an assigned keyboard control (5).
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

// Posts the text to screen readers (medium priority) while announcements are on; also
// logged, since Linux has no screen-reader announcements.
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

// With the browser's shift clear the filter controls act on presets; with it set the
// preset controls act on filters. Throws without a preset browser controller.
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

// With a preset manager and a step: moves the highlight, shows it in the editor's browser
// and announces "Browsing presets, " and its name. Without a preset browser controller it
// logs and does nothing.
void BaseController::BrowseHardwarePreset(int32_t step)
{
    if (mPresetManager == nullptr || step == 0)
        return;
    JuceKorvaneLib::PresetBrowserController* ready = ReservedReactions::ReadyBrowser(*mPresetManager, [this](const std::string& t) { Announce(t); }, __func__);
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

// The keyboard's validate control: pressed starts the browse hold (timer 1, 1000 ms);
// released stops it and, unless a like from the keyboard or the hold acted just before,
// loads the highlighted preset. Without a preset browser controller it logs and does nothing.
void BaseController::SetHardwarePresetBrowsing(bool pressed)
{
    if (mPresetManager == nullptr)
        return;
    JuceKorvaneLib::PresetBrowserController* ready = ReservedReactions::ReadyBrowser(*mPresetManager, [this](const std::string& t) { Announce(t); }, __func__);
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
    JuceKorvaneLib::PresetBrowserController* ready = ReservedReactions::ReadyBrowser(*mPresetManager, [this](const std::string& t) { Announce(t); }, __func__);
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
    JuceKorvaneLib::PresetBrowserController* ready = ReservedReactions::ReadyBrowser(*mPresetManager, [this](const std::string& t) { Announce(t); }, __func__);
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

void BaseController::OnControllerTimer(int32_t timer)
{
    if (timer == kHoldTimer)
        OnValidateHold();
    else if (timer == 3)
        OnPartTabLongPress();
}

// The hold of the validate buttons (timer 1) and the long press of the part-tab button
// (timer 3).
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
