#pragma once
// The layout vocabulary of the modulation drag components. Compile-time constants, so that no
// widget depends on another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
{
inline constexpr std::string_view kModulationDragSourceDisplay = "modulation_drag_source_display";
inline constexpr std::string_view kModulationDragDest = "modulation_drag_dest";
inline constexpr std::string_view kDestIndex = "dest-index";
inline constexpr std::string_view kSourceEditorName = "source-editor-name";
} // namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
