#include "sounddesign/SDLookAndFeel.h"

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
void SDLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                         bool highlighted, bool down)
{
    const juce::Rectangle<float> bounds = button.getLocalBounds().toFloat().reduced(0.5f);
    juce::Colour base = background.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f)
                            .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    if (down)
        base = base.contrasting(0.2f);
    else if (highlighted)
        base = base.contrasting(0.05f);
    const juce::Colour outline = button.findColour(juce::ComboBox::outlineColourId);
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    if (left || right)
    {
        juce::Path path;
        path.addRoundedRectangle(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), 6.0f, 6.0f,
                                 !left, !right, !left, !right);
        g.setColour(base);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
        return;
    }
    g.setColour(base);
    g.fillRect(bounds);
    g.setColour(outline);
    g.drawRect(bounds, 1.0f);
}

void SDLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    (void)highlighted, (void)down;
    const float w = static_cast<float>(button.getWidth());
    juce::Path triangle;
    triangle.addTriangle(0.0f, 0.0f, w, 0.0f, w / 2.0f, 0.8660254f * w);
    if (button.getToggleState())
        triangle.applyTransform(juce::AffineTransform::rotation(0.5f));
    g.setColour(juce::Colours::white);
    g.fillPath(triangle);
}

void SDLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                  bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    (void)bar, (void)mouseOver, (void)mouseDown;
    g.fillAll(juce::Colours::white);
    const float s = std::min(width, height) > 15 ? 1.0f : 0.0f;
    const float t = s + 1.0f;
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    const auto fw = static_cast<float>(width);
    const auto fh = static_cast<float>(height);
    juce::Path slot;
    juce::Path thumb;
    juce::Point<float> from;
    juce::Point<float> to;
    if (vertical)
    {
        slot.addRoundedRectangle(fx + s, fy + s, fw - 2 * s, fh - 2 * s, (fw - 2 * s) / 2);
        if (thumbSize > 0)
            thumb.addRoundedRectangle(fx + t, static_cast<float>(thumbStart) + t, fw - 2 * t,
                                      static_cast<float>(thumbSize) - 2 * t, (fw - 2 * t) / 2);
        from = {fx + 0.6f * fw, fy};
        to = {fx + fw, fy};
    }
    else
    {
        slot.addRoundedRectangle(fx + s, fy + s, fw - 2 * s, fh - 2 * s, (fh - 2 * s) / 2);
        if (thumbSize > 0)
            thumb.addRoundedRectangle(static_cast<float>(thumbStart) + t, fy + t, static_cast<float>(thumbSize) - 2 * t,
                                      fh - 2 * t, (fh - 2 * t) / 2);
        from = {fx, fy + 0.6f * fh};
        to = {fx, fy + fh};
    }
    g.setColour(juce::Colours::black);
    g.fillPath(slot);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x00000000), from, juce::Colour(0x19000000), to, false));
    g.fillPath(slot);
    if (thumbSize <= 0)
        return;
    g.setColour(juce::Colours::white);
    g.fillPath(thumb);
    {
        juce::Graphics::ScopedSaveState state(g);
        if (vertical)
            g.reduceClipRegion(x + width / 2, y, width - width / 2, height);
        else
            g.reduceClipRegion(x, y + height / 2, width, height - height / 2);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0x10000000), from, juce::Colour(0x00000000), to, false));
        g.fillPath(thumb);
    }
    g.setColour(juce::Colour(0x4C000000));
    g.strokePath(thumb, juce::PathStrokeType(0.4f));
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
