#pragma once
// The MIDI assignment manager seen through the links the output manager binds to it.

#include "Midi/IMidiAssignmentLinks.h"

namespace Korvane::JuceKorvaneLib
{
class MidiConfigManager;
}

namespace Korvane::WrapperLib
{
/// Answers IMidiAssignmentLinks from a MIDI assignment manager: `current` true reads its current
/// layout (the configuration named after a controller definition, whose RPN/NRPN entries marked
/// "send by action" are sent back), false its current configuration (the user's assignments that
/// bind hardware controls). Holds a reference only; message thread.
class MidiAssignmentLinks : public IMidiAssignmentLinks
{
public:
    explicit MidiAssignmentLinks(JuceKorvaneLib::MidiConfigManager& manager) : mManager(manager) {}

    std::string GetConfigName(bool current) const override;
    bool FindCCParam(bool current, int32_t key, int32_t& paramId) const override;
    /// The state is the takeover mode of the controller's slots of the current configuration.
    void SetCCState(int32_t controller, int32_t state) override;
    std::vector<SRpnAssignmentEntry> GetRpnEntries(bool current, bool nrpn) const override;

private:
    JuceKorvaneLib::MidiConfigManager& mManager;
};
} // namespace Korvane::WrapperLib
