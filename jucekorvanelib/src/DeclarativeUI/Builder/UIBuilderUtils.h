#pragma once
// The pre-processing walk of layout child lists, style lookup, and the readers of the
// "constants" and "predefined-styles" sections.

#include <rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
class LayoutXmlStore;

/// Flags of the pre-processing walk (combined by OR).
namespace PreprocessFlags
{
/// Loop variables and numeric aliases are also arithmetic constants.
constexpr uint32_t NumericLoopValues = 1;
/// "for" and "array" expansions are timed.
constexpr uint32_t TimeExpansions = 2;
/// "array" and "replace"/"group" are refused.
constexpr uint32_t NoArrayOrReplace = 4;
/// Text and CDATA children also go to the callback (unfiltered walks; mark-up of text widgets).
constexpr uint32_t KeepText = 8;
} // namespace PreprocessFlags

/// What the constants and styles readers need of the builder.
class ILayoutReaderHost
{
public:
    virtual ~ILayoutReaderHost() = default;
    /// An "xmlfile" entry of a constants or resolutions section.
    virtual void ReadXmlFileNode(const rapidxml::xml_node<char>& node) = 0;
    /// A "predef-xml-file" entry of a styles section.
    virtual void ReadPredefinedStylesFile(const rapidxml::xml_node<char>& node) = 0;
    /// The size parameter was chosen ("__SIZE__"): make its controller when there is none.
    virtual void OnSizeParameterChosen() = 0;

    /// What a constant chosen by a parameter needs to know of that parameter.
    struct DiscreteParameter
    {
        int count = 0;
        int index = 0;
        std::string name;
    };
    /// The number of discrete values, the current discrete index and the name of the parameter
    /// (through a controller made for the question and released afterwards).
    virtual DiscreteParameter DescribeDiscreteParameter(uint32_t parameterId) = 0;
};

namespace UIBuilderUtils
{
using Node = rapidxml::xml_node<char>;
using NodeCallback = std::function<void(const Node&)>;

/// Walks the children of `node`, expanding for/if/with/array/replace/group/template instances,
/// logging "message" elements and dropping "attribute" elements; every remaining child whose
/// name equals the filter (every child when the filter is empty) goes to the callback.
void PreprocessNode(const Node& node, SShared& shared, const char* filter, std::size_t filterLength,
                    const NodeCallback& callback, uint32_t flags);

/// The style named by the attribute (as written, else after substitution); null without
/// attribute; "Style <name> not existing" when unknown.
const Node* GetPredefinedStyle(const rapidxml::xml_attribute<char>* attribute,
                               const std::map<std::string, Node*>& styles,
                               const std::map<std::string, std::string>& constants);
/// GetPredefinedStyle over the styles and string constants of the GUI.
const Node* GetPredefinedStyle(const rapidxml::xml_attribute<char>* attribute, const SShared& shared);
/// GetPredefinedStyle of the node's own "predefined-style" attribute.
const Node* GetPredefinedStyleOf(const Node& node, const SShared& shared);

/// True for the components that only the main GUI has (connections from them are skipped in
/// other slots).
bool IsMainViewOnlyComponent(std::string_view name);

/// Reads one entry of a "constants" section; false for an element name it does not know.
bool ReadConstantsEntry(const Node& entry, SShared& shared, ILayoutReaderHost& host);

/// Reads a predefined-styles section (its own if/for/array handling).
void BuildPredefinedStylesNode(const Node& node, SShared& shared, LayoutXmlStore& store, ILayoutReaderHost& host);
/// Registers one "predefined-style" element (with inheritance "name:parent").
const Node* ReadPredefinedStyle(const Node& node, SShared& shared, LayoutXmlStore& store);
/// Unregisters the styles that a predefined-styles section registered.
void CleanPredefinedStylesFromNode(const Node& node, SShared& shared);

} // namespace UIBuilderUtils
} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
