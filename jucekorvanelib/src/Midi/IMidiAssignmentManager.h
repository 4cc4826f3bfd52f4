#pragma once
// What the GUI asks of the MIDI assignment manager.

#include <string>

namespace Korvane::JuceKorvaneLib
{

/// The MIDI assignment manager as the layout builder sees it.
class IMidiAssignmentManager
{
public:
    virtual ~IMidiAssignmentManager() = default;
    /// Whether its configuration has this many channels and controllers per channel.
    virtual bool CheckConfig(int channels, int controllersPerChannel) const
    {
        return channels == 16 && controllersPerChannel == 130;
    }
    /// Name of the current MIDI configuration; empty before any selection.
    virtual std::string GetCurrentConfigName() const { return {}; }
};

} // namespace Korvane::JuceKorvaneLib
