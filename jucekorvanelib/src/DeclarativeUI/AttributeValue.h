#pragma once
// A tagged value of one XML attribute of a component: bool, int, unsigned, float, text or colour.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <variant>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// Value kinds of attribute map entries.
enum class EAttributeKind : int32_t
{
    Bool,
    Int,
    Unsigned,
    Float,
    String,
    Colour
};

/// One attribute value. The views convert between numeric kinds; a text or a colour asked as a
/// number (and the reverse) throws a CException naming both kinds.
class AttributeValue
{
public:
    AttributeValue() = default;
    AttributeValue(bool v) : mValue(v) {}
    AttributeValue(int v) : mValue(static_cast<int32_t>(v)) {}
    AttributeValue(unsigned v) : mValue(static_cast<uint32_t>(v)) {}
    AttributeValue(float v) : mValue(static_cast<double>(v)) {}
    AttributeValue(double v) : mValue(v) {}
    AttributeValue(std::string v) : mValue(std::move(v)) {}
    AttributeValue(const char* v) : mValue(std::string(v)) {}
    AttributeValue(juce::Colour v) : mValue(v) {}

    EAttributeKind GetKind() const { return static_cast<EAttributeKind>(mValue.index()); }

    bool AsBool() const;
    int32_t AsInt() const;
    uint32_t AsUnsigned() const;
    double AsFloat() const;
    std::string AsString() const;
    juce::Colour AsColour() const;

    bool operator==(const AttributeValue& other) const { return mValue == other.mValue; }
    bool operator!=(const AttributeValue& other) const { return !(*this == other); }

private:
    std::variant<bool, int32_t, uint32_t, double, std::string, juce::Colour> mValue {false};
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
