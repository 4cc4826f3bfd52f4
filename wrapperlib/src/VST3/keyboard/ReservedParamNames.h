#pragma once
// The names of the reserved parameters: controls and switches that the controller itself looks
// up in every instrument. Each slot resolves these names into ids when its parameters are made;
// a name the instrument lacks resolves to the no-parameter id.

#include "Params/InternalParamIds.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// Product parameters: editor switches, part settings, MPE and key-light controls.
extern const std::array<const char*, 67> ProductParamNames;
/// Host-visible controls of an attached controller keyboard.
extern const std::array<const char*, 34> ReservedVstParamNames;
/// Internal parameters of the MIDI side, the hardware display and the engine.
extern const std::array<const char*, 22> ReservedInternalParamNames;

/// The host's MIDI controllers a slot binds to parameters of these names, in binding order.
extern const std::array<const char*, 14> Vst3ControllerParamNames;

/// Indexes into the tables above, for the names the controller code uses.
enum ProductParamIndex : std::size_t
{
    kProductKeyboardNote1 = 0,
    kProductGuiSize = 15,
    kProductMono = 38,
    kProductMonoInput = 39,
    kProductMonoOutput = 40,
    kProductMacroEdited = 42,
};
enum ReservedInternalParamIndex : std::size_t
{
    kReservedInternalMidiAssign = 0,
    kReservedInternalMidiChannel = 1,
    kReservedInternalMidiController = 5,
    kReservedInternalGuiVisible = 12,
};

/// The ids of the reserved names in one slot of one parameter set (kNoParamId for a name the
/// slot's instrument does not define).
struct ReservedParamIds
{
    ReservedParamIds() { Clear(); }
    void Clear()
    {
        mProduct.fill(kNoParamId);
        mVst.fill(kNoParamId);
        mInternal.fill(kNoParamId);
    }
    std::array<uint32_t, 67> mProduct;
    std::array<uint32_t, 34> mVst;
    std::array<uint32_t, 22> mInternal;
};

/// Resolves every reserved name for `slot` holding `instrumentId` (0: all absent).
void ResolveReservedParamIds(ReservedParamIds& ids, uint32_t instrumentId, uint32_t slot);
} // namespace Korvane::WrapperLib
