// The controller's reactions to its reserved parameters: the dispatch with its origin rules,
// MIDI and MPE settings, key lights, the keyboard's buttons, browsing, parts and the standalone
// host link. The instrument is the product's, with the reserved product parameters added.

#include "controller/ControllerTestSupport.h"
#include "mapping/MappingTestSupport.h"
#include "params/ParamsLogCapture.h"
#include <VST3/collaborators/ControllerLookupTypes.h>

#include <Midi/CXE3Browser.h>
#include <Midi/OutputHWManager.h>
#include <Midi/OutputMidiManager.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <Remote/NKSHostNotifier.h>
#include <VST3/keyboard/KeyboardBrowsing.h>
#include <VST3/keyboard/ReservedReactions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace ControllerTest;
using namespace Korvane::WrapperLib;
using Korvane::JuceKorvaneLib::BrowserDisplayRecord;
using Korvane::JuceKorvaneLib::BrowserPresetRecord;

namespace
{
/// Key presses and key-light colours as (code, note, byte).
class RecordingNks : public NKSHostNotifier
{
public:
    struct Entry
    {
        int32_t code;
        int32_t note;
        int32_t byte;
    };
    bool Notify(int32_t code, const uint8_t* data, std::size_t size) override
    {
        if (size == 2)
            mEntries.push_back({code, data[0], data[1]});
        return true;
    }
    /// The colours sent, note by note in order, as "note:colour".
    std::vector<std::pair<int32_t, int32_t>> Colours() const
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const Entry& e : mEntries)
            if (e.code == kKeyColour)
                out.emplace_back(e.note, e.byte);
        return out;
    }
    std::vector<Entry> mEntries;
};

class RecordingBrowser : public Korvane::JuceKorvaneLib::PresetBrowserController
{
public:
    bool IsModalShowing() const override { return mModal; }
    Korvane::JuceKorvaneLib::PresetData GetPresetAtOffset(int32_t offset) override
    {
        Korvane::JuceKorvaneLib::PresetData preset;
        preset.mId.mName = "Preset " + std::to_string(mSelected + offset);
        mOffset = offset;
        return preset;
    }
    void SelectPreset(const Korvane::JuceKorvaneLib::PresetData& preset) override
    {
        mSelected += mOffset;
        mCalls.push_back("select " + preset.mId.mName);
    }
    void LoadHighlightedPreset() override { mCalls.push_back("load"); }
    int32_t mOffset = 0;
    void StepAndLoad(int32_t step) override { mCalls.push_back("step-load " + std::to_string(step)); }
    void SelectSnapshot(int32_t category, int32_t number) override
    {
        mCalls.push_back("snapshot " + std::to_string(category) + " " + std::to_string(number));
    }
    void ClearFilters(bool withSearch) override { mCalls.push_back(withSearch ? "clear+search" : "clear"); }
    BrowserDisplayRecord BrowseFilter(int32_t step) override
    {
        mCalls.push_back("filter " + std::to_string(step));
        return {"Type", "Bass", ""};
    }

    bool mModal = false;
    int32_t mSelected = 0;
    std::vector<std::string> mCalls;
};

class RecordingKeyboard : public OutputHWManager
{
public:
    using OutputHWManager::OutputHWManager;
    /// The tests here follow what the controller shows, not the refreshes of the undo history.
    void UpdateUndoRedoLeds() override {}
    void SetUndoRedoLed(int32_t button, bool pressed) override
    {
        mCalls.push_back("light " + std::to_string(button) + (pressed ? " pressed" : " released"));
    }
    void ShowFilter(const BrowserDisplayRecord& record) override
    {
        mCalls.push_back("show " + record.mCategory + "/" + record.mItem);
    }
    void ShowPartShift(int32_t part, const std::string& text, bool transpose) override
    {
        mCalls.push_back("part " + std::to_string(part) + (transpose ? " transpose " : " octave ") + text);
    }
    void ShowPartValue(int32_t part, const std::string& text) override
    {
        mCalls.push_back("channel " + std::to_string(part) + " " + text);
    }
    void ShowNotice(const std::string& title, const std::string& text, int32_t) override
    {
        mCalls.push_back("message " + title + " / " + text);
    }
    std::vector<std::string> mCalls;
};

/// A MIDI output manager whose port settings the test chooses.
class SettingsOutput : public OutputMidiManager
{
public:
    SettingsOutput() : OutputMidiManager(nullptr, 1) {}
    void Set(bool openAll, bool enableOutput, std::vector<std::string> inputs, std::vector<std::string> outputs)
    {
        mOpenAllPorts = openAll;
        mEnableMidiOutput = enableOutput;
        mExcludedMidiInputs = std::move(inputs);
        mExcludedMidiOutputs = std::move(outputs);
    }
    void SetCurrentName(const std::string& name) { mCurrentControllerName = name; }
    void SetPorts(const std::string& input, const std::string& output)
    {
        mCurrentInputName = input;
        mCurrentOutputName = output;
    }
};

class ReservedController : public TestController
{
public:
    std::vector<std::string> mAnnounced;
    void Announce(const std::string& text) override { mAnnounced.push_back(text); }
    uint64_t mCapabilities = 0;
    uint64_t GetControllerCapabilities() const override { return mCapabilities; }
    SettingsOutput* mOutput = nullptr;
    OutputMidiManager* GetOutputMidiManagerForProcessing() override { return mOutput; }
    /// The keyboard's output manager becomes one whose settings the test chooses; it is set and
    /// dropped on the message thread, which uses it.
    void UseOutput()
    {
        EXPECT_TRUE(Korvane::Platform::MessageThread::Acquire()->CallSync([this] {
            auto output = std::make_unique<SettingsOutput>();
            mOutput = output.get();
            GetKeyboardOutput().Replace(std::move(output));
        }));
    }
    void DropOutput()
    {
        EXPECT_TRUE(Korvane::Platform::MessageThread::Acquire()->CallSync([this] {
            mOutput = nullptr;
            GetKeyboardOutput().Replace(nullptr);
        }));
    }
    /// Whether the model name is the controller's own (the current definition's) or the test's.
    bool mOwnModelName = false;
    std::string GetControllerModelName() const override
    {
        return mOwnModelName ? BaseController::GetControllerModelName() : TestController::GetControllerModelName();
    }
};

class RecordingReceiver : public IStandaloneHostReceiver
{
public:
    void ReceiveMessage(int32_t id, const void* data) override
    {
        const auto* text = static_cast<const char*>(data);
        mMessages.emplace_back(id, data == nullptr ? std::string("<none>")
                                                   : id == 3 ? std::string(text, 1) : std::string(text));
    }
    std::vector<std::pair<int32_t, std::string>> mMessages;
};

std::string ItemList(const std::string& name, const std::vector<std::string>& items)
{
    std::string out = "  <item_list name=\"" + name + "\">";
    for (const std::string& item : items)
        out += "<item text=\"" + item + "\"/>";
    return out + "</item_list>\n";
}

