// The image-strip slider ("knob" with a strip, "fader"): attributes, frames, the value model,
// drags and gestures, double clicks, typed values, the automatic reset, painting and hit testing,
// and what the element "knob" makes.

#include "widgets/keyboards/KeyboardWidgetTestSupport.h"

#include "widgets/sliders/plain/Knob.h"

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;
using KJ::Slider;
using KeyboardTest::FrameColour;
using KeyboardTest::Filled;
using KeyboardTest::ImageStripSlider;
using KeyboardTest::WritePng;

// ---- Attributes and frames ------------------------------------------------------------------------

TEST_F(ImageStripSlider, FrameCountComesFromTheAttributeOrTheFileName)
{
    const std::string counted = Strip("knob_64", 64);
    const std::string plain = Strip("plain", 4);
    // A constant's name is substituted wherever it stands in a text: this one cannot stand in the
    // temporary folder's name (letters and digits only).
    mBuilder->GetShared().mStringConstants["FRAMES_NB"] = "12";
    struct Case
    {
        std::string element;
        int frames;
    } cases[] = {
        {"<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" w=\"20\" h=\"20\"/>", 64},
        {"<knob title=\"S\" param=\"Cutoff\" image=\"" + plain + "\" image-nb=\"4\" w=\"20\" h=\"20\"/>", 4},
        {"<knob title=\"S\" param=\"Cutoff\" image=\"" + plain + "\" image-nb=\"FRAMES_NB\" w=\"20\" h=\"20\"/>", 12},
        {"<fader title=\"S\" param=\"Cutoff\" image=\"" + plain + "\" style=\"kVerticalFader\" w=\"20\" h=\"20\"/>", 0},
        {"<fader title=\"S\" param=\"Cutoff\" w=\"20\" h=\"20\"/>", 0},
    };
    for (const auto& c : cases)
    {
        Slider* slider = BuildOne(c.element);
        ASSERT_NE(slider, nullptr) << c.element;
        EXPECT_EQ(slider->GetImageNb(), c.frames) << c.element;
    }
}

TEST_F(ImageStripSlider, ConfigurationErrorsStopTheBuild)
{
    const std::string plain = Strip("plain", 4);
    const std::string counted = Strip("knob_8", 8);
    struct Case
    {
        std::string element;
        std::string message;
    } cases[] = {
        {"<knob title=\"S\" param=\"Cutoff\" image=\"" + plain + "\"/>", "Attribute (image-nb) required not defined"},
        {"<knob title=\"S\" param=\"Cutoff\" image=\"" + plain + "\" image-nb=\"four\"/>", "image-nb is not a whole number"},
        {"<knob title=\"S\" param=\"Cutoff\" image=\"/nowhere/knob_8.png\"/>", "Can't find image strip /nowhere/knob_8.png for slider S"},
        {"<fader title=\"S\" param=\"Cutoff\" image=\"/nowhere/cursor.png\"/>", "Can't find image /nowhere/cursor.png for slider S"},
        {"<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" mapping-min=\"0\"/>", "Attribute (mapping-max) required not defined"},
        {"<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" mapping-min=\"0\" mapping-max=\"ten\"/>", "mapping-max is not a number"},
        {"<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" circular=\"yes\"/>", "required one of 0, false, 1, true"},
        {"<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" inner-width=\"0.5x\"/>", "Unknown character or missing operator"},
        {"<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" cropping-min=\"abc\"/>", "Unknown constant: abc"},
        {"<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" discrete-value-offset=\"1\"/>",
         "The slider attribute discrete-value-offset can be used only for discrete parameters."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Build(c.element), 0) << c.element;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << c.element << "\n" << mBuilder->GetLastError();
    }
}

