// Conversion between the synthesizer's preset bytes and preset records.

#include "SynthLogCapture.h"
#include "SyntheticNrpnParameters.h"

#include "controller/PresetConverter.h"
#include "KorvaneProcessor/hosting/PlugInHandler.h"
#include "Midi/MidiRpnOutput.h"

#include <Processor/QuartonyxEditorMorph.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using JuceKorvaneLib::MidiAssignmentConfig;
using JuceKorvaneLib::PresetData;
using WrapperLib::ParamDescriptor;

namespace
{
/// The synthetic parameters, with the converter's map still to build.
class SynthPresetConverterTest : public ::testing::Test, protected SyntheticNrpnParameters
{
protected:
    ParamDescriptor& Descriptor(uint32_t nrpn)
    {
        const auto assigned = mConfig.nrpnAssignments.at(MidiAssignmentConfig::RPNKey(static_cast<int32_t>(nrpn), 0));
        return mDescriptors.at(static_cast<uint32_t>(assigned.paramId));
    }
    static uint16_t Word(const std::vector<uint8_t>& bytes, std::size_t offset)
    {
        return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    }

};
} // namespace

TEST_F(SynthPresetConverterTest, AnIncompleteMapIsEmptyAndNothingIsEncoded)
{
    SynthLogCapture log;
    mConfig.nrpnAssignments.erase(MidiAssignmentConfig::RPNKey(1030, 0));
    EXPECT_FALSE(converter->BuildParameterMap(mConfig));
    EXPECT_EQ(log.Count("Parameter not found for NRPN 1030"), 1);
    EXPECT_TRUE(converter->GetParameterMap().empty());

    std::vector<uint8_t> bytes(PresetConverter::kPresetBytes, 0xAB);
    std::string sequence;
    std::string error;
    PresetData preset;
    EXPECT_FALSE(converter->PresetDataToHardware(preset, bytes, sequence, "", error));
    EXPECT_FALSE(error.empty());
    // No stale buffer content is left to be sent by mistake.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0xAB), 0);
}

TEST_F(SynthPresetConverterTest, ValuesTextsAndFullScaleSurviveTheRoundTrip)
{
    ASSERT_TRUE(converter->BuildParameterMap(mConfig));
    EXPECT_EQ(converter->GetParameterMap().size(), 709u);
    Descriptor(4100).mFlags &= ~static_cast<uint64_t>(WrapperLib::kSavedInPreset);

    PresetData preset;
    preset.mValues["W0"] = 1.0f;
    preset.mValues["W234"] = 0.25f;
    preset.mValues["W1024"] = 0.75f;
    preset.mValues["W4100"] = 0.75f;
    preset.mValues["W5134"] = 0.0f;
    preset.mTextValues["Sequence Data"] = std::string(4096, '\x05');
    std::string motion(2048, '\0');
    for (std::size_t i = 0; i < motion.size(); ++i)
        motion[i] = static_cast<char>(i * 7);
    preset.mTextValues["Motion Rec Data"] = motion;

    std::vector<uint8_t> bytes;
    std::string sequence;
    std::string error;
    ASSERT_TRUE(converter->PresetDataToHardware(preset, bytes, sequence, "", error)) << error;
    ASSERT_EQ(bytes.size(), PresetConverter::kPresetBytes);
    // Full scale stays positive: never 0x8000, which would read back as -1.
    EXPECT_EQ(Word(bytes, 0), 0x7FFF);
    EXPECT_NEAR(PresetConverter::DecodeWord(0x7FFF), 1.0, 1e-4);
    EXPECT_DOUBLE_EQ(PresetConverter::DecodeWord(0x8000), -1.0);
    EXPECT_EQ(Word(bytes, 2988 + 2 * 4), 0xFFFF);
    EXPECT_EQ(sequence, preset.mTextValues["Sequence Data"]);

    PresetData back;
    converter->HardwareToPresetData(bytes.data(), bytes.size(), sequence, back);
    EXPECT_NEAR(back.mValues.at("W0"), 1.0f, 1e-4f);
    EXPECT_NEAR(back.mValues.at("W234"), 0.25f, 1e-4f);
    EXPECT_NEAR(back.mValues.at("W1024"), 0.75f, 1e-4f);
    EXPECT_NEAR(back.mValues.at("W5134"), 0.0f, 1e-4f);
    // Absent values go out as the descriptor's default (0.5).
    EXPECT_NEAR(back.mValues.at("W3072"), 0.5f, 1e-3f);
    EXPECT_EQ(back.mValues.count("W4100"), 0u);
    EXPECT_EQ(back.mTextValues.at("Motion Rec Data"), motion);
    EXPECT_EQ(back.mTextValues.at("Sequence Data"), sequence);
}

