// The function editor kept in a data parameter: the block it reads (limited to the points it may
// hold, whatever the count says) and writes, its edits as host gestures, the drawing mode's room
// checked per column, the loop pins kept on points, menus through the seam, the deferred
// deletion of a double-clicked point, the whole-function operations and the frame the render
// thread draws; the cursor landing on steps; the text layout's runs; the joystick path's points;
// the LFO and grain screens' curves and drags.

#include "EnvelopeTestSupport.h"

#include "support/MenuRunnerScope.h"
#include "widgets/MenuRunner.h"
#include "widgets/functions/Cursor.h"
#include "widgets/functions/GrainShapeScreen.h"
#include "widgets/functions/JoystickPath.h"
#include "widgets/functions/LfoShapeScreen.h"
#include "widgets/functions/ParamDataFunctionEditor.h"
#include "widgets/functions/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Korvane::JuceKorvaneLib;
using namespace EnvelopeTest;
using UIActionTest::ModelParam;

namespace
{
constexpr uint32_t kData = 2000;
constexpr uint32_t kColumns = 2001;
constexpr uint32_t kSnap = 2002;
constexpr uint32_t kSustain = 2003;
constexpr uint32_t kLoopStart = 2004;
constexpr uint32_t kDrawMode = 2005;

std::vector<uint8_t> Block(uint32_t count, const std::vector<FunctionPointValues>& points, std::size_t size = 868)
{
    std::vector<uint8_t> block(size, 0);
    std::memcpy(block.data(), &count, 4);
    for (std::size_t i = 0; i < points.size() && 4 + 12 * (i + 1) <= size; ++i)
        std::memcpy(block.data() + 4 + 12 * i, &points[i], 12);
    return block;
}

FunctionPointRecord RecordOf(const std::vector<uint8_t>& bytes)
{
    FunctionPointRecord record;
    ReadPointRecord(bytes.data(), bytes.size(), record);
    return record;
}

std::vector<std::string> Numbered(int n)
{
    std::vector<std::string> items;
    for (int i = 0; i < n; ++i)
        items.push_back(std::to_string(i));
    return items;
}

class FunctionEditorTest : public ::testing::Test
{
protected:
    FunctionEditorTest()
    {
        auto& model = mWindow.Model();
        auto& data = model.Add(kData, "Fn_Data");
        data.isData = true;
        data.data = Block(0, {});
        model.Add(kColumns, "Fn_Columns", {"1", "2", "4", "8", "16"}, 0.7f); // 8 columns
        model.Add(kSnap, "Fn_Snap");
        model.Add(kSustain, "Fn_Sustain", Numbered(8));
        model.Add(kLoopStart, "Fn_LoopStart", Numbered(8));
        model.Add(kDrawMode, "Fn_Draw", {"Off", "Steps", "Rise", "Fall"});
    }
    ModelParam& P(uint32_t id) { return *mWindow.Model().Find(id); }
    /// A 400 x 200 editor with 20-pixel points: margin 10, inner 380 x 180.
    int Build(const std::string& attributes = "points-limit=\"8\"", bool roles = true)
    {
        std::string params = "<multiple_params param=\"Fn_Data\" title=\"function-data\"/>";
        if (roles)
            params += "<multiple_params param=\"Fn_Columns\" title=\"horizontal-grid\"/>"
                      "<multiple_params param=\"Fn_Snap\" title=\"snap-to-grid\"/>"
                      "<multiple_params param=\"Fn_Sustain\" title=\"sustain-point\"/>"
                      "<multiple_params param=\"Fn_LoopStart\" title=\"loopstart-point\"/>"
                      "<multiple_params param=\"Fn_Draw\" title=\"draw-mode\"/>";
        return mWindow.Build("<paramdata-functioneditor title=\"Fn\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" point-size=\"20\" " +
                                 attributes + ">" + params + "</paramdata-functioneditor>",
                             "");
    }
    ParamDataFunctionEditor& Editor() { return *dynamic_cast<ParamDataFunctionEditor*>(mWindow.Find("Fn")); }
    FunctionPointRecord Written() { return RecordOf(P(kData).data); }
    static juce::Point<float> At(float x, float y) { return {10.0f + 380.0f * x, 10.0f + 180.0f * (1.0f - y)}; }
    void ExpectGesturesClosed()
    {
        for (uint32_t id : {kData, kSustain, kLoopStart})
        {
            EXPECT_EQ(P(id).begins, P(id).ends) << id;
            EXPECT_EQ(P(id).writesOutsideGesture, 0) << id;
        }
    }

