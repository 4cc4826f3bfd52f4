// The test instrument's VSTPluginMain driven the way a VST2 host drives it.

#include "vst2/Vst2Types.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Korvane::Vst2;

namespace
{
struct HostState
{
    intptr_t versionAnswer = kVstVersion;
    bool nksAware = false;
    int automations = 0;
    /// What the plug-in told the host, in order: opcode, index and value.
    struct Told
    {
        int32_t opcode;
        int32_t index;
        float value;
        bool operator==(const Told& other) const
        {
            return opcode == other.opcode && index == other.index && value == other.value;
        }
    };
    std::vector<Told> told;
    /// The host's own copy of the values, as Ardour's controls keep it: what it wrote and what
    /// it was told (by VST2 index).
    std::map<int32_t, float> values;
};
HostState gHost;

intptr_t HostCallbackFunction(AEffect*, int32_t opcode, int32_t index, intptr_t, void* ptr, float opt)
{
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit
        || opcode == audioMasterUpdateDisplay)
        gHost.told.push_back({opcode, index, opt});
    switch (opcode)
    {
    case audioMasterVersion:
        return gHost.versionAnswer;
    case audioMasterCanDo:
        return gHost.nksAware && std::strcmp(static_cast<const char*>(ptr), "NIMKPIVendorSpecificCallbacks") == 0 ? 1 : 0;
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), "Test VST2 Host");
        return 1;
    case audioMasterAutomate:
        ++gHost.automations;
        gHost.values[index] = opt;
        return 0;
    default:
        return 0;
    }
}

using MainProc = AEffect* (*)(HostCallback);

class Vst2Entry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gHost = HostState();
        mModule = dlopen(QNX_TEST_SYNTH_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mModule, nullptr) << dlerror();
        mMain = reinterpret_cast<MainProc>(dlsym(mModule, "VSTPluginMain"));
        ASSERT_NE(mMain, nullptr);
    }
    void TearDown() override
    {
        if (mEffect != nullptr)
            Dispatch(effClose);
        if (mModule != nullptr)
            dlclose(mModule);
    }
    AEffect* Open()
    {
        mEffect = mMain(&HostCallbackFunction);
        if (mEffect != nullptr)
            Dispatch(effOpen);
        return mEffect;
    }
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
    }
    std::string Text(int32_t opcode, int32_t index = 0)
    {
        char text[256] = {};
        Dispatch(opcode, index, 0, text);
        return text;
    }
    std::vector<float> Process(int frames = 64)
    {
        std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
        float* outputs[] = {left.data(), right.data()};
        mEffect->processReplacing(mEffect, nullptr, outputs, frames);
        return left;
    }
    std::string Chunk()
    {
        void* data = nullptr;
        const intptr_t size = Dispatch(effGetChunk, 0, 0, &data);
        return size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
    }
    intptr_t SetChunk(const std::string& bytes)
    {
        return Dispatch(effSetChunk, 0, static_cast<intptr_t>(bytes.size()), const_cast<char*>(bytes.data()));
    }

    void* mModule = nullptr;
    MainProc mMain = nullptr;
    AEffect* mEffect = nullptr;
};
} // namespace

TEST_F(Vst2Entry, AHostWithoutVersionGetsNoEffect)
{
    gHost.versionAnswer = 0;
    EXPECT_EQ(mMain(&HostCallbackFunction), nullptr);
}

