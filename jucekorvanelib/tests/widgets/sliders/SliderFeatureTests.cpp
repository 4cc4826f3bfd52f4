// The slider features built through the factory: magnetic zones, steps, switch, constraint,
// random fader, fader handle and ghost, feedback, modulation amount, highlighted region, mouse
// notifications, parameter sum, secondary parameter, value-driven looks, mapped sensitivity and
// custom reset.

#include "SliderTestSupport.h"

#include "widgets/sliders/Sliders.h"
#include "widgets/sliders/features/DragFeatures.h"
#include "widgets/sliders/features/LookFeatures.h"
#include "widgets/sliders/features/ParamFeatures.h"
#include "widgets/sliders/features/WithFader.h"
#include "widgets/sliders/features/WithFeedback.h"
#include "widgets/sliders/features/WithHighlightedRegion.h"
#include "widgets/sliders/features/WithMagnetism.h"
#include "widgets/sliders/features/WithSwitch.h"

#include <math/mapping/PotardMappingUtils.h>

#include <cstring>

using namespace Korvane::JuceKorvaneLib;
using SliderTest::SliderFixture;

namespace
{
const std::string kThreeZones = "<zone from=\"0\" to=\"0.45\" val-from=\"0\" val-to=\"0.5\"/>"
                                "<zone from=\"0.45\" to=\"0.55\" val=\"0.5\"/>"
                                "<zone from=\"0.55\" to=\"1\" val-from=\"0.5\" val-to=\"1\"/>";

std::vector<unsigned char> RegionBytes(float low, float high)
{
    std::vector<unsigned char> bytes(8);
    std::memcpy(bytes.data(), &low, 4);
    std::memcpy(bytes.data() + 4, &high, 4);
    return bytes;
}

std::pair<float, float> RegionOf(const std::vector<unsigned char>& bytes)
{
    float low = 0.0f, high = 0.0f;
    std::memcpy(&low, bytes.data(), 4);
    std::memcpy(&high, bytes.data() + 4, 4);
    return {low, high};
}

/// Parameters of the features: 10 "Second", 11 "Amount" (neutral 0.5), 12 "Switch", 13 "Region"
/// (8-byte data, no region), 14 "Upper", 15 "Lower", 16 "Base", 17 "Offset", 18 "Feedback",
/// 19 "Assigned", 20 "Flag", 21 "RandAmount", 22 "Deviation", 23 "Range10" (0..10),
/// 24 "Range14" (1..4), 25 "Flat" (5..5), 26 "Block" (16-byte data), 27 "Result".
class SliderFeatureTest : public SliderFixture
{
protected:
    SliderFeatureTest()
    {
        const char* names[] = {"Second", "Amount", "Switch", "Region", "Upper", "Lower", "Base", "Offset", "Feedback",
                               "Assigned", "Flag", "RandAmount", "Deviation", "Range10", "Range14", "Flat", "Block", "Result"};
        uint32_t id = 10;
        for (const char* name : names)
            P(id++).name = name;
        P(11).value = P(11).defaultValue = 0.5f;
        P(13).data = RegionBytes(-1.0f, -1.0f);
        P(26).data.assign(16, 0);
        using Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName;
        CreateMappingFromName(P(23).mapping, "linear", -1, 0.0f, 10.0f);
        CreateMappingFromName(P(24).mapping, "linear", -1, 1.0f, 4.0f);
        CreateMappingFromName(P(25).mapping, "linear", -1, 5.0f, 5.0f);
    }

    /// Builds one slider "S" (40 × 200, vertical, no pointer capture) of the type; `inner` holds
    /// its titled parameters and zones.
    ISlider* Make(const std::string& type, const std::string& attributes = {}, const std::string& inner = {},
                  const std::string& view = "slider", const std::string& param = "Cutoff")
    {
        const std::string element = "<slider view=\"" + view + "\" type=\"" + type + "\" title=\"S\" param=\"" + param
            + "\" x=\"0\" y=\"0\" w=\"40\" h=\"200\" unbounded-drag=\"0\" " + attributes + ">" + inner + "</slider>";
        if (Build(element) == 0)
        {
            mError = mBuilder->GetLastError();
            return nullptr;
        }
        return Find("S");
    }
    static std::string Titled(const std::string& title, const std::string& param)
    {
        return "<multiple_params title=\"" + title + "\" param=\"" + param + "\"/>";
    }
    /// The error text of a refused slider (without the location the exception adds).
    std::string ErrorOf(const std::string& type, const std::string& attributes, const std::string& inner = {})
    {
        if (Make(type, attributes, inner) != nullptr)
            return "built";
        return mError;
    }

