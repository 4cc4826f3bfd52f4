// What NKS-aware hosts learn of the parameters: pages, and bipolar / toggle / waveform
// descriptions.

#include "controller/ControllerTestSupport.h"

#include <Params/ParamDescriptor.h>
#include <VST3/host/NksMetadata.h>
#include <VST3/collaborators/ParameterGroups.h>
#include "vst3/NksInterfaces.h"

#include <nlohmann/json.hpp>


using namespace ControllerTest;
using namespace Steinberg;

namespace
{
ParamDescriptor Describe(const std::string& name, const std::string& display, float min, float max,
                         const std::vector<std::string>* items = nullptr, uint32_t vstFlags = kVstCanAutomate)
{
    ParamDescriptor d;
    d.mName = name;
    d.mDisplayName = display;
    d.mMapping.mMin = min;
    d.mMapping.mMax = max;
    d.mItemList = items;
    d.mVstFlags = vstFlags;
    return d;
}

} // namespace

TEST(EditorNks, WaveformEntriesAreNamedByTheFirstMatchingWord)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        {"Sine", "sine"},        {"Saw Up", "saw"},     {"Saw Down", "saw2"}, {"Saw", "saw3"},
        {"Square", "square"},    {"Noise", "noise"},    {"Triangle", "triangle"}, {"Random Saw", "Rand"},
        {"S & H", "S&H"},        {"SnH", "S&H"},        {"Pulse", "default"}, {"Off", ""},
        {"ON", ""},              {"White Noise Square", "noise"},
    };
    for (const auto& [entry, expected] : cases)
        EXPECT_EQ(ClassifyNksWaveformEntry(entry), expected) << entry;
}

TEST(EditorNks, ParametersAreDescribedByTheFirstRuleThatApplies)
{
    const std::vector<std::string> waves {"Sine", "Saw Up", "Saw Down", "Square", "Noise"};
    const std::vector<std::string> wavesWithOff {"Off", "Sine", "Saw"};
    const std::vector<std::string> toggle {"Off", "On"};
    struct Case
    {
        const char* what;
        ParamDescriptor descriptor;
        std::optional<NksParamInfo> expected;
    };
    using Kind = NksParamInfo::Kind;
    const std::vector<Case> cases {
        {"symmetric range", Describe("Pan", "Pan", -1.0f, 1.0f), NksParamInfo {Kind::kBipolar, {}}},
        {"asymmetric range", Describe("Fine", "Fine", -1.0f, 2.0f), std::nullopt},
        {"on/off list", Describe("FltOn", "Filter On/Off", 0.0f, 1.0f, &toggle), NksParamInfo {Kind::kToggle, {"off", "on"}}},
        {"on/off without list", Describe("FltOn", "Filter On/Off", 0.0f, 1.0f), std::nullopt},
        {"waveform list", Describe("Osc1_Wave", "Osc 1 Wave", 0.0f, 1.0f, &waves),
         NksParamInfo {Kind::kWaveform, {"sine", "saw", "saw2", "square", "noise"}}},
        {"shape with an off entry", Describe("Lfo_Shape", "LFO Shape", 0.0f, 1.0f, &wavesWithOff), std::nullopt},
        {"two entries are no waveform", Describe("Wave2", "Wave", 0.0f, 1.0f, &toggle), std::nullopt},
        {"not shown to the host", Describe("Pan", "Pan", -1.0f, 1.0f, nullptr, kVstNoFlag), std::nullopt},
        {"MIDI helper", Describe("Pan", "Pan", -1.0f, 1.0f, nullptr, kVstMidiCcHelper), std::nullopt},
    };
    for (const Case& c : cases)
    {
        const auto info = DescribeNksParam(c.descriptor);
        EXPECT_EQ(info.has_value(), c.expected.has_value()) << c.what;
        if (info && c.expected)
        {
            EXPECT_TRUE(*info == *c.expected) << c.what;
        }
    }
}

