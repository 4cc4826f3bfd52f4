#pragma once
// Framing of a MIDI System Exclusive body into a complete toolkit message.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Makes `body` start with 0xF0 (inserted when missing) and end with 0xF7 (always appended), and
/// answers the message of those bytes with time stamp 0. An empty body becomes F0 F7.
/// Keeps no state; any thread.
juce::MidiMessage BuildSysexMessage(std::vector<uint8_t>& body);

} // namespace Korvane::JuceKorvaneLib