std::string Param(const std::string& name, const std::string& extra = {}, const std::string& list = {})
{
    std::string out = "    <param name=\"" + name + "\" transmittedtoprocessor=\"0\" vstnoflag=\"1\" " + extra;
    if (list.empty())
        return out + "/>\n";
    return out + "><item_list name=\"" + list + "\"/></param>\n";
}

class ControllerReservedTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // The product's instrument with the reserved product parameters added (in place of the
        // product's own where both have one).
        MappingTest::ProductXml xml(mFolder);
        std::vector<std::string> channels {"All"};
        for (int c = 1; c <= 16; ++c)
            channels.push_back(std::to_string(c));
        const std::string lists = ItemList("TestChannels", channels)
            + ItemList("TestOctaves", {"-2", "-1", "0", "+1", "+2"}) + ItemList("TestFirstNote", {"A", "B", "C", "D"})
            + ItemList("TestTabs", {"Live", "Part 1", "Part 2"}) + ItemList("TestOneLed", {"On"});
        xml.InsertBefore("  <item_list name=\"OffOn\">", lists);
        std::string params;
        for (int n = 1; n <= 128; ++n)
            params += Param("KeyboardNote" + std::to_string(n));
        for (int n = 1; n <= 128; ++n)
            params += Param("NoteColor" + std::to_string(n));
        for (const char* name : {"MPE_Enabled", "MPE_GlobalChannel", "MPE_SlideCC", "MPE_NoteChannelsNb", "MultiCore",
                                 "LatencyUpdated", "Split Mode", "Split Point", "Bass On/Off", "Grey Keys", "MIDI Mode",
                                 "Lower Split", "Upper Split", "TransposeMinus", "TransposePlus",
                                 "StandaloneTempoExternalSync", "SlotTransfer1_Morph", "SlotTransfer2_Morph"})
            params += Param(name);
        params += Param("StandaloneTempo", "mapping-min=\"20\" mapping-max=\"300\"");
        params += Param("Slot1_MidiChannel", "", "TestChannels") + Param("Slot2_MidiChannel", "", "TestChannels");
        params += Param("Slot1_TransposeOctave", "", "TestOctaves") + Param("Slot2_TransposeOctave", "", "TestOctaves");
        params += Param("FirstPlayableNote", "", "TestFirstNote") + Param("MapControllerTab", "", "TestTabs");
        // An undo light of one item: "possible" and "pressed" both read as on.
        params += Param("HardwareUndoLEDControl", "", "TestOneLed");
        // A part-shortcut light of no items (its colours missing from the definitions).
        params += Param("HWOctaveMinusLEDColor");
        xml.InsertBefore("  </vst>", params);
        xml.Save();
    }

    ReservedController* OpenReserved()
    {
        auto* controller = new ReservedController();
        controller->mControllerNames = {"None", "Clavix mk3", "Clavix Solo mk3"};
        controller->SetResourceFileNames("Quartonyx Connect");
        mControllers.push_back(controller);
        ParamsLogCapture log;
        if (controller->initialize(nullptr) != Steinberg::kResultOk)
        {
            ADD_FAILURE() << log.All();
            return nullptr;
        }
        OnMessageThread([&] {
            auto nks = std::make_unique<RecordingNks>();
            mNks = nks.get();
            controller->GetReservedReactions().SetNksNotifier(std::move(nks));
            auto browser = std::make_unique<RecordingBrowser>();
            mBrowser = browser.get();
            controller->GetPresetManager()->SetPresetBrowserController(std::move(browser));
        });
        return controller;
    }
    /// Sets a parameter by name with an origin on the message thread.
    void Set(BaseController& c, const std::string& name, float value, uint32_t origin)
    {
        const auto id = c.GetReservedParamId(0, name);
        ASSERT_TRUE(id.has_value()) << name;
        OnMessageThread([&] { c.SetParamValue(origin, *id, value); });
    }

    RecordingNks* mNks = nullptr;
    RecordingBrowser* mBrowser = nullptr;
};
} // namespace

TEST_F(ControllerReservedTest, SettingsFollowTheirParametersWithTheirRanges)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    struct Case
    {
        const char* name;
        float value;
        std::function<int32_t()> read;
        int32_t expected;
    };
    const Case cases[] = {
        {"MPE_NoteChannelsNb", 0.0f, [c] { return c->GetMidiInput().Mpe().mNoteChannels; }, 1},
        {"MPE_NoteChannelsNb", 1.0f, [c] { return c->GetMidiInput().Mpe().mNoteChannels; }, 15},
        {"MPE_SlideCC", 1.0f, [c] { return c->GetMidiInput().Mpe().mSlideController; }, 119},
        {"MPE_SlideCC", 0.5f, [c] { return c->GetMidiInput().Mpe().mSlideController; }, 60},
        {"MPE_GlobalChannel", 0.6f, [c] { return c->GetMidiInput().Mpe().mMasterChannel; }, 15},
        {"MPE_GlobalChannel", 0.5f, [c] { return c->GetMidiInput().Mpe().mMasterChannel; }, 0},
        {"MultiCore", 0.7f, [c] { return static_cast<int32_t>(c->GetReservedReactions().IsMultiCoreEnabled()); }, 1},
        {"Slot1_MidiChannel", 1.0f, [c] { return c->GetReservedReactions().GetPartMidiChannel(1); }, 16},
        {"Slot2_MidiChannel", 3.0f / 16.0f, [c] { return c->GetReservedReactions().GetPartMidiChannel(2); }, 3},
        {"MIDI Channel", 1.0f, [c] { return c->GetMidiInput().InputChannel(); }, 16},
        {"MIDI Channel", 0.0f, [c] { return c->GetMidiInput().InputChannel(); }, 0},
    };
    for (const Case& k : cases)
    {
        Set(*c, k.name, k.value, kOriginHostAutomation);
        int32_t got = -100;
        OnMessageThread([&] { got = k.read(); });
        EXPECT_EQ(got, k.expected) << k.name << " at " << k.value;
    }
}

namespace
{
/// What the host's thread is answered for one controller: the parameter id, or none.
std::optional<Steinberg::Vst::ParamID> AskFromHostThread(BaseController& c, Steinberg::int32 bus,
                                                         Steinberg::int16 channel, Steinberg::int16 controller)
{
    std::optional<Steinberg::Vst::ParamID> answer;
    std::thread host([&] {
        Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId;
        if (c.getMidiControllerAssignment(bus, channel, controller, id) == Steinberg::kResultOk)
            answer = id;
    });
    host.join();
    return answer;
}

/// The value of "MIDI Channel" for a setting (0: every channel, n: channel n only).
float MidiChannelValue(int32_t setting)
{
    return (static_cast<float>(setting) + 0.5f) / 17.0f;
}

/// The value of "MPE_NoteChannelsNb" for a number of note channels (1 to 15).
float NoteChannelsValue(int32_t count)
{
    return (static_cast<float>(count) - 0.5f) / 15.0f;
}
} // namespace

