#pragma once
// The VST2 binary interface between a host and a plug-in, as far as this system uses it: the
// effect record, the host callback, the dispatcher and host opcodes, MIDI events. Written from
// the published binary layout (plain C structures, 64-bit Linux).

#include <cstdint>

namespace Korvane::Vst2
{
struct AEffect;

/// The host's callback: (effect, opcode, index, value, pointer, option) → answer.
using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);

/// Four characters as a big-endian 32-bit number (first character in the highest byte).
constexpr int32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<int32_t>((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d)));
}

inline constexpr int32_t kEffectMagic = FourCC('V', 's', 't', 'P');

/// The effect record that the plug-in hands to the host.
struct AEffect
{
    int32_t magic = kEffectMagic;
    DispatcherProc dispatcher = nullptr;
    ProcessProc process = nullptr;              // accumulating process, unused
    SetParameterProc setParameter = nullptr;
    GetParameterProc getParameter = nullptr;
    int32_t numPrograms = 0;
    int32_t numParams = 0;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    int32_t flags = 0;
    intptr_t reserved1 = 0;
    intptr_t reserved2 = 0;
    int32_t initialDelay = 0;
    int32_t realQualities = 0;
    int32_t offQualities = 0;
    float ioRatio = 1.0f;
    void* object = nullptr;                     // the plug-in's own object
    void* user = nullptr;                       // the host's
    int32_t uniqueID = 0;
    int32_t version = 0;
    ProcessProc processReplacing = nullptr;
    ProcessDoubleProc processDoubleReplacing = nullptr;
    char future[56] = {};
};

/// Effect flags.
enum EffectFlags : int32_t
{
    kFlagHasEditor = 1 << 0,
    kFlagCanReplacing = 1 << 4,
    kFlagProgramChunks = 1 << 5,
    kFlagIsSynth = 1 << 8,
    kFlagNoSoundInStop = 1 << 9,
};

/// Dispatcher opcodes (host → plug-in).
enum EffectOpcode : int32_t
{
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effGetProgramNameIndexed = 29,
    effGetPlugCategory = 35,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effStartProcess = 71,
    effStopProcess = 72,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

/// Host opcodes (plug-in → host).
enum HostOpcode : int32_t
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterIdle = 3,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

/// Plug-in categories answered to effGetPlugCategory.
enum PlugCategory : int32_t
{
    kCategoryEffect = 1,
    kCategorySynth = 2,
};

/// Text widths of the dispatcher's string answers (without the terminator).
inline constexpr int32_t kMaxParamTextLength = 8;
/// A parameter's name: the format says 8 characters, hosts read 32 in practice (and give room for them).
inline constexpr int32_t kMaxParamNameLength = 32;
inline constexpr int32_t kMaxParamLabelLength = 63;      ///< ParameterProperties::label
inline constexpr int32_t kMaxParamShortLabelLength = 7;  ///< ParameterProperties::shortLabel
inline constexpr int32_t kMaxEffectNameLength = 32;
inline constexpr int32_t kMaxProgramNameLength = 24;
inline constexpr int32_t kMaxVendorTextLength = 64;
inline constexpr int32_t kMaxProductTextLength = 64;
inline constexpr int32_t kVstVersion = 2400;

/// One event of a host block.
struct Event
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

/// A MIDI event (type 1).
struct MidiEvent
{
    int32_t type;            // 1
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
inline constexpr int32_t kMidiEventType = 1;

/// The events of a block, handed over with effProcessEvents.
struct Events
{
    int32_t numEvents;
    intptr_t reserved;
    Event* events[2];         // numEvents pointers in fact
};

/// Editor rectangle answered to effEditGetRect.
/// A parameter's properties (effGetParameterProperties): hosts read the whole name from `label`.
struct ParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[64];
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[8];
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[24];
    char future[16];
};

/// ParameterProperties::flags.
enum ParameterFlags : int32_t
{
    kParameterIsSwitch = 1 << 0,
    kParameterUsesIntegerMinMax = 1 << 1,
    kParameterUsesFloatStep = 1 << 2,
    kParameterUsesIntStep = 1 << 3,
};

struct Rect
{
    int16_t top, left, bottom, right;
};
} // namespace Korvane::Vst2
