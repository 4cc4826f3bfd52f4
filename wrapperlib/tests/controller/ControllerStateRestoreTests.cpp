// Restoring a state: the MIDI configuration it carries, or else the controller model saved in
// it, and the mapping manager kept waiting meanwhile.

#include "controller/ControllerTestSupport.h"

#include <Preset/files/PresetArchive.h>
#include <VST3/presets/ControllerState.h>
#include <testing/LogCapture.h>

#include <cstring>
#include <limits>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
const std::vector<std::string> kModels {"Generic", "Pellorn 3", "Clavix", "Clavix mk3"};

class ControllerStateRestoreTest : public ControllerFixture
{
protected:
    TestController* OpenWithModels(const std::string& hostKind = {})
    {
        return Open([&](TestController& c) {
            c.mControllerNames = kModels;
            c.SetHostKind(hostKind);
        });
    }
    /// A state of `c`, with or without the MIDI configuration entry.
    std::string StateOf(TestController* c, bool withMidiConfig)
    {
        auto saved = owned(new MemoryStream());
        EXPECT_EQ(c->getState(saved), kResultOk);
        Korvane::JuceKorvaneLib::PresetData preset;
        Korvane::JuceKorvaneLib::ReadPresetDataFromString(preset, Bytes(*saved));
        EXPECT_EQ(preset.mTextValues.count(ControllerState::kStateMidiConfig), 1u);
        if (!withMidiConfig)
            preset.mTextValues.erase(ControllerState::kStateMidiConfig);
        return Korvane::JuceKorvaneLib::WritePresetDataToString(preset);
    }
    /// The controller model that the instance holds as saved with its state.
    void SetSavedModel(TestController* c, const std::string& model)
    {
        const uint32_t nameId = Id("MidiControllerName");
        OnMessageThread([&] {
            ParamValue text(model.c_str(), model.size() + 1);
            EXPECT_TRUE(c->SetParamValue(kOriginController, nameId, text));
        });
    }
    float Choice(TestController* c)
    {
        float value = -1.0f;
        OnMessageThread([&] { c->FindParamFloatValue(Id("MIDI Controller"), value); });
        return value;
    }
    std::string ConfigName(TestController* c)
    {
        std::string name;
        OnMessageThread([&] { name = c->GetCurrentMIDIConfigName(); });
        return name;
    }
};
} // namespace

TEST(SavedControllerModel, OlderNamesMapOntoTheCurrentModelNames)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        {"Clavix 3", "Clavix mk3"},      {"Clavix mk3", "Clavix mk3"},     {"Clavix 25", "Clavix"},
        {"Clavix 49", "Clavix"},         {"Clavix 61", "Clavix"},          {"Clavix 88", "Clavix"},
        {"Clavix mkII 88", "Clavix mkII"}, {"Pellorn mkII", "Pellorn mkII"}, {"Pellorn MKII", "Pellorn mkII"},
        {"PELLORN MKII", "Pellorn mkII"}, {"PELLORN", "Pellorn"},          {"PELLORN 3", "Pellorn 3"},
        {"Pellorn 3", "Pellorn 3"},      {"clavix 61", "clavix 61"},       {"Clavix 61 ", "Clavix 61 "},
        {"", ""},                        {"Generic", "Generic"}};
    for (const auto& [saved, expected] : cases)
        EXPECT_EQ(NormaliseSavedControllerModel(saved), expected) << '"' << saved << '"';
}

TEST_F(ControllerStateRestoreTest, AStateWithoutMidiConfigurationSelectsTheSavedModel)
{
    TestController* a = OpenWithModels();
    ASSERT_NE(a, nullptr);
    // The model travels in the state with the instance's other state values.
    SetSavedModel(a, "Clavix 61");
    const std::string state = StateOf(a, false);

    TestController* b = OpenWithModels();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(ConfigName(b), "Clavix");
    QnxTest::LogCapture log({"state"});
    ASSERT_EQ(b->setState(StreamOf(state)), kResultOk);
    EXPECT_EQ(ConfigName(b), "Clavix");
    EXPECT_FLOAT_EQ(Choice(b), 2.0f / 3.0f);
    EXPECT_EQ(log.Count("Midi controller saved in state Clavix 61"), 1) << log.All();
    EXPECT_EQ(log.Count("Reset the midi controller config to Clavix for state except for standalone"), 1);
    bool restoring = true;
    OnMessageThread([&] { restoring = b->GetParamMappingMgr().IsRestoring(); });
    EXPECT_FALSE(restoring);
}

