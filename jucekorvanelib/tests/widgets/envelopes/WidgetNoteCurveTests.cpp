// The note curve editor: its point block kept within 32 points, its own block coming back without
// a rebuild, its curve table computed from the points (whatever the editor's size), and the
// note markers.

#include "EnvelopeTestSupport.h"

#include "widgets/envelopes/NoteCurveEditor.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Korvane::JuceKorvaneLib;
using namespace EnvelopeTest;
using UIActionTest::ModelParam;

namespace
{
NoteCurveEditor::PointBlock TwoPoints(float left, float right)
{
    NoteCurveEditor::PointBlock block;
    block.count = 2;
    block.times[0] = 0.0f;
    block.times[1] = 1.0f;
    block.levels[0] = left;
    block.levels[1] = right;
    return block;
}

std::vector<uint8_t> BytesOf(const NoteCurveEditor::PointBlock& block)
{
    std::vector<uint8_t> bytes(sizeof(block));
    std::memcpy(bytes.data(), &block, sizeof(block));
    return bytes;
}

class NoteCurveTest : public ::testing::Test
{
protected:
    NoteCurveTest()
    {
        auto& model = mWindow.Model();
        for (int n = 0; n < 128; ++n)
            model.Add(static_cast<uint32_t>(1000 + n), "Note" + std::to_string(n));
        auto& block = model.Add(1128, "Points");
        block.isData = true;
        block.data = BytesOf(TwoPoints(1.0f, 0.0f));
        auto& table = model.Add(1129, "Table");
        table.isData = true;
        table.data.assign(512, 0);
    }
    ModelParam& P(uint32_t id) { return *mWindow.Model().Find(id); }
    int Build(int width = 381, bool table = true)
    {
        std::string params;
        for (int n = 0; n < 128; ++n)
            params += "<multiple_params param=\"Note" + std::to_string(n) + "\"/>";
        params += "<multiple_params param=\"Points\"/>";
        if (table)
            params += "<multiple_params param=\"Table\"/>";
        return mWindow.Build("<notecurveeditor title=\"Notes\" x=\"0\" y=\"0\" w=\"" + std::to_string(width) +
                                 "\" h=\"200\" segment-color=\"#FF40C0FF\" max-points=\"32\" widgets-scale=\"0.4\">" + params +
                                 "</notecurveeditor>",
                             "");
    }
    NoteCurveEditor& Editor() { return *dynamic_cast<NoteCurveEditor*>(mWindow.Find("Notes")); }
    std::vector<float> Table() { return FloatsOf(P(1129).data); }

    UIActionTest::ActionWindow mWindow;
};
} // namespace

TEST_F(NoteCurveTest, ABlockCountOutsideTwoToThirtyTwoIsKeptWithinAndLogged)
{
    ASSERT_EQ(Build(), 1) << mWindow.Error();
    EXPECT_EQ(Editor().GetActivePoints(), 2);
    struct Case
    {
        int32_t count;
        int shown;
    };
    for (const Case c : {Case {1000, 32}, Case {-5, 2}, Case {1, 2}, Case {7, 7}})
    {
        auto block = TwoPoints(0.5f, 0.5f);
        block.count = c.count;
        for (int i = 0; i < 32; ++i)
            block.times[static_cast<std::size_t>(i)] = static_cast<float>(i) / 31.0f;
        mWindow.Model().SetData(1128, BytesOf(block));
        EXPECT_EQ(Editor().GetActivePoints(), c.shown) << c.count;
        EXPECT_LE(Editor().GetModelBlock().count, 32);
    }
}

TEST_F(NoteCurveTest, ADragWritesTheBlockAndItsEchoKeepsTheDraggedPoint)
{
    ASSERT_EQ(Build(), 1) << mWindow.Error();
    NoteCurveEditor& editor = Editor();
    Click(editor, {190.0f, 100.0f});
    ASSERT_EQ(editor.GetActivePoints(), 3);
    DraggablePoint* point = editor.GetPointAt(1);
    const juce::Point<float> centre(static_cast<float>(point->getWidth() / 2), static_cast<float>(point->getWidth() / 2));
    point->mouseDown(Mouse(*point, centre, centre));
    point->mouseDrag(Mouse(*point, centre + juce::Point<float>(0.0f, 40.0f), centre));
    EXPECT_EQ(editor.GetPointAt(1), point) << "the echo of the editor's own block rebuilds nothing";
    point->mouseDrag(Mouse(*point, centre + juce::Point<float>(0.0f, 60.0f), centre));
    point->mouseUp(Mouse(*point, centre + juce::Point<float>(0.0f, 60.0f), centre));
    NoteCurveEditor::PointBlock written;
    std::memcpy(&written, P(1128).data.data(), sizeof(written));
    EXPECT_EQ(written.count, 3);
    EXPECT_GT(written.levels[1], 0.5f) << "moved down: a level toward the bottom";
    EXPECT_EQ(P(1128).begins, P(1128).ends);
    EXPECT_EQ(P(1128).writesOutsideGesture, 0);
    EXPECT_EQ(P(1129).writesOutsideGesture, 0);
}

TEST_F(NoteCurveTest, TheCurveTableComesFromThePointsWhateverTheSize)
{
    const auto block = TwoPoints(1.0f, 0.0f);
    const auto table = NoteCurveEditor::CurveTable(block, 10.0f);
    EXPECT_FLOAT_EQ(table[0], 0.0f) << "level 1 is the bottom";
    EXPECT_FLOAT_EQ(table[127], 1.0f);
    EXPECT_NEAR(table[64], 64.0f / 127.0f, 1e-5f) << "straight between the two points";
    // Two editors of different widths write the same table for the same points.
    ASSERT_EQ(Build(381), 1) << mWindow.Error();
    Click(Editor(), {190.0f, 150.0f});
    const auto narrow = Table();
    auto same = P(1128).data;
    ASSERT_EQ(Build(762), 1) << mWindow.Error();
    mWindow.Model().SetData(1128, same);
    Editor().WriteParamsFrom(0);
    const auto wide = Table();
    ASSERT_EQ(narrow.size(), 128u);
    for (std::size_t k = 0; k < 128; ++k)
        EXPECT_NEAR(narrow[k], wide[k], 1e-5f) << k;
    // Points sharing their time: no division by zero.
    auto stacked = TwoPoints(0.0f, 1.0f);
    stacked.count = 3;
    stacked.times = {0.0f, 0.5f, 0.5f};
    stacked.times[2] = 1.0f;
    stacked.times[1] = 0.0f;
    for (float v : NoteCurveEditor::CurveTable(stacked, 10.0f))
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(NoteCurveTest, NotesLightTheirMarkersAndTheElementNeedsItsParameters)
{
    ASSERT_EQ(Build(), 1) << mWindow.Error();
    mWindow.Model().Set(1060, 1.0f);
    EXPECT_EQ(Editor().GetMarkerCountdown(60), NoteCurveEditor::kMarkerTicks);
    EXPECT_EQ(Editor().GetMarkerHeight(60), 200) << "a velocity of 1: the full height";
    mWindow.Model().Set(1061, 0.0f);
    EXPECT_EQ(Editor().GetMarkerCountdown(61), 0) << "0 changes nothing";
    EXPECT_EQ(Build(381, false), 0);
    EXPECT_NE(mWindow.Error().find("Note curve editor - Wrong number of parameters"), std::string::npos) << mWindow.Error();
}
