#include "actions/ParamForcer.h"

#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"
#include "Params/ParamDescriptor.h"
#include "xml/xml_tools.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
namespace
{
namespace H = ParamActionHelpers;

/// The ids of the "multiple_params" children (after the pre-processor), in order.
std::vector<uint32_t> ReadForcedParamList(const ParamActionCreateArgs& args)
{
    std::vector<uint32_t> ids;
    H::ForEachChild(args.node, args.shared, "multiple_params", [&](const H::Node& child) {
        const uint32_t id = H::ResolveName(H::RequiredText(child, "param", args.shared), args.shared, args.nameToId);
        if (id == kNoParamId)
            KORVANE_THROW("ParamForcer: unknown param ");
        ids.push_back(id);
    });
    return ids;
}
} // namespace

ParamForcer::ParamForcer(IParamActionHost& host, std::vector<uint32_t> ids, float value)
    : mHost(host), mIds(std::move(ids)), mValue(value)
{
}

std::unique_ptr<IParamAction> ParamForcer::Create(const ParamActionCreateArgs& args)
{
    std::vector<uint32_t> ids = ReadForcedParamList(args);
    const auto text = H::RawAttribute(args.node, "val");
    if (!text)
        KORVANE_THROW("ParamForcer: you must specify a val ");
    const float value = std::strtof(text->c_str(), nullptr);
    if (!(value >= 0.0f && value <= 1.0f))
    {
        char printed[64];
        std::snprintf(printed, sizeof printed, "%f", static_cast<double>(value));
        KORVANE_THROW(std::string("ParamForcer: val attribute's value must be 0 <= x <= 1, but is ") + printed);
    }
    auto forcer = std::make_unique<ParamForcer>(args.host, ids, value);
    H::ListenToAll(args.host, *forcer, forcer->mIds);
    forcer->mOrigin = args.host.TakeNextOriginId();
    return forcer;
}

void ParamForcer::Register(ParamActionRegistry& registry)
{
    registry.Register("param_forcer", ParamActionPlacement::ActionList, &ParamForcer::Create);
}

void ParamForcer::ParamChangedNotification(uint32_t id, const ParamValue&, int origin)
{
    if (static_cast<uint32_t>(origin) == mOrigin)
        return;
    ParamValue forced(mValue);
    mHost.SetParamValue(mOrigin, id, forced);
}

ProxyParam::ProxyParam(IParamActionHost& host, std::vector<uint32_t> ids) : mHost(host), mIds(std::move(ids)) {}

std::unique_ptr<IParamAction> ProxyParam::Create(const ParamActionCreateArgs& args)
{
    auto proxy = std::make_unique<ProxyParam>(args.host, ReadForcedParamList(args));
    bool hostParamSeen = false;
    for (const uint32_t id : proxy->mIds)
    {
        if (!IsInternalParam(id))
        {
            if (hostParamSeen)
                KORVANE_THROW("ParamForcer: Only one param should be vst(usualy the param used by engine) , others "
                              "should be internal ");
            hostParamSeen = true;
        }
        args.host.AddParamListener(id, proxy.get());
    }
    proxy->mOrigin = args.host.TakeNextOriginId();
    return proxy;
}

void ProxyParam::Register(ParamActionRegistry& registry)
{
    registry.Register("proxy_param", ParamActionPlacement::ActionList, &ProxyParam::Create);
}

bool ProxyParam::StoredInPresets(uint32_t id) const
{
    return (mHost.GetParamDescriptor(id).mFlags & kSavedInPreset) != 0;
}

void ProxyParam::ParamChangedNotification(uint32_t id, const ParamValue& value, int origin)
{
    if (static_cast<uint32_t>(origin) == mOrigin)
        return;
    // A load brings only what presets store: a member they do not store (a setting the host
    // switches through a stored twin, such as a preset lock) keeps its value, which the other
    // members take again once the load is in.
    const bool loading = mHost.IsLoading() || origin == 1 || origin == 4;
    const float incoming = H::FloatOf(value);
    for (const uint32_t member : mIds)
    {
        if (member == id || (loading && !StoredInPresets(member)))
            continue;
        const float current = mHost.GetParamFloatValue(member);
        // A value that is not a number counts as equal: nothing to copy.
        if (!(current < incoming || current > incoming) && value.IsFloat())
            continue;
        ParamValue copy(value);
        mHost.SetParamValue(mOrigin, member, copy);
    }
}

void ProxyParam::OnValuesLoaded()
{
    const auto kept = std::find_if(mIds.begin(), mIds.end(), [this](uint32_t id) { return !StoredInPresets(id); });
    if (kept == mIds.end())
        return;
    ParamValue value;
    if (!mHost.GetParamValue(*kept, value))
        return;
    for (const uint32_t member : mIds)
    {
        ParamValue current;
        if (member == *kept || (mHost.GetParamValue(member, current) && current == value))
            continue;
        ParamValue copy(value);
        mHost.SetParamValue(mOrigin, member, copy);
    }
}

} // namespace Korvane::WrapperLib