TEST_F(ControllerStateRestoreTest, TheSavedModelIsIgnoredWithAConfigurationOrInTheStandaloneProgram)
{
    TestController* a = OpenWithModels();
    ASSERT_NE(a, nullptr);
    const std::string withConfig = StateOf(a, true);
    const std::string withoutConfig = StateOf(a, false);

    struct Case
    {
        const char* hostKind;
        const std::string* state;
    };
    for (const Case& test : {Case {"", &withConfig}, Case {"Standalone Korvane", &withoutConfig}})
    {
        TestController* b = OpenWithModels(test.hostKind);
        ASSERT_NE(b, nullptr);
        SetSavedModel(b, "Clavix 61");
        const float choiceBefore = Choice(b);
        const std::string configBefore = ConfigName(b);
        ASSERT_EQ(b->setState(StreamOf(*test.state)), kResultOk) << test.hostKind;
        EXPECT_FLOAT_EQ(Choice(b), choiceBefore) << test.hostKind;
        EXPECT_EQ(ConfigName(b), configBefore) << test.hostKind;
    }
}

TEST_F(ControllerStateRestoreTest, AModelOutsideTheChoiceListKeepsTheChoice)
{
    TestController* a = OpenWithModels();
    ASSERT_NE(a, nullptr);
    SetSavedModel(a, "Pellorn MKII");
    const std::string state = StateOf(a, false);
    TestController* b = OpenWithModels();
    ASSERT_NE(b, nullptr);
    const float before = Choice(b);
    QnxTest::LogCapture log({"state"});
    ASSERT_EQ(b->setState(StreamOf(state)), kResultOk);
    EXPECT_FLOAT_EQ(Choice(b), before);
    EXPECT_EQ(log.Count("Reset the midi controller config to Pellorn mkII for state"), 1) << log.All();
}

TEST_F(ControllerStateRestoreTest, ThePostedRestoreAppliesTheLastStateAgain)
{
    TestController* a = OpenWithModels();
    ASSERT_NE(a, nullptr);
    const uint32_t morph = Id("Morph");
    ASSERT_EQ(a->setParamNormalized(morph, 0.25), kResultOk);
    SetSavedModel(a, "Clavix 61");
    const std::string state = StateOf(a, false);

    TestController* b = OpenWithModels();
    ASSERT_NE(b, nullptr);
    // Before any state there is nothing to restore.
    ASSERT_EQ(b->setParamNormalized(morph, 0.5), kResultOk);
    OnMessageThread([&] { b->PostToMessageThread(BaseController::kPostRestoreAfterState, 0, 0.0f); });
    EXPECT_DOUBLE_EQ(b->getParamNormalized(morph), 0.5);
    ASSERT_EQ(b->setState(StreamOf(state)), kResultOk);
    ASSERT_EQ(b->setParamNormalized(morph, 0.75), kResultOk);
    SetSavedModel(b, "Pellorn MKII");

    // Posted from another thread, it runs on the message thread.
    b->PostToMessageThread(BaseController::kPostRestoreAfterState, 0, 0.0f);
    Drain();
    EXPECT_DOUBLE_EQ(b->getParamNormalized(morph), 0.25);
    EXPECT_EQ(ConfigName(b), "Clavix");
    EXPECT_FLOAT_EQ(Choice(b), 2.0f / 3.0f);
}

TEST_F(ControllerStateRestoreTest, AStateWithNegativePartInstrumentsIsSavedSoThatItReopens)
{
    TestController* c = OpenWithModels();
    ASSERT_NE(c, nullptr);
    Korvane::JuceKorvaneLib::PresetData preset;
    Korvane::JuceKorvaneLib::ReadPresetDataFromString(preset, StateOf(c, true));
    preset.mId.mInstrumentPart1 = -5;
    preset.mId.mInstrumentPart2 = std::numeric_limits<int32_t>::min();
    ASSERT_EQ(c->setState(StreamOf(Korvane::JuceKorvaneLib::WritePresetDataToString(preset))), kResultOk);
    Drain();

    // What the host keeps is opened again at the next session, and again after that.
    for (int reopen = 0; reopen < 2; ++reopen)
    {
        auto saved = owned(new MemoryStream());
        ASSERT_EQ(c->getState(saved), kResultOk);
        const std::string bytes = Bytes(*saved);
        Korvane::JuceKorvaneLib::PresetData read;
        ASSERT_NO_THROW(Korvane::JuceKorvaneLib::ReadPresetDataFromString(read, bytes)) << reopen;
        EXPECT_EQ(read.mId.mInstrumentPart1, -5);
        EXPECT_EQ(read.mId.mInstrumentPart2, std::numeric_limits<int32_t>::min());
        ASSERT_EQ(c->setState(StreamOf(bytes)), kResultOk) << reopen;
        Drain();
    }
}

TEST_F(ControllerStateRestoreTest, AMidiConfigurationNestedBehindAQuotedNameIsRefusedCleanly)
{
    TestController* c = OpenWithModels();
    ASSERT_NE(c, nullptr);
    Korvane::JuceKorvaneLib::PresetData preset;
    Korvane::JuceKorvaneLib::ReadPresetDataFromString(preset, StateOf(c, true));
    std::string config = "<a\">";
    for (int i = 0; i < 100000; ++i)
        config += "<a>";
    preset.mTextValues[ControllerState::kStateMidiConfig] = config;
    const std::string before = ConfigName(c);
    EXPECT_EQ(c->setState(StreamOf(Korvane::JuceKorvaneLib::WritePresetDataToString(preset))), kResultOk);
    Drain();
    EXPECT_EQ(ConfigName(c), before);
}