    UIActionTest::ActionWindow mWindow;
};
} // namespace

TEST_F(FunctionEditorTest, AnEmptyBlockIsAnsweredWithTheDefaultPointAndAClickAddsOneWhereItLands)
{
    ASSERT_EQ(Build(), 1) << mWindow.Error();
    ASSERT_EQ(Written().count, 1u) << "the empty block was written back";
    EXPECT_FLOAT_EQ(Written().points[0].x, 0.5f);
    Click(Editor(), At(0.25f, 0.75f));
    const auto record = Written();
    ASSERT_EQ(record.count, 2u);
    EXPECT_NEAR(record.points[0].x, 0.25f, 0.01f);
    EXPECT_NEAR(record.points[0].y, 0.75f, 0.01f);
    EXPECT_FLOAT_EQ(record.points[0].curve, 0.5f);
    ExpectGesturesClosed();
}

TEST_F(FunctionEditorTest, ABlockLoadsAtMostItsPointsLimitAndNoValueOutsideTheSquare)
{
    ASSERT_EQ(Build(), 1) << mWindow.Error();
    std::vector<FunctionPointValues> many(72);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = {static_cast<float>(i) / 72.0f, 0.5f, 0.5f};
    many[1] = {std::nanf(""), 7.0f, -3.0f};
    const struct
    {
        uint32_t count;
        std::size_t size;
        std::size_t loaded;
    } cases[] = {{0xFFFFFFFFu, 868, 8}, {72, 868, 8}, {3, 868, 3}, {5, 4 + 12 * 2, 2}};
    for (const auto& c : cases)
    {
        mWindow.Model().SetData(kData, Block(c.count, many, c.size));
        EXPECT_EQ(Editor().Points().Size(), c.loaded) << c.count << " in " << c.size;
        for (std::size_t i = 0; i < Editor().Points().Size(); ++i)
        {
            const auto& p = Editor().Points().At(static_cast<int>(i));
            EXPECT_TRUE(p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f && p.curve >= 0.0f && p.curve <= 1.0f);
            if (i > 0)
            {
                EXPECT_GE(p.x, Editor().Points().At(static_cast<int>(i) - 1).x);
            }
        }
    }
}

TEST_F(FunctionEditorTest, ALayoutAskingMoreThanTheBlockHoldsIsRefused)
{
    EXPECT_EQ(Build("points-limit=\"73\""), 0);
}

TEST_F(FunctionEditorTest, ADataParameterLargerThanTheBlockIsRefused)
{
    P(kData).data.assign(900, 0);
    EXPECT_EQ(Build("points-limit=\"8\""), 0);
}

TEST_F(FunctionEditorTest, DraggingAPointWritesTheBlockInsideOneGestureAndItsEchoKeepsThePoint)
{
    P(kData).data = Block(2, {{0.2f, 0.5f, 0.5f}, {0.8f, 0.5f, 0.5f}});
    ASSERT_EQ(Build(), 1) << mWindow.Error();
    auto& editor = Editor();
    DraggablePoint* point = editor.Points().At(0).point.get();
    const juce::Point<float> centre(static_cast<float>(point->getWidth() / 2), static_cast<float>(point->getHeight() / 2));
    point->mouseDown(Mouse(*point, centre, centre));
    point->mouseDrag(Mouse(*point, centre + juce::Point<float>(0.0f, -45.0f), centre));
    EXPECT_EQ(editor.Points().At(0).point.get(), point) << "the echo of the editor's own block rebuilds nothing";
    EXPECT_TRUE(editor.IsGestureOpen());
    point->mouseUp(Mouse(*point, centre + juce::Point<float>(0.0f, -45.0f), centre));
    EXPECT_FALSE(editor.IsGestureOpen());
    EXPECT_NEAR(Written().points[0].y, 0.75f, 0.01f);
    ExpectGesturesClosed();
}

