#pragma once
// The layout vocabulary of the undo and redo buttons and the undo history list. Compile-time
// constants, so that no widget depends on another unit being initialised first.

#include <string_view>

namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
{
inline constexpr std::string_view kUndoSystemDisplay = "undosystemdisplay";
inline constexpr std::string_view kUndoSystemDisplayList = "undosystemdisplaylist";
inline constexpr std::string_view kUndoButton = "Undo";
inline constexpr std::string_view kRedoButton = "Redo";
inline constexpr std::string_view kShowHistoryButton = "ShowHistory";
inline constexpr std::string_view kTooltipMaxLength = "tooltip-max-length";
inline constexpr std::string_view kTextGradient = "text-gradient";
} // namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
