#include "PresetBrowser/toolbar/PresetMenuIcons.h"

namespace Korvane::JuceKorvaneLib
{
std::unique_ptr<juce::Drawable> CreateTagMenuIcon(const std::string& colour, bool filled)
{
    juce::String hex = juce::String(colour).removeCharacters("#");
    if (hex.length() <= 6)
        hex = "ff" + hex.paddedLeft('0', 6);
    const juce::Colour c = juce::Colour::fromString(hex);
    auto path = std::make_unique<juce::DrawablePath>();
    juce::Path circle;
    circle.addEllipse(1.0f, 1.0f, 12.0f, 12.0f);
    path->setPath(circle);
    if (filled)
        path->setFill(c);
    else
    {
        path->setFill(juce::Colours::transparentBlack);
        path->setStrokeFill(c);
        path->setStrokeThickness(1.5f);
    }
    return path;
}
} // namespace Korvane::JuceKorvaneLib