TEST_F(FunctionEditorTest, DrawnStepsFillEachColumnOnceInOneGestureAndNeverPassTheLimit)
{
    ASSERT_EQ(Build("points-limit=\"32\""), 1) << mWindow.Error();
    mWindow.Model().Set(kDrawMode, 0.34f); // steps
    ASSERT_EQ(Editor().GetDrawMode(), 1);
    const int writesBefore = P(kData).writes;
    // Columns of 47.5 pixels: from column 1 to column 4 in one drag.
    Drag(Editor(), At(0.19f, 0.7f), {142.0f, 0.0f}, juce::ModifierKeys::leftButtonModifier, 3);
    const auto record = Written();
    EXPECT_LE(record.count, 32u);
    int inColumns = 0;
    for (uint32_t i = 0; i < record.count; ++i)
        if (record.points[i].x >= 0.125f - 1e-5f && record.points[i].x <= 0.625f + 1e-5f &&
            std::fabs(record.points[i].y - 0.7f) < 0.01f)
            ++inColumns;
    std::string points;
    for (uint32_t i = 0; i < record.count; ++i)
        points += " (" + std::to_string(record.points[i].x) + ", " + std::to_string(record.points[i].y) + ")";
    EXPECT_GE(inColumns, 8) << "a step at both edges of columns 1 to 4:" << points;
    EXPECT_LE(P(kData).writes - writesBefore, 5) << "one write per mouse event";
    ExpectGesturesClosed();
}

TEST_F(FunctionEditorTest, AFastSweepOverEveryColumnNeverPassesTheLimit)
{
    ASSERT_EQ(Build("points-limit=\"10\""), 1) << mWindow.Error();
    mWindow.Model().Set(kDrawMode, 0.34f);
    Drag(Editor(), At(0.01f, 0.9f), {378.0f, 0.0f}, juce::ModifierKeys::leftButtonModifier, 1);
    EXPECT_LE(Editor().Points().Size(), 10u);
    EXPECT_LE(Written().count, 10u);
}

TEST_F(FunctionEditorTest, PinsStayOnPointsAndAModeWithoutItsRolesIsRefusedAndKept)
{
    P(kData).data = Block(4, {{0.0f, 0.5f, 0.5f}, {0.3f, 0.5f, 0.5f}, {0.6f, 0.5f, 0.5f}, {0.9f, 0.5f, 0.5f}});
    ASSERT_EQ(Build(), 1) << mWindow.Error();
    auto& editor = Editor();
    ASSERT_TRUE(editor.SetFunctionMode(FunctionEditor::kLoopable));
    // The sustain point is the first: the start pin dragged anywhere stays on point 0.
    editor.OnPinPressed(LooperPin::kStart);
    editor.OnPinDragged(LooperPin::kStart, 300, 0);
    editor.OnPinReleased(LooperPin::kStart);
    EXPECT_EQ(editor.GetLoopStartIndex(), 0);
    EXPECT_GE(P(kLoopStart).value, 0.0f);
    // The end pin never reaches the last point.
    editor.OnPinPressed(LooperPin::kEnd);
    editor.OnPinDragged(LooperPin::kEnd, 395, 0);
    editor.OnPinReleased(LooperPin::kEnd);
    EXPECT_EQ(editor.GetSustainIndex(), 2);
    // A preset's pin index beyond its points is placed on the last point.
    mWindow.Model().Set(kSustain, 1.0f);
    EXPECT_LE(editor.GetEndPin().getRight(), 400);
    ExpectGesturesClosed();
}

TEST_F(FunctionEditorTest, WithoutItsRolesAModeIsRefusedAndKeptAndSnappingIsOff)
{
    ASSERT_EQ(Build("points-limit=\"8\"", false), 1) << mWindow.Error();
    EXPECT_FALSE(Editor().SetFunctionMode(FunctionEditor::kLoopable));
    EXPECT_FALSE(Editor().SetFunctionMode(FunctionEditor::kEnvelope));
    EXPECT_EQ(Editor().GetFunctionMode(), FunctionEditor::kFree);
    Click(Editor(), At(0.25f, 0.25f)); // the snap role unbound: snapping off, no exception
    EXPECT_EQ(Written().count, 2u);
}

