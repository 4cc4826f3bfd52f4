// The classic level meter (decibel scale, return to zero, smoothing, held and gliding peak,
// bar and edge painting) and its companions, the clip light and the peak readout.

#include "widgets/keyboards/KeyboardWidgetTestSupport.h"

#include "widgets/meters/VuMeter.h"
#include "widgets/meters/VuMeterClip.h"

#include <math/mapping/PotardMappingUtils.h>

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
using KeyboardTest::ImageStripSlider;

class ClassicMeter : public ImageStripSlider
{
protected:
    template <typename Widget = KJ::VuMeter>
    Widget* BuildWidget(const std::string& element)
    {
        EXPECT_NE(Build(element), 0) << mBuilder->GetLastError();
        return Find<Widget>("M");
    }
    /// Sets a parameter and tells the widget of it.
    template <typename Widget>
    void Set(Widget& widget, uint32_t id, float value)
    {
        P(id).value = value;
        widget.UpdateViewFromModel(id);
    }
};

TEST_F(ClassicMeter, AMeterWithoutAttributesFallsBackToZeroOnItsTimer)
{
    auto* meter = BuildWidget("<vumeter title=\"M\" param=\"Cutoff\" w=\"10\" h=\"100\"/>");
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->mVertical);
    EXPECT_TRUE(meter->mGoBackToZero);
    EXPECT_EQ(meter->mTicksToZero, 10);
    EXPECT_TRUE(meter->isTimerRunning());
    EXPECT_EQ(meter->mEdgeColour.getAlpha(), 0);
    EXPECT_EQ(meter->mPeakCursorSize, 3);
    const std::pair<float, float> levels[] = {{1.0f, 1.0f}, {0.1f, 0.5f}, {0.01f, 0.15f}, {0.0003f, 0.0f}};
    for (const auto& [value, level] : levels)
        EXPECT_NEAR(meter->DisplayLevel(value), level, 1e-5f) << value;
    meter->stopTimer();
    Set(*meter, 1, 1.0f);
    EXPECT_NEAR(meter->mLevel, 0.9f, 1e-5f) << "one step of the fall already taken";
    meter->UpdateMeter();
    EXPECT_NEAR(meter->mLevel, 0.9f, 1e-5f) << "held while the value stays";
    P(1).value = 0.0f;
    for (int run = 1; run <= 9; ++run)
    {
        meter->UpdateMeter();
        EXPECT_NEAR(meter->mLevel, 0.9f - 0.1f * static_cast<float>(run), 1e-4f) << run;
    }
    meter->UpdateMeter();
    EXPECT_FLOAT_EQ(meter->mLevel, 0.0f);
}

TEST_F(ClassicMeter, TimesBecomeWholeTicksAndAttributesWithoutShowPeakAreNotRead)
{
    auto* meter = BuildWidget("<vumeter title=\"M\" param=\"Cutoff\" time-to-zero=\"430\" peak-cursor-size=\"9\"/>");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->mTicksToZero, 10);
    EXPECT_EQ(meter->mPeakCursorSize, 3);
    auto* still = BuildWidget("<vumeter title=\"M\" param=\"Cutoff\" go-back-to-zero=\"0\" w=\"10\" h=\"100\"/>");
    ASSERT_NE(still, nullptr);
    EXPECT_FALSE(still->isTimerRunning());
    Set(*still, 1, 0.1f);
    EXPECT_NEAR(still->mLevel, 0.5f, 1e-5f) << "follows at once";
}

