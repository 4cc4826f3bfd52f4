#include "DeclarativeUI/AttributeValue.h"

#include "CException.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
namespace
{
const char* KindName(EAttributeKind kind)
{
    switch (kind)
    {
        case EAttributeKind::Bool: return "bool";
        case EAttributeKind::Int: return "int";
        case EAttributeKind::Unsigned: return "unsigned";
        case EAttributeKind::Float: return "float";
        case EAttributeKind::String: return "string";
        case EAttributeKind::Colour: return "colour";
    }
    return "?";
}

[[noreturn]] void ThrowKind(EAttributeKind have, const char* want)
{
    KORVANE_THROW(std::string("Attribute value of kind ") + KindName(have) + " cannot be read as " + want);
}

template <typename T>
T Numeric(const std::variant<bool, int32_t, uint32_t, double, std::string, juce::Colour>& value,
          EAttributeKind kind, const char* want)
{
    if (const auto* b = std::get_if<bool>(&value))
        return static_cast<T>(*b ? 1 : 0);
    if (const auto* i = std::get_if<int32_t>(&value))
        return static_cast<T>(*i);
    if (const auto* u = std::get_if<uint32_t>(&value))
        return static_cast<T>(*u);
    if (const auto* d = std::get_if<double>(&value))
        return static_cast<T>(*d);
    ThrowKind(kind, want);
}
} // namespace

bool AttributeValue::AsBool() const
{
    if (const auto* s = std::get_if<std::string>(&mValue))
    {
        if (*s == "1" || *s == "true")
            return true;
        if (*s == "0" || *s == "false")
            return false;
        ThrowKind(GetKind(), "bool");
    }
    return Numeric<double>(mValue, GetKind(), "bool") != 0.0;
}

int32_t AttributeValue::AsInt() const
{
    return Numeric<int32_t>(mValue, GetKind(), "int");
}

uint32_t AttributeValue::AsUnsigned() const
{
    if (const auto* i = std::get_if<int32_t>(&mValue))
        return static_cast<uint32_t>(*i);
    return Numeric<uint32_t>(mValue, GetKind(), "unsigned");
}

double AttributeValue::AsFloat() const
{
    return Numeric<double>(mValue, GetKind(), "float");
}

std::string AttributeValue::AsString() const
{
    if (const auto* s = std::get_if<std::string>(&mValue))
        return *s;
    if (const auto* b = std::get_if<bool>(&mValue))
        return *b ? "1" : "0";
    if (const auto* i = std::get_if<int32_t>(&mValue))
        return std::to_string(*i);
    if (const auto* u = std::get_if<uint32_t>(&mValue))
        return std::to_string(*u);
    if (const auto* d = std::get_if<double>(&mValue))
        return juce::String(*d).toStdString();
    return std::get<juce::Colour>(mValue).toDisplayString(true).toStdString();
}

juce::Colour AttributeValue::AsColour() const
{
    if (const auto* c = std::get_if<juce::Colour>(&mValue))
        return *c;
    if (const auto* u = std::get_if<uint32_t>(&mValue))
        return juce::Colour(*u);
    ThrowKind(GetKind(), "colour");
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