TEST_F(FunctionEditorTest, MenusAnswerThroughTheSeamAndADoubleClickedPointGoesAfterItsHandler)
{
    P(kData).data = Block(2, {{0.25f, 0.75f, 0.5f}, {0.75f, 0.5f, 0.5f}});
    ASSERT_EQ(Build(), 1) << mWindow.Error();
    std::vector<std::vector<std::string>> shown;
    MenuTest::ScopedPopupMenuRunner menus([&](const juce::PopupMenu& menu) {
        shown.push_back(GetMenuItemTexts(menu));
        return shown.back().front() == "Delete point" ? 1 : 0;
    });
    auto& editor = Editor();
    DraggablePoint* point = editor.Points().At(0).point.get();
    point->mouseDown(Mouse(*point, {5.0f, 5.0f}, {5.0f, 5.0f}, kRight));
    point = nullptr;
    EXPECT_EQ(Written().count, 1u) << "Delete point";
    EXPECT_FALSE(editor.IsMenuOpen());
    editor.mouseDown(Mouse(editor, At(0.1f, 0.1f), At(0.1f, 0.1f), kRight));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], (std::vector<std::string> {"Reset", "Duplicate", "Horizontal Flip", "Vertical Flip"}));
    // With a selection (shift-click: cmd on Linux) the background menu offers only its deletion.
    DraggablePoint* left = editor.Points().At(0).point.get();
    Click(*left, {5.0f, 5.0f}, kShiftLeft);
    ASSERT_EQ(editor.GetSelectedPoints().size(), 1u);
    editor.mouseDown(Mouse(editor, At(0.1f, 0.1f), At(0.1f, 0.1f), kRight));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2], (std::vector<std::string> {"Delete selected points"}));
    menus.Reset();
    Click(editor, At(0.1f, 0.1f)); // clears the selection, adds nothing
    EXPECT_TRUE(editor.GetSelectedPoints().empty());
    EXPECT_EQ(editor.Points().Size(), 1u);
    ExpectGesturesClosed();

    Click(editor, At(0.3f, 0.3f));
    ASSERT_EQ(editor.Points().Size(), 2u);
    DraggablePoint* clicked = editor.Points().At(0).point.get();
    clicked->mouseDoubleClick(Mouse(*clicked, {5.0f, 5.0f}, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ(editor.Points().Size(), 2u) << "not inside its own handler";
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(editor.Points().Size(), 1u);
    ExpectGesturesClosed();
}

TEST_F(FunctionEditorTest, WholeFunctionOperationsKeepTheListOrderedAndTheirCounts)
{
    P(kData).data = Block(3, {{0.1f, 0.2f, 0.7f}, {0.5f, 0.9f, 0.4f}, {0.95f, 0.3f, 0.5f}});
    ASSERT_EQ(Build("points-limit=\"8\""), 1) << mWindow.Error();
    auto& editor = Editor();
    mWindow.Model().Set(kColumns, 0.9f); // 16 columns
    const auto before = editor.Points().Triples();
    editor.MirrorHorizontal();
    editor.MirrorHorizontal();
    const auto after = editor.Points().Triples();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-5f);
        EXPECT_NEAR(after[i].curve, before[i].curve, 1e-5f);
    }
    editor.Shift(1);
    const auto shifted = Written();
    ASSERT_EQ(shifted.count, 3u);
    EXPECT_NEAR(shifted.points[0].x, 0.0125f, 1e-4f) << "0.95 wraps round";
    EXPECT_NEAR(shifted.points[1].x, 0.1625f, 1e-4f);
    editor.DoubleCurve();
    EXPECT_EQ(Written().count, 6u);
    editor.DoubleCurve();
    EXPECT_EQ(Written().count, 6u) << "6 points do not fit twice under 8";
    for (uint32_t i = 1; i < Written().count; ++i)
        EXPECT_GE(Written().points[i].x, Written().points[i - 1].x);
}

TEST_F(FunctionEditorTest, TheRenderDrawsTheFrameHandedOverAfterEachEdit)
{
    P(kData).data = Block(3, {{0.1f, 0.2f, 0.5f}, {0.5f, 0.9f, 0.5f}, {0.9f, 0.3f, 0.5f}});
    ASSERT_EQ(Build(), 1) << mWindow.Error();
    auto& editor = Editor();
    EXPECT_EQ(editor.TakeFrame().shape.points.size(), 3u);
    editor.DeletePoint(1);
    EXPECT_EQ(editor.TakeFrame().shape.points.size(), 2u);
    editor.ResetFunction(true);
    const FunctionFrame frame = editor.TakeFrame();
    ASSERT_EQ(frame.shape.points.size(), 1u);
    std::vector<float> samples;
    EXPECT_EQ(BuildFunctionCurveSamples(frame.shape, samples), 2) << "one point: a flat line between the margins";
    EXPECT_EQ(samples.size(), 4u + 128u);
}

