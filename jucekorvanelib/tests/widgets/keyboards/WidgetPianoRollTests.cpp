// The piano roll built from its layout element: grids sized from their parameters, the model
// following its parameters, what it writes back, and its drawing (beats, notes, track ends,
// playback line, the veil of a stopped sequencer); the glowing path of the drawing helpers.

#include "KeyboardWidgetTestSupport.h"

#include "lookandfeel/ALookAndFeel.h"
#include "widgets/sequencers/PianoRoll.h"

#include <cstring>

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
using KeyboardTest::ImageStripSlider;

constexpr juce::uint32 kDark = 0xff4c4c4c;
constexpr juce::uint32 kNote = 0xff202020;
constexpr juce::uint32 kInactive = 0xff404040;

class PianoRollTest : public ImageStripSlider
{
protected:
    PianoRollTest()
    {
        const char* names[] = {"IsRunning", "PlayStep", "InStep", "State", "P1", "P2", "Tracks", "Poly", "OnOff"};
        for (uint32_t i = 0; i < 9; ++i)
            P(20 + i).name = names[i];
        // On, one track length per row.
        P(27).value = 1.0f;
        P(28).value = 1.0f;
    }
    /// A roll of rows × steps bound to parameters 20 … 28; `data` says which carry blocks.
    KJ::PianoRoll* BuildRoll(uint32_t rows, uint32_t steps, const std::string& attributes = {}, int w = 80, int h = 20)
    {
        const std::size_t block = static_cast<std::size_t>(rows) * steps * sizeof(float);
        for (const uint32_t id : {23u, 24u, 25u})
            P(id).data.assign(block, 0);
        P(26).data.assign(rows * sizeof(float), 0);
        std::string params;
        const char* roles[] = {"IsRunning", "PositionPointerCurrentStep", "PositionPointerInStep", "SequencerState",
                               "SequencerParam1State", "SequencerParam2State", "TrackLength", "SequencerPolyrhythm", "OnOff"};
        for (uint32_t i = 0; i < 9; ++i)
            params += "<multiple_params title=\"" + std::string(roles[i]) + "\" param=\"" + P(20 + i).name + "\"/>";
        EXPECT_NE(Build("<pianoroll title=\"Roll\" rows-count=\"" + std::to_string(rows) + "\" steps-count=\"" +
                        std::to_string(steps) + "\" x=\"0\" y=\"0\" w=\"" + std::to_string(w) + "\" h=\"" +
                        std::to_string(h) + "\" " + attributes + ">" + params + "</pianoroll>"),
                  0)
            << mBuilder->GetLastError();
        return Find<KJ::PianoRoll>("Roll");
    }
    static juce::Image Paint(KJ::PianoRoll& roll)
    {
        juce::Image shot(juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
        juce::Graphics g(shot);
        roll.PaintContent(g);
        return shot;
    }
    template <typename T>
    void SetBlock(uint32_t id, const std::vector<T>& values)
    {
        P(id).data.assign(reinterpret_cast<const unsigned char*>(values.data()),
                          reinterpret_cast<const unsigned char*>(values.data() + values.size()));
    }
};

TEST_F(PianoRollTest, NotesTrackEndsAndThePlaybackLineAreDrawnOverTheBeats)
{
    auto* roll = BuildRoll(2, 4);
    ASSERT_NE(roll, nullptr);
    ASSERT_EQ(roll->mLengths.values.size(), 8u);
    // A two-step note from step 1 of row 0 (x 20 … 59, y 0.25 … 9.75); rows 10 px, steps 20 px.
    std::vector<float> lengths(8, 0.0f);
    lengths[1] = 2.0f;
    SetBlock(23, lengths);
    roll->UpdateViewFromModel(23);
    auto shot = Paint(*roll);
    EXPECT_EQ(shot.getPixelAt(40, 5).getARGB(), kNote);
    EXPECT_EQ(shot.getPixelAt(70, 5).getARGB(), kDark) << "one beat of four steps, even: dark";
    EXPECT_EQ(shot.getPixelAt(50, 15).getARGB(), kDark) << "row 1 holds no note";
    EXPECT_EQ(shot.getPixelAt(79, 5).getARGB(), 0xffffffffu) << "a full-length track ends on the last column";

    // Row 1 two steps long: its end line at x 40, inactive after it.
    SetBlock(26, std::vector<float> {4.0f, 2.0f});
    roll->UpdateViewFromModel(26);
    P(20).value = 1.0f;
    roll->UpdateViewFromModel(20);
    P(21).data.clear();
    P(21).value = 1.0f / 3.0f;
    roll->UpdateViewFromModel(21);
    shot = Paint(*roll);
    EXPECT_EQ(shot.getPixelAt(40, 15).getARGB(), 0xffffffffu);
    EXPECT_EQ(shot.getPixelAt(60, 15).getARGB(), kInactive);
    EXPECT_EQ(shot.getPixelAt(20, 5).getARGB(), 0xffff4040u) << "playing step 1 of 3 (steps − 1) × value";

    P(28).value = 0.0f;
    roll->UpdateViewFromModel(28);
    shot = Paint(*roll);
    EXPECT_EQ(shot.getPixelAt(40, 5).getARGB(), kInactive) << "a stopped sequencer veils the whole roll";
}

TEST_F(PianoRollTest, TheModelFollowsItsParametersAndWritesWholeGrids)
{
    auto* roll = BuildRoll(3, 17);
    ASSERT_NE(roll, nullptr);
    std::vector<int> steps;
    roll->mCurrentStepSignal.connect([&](int step) { steps.push_back(step); });
    P(21).value = 0.5f;
    roll->UpdateViewFromModel(21);
    roll->UpdateViewFromModel(21);
    EXPECT_EQ(roll->mPlayStep, std::vector<float>(3, 8.0f));
    EXPECT_EQ(steps, std::vector<int> {8}) << "a float step, once per change";

    // Polyrhythm off: every row takes the longest track, and the parameters are written at once.
    SetBlock(26, std::vector<float> {3.0f, 9.0f, 5.0f});
    roll->UpdateViewFromModel(26);
    const int writes = P(23).writes;
    P(27).value = 0.0f;
    roll->UpdateViewFromModel(27);
    EXPECT_EQ(roll->mTrackLengths, std::vector<float>(3, 9.0f));
    EXPECT_EQ(P(23).writes, writes + 1);
    EXPECT_EQ(P(23).data.size(), 3u * 17u * 4u) << "a grid is sent whole, rows × steps × 4 bytes";

    // The track length as a plain value: a length of 0 never writes below the range.
    P(26).data.clear();
    roll->mTrackLengths.assign(3, 0.0f);
    roll->WriteToParameters();
    EXPECT_FLOAT_EQ(P(26).value, 0.0f);

    // The edited length is a share of the roll, never beyond it.
    roll->mEditedNote = {1, 2};
    KJ::DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(roll->GetSlot("CurrentEditedLengthChanged", info));
    boost::any_cast<KJ::DeclarativeUI::SlotOf<KJ::DeclarativeUI::e_void_int_float>>(info.value)(0, 7.0f);
    EXPECT_FLOAT_EQ(roll->mLengths.values[1 * 17 + 2], 17.0f);
}

TEST_F(PianoRollTest, NoteNamesStayInsideTheirTable)
{
    EXPECT_EQ(KJ::PianoRoll::NoteName(0), "C-2");
    EXPECT_EQ(KJ::PianoRoll::NoteName(60), "C3");
    EXPECT_EQ(KJ::PianoRoll::NoteName(127), "G8");
    EXPECT_EQ(KJ::PianoRoll::NoteName(128), "G8") << "round(1 × 128) of the float form";
    EXPECT_EQ(KJ::PianoRoll::NoteName(-5), "C-2");
    auto* roll = BuildRoll(1, 4, "show-param-in-step=\"1\" show-param1-as-note=\"1\"");
    ASSERT_NE(roll, nullptr);
    roll->mParam1.values[0] = 60.0f / 127.0f;
    bool drawn = false;
    EXPECT_EQ(roll->NoteText(0, 0, drawn), "C3");
    roll->mParam1.values[0] = std::nanf("");
    EXPECT_EQ(roll->NoteText(0, 0, drawn), "C-2");
}

class PianoRollEditing : public PianoRollTest
{
protected:
    void Hover(KJ::PianoRoll& r, juce::Point<float> at, juce::ModifierKeys mods = {}) { r.mouseMove(At(r, at, at, mods)); }
    /// A hover, a press, a drag in one step and the release.
    void DragFrom(KJ::PianoRoll& r, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        Hover(r, from);
        r.mouseDown(At(r, from, from, mods));
        if (to != from)
            r.mouseDrag(At(r, to, from, mods, true));
        r.mouseUp(At(r, to, from, mods.withoutMouseButtons(), to != from));
    }
    float Length(KJ::PianoRoll& r, int row, int step) { return r.mLengths.values[static_cast<std::size_t>(row) * r.GetStepCount() + step]; }
};

TEST_F(PianoRollEditing, AClickDrawsANoteTheRightEdgeStretchesItAndDeleteErasesIt)
{
    // 2 rows × 4 steps over 80 × 20: steps 20 px, rows 10 px.
    auto* roll = BuildRoll(2, 4, "enable-del-key=\"1\"");
    ASSERT_NE(roll, nullptr);
    P(23).edits = P(23).writesOutsideGestures = 0;
    DragFrom(*roll, {30.0f, 15.0f}, {30.0f, 15.0f});
    EXPECT_FLOAT_EQ(Length(*roll, 1, 1), 1.0f) << "a click in an empty cell: a one-step note";
    DragFrom(*roll, {37.0f, 15.0f}, {77.0f, 15.0f});
    EXPECT_EQ(roll->GetDragMode(), KJ::PianoRoll::DragMode::ResizeEnd);
    EXPECT_FLOAT_EQ(Length(*roll, 1, 1), 3.0f) << "its right edge dragged two steps on";
    EXPECT_FLOAT_EQ(Length(*roll, 1, 2), 0.0f);
    std::vector<float> sent(8);
    std::memcpy(sent.data(), P(23).data.data(), 32);
    EXPECT_FLOAT_EQ(sent[5], 3.0f) << "the release wrote the grid";
    EXPECT_TRUE(roll->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_FLOAT_EQ(Length(*roll, 1, 1), 0.0f);
    std::memcpy(sent.data(), P(23).data.data(), 32);
    EXPECT_FLOAT_EQ(sent[5], 0.0f);
    EXPECT_EQ(P(23).openEdits, 0);
    EXPECT_EQ(P(23).edits, 3) << "each press and the key one host gesture";
    EXPECT_EQ(P(23).writesOutsideGestures, 0);
}

TEST_F(PianoRollEditing, NotesKeepWhatIsStillTheirs)
{
    auto* roll = BuildRoll(2, 8, "multi-select=\"1\"", 160, 20);
    ASSERT_NE(roll, nullptr);
    // Two adjacent selected notes moved one step right both arrive.
    roll->mLengths.values[1] = 1.0f;
    roll->mLengths.values[2] = 1.0f;
    roll->SelectNotesInRect(0, 0, 8, 1);
    ASSERT_EQ(roll->mSelection.size(), 2u);
    DragFrom(*roll, {30.0f, 5.0f}, {50.0f, 5.0f});
    EXPECT_EQ(roll->GetDragMode(), KJ::PianoRoll::DragMode::Move);
    EXPECT_FLOAT_EQ(Length(*roll, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(Length(*roll, 0, 2), 1.0f);
    EXPECT_FLOAT_EQ(Length(*roll, 0, 3), 1.0f) << "the second note was not erased by the first";

    // A start moved left keeps the note's value in the cells it kept.
    roll->mSelection.clear();
    roll->mLengths.values.assign(16, 0.0f);
    roll->mLengths.values[8 + 4] = 2.0f;
    roll->mParam1.values[8 + 4] = roll->mParam1.values[8 + 5] = 0.7f;
    EXPECT_TRUE(roll->MoveNoteStart(1, 4, 2));
    EXPECT_FLOAT_EQ(Length(*roll, 1, 2), 4.0f);
    for (int c = 2; c <= 5; ++c)
        EXPECT_FLOAT_EQ(roll->mParam1.values[8 + c], 0.7f) << c;

    // A half-step end inside the last step writes no cell past the roll.
    roll->mLengths.values[8 + 6] = 1.0f;
    EXPECT_TRUE(roll->SetNoteEndHalfSteps(1, 6, 7.5f));
    EXPECT_FLOAT_EQ(Length(*roll, 1, 6), 2.5f);
    EXPECT_FALSE(roll->SetNoteEndHalfSteps(1, 6, 8.0f));
}

TEST(DrawingHelpers, AGlowingPathIsTheStrokeInItsColourWithAFaintGlowAround)
{
    KJ::Tests::EnsureJuce();
    juce::Image shot(juce::Image::ARGB, 60, 40, true);
    {
        juce::Graphics g(shot);
        juce::Path path;
        path.startNewSubPath(5.0f, 20.0f);
        path.lineTo(55.0f, 20.0f);
        KJ::ALookAndFeel::GetInstance()->DrawGlowingStroke(g, path, juce::Colours::red, 2.0f, 16.0f);
    }
    EXPECT_EQ(shot.getPixelAt(30, 20).getARGB(), 0xffff0000u) << "the stroke itself";
    const auto glow = shot.getPixelAt(30, 25);
    EXPECT_GT(glow.getAlpha(), 0) << "the glow reaches 0.5 × 16 px out";
    EXPECT_LT(glow.getAlpha(), 64);
    EXPECT_EQ(shot.getPixelAt(30, 32).getAlpha(), 0) << "nothing beyond half the glow width";
}
} // namespace
