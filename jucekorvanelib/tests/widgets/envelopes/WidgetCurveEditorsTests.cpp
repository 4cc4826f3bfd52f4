// The envelope editor and mixer, the curve editor and its small view, the modulation curve, and the
// basic and velocity curve editors: drags as one host gesture ended on every path, values kept in
// range, the modifier rule, the checks of their parameter lists.

#include "EnvelopeTestSupport.h"

#include "widgets/envelopes/BasicCurveEditor.h"
#include "widgets/envelopes/CurveEditor.h"
#include "widgets/envelopes/EnvelopeEditor.h"
#include "widgets/envelopes/EnvelopeMixer.h"
#include "widgets/envelopes/ModulationCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvane::JuceKorvaneLib;
using namespace EnvelopeTest;
using UIActionTest::ModelParam;

namespace
{
class CurveEditorsTest : public ::testing::Test
{
protected:
    CurveEditorsTest()
    {
        auto& model = mWindow.Model();
        for (int i = 0; i < 14; ++i)
            model.Add(static_cast<uint32_t>(300 + i), "E" + std::to_string(i), {}, 0.25f);
        model.Find(310)->value = 0.0f;
        auto& curve = model.Add(320, "Curve");
        curve.isData = true;
        curve.data = FloatBlock(std::vector<float>(64, 0.0f));
        auto& remanence = model.Add(321, "Remanence");
        remanence.isData = true;
        remanence.data = FloatBlock(std::vector<float>(32 * 4, 0.0f));
        model.Add(322, "Tracking", {}, 0.0f);
        model.Add(323, "Quantization", {"0", "1", "2", "3", "4", "5", "6", "7"}, 0.0f);
        for (int n = 0; n < 128; ++n)
            model.Add(static_cast<uint32_t>(400 + n), "V" + std::to_string(n));
        std::vector<std::string> counts;
        for (int i = 0; i <= 8; ++i)
            counts.push_back(std::to_string(i));
        model.Add(528, "Count", counts, 2.0f / 8.0f);
        for (int k = 0; k < 4; ++k)
        {
            model.Add(static_cast<uint32_t>(530 + 2 * k), "X" + std::to_string(k), {}, k == 0 ? 0.0f : 1.0f);
            model.Add(static_cast<uint32_t>(531 + 2 * k), "Y" + std::to_string(k), {}, k == 0 ? 0.0f : 1.0f);
        }
    }
    ModelParam& P(uint32_t id) { return *mWindow.Model().Find(id); }
    static std::string Params(int from, int count, const std::string& prefix = "E")
    {
        std::string text;
        for (int i = from; i < from + count; ++i)
            text += "<multiple_params param=\"" + prefix + std::to_string(i) + "\"/>";
        return text;
    }
    void Balanced()
    {
        for (auto& [id, param] : mWindow.Model().params)
        {
            EXPECT_EQ(param.begins, param.ends) << param.name;
            EXPECT_EQ(param.writesOutsideGesture, 0) << param.name;
        }
    }
    template <typename W>
    W& Get(const std::string& name)
    {
        return *dynamic_cast<W*>(mWindow.Find(name));
    }
    std::string VelocityParams(int pairs)
    {
        std::string text = Params(0, 128, "V") + "<multiple_params param=\"Count\"/>";
        for (int k = 0; k < pairs; ++k)
            text += "<multiple_params param=\"X" + std::to_string(k) + "\"/><multiple_params param=\"Y" + std::to_string(k) + "\"/>";
        return text;
    }

    UIActionTest::ActionWindow mWindow;
};
} // namespace

