// The multi-band equaliser: the three band prototypes' landmarks (also at a frequency or Q of 0),
// the logarithmic grid and the point places of a 301-column widget, the flat curve, and its
// points: a drag, a Q drag by the gain's sign and a double click each one host gesture with
// values inside 0 … 1, the pressed band selected; nodes it cannot read refused.

#include "widgets/envelopes/EnvelopeTestSupport.h"
#include "actions/UIActionTestSupport.h"

#include "widgets/effectScreens/MultiBandEQ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using EnvelopeTest::Mouse;
using UIActionTest::ActionWindow;
namespace KJ = Korvane::JuceKorvaneLib;
using KJ::Band;

namespace
{
/// EditedBand (id 1, three values) and three bands with built-in mappings: a low shelf (10,
/// 11), a peak (20 … 23 with Q and Active) and a high shelf (30, 31), every gain at 0 dB.
class MultiBand : public ::testing::Test
{
protected:
    MultiBand()
    {
        window.Model().Add(1, "Edited", {"0", "1", "2"}, 0.0f);
        for (uint32_t id : {10u, 20u, 30u})
            window.Model().Add(id, "F" + std::to_string(id), {}, 0.5f);
        for (uint32_t id : {11u, 21u, 31u})
            window.Model().Add(id, "G" + std::to_string(id), {}, 0.5f);
        window.Model().Add(22, "Q22", {}, 0.5f);
        window.Model().Add(23, "A23", {}, 1.0f);
    }

    static std::string BandNode(const std::string& type, uint32_t freq, uint32_t gain, const std::string& extra = {})
    {
        return R"(<band type=")" + type + R"(" default-freq-mapping="1" default-gain-mapping="1" default-q-mapping="1">)" +
               R"(<multiple_params title="Freq" param="F)" + std::to_string(freq) + R"("/><multiple_params title="Gain" param="G)" +
               std::to_string(gain) + R"("/>)" + extra + "</band>";
    }

    KJ::MultiBandEQ* Build(const std::string& attributes = {}, const std::string& bands = {})
    {
        const std::string xml =
            R"(<multibandeq title="MB" x="0" y="0" w="301" h="101" fg-color="#FF00FF00" bg-color="#FF000000" grid-color="#80FFFFFF" )" +
            attributes + R"(><multiple_params title="EditedBand" param="Edited"/>)" +
            (bands.empty() ? BandNode("LowShelf", 10, 11) +
                                 BandNode("Peak", 20, 21, R"(<multiple_params title="Q" param="Q22"/><multiple_params title="Active" param="A23"/>)") +
                                 BandNode("HiShelf", 30, 31)
                           : bands) +
            "</multibandeq>";
        if (window.Build(xml, "") != 1)
            return nullptr;
        auto* eq = dynamic_cast<KJ::MultiBandEQ*>(window.Find("MB"));
        if (eq != nullptr)
            eq->UpdateLayout();
        return eq;
    }

    /// Press point `index` at its centre, drag by `by` in three steps, release.
    static void DragPoint(KJ::DraggablePoint& point, juce::Point<float> by, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> from = point.getLocalBounds().getCentre().toFloat();
        point.mouseDown(Mouse(point, from, from, mods));
        for (int i = 1; i <= 3; ++i)
            point.mouseDrag(Mouse(point, from + by * (static_cast<float>(i) / 3.0f), from, mods));
        point.mouseUp(Mouse(point, from + by, from, mods));
    }

    UIActionTest::ModelParam& P(uint32_t id) { return *window.Model().Find(id); }
    ActionWindow window;
};

TEST(MultiBandMagnitudeTest, ThePrototypesLandmarks)
{
    const double full = std::pow(10.0, 15.0 / 20.0);
    for (int type : {static_cast<int>(Band::kLowShelf), static_cast<int>(Band::kHiShelf), static_cast<int>(Band::kPeak), 7})
        for (double f : {20.0, 1000.0, 20000.0})
            EXPECT_NEAR(Band::Magnitude(type, f, 1000.0, 0.0, 0.7), 1.0, 1e-9) << "0 dB is flat: " << type;
    EXPECT_NEAR(Band::Magnitude(Band::kPeak, 1000.0, 1000.0, 15.0, 0.7), full, 1e-3);
    EXPECT_NEAR(Band::Magnitude(Band::kPeak, 1000.0, 1000.0, -15.0, 0.7), 1.0 / full, 1e-3);
    EXPECT_NEAR(Band::Magnitude(Band::kPeak, 20.0, 1000.0, 15.0, 0.7), 1.0, 0.01);
    EXPECT_NEAR(Band::Magnitude(Band::kLowShelf, 10.0, 1000.0, 15.0, 0.7), full, 0.01);
    EXPECT_NEAR(Band::Magnitude(Band::kLowShelf, 30000.0, 1000.0, 15.0, 0.7), 1.0, 0.01);
    EXPECT_NEAR(Band::Magnitude(Band::kHiShelf, 10.0, 1000.0, 15.0, 0.7), 1.0, 0.01);
    EXPECT_NEAR(Band::Magnitude(Band::kHiShelf, 30000.0, 1000.0, 15.0, 0.7), full, 0.01);
    for (int type : {static_cast<int>(Band::kLowShelf), static_cast<int>(Band::kHiShelf), static_cast<int>(Band::kPeak)})
    {
        EXPECT_TRUE(std::isfinite(Band::Magnitude(type, 100.0, 0.0, 6.0, 0.7))) << "f0 = 0: " << type;
        EXPECT_TRUE(std::isfinite(Band::Magnitude(type, 100.0, 1000.0, 6.0, 0.0))) << "Q = 0: " << type;
    }
}

