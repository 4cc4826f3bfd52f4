#include "support/ExceptionText.h"
#include "lookandfeel/ALookAndFeel.h"
#include "lookandfeel/AColour.h"
#include "CException.h"
#include "LookTestMain.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using LookTest::Xml;

namespace
{
class LookAndFeel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LookTest::EnsureJuce();
        shared.mStringConstants["LOOK_DIR"] = std::string(QNX_TEST_DATA_DIR) + "/look";
    }
    void TearDown() override { ALookAndFeel::DestroyInstance(); }

    template <typename F>
    static std::string ErrorOf(F&& f)
    {
        return Tests::ErrorOf(std::forward<F>(f));
    }

    SShared shared;
};

TEST_F(LookAndFeel, Defaults)
{
    BaseLookAndFeel laf("x");
    EXPECT_EQ(laf.mConstants.at("popupmenu-item-height"), 32.0f);
    EXPECT_EQ(laf.mConstants.at("combo-roundedcorner"), 5.0f);
    EXPECT_EQ(laf.mStrings.at("popupmenu-tick-icon"), "");
    EXPECT_TRUE(laf.mUseToolkitToggleButton);
    EXPECT_EQ(laf.findColour(juce::PopupMenu::backgroundColourId).getARGB(), 0xFF2E3033u);
    EXPECT_EQ(laf.findColour(juce::TooltipWindow::outlineColourId).getARGB(), 0xFF9AE6FFu);
    EXPECT_EQ(laf.mCloseButtonImages[1]->getColour().getARGB(), 0xFFC4C4C4u);
    EXPECT_EQ(laf.mCloseButtonImages[2]->getColour().getARGB(), 0xFF9F9F9Fu);
    const float unscaled = laf.GetUnscaledPopupMenuFont().getHeight();
    laf.SetScale(1.5f);
    EXPECT_NEAR(laf.getPopupMenuFont().getHeight(), unscaled * 1.5f, 0.01f);
    laf.SetScale(0.0f);
    EXPECT_NEAR(laf.getPopupMenuFont().getHeight(), 0.1f, 1e-4f);
}

TEST_F(LookAndFeel, CloseButtonShowsTheIconGlyphInTheIconFontInEachState)
{
    BaseLookAndFeel laf("x");
    const juce::String typeface = laf.GetIconFont().getTypefaceName();
    for (int round = 0; round < 2; ++round) // the first button and a later one alike
    {
        std::unique_ptr<juce::Button> button(laf.createDocumentWindowButton(juce::DocumentWindow::closeButton));
        auto* drawable = dynamic_cast<juce::DrawableButton*>(button.get());
        ASSERT_NE(drawable, nullptr);
        EXPECT_EQ(drawable->getName(), "Close");
        const std::pair<const juce::Drawable*, juce::uint32> states[] = {
            {drawable->getNormalImage(), 0xFFFFFFFFu}, {drawable->getOverImage(), 0xFFC4C4C4u},
            {drawable->getDownImage(), 0xFF9F9F9Fu}};
        for (const auto& [image, colour] : states)
        {
            const auto* text = dynamic_cast<const juce::DrawableText*>(image);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->getText(), juce::String::charToString(static_cast<juce::juce_wchar>(0xE905)));
            EXPECT_EQ(text->getFont().getTypefaceName(), typeface);
            EXPECT_FLOAT_EQ(text->getFont().getHeight(), 60.0f);
            EXPECT_EQ(text->getColour().getARGB(), colour);
        }
    }
}

TEST_F(LookAndFeel, CopyTakesColoursAndSettings)
{
    BaseLookAndFeel source("s");
    source.mConstants["combo-roundedcorner"] = 9.0f;
    source.mUseToolkitToggleButton = false;
    source.setColour(juce::ComboBox::arrowColourId, juce::Colours::orange);
    BaseLookAndFeel copy("c", source);
    EXPECT_EQ(copy.mConstants.at("combo-roundedcorner"), 9.0f);
    EXPECT_FALSE(copy.mUseToolkitToggleButton);
    EXPECT_EQ(copy.findColour(juce::ComboBox::arrowColourId), juce::Colours::orange);

    juce::LookAndFeel_V4 plain;
    plain.setColour(juce::ScrollBar::thumbColourId, juce::Colours::green);
    BaseLookAndFeel fromPlain("p", plain);
    EXPECT_EQ(fromPlain.findColour(juce::ScrollBar::thumbColourId), juce::Colours::green);
    EXPECT_EQ(fromPlain.mConstants.at("combo-roundedcorner"), 5.0f);
}

