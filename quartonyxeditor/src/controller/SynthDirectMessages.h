#pragma once
// The channel messages that carry the expressive and MPE parameters to the synthesizer.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::QuartonyxEditor::SynthDirectMessages
{

/// 7-bit data of a normalised value: truncate(x x 127), within 0..127.
uint8_t To7Bit(float value);
/// 14-bit data of a normalised value: round(x x 16384) within 0..16383, so that 0.5 is the
/// centre 8192 and 1.0 the top 16383.
uint16_t To14Bit(float value);

/// The message bytes for a parameter of that name at value x (0..1), empty when the name is
/// not one of the directly sent parameters: "Aft_Para" (channel pressure), "PitchBend",
/// "PolyphonicAfterTouch" (on `lastNote`), the performance section's wheel and pedals as their
/// standard controllers ("Modwheel" CC 1, "Exp_Pedal_1" CC 11 expression, "Exp_Pedal_2" CC 4
/// foot controller), and "MPE_Aftertouch_n", "MPE_PitchBend_n", "MPE_Brightness_n" (CC 74) on
/// MIDI channel n + 1 (n 0..15; other suffixes send nothing).
std::vector<uint8_t> Build(const std::string& name, float value, uint8_t lastNote);

/// Whether a parameter of that name is one of the performance section's controls that Build
/// gives a message for (aftertouch, pitch bend, the wheel and the two pedals).
bool IsPerformanceControl(const std::string& name);

} // namespace Korvane::QuartonyxEditor::SynthDirectMessages
