#pragma once
// Reader of the VST2 state containers that hosts keep when a project moves from the VST2 to the
// VST3 version of a plug-in: an optional "VstW" header, then a "CcnK" bank ("FBCh" opaque chunk,
// "FxBk" programs) or program ("FPCh" opaque chunk, "FxCk" parameters). Big-endian throughout.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Platform
{
/// What a VST2 state container holds.
struct Vst2State
{
    struct Program
    {
        std::string name;
        std::vector<float> values;   // "FxCk" programs
        std::string chunk;           // "FPCh" programs
    };

    bool isBank = false;
    int32_t fxId = 0;                // the VST2 unique id of the plug-in that wrote it
    int32_t fxVersion = 0;
    int32_t currentProgram = 0;
    std::string chunk;               // the opaque state: the bank chunk, or the current program's chunk
    std::vector<Program> programs;
};

/// Recognises and reads a container. False (with `state` untouched) when `bytes` is not one, or
/// is one whose sizes and counts do not fit in `bytes`.
bool ReadVst2State(std::string_view bytes, Vst2State& state);
} // namespace Korvane::Platform
