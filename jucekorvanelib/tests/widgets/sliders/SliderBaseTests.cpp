// The slider base: settings, value model, drags, wheel, double click, gestures, timers, tooltips
// and its slots.

#include "SliderTestSupport.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/sliders/Sliders.h"

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using SliderTest::SliderFixture;

namespace
{
class SliderBaseTest : public SliderFixture
{
protected:
    ISlider& BuildOne(const std::string& attributes, const std::string& element = "slider")
    {
        mBuilt = Build("<" + element + " title=\"S\" x=\"10\" y=\"10\" w=\"100\" h=\"100\" " + attributes + "/>");
        EXPECT_NE(mBuilt, 0) << mBuilder->GetLastError();
        auto* slider = Find("S");
        if (slider == nullptr)
            throw std::runtime_error("slider not built: " + mBuilder->GetLastError());
        return *slider;
    }
    std::string ErrorOf(const std::string& attributes)
    {
        Build("<slider title=\"S\" x=\"10\" y=\"10\" w=\"100\" h=\"100\" " + attributes + "/>");
        return mBuilder->GetLastError();
    }
    static void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }
    int mBuilt = 0;
};

/// Records what a slider asks of the pointer.
class RecordingCursor : public ISliderCursorControl
{
public:
    void SetUnboundedMovement(const juce::MouseEvent&, bool on) override { unbounded.push_back(on); }
    void SetScreenPosition(juce::Point<int> position) override { positions.push_back(position); }
    std::vector<bool> unbounded;
    std::vector<juce::Point<int>> positions;
};
} // namespace