TEST_F(ImageStripSlider, AnUnknownStyleIsLoggedAndActsAsARotaryKnob)
{
    const std::string counted = Strip("knob_8", 8);
    Slider::Style style = Slider::kDraggableIcon;
    EXPECT_FALSE(Slider::ParseStyle("kSpiral", style));
    EXPECT_EQ(style, Slider::kRotaryKnob);
    EXPECT_TRUE(Slider::ParseStyle("kHorizontalFaderAndBar", style));
    EXPECT_EQ(style, Slider::kHorizontalFaderAndBar);
    Slider* slider = BuildOne("<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" style=\"kSpiral\" w=\"20\" h=\"20\"/>");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetStyle(), Slider::kRotaryKnob);
}

TEST_F(ImageStripSlider, FramesFollowTheShownPosition)
{
    const std::string counted = Strip("knob_64", 64);
    Slider* slider = BuildOne("<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" w=\"20\" h=\"20\"/>");
    ASSERT_NE(slider, nullptr);
    const std::pair<float, int> cases[] = {{0.0f, 1}, {0.5f, 33}, {1.0f, 64}, {0.999f, 64}, {0.015f, 1}, {0.016f, 2}};
    for (const auto& [value, frame] : cases)
    {
        P(1).value = value;
        slider->UpdateViewFromModel(1);
        EXPECT_EQ(slider->GetFrameIndex(), frame) << value;
    }
}

TEST_F(ImageStripSlider, ReversedAndDiscreteSlidersShowSteppedMirroredPositions)
{
    const std::string counted = Strip("knob_5", 5);
    Slider* slider = BuildOne("<knob title=\"S\" param=\"Steps\" image=\"" + counted +
                              "\" style-reverse=\"1\" discrete-value-offset=\"1\" w=\"20\" h=\"20\"/>");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetNbDiscreteValues(), 5);
    // Value 0.6 selects item 3 of 5 (k = 3, 0.75); mirrored, the knob shows 0.25 (frame 2).
    P(3).value = 0.6f;
    slider->UpdateViewFromModel(3);
    EXPECT_FLOAT_EQ(slider->GetShownPosition(), 0.25f);
    EXPECT_EQ(slider->GetFrameIndex(), 2);
    // The texts count from the offset over the shown steps.
    Slider* plain = nullptr;
    ASSERT_NE(Build("<knob title=\"S\" param=\"Steps\" image=\"" + counted + "\" discrete-value-offset=\"1\" w=\"20\" h=\"20\"/>"), 0);
    plain = Find<Slider>("S");
    ASSERT_NE(plain, nullptr);
    for (int k = 0; k < 5; ++k)
    {
        P(3).value = static_cast<float>(k) / 4.0f;
        EXPECT_EQ(plain->GetValueText(DUI::IViewControlled::kNoParam), std::to_string(k + 1)) << k;
    }
}

// ---- Drags and gestures --------------------------------------------------------------------------

TEST_F(ImageStripSlider, DragsMoveByTheirSensitivityInOneGesture)
{
    const std::string counted = Strip("knob_64", 64);
    struct Case
    {
        std::string attributes;
        float start;
        float dy;
        juce::ModifierKeys mods;
        float expected;
    } cases[] = {
        {"", 0.0f, -125.0f, juce::ModifierKeys::leftButtonModifier, 0.5f},
        {"", 0.5f, 125.0f, juce::ModifierKeys::leftButtonModifier, 0.0f},
        {"", 0.0f, -125.0f, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, 0.03125f},
        {"", 0.0f, -125.0f, juce::ModifierKeys::rightButtonModifier, 0.03125f},
        {" fine-tune=\"0\"", 0.0f, -125.0f, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, 0.5f},
        {" circular=\"1\"", 0.9f, -75.0f, juce::ModifierKeys::leftButtonModifier, 0.2f},
        {" circular=\"1\"", 0.1f, 75.0f, juce::ModifierKeys::leftButtonModifier, 0.8f},
        {"", 0.9f, -75.0f, juce::ModifierKeys::leftButtonModifier, 1.0f},
    };
    for (const auto& c : cases)
    {
        Slider* slider = BuildOne("<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\"" + c.attributes +
                                  " x=\"0\" y=\"0\" w=\"40\" h=\"40\"/>");
        ASSERT_NE(slider, nullptr);
        Fresh(1, "Cutoff");
        P(1).value = c.start;
        slider->UpdateViewFromModel(1);
        Drag(*slider, 0.0f, c.dy, c.mods);
        EXPECT_NEAR(P(1).value, c.expected, 1e-5f) << c.attributes << " " << c.dy;
        EXPECT_EQ(P(1).edits, 1) << c.attributes;
        EXPECT_EQ(P(1).openEdits, 0);
        EXPECT_EQ(P(1).writesOutsideGestures, 0);
    }
}

