#include "graphics/ShadowEffect.h"

#include "lookandfeel/AColour.h"
#include "CException.h"
#include "StringFunctions.h"
#include "xml/XMLUtils.h"
#include "math/ArithmeticExpression.h"
#include "xml/xml_tools.h"

#include <cmath>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
namespace
{
int TruncatedInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(juce::jlimit(-1.0e9, 1.0e9, v));
}
} // namespace

void ShadowEffect::ReadFromXml(const rapidxml::xml_node<char>* node, const rapidxml::xml_node<char>* style,
                               const DeclarativeUI::SShared& shared, const std::string& prefix)
{
    const std::string element(node->name(), node->name_size());
    const auto* on = XMLUtils::FindAttributeWithFallback(prefix + "shadow", node, style);
    enabled = on != nullptr && XmlTools::GetBoolAttribute(on, element, shared.mNumericConstants);
    if (const auto* c = XMLUtils::FindAttributeWithFallback(prefix + "shadow-color", node, style))
        colour = AColour::GetColourFromAttribute(c, shared);
    radius = XMLUtils::ReadFloatAttribute(prefix + "shadow-radius", node, style, shared.mNumericConstants, radius,
                                          std::numeric_limits<float>::max());
    const auto* offsetAttribute = XMLUtils::FindAttributeWithFallback(prefix + "shadow-offset", node, style);
    if (offsetAttribute == nullptr)
        return;
    std::string text(offsetAttribute->value(), offsetAttribute->value_size());
    text = LookupOrSubstitute(text, shared.mStringConstants);
    if (const auto alias = shared.mAliases.find(text); alias != shared.mAliases.end())
        text = alias->second;
    if (text.empty())
        return;
    const std::vector<std::string> parts = SplitString(text, ",", true);
    if (parts.size() != 2)
        KORVANE_THROW("[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"" + text + "\".");
    offset = {TruncatedInt(ArithmeticExpression::Evaluate(parts[0], shared.mNumericConstants)),
              TruncatedInt(ArithmeticExpression::Evaluate(parts[1], shared.mNumericConstants))};
}

std::optional<juce::DropShadow> ShadowEffect::GetDropShadow(float zoom) const
{
    if (!enabled || colour.getAlpha() == 0)
        return std::nullopt;
    const double scaled = static_cast<double>(radius) * zoom;
    if (!std::isfinite(scaled) || scaled < 1.0)
        return std::nullopt;
    const int r = static_cast<int>(std::min(scaled, 1.0e6));
    return juce::DropShadow(colour, r,
                            {TruncatedInt(static_cast<double>(offset.x) * zoom), TruncatedInt(static_cast<double>(offset.y) * zoom)});
}

} // namespace Korvane::JuceKorvaneLib
