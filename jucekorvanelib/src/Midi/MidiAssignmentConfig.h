#pragma once
// One MIDI assignment configuration (or controller-keyboard layout): which parameter each
// incoming controller, RPN and NRPN drives, with range and takeover, and the by-parameter index.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// What an incoming value does while the parameter and the controller disagree.
enum TakeoverMode : int32_t
{
    kTakeoverNone = 0,
    kTakeoverHook = 1,
    kTakeoverScale = 2,
    kTakeoverLegacyRelative = 3,
    kTakeoverKnob = 4,
    kTakeoverGlobal = 5
};

struct CCAssignment
{
    int32_t paramId = -1;
    int32_t isRelative = 0;
    uint8_t min = 0;
    uint8_t max = 127;
    int32_t takeover = kTakeoverNone;
    bool ignore = false;
    bool editable = false;
    bool nonExclusive = false;
};

struct RPNAssignment
{
    bool sendByAction = false;
    int32_t paramId = -1;
    uint16_t min = 0;
    uint16_t max = 16383;
    bool editable = false;
    bool nonExclusive = false;
};

/// Kinds of ParamAssignmentRef::kind.
enum AssignmentKind : int32_t
{
    kAssignmentCC = 0,
    kAssignmentRPN = 1,
    kAssignmentNRPN = 2
};

struct ParamAssignmentRef
{
    int32_t controllerKey = -1;
    int32_t kind = kAssignmentCC;
};

/// A plain value: copies copy every table. Not thread-safe; the manager serialises access.
class MidiAssignmentConfig
{
public:
    static constexpr int32_t kNbChannels = 16;
    static constexpr int32_t kNbControllersPerChannel = 130;
    static constexpr int32_t kNbAssignableControllers = kNbChannels * kNbControllersPerChannel;
    static constexpr std::size_t kNameSize = 128;

    MidiAssignmentConfig();

    /// Zeroes the name and empties the tables; the flags stay.
    void Clear();

    std::string GetName() const;
    /// Stores at most 127 characters.
    void SetName(const std::string& name);

    /// The CC slot's parameter, range (fractions of 127), relative flag and takeover; -1, 0, 1,
    /// false, 0 when there is no slot.
    void FindCCAssignment(int32_t controller, int32_t channel, int32_t& paramId, float& min, float& max, bool& relative,
                          int32_t& takeover) const;
    /// Assigns a parameter to a CC slot (exclusive unless non-exclusive slots say otherwise).
    void AssignCC(int32_t controller, int32_t channel, int32_t paramId, bool ignore);
    void UnassignCC(int32_t controller, int32_t channel);
    void UnassignRPN(int32_t number, int32_t channel, bool isNrpn);
    /// The exclusive-assignment rule for a parameter about to be assigned to (number, channel).
    void ReleaseParam(int32_t paramId, int32_t number, int32_t channel);
    /// Fractions 0..1, stored rounded to 0..127; nothing for an absent slot.
    void SetCCRange(int32_t controller, int32_t channel, float min, float max);
    std::vector<std::pair<int32_t, int32_t>> GetCCAssignmentsOfParam(int32_t paramId, bool onlyNonExclusive) const;
    std::vector<std::pair<int32_t, int32_t>> GetRPNAssignmentsOfParam(int32_t paramId, bool isNrpn,
                                                                      bool onlyNonExclusive) const;
    /// controller + channel * 130; an out-of-range input is an assertion failure (-1 when the
    /// assertion does not throw).
    static int32_t GetControllerIndex(int32_t controller, int32_t channel);

    static int32_t CCKey(int32_t controller, int32_t channel) { return controller + channel * kNbControllersPerChannel; }
    static int32_t RPNKey(int32_t number, int32_t channel) { return channel * 16384 + number; }
    /// Adds a by-parameter reference (the file reader uses it for slots it fills directly).
    void AddParamRef(int32_t paramId, int32_t key, int32_t kind);

    std::array<char, kNameSize> name {};
    std::unordered_map<int32_t, CCAssignment> ccAssignments;
    std::unordered_map<int32_t, RPNAssignment> rpnAssignments;
    std::unordered_map<int32_t, RPNAssignment> nrpnAssignments;
    std::unordered_multimap<int32_t, ParamAssignmentRef> assignmentsByParam;
    bool modified = false;
    bool readOnly = true;
    bool factory = false;

private:
    void EraseParamRef(int32_t paramId, int32_t key, int32_t kind);
    /// The slot of the CC table (kind CC), NRPN table (kind NRPN) or RPN table (any other kind)
    /// exists and is marked non-exclusive.
    bool IsNonExclusiveSlot(int32_t kind, int32_t key) const;
    const std::unordered_map<int32_t, RPNAssignment>& RpnTable(bool isNrpn) const
    {
        return isNrpn ? nrpnAssignments : rpnAssignments;
    }
};
} // namespace Korvane::JuceKorvaneLib
