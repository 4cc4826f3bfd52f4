#include "GUI/MacKeyCodes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <utility>

namespace Korvane::WrapperLib
{
namespace
{
constexpr std::array<std::pair<char, int>, 48> kCharCodes {{
    {'a', 0x00}, {'s', 0x01}, {'d', 0x02}, {'f', 0x03}, {'h', 0x04}, {'g', 0x05}, {'z', 0x06}, {'x', 0x07},
    {'c', 0x08}, {'v', 0x09}, {'b', 0x0B}, {'q', 0x0C}, {'w', 0x0D}, {'e', 0x0E}, {'r', 0x0F}, {'y', 0x10},
    {'t', 0x11}, {'1', 0x12}, {'2', 0x13}, {'3', 0x14}, {'4', 0x15}, {'6', 0x16}, {'5', 0x17}, {'=', 0x18},
    {'9', 0x19}, {'7', 0x1A}, {'-', 0x1B}, {'8', 0x1C}, {'0', 0x1D}, {']', 0x1E}, {'o', 0x1F}, {'u', 0x20},
    {'[', 0x21}, {'i', 0x22}, {'p', 0x23}, {'l', 0x25}, {'j', 0x26}, {'\'', 0x27}, {'k', 0x28}, {';', 0x29},
    {'\\', 0x2A}, {',', 0x2B}, {'/', 0x2C}, {'n', 0x2D}, {'m', 0x2E}, {'.', 0x2F}, {' ', 0x31}, {'`', 0x32},
}};
} // namespace

int MacVirtualKeyCodeOfChar(int c)
{
    if (c >= 'A' && c <= 'Z')
        c = c - 'A' + 'a';
    for (const auto& [ch, code] : kCharCodes)
        if (ch == c)
            return code;
    return -1;
}

int MacVirtualKeyCode(const juce::KeyPress& key)
{
    const int keyCode = key.getKeyCode();
    if (keyCode == juce::KeyPress::returnKey)
        return 0x24;
    if (keyCode == juce::KeyPress::tabKey)
        return 0x30;
    if (keyCode == juce::KeyPress::backspaceKey)
        return 0x33;
    if (keyCode == juce::KeyPress::escapeKey)
        return 0x35;
    // Position keys: the key code names the unshifted character on Linux; the text character
    // may be shifted or empty with modifiers held.
    const int code = MacVirtualKeyCodeOfChar(keyCode);
    if (code >= 0)
        return code;
    return MacVirtualKeyCodeOfChar(static_cast<int>(key.getTextCharacter()));
}
} // namespace Korvane::WrapperLib
