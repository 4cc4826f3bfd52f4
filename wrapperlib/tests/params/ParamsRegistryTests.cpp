// The instrument descriptor registry, slot names and the parameter-names file.

#include "params/ParamsLogCapture.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/InstrumentParamDescProxy.h"
#include "Preset/records/PresetData.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Korvane::WrapperLib;
using Korvane::JuceKorvaneLib::GetChildPrefixAndName;

namespace
{
// The registry lives for the whole test process: each test starts and leaves it empty (a test
// run again in the same process makes its tables again), and uses instrument ids of its own.
class ParamsRegistry : public ::testing::Test
{
protected:
    void SetUp() override { InstrumentParamDescArray::DestroyInstance(); }
    void TearDown() override { InstrumentParamDescArray::DestroyInstance(); }
};

ParameterDescriptors& MakeTable(uint32_t instrumentId, std::initializer_list<const char*> vstNames,
                                std::initializer_list<const char*> internalNames = {})
{
    InstrumentParamDescArray::CreateDescriptors(instrumentId);
    auto& table = InstrumentParamDescArray::GetDescriptors(instrumentId);
    table.Reserve(vstNames.size(), internalNames.size());
    uint32_t id = 0;
    for (const char* name : vstNames)
    {
        ParamDescriptor d;
        d.mName = name;
        d.mDisplayName = std::string("Display ") + name;
        table.AddDescriptor(ParameterDescriptors::Target::kVst, d, id++);
    }
    id = 0x80000000u;
    for (const char* name : internalNames)
    {
        ParamDescriptor d;
        d.mName = name;
        table.AddDescriptor(ParameterDescriptors::Target::kInternal, d, id++);
    }
    return table;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST_F(ParamsRegistry, TablesAreCreatedOnceAndLookedUpById)
{
    EXPECT_EQ(InstrumentParamDescArray::GetOrCreateDescriptors(9001), nullptr);
    EXPECT_THROW(InstrumentParamDescArray::GetDescriptors(9001), std::out_of_range);
    EXPECT_EQ(InstrumentParamDescArray::GetVstParamCount(9001), 0u);
    EXPECT_EQ(InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(9001), 0xFFFFFFFFu);
    EXPECT_FALSE(InstrumentParamDescArray::FindParamIdByName(9001, "A"));

    auto& table = MakeTable(9002, {"A", "B"}, {"I"});
    InstrumentParamDescArray::CreateDescriptors(9002);
    EXPECT_EQ(&InstrumentParamDescArray::GetDescriptors(9002), &table);
    EXPECT_EQ(InstrumentParamDescArray::GetVstParamCount(9002), 2u);
    EXPECT_EQ(InstrumentParamDescArray::GetInternalParamCount(9002), 1u);
    EXPECT_EQ(InstrumentParamDescArray::FindParamIdByName(9002, "I"), 0x80000000u);
    // An index of no parameter of the kind is outside.
    EXPECT_FALSE(InstrumentParamDescArray::GetDescriptorFromProxy(9002, 1, true));
    EXPECT_TRUE(InstrumentParamDescArray::GetDescriptorFromProxy(9002, 2, true));
    EXPECT_FALSE(InstrumentParamDescArray::GetDescriptorFromProxy(9002, 0, false));
    EXPECT_TRUE(InstrumentParamDescArray::GetDescriptorFromProxy(9002, 1, false));
    EXPECT_TRUE(InstrumentParamDescArray::GetDescriptorFromProxy(9001, 0, true));

    InstrumentParamDescArray::CreateDescriptors(0);
    EXPECT_EQ(InstrumentParamDescArray::FindDescriptors(0), nullptr);
    EXPECT_NE(InstrumentParamDescArray::GetOrCreateDescriptors(0), nullptr);

    InstrumentParamDescProxy proxy(3, 9003);
    EXPECT_NE(InstrumentParamDescArray::FindDescriptors(9003), nullptr);
    EXPECT_EQ(&InstrumentParamDescArray::GetDescriptor(proxy, 9004, 0), &proxy.GetFallbackDescriptor());
    EXPECT_EQ(InstrumentParamDescArray::GetDescriptor(proxy, 9002, 1).mName, "B");
}

TEST_F(ParamsRegistry, SlotPrefixesAndIndexedNames)
{
    EXPECT_EQ(MakeSlotParamName(0, "Cutoff"), "Cutoff");
    EXPECT_EQ(MakeSlotParamName(2, "Cutoff"), "_Slot2_Cutoff");
    EXPECT_EQ(GetChildPrefixAndName(1, 50), (std::pair<std::string, std::string> {"_Slot1_", "Part 1"}));
    EXPECT_EQ(GetChildPrefixAndName(0, 60), (std::pair<std::string, std::string> {}));
    EXPECT_EQ(GetChildPrefixAndName(0, 7).second, "Upper");
    EXPECT_EQ(GetChildPrefixAndName(2, 13), (std::pair<std::string, std::string> {"Voice2_", "Voice 3"}));
    EXPECT_EQ(GetChildPrefixAndName(3, 48), (std::pair<std::string, std::string> {}));

    MakeTable(9010, {"X", "Cutoff", "_Slot2Cutoff", "_SlotX_Cutoff"});
    EXPECT_EQ(InstrumentParamDescArray::FindIndexedParamId(9010, "Cutoff"), 1u);
    EXPECT_EQ(InstrumentParamDescArray::FindIndexedParamId(9010, "_Slot2_Cutoff"), 2000001u);
    EXPECT_EQ(InstrumentParamDescArray::FindIndexedParamId(9010, MakeSlotParamName(1, "Cutoff")), 1000001u);
    EXPECT_EQ(InstrumentParamDescArray::FindIndexedParamId(9010, "_Slot2Cutoff"), 2u);
    EXPECT_EQ(InstrumentParamDescArray::FindIndexedParamId(9010, "_SlotX_Cutoff"), 3u);
    EXPECT_EQ(InstrumentParamDescArray::FindIndexedParamId(9010, "_Slot 1_Cutoff"), 1000001u);
    EXPECT_FALSE(InstrumentParamDescArray::FindIndexedParamId(9010, "Nope"));
}

TEST_F(ParamsRegistry, SlotNumbersBeyondTheSlotsFindNothing)
{
    MakeTable(9011, {"Cutoff"});
    EXPECT_FALSE(InstrumentParamDescArray::FindIndexedParamId(9011, "_Slot3_Cutoff"));
    EXPECT_FALSE(InstrumentParamDescArray::FindIndexedParamId(9011, "_Slot4295_Cutoff"));
    EXPECT_FALSE(InstrumentParamDescArray::FindIndexedParamId(9011, "_Slot99999999999999999999_Cutoff"));
}

TEST_F(ParamsRegistry, ProxySlotsRangesAndProcessorBindings)
{
    ParamsLogCapture log;
    auto& table = MakeTable(9020, {"A", "B"}, {"I0", "I1", "I2", "I3", "I4", "I5", "I6", "I7"});
    InstrumentParamDescProxy proxy(3, 9020);
    uint32_t slot = 0;
    EXPECT_FALSE(proxy.GetSlotIdFromParamId(3000001u, slot));
    EXPECT_EQ(slot, 3u);
    EXPECT_EQ(log.Count("out of range slot id \n[LOG] ## outSlotId = 3\n[LOG] ## mSlotNb = 3"), 1);
    EXPECT_TRUE(proxy.GetSlotIdFromParamId(0x801E8481u, slot));
    EXPECT_EQ(slot, 2u);

    table.SetDescriptorPlugInsBinding(0x80000007u, std::nullopt, 42);
    uint32_t id = 0;
    EXPECT_TRUE(proxy.FindParamIdFromProcessorParamId(9020, 1, 42, id));
    EXPECT_EQ(id, 0x800F4247u);
    EXPECT_FALSE(proxy.FindParamIdFromProcessorParamId(9020, 1, 43, id));
    EXPECT_FALSE(proxy.FindParamIdFromProcessorParamId(9021, 1, 42, id));
    table.mProcessorParamBindings[44] = 9; // a binding past the array
    EXPECT_FALSE(proxy.FindParamIdFromProcessorParamId(9020, 0, 44, id));
    EXPECT_EQ(id, 0xFFFFFFFFu);
    EXPECT_EQ(log.Count("InstrumentParamDescProxy: out of range vst param index \n[LOG] ## inSlotParamIdx = 9"), 1);

    const auto vst = proxy.GetVstDescriptorRange(2, 9020);
    EXPECT_EQ(vst.mFirstId, 2000000u);
    EXPECT_EQ(vst.mEndId, 2000002u);
    EXPECT_EQ(vst.mBegin->mName, "A");
    const auto internal = proxy.GetInternalDescriptorRange(1, 9020);
    EXPECT_EQ(internal.mFirstId, 0x800F4240u);
    EXPECT_EQ(internal.mEnd - internal.mBegin, 8);
    EXPECT_TRUE(proxy.GetVstDescriptorRange(0, 9029).IsEmpty());
}

TEST_F(ParamsRegistry, ParamNamesFileListsNamesEscapedAndSkipsMidiHelpers)
{
    auto& table = MakeTable(9030, {"A&B", "Helper"}, {"I<1>"});
    table.mVstParamDescriptors[0].mDisplayName = "Say \"hi\" & 'bye'";
    table.mVstParamDescriptors[1].mVstFlags = kVstMidiCcHelper;
    const auto folder = QnxTest::UniqueTempFolder("params_names_");
    std::filesystem::create_directories(folder);
    const auto path = folder / "_ParamNames.xml";
    ASSERT_TRUE(InstrumentParamDescArray::WriteParamNamesFile(path.string(), 9030));
    EXPECT_EQ(ReadFile(path), "<rootnode><vst>"
                              "<param name=\"A&amp;B\" display_name=\"Say &quot;hi&quot; &amp; &apos;bye&apos;\"/>\n"
                              "</vst><internal>"
                              "<param name=\"I&lt;1&gt;\" display_name=\"\"/>\n"
                              "</internal>\n</rootnode>\n\n");
    EXPECT_FALSE(InstrumentParamDescArray::WriteParamNamesFile((folder / "missing" / "x.xml").string(), 9030));
    EXPECT_THROW(InstrumentParamDescArray::WriteParamNamesFile(path.string(), 9031), std::out_of_range);
    std::filesystem::remove_all(folder);
}
