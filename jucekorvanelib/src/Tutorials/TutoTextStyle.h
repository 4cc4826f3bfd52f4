#pragma once
// The ten text styles of the tutorial list and text display, read from the style children of
// their layout element ("title", "header", "body", ... "maintitle").

#include <juce_graphics/juce_graphics.h>
#include <rapidxml.hpp>

#include <array>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

struct TutoTextStyle
{
    juce::Font font;
    float fontSize = 26.0f;
    juce::Colour colour {juce::Colours::white};
    float textY = 8.0f;
    float textX = 0.0f;
    bool uppercase = false;

    using Styles = std::array<TutoTextStyle, 10>;
    /// For each style name, the first child element of that name; missing ones keep their
    /// defaults. "text-x" is read only when `withTextX` is set. Missing required attributes throw.
    static Styles Read(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared, bool withTextX);
    /// The style's font at a point height.
    juce::Font FontAt(float height) const { return font.withHeight(height); }
};

/// The height of the text laid out left-justified from (0, 0) within `width` (whitespace counted).
float MeasureTutoTextHeight(const std::string& text, const juce::Font& font, float width,
                            juce::Justification justification = juce::Justification::left);

} // namespace Korvane::JuceKorvaneLib
