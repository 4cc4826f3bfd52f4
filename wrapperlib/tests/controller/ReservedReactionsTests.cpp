// The reserved reactions on their own: a fake of what they reach of the controller records every
// call, and each case states the calls a change gives. No controller, no message thread.

#include <Midi/MidiAssignmentConfig.h>
#include <Params/InternalParamIds.h>
#include <Params/ParamDescriptor.h>
#include <Remote/NKSHostNotifier.h>
#include <VST3/host/HostMidiInput.h>
#include <VST3/host/ParamChangeOrigin.h>
#include <VST3/keyboard/KeyboardScreen.h>
#include <VST3/keyboard/ReservedReactionNames.h>
#include <VST3/keyboard/ReservedReactions.h>

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include "support/CallLogSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace CallLogTest;
using namespace Korvane::WrapperLib;
namespace JuceKorvaneLib = Korvane::JuceKorvaneLib;
namespace Names = Korvane::WrapperLib::ReservedNames;

namespace
{
constexpr uint32_t kInstrument = 7;

class RecordingNks : public NKSHostNotifier
{
public:
    explicit RecordingNks(CallLog& log) : mLog(log) {}
    bool Notify(int32_t code, const uint8_t* data, std::size_t size) override
    {
        std::ostringstream out;
        out << "Notify " << code;
        for (std::size_t i = 0; i < size; ++i)
            out << ' ' << static_cast<int>(data[i]);
        mLog.push_back(out.str());
        return true;
    }

private:
    CallLog& mLog;
};

/// The controller as the reactions see it: values and descriptors by id, no keyboard output,
/// no preset manager, no GUI.
/// A keyboard screen that writes its calls into a log.
class RecordingScreen final : public KeyboardScreen
{
public:
    explicit RecordingScreen(CallLog& log) : mLog(log) {}

    void OnScreenButton(int32_t index, bool pressed) override { mLog.push_back(Line("OnScreenButton", index, pressed)); }
    void OnBrowsePresetTurn(int32_t steps, float fraction) override
    {
        mLog.push_back(Line("OnBrowsePresetTurn", steps, fraction));
    }
    void OnValidatePresetPress(bool pressed) override { mLog.push_back(Line("OnValidatePresetPress", pressed)); }
    bool OnBackPress(bool pressed) override
    {
        mLog.push_back(Line("OnBackPress", pressed));
        return true;
    }
    void SetUndoRedoLed(int32_t which, bool pressed) override { mLog.push_back(Line("SetUndoRedoLed", which, pressed)); }
    void SetHardwareButtonLed(bool pressed) override { mLog.push_back(Line("SetHardwareButtonLed", pressed)); }
    void ShowHighlightedPreset() override { mLog.push_back("ShowHighlightedPreset"); }
    void ShowNotice(const std::string& text1, const std::string& text2, int32_t icon) override
    {
        mLog.push_back(Line("ShowNotice", text1, text2, icon));
    }
    void ShowPartRanges() override { mLog.push_back("ShowPartRanges"); }
    void SelectSlot(int32_t slot) override { mLog.push_back(Line("SelectSlot", slot)); }
    int32_t GetShortcutPart() const override { return 0; }
    bool IsKeyboardSettingsOpen() const override { return false; }

private:
    CallLog& mLog;
};

class FakeHost : public ReservedReactionHost
{
public:
    CallLog mLog;
    std::map<uint32_t, float> mValues;
    std::map<uint32_t, ParamDescriptor> mDescriptors;
    MpeSettings mMpe;
    JuceKorvaneLib::MidiAssignmentConfig mMidiConfig;
    bool mMidiLearn = false;
    bool mPartUnderControl[3] = {false, false, false};
    std::string mModel;
    /// The keyboard's screen the reactions see; none unless a test gives one.
    KeyboardScreen* mScreen = nullptr;
    ParamDescriptor mEmpty;

