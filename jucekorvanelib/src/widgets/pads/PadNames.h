#pragma once
// The layout element names of the X/Y pads. Compile-time constants, so that no widget depends on
// another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::KeyboardWidgetNames
{
inline constexpr std::string_view kJoystick = "joystick";
} // namespace Korvane::JuceKorvaneLib::KeyboardWidgetNames
