#pragma once
// The element, attribute, role, slot and signal names of the function editors.

#include <array>
#include <string_view>

namespace Korvane::JuceKorvaneLib::FunctionWidgetNames
{
inline constexpr std::string_view kParamDataFunctionEditorElement = "paramdata-functioneditor";

inline constexpr std::array<std::string_view, 13> kRoles = {
    "horizontal-grid", "vertical-grid", "snap-to-grid", "sustain-point", "loopstart-point",
    "tension-mode", "feedback-phase", "feedback-next-segment-index", "feedback-phase-additional",
    "feedback-next-segment-index-additional", "bipolar", "draw-mode", "current-preset-path"};
inline constexpr std::string_view kFunctionDataRole = "function-data";

inline constexpr std::string_view kResetValue = "reset-value";
inline constexpr std::string_view kPointColor = "point-color";
inline constexpr std::string_view kUnselectedFillPointColor = "unselected-fill-point-color";
inline constexpr std::string_view kPointSpecificColor = "point-specific-color";
inline constexpr std::string_view kCurveColor = "curve-color";
inline constexpr std::string_view kGridColor = "grid-color";
inline constexpr std::string_view kPointSize = "point-size";
inline constexpr std::string_view kSegmentHandleSize = "segment-handle-size";
inline constexpr std::string_view kPointsLimit = "points-limit";
inline constexpr std::string_view kMaxTension = "max-tension";
inline constexpr std::string_view kStereoFeedback = "stereo-feedback";
inline constexpr std::string_view kIsSamplePath = "is-sample-path";
inline constexpr std::string_view kPresetFolder = "preset-folder";

inline constexpr std::string_view kResetSignal = "FunctionReset";

inline constexpr std::string_view kMenuDeletePoint = "Delete point";
inline constexpr std::string_view kMenuDeleteSelected = "Delete selected points";
inline constexpr std::string_view kMenuSetLoopStart = "Set loop start";
inline constexpr std::string_view kMenuSetLoopEnd = "Set loop end";
inline constexpr std::string_view kMenuSetSustain = "Set sustain";
inline constexpr std::string_view kMenuReset = "Reset";
inline constexpr std::string_view kMenuDuplicate = "Duplicate";
inline constexpr std::string_view kMenuHorizontalFlip = "Horizontal Flip";
inline constexpr std::string_view kMenuVerticalFlip = "Vertical Flip";
inline constexpr std::string_view kMenuSaveAs = "Save as...";
inline constexpr std::string_view kMenuCopyTo = "Copy to";
} // namespace Korvane::JuceKorvaneLib::FunctionWidgetNames
