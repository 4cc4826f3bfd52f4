#include "graphics/Gradient.h"

#include "graphics/DrawableNames.h"

#include "lookandfeel/AColour.h"
#include "CException.h"
#include "StringFunctions.h"
#include "xml/XMLUtils.h"
#include "math/ArithmeticExpression.h"
#include "xml/xml_tools.h"

#include <algorithm>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
namespace
{
constexpr const char* kLocation = "jucekorvanelib/src/graphics/Gradient";

[[noreturn]] void Fail(const std::string& message, int line)
{
    throw CException(message, kLocation, line);
}

juce::Colour ParseStopColour(const std::string& text, const SShared* shared)
{
    return shared != nullptr ? AColour::ParseColour(*shared, text) : AColour::ParseHexColour(text);
}

std::string GetAttributeString(const char* name, const rapidxml::xml_node<char>* node,
                               const rapidxml::xml_node<char>* style, const SShared& shared)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, node, style);
    if (attribute == nullptr)
        return {};
    return LookupOrSubstitute(std::string(attribute->value(), attribute->value_size()), shared.mStringConstants);
}

bool ReadBool(const std::string& name, const rapidxml::xml_node<char>* node, const rapidxml::xml_node<char>* style,
              const SShared& shared)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, node, style);
    if (attribute == nullptr)
        return false;
    return XmlTools::GetBoolAttribute(attribute, std::string_view(node->name(), node->name_size()),
                                      shared.mNumericConstants);
}
} // namespace

std::vector<Gradient::SStop> Gradient::ParseGradientColours(const std::string& text, const SShared* shared)
{
    std::vector<SStop> stops;
    if (text.empty())
        return stops;
    if (text.find(';') == std::string::npos)
    {
        stops.push_back({1.0f, ParseStopColour(text, shared)});
        return stops;
    }
    const ConstantsMap constants = shared != nullptr ? shared->mNumericConstants : ConstantsMap {};
    for (const std::string& piece : SplitString(text, ";", false))
    {
        const std::size_t comma = piece.find(',');
        if (comma == std::string::npos)
            Fail("Bad syntax for gradient-color attribute. Expected \"rel_pos,color;rel_pos,color;...\"", __LINE__);
        const double position = ArithmeticExpression::Evaluate(std::string_view(piece).substr(0, comma), constants);
        stops.push_back({static_cast<float>(position), ParseStopColour(piece.substr(comma + 1), shared)});
    }
    if (stops.size() < 2 || stops.front().position != 0.0f || stops.back().position != 1.0f)
        Fail("gradient-color attribute malformed. You must define at least 2 positions & colors. First position "
             "must be 0.0 and last one must be 1.0.",
             __LINE__);
    // Stops written out of order or outside the axis would make the renderers read past their
    // tables: keep them ordered and within the axis (equal positions keep their written order).
    for (SStop& stop : stops)
        stop.position = std::isnan(stop.position) ? 0.0f : juce::jlimit(0.0f, 1.0f, stop.position);
    std::stable_sort(stops.begin(), stops.end(),
                     [](const SStop& a, const SStop& b) { return a.position < b.position; });
    return stops;
}

void Gradient::ReadFromNode(const rapidxml::xml_node<char>* node, const rapidxml::xml_node<char>* styleNode,
                            const SShared& shared, const std::string& componentName, const std::string& prefix)
{
    namespace Keys = DrawableNames::GradientKeys;
    const auto name = [&prefix](std::string_view key) { return prefix + std::string(key); };
    stops = ParseGradientColours(GetAttributeString(name(Keys::kGradientColor).c_str(), node, styleNode, shared),
                                 &shared);
    size = XMLUtils::ReadFloatAttribute(name(Keys::kGradientSize), node, styleNode, shared.mNumericConstants, 1.0f,
                                        std::numeric_limits<float>::max());
    invertOnHover = ReadBool(name(Keys::kGradInvertHover), node, styleNode, shared);
    mirror = ReadBool(name(Keys::kMirrorGradient), node, styleNode, shared);

    const auto* directionAttribute =
        XMLUtils::FindAttributeWithFallback(name(Keys::kGradientDirection), node, styleNode);
    const std::string directionText =
        directionAttribute != nullptr ? std::string(directionAttribute->value(), directionAttribute->value_size())
                                      : std::string(Keys::kDefaultDirection);
    const auto word = std::find_if(Keys::kDirections.begin(), Keys::kDirections.end(),
                                   [&directionText](const auto& entry) { return entry.word == directionText; });
    if (word != Keys::kDirections.end())
        direction = word->points;
    else
    {
        const std::vector<std::string> pieces = SplitString(directionText, ",", false);
        if (pieces.size() != 4)
            Fail("[Gradient] GradientDirection must explicit x0, y0, x1 & y1 coordinates for component " +
                     componentName,
                 __LINE__);
        const ConstantsMap none;
        for (std::size_t i = 0; i < 4; ++i)
            direction[i] = static_cast<float>(ArithmeticExpression::Evaluate(pieces[i], none));
    }

    const std::string typeText = GetAttributeString(name(Keys::kGradientType).c_str(), node, styleNode, shared);
    if (typeText.empty())
        type = ReadBool(name(Keys::kRadialGradient), node, styleNode, shared) ? kGradientRadial : kGradientLinear;
    else if (typeText == Keys::kLinear)
        type = kGradientLinear;
    else if (typeText == Keys::kRadial)
        type = kGradientRadial;
    else if (typeText == Keys::kAngular)
        type = kGradientAngular;
    else
        Fail("Unknown gradient-type value. Authorized values are: linear, radial & angular.", __LINE__);
}

} // namespace Korvane::JuceKorvaneLib
