#pragma once
// The handlers of controller item actions: for each (kind, protocol version) the bytes that an
// action sends for a value.

#include "Midi/OutputMidiManager.h"

namespace Korvane::WrapperLib
{
/// Sends an action's messages for a value. Runs inside the manager's port lock.
using MidiActionHandler = void (*)(const MidiOutputRef& port, const SMidiControllerAction& action,
                                   const ParamValue& value, OutputMidiManager& manager);

/// The handler of a kind (0..10) for a protocol version (1..3), or null when there is none.
MidiActionHandler GetMidiActionHandler(uint64_t kind, uint64_t version);

/// The frame of the text form of a screen message (lcd, version 2): the value's bytes, each with
/// its high bit cleared, at most 99 of them; empty when there is nothing to show.
std::vector<uint8_t> BuildDisplayStringFrame(const SMidiControllerAction& action, const ParamValue& value,
                                             int32_t patchIdGlobal);

/// trunc(x * count) limited to 0 .. count - 1.
int32_t MidiActionStepValue(float x, int32_t count);
} // namespace Korvane::WrapperLib
