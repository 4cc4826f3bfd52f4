#pragma once
// Typed readers of XML attributes whose numbers are arithmetic expressions over named constants,
// looked up on an element and then on its fallback (style) element.

#include "math/ConstantsMap.h"

#include <rapidxml.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace Korvane
{

/// True when either name is empty or one occurs inside the other (equal names included).
bool StringsOverlap(std::string_view name, std::string_view other);

namespace XMLUtils
{
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

/// The element's first attribute named `name`, else the fallback's (the fallback may be null),
/// else null. An empty name takes the first attribute. A null element throws a CException.
Attribute* FindAttributeWithFallback(std::string_view name, const Node* node, const Node* fallback);

namespace Detail
{
/// The attribute's text evaluated as an arithmetic expression over the constants.
double EvaluateAttribute(const Attribute& attribute, const ConstantsMap& constants);
[[noreturn]] void ThrowMissing(std::string_view name, std::string_view context);
[[noreturn]] void ThrowTooBig(std::string_view name, const std::string& value, const std::string& maximum,
                              bool required, std::string_view context);

/// The expression result in the reader's type: integers through a signed 64-bit truncation
/// toward zero (saturated; NaN gives 0) keeping the low bits, floats rounded to nearest.
template <typename T>
T Convert(double value)
{
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(value);
    else
    {
        int64_t whole = 0;
        if (std::isnan(value))
            whole = 0;
        else if (value >= 9223372036854775807.0)
            whole = std::numeric_limits<int64_t>::max();
        else if (value <= -9223372036854775808.0)
            whole = std::numeric_limits<int64_t>::min();
        else
            whole = static_cast<int64_t>(value);
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<uint64_t>(whole)));
    }
}

[[noreturn]] void ThrowTooSmall(std::string_view name, const std::string& value, const std::string& minimum,
                                bool required, std::string_view context);
[[noreturn]] void ThrowNotANumber(std::string_view name, bool required, std::string_view context);
/// A whole number held in a long double, printed without fraction.
std::string FormatWhole(long double value);

/// Reads the attribute in the reader's type. Integers are checked against the bounds before the
/// value is narrowed: a value above `maximum` never wraps into range, a negative value never
/// wraps into an unsigned type, and a result that is not a number is an error.
template <typename T>
T ReadBounded(std::string_view name, const Attribute& attribute, const ConstantsMap& constants, T maximum,
              bool required, std::string_view context)
{
    const double raw = EvaluateAttribute(attribute, constants);
    if constexpr (std::is_floating_point_v<T>)
    {
        const T value = static_cast<T>(raw);
        if (value > maximum) // NaN passes
            ThrowTooBig(name, std::to_string(value), std::to_string(maximum), required, context);
        return value;
    }
    else
    {
        if (std::isnan(raw))
            ThrowNotANumber(name, required, context);
        const long double whole = std::trunc(static_cast<long double>(raw));
        if (whole > static_cast<long double>(maximum))
            ThrowTooBig(name, FormatWhole(whole), std::to_string(maximum), required, context);
        constexpr T lowest = std::numeric_limits<T>::min();
        if (whole < static_cast<long double>(lowest))
            ThrowTooSmall(name, FormatWhole(whole), std::to_string(lowest), required, context);
        return static_cast<T>(whole);
    }
}
} // namespace Detail

/// Reads the attribute as an expression converted to T, or answers `defaultValue` (untested)
/// when neither element has it. A value above `maximum` throws
/// "attribute <name> too big: <value> (max <maximum>)".
template <typename T>
T ReadBoundedIntAttribute(std::string_view name, const Node* node, const Node* fallback, T defaultValue,
                          const ConstantsMap& constants, T maximum)
{
    const Attribute* attribute = FindAttributeWithFallback(name, node, fallback);
    if (attribute == nullptr)
        return defaultValue;
    return Detail::ReadBounded<T>(name, *attribute, constants, maximum, false, {});
}

/// Same for a required attribute: missing throws "<context>: Attribute (<name>) required not
/// defined"; too big throws "<context>: attribute <name> too big: ...".
template <typename T>
T ReadRequiredBoundedIntAttribute(std::string_view name, const Node* node, const Node* fallback,
                                  const ConstantsMap& constants, T maximum, std::string_view context)
{
    const Attribute* attribute = FindAttributeWithFallback(name, node, fallback);
    if (attribute == nullptr)
        Detail::ThrowMissing(name, context);
    return Detail::ReadBounded<T>(name, *attribute, constants, maximum, true, context);
}

/// Unsigned reader; -1 wraps to 4294967295 (and so fails any smaller maximum).
unsigned ReadRequiredUIntAttribute(std::string_view name, const Node* node, const Node* fallback,
                                   const ConstantsMap& constants, unsigned maximum, std::string_view context);
unsigned ReadUIntAttribute(std::string_view name, const Node* node, const Node* fallback, unsigned defaultValue,
                           const ConstantsMap& constants, unsigned maximum);
int ReadIntAttribute(std::string_view name, const Node* node, const Node* fallback, int defaultValue,
                     const ConstantsMap& constants, int maximum);
float ReadFloatAttribute(std::string_view name, const Node* node, const Node* fallback, const ConstantsMap& constants,
                         float defaultValue, float maximum);
float ReadRequiredFloatAttribute(std::string_view name, const Node* node, const Node* fallback,
                                 const ConstantsMap& constants, float maximum, std::string_view context);

} // namespace XMLUtils
} // namespace Korvane
