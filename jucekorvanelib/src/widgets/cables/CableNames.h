#pragma once
// The layout element names of the patch-cable manager and its jacks. Compile-time constants, so
// that no widget depends on another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::KeyboardWidgetNames
{
inline constexpr std::string_view kCableManager = "cablemanager";
inline constexpr std::string_view kCableInput = "cableinput";
inline constexpr std::string_view kCableOutput = "cableoutput";
inline constexpr std::string_view kStackableCableInput = "stackable_cableinput";
inline constexpr std::string_view kStackableCableOutput = "stackable_cableoutput";
} // namespace Korvane::JuceKorvaneLib::KeyboardWidgetNames
