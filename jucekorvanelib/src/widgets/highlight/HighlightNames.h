#pragma once
// The layout vocabulary of the highlight container, overlay and menu. Compile-time constants, so
// that no widget depends on another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::WidgetUnitNames
{
/// The highlight container, overlay and menu.
namespace Highlight
{
inline constexpr std::array<std::string_view, 3> kMenuRoles {"highlight-on", "highlight-edit", "highlight-hover"};
inline constexpr std::array<std::string_view, 4> kContainerRoles {"highlight-on", "highlight-edit", "highlight-hover", "highlighted-region"};
inline constexpr std::string_view kHasHighlight = "HasHighlight";
inline constexpr std::string_view kRemoveHighlight = "RemoveHighlight";
inline constexpr std::string_view kHighlightColor = "highlight-color";
inline constexpr std::string_view kHighlightedBgColor = "highlighted-bg-color";
inline constexpr std::string_view kHighlightMethod = "highlight-method";
inline constexpr std::string_view kLabelHighlightMethod = "label-highlight-method";
inline constexpr std::string_view kHoverOnly = "hover-only";
inline constexpr std::string_view kComp = "comp";
inline constexpr std::string_view kLabel = "label";
inline constexpr std::string_view kEnableX = "enable-x";
inline constexpr std::string_view kEnableY = "enable-y";
inline constexpr std::string_view kEnableW = "enable-w";
inline constexpr std::string_view kEnableH = "enable-h";
inline constexpr std::string_view kHighlightOverlay = "Highlight Overlay";
inline constexpr std::string_view kSDTipsOverlay = "SD Tips Overlay";
inline constexpr std::string_view kLeds = "leds";
} // namespace Highlight
} // namespace Korvane::JuceKorvaneLib::WidgetUnitNames
