#include "Utils/XMLUtils.h"

#include "DeclarativeUI/Builder/BasicShared.h"

#include <CException.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <cmath>
#include <cstdio>

namespace Korvane::XMLUtils
{
namespace
{
std::string FormatFixed(double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    return buffer;
}

[[noreturn]] void ThrowDoubleTooBig(std::string_view name, double value, double maximum, bool required,
                                    std::string_view context)
{
    std::string message;
    if (required)
        message.append(context).append(": ");
    message.append("attribute ").append(name).append(" too big: ").append(FormatFixed(value));
    message.append(" (max ").append(FormatFixed(maximum)).append(")");
    KORVANE_THROW(message);
}

double Evaluate(const Attribute& attribute, const ConstantsMap& table)
{
    return ArithmeticExpression::Evaluate(std::string_view(attribute.value(), attribute.value_size()), table);
}
} // namespace

std::string AttributeText(const Attribute* attribute)
{
    if (attribute == nullptr)
        return {};
    return std::string(attribute->value(), attribute->value_size());
}

std::string GetAttributeString(std::string_view name, const Node* node, const Node* fallback,
                               const StringConstants& constants, const std::string& defaultValue)
{
    const Attribute* attribute = FindAttributeWithFallback(name, node, fallback);
    if (attribute == nullptr)
        return defaultValue;
    return LookupOrSubstitute(AttributeText(attribute), constants);
}

std::string GetRequiredAttributeString(std::string_view name, const Node* node, const Node* fallback,
                                       const StringConstants& constants, std::string_view context)
{
    const Attribute* attribute = FindAttributeWithFallback(name, node, fallback);
    RequireAttribute(attribute, KORVANE_FILE, __LINE__, name, context);
    return LookupOrSubstitute(AttributeText(attribute), constants);
}

std::string GetRawAttributeString(std::string_view name, const Node* node, const Node* fallback,
                                  const std::string& defaultValue)
{
    const Attribute* attribute = FindAttributeWithFallback(name, node, fallback);
    return attribute == nullptr ? defaultValue : AttributeText(attribute);
}

bool ReadBoolAttribute(std::string_view name, const Node* node, const Node* fallback, bool defaultValue,
                       const ConstantsMap& table)
{
    const Attribute* attribute = FindAttributeWithFallback(name, node, fallback);
    if (attribute == nullptr)
        return defaultValue;
    return XmlTools::GetBoolAttribute(attribute, node != nullptr ? NodeName(*node) : std::string_view(), table);
}

std::pair<bool, double> ReadOptionalDoubleAttribute(std::string_view name, const Node* node, const Node* fallback)
{
    const Attribute* attribute = FindAttributeWithFallback(name, node, fallback);
    if (attribute == nullptr)
        return {false, 0.0};
    const ConstantsMap empty;
    return {true, Evaluate(*attribute, empty)};
}

double ReadNodeDoubleAttribute(std::string_view name, const Node* node, const Node* fallback,
                               const ConstantsMap& table, double maximum, std::string_view context)
{
    const Attribute* attribute = FindAttributeWithFallback(name, node, fallback);
    RequireAttribute(attribute, KORVANE_FILE, __LINE__, name, context);
    const double value = Evaluate(*attribute, table);
    if (value > maximum)
        ThrowDoubleTooBig(name, value, maximum, true, context);
    return value;
}

double ReadDoubleAttribute(std::string_view name, const Node* node, const Node* fallback, const ConstantsMap& table,
                           double defaultValue, double maximum)
{
    const Attribute* attribute = FindAttributeWithFallback(name, node, fallback);
    if (attribute == nullptr)
        return defaultValue;
    const double value = Evaluate(*attribute, table);
    if (value > maximum)
        ThrowDoubleTooBig(name, value, maximum, false, {});
    return value;
}

int ReadBoundedIntAttributeNoConstants(std::string_view name, const Node* node, const Node* fallback,
                                       int defaultValue, int maximum)
{
    const ConstantsMap empty;
    return ReadBoundedIntAttribute<int>(name, node, fallback, defaultValue, empty, maximum);
}

std::string GetConstStringAlias(const JuceKorvaneLib::DeclarativeUI::BasicShared& holder, const std::string& name)
{
    const auto found = holder.mStringConstants.find(name);
    if (found == holder.mStringConstants.end())
        KORVANE_THROW("String constant is missing : " + name);
    return found->second;
}

std::vector<std::string> GetAttributeList(std::string_view name, const Node* node, const Node* fallback,
                                          const StringConstants& constants, std::string_view separators)
{
    const Attribute* attribute = FindAttributeWithFallback(name, node, fallback);
    if (attribute == nullptr)
        return {};
    return SplitString(LookupOrSubstitute(AttributeText(attribute), constants), separators, false);
}

JuceKorvaneLib::DeclarativeUI::Signals* GetSignalFromNode(JuceKorvaneLib::DeclarativeUI::BasicShared& shared,
                                                          const Node& node, std::string& signalName,
                                                          std::string& sourceName)
{
    signalName = GetAttributeString("signal", &node, nullptr, shared.mStringConstants, "");
    sourceName = GetAttributeString("src", &node, nullptr, shared.mStringConstants, "");
    const std::string nodeName(NodeName(node));
    if (signalName.empty() && sourceName.empty())
        return nullptr;
    if (sourceName.empty())
        KORVANE_THROW(nodeName + ": can't have attribute signal without attribute src.");
    if (signalName.empty())
        KORVANE_THROW(nodeName + ": can't have attribute src without attribute signal.");
    auto* owner = shared.GetSignalsOwner(sourceName);
    if (owner == nullptr)
        KORVANE_THROW(nodeName + ": Connector src (" + sourceName + ") not found on component or listener");
    return owner;
}

JuceKorvaneLib::DeclarativeUI::Slots* GetSlotFromNode(JuceKorvaneLib::DeclarativeUI::BasicShared& shared,
                                                      const Node& node, std::string& slotName,
                                                      std::string& destinationName)
{
    slotName = GetAttributeString("slot", &node, nullptr, shared.mStringConstants, "");
    destinationName = GetAttributeString("dest", &node, nullptr, shared.mStringConstants, "");
    const std::string nodeName(NodeName(node));
    if (slotName.empty() && destinationName.empty())
        return nullptr;
    if (destinationName.empty())
        KORVANE_THROW(nodeName + ": can't have attribute slot without attribute dest.");
    if (slotName.empty())
        KORVANE_THROW(nodeName + ": can't have attribute dest without attribute slot.");
    auto* owner = shared.GetSlotsOwner(destinationName);
    if (owner == nullptr)
        KORVANE_THROW(nodeName + ": Connector dest (" + destinationName + ") not found on component or listener");
    return owner;
}

const Node* FindNodeByTitle(const Node& node, const std::string& title, const StringConstants& constants)
{
    std::string text = LookupOrSubstitute(AttributeText(node.first_attribute("title")), constants);
    const auto colon = text.find(':');
    if (colon != std::string::npos)
        text.resize(colon);
    if (text == title)
        return &node;
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            if (const Node* found = FindNodeByTitle(*child, title, constants))
                return found;
    return nullptr;
}

namespace
{
void CollectByName(const Node& node, std::string_view name, std::vector<const Node*>& out)
{
    if (NodeName(node) == name)
        out.push_back(&node);
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            CollectByName(*child, name, out);
}
} // namespace

std::vector<const Node*> FindNodesByName(const Node& node, std::string_view name)
{
    std::vector<const Node*> out;
    CollectByName(node, name, out);
    return out;
}

} // namespace Korvane::XMLUtils
