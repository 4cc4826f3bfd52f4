// The step sequencer over its step sliders (bars of the slider family and plain faders): the
// parameter places of ties and accents, the tools a press and drag across the steps carries
// out inside one host gesture per touched step, the whole-sequence slots, the drawing of the
// shade beyond the length, and the layouts it refuses; the sliders that leave their drags to it.

#include "widgets/keyboards/KeyboardWidgetTestSupport.h"

#include "widgets/sequencers/StepSequencer.h"
#include "DeclarativeUI/AttributesMap.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/plain/Slider.h"

#include <cmath>

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
using KeyboardTest::ImageStripSlider;

class StepSequencerTest : public ImageStripSlider
{
protected:
    static constexpr uint32_t kLength = 60;
    static constexpr uint32_t kPlaying = 61;
    static constexpr uint32_t kFirstStep = 70;
    static constexpr uint32_t kFirstLink = 80;
    static constexpr uint32_t kFirstAccent = 90;

    StepSequencerTest()
    {
        Fresh(kLength, "SeqLength");
        P(kLength).value = 1.0f;
        Fresh(kPlaying, "SeqPlaying");
        for (uint32_t i = 0; i < 8; ++i)
        {
            Fresh(kFirstStep + i, "Step" + std::to_string(i));
            Fresh(kFirstLink + i, "Link" + std::to_string(i));
            Fresh(kFirstAccent + i, "Accent" + std::to_string(i));
        }
    }
    /// A sequencer of n steps 16 px wide every 20 px over 100 px, its steps `view` sliders ("softbar" bars
    /// or plain "fader" elements), with ties and accents unless the attributes say otherwise.
    KJ::StepSequencer* BuildSequencer(uint32_t n, const std::string& attributes = {}, bool plain = false,
                                      bool link = true, bool accent = true)
    {
        std::string params = "<multiple_params title=\"len\" param=\"SeqLength\"/><multiple_params title=\"play\" param=\"SeqPlaying\"/>";
        // Accents follow the ties' places: without ties, places 2 … N stay unread.
        for (uint32_t i = 0; i < (link ? n : (accent ? n - 1 : 0)); ++i)
            params += "<multiple_params title=\"l" + std::to_string(i) + "\" param=\"Link" + std::to_string(i) + "\"/>";
        for (uint32_t i = 0; accent && i < n; ++i)
            params += "<multiple_params title=\"a" + std::to_string(i) + "\" param=\"Accent" + std::to_string(i) + "\"/>";
        std::string steps;
        for (uint32_t i = 0; i < n; ++i)
        {
            const std::string where = "x=\"" + std::to_string(20 * i) + "\" y=\"0\" w=\"16\" h=\"100\"";
            steps += plain ? "<fader title=\"Step " + std::to_string(i) + "\" param=\"Step" + std::to_string(i) +
                                 "\" style=\"kVerticalBar\" " + where + "/>"
                           : "<slider view=\"softbar\" title=\"Step " + std::to_string(i) + "\" param=\"Step" +
                                 std::to_string(i) + "\" bg-color=\"#FF303030\" fg-color=\"#FF00FF00\" disable-color=\"#FF101010\" " +
                                 where + "/>";
        }
        const std::string element = "<step-sequencer title=\"Seq\" x=\"0\" y=\"0\" w=\"" + std::to_string(20 * n) +
                                    "\" h=\"100\" link=\"" + (link ? "1" : "0") + "\" accent=\"" + (accent ? "1" : "0") +
                                    "\" " + attributes + ">" + params + steps + "</step-sequencer>";
        mLastBuild = Build(element);
        return Find<KJ::StepSequencer>("Seq");
    }
    juce::Component* Step(uint32_t i) { return mRoot.GetChildComponent("Step " + std::to_string(i), true); }
    /// Press on step `from` at value a, drag to step `to` at value b (several drag events on
    /// the way when `via` is given), release.
    void Sweep(uint32_t from, float a, uint32_t to, float b, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        juce::Component& pressed = *Step(from);
        const juce::Point<float> down(10.0f, 100.0f * (1.0f - a));
        pressed.mouseDown(At(pressed, down, down, mods));
        const juce::Point<float> at(10.0f + 20.0f * (static_cast<float>(to) - static_cast<float>(from)), 100.0f * (1.0f - b));
        pressed.mouseDrag(At(pressed, at, down, mods, true));
        pressed.mouseUp(At(pressed, at, down, mods.withoutMouseButtons(), true));
    }
    int OpenEdits(uint32_t n)
    {
        int open = 0;
        for (uint32_t i = 0; i < n; ++i)
            open += P(kFirstStep + i).openEdits;
        return open;
    }
    int mLastBuild = 0;
};

