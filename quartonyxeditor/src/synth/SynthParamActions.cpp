#include "synth/SynthParamActions.h"

#include "synth/SingleToMultiParamLink.h"

namespace Korvane::QuartonyxEditor
{
std::unique_ptr<WrapperLib::IParamAction> CreateSynthParamAction(const std::string& elementName,
                                                                 const rapidxml::xml_node<char>& node,
                                                                 const WrapperLib::ParamNameToIdFunction& nameToId,
                                                                 WrapperLib::IParamActionHost& host,
                                                                 const std::map<std::string, std::string>& constants,
                                                                 const SynthParamActionContext& context)
{
    if (elementName == "morph_param_link")
        return MorphParamLink::Create(node, nameToId, host, constants, context.queue);
    if (elementName == "simple_abm_link")
        return SimpleABMLink::Create(node, nameToId, host, constants);
    if (elementName == "singletomultiparamlink")
        return SingleToMultiParamLink::Create(node, elementName, nameToId, host, constants);
    if (elementName == "auto_param_link")
        return AutoParamLink::Create(node, nameToId, host, constants);
    if (elementName == "global_settings_link")
    {
        std::unique_ptr<GlobalSettings> settings = GlobalSettings::Create(node, nameToId, host, constants, context.port);
        if (context.globalSettings != nullptr)
            *context.globalSettings = settings.get();
        return settings;
    }
    return nullptr;
}
} // namespace Korvane::QuartonyxEditor
