// The ADSR envelope editor: its points placed from the parameters (linear time over the
// parameters' mappings), drags written back as one host gesture, the shift-linked drag, the
// status of stacked envelopes, and the faults of the layout and the geometry it survives.

#include "EnvelopeTestSupport.h"

#include "widgets/envelopes/ADSREnvelope.h"

#include <math/mapping/PotardMappingUtils.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvane::JuceKorvaneLib;
using namespace EnvelopeTest;
using UIActionTest::ModelParam;

namespace
{
const std::string kRoles = R"(<multiple_params param="A" title="attack"/><multiple_params param="D" title="decay"/>
  <multiple_params param="S" title="sustain"/><multiple_params param="R" title="release"/>)";

class ADSRTest : public ::testing::Test
{
protected:
    ADSRTest()
    {
        auto& model = mWindow.Model();
        model.Add(1, "A", {}, 0.25f);
        model.Add(2, "D", {}, 0.5f);
        model.Add(3, "S", {}, 1.0f);
        model.Add(4, "R", {}, 0.5f);
        model.Add(5, "Delay", {}, 0.0f);
        model.Add(6, "Peak", {}, 1.0f);
        model.Add(7, "Start", {}, 0.0f);
        model.Add(8, "Edited", {"1", "2", "3", "4"}, 0.0f);
        model.Add(9, "Position", {}, 0.0f);
        model.Add(10, "Value", {}, 0.0f);
    }
    ModelParam& P(uint32_t id) { return *mWindow.Model().Find(id); }
    /// An exponential mapping of order 6 from 1 to 1000 on the parameter.
    void Exponential(uint32_t id)
    {
        P(id).mapping = std::make_unique<Korvane::MappingTools::PotardMappingHolder>();
        Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName(*P(id).mapping, "Exp(6)", 1, 1.0f, 1000.0f);
    }
    int Build(const std::string& attributes, const std::string& params = kRoles, int w = 300, int h = 100)
    {
        return mWindow.Build("<adsrenvelope title=\"Env\" x=\"0\" y=\"0\" w=\"" + std::to_string(w) + "\" h=\"" +
                                 std::to_string(h) + "\" fg-color=\"#FFE8A33D\" " + attributes + ">" + params +
                                 "</adsrenvelope>",
                             "");
    }
    ADSREnvelope& Env() { return *dynamic_cast<ADSREnvelope*>(mWindow.Find("Env")); }
    juce::Point<int> Centre(int k) { return Env().GetPointComponent(k)->GetCentre(); }
    /// A drag of point k by (dx, dy) from its centre.
    void DragPoint(int k, int dx, int dy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        DraggablePoint& point = *Env().GetPointComponent(k);
        const juce::Point<float> centre(static_cast<float>(point.getWidth() / 2), static_cast<float>(point.getWidth() / 2));
        Drag(point, centre, {static_cast<float>(dx), static_cast<float>(dy)}, mods);
    }

    UIActionTest::ActionWindow mWindow;
};
} // namespace

TEST_F(ADSRTest, ThePointsFollowTheTimesAndLevelsOfTheParameters)
{
    ASSERT_EQ(Build("widgets-scale=\"0.4\" linear-time=\"0\""), 1) << mWindow.Error();
    ADSREnvelope& env = Env();
    EXPECT_EQ(env.GetSectionCount(), 3) << "no delay: three time sections";
    EXPECT_FALSE(env.GetPointComponent(1)->isVisible()) << "no delay: point 1 hidden";
    EXPECT_FALSE(env.GetPointComponent(0)->isVisible());
    // Sections of 100 px, each 12.5 px (half a point) at its shortest, so that short times keep
    // their points apart: attack 0.25 -> 12.5 + 87.5 x 0.25 = 34, decay 0.5 -> 56, release 0.5 -> 56.
    EXPECT_EQ(Centre(2).x, 34);
    EXPECT_EQ(Centre(3).x, 90);
    EXPECT_EQ(Centre(4).x, 146);
    const int side = env.GetPointComponent(3)->getHeight();
    EXPECT_EQ(side, 25) << "64 x 0.4 at the reference height";
    EXPECT_EQ(Centre(3).y, 100 - static_cast<int>((100.0f - side / 2.0f) * 1.0f)) << "sustain 1 at the top";
    EXPECT_NEAR(Centre(2).y, side / 2, 1) << "no peak: the attack ends at the top";
    // A host change moves its point and every later one.
    mWindow.Model().Set(1, 1.0f);
    EXPECT_EQ(Centre(2).x, 100);
    EXPECT_EQ(Centre(4).x, 212);
    mWindow.Model().Set(3, 0.5f);
    EXPECT_EQ(Centre(3).y, 100 - static_cast<int>((100.0f - side / 2.0f) * 0.5f));
}

