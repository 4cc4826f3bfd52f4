#include "widgets/cables/CableJacks.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/keyboards/KeyboardCommon.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using Node = rapidxml::xml_node<char>;

namespace
{
/// The element's single parameter (the first of its list), all bits set for none.
uint32_t CjJackParam(const SParameterAttribute& parameters, std::size_t index)
{
    if (index == 0 && parameters.id != SParameterAttribute::kNoParameter)
        return parameters.id;
    return index < parameters.ids.size() ? parameters.ids[index] : SParameterAttribute::kNoParameter;
}

void CjReadInputIndices(CableInput& jack, const Node& node, const Node* style, const std::string& context)
{
    for (auto [attribute, field] : {std::pair<const char*, int32_t*>("none-index", &jack.mNoneIndex), {"bypass-index", &jack.mBypassIndex}})
        if (const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style))
            *field = Keys::ParseWholeNumber(XMLUtils::AttributeText(found), context, attribute);
}

std::string CjReadTarget(const Node& node, const std::string& context, const SShared& shared)
{
    const auto* target = node.first_attribute("out-target");
    if (target == nullptr)
        throw CException(context + ": Attribute (out-target) required not defined", "CableOutput", __LINE__);
    return LookupOrSubstitute(XMLUtils::AttributeText(target), shared.mStringConstants);
}

void CjReadColour(const char* attribute, const Node& node, const Node* style, SShared& shared, uint32_t& colour)
{
    if (const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style))
        colour = AColour::GetColourFromAttribute(found, shared).getARGB();
}

/// "SetHighlightColor": hexadecimal ARGB text; the unset colour when it starts with no number.
bool CjRegisterHighlightSlot(SmartComponent& jack, const std::string& name, uint32_t& colour)
{
    if (name != "SetHighlightColor")
        return false;
    jack.RegisterSlot<void(const std::string&)>(name, e_void_string, [&jack, &colour](const std::string& text) {
        colour = SmartComponent::ParseColourText(text).getARGB();
        jack.repaint();
    });
    return true;
}
} // namespace

std::unique_ptr<CableInput> CableInput::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    auto jack = std::make_unique<CableInput>(name, CjJackParam(parameters, 0));
    CjReadInputIndices(*jack, node, UIBuilderUtils::GetPredefinedStyleOf(node, shared), "cableinput " + name);
    return jack;
}


std::unique_ptr<CableOutput> CableOutput::Create(const Node& node, const std::string& name, SShared& shared)
{
    auto jack = std::make_unique<CableOutput>(name, CjReadTarget(node, "cableoutput " + name, shared));
    CjReadColour("cable-color", node, UIBuilderUtils::GetPredefinedStyleOf(node, shared), shared, jack->mCableColour);
    return jack;
}

void IStackableCableIO::PaintRing(juce::Graphics& g, int width, int height, uint32_t colour, bool hover)
{
    const float s = static_cast<float>(std::min(width, height));
    const juce::Rectangle<float> square(static_cast<float>(width / 2) - s / 3.0f, static_cast<float>(height / 2) - s / 3.0f,
                                        2.0f * s / 3.0f, 2.0f * s / 3.0f);
    const juce::Colour base(colour);
    g.setColour(hover ? base.interpolatedWith(juce::Colours::white, 0.4f) : base);
    g.drawEllipse(square, (hover ? 0.12f : 0.08f) * s);
}

std::unique_ptr<StackableCableInput> StackableCableInput::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (parameters.id != SParameterAttribute::kNoParameter && (ids.empty() || ids.front() != parameters.id))
        ids.insert(ids.begin(), parameters.id);
    const std::string context = "stackable_cableinput " + name;
    if (ids.size() < 2)
        throw CException(context + ": two parameters required", "StackableCableInput", __LINE__);
    auto jack = std::make_unique<StackableCableInput>(name, ids[0], ids[1]);
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    CjReadInputIndices(*jack, node, style, context);
    CjReadColour("highlight-color", node, style, shared, jack->mHighlightColour);
    return jack;
}

bool StackableCableInput::RegisterSlotImpl(const std::string& name)
{
    return CjRegisterHighlightSlot(*this, name, mHighlightColour) || SmartComponent::RegisterSlotImpl(name);
}

std::unique_ptr<StackableCableOutput> StackableCableOutput::Create(const Node& node, const std::string& name, SShared& shared)
{
    const std::string context = "stackable_cableoutput " + name;
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const double maximum = XMLUtils::ReadDoubleAttribute("stack-max", &node, style, shared.mNumericConstants, 1.0, 2147483647.0);
    auto jack = std::make_unique<StackableCableOutput>(name, CjReadTarget(node, context, shared),
                                                       static_cast<int32_t>(std::isfinite(maximum) ? std::clamp(maximum, 0.0, 2147483647.0) : 1.0));
    CjReadColour("cable-color", node, style, shared, jack->mCableColour);
    CjReadColour("highlight-color", node, style, shared, jack->mHighlightColour);
    return jack;
}

bool StackableCableOutput::RegisterSlotImpl(const std::string& name)
{
    return CjRegisterHighlightSlot(*this, name, mHighlightColour) || SmartComponent::RegisterSlotImpl(name);
}

} // namespace Korvane::JuceKorvaneLib