// A knob's word holds its 14-bit data in its top bits: the ends, the centre (0x8000, the
// synthesizer's centre 8192) and odd steps read back as the value that was written, both ways.
TEST(SynthPresetConverterWords, AKnobsWordAndItsValueConvertBothWays)
{
    struct Case
    {
        float value;
        uint16_t word;
    };
    const Case cases[] = {{0.0f, 0x0000},
                          {0.5f, 0x8000},
                          {1.0f, 0xFFFC},
                          {0.25f, 0x4000},
                          {0.75f, 0xC000},
                          {1.0f / 16384.0f, 0x0004},
                          {8191.0f / 16384.0f, 0x7FFC},
                          {8193.0f / 16384.0f, 0x8004},
                          {12345.0f / 16384.0f, static_cast<uint16_t>(12345 << 2)},
                          {16382.0f / 16384.0f, 0xFFF8}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(PresetConverter::NormalisedWord(c.value), c.word) << c.value;
        EXPECT_EQ(PresetConverter::NormalisedFromWord(c.word), c.value) << std::hex << c.word;
    }
}

TEST(SynthPresetConverterWords, AValueReadFromTheSynthesizerGoesBackUnchanged)
{
    // Every 14-bit value of a layer: read from a preset word or an NRPN, then back into a word,
    // out as NRPN data, and out as NRPN data after the editor processor's encoding of a layer
    // and back (what the processor reports of the layers that Connect brought in).
    WrapperLib::ProcessorParamView layer;
    layer.mProcessorScale = Processor::QuartonyxEditor::kLayerScale;
    layer.mProcessorOffset = Processor::QuartonyxEditor::kLayerOffset;
    int changed = 0;
    for (uint16_t data = 0; data < 16384; ++data)
    {
        const auto word = static_cast<uint16_t>(data << 2);
        const float x = PresetConverter::NormalisedFromWord(word);
        changed += PresetConverter::NormalisedWord(x) != word ? 1 : 0;
        changed += WrapperLib::NormalisedTo14Bit(x) != data ? 1 : 0;
        changed += WrapperLib::NormalisedTo14Bit(WrapperLib::NormalisedFrom14Bit(data)) != data ? 1 : 0;
        const float reported = WrapperLib::PlugInHandler::ScaleIProcessorValueToParam(
            layer, 0, Processor::QuartonyxEditor::LayerToProcessor(x));
        changed += WrapperLib::NormalisedTo14Bit(reported) != data ? 1 : 0;
    }
    EXPECT_EQ(changed, 0);
}

TEST_F(SynthPresetConverterTest, AValueThatCannotBeConvertedFailsTheWholePreset)
{
    ASSERT_TRUE(converter->BuildParameterMap(mConfig));
    PresetData preset;
    preset.mValues["W1100"] = 1.5f; // not a normalised value
    std::vector<uint8_t> bytes;
    std::string sequence;
    std::string error;
    EXPECT_FALSE(converter->PresetDataToHardware(preset, bytes, sequence, "", error));
    EXPECT_NE(error.find("W1100"), std::string::npos);
}

