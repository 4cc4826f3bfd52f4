// The keyboard's browsing on its own: fakes of what it reaches of the controller (its host, the
// keyboard's screen, the presets, the preset browser and the parts of the mapping) write every call
// into one log, and each case states the calls a keyboard action gives. No controller, no message
// thread.

#include <Midi/ControllerModels.h>
#include <Params/InternalParamIds.h>
#include <Params/ParamDescriptor.h>
#include <PresetBrowser/controller/KeyboardPresetBrowser.h>
#include <VST3/controller/BaseControllerMessageListener.h>
#include <VST3/host/ParamChangeOrigin.h>
#include <VST3/keyboard/BrowsingScreen.h>
#include <VST3/keyboard/KeyboardBrowsing.h>
#include <VST3/keyboard/KeyboardPartMapping.h>
#include <VST3/keyboard/PresetBrowsing.h>
#include <VST3/keyboard/ReservedReactionNames.h>
#include <VST3/keyboard/ReservedReactionState.h>

#include "support/CallLogSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace CallLogTest;
using namespace Korvane::WrapperLib;
namespace JuceKorvaneLib = Korvane::JuceKorvaneLib;

namespace KeyboardBrowsingTest
{
namespace
{
namespace Names = ReservedNames;

constexpr int32_t kStartUpTimer = BaseControllerMessageListener::kTimerKeyboardStartUp;
const std::string kOtherModel = "Pellorn 3";

/// The keyboard's screen, writing its calls into the log.
class RecordingBrowsingScreen final : public BrowsingScreen
{
public:
    explicit RecordingBrowsingScreen(CallLog& log) : mLog(log) {}

    void ShowFilter(const JuceKorvaneLib::BrowserDisplayRecord& filter) override
    {
        mLog.push_back(Line("ShowFilter", filter.mItem));
    }
    void ShowLikeChange(bool liked, const std::string& presetName) override
    {
        mLog.push_back(Line("ShowLikeChange", liked, presetName));
    }
    void ShowResultList(const std::vector<JuceKorvaneLib::BrowserPresetRecord>& results) override
    {
        mLog.push_back(Line("ShowResultList", results.size()));
    }
    void SelectPresetByOffset(int32_t offset, bool autoLoad) override
    {
        mLog.push_back(Line("SelectPresetByOffset", offset, autoLoad));
    }
    void EnsureHighlightedPreset() override { mLog.push_back("EnsureHighlightedPreset"); }
    void OnPresetChanged(const JuceKorvaneLib::PresetData&, bool resetToBrowsing) override
    {
        mLog.push_back(Line("OnPresetChanged", resetToBrowsing));
    }
    void ShowPartShift(int32_t part, const std::string& valueText, bool transposition) override
    {
        mLog.push_back(Line("ShowPartShift", part, valueText, transposition));
    }
    void ShowPartValue(int32_t part, const std::string& valueText) override
    {
        mLog.push_back(Line("ShowPartValue", part, valueText));
    }
    int32_t GetRangeSelection() const override { return mRangeSelection; }
    void ShowPartRanges() override { mLog.push_back("ShowPartRanges"); }
    void ShowSplitPointSetting() override { mLog.push_back("ShowSplitPointSetting"); }
    bool IsAddingOrReplacingPart() const override { return mAddingOrReplacing; }
    void SwitchToPartControl(bool controlling) override { mLog.push_back(Line("SwitchToPartControl", controlling)); }

    int32_t mRangeSelection = 0;
    bool mAddingOrReplacing = false;

private:
    CallLog& mLog;
};

/// The preset browser as the keyboard browses it: the shift, the highlighted preset and the result
/// rows are set by a case; every call that changes something goes into the log.
class RecordingBrowser final : public JuceKorvaneLib::KeyboardPresetBrowser
{
public:
    explicit RecordingBrowser(CallLog& log) : mLog(log) {}