    /// Press at the centre, drags to each vertical offset in turn (pixels, down positive), release.
    void DragSteps(ISlider& slider, std::initializer_list<float> offsets, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                   bool release = true, juce::ModifierKeys releaseMods = juce::ModifierKeys())
    {
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown(Event(slider, centre, centre, mods));
        for (float dy : offsets)
            slider.mouseDrag(Event(slider, centre + juce::Point<float>(0.0f, dy), centre, mods, true));
        if (release)
            slider.mouseUp(Event(slider, centre + juce::Point<float>(0.0f, *(offsets.end() - 1)), centre, releaseMods, true));
    }
    void Click(ISlider& slider, juce::Point<float> at)
    {
        slider.mouseDown(Event(slider, at, at));
        slider.mouseUp(Event(slider, at, at, juce::ModifierKeys()));
    }
    /// Sets a parameter as the model would (the slider hears it).
    void ModelSets(ISlider& slider, uint32_t id, float value)
    {
        P(id).value = value;
        slider.UpdateViewFromModel(id);
    }
    juce::Image Render(ISlider& slider)
    {
        juce::Image image(juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        juce::Graphics g(image);
        slider.paintEntireComponent(g, false);
        return image;
    }

    std::string mError;
};
} // namespace

// ---- Magnetic zones --------------------------------------------------------------------------

TEST_F(SliderFeatureTest, AMagneticSliderSticksAtItsDetentAndLeavesItAfterHalfItsWidth)
{
    const struct
    {
        float start;
        float up; // pixels, 0.004 per pixel
        float expected;
    } cases[] = {
        {0.5f, 10.0f, 0.5f},                            // position 0.54: still in the detent
        {0.5f, -10.0f, 0.5f},                           // 0.46
        {0.5f, 15.0f, 0.5f + 0.5f * 0.01f / 0.45f},     // 0.56: out, on the upper ramp
        {0.5f, -15.0f, 0.5f * 0.44f / 0.45f},           // 0.44: out, on the lower ramp
        {0.2f, 25.0f, 0.5f * (0.18f + 0.1f) / 0.45f},   // a ramp value keeps its position
    };
    for (const auto& c : cases)
    {
        auto* slider = Make("magnetic", {}, kThreeZones);
        ASSERT_NE(slider, nullptr) << mError;
        ModelSets(*slider, 1, c.start);
        DragSteps(*slider, {-c.up});
        EXPECT_NEAR(P(1).value, c.expected, 1e-5f) << c.start << " up " << c.up;
    }
}

TEST_F(SliderFeatureTest, MagneticZonesSkipTheirDetentAtDragStartWrapAndStepTheWheelFromZoneToZone)
{
    auto* skip = Make("magnetic", {},
                      "<zone from=\"0\" to=\"0.45\" val-from=\"0\" val-to=\"0.5\"/><zone from=\"0.45\" to=\"0.55\" val=\"0.5\" "
                      "skip-at-drag-start=\"1\"/><zone from=\"0.55\" to=\"1\" val-from=\"0.5\" val-to=\"1\"/>");
    ASSERT_NE(skip, nullptr) << mError;
    ModelSets(*skip, 1, 0.5f);
    DragSteps(*skip, {-5.0f}, juce::ModifierKeys::leftButtonModifier, false);
    EXPECT_NEAR(P(1).value, 0.5f + 0.5f * 0.02f / 0.45f, 1e-5f) << "the first step leaves from the detent's end";
    const float left = P(1).value;
    DragSteps(*skip, {-5.0f, -10.0f});
    EXPECT_GT(P(1).value, left) << "the next steps go on from the new value";

    auto& magnet = *skip->FindFeature<WithMagnetism>();
    // A last zone ending at 0 gives no travel to wrap on: no NaN reaches the parameter.
    skip->mValueWrap = true;
    magnet.mZones = {{-1.0f, 0.0f, 0.0f, 1.0f, false, {}}};
    const auto step = magnet.ApplyDragDelta(1, 0.5f, 0.1f);
    EXPECT_TRUE(std::isfinite(step.value));
    magnet.mZones = {{0.0f, 1.0f, 0.0f, 1.0f, false, {}}};
    EXPECT_NEAR(magnet.ApplyDragDelta(1, 0.9f, 0.3f).value, 0.2f, 1e-5f);
    EXPECT_NEAR(magnet.ApplyDragDelta(1, 0.1f, -0.2f).value, 0.9f, 1e-5f);
    skip->mValueWrap = false;

    auto* wheel = Make("magnetic", "use-wheel=\"1\"",
                       "<zone from=\"0\" to=\"0.2\" val=\"0\"/><zone from=\"0.4\" to=\"0.6\" val=\"0.5\"/>"
                       "<zone from=\"0.8\" to=\"1\" val=\"1\"/>");
    ASSERT_NE(wheel, nullptr) << mError;
    ModelSets(*wheel, 1, 0.5f);
    auto& zones = *wheel->FindFeature<WithMagnetism>();
    uint32_t id = 1;
    juce::MouseWheelDetails up {};
    up.deltaY = 1.0f;
    EXPECT_TRUE(zones.HandleMouseWheel(Korvane::JuceKorvaneLib::Tests::MouseEventOn(*wheel), up, id));
    EXPECT_FLOAT_EQ(P(1).value, 1.0f) << "the next zone's near value";
    EXPECT_TRUE(zones.HandleMouseWheel(Korvane::JuceKorvaneLib::Tests::MouseEventOn(*wheel), up, id));
    EXPECT_FLOAT_EQ(P(1).value, 1.0f) << "beyond the last zone: swallowed";
    EXPECT_EQ(P(1).openEdits, 0);
}

TEST_F(SliderFeatureTest, MagneticTooltipsExpandTheirTemplatesAndBadZonesAreRefused)
{
    EXPECT_EQ(WithMagnetism::ExpandTemplate("{nval:2} at {zval*100:0}%", 0.5, 0.5, 440.0), "0.50 at 50%");
    EXPECT_EQ(WithMagnetism::ExpandTemplate("{mval:1} Hz", 0.5, 1.0, 440.0), "440.0 Hz");
    EXPECT_EQ(WithMagnetism::ExpandTemplate("open {mval", 0.5, 1.0, 440.0), "open {mval");

    // One zone with a tooltip: every zone loses the standard entry; none at all keeps it, even
    // when the layout turned it off.
    auto* tipped = Make("magnetic", {}, "<zone from=\"0\" to=\"0.5\" val-from=\"0\" val-to=\"0.5\" tooltip=\"{zval*100:0}%\"/>"
                                        "<zone from=\"0.5\" to=\"1\" val=\"1\"/>");
    ASSERT_NE(tipped, nullptr) << mError;
    ModelSets(*tipped, 1, 0.25f);
    std::vector<DeclarativeUI::SParamTooltipInfo> infos;
    tipped->GetTooltipInfos(infos);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].text, "50%");
    ModelSets(*tipped, 1, 1.0f);
    tipped->GetTooltipInfos(infos);
    EXPECT_TRUE(infos.empty());
    auto* plain = Make("magnetic", "slider-tooltip=\"0\"", kThreeZones);
    ASSERT_NE(plain, nullptr) << mError;
    plain->GetTooltipInfos(infos);
    EXPECT_EQ(infos.size(), 1u) << "the standard entry";

    const struct
    {
        const char* zones;
        const char* error;
    } cases[] = {
        {"", "(S) WithMagnetism: need at least one <zone>."},
        {"<zone from=\"0.5\" to=\"0.5\" val-from=\"0\" val-to=\"1\"/>", "(S) WithMagnetism: punctual zone can't have a val-from and a val-to"},
        {"<zone from=\"0.6\" to=\"0.5\" val=\"1\"/>", "(S) WithMagnetism: zone attribute 'to' must be greater than attribute 'from'."},
        {"<zone from=\"0\" to=\"1\" val-from=\"0\" val-to=\"1\" skip-at-drag-start=\"1\"/>",
         "(S) WithMagnetism: skip-at-drag-start is only for zones with a single 'val'."},
    };
    for (const auto& c : cases)
        EXPECT_NE(ErrorOf("magnetic", {}, c.zones).find(c.error), std::string::npos) << c.error << " / " << mError;
}

// ---- Steps and sensitivity ---------------------------------------------------------------------

