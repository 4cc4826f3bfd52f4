#pragma once
// The names that the mapping widgets use: their layout elements and attributes, the widgets they
// look up in the layout, and the editor parameters they read and write.

namespace Korvane::WrapperLib::MappingWidgetNames
{
// Layout elements and attributes.
constexpr const char* kParamSelectorElement = "param-selector";
constexpr const char* kMacroContentPanelElement = "macro-content-panel";
constexpr const char* kParamAttribute = "param";
constexpr const char* kShowPopup = "show-popup";
constexpr const char* kMappingIndex = "mapping-index";
constexpr const char* kIndirection = "indirection";
constexpr const char* kShowPrefix = "show-prefix";
constexpr const char* kArrowColour = "arrow-color";

// Widgets of the macro panel; a row's number (from 1) follows the first part.
constexpr const char* kRowButton = "Macro Container ";
constexpr const char* kRowMinKnob = "Macro Min ";
constexpr const char* kRowMaxKnob = "Macro Max ";
constexpr const char* kKnobSuffix = " Knob";
constexpr const char* kRowEnvelope = "Macro Envelope ";
constexpr const char* kMacroViewSuffix = " Macro View";
constexpr const char* kEditorSuffix = " Editor";
constexpr const char* kMacroPanel = "macroPanel";
constexpr const char* kToolbarMacro = "Toolbar_Macros ";
constexpr const char* kSliderSuffix = " Slider";
constexpr const char* kInfoMacro = "Info Macro ";
constexpr const char* kMacro = "Macro ";
constexpr const char* kNameSuffix = " Name";
constexpr const char* kAddDestination = "Panel Macro Add Destination";

// Signals and slots.
constexpr const char* kOpenMacroPanel = "OpenMacroPanel";
constexpr const char* kCloseMacroPanel = "CloseMacroPanel";
constexpr const char* kOpenEditViewPanel = "OpenEditViewPanel";
constexpr const char* kQuitAssignMode = "QuitAssignMode";
constexpr const char* kSetParamDefined = "SetParamDefined";
constexpr const char* kSetAssociatedMacroDefined = "SetAssociatedMacroDefined";
constexpr const char* kSetNbDiscretizationSteps = "SetNbDiscretizationSteps";
constexpr const char* kSetBipolar = "SetBipolar";
constexpr const char* kEnableClick = "EnableClick";
constexpr const char* kReset = "Reset";

// Editor parameters of slot 0.
constexpr const char* kMapAssignModeOn = "MapAssignModeOn";
constexpr const char* kMacroEdited = "Macro Edited";
constexpr const char* kCurrentMapAssignTarget = "CurrentMapAssignTargetParamId";
constexpr const char* kMacroAssignedParamIdChanged = "MacroAssignedParamIdChanged";
constexpr const char* kMidiAssign = "MIDI Assign";
constexpr const char* kSelectedForMidiCCAssignment = "CurrentParamIdSelectedForMidiCCAssignment";

// Menu texts.
constexpr const char* kNoTarget = "-";
constexpr const char* kAssign = "Assign";
constexpr const char* kEmptyTarget = "Empty";
constexpr const char* kDelete = "Delete";
constexpr const char* kMainMenu = "Main";
constexpr const char* kPart1Menu = "Part 1";
constexpr const char* kPart2Menu = "Part 2";
} // namespace Korvane::WrapperLib::MappingWidgetNames
