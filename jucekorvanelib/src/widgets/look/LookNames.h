#pragma once
// The layout vocabulary of the shadower and the glower. Compile-time constants, so that no widget
// depends on another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::WidgetUnitNames
{
/// The shadower.
namespace Shadower
{
inline constexpr std::string_view kRadius = "radius";
inline constexpr std::string_view kOffX = "off-x";
inline constexpr std::string_view kOffY = "off-y";
inline constexpr std::string_view kAlpha = "alpha";
inline constexpr std::string_view kToggleMode = "toggle-mode";
inline constexpr std::string_view kClipShadow = "clip-shadow";
} // namespace Shadower

/// The glower.
namespace Glower
{
inline constexpr std::string_view kGlowThickness = "glow-thickness";
inline constexpr std::string_view kGlowColor = "glow-color";
} // namespace Glower
} // namespace Korvane::JuceKorvaneLib::WidgetUnitNames