TEST(FunctionPointsTest, SegmentsBendAsExpectedAndNoLimitDividesByZero)
{
    const struct
    {
        float bend;
        bool tension;
        float maxBend;
        float expected;
    } cases[] = {
        {0.0f, false, 1000.0f, 25.0f},  // straight
        {1000.0f, false, 1000.0f, 0.0f}, // holds y0
        {-1000.0f, false, 1000.0f, 100.0f},
        {0.0f, true, 1000.0f, 100.0f * (0.5f - 0.5f * std::cos(juce::MathConstants<float>::pi * 0.25f))},
        {300.0f, true, 0.0f, 100.0f * (0.5f - 0.5f * std::cos(juce::MathConstants<float>::pi * 0.25f))},
    };
    for (const auto& c : cases)
    {
        const float y = FunctionPoints::EvaluateSegment(0.0f, 0.0f, 100.0f, 100.0f, 25.0f, c.bend, c.tension, c.maxBend);
        EXPECT_NEAR(y, c.expected, 0.01f) << c.bend << " " << c.tension << " " << c.maxBend;
    }
    FunctionShape straight;
    straight.width = 400.0f;
    straight.height = 200.0f;
    straight.margin = 10.0f;
    straight.points = {{50.0f, 100.0f, 0.0f}, {200.0f, 50.0f, 0.0f}, {350.0f, 150.0f, 0.0f}};
    std::vector<float> samples;
    const int pairs = BuildFunctionCurveSamples(straight, samples);
    EXPECT_LT(pairs, 60) << "straight segments add their ends only, beside the wrap-around pixels";
    EXPECT_FLOAT_EQ(samples[0], 10.0f);
    EXPECT_FLOAT_EQ(samples[static_cast<std::size_t>(2 * (pairs - 1))], 390.0f);
    const auto marker = FunctionFeedbackMarker(straight, 0, 0.5f, 20.0f);
    EXPECT_TRUE(marker.isEmpty());
    EXPECT_TRUE(FunctionFeedbackMarker(straight, 9, 0.5f, 20.0f).isEmpty());
    EXPECT_NEAR(FunctionFeedbackMarker(straight, 1, 0.5f, 20.0f).getCentreX(), 125.0f, 0.01f);
}

namespace
{
class CursorTest : public ::testing::Test
{
protected:
    CursorTest() { mWindow.Model().Add(3000, "Steps", {"a", "b", "c", "d", "e"}); }
    Cursor* Build(const std::string& attributes)
    {
        if (mWindow.Build("<cursor title=\"Cur\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" param=\"Steps\" " + attributes + "/>", "") != 1)
            return nullptr;
        return dynamic_cast<Cursor*>(mWindow.Find("Cur"));
    }
    ModelParam& P() { return *mWindow.Model().Find(3000); }
    UIActionTest::ActionWindow mWindow;
    RecordingPointer mPointer;
};
} // namespace

TEST_F(CursorTest, ADragLandsOnAStepWithinTheParametersStepsInOneGesture)
{
    Cursor* cursor = Build("horizontal=\"1\" margin-left=\"10\" margin-right=\"10\"");
    ASSERT_NE(cursor, nullptr) << mWindow.Error();
    const struct
    {
        float x;
        float value;
    } cases[] = {{10.0f, 0.0f}, {30.0f, 0.25f}, {38.0f, 0.25f}, {72.0f, 0.75f}, {110.0f, 1.0f}, {-40.0f, 0.0f}};
    for (const auto& c : cases)
    {
        Drag(*cursor, cursor->GetBar().getCentre(), juce::Point<float>(c.x, 10.0f) - cursor->GetBar().getCentre());
        EXPECT_FLOAT_EQ(P().value, c.value) << c.x;
        EXPECT_FALSE(cursor->IsGestureOpen());
    }
    EXPECT_EQ(P().begins, P().ends);
    EXPECT_EQ(P().writesOutsideGesture, 0);
    EXPECT_LE(P().begins, 6) << "one gesture per drag, not per drag step";
    EXPECT_FLOAT_EQ(cursor->GetBar().getCentreX(), 10.0f) << "the bar follows the parameter";
}

TEST_F(CursorTest, MarginsOnTheOtherAxisAreRefusedAndATravelOfNoLengthMovesNothing)
{
    EXPECT_EQ(Build("horizontal=\"1\" margin-top=\"2\""), nullptr);
    Cursor* cursor = Build("horizontal=\"1\" margin-left=\"50\" margin-right=\"50\" margin-top=\"0\"");
    ASSERT_NE(cursor, nullptr) << mWindow.Error();
    float value = -1.0f;
    EXPECT_FALSE(cursor->ValueFromPointer({70.0f, 10.0f}, value));
    EXPECT_EQ(P().writes, 0);
}

