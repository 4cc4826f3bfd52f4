#include "synth/SynthParamActions.h"

#include "synth/SingleToMultiParamLink.h"

namespace Korvane::QuartonyxEditor
{
const SynthParamActionRegistry& SynthParamActionRegistry::GetInstance()
{
    static const SynthParamActionRegistry registry = [] {
        SynthParamActionRegistry table;
        MorphParamLink::Register(table);
        SimpleABMLink::Register(table);
        SingleToMultiParamLink::Register(table);
        AutoParamLink::Register(table);
        GlobalSettings::Register(table);
        return table;
    }();
    return registry;
}

void SynthParamActionRegistry::Register(const std::string& elementName, SynthParamActionCreator creator)
{
    mCreators[elementName] = std::move(creator);
}

const SynthParamActionCreator* SynthParamActionRegistry::Find(const std::string& elementName) const
{
    const auto found = mCreators.find(elementName);
    return found != mCreators.end() ? &found->second : nullptr;
}

std::unique_ptr<WrapperLib::IParamAction> CreateSynthParamAction(const std::string& elementName,
                                                                 const rapidxml::xml_node<char>& node,
                                                                 const WrapperLib::ParamNameToIdFunction& nameToId,
                                                                 WrapperLib::IParamActionHost& host,
                                                                 const std::map<std::string, std::string>& constants,
                                                                 const SynthParamActionContext& context)
{
    const SynthParamActionCreator* creator = SynthParamActionRegistry::GetInstance().Find(elementName);
    if (creator == nullptr)
        return nullptr;
    return (*creator)(SynthParamActionArgs {node, elementName, nameToId, host, constants, context});
}
} // namespace Korvane::QuartonyxEditor