    void SetAnnounceIfUnset(const std::function<void(const std::string&)>&) override {}
    void CompleteInitialization() override { mLog.push_back("CompleteInitialization"); }
    void SetHardwareCapabilities(uint64_t capabilities) override { mLog.push_back(Line("SetHardwareCapabilities", capabilities)); }
    bool IsShiftHeld() const override { return mShift; }
    void SetShiftHeld(bool held) override { mShift = held; }
    void SetValidateHeld(bool held) override { mLog.push_back(Line("SetValidateHeld", held)); }
    void SetStepHeld(bool previous, bool held) override { mLog.push_back(Line("SetStepHeld", previous, held)); }
    void SetPartButtonHeld(std::size_t button, bool held) override { mLog.push_back(Line("SetPartButtonHeld", button, held)); }
    bool TakeAnnouncementPrefix(const std::string&) override { return false; }
    void AnnounceBrowsing(const JuceKorvaneLib::BrowserDisplayRecord& record) override
    {
        mLog.push_back(Line("AnnounceBrowsing", record.mItem));
    }
    bool IsModalShowing() const override { return false; }
    bool HasView() const override { return false; }
    void RefreshViewIfHidden() override { mLog.push_back("RefreshViewIfHidden"); }
    void RefreshShiftState() override { mLog.push_back("RefreshShiftState"); }
    bool IsLibraryReady() const override { return true; }
    bool IsPlaylistMode() const override { return false; }
    bool IsBrowsingPlaylist() const override { return false; }
    const std::vector<JuceKorvaneLib::PresetResultRow>& GetResultRows() const override { return mRows; }
    void StandBeforeFirstResultIfNone() override { mLog.push_back("StandBeforeFirstResultIfNone"); }
    JuceKorvaneLib::PresetData GetPresetAtOffset(int32_t offset) override
    {
        mLog.push_back(Line("GetPresetAtOffset", offset));
        return {};
    }
    JuceKorvaneLib::PresetDataId GetHighlightedPresetId() const override { return mHighlighted; }
    void SelectPreset(const JuceKorvaneLib::PresetData&) override { mLog.push_back("SelectPreset"); }
    void LoadHighlightedPreset() override { mLog.push_back("LoadHighlightedPreset"); }
    void StepAndLoad(int32_t step) override { mLog.push_back(Line("StepAndLoad", step)); }
    int32_t SelectPrevious(bool force) override
    {
        mLog.push_back(Line("SelectPrevious", force));
        return 0;
    }
    int32_t SelectNext(bool force) override
    {
        mLog.push_back(Line("SelectNext", force));
        return 0;
    }
    void SetFavorite(int64_t key, bool liked, int32_t rowIndex, bool write) override
    {
        mLog.push_back(Line("SetFavorite", key, liked, rowIndex, write));
    }
    void SaveCurrentPresetFromToolbar() override { mLog.push_back("SaveCurrentPresetFromToolbar"); }
    JuceKorvaneLib::BrowserDisplayRecord BrowseFilter(int32_t step) override
    {
        mLog.push_back(Line("BrowseFilter", step));
        return {};
    }
    JuceKorvaneLib::BrowserDisplayRecord ValidateFilter(int32_t index, bool toggle) override
    {
        mLog.push_back(Line("ValidateFilter", index, toggle));
        return {};
    }
    JuceKorvaneLib::BrowserDisplayRecord GetDisplayRecord() const override { return {}; }
    int32_t GetCurrentFilterCategoryId() const override { return mFilterCategory; }
    bool SetMultiFilter(bool on) override
    {
        mLog.push_back(Line("SetMultiFilter", on));
        return false;
    }
    void SelectSnapshot(int32_t category, int32_t number) override { mLog.push_back(Line("SelectSnapshot", category, number)); }
    void ClearFilters(bool withSearchText) override { mLog.push_back(Line("ClearFilters", withSearchText)); }
    JuceKorvaneLib::BrowserPresetRecord ActivateFilterPreset(bool on) override
    {
        mLog.push_back(Line("ActivateFilterPreset", on));
        return {};
    }
    void ActivateFilterCategory() override { mLog.push_back("ActivateFilterCategory"); }
    void GoBack() override { mLog.push_back("GoBack"); }
    bool SetTargetSlot(int32_t slot) override
    {
        mLog.push_back(Line("SetTargetSlot", slot));
        return true;
    }
    bool AcceptSlotSwitch(int32_t from, int32_t to) override
    {
        mLog.push_back(Line("AcceptSlotSwitch", from, to));
        return false;
    }

