// Bytes of the controller item actions and of RPN/NRPN output.

#include "midi/MidiOutTestSupport.h"

#include "Midi/MidiActionHandlers.h"
#include "Midi/MidiRPN.h"
#include "Midi/MidiRpnOutput.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvane::WrapperLib;
using MidiOutTest::Bytes;

namespace
{
SMidiControllerAction MakeAction(uint64_t kind, uint64_t version, int32_t item)
{
    SMidiControllerAction action;
    action.mKind = kind;
    action.mProtocolVersion = version;
    action.mItemId = static_cast<uint32_t>(item);
    return action;
}

class MidiOutActionTest : public ::testing::Test, public MidiOutTest::CaptureFixtureBase
{
protected:
    /// Makes a definition with these patch ids current, its port the capture.
    void Open(int32_t patchSetValues = 0, int32_t patchGlobal = 0)
    {
        SMidiController definition;
        definition.mName = "Test";
        definition.mOutputNames = {"Quartonyx VST"};
        definition.mInputNames = definition.mOutputNames;
        definition.mPatchIdSetValues = patchSetValues;
        definition.mPatchIdGlobal = patchGlobal;
        std::string in, out;
        ASSERT_TRUE(mManager.SetCurrentController(definition, {"Other Port", "Quartonyx VST"}, in, out));
        ASSERT_TRUE(mManager.HasOpenOutput());
    }
    std::vector<Bytes> Perform(const SMidiControllerAction& action, const ParamValue& value)
    {
        mBackend->mCapture->Take();
        mManager.PerformAction(action, value);
        return mBackend->mCapture->Take();
    }

    OutputMidiManager mManager {nullptr, 1};
};
} // namespace

TEST_F(MidiOutActionTest, SetValueShortAndLongFrames)
{
    Open(1, 0);
    auto v1 = MakeAction(kMidiActionSetValue, 1, 5);
    EXPECT_EQ(Perform(v1, 0.5f), (std::vector<Bytes> {{0xF0, 0x00, 0x20, 0x6B, 0x02, 0x02, 0x03, 0x05, 0x40, 0xF7}}));
    EXPECT_EQ(Perform(v1, 1.0f)[0][8], 127);
    v1.mDiscreteValueCount = 3;
    EXPECT_EQ(Perform(v1, 1.0f)[0][8], 2);
    EXPECT_EQ(Perform(v1, 0.34f)[0][8], 1);

    auto v2 = MakeAction(kMidiActionSetValue, 2, 9);
    v2.mOnValue = 100;
    const Bytes expected {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x02, 0x01, 0x00, 0x09, 0x64, 0xF7};
    EXPECT_EQ(Perform(v2, 0.0f), std::vector<Bytes> {expected});
    EXPECT_EQ(Perform(v2, 0.9f), std::vector<Bytes> {expected});
}

TEST_F(MidiOutActionTest, ItemListsClearThenSetTheSelectedItem)
{
    Open();
    auto action = MakeAction(kMidiActionSetValue, 1, -1);
    action.mItemIds = {3, 4, 0};
    auto sent = Perform(action, 0.9f);
    ASSERT_EQ(sent.size(), 2u); // items 3 and 4 set to 0, entry 0 selected
    EXPECT_EQ(sent[0][7], 3);
    EXPECT_EQ(sent[1][7], 4);
    EXPECT_EQ(sent[1][8], 0);
    sent = Perform(action, 0.5f);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2][7], 4);
    EXPECT_EQ(sent[2][8], 127);

    action.mMultipleItems = true;
    EXPECT_TRUE(Perform(action, 0.5f).empty());
}

TEST_F(MidiOutActionTest, LedsColoursAndWideValues)
{
    Open(0, 2);
    auto led = MakeAction(kMidiActionSetLed, 1, 7);
    EXPECT_EQ(Perform(led, 0.5f)[0][8], 0);
    EXPECT_EQ(Perform(led, 0.51f)[0][8], 127);

    auto colour = MakeAction(kMidiActionSetLedColor, 2, -1);
    colour.mOnValue = 5;
    colour.mItemIds = {1, 2};
    const auto colours = Perform(colour, 0.0f);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0], (Bytes {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x02, 0x02, 0x11, 0x01, 0x05, 0xF7}));

    auto wide = MakeAction(kMidiActionSetValueWide, 2, 3);
    auto bytes = Perform(wide, 1.0f)[0];
    ASSERT_EQ(bytes.size(), 13u);
    EXPECT_EQ(bytes[10], 0x7F);
    EXPECT_EQ(bytes[11], 0x7F);
    bytes = Perform(wide, 0.5f)[0];
    EXPECT_EQ(bytes[10], 0x40);
    EXPECT_EQ(bytes[11], 0x00);
}