TEST_F(ClassicMeter, WithAPeakTheBarIsSmoothedAndThePeakHoldsThenMeetsIt)
{
    auto* meter = BuildWidget("<vumeter title=\"M\" param=\"Cutoff\" show-peak=\"1\" w=\"10\" h=\"100\"/>");
    ASSERT_NE(meter, nullptr);
    meter->stopTimer();
    Set(*meter, 1, 1.0f);
    EXPECT_FLOAT_EQ(meter->mLevel, 1.0f);
    Set(*meter, 1, 0.0f);
    EXPECT_NEAR(meter->mLevel, 0.8f, 1e-5f);
    meter->UpdateMeter();
    EXPECT_NEAR(meter->mLevel, 0.64f, 1e-5f);
    meter->UpdateMeter();
    EXPECT_NEAR(meter->mLevel, 0.512f, 1e-5f);

    auto* following = BuildWidget("<vumeter title=\"M\" param=\"Cutoff\" show-peak=\"1\" go-back-to-zero=\"0\" w=\"10\" h=\"100\"/>");
    ASSERT_NE(following, nullptr);
    following->stopTimer();
    Set(*following, 1, 1.0f);
    ASSERT_FLOAT_EQ(following->mPeak, 1.0f);
    Set(*following, 1, 0.1f); // half a bar from now on
    EXPECT_NEAR(following->mLevel, 0.5f, 1e-5f) << "without the return to zero the bar takes the value";
    for (int run = 2; run <= 8; ++run)
        following->UpdateMeter();
    EXPECT_FLOAT_EQ(following->mPeak, 1.0f) << "held";
    for (int run = 9; run <= 18; ++run)
        following->UpdateMeter();
    EXPECT_GT(following->mPeak, following->mLevel + 0.01f);
    EXPECT_LT(following->mPeak, 1.0f) << "gliding";
    following->UpdateMeter(); // run 19 = time-show-peak + time-to-zero - 1
    EXPECT_NEAR(following->mPeak, following->mLevel, 1e-4f);
}

TEST_F(ClassicMeter, ParameterMappingMeasuresFromTheBottomOfTheRange)
{
    Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName(P(5).mapping, "linear", 1, -60.0f, 6.0f);
    auto* meter = BuildWidget("<vumeter title=\"M\" param=\"Level\" use-param-mapping=\"1\" go-back-to-zero=\"0\"/>");
    ASSERT_NE(meter, nullptr);
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const auto& [value, level] : cases)
        EXPECT_NEAR(meter->DisplayLevel(value), level, 1e-5f) << value;
}

TEST_F(ClassicMeter, TheBarAndItsEdgeGrowFromTheirEnd)
{
    for (const bool invert : {false, true})
    {
        auto* meter = BuildWidget(std::string("<vumeter title=\"M\" param=\"Cutoff\" go-back-to-zero=\"0\" bg-color=\"#FF0000FF\""
                                              " edge-color=\"#FFFFFFFF\" invert=\"") +
                                  (invert ? "1" : "0") + "\" x=\"0\" y=\"0\" w=\"10\" h=\"100\"/>");
        ASSERT_NE(meter, nullptr);
        meter->UpdateLayout();
        Set(*meter, 1, 0.1f);
        const juce::Image picture = Render(*meter);
        const int edge = invert ? 48 : 51;
        const int bar = invert ? 20 : 80;
        const int empty = invert ? 80 : 20;
        EXPECT_EQ(picture.getPixelAt(5, edge).getARGB(), 0xFFFFFFFFu) << invert;
        EXPECT_EQ(picture.getPixelAt(5, bar).getARGB(), 0xFF0000FFu) << invert;
        EXPECT_NE(picture.getPixelAt(5, empty).getARGB(), 0xFF0000FFu) << invert;
    }
}

TEST_F(ClassicMeter, MissingImagesStopTheBuildAndAStripLooksForItsNumberedPeak)
{
    const std::string strip = Strip("meter", 10);
    auto* meter = BuildWidget("<vumeter title=\"M\" param=\"Cutoff\" image-nb=\"10\" fg-image=\"" + strip + "\"/>");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetImagePathOf("peak-image"), mFolder.path + "/meter10.png");
    EXPECT_TRUE(meter->mSegments.empty());
    EXPECT_EQ(Build("<vumeter title=\"M\" param=\"Cutoff\" fg-image=\"/nowhere/x.png\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Can't find image /nowhere/x.png for vumeter M"), std::string::npos);
    EXPECT_EQ(Build("<vumeter title=\"M\" param=\"Cutoff\" image-nb=\"4\" fg-image=\"/nowhere/x.png\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Can't find image strip /nowhere/x.png for vumeter M"), std::string::npos);
}

// ---- Clip light ------------------------------------------------------------------------------------------------

TEST_F(ClassicMeter, TheClipLightLightsAtTheThresholdAndGoesOutAfterItsResetTime)
{
    auto* clip = BuildWidget<KJ::VuMeterClip>("<vumeterclip title=\"M\" param=\"Cutoff\" reset-time=\"500\"/>");
    ASSERT_NE(clip, nullptr);
    Set(*clip, 1, 0.9989f);
    EXPECT_FALSE(clip->GetToggleState());
    Set(*clip, 1, 0.999f);
    EXPECT_TRUE(clip->GetToggleState());
    Set(*clip, 1, 0.5f);
    ASSERT_TRUE(clip->isTimerRunning());
    EXPECT_EQ(clip->getTimerInterval(), 500);
    clip->timerCallback();
    EXPECT_FALSE(clip->GetToggleState());
    EXPECT_FALSE(clip->isTimerRunning());
}