TEST_F(LookAndFeel, XmlEntries)
{
    BaseLookAndFeel laf("x");
    EXPECT_TRUE(laf.InitFromXML(nullptr, shared));
    Xml xml(R"(<lookandfeel>
        <constants name="combo-roundedcorner" value="3.5px"/>
        <constants name="combo-txt-padding" value="abc"/>
        <string name="popupmenu-tick-icon" value="X"/>
        <user_togglebutton/>
        <colour name="combobox-text" value="#FF010203"/>
        <xmlfile filename="LOOK_DIR/laf_include.xml"/>
        <xmlfile filename="LOOK_DIR/missing.xml"/>
        <xmlfile filename="LOOK_DIR/laf_nolaf.xml"/>
      </lookandfeel>)");
    QnxTest::LogCapture log({"gui"});
    EXPECT_TRUE(laf.InitFromXML(xml.Root(), shared));
    // Each included file is announced with its located path; one that is not found with an empty one.
    EXPECT_EQ(log.Count("Read xmlfilecomponent " + std::string(QNX_TEST_DATA_DIR) + "/look/laf_include.xml"), 1);
    EXPECT_EQ(log.Count("Read xmlfilecomponent " + std::string(QNX_TEST_DATA_DIR) + "/look/laf_nolaf.xml"), 1);
    EXPECT_EQ(log.Count("Read xmlfilecomponent "), 3);
    EXPECT_EQ(laf.mConstants.at("combo-roundedcorner"), 3.5f);
    EXPECT_EQ(laf.mConstants.at("combo-txt-padding"), 7.0f); // abc gave 0, the included file 7 (only its first element)
    EXPECT_EQ(laf.mStrings.at("popupmenu-tick-icon"), "X");
    EXPECT_FALSE(laf.mUseToolkitToggleButton);
    for (int id : {juce::ComboBox::textColourId, juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId})
        EXPECT_EQ(laf.findColour(id).getARGB(), 0xFF010203u);
    EXPECT_EQ(laf.findColour(juce::ScrollBar::thumbColourId).getARGB(), 0xFF123456u);
}

