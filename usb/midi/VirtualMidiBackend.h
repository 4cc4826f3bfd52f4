#pragma once
// Virtual MIDI ports served by other processes (the synthesizer simulator) over Unix-domain
// sockets in a private folder. They are listed beside the platform's ports and carry the USB
// identity of the device they stand for.

#include "midi/MidiPort.h"

#include <cstddef>
#include <string>

namespace Korvane
{
class VirtualMidiBackend : public IMidiBackend
{
public:
    /// `folder` empty: VirtualMidi::DefaultFolder(), read at every listing.
    explicit VirtualMidiBackend(std::string folder = {});

    std::vector<MidiPortInfo> ListInputs() override;
    std::vector<MidiPortInfo> ListOutputs() override;
    std::unique_ptr<MidiInputPort> OpenInput(const MidiPortInfo& info, MidiPortCallback* callback) override;
    std::unique_ptr<MidiOutputPort> OpenOutput(const MidiPortInfo& info) override;

    /// Joins the reading threads of ports stopped from their own callback (each ends once its
    /// callback returns; the module joins them when it goes in any case). Answers their count.
    /// Never from such a callback.
    static std::size_t JoinEndedPortThreads();

private:
    std::string Folder() const;
    std::string mFolder;
};
} // namespace Korvane
