#pragma once
// The layout element names of the keyboards. Compile-time constants, so that no widget depends
// on another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::KeyboardWidgetNames
{
inline constexpr std::string_view kKeyboard = "keyboard";
inline constexpr std::string_view kSoftKeyboard = "soft-keyboard";
inline constexpr std::string_view kEightPositionsKeyboard = "eight-positions-keyboard";
inline constexpr std::string_view kRangeSelector = "rangeselector";
inline constexpr std::string_view kKeyboardSelector = "keyboardselector";
} // namespace Korvane::JuceKorvaneLib::KeyboardWidgetNames
