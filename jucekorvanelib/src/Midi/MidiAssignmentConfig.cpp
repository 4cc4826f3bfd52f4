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

void MidiAssignmentConfig::ReleaseParam(int32_t paramId, int32_t number, int32_t channel)
{
    // Each removal may change the index: collect first, then decide reference by reference.
    std::vector<ParamAssignmentRef> refs;
    auto range = assignmentsByParam.equal_range(paramId);
    for (auto it = range.first; it != range.second; ++it)
        refs.push_back(it->second);
    for (const ParamAssignmentRef& ref : refs)
    {
        if (ref.controllerKey == -1)
            continue;
        const bool isCc = ref.kind == kAssignmentCC;
        const bool isNrpn = ref.kind == kAssignmentNRPN;
        const auto nonExclusive = isCc ? GetCCAssignmentsOfParam(paramId, true)
                                       : GetRPNAssignmentsOfParam(paramId, isNrpn, true);
        bool keep = false;
        if (!nonExclusive.empty())
        {
            bool incomingNonExclusive = false;
            if (isCc)
            {
                const auto slot = ccAssignments.find(CCKey(number, channel));
                incomingNonExclusive = slot != ccAssignments.end() && slot->second.nonExclusive;
            }
            else
            {
                const auto& table = RpnTable(isNrpn);
                const auto slot = table.find(RPNKey(number, channel));
                incomingNonExclusive = slot != table.end() && slot->second.nonExclusive;
            }
            if (incomingNonExclusive)
                keep = true;
            else
            {
                const int32_t divisor = isCc ? kNbControllersPerChannel : 16384;
                const std::pair<int32_t, int32_t> own {ref.controllerKey % divisor, ref.controllerKey / divisor};
                keep = std::find(nonExclusive.begin(), nonExclusive.end(), own) != nonExclusive.end();
            }
        }
        if (keep)
            continue;
        EraseParamRef(paramId, ref.controllerKey, ref.kind);
        if (isCc)
            UnassignCC(ref.controllerKey % kNbControllersPerChannel, ref.controllerKey / kNbControllersPerChannel);
        else
            UnassignRPN(ref.controllerKey % 16384, ref.controllerKey / 16384, isNrpn);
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