TEST(TextLayoutTest, TextNodesLoseTheirLineBreaksAndTheIndentOfTheirLines)
{
    const std::pair<std::string, std::string> cases[] = {
        {"one\n    two", "onetwo"}, {"  one\ntwo", "  onetwo"}, {"plain  text", "plain  text"}, {"\n   \n", ""}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TextLayout::NormaliseText(text), expected) << text;
}

TEST(TextLayoutTest, MarkUpGivesRunsAndAnUnknownParameterShowsNoOtherParametersText)
{
    UIActionTest::ActionWindow window;
    window.Model().Add(4000, "Cutoff", {"Low", "High"}, 1.0f);
    ASSERT_EQ(window.Build("<text-layout title=\"Txt\" x=\"0\" y=\"0\" w=\"200\" h=\"60\"><content>Hello<br/>world"
                           "<font fontsize=\"12\" text-color=\"#FFFF0000\"><font text-color=\"#FF00FF00\">"
                           "<param param=\"Cutoff\"/></font></font><param param=\"NoSuchParameter\"/></content></text-layout>",
                           ""),
              1)
        << window.Error();
    auto* layout = dynamic_cast<TextLayout*>(window.Find("Txt"));
    ASSERT_NE(layout, nullptr);
    const auto& runs = layout->GetRuns();
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(layout->RunText(runs[0]), "Hello");
    EXPECT_EQ(layout->RunText(runs[1]), "\n");
    EXPECT_EQ(layout->RunText(runs[2]), "world");
    ASSERT_TRUE(runs[3].colour.has_value());
    EXPECT_EQ(*runs[3].colour, juce::Colour(0xFF00FF00u)) << "the inner font's colour";
    ASSERT_TRUE(runs[3].size.has_value());
    EXPECT_FLOAT_EQ(*runs[3].size, 12.0f) << "the outer font's size";
    EXPECT_EQ(layout->RunText(runs[4]), "") << "an unknown name shows nothing";

    UIActionTest::ActionWindow other;
    EXPECT_EQ(other.Build("<text-layout title=\"Txt\" x=\"0\" y=\"0\" w=\"200\" h=\"60\"><content><b>x</b></content></text-layout>", ""), 0);
    EXPECT_NE(other.Error().find("found unknown node <b>"), std::string::npos) << other.Error();
}

namespace
{
/// A joystick path of `n` points: X, Y and rates with consecutive ids from 5000, 5100, 5200 and
/// 5300, then the path's own parameters.
class JoystickPathTest : public ::testing::Test
{
protected:
    int Build(int n, int minPoints, int declaredPoints = -1)
    {
        auto& model = mWindow.Model();
        const int declared = declaredPoints < 0 ? n : declaredPoints;
        const char* groups[] = {"First Point X", "First Point Y", "First Point Rate Synced", "First Point Rate UnSynced"};
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < declared; ++i)
                model.Add(static_cast<uint32_t>(5000 + 100 * g + i), i == 0 ? groups[g] : std::string(groups[g]) + std::to_string(i),
                          {}, 0.5f);
        model.Add(5400, "Last Active Point Index", Numbered(n));
        model.Add(5401, "Feedback Next Point", Numbered(n));
        model.Add(5402, "Feedback Position In Segment");
        model.Add(5403, "Edited Point", Numbered(n));
        model.Add(5404, "Edited X");
        model.Add(5405, "Edited Y");
        std::string params;
        for (const char* name : {"First Point X", "First Point Y", "First Point Rate Synced", "First Point Rate UnSynced",
                                 "Last Active Point Index", "Feedback Next Point", "Feedback Position In Segment",
                                 "Edited Point", "Edited X", "Edited Y"})
            params += std::string("<multiple_params param=\"") + name + "\"/>";
        return mWindow.Build("<joystick-path title=\"Path\" x=\"0\" y=\"0\" w=\"280\" h=\"280\" nb-points=\"" + std::to_string(n) +
                                 "\" min-points=\"" + std::to_string(minPoints) + "\">" + params + "</joystick-path>",
                             "");
    }
    JoystickPath& Path() { return *dynamic_cast<JoystickPath*>(mWindow.Find("Path")); }
    ModelParam& P(uint32_t id) { return *mWindow.Model().Find(id); }
    UIActionTest::ActionWindow mWindow;
};
} // namespace