    bool mShift = false;
    int32_t mFilterCategory = 0;
    JuceKorvaneLib::PresetDataId mHighlighted;
    std::vector<JuceKorvaneLib::PresetResultRow> mRows;

private:
    CallLog& mLog;
};

/// The presets, without a browser unless a case gives one: the parts and the editing state are set
/// by a case.
class RecordingPresets final : public PresetBrowsing
{
public:
    explicit RecordingPresets(CallLog& log) : mLog(log) {}

    JuceKorvaneLib::KeyboardPresetBrowser* FindKeyboardBrowser() const override { return mBrowser; }
    void RecordUsage(const std::string& category, const std::string& action, const std::vector<std::string>&) override
    {
        mLog.push_back(Line("RecordUsage", category, action));
    }
    void SetHardwareFilterMode(float value) override { mLog.push_back(Line("SetHardwareFilterMode", value)); }
    JuceKorvaneLib::IPresetManager::MultiEditingState GetMultiEditingState() const override { return mEditing; }
    bool CanSaveCurrentPreset() const override { return false; }
    bool IsModified() const override { return false; }
    bool CanSaveUnmodifiedPreset() const override { return false; }
    const JuceKorvaneLib::PresetData& GetCurrentPreset() const override { return mCurrent; }
    void SetCurrentPresetLiked(bool liked) override { mLog.push_back(Line("SetCurrentPresetLiked", liked)); }
    std::vector<int32_t> GetCurrentPartPresetIds() const override { return mPartIds; }
    IControllerPresetBrowser* GetResultListBrowser() const override { return nullptr; }

    JuceKorvaneLib::IPresetManager::MultiEditingState mEditing;
    std::vector<int32_t> mPartIds;
    JuceKorvaneLib::PresetData mCurrent;
    JuceKorvaneLib::KeyboardPresetBrowser* mBrowser = nullptr;

private:
    CallLog& mLog;
};

/// The parts of the mapping: which parts the keyboard controls, its tab and the ids it handles.
class RecordingParts final : public KeyboardPartMapping
{
public:
    explicit RecordingParts(CallLog& log) : mLog(log) {}

    bool IsPartUnderHardwareControl(int32_t part) const override { return mUnderControl.count(part) != 0; }
    int32_t GetCurrentTab() const override { return mTab; }
    void SelectSlotFromHwEvent(int32_t from, int32_t to, const std::function<bool(int32_t, int32_t)>&) override
    {
        mLog.push_back(Line("SelectSlotFromHwEvent", from, to));
    }
    bool TestAndAddHandledId(uint32_t id) override { return !mHandled.insert(id).second; }
    void RemoveHandledId(uint32_t id) override { mHandled.erase(id); }
    void SetHardwareEditMark(bool mark) override { mLog.push_back(Line("SetHardwareEditMark", mark)); }

