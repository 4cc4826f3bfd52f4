// The parameter-bound button and the circular button: what the model shows, what a click
// writes (always one closed gesture, always within 0 ... 1), the on/off values and their
// failures, the reset fade, intercepted clicks, the step search, and a signal registered twice.

#include "TextWidgetTestSupport.h"

#include "widgets/buttons/ButtonControlled.h"
#include "widgets/buttons/CircularButton.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using TextWidgetTest::MouseOn;
using TextWidgetTest::Gui;
using TextWidgetTest::Recorder;

namespace
{
constexpr uint32_t kLevel = 11; // continuous
constexpr uint32_t kMode = 12;  // five items
constexpr uint32_t kWave = 13;  // four items
constexpr uint32_t kOne = 14;   // one item

class ParamButtons : public ::testing::Test
{
protected:
    ParamButtons()
    {
        auto& p = gui.builder->params;
        p[kLevel] = {"Level", {}, 0.0f};
        p[kMode] = {"Mode", {"a", "b", "c", "d", "e"}, 0.0f};
        p[kWave] = {"Wave", {"sin", "tri", "saw", "sqr"}, 0.0f};
        p[kOne] = {"One", {"only"}, 0.0f};
    }
    TextWidgetTest::Param& P(uint32_t id) { return gui.builder->params[id]; }
    /// A press and a release over the button.
    static void Click(Button& button, int modifiers = 0)
    {
        button.mForcedHover = true;
        button.mouseDown(MouseOn(button, modifiers));
        button.mouseUp(MouseOn(button, modifiers));
    }

    Gui gui;
};

/// Gives the tests the reset timer of a built button.
struct FadingButton : ButtonControlled
{
    static ButtonTimerReset& TimerOf(ButtonControlled& b) { return static_cast<FadingButton&>(b).mTimer; }
};
} // namespace

TEST_F(ParamButtons, AButtonShowsItsParameterAndAClickWritesTheOtherValueAsOneGesture)
{
    ASSERT_TRUE(gui.Build(R"(<buttoncontrolled title="B" param="Level" x="0" y="0" w="40" h="20"/>
                             <buttoncontrolled title="Inv" param="Level" invert="1" x="50" y="0" w="40" h="20"/>)"))
        << gui.Error();
    auto* button = gui.Find<ButtonControlled>("B");
    auto* inverted = gui.Find<ButtonControlled>("Inv");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->GetToggleState());
    EXPECT_TRUE(inverted->GetToggleState());

    Click(*button);
    EXPECT_EQ(P(kLevel).writes, std::vector<float>({1.0f}));
    EXPECT_EQ(P(kLevel).edits, 1);
    EXPECT_EQ(P(kLevel).openEdits, 0);
    EXPECT_TRUE(button->GetToggleState());

    // Any value above 0 shows on; the inverted button shows the opposite.
    P(kLevel).value = 0.3f;
    button->UpdateViewFromModel(kLevel);
    inverted->UpdateViewFromModel(kLevel);
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_FALSE(inverted->GetToggleState());

    // Inverted: switching on writes the off value.
    P(kLevel).value = 1.0f;
    inverted->UpdateViewFromModel(kLevel);
    Click(*inverted);
    EXPECT_TRUE(inverted->GetToggleState());
    EXPECT_EQ(P(kLevel).writes.back(), 0.0f);
    EXPECT_EQ(P(kLevel).openEdits, 0);
}

