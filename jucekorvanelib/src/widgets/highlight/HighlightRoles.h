#pragma once
// What the highlight container and menu share: their parameter roles and how they read them.

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/ParamAttributesWithExpectedNames.h"
#include "widgets/highlight/HighlightNames.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::HighlightRoles
{
/// A role is on above this value.
inline constexpr float kHighlightThreshold = 0.5f;
inline const std::vector<std::string> kContainerRoles {WidgetUnitNames::Highlight::kContainerRoles.begin(),
                                                       WidgetUnitNames::Highlight::kContainerRoles.end()};
inline const std::vector<std::string> kMenuRoles {WidgetUnitNames::Highlight::kMenuRoles.begin(),
                                                  WidgetUnitNames::Highlight::kMenuRoles.end()};

/// The node's parameters with their role names, for a widget of fixed roles.
inline DeclarativeUI::ParamAttributesWithExpectedNames RoleParameters(const rapidxml::xml_node<char>& node,
                                                                      const std::string& name,
                                                                      DeclarativeUI::SShared& shared,
                                                                      const std::vector<std::string>& roles)
{
    const DeclarativeUI::SParameterAttribute parameters =
        DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    DeclarativeUI::ParamAttributesWithExpectedNames result;
    result.expectedNames = roles;
    result.names = parameters.names;
    result.ids = parameters.ids;
    result.generator = shared.mGenerator;
    return result;
}
} // namespace Korvane::JuceKorvaneLib::HighlightRoles