TEST_F(CurveEditorsTest, TheEnvelopeEditorDragsAHandleAsOneGestureAndRefusesShortLists)
{
    ASSERT_EQ(mWindow.Build(R"(<envelopeeditor title="Env" x="0" y="0" w="430" h="107" line-color="#FFFFFFFF">)" + Params(0, 11) +
                                "</envelopeeditor>",
                            ""),
              1)
        << mWindow.Error();
    auto& editor = Get<EnvelopeEditor>("Env");
    // Handle 2 at (T1 + T2, L2) = (0.5, 0.25).
    const juce::Point<int> at = editor.PixelOf(0.5f, 0.25f);
    Drag(editor, at.toFloat(), {-40.0f, -20.0f});
    EXPECT_LT(P(303).value, 0.25f) << "the drag's time, following the mouse";
    EXPECT_GT(P(304).value, 0.25f) << "and its level";
    const float fast = P(304).value - 0.25f;
    Balanced();
    mWindow.Model().Set(304, 0.25f);
    mWindow.Model().Set(303, 0.25f);
    Drag(editor, at.toFloat(), {0.0f, -20.0f}, kCtrlLeft);
    EXPECT_NEAR(P(304).value - 0.25f, fast / 5.0f, 0.01f) << "the popup click: five times slower";
    // A press far from every handle starts nothing.
    const int begins = P(304).begins;
    Click(editor, {420.0f, 100.0f});
    EXPECT_EQ(P(304).begins, begins);
    // Disabled mid-drag: the release still ends the gesture.
    editor.mouseDown(Mouse(editor, at.toFloat(), at.toFloat()));
    editor.mouseDrag(Mouse(editor, at.toFloat() + juce::Point<float>(0.0f, -10.0f), at.toFloat()));
    editor.setEnabled(false);
    editor.mouseUp(Mouse(editor, at.toFloat(), at.toFloat()));
    Balanced();
    EXPECT_EQ(mWindow.Build(R"(<envelopeeditor title="Short" x="0" y="0" w="430" h="107">)" + Params(0, 9) + "</envelopeeditor>", ""), 0);
    EXPECT_NE(mWindow.Error().find("Short: the envelope editor needs its 11 parameters"), std::string::npos) << mWindow.Error();
    EXPECT_EQ(mWindow.Build(R"(<envelopeeditor title="Zero" mouse-precision="0">)" + Params(0, 11) + "</envelopeeditor>", ""), 0);
    EXPECT_NE(mWindow.Error().find("other than 0"), std::string::npos) << mWindow.Error();
}

TEST_F(CurveEditorsTest, TheMixerWritesThePointAndItsWeightsFromWhereItIsNow)
{
    ASSERT_EQ(mWindow.Build(R"(<envelopemixer title="Mix" x="0" y="0" w="300" h="300" compute-coeff="1">)" + Params(0, 14) +
                                "</envelopemixer>",
                            ""),
              1)
        << mWindow.Error();
    auto& mixer = Get<EnvelopeMixer>("Mix");
    // Point 0 at (0.25, 0.25).
    const juce::Point<int> at = mixer.PixelOf(0.25f, 0.25f);
    EXPECT_NEAR(mixer.ParameterOf(at.toFloat()).x, 0.25f, 0.01f) << "the inverse of the diamond";
    Drag(mixer, at.toFloat(), {30.0f, 0.0f});
    const float x = P(300).value;
    const float y = P(301).value;
    EXPECT_NE(x, 0.25f);
    EXPECT_FLOAT_EQ(P(310).value, (1.0f - x) * (1.0f - y)) << "the weights of the new place";
    EXPECT_FLOAT_EQ(P(311).value, x * (1.0f - y));
    EXPECT_FLOAT_EQ(P(312).value, x * y);
    EXPECT_FLOAT_EQ(P(313).value, (1.0f - x) * y);
    Balanced();
    Drag(mixer, mixer.PixelOf(x, y).toFloat(), {1000.0f, 1000.0f});
    EXPECT_GE(P(300).value, 0.0f);
    EXPECT_LE(P(300).value, 1.0f);
    Tests::CallSlot(mixer, "segment-3-hl");
    Tests::CallSlot(mixer, "segment-2-hl");
    EXPECT_TRUE(mixer.IsSegmentHighlighted(2));
    EXPECT_TRUE(mixer.IsSegmentHighlighted(3));
    EXPECT_EQ(mWindow.Build(R"(<envelopemixer title="Mix2" x="0" y="0" w="300" h="300">)" + Params(0, 3) + "</envelopemixer>", ""), 0);
    EXPECT_NE(mWindow.Error().find("EnvelopeMixer::Create : unable to find parameter attached to Y1"), std::string::npos)
        << mWindow.Error();
}