TEST_F(Vst2Entry, PresentsTheInstrument)
{
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(mEffect->magic, kEffectMagic);
    EXPECT_EQ(mEffect->uniqueID, FourCC('Q', 'n', 'x', 'T'));
    // Gain, Pitch, Mode and the read-only Notes; the program change is effSetProgram's, no parameter.
    EXPECT_EQ(mEffect->numParams, 4);
    EXPECT_EQ(mEffect->numPrograms, 3);
    EXPECT_EQ(mEffect->numInputs, 0);
    EXPECT_EQ(mEffect->numOutputs, 2);
    EXPECT_EQ(mEffect->flags & (kFlagIsSynth | kFlagCanReplacing | kFlagProgramChunks | kFlagHasEditor),
              kFlagIsSynth | kFlagCanReplacing | kFlagProgramChunks | kFlagHasEditor);
    EXPECT_EQ(Dispatch(effGetPlugCategory), kCategorySynth);
    EXPECT_EQ(Dispatch(effGetVstVersion), kVstVersion);
    EXPECT_EQ(Text(effGetEffectName), "Qnx Test Synth");
    EXPECT_EQ(Text(effGetVendorString), "Korvane");
    EXPECT_EQ(Text(effGetParamName, 0), "Gain");
    // The whole name and the steps, as hosts read them beside the name's opcode: the steps as
    // fractions of the normalised value, never an integer range (which hosts take for the range
    // of the values they hand to setParameter).
    struct PropertiesCase
    {
        int32_t index;
        intptr_t answer;
        std::string label;
        int32_t flags;
        float step;
    };
    for (const PropertiesCase& c : {PropertiesCase {0, 1, "Gain", 0, 0.0f},
                                    PropertiesCase {2, 1, "Mode", kParameterUsesFloatStep, 1.0f / 3.0f},
                                    PropertiesCase {99, 0, "", 0, 0.0f}})
    {
        ParameterProperties properties {};
        EXPECT_EQ(Dispatch(effGetParameterProperties, c.index, 0, &properties), c.answer) << c.index;
        EXPECT_EQ(std::string(properties.label), c.label) << c.index;
        EXPECT_EQ(properties.flags, c.flags) << c.index;
        EXPECT_FLOAT_EQ(properties.stepFloat, c.step) << c.index;
        EXPECT_FLOAT_EQ(properties.smallStepFloat, c.step) << c.index;
        EXPECT_FLOAT_EQ(properties.largeStepFloat, c.step) << c.index;
        EXPECT_EQ(properties.minInteger, 0) << c.index;
        EXPECT_EQ(properties.maxInteger, 0) << c.index;
    }
    EXPECT_EQ(Dispatch(effGetParameterProperties, 0, 0, nullptr), 0);
    EXPECT_EQ(Text(effGetParamLabel, 1), "semitone") << "8 characters of the unit";
    EXPECT_EQ(Text(effGetParamLabel, 99), "");
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>("NKSCallbacks")), 1);
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>("nkscallbacks")), 0);
}

TEST_F(Vst2Entry, VendorSpecificRequestsReachTheControllerUnchangedAndItsAnswerReturns)
{
    ASSERT_NE(Open(), nullptr);
    // The test instrument writes back what it received and answers 7.
    struct Echo
    {
        int32_t index;
        intptr_t value;
        float opt;
    } echo {0, 0, 0.0f};
    EXPECT_EQ(Dispatch(effVendorSpecific, 0x4E49000C, 8, &echo, 0.25f), 7);
    EXPECT_EQ(echo.index, 0x4E49000C);
    EXPECT_EQ(echo.value, 8);
    EXPECT_EQ(echo.opt, 0.25f);
}

TEST_F(Vst2Entry, ParametersProcessingAndMidi)
{
    ASSERT_NE(Open(), nullptr);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Dispatch(effSetBlockSize, 0, 64);
    Dispatch(effMainsChanged, 0, 1);
    mEffect->setParameter(mEffect, 0, 0.25f);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.25f);
    for (float sample : Process())
        ASSERT_FLOAT_EQ(sample, 0.25f);

    MidiEvent note {kMidiEventType, sizeof(MidiEvent), 3, 0, 0, 0, {char(0x90), 60, 100, 0}, 0, 0, 0, 0};
    Events events {1, 0, {reinterpret_cast<Event*>(&note), nullptr}};
    Dispatch(effProcessEvents, 0, 0, &events);
    Process();
    EXPECT_NEAR(mEffect->getParameter(mEffect, 3), 1.0f / 128.0f, 1e-6) << "the note reached the processor";
    EXPECT_GT(gHost.automations, 0);
    Dispatch(effMainsChanged, 0, 0);
}

