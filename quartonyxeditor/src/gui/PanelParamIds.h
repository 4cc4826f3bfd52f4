#pragma once
// The parameter list of a panel widget's node, shared by the product's widgets.

#include "DeclarativeUI/Builder/ParametersAttributes.h"

#include <string>
#include <vector>

namespace Korvane::QuartonyxEditor
{
/// The node's parameters ("param" and its children), the bound one first; `parameters` receives
/// the record the widget's binding reads.
inline std::vector<uint32_t> PanelParamIds(const rapidxml::xml_node<char>& node, const std::string& title,
                                           JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                           JuceKorvaneLib::DeclarativeUI::SParameterAttribute& parameters)
{
    using JuceKorvaneLib::DeclarativeUI::SParameterAttribute;
    parameters = JuceKorvaneLib::DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, title, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (parameters.id != SParameterAttribute::kNoParameter && (ids.empty() || ids.front() != parameters.id))
        ids.insert(ids.begin(), parameters.id);
    return ids;
}
} // namespace Korvane::QuartonyxEditor
