// The parametric equaliser: its frequency, gain and Q tables and their inverse, the response's
// landmarks (a flat line with every section off, a +20 dB peak, a shelf's level at the left end),
// and the editor's points: a drag, a Q drag and a double click each one host gesture with values
// inside 0 … 1, the selection parameter, and nodes it cannot read refused.

#include "widgets/envelopes/EnvelopeTestSupport.h"
#include "actions/UIActionTestSupport.h"

#include "widgets/effectScreens/ParamEQEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using EnvelopeTest::Mouse;
using UIActionTest::ActionWindow;
namespace KJ = Korvane::JuceKorvaneLib;
using Model = KJ::ParamEQModel;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// An editor of 301 × 100 (plot 300 × 99) over parameters 1 … 18 (19 the selection when asked),
/// every section on, the rest at their values before the first refresh.
std::string Layout(int params, const std::string& extra = {})
{
    std::string xml = R"(<param-eq title="EQ" x="0" y="0" w="301" h="100" color="#FF00FF00" )" + extra + ">";
    for (int i = 1; i <= params; ++i)
        xml += R"(<multiple_params param="P)" + std::to_string(i) + R"("/>)";
    return xml + "</param-eq>";
}

void AddParams(ActionWindow& window, int count)
{
    const float initial[18] {0.0f, 0.6f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f,
                             0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.7f, 0.6f, 1.0f};
    for (int i = 1; i <= count && i <= 18; ++i)
        window.Model().Add(static_cast<uint32_t>(i), "P" + std::to_string(i), {}, initial[i - 1]);
    if (count > 18)
        window.Model().Add(19, "P19", {"0", "1", "2", "3", "4"}, 0.0f);
}

/// The editor of `Layout(params)` built in `window` over `AddParams(window, params)`.
KJ::ParamEQ* BuildEQ(ActionWindow& window, int params)
{
    AddParams(window, params);
    if (window.Build(Layout(params), "") != 1)
        return nullptr;
    return dynamic_cast<KJ::ParamEQ*>(window.Find("EQ"));
}

/// Press the point at its centre, drag it by `by`, release.
void DragPoint(KJ::DraggablePoint& point, juce::Point<float> by, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const juce::Point<float> from = point.getLocalBounds().getCentre().toFloat();
    point.mouseDown(Mouse(point, from, from, mods));
    for (int i = 1; i <= 3; ++i)
        point.mouseDrag(Mouse(point, from + by * (static_cast<float>(i) / 3.0f), from, mods));
    point.mouseUp(Mouse(point, from + by, from, mods));
}
} // namespace

TEST(ParamEQModelTest, TablesTheirInverseAndTheAxis)
{
    for (const auto& [position, hertz] : std::vector<std::pair<float, float>> {
             {0.0f, 20.0f}, {0.5f, 2018.0f}, {0.75f, 6612.848f}, {1.0f, 20000.0f}, {-0.3f, 20.0f}, {1.5f, 20000.0f}, {kNaN, 20.0f}})
    {
        EXPECT_NEAR(Model::FrequencyOf(position), hertz, 0.01f) << position;
        if (position >= 0.0f && position <= 1.0f)
        {
            EXPECT_NEAR(Model::PositionOf(hertz), position, 1e-5f) << hertz;
        }
    }
    EXPECT_FLOAT_EQ(Model::PositionOf(10.0f), 0.0f);
    EXPECT_FLOAT_EQ(Model::PositionOf(kNaN), 0.0f);
    EXPECT_NEAR(Model::FrequencyOf(0.5f, {100.0f, 1000.0f}), 100.0f + 900.0f * (1998.0f / 19980.0f), 0.01f) << "a range maps on";
    for (const auto& [position, gain] : std::vector<std::pair<float, float>> {{0.5f, 1.0f}, {0.6f, 2.8f}, {0.75f, 5.5f}, {1.0f, 10.0f}, {kNaN, 0.1f}})
        EXPECT_NEAR(Model::LinearGainOf(position), gain, 1e-4f) << position;
    EXPECT_NEAR(Model::QOf(0.5f), 6.0f, 1e-5f);
    EXPECT_EQ(Model::XOf(1000.0f, 300), 178);
    EXPECT_EQ(Model::XOf(20000.0f, 300), 300);
    EXPECT_EQ(Model::XOf(20.0f, 300), 20);
}

