// Sample files read through libsndfile bound at run time: opening and closing, the channel
// reader's lists, and a library that cannot be bound.

#include "SampleTestFiles.h"

#include "Samples/sndfile_wrapper.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using Korvane::JuceKorvaneLib::sndfile_handle;
using Korvane::JuceKorvaneLib::sndfile_library;
namespace fs = std::filesystem;

namespace
{
class SampleFileReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = QnxTest::UniqueTempFolder("qnx_sndfile_");
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        sndfile_library::SetLibraryPath("");
        std::error_code ec;
        fs::remove_all(mFolder, ec);
    }
    std::string Wav(const std::string& name, int channels, int64_t frames, int rate = 48000)
    {
        const fs::path path = mFolder / name;
        SampleTestFiles::WriteWav(path, channels, frames, rate,
                                  [](int64_t f, int c) { return c == 0 ? 0.25 : (f % 2 ? -0.5 : 0.5); });
        return path.string();
    }

    fs::path mFolder;
};
} // namespace

TEST_F(SampleFileReaderTest, AHandleOpensClosesAndDescribesItsFile)
{
    sndfile_handle handle;
    handle.close();
    EXPECT_FALSE(handle.is_open()) << "closing a closed handle does nothing";

    ASSERT_TRUE(handle.open(Wav("mono.wav", 1, 1000, 44100)));
    EXPECT_TRUE(handle.is_open());
    EXPECT_EQ(handle.info().frames, 1000);
    EXPECT_EQ(handle.info().samplerate, 44100);
    EXPECT_EQ(handle.info().channels, 1);

    // The empty path closes the open file and keeps its description.
    EXPECT_TRUE(handle.open(""));
    EXPECT_FALSE(handle.is_open());
    EXPECT_EQ(handle.info().frames, 1000);

    // A second open closes the first; a caller's record is copied.
    ASSERT_TRUE(handle.open(Wav("a.wav", 2, 10)));
    SF_INFO mine {};
    ASSERT_TRUE(handle.open(Wav("b.wav", 2, 20), SFM_READ, &mine));
    EXPECT_EQ(mine.frames, 20);
    EXPECT_EQ(handle.info().frames, 20);

    // A refused file gives libsndfile's reason, through any handle.
    const fs::path forged = mFolder / "forged.wav";
    std::ofstream(forged, std::ios::binary) << "RIFF\xff\xff\xff\x7fWAVEfmt garbage";
    EXPECT_FALSE(handle.open(forged.string()));
    EXPECT_FALSE(handle.is_open());
    sndfile_handle other;
    EXPECT_FALSE(other.error_text().empty());
    EXPECT_EQ(other.error_text(), handle.error_text());
    EXPECT_FALSE(handle.open((mFolder / "missing.wav").string()));
}

TEST_F(SampleFileReaderTest, TheChannelReaderFillsOneListPerChannelUpToItsLimit)
{
    struct Case
    {
        const char* what;
        int channels;
        int64_t frames;
        uint64_t maxMs;
        bool sameList;
        bool ok;
        std::size_t firstSize;
        std::size_t secondSize;
    };
    const Case cases[] = {
        {"mono", 1, 1000, 0, false, true, 1000, 7},
        {"stereo in blocks of 512", 2, 1000, 0, false, true, 1000, 1000},
        {"stereo cut at 250 ms", 2, 48000, 250, false, true, 12000, 12000},
        {"empty mono", 1, 0, 0, false, true, 0, 7},
        {"empty stereo", 2, 0, 0, false, true, 0, 0},
        {"one list twice holds the second channel", 2, 600, 0, true, true, 600, 600},
        {"three channels", 3, 100, 0, false, false, 7, 7},
    };
    for (const Case& c : cases)
    {
        sndfile_handle handle;
        ASSERT_TRUE(handle.open(Wav(std::string(c.what) + ".wav", c.channels, c.frames))) << c.what;
        std::vector<float> first(7, 9.0f), second(7, 9.0f);
        EXPECT_EQ(handle.read_channels(first, c.sameList ? first : second, c.maxMs), c.ok) << c.what;
        EXPECT_EQ(first.size(), c.firstSize) << c.what;
        if (!c.sameList)
        {
            EXPECT_EQ(second.size(), c.secondSize) << c.what;
        }
        if (c.channels == 1 && c.frames > 0)
        {
            EXPECT_NEAR(first.back(), 0.25f, 1e-3f) << c.what;
        }
        if (c.channels == 2 && c.frames > 0)
        {
            EXPECT_NEAR(first[1], c.sameList ? -0.5f : 0.25f, 1e-3f) << c.what;
            EXPECT_NEAR((c.sameList ? first : second)[0], 0.5f, 1e-3f) << c.what;
        }
    }
}

TEST_F(SampleFileReaderTest, AMissingLibraryFailsTheOpenWithItsReasonAndIsTriedAgainLater)
{
    const std::string file = Wav("mono.wav", 1, 100);
    sndfile_library::SetLibraryPath((mFolder / "libsndfile-missing.so").string());
    sndfile_handle handle;
    EXPECT_NO_THROW(EXPECT_FALSE(handle.open(file)));
    EXPECT_NE(handle.error_text().find("unable to load libsndfile at "), std::string::npos) << handle.error_text();
    EXPECT_EQ(sndfile_library::Get(), nullptr);
    std::vector<float> first, second;
    EXPECT_FALSE(handle.read_channels(first, second));

    // A library without the entry points fails the same way.
    sndfile_library::SetLibraryPath("libm.so.6");
    EXPECT_FALSE(handle.open(file));
    EXPECT_NE(handle.error_text().find("sf_open"), std::string::npos);

    sndfile_library::SetLibraryPath(sndfile_library::kSystemLibrary);
    EXPECT_TRUE(handle.open(file));
}
