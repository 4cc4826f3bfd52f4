#include "Midi/MidiAssignmentLinks.h"

#include "Midi/MidiConfigManager.h"

#include <algorithm>

namespace Korvane::WrapperLib
{
using JuceKorvaneLib::MidiAssignmentConfig;

std::string MidiAssignmentLinks::GetConfigName(bool current) const
{
    return mManager.GetCurrentMIDIConfig(current).GetName();
}

bool MidiAssignmentLinks::FindCCParam(bool current, int32_t key, int32_t& paramId) const
{
    const MidiAssignmentConfig& config = mManager.GetCurrentMIDIConfig(current);
    const auto found = config.ccAssignments.find(key);
    if (found == config.ccAssignments.end())
        return false;
    paramId = found->second.paramId;
    return true;
}

void MidiAssignmentLinks::SetCCState(int32_t controller, int32_t state)
{
    mManager.SetTakeoverOnAllChannels(state, controller);
}

std::vector<SRpnAssignmentEntry> MidiAssignmentLinks::GetRpnEntries(bool current, bool nrpn) const
{
    const MidiAssignmentConfig& config = mManager.GetCurrentMIDIConfig(current);
    const auto& table = nrpn ? config.nrpnAssignments : config.rpnAssignments;
    std::vector<SRpnAssignmentEntry> entries;
    for (const auto& [key, slot] : table)
        if (slot.sendByAction && slot.paramId != -1)
            entries.push_back({key, slot.paramId});
    // The table is a hash map: a stable order keeps the added actions independent of it.
    std::sort(entries.begin(), entries.end(),
              [](const SRpnAssignmentEntry& a, const SRpnAssignmentEntry& b) { return a.mKey < b.mKey; });
    return entries;
}
} // namespace Korvane::WrapperLib