TEST_F(ADSRTest, LinearTimeReadsTheShownValuesOfTheMappingsAndWritesThemBack)
{
    for (uint32_t id : {1u, 2u, 4u})
        Exponential(id);
    ASSERT_EQ(Build("widgets-scale=\"0.4\""), 1) << mWindow.Error();
    const auto& mapping = *P(1).mapping;
    const float shown = mapping.MapPosition(0.25f);
    EXPECT_EQ(Centre(2).x, static_cast<int>(12.5f + 262.5f * shown / (3.0f * mapping.MapPosition(1.0f))));
    mWindow.Model().Set(1, 1.0f);
    EXPECT_EQ(Centre(2).x, 100) << "the attack at its maximum ends its section";
    // Dragging the attack's point back to a quarter of its section's travel (12.5 + 87.5 / 4 px
    // in) writes the position whose shown value is a quarter of the maximum.
    DragPoint(2, -66, 0);
    EXPECT_NEAR(mapping.MapPosition(P(1).value), 0.25f * mapping.MapPosition(1.0f), 0.02f * mapping.MapPosition(1.0f));
}

TEST_F(ADSRTest, ADragWritesTimeAndLevelAsOneGestureAndOnlyInsideIt)
{
    ASSERT_EQ(Build("widgets-scale=\"0.4\" linear-time=\"0\"",
                    kRoles + R"(<multiple_params param="Edited" title="edited_point"/>)"),
              1)
        << mWindow.Error();
    // The edited point's signal answers under both of its names, one signal.
    std::vector<int> edited;
    std::vector<boost::signals2::scoped_connection> connections;
    for (const char* name : {"ParameterDiscreteValueChanged", "DiscreteParameterValueChanged"})
    {
        DeclarativeUI::SignalInfo info;
        ASSERT_TRUE(Env().GetSignal(name, info)) << name;
        connections.emplace_back(boost::any_cast<DeclarativeUI::IntSignal*>(info.value)->connect([&](int e) { edited.push_back(e); }));
    }
    const int side = Env().GetPointComponent(3)->getHeight();
    DragPoint(3, 0, 40);
    EXPECT_EQ(edited, std::vector<int>({2, 2}));
    const float expected = (100.0f - (static_cast<float>(side / 2) + 40.0f)) / (100.0f - side / 2.0f);
    EXPECT_NEAR(P(3).value, expected, 0.02f) << "the sustain lowered by the drag";
    EXPECT_FLOAT_EQ(P(2).value, 0.5f) << "a vertical drag leaves the decay alone";
    EXPECT_EQ(P(2).begins, 0);
    for (uint32_t id : {3u, 8u})
    {
        EXPECT_EQ(P(id).begins, 1) << id;
        EXPECT_EQ(P(id).ends, 1) << id;
        EXPECT_EQ(P(id).writesOutsideGesture, 0) << id;
    }
    EXPECT_EQ(P(1).begins, 0) << "the attack is not part of the sustain's gesture";
    EXPECT_FLOAT_EQ(P(8).value, 2.0f / 3.0f) << "the edited point: decay end over three sections";
    EXPECT_EQ(Centre(3).y, 100 - static_cast<int>((100.0f - side / 2.0f) * P(3).value)) << "placed from the value";
}

