#pragma once
// What the readers of component nodes need of the build that runs them: constants, styles,
// colours, components by name and the build's flags. The layout builder fills it from its
// shared state.

#include "math/ConstantsMap.h"

#include <juce_graphics/juce_graphics.h>
#include <rapidxml.hpp>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IDrawable;
}

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

class SmartComponent;

struct SLayoutReadContext
{
    using Node = rapidxml::xml_node<char>;
    using Attribute = rapidxml::xml_attribute<char>;

    /// Text constants (LookupOrSubstitute).
    std::map<std::string, std::string>& stringConstants;
    /// Arithmetic constants, read and written ("PW", "PXB", "FILL", "THIS_W", ...).
    ConstantsMap& numericConstants;
    /// The style node named by a "predefined-style" attribute (null attribute: null); may throw.
    std::function<const Node*(const Attribute*)> predefinedStyle;
    /// The colour of a colour text (constant names, hexadecimal ARGB, ...); throws when malformed.
    std::function<juce::Colour(const std::string&)> parseColour;
    /// A component built earlier, by name, or null.
    std::function<SmartComponent*(const std::string&)> findComponent;
    /// Reads the drawable attributes of the node (background, text, font, border, ...) into the
    /// component's main drawable, which covers the component; none: they are not read.
    std::function<void(const Node*, SmartComponent&)> readDrawable {};
    /// Reads the attributes of one element of a "graphics" child into the drawable made for it
    /// (a plain drawable, a line or an image drawable); none: they are not read.
    std::function<void(const Node*, IDrawable&)> readGraphic {};
    /// Reads the component's own look-and-feel (a "lookandfeel" child of the node, else of its
    /// style node) and its visual effects; none: they are not read.
    std::function<void(const Node* node, const Node* style, SmartComponent&)> readLookAndEffects {};
    /// The plug-in runs inside one of the maker's hosts.
    bool hosted = false;
    /// Names of used elements and attributes are recorded into `usedElementNames` when set.
    bool recordUsedComponents = false;
    std::set<std::string>* usedElementNames = nullptr;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
