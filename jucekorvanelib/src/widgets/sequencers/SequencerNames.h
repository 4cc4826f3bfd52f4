#pragma once
// The layout vocabulary of the note and sequence widgets. Compile-time constants, so that no
// widget depends on another unit being initialised first.

#include <array>
#include <cstdint>
#include <string_view>

namespace Korvane::JuceKorvaneLib::WidgetUnitNames
{
/// The piano roll and its float-parameter forms.
namespace PianoRoll
{
inline constexpr std::string_view kCurrentEditedNoteOn = "CurrentEditedNoteOn";
inline constexpr std::string_view kCurrentEditedLength = "CurrentEditedLength";
inline constexpr std::string_view kCurrentEditedParam1 = "CurrentEditedParam1";
inline constexpr std::string_view kCurrentEditedParam2 = "CurrentEditedParam2";
inline constexpr std::string_view kCurrentEditedStepInfo = "CurrentEditedStepInfo";
inline constexpr std::string_view kCurrentStepChanged = "CurrentStepChanged";
inline constexpr std::string_view kCurrentEditedLengthChanged = "CurrentEditedLengthChanged";
inline constexpr std::string_view kCurrentEditedParam1Changed = "CurrentEditedParam1Changed";
inline constexpr std::string_view kCurrentEditedParam2Changed = "CurrentEditedParam2Changed";
inline constexpr std::string_view kParam1TrackChanged = "Param1TrackChanged";
inline constexpr std::string_view kMultiSelect = "multi-select";
inline constexpr std::string_view kFreeDraw = "free-draw";
inline constexpr std::string_view kEnableDragTopStep = "enable-drag-top-step";
inline constexpr std::string_view kResetParam2 = "reset-param2";
inline constexpr std::string_view kBgDark = "bg-dark";
inline constexpr std::string_view kBgLight = "bg-light";
inline constexpr std::string_view kColInactiveColor = "col-inactive-color";
inline constexpr std::string_view kLinesColor = "lines-color";
inline constexpr std::string_view kStepsColor = "steps-color";
inline constexpr std::string_view kEditedNoteColor = "edited-note-color";
inline constexpr std::string_view kTrackLengthColor = "track-length-color";
inline constexpr std::string_view kPlaybackLineColor = "playback-line-color";
inline constexpr std::string_view kEnableStepEdit = "enable-step-edit";
inline constexpr std::string_view kShowParamInStep = "show-param-in-step";
inline constexpr std::string_view kShowSelectedStep = "show-selected-step";
inline constexpr std::string_view kShowParam1AsNote = "show-param1-as-note";
inline constexpr std::string_view kShowParam2AsVelocity = "show-param2-as-velocity";
inline constexpr std::string_view kMaxStepsPerColumn = "max-steps-per-column";
inline constexpr std::string_view kColorKeyRows = "color-key-rows";
inline constexpr std::string_view kColorKeyRowsOffset = "color-key-rows-offset";
inline constexpr std::string_view kParam1DefaultVal = "param1-default-val";
inline constexpr std::string_view kParam2DefaultVal = "param2-default-val";
inline constexpr std::string_view kParam1Sensitivity = "param1-sensitivity";
inline constexpr std::string_view kParam2Sensitivity = "param2-sensitivity";
inline constexpr std::string_view kLengthInHalfSteps = "length-in-half-steps";
inline constexpr std::string_view kEnableDelKey = "enable-del-key";
inline constexpr std::string_view kEnableSelectAll = "enable-select-all";
inline constexpr std::string_view kEnableNotesResizing = "enable-notes-resizing";
inline constexpr std::array<std::string_view, 9> kRoles {"IsRunning", "PositionPointerCurrentStep", "PositionPointerInStep", "SequencerState", "SequencerParam1State", "SequencerParam2State", "TrackLength", "SequencerPolyrhythm", "OnOff"};
inline constexpr std::string_view kRowsCount = "rows-count";
inline constexpr std::string_view kStepsCount = "steps-count";
inline constexpr std::string_view kEdit = "edit";
inline constexpr std::string_view kParamType = "param-type";
// Values of "param-type".
inline constexpr std::string_view kFloat = "float";
inline constexpr std::string_view kData = "data";
} // namespace PianoRoll

/// The ribbon strip.
namespace Ribbon
{
inline constexpr std::string_view kRibbon = "ribbon";
} // namespace Ribbon

/// The scale selector.
namespace Scales
{
inline constexpr std::string_view kScales = "scales";
inline constexpr std::string_view kUserScaleData = "user-scale-data";
inline constexpr std::string_view kScalePreset = "scale-preset";
inline constexpr std::string_view kScalesToUse = "scales-to-use";
inline constexpr std::string_view kCustom = "Custom";
} // namespace Scales

/// The row of partial buttons (it also reads the shared selection names of the list widgets).
namespace PartialSelector
{
inline constexpr std::string_view kPartialSelector = "partialselector";
inline constexpr std::string_view kFlasherPrefix = "flash-box-opt-";
inline constexpr std::string_view kNbPartial = "nb-partial";
inline constexpr std::string_view kFlashPartial = "flash-partial";
inline constexpr std::string_view kUsesAlphas = "uses-alphas";
inline constexpr std::string_view kPartialDefaultColor = "partial-default-color";
inline constexpr std::string_view kPartialHoverColor = "partial-hover-color";
inline constexpr std::string_view kPartialSelectedColor = "partial-selected-color";
inline constexpr std::string_view kPartialActiveColor = "partial-active-color";
inline constexpr std::string_view kPartialImgPath = "partial-img-path";
inline constexpr std::string_view kPartialDefaultImg = "partial-default-img";
inline constexpr std::string_view kPartialSelectedImg = "partial-selected-img";
inline constexpr std::string_view kPartialDisabledImg = "partial-disabled-img";
inline constexpr std::string_view kPartialActiveImg = "partial-active-img";
inline constexpr std::string_view kPartialSelectLastActive = "PartialSelect_LastActive";
inline constexpr std::string_view kPartialSelectUpdateItemStatus = "PartialSelect_UpdateItemStatus";
inline constexpr std::string_view kPartialSelectSendAllStatus = "PartialSelect_SendAllStatus";
inline constexpr std::string_view kPartialSelectBlink = "PartialSelect_Blink";
inline constexpr std::string_view kPartialSelectBlinkActive = "PartialSelect_BlinkActive";
inline constexpr std::string_view kPartialSelectItemStatus = "PartialSelect_ItemStatus";
inline constexpr std::string_view kPartialSelectLastActiveSignal = "PartialSelect_LastActiveSignal";
} // namespace PartialSelector
} // namespace Korvane::JuceKorvaneLib::WidgetUnitNames
