// One preset moved between the plug-in and the simulated synthesizer.

#include "HardwareTestSupport.h"
#include "SynthLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace HardwareTest;
using Korvane::MidiDevices;

namespace
{
class HardwarePresetIOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mIO = std::make_unique<HardwarePresetIO>("Quartonyx");
        ASSERT_TRUE(mSynth.Connect());
        mIO->Subscribe();
        ASSERT_TRUE(mIO->IsSubscribed());
    }
    void TearDown() override { mIO.reset(); }

    InProcessSynth mSynth;
    SyntheticParameters mParams;
    std::unique_ptr<HardwarePresetIO> mIO;
};

struct Target
{
    int bank;
    int program;
};
} // namespace

TEST(HardwarePresetIORegistration, TheSynthesizerIsExpectedOnItsPortAndUsbIds)
{
    InProcessSynth synth;
    HardwarePresetIO io("Quartonyx");
    EXPECT_EQ(io.GetPortName(), "Quartonyx VST");
    EXPECT_FALSE(io.IsMemoryProtected());
    ::CRefCountedSingleton<MidiDevices>::Ref devices;
    const auto* entry = devices->FindDevice("Quartonyx VST");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->tag, 1);
    EXPECT_EQ(entry->vendorId, 0x1C75);
    EXPECT_EQ(entry->productIds, (std::vector<uint16_t> {0x0406, 0x0407}));
    EXPECT_TRUE(entry->alternateProductIds.empty());
}

TEST(HardwarePresetIOTargets, OnlyTheEditBufferAndTheMemorySlotsAreAddressed)
{
    const struct
    {
        int bank, program;
        bool valid;
    } cases[] = {{127, 127, true}, {0, 0, true},    {7, 95, true},   {7, 96, false}, {8, 0, false},
                 {127, 0, false},  {0, 127, false}, {-1, 0, false}, {0, -1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(HardwarePresetIO::IsValidTarget(c.bank, c.program), c.valid) << c.bank << "/" << c.program;
}

TEST_F(HardwarePresetIOTest, APresetWrittenIsReadBackEqual)
{
    for (const Target target : {Target {127, 127}, Target {7, 95}})
    {
        SCOPED_TRACE(std::to_string(target.bank) + "/" + std::to_string(target.program));
        PresetData preset = SyntheticParameters::MakePreset("Round Trip", target.program);
        preset.mId.mSoundDesigner = "Tester";
        preset.mTextValues["Sequence Data"] = std::string(4096, '\x11');
        std::vector<uint8_t> sent;
        ASSERT_TRUE(mIO->SendPreset(target.bank, target.program, preset, *mParams.converter, sent, ""))
            << mIO->GetLastError();

        PresetData back;
        std::vector<uint8_t> received;
        ASSERT_TRUE(mIO->ReceivePreset(target.bank, target.program, back, *mParams.converter, received, false))
            << mIO->GetLastError();
        EXPECT_EQ(received, sent);
        EXPECT_EQ(back.mId.mName, "Round Trip");
        EXPECT_EQ(back.mId.mSoundDesigner, "Tester");
        EXPECT_EQ(back.mId.mType, "Lead");
        EXPECT_EQ(back.mId.mIsInitPreset, 0);
        for (const auto& [name, value] : preset.mValues)
            EXPECT_NEAR(back.mValues.at(name), value, 1e-3f) << name;
        EXPECT_EQ(back.mTextValues.at("Sequence Data"), preset.mTextValues.at("Sequence Data"));
    }
    // The slot in the synthesizer holds the preset bytes that were sent.
    const auto slot = mSynth.Slot(7, 95);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.metadata.data()) + 9), "Round Trip");
}

TEST_F(HardwarePresetIOTest, FlagsOnlyReadsTheInitAndModelFlags)
{
    PresetData preset = SyntheticParameters::MakePreset("Twelve", 3);
    preset.mId.mHardwareVersion = 1;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(mIO->SendPreset(2, 4, preset, *mParams.converter, bytes, ""));
    PresetData back;
    back.mId.mName = "Unchanged";
    ASSERT_TRUE(mIO->ReceivePreset(2, 4, back, *mParams.converter, bytes, true));
    EXPECT_EQ(back.mId.mName, "Unchanged");
    EXPECT_EQ(back.mId.mHardwareVersion, 1);
    EXPECT_EQ(back.mId.mIsInitPreset, 0);
    EXPECT_NEAR(back.mValues.at("W17"), preset.mValues.at("W17"), 1e-3f);
}