// The host asks for its MIDI mapping from its own thread (a host's UI thread is not the
// message thread while no editor is attached), after the message thread changed the input's
// channel setting and MPE zone: the answers follow each change.
TEST_F(ControllerReservedTest, TheHostsThreadMapsControllersAfterTheChannelAndMpeSettingsChange)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(c->GetSlotInstrument(0));
    ASSERT_NE(first, kNoParamId);
    ASSERT_EQ(InstrumentParamDescArray::GetDescriptors(c->GetSlotInstrument(0)).mVst3ControllerParams.count(7), 0u);
    struct Case
    {
        const char* what;
        int32_t channelSetting;
        bool mpe;
        bool upperZone;
        int32_t noteChannels;
        std::vector<int16_t> mapped;
        std::vector<int16_t> refused;
    };
    const Case cases[] = {
        {"channel 3 only", 3, false, false, 15, {2}, {0, 3, 15}},
        {"every channel", 0, false, false, 15, {0, 2, 15}, {}},
        {"MPE lower zone of 3 note channels, the channel setting aside", 3, true, false, 3, {0, 1, 2, 3}, {4, 15}},
        {"MPE upper zone of 3 note channels", 3, true, true, 3, {12, 15}, {11, 2, 0}},
        {"MPE off again: channel 3 only", 3, false, true, 3, {2}, {12, 15}},
    };
    for (const Case& k : cases)
    {
        Set(*c, "MIDI Channel", MidiChannelValue(k.channelSetting), kOriginHostAutomation);
        Set(*c, "MPE_GlobalChannel", k.upperZone ? 1.0f : 0.0f, kOriginHostAutomation);
        Set(*c, "MPE_NoteChannelsNb", NoteChannelsValue(k.noteChannels), kOriginHostAutomation);
        Set(*c, "MPE_Enabled", k.mpe ? 1.0f : 0.0f, kOriginHostAutomation);
        // The MPE zone is the first bus's; controller 7 is none of the instrument's own.
        for (int16_t channel : k.mapped)
            EXPECT_EQ(AskFromHostThread(*c, 0, channel, 7), first + static_cast<uint32_t>(channel) * 130 + 7)
                << k.what << ", channel " << channel;
        for (int16_t channel : k.refused)
            EXPECT_EQ(AskFromHostThread(*c, 0, channel, 7), std::nullopt) << k.what << ", channel " << channel;
    }
}

// The host reads its whole mapping from its own thread (as a host stores it: every channel and
// controller of the first bus) again and again while the message thread switches MPE on and
// off: every answer is the one of MPE on or the one of MPE off, never one made of both (with
// channel 3 listened to and a lower MPE zone of 3 note channels, channel 5 is refused either
// way), and the reads race with no change (the Thread build checks the latter).
TEST_F(ControllerReservedTest, TheHostsThreadReadsEachAnswerOfItsMappingFromOneStateOfTheSettings)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    Set(*c, "MIDI Channel", MidiChannelValue(3), kOriginHostAutomation);
    Set(*c, "MPE_GlobalChannel", 0.0f, kOriginHostAutomation);
    Set(*c, "MPE_NoteChannelsNb", NoteChannelsValue(3), kOriginHostAutomation);
    using Mapping = std::vector<std::optional<Steinberg::Vst::ParamID>>;
    const auto readAll = [&c]() {
        Mapping all;
        for (Steinberg::int16 channel = 0; channel < 16; ++channel)
            for (Steinberg::int16 controller = 0; controller < 130; ++controller)
            {
                Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId;
                all.push_back(c->getMidiControllerAssignment(0, channel, controller, id) == Steinberg::kResultOk
                                  ? std::optional<Steinberg::Vst::ParamID>(id)
                                  : std::nullopt);
            }
        return all;
    };
    Mapping off;
    Mapping on;
    std::thread([&] { off = readAll(); }).join();
    Set(*c, "MPE_Enabled", 1.0f, kOriginHostAutomation);
    std::thread([&] { on = readAll(); }).join();
    ASSERT_NE(off, on);
    ASSERT_EQ(off[5 * 130 + 7], std::nullopt);
    ASSERT_EQ(on[5 * 130 + 7], std::nullopt);

    std::atomic<bool> stop {false};
    std::atomic<int> passes {0};
    std::vector<std::string> wrong;
    std::thread host([&] {
        while (!stop.load())
        {
            const Mapping seen = readAll();
            for (std::size_t i = 0; i < seen.size(); ++i)
                if (seen[i] != off[i] && seen[i] != on[i])
                    wrong.push_back("channel " + std::to_string(i / 130) + ", controller " + std::to_string(i % 130));
            ++passes;
        }
    });
    for (int round = 0; round < 200; ++round)
        Set(*c, "MPE_Enabled", round % 2 == 0 ? 0.0f : 1.0f, kOriginHostAutomation);
    // The host's reads go on until at least one whole pass ran after the last change.
    const int before = passes.load();
    EXPECT_TRUE(WaitFor([&] { return passes.load() > before + 1; }));
    stop = true;
    host.join();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " mixed answers, the first: " << (wrong.empty() ? "" : wrong.front());
}

TEST_F(ControllerReservedTest, ValuesBeforePickUpAreIgnoredAndTheLearnModeLetsOnlyTheModelChoiceThrough)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    const uint32_t note60 = *c->GetReservedParamId(0, "KeyboardNote1") + 60;
    OnMessageThread([&] { c->SetParamValue(kOriginNotify, note60, 1.0f); });
    EXPECT_TRUE(mNks->mEntries.empty()) << "a value before pick-up does nothing";
    OnMessageThread([&] { c->SetParamValue(kOriginHostMidi, note60, 1.0f); });
    ASSERT_EQ(mNks->mEntries.size(), 1u);
    EXPECT_EQ(mNks->mEntries[0].code, NKSHostNotifier::kKeyPress);
    EXPECT_EQ(mNks->mEntries[0].note, 60);
    EXPECT_EQ(mNks->mEntries[0].byte, 1);

    Set(*c, "MIDI Assign", 1.0f, kOriginController);
    Set(*c, "Browse Preset", 1.0f, kOriginHostAutomation);
    EXPECT_TRUE(mBrowser->mCalls.empty()) << "browsing waits while MIDI learn is on";
    const auto nameId = c->GetReservedParamId(0, "MidiControllerName");
    ASSERT_TRUE(nameId.has_value());
    Set(*c, "MIDI Controller", 1.0f, kOriginHostAutomation);
    OnMessageThread([&] {
        const auto data = c->GetParamDataValue(*nameId);
        ASSERT_TRUE(data.mValid);
        EXPECT_STREQ(static_cast<const char*>(data.mData), "Clavix Solo mk3");
    });
}

