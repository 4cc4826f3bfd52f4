#include <sysex/SysexFrames.h>

#include <gtest/gtest.h>

using namespace Korvane::Sysex;

TEST(SysexPacking, MsbFirstGroupsCarryTheHighBitsInAHeader)
{
    std::vector<uint8_t> bytes(64);
    bytes[0] = 0x80;
    for (size_t i = 1; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> packed(96, 0xAA);
    EXPECT_EQ(Pack7BitMsbFirst(bytes.data(), bytes.size(), packed.data(), packed.size()), 74u);
    EXPECT_EQ(packed[0], 0x01);
    EXPECT_EQ(packed[1], 0x00);
    EXPECT_EQ(packed[2], 0x01);
    std::vector<uint8_t> back(64);
    ASSERT_TRUE(Unpack7BitMsbFirst(packed.data(), packed.size(), back.data(), back.size()));
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(PackedSize(4096), 4682u);
    EXPECT_FALSE(Unpack7BitMsbFirst(packed.data(), 73, back.data(), 64)) << "too short a source is refused";
    EXPECT_EQ(Pack7BitMsbFirst(bytes.data(), bytes.size(), packed.data(), 73), 0u) << "capacity is respected";
}

TEST(SysexPacking, LsbLastRoundTripAndChecks)
{
    const uint8_t status[] = {0xFE};
    uint8_t packed[8];
    uint8_t checksum = 0;
    ASSERT_EQ(Pack7BitLsbLast(status, 1, packed, 8, checksum), 8);
    uint8_t out = 0;
    EXPECT_EQ(Unpack7BitLsbLast(packed, 1, 8, &out, checksum), 0);
    EXPECT_EQ(out, 0xFE);
    EXPECT_EQ(Unpack7BitLsbLast(packed, 1, 7, &out, checksum), -1);
    EXPECT_EQ(Unpack7BitLsbLast(packed, 1, 8, &out, static_cast<uint8_t>(checksum ^ 1)), -3);
}

TEST(SysexFrames, PackedAcknowledgementsParseAndPlainOnesAreRefused)
{
    uint8_t sequence = 0;
    uint8_t status = 0;
    std::string reason;
    const auto packed = BuildPackedAck(7, 1, 42, 0xFE);
    EXPECT_EQ(packed.size(), 19u);
    ASSERT_TRUE(ParsePackedAck(packed.data(), packed.size(), sequence, status, reason));
    EXPECT_EQ(sequence, 42);
    EXPECT_EQ(status, 0xFE);

    // The plain form (11 bytes) is not a packed acknowledgement: it is refused, never "accepted".
    const auto plain = BuildPlainAck(7, 1, 42, 0x00);
    EXPECT_FALSE(ParsePackedAck(plain.data(), plain.size(), sequence, status, reason));
    auto truncated = packed;
    truncated.erase(truncated.begin() + 12);
    EXPECT_FALSE(ParsePackedAck(truncated.data(), truncated.size(), sequence, status, reason));
    auto badChecksum = packed;
    badChecksum[9] ^= 0x01;
    EXPECT_FALSE(ParsePackedAck(badChecksum.data(), badChecksum.size(), sequence, status, reason));
}

TEST(SysexFrames, ParseFrameChecksLengthByteAndSevenBitPayload)
{
    const uint8_t payload[] = {1, 2, 3};
    auto frame = BuildFrame(7, 1, 5, kCommandChunk, payload, 3);
    Frame parsed;
    ASSERT_TRUE(ParseFrame(frame.data(), frame.size(), parsed));
    EXPECT_EQ(parsed.length, 3u);
    EXPECT_EQ(parsed.sequence, 5);
    auto overlong = frame;
    overlong[7] = 127;  // claims 127 payload bytes in a 13-byte message
    EXPECT_FALSE(ParseFrame(overlong.data(), overlong.size(), parsed));
    auto eightBit = frame;
    eightBit[9] = 0x81;
    EXPECT_FALSE(ParseFrame(eightBit.data(), eightBit.size(), parsed));
}

TEST(SysexFrames, SequenceCounterWraps)
{
    SetSequenceCounter(127);
    EXPECT_EQ(TakeSequenceNumber(), 127);
    EXPECT_EQ(TakeSequenceNumber(), 0);
}