TEST_F(LookAndFeel, XmlErrors)
{
    BaseLookAndFeel laf("x");
    Xml unknownConstant(R"(<lookandfeel><constants name="combo-roundedcorner" value="1"/><constants name="combo-shadow" value="2"/></lookandfeel>)");
    EXPECT_EQ(ErrorOf([&] { laf.InitFromXML(unknownConstant.Root(), shared); }),
              "Attribute combo-shadow not initialized on lookandfeel CTOR(InitFromXML:188)");
    EXPECT_EQ(laf.mConstants.at("combo-roundedcorner"), 1.0f);
    Xml unknownString(R"(<lookandfeel><string name="x" value="2"/></lookandfeel>)");
    EXPECT_EQ(ErrorOf([&] { laf.InitFromXML(unknownString.Root(), shared); }),
              "Attribute x not initialized on lookandfeel <string>(InitFromXML:195)");
    Xml badElement(R"(<lookandfeel><Colour name="window-bg" value="#000000"/></lookandfeel>)");
    EXPECT_EQ(ErrorOf([&] { laf.InitFromXML(badElement.Root(), shared); }).rfind("[XML] Invalid Node in LookAndFeel: Colour", 0), 0u);
    Xml notCustomisable(R"(<lookandfeel><colour name="window-bg" value="#000000"/></lookandfeel>)");
    EXPECT_EQ(ErrorOf([&] { laf.InitFromXML(notCustomisable.Root(), shared); }),
              "Colour window-bg is not a part of the colors available for look'n'feel customization.(operator():212)");
    Xml missingValue(R"(<lookandfeel><colour name="window-bg"/></lookandfeel>)");
    EXPECT_NE(ErrorOf([&] { laf.InitFromXML(missingValue.Root(), shared); }).find("Attribute (value) required not defined"), std::string::npos);
    Xml noRoot(R"(<lookandfeel><xmlfile filename="LOOK_DIR/laf_noroot.xml"/></lookandfeel>)");
    EXPECT_NE(ErrorOf([&] { laf.InitFromXML(noRoot.Root(), shared); }).find("required not defined "), std::string::npos);
    Xml cycle(R"(<lookandfeel><xmlfile filename="LOOK_DIR/laf_cycle.xml"/></lookandfeel>)");
    EXPECT_NE(ErrorOf([&] { laf.InitFromXML(cycle.Root(), shared); }).find("included recursively"), std::string::npos);
}

TEST_F(LookAndFeel, SingletonWritesNamedColoursAndResetsThemOnDestruction)
{
    ALookAndFeel* laf = ALookAndFeel::GetInstance();
    Xml xml(R"(<lookandfeel><colour name="window-bg" value="#FF0A0B0C"/><colour name="combobox-text" value="#FF111111"/>
               <colour name="sc-hover" value="#80FFFFFF"/></lookandfeel>)");
    EXPECT_TRUE(laf->InitFromXML(xml.Root(), shared));
    EXPECT_EQ(AColour::GetInstance()->GetColour("window-bg").getARGB(), 0xFF0A0B0Cu);
    EXPECT_EQ(laf->findColour(juce::ComboBox::arrowColourId).getARGB(), 0xFF111111u);
    Xml unknown(R"(<lookandfeel><colour name="label-passive-x" value="#000000"/></lookandfeel>)");
    EXPECT_EQ(ErrorOf([&] { laf->InitFromXML(unknown.Root(), shared); }), "Colour label-passive-x not defined.(SetColour:54)");
    ALookAndFeel::DestroyInstance();
    EXPECT_EQ(AColour::GetInstance()->GetColour("sc-hover").getARGB(), 0x00FFFFFFu);
}

TEST_F(LookAndFeel, GlowAlphas)
{
    BaseLookAndFeel laf("x");
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics g(image);
    juce::Path line;
    line.startNewSubPath(0, 20);
    line.lineTo(40, 20);
    laf.DrawGlow(g, line, juce::Colour(0x80FF0000), 20.0f);
    // The outermost band (between widths 16 and 20) holds only the 2 % stroke.
    EXPECT_NEAR(image.getPixelAt(20, 29).getAlpha(), 3, 1);
    juce::ColourGradient gradient(juce::Colours::red, 0, 0, juce::Colours::blue, 40, 0, false);
    laf.DrawGradientGlow(g, line, gradient, 10.0f);
    EXPECT_NEAR(gradient.getColour(0).getFloatAlpha(), 0.048f, 0.004f);
}

TEST_F(LookAndFeel, WidgetDrawing)
{
    BaseLookAndFeel laf("x");
    juce::Image image(juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g(image);
        laf.drawPopupMenuItem(g, {0, 0, 100, 40}, true, true, false, false, false, "", "", nullptr, nullptr);
    }
    EXPECT_EQ(image.getPixelAt(50, 21).getARGB(), 0xFFF0F0F0u);
    EXPECT_EQ(image.getPixelAt(5, 21).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(50, 25).getAlpha(), 0);

    juce::ScrollBar bar(true);
    bar.setLookAndFeel(&laf);
    bar.setBounds(0, 0, 10, 100);
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        laf.drawScrollbar(g, bar, 0, 0, 10, 40, true, 0, 40, false, false);
    }
    EXPECT_EQ(image.getPixelAt(1, 20).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(5, 20).getARGB(), 0xFF878584u);
    juce::ScrollBar horizontal(false);
    horizontal.setBounds(0, 0, 200, 8);
    EXPECT_EQ(laf.getMinimumScrollbarThumbSize(horizontal), 8);
    EXPECT_EQ(laf.getScrollbarButtonSize(horizontal), 10);
    bar.setLookAndFeel(nullptr);
}
TEST_F(LookAndFeel, ComboBoxMenuBarAndScrollBarPieces)
{
    BaseLookAndFeel laf("x");
    juce::ComboBox box;
    box.setLookAndFeel(&laf);
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colours::red);
    box.setColour(juce::ComboBox::arrowColourId, juce::Colours::lime);
    box.setBounds(0, 0, 100, 40);
    auto combo = [&] {
        juce::Image image(juce::Image::ARGB, 100, 40, true);
        juce::Graphics g(image);
        laf.drawComboBox(g, 100, 40, false, 0, 0, 100, 40, box);
        return image;
    };
    // Arrows sit at the left edge: the down triangle always, the up one on request.
    juce::Image one = combo();
    EXPECT_EQ(one.getPixelAt(20, 26).getARGB(), 0xFF00FF00u);
    EXPECT_EQ(one.getPixelAt(20, 15).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(one.getPixelAt(0, 20).getAlpha(), 0); // inside the padding
    laf.mConstants["combo-two-triangles"] = 1.0f;
    EXPECT_EQ(combo().getPixelAt(20, 15).getARGB(), 0xFF00FF00u);
    box.setEnabled(false);
    juce::Image disabled = combo();
    EXPECT_EQ(disabled.getPixelAt(20, 15).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(disabled.getPixelAt(20, 26).getARGB(), 0xFFFF0000u);

    EXPECT_FLOAT_EQ(laf.getComboBoxFont(box).getHeight(), 17.0f);
    juce::Label label;
    laf.positionComboBoxText(box, label);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(15, 1, 85, 38));
    box.setSize(100, 10);
    EXPECT_FLOAT_EQ(laf.getComboBoxFont(box).getHeight(), 8.5f);
    box.setSize(100, 0);
    EXPECT_FLOAT_EQ(laf.getComboBoxFont(box).getHeight(), 0.1f);
    box.setLookAndFeel(nullptr);

    juce::Image image(juce::Image::ARGB, 20, 20, true);
    juce::MenuBarComponent menuBar;
    {
        juce::Graphics g(image);
        laf.drawMenuBarBackground(g, 20, 20, false, menuBar);
    }
    EXPECT_EQ(image.getPixelAt(19, 19).getARGB(), 0xFF1C1C1Cu);
    {
        juce::Graphics g(image);
        laf.drawPopupMenuBackground(g, 20, 20);
    }
    EXPECT_EQ(image.getPixelAt(10, 10), laf.findColour(juce::PopupMenu::backgroundColourId));

    // A separator of height 5 is a one-pixel line indented by a tenth of the width.
    juce::Image separator(juce::Image::ARGB, 100, 5, true);
    {
        juce::Graphics g(separator);
        laf.drawPopupMenuItem(g, {0, 0, 100, 5}, true, true, false, false, false, "", "", nullptr, nullptr);
    }
    EXPECT_GT(separator.getPixelAt(50, 2).getAlpha(), 0);
    EXPECT_EQ(separator.getPixelAt(50, 3).getAlpha(), 0);
    EXPECT_EQ(separator.getPixelAt(50, 1).getAlpha(), 0);
    EXPECT_EQ(separator.getPixelAt(9, 2).getAlpha(), 0);
    EXPECT_EQ(separator.getPixelAt(90, 2).getAlpha(), 0);

    juce::ScrollBar bar(true);
    bar.setLookAndFeel(&laf);
    bar.setBounds(0, 0, 20, 100);
    EXPECT_EQ(laf.getDefaultScrollbarWidth(), 5);
    EXPECT_EQ(laf.getScrollbarButtonSize(bar), 22);
    {
        juce::Image none(juce::Image::ARGB, 20, 40, true);
        juce::Graphics g(none);
        laf.drawScrollbar(g, bar, 0, 0, 20, 40, true, 0, 0, false, false);
        for (int y = 0; y < 40; y += 4)
            for (int x = 0; x < 20; x += 4)
                ASSERT_EQ(none.getPixelAt(x, y).getAlpha(), 0) << x << "," << y; // no thumb, no drawing
    }
    const juce::Colour thumb = bar.findColour(juce::ScrollBar::thumbColourId);
    struct ArrowCase
    {
        int direction;
        juce::Point<int> inside, outside;
    };
    for (const ArrowCase& c : {ArrowCase {0, {10, 11}, {10, 17}}, ArrowCase {1, {9, 10}, {3, 10}},
                               ArrowCase {2, {10, 9}, {10, 3}}, ArrowCase {3, {11, 10}, {17, 10}}})
    {
        for (const bool down : {false, true})
        {
            juce::Image arrow(juce::Image::ARGB, 20, 20, true);
            {
                juce::Graphics g(arrow);
                laf.drawScrollbarButton(g, bar, 20, 20, c.direction, false, false, down);
            }
            EXPECT_EQ(arrow.getPixelAt(c.inside.x, c.inside.y), down ? thumb.contrasting(0.2f) : thumb)
                << c.direction << " " << down;
            EXPECT_EQ(arrow.getPixelAt(c.outside.x, c.outside.y).getAlpha(), 0) << c.direction;
        }
    }
    juce::Image unknown(juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g(unknown);
        laf.drawScrollbarButton(g, bar, 20, 20, 7, false, false, false);
    }
    EXPECT_EQ(unknown.getPixelAt(10, 10).getAlpha(), 0);
    bar.setLookAndFeel(nullptr);
}
} // namespace
