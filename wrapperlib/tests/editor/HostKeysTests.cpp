// Which keys the editor passes on to the host, and as what X key.
#include "GUI/HostKeys.h"

#include <gtest/gtest.h>

namespace Korvane::WrapperLib
{
namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

TEST(HostKeys, KeysBecomeTheXKeysTheHostBindsTo)
{
    struct Case
    {
        const char* name;
        KeyPress key;
        std::optional<HostKey> expected;
    };
    const int ctrl = ModifierKeys::ctrlModifier, shift = ModifierKeys::shiftModifier, alt = ModifierKeys::altModifier;
    const Case cases[] = {
        // The toolkit reports a control letter by its letter: the host binds the lower-case keysym.
        {"ctrl+s", KeyPress('s', ctrl, 0x13), HostKey {'s', 4}},
        {"ctrl+S as the toolkit may report it", KeyPress('S', ctrl, 0), HostKey {'s', 4}},
        {"shift+ctrl+Z", KeyPress('Z', ctrl | shift, 0), HostKey {'Z', 5}},
        {"space", KeyPress(KeyPress::spaceKey, 0, ' '), HostKey {0x20, 0}},
        {"alt+1", KeyPress('1', alt, '1'), HostKey {'1', 8}},
        {"return", KeyPress(KeyPress::returnKey), HostKey {0xff0d, 0}},
        {"tab", KeyPress(KeyPress::tabKey), HostKey {0xff09, 0}},
        {"backspace", KeyPress(KeyPress::backspaceKey), HostKey {0xff08, 0}},
        {"home", KeyPress(KeyPress::homeKey), HostKey {0xff50, 0}},
        {"delete", KeyPress(KeyPress::deleteKey), HostKey {0xffff, 0}},
        {"F5", KeyPress(KeyPress::F5Key), HostKey {0xffc2, 0}},
        {"e acute", KeyPress(0xe9, 0, 0xe9), HostKey {0xe9, 0}},
        {"a non-Latin letter", KeyPress(0x416, 0, 0x416), HostKey {0x1000416, 0}},
        {"no key", KeyPress(0x01), std::nullopt},
    };
    for (const Case& c : cases)
    {
        const auto hostKey = ToHostKey(c.key);
        EXPECT_EQ(hostKey.has_value(), c.expected.has_value()) << c.name;
        if (hostKey && c.expected)
            EXPECT_EQ(*hostKey, *c.expected) << c.name << ": keysym " << hostKey->keysym << ", state " << hostKey->state;
    }
}

// A text box keeps its keys; Tab stays for the toolkit's move to the next control.
TEST(HostKeys, ATextBoxAndTabKeepTheirKeysEverythingElsePassesThemOn)
{
    juce::ScopedJuceInitialiser_GUI toolkit;
    juce::Component panel;
    juce::TextEditor textBox;
    juce::Component insideTextBox;
    panel.addAndMakeVisible(textBox);
    textBox.addAndMakeVisible(insideTextBox);
    const KeyPress save('s', ModifierKeys::ctrlModifier, 0x13), space(KeyPress::spaceKey, 0, ' ');
    const KeyPress tab(KeyPress::tabKey), shiftTab(KeyPress::tabKey, ModifierKeys::shiftModifier, 0);
    struct Case
    {
        const char* name;
        const KeyPress& key;
        const juce::Component* focused;
        bool goes;
    };
    const Case cases[] = {
        {"ctrl+s, no focus", save, nullptr, true},
        {"ctrl+s on the panel", save, &panel, true},
        {"space on the panel", space, &panel, true},
        {"ctrl+s in a text box", save, &textBox, false},
        {"space inside a text box", space, &insideTextBox, false},
        {"tab on the panel", tab, &panel, false},
        {"shift+tab, no focus", shiftTab, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyGoesToHost(c.key, c.focused), c.goes) << c.name;
}
} // namespace
} // namespace Korvane::WrapperLib
