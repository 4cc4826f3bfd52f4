#pragma once
// Small text and key helpers shared by the preset toolbar's widgets.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace Korvane::JuceKorvaneLib::PresetText
{
/// The text with every ASCII letter in lower case.
inline std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// The text without leading and trailing blanks (space, tab, line feed, vertical tab, form feed,
/// carriage return).
inline std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\n\v\f\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\n\v\f\r") - first + 1);
}

/// No shift, control, alt or command key held.
inline bool HasNoModifiers(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    return !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
}
} // namespace Korvane::JuceKorvaneLib::PresetText
