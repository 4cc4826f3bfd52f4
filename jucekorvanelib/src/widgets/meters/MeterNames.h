#pragma once
// The layout element names of the meters. Compile-time constants, so that no widget depends on
// another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::KeyboardWidgetNames
{
inline constexpr std::string_view kVuMeter = "vumeter";
inline constexpr std::string_view kVuMeterClip = "vumeterclip";
inline constexpr std::string_view kVuMeterPeak = "vumeterpeak";
inline constexpr std::string_view kSoftVuMeter = "softvumeter";
inline constexpr std::string_view kImageVuMeter = "imagevumeter";
} // namespace Korvane::JuceKorvaneLib::KeyboardWidgetNames

namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
{
inline constexpr std::string_view kCpuMeter = "cpumeter";
} // namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