    std::set<int32_t> mUnderControl;
    int32_t mTab = 0;
    std::set<uint32_t> mHandled;

private:
    CallLog& mLog;
};

/// The controller as the browsing sees it: reserved names by id, values and descriptors by id; the
/// screen and the presets are there unless a case takes them away.
class RecordingBrowsingHost final : public KeyboardBrowsingHost
{
public:
    PresetBrowsing* GetPresetBrowsing() override { return mHasPresets ? &mPresets : nullptr; }
    BrowsingScreen* GetBrowsingScreen() override { return mHasScreen ? &mScreen : nullptr; }
    KeyboardPartMapping& GetPartMapping() override { return mParts; }
    uint32_t FindReservedId(const std::string& name) const override
    {
        const auto found = mIds.find(name);
        return found != mIds.end() ? found->second : kNoParamId;
    }
    const ParamDescriptor& GetParamDescriptor(uint32_t id) const override { return mDescriptors[id]; }
    float GetParamFloatValue(uint32_t id) const override
    {
        const auto found = mValues.find(id);
        return found != mValues.end() ? found->second : 0.0f;
    }
    using KeyboardBrowsingHost::SetParamValue;
    bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) override
    {
        mValues[id] = value.GetFloat();
        mLog.push_back(Line("SetParamValue", origin, id, value.GetFloat()));
        return true;
    }
    void ApplyRelativeParamChange(uint32_t id, const RelativeStep& step) override
    {
        mLog.push_back(Line("ApplyRelativeParamChange", id, step.mSteps));
    }
    uint64_t GetControllerCapabilities() const override { return 0; }
    std::string GetControllerModelName() const override { return mModel; }
    void SetHardwareDisplayText(const std::string& text) override { mLog.push_back(Line("SetHardwareDisplayText", text)); }
    void Announce(const std::string& text) override { mLog.push_back(Line("Announce", text)); }
    void StartControllerTimer(int32_t timer, int32_t milliseconds) override
    {
        mRunning.insert(timer);
        mLog.push_back(Line("StartTimer", timer, milliseconds));
    }
    void StopControllerTimer(int32_t timer) override
    {
        mRunning.erase(timer);
        mLog.push_back(Line("StopTimer", timer));
    }
    bool IsControllerTimerRunning(int32_t timer) const override { return mRunning.count(timer) != 0; }
    bool IsReadyForKeyboardBrowser() const override { return mReady; }
    void StartKeyboardScreens() override { mLog.push_back("StartKeyboardScreens"); }

    CallLog mLog;
    RecordingBrowsingScreen mScreen {mLog};
    RecordingBrowser mBrowser {mLog};
    RecordingPresets mPresets {mLog};
    RecordingParts mParts {mLog};
    bool mHasScreen = true;
    bool mHasPresets = true;
    std::string mModel = ControllerModels::kCompactKeyboard;
    bool mReady = true;
    std::set<int32_t> mRunning;
    std::map<std::string, uint32_t> mIds;
    std::map<uint32_t, float> mValues;
    mutable std::map<uint32_t, ParamDescriptor> mDescriptors;
};

class KeyboardBrowsingAloneTest : public ::testing::Test
{
protected:
    /// `name` has the id `id` and `count` entries.
    void GiveParam(const std::string& name, uint32_t id, std::size_t count)
    {
        mHost.mIds[name] = id;
        auto& items = mItems[id];
        for (std::size_t i = 0; i < count; ++i)
            items.push_back("E" + std::to_string(i));
        mHost.mDescriptors[id].mItemList = &items;
    }
    /// The calls so far, taken out of the log.
    CallLog Take()
    {
        CallLog calls;
        calls.swap(mHost.mLog);
        return calls;
    }

    RecordingBrowsingHost mHost;
    ReservedReactionState mState;
    KeyboardBrowsing mBrowsing {mHost, mState};
    std::map<uint32_t, std::vector<std::string>> mItems;
};
} // namespace

