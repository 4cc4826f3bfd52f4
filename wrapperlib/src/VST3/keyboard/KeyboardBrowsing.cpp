// Browsing presets and filters from a controller keyboard: the encoders, their push buttons,
// previous and next, the filter chips, snapshots, shift and the hold of the validate buttons;
// the likes of the keyboard, its start-up check and the result list after filter browsing.

#include "VST3/keyboard/KeyboardBrowsing.h"

#include "Midi/ControllerModels.h"
#include "Params/InternalParamIds.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/KeyboardPresetBrowser.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/presets/ControllerPresetManager.h"
#include "VST3/host/ParamChangeOrigin.h"
#include "VST3/keyboard/BrowsingScreen.h"
#include "VST3/keyboard/PresetBrowsing.h"
#include "VST3/keyboard/ReservedReactionNames.h"
#include "VST3/keyboard/ReservedReactions.h"
#include "VST3/keyboard/ReservedReactionState.h"

#include <CLog.h>

#include <stdexcept>
#include <vector>

namespace Korvane::WrapperLib
{
namespace Names = ReservedNames;

namespace
{
constexpr const char* kBrowsingUsageCategory = "HW";
constexpr const char* kBrowsingPrefix = "Browsing presets, ";
constexpr int32_t kHoldTimer = 1;
constexpr int32_t kHoldMs = 1000;
constexpr int32_t kFilterResultsPeriodMs = 1000;
constexpr int kKeyboardStartUpDelayMs = 1000;
/// The keyboard whose own browser takes over at start-up.
constexpr const char* kBrowsingKeyboardModel = ControllerModels::kCompactKeyboard;
} // namespace

bool KeyboardBrowsing::IsPressHandled() const
{
    return mState.mPressHandled;
}

// True when the preset browser shows a modal element, or the origin is neither the host
// (0) nor an assigned keyboard control (5).
bool KeyboardBrowsing::IsHardwareBrowsingBlocked(int32_t origin) const
{
    if (PresetBrowsing* presets = mHost.GetPresetBrowsing(); presets != nullptr)
    {
        const JuceKorvaneLib::KeyboardPresetBrowser* browser = presets->FindKeyboardBrowser();
        if (browser == nullptr)
        {
            KLOG("controllers", kLogError, "IsHardwareBrowsingBlocked: ", PresetBrowsing::kNoBrowserText);
            return true;
        }
        if (browser->IsModalShowing())
            return true;
    }
    return origin != kOriginHostAutomation && origin != kOriginHostMidi;
}

// With the browser's shift clear the filter controls act on presets; with it set the
// preset controls act on filters. Throws without a preset browser controller.
void KeyboardBrowsing::RedirectBrowseControl(uint32_t& id) const
{
    PresetBrowsing* presets = mHost.GetPresetBrowsing();
    const JuceKorvaneLib::KeyboardPresetBrowser* browser =
        presets != nullptr ? presets->FindKeyboardBrowser() : nullptr;
    if (browser == nullptr)
        return;
    const bool shift = browser->IsShiftHeld();
    const uint32_t browsePreset = mHost.FindReservedId(Names::kBrowsePreset);
    const uint32_t validatePreset = mHost.FindReservedId(Names::kValidatePreset);
    const uint32_t browseFilter = mHost.FindReservedId(Names::kBrowseFilter);
    const uint32_t validateFilter = mHost.FindReservedId(Names::kValidateFilter);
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
void KeyboardBrowsing::BrowseHardwarePreset(int32_t step)
{
    PresetBrowsing* presets = mHost.GetPresetBrowsing();
    if (presets == nullptr || step == 0)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser* ready =
        ReservedReactions::ReadyBrowser(presets->FindKeyboardBrowser(), [this](const std::string& t) { mHost.Announce(t); }, __func__);
    if (ready == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser& browser = *ready;
    if (KeepStepUntilLibraryReady(step, false, false))
        return;
    presets->RecordUsage(kBrowsingUsageCategory, "Browse Preset", {});
    browser.StandBeforeFirstResultIfNone();
    const JuceKorvaneLib::PresetData record = browser.GetPresetAtOffset(step);
    if (browser.IsPlaylistMode())
        browser.SelectPreset(record);
    else if (!record.mId.mName.empty())
    {
        browser.SelectPreset(record);
        std::string text;
        if (browser.TakeAnnouncementPrefix(kBrowsingPrefix))
            text = kBrowsingPrefix;
        mHost.Announce(text + record.mId.mName);
    }
    if (browser.HasView())
        browser.RefreshViewIfHidden();
}

// The keyboard's validate control: pressed starts the browse hold (timer 1, 1000 ms);
// released stops it and, unless a like from the keyboard or the hold acted just before,
// loads the highlighted preset. Without a preset browser controller it logs and does nothing.
void KeyboardBrowsing::SetHardwarePresetBrowsing(bool pressed)
{
    PresetBrowsing* presets = mHost.GetPresetBrowsing();
    if (presets == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser* ready =
        ReservedReactions::ReadyBrowser(presets->FindKeyboardBrowser(), [this](const std::string& t) { mHost.Announce(t); }, __func__);
    if (ready == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser& browser = *ready;
    browser.SetValidateHeld(pressed);
    if (pressed)
    {
        mHost.StartControllerTimer(kHoldTimer, kHoldMs);
        return;
    }
    mHost.StopControllerTimer(kHoldTimer);
    if (mState.mPressHandled)
        mState.mPressHandled = false; // the hold acted already
    else
    {
        presets->RecordUsage(kBrowsingUsageCategory, "Validate Preset", {});
        const JuceKorvaneLib::PresetData record = browser.GetPresetAtOffset(0);
        browser.LoadHighlightedPreset();
        mHost.Announce("Load " + record.mId.mName);
    }
    if (browser.IsPlaylistMode())
        browser.SelectPreset(browser.GetPresetAtOffset(0));
}

void KeyboardBrowsing::BrowseHardwareFilter(int32_t step)
{
    PresetBrowsing* presets = mHost.GetPresetBrowsing();
    if (presets == nullptr || step == 0)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser* ready =
        ReservedReactions::ReadyBrowser(presets->FindKeyboardBrowser(), [this](const std::string& t) { mHost.Announce(t); }, __func__);
    if (ready == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser& browser = *ready;
    presets->RecordUsage(kBrowsingUsageCategory, "Browse Filter", {});
    const JuceKorvaneLib::BrowserDisplayRecord display = browser.BrowseFilter(step);
    if (browser.HasView())
        browser.RefreshViewIfHidden();
    if (BrowsingScreen* screen = mHost.GetBrowsingScreen())
        screen->ShowFilter(display);
}

void KeyboardBrowsing::SetHardwareFilterBrowsing(bool on)
{
    PresetBrowsing* presets = mHost.GetPresetBrowsing();
    if (presets == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser* ready =
        ReservedReactions::ReadyBrowser(presets->FindKeyboardBrowser(), [this](const std::string& t) { mHost.Announce(t); }, __func__);
    if (ready == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser& browser = *ready;
    if (on)
    {
        mHost.StartControllerTimer(kHoldTimer, kHoldMs);
        return;
    }
    mHost.StopControllerTimer(kHoldTimer);
    presets->RecordUsage(kBrowsingUsageCategory, "Validate Filter", {});
    const JuceKorvaneLib::BrowserDisplayRecord display = browser.ValidateFilter(0, true);
    browser.AnnounceBrowsing(display);
    if (BrowsingScreen* screen = mHost.GetBrowsingScreen())
        screen->ShowFilter(display);
    // The keyboard gets the result list once the browser's query for the new filter has ended.
    mHost.StartControllerTimer(BaseControllerMessageListener::kTimerFilterResults, kFilterResultsPeriodMs);
}

void KeyboardBrowsing::ShowBrowsedPresetOnHardware(int32_t result)
{
    (void)result;
    PresetBrowsing* presets = mHost.GetPresetBrowsing();
    if (presets == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser* found = presets->FindKeyboardBrowser();
    if (found == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser& browser = *found;
    const JuceKorvaneLib::BrowserDisplayRecord display = browser.GetDisplayRecord();
    if (display.mCategory.empty())
        return;
    browser.AnnounceBrowsing(display);
    if (BrowsingScreen* screen = mHost.GetBrowsingScreen())
        screen->ShowFilter(display);
}

// Toggles the like of the highlighted preset and shows it on the keyboard; from the
// keyboard it also stops the browse hold and makes the next validation load nothing.
void KeyboardBrowsing::LikeHighlightedPreset(bool fromHardware)
{
    PresetBrowsing* presets = mHost.GetPresetBrowsing();
    if (presets == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser* browser = presets->FindKeyboardBrowser();
    if (browser == nullptr)
    {
        KLOG("controllers", kLogError, "LikeHighlightedPreset: ", PresetBrowsing::kNoBrowserText);
        return;
    }
    const JuceKorvaneLib::PresetDataId id = browser->GetHighlightedPresetId();
    if (id.mName.empty())
        return;
    const bool liked = !id.mIsLiked;
    const std::vector<JuceKorvaneLib::PresetResultRow>& rows = browser->GetResultRows();
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row].mId.mName == id.mName && rows[row].mId.mPackName == id.mPackName
            && rows[row].mId.mInstrumentId == id.mInstrumentId)
        {
            browser->SetFavorite(rows[row].mKey, liked, static_cast<int32_t>(row), true);
            break;
        }
    if (presets->GetCurrentPreset().mId.mName == id.mName && presets->GetCurrentPreset().mId.mPackName == id.mPackName)
        presets->SetCurrentPresetLiked(liked);
    if (fromHardware)
    {
        mHost.StopControllerTimer(kHoldTimer);
        mState.mPressHandled = true;
    }
    if (BrowsingScreen* screen = mHost.GetBrowsingScreen())
        screen->ShowLikeChange(liked, id.mName);
    mHost.Announce(std::string(liked ? "Liked " : "Unliked ") + id.mName);
}

// Sends the preset browser's result list to the controller keyboard once the browser's
// query has finished (nothing while it still searches). With `stopTimer` the filter
// browsing is then done: the filter-results timer stops and the filter-browse flag is set.
// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without
// a browser. Message thread.
void KeyboardBrowsing::SendHardwareFilterResults(bool stopTimer)
{
    PresetBrowsing* presets = mHost.GetPresetBrowsing();
    if (presets == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    // A browser without a result list has nothing to send; the browsing still ends.
    IControllerPresetBrowser* results = presets->GetResultListBrowser();
    if (results != nullptr && results->IsSearching())
        return;
    BrowsingScreen* screen = mHost.GetBrowsingScreen();
    if (results != nullptr && !results->SendResultListToHardware() && screen != nullptr)
        screen->ShowResultList(results->GetResultList());
    if (!stopTimer)
        return;
    mHost.StopControllerTimer(BaseControllerMessageListener::kTimerFilterResults);
    mState.mFilterBrowseDone = true;
}

bool KeyboardBrowsing::IsHardwareFilterBrowseDone() const
{
    return mState.mFilterBrowseDone;
}

// While the start's library pass runs the browser lists no row (a first start's database is
// empty until the pass ends): a step then found nothing and the screen showed "Browse to load".
// The step waits for the library instead; the screen keeps the current preset meanwhile.
bool KeyboardBrowsing::KeepStepUntilLibraryReady(int32_t steps, bool autoLoad, bool throughOutput)
{
    PresetBrowsing* presets = mHost.GetPresetBrowsing();
    const JuceKorvaneLib::KeyboardPresetBrowser* browser =
        presets != nullptr ? presets->FindKeyboardBrowser() : nullptr;
    if (browser == nullptr || browser->IsLibraryReady() || !browser->GetResultRows().empty()
        || browser->IsBrowsingPlaylist() || (steps == 0 && !autoLoad))
        return false;
    if (!mKeptStep.mKept)
        KLOG("controllers", kLogNotice, "The keyboard's preset step waits for the preset library");
    mKeptStep.mKept = true;
    mKeptStep.mSteps += steps;
    mKeptStep.mAutoLoad = mKeptStep.mAutoLoad || autoLoad;
    mKeptStep.mThroughOutput = throughOutput;
    return true;
}

void KeyboardBrowsing::OnLibraryReady()
{
    if (!mKeptStep.mKept)
        return;
    const KeptStep kept = mKeptStep;
    mKeptStep = {};
    KLOG("controllers", kLogNotice, "The keyboard's preset step taken now that the preset library is ready: ",
         kept.mSteps);
    BrowsingScreen* screen = mHost.GetBrowsingScreen();
    if (kept.mThroughOutput && screen != nullptr)
        screen->SelectPresetByOffset(kept.mSteps, kept.mAutoLoad);
    else if (!kept.mThroughOutput)
        BrowseHardwarePreset(kept.mSteps);
}

// The controller keyboard's start-up check, once per controller, a second after the
// keyboard model was chosen: when the preset side is ready and the MIDI output's current
// controller is the "Clavix Essential mk3", the keyboard's browser starts; otherwise the
// product's own start-up of the keyboard's screens runs. Message thread.
void KeyboardBrowsing::StartKeyboardStartUpCheck()
{
    if (!mState.mKeyboardChecked)
        mHost.StartControllerTimer(BaseControllerMessageListener::kTimerKeyboardStartUp, kKeyboardStartUpDelayMs);
}

void KeyboardBrowsing::RunKeyboardStartUpCheck()
{
    mHost.StopControllerTimer(BaseControllerMessageListener::kTimerKeyboardStartUp);
    if (mState.mKeyboardChecked)
        return;
    mState.mKeyboardChecked = true;
    const std::string model = mHost.GetControllerModelName();
    BrowsingScreen* screen = mHost.GetBrowsingScreen();
    if (screen != nullptr && model == kBrowsingKeyboardModel && mHost.IsReadyForKeyboardBrowser())
        screen->EnsureHighlightedPreset();
    else
        mHost.StartKeyboardScreens();
}

// Runs a pending start-up check at once (when it could start the browser now): the
// keyboard's first input comes after the check whenever it arrives, so the check's screen
// and browsing state never replace what that input showed. Message thread.
void KeyboardBrowsing::RunKeyboardStartUpCheckBeforeInput()
{
    if (!mHost.IsControllerTimerRunning(BaseControllerMessageListener::kTimerKeyboardStartUp))
        return;
    // While the preset side is not ready the browsing keyboard's check waits for its timer.
    if (mHost.GetControllerModelName() == kBrowsingKeyboardModel && !mHost.IsReadyForKeyboardBrowser())
        return;
    RunKeyboardStartUpCheck();
}

bool KeyboardBrowsing::IsKeyboardStartUpChecked() const
{
    return mState.mKeyboardChecked;
}

void KeyboardBrowsing::OnTimer(int32_t timer)
{
    if (timer == kHoldTimer)
        OnValidateHold();
    else if (timer == 3)
        OnPartTabLongPress();
}

// The hold of the validate buttons (timer 1) and the long press of the part-tab button
// (timer 3).
void KeyboardBrowsing::OnValidateHold()
{
    PresetBrowsing* presets = mHost.GetPresetBrowsing();
    JuceKorvaneLib::KeyboardPresetBrowser* browser =
        presets != nullptr ? presets->FindKeyboardBrowser() : nullptr;
    if (browser == nullptr)
    {
        mHost.StopControllerTimer(kHoldTimer);
        return;
    }
    // While shift is held the hold waits for the release, except on the filter category 4.
    if (browser->IsShiftHeld() && browser->GetCurrentFilterCategoryId() != 4)
        return;
    const JuceKorvaneLib::PresetData record = browser->GetPresetAtOffset(0);
    if ((mHost.GetControllerCapabilities() & 128u) != 0)
        browser->SelectPreset(record);
    else if (BrowsingScreen* screen = mHost.GetBrowsingScreen())
        screen->OnPresetChanged(record, false);
    mHost.StopControllerTimer(kHoldTimer);
    mState.mPressHandled = true;
}
} // namespace Korvane::WrapperLib