TEST(ParamEQModelTest, TheResponseLandmarks)
{
    Model model;
    model.gain = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    model.ComputeCoefficients();
    const auto flat = model.BuildCurve(301, 100);
    ASSERT_FALSE(flat.empty());
    for (const auto& p : flat)
        ASSERT_FLOAT_EQ(p.y, 50.5f) << "every section off: the 0 dB row";

    Model peak;
    peak.gain = {0.5f, 0.5f, 1.0f, 0.5f, 0.5f};
    peak.on = {0, 0, 1, 0, 0};
    peak.ComputeCoefficients();
    EXPECT_NEAR(peak.Level(2018.0), 20.0, 0.01);
    EXPECT_NEAR(Model::YOfLevel(peak.Level(2018.0), 100), 50.5f - 20.0f * 99.0f / 60.0f, 0.05f);
    EXPECT_NEAR(peak.Level(20.0), 0.0, 0.1);
    EXPECT_FALSE(peak.IsFlat());

    Model shelf;
    shelf.frequency[0] = 0.5f;
    shelf.gain = {0.25f, 0.5f, 0.5f, 0.5f, 0.5f};
    shelf.on[0] = 1;
    shelf.ComputeCoefficients();
    EXPECT_NEAR(shelf.Level(12.0), -5.19, 0.02);
    shelf.on[0] = 0;
    EXPECT_NEAR(shelf.Level(12.0), 0.0, 1e-9);

    Model high;
    high.gain = {0.5f, 0.5f, 0.5f, 0.5f, 0.9f};
    high.on[4] = 1;
    high.ComputeCoefficients();
    EXPECT_FALSE(high.IsFlat()) << "the high shelf alone is computed column by column";
    EXPECT_GT(high.Level(19000.0), 10.0);
    EXPECT_NEAR(high.Level(20.0), 0.0, 0.5);
    EXPECT_FLOAT_EQ(Model::YOfLevel(45.0, 100), 1.0f) << "beyond the range: the plot's edge";
    EXPECT_FLOAT_EQ(Model::YOfLevel(-45.0, 100), 100.0f);
    EXPECT_TRUE(Model().BuildCurve(2, 100).empty());
    EXPECT_TRUE(Model().BuildCurve(0, 0).empty());
}