TEST_F(ImageStripSlider, AFollowMouseFaderCoversTheRangeOverItsLength)
{
    Slider* slider = BuildOne("<fader title=\"S\" param=\"Cutoff\" style=\"kVerticalBar\" follow-mouse=\"1\" x=\"0\" y=\"0\" w=\"20\" h=\"200\"/>");
    ASSERT_NE(slider, nullptr);
    Drag(*slider, 0.0f, -200.0f, juce::ModifierKeys::leftButtonModifier, {10.0f, 199.0f});
    EXPECT_NEAR(P(1).value, 1.0f, 1e-5f);
    Slider* wide = BuildOne("<fader title=\"S\" param=\"Cutoff\" style=\"kHorizontalBar\" follow-mouse=\"1\" x=\"0\" y=\"0\" w=\"100\" h=\"20\"/>");
    ASSERT_NE(wide, nullptr);
    P(1).value = 0.0f;
    wide->UpdateViewFromModel(1);
    Drag(*wide, 50.0f, 0.0f, juce::ModifierKeys::leftButtonModifier, {0.0f, 10.0f});
    EXPECT_NEAR(P(1).value, 0.5f, 1e-5f);
}

TEST_F(ImageStripSlider, DragStepsToggleOnClickAndIgnoreSmallDrags)
{
    const std::string counted = Strip("knob_2", 2);
    Slider* slider = BuildOne("<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" x=\"0\" y=\"0\" w=\"40\" h=\"40\"/>");
    ASSERT_NE(slider, nullptr);
    DUI::SignalInfo info;
    ASSERT_TRUE(slider->GetSlot("SetNbDiscretizationSteps", info));
    boost::any_cast<std::function<void(int)>>(info.value)(2);
    const auto centre = slider->getLocalBounds().getCentre().toFloat();
    Click(*slider, centre);
    EXPECT_FLOAT_EQ(P(1).value, 1.0f);
    Click(*slider, centre);
    EXPECT_FLOAT_EQ(P(1).value, 0.0f);
    Drag(*slider, 0.0f, -10.0f); // 0.04 of the range: below a step's threshold, and a drag is no click
    EXPECT_FLOAT_EQ(P(1).value, 0.0f);
    Drag(*slider, 0.0f, -30.0f);
    EXPECT_FLOAT_EQ(P(1).value, 1.0f);
}

TEST_F(ImageStripSlider, MappingPrecisionRoundsWrittenValues)
{
    const std::string counted = Strip("knob_8", 8);
    Slider* slider = BuildOne("<knob title=\"S\" param=\"Cutoff\" image=\"" + counted +
                              "\" mapping-min=\"0\" mapping-max=\"100\" mapping-precision=\"0\" x=\"0\" y=\"0\" w=\"40\" h=\"40\"/>");
    ASSERT_NE(slider, nullptr);
    Drag(*slider, 0.0f, -1.0f); // 0.4 shown: rounds to 0
    EXPECT_FLOAT_EQ(P(1).value, 0.0f);
    Drag(*slider, 0.0f, -2.0f); // 0.8: rounds to 1
    EXPECT_NEAR(P(1).value, 0.01f, 1e-6f);
    EXPECT_EQ(slider->GetValueText(1), "1");
    std::vector<std::pair<double, double>> scaled;
    DUI::SignalInfo info;
    ASSERT_TRUE(slider->GetSignal("ValueScaledChanged", info));
    boost::any_cast<DUI::SignalOf<DUI::e_void_double_double>*>(info.value)->connect(
        [&](double id, double value) { scaled.emplace_back(id, value); });
    Drag(*slider, 0.0f, -3.0f); // 1.2 more: 2.2 rounds to 2
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].first, 1.0);
    EXPECT_NEAR(scaled[0].second, 2.0, 1e-4);
}

