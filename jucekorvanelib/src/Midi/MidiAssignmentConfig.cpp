#include "Midi/MidiAssignmentConfig.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// Logs an assertion failure of the assignment checks and raises it.
void AssertFail(const char* expression, int line, const char* message)
{
    CLog::GetInstance()->LogFormat("internal", 8, kLogError, "assert fail  => ", expression, "\n",
                                   "at file : IMidiAssignmentManager:", line, "\n", message);
    CLog::GetInstance()->RaiseAssert("internal", 8, expression, std::strlen(expression));
}
} // namespace

MidiAssignmentConfig::MidiAssignmentConfig()
{
    ccAssignments.max_load_factor(1.0f);
    rpnAssignments.max_load_factor(1.0f);
    nrpnAssignments.max_load_factor(1.0f);
    assignmentsByParam.max_load_factor(1.0f);
}

void MidiAssignmentConfig::Clear()
{
    name.fill(0);
    ccAssignments.clear();
    rpnAssignments.clear();
    nrpnAssignments.clear();
    assignmentsByParam.clear();
}

std::string MidiAssignmentConfig::GetName() const
{
    return std::string(name.data(), strnlen(name.data(), kNameSize));
}

void MidiAssignmentConfig::SetName(const std::string& text)
{
    name.fill(0);
    std::memcpy(name.data(), text.data(), std::min(text.size(), kNameSize - 1));
}

void MidiAssignmentConfig::FindCCAssignment(int32_t controller, int32_t channel, int32_t& paramId, float& min,
                                            float& max, bool& relative, int32_t& takeover) const
{
    const auto found = ccAssignments.find(CCKey(controller, channel));
    if (found == ccAssignments.end())
    {
        paramId = -1;
        min = 0.0f;
        max = 1.0f;
        relative = false;
        takeover = 0;
        return;
    }
    const CCAssignment& slot = found->second;
    paramId = slot.paramId;
    min = static_cast<float>(slot.min) / 127.0f;
    max = static_cast<float>(slot.max) / 127.0f;
    relative = slot.isRelative != 0;
    takeover = slot.takeover;
}

void MidiAssignmentConfig::AddParamRef(int32_t paramId, int32_t key, int32_t kind)
{
    assignmentsByParam.emplace(paramId, ParamAssignmentRef {key, kind});
}

void MidiAssignmentConfig::EraseParamRef(int32_t paramId, int32_t key, int32_t kind)
{
    auto range = assignmentsByParam.equal_range(paramId);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.controllerKey == key && it->second.kind == kind)
        {
            assignmentsByParam.erase(it);
            return;
        }
}

void MidiAssignmentConfig::AssignCC(int32_t controller, int32_t channel, int32_t paramId, bool ignore)
{
    UnassignCC(controller, channel);
    ReleaseParam(paramId, controller, channel);
    const int32_t key = CCKey(controller, channel);
    AddParamRef(paramId, key, kAssignmentCC);
    auto found = ccAssignments.find(key);
    if (found != ccAssignments.end())
    {
        found->second.paramId = paramId;
        found->second.isRelative = 0;
    }
    else
    {
        CCAssignment slot;
        slot.paramId = paramId;
        found = ccAssignments.emplace(key, slot).first;
    }
    found->second.min = 0;
    found->second.max = 127;
    found->second.ignore = ignore;
}

void MidiAssignmentConfig::UnassignCC(int32_t controller, int32_t channel)
{
    const int32_t key = CCKey(controller, channel);
    const auto found = ccAssignments.find(key);
    if (found == ccAssignments.end() || found->second.ignore)
        return;
    const int32_t paramId = found->second.paramId;
    if (found->second.editable || found->second.nonExclusive)
        found->second.paramId = -1;
    else
        ccAssignments.erase(found);
    EraseParamRef(paramId, key, kAssignmentCC);
}

void MidiAssignmentConfig::UnassignRPN(int32_t number, int32_t channel, bool isNrpn)
{
    auto& table = isNrpn ? nrpnAssignments : rpnAssignments;
    const int32_t key = RPNKey(number, channel);
    const auto found = table.find(key);
    if (found == table.end())
        return;
    const int32_t paramId = found->second.paramId;
    if (found->second.editable || found->second.nonExclusive)
        found->second.paramId = -1;
    else
        table.erase(found);
    EraseParamRef(paramId, key, isNrpn ? kAssignmentNRPN : kAssignmentRPN);
}

bool MidiAssignmentConfig::IsNonExclusiveSlot(int32_t kind, int32_t key) const
{
    if (kind == kAssignmentCC)
    {
        const auto slot = ccAssignments.find(key);
        return slot != ccAssignments.end() && slot->second.nonExclusive;
    }
    const auto& table = RpnTable(kind == kAssignmentNRPN);
    const auto slot = table.find(key);
    return slot != table.end() && slot->second.nonExclusive;
}