TEST_F(Vst2Entry, TheControllerAndTheProcessorTakeTheSameValueWithinTheRangeAndNaNChangesNothing)
{
    ASSERT_NE(Open(), nullptr);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Dispatch(effSetBlockSize, 0, 64);
    Dispatch(effMainsChanged, 0, 1);
    struct ValueCase
    {
        float value;
        float taken;
    };
    // In order: each case starts from the value the one before left.
    for (const ValueCase& c : {ValueCase {0.25f, 0.25f}, ValueCase {std::nanf(""), 0.25f}, ValueCase {1.5f, 1.0f},
                               ValueCase {-0.5f, 0.0f}, ValueCase {HUGE_VALF, 1.0f}, ValueCase {-HUGE_VALF, 0.0f}})
    {
        mEffect->setParameter(mEffect, 0, c.value);
        EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), c.taken) << c.value;
        const std::vector<float> samples = Process();
        EXPECT_FLOAT_EQ(samples.front(), c.taken) << "the processor's gain after " << c.value;
    }
    // Each step of a stepped parameter, as the host's control of its steps hands it over.
    for (int step = 0; step <= 3; ++step)
    {
        mEffect->setParameter(mEffect, 2, static_cast<float>(step) / 3.0f);
        EXPECT_NEAR(mEffect->getParameter(mEffect, 2) * 3.0f, static_cast<float>(step), 1e-5f);
    }
    Dispatch(effMainsChanged, 0, 0);
}

TEST_F(Vst2Entry, AReadOnlyParameterIsNeitherAutomatableNorWritten)
{
    ASSERT_NE(Open(), nullptr);
    // Gain takes automation; the read-only Notes does not; nor does an index past the last.
    EXPECT_EQ(Dispatch(effCanBeAutomated, 0), 1);
    EXPECT_EQ(Dispatch(effCanBeAutomated, 3), 0);
    EXPECT_EQ(Dispatch(effCanBeAutomated, 99), 0);
    mEffect->setParameter(mEffect, 3, 0.5f);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 3), 0.0f) << "a host's write to a read-only parameter changed it";
    Process();
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 3), 0.0f);
}

TEST_F(Vst2Entry, ProgramsFollowTheProgramList)
{
    ASSERT_NE(Open(), nullptr);
    char name[64] = {};
    EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 1, 0, name), 1);
    EXPECT_STREQ(name, "Bright Lead");
    EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 3, 0, name), 0);
    Dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(Dispatch(effGetProgram), 2);
    EXPECT_EQ(Text(effGetProgramName), "Dark Pad");
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 4), 0.0f) << "the program change is no VST2 parameter";
}

TEST_F(Vst2Entry, ChunksRoundTripAndABadChunkChangesNothing)
{
    ASSERT_NE(Open(), nullptr);
    mEffect->setParameter(mEffect, 0, 0.25f);
    const std::string chunk = Chunk();
    ASSERT_EQ(chunk.substr(0, 31), "22 serialization::archive 10 0 ");

    mEffect->setParameter(mEffect, 0, 0.9f);
    EXPECT_EQ(SetChunk(chunk), 1);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.25f);

    mEffect->setParameter(mEffect, 0, 0.9f);
    for (const std::string& bad : {chunk.substr(0, chunk.size() / 2), std::string("garbage"),
                                   chunk.substr(0, 40) + "99999999999 x"})
    {
        EXPECT_EQ(SetChunk(bad), 0);
        EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.9f);
    }
    // The archive after leading bytes, and inside a VST2 bank container.
    EXPECT_EQ(SetChunk("\x01\x02junk" + chunk), 1);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.25f);
    mEffect->setParameter(mEffect, 0, 0.9f);
    auto be = [](int32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (24 - 8 * i)) & 0xFF);
        return s;
    };
    const std::string bank = "VstW" + be(8) + be(1) + be(0) + "CcnK" + be(0) + "FBCh" + be(2) + "QnxT" + be(1) + be(1)
        + be(0) + std::string(124, '\0') + be(static_cast<int32_t>(chunk.size())) + chunk;
    EXPECT_EQ(SetChunk(bank), 1);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.25f);
}

