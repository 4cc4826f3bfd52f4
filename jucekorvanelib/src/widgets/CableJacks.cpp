#include "widgets/CableJacks.h"

#include "AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/KeyboardCommon.h"

#include <CException.h>
#include <StringFunctions.h>
#include <XMLUtils.h>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using Node = rapidxml::xml_node<char>;

std::unique_ptr<CableInput> CableInput::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    uint32_t id = parameters.id;
    if (id == SParameterAttribute::kNoParameter && !parameters.ids.empty())
        id = parameters.ids.front();
    auto jack = std::make_unique<CableInput>(name, id);
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string context = "cableinput " + name;
    for (auto [attribute, field] : {std::pair<const char*, int32_t*>("none-index", &jack->mNoneIndex), {"bypass-index", &jack->mBypassIndex}})
        if (const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style))
            *field = Keys::ParseWholeNumber(XMLUtils::AttributeText(found), context, attribute);
    return jack;
}

std::unique_ptr<CableOutput> CableOutput::Create(const Node& node, const std::string& name, SShared& shared)
{
    const auto* target = node.first_attribute("out-target");
    if (target == nullptr)
        throw CException("cableoutput " + name + ": Attribute (out-target) required not defined", "CableOutput", __LINE__);
    auto jack = std::make_unique<CableOutput>(name, LookupOrSubstitute(XMLUtils::AttributeText(target), shared.mStringConstants));
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (const auto* colour = XMLUtils::FindAttributeWithFallback("cable-color", &node, style))
        jack->mCableColour = AColour::GetColourFromAttribute(colour, shared).getARGB();
    return jack;
}

} // namespace Korvane::JuceKorvaneLib