    uint32_t GetLookupInstrument() const override { return kInstrument; }
    float GetParamFloatValue(uint32_t id) const override
    {
        const auto it = mValues.find(id);
        return it != mValues.end() ? it->second : 0.0f;
    }
    const ParamDescriptor& GetParamDescriptor(uint32_t id) const override
    {
        const auto it = mDescriptors.find(id);
        return it != mDescriptors.end() ? it->second : mEmpty;
    }
    using ReservedReactionHost::SetParamValue;
    bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) override
    {
        mLog.push_back(Line("SetParamValue", origin, id, value.IsFloat() ? value.GetFloat() : -1.0f));
        return true;
    }
    BaseParameter* FindParamInterface(uint32_t) const override { return nullptr; }
    std::optional<uint32_t> GetReservedParamId(uint32_t, const std::string&) const override { return std::nullopt; }
    uint32_t FindReservedId(const std::string&) const override { return kNoParamId; }

    bool StopReservedListening(const SlotRecord&) override { return false; }
    void ListenToReserved(const SlotRecord&, uint32_t) override {}

    bool IsMidiAssignActive() const override { return mMidiLearn; }
    void SetMidiInputChannel(int32_t setting) override { mLog.push_back(Line("SetMidiInputChannel", setting)); }
    MpeSettings GetMpeSettings() const override { return mMpe; }
    void SetMpeSettings(const MpeSettings& settings) override { mMpe = settings; }
    void RestartHost(int32_t flags) override { mLog.push_back(Line("RestartHost", flags)); }
    void SetGlobalTakeoverMode(int32_t mode) override { mLog.push_back(Line("SetGlobalTakeoverMode", mode)); }
    const JuceKorvaneLib::MidiAssignmentConfig& GetCurrentMIDIConfig(bool) const override { return mMidiConfig; }
    void SelectControllerConfig(const std::string& name) override { mLog.push_back(Line("SelectControllerConfig", name)); }
    void SendTextToStandaloneHost(const std::string& text) override { mLog.push_back(Line("SendText", text)); }
    void StoreAccessibilityFlag(bool enabled) override { mLog.push_back(Line("StoreAccessibilityFlag", enabled)); }

    KeyboardScreen* GetKeyboardScreen() override { return mScreen; }
    bool HasKeyboardOutput() const override { return false; }
    void SendCurrentValuesToKeyboard() override {}
    void SelectKeyboardController(const std::string&) override {}
    std::pair<std::string, std::string> GetKeyboardPortNames() const override { return {}; }
    bool HasProcessingMidiOutput() override { return false; }
    uint64_t GetControllerCapabilities() const override { return 0; }
    std::string GetControllerModelName() const override { return mModel; }
    void StartKeyboardStartUpCheck() override { mLog.push_back("StartKeyboardStartUpCheck"); }
    void RunKeyboardStartUpCheckBeforeInput() override { mLog.push_back("RunKeyboardStartUpCheckBeforeInput"); }
    void OnKeyboardNote(int32_t note, float value) override { mLog.push_back(Line("OnKeyboardNote", note, value)); }
    void OnSplitPointSwap() override { mLog.push_back("OnSplitPointSwap"); }
    void OnSplitPointMode() override { mLog.push_back("OnSplitPointMode"); }
    void RedirectBrowseControl(uint32_t&) const override {}
    bool IsHardwareBrowsingBlocked(int32_t) const override { return false; }
    RelativeStep GetBrowseStep(uint32_t, float) override { return {}; }
    float LatchButtonValue(uint32_t, float value) const override { return value; }
    void BrowseHardwarePreset(int32_t step) override { mLog.push_back(Line("BrowseHardwarePreset", step)); }
    void SetHardwarePresetBrowsing(bool on) override { mLog.push_back(Line("SetHardwarePresetBrowsing", on)); }
    void BrowseHardwareFilter(int32_t step) override { mLog.push_back(Line("BrowseHardwareFilter", step)); }
    void SetHardwareFilterBrowsing(bool on) override { mLog.push_back(Line("SetHardwareFilterBrowsing", on)); }
    void ShowBrowsedPresetOnHardware(int32_t result) override { mLog.push_back(Line("ShowBrowsedPreset", result)); }

