#pragma once
// The layout names shared by several widget families and those of the click-and-drag selector,
// the action that the widgets' entry point registers; each widget family's own names are in its
// folder's names header. Compile-time constants, so that no widget depends on another unit being
// initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
{
// The parameter attribute, read by the LED and the message manager.
inline constexpr std::string_view kParam = "param";
// Click-and-drag selector.
inline constexpr std::string_view kClickAndDragSelector = "click_and_drag_selector";
inline constexpr std::string_view kParentName = "parent-name";
inline constexpr std::string_view kChildren = "children";
inline constexpr std::string_view kComponent = "component";
} // namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
