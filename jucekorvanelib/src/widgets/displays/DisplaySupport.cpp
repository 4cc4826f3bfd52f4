#include "widgets/displays/DisplaySupport.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "Utils/XMLUtils.h"

#include <xml/xml_tools.h>

namespace Korvane::JuceKorvaneLib::Displays
{

NodeReader::NodeReader(const Node& node, DeclarativeUI::SShared& shared)
    : mNode(node), mStyle(DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared)), mShared(shared)
{
}

std::string_view NodeReader::GetElementName() const { return XMLUtils::NodeName(mNode); }

const Attribute* NodeReader::Find(std::string_view name) const
{
    return XMLUtils::FindAttributeWithFallback(name, &mNode, mStyle);
}

bool NodeReader::Bool(std::string_view name, bool defaultValue) const
{
    const Attribute* attribute = Find(name);
    if (attribute == nullptr)
        return defaultValue;
    return XmlTools::GetBoolAttribute(attribute, GetElementName(), mShared.mNumericConstants);
}

float NodeReader::Float(std::string_view name, float defaultValue, float maximum) const
{
    return XMLUtils::ReadFloatAttribute(name, &mNode, mStyle, mShared.mNumericConstants, defaultValue, maximum);
}

double NodeReader::Double(std::string_view name, double defaultValue, double maximum) const
{
    return XMLUtils::ReadDoubleAttribute(name, &mNode, mStyle, mShared.mNumericConstants, defaultValue, maximum);
}

int NodeReader::Int(std::string_view name, int defaultValue, int maximum) const
{
    return XMLUtils::ReadIntAttribute(name, &mNode, mStyle, defaultValue, mShared.mNumericConstants, maximum);
}

uint64_t NodeReader::Unsigned(std::string_view name, uint64_t defaultValue, uint64_t maximum) const
{
    return XMLUtils::ReadBoundedIntAttribute<uint64_t>(name, &mNode, mStyle, defaultValue, mShared.mNumericConstants,
                                                       maximum);
}

juce::Colour NodeReader::Colour(std::string_view name, juce::Colour defaultValue) const
{
    const Attribute* attribute = Find(name);
    return attribute != nullptr ? AColour::GetColourFromAttribute(attribute, mShared) : defaultValue;
}

std::string NodeReader::Text(std::string_view name, const std::string& defaultValue) const
{
    return XMLUtils::GetAttributeString(name, &mNode, mStyle, mShared.mStringConstants, defaultValue);
}

std::shared_ptr<DeclarativeUI::IValueStream> FindStream(DeclarativeUI::IParameterControllerGenerator* generator,
                                                        uint32_t paramId)
{
    if (generator == nullptr)
        return nullptr;
    DeclarativeUI::IValueStreamSource* streams = generator->GetValueStreams();
    return streams != nullptr ? streams->GetValueStream(paramId) : nullptr;
}

} // namespace Korvane::JuceKorvaneLib::Displays
