// The X/Y pad: its frame grid (plain and rotated), relative drags on both parameters, gestures,
// double clicks, its tooltip and its configuration errors.

#include "widgets/keyboards/KeyboardWidgetTestSupport.h"

#include "widgets/pads/Joystick.h"

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;
using KeyboardTest::ImageStripSlider;
using KeyboardTest::FrameColour;

class JoystickTest : public ImageStripSlider
{
protected:
    KJ::Joystick* BuildPad(const std::string& attributes, const std::string& children = "<multiple_params title=\"y\" param=\"Level\"/>")
    {
        const std::string strip = Strip("pad_49", 49, 4, 4);
        EXPECT_NE(Build("<joystick title=\"J\" param=\"Cutoff\" image=\"" + strip + "\"" + attributes +
                        " x=\"0\" y=\"0\" w=\"100\" h=\"100\">" + children + "</joystick>"),
                  0)
            << mBuilder->GetLastError();
        return Find<KJ::Joystick>("J");
    }
    void Place(float x, float y)
    {
        P(1).value = x;
        P(5).value = y;
    }
    static void DragBy(KJ::Joystick& pad, float dx, float dy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> start(50.0f, 50.0f);
        pad.mouseDown(At(pad, start, start, mods));
        pad.mouseDrag(At(pad, start.translated(dx, dy), start, mods, true));
        pad.mouseUp(At(pad, start.translated(dx, dy), start, {}, true));
    }
};

TEST_F(JoystickTest, TheValuesAddressAFrameOfTheGrid)
{
    struct Case
    {
        bool rotate;
        float x, y;
        int frame;
    } cases[] = {
        {false, 0.5f, 0.5f, 25}, {false, 0.0f, 1.0f, 1},  {false, 1.0f, 1.0f, 7},  {false, 0.0f, 0.0f, 43}, {false, 1.0f, 0.0f, 49},
        {true, 0.5f, 0.5f, 25},  {true, 1.0f, 1.0f, 28},  {true, 0.0f, 0.0f, 22},  {true, 0.0f, 1.0f, 46},  {true, 1.0f, 0.0f, 4},
    };
    for (const auto& c : cases)
    {
        auto* pad = BuildPad(c.rotate ? " rotate=\"1\"" : "");
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->mNbImages, 49);
        EXPECT_EQ(pad->ComputeImageIndex(c.x, c.y), c.frame) << c.rotate << " " << c.x << "," << c.y;
    }
    auto* pad = BuildPad("");
    ASSERT_NE(pad, nullptr);
    pad->mNbImages = 50;
    EXPECT_EQ(pad->ComputeImageIndex(1.0f, 0.0f), 49) << "frames beyond 7 x 7 are never shown";
    pad->mNbImages = 0;
    EXPECT_EQ(pad->ComputeImageIndex(1.0f, 0.0f), 1);
}

TEST_F(JoystickTest, DragsMoveBothValuesFromThePressAsVectors)
{
    struct Case
    {
        std::string attributes;
        float dx, dy;
        juce::ModifierKeys mods;
        float x, y;
    } cases[] = {
        {"", 25.0f, -10.0f, juce::ModifierKeys::leftButtonModifier, 0.6f, 0.54f},
        {"", 25.0f, 0.0f, juce::ModifierKeys::leftButtonModifier, 0.6f, 0.5f},
        {"", 0.0f, 10.0f, juce::ModifierKeys::leftButtonModifier, 0.5f, 0.46f},
        {"", 25.0f, 0.0f, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, 0.50625f, 0.5f},
        {"", 0.0f, 0.0f, juce::ModifierKeys::leftButtonModifier, 0.5f, 0.5f},
        {"", 1000.0f, -1000.0f, juce::ModifierKeys::leftButtonModifier, 1.0f, 1.0f},
        {" rotate=\"1\"", 10.0f, 0.0f, juce::ModifierKeys::leftButtonModifier, 0.54f, 0.54f},
        {" rotate=\"1\"", 0.0f, 10.0f, juce::ModifierKeys::leftButtonModifier, 0.46f, 0.54f},
    };
    for (const auto& c : cases)
    {
        auto* pad = BuildPad(c.attributes);
        ASSERT_NE(pad, nullptr);
        Fresh(1, "Cutoff");
        P(5).writesOutsideGestures = 0;
        P(5).edits = 0;
        Place(0.5f, 0.5f);
        DragBy(*pad, c.dx, c.dy, c.mods);
        EXPECT_NEAR(P(1).value, c.x, 1e-4f) << c.attributes << " " << c.dx << "," << c.dy;
        EXPECT_NEAR(P(5).value, c.y, 1e-4f) << c.attributes << " " << c.dx << "," << c.dy;
        EXPECT_EQ(P(1).edits, 1);
        EXPECT_EQ(P(5).edits, 1);
        EXPECT_EQ(P(1).writesOutsideGestures + P(5).writesOutsideGestures, 0);
    }
}

