// The product's controller definitions as a MIDI configuration: the preset layout of the
// synthesizer loads completely and the preset conversion finds every word of it.

#include "SynthLogCapture.h"

#include "Midi/BasicMidiAssignmentManager.h"
#include "controller/PresetConverter.h"

#include <Processor/QuartonyxEditorParameterNames.h>

#include <gtest/gtest.h>

#include <map>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using JuceKorvaneLib::BasicMidiAssignmentManager;
using JuceKorvaneLib::MidiAssignmentConfig;
using WrapperLib::ParamDescriptor;

namespace
{
const std::string kControllersFile = std::string(QNX_SOURCE_DIR) + "/resources/controllers/controllers.prefmidi.xml";

/// Ids of the processor's parameters, then of the synthesizer's announcements and the modulation
/// matrix's amount request and answer.
class SynthControllerFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace Korvane::Processor::QuartonyxEditor;
        for (uint32_t i = 0; i < kParameterCount; ++i)
            Add(ParameterName(i));
        for (const char* name : {"Ping", "LoadingPreset", "SavingPreset", "Memory_Protect",
                                 "RequestAmountModulationConnectionAmt", "SendAmountModulationConnectionAmt",
                                 "Calibration_Start", "Calibration_Progress", "Calibration_End", "Calibration_Vco",
                                 "Calibration_Vcf", "Calibration_All", "Screenshot_Trigger", "Screenshot_Stream"})
            Add(name);
    }
    void Add(const std::string& name)
    {
        const auto id = static_cast<int32_t>(mIds.size());
        mIds[name] = id;
        ParamDescriptor descriptor;
        descriptor.mName = name;
        mDescriptors[static_cast<uint32_t>(id)] = descriptor;
    }
    int32_t Resolve(const std::string& name) const
    {
        const auto found = mIds.find(name);
        return found == mIds.end() ? -1 : found->second;
    }
    int32_t Nrpn(int32_t number) const
    {
        int32_t id = -2;
        EXPECT_TRUE(mManager.GetNrpnAssignment(number, 0, true, id)) << number;
        return id;
    }

    std::map<std::string, int32_t> mIds;
    std::map<uint32_t, ParamDescriptor> mDescriptors;
    BasicMidiAssignmentManager mManager;
};
} // namespace

TEST_F(SynthControllerFileTest, TheLayoutCoversEveryPresetWordAndTheAnnouncements)
{
    SynthLogCapture log;
    ASSERT_TRUE(mManager.LoadFallbackMIDIConfigs(kControllersFile, [this](const std::string& n) { return Resolve(n); },
                                                 false));
    EXPECT_EQ(log.Count("Can't load param name"), 0);
    EXPECT_EQ(mManager.GetCurrentMIDILayoutName(), "Quartonyx VST");
    const MidiAssignmentConfig& layout = mManager.GetCurrentMIDIConfig(true);
    // The announcements and the matrix's request and answer (6), the calibration and the capture (8).
    EXPECT_EQ(layout.nrpnAssignments.size(), PresetConverter::WordCount() + 6 + 8);

    using namespace Korvane::Processor::QuartonyxEditor;
    EXPECT_EQ(Nrpn(0), Resolve(PanelBaseName(0) + std::string("_A")));
    EXPECT_EQ(Nrpn(1024 + 151), static_cast<int32_t>(kFirstB + 151));
    EXPECT_EQ(Nrpn(200), -1);
    EXPECT_EQ(Nrpn(5134), -1);
    EXPECT_EQ(Nrpn(16000), Resolve("Ping"));
    EXPECT_EQ(Nrpn(16001), Resolve("LoadingPreset"));
    EXPECT_EQ(Nrpn(16002), Resolve("SavingPreset"));
    EXPECT_EQ(Nrpn(16003), Resolve("Memory_Protect"));
    EXPECT_EQ(Nrpn(16004), Resolve("RequestAmountModulationConnectionAmt"));
    EXPECT_EQ(Nrpn(16005), Resolve("SendAmountModulationConnectionAmt"));

    PresetConverter converter([this](uint32_t id) -> const ParamDescriptor* {
        const auto found = mDescriptors.find(id);
        return found == mDescriptors.end() ? nullptr : &found->second;
    });
    EXPECT_TRUE(converter.BuildParameterMap(layout));
    EXPECT_EQ(converter.GetParameterMap().size(), PresetConverter::WordCount());
    EXPECT_EQ(converter.GetParameterMap().at(1024), PanelBaseName(0) + std::string("_B"));
    EXPECT_EQ(converter.GetParameterMap().at(3072), "");
}
