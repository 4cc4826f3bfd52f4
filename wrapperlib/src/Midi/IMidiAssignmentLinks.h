#pragma once
// What the MIDI output manager reads of the MIDI assignment to bind controller definitions to it.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
/// One enabled RPN or NRPN assignment: key channel * 16384 + number, and its parameter.
struct SRpnAssignmentEntry
{
    int32_t mKey = 0;
    int32_t mParamId = -1;
};

/// The MIDI assignment manager as the output manager uses it. `current` chooses between the
/// manager's two configurations (true: the one whose RPN/NRPN tables are sent back; false: the
/// one whose control changes bind hardware controls). Message thread.
class IMidiAssignmentLinks
{
public:
    virtual ~IMidiAssignmentLinks() = default;

    /// Name of the configuration.
    virtual std::string GetConfigName(bool current) const = 0;
    /// The parameter assigned to a control-change key (CC + channel * 130), or -1 when the key has
    /// no slot.
    virtual bool FindCCParam(bool current, int32_t key, int32_t& paramId) const = 0;
    /// Marks a controller number with an assignment state on all 16 channels.
    virtual void SetCCState(int32_t controller, int32_t state) = 0;
    /// Enabled entries of the RPN table, or of the NRPN table.
    virtual std::vector<SRpnAssignmentEntry> GetRpnEntries(bool current, bool nrpn) const = 0;
};
} // namespace Korvane::WrapperLib
