// The multi-point envelope editors: the basic editor's parameter map, points added and removed as
// one undo step each, the modifier rule (ctrl-click removes, ctrl-drag is fine and keeps), bend
// handles, counts kept within the arrays, the loopable editor's pins and loop kept valid.

#include "EnvelopeTestSupport.h"

#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "widgets/envelopes/LoopableMultipointEnvelopEditor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvane::JuceKorvaneLib;
using namespace EnvelopeTest;
using UIActionTest::ModelParam;

namespace
{
/// Parameters of a four-point editor: T1 L1 ... T4 L4 (101 to 108), curves C1 to C3 (109 to 111),
/// the named ones from 112.
class MsegTest : public ::testing::Test
{
protected:
    MsegTest()
    {
        auto& model = mWindow.Model();
        for (int i = 0; i < 4; ++i)
        {
            model.Add(static_cast<uint32_t>(101 + 2 * i), "T" + std::to_string(i + 1), {}, i == 0 ? 0.0f : 1.0f);
            model.Add(static_cast<uint32_t>(102 + 2 * i), "L" + std::to_string(i + 1), {}, i == 0 ? 0.0f : 1.0f);
        }
        for (int i = 0; i < 3; ++i)
            model.Add(static_cast<uint32_t>(109 + i), "C" + std::to_string(i + 1), {}, 0.5f);
        model.Add(112, "EnvelopLastActivePointIndex", {"1", "2", "3", "4"}, 1.0f / 3.0f);
        model.Add(113, "M Edited Point", {"1", "2", "3", "4"}, 0.0f);
        model.Add(114, "M Edited X", {}, 0.0f);
        model.Add(115, "M Edited Y", {}, 0.0f);
        model.Add(116, "M Added Point", {"0", "1", "2", "3"}, 0.0f);
        model.Add(117, "M Removed Point", {"0", "1", "2", "3"}, 0.0f);
        model.Add(118, "M Loop Start", {"1", "2", "3", "4"}, 0.0f);
        model.Add(119, "M Sustain Point", {"1", "2", "3", "4"}, 1.0f / 3.0f);
        model.Add(120, "M Display Sust Point", {}, 1.0f);
        model.Add(121, "Wide Count", {"1", "2", "3", "4", "5", "6", "7", "8"}, 1.0f);
        model.Add(122, "N Edited Point", {}, 0.0f);
    }
    ModelParam& P(uint32_t id) { return *mWindow.Model().Find(id); }
    static std::string Params(const std::vector<std::string>& named, int curves = 3)
    {
        std::string text;
        for (int i = 1; i <= 4; ++i)
            text += "<multiple_params param=\"T" + std::to_string(i) + "\"/><multiple_params param=\"L" + std::to_string(i) + "\"/>";
        for (int i = 1; i <= curves; ++i)
            text += "<multiple_params param=\"C" + std::to_string(i) + "\"/>";
        for (const auto& name : named)
            text += "<multiple_params param=\"" + name + "\"/>";
        return text;
    }
    int Build(const std::string& element, const std::string& attributes, const std::string& params)
    {
        const std::string points = attributes.find("max-points") == std::string::npos ? "max-points=\"4\" " : "";
        return mWindow.Build("<" + element + " title=\"Mseg\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" segment-color=\"#FF40C0FF\" " +
                                 points + "widgets-scale=\"0.4\" " + attributes + ">" + params + "</" + element + ">",
                             "");
    }
    int BuildBasic(const std::string& attributes = "")
    {
        return Build("multisegment", attributes,
                     Params({"EnvelopLastActivePointIndex", "M Edited Point", "M Edited X", "M Edited Y", "M Added Point",
                             "M Removed Point"}));
    }
    BasicMultiPointEnvelopEditor& Editor() { return *dynamic_cast<BasicMultiPointEnvelopEditor*>(mWindow.Find("Mseg")); }
    DraggablePoint& Point(int i) { return *Editor().GetPointAt(i); }
    static juce::Point<float> Middle(const juce::Component& c)
    {
        return {static_cast<float>(c.getWidth() / 2), static_cast<float>(c.getHeight() / 2)};
    }
    /// Every write made inside an open undo transaction?
    void WatchTransactions(RecordingUndo& undo, std::vector<uint32_t> ids)
    {
        mWindow.Model().onWrite = [this, &undo, ids](uint32_t id) {
            if (std::find(ids.begin(), ids.end(), id) != ids.end())
                mWritesOutsideTransaction += undo.open ? 0 : 1;
        };
    }

