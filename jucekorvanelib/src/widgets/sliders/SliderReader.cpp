#include "widgets/sliders/SliderReader.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/sliders/ISlider.h"

#include <CException.h>
#include <CLog.h>

#include <cmath>
#include <limits>

namespace Korvane::JuceKorvaneLib
{

SliderReader::SliderReader(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared)
    : mNode(node),
      mStyle(DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared)),
      mShared(shared),
      mElement(node.name(), node.name_size())
{
}

int SliderReader::Choice(const std::string& text, std::initializer_list<const char*> names, const std::string& error)
{
    int index = 0;
    for (const char* name : names)
    {
        if (text == name)
            return index;
        ++index;
    }
    KORVANE_THROW(error + text + "'");
}

bool SliderReader::Has(const char* name) const { return ISlider::FindAttribute(mNode, mStyle, name) != nullptr; }

bool SliderReader::Bool(const char* name, bool current) const
{
    return XMLUtils::ReadBoolAttribute(name, &mNode, mStyle, current, mShared.mNumericConstants);
}

float SliderReader::Float(const char* name, float current) const
{
    return static_cast<float>(XMLUtils::ReadDoubleAttribute(name, &mNode, mStyle, mShared.mNumericConstants, current,
                                                            std::numeric_limits<float>::max()));
}

int SliderReader::Int(const char* name, int current) const
{
    const double value = XMLUtils::ReadDoubleAttribute(name, &mNode, mStyle, mShared.mNumericConstants, current,
                                                       std::numeric_limits<int>::max());
    if (!std::isfinite(value))
        return current;
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

juce::Colour SliderReader::Colour(const char* name, juce::Colour current) const
{
    const auto* attribute = ISlider::FindAttribute(mNode, mStyle, name);
    return attribute != nullptr ? AColour::GetColourFromAttribute(attribute, mShared) : current;
}

std::string SliderReader::Text(const char* name, const std::string& current) const
{
    return XMLUtils::GetAttributeString(name, &mNode, mStyle, mShared.mStringConstants, current);
}

std::string SliderReader::RequiredText(const char* name) const
{
    return XMLUtils::GetRequiredAttributeString(name, &mNode, mStyle, mShared.mStringConstants, mElement);
}

juce::Font SliderReader::LoadFontOrDefault(const std::string& fontName)
{
    try
    {
        return AFont::GetInstance()->GetFont(fontName);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "slider font ", fontName, ": ", e.what());
        return juce::Font(14.0f);
    }
}

juce::Font SliderReader::FontNamed(const char* name, const std::string& fallbackName) const
{
    return LoadFontOrDefault(Text(name, fallbackName));
}

} // namespace Korvane::JuceKorvaneLib