TEST_F(JoystickPathTest, PointsAreAddedAndRemovedWithinTheirCountAndAPointNearTheStartSnapsOntoIt)
{
    ASSERT_EQ(Build(8, 3), 1) << mWindow.Error();
    auto& path = Path();
    EXPECT_EQ(path.GetLastActive(), 2) << "never below min-points";
    path.mouseDown(Mouse(path, {200.0f, 60.0f}, {200.0f, 60.0f}));
    EXPECT_EQ(path.GetLastActive(), 3);
    EXPECT_EQ(path.GetEditedPoint(), 3) << "the new point is the selected one";
    EXPECT_NEAR(P(5003).value, (200.0f - 40.0f) / 200.0f, 1e-4f);
    for (int i = 0; i < 4; ++i)
        path.mouseDown(Mouse(path, {10.0f, 10.0f}, {10.0f, 10.0f}, kRight));
    EXPECT_EQ(path.GetLastActive(), 2) << "right clicks stop at min-points";
    // Point 2 dragged to within 0.05 of point 0 (at the centre) takes its place exactly.
    path.OnPointDragged(&path.GetPoint(2), 2, {145, 137}, Mouse(path, {145.0f, 137.0f}, {145.0f, 137.0f}));
    EXPECT_FLOAT_EQ(P(5002).value, P(5000).value);
    EXPECT_FLOAT_EQ(P(5102).value, P(5100).value);
    path.OnPointMouseUp(&path.GetPoint(2), 2, {145, 137}, Mouse(path, {145.0f, 137.0f}, {145.0f, 137.0f}));
    for (uint32_t id : {5002u, 5102u, 5400u, 5403u})
    {
        EXPECT_EQ(P(id).begins, P(id).ends) << id;
        EXPECT_EQ(P(id).writesOutsideGesture, 0) << id;
    }
    // An edited index above the last active point is written back to it.
    mWindow.Model().Set(5403, 1.0f);
    EXPECT_LE(path.GetEditedPoint(), path.GetLastActive());
}

TEST_F(JoystickPathTest, AGroupWithoutItsFollowingParametersIsRefusedAndOnePointDrawsNoRandomPath)
{
    EXPECT_EQ(Build(8, 1, 4), 0) << "X of points 4 to 7 does not exist";
    UIActionTest::ActionWindow single;
    mWindow.Model().params.clear();
    ASSERT_EQ(Build(1, 1), 1) << mWindow.Error();
    Path().GenerateRandomPath();
    EXPECT_EQ(Path().GetLastActive(), 0);
}

TEST(LfoShapeScreenTest, TheMorphedCurveStartsWhereItsWaveformsSayAndNeverDividesByZero)
{
    LfoScreenState state;
    state.width = 400;
    state.height = 100.0f;
    state.waveforms = {0, 1, 2, 3};
    state.shapePosition = 1.0f; // the triangle alone
    LfoTables tables;
    LfoCurve curve;
    ComputeLfoCurve(state, tables, curve);
    ASSERT_EQ(curve.values.size(), 400u);
    EXPECT_NEAR(curve.values[0], 0.0f, 0.02f) << "shifted a quarter: the rising zero crossing";
    EXPECT_GT(curve.values[10], curve.values[0]);
    EXPECT_EQ(curve.snhWeight, 0.0f);
    for (float symmetry : {0.0f, 1.0f})
    {
        state.symmetry = symmetry;
        state.smoothAmount = 0.3f;
        ComputeLfoCurve(state, tables, curve);
        for (float v : curve.values)
            ASSERT_TRUE(std::isfinite(v)) << symmetry;
    }
    state.shapePosition = 3.0f;
    ComputeLfoCurve(state, tables, curve);
    EXPECT_EQ(curve.snhWeight, 1.0f);
}