    UIActionTest::ActionWindow mWindow;
    int mWritesOutsideTransaction = 0;
};
} // namespace

TEST_F(MsegTest, TheParametersPlaceThePointsAndTheCountShowsThatMany)
{
    ASSERT_EQ(BuildBasic(), 1) << mWindow.Error();
    BasicMultiPointEnvelopEditor& editor = Editor();
    EXPECT_EQ(editor.GetActivePoints(), 2);
    EXPECT_EQ(editor.PointSize(), 25);
    EXPECT_EQ(editor.CentreOf(0), juce::Point<int>(0, 200 - 12 - 1)) << "level 0 at the bottom of the travel";
    EXPECT_EQ(editor.CentreOf(1).x, 400) << "the last point at the right edge";
    mWindow.Model().Set(112, 1.0f);
    EXPECT_EQ(editor.GetActivePoints(), 4) << "count index 3: four points";
    mWindow.Model().Set(103, 0.25f);
    EXPECT_EQ(editor.CentreOf(1).x, 100);
    EXPECT_FALSE(editor.GetEnvelopePath().isEmpty());
}

TEST_F(MsegTest, AClickAddsAPointAsOneUndoStepAndACtrlClickRemovesItAsAnother)
{
    ASSERT_EQ(BuildBasic(), 1) << mWindow.Error();
    mWindow.Presets().undo = std::make_unique<RecordingUndo>();
    auto& undo = static_cast<RecordingUndo&>(*mWindow.Presets().undo);
    // The addition: the added point, the count and every parameter from the new point on.
    WatchTransactions(undo, {103, 104, 105, 106, 109, 110, 112, 116});
    BasicMultiPointEnvelopEditor& editor = Editor();
    Click(editor, {200.0f, 100.0f});
    EXPECT_EQ(editor.GetActivePoints(), 3);
    EXPECT_FLOAT_EQ(P(112).value, 2.0f / 3.0f) << "count index 2";
    EXPECT_FLOAT_EQ(P(116).value, 2.0f / 3.0f) << "added point 1 written as index 2";
    EXPECT_NEAR(P(103).value, 0.5f, 0.01f) << "the new point's time";
    EXPECT_EQ(undo.begun, std::vector<std::string>({"Mseg : Adding Point"}));
    EXPECT_EQ(mWritesOutsideTransaction, 0) << "every write of the addition inside the step";
    for (uint32_t id : {103u, 104u, 112u, 116u})
    {
        EXPECT_EQ(P(id).writesOutsideGesture, 0) << id;
        EXPECT_EQ(P(id).begins, P(id).ends) << id;
    }
    // The same press held and dragged keeps moving the new point.
    // A ctrl-click on it removes it at the release, as a step of its own.
    undo.begun.clear();
    Click(Point(1), Middle(Point(1)), kCtrlLeft);
    EXPECT_EQ(editor.GetActivePoints(), 2);
    EXPECT_FLOAT_EQ(P(112).value, 1.0f / 3.0f);
    EXPECT_EQ(undo.begun, std::vector<std::string>({"Mseg : Removing Point"}));
    // Popup clicks on the empty area add nothing; the first point is never removed.
    Click(editor, {200.0f, 100.0f}, kRight);
    Click(editor, {200.0f, 100.0f}, kCtrlLeft);
    EXPECT_EQ(editor.GetActivePoints(), 2);
    Click(Point(0), Middle(Point(0)), kCtrlLeft);
    EXPECT_EQ(editor.GetActivePoints(), 2);
}