TEST_F(StepSequencerTest, TiesAndAccentsFollowTheLengthAndPlayingStep)
{
    struct Case
    {
        bool link, accent;
        std::size_t linkIndex, accentIndex;
    };
    for (const Case& c : {Case {true, true, 2, 2 + 5}, Case {false, true, 1, 1 + 5}})
    {
        auto* seq = BuildSequencer(5, "max-step=\"5\" min-step=\"2\"", false, c.link, c.accent);
        ASSERT_NE(seq, nullptr) << mBuilder->GetLastError();
        EXPECT_EQ(seq->GetLinkIndex(), c.linkIndex);
        EXPECT_EQ(seq->GetAccentIndex(), c.accentIndex) << "accent of step i at " << c.accentIndex << " + i";
        mRoot.RemoveAllChildComponents();
    }
    auto* seq = BuildSequencer(5, "max-step=\"5\" min-step=\"2\" accent-color=\"#FFFF0000\" current-color=\"#FF0000FF\"");
    ASSERT_NE(seq, nullptr) << mBuilder->GetLastError();
    P(kFirstAccent + 3).value = 1.0f;
    P(kFirstLink + 1).value = 1.0f;
    P(kPlaying).value = 0.45f;
    seq->UpdateViewFromModel(kPlaying);
    EXPECT_EQ(seq->GetCurrentStep(), 2) << "trunc(0.45 × 5)";
    EXPECT_EQ(seq->GetLength(), 5);
    EXPECT_EQ(Step(1)->getWidth(), 20) << "a tie reaches the next step: x 40 − x 20";
    EXPECT_EQ(Step(0)->getWidth(), 16) << "an untied step keeps its own width";
    const auto fg = [&](uint32_t i) {
        auto* step = dynamic_cast<KJ::DeclarativeUI::SmartComponent*>(Step(i));
        return step->GetAttributesMap().Find("fg-color")->mGetter(*step).AsColour();
    };
    EXPECT_EQ(fg(2).getARGB(), 0xFF0000FFu) << "the playing step";
    EXPECT_EQ(fg(3).getARGB(), 0xFFFF0000u) << "an accented step";
    EXPECT_EQ(fg(0).getARGB(), 0xFF00FF00u) << "the first step's own colour";
    P(kLength).value = 0.0f;
    seq->UpdateViewFromModel(kLength);
    EXPECT_EQ(seq->GetLength(), 2) << "length 0 gives min-step";
    juce::Image shot(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(shot);
        seq->PaintDebugOutline(g);
    }
    EXPECT_EQ(shot.getPixelAt(50, 10).getARGB(), 0xFF101010u) << "the shade starts at step min-step";
    EXPECT_NE(shot.getPixelAt(30, 10).getARGB(), 0xFF101010u);
}

