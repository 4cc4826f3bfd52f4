#pragma once
// Reads a slider view's attributes from its element, falling back to its predefined style.

#include <juce_graphics/juce_graphics.h>

#include <rapidxml.hpp>

#include <initializer_list>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// One element and its predefined style. Every reader keeps `current` when the attribute is
/// absent; numbers are expressions over the layout constants.
class SliderReader
{
public:
    SliderReader(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared);

    bool Has(const char* name) const;
    bool Bool(const char* name, bool current) const;
    float Float(const char* name, float current) const;
    int Int(const char* name, int current) const;
    juce::Colour Colour(const char* name, juce::Colour current) const;
    std::string Text(const char* name, const std::string& current) const;
    /// The attribute's text; throws CException "<element>: Attribute (<name>) required not defined"
    /// when neither the element nor its style has it.
    std::string RequiredText(const char* name) const;
    /// The font the attribute names (`fallbackName` when absent); a font that cannot be loaded is
    /// logged and the toolkit's default font stands in.
    juce::Font FontNamed(const char* name, const std::string& fallbackName) const;
    /// The same for a font name (no attribute).
    static juce::Font LoadFontOrDefault(const std::string& fontName);
    /// The index of `text` among `names`; any other text throws CException `error` + text + "'".
    static int Choice(const std::string& text, std::initializer_list<const char*> names, const std::string& error);
    /// The element's name (the context of the views' error texts).
    const std::string& Element() const { return mElement; }
    const rapidxml::xml_node<char>& Node() const { return mNode; }
    const rapidxml::xml_node<char>* Style() const { return mStyle; }
    DeclarativeUI::SShared& Shared() const { return mShared; }

private:
    const rapidxml::xml_node<char>& mNode;
    const rapidxml::xml_node<char>* mStyle;
    DeclarativeUI::SShared& mShared;
    std::string mElement;
};

} // namespace Korvane::JuceKorvaneLib