void MidiAssignmentConfig::ReleaseParam(int32_t paramId, int32_t number, int32_t channel)
{
    // A removal erases no non-exclusive slot, changes no flag and takes away no reference of a
    // non-exclusive slot. So the non-exclusive assignments of each kind, and whether the incoming
    // slot is non-exclusive, stay the same through the pass: they are read once, before anything
    // goes, and the pass costs one look-up per reference.
    struct Entry
    {
        ParamAssignmentRef ref;
        int32_t kind; // the kind whose table and list decide: a kind other than CC and NRPN is RPN
        bool listed;  // the reference's own slot is among the kind's non-exclusive assignments
    };
    std::vector<Entry> entries;
    std::array<bool, 3> anyListed {};
    const auto range = assignmentsByParam.equal_range(paramId);
    for (auto it = range.first; it != range.second; ++it)
    {
        const ParamAssignmentRef& ref = it->second;
        const int32_t kind = ref.kind == kAssignmentCC || ref.kind == kAssignmentNRPN ? ref.kind : kAssignmentRPN;
        const bool listed = ref.kind == kind && IsNonExclusiveSlot(kind, ref.controllerKey);
        entries.push_back({ref, kind, listed});
        anyListed[static_cast<std::size_t>(kind)] = anyListed[static_cast<std::size_t>(kind)] || listed;
    }
    // A reference of another kind (none of this class's own) is listed through an RPN reference
    // to the same slot.
    for (Entry& entry : entries)
        if (entry.ref.kind != entry.kind)
            entry.listed = std::any_of(entries.begin(), entries.end(), [&entry](const Entry& other) {
                return other.ref.kind == entry.kind && other.ref.controllerKey == entry.ref.controllerKey &&
                       other.listed;
            });
    // A non-exclusive incoming slot keeps the references of its kind, where the kind has a
    // non-exclusive assignment at all.
    std::array<bool, 3> keepKind {};
    for (const int32_t kind : {kAssignmentCC, kAssignmentRPN, kAssignmentNRPN})
        if (anyListed[static_cast<std::size_t>(kind)])
            keepKind[static_cast<std::size_t>(kind)] = IsNonExclusiveSlot(
                kind, kind == kAssignmentCC ? CCKey(number, channel) : RPNKey(number, channel));

    for (const Entry& entry : entries)
    {
        if (entry.ref.controllerKey == -1 || keepKind[static_cast<std::size_t>(entry.kind)] || entry.listed)
            continue;
        const int32_t key = entry.ref.controllerKey;
        EraseParamRef(paramId, key, entry.ref.kind);
        if (entry.kind == kAssignmentCC)
            UnassignCC(key % kNbControllersPerChannel, key / kNbControllersPerChannel);
        else
            UnassignRPN(key % 16384, key / 16384, entry.kind == kAssignmentNRPN);
    }
}

void MidiAssignmentConfig::SetCCRange(int32_t controller, int32_t channel, float min, float max)
{
    const auto found = ccAssignments.find(CCKey(controller, channel));
    if (found == ccAssignments.end())
        return;
    found->second.min = static_cast<uint8_t>(std::round(min * 127.0f));
    found->second.max = static_cast<uint8_t>(std::round(max * 127.0f));
}

std::vector<std::pair<int32_t, int32_t>> MidiAssignmentConfig::GetCCAssignmentsOfParam(int32_t paramId,
                                                                                      bool onlyNonExclusive) const
{
    std::vector<std::pair<int32_t, int32_t>> list;
    auto range = assignmentsByParam.equal_range(paramId);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second.kind != kAssignmentCC)
            continue;
        const int32_t key = it->second.controllerKey;
        if (onlyNonExclusive)
        {
            const auto slot = ccAssignments.find(key);
            if (slot == ccAssignments.end() || !slot->second.nonExclusive)
                continue;
        }
        list.emplace_back(key % kNbControllersPerChannel, key / kNbControllersPerChannel);
    }
    return list;
}

std::vector<std::pair<int32_t, int32_t>> MidiAssignmentConfig::GetRPNAssignmentsOfParam(int32_t paramId, bool isNrpn,
                                                                                       bool onlyNonExclusive) const
{
    std::vector<std::pair<int32_t, int32_t>> list;
    const int32_t kind = isNrpn ? kAssignmentNRPN : kAssignmentRPN;
    const auto& table = RpnTable(isNrpn);
    auto range = assignmentsByParam.equal_range(paramId);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second.kind != kind)
            continue;
        const int32_t key = it->second.controllerKey;
        if (onlyNonExclusive)
        {
            const auto slot = table.find(key);
            if (slot == table.end() || !slot->second.nonExclusive)
                continue;
        }
        list.emplace_back(key % 16384, key / 16384);
    }
    return list;
}

int32_t MidiAssignmentConfig::GetControllerIndex(int32_t controller, int32_t channel)
{
    if (!(controller < kNbControllersPerChannel))
    {
        AssertFail("inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel", __LINE__, "out of range CC");
        return -1;
    }
    if (!(channel < kNbChannels))
    {
        AssertFail("channel < MidiAssignmentConfig::kNbChannels", __LINE__, "out of range channel");
        return -1;
    }
    const int32_t result = controller + channel * kNbControllersPerChannel;
    if (!(result >= 0 && result < kNbAssignableControllers))
    {
        AssertFail("result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers", __LINE__,
                   "out of range controller index");
        return -1;
    }
    return result;
}
} // namespace Korvane::JuceKorvaneLib
