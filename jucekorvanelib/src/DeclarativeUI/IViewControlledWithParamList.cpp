#include "DeclarativeUI/IViewControlledWithParamList.h"

#include "CException.h"
#include "DeclarativeUI/SmartComponent.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

std::vector<uint32_t> IViewControlledWithParamList::Mapped(SmartComponent* component,
                                                          const ParamAttributesWithExpectedNames& attributes)
{
    std::vector<uint32_t> ids;
    MapParamIdsByName(ids, component, attributes.expectedNames.size(), attributes.expectedNames, attributes.ids,
                      attributes.names);
    return ids;
}

IViewControlledWithParamList::IViewControlledWithParamList(SmartComponent* component,
                                                           ParamAttributesWithExpectedNames attributes)
    : ParamList {Mapped(component, attributes)}, IViewControlled(attributes.generator, mParamIds, component)
{
}

void IViewControlledWithParamList::MapParamIdsByName(std::vector<uint32_t>& result, const SmartComponent* component,
                                                     std::size_t count, const std::vector<std::string>& expectedNames,
                                                     const std::vector<uint32_t>& ids,
                                                     const std::vector<std::string>& names)
{
    const std::string title = component != nullptr ? component->GetComponentName() : "IViewControlledWithParamList";
    result.clear();
    if (count != expectedNames.size())
        KORVANE_THROW(title + " : param count and param name incompatible");
    result.assign(count, 0xFFFFFFFFu);
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        std::size_t position = expectedNames.size();
        for (std::size_t p = 0; p < expectedNames.size(); ++p)
            if (expectedNames[p] == names[i])
            {
                position = p;
                break;
            }
        if (position == expectedNames.size())
            KORVANE_THROW(title + " : unsupported parameter " + names[i]);
        result[position] = i < ids.size() ? ids[i] : 0xFFFFFFFFu;
    }
}

void IViewControlledWithParamList::CheckRequiredParam(const std::string& title, std::size_t index) const
{
    if (index >= mParamIds.size() || mParamIds[index] == 0xFFFFFFFFu)
        KORVANE_THROW(title + ": Missing required parameter " + ".");
}

void IViewControlledWithParamList::ParamMappingChanged(int index, uint32_t paramId)
{
    if (index >= 0 && static_cast<std::size_t>(index) < mParamIds.size())
        mParamIds[static_cast<std::size_t>(index)] = paramId;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