TEST_F(ControllerReservedTest, AReservedDataParameterIsNeverReadAsANumber)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    const auto nameId = c->GetReservedParamId(0, "MidiControllerName");
    ASSERT_TRUE(nameId.has_value());
    ParamsLogCapture log;
    // A restored state sets the controller's name like any value, with the controller's origin.
    for (const uint32_t origin : {kOriginController, kOriginHostAutomation, kOriginUser})
        OnMessageThread([&] {
            ParamValue name("Generic MIDI Controller", sizeof("Generic MIDI Controller"));
            c->SetParamValue(origin, *nameId, name);
        });
    EXPECT_EQ(log.Count("GetFloat called on a ParamValue containing data."), 0) << log.All();
}

TEST_F(ControllerReservedTest, HostIsToldOnceAboutEachRiseOfLatencyAndEachMpeSwitch)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler handlerSet = HandTo(c, handler);
    for (float v : {0.0f, 1.0f, 1.0f, 0.0f, 1.0f})
        Set(*c, "LatencyUpdated", v, kOriginProcessor);
    EXPECT_EQ(std::count(handler.mRestarts.begin(), handler.mRestarts.end(), Steinberg::Vst::kLatencyChanged), 2);
    for (float v : {1.0f, 0.9f, 0.0f})
        Set(*c, "MPE_Enabled", v, kOriginHostAutomation);
    EXPECT_EQ(std::count(handler.mRestarts.begin(), handler.mRestarts.end(),
                         Steinberg::Vst::kMidiCCAssignmentChanged),
              2);
    handlerSet.Reset();
}

TEST_F(ControllerReservedTest, KeyLightsFollowSplitBassAndMidiModes)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    const auto colours = [&](const std::function<void()>& change) {
        change();
        auto out = mNks->Colours();
        mNks->mEntries.clear();
        return out;
    };
    const auto run = [](int first, int last, int colour) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int n = first; n <= last; ++n)
            out.emplace_back(n, colour);
        return out;
    };
    const auto join = [](std::initializer_list<std::vector<std::pair<int32_t, int32_t>>> parts) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };

    Set(*c, "Split Mode", 1.0f, kOriginController);
    mNks->mEntries.clear();
    EXPECT_EQ(colours([&] { Set(*c, "Split Point", 0.5f, kOriginController); }),
              join({run(0, 64, 1), run(64, 127, 6)}));
    EXPECT_EQ(colours([&] { Set(*c, "Split Point", 1.0f, kOriginController); }), run(0, 127, 1));
    EXPECT_EQ(colours([&] { Set(*c, "Split Mode", 0.0f, kOriginController); }), run(0, 127, 16));

    Set(*c, "Grey Keys", 0.0f, kOriginController);
    mNks->mEntries.clear();
    EXPECT_EQ(colours([&] { Set(*c, "Bass On/Off", 1.0f, kOriginController); }),
              join({run(0, 20, 17), run(21, 47, 1), run(48, 108, 6), run(109, 127, 17)}));
    EXPECT_EQ(colours([&] { Set(*c, "Grey Keys", 1.0f, kOriginController); }),
              join({run(0, 20, 17), run(21, 59, 1), run(60, 108, 6), run(109, 127, 17)}));

    // MIDI mode 1 (0.25 x 4): zones from the two split values (x 129 - 1, at least 36).
    Set(*c, "Lower Split", 48.0f / 129.0f, kOriginController);
    Set(*c, "Upper Split", 73.0f / 129.0f, kOriginController);
    EXPECT_EQ(colours([&] { Set(*c, "MIDI Mode", 0.25f, kOriginController); }),
              join({run(0, 127, 17), run(36, 46, 10), run(47, 71, 1), run(72, 84, 6)}));
    EXPECT_EQ(colours([&] { Set(*c, "MIDI Mode", 0.5f, kOriginController); }), join({run(0, 127, 17), run(36, 48, 10)}));
    EXPECT_TRUE(colours([&] { Set(*c, "Lower Split", 0.1f, kOriginController); }).empty())
        << "outside mode 1 only a change of the mode itself sends";

    EXPECT_EQ(colours([&] { Set(*c, "FirstPlayableNote", 0.6f, kOriginController); }), run(0, 1, 17));
    const uint32_t colour5 = *c->GetReservedParamId(0, "NoteColor1") + 5;
    EXPECT_EQ(colours([&] { OnMessageThread([&] { c->SetParamValue(kOriginController, colour5, 1.0f); }); }),
              (std::vector<std::pair<int32_t, int32_t>> {{5, 1}}));
}

TEST_F(ControllerReservedTest, UndoButtonUndoesOnceOnTheKeyboardsReleaseAndOnlyLightsForTheHost)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    auto keyboard = std::make_unique<RecordingKeyboard>();
    RecordingKeyboard* lights = keyboard.get();
    const uint32_t morph = Id("Morph");
    // The history's clock, stepped by the test: read and stepped on the message thread only.
    auto now = std::make_shared<UndoSystem::Clock::time_point>(UndoSystem::Clock::now());
    OnMessageThread([&] {
        c->GetUndoSystemImpl().SetClock([now] { return *now; });
        c->SetOutputHWManager(std::move(keyboard));
        c->SetParamValue(kOriginUser, morph, 0.25f);
        c->SetParamValue(kOriginUser, morph, 0.75f);
        *now += std::chrono::milliseconds(600); // separate undo steps
        c->SetParamValue(kOriginUser, morph, 0.5f);
    });
    int32_t before = 0;
    OnMessageThread([&] { before = c->GetUndoSystemImpl().GetCurrentTransactionNumber(); });
    ASSERT_GT(before, 0);

    Set(*c, "HardwareUndoControl", 1.0f, kOriginHostAutomation);
    Set(*c, "HardwareUndoControl", 0.0f, kOriginHostAutomation);
    int32_t afterHost = 0;
    OnMessageThread([&] { afterHost = c->GetUndoSystemImpl().GetCurrentTransactionNumber(); });
    EXPECT_EQ(afterHost, before) << "the host's values only move the light";

    Set(*c, "HardwareUndoControl", 1.0f, kOriginHostMidi);
    int32_t afterPress = 0;
    OnMessageThread([&] { afterPress = c->GetUndoSystemImpl().GetCurrentTransactionNumber(); });
    EXPECT_EQ(afterPress, before);
    Set(*c, "HardwareUndoControl", 0.0f, kOriginHostMidi);
    int32_t afterRelease = 0;
    OnMessageThread([&] { afterRelease = c->GetUndoSystemImpl().GetCurrentTransactionNumber(); });
    EXPECT_EQ(afterRelease, before - 1);
    EXPECT_EQ(lights->mCalls, (std::vector<std::string> {"light 1 pressed", "light 1 released", "light 1 pressed",
                                                         "light 1 released"}));
}

