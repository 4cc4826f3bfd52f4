#include "Tutorials/TutoTextStyle.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <GuiSharedConstants.h>
#include <xml/XMLUtils.h>

#include <climits>
#include <string>

namespace Korvane::JuceKorvaneLib
{
TutoTextStyle::Styles TutoTextStyle::Read(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared,
                                          bool withTextX)
{
    Styles styles;
    for (std::size_t i = 0; i < styles.size(); ++i)
    {
        const std::string name(TextStyleNames[i]);
        const auto* child = node.first_node(name.c_str());
        if (child == nullptr)
            continue;
        const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(*child, shared);
        TutoTextStyle& s = styles[i];
        s.font = AFont::GetInstance()->GetFont(
            XMLUtils::GetRequiredAttributeString("font", child, style, shared.mStringConstants, name));
        s.fontSize = static_cast<float>(XMLUtils::ReadRequiredBoundedIntAttribute<int>(
            "fontsize", child, style, shared.mNumericConstants, INT_MAX, name));
        const auto* colour = XMLUtils::FindAttributeWithFallback("text-color", child, style);
        if (colour == nullptr)
            XMLUtils::Detail::ThrowMissing("text-color", "");
        s.colour = AColour::GetColourFromAttribute(colour, shared);
        s.textY = static_cast<float>(XMLUtils::ReadRequiredBoundedIntAttribute<int>(
            "text-y", child, style, shared.mNumericConstants, INT_MAX, name));
        if (withTextX)
            s.textX = static_cast<float>(XMLUtils::ReadRequiredBoundedIntAttribute<int>(
                "text-x", child, style, shared.mNumericConstants, INT_MAX, name));
        s.uppercase = XMLUtils::ReadBoolAttribute("uppercase", child, style, false, shared.mNumericConstants);
    }
    return styles;
}

float MeasureTutoTextHeight(const std::string& text, const juce::Font& font, float width,
                            juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, juce::String::fromUTF8(text.c_str()), 0.0f, 0.0f, std::max(1.0f, width),
                            justification, 0.0f);
    return glyphs.getBoundingBox(0, -1, true).getHeight();
}
} // namespace Korvane::JuceKorvaneLib