TEST_F(MultiBand, TheGridThePointsAndTheFlatCurveOfA301ColumnWidget)
{
    KJ::MultiBandEQ* eq = Build();
    ASSERT_NE(eq, nullptr) << window.Error();
    EXPECT_NEAR(KJ::MultiBandEQ::XOfFrequency(100.0f, 301), 86.28f, 0.01f);
    EXPECT_NEAR(KJ::MultiBandEQ::XOfFrequency(1000.0f, 301), 172.56f, 0.01f);
    EXPECT_EQ(eq->GetDecadeColumns(), (std::vector<std::size_t> {87, 173, 259}));
    ASSERT_EQ(eq->GetGridColumns().size(), 29u);
    EXPECT_EQ(eq->GetGridColumns().front(), 26u) << "20 Hz";
    for (float y : eq->GetCurve())
        ASSERT_NEAR(y, 50.0f, 1e-3f) << "every band at 0 dB: the middle row";
    // The peak's built-in frequency at 0.5: (e^3 - 1) / (e^6 - 1) of 20 … 20000 Hz.
    const float hertz = 20.0f + 19980.0f * (std::exp(3.0f) - 1.0f) / (std::exp(6.0f) - 1.0f);
    EXPECT_NEAR(eq->GetBand(1).GetFrequency(), hertz, 0.1f);
    EXPECT_EQ(eq->GetPoint(1).GetCentre().x, juce::roundToInt(KJ::MultiBandEQ::XOfFrequency(hertz, 301)));
    EXPECT_EQ(eq->GetPoint(1).GetCentre().y, 50);

    // A peak at +15 dB reaches the top row at its own column; inactive, its point hides.
    window.Model().Set(21, 1.0f);
    EXPECT_NEAR(eq->GetCurve()[static_cast<std::size_t>(eq->GetPoint(1).GetCentre().x)], 0.0f, 0.5f);
    EXPECT_EQ(eq->GetPoint(1).GetCentre().y, 0);
    window.Model().Set(23, 0.5f);
    EXPECT_FALSE(eq->GetBand(1).IsActive()) << "0.5 is inactive";
    EXPECT_FALSE(eq->GetPoint(1).isVisible());
    window.Model().Set(23, 0.51f);
    EXPECT_TRUE(eq->GetPoint(1).isVisible());
}

TEST_F(MultiBand, ADragMovesFrequencyAndGainInOneGestureAndSelectsTheBand)
{
    KJ::MultiBandEQ* eq = Build();
    ASSERT_NE(eq, nullptr) << window.Error();
    KJ::DraggablePoint& point = eq->GetPoint(1);
    DragPoint(point, {0.0f, -1000.0f});
    EXPECT_FLOAT_EQ(P(21).value, 1.0f) << "the top edge is +15 dB";
    EXPECT_EQ(P(21).begins, 1);
    EXPECT_EQ(P(21).ends, 1);
    EXPECT_EQ(P(21).writesOutsideGesture, 0);
    EXPECT_EQ(P(20).writesOutsideGesture, 0);
    EXPECT_FLOAT_EQ(P(1).value, 0.5f) << "band 1 of three values";
    EXPECT_TRUE(eq->IsSelected(1));
    EXPECT_FALSE(eq->IsSelected(0));
    EXPECT_FALSE(eq->IsSelected(2));

    // Far beyond the right edge: the range's end, written within 0 … 1.
    DragPoint(point, {1000.0f, 0.0f});
    EXPECT_FLOAT_EQ(P(20).value, 1.0f);
    EXPECT_NEAR(eq->GetBand(1).GetFrequency(), 20000.0f, 0.5f);
}