// The start-up check: the browsing keyboard with the preset side ready starts its own browser on
// a highlighted preset; anything else starts the product's own keyboard screens. Once only.
TEST_F(KeyboardBrowsingAloneTest, StartUpCheckStartsTheKeyboardsBrowserOrItsScreensOnce)
{
    struct Case
    {
        const char* what;
        std::string model;
        bool ready;
        bool screen;
        const char* started;
    };
    const Case cases[] = {
        {"browsing keyboard, ready", ControllerModels::kCompactKeyboard, true, true, "EnsureHighlightedPreset"},
        {"browsing keyboard, preset side not ready", ControllerModels::kCompactKeyboard, false, true,
         "StartKeyboardScreens"},
        {"browsing keyboard without a screen", ControllerModels::kCompactKeyboard, true, false, "StartKeyboardScreens"},
        {"another keyboard", kOtherModel, true, true, "StartKeyboardScreens"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingBrowsingHost host;
        ReservedReactionState state;
        KeyboardBrowsing browsing(host, state);
        host.mModel = c.model;
        host.mReady = c.ready;
        host.mHasScreen = c.screen;
        browsing.StartKeyboardStartUpCheck();
        browsing.RunKeyboardStartUpCheck();
        EXPECT_EQ(host.mLog, (CallLog {Line("StartTimer", kStartUpTimer, 1000), Line("StopTimer", kStartUpTimer),
                                        c.started}));
        EXPECT_TRUE(browsing.IsKeyboardStartUpChecked());
        host.mLog.clear();
        browsing.StartKeyboardStartUpCheck();
        browsing.RunKeyboardStartUpCheck();
        EXPECT_EQ(host.mLog, (CallLog {Line("StopTimer", kStartUpTimer)})) << "a second check does nothing";
    }
}

// The keyboard's first input runs a pending check first, except that the browsing keyboard's check
// waits for its timer while the preset side is not ready.
TEST_F(KeyboardBrowsingAloneTest, FirstInputRunsAPendingStartUpCheckThatCanStartNow)
{
    mBrowsing.RunKeyboardStartUpCheckBeforeInput();
    EXPECT_TRUE(Take().empty()) << "no check pending";

    mBrowsing.StartKeyboardStartUpCheck();
    mHost.mReady = false;
    Take();
    mBrowsing.RunKeyboardStartUpCheckBeforeInput();
    EXPECT_TRUE(Take().empty()) << "the browsing keyboard waits for the preset side";
    EXPECT_FALSE(mBrowsing.IsKeyboardStartUpChecked());

    mHost.mModel = kOtherModel;
    mBrowsing.RunKeyboardStartUpCheckBeforeInput();
    EXPECT_EQ(Take(), (CallLog {Line("StopTimer", kStartUpTimer), "StartKeyboardScreens"}));
    EXPECT_TRUE(mBrowsing.IsKeyboardStartUpChecked());
}

// The range note moves the boundary the screen has selected, clamped to its notes, and the
// screen shows the ranges; another selection moves nothing, and without a screen nothing is marked.
TEST_F(KeyboardBrowsingAloneTest, RangeNoteMovesTheSelectedBoundaryWithinItsNotes)
{
    GiveParam(Names::kSlot1LowNote, 40, 5);
    GiveParam(Names::kSlot2LowNote, 42, 5);
    mHost.mValues[42] = 0.5f; // entry 2 of 0..4
    struct Case
    {
        const char* what;
        int32_t selection;
        int32_t step;
        CallLog calls;
    };
    const Case cases[] = {
        {"part 2 low, one up", 2, 1,
         {Line("SetHardwareEditMark", true), Line("SetParamValue", kOriginController, 42, 0.75f), "ShowPartRanges"}},
        {"part 2 low, beyond the top", 2, 9,
         {Line("SetHardwareEditMark", true), Line("SetParamValue", kOriginController, 42, 1.0f), "ShowPartRanges"}},
        {"part 1 low, below the bottom", 0, -3,
         {Line("SetHardwareEditMark", true), Line("SetParamValue", kOriginController, 40, 0.0f), "ShowPartRanges"}},
        {"part 1 high has no parameter", 1, 1, {Line("SetHardwareEditMark", true)}},
        {"no boundary selected", 4, 1, {Line("SetHardwareEditMark", true)}},
        {"no boundary selected", -1, 1, {Line("SetHardwareEditMark", true)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mHost.mScreen.mRangeSelection = c.selection;
        mBrowsing.StepPartRangeNote(c.step);
        EXPECT_EQ(Take(), c.calls);
    }
    mHost.mHasScreen = false;
    mBrowsing.StepPartRangeNote(1);
    EXPECT_TRUE(Take().empty());
}

// A parameter change while parts are under the keyboard's control toggles each such part's
// transfer parameter and shows it; the live slot under control, or a change of an id being
// handled already, toggles nothing.
TEST_F(KeyboardBrowsingAloneTest, ChangeUnderPartControlTogglesThePartsTransfers)
{
    mHost.mIds["SlotTransfer1_Cutoff"] = 71;
    mHost.mIds["SlotTransfer2_Cutoff"] = 72;
    mHost.mValues[72] = 1.0f;
    ParamDescriptor cutoff;
    cutoff.mName = "Cutoff";
    cutoff.mDisplayName = "Cutoff Freq";
    constexpr uint32_t kCutoff = 9;

    mHost.mParts.mUnderControl = {1, 2};
    mBrowsing.ReportSlotTransfers(kCutoff, cutoff);
    EXPECT_EQ(Take(), (CallLog {Line("SetHardwareEditMark", true), Line("SetParamValue", kOriginController, 71, 1.0f),
                                Line("SetHardwareEditMark", true), Line("SetParamValue", kOriginController, 72, 0.0f),
                                Line("SetHardwareDisplayText", "Cutoff Freq:\nPart 1 & 2 : Off"),
                                Line("Announce", "Cutoff FreqPart 1 & 2 : Off")}));
    EXPECT_TRUE(mHost.mParts.mHandled.empty()) << "the id is handled only while its transfers change";

    mHost.mParts.mUnderControl = {1};
    mBrowsing.ReportSlotTransfers(kCutoff, cutoff);
    EXPECT_EQ(Take(), (CallLog {Line("SetHardwareEditMark", true), Line("SetParamValue", kOriginController, 71, 0.0f),
                                Line("SetHardwareDisplayText", "Cutoff Freq:\nPart 1 Off"),
                                Line("Announce", "Cutoff FreqPart 1 Off")}));

    mHost.mParts.mHandled = {kCutoff};
    mBrowsing.ReportSlotTransfers(kCutoff, cutoff);
    EXPECT_TRUE(Take().empty()) << "a change coming back for the id being handled";

    mHost.mParts.mHandled.clear();
    mHost.mParts.mUnderControl = {0, 1};
    mBrowsing.ReportSlotTransfers(kCutoff, cutoff);
    EXPECT_TRUE(Take().empty()) << "the live slot under control";
}

// The part button moves the controlled part on (Live, Part 1, Part 2) and the browsing keyboard's
// browser follows, unless it is adding or replacing a part; in multi mode the tab parameter takes
// the part, else the mapping moves the slot once the browser agrees (none here: nothing moves).
TEST_F(KeyboardBrowsingAloneTest, PartButtonMovesTheControlledPartAndTheKeyboardsBrowser)
{
    mHost.mIds[Names::kMapControllerTab] = 27;
    struct Case
    {
        const char* what;
        int32_t tab;
        bool adding;
        bool multi;
        std::vector<int32_t> parts;
        CallLog calls;
    };
    const Case cases[] = {
        {"live to part 1", 0, false, false, {}, {Line("SwitchToPartControl", true)}},
        {"part 2 to live", 2, false, false, {}, {Line("SwitchToPartControl", false)}},
        {"while adding a part", 1, true, false, {}, {}},
        {"first part preset 0: part 1, browser unchanged", 2, false, false, {0, 5}, {}},
        {"multi mode", 1, false, true, {3, 5},
         {Line("SwitchToPartControl", true), Line("SetParamValue", kOriginController, 27, 2.0f * 0.33333334f)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mHost.mParts.mTab = c.tab;
        mHost.mScreen.mAddingOrReplacing = c.adding;
        mHost.mPresets.mPartIds = c.parts;
        mHost.mPresets.mEditing = {};
        if (c.multi)
            mHost.mPresets.mEditing = {1, 1, {true, true}};
        mBrowsing.CyclePartControl();
        EXPECT_EQ(Take(), c.calls);
    }

    mHost.mModel = kOtherModel; // still in multi mode
    mHost.mParts.mTab = 0;
    mBrowsing.CyclePartControl();
    EXPECT_EQ(Take(), (CallLog {Line("SetParamValue", kOriginController, 27, 0.33333334f)}))
        << "another keyboard's screen is left alone";
}
// The browser's shift swaps the keyboard's preset and filter controls: clear, the filter controls
// act on presets; held, the preset controls act on filters. Without a browser nothing is swapped.
TEST_F(KeyboardBrowsingAloneTest, ShiftSwapsThePresetAndFilterBrowseControls)
{
    constexpr uint32_t kBrowsePreset = 11, kValidatePreset = 12, kBrowseFilter = 13, kValidateFilter = 14;
    mHost.mIds = {{Names::kBrowsePreset, kBrowsePreset},
                  {Names::kValidatePreset, kValidatePreset},
                  {Names::kBrowseFilter, kBrowseFilter},
                  {Names::kValidateFilter, kValidateFilter}};
    struct Case
    {
        bool browser;
        bool shift;
        uint32_t id;
        uint32_t redirected;
    };
    const Case cases[] = {
        {true, false, kBrowseFilter, kBrowsePreset},   {true, false, kValidateFilter, kValidatePreset},
        {true, false, kBrowsePreset, kBrowsePreset},   {true, false, kValidatePreset, kValidatePreset},
        {true, true, kBrowsePreset, kBrowseFilter},    {true, true, kValidatePreset, kValidateFilter},
        {true, true, kBrowseFilter, kBrowseFilter},    {true, true, 99, 99},
        {false, false, kBrowseFilter, kBrowseFilter},  {false, true, kBrowsePreset, kBrowsePreset},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "browser " << c.browser << " shift " << c.shift << " id " << c.id);
        mHost.mPresets.mBrowser = c.browser ? &mHost.mBrowser : nullptr;
        mHost.mBrowser.mShift = c.shift;
        uint32_t id = c.id;
        mBrowsing.RedirectBrowseControl(id);
        EXPECT_EQ(id, c.redirected);
    }
    EXPECT_TRUE(Take().empty());
}

// A like goes to the highlighted preset's row and, when it is the current preset, to the current
// preset too; the screen shows it and it is announced. From the keyboard it also ends the browse
// hold, so that the validation that follows loads nothing. No highlighted preset: nothing.
TEST_F(KeyboardBrowsingAloneTest, LikeReachesTheHighlightedRowTheCurrentPresetAndTheScreen)
{
    mHost.mPresets.mBrowser = &mHost.mBrowser;
    const auto id = [](const std::string& name, const std::string& pack, bool liked) {
        JuceKorvaneLib::PresetDataId made;
        made.mName = name;
        made.mPackName = pack;
        made.mIsLiked = liked;
        return made;
    };
    mHost.mBrowser.mRows = {{id("Warm", "Other", false), 5, "a", false, false},
                            {id("Warm", "Pads", false), 17, "b", false, false}};
    mHost.mPresets.mCurrent.mId = id("Warm", "Pads", false);

    mHost.mBrowser.mHighlighted = id("Warm", "Pads", false);
    mBrowsing.LikeHighlightedPreset(true);
    EXPECT_EQ(Take(), (CallLog {Line("SetFavorite", 17, true, 1, true), Line("SetCurrentPresetLiked", true),
                                Line("StopTimer", 1), Line("ShowLikeChange", true, "Warm"), Line("Announce", "Liked Warm")}));
    EXPECT_TRUE(mBrowsing.IsPressHandled());

    mState.mPressHandled = false;
    mHost.mBrowser.mHighlighted = id("Warm", "Other", true);
    mBrowsing.LikeHighlightedPreset(false);
    EXPECT_EQ(Take(), (CallLog {Line("SetFavorite", 5, false, 0, true), Line("ShowLikeChange", false, "Warm"),
                                Line("Announce", "Unliked Warm")}))
        << "another pack's preset is not the current one";
    EXPECT_FALSE(mBrowsing.IsPressHandled());

    mHost.mBrowser.mHighlighted = {};
    mBrowsing.LikeHighlightedPreset(true);
    EXPECT_TRUE(Take().empty());
}
} // namespace KeyboardBrowsingTest
