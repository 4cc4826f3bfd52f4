#include "actions/ParamInfoModifier.h"

#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "KorvaneProcessor/content/ContentLoader.h"

#include <algorithm>
#include <cstdlib>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
namespace H = ParamActionHelpers;

ParamInfoModifier::ParamInfoModifier(IParamActionHost& host, uint32_t source, uint32_t destination,
                                     std::vector<ParamInfoVariant> variants)
    : mHost(host), mSource(source), mDestination(destination), mVariants(std::move(variants))
{
}

std::unique_ptr<IParamAction> ParamInfoModifier::Create(const ParamActionCreateArgs& args)
{
    const uint32_t source = H::ResolveName(H::RequiredText(args.node, "src", args.shared), args.shared, args.nameToId);
    const uint32_t destination =
        H::ResolveName(H::RequiredText(args.node, "dest", args.shared), args.shared, args.nameToId);
    // An unknown destination would have its name, mapping and value written to nothing.
    if (destination == kNoParamId)
        KORVANE_THROW("[DISCRETE PARAM CONVERTER] Unknown dest parameter");
    // The mapping attributes read exactly as the parameter XML reads them, with the build's constants.
    ContentLoader reader(0, false, {});
    ContentLoader::ParsingContext context;
    context.mConstants = args.shared.mNumericConstants;
    context.mStringConstants = args.shared.mStringConstants;
    context.mLoader = &reader;
    std::vector<ParamInfoVariant> variants;
    for (const H::Node* child = args.node.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string element(child->name(), child->name_size());
        if (element != "child")
            KORVANE_THROW("[DISCRETE PARAM CONVERTER] Unknown node " + element);
        ParamInfoVariant variant;
        variant.mName = H::RequiredText(*child, "name", args.shared);
        variant.mReset = child->first_attribute("reset_on_change") != nullptr;
        variant.mMapping = reader.ReadMappingNode(child, variant.mName, context);
        const auto norm = H::RawAttribute(*child, "defaultvalnorm");
        const auto mapped = H::RawAttribute(*child, "defaultvalmapped");
        if (norm && mapped)
            KORVANE_THROW("Param " + variant.mName + ": can't have both defaultvalnorm and defaultvalmapped.");
        if (norm)
            variant.mDefault = std::strtof(norm->c_str(), nullptr);
        if (mapped)
        {
            if (!variant.mMapping)
                KORVANE_THROW("Param " + variant.mName + ": can't defaultvalmapped without a mapping.");
            variant.mDefault = std::clamp(variant.mMapping->UnmapValue(std::strtof(mapped->c_str(), nullptr)), 0.0f, 1.0f);
        }
        if (const auto unit = H::RawAttribute(*child, "unit"))
            variant.mUnit = *unit;
        variants.push_back(std::move(variant));
    }
    auto modifier = std::make_unique<ParamInfoModifier>(args.host, source, destination, std::move(variants));
    args.host.AddParamListener(source, modifier.get());
    return modifier;
}

void ParamInfoModifier::Register(ParamActionRegistry& registry)
{
    registry.Register("param_info_modifier", ParamActionPlacement::ActionList, &ParamInfoModifier::Create);
}

void ParamInfoModifier::ParamChangedNotification(uint32_t id, const ParamValue& value, int origin)
{
    if (id != mSource)
        return;
    const int items = H::ItemCount(mHost.GetParamDescriptor(mSource));
    const auto index = static_cast<std::size_t>(H::ItemIndex(H::FloatOf(value), items));
    if (index >= mVariants.size())
        return;
    const ParamInfoVariant& variant = mVariants[index];
    mHost.SetParamDisplayName(mDestination, variant.mName);
    if (variant.mMapping)
        mHost.SetParamMapping(mDestination, *variant.mMapping);
    if (variant.mUnit)
        mHost.SetParamUnit(mDestination, *variant.mUnit);
    if (variant.mDefault)
        mHost.SetParamDefaultValue(mDestination, *variant.mDefault);
    // A loaded destination value belongs to the preset: no reset while one is applied.
    if (variant.mReset && variant.mDefault && !mHost.IsLoading() && origin != 1 && origin != 4)
    {
        ParamValue reset(*variant.mDefault);
        mHost.SetParamValue(2, mDestination, reset);
    }
}

} // namespace Korvane::WrapperLib
