// The colour selector: its colour file, stepping through its entries, and the window that a
// layout's shared components open.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "GeneralWidgetTestSupport.h"

#include "widgets/windows/ColorSelector.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Korvane::JuceKorvaneLib;

TEST(ColorSelector, TheFileListsEachColourInLowercaseHexadecimalWithoutLeadingZeros)
{
    const std::vector<ColorSelector::ColourEntry> entries {
        {juce::Colour(0xffff0000), "MyColor"}, {juce::Colour(0x00000000), "Clear"}, {juce::Colour(0x0a0b0c0d), "Low"}};
    EXPECT_EQ(ColorSelector::ColourFileText(entries), "MyColor : ffff0000\nClear : 0\nLow : a0b0c0d\n");
}

TEST(ColorSelector, APickedColourIsStoredWrittenAndSignalled)
{
    Tests::IgnoreXErrors();
    BuilderTest::TempFolder folder;
    auto selector = std::make_unique<ColorSelector>();
    selector->SetColourFilePath(folder.path + "/color.txt");
    selector->mColours = {{juce::Colour(0xffff0000), "MyColor"}, {juce::Colour(0xff00ff00), "Green"}};
    selector->mCurrentIndex = 0;
    int changes = 0;
    Korvane::JuceKorvaneLib::DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(selector->GetSignal("ColorChanged", info));
    auto connection =
        boost::any_cast<Korvane::JuceKorvaneLib::DeclarativeUI::VoidSignal*>(info.value)->connect([&] { ++changes; });
    selector->GetPicker().setCurrentColour(juce::Colour(0xff123456), juce::dontSendNotification);
    selector->changeListenerCallback(&selector->GetPicker());
    EXPECT_EQ(changes, 1);
    std::ifstream in(folder.path + "/color.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "MyColor : ff123456\nGreen : ff00ff00\n");

    selector->StepEntry(false);
    EXPECT_EQ(selector->mCurrentIndex, 1) << "before the first comes the last";
    EXPECT_EQ(selector->getName(), "Color Selector : Green");
    selector->StepEntry(true);
    EXPECT_EQ(selector->mCurrentIndex, 0);

    // A folder that cannot take the file: nothing is written and the signal still comes.
    selector->SetColourFilePath(folder.path + "/missing/color.txt");
    EXPECT_FALSE(selector->WriteColourFile());
    selector->changeListenerCallback(&selector->GetPicker());
    EXPECT_EQ(changes, 2);
}
