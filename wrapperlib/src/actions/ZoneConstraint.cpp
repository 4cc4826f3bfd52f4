#include "actions/ZoneConstraint.h"

#include "actions/ActionFileConstants.h"
#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"
#include "CLog.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{
namespace
{
namespace H = ParamActionHelpers;
namespace Names = ActionFileConstants;

/// The controller's own edits: sent on to the processors and, for its parameters, to the host.
constexpr uint32_t kZoneWriteOrigin = 2;

constexpr std::array<const char*, ZoneConstraint::kRoleCount> kZoneRoleAttributes {
    Names::kZoneFirst, Names::kZoneLast, Names::kZoneLowFading, Names::kZoneHighFading, Names::kZoneSplitFirst,
    Names::kZoneSplitLast};
} // namespace

ZoneConstraint::ZoneConstraint(IParamActionHost& host, const RoleIds& ids) : mHost(host), mIds(ids)
{
    RememberSplits();
}

std::unique_ptr<IParamAction> ZoneConstraint::Create(const ParamActionCreateArgs& args)
{
    RoleIds ids;
    ids.fill(kNoParamId);
    for (std::size_t role = 0; role < ids.size(); ++role)
    {
        const char* attribute = kZoneRoleAttributes[role];
        const bool required = role == kFirst || role == kLast;
        if (!required && !H::RawAttribute(args.node, attribute))
            continue;
        const std::string name = H::RequiredText(args.node, attribute, args.shared);
        const uint32_t id = H::ResolveName(name, args.shared, args.nameToId);
        if (id == kNoParamId)
            KORVANE_THROW("[ZoneConstraint] Parameter not found: " + name);
        if (!H::HoldsFloats(args.host.GetParamDescriptor(id)))
            KORVANE_THROW("[ZoneConstraint] " + name + " must be a float parameter");
        ids[role] = id;
    }
    if ((ids[kLowFading] == kNoParamId) != (ids[kHighFading] == kNoParamId))
        KORVANE_THROW("[ZoneConstraint] Give both fading widths or none");
    auto zone = std::make_unique<ZoneConstraint>(args.host, ids);
    std::vector<uint32_t> listened;
    for (const uint32_t id : ids)
        if (id != kNoParamId && std::find(listened.begin(), listened.end(), id) == listened.end())
            listened.push_back(id);
    H::ListenToAll(args.host, *zone, listened);
    return zone;
}

void ZoneConstraint::Register(ParamActionRegistry& registry)
{
    registry.Register(Names::kZoneConstraint, ParamActionPlacement::ActionList, &ZoneConstraint::Create);
}

int ZoneConstraint::NoteOfValue(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value * 128.0f), 0.0f, 127.0f));
}

float ZoneConstraint::Read(int role) const
{
    const float value = mHost.GetParamFloatValue(RoleId(role));
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

bool ZoneConstraint::Write(int role, float value, std::string& report)
{
    const uint32_t id = RoleId(role);
    const float stored = mHost.GetParamFloatValue(id);
    if (stored == value)
        return false;
    report += (report.empty() ? "" : ", ") + mHost.GetParamDescriptor(id).mName + " " + std::to_string(stored)
        + " -> " + std::to_string(value);
    mHost.BeginParamEdit(kZoneWriteOrigin, id);
    ParamValue written(value);
    mHost.SetParamValue(kZoneWriteOrigin, id, written);
    mHost.EndParamEdit(kZoneWriteOrigin, id);
    return true;
}

void ZoneConstraint::RememberSplits()
{
    for (const int role : {kSplitFirst, kSplitLast})
        if (HasRole(role))
            mSplitSeen[static_cast<std::size_t>(role - kSplitFirst)] = Read(role);
}

void ZoneConstraint::ParamChangedNotification(uint32_t id, const ParamValue&, int)
{
    // A load's values come one at a time in no useful order: they are settled together once all
    // are in (OnValuesLoaded). The rules' own writes come back here too.
    if (mSettling || mHost.IsLoading())
        return;
    const auto found = std::find(mIds.begin(), mIds.end(), id);
    if (found == mIds.end())
        return;
    const int role = static_cast<int>(found - mIds.begin());
    if (role == kSplitFirst || role == kSplitLast)
    {
        // Only a new split value moves its bound, not the same one announced again.
        float& seen = mSplitSeen[static_cast<std::size_t>(role - kSplitFirst)];
        const float split = Read(role);
        if (split == seen)
            return;
        seen = split;
    }
    Settle(role);
}

void ZoneConstraint::OnValuesLoaded()
{
    mLoadSettle = true;
    Settle(kRoleCount);
    mLoadSettle = false;
    RememberSplits();
}

int ZoneConstraint::Settle(int changed)
{
    struct Guard
    {
        bool& flag;
        ~Guard() { flag = false; }
    } guard {mSettling};
    mSettling = true;
    std::string report;
    int written = 0;

    if (changed == kSplitFirst || changed == kSplitLast)
    {
        const int bound = changed == kSplitFirst ? kFirst : kLast;
        written += Write(bound, Read(changed), report) ? 1 : 0;
        changed = bound;
    }
    float first = Read(kFirst);
    float last = Read(kLast);
    if (last < first)
    {
        if (changed == kLast)
            first = last;
        else if (changed == kFirst)
            last = first;
        else
            std::swap(first, last);
    }
    written += Write(kFirst, first, report) ? 1 : 0;
    written += Write(kLast, last, report) ? 1 : 0;

    if (HasRole(kLowFading) && HasRole(kHighFading))
    {
        const int firstNote = NoteOfValue(first);
        const int lastNote = NoteOfValue(last);
        const int storedLow = NoteOfValue(Read(kLowFading));
        const int storedHigh = NoteOfValue(Read(kHighFading));
        int low = storedLow;
        int high = storedHigh;
        const auto overlapping = [&] { return lastNote - high < firstNote + low; };
        const auto cutLow = [&] {
            if (overlapping())
                low = std::max(0, lastNote - high - firstNote);
        };
        const auto cutHigh = [&] {
            if (overlapping())
                high = std::max(0, lastNote - (firstNote + low));
        };
        if (changed == kHighFading || changed == kLast)
        {
            cutHigh();
            cutLow();
        }
        else
        {
            cutLow();
            cutHigh();
        }
        if (low != storedLow)
            written += Write(kLowFading, ValueOfNote(low), report) ? 1 : 0;
        if (high != storedHigh)
            written += Write(kHighFading, ValueOfNote(high), report) ? 1 : 0;
    }

    if (written > 0)
    {
        if (mLoadSettle)
            KLOG("parameters", kLogWarning, "The loaded zone was inconsistent and is corrected: ", report);
        else
            KLOG("parameters", kLogInfo, "Zone kept consistent: ", report);
    }
    return written;
}

} // namespace Korvane::WrapperLib
