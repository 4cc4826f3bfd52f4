// The screenshot action: the synthesizer's screen streamed as parameter changes becomes a
// 256 × 64 grey picture written once, when its last pixel arrives.

#include "hardware/ScreenshotSaver.h"

#include "HardwareViewSupport.h"

#include "DeclarativeUI/SignalInfo.h"

#include <gtest/gtest.h>

#include <map>

using namespace Korvane::QuartonyxEditor;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
/// 1 the trigger, 2 the stream.
using ScreenParams = HardwareTest::MemoryParams;

class ScreenshotTest : public ::testing::Test
{
protected:
    ScreenshotTest() : mSaver("Screen", &mParams, 1, 2)
    {
        mFolder = juce::File::createTempFile("qnx-screens");
        mFolder.createDirectory();
        mSaver.SetOutputFolder(mFolder);
        SignalInfo info;
        if (mSaver.GetSignal("textChanged", info))
            boost::any_cast<StringSignal*>(info.value)->connect([this](const std::string& text) { texts.push_back(text); });
    }
    ~ScreenshotTest() override { mFolder.deleteRecursively(); }
    void Change(uint32_t id, float value)
    {
        mParams.values[id] = value;
        mSaver.UpdateViewFromModel(id);
    }
    int Pictures() const { return mFolder.getNumberOfChildFiles(juce::File::findFiles, "QuartonyxScreen_*.png"); }

    juce::ScopedJuceInitialiser_GUI mJuce;
    ScreenParams mParams;
    ScreenshotSaver mSaver;
    juce::File mFolder;
    std::vector<std::string> texts;
};
} // namespace

TEST_F(ScreenshotTest, AStreamAfterTheTriggerPaintsTwoPixelsPerChangeAndWritesOnePicture)
{
    Change(1, 0.5f);
    EXPECT_FALSE(mSaver.IsCapturing()) << "only a trigger of exactly 1 starts";
    EXPECT_FALSE(mSaver.GetImage().isValid()) << "no picture is held before a capture";
    Change(1, 1.0f);
    ASSERT_TRUE(mSaver.IsCapturing());
    ASSERT_TRUE(mSaver.GetImage().isValid());
    EXPECT_EQ(mSaver.GetImage().getWidth(), ScreenshotSaver::kWidth);
    EXPECT_EQ(mSaver.GetImage().getHeight(), ScreenshotSaver::kHeight);
    Change(2, 0.05f);
    EXPECT_EQ(mSaver.GetImage().getPixelAt(0, 0), juce::Colour(204, 204, 204)) << "0.05 × 4096 = 0xCC: two pixels of level 12";
    EXPECT_EQ(mSaver.GetImage().getPixelAt(1, 0), juce::Colour(204, 204, 204));
    Change(2, 1.0f);
    EXPECT_EQ(mSaver.GetImage().getPixelAt(2, 0), juce::Colour(0, 0, 0)) << "4096: the low byte is 0";
    for (int i = 2; i < ScreenshotSaver::kWidth * ScreenshotSaver::kHeight / 2; ++i)
        Change(2, 0.05f);
    EXPECT_FALSE(mSaver.IsCapturing());
    EXPECT_EQ(Pictures(), 1);
    EXPECT_TRUE(mSaver.GetLastFile().existsAsFile());
    Change(2, 0.05f);
    EXPECT_EQ(Pictures(), 1) << "changes after the last pixel write nothing";
    EXPECT_EQ(texts, std::vector<std::string>({"Transfering Screenshot", "Screenshot successfull"}));
    auto image = juce::ImageFileFormat::loadFrom(mSaver.GetLastFile());
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), ScreenshotSaver::kWidth);
    EXPECT_EQ(image.getHeight(), ScreenshotSaver::kHeight);
}

TEST_F(ScreenshotTest, ANewTriggerRestartsAtTheFirstPixel)
{
    Change(1, 1.0f);
    for (int i = 0; i < 300; ++i)
        Change(2, 0.05f);
    Change(1, 1.0f);
    Change(2, 0.0f);
    EXPECT_EQ(mSaver.GetImage().getPixelAt(0, 0), juce::Colour(0, 0, 0));
    EXPECT_EQ(Pictures(), 0);
}

TEST_F(ScreenshotTest, TwoPicturesInOneSecondAreTwoFilesAndAMissingFolderIsMade)
{
    const juce::File missing = mFolder.getChildFile("Desktop");
    mSaver.SetOutputFolder(missing);
    auto capture = [&](float value) {
        Change(1, 1.0f);
        for (int i = 0; i < ScreenshotSaver::kWidth * ScreenshotSaver::kHeight / 2; ++i)
            Change(2, value);
    };
    capture(0.05f);
    capture(0.0f);
    EXPECT_EQ(missing.getNumberOfChildFiles(juce::File::findFiles, "QuartonyxScreen_*.png"), 2);
    EXPECT_EQ(texts, std::vector<std::string>({"Transfering Screenshot", "Screenshot successfull",
                                               "Transfering Screenshot", "Screenshot successfull"}));
    auto last = juce::ImageFileFormat::loadFrom(mSaver.GetLastFile());
    ASSERT_TRUE(last.isValid());
    EXPECT_EQ(last.getPixelAt(0, 0), juce::Colour(0, 0, 0)) << "the second picture is its own";
}

TEST_F(ScreenshotTest, ACaptureDuringWhichIncomingMessagesWereLostIsNotSavedAndTheNextWholeOneIs)
{
    uint64_t lost = 7; // losses before the capture do not count
    mSaver.SetLossCounter([&] { return lost; });
    const int values = ScreenshotSaver::kWidth * ScreenshotSaver::kHeight / 2;
    Change(1, 1.0f);
    for (int i = 0; i < values; ++i)
    {
        if (i == values / 2)
            lost += 3; // the ring was full for a moment: those messages never came
        Change(2, 0.05f);
    }
    EXPECT_FALSE(mSaver.IsCapturing());
    EXPECT_EQ(Pictures(), 0);
    EXPECT_EQ(texts, std::vector<std::string>({"Transfering Screenshot", ScreenshotSaver::kLostDataText}));
    Change(1, 1.0f);
    for (int i = 0; i < values; ++i)
        Change(2, 0.05f);
    EXPECT_EQ(Pictures(), 1);
    EXPECT_EQ(texts.back(), "Screenshot successfull");
}
