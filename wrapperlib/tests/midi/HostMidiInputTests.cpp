// What of the host's MIDI input reaches parameters: the channel listened to, the MPE zone on
// either side of the channels, and the per-channel keys of pressure, pitch bend and slide.

#include <VST3/host/HostMidiInput.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>

using Korvane::WrapperLib::HostMidiInput;
using Korvane::WrapperLib::MpeSettings;

TEST(HostMidiInputTest, TheChannelSettingListensToEveryChannelOrToOne)
{
    HostMidiInput input;
    for (int32_t channel = 0; channel < 16; ++channel)
        EXPECT_TRUE(input.Listens(channel)) << "setting 0 listens to channel " << channel;
    input.SetInputChannel(3);
    for (int32_t channel = 0; channel < 16; ++channel)
        EXPECT_EQ(input.Listens(channel), channel == 2) << "setting 3, channel " << channel;
}

TEST(HostMidiInputTest, TheMpeZoneIsTheMasterChannelAndItsNoteChannels)
{
    struct Case
    {
        int32_t mMaster;
        int32_t mNoteChannels;
        int32_t mFirstInZone;
        int32_t mLastInZone;
    };
    for (const Case& zone : {Case {0, 15, 0, 15}, Case {0, 3, 0, 3}, Case {15, 3, 12, 15}, Case {15, 15, 0, 15}})
    {
        HostMidiInput input;
        input.SetMpe(MpeSettings {true, zone.mMaster, zone.mNoteChannels, 74});
        for (int32_t channel = 0; channel < 16; ++channel)
            EXPECT_EQ(input.OutsideMpeZone(channel), channel < zone.mFirstInZone || channel > zone.mLastInZone)
                << "master " << zone.mMaster << ", " << zone.mNoteChannels << " note channels, channel " << channel;
    }
}

TEST(HostMidiInputTest, PressureBendAndSlideGoToTheKeysOfTheirChannel)
{
    using Key = std::optional<std::pair<int32_t, int32_t>>;
    HostMidiInput input;
    input.SetMpe(MpeSettings {true, 0, 15, 11});
    struct Case
    {
        int32_t mChannel;
        int32_t mController;
        Key mKey;
    };
    for (const Case& message : {Case {0, 128, std::make_pair(-1, 128)}, Case {2, 129, std::make_pair(2, 129)},
                                Case {2, 11, std::make_pair(2, 74)}, Case {2, 74, std::nullopt},
                                Case {5, 7, std::nullopt}})
        EXPECT_EQ(input.MpeKey(message.mChannel, message.mController), message.mKey)
            << "channel " << message.mChannel << ", controller " << message.mController;
}

// The settings are kept together in one word that any thread reads whole: each one comes back
// as it was set (out of range: at the nearest end of what the word keeps), and setting one
// part leaves the other as it was.
TEST(HostMidiInputTest, EverySettingReadsBackAsSetAndOneChangeLeavesTheOthers)
{
    struct Case
    {
        int32_t mChannelSetting;
        MpeSettings mSet;
        MpeSettings mRead;
    };
    const Case cases[] = {
        {0, MpeSettings {}, MpeSettings {}},
        {16, MpeSettings {true, 15, 1, 119}, MpeSettings {true, 15, 1, 119}},
        {3, MpeSettings {false, 0, 15, 0}, MpeSettings {false, 0, 15, 0}},
        {-1, MpeSettings {true, -3, 16383, -16384}, MpeSettings {true, -3, 16383, -16384}},
        {100000, MpeSettings {true, 70000, -70000, 74}, MpeSettings {true, 16383, -16384, 74}},
    };
    for (const Case& k : cases)
    {
        HostMidiInput input;
        input.SetInputChannel(k.mChannelSetting);
        input.SetMpe(k.mSet);
        const int32_t channel = std::clamp(k.mChannelSetting, -16384, 16383);
        EXPECT_EQ(input.InputChannel(), channel) << "setting " << k.mChannelSetting;
        EXPECT_EQ(input.Mpe(), k.mRead) << "setting " << k.mChannelSetting;
        input.SetInputChannel(5);
        EXPECT_EQ(input.Mpe(), k.mRead) << "the channel setting leaves MPE as it was";
        input.SetMpe(MpeSettings {});
        EXPECT_EQ(input.InputChannel(), 5) << "MPE leaves the channel setting as it was";
        EXPECT_EQ(input.Settings().mMpe, MpeSettings {});
    }
}
