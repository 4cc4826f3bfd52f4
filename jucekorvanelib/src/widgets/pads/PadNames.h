#pragma once
// The layout element names of the X/Y pads. Compile-time constants, so that no widget depends on
// another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::KeyboardWidgetNames
{
inline constexpr std::string_view kJoystick = "joystick";
} // namespace Korvane::JuceKorvaneLib::KeyboardWidgetNames

namespace Korvane::JuceKorvaneLib::PadNames
{
/// The X/Y pad.
namespace XYPad
{
inline constexpr std::string_view kElement = "xypad";
inline constexpr std::string_view kForceLock = "force-lock";
inline constexpr std::string_view kJumpToMouse = "jump-to-mouse";
inline constexpr std::string_view kForceLockSlot = "ForceLock";
inline constexpr std::string_view kOpenOrClosePin = "OpenOrClosePin";
inline constexpr std::string_view kRoleX = "XYPad X";
inline constexpr std::string_view kRoleY = "XYPad Y";
inline constexpr std::string_view kRoleLock = "XYPad Lock";
} // namespace XYPad

/// The vocal filter's round control.
namespace VocalFilter
{
inline constexpr std::string_view kElement = "vocalfilter";
inline constexpr std::string_view kInitCurrentXY = "initcurrentxy";
} // namespace VocalFilter
} // namespace Korvane::JuceKorvaneLib::PadNames
