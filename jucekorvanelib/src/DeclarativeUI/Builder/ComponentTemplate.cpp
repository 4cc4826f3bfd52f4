#include "DeclarativeUI/Builder/ComponentTemplate.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

bool ComponentTemplate::ReadOneDefinition(const Node& element, const Node& templates, SShared& shared)
{
    const std::string id = XMLUtils::GetRequiredAttributeString("id", &element, nullptr, shared.mStringConstants);
    ComponentTemplate definition;
    definition.content = &element;
    definition.source = &templates;
    for (const Node* child = element.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element || XMLUtils::NodeName(*child) != "attribute")
            continue;
        Attribute attribute;
        const std::string type = XMLUtils::GetRequiredAttributeString("type", child, nullptr, shared.mStringConstants);
        if (type == "double")
            attribute.type = Type::kDouble;
        else if (type == "string")
            attribute.type = Type::kString;
        else if (type == "color")
            attribute.type = Type::kColour;
        else
            KORVANE_THROW("<attribute>: type " + type +
                          " is not supported. Supported types: 'double', 'string', 'color'");
        attribute.name = XMLUtils::GetRequiredAttributeString("name", child, nullptr, shared.mStringConstants);
        attribute.defaultValue = XMLUtils::GetAttributeString("default", child, nullptr, shared.mStringConstants, "");
        definition.attributes.push_back(std::move(attribute));
    }
    return shared.mTemplates.emplace(id, std::move(definition)).second;
}

void ComponentTemplate::ThrowBadChild()
{
    KORVANE_THROW(std::string("templates") + " can only have " + "template" + " children");
}

TemplateInstance::TemplateInstance(const rapidxml::xml_node<char>& instance)
{
    for (const auto* attribute = instance.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        if (attribute->value_size() == 0)
            KORVANE_THROW(std::string("template:") + ": attribute has no value");
        const std::string name(attribute->name(), attribute->name_size());
        if (name == "id")
            continue;
        mValues.emplace(name, std::string(attribute->value(), attribute->value_size()));
    }
}

void TemplateInstance::Bind(SShared& shared, const std::vector<ComponentTemplate::Attribute>& attributes)
{
    for (const auto& declared : attributes)
    {
        std::string value;
        const auto given = mValues.find(declared.name);
        if (given != mValues.end())
            value = given->second;
        else if (!declared.defaultValue.empty())
            value = declared.defaultValue;
        else
            KORVANE_THROW(std::string("template:") + ": attribute " + declared.name +
                          " must be defined or have a default value");
        const std::string key = "${" + declared.name + "}";
        const auto alreadyDefined = [&] {
            KORVANE_THROW(std::string("template:") + ": attribute " + key +
                          " is already defined in the map, probably declared twice in the definition node");
        };
        switch (declared.type)
        {
        case ComponentTemplate::Type::kDouble:
        {
            const double number = ArithmeticExpression::Evaluate(value, shared.mNumericConstants);
            const auto found = shared.mNumericConstants.find(key);
            if (found != shared.mNumericConstants.end())
            {
                if (!shared.mTemplateExpansion)
                    alreadyDefined();
                mSaved.push_back({key, found->second});
            }
            shared.mNumericConstants[key] = number;
            break;
        }
        case ComponentTemplate::Type::kString:
        {
            const std::string text = LookupOrSubstitute(value, shared.mStringConstants);
            const auto found = shared.mStringConstants.find(key);
            if (found != shared.mStringConstants.end())
            {
                if (!shared.mTemplateExpansion)
                    alreadyDefined();
                mSaved.push_back({key, found->second});
            }
            shared.mStringConstants[key] = text;
            break;
        }
        case ComponentTemplate::Type::kColour:
        {
            const juce::Colour colour = AColour::ParseColour(shared, value);
            const auto found = shared.mColourConstants.find(key);
            if (found != shared.mColourConstants.end())
            {
                if (!shared.mTemplateExpansion)
                    alreadyDefined();
                mSaved.push_back({key, found->second});
            }
            shared.mColourConstants[key] = colour;
            break;
        }
        }
    }
}

void TemplateInstance::Unbind(SShared& shared, const std::vector<ComponentTemplate::Attribute>& attributes)
{
    for (const auto& declared : attributes)
    {
        const std::string key = "${" + declared.name + "}";
        switch (declared.type)
        {
        case ComponentTemplate::Type::kDouble: shared.mNumericConstants.erase(key); break;
        case ComponentTemplate::Type::kString: shared.mStringConstants.erase(key); break;
        case ComponentTemplate::Type::kColour: shared.mColourConstants.erase(key); break;
        }
    }
    for (const auto& saved : mSaved)
    {
        if (const auto* number = std::get_if<double>(&saved.value))
            shared.mNumericConstants[saved.key] = *number;
        else if (const auto* text = std::get_if<std::string>(&saved.value))
            shared.mStringConstants[saved.key] = *text;
        else
            shared.mColourConstants[saved.key] = std::get<juce::Colour>(saved.value);
    }
    mSaved.clear();
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