TEST_F(ClassicMeter, WithoutResetTimeOnlyAPressPutsTheClipLightOut)
{
    auto* clip = BuildWidget<KJ::VuMeterClip>("<vumeterclip title=\"M\" param=\"Cutoff\"/>");
    ASSERT_NE(clip, nullptr);
    Set(*clip, 1, 1.0f);
    Set(*clip, 1, 0.0f);
    EXPECT_TRUE(clip->GetToggleState());
    EXPECT_FALSE(clip->isTimerRunning());
    clip->mouseDown(At(*clip, {1, 1}, {1, 1}));
    EXPECT_FALSE(clip->GetToggleState());
    clip->mouseUp(At(*clip, {1, 1}, {1, 1}));
    EXPECT_FALSE(clip->GetToggleState()) << "a release never toggles";
}

TEST_F(ClassicMeter, TheResetModeChoosesTheResetTimeAndALitLightWaitsTheNewOne)
{
    auto* clip = BuildWidget<KJ::VuMeterClip>("<vumeterclip title=\"M\" param=\"Cutoff\">"
                                              "<multiple_params title=\"Peak\" param=\"Cutoff\"/>"
                                              "<multiple_params title=\"Reset Mode\" param=\"Steps\"/></vumeterclip>");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->mPeakParam, 1);
    EXPECT_EQ(clip->mResetModeParam, 3);
    const std::pair<float, int> modes[] = {{0.0f, 200}, {0.25f, 0}, {0.5f, 1500}, {0.75f, 3000}};
    for (const auto& [value, ms] : modes)
    {
        Set(*clip, 3, value);
        EXPECT_EQ(clip->mResetTime, ms) << value;
        EXPECT_EQ(clip->mAutoReset, ms > 0);
    }
    Set(*clip, 1, 1.0f);
    Set(*clip, 3, 0.0f); // 200 ms while lit
    ASSERT_TRUE(clip->isTimerRunning());
    EXPECT_EQ(clip->getTimerInterval(), 200) << "the new time, not the previous one";
}

// ---- Peak readout -------------------------------------------------------------------------------------------------

TEST(PeakReadout, TextsOfLevels)
{
    const std::tuple<float, bool, std::string> cases[] = {
        {0.0f, true, "-inf"}, {1.0f, true, "CLIP"}, {0.5f, true, "-6.0 dB\n"}, {0.5f, false, "-6.0\n"}, {0.1f, true, "-20.0 dB\n"},
    };
    for (const auto& [value, db, text] : cases)
        EXPECT_EQ(KJ::VuMeterPeakDisplay::TextOf(value, db), text) << value;
}

TEST_F(ClassicMeter, ThePeakReadoutKeepsAClipUntilDoubleClickedOrReset)
{
    auto* readout = BuildWidget<KJ::VuMeterPeakDisplay>("<vumeterpeak title=\"M\" param=\"Cutoff\"/>");
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->GetText(), "-inf");
    Set(*readout, 1, 1.0f);
    EXPECT_EQ(readout->GetText(), "CLIP");
    Set(*readout, 1, 0.5f);
    EXPECT_EQ(readout->GetText(), "CLIP");
    readout->mouseDoubleClick(At(*readout, {1, 1}, {1, 1}, juce::ModifierKeys::leftButtonModifier, false, 2));
    EXPECT_EQ(readout->GetText(), "-6.0 dB\n");

    auto* automatic = BuildWidget<KJ::VuMeterPeakDisplay>("<vumeterpeak title=\"M\" param=\"Steps\">"
                                                          "<multiple_params title=\"L\" param=\"Cutoff\"/>"
                                                          "<multiple_params title=\"R\" param=\"Level\"/></vumeterpeak>");
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(automatic->mResetModeParam, 3);
    Set(*automatic, 3, 0.5f); // mode 2: 1.5 s
    Set(*automatic, 1, 1.0f);
    P(5).value = 0.05f;
    Set(*automatic, 1, 0.1f);
    ASSERT_TRUE(automatic->isTimerRunning());
    EXPECT_EQ(automatic->getTimerInterval(), 1500);
    automatic->timerCallback();
    EXPECT_EQ(automatic->GetText(), "-20.0 dB\n") << "the highest of its levels";
}

} // namespace
