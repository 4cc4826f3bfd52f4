// The MSEG redraw feature: the removal band and the drawing sweep as one undo step and one host
// gesture each, a full editor and a missing grid drawing nothing, and regeneration.

#include "EnvelopeTestSupport.h"

#include "widgets/envelopes/MsegRegenDrawingFeature.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;
using namespace EnvelopeTest;
using UIActionTest::ModelParam;

namespace
{
using Redraw = MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>;

/// A sixteen-point editor: T1 L1 ... (201 on), curves after them, then the named parameters.
class RedrawTest : public ::testing::Test
{
protected:
    static constexpr int kPoints = 16;
    RedrawTest()
    {
        auto& model = mWindow.Model();
        for (int i = 0; i < kPoints; ++i)
        {
            model.Add(static_cast<uint32_t>(201 + 2 * i), "T" + std::to_string(i + 1), {}, i == 0 ? 0.0f : 1.0f);
            model.Add(static_cast<uint32_t>(202 + 2 * i), "L" + std::to_string(i + 1), {}, 0.5f);
        }
        for (int i = 0; i + 1 < kPoints; ++i)
            model.Add(static_cast<uint32_t>(240 + i), "C" + std::to_string(i + 1), {}, 0.5f);
        std::vector<std::string> counts;
        for (int i = 1; i <= kPoints; ++i)
            counts.push_back(std::to_string(i));
        model.Add(260, "EnvelopLastActivePointIndex", counts, 1.0f / 15.0f);
        model.Add(261, "Snap To Grid", {}, 0.0f);
        model.Add(262, "Drawing Tool", {"None", "Flat", "Rise", "Fall"}, 0.0f);
        model.Add(263, "Regen On", {}, 0.0f);
        model.Add(264, "Regen Amount", {}, 0.0f);
    }
    ModelParam& P(uint32_t id) { return *mWindow.Model().Find(id); }
    int Build(const std::string& attributes, int maxPoints = kPoints, bool grid = true)
    {
        std::string params;
        for (int i = 1; i <= maxPoints; ++i)
            params += "<multiple_params param=\"T" + std::to_string(i) + "\"/><multiple_params param=\"L" + std::to_string(i) + "\"/>";
        for (int i = 1; i < maxPoints; ++i)
            params += "<multiple_params param=\"C" + std::to_string(i) + "\"/>";
        params += R"(<multiple_params param="EnvelopLastActivePointIndex"/><multiple_params param="Drawing Tool"/>
                     <multiple_params param="Regen On"/><multiple_params param="Regen Amount"/>)";
        if (grid)
            params += R"(<multiple_params param="Snap To Grid"/>)";
        return mWindow.Build("<regen-drawing_multisegment title=\"Mseg\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" "
                             "segment-color=\"#FF40C0FF\" widgets-scale=\"0.4\" max-points=\"" + std::to_string(maxPoints) +
                                 "\" " + (grid ? "grid-size=\"8\" " : "") + attributes + ">" + params +
                                 "</regen-drawing_multisegment>",
                             "");
    }
    Redraw& Editor() { return *dynamic_cast<Redraw*>(mWindow.Find("Mseg")); }
    RecordingUndo& Undo()
    {
        mWindow.Presets().undo = std::make_unique<RecordingUndo>();
        return static_cast<RecordingUndo&>(*mWindow.Presets().undo);
    }
    void Balanced()
    {
        for (auto& [id, param] : mWindow.Model().params)
        {
            EXPECT_EQ(param.begins, param.ends) << param.name;
            EXPECT_EQ(param.writesOutsideGesture, 0) << param.name;
        }
    }

    UIActionTest::ActionWindow mWindow;
};
} // namespace

TEST_F(RedrawTest, ARightDragBandRemovesItsPointsButTheFirstAsOneStep)
{
    ASSERT_EQ(Build(""), 1) << mWindow.Error();
    Redraw& editor = Editor();
    for (int x : {50, 70, 90, 150})
        Click(editor, {static_cast<float>(x), 100.0f});
    ASSERT_EQ(editor.GetActivePoints(), 6);
    RecordingUndo& undo = Undo();
    for (auto& [id, param] : mWindow.Model().params)
        param.writesOutsideGesture = 0;
    editor.mouseDown(Mouse(editor, {100.0f, 50.0f}, {100.0f, 50.0f}, kRight));
    editor.mouseDrag(Mouse(editor, {40.0f, 50.0f}, {100.0f, 50.0f}, kRight));
    EXPECT_EQ(editor.GetBand(), juce::Rectangle<int>(40, 0, 60, 200));
    editor.mouseUp(Mouse(editor, {40.0f, 50.0f}, {100.0f, 50.0f}, kRight));
    EXPECT_EQ(editor.GetActivePoints(), 3) << "the points at 50, 70 and 90 went";
    EXPECT_EQ(undo.begun, std::vector<std::string>({"Mseg : Removing Point"})) << "one step for the band";
    EXPECT_EQ(editor.GetBand().getWidth(), 0);
    Balanced();
    // A band over point 0 keeps it.
    editor.mouseDown(Mouse(editor, {0.0f, 50.0f}, {0.0f, 50.0f}, kRight));
    editor.mouseDrag(Mouse(editor, {20.0f, 50.0f}, {0.0f, 50.0f}, kRight));
    editor.mouseUp(Mouse(editor, {20.0f, 50.0f}, {0.0f, 50.0f}, kRight));
    EXPECT_EQ(editor.GetActivePoints(), 3);
}