TEST_F(CurveEditorsTest, TheSmallViewHoldsStepsAndKeepsEnginePositionsOnTheCurve)
{
    ASSERT_EQ(mWindow.Build(R"(<curve-small-view title="View" x="0" y="0" w="128" h="100">
                                 <multiple_params param="Curve" title="Curve"/><multiple_params param="Tracking" title="Tracking"/>
                                 <multiple_params param="Remanence" title="Remanence"/><multiple_params param="Quantization" title="Quantization"/>
                               </curve-small-view>)",
                            ""),
              1)
        << mWindow.Error();
    auto& view = Get<CurveSmallView>("View");
    EXPECT_EQ(view.GetSampleCount(), 64);
    EXPECT_EQ(view.GetTrailLength(), 4);
    mWindow.Model().Set(323, 3.0f / 8.0f);
    EXPECT_EQ(view.GetQuantSteps(), 8);
    EXPECT_EQ(view.DisplayedIndex(13), 12) << "steps of 6 samples";
    EXPECT_EQ(view.DecodeTracking(100.5f), std::make_pair(1, view.SampleIndexOf(0.5f)));
    EXPECT_EQ(view.DecodeTracking(75.0f).second, 0) << "a position off the curve is kept on it";
    EXPECT_EQ(view.DecodeTracking(std::nanf("")).second, view.SampleIndexOf(0.0f));
    mWindow.Model().Set(322, 75.0f);
    for (int age : view.GetTrackAges())
        EXPECT_LE(age, CurveSmallView::kMaxAge);
    // Remanence positions outside the curve are skipped, never read.
    std::vector<float> records(32 * 4, 0.0f);
    records[0] = 10.0f;
    records[1] = 5000.0f;
    records[4] = -3.0f;
    mWindow.Model().SetData(321, FloatBlock(records));
    EXPECT_FALSE(view.GetHeadPath().isEmpty()) << "record 0's head";
    EXPECT_EQ(mWindow.Build(R"(<curve-small-view title="NoCurve"><multiple_params param="Tracking" title="Tracking"/></curve-small-view>)", ""), 0);
    EXPECT_NE(mWindow.Error().find("Not curve param id for curve-small-view NoCurve"), std::string::npos) << mWindow.Error();
}

TEST_F(CurveEditorsTest, TheCurveEditorCommitsOnTheCurveAloneAndUndoesWholeCurves)
{
    ASSERT_EQ(mWindow.Build(R"(<curve-editor title="Draw" x="0" y="0" w="128" h="100">
                                 <multiple_params param="Remanence" title="Remanence"/><multiple_params param="Curve" title="Curve"/>
                               </curve-editor>)",
                            ""),
              1)
        << mWindow.Error();
    auto& editor = Get<CurveEditor>("Draw");
    ASSERT_EQ(editor.GetUndoCount(), 1u) << "the start curve at the bottom";
    const auto remanence = P(321).data;
    Drag(editor, {10.0f, 20.0f}, {40.0f, 0.0f});
    EXPECT_EQ(P(321).data, remanence) << "the listed-first parameter is never written";
    const auto pencil = FloatsOf(P(320).data);
    EXPECT_NEAR(pencil[20], 0.6f, 0.05f) << "the pencil's stroke, live";
    Balanced();
    EXPECT_EQ(editor.GetUndoCount(), 2u);
    // A line commits at the release.
    Tests::CallSlot(editor, "SetActive", static_cast<int>(CurveEditor::kLine));
    Drag(editor, {0.0f, 90.0f}, {127.0f, -80.0f});
    const auto line = FloatsOf(P(320).data);
    EXPECT_LT(line[5], line[60]);
    EXPECT_EQ(editor.GetUndoCount(), 3u);
    editor.Undo();
    EXPECT_EQ(FloatsOf(P(320).data), pencil);
    EXPECT_EQ(editor.GetRedoCount(), 1u);
    editor.Redo();
    EXPECT_EQ(FloatsOf(P(320).data), line);
    editor.Undo();
    Drag(editor, {0.0f, 10.0f}, {20.0f, 0.0f});
    EXPECT_EQ(editor.GetRedoCount(), 0u) << "a new edit: nothing to redo";
    Balanced();
    // A stroke of one sample and a stroke drawing is not allowed for both end their gesture.
    Tests::CallSlot(editor, "SetActive", static_cast<int>(CurveEditor::kSine));
    Drag(editor, {64.0f, 10.0f}, {0.0f, 10.0f});
    for (float v : FloatsOf(P(320).data))
        EXPECT_TRUE(std::isfinite(v));
    editor.SetEditingAllowed(false);
    Drag(editor, {10.0f, 10.0f}, {50.0f, 50.0f});
    Balanced();
    for (int i = 0; i < 150; ++i)
    {
        editor.SetEditingAllowed(true);
        Tests::CallSlot(editor, "SetActive", static_cast<int>(CurveEditor::kPencil));
        Drag(editor, {static_cast<float>(i % 100), 10.0f + static_cast<float>(i % 7)}, {20.0f, static_cast<float>(i % 5)});
    }
    EXPECT_LE(editor.GetUndoCount(), CurveEditor::kHistory) << "a bounded history";
}

