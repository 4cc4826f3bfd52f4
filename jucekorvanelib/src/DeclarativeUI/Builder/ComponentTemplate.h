#pragma once
// Named, parameterised fragments of a layout ("template" elements) and the binding of one
// instance's values as constants while its content is walked.

#include <juce_graphics/juce_graphics.h>
#include <rapidxml.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;

/// One template definition. The nodes belong to the layout documents the builder keeps.
class ComponentTemplate
{
public:
    using Node = rapidxml::xml_node<char>;

    enum class Type
    {
        kDouble,
        kString,
        kColour
    };
    struct Attribute
    {
        std::string name;
        std::string defaultValue;
        Type type = Type::kString;
    };

    /// Reads every definition of a "templates" element into the template table of `shared`.
    /// `readTemplateFile` handles a "template-xml-file" child (the builder's file element).
    template <typename ReadFile>
    static void ReadDefinition(const Node& templates, SShared& shared, ReadFile&& readTemplateFile);

    /// Reads one "template" element; answers false when its id is already registered.
    static bool ReadOneDefinition(const Node& element, const Node& templates, SShared& shared);
    [[noreturn]] static void ThrowBadChild();

    const Node* content = nullptr;
    std::vector<Attribute> attributes;
    const Node* source = nullptr;
};

/// The values of one instance ("template:<id>"), bound as "${name}" constants while its content
/// is walked, and the constants they shadowed.
class TemplateInstance
{
public:
    explicit TemplateInstance(const rapidxml::xml_node<char>& instance);
    void Bind(SShared& shared, const std::vector<ComponentTemplate::Attribute>& attributes);
    void Unbind(SShared& shared, const std::vector<ComponentTemplate::Attribute>& attributes);

private:
    struct Saved
    {
        std::string key;
        std::variant<double, std::string, juce::Colour> value;
    };
    std::unordered_map<std::string, std::string> mValues;
    std::vector<Saved> mSaved;
};

template <typename ReadFile>
void ComponentTemplate::ReadDefinition(const Node& templates, SShared& shared, ReadFile&& readTemplateFile)
{
    for (const Node* child = templates.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name(child->name(), child->name_size());
        if (name == "template-xml-file")
            readTemplateFile(*child);
        else if (name == "template")
            ReadOneDefinition(*child, templates, shared);
        else
            ThrowBadChild();
    }
}
} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