TEST_F(MultiBand, AQDragFollowsTheGainsSignAndADoubleClickWritesZeroDecibels)
{
    KJ::MultiBandEQ* eq = Build();
    ASSERT_NE(eq, nullptr) << window.Error();
    const juce::ModifierKeys right = juce::ModifierKeys::rightButtonModifier;
    for (const auto& [gain, change] : std::vector<std::pair<float, float>> {{-6.0f, -0.1f}, {6.0f, 0.1f}})
    {
        window.Model().Set(21, (gain + 15.0f) / 30.0f);
        window.Model().Set(22, 0.5f);
        const int begins = P(22).begins;
        DragPoint(eq->GetPoint(1), {0.0f, 60.0f}, right);
        EXPECT_NEAR(P(22).value, 0.5f + change, 1e-4f) << gain;
        EXPECT_EQ(P(22).begins, begins + 1);
        EXPECT_EQ(P(22).writesOutsideGesture, 0);
        EXPECT_NEAR(eq->GetBand(1).GetQ(), 0.1f + 1.9f * (0.5f + change), 1e-4f);
    }
    // The low shelf has no Q: a right drag changes nothing.
    const int writes = P(10).writes + P(11).writes;
    DragPoint(eq->GetPoint(0), {0.0f, 60.0f}, right);
    EXPECT_EQ(P(10).writes + P(11).writes, writes);

    window.Model().Set(21, 0.9f);
    KJ::DraggablePoint& point = eq->GetPoint(1);
    const juce::Point<float> at = point.getLocalBounds().getCentre().toFloat();
    const float frequency = P(20).value;
    point.mouseDoubleClick(Mouse(point, at, at, juce::ModifierKeys::shiftModifier, 2));
    EXPECT_FLOAT_EQ(P(21).value, 0.5f);
    EXPECT_NEAR(P(20).value, frequency, 1e-4f) << "the frequency written back unchanged";
    EXPECT_EQ(P(21).writesOutsideGesture, 0);
}

TEST_F(MultiBand, ColoursScaleAndTinyWidgets)
{
    window.Model().Add(2, "Scale", {}, 0.5f);
    KJ::MultiBandEQ* eq = Build("", BandNode("Peak", 20, 21));
    ASSERT_EQ(eq, nullptr) << "one band for an EditedBand of three values";
    EXPECT_NE(window.Error().find("the number of bands (1) must match the number of values in the EditedBand param (3)"),
              std::string::npos) << window.Error();

    ActionWindow other;
    other.Model().Add(20, "F20", {}, 0.5f);
    other.Model().Add(21, "G21", {}, 0.5f);
    ASSERT_EQ(other.Build(R"(<multibandeq title="MB" x="0" y="0" w="1" h="1">)" + BandNode("Peak", 20, 21) + "</multibandeq>", ""), 1)
        << other.Error();
    auto* tiny = dynamic_cast<KJ::MultiBandEQ*>(other.Find("MB"));
    ASSERT_NE(tiny, nullptr);
    tiny->UpdateLayout();
    ASSERT_EQ(tiny->GetCurve().size(), 1u);
    EXPECT_TRUE(std::isfinite(tiny->GetCurve()[0])) << "one column, one row: no division by 0";
    DragPoint(tiny->GetPoint(0), {5.0f, 5.0f});
    EXPECT_TRUE(std::isfinite(other.Model().Find(21)->value));
    juce::Image image(juce::Image::ARGB, 1, 1, true);
    juce::Graphics g(image);
    tiny->PaintContent(g);

    KJ::Tests::CallSlot<const std::string&>(*tiny, "SetAlphaColor", std::string("80FF0000"));
    EXPECT_EQ(tiny->GetFillColour(), juce::Colour(0x66FF0000u)) << "red with the amount's alpha, 102";
}

TEST_F(MultiBand, NodesItCannotReadAreRefused)
{
    struct Case
    {
        std::string bands;
        std::string error;
    };
    const std::string extra = R"(<multiple_params title="Q" param="Q22"/><multiple_params title="Active" param="A23"/>)";
    const std::vector<Case> cases {
        {BandNode("Notch", 20, 21), "[MultiBandEQ] Unknown band type : Notch."},
        {R"(<band type="Peak"><multiple_params title="Gain" param="G21"/></band>)", "[MultiBandEQ] Unable to find mandatory parameter(s) : Freq."},
        {R"(<band type="Peak"><multiple_params title="Freq" param="F20"/></band>)", "[MultiBandEQ] Unable to find mandatory parameter(s) : Gain."},
        {BandNode("Peak", 20, 21, extra + R"(<multiple_params title="FreqControl" param="F10"/><multiple_params title="Other" param="F30"/>)"),
         "[MultiBandEQ] Too many parameters for a band."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Build("", c.bands + BandNode("LowShelf", 10, 11) + BandNode("HiShelf", 30, 31)), nullptr) << c.error;
        EXPECT_NE(window.Error().find(c.error), std::string::npos) << window.Error();
    }
    EXPECT_NE(window.Build(R"(<multibandeq title="MB2" x="0" y="0" w="10" h="10"><multiple_params title="Width" param="F10"/></multibandeq>)", ""), 1);
}
} // namespace
