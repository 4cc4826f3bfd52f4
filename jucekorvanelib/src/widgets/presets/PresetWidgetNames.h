#pragma once
// The layout vocabulary of the local preset widgets. Compile-time constants, so that no widget
// depends on another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::WidgetUnitNames
{
/// The envelope preset browser.
namespace MsegPresetBrowser
{
inline constexpr std::string_view kPresetLoaded = "PresetLoaded";
inline constexpr std::string_view kScrollStep = "scroll-step";
inline constexpr std::string_view kIndexAtZero = "index-at-zero";
} // namespace MsegPresetBrowser

/// The preset loading widgets.
namespace Preset
{
/// Shown beside the name of a modified preset.
inline constexpr std::string_view kModifiedMark = "*";
} // namespace Preset
} // namespace Korvane::JuceKorvaneLib::WidgetUnitNames