TEST(SynthHardwareMetadataTest, WritingFillsEachFieldInItsPlace)
{
    PresetData preset;
    HardwareMetadata record = PresetConverter::DefaultMetadata();
    EXPECT_EQ(record[8], 34);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[9])), "Init");
    EXPECT_EQ(record[62], 2);

    preset.mId.mName = "";
    preset.mId.mType = "Drums";
    PresetConverter::WriteHardwareMetadata(preset, record);
    EXPECT_EQ(record[6], 6);
    EXPECT_EQ(record[8], 255);
    EXPECT_EQ(record[62] & 2, 2);

    preset.mId.mName = "A name far longer than twenty";
    preset.mId.mPackName = "Pack";
    preset.mId.mSoundDesigner = "Designer";
    preset.mId.mType = "Weird";
    preset.mId.mIsFactory = true;
    preset.mId.mHardwareVersion = 1;
    preset.mId.mCharacteristics["Mood"] = {"Acid", "Warm", "Unknown"};
    preset.mValues["Quartonyx_Preset_Revision"] = 0.5f;
    PresetConverter::WriteHardwareMetadata(preset, record);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[9])), "A name far longer th");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[30])), "Designer");
    EXPECT_EQ(record[6], 11);
    EXPECT_EQ(record[8], 128);
    EXPECT_EQ(record[0], 0x01);
    EXPECT_EQ(record[3], 0x04);
    EXPECT_EQ(record[61], 1);
    EXPECT_EQ(record[62], 1);

    // A long designer does not reach the model and flag bytes.
    preset.mId.mSoundDesigner = std::string(40, 'x');
    PresetConverter::WriteHardwareMetadata(preset, record);
    EXPECT_EQ(record[60], 0);
    EXPECT_EQ(record[61], 1);
}

TEST(SynthHardwareMetadataTest, ReadingStaysInsideTheRecord)
{
    HardwareMetadata record {};
    record[0] = 0x01;
    record[3] = 0x04;
    record[6] = 200;
    record[8] = 100;
    for (int i = 9; i < 61; ++i)
        record[static_cast<std::size_t>(i)] = 'n';
    record[61] = 1;
    record[62] = 2;
    PresetData out;
    PresetConverter::ReadHardwareMetadata(record, out, false);
    EXPECT_EQ(out.mId.mName, std::string(21, 'n'));
    EXPECT_EQ(out.mId.mSoundDesigner, std::string(31, 'n'));
    EXPECT_EQ(out.mId.mType, "");
    EXPECT_EQ(out.mId.mIsInitPreset, 1);
    EXPECT_EQ(out.mId.mHardwareVersion, 1);
    EXPECT_EQ(out.mId.mPackName, "User");
    EXPECT_EQ(out.mId.mInstrumentId, 48);
    EXPECT_EQ(out.mId.mCharacteristics.at("Characteristics"), (std::vector<std::string> {"Acid", "Warm"}));
    EXPECT_NEAR(out.mValues.at("Quartonyx_Preset_Revision") * 255.0f, 100.0f, 1e-3f);

    PresetData flagsOnly;
    flagsOnly.mId.mName = "kept";
    PresetConverter::ReadHardwareMetadata(record, flagsOnly, true);
    EXPECT_EQ(flagsOnly.mId.mName, "kept");
    EXPECT_EQ(flagsOnly.mId.mIsInitPreset, 1);
}

// A switch's value between its items or beyond them (a hand-made preset's) goes to the
// synthesizer as the item it selects, as a load gives it to the panel; the preset is still sent.
TEST_F(SynthPresetConverterTest, ASwitchsValueGoesAsTheItemItSelects)
{
    static const std::vector<std::string> kFourModes {"Low Pass", "Band Pass", "High Pass", "Notch"};
    ParamDescriptor& modes = Descriptor(1100);
    modes.mIsDiscrete = true;
    modes.mItemList = &kFourModes;
    ASSERT_TRUE(converter->BuildParameterMap(mConfig));
    const auto wordOf = [&](float value) {
        PresetData preset;
        preset.mValues["W1100"] = value;
        std::vector<uint8_t> bytes;
        std::string sequence;
        std::string error;
        EXPECT_TRUE(converter->PresetDataToHardware(preset, bytes, sequence, "", error)) << value << ": " << error;
        return bytes.empty() ? -1 : static_cast<int>(Word(bytes, 2518 + 2 * 76));
    };
    const struct
    {
        float stored;
        float item;
    } cases[] = {{0.4f, 1.0f / 3.0f}, {0.7f, 2.0f / 3.0f}, {1.5f, 1.0f}, {-0.25f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(wordOf(c.stored), wordOf(c.item)) << c.stored;
    EXPECT_NE(wordOf(1.0f / 3.0f), wordOf(2.0f / 3.0f));
}
