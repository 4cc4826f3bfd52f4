#pragma once
// The process-wide table of named colours and the one parser of colour texts of every XML file.

#include "CSingleton.h"
#include "DeclarativeUI/SShared.h"

#include <juce_graphics/juce_graphics.h>
#include <rapidxml.hpp>

#include <map>
#include <optional>
#include <string>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SShared;
using DeclarativeUI::BasicShared;

/// Named colours of the GUI ("sc-hover", "spark-blue", "window-title-bg", ...). The table holds
/// a fixed set of names with their defaults; the look-and-feel XML may change their values.
/// Read and written on the message thread; created on first use from any thread.
class AColour : public CSingleton<AColour>
{
    friend class CSingleton<AColour>;

public:
    ~AColour() override = default;

    /// The colour of a name; a name not in the table logs an error and answers opaque red.
    juce::Colour GetColour(const std::string& name) const;

    /// Replaces the value of an existing name; an unknown name throws "Colour <name> not defined.".
    void SetColour(const std::string& name, juce::Colour colour);

    /// Parses a colour text: "mix(a,b,amount)", "CONSTANT/percent", a colour constant of the GUI,
    /// a toolkit colour name, or hexadecimal RRGGBB / AARRGGBB with an optional "#" or "0x".
    /// Every malformed text throws a CException naming it.
    static juce::Colour ParseColour(const BasicShared& shared, const std::string& text);

    /// Toolkit colour names and hexadecimal forms only (no constants).
    static juce::Colour ParseHexColour(const std::string& text);

    /// The colour of an attribute (null throws).
    static juce::Colour GetColourFromAttribute(const rapidxml::xml_attribute<char>* attribute, const BasicShared& shared);

    /// The colour attribute `name` of the node or else its style node; missing throws.
    static juce::Colour GetRequiredColourAttribute(const std::string& name, const rapidxml::xml_node<char>* node,
                                                   const rapidxml::xml_node<char>* styleNode, const BasicShared& shared,
                                                   const std::string& context);

    /// Same, answering nothing when the attribute is absent.
    static std::optional<juce::Colour> GetOptionalColourAttribute(const std::string& name,
                                                                  const rapidxml::xml_node<char>* node,
                                                                  const rapidxml::xml_node<char>* styleNode,
                                                                  const BasicShared& shared);

    /// Name -> colour, sorted byte-wise.
    std::map<std::string, juce::Colour> ColourTable;

private:
    AColour();
};

} // namespace Korvane::JuceKorvaneLib
