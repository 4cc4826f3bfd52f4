#pragma once
// The layout vocabulary of the indicators: the LED and the graduation. Compile-time constants, so
// that no widget depends on another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
{
// LED.
inline constexpr std::string_view kLed = "led";
inline constexpr std::string_view kImage = "image";
// Graduation.
inline constexpr std::string_view kGraduation = "graduation";
} // namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