TEST_F(Vst2Entry, AnNksHostWithAnEditorSeesSemitonesAsSemi)
{
    gHost.nksAware = true;
    ASSERT_NE(Open(), nullptr);
    EXPECT_NE(mEffect->flags & kFlagHasEditor, 0) << "the controller offers an editor view";
    EXPECT_EQ(Text(effGetParamLabel, 1), "semi");
    EXPECT_EQ(Text(effGetParamLabel, 0), "dB");
    Rect* rect = nullptr;
    EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 320);
    EXPECT_EQ(rect->bottom, 200);
    Dispatch(effEditClose);
}

// The plug-in's own edit and its request to read the values again reach a VST2 host as a VST2
// plug-in tells them: the gesture and the value through audioMasterBeginEdit, audioMasterAutomate
// and audioMasterEndEdit, the request through audioMasterUpdateDisplay; the processor then has
// the value from the next block, as a VST3 host hands back what it is told.
TEST_F(Vst2Entry, ThePluginsOwnEditsAndRestartsAreToldAsAVst2PluginTellsThem)
{
    ASSERT_NE(Open(), nullptr);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Dispatch(effSetBlockSize, 0, 64);
    Dispatch(effMainsChanged, 0, 1);
    gHost.told.clear();
    constexpr int32_t kOwnGainEdit = 0x51454449;
    EXPECT_EQ(Dispatch(effVendorSpecific, kOwnGainEdit, 0, nullptr, 0.75f), 1) << "the handler took the edit";
    const std::vector<HostState::Told> expected {{audioMasterBeginEdit, 0, 0.0f},
                                                 {audioMasterAutomate, 0, 0.75f},
                                                 {audioMasterEndEdit, 0, 0.0f},
                                                 {audioMasterUpdateDisplay, 0, 0.0f}};
    EXPECT_EQ(gHost.told, expected);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.75f);
    for (float sample : Process())
        ASSERT_FLOAT_EQ(sample, 0.75f) << "the processor has the edit from the next block";
    Dispatch(effMainsChanged, 0, 0);
}

// A VST2 host keeps its own copy of every value (what it wrote, what it was told) and saves it
// beside the state; Ardour writes that copy back over the state on reopening. A value the
// plug-in took without telling the host yet (here a state the host handed it; in a product a
// Morph move's derived values, told in the block after the controller took them) is told when
// the host asks for the state, before the state is answered, so the host saves what the
// plug-in holds; a value the host holds already is not told again.
TEST_F(Vst2Entry, WhenTheHostAsksForTheStateItIsFirstToldEveryValueItHoldsOtherwise)
{
    ASSERT_NE(Open(), nullptr);
    const auto write = [&](int32_t index, float value) {
        mEffect->setParameter(mEffect, index, value);
        gHost.values[index] = value;
    };
    for (int32_t i = 0; i < mEffect->numParams; ++i)
        gHost.values[i] = mEffect->getParameter(mEffect, i);
    write(0, 0.8f);
    const std::string chunk = Chunk();
    write(0, 0.3f);
    ASSERT_EQ(SetChunk(chunk), 1);
    ASSERT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.8f);
    ASSERT_FLOAT_EQ(gHost.values[0], 0.3f) << "the host is not told while it hands the state";

    struct Case
    {
        const char* what;
        std::vector<HostState::Told> expected;
    };
    const Case cases[] = {
        {"the value the state gave is told before the state is answered", {{audioMasterAutomate, 0, 0.8f}}},
        {"asked again, the host holds every value: nothing is told", {}},
    };
    for (const Case& c : cases)
    {
        gHost.told.clear();
        EXPECT_FALSE(Chunk().empty()) << c.what;
        EXPECT_EQ(gHost.told, c.expected) << c.what;
        for (int32_t i = 0; i < mEffect->numParams; ++i)
            EXPECT_FLOAT_EQ(gHost.values[i], mEffect->getParameter(mEffect, i)) << c.what << ": parameter " << i;
    }
    write(0, 0.4f);
    gHost.told.clear();
    Chunk();
    EXPECT_TRUE(gHost.told.empty()) << "the host's own write is no value it lacks";
}
