#pragma once
// Parameter values as registered and non-registered parameter numbers of 14-bit data.

#include "Midi/OutputMidiManager.h"

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{
/// Converts a normalised parameter value (0 .. 1) into data below `range` through the
/// descriptor's mapping, range, flip and RPN scale factor (negative values as range - magnitude).
/// False, with a warning for a value outside 0 .. 1 (outside the mapping range for the raw LFO
/// polarity of old firmware), when `data` must not be used. Any thread.
bool ConvertParamValueToRpn(const ParamDescriptor& descriptor, uint16_t& data, const std::string& firmwareVersion,
                            uint32_t range, float value);

/// A normalised value (0 .. 1; NaN counts as 0) as 14-bit data: the nearest step of 1/16384,
/// at most 16383, so that 0.5 is the centre 8192 and 1.0 the top 16383, and the value that
/// NormalisedFrom14Bit reads goes out as the same data. Any thread.
uint16_t NormalisedTo14Bit(float value);
/// 14-bit data (the low 14 bits) as a normalised value: data / 16384, the top 16383 as 1.0 (so
/// 0, the centre 8192 and the top read as 0, 0.5 and 1 exactly). Any thread.
float NormalisedFrom14Bit(uint16_t data);

/// The rpn and nrpn action handler: CC 100/101 (or 98/99) with the action's item id, then CC 38
/// and CC 6 with the data, on channel 1.
void SendRPNOrNRPN(bool nrpn, const MidiOutputRef& port, const SMidiControllerAction& action,
                   const ParamValue& value, OutputMidiManager& manager);
} // namespace Korvane::WrapperLib