TEST_F(MidiOutActionTest, ScreenTexts)
{
    Open(0, 3);
    auto lcd = MakeAction(kMidiActionLcd, 2, -1);
    EXPECT_EQ(Perform(lcd, ParamValue("AB", 2)),
              (std::vector<Bytes> {{0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x04, 0x03, 0x60, 0x41, 0x42, 0xF7}}));
    const char twoNuls[3] = {0, 0, 'x'};
    EXPECT_TRUE(Perform(lcd, ParamValue(twoNuls, 3)).empty());
    const std::string longText(150, 'z');
    EXPECT_EQ(Perform(lcd, ParamValue(longText.data(), longText.size()))[0].size(), 109u);
    EXPECT_TRUE(Perform(lcd, 0.5f).empty());

    auto masked = MakeAction(kMidiActionLcd, 3, -1);
    masked.mSubCommandId = 4;
    const uint8_t data[2] = {0xC1, 0x42};
    EXPECT_EQ(Perform(masked, ParamValue(data, 2)),
              (std::vector<Bytes> {{0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, 0x03, 0x04, 0x41, 0x42, 0xF7}}));
    // The display parameter's default (1024 zero bytes, nothing drawn yet) is no screen; a colour
    // message (command 0, key 0, channels from 1) is one, and so is the empty text.
    const std::vector<uint8_t> untouched(1024, 0);
    EXPECT_TRUE(Perform(masked, ParamValue(untouched.data(), untouched.size())).empty());
    const uint8_t colour[6] = {0x00, 0x00, 0x01, 0x7F, 0x01, 0x00};
    EXPECT_EQ(Perform(masked, ParamValue(colour, 6)),
              (std::vector<Bytes> {{0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, 0x03, 0x04, 0x00, 0x00, 0x01, 0x7F, 0x01,
                                    0x00, 0xF7}}));
    EXPECT_EQ(Perform(masked, ParamValue(data, 0)),
              (std::vector<Bytes> {{0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, 0x03, 0x04, 0xF7}}));
}

TEST_F(MidiOutActionTest, ColourStringsPingAndProperties)
{
    Open(6, 1);
    auto rgb = MakeAction(kMidiActionSetLedColorString, 3, 9);
    rgb.mValueStrings = {"#FF8000,5"};
    EXPECT_EQ(Perform(rgb, 0.0f),
              (std::vector<Bytes> {{0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, 0x01, 0x03, 0x09, 127, 64, 1, 5, 0xF7}}));
    rgb.mValueStrings = {"#FF8000,x"};
    EXPECT_TRUE(Perform(rgb, 0.0f).empty()); // reported, and the port lock is free again
    auto ping = MakeAction(kMidiActionPing, 3, 2);
    ping.mSubCommandId = 0x20;
    EXPECT_EQ(Perform(ping, 0.0f), (std::vector<Bytes> {{0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, 0x01, 0x20, 0x02, 0xF7}}));

    auto property = MakeAction(kMidiActionSetProperty, 3, -1);
    property.mItemIds = {4, 0};
    property.mMultipleItems = true;
    property.mIndex = 2;
    const auto sent = Perform(property, 1.0f);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], (Bytes {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, 0x06, 0xFF, 0x00, 0x02, 0x7F, 0x00, 0xF7}));
}

TEST_F(MidiOutActionTest, UnknownVersionsAndKindsSendNothing)
{
    Open();
    EXPECT_TRUE(Perform(MakeAction(kMidiActionSetValue, 4, 1), 1.0f).empty());
    EXPECT_TRUE(Perform(MakeAction(11, 1, 1), 1.0f).empty());
    EXPECT_TRUE(Perform(MakeAction(kMidiActionPing, 1, 1), 1.0f).empty()); // no handler
    EXPECT_EQ(GetMidiActionHandler(kMidiActionSendCurrentValues, 1), nullptr);
}