TEST_F(ParamButtons, DiscreteOnValuesWriteTheirItemAndShowOnOnlyThere)
{
    ASSERT_TRUE(gui.Build(R"(<buttoncontrolled title="B" param="Mode" state-on-discrete-value="2"
                                               x="0" y="0" w="40" h="20"/>)"))
        << gui.Error();
    auto* button = gui.Find<ButtonControlled>("B");
    Click(*button);
    EXPECT_EQ(P(kMode).writes, std::vector<float>({0.5f}));
    for (const auto& [value, on] : std::vector<std::pair<float, bool>> {{0.0f, false}, {0.5f, true}, {0.41f, true},
                                                                        {0.59f, true}, {0.6f, false}, {1.0f, false}})
    {
        P(kMode).value = value;
        button->UpdateViewFromModel(kMode);
        EXPECT_EQ(button->GetToggleState(), on) << value;
    }
    // A state change whose value the parameter holds already writes nothing.
    P(kMode).value = 0.5f;
    button->UpdateViewFromModel(kMode);
    const auto before = P(kMode).writes.size();
    button->SetToggleState(true);
    EXPECT_EQ(P(kMode).writes.size(), before);
}

TEST_F(ParamButtons, OnAndOffValuesAreCheckedAndKeptWithinTheRange)
{
    struct Case
    {
        const char* attributes;
        const char* error; // empty: builds
        float on, off;
    };
    const Case cases[] = {
        {R"(param="Mode" state-on-value="1" state-on-discrete-value="1")", "are exclusive.", 0, 0},
        {R"(param="Mode" state-off-value="0" state-off-discrete-value="1")", "are exclusive.", 0, 0},
        {R"(param="Mode" state-on-discrete-value="5")", ": using state-on-discrete-value=\"5\" but param has 5", 0, 0},
        {R"(param="Mode" state-off-discrete-value="-1")", "cannot be negative", 0, 0},
        {R"(param="Level" state-on-discrete-value="1")", "with non-discrete parameter.Level", 0, 0},
        {R"(param="Level" state-off-discrete-value="1")", "with non-discrete parameter Level", 0, 0},
        {R"(param="One" state-on-discrete-value="1")", "but param has 1 discrete values.", 0, 0},
        {R"(param="One" state-on-discrete-value="0")", "", 0.0f, 0.0f},
        {R"(param="Level" state-on-value="1.5" state-off-value="-0.25")", "", 1.0f, 0.0f},
        {R"(param="Level" state-on-value="0.25*2" state-off-value="0.1")", "", 0.5f, 0.1f},
    };
    for (const auto& c : cases)
    {
        Gui local;
        local.builder->params = gui.builder->params;
        const bool built =
            local.Build(std::string("<buttoncontrolled title=\"B\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" ") + c.attributes + "/>");
        if (*c.error != '\0')
        {
            EXPECT_FALSE(built) << c.attributes;
            EXPECT_NE(local.Error().find(c.error), std::string::npos) << local.Error();
            continue;
        }
        ASSERT_TRUE(built) << c.attributes << ": " << local.Error();
        auto* button = local.Find<ButtonControlled>("B");
        EXPECT_FLOAT_EQ(button->mStateOnValue, c.on) << c.attributes;
        EXPECT_FLOAT_EQ(button->mStateOffValue, c.off) << c.attributes;
    }
}

TEST_F(ParamButtons, MidiOnlyButtonsEmitTheValueAndWriteNothing)
{
    ASSERT_TRUE(gui.Build(R"(<buttoncontrolled title="B" param="Level" midi-only="1" x="0" y="0" w="40" h="20"/>)"))
        << gui.Error();
    auto* button = gui.Find<ButtonControlled>("B");
    Recorder emitted(*button, "ParameterValueChangedWithParamId");
    ASSERT_TRUE(emitted.connected);
    Click(*button);
    Click(*button);
    EXPECT_TRUE(P(kLevel).writes.empty());
    EXPECT_EQ(P(kLevel).edits, 0);
    // Only the switch to on differs from the unchanged parameter.
    EXPECT_EQ(emitted.values, std::vector<std::string>({"11:1.000000"}));
}

TEST_F(ParamButtons, AnInterceptedPressChangesNothingAndItsReleaseIsIgnored)
{
    ASSERT_TRUE(gui.Build(R"(<buttoncontrolled title="B" param="Level" x="0" y="0" w="40" h="20"/>
                             <circularbutton title="C" param="Wave" x="50" y="0" w="40" h="20"/>)"))
        << gui.Error();
    P(kLevel).intercept = true;
    P(kWave).intercept = true;
    Click(*gui.Find<ButtonControlled>("B"));
    Click(*gui.Find<CircularButton>("C"));
    EXPECT_FALSE(gui.Find<ButtonControlled>("B")->GetToggleState());
    EXPECT_TRUE(P(kLevel).writes.empty());
    EXPECT_TRUE(P(kWave).writes.empty());
}

TEST_F(ParamButtons, TheModelsOffFadesOutBeforeTheButtonShowsOff)
{
    ASSERT_TRUE(gui.Build(R"(<buttoncontrolled title="B" param="Level" automatic-reset-ms="1000"
                                               x="0" y="0" w="40" h="20"/>)"))
        << gui.Error();
    auto* button = gui.Find<ButtonControlled>("B");
    P(kLevel).value = 1.0f;
    button->UpdateViewFromModel(kLevel);
    ASSERT_TRUE(button->GetToggleState());
    P(kLevel).value = 0.0f;
    button->UpdateViewFromModel(kLevel);
    EXPECT_TRUE(button->IsResetFading());
    EXPECT_TRUE(button->GetToggleState());

    auto& timer = FadingButton::TimerOf(*button);
    timer.timerCallback();
    EXPECT_NEAR(button->getAlpha(), 0.99f, 0.005f);
    int ticks = 1;
    while (button->GetToggleState() && ticks < 200)
    {
        timer.timerCallback();
        ++ticks;
    }
    // About half way (tick 51 of 100) it shows off, fully opaque, and the fade stops.
    EXPECT_EQ(ticks, 51);
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f);
    EXPECT_FALSE(button->IsResetFading());
    // The fade never wrote the model.
    EXPECT_TRUE(P(kLevel).writes.empty());
}

// ---- Circular button --------------------------------------------------------------------------

TEST(CircularButtonStep, LandsWithinTheItemsWhateverTheStep)
{
    struct Case
    {
        int current;
        long long step;
        int count;
        bool wrap;
        std::unordered_set<int> skipped;
        int expected;
    };
    const Case cases[] = {
        {3, 1, 4, true, {}, 0},
        {3, 1, 4, false, {}, 3},
        {0, -1, 4, true, {}, 3},
        {0, -1, 4, false, {}, 0},
        {0, -9, 4, true, {}, 3},      // a step below -(current + n) still wraps forward
        {1, INT_MIN, 4, true, {}, 1}, // no overflow
        {2, INT_MAX, 4, true, {}, 1},
        {0, 1, 4, true, {1, 2}, 3},
        {2, 1, 4, false, {3}, 3}, // running into a skipped end takes it
        {0, 0, 1, true, {}, 0},
        {1, 1, 3, true, {0, 1, 2}, 1}, // everything skipped: stays
        {2, -1, 5, true, {1, 0}, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CircularButton::NextItem(c.current, c.step, c.count, c.wrap, c.skipped), c.expected)
            << c.current << " + " << c.step << " of " << c.count << (c.wrap ? " wrapping" : "");
}

TEST_F(ParamButtons, ACircularButtonStepsItsParameterOnReleaseAsOneGesture)
{
    ASSERT_TRUE(gui.Build(R"(<circularbutton title="C" param="Wave" x="0" y="0" w="40" h="20"/>
                             <circularbutton title="Back" param="Wave" step="-9" x="50" y="0" w="40" h="20"/>
                             <circularbutton title="Down" param="Wave" istrigonmousedown="1" wrap="0"
                                             values-skipped="1,2" x="100" y="0" w="40" h="20"/>)"))
        << gui.Error();
    auto* button = gui.Find<CircularButton>("C");
    P(kWave).value = 1.0f;
    button->mouseDown(MouseOn(*button));
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_TRUE(P(kWave).writes.empty());
    button->mouseUp(MouseOn(*button));
    EXPECT_FALSE(button->GetToggleState());
    EXPECT_EQ(P(kWave).writes, std::vector<float>({0.0f}));
    EXPECT_EQ(P(kWave).edits, 1);
    EXPECT_EQ(P(kWave).openEdits, 0);

    Click(*gui.Find<CircularButton>("Back"));
    EXPECT_FLOAT_EQ(P(kWave).value, 1.0f);

    // On press, skipping 1 and 2, stopping at the end; written even when unchanged.
    auto* down = gui.Find<CircularButton>("Down");
    P(kWave).value = 0.0f;
    down->mouseDown(MouseOn(*down));
    EXPECT_FLOAT_EQ(P(kWave).value, 1.0f);
    down->mouseUp(MouseOn(*down));
    Click(*down);
    EXPECT_EQ(P(kWave).writes.size(), 4u);
    EXPECT_FLOAT_EQ(P(kWave).value, 1.0f);
    for (float written : P(kWave).writes)
        EXPECT_TRUE(written >= 0.0f && written <= 1.0f) << written;
}

TEST_F(ParamButtons, SkippedValuesChangeAtRunTimeAndCannotCoverEveryItem)
{
    ASSERT_TRUE(gui.Build(R"(<circularbutton title="C" param="Wave" values-skipped="1" x="0" y="0" w="40" h="20"/>)"))
        << gui.Error();
    auto* button = gui.Find<CircularButton>("C");
    auto setSkipped = TextWidgetTest::SlotCall<void(int, int)>(*button, "SetValueSkipped");
    ASSERT_TRUE(setSkipped);
    setSkipped(2, 1);
    setSkipped(1, 0);
    EXPECT_EQ(button->mValuesSkipped, (std::unordered_set<int> {2}));

    for (const char* element : {R"(<circularbutton title="X" param="Wave" values-skipped="0,1,2,3" w="9" h="9"/>)",
                                R"(<circularbutton title="X" param="Level" w="9" h="9"/>)"})
    {
        Gui local;
        local.builder->params = gui.builder->params;
        EXPECT_FALSE(local.Build(element));
        EXPECT_NE(local.Error().find("You should not skip as many values as the number of discrete values"),
                  std::string::npos)
            << local.Error();
    }
}

// ---- Signals registered twice -------------------------------------------------------------------

TEST(ButtonSignals, ASignalAskedForTwiceStaysTheOneTheTableHolds)
{
    Tests::EnsureJuce();
    Button button("B", 1);
    Recorder first(button, "ToggleOn");
    ASSERT_TRUE(first.connected);
    EXPECT_TRUE(button.RegisterSignalImpl("ToggleOn"));
    Recorder second(button, "ToggleOn");
    button.SetToggleState(true);
    EXPECT_EQ(first.values.size(), 1u);
    EXPECT_EQ(second.values.size(), 1u);
}

// ---- Effects, switch knob and placed icons --------------------------------------------------------

TEST(ButtonLookAttributes, EffectEnablesSwitchPositionsAndPlacedIconsAreRead)
{
    Tests::EnsureJuce();
    auto make = [](const std::string& element) {
        auto document = BuilderTest::Parse(element);
        SShared shared;
        return Button::Create(document->root, "B", shared, false);
    };
    using Pairs = std::vector<std::pair<bool, bool>>;
    EXPECT_EQ(make(R"(<button fx1="a" fx1-on-state-off="0"/>)")->GetEffectEnables(), Pairs({{false, false}}));
    EXPECT_EQ(make(R"(<button fx1="a" fx1-on-state-on="0"/>)")->GetEffectEnables(), Pairs({{true, false}}));
    EXPECT_EQ(make(R"(<button fx1="a" fx1-on="0" fx1-on-state-on="1"/>)")->GetEffectEnables(),
              Pairs({{false, true}}));
    // A missing second effect ends the list.
    EXPECT_EQ(make(R"(<button fx1="a" fx3="c"/>)")->GetEffectEnables(), Pairs({{true, true}}));

    auto knob = make(R"(<button switch="1" switch-w="10" switch-h="8" switch-position="rb"
                                switch-inactive-color="0xFF112233" switch-shadow-radius="0"/>)");
    EXPECT_TRUE(knob->GetSwitch().on);
    EXPECT_EQ(knob->GetSwitch().positionOff, 10u);
    EXPECT_EQ(knob->GetSwitch().positionOn, 8u);
    EXPECT_TRUE(knob->GetSwitch().hasInactiveColour);
    EXPECT_FALSE(make(R"(<button switch="0" switch-position="tbl"/>)")->GetSwitch().on);
    EXPECT_THROW(make(R"(<button switch="1" switch-position="tbl"/>)"), Korvane::CException);

    EXPECT_NEAR(make(R"(<button is-icon="1" icon-text="x" icon-rotation="90"/>)")->GetIconRotation(), 1.5708f, 1e-4f);
    EXPECT_THROW(make(R"(<button is-icon="1" icon-x="2" vertical-icon="1"/>)"), Korvane::CException);
    EXPECT_THROW(make(R"(<button is-icon="1" icon-margin="2" icon-margin-after="1"/>)"), Korvane::CException);
}

// ---- SVG state pictures and glowing icons -------------------------------------------------------

TEST(ButtonPictures, AnSvgStatePictureIsDrawnWithItsBlackInTheLabelColour)
{
    Tests::EnsureJuce();
    BuilderTest::TempFolder folder;
    const std::string svg = folder.Write(
        "off.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#000000"/></svg>)");
    Button button("B", 1);
    button.setSize(20, 20);
    ASSERT_TRUE(button.SetImage("img-off", svg, true));
    button.SetTextColour(juce::Colour(0xFF00C000u));
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g(image);
        button.DrawButton(g, button.GetStateImage(false));
    }
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), 0xFF00C000u);

    // A glowing icon paints a halo beyond the glyphs' own pixels.
    auto paintIcon = [](bool glow) {
        Button icon("I", 1);
        icon.setSize(60, 40);
        Button::IconAttribute attributes;
        attributes.text = "x";
        Button::SetIconAttributes(icon, attributes);
        icon.mBackgroundColour = juce::Colour(0x00000000u);
        icon.SetTextColour(juce::Colours::white);
        icon.mTextGlow = glow;
        icon.UpdateLayout();
        juce::Image picture(juce::Image::ARGB, 60, 40, true);
        juce::Graphics g(picture);
        icon.DrawButton(g, {});
        int painted = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                painted += picture.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        return painted;
    };
    EXPECT_GT(paintIcon(true), paintIcon(false));
}