TEST_F(StepSequencerTest, TheAxisGlowsWhenAsked)
{
    for (const bool glow : {false, true})
    {
        auto* seq = BuildSequencer(4, std::string("max-step=\"4\" draw-gradient=\"0\" axis-color=\"#FFFFFFFF\" glow-on-axis=\"") +
                                          (glow ? "1" : "0") + "\"", false, false, false);
        ASSERT_NE(seq, nullptr) << mBuilder->GetLastError();
        juce::Image shot(juce::Image::ARGB, 80, 100, true);
        {
            juce::Graphics g(shot);
            seq->PaintDebugOutline(g);
        }
        EXPECT_EQ(shot.getPixelAt(30, 50).getARGB(), 0xFFFFFFFFu) << "the axis across the middle";
        EXPECT_EQ(shot.getPixelAt(30, 55).getAlpha() > 0, glow) << "a faint glow up to 8 px around it";
        EXPECT_EQ(shot.getPixelAt(30, 62).getAlpha(), 0);
        mRoot.RemoveAllChildComponents();
    }
}

TEST_F(StepSequencerTest, TheLineToolDrawsFromThePressEveryStepInOneGesture)
{
    for (const bool plain : {false, true})
    {
        auto* seq = BuildSequencer(8, "max-step=\"8\" min-step=\"1\"", plain, false, false);
        ASSERT_NE(seq, nullptr) << mBuilder->GetLastError();
        for (uint32_t i = 0; i < 8; ++i)
            P(kFirstStep + i).value = 0.0f, P(kFirstStep + i).edits = P(kFirstStep + i).writesOutsideGestures = 0;
        seq->SelectCurrentTool(KJ::StepSequencer::kLine);
        juce::Component& pressed = *Step(2);
        const juce::Point<float> down(10.0f, 75.0f);
        pressed.mouseDown(At(pressed, down, down));
        pressed.mouseDrag(At(pressed, {90.0f, 25.0f}, down, juce::ModifierKeys::leftButtonModifier, true));
        const float line[] = {0.25f, 0.375f, 0.5f, 0.625f, 0.75f};
        for (uint32_t k = 0; k < 5; ++k)
            EXPECT_NEAR(P(kFirstStep + 2 + k).value, line[k], 0.006) << "plain " << plain << " step " << 2 + k;
        EXPECT_EQ(OpenEdits(8), 5) << "one open gesture per touched step";
        // Back to step 4 at 0.5: the line is drawn again from the press; steps 5 and 6 keep theirs.
        pressed.mouseDrag(At(pressed, {50.0f, 50.0f}, down, juce::ModifierKeys::leftButtonModifier, true));
        pressed.mouseUp(At(pressed, {50.0f, 50.0f}, down, {}, true));
        EXPECT_NEAR(P(kFirstStep + 4).value, 0.5f, 0.006);
        EXPECT_NEAR(P(kFirstStep + 5).value, 0.625f, 0.006);
        EXPECT_NEAR(P(kFirstStep + 6).value, 0.75f, 0.006);
        EXPECT_EQ(OpenEdits(8), 0) << "the release ends every gesture";
        for (uint32_t k = 2; k <= 6; ++k)
        {
            EXPECT_EQ(P(kFirstStep + k).edits, 1) << k;
            EXPECT_EQ(P(kFirstStep + k).writesOutsideGestures, 0) << k;
        }
        EXPECT_EQ(P(kFirstStep + 1).edits, 0);
        EXPECT_EQ(seq->GetOpenGestureCount(), 0u);
        mRoot.RemoveAllChildComponents();
    }
}