// A state restored into the running instance restarts every controller's pick-up, as one that
// the instance starts with does: under "Scale" and "Hook" the first turn after it only tells
// where the controller stands, in the host's parameter table (the host's MIDI mapping, here)
// and in the audio side's (fed here as the audio side does), whichever road the restore takes.
// The turns before it leave the controller where its next turn would move the parameter: on
// from 105 under Scale, past Morph's 0.5 from 100 under Hook.
TEST_F(ControllerStateRestoreTest, ARestoredStateRestartsEveryControllersPickUp)
{
    using namespace Korvane::JuceKorvaneLib;
    enum class Road
    {
        kHostThread,
        kMessageThread,
        kPostedAgain
    };
    struct Case
    {
        const char* what;
        Road road;
        float modeValue;
        int32_t mode;
        std::vector<int> turnsBefore;
        int turnAfter;
    };
    const Case cases[] = {
        {"Scale, setState on the host's thread", Road::kHostThread, 1.0f, kTakeoverScale, {100, 105}, 100},
        {"Scale, setState on the message thread", Road::kMessageThread, 1.0f, kTakeoverScale, {100, 105}, 100},
        {"Scale, the last state applied again", Road::kPostedAgain, 1.0f, kTakeoverScale, {100, 105}, 100},
        {"Hook, setState on the host's thread", Road::kHostThread, 0.5f, kTakeoverHook, {100}, 40},
        {"Hook, the last state applied again", Road::kPostedAgain, 0.5f, kTakeoverHook, {100}, 40},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        TestController* c = OpenWithModels();
        ASSERT_NE(c, nullptr);
        const uint32_t morph = Id("Morph");
        const uint32_t modeId = Id("MIDITakeOverMode");
        const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(c->GetSlotInstrument(0));
        ASSERT_NE(first, kNoParamId);
        OnMessageThread([&] {
            ASSERT_TRUE(c->SetParamValue(kOriginController, modeId, k.modeValue));
            ASSERT_EQ(c->GetGlobalTakeoverMode(), k.mode);
            ASSERT_TRUE(c->SetMIDICCAssigned(static_cast<int32_t>(morph), 20, 0, false, true));
            ASSERT_TRUE(c->SetParamValue(kOriginUser, morph, 0.5f));
        });
        // The host's MIDI mapping hands the turns to the controller; the audio side's table takes
        // the same turns from its own copy of the value.
        const auto turn = [&](int position) {
            float value = -1.0f;
            OnMessageThread([&] {
                ASSERT_EQ(c->setParamNormalized(first + 20, static_cast<float>(position) / 127.0f), kResultOk);
                value = c->GetParamFloatValue(morph);
            });
            return value;
        };
        float audioValue = 0.0f;
        OnMessageThread([&] { audioValue = c->GetParamFloatValue(morph); });
        const auto audioTurn = [&](int position) {
            return c->ApplyTakeover(IMidiAssignmentManager::kAudioProcessingTable, 20, 0, kTakeoverGlobal, audioValue,
                                    static_cast<float>(position) / 127.0f);
        };
        for (int position : k.turnsBefore)
        {
            turn(position);
            audioTurn(position);
        }
        const std::string state = StateOf(c, true);
        float saved = -1.0f;
        OnMessageThread([&] { saved = c->GetParamFloatValue(morph); });
        switch (k.road)
        {
        case Road::kHostThread:
            ASSERT_EQ(c->setState(StreamOf(state)), kResultOk);
            break;
        case Road::kMessageThread:
            OnMessageThread([&] { ASSERT_EQ(c->setState(StreamOf(state)), kResultOk); });
            break;
        case Road::kPostedAgain:
            // The state came before the same turns again; it is applied once more after them.
            ASSERT_EQ(c->setState(StreamOf(state)), kResultOk);
            for (int position : k.turnsBefore)
            {
                turn(position);
                audioTurn(position);
            }
            c->PostToMessageThread(BaseController::kPostRestoreAfterState, 0, 0.0f);
            Drain();
            break;
        }
        float restored = -1.0f;
        OnMessageThread([&] {
            EXPECT_EQ(c->GetGlobalTakeoverMode(), k.mode);
            restored = c->GetParamFloatValue(morph);
        });
        EXPECT_EQ(restored, saved);
        if (k.mode == kTakeoverHook)
        {
            ASSERT_LT((k.turnsBefore.back() / 127.0f - restored) * (k.turnAfter / 127.0f - restored), 0.0f)
                << "the turn after the restore passes the value from the position before it";
        }
        EXPECT_EQ(turn(k.turnAfter), restored) << "the first turn after the restore moved the parameter";
        // The audio side decides from the restored value as well (its copies follow the restore).
        audioValue = restored;
        EXPECT_FALSE(audioTurn(k.turnAfter)) << "the audio side's first turn after the restore moved it";
        EXPECT_EQ(audioValue, restored);
        Close();
    }
}