TEST_F(JoystickTest, ADisabledPadIgnoresTheMouseAndAnOpenDragEndsItsGestures)
{
    auto* pad = BuildPad("");
    ASSERT_NE(pad, nullptr);
    Place(0.5f, 0.5f);
    pad->setEnabled(false);
    DragBy(*pad, 25.0f, -25.0f);
    EXPECT_FLOAT_EQ(P(1).value, 0.5f);
    EXPECT_EQ(P(1).edits, 0);
    pad->setEnabled(true);
    const juce::Point<float> start(50.0f, 50.0f);
    pad->mouseDown(At(*pad, start, start));
    pad->mouseDrag(At(*pad, start.translated(25.0f, 0.0f), start, juce::ModifierKeys::leftButtonModifier, true));
    ASSERT_EQ(P(1).openEdits, 1);
    pad->setEnabled(false);
    EXPECT_EQ(P(1).openEdits + P(5).openEdits, 0);
    pad->setEnabled(true);
    pad->mouseDown(At(*pad, start, start));
    ASSERT_NE(Build("<smartcomponent title=\"Other\"/>"), 0); // the rebuilt view destroys the pad
    EXPECT_EQ(P(1).openEdits + P(5).openEdits, 0) << "destroyed mid-drag";
}

TEST_F(JoystickTest, ADoubleClickCentresBothValues)
{
    auto* pad = BuildPad("");
    ASSERT_NE(pad, nullptr);
    Place(0.1f, 0.9f);
    pad->mouseDoubleClick(At(*pad, {50, 50}, {50, 50}, juce::ModifierKeys::leftButtonModifier, false, 2));
    EXPECT_FLOAT_EQ(P(1).value, 0.5f);
    EXPECT_FLOAT_EQ(P(5).value, 0.5f);
    EXPECT_EQ(P(1).writesOutsideGestures, 0);
    Place(0.1f, 0.9f);
    pad->mouseDoubleClick(At(*pad, {50, 50}, {50, 50}, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, false, 2));
    EXPECT_FLOAT_EQ(P(1).value, 0.1f);
    P(5).resettable = false;
    Place(0.1f, 0.9f);
    pad->mouseDoubleClick(At(*pad, {50, 50}, {50, 50}, juce::ModifierKeys::leftButtonModifier, false, 2));
    EXPECT_FLOAT_EQ(P(1).value, 0.1f) << "either parameter refusing resets stops both";
}

TEST_F(JoystickTest, TheTooltipShowsBothMappedValues)
{
    auto* pad = BuildPad(" mapping-min=\"-12\" mapping-max=\"12\"");
    ASSERT_NE(pad, nullptr);
    Place(0.5f, 0.75f);
    std::vector<DUI::SParamTooltipInfo> infos(3);
    pad->GetTooltipInfos(infos);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].text, "X:0.000, Y:6.000");
    EXPECT_EQ(infos[0].colour, juce::Colour(0x00FFFFFFu));
    EXPECT_EQ(pad->GetValueText(5), "6.00");
}

TEST_F(JoystickTest, PadsFollowTheirParametersAndPaintTheirFrame)
{
    auto* pad = BuildPad("");
    ASSERT_NE(pad, nullptr);
    Place(1.0f, 1.0f);
    pad->UpdateViewFromModel(1);
    EXPECT_EQ(pad->mCurrentImage, 7);
    const juce::Image picture = Render(*pad);
    EXPECT_EQ(picture.getPixelAt(50, 50).getRed(), KeyboardTest::FrameColour(7).getRed());
}

TEST_F(JoystickTest, ConfigurationErrorsStopTheBuild)
{
    const std::string counted = Strip("pad_16", 16, 100, 400);
    const std::string plain = Strip("pad", 4);
    struct Case
    {
        std::string element;
        std::string message;
    } cases[] = {
        {"<joystick title=\"J\" param=\"Cutoff\" image=\"" + counted + "\"/>", "two parameters required"},
        {"<joystick title=\"J\" param=\"Cutoff\" image=\"" + plain + "\"><multiple_params title=\"y\" param=\"Level\"/></joystick>",
         "Attribute (image-nb) required not defined"},
        {"<joystick title=\"J\" param=\"Cutoff\" image=\"" + counted + "\" rotate=\"yes\"><multiple_params title=\"y\" param=\"Level\"/></joystick>",
         "Invalid argument for attribute rotate in node joystick: required one of 0, false, 1, true instead of : yes"},
        {"<joystick title=\"J\" param=\"Cutoff\" mapping=\"linear\"><multiple_params title=\"y\" param=\"Level\"/></joystick>",
         "Attribute (mapping-min) required not defined"},
        {"<joystick title=\"J\" param=\"Cutoff\" image=\"/nowhere/pad_4.png\"><multiple_params title=\"y\" param=\"Level\"/></joystick>",
         "Can't find image /nowhere/pad_4.png for joystick J"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Build(c.element), 0) << c.element;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << c.element << "\n" << mBuilder->GetLastError();
    }
    ASSERT_NE(Build("<joystick title=\"J\" param=\"Cutoff\" image=\"" + plain + "\" image-nb=\"16\"><multiple_params title=\"y\" param=\"Level\"/></joystick>"), 0)
        << mBuilder->GetLastError();
    EXPECT_EQ(Find<KJ::Joystick>("J")->mNbImages, 16);
    ASSERT_NE(Build("<joystick title=\"J\" param=\"Cutoff\" image=\"" + counted + "\"><multiple_params title=\"y\" param=\"Level\"/></joystick>"), 0);
    auto* sized = Find<KJ::Joystick>("J");
    ASSERT_NE(sized, nullptr);
    sized->setSize(0, 0);
    sized->FitSizeToImage("image");
    EXPECT_EQ(sized->getWidth(), 100);
    EXPECT_EQ(sized->getHeight(), 25);
}

} // namespace