TEST_F(SliderFeatureTest, ADiscretizedSliderLandsOnEqualStepsFromTheRangeStart)
{
    const struct
    {
        const char* param;
        const char* steps;
        float start;
        float up;
        float expected;
    } cases[] = {
        {"Range10", "11", 0.0f, 85.0f, 0.3f},   // shown 3.4 -> 3
        {"Range10", "11", 0.0f, 90.0f, 0.4f},   // 3.6 -> 4
        {"Range14", "3", 0.0f, 50.0f, 0.0f},    // 1.6 -> 1: the range start is a step
        {"Range14", "3", 0.0f, 70.0f, 0.5f},    // 1.84 -> 2.5
        {"Range10", "2", 0.0f, 150.0f, 1.0f},   // two steps: the ends
        {"Range10", "1", 0.0f, 85.0f, 0.34f},   // one step: no snapping
        {"Flat", "3", 0.2f, 25.0f, 0.3f},       // an empty shown range moves freely, no NaN
    };
    for (const auto& c : cases)
    {
        auto* slider = Make("discretized", std::string("steps=\"") + c.steps + "\"", {}, "slider", c.param);
        ASSERT_NE(slider, nullptr) << mError;
        const uint32_t id = slider->GetCurrentParamId();
        ModelSets(*slider, id, c.start);
        DragSteps(*slider, {-c.up});
        EXPECT_NEAR(P(id).value, c.expected, 1e-5f) << c.param << " steps " << c.steps << " up " << c.up;
    }
    auto* slider = Make("discretized", "steps=\"11\"", {}, "slider", "Range10");
    auto& steps = *slider->FindFeature<WithDiscretization>();
    EXPECT_FALSE(steps.ApplyDragDelta(23, 0.3f, 0.0f).reanchor) << "a step without movement";
    EXPECT_FLOAT_EQ(steps.ApplyDragDelta(23, 0.3f, 0.0f).value, 0.3f);
    EXPECT_TRUE(steps.ApplyDragDelta(23, 0.3f, 0.08f).reanchor) << "a new step restarts the drag there";
    slider->GetAttributesMap().GetAttribute("steps").mSetter(*slider, AttributeValue(static_cast<int64_t>(0)));
    EXPECT_FLOAT_EQ(steps.ApplyDragDelta(23, 0.3f, 0.08f).value, 0.38f);
}