TEST_F(SliderBaseTest, SettingsReadTheirDefaultsDerivedValuesAndErrors)
{
    auto& plain = BuildOne("param=\"Cutoff\" sensitivity=\"0.008\"");
    EXPECT_EQ(plain.mDragDirection, ISliderAttribute::kVertical);
    EXPECT_FLOAT_EQ(plain.mFineSensitivity, 0.0005f) << "a sixteenth of the sensitivity";
    EXPECT_TRUE(plain.mUnboundedDrag);
    EXPECT_EQ(plain.mDragReleasePos, ISliderAttribute::kReleaseAtClick);

    auto& precise = BuildOne("param=\"Cutoff\" mapping-precision=\"1\" horizontal=\"1\" drag-release-pos=\"value\"");
    EXPECT_EQ(precise.mMapping.mPrecision, 1);
    EXPECT_EQ(precise.mMapping.mFineTunePrecision, 1) << "the fine precision follows the precision";
    EXPECT_EQ(precise.mDragDirection, ISliderAttribute::kHorizontal);
    EXPECT_EQ(precise.mDragReleasePos, ISliderAttribute::kReleaseAtValue);

    EXPECT_NE(ErrorOf("param=\"Cutoff\" drag-release-pos=\"top\"").find("slider: unknown drag-release-pos : 'top'"),
              std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_NE(ErrorOf("param=\"Cutoff\" mapping=\"linear\"").find("mapping-min"), std::string::npos) << mBuilder->GetLastError();
}

TEST_F(SliderBaseTest, QuantizeValueSnapsListsAndRoundsToThePrecision)
{
    auto& mode = BuildOne("param=\"Mode\"");
    EXPECT_FLOAT_EQ(mode.QuantizeValue(2, mode.mMapping, false, 0.6f), 0.5f) << "trunc(0.6 × 3) = item 1 of 3";
    auto& single = BuildOne("param=\"Single\"");
    EXPECT_FLOAT_EQ(single.QuantizeValue(4, single.mMapping, false, 0.9f), 0.0f) << "one item has only one value";
    auto& level = BuildOne("param=\"Level\"");
    level.mFineResidual = 0.0f;
    // 0..100 at one decimal: 0.123456 is 12.3456, written as 12.3.
    EXPECT_NEAR(level.QuantizeValue(5, P(5).mapping, false, 0.123456f), 0.123f, 1e-5f);
    EXPECT_NEAR(level.QuantizeValue(5, P(5).mapping, true, 0.123456f), 0.1235f, 1e-5f) << "fine: two decimals";
    auto& reversed = BuildOne("param=\"Steps\" reverse=\"1\" discrete-value-offset=\"10\"");
    P(3).value = 0.0f;
    EXPECT_EQ(reversed.GetValueText(3), "14") << "reversed value 0 is the last step, plus the offset";
}

TEST(SliderFormat, FormatValueKeepsTheShorterPrecisionThatLosesNothing)
{
    Korvane::MappingTools::PotardMappingHolder holder;
    holder.mPrecision = 1;
    holder.mFineTunePrecision = 3;
    const struct
    {
        float value;
        const char* text;
    } cases[] = {{1.5f, "1.5"}, {1.537f, "1.537"}, {2.0f, "2.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(ISlider::FormatValue(holder, 2, c.value), c.text) << c.value;
    holder.mPrecision = holder.mFineTunePrecision = -1;
    EXPECT_EQ(ISlider::FormatValue(holder, 2, 0.25f), "0.250");
    EXPECT_EQ(ISlider::FormatValue(holder, 2, 12.3f), "12.3");
}

TEST(SliderModifiers, ModifierTextsParseToMasks)
{
    EXPECT_EQ(ISlider::ParseMouseModifiers("shift+alt"), 5);
    EXPECT_EQ(ISlider::ParseMouseModifiers("shift+any+ctrl"), 2);
    EXPECT_EQ(ISlider::ParseMouseModifiers("+right++"), 32);
    EXPECT_EQ(ISlider::ParseMouseModifiers(""), 0);
    EXPECT_THROW(ISlider::ParseMouseModifiers("Shift"), std::exception);
}

TEST_F(SliderBaseTest, ADragMovesByTheSensitivityAsOneGesture)
{
    auto& slider = BuildOne("param=\"Cutoff\" unbounded-drag=\"0\"");
    P(1).value = 0.5f;
    Drag(slider, 0.0f, -50.0f);
    EXPECT_NEAR(P(1).value, 0.7f, 1e-5f) << "50 px × 0.004";
    EXPECT_EQ(P(1).edits, 1);
    EXPECT_EQ(P(1).openEdits, 0);
    EXPECT_EQ(P(1).writesOutsideGestures, 0);
    // The popup-menu click (the right button, or Ctrl with the left one) drags finely.
    Drag(slider, 0.0f, -100.0f, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_NEAR(P(1).value, 0.725f, 1e-5f) << "100 px × 0.00025";
    Drag(slider, 0.0f, -100.0f, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_NEAR(P(1).value, 0.75f, 1e-5f) << "Ctrl: 100 px × 0.00025";
    // Lists step by at least a fiftieth of their range per pixel.
    auto& steps = BuildOne("param=\"Steps\" unbounded-drag=\"0\"");
    EXPECT_FLOAT_EQ(steps.ComputeDragSensitivity(SliderFixture::Event(steps, {}, {}), 3), 0.005f);
}

TEST_F(SliderBaseTest, AGestureEndsWhenTheSliderIsDisabledOrDestroyedMidDrag)
{
    auto& slider = BuildOne("param=\"Cutoff\" unbounded-drag=\"0\"");
    const juce::Point<float> centre(50.0f, 50.0f);
    slider.mouseDown(Event(slider, centre, centre));
    EXPECT_EQ(P(1).openEdits, 1);
    slider.setEnabled(false);
    EXPECT_EQ(P(1).openEdits, 0) << "disabling ends the drag's gesture";
    slider.mouseUp(Event(slider, centre, centre));
    EXPECT_EQ(P(1).openEdits, 0);
    slider.setEnabled(true);

    slider.mouseDown(Event(slider, centre, centre));
    slider.mouseDrag(Event(slider, centre + juce::Point<float>(0.0f, -10.0f), centre, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_EQ(P(1).openEdits, 1);
    Build("");
    EXPECT_EQ(P(1).openEdits, 0) << "a slider destroyed mid-drag ends its gesture";
}

TEST_F(SliderBaseTest, AGestureEndsWhenTheSliderOrItsPageIsHiddenMidDrag)
{
    auto& slider = BuildOne("param=\"Cutoff\" unbounded-drag=\"0\"");
    const juce::Point<float> centre(50.0f, 50.0f);
    const juce::Point<float> moved = centre + juce::Point<float>(0.0f, -10.0f);
    // The slider's page is shown, as in an open editor.
    slider.getParentComponent()->setVisible(true);
    for (const bool page : {false, true})
    {
        juce::Component& hidden = page ? *slider.getParentComponent() : static_cast<juce::Component&>(slider);
        slider.mouseDown(Event(slider, centre, centre));
        slider.mouseDrag(Event(slider, moved, centre, juce::ModifierKeys::leftButtonModifier, true));
        ASSERT_EQ(P(1).openEdits, 1) << page;
        hidden.setVisible(false);
        EXPECT_EQ(P(1).openEdits, 0) << (page ? "hiding the page ends the drag's gesture" : "hiding the slider ends it");
        // The release that still comes ends nothing more.
        slider.mouseUp(Event(slider, moved, centre, juce::ModifierKeys(), true));
        EXPECT_EQ(P(1).openEdits, 0) << page;
        EXPECT_EQ(P(1).writesOutsideGestures, 0) << page;
        hidden.setVisible(true);
    }
    // A later drag is one gesture again.
    Drag(slider, 0.0f, -20.0f);
    EXPECT_EQ(P(1).openEdits, 0);
}

TEST_F(SliderBaseTest, UnboundedDragsFreeThePointerAndPlaceItBackAtRelease)
{
    RecordingCursor cursor;
    ISlider::SetCursorControl(&cursor);
    auto& slider = BuildOne("param=\"Cutoff\"");
    P(1).value = 0.5f;
    Drag(slider, 0.0f, -200.0f);
    ISlider::SetCursorControl(nullptr);
    EXPECT_EQ(cursor.unbounded, std::vector<bool>({true, false}));
    ASSERT_EQ(cursor.positions.size(), 1u);
    EXPECT_EQ(cursor.positions[0], slider.localPointToGlobal(juce::Point<int>(50, 50))) << "back where it was pressed";
    EXPECT_FLOAT_EQ(P(1).value, 1.0f);
    // Re-anchored at the end: turning back moves the value at once.
    const juce::Point<float> centre(50.0f, 50.0f);
    slider.mouseDown(Event(slider, centre, centre));
    slider.mouseDrag(Event(slider, centre + juce::Point<float>(0.0f, -100.0f), centre, juce::ModifierKeys::leftButtonModifier, true));
    slider.mouseDrag(Event(slider, centre + juce::Point<float>(0.0f, -90.0f), centre, juce::ModifierKeys::leftButtonModifier, true));
    slider.mouseUp(Event(slider, centre, centre));
    EXPECT_NEAR(P(1).value, 0.96f, 1e-5f);
}

TEST_F(SliderBaseTest, ADoubleClickResetsWithinAGestureOnlyResettableParameters)
{
    auto& slider = BuildOne("param=\"Cutoff\" unbounded-drag=\"0\"");
    P(1).value = 0.9f;
    P(1).defaultValue = 0.25f;
    DoubleClick(slider);
    EXPECT_FLOAT_EQ(P(1).value, 0.25f);
    EXPECT_EQ(P(1).writesOutsideGestures, 0);
    EXPECT_EQ(P(1).openEdits, 0);
    P(1).value = 0.9f;
    P(1).resettable = false;
    DoubleClick(slider);
    EXPECT_FLOAT_EQ(P(1).value, 0.9f);

    auto& custom = BuildOne("param=\"Cutoff\" unbounded-drag=\"0\" reverse=\"1\" custom-reset-value=\"0.1\"");
    P(1).resettable = true;
    DoubleClick(custom);
    EXPECT_FLOAT_EQ(P(1).value, 0.9f) << "the custom reset value is visual: reversed it is 0.9";
}

TEST_F(SliderBaseTest, TheWheelStepsListsAndNeverDividesByZero)
{
    const juce::MouseWheelDetails up {0.0f, 0.5f, false, false, false};
    const juce::MouseWheelDetails down {0.0f, -0.5f, false, false, false};
    auto wheel = [](ISlider& slider, const juce::MouseWheelDetails& details) {
        static int64_t tick = 1000;
        auto e = SliderFixture::Event(slider, {5.0f, 5.0f}, {5.0f, 5.0f}, juce::ModifierKeys());
        ++tick;
        const juce::MouseEvent timed(e.source, e.position, e.mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider,
                                     juce::Time(tick), e.mouseDownPosition, juce::Time(tick), 1, false);
        slider.mouseWheelMove(timed, details);
    };
    auto& steps = BuildOne("param=\"Steps\" use-wheel=\"1\" discrete-wheel=\"1\"");
    P(3).value = 0.25f;
    wheel(steps, up);
    EXPECT_FLOAT_EQ(P(3).value, 0.5f);
    wheel(steps, down);
    EXPECT_FLOAT_EQ(P(3).value, 0.25f);
    EXPECT_EQ(P(3).writesOutsideGestures, 0);

    auto& single = BuildOne("param=\"Single\" use-wheel=\"1\" discrete-wheel=\"1\"");
    wheel(single, up);
    EXPECT_FLOAT_EQ(P(4).value, 0.0f);
    EXPECT_EQ(P(4).writes, 0) << "a list of one value has nowhere to go";

    auto& level = BuildOne("param=\"Level\" use-wheel=\"1\" discrete-wheel=\"1\" discrete-wheel-step-mapped=\"5\"");
    P(5).value = 0.5f;
    wheel(level, up);
    EXPECT_NEAR(P(5).value, 0.55f, 1e-4f) << "5 display units of 100";

    auto& continuous = BuildOne("param=\"Cutoff\" use-wheel=\"1\"");
    P(1).value = 0.5f;
    wheel(continuous, up);
    wheel(continuous, up);
    EXPECT_NEAR(P(1).value, 0.54f, 1e-4f) << "each unit is 20 px of drag; the first only anchors";
}

TEST_F(SliderBaseTest, TheResetAnimationStepsToTheDefaultAndStopsAtAPress)
{
    auto& slider = BuildOne("param=\"Cutoff\" unbounded-drag=\"0\" automatic-reset-ms=\"100\"");
    P(1).value = 0.5f;
    P(1).defaultValue = 0.0f;
    Drag(slider, 0.0f, -50.0f);
    ASSERT_TRUE(slider.IsResetAnimating());
    Pump(400);
    EXPECT_FLOAT_EQ(P(1).value, 0.0f);
    EXPECT_FALSE(slider.IsResetAnimating());
    EXPECT_EQ(P(1).openEdits, 0);
    EXPECT_EQ(P(1).writesOutsideGestures, 0) << "the animation writes inside a gesture of its own";

    Drag(slider, 0.0f, -100.0f);
    ASSERT_TRUE(slider.IsResetAnimating());
    const juce::Point<float> centre(50.0f, 50.0f);
    slider.mouseDown(Event(slider, centre, centre));
    EXPECT_FALSE(slider.IsResetAnimating()) << "the user's press takes over";
    const float held = P(1).value;
    Pump(150);
    EXPECT_FLOAT_EQ(P(1).value, held);
    slider.mouseUp(Event(slider, centre, centre));
}

TEST_F(SliderBaseTest, TooltipsFollowTheSwitchAndReplaceTheFirstAt)
{
    auto& slider = BuildOne("param=\"Cutoff\" show-standard-tooltip=\"Cut @ now @\"");
    std::vector<SParamTooltipInfo> infos;
    slider.GetTooltipInfos(infos);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.front().text.rfind("Cut ", 0), 0u);
    EXPECT_NE(infos.front().text.find(" now @"), std::string::npos);
    auto& silent = BuildOne("param=\"Cutoff\" slider-tooltip=\"0\"");
    silent.GetTooltipInfos(infos);
    EXPECT_TRUE(infos.empty());
}

TEST_F(SliderBaseTest, BadSlotArgumentsAreRefusedWithoutThrowing)
{
    auto& slider = BuildOne("param=\"Cutoff\"");
    EXPECT_NO_THROW(Korvane::JuceKorvaneLib::Tests::CallSlot(slider, "SetParamIdxToPaint", 7));
    EXPECT_EQ(slider.GetParamIdxToPaint(), 0);
    EXPECT_NO_THROW(slider.UpdateViewFromModel(ISlider::kNoParam));
    Korvane::JuceKorvaneLib::Tests::CallSlot(slider, "DisableWheel", 1);
    EXPECT_FALSE(slider.mUseWheel);
}

TEST_F(SliderBaseTest, TheDesignScaleIsOneUntilTheSliderHasAHeight)
{
    auto& slider = BuildOne("param=\"Cutoff\"");
    slider.mInitialHeight = 0;
    slider.setSize(100, 0);
    EXPECT_EQ(slider.GetDesignScale(), 1.0f);
    slider.setSize(100, 80);
    EXPECT_EQ(slider.GetDesignScale(), 1.0f) << "the first height becomes the design height";
    slider.setSize(100, 160);
    EXPECT_EQ(slider.GetDesignScale(), 2.0f);
}
