#pragma once
// Names of the reserved parameters that the controller reacts to, one constant per name. A reserved parameter is an
// ordinary parameter of slot 0; an instrument that does not define a name never matches it.

namespace Korvane::WrapperLib::ReservedNames
{
// Blocks of consecutive ids that start at the named parameter.
constexpr const char* kKeyboardNote1 = "KeyboardNote1";           // 128 ids, one per MIDI note
constexpr const char* kNoteColor1 = "NoteColor1";                 // 128 ids, one per MIDI note
constexpr const char* kControllerTabSelect1 = "ControllerTabSelect1"; // 3 ids: Live, Part 1, Part 2
constexpr const char* kHardwareDisplayControl1 = "HardwareDisplayControl1"; // 8 ids

// Product parameters.
constexpr const char* kSplitPointSwap = "SplitPointSwap";
constexpr const char* kSplitPointMode = "SplitPointMode";
constexpr const char* kSlot1MidiChannel = "Slot1_MidiChannel";
constexpr const char* kSlot2MidiChannel = "Slot2_MidiChannel";
constexpr const char* kGuiSize = "GUI Size";
constexpr const char* kAntiAliasing = "Anti-aliasing";
constexpr const char* kFrameLimiter = "FrameLimiter";
constexpr const char* kTransposeMinus = "TransposeMinus";
constexpr const char* kTransposePlus = "TransposePlus";
constexpr const char* kMapControllerTab = "MapControllerTab";
constexpr const char* kMpeEnabled = "MPE_Enabled";
constexpr const char* kMpeGlobalChannel = "MPE_GlobalChannel";
constexpr const char* kMpeSlideCC = "MPE_SlideCC";
constexpr const char* kMpeNoteChannelsNb = "MPE_NoteChannelsNb";
constexpr const char* kMultiCore = "MultiCore";
constexpr const char* kLatencyUpdated = "LatencyUpdated";
constexpr const char* kUrlAudioStreamerPlay = "UrlAudioStreamerPlay";
constexpr const char* kFirstPlayableNote = "FirstPlayableNote";
constexpr const char* kSplitMode = "Split Mode";
constexpr const char* kSplitPoint = "Split Point";
constexpr const char* kBassOnOff = "Bass On/Off";
constexpr const char* kGreyKeys = "Grey Keys";
constexpr const char* kMidiMode = "MIDI Mode";
constexpr const char* kLowerSplit = "Lower Split";
constexpr const char* kUpperSplit = "Upper Split";
constexpr const char* kStandaloneTempo = "StandaloneTempo";
constexpr const char* kStandaloneTempoExternalSync = "StandaloneTempoExternalSync";
// Part parameters of the controller keyboard's two parts.
constexpr const char* kSlot1TransposeOctave = "Slot1_TransposeOctave";
constexpr const char* kSlot1Transpose = "Slot1_Transpose";
constexpr const char* kSlot1LowNote = "Slot1_LowNote";
constexpr const char* kSlot1HighNote = "Slot1_HighNote";
constexpr const char* kSlot2TransposeOctave = "Slot2_TransposeOctave";
constexpr const char* kSlot2Transpose = "Slot2_Transpose";
constexpr const char* kSlot2LowNote = "Slot2_LowNote";
constexpr const char* kSlot2HighNote = "Slot2_HighNote";

// Reserved VST parameters.
constexpr const char* kSelectPresetTimeout = "Select Preset Timeout";
constexpr const char* kBrowsePreset = "Browse Preset";
constexpr const char* kValidatePreset = "Validate Preset";
constexpr const char* kBrowseFilter = "Browse Filter";
constexpr const char* kValidateFilter = "Validate Filter";
constexpr const char* kSelectMultiFilter = "Select Multi Filter";
constexpr const char* kSelectClavixMk2Filter = "Select ClavixMk2 Filter";
constexpr const char* kPreviousPreset = "Previous Preset";
constexpr const char* kNextPreset = "Next Preset";
constexpr const char* kHwControllerShift = "HW Controller Shift";
constexpr const char* kOctMinus = "Oct Minus";
constexpr const char* kOctPlus = "Oct Plus";
constexpr const char* kClearFilters = "Clear Filters";
constexpr const char* kActiveFilterPreset = "Active Filter Preset";
constexpr const char* kActiveFilterCategory = "Active Filter Category";
constexpr const char* kBrowseBack = "Browse Back";
constexpr const char* kHardwareSaveControl = "HardwareSaveControl";
constexpr const char* kHardwareUndoControl = "HardwareUndoControl";
constexpr const char* kHardwareRedoControl = "HardwareRedoControl";
constexpr const char* kHardwareBackControl = "HardwareBackControl";
constexpr const char* kSendValuesToMidiController = "SendValuesToMIDIController";

// Reserved internal parameters.
constexpr const char* kMidiChannel = "MIDI Channel";
constexpr const char* kMidiAssign = "MIDI Assign";
constexpr const char* kMidiAssignTarget = "CurrentParamIdSelectedForMidiCCAssignment";
constexpr const char* kMidiController = "MIDI Controller";
constexpr const char* kMidiControllerName = "MidiControllerName";
constexpr const char* kEnableAccessibility = "EnableAccessibility";
constexpr const char* kMidiTakeOverMode = "MIDITakeOverMode";
constexpr const char* kHardwareDisplay = "Hardware Display";
constexpr const char* kHardwareClavixMk2FilterMode = "Hardware ClavixMk2 Filter Mode";
constexpr const char* kHardwareClavixMk2FilterDisplay = "Hardware ClavixMk2 Filter Display";
} // namespace Korvane::WrapperLib::ReservedNames
