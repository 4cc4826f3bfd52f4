#pragma once
// Helpers of the layout builder used by the readers of components and drawables.

#include "DeclarativeUI/SShared.h"

#include <rapidxml.hpp>

namespace Korvane::JuceKorvaneLib::DeclarativeUI::UIBuilderUtils
{

/// The style element named by a "predefined-style" attribute (null attribute: null); an unknown
/// name throws "Style <name> not existing".
rapidxml::xml_node<char>* GetPredefinedStyle(const rapidxml::xml_attribute<char>* attribute, const SShared& shared);

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI::UIBuilderUtils