TEST_F(SliderFeatureTest, MappedSensitivityFollowsTheValueOrItsDistanceFromTheDefault)
{
    auto* slider = Make("mapped_sensitivity", "min-sensitivity=\"0.001\" max-sensitivity=\"0.01\"");
    ASSERT_NE(slider, nullptr) << mError;
    const auto plain = Korvane::JuceKorvaneLib::Tests::MouseEventOn(*slider);
    ModelSets(*slider, 1, 0.5f);
    EXPECT_NEAR(slider->GetDragSensitivity(plain, 1), 0.0055f, 1e-7f);
    const auto ctrl = Event(*slider, {1, 1}, {1, 1}, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_NEAR(slider->GetDragSensitivity(ctrl, 1), 0.00034375f, 1e-8f);

    auto* bipolar = Make("mapped_sensitivity", "min-sensitivity=\"0.001\" max-sensitivity=\"0.01\" bipolar-sensitivity=\"1\"");
    ASSERT_NE(bipolar, nullptr) << mError;
    P(1).defaultValue = 0.25f;
    const struct
    {
        float value;
        float expected;
    } cases[] = {{0.25f, 0.001f}, {0.0f, 0.01f}, {1.0f, 0.01f}, {0.625f, 0.0055f}};
    for (const auto& c : cases)
    {
        ModelSets(*bipolar, 1, c.value);
        EXPECT_NEAR(bipolar->GetDragSensitivity(plain, 1), c.expected, 1e-7f) << c.value;
    }
    EXPECT_NE(ErrorOf("mapped_sensitivity", "min-sensitivity=\"0\"").find("(S) WithMappedSensitivity: Invalid min sensitivity"),
              std::string::npos);
    EXPECT_NE(ErrorOf("mapped_sensitivity", "max-sensitivity=\"-1\"").find("(S) WithMappedSensitivity: Invalid max sensitivity"),
              std::string::npos);
}

TEST_F(SliderFeatureTest, AConstrainerHoldsItsBoundsAndTheLowerWinsWhenTheyCross)
{
    auto* slider = Make("constrained", "constrain-upper-margin=\"0.1\" constrain-lower-margin=\"0.05\"",
                        Titled("constrain-upper", "Upper") + Titled("constrain-lower", "Lower"));
    ASSERT_NE(slider, nullptr) << mError;
    ModelSets(*slider, 1, 0.5f);
    DragSteps(*slider, {-30.0f});
    EXPECT_NEAR(P(1).value, 0.62f, 1e-5f) << "no bound has reported yet: the whole range";
    ModelSets(*slider, 14, 0.8f);
    ModelSets(*slider, 15, 0.2f);
    EXPECT_NEAR(P(1).value, 0.62f, 1e-5f) << "a new bound does not move the value";
    DragSteps(*slider, {-100.0f});
    EXPECT_NEAR(P(1).value, 0.7f, 1e-5f);
    DragSteps(*slider, {200.0f});
    EXPECT_NEAR(P(1).value, 0.25f, 1e-5f);
    ModelSets(*slider, 15, 0.9f);
    DragSteps(*slider, {-10.0f});
    EXPECT_NEAR(P(1).value, 0.95f, 1e-5f) << "crossed bounds: the lower one";
    EXPECT_EQ(slider->FindFeature<WithParamConstrainer>()->ApplyDragDelta(14, 0.1f, 0.95f).value, SliderFeature::kNoDragValue)
        << "the bound parameters themselves move freely";
    EXPECT_NE(ErrorOf("constrained", {}).find("(S) WithParamConstrainer requires at least a multiple-param with title \"constrain-upper\" or \"constrain-lower\""),
              std::string::npos);
}

TEST_F(SliderFeatureTest, ACustomResetSetsItsOwnValueUnlessCtrlOrTheSlotSaysOtherwise)
{
    auto* slider = Make("customreset", "custom-reset-value=\"0.8\"");
    ASSERT_NE(slider, nullptr) << mError;
    P(1).defaultValue = 0.1f;
    ModelSets(*slider, 1, 0.4f);
    DoubleClick(*slider);
    EXPECT_FLOAT_EQ(P(1).value, 0.8f);
    DoubleClick(*slider, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_FLOAT_EQ(P(1).value, 0.8f) << "ctrl: the slider's own reset keeps the current value";
    slider->FindFeature<WithCustomResetValue>()->mUseCustomReset = false;
    DoubleClick(*slider);
    EXPECT_FLOAT_EQ(P(1).value, 0.8f) << "the layout's custom-reset-value is also the slider's own";
    P(1).resettable = false;
    slider->FindFeature<WithCustomResetValue>()->mUseCustomReset = true;
    ModelSets(*slider, 1, 0.3f);
    DoubleClick(*slider);
    EXPECT_FLOAT_EQ(P(1).value, 0.3f);
    EXPECT_EQ(P(1).openEdits, 0);
}

// ---- Switch --------------------------------------------------------------------------------------

TEST_F(SliderFeatureTest, ASwitchEngagesPastItsEndReleasesOnTheWayBackAndOnAClick)
{
    auto* slider = Make("switch", {}, Titled("Switch", "Switch"));
    ASSERT_NE(slider, nullptr) << mError;
    ModelSets(*slider, 1, 0.0f);
    // Pushing down 40 px (0.16 > 0.15) past the minimum engages; 30 px back does not release;
    // 40 px back does, without moving the value; the next 10 px move it from 0.
    const auto centre = slider->getLocalBounds().getCentre().toFloat();
    const auto drag = [&](float dy) { slider->mouseDrag(Event(*slider, centre + juce::Point<float>(0, dy), centre, juce::ModifierKeys::leftButtonModifier, true)); };
    slider->mouseDown(Event(*slider, centre, centre));
    drag(30.0f);
    EXPECT_FLOAT_EQ(P(12).value, 0.0f) << "0.12 past the end is not enough";
    drag(40.0f);
    EXPECT_FLOAT_EQ(P(12).value, 1.0f);
    EXPECT_EQ(slider->mDisplayState, 1);
    EXPECT_FLOAT_EQ(P(1).value, 0.0f);
    drag(10.0f);
    EXPECT_FLOAT_EQ(P(12).value, 1.0f);
    drag(0.0f);
    EXPECT_FLOAT_EQ(P(12).value, 0.0f);
    EXPECT_EQ(slider->mDisplayState, 0);
    EXPECT_FLOAT_EQ(P(1).value, 0.0f);
    drag(-10.0f);
    EXPECT_NEAR(P(1).value, 0.04f, 1e-5f);
    slider->mouseUp(Event(*slider, centre, centre, juce::ModifierKeys(), true));
    EXPECT_EQ(P(12).openEdits, 0);
    EXPECT_EQ(P(1).openEdits, 0);
    EXPECT_EQ(P(12).writesOutsideGestures, 0);

    // The model turns it on (a preset): the value goes to the switch end; a click releases it.
    ModelSets(*slider, 1, 0.3f);
    ModelSets(*slider, 12, 1.0f);
    EXPECT_FLOAT_EQ(P(1).value, 0.0f);
    EXPECT_EQ(slider->mDisplayState, 1);
    Click(*slider, centre);
    EXPECT_FLOAT_EQ(P(12).value, 0.0f);
    EXPECT_EQ(slider->mDisplayState, 0);

    auto* inverted = Make("switch", "switch-on-max=\"1\" switch-on-state=\"0\"", Titled("Switch", "Switch"));
    ASSERT_NE(inverted, nullptr) << mError;
    auto& feature = *inverted->FindFeature<WithSwitch>();
    EXPECT_FALSE(feature.mSwitchAtMin);
    EXPECT_FLOAT_EQ(feature.mSwitchOffState, 1.0f);
    ModelSets(*inverted, 12, 0.0f);
    EXPECT_FLOAT_EQ(P(1).value, 1.0f) << "on at the maximum end";
    Click(*inverted, centre);
    EXPECT_FLOAT_EQ(P(12).value, 1.0f) << "a click writes the off state, whatever the end";

    EXPECT_NE(ErrorOf("switch", {}).find("Can't find switch parameter for component S"), std::string::npos);
    EXPECT_NE(ErrorOf("switch", "switch-on-min=\"1\" switch-on-max=\"1\"", Titled("Switch", "Switch"))
                  .find("Can't have both switch-on-min & switch-on-max in Switch Slider S"),
              std::string::npos);
}

// ---- Fader, random fader, ghost --------------------------------------------------------------------

TEST_F(SliderFeatureTest, AFaderHandleAndAGhostDrawWhereTheValueIs)
{
    auto* fader = Make("fader", "fader-size=\"10\" fader-color=\"ffff0000\"");
    ASSERT_NE(fader, nullptr) << mError;
    const struct
    {
        float value;
        int handleY; // centre of the 10 px handle in a 200 px slider
    } cases[] = {{0.0f, 195}, {0.25f, 147}, {1.0f, 5}};
    for (const auto& c : cases)
    {
        ModelSets(*fader, 1, c.value);
        const auto image = Render(*fader);
        EXPECT_EQ(image.getPixelAt(20, c.handleY), juce::Colour(0xffff0000)) << c.value;
        EXPECT_EQ(image.getPixelAt(20, c.handleY > 100 ? c.handleY - 30 : c.handleY + 30).getAlpha(), 0) << c.value;
    }
    // A press beside the handle jumps to the mouse (y 150 of 200: 0.25), inside one gesture.
    ModelSets(*fader, 1, 0.9f);
    Click(*fader, {20.0f, 150.0f});
    EXPECT_NEAR(P(1).value, 0.25f, 1e-5f);
    EXPECT_EQ(P(1).writesOutsideGestures, 0);
    EXPECT_EQ(P(1).openEdits, 0);
    EXPECT_NE(ErrorOf("fader", {}).find("Fader S needs a fader-image or a fader-size"), std::string::npos);
    EXPECT_NE(ErrorOf("fader", "fader-size=\"4\" fader-shape=\"star\"").find("S: Fader shape star doesn't exist."), std::string::npos);
    EXPECT_NE(ErrorOf("fader", "fader-size=\"4\" fader-glow=\"1\" fader-inner-shadow-radius=\"2\"")
                  .find("S: fader-glow and fader-inner-shadow-radius are exclusive."),
              std::string::npos);

    // Hit test: only the handle takes clicks with "enable-hit-test".
    auto* hit = Make("fader", "fader-size=\"10\" fader-color=\"ffff0000\" enable-hit-test=\"1\"");
    ModelSets(*hit, 1, 0.25f);
    EXPECT_TRUE(hit->hitTest(20, 147));
    EXPECT_FALSE(hit->hitTest(20, 60));

    // The ghost: the span from the value (0.7) to the model's value (0.2).
    auto* ghost = Make("ghost", "ghost-color=\"ff00ff00\"", {}, "softbar");
    ASSERT_NE(ghost, nullptr) << mError;
    ModelSets(*ghost, 1, 0.7f);
    auto before = Render(*ghost);
    EXPECT_NE(before.getPixelAt(20, 110), juce::Colour(0xff00ff00)) << "no model value yet: no ghost";
    ghost->ReceiveModelValue(1, 0.2f);
    const auto image = Render(*ghost);
    EXPECT_EQ(image.getPixelAt(20, 110), juce::Colour(0xff00ff00)) << "between the two values";
    EXPECT_NE(image.getPixelAt(20, 20), juce::Colour(0xff00ff00)) << "above the value";
}

TEST_F(SliderFeatureTest, ARandomFaderDrawsItsDrawWithinTheAmount)
{
    auto* slider = Make("randomfader", "fader-size=\"10\" fader-color=\"ffffffff\" rand-color=\"ff0000ff\"",
                        Titled("rand-amount", "RandAmount") + Titled("deviation", "Deviation"));
    ASSERT_NE(slider, nullptr) << mError;
    auto& random = *slider->FindFeature<WithFaderRandom>();
    ModelSets(*slider, 21, 0.2f);
    EXPECT_FLOAT_EQ(random.mRandAmount, 0.2f);
    for (bool triangle : {false, true})
    {
        random.mTriangleRandom = triangle;
        for (float v : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f})
            for (float deviation : {0.0f, 0.1f, 0.5f, 0.75f, 1.0f})
            {
                ModelSets(*slider, 22, deviation);
                const float p = random.RandomPosition(v);
                EXPECT_GE(p, std::max(0.0f, v - 0.2f) - 1e-6f) << v << " " << deviation << " " << triangle;
                EXPECT_LE(p, std::min(1.0f, v + 0.2f) + 1e-6f) << v << " " << deviation << " " << triangle;
            }
    }
    random.mTriangleRandom = false;
    ModelSets(*slider, 22, 1.0f);
    EXPECT_FLOAT_EQ(random.RandomPosition(0.5f), 0.7f);
    EXPECT_FLOAT_EQ(random.RandomPosition(0.9f), 1.0f) << "clipped at the end";
    // The band from the thumb at 0.3 to the thumb at 0.7 in the random colour.
    ModelSets(*slider, 1, 0.5f);
    const auto image = Render(*slider);
    EXPECT_EQ(image.getPixelAt(5, 70), juce::Colour(0xff0000ff));
    EXPECT_EQ(image.getPixelAt(5, 30).getAlpha(), 0);
}

// ---- Feedback and modulation -----------------------------------------------------------------------

TEST_F(SliderFeatureTest, FeedbackHistoriesKeepTheNewestValuesAndReadOnlyTheirBlocks)
{
    auto* slider = Make("feedback", "feedback-history-size=\"4\"", Titled("feedback", "Feedback"));
    ASSERT_NE(slider, nullptr) << mError;
    auto& feedback = *slider->FindFeature<WithFeedback>();
    for (float value : {0.1f, 0.9f, 0.5f, 0.3f, 0.7f})
        ModelSets(*slider, 18, value);
    EXPECT_EQ(feedback.GetHistory(), (std::vector<float> {0.9f, 0.5f, 0.3f, 0.7f}));
    EXPECT_FLOAT_EQ(feedback.mHistoryStats.low, 0.3f);
    EXPECT_FLOAT_EQ(feedback.mHistoryStats.alphaLow, 0.75f);
    EXPECT_FLOAT_EQ(feedback.mHistoryStats.high, 0.7f) << "the oldest value is not scanned";
    EXPECT_FLOAT_EQ(feedback.mHistoryStats.alphaHigh, 1.0f);
    EXPECT_FLOAT_EQ(feedback.mHistoryStats.value, 0.6f);
    // More new values than the history holds: the newest of them, never more than its size.
    feedback.AppendToHistory({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    EXPECT_EQ(feedback.GetHistory(), (std::vector<float> {0.3f, 0.4f, 0.5f, 0.6f}));
    feedback.SwitchFeedback(false);
    EXPECT_TRUE(feedback.GetHistory().empty());
    EXPECT_FLOAT_EQ(feedback.mHistoryStats.value, -1.0f);

    // A byte block from offset 4: 12 values of a 16-byte block.
    P(26).data = {0, 0, 0, 0, 255, 51, 0, 0, 0, 0, 0, 0, 0, 0, 0, 102};
    auto* bytes = Make("feedback", "feedback-data-type=\"byte\" feedback-data-offset=\"4\" use-assign-param-as-data=\"1\"",
                       Titled("feedback", "Block") + Titled("assigned", "Region"));
    ASSERT_NE(bytes, nullptr) << mError;
    auto& window = *bytes->FindFeature<WithFeedback>();
    EXPECT_EQ(window.mHistorySize, 12u);
    EXPECT_EQ(window.mDataSize, 12u);
    const auto values = window.ReadWindow();
    ASSERT_EQ(values.size(), 12u);
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    EXPECT_FLOAT_EQ(values[1], 0.2f);
    EXPECT_FLOAT_EQ(values[11], 0.4f);
    // The assigned state from a byte beyond the assigned block: off, nothing read past its end.
    window.mDestIndex = 40;
    ModelSets(*bytes, 13, 0.0f);
    EXPECT_FALSE(window.mFeedbackOn);
    window.mDestIndex = 0;
    P(13).data = {1, 0, 0, 0, 0, 0, 0, 0};
    ModelSets(*bytes, 13, 0.0f);
    EXPECT_TRUE(window.mFeedbackOn);

    EXPECT_NE(ErrorOf("feedback", "feedback-data-size=\"6\"", Titled("feedback", "Block"))
                  .find("S: feedback-data-size must be a multiple of 4 for float data-type. Got 6 bytes."),
              std::string::npos);
    P(26).data.assign(12, 0);
    EXPECT_NE(ErrorOf("feedback", "feedback-data-offset=\"8\" feedback-data-size=\"8\"", Titled("feedback", "Block"))
                  .find("S: bad data size. Param has size 12, feedback-data-offset is 8, feedback-data-size is 8(total: 16)."),
              std::string::npos);
    EXPECT_NE(ErrorOf("feedback", "feedback-data-type=\"int\"").find("S: feedback-data-type unknown: int"), std::string::npos);
}

TEST_F(SliderFeatureTest, TheModulationAmountIsEditedByAPlainDragAndStickyAtNeutralAndAtTheEnds)
{
    auto* slider = Make("modulation", {}, Titled("mod-amount", "Amount"));
    ASSERT_NE(slider, nullptr) << mError;
    auto& modulation = *slider->FindFeature<WithModulationDisplay>();
    ModelSets(*slider, 1, 0.3f);
    DragSteps(*slider, {-30.0f});
    EXPECT_NEAR(P(1).value, 0.42f, 1e-5f) << "not assigned: the value";
    EXPECT_FLOAT_EQ(P(11).value, 0.5f);
    modulation.SetModulationAssigned(true);
    EXPECT_EQ(slider->mDisplayState, 2);
    DragSteps(*slider, {-30.0f});
    EXPECT_NEAR(P(11).value, 0.58f, 1e-5f) << "a plain drag: the amount, 1/375 per pixel";
    EXPECT_NEAR(P(1).value, 0.42f, 1e-5f);
    DragSteps(*slider, {-25.0f}, juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_NEAR(P(1).value, 0.52f, 1e-5f) << "shift: the value";
    EXPECT_EQ(P(11).openEdits + P(1).openEdits, 0);

    const struct
    {
        float main;
        float amount;
        float delta;
        float expected;
        bool reanchor;
    } cases[] = {
        {0.5f, 0.6f, -0.12f, 0.5f, false},   // crosses neutral: held there
        {0.5f, 0.6f, -0.19f, 0.485f, true},  // beyond the dead zone: leaves, re-anchored
        {0.5f, 0.5f, 0.005f, 0.505f, false}, // from neutral, a small move
        {0.99f, 0.5f, 0.1f, 0.6f, true},     // near an end the edge rule is skipped
        {0.9f, 0.5f, 0.1f, 0.55f, true},     // else the modulated end stops at 1
        {0.5f, 0.7f, 0.1f, 0.75f, false},    // the modulated end would pass 1: held at 1
    };
    for (const auto& c : cases)
    {
        ModelSets(*slider, 1, c.main);
        const auto step = modulation.ApplyDragDelta(11, c.amount, c.delta);
        EXPECT_NEAR(step.value, c.expected, 1e-5f) << c.main << " " << c.amount << " " << c.delta;
        EXPECT_EQ(step.reanchor, c.reanchor) << c.main << " " << c.amount << " " << c.delta;
    }
    modulation.mDeadZone = 0.0f;
    EXPECT_EQ(modulation.ApplyDragDelta(11, 0.6f, -0.12f).value, SliderFeature::kNoDragValue);

    // Destination index as feedback offset; the manager reaches the same operations.
    modulation.mUseDestIndexAsFeedbackOffset = true;
    modulation.mDataOffset = 8;
    modulation.mDataSize = 4;
    static_cast<ModulationManagerDest&>(modulation).SetDestIndex(3);
    EXPECT_EQ(modulation.mDataOffsetInUse, 20u);
    EXPECT_EQ(static_cast<ModulationManagerDest&>(modulation).GetAmountParamIdx(), modulation.mAmountParamIdx);
    EXPECT_FLOAT_EQ(static_cast<ModulationManagerDest&>(modulation).GetNeutralAmount(), 0.5f);
    modulation.SetModulationAssigned(false);
    EXPECT_EQ(slider->mDisplayState, 0);
    EXPECT_NE(ErrorOf("modulationdiscretized", {}).find("(S) : WithModulationDisplay requires a multiple-param with title \"mod-amount\" "),
              std::string::npos);
}

// ---- Highlighted region ----------------------------------------------------------------------------

TEST_F(SliderFeatureTest, TheHighlightedRegionIsPlacedAndDraggedWithinItsLimitsAndReadOnlyFromEightBytes)
{
    P(20).value = 1.0f;
    auto* slider = Make("highlight", {}, Titled("highlighted-region", "Region") + Titled("highlight-edit", "Flag"));
    ASSERT_NE(slider, nullptr) << mError;
    auto& region = *slider->FindFeature<WithHighlightedRegion>();
    ModelSets(*slider, 1, 0.8f);
    region.StartHighlight();
    EXPECT_EQ(RegionOf(P(13).data), std::make_pair(0.8f, 1.0f));
    ModelSets(*slider, 1, 0.97f);
    region.StartHighlight();
    EXPECT_EQ(RegionOf(P(13).data), std::make_pair(0.8f, 1.0f)) << "never replaces a region";

    const struct
    {
        float value;
        float low;
        float high;
    } doubleClicks[] = {{0.5f, 0.5f, 0.75f}, {0.8f, 0.95f, 1.0f}};
    for (const auto& c : doubleClicks)
    {
        ModelSets(*slider, 1, c.value);
        DoubleClick(*slider);
        EXPECT_EQ(RegionOf(P(13).data), std::make_pair(c.low, c.high)) << c.value;
    }
    // (0.95, 1): the high end dragged down to 0.02 pushes the low end to 0 and stays 0.05 wide.
    DragSteps(*slider, {245.0f});
    auto [low, high] = RegionOf(P(13).data);
    EXPECT_FLOAT_EQ(low, 0.0f);
    EXPECT_FLOAT_EQ(high, 0.05f);
    EXPECT_FLOAT_EQ(P(1).value, 0.8f) << "the value stays while the region is edited";
    EXPECT_EQ(P(13).openEdits, 0);
    // Shift moves the low end: up to 0.99 pushes the high end to 1 and the low end to 0.95.
    DragSteps(*slider, {-250.0f}, juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier));
    std::tie(low, high) = RegionOf(P(13).data);
    EXPECT_FLOAT_EQ(low, 0.95f);
    EXPECT_FLOAT_EQ(high, 1.0f);

    // A block of another size (a preset of another layout) holds no region: the value is dragged.
    P(13).data.assign(4, 0);
    slider->UpdateViewFromModel(13);
    EXPECT_EQ(region.mRegion, std::make_pair(-1.0f, -1.0f));
    DragSteps(*slider, {-10.0f});
    EXPECT_NEAR(P(1).value, 0.84f, 1e-5f);
    region.ClearHighlight();
    EXPECT_EQ(P(13).data.size(), 4u) << "no region: nothing to remove";

    EXPECT_NE(ErrorOf("highlight", {}).find("WithHighlightedRegion: Can't find highlighted-region parameter for component S"),
              std::string::npos);
    EXPECT_NE(ErrorOf("highlight", {}, Titled("highlighted-region", "Cutoff"))
                  .find("WithHighlightedRegion: highlighted-region parameter must be a data of size 8. (min value & max value)S"),
              std::string::npos);
}

// ---- Further parameters ------------------------------------------------------------------------------

TEST_F(SliderFeatureTest, MouseNotifiersCopyAtReleaseAndHoldTheirFlagWhileTheButtonIsDown)
{
    auto* notify = Make("mouseupnotifier", "automatic-reset-ms=\"100\"", Titled("secondary", "Second"));
    ASSERT_NE(notify, nullptr) << mError;
    ModelSets(*notify, 1, 0.2f);
    DragSteps(*notify, {-125.0f}, juce::ModifierKeys::leftButtonModifier, false);
    EXPECT_NEAR(P(1).value, 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(P(10).value, 0.0f) << "nothing during the drag";
    const auto centre = notify->getLocalBounds().getCentre().toFloat();
    notify->mouseUp(Event(*notify, centre, centre, juce::ModifierKeys(), true));
    EXPECT_NEAR(P(10).value, 0.7f, 1e-5f);
    EXPECT_FALSE(notify->IsResetAnimating()) << "the release is the feature's: no automatic reset";
    EXPECT_EQ(P(1).openEdits + P(10).openEdits, 0);
    P(1).defaultValue = 0.25f;
    notify->mReverse = true;
    DoubleClick(*notify);
    EXPECT_FLOAT_EQ(P(10).value, 0.25f) << "the default, not its mirror";

    auto* pressed = Make("mousedownparam", {}, Titled("mouse-down-param", "Flag"));
    ASSERT_NE(pressed, nullptr) << mError;
    pressed->mouseDown(Event(*pressed, centre, centre));
    EXPECT_FLOAT_EQ(P(20).value, 1.0f);
    pressed->mouseUp(Event(*pressed, centre, centre, juce::ModifierKeys()));
    EXPECT_FLOAT_EQ(P(20).value, 0.0f);
    EXPECT_EQ(P(20).writesOutsideGestures, 0);
    EXPECT_NE(ErrorOf("mouseupnotifier", {}).find("(S) WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" "),
              std::string::npos);
}

TEST_F(SliderFeatureTest, AParameterSumKeepsResultEqualToBasePlusOffsetButNeverWritesOnLoadOrReload)
{
    P(16).value = 0.5f;
    P(17).value = 0.9f;
    P(27).value = 0.1f;
    auto* slider = Make("parametersum", {}, Titled("sum-base", "Base") + Titled("sum-offset", "Offset") + Titled("sum-result", "Result"));
    ASSERT_NE(slider, nullptr) << mError;
    slider->UpdateAfterChildrenLoading();
    EXPECT_EQ(P(16).writes + P(17).writes + P(27).writes, 0) << "opening the editor changes nothing";
    EXPECT_FLOAT_EQ(P(27).value, 0.1f);

    const struct
    {
        uint32_t changed;
        float value;
        float base;
        float offset;
        float result;
    } cases[] = {
        {17, 0.5f, 0.5f, 0.5f, 0.5f},   // bipolar offset 0.5 is +0
        {17, 1.0f, 0.5f, 1.0f, 1.0f},   // +1, clamped
        {17, 0.0f, 0.5f, 0.0f, 0.0f},   // -1
        {27, 0.8f, 0.5f, 0.65f, 0.8f},  // the result moves: offset +0.3
        {16, 0.25f, 0.25f, 0.775f, 0.8f}, // the base moves: the result stays
    };
    for (const auto& c : cases)
    {
        ModelSets(*slider, c.changed, c.value);
        EXPECT_NEAR(P(16).value, c.base, 1e-5f) << c.changed << " " << c.value;
        EXPECT_NEAR(P(17).value, c.offset, 1e-5f) << c.changed << " " << c.value;
        EXPECT_NEAR(P(27).value, c.result, 1e-5f) << c.changed << " " << c.value;
    }
    // A preset reload: each parameter arrives with its saved value; nothing is recomputed.
    for (uint32_t id : {1u, 16u, 17u, 27u})
        P(id).busy = true;
    const int writes = P(16).writes + P(17).writes + P(27).writes;
    ModelSets(*slider, 17, 0.1f);
    ModelSets(*slider, 27, 0.9f);
    ModelSets(*slider, 16, 0.3f);
    EXPECT_EQ(P(16).writes + P(17).writes + P(27).writes, writes);
    EXPECT_FLOAT_EQ(P(27).value, 0.9f);

    EXPECT_NE(ErrorOf("parametersum", {}, Titled("sum-base", "Base"))
                  .find("(S) WithParamSum misses multiple-param with title \"sum-base\" or \"sum-offset\""),
              std::string::npos);
    EXPECT_NE(ErrorOf("parametersum", "sum-offset-type=\"sideways\"", Titled("sum-base", "Base") + Titled("sum-offset", "Offset"))
                  .find("(S) WithParamSum invalid offset type sideways"),
              std::string::npos);
}

TEST_F(SliderFeatureTest, ASecondaryDragReleasedWithoutItsModifierEndsTheSecondaryGesture)
{
    auto* slider = Make("double", {}, Titled("secondary", "Second"));
    ASSERT_NE(slider, nullptr) << mError;
    ModelSets(*slider, 1, 0.3f);
    ModelSets(*slider, 10, 0.3f);
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    DragSteps(*slider, {-25.0f}, shift, false);
    EXPECT_EQ(slider->GetParamIdxToPaint(), 1) << "the secondary value is shown while edited";
    const auto centre = slider->getLocalBounds().getCentre().toFloat();
    slider->mouseUp(Event(*slider, centre + juce::Point<float>(0, -25), centre, juce::ModifierKeys(), true));
    EXPECT_NEAR(P(10).value, 0.4f, 1e-5f) << "shift drags the secondary at the plain sensitivity";
    EXPECT_FLOAT_EQ(P(1).value, 0.3f);
    EXPECT_EQ(P(10).openEdits, 0) << "the host's touch is released";
    EXPECT_EQ(P(10).edits, 1);
    EXPECT_EQ(P(1).edits, 0) << "no edit ended that never began";
    EXPECT_EQ(slider->GetParamIdxToPaint(), 0);
    DragSteps(*slider, {-25.0f});
    EXPECT_NEAR(P(1).value, 0.4f, 1e-5f);

    std::vector<DeclarativeUI::SParamTooltipInfo> infos;
    slider->GetTooltipInfos(infos);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back().paramId, 10u);
    slider->FindFeature<WithSecondaryParam>()->mHideSecondaryTooltip = true;
    infos.clear();
    slider->GetTooltipInfos(infos);
    for (const auto& info : infos)
        EXPECT_NE(info.paramId, 10u);
}

// ---- Value-driven looks ----------------------------------------------------------------------------

TEST_F(SliderFeatureTest, HiddenAndVaryingSlidersFollowTheirValue)
{
    auto* slider = Make("hiddenandvarying", "hide-component-mode=\"1\"");
    ASSERT_NE(slider, nullptr) << mError;
    P(1).defaultValue = 0.5f;
    ModelSets(*slider, 1, 0.5f);
    EXPECT_FLOAT_EQ(slider->getAlpha(), 0.0f);
    ModelSets(*slider, 1, 0.6f);
    EXPECT_FLOAT_EQ(slider->getAlpha(), 1.0f);

    auto& varying = *slider->FindFeature<WithVaryingColor>();
    const juce::Colour grey(0x10203040);
    const struct
    {
        float value;
        uint8_t alpha;
    } alphas[] = {{0.5f, 128}, {0.0f, 255}, {1.0f, 255}, {0.75f, 191}};
    for (const auto& c : alphas)
    {
        const auto colour = varying.ColourFor(c.value, grey);
        EXPECT_EQ(colour.getAlpha(), c.alpha) << c.value;
        EXPECT_EQ(colour.getRed(), 0x20) << "the colour channels stay";
    }
    // The span runs from the origin to the far end of the range: origin 1 reaches the maximum at 0.
    varying.mAlphaOrigin = 1.0f;
    varying.mAlphaSpan = 1.0f;
    EXPECT_EQ(varying.ColourFor(0.5f, grey).getAlpha(), 191);
    EXPECT_EQ(varying.ColourFor(0.0f, grey).getAlpha(), 255);
    varying.mPositiveColor = juce::Colour(0xffff0000);
    EXPECT_EQ(varying.ColourFor(1.0f, grey), juce::Colour(0xffff0000));
    EXPECT_EQ(varying.ColourFor(0.5f, grey), juce::Colour(0x00ffffff));

    const struct
    {
        const char* attributes;
        const char* error;
    } errors[] = {
        {"min-alpha=\"1.2\"", "(S) WithVaryingColor: Invalid min alpha"},
        {"min-alpha=\"0.5\" max-alpha=\"0.4\"", "(S) WithVaryingColor: Invalid max alpha"},
        {"alpha-origin=\"-0.1\"", "(S) WithVaryingColor: Invalid alpha origin"},
    };
    for (const auto& c : errors)
        EXPECT_NE(ErrorOf("hiddenandvarying", c.attributes).find(c.error), std::string::npos) << c.error << " / " << mError;
}

TEST_F(SliderFeatureTest, MissingTitledParametersRefuseTheSliderWithTheFeaturesTexts)
{
    const struct
    {
        const char* type;
        const char* error;
    } cases[] = {
        {"double", "(S) WithSecondaryParam requires a multiple-param with title \"secondary\" "},
        {"mousedownparam", "(S) WithMouseDownParam requires a multiple-param with title \"mouse-down-param\""},
        {"modulation", "(S) : WithModulationDisplay requires a multiple-param with title \"mod-amount\" "},
        {"parametersum", "(S) WithParamSum misses multiple-param with title \"sum-base\" or \"sum-offset\""},
    };
    for (const auto& c : cases)
        EXPECT_NE(ErrorOf(c.type, {}).find(c.error), std::string::npos) << c.type << ": " << mError;
}

TEST_F(SliderFeatureTest, FeatureSlotsChangeWhatTheySayAndIgnoreTextThatIsNoColour)
{
    using Korvane::JuceKorvaneLib::Tests::CallSlot;
    auto* fader = Make("faderfeedback", "fader-size=\"10\" fader-color=\"ffff0000\" feedback-history-size=\"4\"",
                       Titled("feedback", "Feedback"));
    ASSERT_NE(fader, nullptr) << mError;
    auto& handle = *fader->FindFeature<WithFader>();
    CallSlot<const std::string&>(*fader, "SetFaderColor", std::string("80ff0000"));
    EXPECT_EQ(handle.mFaderColour, juce::Colour(0x80ff0000));
    CallSlot<const std::string&>(*fader, "SetFaderColor", std::string("no colour"));
    EXPECT_EQ(handle.mFaderColour, juce::Colour(0x80ff0000)) << "refused, logged, the colour stays";
    CallSlot<const std::string&>(*fader, "SetFaderHoverBorderColor", std::string("0xff00ff00"));
    EXPECT_EQ(handle.mHoverBorderColour, juce::Colour(0xff00ff00));
    CallSlot<const std::string&>(*fader, "SetFaderImage", std::string("missing.png"));
    EXPECT_TRUE(fader->GetImage("fader-image").isNull()) << "an unknown image is logged, not thrown";

    auto& feedback = *fader->FindFeature<WithFeedback>();
    ModelSets(*fader, 18, 0.4f);
    EXPECT_EQ(feedback.GetHistory().size(), 1u);
    CallSlot<int>(*fader, "ShowHideFeedback", 0);
    EXPECT_FALSE(feedback.mFeedbackOn);
    EXPECT_TRUE(feedback.GetHistory().empty()) << "hiding forgets the history";
    CallSlot<int>(*fader, "HideShowFeedback", 0);
    EXPECT_TRUE(feedback.mFeedbackOn);
    CallSlot<const std::string&>(*fader, "SetFeedbackColor", std::string("ff0000ff"));
    EXPECT_EQ(feedback.mFeedbackColour, juce::Colour(0xff0000ff));

    auto* modulated = Make("modulationdiscretized", "steps=\"5\"", Titled("mod-amount", "Amount"));
    ASSERT_NE(modulated, nullptr) << mError;
    auto& modulation = *modulated->FindFeature<WithModulationDisplay>();
    std::vector<int> shown;
    Korvane::JuceKorvaneLib::DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(modulated->GetSignal("HasModulation", info));
    boost::any_cast<Korvane::JuceKorvaneLib::DeclarativeUI::IntSignal*>(info.value)->connect([&shown](int on) { shown.push_back(on); });
    CallSlot<int>(*modulated, "ShowHideModulation", 1);
    EXPECT_TRUE(modulation.IsAssigned());
    ModelSets(*modulated, 11, 0.75f);
    EXPECT_EQ(shown, (std::vector<int> {0, 1})) << "assigned at neutral, then an amount";
    CallSlot<int>(*modulated, "SetAmountPolarity", 1);
    EXPECT_TRUE(modulation.mBipolarAmount);
    CallSlot<>(*modulated, "SetAmountUnipolar");
    EXPECT_FALSE(modulation.mBipolarAmount);
    CallSlot<const std::string&>(*modulated, "SetModColor", std::string("ff112233"));
    EXPECT_EQ(modulation.mModColor, juce::Colour(0xff112233));
    CallSlot<int>(*modulated, "SetNbDiscretizationSteps", 0);
    EXPECT_EQ(modulated->FindFeature<WithDiscretization>()->mNbSteps, 0);

    const struct
    {
        const char* text;
        const char* reversed;
    } texts[] = {{"12.5 %", "-12.5 %"}, {"-3", "3"}, {"0", "0"}, {"", ""}, {" 4 st", "- 4 st"}};
    for (const auto& t : texts)
        EXPECT_EQ(WithModulationDisplay::ReverseAmountText(t.text), t.reversed) << t.text;
}