TEST_F(RedrawTest, ADrawingSweepMakesFourPointsAColumnAsOneStepAndOneGesture)
{
    ASSERT_EQ(Build(""), 1) << mWindow.Error();
    Redraw& editor = Editor();
    mWindow.Model().Set(262, 1.0f / 3.0f);
    ASSERT_EQ(editor.GetDrawingTool(), 1);
    RecordingUndo& undo = Undo();
    // Columns of 50 px: a sweep from column 2 to column 4 at y 60.
    Drag(editor, {110.0f, 60.0f}, {90.0f, 0.0f}, juce::ModifierKeys::leftButtonModifier, 9);
    EXPECT_EQ(undo.begun, std::vector<std::string>({"Mseg : Drawing"})) << "the sweep is one step";
    Balanced();
    int inColumn3 = 0;
    for (int i = 0; i < editor.GetActivePoints(); ++i)
        if (editor.CentreOf(i).x >= 150 && editor.CentreOf(i).x <= 200)
            ++inColumn3;
    EXPECT_EQ(inColumn3, 4);
    bool flatAt60 = false;
    for (int i = 0; i < editor.GetActivePoints(); ++i)
        flatAt60 = flatAt60 || (editor.CentreOf(i).x == 150 && std::abs(editor.CentreOf(i).y - 60) <= 1);
    EXPECT_TRUE(flatAt60) << "the flat step at the mouse height";
    EXPECT_LE(editor.GetActivePoints(), editor.GetMaxPoints());
}

TEST_F(RedrawTest, AFullEditorOrAMissingGridDrawsNothingAndOverflowsNothing)
{
    ASSERT_EQ(Build("", 5), 1) << mWindow.Error();
    Redraw& editor = Editor();
    mWindow.Model().Set(262, 2.0f / 3.0f);
    Drag(editor, {10.0f, 60.0f}, {380.0f, 40.0f}, juce::ModifierKeys::leftButtonModifier, 30);
    EXPECT_LE(editor.GetActivePoints(), 5) << "never past max-points";
    Balanced();
    mWindow.Model().Set(260, 1.0f / 15.0f);
    mWindow.Model().Set(262, 0.0f);
    ASSERT_EQ(Build("", kPoints, false), 1) << mWindow.Error();
    mWindow.Model().Set(262, 1.0f / 3.0f);
    Drag(Editor(), {110.0f, 60.0f}, {90.0f, 0.0f});
    EXPECT_EQ(Editor().GetActivePoints(), 3) << "without a grid only the click's point";
}

TEST_F(RedrawTest, RegenerationMovesTheLevelsFromTheSnapshotTowardTheTargets)
{
    ASSERT_EQ(Build("link-first-last=\"1\""), 1) << mWindow.Error();
    Redraw& editor = Editor();
    Click(editor, {200.0f, 100.0f});
    mWindow.Model().Set(263, 1.0f);
    ASSERT_TRUE(editor.IsRegenerating());
    const auto snapshot = editor.GetSnapshot();
    const auto targets = editor.GetTargets();
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets.back(), snapshot.front()) << "linked: the last follows the first";
    for (std::size_t k = 0; k + 1 < targets.size(); ++k)
    {
        EXPECT_GE(targets[k], snapshot[k] - 1.0f);
        EXPECT_LT(targets[k], snapshot[k] + 1.0f);
    }
    mWindow.Model().Set(264, 1.0f);
    for (int k = 0; k < 2; ++k)
        EXPECT_FLOAT_EQ(editor.GetLevel(k), std::clamp(targets[static_cast<std::size_t>(k)], 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(editor.GetLevel(2), editor.GetLevel(0));
    mWindow.Model().Set(264, 0.0f);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(editor.GetLevel(k), snapshot[static_cast<std::size_t>(k)]) << "amount 0: the snapshot";
    // The same widget draws the same targets each time it is built (one engine, default seed).
    mWindow.Model().Set(263, 0.0f);
    ASSERT_EQ(Build("link-first-last=\"1\""), 1) << mWindow.Error();
    mWindow.Model().Set(263, 1.0f);
    ASSERT_FALSE(Editor().GetTargets().empty());
    EXPECT_FLOAT_EQ(Editor().GetTargets().front(), targets.front());
}
