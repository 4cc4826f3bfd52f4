#pragma once
// The process-wide directory of MIDI ports: the platform's ports first, then the virtual ones.

#include "midi/MidiPort.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Korvane
{
class MidiPorts
{
public:
    /// The directory; built on first use with the JUCE and the virtual backend.
    static MidiPorts& Get();

    /// Replaces the backends (tests, tools). Ports already open stay open.
    void SetBackends(std::vector<std::shared_ptr<IMidiBackend>> backends);
    /// Restores the JUCE and virtual backends.
    void ResetBackends();

    std::vector<MidiPortInfo> ListInputs();
    std::vector<MidiPortInfo> ListOutputs();
    std::unique_ptr<MidiInputPort> OpenInput(const MidiPortInfo& info, MidiPortCallback* callback);
    std::unique_ptr<MidiOutputPort> OpenOutput(const MidiPortInfo& info);

private:
    MidiPorts();
    std::shared_ptr<IMidiBackend> Backend(int index);

    std::mutex mLock;
    std::vector<std::shared_ptr<IMidiBackend>> mBackends;
};
} // namespace Korvane