TEST(LfoShapeScreenTest, AVerticalDragAfterItsDeadZoneEditsTheShapeInOneGestureAndAnUnboundAxisNothing)
{
    UIActionTest::ActionWindow window;
    window.Model().Add(6000, "Lfo_ShapeEdit", {}, 0.5f);
    window.Model().Add(6001, "Lfo_Shape");
    ASSERT_EQ(window.Build("<lfoscreen title=\"Lfo\" x=\"0\" y=\"0\" w=\"200\" h=\"200\" waveforms=\"Sine,Saw\">"
                           "<multiple_params param=\"Lfo_ShapeEdit\" title=\"ShapeEdit\"/>"
                           "<multiple_params param=\"Lfo_Shape\" title=\"Shape\"/></lfoscreen>",
                           ""),
              1)
        << window.Error();
    RecordingPointer pointer;
    auto& screen = *dynamic_cast<LfoShapeScreen*>(window.Find("Lfo"));
    auto& edit = *window.Model().Find(6000);
    const juce::Point<float> press(100.0f, 150.0f);
    screen.mouseDown(Mouse(screen, press, press));
    screen.mouseDrag(Mouse(screen, press + juce::Point<float>(15.0f, 15.0f), press));
    EXPECT_FLOAT_EQ(edit.value, 0.5f);
    screen.mouseDrag(Mouse(screen, press + juce::Point<float>(0.0f, -16.0f), press));
    EXPECT_FLOAT_EQ(edit.value, 0.5f) << "the axis is chosen, nothing moves";
    screen.mouseDrag(Mouse(screen, press + juce::Point<float>(0.0f, -116.0f), press));
    EXPECT_NEAR(edit.value, 0.5f + 100.0f / 600.0f, 1e-5f);
    // Sideways: SymmetryEdit is not bound, nothing else moves.
    screen.mouseDrag(Mouse(screen, press + juce::Point<float>(80.0f, -116.0f), press));
    EXPECT_NEAR(edit.value, 0.5f + 100.0f / 600.0f, 1e-5f);
    EXPECT_EQ(window.Model().Find(6001)->writes, 0);
    screen.mouseUp(Mouse(screen, press + juce::Point<float>(80.0f, -116.0f), press));
    EXPECT_FALSE(screen.IsGestureOpen());
    EXPECT_EQ(edit.begins, 1);
    EXPECT_EQ(edit.ends, 1);
    EXPECT_EQ(edit.writesOutsideGesture, 0);

    UIActionTest::ActionWindow bad;
    EXPECT_EQ(bad.Build("<lfoscreen title=\"Lfo\" x=\"0\" y=\"0\" w=\"200\" h=\"200\" waveforms=\"Sine, Saw\"/>", ""), 0);
    EXPECT_NE(bad.Error().find("waveforms: ' Saw' not found."), std::string::npos) << bad.Error();
}

TEST(GrainShapeScreenTest, EveryShapeIsFiniteAtItsEdgesAndABadOrderIndexDrawsTheFlatLine)
{
    for (int kind = 0; kind < 9; ++kind)
        for (float m : {0.0f, 0.5f, 1.0f})
            for (float d : {0.0f, 0.25f, 0.5f, 0.999f, 1.0f})
                EXPECT_TRUE(std::isfinite(GrainShapeValue(kind, d, m))) << kind << " " << m << " " << d;
    EXPECT_FLOAT_EQ(GrainShapeValue(1, 0.5f, 0.0f), 1.0f) << "m = 0: a full-height rectangle";
    EXPECT_FLOAT_EQ(GrainShapeValue(2, 0.01f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(GrainShapeValue(12, 0.5f, 0.5f), 0.0f);

    UIActionTest::ActionWindow window;
    window.Model().Add(7000, "Grain_Type", {"a", "b", "c", "d"}, 0.0f);
    window.Model().Add(7001, "Grain_Param");
    window.Model().Add(7002, "Grain_Cont", {}, 0.5f);
    ASSERT_EQ(window.Build("<grainshapescreen title=\"Grain\" x=\"0\" y=\"0\" w=\"200\" h=\"100\" shape-order=\"3,3\">"
                           "<multiple_params param=\"Grain_Type\" title=\"env-type\"/>"
                           "<multiple_params param=\"Grain_Param\" title=\"env-param\"/>"
                           "<multiple_params param=\"Grain_Cont\" title=\"env-param-cont\"/></grainshapescreen>",
                           ""),
              1)
        << window.Error();
    auto& screen = *dynamic_cast<GrainShapeScreen*>(window.Find("Grain"));
    EXPECT_EQ(screen.GetState().kind, 3);
    window.Model().Set(7000, 1.0f); // item 3 of an order of two
    EXPECT_EQ(screen.GetState().kind, -1);
    RecordingPointer pointer;
    auto& cont = *window.Model().Find(7002);
    Drag(screen, {100.0f, 80.0f}, {0.0f, -60.0f});
    EXPECT_NEAR(cont.value, 0.6f, 1e-4f);
    EXPECT_EQ(cont.begins, 1);
    EXPECT_EQ(cont.ends, 1);
    screen.setEnabled(false);
    Drag(screen, {100.0f, 80.0f}, {0.0f, -60.0f});
    EXPECT_NEAR(cont.value, 0.6f, 1e-4f) << "no edit while disabled";
}
