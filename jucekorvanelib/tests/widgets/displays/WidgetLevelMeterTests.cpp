// The level meters with ballistics: the fixed curve, the 40 ms ticks of the level and the peak,
// the drawn meter's bands, clipping, cursor and repaint decisions, and the image meter's frames.

#include "widgets/keyboards/KeyboardWidgetTestSupport.h"

#include "widgets/meters/VuMeterViews.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;
using KeyboardTest::Filled;
using KeyboardTest::ImageStripSlider;
using KeyboardTest::WritePng;

class LevelMeter : public ImageStripSlider
{
protected:
    template <typename Meter = KJ::SoftVuMeter>
    Meter* BuildMeter(const std::string& element)
    {
        EXPECT_NE(Build(element), 0) << mBuilder->GetLastError();
        return Find<Meter>("M");
    }
    /// Sets the level parameter and lets the meter pick it up.
    template <typename Meter>
    void Set(Meter& meter, float value)
    {
        P(1).value = value;
        meter.UpdateViewFromModel(1);
    }
};

TEST(LevelMeterCurve, AmplitudesAndDecibelsMapOntoTheFixedCurve)
{
    const std::pair<float, float> amplitudes[] = {{1.0f, 1.0f}, {0.1f, 0.5f}, {0.001f, 0.05f}, {0.0003f, 0.0f},
                                                  {2.0f, 1.150515f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const auto& [a, position] : amplitudes)
        EXPECT_NEAR(KJ::IVuMeter::AmplitudeToPosition(a), position, 1e-5f) << a;
}

TEST_F(LevelMeter, DecibelsBecomePositionsOnTheCurveOrThroughTheParameter)
{
    auto* meter = BuildMeter("<softvumeter title=\"M\" param=\"Cutoff\" w=\"20\" h=\"100\"/>");
    ASSERT_NE(meter, nullptr);
    const std::pair<float, float> decibels[] = {{0.0f, 1.0f}, {-20.0f, 0.5f}, {-70.0f, 0.0f}, {1.0f, 1.025f}, {-45.0f, 0.1125f}};
    for (const auto& [db, position] : decibels)
        EXPECT_NEAR(meter->DbToPosition(db), position, 1e-5f) << db;
    auto* mapped = BuildMeter("<softvumeter title=\"M\" param=\"Level\" vu-mapping=\"param\" w=\"20\" h=\"100\"/>");
    ASSERT_NE(mapped, nullptr);
    EXPECT_NEAR(mapped->DbToPosition(25.0f), 0.25f, 1e-5f) << "Level shows 0..100";
    EXPECT_FLOAT_EQ(mapped->DbToPosition(-5.0f), 0.0f);
    EXPECT_FLOAT_EQ(mapped->DbToPosition(500.0f), 1.0f);
}

TEST_F(LevelMeter, AttributesSetTheBallisticsInWholeTicks)
{
    struct Case
    {
        std::string attributes;
        int release, hold, peakRelease;
        bool peak, timer;
    } cases[] = {
        {"", 10, 10, 10, false, true},
        {" release-time=\"30\"", 0, 10, 0, false, false},
        {" release-time=\"200\"", 5, 10, 5, false, true},
        {" release-time=\"79\" peak-cursor-size=\"3\"", 1, 10, 1, true, true},
        {" release-time=\"0\" peak-hold-time=\"0\" peak-cursor-size=\"3\"", 0, 0, 0, false, false},
        {" peak-release-time=\"1000\"", 10, 10, 25, false, true},
    };
    for (const auto& c : cases)
    {
        auto* meter = BuildMeter("<softvumeter title=\"M\" param=\"Cutoff\"" + c.attributes + " w=\"20\" h=\"100\"/>");
        ASSERT_NE(meter, nullptr);
        meter->UpdateAfterChildrenLoading();
        EXPECT_TRUE(meter->mVertical);
        EXPECT_EQ(meter->mReleaseTicks, c.release) << c.attributes;
        EXPECT_EQ(meter->mPeakHoldTicks, c.hold) << c.attributes;
        EXPECT_EQ(meter->mPeakReleaseTicks, c.peakRelease) << c.attributes;
        EXPECT_EQ(meter->mPeakEnabled, c.peak) << c.attributes;
        EXPECT_EQ(meter->isTimerRunning(), c.timer) << c.attributes;
    }
    EXPECT_EQ(Build("<softvumeter title=\"M\" param=\"Cutoff\" vu-mapping=\"PPM\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("vu-mappingargument for component Mis not a valid vu-meter mapping."), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(LevelMeter, TheLevelRisesAtOnceAndFallsAtTheReleaseSpeed)
{
    auto* meter = BuildMeter("<softvumeter title=\"M\" param=\"Cutoff\" vu-mapping=\"param\" w=\"20\" h=\"100\"/>");
    ASSERT_NE(meter, nullptr);
    meter->UpdateAfterChildrenLoading();
    meter->stopTimer();
    meter->startTimer(KJ::IVuMeter::kTickMs); // ticks are driven by hand below
    Set(*meter, 1.0f);
    EXPECT_FLOAT_EQ(meter->mLevel, 0.0f) << "the timer picks the target up";
    meter->Tick();
    EXPECT_FLOAT_EQ(meter->mLevel, 1.0f);
    Set(*meter, 0.0f);
    for (int i = 1; i <= 10; ++i)
    {
        meter->Tick();
        EXPECT_NEAR(meter->mLevel, 1.0f - 0.1f * static_cast<float>(i), 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(meter->mLevel, 0.0f);
    // Above full scale: one step snaps to 1, then the fall goes on.
    meter->mLevel = 1.5f;
    Set(*meter, 0.5f);
    meter->Tick();
    EXPECT_FLOAT_EQ(meter->mLevel, 1.0f);
    meter->Tick();
    EXPECT_NEAR(meter->mLevel, 0.9f, 1e-5f);
    meter->stopTimer();
}

TEST_F(LevelMeter, WithoutReleaseEveryChangeShowsAtOnce)
{
    auto* meter = BuildMeter("<softvumeter title=\"M\" param=\"Cutoff\" vu-mapping=\"param\" release-time=\"30\" w=\"20\" h=\"100\"/>");
    ASSERT_NE(meter, nullptr);
    meter->UpdateAfterChildrenLoading();
    ASSERT_FALSE(meter->isTimerRunning());
    Set(*meter, 0.7f);
    EXPECT_FLOAT_EQ(meter->mLevel, 0.7f);
    Set(*meter, 0.2f);
    EXPECT_FLOAT_EQ(meter->mLevel, 0.2f);
}

TEST_F(LevelMeter, ThePeakHoldsThenFalls)
{
    auto* meter = BuildMeter("<softvumeter title=\"M\" param=\"Cutoff\" vu-mapping=\"param\" peak-cursor-size=\"4\""
                             " release-time=\"400\" peak-release-time=\"400\" w=\"20\" h=\"100\"/>");
    ASSERT_NE(meter, nullptr);
    meter->UpdateAfterChildrenLoading();
    EXPECT_FLOAT_EQ(meter->mPeakCursorFraction, 0.04f);
    meter->mTarget = 1.0f;
    meter->Tick();
    EXPECT_FLOAT_EQ(meter->mPeak, 1.0f);
    EXPECT_EQ(meter->mHoldCounter, 10);
    meter->mTarget = 0.0f;
    for (int i = 0; i < 10; ++i)
        meter->Tick();
    EXPECT_FLOAT_EQ(meter->mPeak, 1.0f) << "held for 10 ticks";
    meter->Tick();
    EXPECT_NEAR(meter->mPeak, 0.9f, 1e-5f);
    meter->mTarget = 0.9f;
    meter->Tick();
    EXPECT_EQ(meter->mHoldCounter, 10) << "a peak matched again starts a new hold";
    meter->stopTimer();
}

// ---- Drawn meter -------------------------------------------------------------------------------------------

TEST_F(LevelMeter, BandsFollowTheThresholdsAndClippingTakesThemOver)
{
    auto* meter = BuildMeter(
        "<softvumeter title=\"M\" param=\"Cutoff\" fg-color=\"#FF0000FF\" bg-color=\"#FF000000\" separation-thickness=\"0\""
        " release-time=\"0\" w=\"10\" h=\"100\">"
        "<optionalcolor color=\"#FF00FF00\" threshold=\"-20\"/><optionalcolor color=\"#FFFF0000\" threshold=\"-6\"/>"
        "<optionalclippingcolor color=\"#FFFFFF00\" threshold=\"0\"/></softvumeter>");
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(meter->mThresholds.size(), 2u);
    EXPECT_NEAR(meter->mThresholds[1].threshold, 0.85f, 1e-5f);
    meter->mLevel = 0.8f;
    juce::Image picture = Render(*meter);
    const auto at = [&](int y) { return picture.getPixelAt(5, y).getARGB(); };
    EXPECT_EQ(at(90), 0xFF0000FFu) << "base band 0 .. 0.5";
    EXPECT_EQ(at(40), 0xFF00FF00u) << "green band 0.5 .. 0.8";
    EXPECT_EQ(at(10), 0xFF000000u) << "background above the level";
    meter->mLevel = 0.95f;
    picture = Render(*meter);
    EXPECT_EQ(at(10), 0xFFFF0000u) << "red band from 0.85";
    meter->mLevel = 1.0f;
    picture = Render(*meter);
    EXPECT_EQ(at(90), 0xFFFFFF00u) << "clipping: every band in the clipping colour";
    EXPECT_EQ(at(2), 0xFFFFFF00u);
}

TEST_F(LevelMeter, ThePeakCursorSitsAtThePeakInTheColourOfItsBand)
{
    auto* meter = BuildMeter("<softvumeter title=\"M\" param=\"Cutoff\" fg-color=\"#FF0000FF\" bg-color=\"#FF000000\""
                             " peak-cursor-size=\"4\" w=\"10\" h=\"100\">"
                             "<optionalcolor color=\"#FF00FF00\" threshold=\"-20\"/><optionalcolor color=\"#FFFF0000\" threshold=\"-6\"/>"
                             "</softvumeter>");
    ASSERT_NE(meter, nullptr);
    meter->UpdateAfterChildrenLoading();
    meter->stopTimer();
    meter->mLevel = 0.2f;
    meter->mPeak = 0.7f;
    EXPECT_EQ(meter->GetPeakCursorBounds(0.7f), juce::Rectangle<int>(0, 28, 10, 4));
    const juce::Image picture = Render(*meter);
    EXPECT_EQ(picture.getPixelAt(5, 30).getARGB(), 0xFF00FF00u) << "0.7 lies in the green band";
    EXPECT_EQ(picture.getPixelAt(5, 20).getARGB(), 0xFF000000u);
}

TEST_F(LevelMeter, TheDrawnMeterRepaintsOnlyWhenAPixelChanges)
{
    auto* meter = BuildMeter("<softvumeter title=\"M\" param=\"Cutoff\" w=\"10\" h=\"100\"/>");
    ASSERT_NE(meter, nullptr);
    EXPECT_FALSE(meter->NeedsRepaint(false, 0.501f, 0.505f)) << "same pixel row";
    EXPECT_TRUE(meter->NeedsRepaint(false, 0.5f, 0.52f));
    EXPECT_TRUE(meter->NeedsRepaint(false, 0.001f, 0.0f)) << "back to empty always shows";
    EXPECT_EQ(KJ::SoftVuMeter::Lightened(juce::Colour(0xFF000080u), 1.0f), juce::Colour(0xFF7F7FBFu));
}

TEST_F(LevelMeter, TheThresholdSlotMovesABandAndIgnoresOtherIndices)
{
    auto* meter = BuildMeter("<softvumeter title=\"M\" param=\"Cutoff\" w=\"10\" h=\"100\">"
                             "<optionalcolor color=\"#FF00FF00\" threshold=\"-20\"/></softvumeter>");
    ASSERT_NE(meter, nullptr);
    DUI::SignalInfo info;
    ASSERT_TRUE(meter->GetSlot("SetOptionalColorThresholdDB", info));
    auto slot = boost::any_cast<std::function<void(double, int)>>(info.value);
    slot(0.0, 0);
    EXPECT_FLOAT_EQ(meter->mThresholds[0].threshold, 1.0f);
    slot(-20.0, 1);
    EXPECT_FLOAT_EQ(meter->mThresholds[0].threshold, 1.0f);
}

TEST_F(LevelMeter, AColourChildWithoutColourStopsTheBuild)
{
    EXPECT_EQ(Build("<softvumeter title=\"M\" param=\"Cutoff\"><optionalcolor threshold=\"-20\"/></softvumeter>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (color) required not defined"), std::string::npos) << mBuilder->GetLastError();
}

// ---- Image meter -----------------------------------------------------------------------------------------------

TEST_F(LevelMeter, AnImageMeterStepsThroughItsFramesAndPlacesItsPeak)
{
    const std::string strip = Strip("meter_10", 10, 10, 100);
    const std::string peak = Image("peak.png", Filled(juce::Colours::white, 10, 10));
    auto* meter = BuildMeter<KJ::ImageVuMeter>("<imagevumeter title=\"M\" param=\"Cutoff\" vu-mapping=\"param\" image-nb=\"10\" release-time=\"0\""
                                               " fg-image=\"" + strip + "\" peak-image=\"" + peak + "\" w=\"10\" h=\"90\"/>");
    ASSERT_NE(meter, nullptr);
    meter->UpdateAfterChildrenLoading();
    meter->stopTimer();
    EXPECT_TRUE(meter->mPeakEnabled);
    EXPECT_TRUE(meter->mPeakFrames.empty()) << "one peak image";
    meter->mTarget = 0.95f;
    meter->Tick();
    meter->mTarget = 0.55f;
    meter->Tick();
    EXPECT_EQ(meter->mLevelFrame, 6);
    EXPECT_EQ(meter->mPeakFrame, 8);
    EXPECT_FALSE(meter->NeedsRepaint(false, 0.55f, 0.56f)) << "same frame";
    EXPECT_TRUE(meter->NeedsRepaint(false, 0.55f, 0.65f));
    const juce::Image picture = Render(*meter);
    EXPECT_EQ(picture.getPixelAt(5, 5).getARGB(), 0xFFFFFFFFu) << "the peak over the top ninth";
    EXPECT_EQ(picture.getPixelAt(5, 50).getRed(), KeyboardTest::FrameColour(6).getRed()) << "level frame 6";
}

TEST_F(LevelMeter, ASingleImageMeterRevealsItsLowerPart)
{
    juce::Image two(juce::Image::ARGB, 10, 100, true);
    {
        juce::Graphics g(two);
        g.setColour(juce::Colours::red);
        g.fillRect(0, 0, 10, 50);
        g.setColour(juce::Colours::blue);
        g.fillRect(0, 50, 10, 50);
    }
    const std::string image = Image("bar.png", two);
    auto* meter = BuildMeter<KJ::ImageVuMeter>("<imagevumeter title=\"M\" param=\"Cutoff\" vu-mapping=\"param\" release-time=\"0\""
                                               " peak-hold-time=\"0\" fg-image=\"" + image + "\" w=\"10\" h=\"100\"/>");
    ASSERT_NE(meter, nullptr);
    Set(*meter, 0.5f);
    const juce::Image picture = Render(*meter);
    EXPECT_EQ(picture.getPixelAt(5, 75).getARGB(), 0xFF0000FFu);
    EXPECT_EQ(picture.getPixelAt(5, 25).getAlpha(), 0);
    EXPECT_EQ(Build("<imagevumeter title=\"M\" param=\"Cutoff\" image-nb=\"4\"/>"), 0) << "no image at all";
    EXPECT_NE(mBuilder->GetLastError().find("Can't find image 4 for vumeter M"), std::string::npos) << mBuilder->GetLastError();
}

// ---- End to end ----------------------------------------------------------------------------------------------------

TEST_F(LevelMeter, AMeterLightsAtFullScaleAndFallsDarkAfterItsReleaseTime)
{
    auto* meter = BuildMeter("<softvumeter title=\"M\" param=\"Cutoff\" fg-color=\"#FF00FF00\" bg-color=\"#FF000000\""
                             " x=\"0\" y=\"0\" w=\"10\" h=\"100\"/>");
    ASSERT_NE(meter, nullptr);
    meter->UpdateAfterChildrenLoading();
    ASSERT_TRUE(meter->isTimerRunning());
    const auto lit = [&] { return Render(*meter).getPixelAt(5, 3).getGreen() > 200; };
    // The meter moves on its 40 ms timer: each step waits for the ticks it needs, however late a
    // loaded machine runs the message loop, and the release is counted in ticks, not in time.
    std::vector<float> levels;
    const auto runUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 30000 && !done(); ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
            if (levels.empty() || levels.back() != meter->mLevel)
                levels.push_back(meter->mLevel);
        }
        return done();
    };
    Set(*meter, 1.0f);
    ASSERT_TRUE(runUntil([&] { return meter->mLevel >= 1.0f; })) << "the next tick takes the level up at once";
    EXPECT_TRUE(lit()) << "lit near the top at 1.0 (0 dB)";
    Set(*meter, 0.0f);
    levels.clear();
    ASSERT_TRUE(runUntil([&] { return meter->mLevel <= 0.0f; }));
    EXPECT_FLOAT_EQ(meter->mLevel, 0.0f);
    // The default 400 ms: ten steps of a tenth, so the fall is seen on its way down.
    EXPECT_GE(std::count_if(levels.begin(), levels.end(), [](float level) { return level > 0.0f && level < 1.0f; }), 1)
        << "the level fell at once";
    for (float level : levels)
        EXPECT_NEAR(level, std::round(level * 10.0f) / 10.0f, 1e-4f) << "a step of a tenth per tick";
    EXPECT_FALSE(lit());
    EXPECT_EQ(Render(*meter).getPixelAt(5, 97).getGreen(), 0) << "dark to the bottom";
}

} // namespace