TEST_F(ImageStripSlider, FadersJumpToAClickAwayFromTheirCursor)
{
    const std::string cursor = Image("cursor.png", Filled(juce::Colours::white, 20, 10));
    Slider* slider = BuildOne("<fader title=\"S\" param=\"Cutoff\" image=\"" + cursor +
                              "\" style=\"kVerticalFader\" fader-cursor-size=\"10\" alpha-hit-test=\"0\" x=\"0\" y=\"0\" w=\"20\" h=\"100\"/>");
    ASSERT_NE(slider, nullptr);
    slider->UpdateAfterChildrenLoading();
    Click(*slider, {10.0f, 25.0f});
    EXPECT_NEAR(P(1).value, 0.75f, 1e-5f);
    Click(*slider, {10.0f, 28.0f}); // within half a cursor of the value: no jump
    EXPECT_NEAR(P(1).value, 0.75f, 1e-5f);
    EXPECT_EQ(P(1).edits, 2);
}

TEST_F(ImageStripSlider, ADragEndsItsGestureWhateverEndsIt)
{
    const std::string counted = Strip("knob_8", 8);
    enum Ending
    {
        kDisable,
        kHide,
        kDestroy,
        kReleaseWhileDisabled
    };
    for (Ending ending : {kDisable, kHide, kDestroy, kReleaseWhileDisabled})
    {
        Slider* slider = BuildOne("<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" x=\"0\" y=\"0\" w=\"40\" h=\"40\"/>");
        ASSERT_NE(slider, nullptr);
        Fresh(1, "Cutoff");
        const auto centre = slider->getLocalBounds().getCentre().toFloat();
        slider->mouseDown(At(*slider, centre, centre));
        slider->mouseDrag(At(*slider, centre.translated(0.0f, -20.0f), centre, juce::ModifierKeys::leftButtonModifier, true));
        ASSERT_EQ(P(1).openEdits, 1);
        switch (ending)
        {
            case kDisable:
                slider->setEnabled(false);
                break;
            case kHide:
                slider->setVisible(false);
                break;
            case kDestroy:
                ASSERT_NE(Build("<smartcomponent title=\"Other\"/>"), 0); // the rebuilt view destroys the slider
                break;
            case kReleaseWhileDisabled:
                slider->setEnabled(false);
                slider->mouseUp(At(*slider, centre, centre, {}, true));
                break;
        }
        EXPECT_EQ(P(1).openEdits, 0) << ending;
        EXPECT_EQ(P(1).edits, 1) << ending;
    }
}

TEST_F(ImageStripSlider, ADraggedReleasePutsThePointerOnTheHandle)
{
    Slider* slider = BuildOne("<fader title=\"S\" param=\"Cutoff\" style=\"kVerticalBar\" x=\"0\" y=\"0\" w=\"20\" h=\"100\"/>");
    ASSERT_NE(slider, nullptr);
    Drag(*slider, 0.0f, -125.0f);
    EXPECT_FALSE(mCursor.unbounded);
    ASSERT_EQ(mCursor.warps.size(), 1u);
    // Handle of a vertical bar at 0.5: y = h - b - trunc(p (h - 2b)) with b = 5.
    EXPECT_EQ(mCursor.warps[0], slider->localPointToGlobal(juce::Point<int>(10, 50)));
    Click(*slider, {10.0f, 50.0f});
    EXPECT_EQ(mCursor.warps.size(), 1u) << "a click without a drag leaves the pointer alone";
}

