// The plug-in and the simulated synthesizer read the same controller definitions: the numbers
// the synthesizer announces with are the ones the plug-in's layout assigns, and a panel edit
// lands in the preset word that the plug-in's conversion reads.

#include "Midi/BasicMidiAssignmentManager.h"
#include "controller/PresetConverter.h"

#include <NrpnMap.h>
#include <PresetMemory.h>
#include <SimulatorClock.h>
#include <SimulatorCore.h>

#include <Processor/QuartonyxEditorParameterNames.h>

#include <gtest/gtest.h>

#include <map>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using JuceKorvaneLib::BasicMidiAssignmentManager;

namespace
{
const std::string kControllersFile = std::string(QNX_SOURCE_DIR) + "/resources/controllers/controllers.prefmidi.xml";

struct Nrpn
{
    int number = -1;
    int value = -1;
};

/// The NRPN carried by four control changes (99, 98, 6, 38).
Nrpn ParseNrpn(const std::vector<std::vector<uint8_t>>& messages)
{
    Nrpn nrpn;
    if (messages.size() != 4)
        return nrpn;
    nrpn.number = (messages[0][2] << 7) | messages[1][2];
    nrpn.value = (messages[2][2] << 7) | messages[3][2];
    return nrpn;
}

class SynthSimulatorAgreementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace Korvane::Processor::QuartonyxEditor;
        for (uint32_t i = 0; i < kParameterCount; ++i)
            mIds[ParameterName(i)] = static_cast<int32_t>(i);
        for (const char* name : {"Ping", "LoadingPreset", "SavingPreset", "Memory_Protect", "Calibration_Start",
                                 "Calibration_Progress", "Calibration_End", "Calibration_Vco", "Calibration_Vcf",
                                 "Calibration_All", "Screenshot_Trigger", "Screenshot_Stream"})
            mIds[name] = static_cast<int32_t>(mIds.size());
        ASSERT_TRUE(mManager.LoadFallbackMIDIConfigs(kControllersFile, [this](const std::string& name) {
            const auto found = mIds.find(name);
            return found == mIds.end() ? -1 : found->second;
        }, false));
        std::string error;
        ASSERT_TRUE(mOptions.nrpnMap.LoadControllers(kControllersFile, "Quartonyx VST", error)) << error;
    }
    int32_t Assigned(int number) const
    {
        int32_t id = -2;
        EXPECT_TRUE(mManager.GetNrpnAssignment(number, 0, true, id)) << number;
        return id;
    }

    std::map<std::string, int32_t> mIds;
    BasicMidiAssignmentManager mManager;
    Simulator::SimulatorOptions mOptions;
    Simulator::SteadyClock mClock;
};
} // namespace

TEST_F(SynthSimulatorAgreementTest, AnnouncementsArriveOnTheNumbersOfTheirParameters)
{
    Simulator::SimulatorCore core(mClock, mOptions);
    ASSERT_EQ(core.HandleCommand("load 3 50"), "ok");
    const Nrpn loaded = ParseNrpn(core.TakeDue());
    EXPECT_EQ(Assigned(loaded.number), mIds.at("LoadingPreset"));
    // The controller's decode of the value: data / 16384, then truncate(v x 8192 - 4096) in single
    // precision.
    const float v = static_cast<float>(loaded.value) / 16384.0f;
    const auto n = static_cast<uint32_t>(v * 8192.0f - 4096.0f);
    EXPECT_EQ(n / 96, 3u);
    EXPECT_EQ(n % 96, 50u);

    ASSERT_EQ(core.HandleCommand("protect on"), "ok");
    const Nrpn protect = ParseNrpn(core.TakeDue());
    EXPECT_EQ(Assigned(protect.number), mIds.at("Memory_Protect"));
    EXPECT_EQ(protect.value, 0x3FFF);
}

// The calibration's and the screen's numbers: each that the simulator speaks on is the plug-in's
// for the parameter of that role, and a calibration's start and the screen's start arrive as the
// whole value (a trigger of exactly 1).
TEST_F(SynthSimulatorAgreementTest, CalibrationAndScreenTravelOnTheNumbersOfTheirParameters)
{
    for (const auto& [name, number] : mOptions.nrpnMap.HardwareServiceNumbers(true))
        EXPECT_EQ(Assigned(*number), mIds.at(name)) << name;
    Simulator::SimulatorCore core(mClock, mOptions);
    ASSERT_EQ(core.HandleCommand("calibrate vcf"), "ok");
    const Nrpn start = ParseNrpn(core.TakeDue());
    EXPECT_EQ(Assigned(start.number), mIds.at("Calibration_Start"));
    ASSERT_EQ(core.HandleCommand("fault screen-ms 100000"), "ok");
    ASSERT_EQ(core.HandleCommand("screen"), "ok");
    const Nrpn screen = ParseNrpn(core.TakeDue());
    EXPECT_EQ(Assigned(screen.number), mIds.at("Screenshot_Trigger"));
    EXPECT_EQ(static_cast<float>(screen.value) / 16383.0f, 1.0f);
}

TEST_F(SynthSimulatorAgreementTest, EveryPresetWordSitsWhereBothSidesLookForIt)
{
    for (const PresetConverter::Block& block : PresetConverter::Blocks())
        for (uint32_t k = 0; k < block.count; ++k)
        {
            const int nrpn = static_cast<int>(block.block * 1024 + k);
            ASSERT_EQ(Simulator::NrpnMap::WordOffset(nrpn), static_cast<int>(block.byteOffset + 2 * k)) << nrpn;
        }
}

TEST_F(SynthSimulatorAgreementTest, APanelEditLandsInTheWordOfItsParameter)
{
    Simulator::SimulatorCore core(mClock, mOptions);
    const std::string name = Korvane::Processor::QuartonyxEditor::PanelBaseName(24) + "_B";
    int nrpn = -1;
    for (const auto& [key, slot] : mManager.GetCurrentMIDIConfig(true).nrpnAssignments)
        if (slot.paramId == mIds.at(name))
            nrpn = key % 16384;
    ASSERT_EQ(nrpn, 1024 + 24);
    const uint8_t messages[4][3] = {{0xB0, 99, static_cast<uint8_t>(nrpn >> 7)},
                                    {0xB0, 98, static_cast<uint8_t>(nrpn & 0x7F)},
                                    {0xB0, 6, 0x55},
                                    {0xB0, 38, 0x2A}};
    for (const auto& message : messages)
        core.HandleMidi(message, 3);
    const int offset = Simulator::NrpnMap::WordOffset(nrpn);
    core.WithMemory([&](Simulator::PresetMemory& memory) {
        const auto& data = memory.Slot(127, 127)->data;
        const int word = data[static_cast<std::size_t>(offset)] | (data[static_cast<std::size_t>(offset) + 1] << 8);
        EXPECT_EQ(word, ((0x55 << 7) | 0x2A) << 2);
    });
}