TEST_F(ControllerReservedTest, BrowsingActsForTheHostAndTheKeyboardButNotForTheEditorOrUnderAModal)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    const float stepUp = 65.0f / 127.0f;
    Set(*c, "Browse Preset", stepUp, kOriginController);
    EXPECT_TRUE(mBrowser->mCalls.empty()) << "the editor's own changes never browse";
    Set(*c, "Browse Preset", stepUp, kOriginHostAutomation);
    Set(*c, "Browse Preset", stepUp, kOriginHostMidi);
    EXPECT_EQ(mBrowser->mCalls, (std::vector<std::string> {"select Preset 1", "select Preset 2"}));
    EXPECT_EQ(c->mAnnounced, (std::vector<std::string> {"Browsing presets, Preset 1", "Preset 2"}));
    mBrowser->mModal = true;
    Set(*c, "Browse Preset", stepUp, kOriginHostMidi);
    EXPECT_EQ(mBrowser->mCalls.size(), 2u) << "a modal element of the browser stops hardware browsing";
    mBrowser->mModal = false;

    mBrowser->mCalls.clear();
    Set(*c, "Select Preset Timeout", 64.0f / 127.0f, kOriginHostMidi);
    Set(*c, "Select Preset Timeout", 0.0f, kOriginHostMidi);
    EXPECT_TRUE(mBrowser->mCalls.empty());
    Set(*c, "Select Preset Timeout", 1.0f, kOriginHostMidi);
    EXPECT_EQ(mBrowser->mCalls, (std::vector<std::string> {"step-load 1"}));
    OnMessageThread([&] {
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(*c->GetReservedParamId(0, "Select Preset Timeout")), 64.0f / 127.0f);
    });

    mBrowser->mCalls.clear();
    Set(*c, "Select ClavixMk2 Filter", 7.5f / 128.0f, kOriginHostMidi);
    Set(*c, "Select ClavixMk2 Filter", 8.5f / 128.0f, kOriginHostMidi);
    Set(*c, "Clear Filters", 1.0f, kOriginHostAutomation);
    Set(*c, "Clear Filters", 0.0f, kOriginHostMidi);
    Set(*c, "Clear Filters", 1.0f, kOriginHostMidi);
    EXPECT_EQ(mBrowser->mCalls, (std::vector<std::string> {"snapshot 0 4", "clear+search"}));
}

TEST_F(ControllerReservedTest, AHeldValidateButtonActsOnceAndItsReleaseLoadsNothing)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    Set(*c, "Validate Preset", 1.0f, kOriginHostMidi);
    OnMessageThread([&] {
        EXPECT_TRUE(c->GetMessageListener()->IsTimerRunning(1));
        c->OnControllerTimer(1); // the hold of 1000 ms
        EXPECT_FALSE(c->GetMessageListener()->IsTimerRunning(1));
        EXPECT_TRUE(c->GetKeyboardBrowsing().IsPressHandled());
    });
    Set(*c, "Validate Preset", 0.0f, kOriginHostMidi);
    EXPECT_TRUE(std::find(mBrowser->mCalls.begin(), mBrowser->mCalls.end(), "load") == mBrowser->mCalls.end());
    Set(*c, "Validate Preset", 1.0f, kOriginHostMidi);
    Set(*c, "Validate Preset", 0.0f, kOriginHostMidi);
    EXPECT_EQ(std::count(mBrowser->mCalls.begin(), mBrowser->mCalls.end(), "load"), 1);
    EXPECT_EQ(c->mAnnounced.back(), "Load Preset 0");
}

TEST_F(ControllerReservedTest, PartStepsStopAtTheEndsOfTheirLists)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    auto keyboard = std::make_unique<RecordingKeyboard>();
    RecordingKeyboard* screen = keyboard.get();
    OnMessageThread([&] { c->SetOutputHWManager(std::move(keyboard)); });
    const uint32_t channel1 = *c->GetReservedParamId(0, "Slot1_MidiChannel");
    const uint32_t octave1 = *c->GetReservedParamId(0, "Slot1_TransposeOctave");
    const uint32_t octave2 = *c->GetReservedParamId(0, "Slot2_TransposeOctave");
    OnMessageThread([&] {
        c->SetParamValue(kOriginController, channel1, 1.0f);
        c->GetKeyboardBrowsing().StepPartMidiChannel(1, 1);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(channel1), 1.0f);
        c->SetParamValue(kOriginController, channel1, 0.0f);
        c->GetKeyboardBrowsing().StepPartMidiChannel(1, -1);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(channel1), 0.0f);
        c->GetKeyboardBrowsing().StepPartMidiChannel(1, 2);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(channel1), 2.0f / 16.0f);

        // With both parts under the keyboard, "Oct Plus" moves each part once.
        c->GetParamMappingMgr().SetPartUnderHardwareControl(1, true);
        c->GetParamMappingMgr().SetPartUnderHardwareControl(2, true);
        c->SetParamValue(kOriginController, octave1, 0.5f);
        c->SetParamValue(kOriginController, octave2, 1.0f);
    });
    Set(*c, "Oct Plus", 1.0f, kOriginHostMidi);
    Set(*c, "Oct Plus", 1.0f, kOriginHostAutomation); // the host's value is no button press
    OnMessageThread([&] {
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(octave1), 0.7f);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(octave2), 1.0f) << "the last entry stays";
        EXPECT_TRUE(c->GetParamMappingMgr().GetHardwareEditMark());
    });
    EXPECT_EQ(screen->mCalls, (std::vector<std::string> {"channel 1 16", "channel 1 All", "channel 1 2",
                                                         "part 1 octave +1", "part 2 octave +2"}));
    EXPECT_EQ(c->mAnnounced, (std::vector<std::string> {"Octave Part 1 +1", "Octave Part 2 +2"}));
}

TEST_F(ControllerReservedTest, ChangesUnderPartControlToggleTheirTransferParametersAndShowTheState)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { c->SetOutputHWManager(std::make_unique<RecordingKeyboard>()); });
    const uint32_t morph = Id("Morph");
    const uint32_t transfer1 = *c->GetReservedParamId(0, "SlotTransfer1_Morph");
    const uint32_t transfer2 = *c->GetReservedParamId(0, "SlotTransfer2_Morph");
    struct Case
    {
        bool live, first, second;
        // After each of two changes of "Morph": the transfer values and the keyboard's text.
        std::vector<std::pair<float, float>> transfers;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {false, true, false, {{1, 0}, {0, 0}}, {"Morph:\nPart 1 On", "Morph:\nPart 1 Off"}},
        {false, false, true, {{0, 1}, {0, 0}}, {"Morph:\nPart 2 On", "Morph:\nPart 2 Off"}},
        {false, true, true, {{1, 1}, {0, 0}}, {"Morph:\nPart 1 & 2 : On", "Morph:\nPart 1 & 2 : Off"}},
        {true, true, true, {{0, 0}, {0, 0}}, {"", ""}},
        {false, false, false, {{0, 0}, {0, 0}}, {"", ""}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.live) + std::to_string(k.first) + std::to_string(k.second));
        OnMessageThread([&] {
            ParamMappingMgr& mapping = c->GetParamMappingMgr();
            for (int32_t part = 0; part <= 2; ++part)
                mapping.SetPartUnderHardwareControl(part, false);
            c->SetParamValue(kOriginController, transfer1, 0.0f);
            c->SetParamValue(kOriginController, transfer2, 0.0f);
            c->SetHardwareDisplayText("");
            mapping.SetPartUnderHardwareControl(0, k.live);
            mapping.SetPartUnderHardwareControl(1, k.first);
            mapping.SetPartUnderHardwareControl(2, k.second);
            for (std::size_t change = 0; change < 2; ++change)
            {
                c->SetParamValue(kOriginUser, morph, change == 0 ? 0.25f : 0.5f);
                EXPECT_EQ(c->GetParamFloatValue(transfer1), k.transfers[change].first) << change;
                EXPECT_EQ(c->GetParamFloatValue(transfer2), k.transfers[change].second) << change;
                EXPECT_EQ(c->GetReservedReactions().GetHardwareDisplayText(), k.shown[change]) << change;
            }
        });
    }
    EXPECT_EQ(c->mAnnounced.back(), "MorphPart 1 & 2 : Off");
}

