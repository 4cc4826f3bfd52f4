#pragma once
// What a multi-parameter widget receives from its creator: its role names and the node's
// named parameter ids.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

class IParameterControllerGenerator;

struct ParamAttributesWithExpectedNames
{
    /// The widget's role names in its own order (the constructor puts its names in front).
    std::vector<std::string> expectedNames;
    /// The names given by the node, position by position with ids.
    std::vector<std::string> names;
    std::vector<uint32_t> ids;
    IParameterControllerGenerator* generator = nullptr;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