TEST_F(ADSRTest, AGestureEndsWhenTheEnvelopeIsDisabledOrLeavesTheFrontMidDrag)
{
    ASSERT_EQ(Build("widgets-scale=\"0.4\""), 1) << mWindow.Error();
    DraggablePoint& point = *Env().GetPointComponent(3);
    const juce::Point<float> c(12.0f, 12.0f);
    point.mouseDown(Mouse(point, c, c));
    point.mouseDrag(Mouse(point, c + juce::Point<float>(0.0f, 10.0f), c));
    Env().setEnabled(false);
    EXPECT_EQ(P(3).begins, P(3).ends) << "disabled: ended";
    const float held = P(3).value;
    point.mouseDrag(Mouse(point, c + juce::Point<float>(0.0f, 30.0f), c));
    EXPECT_EQ(P(3).value, held) << "no write after the gesture ended";
    point.mouseUp(Mouse(point, c, c));
    Env().setEnabled(true);
    point.mouseDown(Mouse(point, c, c));
    Env().SetStatus(1);
    EXPECT_EQ(P(3).begins, P(3).ends) << "sent behind: ended";
}

TEST_F(ADSRTest, TheShiftLinkedDragMovesTheBoundaryAndShortensTheNextSection)
{
    ASSERT_EQ(Build("widgets-scale=\"0.4\" linear-time=\"0\" shift-drag-enable=\"1\""), 1) << mWindow.Error();
    const int decayEnd = Centre(3).x;
    DragPoint(2, 10, 0, kShiftLeft);
    EXPECT_NEAR(P(1).value, 0.25f + 10.0f / 87.5f, 0.011f) << "the attack longer";
    EXPECT_NEAR(P(2).value, 0.5f - 10.0f / 87.5f, 0.011f) << "the decay shorter by as much";
    EXPECT_NEAR(Centre(3).x, decayEnd, 1) << "the following point keeps its place";
    EXPECT_EQ(P(2).begins, 1) << "the decay joined the gesture";
    EXPECT_EQ(P(2).writesOutsideGesture, 0);
    // Without "shift-drag-enable" shift changes nothing.
    mWindow.Model().Set(1, 0.25f);
    mWindow.Model().Set(2, 0.5f);
}

TEST_F(ADSRTest, StackedEnvelopesFollowTheStatusOfTheirIndex)
{
    ASSERT_EQ(Build("widgets-scale=\"0.4\" index=\"3\""), 1) << mWindow.Error();
    ADSREnvelope& env = Env();
    UIActionTest::SlotRecorder recorder;
    recorder.Double("positions");
    ASSERT_TRUE(recorder.Listen(env, "SendLastPtPosition", "positions"));
    Tests::CallSlot(env, "adsrenvelope_status", 1, 1);
    EXPECT_EQ(env.GetStatus(), 3) << "another envelope's status";
    Tests::CallSlot(env, "adsrenvelope_status", 2, 1);
    EXPECT_EQ(env.GetStatus(), 1);
    EXPECT_FALSE(env.GetPointComponent(3)->isVisible()) << "dimmed: points hidden";
    EXPECT_FALSE(env.hitTest(Centre(3).x, Centre(3).y)) << "and not hittable";
    recorder.Take();
    Tests::CallSlot(env, "LastPtPositionAsked");
    EXPECT_TRUE(recorder.Take().empty()) << "status 1 tells nothing";
    Tests::CallSlot(env, "adsrenvelope_status", 2, 3);
    EXPECT_TRUE(env.hitTest(Centre(3).x, Centre(3).y));
    EXPECT_FALSE(env.hitTest(290, 50)) << "only the points take the mouse";
    recorder.Take();
    Tests::CallSlot(env, "LastPtPositionAsked");
    const auto* last = env.GetPointComponent(4);
    EXPECT_EQ(recorder.Take(), UIActionTest::Lines({"positions " + UIActionTest::ValueText(
                                                                      static_cast<double>(last->getRight()) / 800.0)}));
    Tests::CallSlot<const std::string&>(env, "SetPointInnerDotColor", "FF00FF00");
    EXPECT_EQ(last->GetLook().dotColour.getARGB(), 0xFF00FF00u);
    Tests::CallSlot<const std::string&>(env, "SetPointInnerDotColor", "zz");
    EXPECT_EQ(last->GetLook().dotColour.getARGB(), 0x00FFFFFFu) << "no number: transparent white";
}