TEST_F(ControllerReservedTest, PartTabLongPressCyclesOnceAndAShortPressExplainsWithoutParts)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    c->mModel = "Clavix Solo mk3";
    c->UseOutput();
    auto keyboard = std::make_unique<RecordingKeyboard>();
    RecordingKeyboard* screen = keyboard.get();
    OnMessageThread([&] { c->SetOutputHWManager(std::move(keyboard)); });
    Set(*c, "MapControllerTab", 1.0f, kOriginHostMidi);
    OnMessageThread([&] {
        EXPECT_TRUE(c->GetMessageListener()->IsTimerRunning(3));
        c->OnControllerTimer(3);
        c->OnControllerTimer(3); // the timer goes on while the button stays held
        EXPECT_TRUE(c->GetKeyboardBrowsing().IsLongPressFired());
    });
    Set(*c, "MapControllerTab", 0.0f, kOriginHostMidi);
    OnMessageThread([&] {
        EXPECT_FALSE(c->GetMessageListener()->IsTimerRunning(3));
        EXPECT_FALSE(c->GetKeyboardBrowsing().IsLongPressFired());
    });
    EXPECT_TRUE(screen->mCalls.empty());
    OnMessageThread([&] {
        EXPECT_EQ(screen->GetStateMachine().GetCurrentId(), Korvane::WrapperLib::CXE3Browser::kControllingPart)
            << "the long press controls the next part";
    });
    Set(*c, "MapControllerTab", 1.0f, kOriginHostMidi);
    Set(*c, "MapControllerTab", 0.0f, kOriginHostMidi);
    EXPECT_EQ(screen->mCalls.back(), "message No Part / Long press to edit");
    c->DropOutput();
}

TEST_F(ControllerReservedTest, AKeyboardLightOfOneItemIsOnAtMostWhateverItIsAskedToShow)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    // Made on the message thread: it reads the controller's current preset.
    std::unique_ptr<OutputHWManager> keyboard;
    OnMessageThread([&] { keyboard = std::make_unique<OutputHWManager>(c); });
    OutputHWManager* lights = keyboard.get();
    const uint32_t morph = Id("Morph");
    const uint32_t undo = Id("HardwareUndoLEDControl");
    OnMessageThread([&] {
        c->SetOutputHWManager(std::move(keyboard));
        c->SetParamValue(kOriginUser, morph, 0.25f);
        ASSERT_TRUE(c->GetUndoSystemImpl().CanUndo());
        // Pressed asks for step 2 of 0 (one item), possible for step 1: both are the one state.
        for (const bool pressed : {true, false})
        {
            c->SetParamValue(kOriginController, undo, 0.5f);
            lights->SetUndoRedoLed(1, pressed);
            EXPECT_EQ(c->GetParamFloatValue(undo), 1.0f) << pressed;
        }
    });
}

// The third-generation keyboard's part shortcuts: a light of no items is left as it was (nothing
// to divide by, no NaN sent), the others show the part and the way its octave leans.
TEST_F(ControllerReservedTest, APartShortcutLightOfNoItemsIsLeftAloneAndTheOthersFollowTheOctave)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    c->mModel = "Clavix mk3";
    // Made on the message thread: it reads the controller's current preset.
    std::unique_ptr<OutputHWManager> keyboard;
    OnMessageThread([&] { keyboard = std::make_unique<OutputHWManager>(c); });
    OutputHWManager* lights = keyboard.get();
    const uint32_t none = Id("HWOctaveMinusLEDColor");
    const uint32_t plus = Id("HWOctavePlusLEDColor");
    OnMessageThread([&] {
        c->SetOutputHWManager(std::move(keyboard));
        c->SetParamValue(kOriginController, Id("ControlPartShortcuts"), 1.0f);
        c->SetParamValue(kOriginController, Id("Slot1_TransposeOctave"), 1.0f); // "+2", above "0"
        c->SetParamValue(kOriginController, none, 0.3f);
        c->SetParamValue(kOriginController, plus, 0.0f);
        lights->UpdateShortcutLeds();
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(none), 0.3f);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(plus), 0.5f) << "\"Part 1 Shifted\", the third of four";
    });
}

// A keyboard's description is read from the descriptions' folder only: a loaded definition whose
// name climbs out of it builds no tree and is logged, though a description of that name lies one
// folder up; a plain name builds its tree.
TEST_F(ControllerReservedTest, AControllerNameLeavingTheDescriptionsFolderBuildsNoTree)
{
    const std::filesystem::path description =
        std::filesystem::path(QNX_SOURCE_DIR) / "resources" / "controllers" / "browser" / "Clavix mk3-generated.xml";
    std::filesystem::create_directories(mFolder / "controllers" / "browser");
    std::filesystem::copy_file(description, mFolder / "controllers" / "Outside-generated.xml");
    std::filesystem::copy_file(description, mFolder / "controllers" / "browser" / "Inside-generated.xml");
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    c->UseOutput();
    for (const char* name : {"../Outside", "Inside"})
    {
        SMidiController definition;
        definition.mName = name;
        c->mOutput->GetControllers().push_back(definition);
    }
    OnMessageThread([&] {
        OutputHWManager keyboard(c);
        QnxTest::LogCapture log({"controllers"});
        EXPECT_TRUE(keyboard.BuildSysexBrowser("../Outside"));
        EXPECT_EQ(keyboard.GetSysexRoot(), nullptr);
        EXPECT_NE(log.All().find("refused controller name ../Outside"), std::string::npos) << log.All();
        keyboard.BuildSysexBrowser("Inside");
        EXPECT_NE(keyboard.GetSysexRoot(), nullptr) << "a plain name reads its description" << log.All();
    });
}