TEST_F(StepSequencerTest, DrawEraseAndTheSlidersOwnRightClickGesture)
{
    auto* seq = BuildSequencer(4, "max-step=\"4\" reset-value=\"0.5\"", false, false, false);
    ASSERT_NE(seq, nullptr) << mBuilder->GetLastError();
    auto* bar = dynamic_cast<KJ::ISlider*>(Step(1));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->HasOwnDrag()) << "the steps leave their drags to the sequencer";
    Sweep(1, 0.2f, 3, 0.9f);
    EXPECT_NEAR(P(kFirstStep + 1).value, 0.2f, 1e-4);
    EXPECT_NEAR(P(kFirstStep + 3).value, 0.9f, 1e-4) << "the draw tool follows the pointer";
    EXPECT_NEAR(P(kFirstStep + 2).value, 0.0f, 1e-4) << "a single drag event skips the step between";
    seq->SelectCurrentTool(3);
    EXPECT_EQ(seq->GetSelectedTool(), KJ::StepSequencer::kDraw) << "3 is no tool one may select";
    seq->SelectCurrentTool(KJ::StepSequencer::kErase);
    Sweep(3, 0.1f, 3, 0.1f);
    EXPECT_NEAR(P(kFirstStep + 3).value, 0.5f, 1e-4) << "erased to the reset value";

    // A right-click with the draw tool belongs to the sliders: the sequencer changes no step.
    seq->SelectCurrentTool(KJ::StepSequencer::kDraw);
    const float before = P(kFirstStep + 0).value;
    juce::Component& step = *Step(0);
    const juce::Point<float> down(10.0f, 10.0f);
    step.mouseDown(At(step, down, down, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(seq->GetActiveTool(), KJ::StepSequencer::kSlidersThemselves);
    EXPECT_TRUE(dynamic_cast<KJ::ISlider*>(&step)->HasOwnDrag()) << "the press was handed back to the slider";
    EXPECT_FLOAT_EQ(P(kFirstStep + 0).value, before);
    step.mouseUp(At(step, down, down, juce::ModifierKeys::rightButtonModifier, false));
    EXPECT_EQ(seq->GetActiveTool(), KJ::StepSequencer::kDraw);
    EXPECT_FALSE(dynamic_cast<KJ::ISlider*>(&step)->HasOwnDrag());
    EXPECT_EQ(OpenEdits(4), 0);
}

TEST_F(StepSequencerTest, SlotsRotateEraseAndRandomizeEachInAGestureOfTheirOwn)
{
    for (const bool plain : {false, true})
    {
        auto* seq = BuildSequencer(5, "max-step=\"5\" min-step=\"1\"", plain, false, false);
        ASSERT_NE(seq, nullptr) << mBuilder->GetLastError();
        const float values[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
        for (uint32_t i = 0; i < 5; ++i)
            P(kFirstStep + i).value = values[i], P(kFirstStep + i).edits = P(kFirstStep + i).writesOutsideGestures = 0;
        P(kLength).value = 0.75f;
        seq->UpdateViewFromModel(kLength);
        ASSERT_EQ(seq->GetLength(), 4);
        KJ::DeclarativeUI::SignalInfo info;
        ASSERT_TRUE(seq->GetSlot("ShiftLeft", info));
        boost::any_cast<KJ::DeclarativeUI::SlotOf<KJ::DeclarativeUI::e_void_void>>(info.value)();
        const float shifted[] = {0.2f, 0.3f, 0.4f, 0.1f, 0.5f};
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_NEAR(P(kFirstStep + i).value, shifted[i], 0.011) << "plain " << plain << " step " << i;
        EXPECT_EQ(OpenEdits(5), 0) << "a slot outside a press ends its gestures at once";
        EXPECT_EQ(P(kFirstStep + 0).edits, 1);
        EXPECT_EQ(P(kFirstStep + 0).writesOutsideGestures, 0);

        float next = 0.0f;
        seq->mRandom = [&next] { return next += 0.25f; };
        seq->Randomize();
        EXPECT_NEAR(P(kFirstStep + 0).value, 0.25f, 0.011);
        EXPECT_NEAR(P(kFirstStep + 4).value, 1.0f, 0.011) << "1.25 kept within 0..1";
        seq->mRandom = [] { return std::nanf(""); };
        seq->Randomize();
        EXPECT_NEAR(P(kFirstStep + 0).value, 0.25f, 0.011) << "NaN changes no step";
        seq->EraseAll();
        EXPECT_NEAR(P(kFirstStep + 2).value, 0.5f, 0.011);
        EXPECT_EQ(OpenEdits(5), 0);
        mRoot.RemoveAllChildComponents();
    }
}

TEST_F(StepSequencerTest, AGestureCutShortEndsWithTheSequencer)
{
    auto* seq = BuildSequencer(4, "max-step=\"4\"", false, false, false);
    ASSERT_NE(seq, nullptr) << mBuilder->GetLastError();
    juce::Component& pressed = *Step(0);
    const juce::Point<float> down(10.0f, 50.0f);
    pressed.mouseDown(At(pressed, down, down));
    pressed.mouseDrag(At(pressed, {50.0f, 20.0f}, down, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_EQ(OpenEdits(4), 2);
    seq->setEnabled(false);
    EXPECT_EQ(OpenEdits(4), 0) << "disabled mid-drag";
    seq->setEnabled(true);
    pressed.mouseDown(At(pressed, down, down));
    EXPECT_EQ(OpenEdits(4), 1);
    mRoot.RemoveAllChildComponents();
    EXPECT_EQ(OpenEdits(4), 0) << "destroyed mid-drag";
}

TEST_F(StepSequencerTest, RefusedLayoutsSayWhy)
{
    struct Case
    {
        uint32_t sliders;
        std::string attributes;
        bool link;
        std::string error;
    };
    const Case cases[] = {
        {4, "", false, "Invalid number of steps, must be at least 2"},
        {1, "max-step=\"1\"", false, "Invalid number of steps, must be at least 2"},
        {4, "max-step=\"4\" min-step=\"5\"", false, "min-step above max-step"},
        {3, "max-step=\"4\"", false, "Incompatible number of steps and sliders in sequencer"},
        {4, "max-step=\"5\"", true, "Not enough link parameters given"},
    };
    for (const Case& c : cases)
    {
        BuildSequencer(c.sliders, c.attributes, false, c.link, false);
        EXPECT_EQ(mLastBuild, 0) << c.error;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
        mRoot.RemoveAllChildComponents();
    }
}

TEST_F(StepSequencerTest, ASliderLeftWithoutItsDragsOnlyTellsItsListeners)
{
    // Both slider families: a press and drag change nothing while the drags are left to others,
    // and behave as before once the slider has them back.
    for (const bool plain : {false, true})
    {
        Fresh(100, "Alone");
        P(100).value = 0.5f;
        const std::string element = plain ? "<fader title=\"S\" param=\"Alone\" style=\"kVerticalBar\" w=\"20\" h=\"100\"/>"
                                          : "<slider view=\"softbar\" title=\"S\" param=\"Alone\" w=\"20\" h=\"100\"/>";
        ASSERT_NE(Build(element), 0) << mBuilder->GetLastError();
        auto* slider = mRoot.GetChildComponent("S", true);
        ASSERT_NE(slider, nullptr);
        if (auto* s = dynamic_cast<KJ::Slider*>(slider))
            s->SetOwnDrag(false);
        else
            dynamic_cast<KJ::ISlider*>(slider)->SetOwnDrag(false);
        Drag(*slider, 0.0f, -40.0f);
        EXPECT_FLOAT_EQ(P(100).value, 0.5f) << "plain " << plain;
        EXPECT_EQ(P(100).edits, 0);
        if (auto* s = dynamic_cast<KJ::Slider*>(slider))
            s->SetOwnDrag(true);
        else
            dynamic_cast<KJ::ISlider*>(slider)->SetOwnDrag(true);
        Drag(*slider, 0.0f, -40.0f);
        EXPECT_GT(P(100).value, 0.5f) << "plain " << plain;
        EXPECT_EQ(P(100).edits, 1);
        EXPECT_EQ(P(100).openEdits, 0);
        mRoot.RemoveAllChildComponents();
    }
}
} // namespace
