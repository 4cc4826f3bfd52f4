#include "lookandfeel/AColour.h"

#include "CException.h"
#include "CLog.h"
#include "StringFunctions.h"
#include "xml/XMLUtils.h"
#include "xml/xml_tools.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
namespace
{
// Deeper "mix(" nesting than any layout needs is refused rather than recursed into.
constexpr int kMaxMixDepth = 32;

[[noreturn]] void ThrowMalformed(const std::string& text, const char* tail, int line)
{
    throw CException("Attribute color malformed " + text + tail, KORVANE_FILE, line);
}

const char* const kMixTail = ". Expecting color formated as mix(colorA,colorB,amountOfB).";
const char* const kAlphaTail = ". Expecting color formated as COLOR_NAME/alpha_value.";

bool IsAmountText(std::string_view s)
{
    // [+-]?([0-9]*[.])?[0-9]+
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const std::size_t dot = s.find('.', i);
    auto allDigits = [](std::string_view part) {
        for (char c : part)
            if (c < '0' || c > '9')
                return false;
        return true;
    };
    if (dot == std::string_view::npos)
        return i < s.size() && allDigits(s.substr(i));
    return allDigits(s.substr(i, dot - i)) && dot + 1 < s.size() && allDigits(s.substr(dot + 1));
}

/// Splits "mix(A,B,amount)" the way the greedy pattern mix\((.*),(.*),(amount)\) does: the
/// amount follows the last comma, B lies between the two last commas, A is everything before.
bool SplitMix(const std::string& text, std::string& a, std::string& b, std::string& amount)
{
    if (text.size() < 6 || text.compare(0, 4, "mix(") != 0 || text.back() != ')')
        return false;
    if (text.find_first_of("\n\r") != std::string::npos)
        return false; // '.' of the pattern matches no line break
    const std::string inner = text.substr(4, text.size() - 5);
    const std::size_t last = inner.rfind(',');
    if (last == std::string::npos || last == 0)
        return false;
    const std::size_t previous = inner.rfind(',', last - 1);
    if (previous == std::string::npos)
        return false;
    amount = inner.substr(last + 1);
    if (!IsAmountText(amount))
        return false;
    a = inner.substr(0, previous);
    b = inner.substr(previous + 1, last - previous - 1);
    return true;
}

const juce::Colour* FindConstant(const BasicShared& shared, const std::string& name)
{
    const auto found = shared.mColourConstants.find(name);
    return found == shared.mColourConstants.end() ? nullptr : &found->second;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

juce::Colour ParseColourAtDepth(const BasicShared& shared, const std::string& text, int depth);

juce::Colour ParseMix(const BasicShared& shared, const std::string& text, int depth)
{
    std::string a, b, amountText;
    if (depth >= kMaxMixDepth || !SplitMix(text, a, b, amountText))
        ThrowMalformed(text, kMixTail, __LINE__);
    const juce::Colour colourA = ParseColourAtDepth(shared, a, depth + 1);
    const juce::Colour colourB = ParseColourAtDepth(shared, b, depth + 1);
    // The amount is a plain decimal number; very long digit runs saturate instead of failing.
    const double amount = std::strtod(amountText.c_str(), nullptr);
    const float clamped = static_cast<float>(juce::jlimit(0.0, 1.0, amount));
    return colourA.interpolatedWith(colourB, clamped);
}

juce::Colour ParseAlpha(const BasicShared& shared, const std::string& text)
{
    const std::vector<std::string> pieces = SplitString(text, "/", false);
    if (pieces.size() != 2)
        ThrowMalformed(text, kAlphaTail, __LINE__);
    const juce::Colour* constant = FindConstant(shared, pieces[0]);
    if (constant == nullptr)
        constant = FindConstant(shared, LookupOrSubstitute(pieces[0], shared.mStringConstants));
    if (constant == nullptr)
        throw CException(pieces[0] + " is not a valid color constant name.", KORVANE_FILE, __LINE__);
    const char* start = pieces[1].c_str();
    char* end = nullptr;
    errno = 0;
    const float percent = std::strtof(start, &end);
    if (end == start || std::isnan(percent))
        ThrowMalformed(text, kAlphaTail, __LINE__);
    const float clamped = juce::jlimit(0.0f, 100.0f, percent);
    const float scaled = static_cast<float>(constant->getAlpha()) * 0.01f * clamped;
    const float rounded = std::nearbyint(scaled); // ties to even
    const auto alpha = static_cast<juce::uint8>(std::min(255.0f, rounded));
    return constant->withAlpha(alpha);
}

juce::Colour ParseColourAtDepth(const BasicShared& shared, const std::string& text, int depth)
{
    if (text.find("mix") != std::string::npos)
        return ParseMix(shared, text, depth);
    if (text.find('/') != std::string::npos)
        return ParseAlpha(shared, text);
    if (const juce::Colour* constant = FindConstant(shared, text))
        return *constant;
    const std::string substituted = LookupOrSubstitute(text, shared.mStringConstants);
    if (const juce::Colour* constant = FindConstant(shared, substituted))
        return *constant;
    try
    {
        return AColour::ParseHexColour(text);
    }
    catch (const std::exception&)
    {
        return AColour::ParseHexColour(substituted);
    }
}
} // namespace

AColour::AColour()
{
    const std::pair<const char*, juce::uint32> defaults[] = {
        {"combobox-text", 0xFFFFFFFF},
        {"combobox-bg", 0xFF050505},
        {"popupmenu-bg", 0xFF2E3033},
        {"popupmenu-active-bg", 0xFF1B1C1F},
        {"popupmenu-text", 0xFFF0F0F0},
        {"popupmenu-active-text", 0xFFFFFFFF},
        {"popupmenu-separator-color", 0xFFF0F0F0},
        {"popupmenu-header-color", 0xFFF0F0F0},
        {"scrollbar-bg", 0x00FFFFFF},
        {"scrollbar-thumb", 0xFF878584},
        {"label-passive", 0xFF7AACDE},
        {"label-active-blue", 0xFFBFDFFF},
        {"label-active-orange", 0xFFFF9900},
        {"bg-darkblue", 0xFF0F1D2A},
        {"spark-darkgrey", 0xFF1A1A1A},
        {"spark-grey", 0xFFD1D1D1},
        {"spark-blue", 0xFF008FF7},
        {"sc-default-text", 0xFF000000},
        {"sc-hover", 0x00FFFFFF},
        {"window-bg", 0xFF27272D},
        {"window-title-text", 0xFFB3B3B3},
        {"window-title-text-inactive", 0xFFB3B3B3},
        {"window-title-bg", 0xFF111015},
    };
    for (const auto& [name, argb] : defaults)
        ColourTable.emplace(name, juce::Colour(argb));
}

juce::Colour AColour::GetColour(const std::string& name) const
{
    const auto found = ColourTable.find(name);
    if (found != ColourTable.end())
        return found->second;
    KLOG("gui", kLogError, KORVANE_FILE, ":", __LINE__, " [GetColour] ", "Colour ", name, " not found.");
    return juce::Colours::red;
}

void AColour::SetColour(const std::string& name, juce::Colour colour)
{
    const auto found = ColourTable.find(name);
    if (found == ColourTable.end())
        throw CException("Colour " + name + " not defined.", "SetColour", 54);
    found->second = colour;
}

juce::Colour AColour::ParseColour(const BasicShared& shared, const std::string& text)
{
    return ParseColourAtDepth(shared, text, 0);
}

juce::Colour AColour::ParseHexColour(const std::string& text)
{
    const juce::Colour named = juce::Colours::findColourForName(juce::String(text), juce::Colours::white);
    if (named != juce::Colours::white)
        return named;
    if (text == "white")
        return juce::Colours::white;
    std::size_t start = 0;
    if (!text.empty() && text[0] == '#')
        start = 1;
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        start = 2;
    const std::size_t length = text.size() - start;
    if (length != 8 && length != 6)
        ThrowMalformed(text, "", __LINE__);
    // Every character must be a hexadecimal digit: no sign, no blank, no stray letter.
    juce::uint32 value = 0;
    for (std::size_t i = start; i < text.size(); ++i)
    {
        const char c = text[i];
        if (!IsHexDigit(c))
            ThrowMalformed(text, "", __LINE__);
        value = (value << 4) | static_cast<juce::uint32>(juce::CharacterFunctions::getHexDigitValue(
                                   static_cast<juce::juce_wchar>(c)));
    }
    if (length == 6)
        value |= 0xFF000000u;
    return juce::Colour(value);
}

juce::Colour AColour::GetColourFromAttribute(const rapidxml::xml_attribute<char>* attribute, const BasicShared& shared)
{
    if (attribute == nullptr)
        KORVANE_THROW("Attribute color empty - should be tested before calling function");
    return ParseColour(shared, std::string(attribute->value(), attribute->value_size()));
}

juce::Colour AColour::GetRequiredColourAttribute(const std::string& name, const rapidxml::xml_node<char>* node,
                                                 const rapidxml::xml_node<char>* styleNode, const BasicShared& shared,
                                                 const std::string& context)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, node, styleNode);
    RequireAttribute(attribute, KORVANE_FILE, __LINE__, name, context);
    return GetColourFromAttribute(attribute, shared);
}

std::optional<juce::Colour> AColour::GetOptionalColourAttribute(const std::string& name,
                                                                const rapidxml::xml_node<char>* node,
                                                                const rapidxml::xml_node<char>* styleNode,
                                                                const BasicShared& shared)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, node, styleNode);
    if (attribute == nullptr)
        return std::nullopt;
    return GetColourFromAttribute(attribute, shared);
}

} // namespace Korvane::JuceKorvaneLib
