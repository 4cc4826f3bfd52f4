// Whole reads and writes on host state streams.

#include "TestStreams.h"
#include "vst3/StateStream.h"

#include <gtest/gtest.h>

using namespace Korvane::Platform;

TEST(StateStream, AShortWriteIsAFailure)
{
    const std::string state(1000, 'x');
    LimitedStream full(2000);
    EXPECT_TRUE(WriteAll(&full, state));
    LimitedStream shortStream(999);
    EXPECT_FALSE(WriteAll(&shortStream, state));
    EXPECT_FALSE(WriteAll(nullptr, state));
}

TEST(StateStream, ReadsFromThePositionToTheEndWithinTheBound)
{
    Steinberg::MemoryStream stream;
    Steinberg::int32 written = 0;
    stream.write(const_cast<char*>("headerBODY"), 10, &written);
    stream.seek(6, Steinberg::IBStream::kIBSeekSet, nullptr);
    std::string bytes;
    ASSERT_TRUE(ReadRemaining(&stream, bytes));
    EXPECT_EQ(bytes, "BODY");
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    EXPECT_FALSE(ReadRemaining(&stream, bytes, 9));
    EXPECT_FALSE(ReadRemaining(nullptr, bytes));
}
