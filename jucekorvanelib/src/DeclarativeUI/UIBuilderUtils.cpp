#include "DeclarativeUI/UIBuilderUtils.h"

#include "CException.h"
#include "StringFunctions.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI::UIBuilderUtils
{

rapidxml::xml_node<char>* GetPredefinedStyle(const rapidxml::xml_attribute<char>* attribute, const SShared& shared)
{
    if (attribute == nullptr)
        return nullptr;
    std::string name(attribute->value(), attribute->value_size());
    auto found = shared.mPredefinedStyles.find(name);
    if (found == shared.mPredefinedStyles.end())
    {
        const auto alias = shared.mAliases.find(name);
        if (alias != shared.mAliases.end())
            found = shared.mPredefinedStyles.find(alias->second);
    }
    if (found == shared.mPredefinedStyles.end())
        KORVANE_THROW("Style " + name + " not existing");
    return found->second;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI::UIBuilderUtils