TEST_F(MidiOutActionTest, NrpnBytesAndNrpnPermission)
{
    Open();
    auto nrpn = MakeAction(kMidiActionNrpn, 1, 300);
    // 0.5 is the centre 8192 (64 * 128).
    EXPECT_EQ(Perform(nrpn, 0.5f), (std::vector<Bytes> {{0xB0, 0x62, 0x2C}, {0xB0, 0x63, 0x02}, {0xB0, 0x26, 0x00}, {0xB0, 0x06, 0x40}}));
    EXPECT_EQ(Perform(nrpn, 2.0f)[3][2], 0x7F);
    EXPECT_EQ(Perform(nrpn, -1.0f)[3][2], 0x00);
    auto rpn = MakeAction(kMidiActionRpn, 1, 7);
    EXPECT_EQ(Perform(rpn, 0.0f)[0][1], 0x64);
    mManager.SetNrpnSendingAllowed(false);
    EXPECT_TRUE(Perform(nrpn, 0.5f).empty());
}

TEST_F(MidiOutActionTest, NrpnDataReadFromTheSynthesizerGoesBackUnchanged)
{
    // Every 14-bit value: read as the synthesizer sends it, then sent as an NRPN again.
    Open();
    const auto nrpn = MakeAction(kMidiActionNrpn, 1, 3);
    int changed = 0;
    for (uint16_t data = 0; data < 16384; ++data)
    {
        const std::vector<Bytes> sent = Perform(nrpn, NormalisedFrom14Bit(data));
        ASSERT_EQ(sent.size(), 4u);
        const int back = sent[3][2] * 128 + sent[2][2];
        changed += back != data ? 1 : 0;
        EXPECT_EQ(NormalisedTo14Bit(NormalisedFrom14Bit(data)), data);
    }
    EXPECT_EQ(changed, 0);
}

// A value and its 14-bit data, both ways: the ends, the centre (the synthesizer's 8192) and odd
// steps are exact; a value between two steps goes to the nearer one; out of range is limited.
TEST(MidiFourteenBitValues, ValuesAndTheirDataConvertBothWays)
{
    struct Case
    {
        float value;
        uint16_t data;
        bool both; // the data reads back as exactly the value
    };
    const Case cases[] = {
        {0.0f, 0, true},
        {0.5f, 8192, true},
        {1.0f, 16383, true},
        {0.25f, 4096, true},
        {0.75f, 12288, true},
        {1.0f / 16384.0f, 1, true},
        {8191.0f / 16384.0f, 8191, true},
        {8193.0f / 16384.0f, 8193, true},
        {12345.0f / 16384.0f, 12345, true},
        {16382.0f / 16384.0f, 16382, true},
        {0.1f, 1638, false},             // 1638.4
        {0.9f, 14746, false},            // 14745.6
        {16382.6f / 16384.0f, 16383, false},
        {2.0f, 16383, false},
        {-1.0f, 0, false},
        {NAN, 0, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NormalisedTo14Bit(c.value), c.data) << c.value;
        if (c.both)
        {
            EXPECT_EQ(NormalisedFrom14Bit(c.data), c.value) << c.data;
        }
    }
    // The bits above the 14 are not data.
    EXPECT_EQ(NormalisedFrom14Bit(0x4000 | 8192), 0.5f);
}

struct RpnCase
{
    float min, max, scale;
    std::string name, version;
    float value;
    bool ok;
    uint16_t data;
};

class MidiOutRpnConversionTest : public ::testing::TestWithParam<RpnCase>
{
};

