#include "VST3/keyboard/ReservedParamNames.h"

#include "Params/InstrumentParamDescArray.h"

namespace Korvane::WrapperLib
{
const std::array<const char*, 67> ProductParamNames {
    "KeyboardNote1",         // 0: first of 128 note parameters
    "NoteColor1",            // first of 128 key-light colours
    "Slot1_MidiChannel",
    "Slot2_MidiChannel",
    "Slot1_Transpose",
    "Slot2_Transpose",
    "Slot1_TransposeOctave",
    "Slot2_TransposeOctave",
    "Slot1_LowNote",
    "Slot2_LowNote",
    "Slot1_HighNote",        // 10
    "Slot2_HighNote",
    "SlotActive1",
    "SlotActive2",
    "SlotActive3",
    "GUI Size",
    "Anti-aliasing",
    "FrameLimiter",
    "TransposeMinus",
    "TransposePlus",
    "ControllerTabSelect1",  // 20: first of 3 part buttons
    "MapControllerTab",
    "PartShortcutPressed",
    "MPE_Enabled",
    "MPE_GlobalChannel",
    "MPE_SlideCC",
    "MPE_NoteChannelsNb",
    "MultiCore",
    "LatencyUpdated",
    "UrlAudioStreamerPlay",
    "FirstPlayableNote",     // 30
    "Split Mode",
    "Split Point",
    "Bass On/Off",
    "Grey Keys",
    "MIDI Mode",
    "Lower Split",
    "Upper Split",
    "Mono",
    "MonoInput",
    "MonoOutput",            // 40
    "MonoToStereo",
    "Macro Edited",
    "SplitPointSwap",
    "SplitPointMode",
    "HardwareDisplayControl1", // first of 8 display buttons
    "HardwareVersion",
    "HardwareUndoLEDControl",
    "HardwareSaveLEDControl",
    "HardwareRedoLEDControl",
    "HardwarePartLEDControl", // 50
    "SlotTransfer",
    "Slot1_Volume",
    "Slot2_Volume",
    "Slot1_Pan",
    "Slot2_Pan",
    "Slot1_Mute",
    "Slot2_Mute",
    "Slot1_Solo",
    "Slot2_Solo",
    "Slot1_Sustain",         // 60
    "Slot2_Sustain",
    "Slot1_Bend",
    "Slot2_Bend",
    "Slot1_ModWheel",
    "Slot2_ModWheel",
    "Panel Layout",          // 66
};

const std::array<const char*, 34> ReservedVstParamNames {
    "Select Preset Timeout", // 0
    "Browse Preset",
    "Validate Preset",
    "Browse Filter",
    "Validate Filter",
    "Select Multi Filter",
    "Select ClavixMk2 Filter",
    "Previous Preset",
    "Next Preset",
    "HW Controller Shift",
    "Oct Minus",             // 10
    "Oct Plus",
    "Clear Filters",
    "Active Filter Preset",
    "Active Filter Category",
    "Browse Back",
    "HardwareSaveControl",
    "HardwareUndoControl",
    "HardwareRedoControl",
    "HardwareBackControl",
    "SendValuesToMIDIController", // 20
    "Play",
    "Stop",
    "Record",
    "Loop",
    "Metronome",
    "Tap Tempo",
    "Quantize",
    "Browse Category",
    "Validate Category",
    "Select Bank",           // 30
    "Select Folder",
    "Favorite",
    "Preset Preview",        // 33
};

const std::array<const char*, 22> ReservedInternalParamNames {
    "MIDI Assign",           // 0
    "MIDI Channel",
    "CPU",
    "ParamIdMidiAssignmentChanged",
    "CurrentParamIdSelectedForMidiCCAssignment",
    "MIDI Controller",
    "MidiControllerName",
    "Hardware Display",
    "Preview Mode",
    "Hardware ClavixMk2 Filter Display",
    "Hardware ClavixMk2 Filter Mode", // 10
    "MIDITakeOverMode",
    "GUI Visible",
    "PluginHostType",
    "PolyLimiter",
    "PolyBudget",
    "PolyMaxAllowedCPU",
    "EnableAccessibility",
    "HardwareMappingChanged",
    "PresetLoading",
    "MapAssignModeOn",       // 20
    "Panic",
};

const std::array<const char*, 14> Vst3ControllerParamNames {
    "VST3_PitchBend",          "VST3_AfterTouch",         "VST3_CtrlSustainOnOff", "VST3_CtrlSustenutoOnOff",
    "VST3_CtrlSoftPedalOnOff", "VST3_CtrlExpression",     "VST3_CtrlModWheel",     "VST3_CtrlBreath",
    "VST3_CtrlAllNotesOff",    "VST3_CtrlAllSoundsOff",   "VST3_CtrlOmniModeOff",  "VST3_CtrlOmniModeOn",
    "VST3_CtrlPolyModeOnOff",  "VST3_CtrlPolyModeOn",
};

namespace
{
template <std::size_t N>
void Resolve(std::array<uint32_t, N>& ids, const std::array<const char*, N>& names, uint32_t instrumentId,
             uint32_t slot)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        const auto id = instrumentId != 0 ? InstrumentParamDescArray::FindParamIdByName(instrumentId, names[i])
                                          : std::nullopt;
        ids[i] = id ? InternalParamIds::MakeSlotId(*id, slot) : kNoParamId;
    }
}
} // namespace

void ResolveReservedParamIds(ReservedParamIds& ids, uint32_t instrumentId, uint32_t slot)
{
    Resolve(ids.mProduct, ProductParamNames, instrumentId, slot);
    Resolve(ids.mVst, ReservedVstParamNames, instrumentId, slot);
    Resolve(ids.mInternal, ReservedInternalParamNames, instrumentId, slot);
}
} // namespace Korvane::WrapperLib
