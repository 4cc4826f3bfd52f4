#include "Tutorials/TutoEditor/TELookAndFeel.h"

namespace Korvane::JuceKorvaneLib::TutoEditor
{
juce::Colour TELookAndFeel::BaseColour(const juce::Button& button, juce::Colour background, bool highlighted, bool down)
{
    juce::Colour base = background.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f)
                            .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    if (down || highlighted)
        base = base.contrasting(down ? 0.2f : 0.05f);
    return base;
}

void TELookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                         bool highlighted, bool down)
{
    g.setColour(BaseColour(button, background, highlighted, down));
    const juce::Rectangle<float> r(0.5f, 0.5f, static_cast<float>(juce::jmax(0, button.getWidth() - 1)),
                                   static_cast<float>(juce::jmax(0, button.getHeight() - 1)));
    const juce::Colour outline = button.findColour(juce::ComboBox::outlineColourId);
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    if (left || right)
    {
        juce::Path path;
        path.addRoundedRectangle(r.getX(), r.getY(), r.getWidth(), r.getHeight(), 6.0f, 6.0f, !left, !right, !left,
                                 !right);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
        return;
    }
    g.fillRect(r);
    g.setColour(outline);
    g.drawRect(r, 1.0f);
}
} // namespace Korvane::JuceKorvaneLib::TutoEditor
