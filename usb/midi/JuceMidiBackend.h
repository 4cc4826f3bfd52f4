#pragma once
// The platform's MIDI ports through JUCE (ALSA on Linux where the machine has a sequencer).

#include "midi/MidiPort.h"

namespace Korvane
{
class JuceMidiBackend : public IMidiBackend
{
public:
    std::vector<MidiPortInfo> ListInputs() override;
    std::vector<MidiPortInfo> ListOutputs() override;
    std::unique_ptr<MidiInputPort> OpenInput(const MidiPortInfo& info, MidiPortCallback* callback) override;
    std::unique_ptr<MidiOutputPort> OpenOutput(const MidiPortInfo& info) override;
};
} // namespace Korvane
