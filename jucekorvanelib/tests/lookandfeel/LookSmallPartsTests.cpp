#include "namechecks/CheckConfigName.h"
#include "graphics/SysexMessage.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;

namespace
{
std::vector<uint8_t> Bytes(const juce::MidiMessage& m)
{
    return {m.getRawData(), m.getRawData() + m.getRawDataSize()};
}

TEST(SysexFraming, StartAndEndBytes)
{
    std::vector<uint8_t> started {0xF0, 0x43, 0x10};
    auto m = BuildSysexMessage(started);
    EXPECT_EQ(Bytes(m), (std::vector<uint8_t> {0xF0, 0x43, 0x10, 0xF7}));
    EXPECT_EQ(started, Bytes(m));
    EXPECT_EQ(m.getTimeStamp(), 0.0);
    std::vector<uint8_t> bare {0x43, 0x10};
    EXPECT_EQ(Bytes(BuildSysexMessage(bare)), (std::vector<uint8_t> {0xF0, 0x43, 0x10, 0xF7}));
    std::vector<uint8_t> only {0xF0};
    EXPECT_EQ(Bytes(BuildSysexMessage(only)), (std::vector<uint8_t> {0xF0, 0xF7}));
    std::vector<uint8_t> empty;
    EXPECT_EQ(Bytes(BuildSysexMessage(empty)), (std::vector<uint8_t> {0xF0, 0xF7}));
    std::vector<uint8_t> longBody(300, 0x11);
    EXPECT_EQ(BuildSysexMessage(longBody).getRawDataSize(), 302);
    std::vector<uint8_t> longStarted(300, 0x11);
    longStarted[0] = 0xF0;
    EXPECT_EQ(BuildSysexMessage(longStarted).getRawDataSize(), 301);
}

TEST(ConfigName, Rules)
{
    std::string message = "unchanged";
    EXPECT_TRUE(CheckConfigName("Lead (take 2) & Pad's", 32, message));
    EXPECT_EQ(message, "unchanged");
    EXPECT_TRUE(CheckConfigName("abcd", 4, message));
    EXPECT_FALSE(CheckConfigName("abcde", 4, message));
    EXPECT_EQ(message, "The name's length cannot exceed 4 characters");
    EXPECT_FALSE(CheckConfigName("", -1, message));
    EXPECT_EQ(message, "The name's length cannot exceed -1 characters");
    EXPECT_FALSE(CheckConfigName("", 10, message));
    EXPECT_EQ(message, "Please enter a name for this config");
    for (const char* bad : {"a/b", "a:b", "caf\xC3\xA9"})
    {
        EXPECT_FALSE(CheckConfigName(bad, 10, message)) << bad;
        EXPECT_EQ(message, "Please use alphanumeric characters or any of ' _-.&(){}[]'");
    }
    EXPECT_FALSE(CheckConfigName("toolong/", 3, message));
    EXPECT_EQ(message, "The name's length cannot exceed 3 characters");
}
} // namespace
