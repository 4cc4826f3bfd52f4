// The piano roll over per-voice float parameters and the velocity lane under it: list places,
// the notes read from the voices and written back (lengths that survive the round trip), the
// chosen note's signals, one host gesture per press, the lane's faders, highlights and group
// drag, and the layouts both refuse.

#include "KeyboardWidgetTestSupport.h"

#include "DeclarativeUI/AttributesMap.h"
#include "widgets/sequencers/PianoRollFloat.h"
#include "widgets/sliders/ISlider.h"

#include <cmath>

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
using KeyboardTest::ImageStripSlider;

constexpr uint32_t kFloatFirst = 200;

class FloatRollTest : public ImageStripSlider
{
protected:
    FloatRollTest()
    {
        const auto names = KJ::FloatFormNames(4, 2);
        for (uint32_t i = 0; i < names.size(); ++i)
            Fresh(kFloatFirst + i, "F_" + names[i]);
        P(kFloatFirst + Idx().onOff).value = 1.0f;
        P(kFloatFirst + Idx().trackLength).value = 1.0f;
    }
    static KJ::FloatFormParamsIdx Idx() { return KJ::FloatFormParamsIdx::For(4, 2); }
    SliderTest::Param& Pitch(uint32_t s, uint32_t v) { return P(kFloatFirst + Idx().Pitch(s, v)); }
    SliderTest::Param& Length(uint32_t s, uint32_t v) { return P(kFloatFirst + Idx().Length(s, v)); }
    SliderTest::Param& Velocity(uint32_t s, uint32_t v) { return P(kFloatFirst + Idx().Velocity(s, v)); }
    SliderTest::Param& State(uint32_t s) { return P(kFloatFirst + Idx().StepState(s)); }
    static std::string Params(uint32_t count = 0)
    {
        const auto names = KJ::FloatFormNames(4, 2);
        std::string params;
        for (uint32_t i = 0; i < (count == 0 ? names.size() : count); ++i)
            params += "<multiple_params title=\"" + names[i] + "\" param=\"F_" + names[i] + "\"/>";
        return params;
    }
    /// An 8-row roll of 4 steps with 2 voices over 80 × 80: steps 20 px, rows 10 px.
    KJ::PianoRollWithFloatParams* BuildRoll(const std::string& attributes = {})
    {
        EXPECT_NE(Build("<pianoroll title=\"Roll\" param-type=\"float\" rows-count=\"8\" steps-count=\"4\" "
                        "max-steps-per-column=\"2\" x=\"0\" y=\"0\" w=\"80\" h=\"80\" " +
                        attributes + ">" + Params() + "</pianoroll>"),
                  0)
            << mBuilder->GetLastError();
        return Find<KJ::PianoRollWithFloatParams>("Roll");
    }
    void Notify(KJ::PianoRoll& roll)
    {
        for (uint32_t i = 0; i < Idx().count; ++i)
            roll.UpdateViewFromModel(kFloatFirst + i);
    }
    static float Cell(const KJ::NoteGrid& grid, int row, int step) { return grid.values[static_cast<std::size_t>(row) * grid.columnCount + step]; }
    int EditsOutsideGestures()
    {
        int n = 0;
        for (uint32_t i = 0; i < Idx().count; ++i)
            n += P(kFloatFirst + i).writesOutsideGestures;
        return n;
    }
    int OpenEdits()
    {
        int n = 0;
        for (uint32_t i = 0; i < Idx().count; ++i)
            n += P(kFloatFirst + i).openEdits;
        return n;
    }
};

TEST_F(FloatRollTest, ListPlacesOfTheFloatForm)
{
    const auto idx = KJ::FloatFormParamsIdx::For(16, 2);
    const auto names = KJ::FloatFormNames(16, 2);
    EXPECT_EQ(names.size(), 117u) << "3 + 96 + 16 + 2";
    EXPECT_EQ(names[idx.Length(0, 0)], "Length_S0_I0");
    EXPECT_EQ(idx.Length(0, 0), 35u);
    EXPECT_EQ(idx.StepState(0), 99u);
    EXPECT_EQ(names[idx.Pitch(0, 1)], "Pitch_S0_I1");
    EXPECT_EQ(names[idx.onOff], "OnOff");
    EXPECT_EQ(idx.count, 5u + 96u + 16u);
}