TEST_F(MsegTest, ACtrlDragMovesAPointAQuarterAsFarAndKeepsIt)
{
    ASSERT_EQ(BuildBasic(), 1) << mWindow.Error();
    BasicMultiPointEnvelopEditor& editor = Editor();
    Click(editor, {200.0f, 100.0f});
    ASSERT_EQ(editor.GetActivePoints(), 3);
    const int before = editor.CentreOf(1).x;
    Drag(Point(1), Middle(Point(1)), {40.0f, 0.0f}, kCtrlLeft);
    EXPECT_EQ(editor.GetActivePoints(), 3) << "a press that became a drag never removes";
    EXPECT_EQ(editor.CentreOf(1).x, before + 10);
    EXPECT_NEAR(P(103).value, (before + 10) / 400.0f, 0.003f);
    Drag(Point(1), Middle(Point(1)), {40.0f, 0.0f});
    EXPECT_EQ(editor.CentreOf(1).x, before + 50) << "without ctrl: as far as the mouse";
    EXPECT_EQ(P(103).writesOutsideGesture, 0);
    EXPECT_EQ(P(103).begins, P(103).ends);
}

TEST_F(MsegTest, ABendHandleBendsOnALogarithmicScaleAndPutsThePointerBack)
{
    ASSERT_EQ(BuildBasic(), 1) << mWindow.Error();
    RecordingPointer pointer;
    BasicMultiPointEnvelopEditor& editor = Editor();
    auto* handle = dynamic_cast<IMultiPointEnvelopeEditor::BendableSegment*>(editor.GetSegments().at(0).get());
    ASSERT_NE(handle, nullptr);
    // From (0, bottom) up to (400, top): the start lies lower; 50 px up is a step of 1.
    Drag(*handle, Middle(*handle), {0.0f, -50.0f}, juce::ModifierKeys::leftButtonModifier, 1);
    EXPECT_NEAR(handle->GetBend(), std::exp(-1.0f) - 1.0f, 1e-4f);
    EXPECT_NEAR(P(109).value, (10.0f + handle->GetBend()) / 20.0f, 1e-5f) << "the curve written";
    EXPECT_EQ(P(109).writesOutsideGesture, 0);
    EXPECT_EQ(pointer.unbounded, std::vector<bool>({true, false}));
    ASSERT_EQ(pointer.positions.size(), 1u);
    EXPECT_EQ(pointer.positions[0], handle->localPointToGlobal(juce::Point<int>(handle->getWidth() / 2, handle->getHeight() / 2)));
    // Ctrl: ten times finer.
    const float bend = handle->GetBend();
    Drag(*handle, Middle(*handle), {0.0f, -50.0f}, kCtrlLeft, 5);
    EXPECT_NEAR(std::log1p(-handle->GetBend()) - std::log1p(-bend), 0.1f, 1e-3f);
    handle->mouseDoubleClick(Mouse(*handle, Middle(*handle), Middle(*handle)));
    EXPECT_FLOAT_EQ(handle->GetBend(), 0.0f);
    EXPECT_FLOAT_EQ(P(109).value, 0.5f);
}

TEST_F(MsegTest, ModelCountsAreKeptWithinTheArraysAndAbsentRolesAreNeverWritten)
{
    // A count parameter with more items than the editor has points.
    ASSERT_EQ(Build("multisegment", "", Params({"EnvelopLastActivePointIndex"})), 1) << mWindow.Error();
    P(112).items = {"1", "2", "3", "4", "5", "6", "7", "8"};
    mWindow.Model().Set(112, 1.0f);
    EXPECT_EQ(Editor().GetActivePoints(), 4) << "eight points in the model, four in the editor";
    // Without a count parameter an added point writes no count into point 0's time.
    ASSERT_EQ(Build("multisegment", "", Params({})), 1) << mWindow.Error();
    Click(Editor(), {200.0f, 100.0f});
    EXPECT_EQ(Editor().GetActivePoints(), 3);
    EXPECT_FLOAT_EQ(P(101).value, 0.0f);
    // A continuous "Edited Point" is written 0, never a negative index.
    ASSERT_EQ(Build("multisegment", "", Params({"N Edited Point"})), 1) << mWindow.Error();
    Editor().SelectPoint(1, true);
    EXPECT_FLOAT_EQ(P(122).value, 0.0f);
}

