#include "XMLUtils.h"

#include "CException.h"
#include "math/ArithmeticExpression.h"
#include "xml_tools.h"

#include <cstdio>

namespace Korvane
{

bool StringsOverlap(std::string_view name, std::string_view other)
{
    if (name.empty() || other.empty())
        return true;
    return other.find(name) != std::string_view::npos || name.find(other) != std::string_view::npos;
}

namespace XMLUtils
{
namespace
{
Attribute* FindFirst(const Node* node, std::string_view name)
{
    for (Attribute* attribute = node->first_attribute(); attribute != nullptr; attribute = attribute->next_attribute())
        if (name.empty() || std::string_view(attribute->name(), attribute->name_size()) == name)
            return attribute;
    return nullptr;
}
} // namespace

Attribute* FindAttributeWithFallback(std::string_view name, const Node* node, const Node* fallback)
{
    if (node == nullptr)
        KORVANE_THROW("Node null when accessing to attribute " + std::string(name));
    if (Attribute* attribute = FindFirst(node, name))
        return attribute;
    return fallback != nullptr ? FindFirst(fallback, name) : nullptr;
}

namespace Detail
{
double EvaluateAttribute(const Attribute& attribute, const ConstantsMap& constants)
{
    return ArithmeticExpression::Evaluate(std::string_view(attribute.value(), attribute.value_size()), constants);
}

void ThrowMissing(std::string_view name, std::string_view context)
{
    RequireAttribute(nullptr, KORVANE_FILE, __LINE__, name, context);
    KORVANE_THROW("unreachable");
}

void ThrowTooBig(std::string_view name, const std::string& value, const std::string& maximum, bool required,
                 std::string_view context)
{
    std::string message;
    if (required)
        message.append(context).append(": ");
    message.append("attribute ").append(name).append(" too big: ").append(value);
    message.append(" (max ").append(maximum).append(")");
    KORVANE_THROW(message);
}
void ThrowTooSmall(std::string_view name, const std::string& value, const std::string& minimum, bool required,
                   std::string_view context)
{
    std::string message;
    if (required)
        message.append(context).append(": ");
    message.append("attribute ").append(name).append(" too small: ").append(value);
    message.append(" (min ").append(minimum).append(")");
    KORVANE_THROW(message);
}

void ThrowNotANumber(std::string_view name, bool required, std::string_view context)
{
    std::string message;
    if (required)
        message.append(context).append(": ");
    message.append("attribute ").append(name).append(" is not a number");
    KORVANE_THROW(message);
}

std::string FormatWhole(long double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.0Lf", value);
    return buffer;
}
} // namespace Detail

unsigned ReadRequiredUIntAttribute(std::string_view name, const Node* node, const Node* fallback,
                                   const ConstantsMap& constants, unsigned maximum, std::string_view context)
{
    return ReadRequiredBoundedIntAttribute<unsigned>(name, node, fallback, constants, maximum, context);
}

unsigned ReadUIntAttribute(std::string_view name, const Node* node, const Node* fallback, unsigned defaultValue,
                           const ConstantsMap& constants, unsigned maximum)
{
    return ReadBoundedIntAttribute<unsigned>(name, node, fallback, defaultValue, constants, maximum);
}

int ReadIntAttribute(std::string_view name, const Node* node, const Node* fallback, int defaultValue,
                     const ConstantsMap& constants, int maximum)
{
    return ReadBoundedIntAttribute<int>(name, node, fallback, defaultValue, constants, maximum);
}

float ReadFloatAttribute(std::string_view name, const Node* node, const Node* fallback, const ConstantsMap& constants,
                         float defaultValue, float maximum)
{
    return ReadBoundedIntAttribute<float>(name, node, fallback, defaultValue, constants, maximum);
}

float ReadRequiredFloatAttribute(std::string_view name, const Node* node, const Node* fallback,
                                 const ConstantsMap& constants, float maximum, std::string_view context)
{
    return ReadRequiredBoundedIntAttribute<float>(name, node, fallback, constants, maximum, context);
}

} // namespace XMLUtils
} // namespace Korvane