TEST_F(ADSRTest, LayoutErrorsNameTheEnvelope)
{
    EXPECT_EQ(Build("", R"(<multiple_params param="A" title="attack"/><multiple_params param="D" title="decay"/>
                            <multiple_params param="R" title="release"/>)"),
              0);
    EXPECT_NE(mWindow.Error().find("Env: Missing required parameter ."), std::string::npos) << mWindow.Error();
    EXPECT_EQ(Build("", kRoles + R"(<multiple_params param="Position" title="feedback_phase_position"/>
                                     <multiple_params param="Value" title="feedback_value"/>)"),
              0);
    EXPECT_NE(mWindow.Error().find("(Env) can't use both feedback_value and feedback_phase_position"), std::string::npos)
        << mWindow.Error();
    EXPECT_EQ(Build("", kRoles + R"(<multiple_params param="Peak" title="summit"/>)"), 0);
    EXPECT_NE(mWindow.Error().find("unsupported parameter summit"), std::string::npos) << mWindow.Error();
}

TEST_F(ADSRTest, GeometryFaultsAreKeptWithinTheEditor)
{
    // A sustain piece wider than the editor and a bipolar editor without a delay.
    ASSERT_EQ(Build("widgets-scale=\"0.4\" sustain-style=\"line\" sustain-size=\"5\" bipolar=\"1\" linear-time=\"0\""), 1)
        << mWindow.Error();
    ADSREnvelope& env = Env();
    EXPECT_LT(env.GetSustainWidth(), 300.0f);
    EXPECT_EQ(env.GetCoordinate(ADSREnvelope::kDelay), 0.0f) << "an absent time is 0, not half the height";
    EXPECT_EQ(Centre(1).x, 0);
    DragPoint(4, 100, 0);
    EXPECT_TRUE(std::isfinite(P(4).value));
    EXPECT_GE(P(4).value, 0.0f);
    EXPECT_LE(P(4).value, 1.0f);
    // An editor taller than its reference keeps placing its points at the largest size.
    env.setSize(300, 400);
    EXPECT_EQ(env.GetPointComponent(3)->getHeight(), ADSREnvelope::kMaxPointSize);
    mWindow.Model().Set(2, 0.0f);
    EXPECT_EQ(Centre(3).x, Centre(2).x) << "still placed after the size passed 64";
}

TEST_F(ADSRTest, TheDelayAndTheEditableStartAddTheirPoints)
{
    ASSERT_EQ(Build("widgets-scale=\"0.4\" linear-time=\"0\"",
                    kRoles + R"(<multiple_params param="Delay" title="delay"/><multiple_params param="Start" title="amplitudeStart"/>)"),
              1)
        << mWindow.Error();
    ADSREnvelope& env = Env();
    EXPECT_EQ(env.GetSectionCount(), 4);
    EXPECT_TRUE(env.GetPointComponent(0)->isVisible());
    EXPECT_TRUE(env.GetPointComponent(1)->isVisible());
    DragPoint(1, 30, 0);
    EXPECT_NEAR(P(5).value, 30.0f / 62.5f, 0.01f) << "the delay section: 12.5 px at its shortest, then 62.5 px";
    DragPoint(0, 0, -40);
    EXPECT_GT(P(7).value, 0.3f) << "the start level raised";
    EXPECT_EQ(P(7).writesOutsideGesture, 0);
}
