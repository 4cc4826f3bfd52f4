#pragma once
// The parameters that a widget node names ("param", "multi-param", "multiple_params"), resolved
// to parameter ids through the builder.

#include <rapidxml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
class IParameterControllerGenerator;

/// The parameter attributes of one widget node.
struct SParameterAttribute
{
    static constexpr uint32_t kNoParameter = 0xFFFFFFFFu;

    std::string name;
    uint32_t id = kNoParameter;
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    bool internal = false;
    bool tooltip = true;
    /// 2 = not given, 0 = false, 1 = true.
    int tooltipPopup = 2;
    bool tooltipDescription = true;
    IParameterControllerGenerator* generator = nullptr;
};

/// Readers of the parameter attributes of widget nodes. Message thread, during a build.
class ParametersAttributes
{
public:
    using Node = rapidxml::xml_node<char>;
    using Attribute = rapidxml::xml_attribute<char>;

    /// Every parameter of the node: the "multi-param" range, the "multiple_params" children (style
    /// first) and the attribute named `attributeName`, plus the tooltip options.
    static SParameterAttribute GetParametersAttributes(const Node& node, const std::string& title, SShared& shared,
                                                       std::string_view attributeName);
    /// One parameter attribute resolved to its id (name, id and internal flag set).
    static SParameterAttribute GetParamIdsFromNode(const Node& node, const std::string& title,
                                                   const Attribute* attribute, SShared& shared);
    /// The one parameter a single-parameter widget of `kind` binds to ("param", else the first of
    /// its list). Throws "<kind> <title>: attribute param required", ": unknown parameter <name>"
    /// and, when the GUI has no parameter controllers, ": no parameter controllers in this GUI".
    static uint32_t GetBoundParameterId(const Node& node, const std::string& kind, const std::string& title,
                                        SShared& shared);
    /// Appends the "multiple_params" parameters of the node (its style's first).
    static void AddMultipleParameterNodes(const Node& node, const std::string& title, SShared& shared,
                                          std::vector<uint32_t>& ids, std::vector<std::string>& names);
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