TEST(ParamEQTest, PointsWriteInOneGestureInsideTheRange)
{
    ActionWindow window;
    auto* eq = BuildEQ(window, 18);
    ASSERT_NE(eq, nullptr) << window.Error();
    KJ::DraggablePoint& band2 = *eq->GetPoint(2);
    EXPECT_EQ(band2.GetCentre(), juce::Point<int>(207, 50));
    EXPECT_TRUE(band2.isVisible());

    // Section 2 to the top edge (far beyond it), the shelves off: gain 1, its frequency kept, the
    // curve 20 dB up there.
    window.Model().Set(3, 0.0f);
    window.Model().Set(18, 0.0f);
    DragPoint(band2, {0.0f, -300.0f});
    const auto& gain = *window.Model().Find(9);
    const auto& freq = *window.Model().Find(8);
    EXPECT_FLOAT_EQ(gain.value, 1.0f);
    EXPECT_NEAR(freq.value, 0.5f, 0.002f);
    EXPECT_EQ(gain.begins, 1);
    EXPECT_EQ(gain.ends, 1);
    EXPECT_EQ(freq.begins, 1);
    EXPECT_EQ(freq.ends, 1);
    EXPECT_EQ(gain.writesOutsideGesture + freq.writesOutsideGesture, 0);
    EXPECT_FALSE(eq->IsGestureOpen());
    EXPECT_NEAR(eq->GetModel().Level(2018.0), 20.0, 0.1);

    // To the bottom-left corner: gain 0, frequency 0.
    DragPoint(band2, {-400.0f, 400.0f});
    EXPECT_FLOAT_EQ(gain.value, 0.0f);
    EXPECT_FLOAT_EQ(freq.value, 0.0f);

    // A right-drag 10 % of the plot downwards lowers the band's Q by 0.1 and leaves the rest.
    const auto& q = *window.Model().Find(10);
    DragPoint(*eq->GetPoint(2), {0.0f, 9.9f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_NEAR(q.value, 0.4f, 0.002f);
    EXPECT_EQ(q.begins, 1);
    EXPECT_EQ(q.ends, 1);
    EXPECT_EQ(q.writesOutsideGesture, 0);
    EXPECT_FLOAT_EQ(gain.value, 0.0f);
    const int shelfWrites = window.Model().Find(1)->writes + window.Model().Find(2)->writes;
    DragPoint(*eq->GetPoint(0), {0.0f, 30.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(window.Model().Find(1)->writes + window.Model().Find(2)->writes, shelfWrites) << "a shelf has no Q";

    // A double click resets the gain, in a gesture of its own; a right double click does nothing.
    KJ::DraggablePoint& point = *eq->GetPoint(2);
    point.mouseDoubleClick(Mouse(point, {5.0f, 5.0f}, {5.0f, 5.0f}, juce::ModifierKeys::rightButtonModifier, 2));
    EXPECT_FLOAT_EQ(gain.value, 0.0f);
    point.mouseDoubleClick(Mouse(point, {5.0f, 5.0f}, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FLOAT_EQ(gain.value, 0.5f);
    EXPECT_EQ(gain.begins, gain.ends);
    EXPECT_EQ(gain.writesOutsideGesture, 0);

    // A section switched off hides its point; any on value above 0 shows it.
    window.Model().Set(11, 0.0f);
    EXPECT_FALSE(point.isVisible());
    window.Model().Set(11, 0.01f);
    EXPECT_TRUE(point.isVisible());
    // A not-a-number from the host places the point without a crash and writes nothing.
    window.Model().Set(9, kNaN);
    EXPECT_TRUE(eq->getLocalBounds().contains(point.GetCentre()));

    // A press that is released by no mouse-up (the widget hidden) still ends the gesture.
    const juce::Point<float> c = point.getLocalBounds().getCentre().toFloat();
    point.mouseDown(Mouse(point, c, c));
    EXPECT_TRUE(eq->IsGestureOpen());
    eq->setVisible(false);
    EXPECT_FALSE(eq->IsGestureOpen());
    EXPECT_EQ(gain.begins, gain.ends);
}

TEST(ParamEQTest, TheSelectionParameterAndRefusedNodes)
{
    ActionWindow window;
    auto* eq = BuildEQ(window, 19);
    ASSERT_NE(eq, nullptr) << window.Error();
    EXPECT_FALSE(eq->IsPointSelected(0)) << "none shown selected before the first selection";
    KJ::DraggablePoint& point = *eq->GetPoint(3);
    const juce::Point<float> c = point.getLocalBounds().getCentre().toFloat();
    point.mouseDown(Mouse(point, c, c));
    point.mouseUp(Mouse(point, c, c));
    const auto& selection = *window.Model().Find(19);
    EXPECT_FLOAT_EQ(selection.value, 0.75f);
    EXPECT_EQ(selection.writesOutsideGesture, 0);
    EXPECT_TRUE(eq->IsPointSelected(3));
    window.Model().Set(19, 0.3f);
    EXPECT_TRUE(eq->IsPointSelected(1));
    EXPECT_FALSE(eq->IsPointSelected(3));
    EXPECT_FLOAT_EQ(selection.value, 0.25f) << "the index written back";
    EXPECT_EQ(selection.begins, selection.ends);

    ActionWindow plain;
    auto* unselected = BuildEQ(plain, 18);
    ASSERT_NE(unselected, nullptr) << plain.Error();
    KJ::DraggablePoint& p3 = *unselected->GetPoint(3);
    p3.mouseDown(Mouse(p3, c, c));
    p3.mouseUp(Mouse(p3, c, c));
    EXPECT_FALSE(unselected->IsPointSelected(3)) << "no selection parameter, no selection";

    struct Refused
    {
        int params;
        std::string extra, text;
    };
    for (const Refused& r : {Refused {17, "", "needs its 18 parameters"},
                             Refused {18, R"(freq-lines="0")", "mNumGridLines must be greater than 0"},
                             Refused {18, R"(pin-image="/nowhere/pin.png")", "Can't find image /nowhere/pin.png for param-eq"}})
    {
        ActionWindow bad;
        AddParams(bad, 18);
        EXPECT_NE(bad.Build(Layout(r.params, r.extra), ""), 1);
        EXPECT_NE(bad.Error().find(r.text), std::string::npos) << bad.Error();
    }

    // A pin image that exists is registered on the widget under its own name.
    BuilderTest::TempFolder folder;
    const std::string pin = folder.path + "/pin.png";
    {
        juce::Image image(juce::Image::ARGB, 4, 4, true);
        juce::FileOutputStream out {juce::File(pin)};
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    ActionWindow pinned;
    AddParams(pinned, 18);
    ASSERT_EQ(pinned.Build(Layout(18, "pin-image=\"" + pin + "\""), ""), 1) << pinned.Error();
    EXPECT_NE(pinned.Find("EQ")->GetImagePathOf("pin-image").find("pin.png"), std::string::npos);
}

TEST(ParamEQTest, GridLabels)
{
    for (const auto& [value, text] : std::vector<std::pair<double, std::string>> {
             {12.0, "12"}, {142.26, "142.2"}, {1686.4, "1.6K"}, {20000.0, "20K"}, {-15.0, "-15"}, {7.5, "7.5"}})
        EXPECT_EQ(KJ::ParamEQ::FormatGridLabel(value), text) << value;
}