    bool IsPartUnderHardwareControl(int32_t part) const override { return mPartUnderControl[part]; }
    void StepPartOctaveOrTranspose(int32_t part, int32_t step, bool transpose) override
    {
        mLog.push_back(Line("StepPartOctaveOrTranspose", part, step, transpose));
    }
    void CyclePartControl() override { mLog.push_back("CyclePartControl"); }
    bool IsMultiPartCondition() const override { return false; }
    void StartControllerTimer(int32_t timer, int32_t ms) override { mLog.push_back(Line("StartTimer", timer, ms)); }
    void StopControllerTimer(int32_t timer) override { mLog.push_back(Line("StopTimer", timer)); }

    PresetBrowsing* GetPresetBrowsing() override { return nullptr; }
    void Announce(const std::string& text) override { mLog.push_back(Line("Announce", text)); }
    void StepUndoHistory(bool undo) override { mLog.push_back(Line("StepUndoHistory", undo)); }
    bool HasPreviewPlayer() const override { return false; }
    void PlayPresetPreview(bool play) override { mLog.push_back(Line("PlayPresetPreview", play)); }

    bool HasMainGui() const override { return true; }
    void ShowGuiSize(uint32_t id, float value) override { mLog.push_back(Line("ShowGuiSize", id, value)); }
    void SetGuiAntiAliasing(bool on) override { mLog.push_back(Line("SetGuiAntiAliasing", on)); }
    void SetGuiFrameLimit(int32_t setting) override { mLog.push_back(Line("SetGuiFrameLimit", setting)); }
};

/// The reserved names of the fake instrument and their ids (blocks by their first id).
const std::pair<const char*, uint32_t> kIds[] = {
    {Names::kKeyboardNote1, 1000},      {Names::kNoteColor1, 1200},        {Names::kSplitPointSwap, 10},
    {Names::kSplitPointMode, 11},       {Names::kMidiChannel, 12},         {Names::kSlot1MidiChannel, 13},
    {Names::kSlot2MidiChannel, 14},     {Names::kMidiController, 15},      {Names::kEnableAccessibility, 16},
    {Names::kMpeEnabled, 17},           {Names::kMpeGlobalChannel, 18},    {Names::kMpeSlideCC, 19},
    {Names::kMpeNoteChannelsNb, 20},    {Names::kMultiCore, 21},           {Names::kLatencyUpdated, 22},
    {Names::kHardwareUndoControl, 23},  {Names::kHardwareRedoControl, 24}, {Names::kSplitMode, 25},
    {Names::kSplitPoint, 26},           {Names::kMapControllerTab, 27},    {Names::kOctMinus, 28},
    {Names::kTransposePlus, 29},        {Names::kGuiSize, 30},             {Names::kMidiTakeOverMode, 31},
    {Names::kFirstPlayableNote, 32},    {Names::kAntiAliasing, 33},        {Names::kFrameLimiter, 34},
    {Names::kHardwareBackControl, 35}};

class ReservedReactionsTest : public ::testing::Test
{
protected:
    ReservedReactionsTest()
    {
        ReservedNameIds ids;
        for (const auto& [name, id] : kIds)
        {
            ids.mByName.emplace(name, id);
            ids.mById.emplace(id, name);
        }
        mReactions.State().mIdsByInstrument.emplace(kInstrument, ids);
        mReactions.State().mNks = std::make_unique<RecordingNks>(mHost.mLog);
    }
    /// A descriptor of `count` items for `id`.
    void GiveItems(uint32_t id, std::size_t count)
    {
        auto& items = mItems[id];
        for (std::size_t i = 0; i < count; ++i)
            items.push_back("Item " + std::to_string(i));
        mHost.mDescriptors[id].mItemList = &items;
    }
    /// The calls of one change, taken out of the log.
    CallLog React(uint32_t id, float value, int32_t origin)
    {
        mReactions.React(id, ParamValue(value), origin);
        CallLog calls;
        calls.swap(mHost.mLog);
        return calls;
    }