TEST_F(FloatRollTest, NotesAreReadFromTheVoicesOfAStep)
{
    auto* roll = BuildRoll("length-in-half-steps=\"1\"");
    ASSERT_NE(roll, nullptr);
    // Step 1: voice 0 pitch 2 (row 5), voice 1 the same pitch: one note, the later voice's.
    Pitch(1, 0).value = Pitch(1, 1).value = 2.0f / 8.0f;
    Length(1, 0).value = 0.0f;
    Length(1, 1).value = 2.0f / 127.0f;
    Velocity(1, 0).value = 0.3f;
    Velocity(1, 1).value = 0.6f;
    struct Case
    {
        float state;
        float length;
    };
    for (const Case c : {Case {0.5f, 0.0f}, Case {0.51f, 1.5f}})
    {
        State(1).value = c.state;
        Notify(*roll);
        EXPECT_FLOAT_EQ(Cell(roll->mLengths, 5, 1), c.length) << "state " << c.state << ": integer 2 reads 1.5 steps";
    }
    EXPECT_FLOAT_EQ(Cell(roll->mParam2, 5, 1), 0.6f);
    EXPECT_FLOAT_EQ(Cell(roll->mParam1, 5, 1), 2.0f / 8.0f);
    // A pitch above the roll drops its voice.
    Pitch(1, 1).value = 1.0f;
    Pitch(1, 0).value = 1.0f;
    Notify(*roll);
    for (int r = 0; r < 8; ++r)
        EXPECT_FLOAT_EQ(Cell(roll->mLengths, r, 1), 0.0f) << r;
}

TEST_F(FloatRollTest, AClickWritesTheVoiceOfItsStepInOneGestureAndLengthsSurviveTheRoundTrip)
{
    for (const bool half : {false, true})
    {
        auto* roll = BuildRoll(half ? "length-in-half-steps=\"1\"" : "");
        ASSERT_NE(roll, nullptr);
        Notify(*roll);
        std::vector<std::pair<int, int>> chosen;
        roll->mCurrentNoteChangedSignal.connect([&](int s, int v) { chosen.emplace_back(s, v); });
        // Bottom row, step 2.
        const juce::Point<float> at(50.0f, 75.0f);
        roll->mouseMove(At(*roll, at, at, {}));
        roll->mouseDown(At(*roll, at, at));
        roll->mouseUp(At(*roll, at, at, {}));
        EXPECT_FLOAT_EQ(Pitch(2, 0).value, 0.0f) << "the bottom row is pitch 0";
        EXPECT_FLOAT_EQ(State(2).value, 1.0f);
        EXPECT_FLOAT_EQ(Pitch(2, 1).value, 1.0f) << "a voice without a note gets pitch 1";
        EXPECT_NEAR(Length(2, 0).value, half ? 1.0f / 127.0f : 0.0f, 1e-6) << "half " << half;
        EXPECT_EQ(OpenEdits(), 0);
        EXPECT_EQ(EditsOutsideGestures(), 0);
        EXPECT_NE(std::find(chosen.begin(), chosen.end(), std::make_pair(2, 0)), chosen.end());
        // A top-row note: pitch 7 of 8; a note of two steps reads back two steps long.
        roll->mLengths.values[static_cast<std::size_t>(0) * 4 + 0] = 2.0f;
        roll->WriteToParameters();
        EXPECT_FLOAT_EQ(Pitch(0, 0).value, 7.0f / 8.0f);
        EXPECT_EQ(OpenEdits(), 0);
        EXPECT_EQ(EditsOutsideGestures(), 0) << "a write outside a press is a gesture of its own";
        roll->mLengths.values.assign(32, 0.0f);
        Notify(*roll);
        EXPECT_FLOAT_EQ(Cell(roll->mLengths, 0, 0), 2.0f) << "half " << half;
        EXPECT_FLOAT_EQ(Cell(roll->mLengths, 7, 2), 1.0f);
        mRoot.RemoveAllChildComponents();
        for (uint32_t i = 0; i < Idx().count; ++i)
            P(kFloatFirst + i).value = 0.0f;
    }
}