// ---- Double clicks, typed values, reset ------------------------------------------------------------

TEST_F(ImageStripSlider, DoubleClickResetsToTheDefaultInAGestureOfItsOwn)
{
    const std::string counted = Strip("knob_8", 8);
    Slider* slider = BuildOne("<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" x=\"0\" y=\"0\" w=\"40\" h=\"40\"/>");
    ASSERT_NE(slider, nullptr);
    P(1).value = 0.8f;
    DoubleClick(*slider);
    EXPECT_FLOAT_EQ(P(1).value, 0.25f);
    EXPECT_EQ(P(1).writesOutsideGestures, 0);
    EXPECT_EQ(P(1).openEdits, 0);
    P(1).value = 0.8f;
    DoubleClick(*slider, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    EXPECT_FLOAT_EQ(P(1).value, 0.8f) << "ctrl keeps the value";
    P(1).resettable = false;
    DoubleClick(*slider);
    EXPECT_FLOAT_EQ(P(1).value, 0.8f) << "a parameter that refuses resets keeps its value";
}

TEST_F(ImageStripSlider, TypedValuesGoThroughTheMapping)
{
    Slider* slider = BuildOne("<knob title=\"S\" param=\"Level\" style=\"kDraggableText\" type-value=\"1\" x=\"0\" y=\"0\" w=\"60\" h=\"20\"/>");
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(slider->GetTextEditor(), nullptr);
    DoubleClick(*slider);
    ASSERT_TRUE(slider->IsTyping());
    const std::pair<std::string, float> cases[] = {{"50", 0.5f}, {"abc", 0.5f}, {"500", 1.0f}, {"-3", 0.0f}, {"12.5", 0.125f}};
    for (const auto& [text, expected] : cases)
    {
        slider->GetTextEditor()->setText(text, false);
        slider->textEditorReturnKeyPressed(*slider->GetTextEditor());
        EXPECT_NEAR(P(5).value, expected, 1e-5f) << text;
        EXPECT_FALSE(slider->IsTyping());
    }
    EXPECT_EQ(P(5).writesOutsideGestures, 0);
    EXPECT_EQ(P(5).openEdits, 0);
}

TEST_F(ImageStripSlider, TheAutomaticResetReturnsToTheDefaultInTenTicks)
{
    const std::string counted = Strip("knob_8", 8);
    Slider* slider = BuildOne("<knob title=\"S\" param=\"Cutoff\" image=\"" + counted +
                              "\" automatic-reset-ms=\"100\" x=\"0\" y=\"0\" w=\"40\" h=\"40\"/>");
    ASSERT_NE(slider, nullptr);
    P(1).defaultValue = 0.0f;
    Drag(*slider, 0.0f, -250.0f);
    EXPECT_FLOAT_EQ(P(1).value, 1.0f);
    auto& timer = slider->GetTimerReset();
    ASSERT_TRUE(timer.IsRunning());
    std::vector<float> values;
    for (int tick = 0; tick < 20 && timer.IsRunning(); ++tick)
    {
        timer.timerCallback();
        values.push_back(P(1).value);
    }
    ASSERT_EQ(values.size(), 10u);
    EXPECT_NEAR(values.front(), 0.9f, 1e-5f);
    EXPECT_FLOAT_EQ(values.back(), 0.0f);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(P(1).openEdits, 0);
    EXPECT_EQ(P(1).writesOutsideGestures, 0);
}

// ---- Painting and hit testing ----------------------------------------------------------------------

TEST_F(ImageStripSlider, FaderCursorBoundsFollowSizeShiftAndCropping)
{
    const std::string cursor = Image("cursor.png", Filled(juce::Colours::white, 40, 10));
    const juce::Image image = Filled(juce::Colours::white, 40, 10);
    struct Case
    {
        std::string attributes;
        float p;
        juce::Rectangle<int> expected;
    } cases[] = {
        {"", 1.0f, {0, 0, 20, 5}},
        {"", 0.0f, {0, 95, 20, 5}},
        {" cropping-min=\"4\" cropping-max=\"4\"", 1.0f, {0, -4, 20, 5}},
        {" cropping-min=\"4\" cropping-max=\"4\"", 0.0f, {0, 99, 20, 5}},
        {" shift-px=\"10\"", 1.0f, {10, 0, 10, 5}},
        {" shift-px=\"10\"", 0.0f, {0, 95, 10, 5}},
        {" shift-px=\"-10\"", 1.0f, {0, 0, 10, 5}},
        {" shift-px=\"-10\"", 0.0f, {10, 95, 10, 5}},
    };
    for (const auto& c : cases)
    {
        Slider* slider = BuildOne("<fader title=\"S\" param=\"Cutoff\" image=\"" + cursor + "\" style=\"kVerticalFader\"" +
                                  c.attributes + " x=\"0\" y=\"0\" w=\"20\" h=\"100\"/>");
        ASSERT_NE(slider, nullptr);
        slider->UpdateAfterChildrenLoading();
        EXPECT_EQ(slider->GetCursorBounds(image, c.p), c.expected) << c.attributes << " p=" << c.p;
    }
}

TEST_F(ImageStripSlider, AHorizontalBarFillsBetweenOriginAndValue)
{
    Slider* slider = BuildOne("<fader title=\"S\" param=\"Cutoff\" style=\"kHorizontalBar\" origin=\"0.5\" fg-color=\"#FFFF0000\""
                              " bg-color=\"#FF000000\" x=\"0\" y=\"0\" w=\"100\" h=\"10\"/>");
    ASSERT_NE(slider, nullptr);
    P(1).value = 0.25f;
    slider->UpdateViewFromModel(1);
    const juce::Image picture = Render(*slider);
    const std::pair<int, bool> columns[] = {{10, false}, {24, false}, {26, true}, {49, true}, {51, false}, {90, false}};
    for (const auto& [x, red] : columns)
        EXPECT_EQ(picture.getPixelAt(x, 5).getRed() > 200, red) << x;
}

TEST_F(ImageStripSlider, BarGhostsShowOnlyWhereTheyDifferFromTheValue)
{
    Slider* slider = BuildOne("<fader title=\"S\" param=\"Cutoff\" style=\"kVerticalBar\" show-ghost=\"1\" fg-color=\"#FFFFFFFF\""
                              " bg-color=\"#FF000000\" x=\"0\" y=\"0\" w=\"10\" h=\"100\"/>");
    ASSERT_NE(slider, nullptr);
    P(1).value = 0.2f;
    slider->UpdateViewFromModel(1);
    slider->ReceiveModelValue(1, 0.6f);
    juce::Image picture = Render(*slider);
    const juce::Colour ghost = Slider::GhostColour(juce::Colours::white);
    EXPECT_EQ(ghost.getAlpha(), 0x8E);
    EXPECT_EQ(ghost.getRed(), 206 * 255 / 256) << "a bright foreground gets a dark ghost";
    EXPECT_GT(picture.getPixelAt(5, 50).getRed(), 0) << "ghost between the value and the model's second value";
    EXPECT_EQ(picture.getPixelAt(5, 30).getRed(), 0) << "nothing above the ghost";
    slider->ReceiveModelValue(1, 0.2f);
    picture = Render(*slider);
    EXPECT_EQ(picture.getPixelAt(5, 70).getRed(), 0) << "a ghost equal to the value is not drawn";
}

TEST_F(ImageStripSlider, KnobsTakeClicksOnlyWhereTheirFrameIsOpaque)
{
    juce::Image ring(juce::Image::ARGB, 10, 10, true);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ring.setPixelAt(x, y, x < 5 ? juce::Colours::white : juce::Colours::transparentBlack);
    const std::string base = mFolder.path + "/ring_2";
    WritePng(base + ".png", ring);
    WritePng(base + "1.png", ring);
    WritePng(base + "2.png", ring);
    Slider* knob = BuildOne("<knob title=\"S\" param=\"Cutoff\" image=\"" + base + ".png\" x=\"0\" y=\"0\" w=\"20\" h=\"20\"/>");
    ASSERT_NE(knob, nullptr);
    EXPECT_TRUE(knob->hitTest(2, 10));
    EXPECT_FALSE(knob->hitTest(15, 10));
    const std::string cursor = Image("cursor.png", ring);
    Slider* fader = BuildOne("<fader title=\"S\" param=\"Cutoff\" image=\"" + cursor + "\" style=\"kVerticalFader\" x=\"0\" y=\"0\" w=\"20\" h=\"20\"/>");
    ASSERT_NE(fader, nullptr);
    fader->UpdateAfterChildrenLoading();
    EXPECT_TRUE(fader->hitTest(15, 10)) << "a fader with one image always takes clicks";
}

// ---- The element "knob" --------------------------------------------------------------------------------

TEST_F(ImageStripSlider, KnobIsTheStripSliderWhenItNamesAStripElseTheDrawnKnob)
{
    const std::string counted = Strip("knob_8", 8);
    const std::string styles = "<predefined-styles><predefined-style title=\"Strip\" image=\"" + counted +
                               "\"/></predefined-styles>";
    struct Case
    {
        std::string element;
        bool strip;
    } cases[] = {
        {"<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\"/>", true},
        {"<knob title=\"S\" param=\"Cutoff\" predefined-style=\"Strip\"/>", true},
        {"<knob title=\"S\" param=\"Cutoff\" style=\"kVerticalBar\"/>", true},
        {"<knob title=\"S\" param=\"Cutoff\"/>", false},
        {"<knob title=\"S\" param=\"Cutoff\" knob-color=\"#FF00FF00\" label-height=\"14\"/>", false},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(Build(c.element, styles), 0) << c.element << " " << mBuilder->GetLastError();
        auto* component = mRoot.GetChildComponent("S", true);
        EXPECT_EQ(dynamic_cast<Slider*>(component) != nullptr, c.strip) << c.element;
        EXPECT_EQ(dynamic_cast<KJ::Knob*>(component) != nullptr, !c.strip) << c.element;
    }
}

// ---- End to end ------------------------------------------------------------------------------------------

TEST_F(ImageStripSlider, ADraggedKnobOverA64FrameStripShowsFrame33AtItsMiddle)
{
    const std::string counted = Strip("knob_64", 64, 16, 16);
    ASSERT_NE(Build("<knob title=\"S\" param=\"Cutoff\" image=\"" + counted + "\" x=\"20\" y=\"20\" w=\"32\" h=\"32\"/>"), 0)
        << mBuilder->GetLastError();
    auto* slider = Find<Slider>("S");
    ASSERT_NE(slider, nullptr);
    P(1).value = 0.0f;
    slider->UpdateViewFromModel(1);
    Drag(*slider, 0.0f, -125.0f);
    EXPECT_NEAR(P(1).value, 0.5f, 0.01f);
    EXPECT_EQ(slider->GetFrameIndex(), 33);
    juce::Image screen(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(screen);
        mRoot.paintEntireComponent(g, false);
    }
    EXPECT_EQ(screen.getPixelAt(36, 36).getRed(), FrameColour(33).getRed());
    DoubleClick(*slider);
    EXPECT_FLOAT_EQ(P(1).value, 0.25f);
}

} // namespace