    FakeHost mHost;
    ReservedReactions mReactions {mHost};
    std::map<uint32_t, std::vector<std::string>> mItems;
};

const std::string kRestartMpe = Line("RestartHost", static_cast<int32_t>(Steinberg::Vst::kMidiCCAssignmentChanged));
const std::string kRestartLatency = Line("RestartHost", static_cast<int32_t>(Steinberg::Vst::kLatencyChanged));
} // namespace

TEST(ReservedReactionsEntryIndex, ScalesAndClampsIntoTheEntries)
{
    struct Case
    {
        float value;
        std::size_t count;
        int32_t index;
    };
    const Case cases[] = {{0.0f, 4, 0}, {0.49f, 4, 1}, {0.5f, 4, 2}, {0.99f, 4, 3}, {1.0f, 4, 3},
                          {-0.5f, 4, 0}, {2.0f, 4, 3},  {0.7f, 0, 0},  {0.7f, 1, 0},
                          {std::numeric_limits<float>::infinity(), 4, 0}, {std::nanf(""), 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ReservedReactions::EntryIndex(c.value, c.count), c.index) << c.value << " over " << c.count;
}

TEST_F(ReservedReactionsTest, EachChangeGivesTheCallsOfItsRow)
{
    GiveItems(12, 17);
    GiveItems(34, 4);
    mHost.mValues[12] = 3.5f / 17.0f;
    struct Case
    {
        const char* what;
        uint32_t id;
        float value;
        int32_t origin;
        CallLog calls;
    };
    const Case cases[] = {
        {"a key from the processor", 1000 + 60, 1.0f, kOriginProcessor, {"Notify 19 60 1", "OnKeyboardNote 60 1"}},
        {"a key from the host", 1000 + 61, 0.0f, kOriginHostMidi, {"Notify 19 61 0"}},
        {"a key colour", 1200 + 5, 6.0f, kOriginController, {"Notify 20 5 6"}},
        {"the split swap pressed", 10, 1.0f, kOriginController, {"OnSplitPointSwap"}},
        {"the split swap released", 10, 0.0f, kOriginController, {}},
        {"the split mode from the host", 11, 1.0f, kOriginHostMidi, {"OnSplitPointMode"}},
        {"the split mode from the controller", 11, 1.0f, kOriginController, {}},
        {"the MIDI channel reads the current value", 12, 0.0f, kOriginController, {"SetMidiInputChannel 3"}},
        {"accessibility from the host", 16, 1.0f, kOriginHostAutomation, {"StoreAccessibilityFlag 1"}},
        {"accessibility from the controller", 16, 1.0f, kOriginController, {}},
        {"undo released from the keyboard", 23, 0.0f, kOriginHostMidi, {"StepUndoHistory 1"}},
        {"redo released from the keyboard", 24, 0.0f, kOriginHostMidi, {"StepUndoHistory 0"}},
        {"undo pressed", 23, 1.0f, kOriginHostMidi, {}},
        {"undo from the controller", 23, 0.0f, kOriginController, {}},
        {"the part tab pressed", 27, 1.0f, kOriginHostMidi, {"StartTimer 3 1000"}},
        {"the part tab released", 27, 0.0f, kOriginHostMidi, {"CyclePartControl", "StopTimer 3"}},
        {"the part tab from the host's automation", 27, 1.0f, kOriginHostAutomation, {}},
        {"the GUI size from the controller", 30, 0.25f, kOriginController, {"ShowGuiSize 30 0.25"}},
        {"the GUI size from the host", 30, 0.25f, kOriginHostAutomation, {}},
        {"anti-aliasing on from the controller", 33, 1.0f, kOriginController, {"SetGuiAntiAliasing 1"}},
        {"anti-aliasing off from the controller", 33, 0.25f, kOriginController, {"SetGuiAntiAliasing 0"}},
        {"anti-aliasing from the host", 33, 1.0f, kOriginHostAutomation, {}},
        {"the frame limiter's third entry", 34, 0.5f, kOriginController, {"SetGuiFrameLimit 2"}},
        {"the frame limiter's first entry is one", 34, 0.0f, kOriginController, {"SetGuiFrameLimit 1"}},
        {"the frame limiter from the host", 34, 0.5f, kOriginHostAutomation, {}},
        {"the takeover mode without items", 31, 0.5f, kOriginController, {"SetGlobalTakeoverMode 0"}},
        {"an id no row has", 5000, 1.0f, kOriginHostMidi, {}},
        {"a notification", 10, 1.0f, kOriginNotify, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(React(c.id, c.value, c.origin), c.calls) << c.what;
}

TEST_F(ReservedReactionsTest, TheKeyboardsScreenHearsItsUndoRedoAndBackButtons)
{
    RecordingScreen screen(mHost.mLog);
    mHost.mScreen = &screen;
    struct Case
    {
        const char* what;
        uint32_t id;
        float value;
        int32_t origin;
        CallLog calls;
    };
    const Case cases[] = {
        {"undo pressed lights its button", 23, 1.0f, kOriginHostMidi, {"SetUndoRedoLed 1 1"}},
        {"undo released darkens it and steps back", 23, 0.0f, kOriginHostMidi, {"SetUndoRedoLed 1 0", "StepUndoHistory 1"}},
        {"redo released darkens it and steps forward", 24, 0.0f, kOriginHostMidi, {"SetUndoRedoLed 0 0", "StepUndoHistory 0"}},
        {"undo from the controller only lights", 23, 1.0f, kOriginController, {"SetUndoRedoLed 1 1"}},
        {"back pressed on the keyboard", 35, 1.0f, kOriginHostMidi, {"OnBackPress 1"}},
        {"back released on the keyboard", 35, 0.0f, kOriginHostMidi, {"OnBackPress 0"}},
        {"back from the host's automation", 35, 1.0f, kOriginHostAutomation, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(React(c.id, c.value, c.origin), c.calls) << c.what;
}

TEST_F(ReservedReactionsTest, APartsMidiChannelIsKeptInTheState)
{
    GiveItems(13, 16);
    GiveItems(14, 16);
    mHost.mValues[13] = 5.5f / 16.0f;
    mHost.mValues[14] = 15.5f / 16.0f;
    EXPECT_EQ(React(13, 0.0f, kOriginController), CallLog {});
    EXPECT_EQ(React(14, 0.0f, kOriginController), CallLog {});
    EXPECT_EQ(mReactions.State().mPartMidiChannel[0], 5);
    EXPECT_EQ(mReactions.State().mPartMidiChannel[1], 15);
}

TEST_F(ReservedReactionsTest, WhileMidiLearnIsOnOnlyTheControllerModelActs)
{
    mHost.mMidiLearn = true;
    EXPECT_EQ(React(10, 1.0f, kOriginController), CallLog {});
    EXPECT_EQ(React(1000 + 60, 1.0f, kOriginProcessor), CallLog {});
    EXPECT_EQ(React(17, 1.0f, kOriginController), CallLog {});
    EXPECT_FALSE(mHost.mMpe.mEnabled);
    GiveItems(15, 2);
    EXPECT_EQ(React(15, 0.9f, kOriginController), CallLog {"StartKeyboardStartUpCheck"});
}

TEST_F(ReservedReactionsTest, TheMpeSettingsFollowTheirParametersAndTheHostHearsOfTheSwitch)
{
    EXPECT_EQ(React(17, 1.0f, kOriginController), CallLog {kRestartMpe});
    EXPECT_TRUE(mHost.mMpe.mEnabled);
    EXPECT_EQ(React(17, 1.0f, kOriginController), CallLog {}) << "unchanged: no restart";
    EXPECT_EQ(React(17, 0.0f, kOriginController), CallLog {kRestartMpe});
    EXPECT_FALSE(mHost.mMpe.mEnabled);

    React(18, 0.7f, kOriginController);
    EXPECT_EQ(mHost.mMpe.mMasterChannel, 15);
    React(18, 0.3f, kOriginController);
    EXPECT_EQ(mHost.mMpe.mMasterChannel, 0);
    React(19, 0.5f, kOriginController);
    EXPECT_EQ(mHost.mMpe.mSlideController, 60);
    React(19, 1.0f, kOriginController);
    EXPECT_EQ(mHost.mMpe.mSlideController, 119);
    React(20, 0.5f, kOriginController);
    EXPECT_EQ(mHost.mMpe.mNoteChannels, 8);
    React(20, 1.0f, kOriginController);
    EXPECT_EQ(mHost.mMpe.mNoteChannels, 15);
    React(20, 0.0f, kOriginController);
    EXPECT_EQ(mHost.mMpe.mNoteChannels, 1);
}

TEST_F(ReservedReactionsTest, TheLatencyIsAnnouncedOncePerRise)
{
    EXPECT_EQ(React(22, 1.0f, kOriginProcessor), CallLog {kRestartLatency});
    EXPECT_TRUE(mReactions.State().mLatencyPending);
    EXPECT_EQ(React(22, 1.0f, kOriginProcessor), CallLog {});
    EXPECT_EQ(React(22, 0.0f, kOriginProcessor), CallLog {});
    EXPECT_FALSE(mReactions.State().mLatencyPending);
    EXPECT_EQ(React(22, 1.0f, kOriginProcessor), CallLog {kRestartLatency});
}

TEST_F(ReservedReactionsTest, TheMultiCoreSwitchIsKeptInTheState)
{
    React(21, 1.0f, kOriginController);
    EXPECT_TRUE(mReactions.State().mMultiCore.load());
    React(21, 0.0f, kOriginController);
    EXPECT_FALSE(mReactions.State().mMultiCore.load());
}

TEST_F(ReservedReactionsTest, TheOctaveButtonsStepThePartsUnderTheKeyboard)
{
    EXPECT_EQ(React(28, 1.0f, kOriginHostMidi), CallLog {}) << "no part under the keyboard";
    mHost.mPartUnderControl[2] = true;
    EXPECT_EQ(React(28, 1.0f, kOriginHostMidi), CallLog {"StepPartOctaveOrTranspose 2 -1 0"});
    mHost.mPartUnderControl[1] = true;
    EXPECT_EQ(React(29, 1.0f, kOriginHostMidi),
              (CallLog {"StepPartOctaveOrTranspose 1 1 1", "StepPartOctaveOrTranspose 2 1 1"}));
    EXPECT_EQ(React(28, 0.0f, kOriginHostMidi), CallLog {}) << "released";
    EXPECT_EQ(React(28, 1.0f, kOriginController), CallLog {}) << "not from the keyboard";
}

TEST_F(ReservedReactionsTest, TheSplitKeyLightsColourBothZones)
{
    mHost.mValues[25] = 1.0f;
    mHost.mValues[26] = 0.5f;
    const CallLog calls = React(26, 0.5f, kOriginController);
    CallLog expected;
    for (int note = 0; note <= 64; ++note)
        expected.push_back(Line("Notify 20", note, 1));
    for (int note = 64; note <= 127; ++note)
        expected.push_back(Line("Notify 20", note, 6));
    EXPECT_EQ(calls, expected);

    mHost.mValues[25] = 0.0f;
    CallLog neutral;
    for (int note = 0; note <= 127; ++note)
        neutral.push_back(Line("Notify 20", note, 16));
    EXPECT_EQ(React(25, 0.0f, kOriginController), neutral);
}

TEST_F(ReservedReactionsTest, TheFirstPlayableNoteDarkensTheKeysBelowIt)
{
    GiveItems(32, 128);
    mHost.mValues[32] = 3.5f / 128.0f;
    EXPECT_EQ(React(32, 0.0f, kOriginController), (CallLog {"Notify 20 0 17", "Notify 20 1 17", "Notify 20 2 17"}));
}

TEST_F(ReservedReactionsTest, ADataValueGetsNoReactionByName)
{
    const uint8_t bytes[4] = {1, 2, 3, 4};
    mReactions.React(16, ParamValue(bytes, sizeof bytes), kOriginHostAutomation);
    EXPECT_EQ(mHost.mLog, CallLog {});
}
