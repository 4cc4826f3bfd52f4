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

/// trunc(x * count) limited to 0 .. count - 1.
int32_t MidiActionStepValue(float x, int32_t count);
} // namespace Korvane::WrapperLib