TEST_F(MsegTest, LayoutErrorsAreRefusedWithTheirMessages)
{
    struct Case
    {
        std::string element;
        std::string attributes;
        std::string params;
        std::string message;
    };
    const Case cases[] = {
        {"multisegment", "max-points=\"1\"", Params({}), "BasicMultiPointEnvelopEditor needs at least 2 points"},
        {"multisegment", "min-points=\"5\"", Params({}), "min-points 5 outside 1 to max-points 4"},
        {"multisegment", "", Params({}, 1), "4 points need 11 parameters of points and curves, the element gives 9"},
        {"multisegment", "", Params({"Snap To Grid"}), "Attribute (grid-size) required not defined"},
    };
    mWindow.Model().Add(130, "Snap To Grid", {}, 0.0f);
    for (const Case& c : cases)
    {
        EXPECT_EQ(Build(c.element, c.attributes, c.params), 0) << c.message;
        EXPECT_NE(mWindow.Error().find(c.message), std::string::npos) << mWindow.Error();
    }
    EXPECT_EQ(mWindow.Build(R"(<multisegment title="Mseg" max-points="4">)" + Params({}) + "</multisegment>", ""), 0);
    EXPECT_NE(mWindow.Error().find("Attribute (segment-color) required not defined"), std::string::npos) << mWindow.Error();
}

TEST_F(MsegTest, LoopPinsStopAtTheirEndsAndTheLoopNeverGoesNegative)
{
    ASSERT_EQ(Build("loopablemultisegment", "",
                    Params({"EnvelopLastActivePointIndex", "M Loop Start", "M Sustain Point", "M Display Sust Point"})),
              1)
        << mWindow.Error();
    auto& editor = dynamic_cast<LoopableMultipointEnvelopEditor&>(Editor());
    mWindow.Model().Set(112, 1.0f);
    ASSERT_EQ(editor.GetActivePoints(), 4);
    for (int i = 1; i < 3; ++i)
        mWindow.Model().Set(static_cast<uint32_t>(101 + 2 * i), i / 3.0f);
    EXPECT_TRUE(editor.IsLoopShown());
    EXPECT_EQ(editor.GetLoopStart(), 0);
    EXPECT_EQ(editor.GetLoopEnd(), 1);
    LooperPin& end = editor.GetEndPin();
    Drag(end, {1.0f, 1.0f}, {1000.0f, 0.0f});
    EXPECT_EQ(editor.GetLoopEnd(), 2) << "the end pin stops before the last point";
    EXPECT_FLOAT_EQ(P(119).value, 2.0f / 3.0f);
    LooperPin& start = editor.GetStartPin();
    Drag(start, {1.0f, 1.0f}, {1000.0f, 0.0f});
    EXPECT_EQ(editor.GetLoopStart(), 1) << "the start pin stops below the end";
    Drag(start, {1.0f, 1.0f}, {-1000.0f, 0.0f});
    EXPECT_EQ(editor.GetLoopStart(), 0);
    EXPECT_EQ(P(118).writesOutsideGesture, 0);
    EXPECT_EQ(P(119).writesOutsideGesture, 0);
    // A sustain at point 0 from the model: the loop stays on its first segment, nothing negative.
    mWindow.Model().Set(118, 1.0f / 3.0f);
    mWindow.Model().Set(119, 0.0f);
    EXPECT_GE(editor.GetLoopStart(), 0);
    EXPECT_GE(P(118).value, 0.0f);
    EXPECT_LT(editor.GetLoopStart(), editor.GetLoopEnd());
    // Removing point 1 of the loop (0, 1) keeps a valid loop.
    mWindow.Model().Set(118, 0.0f);
    mWindow.Model().Set(119, 1.0f / 3.0f);
    Click(Point(1), Middle(Point(1)), kCtrlLeft);
    EXPECT_EQ(editor.GetActivePoints(), 3);
    EXPECT_EQ(editor.GetLoopStart(), 0);
    EXPECT_EQ(editor.GetLoopEnd(), 1);
    EXPECT_GE(P(118).value, 0.0f);
}