// The compact keyboard's filter state leaves while it is still current: validate on leaving
// validates the filter entry, and ending filter browsing inside that change leaves the machine
// in preset browsing with the filter state behind it.
TEST_F(ControllerReservedTest, TheCompactKeyboardsFilterStateValidatesOnLeavingAndTheChangeEndsWhereItWasSent)
{
    class ValidatingBrowser : public RecordingBrowser
    {
    public:
        void ValidateFilterEntry() override { mCalls.push_back("validate"); }
    };
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    c->mModel = "Clavix Solo mk3";
    c->UseOutput();
    // The keyboard's reactions follow its owner's model.
    // Made on the message thread: it reads the controller's current preset.
    std::unique_ptr<RecordingKeyboard> keyboard;
    OnMessageThread([&] { keyboard = std::make_unique<RecordingKeyboard>(c); });
    RecordingKeyboard* screen = keyboard.get();
    ValidatingBrowser* browser = nullptr;
    OnMessageThread([&] {
        auto validating = std::make_unique<ValidatingBrowser>();
        browser = validating.get();
        c->GetPresetManager()->SetPresetBrowserController(std::move(validating));
        c->SetOutputHWManager(std::move(keyboard));
        ASSERT_EQ(c->GetPresetManager()->FindPresetBrowserController(), browser);
        using Korvane::WrapperLib::CXE3Browser;
        CXE3Browser& machine = screen->GetStateMachine();
        Korvane::JuceKorvaneLib::Visitable entry("Lead");
        for (const int32_t button : {0, 1})
        {
            SCOPED_TRACE(button);
            browser->mCalls.clear();
            machine.SwitchTo(CXE3Browser::kBrowsingFilters);
            ASSERT_EQ(machine.GetCurrentId(), CXE3Browser::kBrowsingFilters);
            // Screen button 0 validates the highlighted filter entry, button 1 leaves without.
            browser->SetCurrentVisitable(&entry);
            EXPECT_EQ(machine.GetCurrentState().OnButton(button, true), 1);
            EXPECT_FALSE(machine.IsChanging());
            EXPECT_EQ(machine.GetCurrentId(), CXE3Browser::kBrowsingPresets);
            ASSERT_TRUE(machine.HasPrevious());
            const bool validated =
                std::find(browser->mCalls.begin(), browser->mCalls.end(), "validate") != browser->mCalls.end();
            EXPECT_EQ(validated, button == 0);
            // Back in preset browsing the screen button opens the filters again.
            EXPECT_EQ(machine.GetCurrentState().OnButton(0, true), 1);
            EXPECT_EQ(machine.GetCurrentId(), CXE3Browser::kBrowsingFilters);
            machine.SwitchTo(CXE3Browser::kBrowsingPresets);
        }
        browser->SetCurrentVisitable(nullptr);
    });
    c->DropOutput();
}

// The compact keyboard's dialogue: the part pages and their highlighted button, the wrap of the
// range selection, the removal question, a second entry into one state, releases, and the
// exchange with the state left last.
TEST_F(ControllerReservedTest, TheCompactKeyboardsDialogueKeepsItsPagesSelectionsAndStates)
{
    /// Shows the part channel page as the keyboard does (its buttons redrawn) besides recording it.
    class PagingKeyboard : public RecordingKeyboard
    {
    public:
        using RecordingKeyboard::RecordingKeyboard;
        void ShowPartValue(int32_t part, const std::string& text) override
        {
            RecordingKeyboard::ShowPartValue(part, text);
            OutputHWManager::ShowPartValue(part, text);
        }
    };
    class RemovingBrowser : public RecordingBrowser
    {
    public:
        void LoadPresetIntoSlot(const Korvane::JuceKorvaneLib::PresetData*, int32_t slot, const std::string& path, int32_t,
                                int32_t) override
        {
            mCalls.push_back("part " + std::to_string(slot) + " <- '" + path + "'");
        }
    };
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    c->mModel = "Clavix Solo mk3";
    c->UseOutput();
    // Made on the message thread: it reads the controller's current preset.
    std::unique_ptr<PagingKeyboard> keyboard;
    OnMessageThread([&] { keyboard = std::make_unique<PagingKeyboard>(c); });
    PagingKeyboard* screen = keyboard.get();
    OnMessageThread([&] {
        auto removing = std::make_unique<RemovingBrowser>();
        RemovingBrowser* browser = removing.get();
        c->GetPresetManager()->SetPresetBrowserController(std::move(removing));
        c->SetOutputHWManager(std::move(keyboard));
        using Korvane::WrapperLib::CXE3Browser;
        CXE3Browser& machine = screen->GetStateMachine();
        const auto look = [&machine](std::size_t button) {
            const auto& b = machine.GetButtons()[button];
            return b.mLabel + " " + std::to_string(b.mLook) + "/" + std::to_string(b.mLedState);
        };

        // The part page: "Oct" lit on the octave page, "Chan" on the channel page; a second press
        // of the page already shown changes nothing.
        machine.SwitchTo(CXE3Browser::kEditingPart1);
        ASSERT_EQ(machine.GetCurrentId(), CXE3Browser::kEditingPart1);
        EXPECT_EQ(look(1), "P1 0/1");
        EXPECT_EQ(look(2), "Oct 2/2");
        EXPECT_EQ(look(3), "Chan 1/1");
        EXPECT_EQ(machine.GetCurrentState().OnButton(2, true), 1);
        EXPECT_EQ(machine.GetPartPage(), 0);
        EXPECT_EQ(machine.GetCurrentState().OnButton(3, true), 1);
        EXPECT_EQ(machine.GetPartPage(), 1);
        EXPECT_EQ(look(2), "Oct 1/1");
        EXPECT_EQ(look(3), "Chan 2/2");
        const auto calls = screen->mCalls.size();
        EXPECT_EQ(machine.GetCurrentState().OnButton(3, true), 1);
        EXPECT_EQ(screen->mCalls.size(), calls) << "the channel page is shown already";
        EXPECT_EQ(look(3), "Chan 2/2");

        // A release does nothing in any state.
        for (int32_t button = 0; button < 4; ++button)
            EXPECT_EQ(machine.GetCurrentState().OnButton(button, false), 0) << button;
        EXPECT_EQ(machine.GetCurrentId(), CXE3Browser::kEditingPart1);

        // The range selection: selection + steps, below 0 taken as 3, 4 or more as 0.
        machine.SwitchTo(CXE3Browser::kEditingParts);
        ASSERT_EQ(machine.GetCurrentId(), CXE3Browser::kEditingParts);
        screen->SetRangeEditing(false);
        struct Turn
        {
            int32_t from, steps, to;
        };
        for (const Turn& t : {Turn {3, 1, 0}, Turn {3, 2, 0}, Turn {0, -1, 3}, Turn {0, -2, 3}, Turn {1, 2, 3}, Turn {1, 1, 2}})
        {
            screen->SetRangeSelection(t.from);
            EXPECT_TRUE(machine.GetCurrentState().OnKnobTurn(t.steps, 0.0f));
            EXPECT_EQ(screen->GetRangeSelection(), t.to) << t.from << " + " << t.steps;
        }
        EXPECT_FALSE(machine.GetCurrentState().OnKnobClick(false)) << "a knob release is not consumed";
        EXPECT_FALSE(screen->IsRangeEditing());

        // The removal question: "No" back to the parts, nothing removed; "Yes" removes part 2.
        EXPECT_EQ(machine.GetCurrentState().OnButton(3, true), 1);
        ASSERT_EQ(machine.GetCurrentId(), CXE3Browser::kRemovePart2);
        EXPECT_EQ(look(0) + ", " + look(1) + ", " + look(2), "No 0/1, Yes 0/1,  0/0");
        browser->mCalls.clear();
        EXPECT_EQ(machine.GetCurrentState().OnButton(0, true), 1);
        EXPECT_EQ(machine.GetCurrentId(), CXE3Browser::kEditingParts);
        EXPECT_TRUE(std::none_of(browser->mCalls.begin(), browser->mCalls.end(),
                                 [](const std::string& call) { return call.rfind("part ", 0) == 0; }));
        machine.GetCurrentState().OnButton(3, true);
        EXPECT_EQ(machine.GetCurrentState().OnButton(1, true), 1);
        EXPECT_EQ(machine.GetCurrentId(), CXE3Browser::kBrowsingPresets);
        EXPECT_NE(std::find(browser->mCalls.begin(), browser->mCalls.end(), "part 2 <- ''"), browser->mCalls.end());

        // Browsing filters entered twice from controlling part is one change, and the exchange
        // brings back the very state object that was left, its buttons not redrawn.
        machine.SwitchTo(CXE3Browser::kControllingPart);
        const CXE3Browser::State* controlling = &machine.GetCurrentState();
        machine.SwitchTo(CXE3Browser::kBrowsingFilters);
        const CXE3Browser::State* filters = &machine.GetCurrentState();
        EXPECT_EQ(look(1), " 0/1") << "the filter page's buttons";
        machine.SwitchTo(CXE3Browser::kBrowsingFilters);
        EXPECT_EQ(&machine.GetCurrentState(), filters) << "no second change";
        machine.ExchangeWithPrevious();
        EXPECT_EQ(&machine.GetCurrentState(), controlling);
        EXPECT_EQ(machine.GetCurrentId(), CXE3Browser::kControllingPart);
        EXPECT_EQ(machine.GetButtons()[1].mIcon, 61) << "the filter page's buttons stay";
        machine.SwitchTo(CXE3Browser::kBrowsingPresets);
    });
    c->DropOutput();
}