TEST_F(CurveEditorsTest, TheModulationCurveGrabsTheNearestHandleAndKeepsValuesInRange)
{
    mWindow.Model().Find(300)->value = 1.0f;
    mWindow.Model().Find(303)->value = 0.5f;
    ASSERT_EQ(mWindow.Build(R"(<modulation-curve title="Mod" x="0" y="0" w="111" h="121" line-color="#FFFFFFFF">)" + Params(0, 4) +
                                "</modulation-curve>",
                            ""),
              1)
        << mWindow.Error();
    auto& curve = Get<ModulationCurve>("Mod");
    Click(curve, curve.PixelOf(-0.05f, 1.08f));
    EXPECT_FLOAT_EQ(P(300).value, 1.0f) << "a press beyond the top writes 1, never 1.08";
    EXPECT_EQ(P(300).begins, 1);
    const int begins = P(300).begins + P(303).begins;
    Click(curve, curve.PixelOf(0.5f, 0.0f));
    EXPECT_EQ(P(300).begins + P(303).begins, begins) << "out of reach: nothing";
    Drag(curve, curve.PixelOf(1.0f, 0.5f), {500.0f, -500.0f});
    EXPECT_FLOAT_EQ(P(303).value, 1.0f) << "the end handle only changes its level";
    Balanced();
    EXPECT_EQ(mWindow.Build(R"(<modulation-curve title="Mod2">)" + Params(0, 3) + "</modulation-curve>", ""), 0);
    EXPECT_NE(mWindow.Error().find("Mod2: the modulation curve needs its 4 parameters"), std::string::npos) << mWindow.Error();
}

TEST_F(CurveEditorsTest, TheVelocityCurveWritesStepsOf127AndRemovesOnlyOnAClick)
{
    ASSERT_EQ(mWindow.Build(R"(<velocitycurveeditor title="Vel" x="0" y="0" w="200" h="100" fg-color="#FFFFFFFF">)" +
                                VelocityParams(4) + "</velocitycurveeditor>",
                            ""),
              1)
        << mWindow.Error();
    auto& editor = Get<VelocityCurveEditor>("Vel");
    EXPECT_EQ(editor.GetPointCount(), 2);
    EXPECT_EQ(editor.GetMaxPoints(), 4);
    Click(editor, {100.0f, 50.0f});
    ASSERT_EQ(editor.GetPointCount(), 3);
    EXPECT_FLOAT_EQ(P(528).value, 3.0f / 8.0f) << "the count as its list index";
    EXPECT_FLOAT_EQ(P(532).value, 64.0f * 0.007874016f) << "the middle of 200 px: 64/127";
    for (uint32_t id : {530u, 531u, 532u, 533u, 534u, 535u})
    {
        const float steps = P(id).value * 127.0f;
        EXPECT_NEAR(steps, std::round(steps), 1e-3f) << id;
    }
    Balanced();
    DraggablePoint& middle = *editor.GetPointAt(1);
    const juce::Point<float> c(static_cast<float>(middle.getWidth() / 2), static_cast<float>(middle.getWidth() / 2));
    Drag(middle, c, {30.0f, 0.0f}, kCtrlLeft);
    EXPECT_EQ(editor.GetPointCount(), 3) << "a ctrl press that became a drag keeps the point";
    Click(middle, c, kCtrlLeft);
    EXPECT_EQ(editor.GetPointCount(), 2) << "a ctrl-click removes it at the release";
    Click(editor, {100.0f, 50.0f}, kCtrlLeft);
    EXPECT_EQ(editor.GetPointCount(), 2) << "a ctrl-click on the empty area adds nothing";
    Balanced();
    // A count beyond the pairs is kept to the pairs.
    mWindow.Model().Set(528, 1.0f);
    EXPECT_EQ(editor.GetPointCount(), 4);
    EXPECT_EQ(mWindow.Build(R"(<velocitycurveeditor title="Odd">)" + VelocityParams(1) + "<multiple_params param=\"X1\"/></velocitycurveeditor>", ""), 0);
    EXPECT_NE(mWindow.Error().find("Velocity curve editor - Wrong number of curve parameters"), std::string::npos) << mWindow.Error();
    EXPECT_EQ(mWindow.Build(R"(<velocitycurveeditor title="Short">)" + Params(0, 128, "V") + "</velocitycurveeditor>", ""), 0);
    EXPECT_NE(mWindow.Error().find("Velocity curve editor - Wrong number of curve parameters"), std::string::npos) << mWindow.Error();
    ASSERT_EQ(mWindow.Build(R"(<basiccurveeditor title="Basic" x="0" y="0" w="200" h="100" firstxaxisfixed="1"/>)", ""), 1)
        << mWindow.Error();
    auto& basic = Get<BasicCurveEditor>("Basic");
    EXPECT_EQ(basic.GetPointCount(), 2);
    EXPECT_EQ(basic.CentreOf(0), juce::Point<int>(0, 100));
    EXPECT_EQ(basic.CentreOf(1), juce::Point<int>(200, 0));
}