TEST_F(HardwarePresetIOTest, APresetThatCannotBeEncodedIsNotSent)
{
    SynthLogCapture log;
    const auto before = mSynth.core->GetStats().commits;
    PresetData preset = SyntheticParameters::MakePreset("Broken", 1);
    preset.mValues["W0"] = 1.5f; // not a normalised value: W0 cannot be converted
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(mIO->SendPreset(0, 1, preset, *mParams.converter, bytes, ""));
    EXPECT_FALSE(mIO->GetLastError().empty());
    EXPECT_EQ(mSynth.core->GetStats().commits, before);
    EXPECT_EQ(mSynth.Slot(0, 1).metadata, Korvane::Simulator::PresetMemory::InitSlot().metadata);
}

TEST_F(HardwarePresetIOTest, AnIncompleteMapSendsNothing)
{
    SyntheticParameters incomplete;
    incomplete.mConfig.nrpnAssignments.erase(MidiAssignmentConfig::RPNKey(3080, 0));
    PresetConverter converter([&](uint32_t id) -> const ParamDescriptor* { return &incomplete.mDescriptors.at(id); });
    EXPECT_FALSE(converter.BuildParameterMap(incomplete.mConfig));
    const auto before = mSynth.core->GetStats().commits;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(mIO->SendPreset(127, 127, SyntheticParameters::MakePreset("Stale", 2), converter, bytes, ""));
    EXPECT_EQ(mSynth.core->GetStats().commits, before);
}

TEST_F(HardwarePresetIOTest, FailedTransfersAreReportedAndLeaveTheRecordAlone)
{
    SynthLogCapture log;
    std::vector<uint8_t> bytes;
    // Past program 95 and outside the banks nothing is sent at all.
    const auto sentBefore = mSynth.backend->SentMessages().size();
    EXPECT_FALSE(mIO->SendPreset(0, 96, SyntheticParameters::MakePreset("Far", 1), *mParams.converter, bytes, ""));
    PresetData untouched;
    EXPECT_FALSE(mIO->ReceivePreset(8, 0, untouched, *mParams.converter, bytes, false));
    EXPECT_EQ(mSynth.backend->SentMessages().size(), sentBefore);

    // Memory protect refuses the write.
    ASSERT_EQ(mSynth.Command("protect on"), "ok");
    EXPECT_FALSE(mIO->SendPreset(3, 3, SyntheticParameters::MakePreset("Protected", 1), *mParams.converter, bytes, ""));
    EXPECT_GE(log.Count("Problem with the sent preset sequence. Preset not sent."), 1);
    ASSERT_EQ(mSynth.Command("protect off"), "ok");

    // A synthesizer that stops answering fails the receive; the record stays as it was.
    ASSERT_EQ(mSynth.Command("fault stall on"), "ok");
    untouched.mId.mName = "Before";
    EXPECT_FALSE(mIO->ReceivePreset(1, 1, untouched, *mParams.converter, bytes, false));
    EXPECT_EQ(untouched.mId.mName, "Before");
    EXPECT_TRUE(untouched.mValues.empty());
    EXPECT_FALSE(mIO->GetLastError().empty());
}

TEST_F(HardwarePresetIOTest, AfterUnsubscribingTheProtocolHearsNothing)
{
    ::CRefCountedSingleton<MidiDevices>::Ref devices;
    const auto* entry = devices->FindDevice("Quartonyx VST");
    ASSERT_NE(entry, nullptr);
    const auto subscribed = [&] {
        return std::count(entry->subscribers.begin(), entry->subscribers.end(), &mIO->GetProtocol());
    };
    EXPECT_EQ(subscribed(), 1);
    mIO->Unsubscribe();
    EXPECT_FALSE(mIO->IsSubscribed());
    EXPECT_EQ(subscribed(), 0);
    mIO->Subscribe();
    EXPECT_EQ(subscribed(), 1);
}