// The keyboard-specific reactions follow the name of the current controller definition.
TEST_F(ControllerReservedTest, TheShortPressOfThePartTabFollowsTheCurrentControllerDefinition)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    c->mOwnModelName = true;
    c->UseOutput();
    auto keyboard = std::make_unique<RecordingKeyboard>();
    RecordingKeyboard* screen = keyboard.get();
    OnMessageThread([&] { c->SetOutputHWManager(std::move(keyboard)); });
    struct Case
    {
        const char* definition;
        bool explains; // the keyboard shows why a short press does nothing
    };
    for (const Case& k : {Case {"Clavix Solo mk3", true}, Case {"Quartonyx VST", false}, Case {"", false}})
    {
        screen->mCalls.clear();
        c->mOutput->SetCurrentName(k.definition);
        Set(*c, "MapControllerTab", 1.0f, kOriginHostMidi);
        Set(*c, "MapControllerTab", 0.0f, kOriginHostMidi);
        EXPECT_EQ(std::count(screen->mCalls.begin(), screen->mCalls.end(), "message No Part / Long press to edit"),
                  k.explains ? 1 : 0)
            << k.definition;
    }
    c->DropOutput();
}

TEST_F(ControllerReservedTest, StandaloneHostGetsThePortSettingsOnAttach)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    c->UseOutput();
    RecordingReceiver receiver;
    OnMessageThread([&] {
        // Without a receiver a port name is dropped, "no port" waits.
        c->SendTextToStandaloneHost("Port A");
        EXPECT_EQ(c->GetPendingCount(), 0u);

        c->mOutput->Set(true, true, {"In 1", "In 2"}, {""});
        c->mOutput->SetPorts("Keys In", "Keys Out");
        c->SetListener(&receiver);
        EXPECT_EQ(receiver.mMessages, (std::vector<std::pair<int32_t, std::string>> {
                                          {4, "In 1"}, {4, "In 2"}, {5, "<none>"}, {3, "\x01"}, {7, "<none>"}}))
            << "open-all sends no port name";

        receiver.mMessages.clear();
        c->ClearListener();
        c->mOutput->Set(false, false, {}, {});
        c->mOutput->SetPorts("Keys", "Keys");
        c->SetListener(&receiver);
        EXPECT_EQ(receiver.mMessages, (std::vector<std::pair<int32_t, std::string>> {{1, "Keys"}}))
            << "two equal port names are sent once";
        c->ClearListener();
    });
    c->DropOutput();
}

// The standalone host takes its receiver back (it frees it next) while the message thread is
// busy and does not take the call within its bound (ten seconds: the test waits that long). The
// receiver is let go all the same: nothing reaches it once the message thread runs again.
TEST_F(ControllerReservedTest, AReceiverTakenBackWhileTheMessageThreadIsBusyGetsNothingAfterwards)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    RecordingReceiver receiver;
    c->setStandaloneHostReceiver(&receiver);
    OnMessageThread([&] {
        EXPECT_TRUE(c->HasListener());
        receiver.mMessages.clear();
    });
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    std::promise<void> busy;
    ASSERT_TRUE(mMessageThread->Post([&busy, released] {
        busy.set_value();
        released.wait();
    }));
    busy.get_future().wait();
    c->setStandaloneHostReceiver(nullptr);
    go.set_value();
    OnMessageThread([&] {
        EXPECT_FALSE(c->HasListener());
        c->Notify(StandaloneHostNotifier::kOpenAudioSettings, nullptr, 0);
    });
    EXPECT_TRUE(receiver.mMessages.empty()) << "a message reached the receiver the host took back";
}

TEST_F(ControllerReservedTest, StandaloneTempoIsSetOnlyWhenItChanges)
{
    ReservedController* c = OpenReserved();
    ASSERT_NE(c, nullptr);
    RecordingHandler handler;
    ScopedComponentHandler handlerSet = HandTo(c, handler);
    const uint32_t tempo = *c->GetReservedParamId(0, "StandaloneTempo");
    const uint32_t sync = *c->GetReservedParamId(0, "StandaloneTempoExternalSync");
    struct
    {
        float tempo;
        bool sync;
    } event {300.0f, true};
    OnMessageThread([&] { c->OnStandaloneHostEvent(2, &event); });
    OnMessageThread([&] {
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(tempo), 1.0f);
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(sync), 1.0f);
    });
    const auto edits = handler.mCalls.size();
    OnMessageThread([&] { c->OnStandaloneHostEvent(2, &event); });
    EXPECT_EQ(handler.mCalls.size(), edits) << "the same tempo again sets nothing";
    event.tempo = 160.0f;
    OnMessageThread([&] { c->OnStandaloneHostEvent(2, &event); });
    OnMessageThread([&] { EXPECT_NEAR(c->GetParamFloatValue(tempo), 0.5f, 1e-5f); });
    handlerSet.Reset();
}
