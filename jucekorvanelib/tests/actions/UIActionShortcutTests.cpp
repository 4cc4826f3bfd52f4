// Keyboard shortcut texts: written from a key press, normalised, parsed from a layout's text.

#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "actions/keyboard/ShortcutText.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib;

TEST(ShortcutText, PressesAreWrittenCtrlShiftAltThenTheLowerCaseKey)
{
    struct Case
    {
        int modifiers;
        int key;
        const char* text;
    };
    const Case cases[] = {{ShortcutModifiers::kCtrl | ShortcutModifiers::kShift, 'S', "Ctrl+Shift+s"},
                          {ShortcutModifiers::kShift | ShortcutModifiers::kCtrl | ShortcutModifiers::kAlt, 'A',
                           "Ctrl+Shift+Alt+a"},
                          {ShortcutModifiers::kCommand, 'S', "s"},
                          {0, '1', "1"}};
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutToString(c.modifiers, c.key), c.text) << c.text;
    Tests::LogCapture log({"common"});
    EXPECT_EQ(ShortcutToString(ShortcutModifiers::kCtrl, 0), "");
    EXPECT_TRUE(log.Contains("0 : Invalid key code, cannot create a shortcut string")) << log.All();
}

TEST(ShortcutText, NormalisingLowersOnlyTheLastCharacter)
{
    EXPECT_EQ(NormalizeShortcutString("Ctrl+A"), "Ctrl+a");
    EXPECT_EQ(NormalizeShortcutString("Shift+Ctrl+A"), "Shift+Ctrl+a");
    EXPECT_EQ(NormalizeShortcutString(""), "");
}

TEST(ShortcutText, ParsingReadsModifiersInAnyOrderAndStopsAtABadToken)
{
    struct Case
    {
        const char* text;
        bool read;
        int modifiers;
        int key;
    };
    const Case cases[] = {
        {"Ctrl+Alt+x", true, ShortcutModifiers::kCtrl | ShortcutModifiers::kAlt, 'x'},
        {"Cmd+Q", true, ShortcutModifiers::kCommand, 'q'},
        {"Command+Cmd+1", true, ShortcutModifiers::kCommand, '1'},
        {"ctrl+x", false, 0, 0},
        {"Ctrl++", false, 0, 0},
        {"Ctrl+", true, ShortcutModifiers::kCtrl, 0},
        {"Ctrl+a+b", true, ShortcutModifiers::kCtrl, 'b'},
        {"x+Bogus", false, 0, 'x'},
    };
    for (const auto& c : cases)
    {
        int modifiers = 0;
        int key = 0;
        EXPECT_EQ(ParseShortcutString(c.text, modifiers, key), c.read) << c.text;
        EXPECT_EQ(modifiers, c.modifiers) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
    }
}

TEST(ShortcutText, TheLookupKeyIgnoresTheOrderOfTheModifiersAndMouseButtons)
{
    int first = 0, firstKey = 0, second = 0, secondKey = 0;
    ASSERT_TRUE(ParseShortcutString("Shift+Ctrl+J", first, firstKey));
    ASSERT_TRUE(ParseShortcutString("Ctrl+Shift+j", second, secondKey));
    EXPECT_EQ(ShortcutKeyOf(first, firstKey), ShortcutKeyOf(second, secondKey));
    // A press carries mouse-button flags and an upper-case key code.
    const int press = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier |
                      juce::ModifierKeys::leftButtonModifier;
    EXPECT_EQ(ShortcutKeyOf(press, 'J'), ShortcutKeyOf(first, firstKey));
    EXPECT_NE(ShortcutKeyOf(ShortcutModifiers::kCtrl, 'J'), ShortcutKeyOf(first, firstKey));
    EXPECT_FALSE(ShortcutKeyOf(0, 0x1234).IsValid()) << "keys beyond ASCII have no shortcut";
}