TEST_F(FloatRollTest, TheChosenNoteTravelsBothWaysWithoutAnEcho)
{
    auto* roll = BuildRoll();
    ASSERT_NE(roll, nullptr);
    Pitch(3, 0).value = 1.0f / 8.0f;
    Pitch(3, 1).value = 4.0f / 8.0f;
    State(3).value = 1.0f;
    Notify(*roll);
    std::vector<std::pair<int, int>> chosen;
    roll->mCurrentNoteChangedSignal.connect([&](int s, int v) { chosen.emplace_back(s, v); });
    roll->SetEditedNote(3, 1);
    EXPECT_EQ(roll->mEditedNote.row, 3);
    EXPECT_EQ(roll->GetCurrentNote(), std::make_pair(3, 1));
    roll->NotifyEditedNote();
    EXPECT_EQ(std::find(chosen.begin(), chosen.end(), std::make_pair(3, 1)), chosen.end()) << "no echo of the same note";
    roll->SetEditedNote(9, 0);
    EXPECT_EQ(roll->GetCurrentNote(), std::make_pair(3, 1)) << "a step outside the roll is ignored";
    roll->SetEditedNote(-1, -1);
    EXPECT_EQ(roll->GetCurrentNote(), std::make_pair(-1, -1));
}

TEST_F(FloatRollTest, RefusedLayoutsSayWhy)
{
    struct Case
    {
        std::string element;
        std::string error;
    };
    const Case cases[] = {
        {"<pianoroll title=\"Roll\" param-type=\"float\" steps-count=\"4\" max-steps-per-column=\"2\">" + Params(8) + "</pianoroll>",
         "unable to find mandatory parameter : IsRunning"},
        {"<pianoroll title=\"Roll\" param-type=\"float\" steps-count=\"0\" max-steps-per-column=\"2\">" + Params() + "</pianoroll>",
         "steps-count must be at least 1"},
        {"<velocityroll title=\"Lane\" steps-count=\"4\" max-steps-per-column=\"2\">" + Params() + "</velocityroll>",
         "Missing sliders"},
        {"<velocityroll title=\"Lane\" steps-count=\"4\" max-steps-per-column=\"2\">" + Params(8) + "</velocityroll>",
         "Velocity Roll : unable to find mandatory parameter"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Build(c.element), 0) << c.error;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
        mRoot.RemoveAllChildComponents();
    }
    // "Float" is no float form: the data form is built, which knows none of these names.
    EXPECT_EQ(Build("<pianoroll title=\"Roll\" param-type=\"Float\">" + Params() + "</pianoroll>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("unsupported parameter Pitch_S0_I0"), std::string::npos) << mBuilder->GetLastError();
}

class VelocityLaneTest : public FloatRollTest
{
protected:
    KJ::VelocityRollWithFloatParams* BuildLane()
    {
        std::string faders;
        for (uint32_t s = 0; s < 4; ++s)
            for (uint32_t v = 0; v < 2; ++v)
            {
                const std::string id = "_S" + std::to_string(s) + "_I" + std::to_string(v);
                faders += "<slider view=\"softbar\" title=\"Lane_Slider" + id + "\" param=\"F_Velocity" + id + "\" x=\"" +
                          std::to_string(20 * s) + "\" y=\"0\" w=\"20\" h=\"100\"/>";
            }
        EXPECT_NE(Build("<velocityroll title=\"Lane\" steps-count=\"4\" max-steps-per-column=\"2\" length-in-half-steps=\"1\" "
                        "edited-note-color=\"#FFFFFFFF\" x=\"0\" y=\"0\" w=\"80\" h=\"100\">" +
                        Params() + faders + "</velocityroll>"),
                  0)
            << mBuilder->GetLastError();
        return Find<KJ::VelocityRollWithFloatParams>("Lane");
    }
};

TEST_F(VelocityLaneTest, AFaderShowsItsVoicesNoteAsWideAsTheNote)
{
    auto* lane = BuildLane();
    ASSERT_NE(lane, nullptr);
    Pitch(1, 0).value = 3.0f / 128.0f;
    Length(1, 0).value = 3.0f / 127.0f;
    State(1).value = 0.0f;
    Notify(*lane);
    KJ::ISlider* fader = lane->GetFader(1, 0);
    ASSERT_NE(fader, nullptr);
    EXPECT_FALSE(fader->isVisible()) << "a step without notes hides its voices' faders";
    State(1).value = 0.2f;
    lane->UpdateViewFromModel(kFloatFirst + Idx().StepState(1));
    EXPECT_TRUE(fader->isVisible()) << "any non-zero step state shows them";
    EXPECT_EQ(fader->getWidth(), 40) << "Length 3: two steps of 20 px";
    Pitch(1, 0).value = 1.0f;
    lane->UpdateViewFromModel(kFloatFirst + Idx().Pitch(1, 0));
    EXPECT_FALSE(fader->isVisible()) << "pitch 128 is no note";
}

TEST_F(VelocityLaneTest, ClicksChooseANoteAndADragMovesEveryHighlightedFader)
{
    auto* lane = BuildLane();
    ASSERT_NE(lane, nullptr);
    for (uint32_t s = 0; s < 3; ++s)
    {
        Pitch(s, 0).value = 0.0f;
        State(s).value = 1.0f;
        Velocity(s, 0).value = 0.2f + 0.1f * static_cast<float>(s);
    }
    Notify(*lane);
    std::vector<std::pair<int, int>> chosen;
    lane->mCurrentNoteChangedSignal.connect([&](int s, int v) { chosen.emplace_back(s, v); });
    lane->onSmartComponentClicked(lane->GetFader(0, 0), At(*lane->GetFader(0, 0), {5.0f, 5.0f}, {5.0f, 5.0f}));
    EXPECT_EQ(chosen, (std::vector<std::pair<int, int>> {{-1, -1}, {0, 0}}));
    lane->onSmartComponentClicked(lane->GetFader(0, 0), At(*lane->GetFader(0, 0), {5.0f, 5.0f}, {5.0f, 5.0f}));
    EXPECT_EQ(chosen.size(), 2u) << "an already highlighted fader emits nothing";
    lane->SetEditedNote(1, 0);
    lane->SetEditedNote(2, 0);
    ASSERT_EQ(lane->GetHighlighted().size(), 3u);

    // Dragging fader 0 up by 20 px moves the two others by the same.
    KJ::ISlider& pressed = *lane->GetFader(0, 0);
    const float before1 = Velocity(1, 0).value;
    const float before2 = Velocity(2, 0).value;
    const float before0 = Velocity(0, 0).value;
    const juce::Point<float> down(10.0f, 60.0f);
    pressed.mouseDown(At(pressed, down, down));
    pressed.mouseDrag(At(pressed, {10.0f, 40.0f}, down, juce::ModifierKeys::leftButtonModifier, true));
    pressed.mouseUp(At(pressed, {10.0f, 40.0f}, down, {}, true));
    const float moved = Velocity(0, 0).value - before0;
    EXPECT_GT(moved, 0.0f);
    EXPECT_NEAR(Velocity(1, 0).value - before1, moved, 1e-4);
    EXPECT_NEAR(Velocity(2, 0).value - before2, moved, 1e-4);
    EXPECT_EQ(OpenEdits(), 0) << "every fader's gesture ended at the release";
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_EQ(Velocity(s, 0).edits, 1) << s;

    // A group drag cut short by hiding the lane ends the gestures it opened on the others.
    pressed.mouseDown(At(pressed, down, down));
    pressed.mouseDrag(At(pressed, {10.0f, 30.0f}, down, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_EQ(Velocity(1, 0).openEdits + Velocity(2, 0).openEdits, 2);
    lane->setVisible(false);
    EXPECT_EQ(Velocity(1, 0).openEdits + Velocity(2, 0).openEdits, 0);
    pressed.mouseUp(At(pressed, {10.0f, 30.0f}, down, {}, true));
    lane->setVisible(true);
    EXPECT_EQ(OpenEdits(), 0);

    // A group drag cut short by the lane's end leaves no gesture open.
    pressed.mouseDown(At(pressed, down, down));
    pressed.mouseDrag(At(pressed, {10.0f, 30.0f}, down, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_GT(OpenEdits(), 1);
    mRoot.RemoveAllChildComponents();
    EXPECT_EQ(OpenEdits(), 0);
}
} // namespace