TEST(EditorNks, PagesStartWithTheKnobsAndNamesLoseTheirOnOffMark)
{
    std::vector<SParamGroup> groups(1);
    groups[0].mName = "Filter";
    groups[0].mSubgroups.resize(2);
    groups[0].mSubgroups[0].mName = "Main";
    groups[0].mSubgroups[0].mEntries = {{12, "Cutoff"}, {13, "Filter On/Off"}};
    groups[0].mSubgroups[1].mName = "Env";
    groups[0].mSubgroups[1].mEntries = {{14, "on/off"}};
    const auto pages = BuildNksPages({}, groups);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].mName, "Main");
    EXPECT_TRUE(pages[0].mParams.empty()) << "no knob assignment: an empty first page";
    EXPECT_EQ(pages[1].mName, "Filter");
    const std::vector<std::pair<int32_t, std::string>> expected {{12, "Cutoff"}, {13, "Filter"}, {14, "on/off"}};
    EXPECT_EQ(pages[1].mParams, expected);

    std::string encoded;
    ASSERT_TRUE(EncodeNksMetadata(pages, {{13, {NksParamInfo::Kind::kToggle, {"off", "on"}}}}, encoded));
    const auto json = nlohmann::json::parse(encoded);
    EXPECT_EQ(json["pages"][1]["params"][1]["name"], "Filter");
    EXPECT_EQ(json["info"]["13"]["kind"], "toggle");
    // A name that is not UTF-8 cannot be encoded: refused, nothing half written.
    EXPECT_FALSE(EncodeNksMetadata({{"Main", {{1, std::string("\xff\xfe", 2)}}}}, {}, encoded));
    EXPECT_TRUE(encoded.empty());
}

namespace
{
class EditorNksControllerTest : public ControllerFixture
{
};

class CountingStream : public Steinberg::MemoryStream
{
public:
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* written) override
    {
        ++mWrites;
        return Steinberg::MemoryStream::write(buffer, numBytes, written);
    }
    int mWrites = 0;
};
} // namespace

TEST_F(EditorNksControllerTest, TheHostReceivesThePagesInOneWriteAndTheKnobPageFollowsTheAssignments)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetNKSMetadata(nullptr), 1);

    // The knobs of the small keyboard drive two parameters.
    const uint32_t cutoff = c->GetHostParameterCount() > 5 ? 5u : 0u;
    OnMessageThread([&] {
        Korvane::JuceKorvaneLib::MidiAssignmentConfig config;
        config.SetName("Pellorn 3");
        config.factory = false;
        config.AssignCC(71, 0, static_cast<int32_t>(cutoff), false);
        config.AssignCC(74, 0, 3, false);
        c->AddMIDIConfig({"Pellorn 3", false}, config, false);
    });
    const auto knobs = GetControllerKnobParams(*c);
    ASSERT_EQ(knobs.size(), 2u);
    EXPECT_EQ(knobs[0].first, 3) << "controller 74 comes first";
    EXPECT_EQ(knobs[1].first, static_cast<int32_t>(cutoff));

    nks::INKSMetadataPlugin* nksInterface = nullptr;
    ASSERT_EQ(c->queryInterface(nks::INKSMetadataPlugin::iid, reinterpret_cast<void**>(&nksInterface)), kResultOk);
    auto stream = Steinberg::owned(new CountingStream());
    EXPECT_EQ(nksInterface->getMetadata(stream), kResultOk);
    nksInterface->release();
    EXPECT_EQ(stream->mWrites, 1);
    const auto json = nlohmann::json::parse(std::string(stream->getData(), static_cast<std::size_t>(stream->getSize())));
    EXPECT_EQ(json["pages"][0]["name"], "Main");
    EXPECT_EQ(json["pages"][0]["params"].size(), 2u);
    EXPECT_GT(json["pages"].size(), 1u) << "one page per parameter group follows";
}
