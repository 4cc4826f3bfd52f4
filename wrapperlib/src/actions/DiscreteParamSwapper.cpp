#include "actions/DiscreteParamSwapper.h"

#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"
#include "StringFunctions.h"

#include "DeclarativeUI/Builder/SShared.h"

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
namespace H = ParamActionHelpers;

DiscreteParamSwapper::DiscreteParamSwapper(IParamActionHost& host, uint32_t selector, uint32_t target,
                                           std::vector<uint32_t> proxies)
    : mHost(host), mSelector(selector), mTarget(target), mProxies(std::move(proxies))
{
}

std::unique_ptr<IParamAction> DiscreteParamSwapper::Create(const ParamActionCreateArgs& args)
{
    const uint32_t selector =
        H::ResolveName(H::RequiredText(args.node, "selector_param", args.shared), args.shared, args.nameToId);
    if (selector == kNoParamId)
        KORVANE_THROW("[DISCRETE PARAM SWAPPER] Selector ParamID undefined");
    const uint32_t target =
        H::ResolveName(H::RequiredText(args.node, "target_param", args.shared), args.shared, args.nameToId);
    if (target == kNoParamId)
        KORVANE_THROW("[DISCRETE PARAM SWAPPER] Target ParamID undefined");
    std::vector<uint32_t> proxies;
    H::ForEachChild(args.node, args.shared, "proxy_param", [&](const H::Node& child) {
        const uint32_t id = H::ResolveName(H::RequiredText(child, "title", args.shared), args.shared, args.nameToId);
        if (id == kNoParamId)
            KORVANE_THROW("[DISCRETE PARAM SWAPPER]  One of the Proxy Params ID undefined");
        proxies.push_back(id);
    });
    if (static_cast<int>(proxies.size()) != H::ItemCount(args.host.GetParamDescriptor(selector)))
        KORVANE_THROW("[DISCRETE PARAM SWAPPER] You should specify as much proxy_param as items number in "
                      "selector_param");
    auto swapper = std::make_unique<DiscreteParamSwapper>(args.host, selector, target, std::move(proxies));
    swapper->mOrigin = args.host.TakeNextOriginId();
    args.host.AddParamListener(selector, swapper.get());
    args.host.AddParamListener(target, swapper.get());
    for (const uint32_t proxy : swapper->mProxies)
    {
        if (!IsInternalParam(proxy))
            KORVANE_THROW("ParamForcer (" + LookupOrSubstitute(args.elementName, args.shared.mStringConstants)
                          + ") : Only one param should be vst (usualy the param used by engine), others should be "
                            "internal");
        args.host.AddParamListener(proxy, swapper.get());
    }
    return swapper;
}

void DiscreteParamSwapper::Register(ParamActionRegistry& registry)
{
    registry.Register("discrete_param_swapper", ParamActionPlacement::ActionList, &DiscreteParamSwapper::Create);
}

void DiscreteParamSwapper::Write(uint32_t id, const ParamValue& value)
{
    ParamValue copy(value);
    mHost.SetParamValue(mOrigin, id, copy);
}

void DiscreteParamSwapper::ParamChangedNotification(uint32_t id, const ParamValue& value, int origin)
{
    if (static_cast<uint32_t>(origin) == mOrigin)
        return;
    if (id == mSelector)
    {
        mCurrentIndex = H::ItemIndex(H::FloatOf(value), static_cast<int>(mProxies.size()));
        if (!mProxies.empty())
            Write(mProxies[static_cast<std::size_t>(mCurrentIndex)], ParamValue(mHost.GetParamFloatValue(mTarget)));
        return;
    }
    if (mProxies.empty())
        return;
    const uint32_t current = mProxies[static_cast<std::size_t>(mCurrentIndex)];
    if (id == mTarget)
        Write(current, value);
    else if (id == current)
        Write(mTarget, value);
}

} // namespace Korvane::WrapperLib
