#pragma once
// The layout vocabulary of the windows, the top-level popup, the corner handles and the window
// resizers. Compile-time constants, so that no widget depends on another unit being initialised
// first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
{
inline constexpr std::string_view kScaleCornerComponent = "scalecornercomponent";
inline constexpr std::string_view kResizableCornerComponent = "resizablecornercomponent";
inline constexpr std::string_view kResizers = "resizers";
inline constexpr std::string_view kMode = "mode";
inline constexpr std::string_view kModeUniform = "uniform";
inline constexpr std::string_view kModeVertical = "vertical";
inline constexpr std::string_view kModeHorizontal = "horizontal";
inline constexpr std::string_view kMinWidth = "min-width";
inline constexpr std::string_view kMinHeight = "min-height";
inline constexpr std::string_view kMaxHeight = "max-height";
inline constexpr std::string_view kWindowResizerButton = "windowresizerbutton";
inline constexpr std::string_view kWindowResizerButtonControlled = "windowresizerbuttoncontrolled";
inline constexpr std::string_view kWidthResize = "width-resize";
inline constexpr std::string_view kHeightResize = "height-resize";

inline constexpr std::string_view kTopLevel = "toplevel";
inline constexpr std::string_view kWindow = "window";
} // namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