TEST_P(MidiOutRpnConversionTest, ConvertsThroughTheMapping)
{
    const RpnCase& c = GetParam();
    ParamDescriptor descriptor;
    descriptor.mMapping.mMin = c.min;
    descriptor.mMapping.mMax = c.max;
    descriptor.mRpnScaleFactor = c.scale;
    descriptor.mName = c.name;
    uint16_t data = 0xABCD;
    EXPECT_EQ(ConvertParamValueToRpn(descriptor, data, c.version, 16384, c.value), c.ok);
    if (c.ok)
    {
        EXPECT_EQ(data, c.data);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MidiOutRpnConversionTest,
    ::testing::Values(RpnCase {0, 1, 1, "P", "", 1.0f, true, 8191}, RpnCase {0, 1, 1, "P", "", 0.5f, true, 4095},
                      RpnCase {0, 1, 1, "P", "", 0.25f, true, 2048}, RpnCase {0, 1, 1, "P", "", 0.0f, true, 0},
                      RpnCase {0, 1, 1, "P", "", 1.5f, false, 0}, RpnCase {0, 1, 1, "P", "", NAN, false, 0},
                      RpnCase {-1, 1, 1, "P", "", 0.0f, true, 8192}, RpnCase {-1, 1, 1, "P", "", 0.25f, true, 12288},
                      RpnCase {-1, 1, 1, "P", "", 0.5f, true, 0}, RpnCase {-1, 1, 1, "P", "", 1.0f, true, 8191},
                      RpnCase {0, 1, 2, "P", "", 1.0f, true, 16383},
                      // the raw polarity of old firmware: m = v = -0.5 -> 16384 - 4096
                      RpnCase {-1, 1, 1, "Lfo2_Polarity_B", "1.0.6.1", -0.5f, true, 12288},
                      // newer firmware: the value goes through the mapping (0 -> -1)
                      RpnCase {-1, 1, 1, "Lfo2_Polarity_B", "2.1.0", 0.0f, true, 8192},
                      RpnCase {-1, 1, 1, "Lfo2_Polarity_B", "1.0.6.1", 0.0f, true, 0},
                      RpnCase {-1, 1, 1, "Lfo2_Polarity_B", "2.1.0", -0.5f, false, 0},
                      RpnCase {-1, 1, 1, "Lfo2_Polarity_B", "1.0.6.1", -1.5f, false, 0},
                      // a normalised value is checked against 0 .. 1, not against the units
                      RpnCase {20, 20000, 1.0f / 20000.0f, "P", "", 0.5f, true, 4100},
                      RpnCase {20, 20000, 1.0f / 20000.0f, "P", "", 0.0f, true, 8},
                      RpnCase {20, 20000, 1.0f / 20000.0f, "P", "", 1.5f, false, 0},
                      RpnCase {0, 0.5f, 1, "P", "", 0.8f, true, 3276},
                      RpnCase {0, 0.5f, 1, "P", "", -0.1f, false, 0},
                      RpnCase {-1, 1, 1, "P", "", -0.5f, false, 0}));

TEST(MidiOutRpnInput, AssemblesRpnAndNrpn)
{
    MidiRPN rpn;
    EXPECT_FALSE(rpn.ProcessControlChange(101, 0, 0).mValid);
    EXPECT_FALSE(rpn.ProcessControlChange(100, 7, 0).mValid);
    const SRpnMessage first = rpn.ProcessControlChange(6, 64, 0);
    EXPECT_FALSE(first.mValid); // data LSB still missing
    const SRpnMessage done = rpn.ProcessControlChange(38, 0, 0);
    ASSERT_TRUE(done.mValid);
    EXPECT_EQ(done.mParameterNumber, 7);
    EXPECT_EQ(done.mValue, 8192);
    EXPECT_FALSE(done.mIsNrpn);
    // the number was cleared: data alone completes nothing
    EXPECT_FALSE(rpn.ProcessControlChange(6, 1, 0).mValid);
    EXPECT_FALSE(rpn.ProcessControlChange(38, 1, 0).mValid);

    rpn.ProcessControlChange(99, 2, 3);
    rpn.ProcessControlChange(98, 44, 3);
    rpn.ProcessControlChange(6, 5, 3);
    // another channel clears the data bytes (not the number) and switches
    EXPECT_FALSE(rpn.ProcessControlChange(38, 9, 4).mValid);
    const SRpnMessage nrpn = rpn.ProcessControlChange(6, 5, 4);
    ASSERT_TRUE(nrpn.mValid);
    EXPECT_TRUE(nrpn.mIsNrpn);
    EXPECT_EQ(nrpn.mParameterNumber, 300);
    EXPECT_EQ(nrpn.mValue, 5 * 128 + 9);
    EXPECT_EQ(nrpn.mChannel, 4);
}

TEST(MidiOutRpnConversionWide, FullScaleStaysInThePositiveHalf)
{
    // The preset words use the range 65536: full scale must not become 0x8000 (read back as -1).
    ParamDescriptor descriptor;
    uint16_t data = 0;
    ASSERT_TRUE(ConvertParamValueToRpn(descriptor, data, "", 65536, 1.0f));
    EXPECT_EQ(data, 0x7FFF);
    ASSERT_TRUE(ConvertParamValueToRpn(descriptor, data, "", 65536, 0.5f));
    EXPECT_EQ(data, 0x3FFF);
    descriptor.mMapping.mMin = -1.0f;
    ASSERT_TRUE(ConvertParamValueToRpn(descriptor, data, "", 65536, 0.0f));
    EXPECT_EQ(data, 0x8000); // -1.0 is the negative full scale
}
