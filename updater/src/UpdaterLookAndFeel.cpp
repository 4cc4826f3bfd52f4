#include "UpdaterLookAndFeel.h"

namespace Korvane::Updater
{

juce::Colour LightenColour(juce::Colour colour, float k)
{
    const auto lighten = [k](juce::uint8 c) { return static_cast<juce::uint8>(255.0f - (255.0f - c) * k); };
    return juce::Colour(lighten(colour.getRed()), lighten(colour.getGreen()), lighten(colour.getBlue()),
                        colour.getAlpha());
}

UpdaterLookAndFeel::UpdaterLookAndFeel()
{
    setColour(juce::ProgressBar::foregroundColourId, juce::Colour(0xFF00BCFA));
}

void UpdaterLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour, bool highlighted, bool pressed)
{
    const juce::Colour colour = highlighted || pressed ? LightenColour(backgroundColour, 0.71428573f) : backgroundColour;
    const float w = static_cast<float>(button.getWidth() - 1);
    const float h = static_cast<float>(button.getHeight() - 1);
    if (w <= 0 || h <= 0)
        return;
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop();
    const bool bottom = button.isConnectedOnBottom();
    juce::Path outline;
    outline.addRoundedRectangle(0.5f, 0.5f, w, h, 4.0f, 4.0f, !(left || top), !(right || top), !(left || bottom),
                                !(right || bottom));
    g.setColour(colour);
    g.fillPath(outline);
}

void UpdaterLookAndFeel::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                         double progress, const juce::String& text)
{
    g.fillAll(bar.findColour(juce::ProgressBar::backgroundColourId));
    const double clamped = juce::jlimit(0.0, 1.0, progress);
    const juce::Rectangle<int> filled(0, 0, static_cast<int>(clamped * width), height);
    g.setColour(bar.findColour(juce::ProgressBar::foregroundColourId));
    g.fillRect(filled);
    if (text.isEmpty())
        return;
    g.setFont(juce::Font(juce::jlimit(0.1f, 10000.0f, height * 0.45f), juce::Font::bold));
    const juce::Rectangle<int> unfilled(filled.getRight(), 0, static_cast<int>((1.0 - clamped) * width), height);
    {
        juce::Graphics::ScopedSaveState state(g);
        g.excludeClipRegion(filled);
        g.setColour(juce::Colour(0xFF000000));
        g.drawText(text, 0, 0, width, height, juce::Justification::centred, false);
    }
    juce::Graphics::ScopedSaveState state(g);
    g.excludeClipRegion(unfilled);
    g.setColour(juce::Colour(0xFFFFFFFF));
    g.drawText(text, 0, 0, width, height, juce::Justification::centred, false);
}

void UpdaterLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int width,
                                                    int height, int, int titleSpaceWidth, const juce::Image* icon,
                                                    bool)
{
    const bool active = window.isActiveWindow();
    const juce::Colour background = window.getBackgroundColour();
    g.fillAll(background.contrasting(active ? 0.05f : 0.02f));
    const juce::Font font(height * 0.4f, juce::Font::bold);
    g.setFont(font);
    int textWidth = static_cast<int>(std::ceil(font.getStringWidthFloat(window.getName())));
    int drawnWidth = std::min(textWidth, titleSpaceWidth);
    if (icon != nullptr && icon->getHeight() > 0)
    {
        const int iconHeight = static_cast<int>(font.getHeight());
        const int iconWidth = icon->getWidth() * iconHeight / icon->getHeight();
        textWidth += iconWidth + 4;
        g.setOpacity(active ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, 25, (height - iconHeight) / 2, iconWidth + 4, iconHeight,
                          juce::RectanglePlacement::centred, false);
        drawnWidth = std::min(textWidth, titleSpaceWidth) - (iconWidth + 4);
    }
    const bool textColourSet = window.isColourSpecified(juce::DocumentWindow::textColourId) ||
                               isColourSpecified(juce::DocumentWindow::textColourId);
    g.setColour(textColourSet ? window.findColour(juce::DocumentWindow::textColourId)
                              : background.contrasting(active ? 0.7f : 0.4f));
    g.drawText(window.getName(), (window.getWidth() - drawnWidth) / 2, 0, drawnWidth, height,
               juce::Justification::centredLeft, true);
}

juce::Button* UpdaterLookAndFeel::createDocumentWindowButton(int buttonType)
{
    if (buttonType == juce::DocumentWindow::closeButton)
        return new UpdaterCloseButton();
    return LookAndFeel_V3::createDocumentWindowButton(buttonType);
}

UpdaterCloseButton::UpdaterCloseButton() : juce::Button("close")
{
    juce::Path cross;
    cross.startNewSubPath(0.0f, 0.0f);
    cross.lineTo(1.0f, 1.0f);
    cross.startNewSubPath(1.0f, 0.0f);
    cross.lineTo(0.0f, 1.0f);
    juce::PathStrokeType(0.168f).createStrokedPath(shape, cross);
}

juce::Rectangle<float> UpdaterCloseButton::CrossArea(bool pressed) const
{
    const float cx = getWidth() * 0.5f;
    const float cy = getHeight() * 0.5f;
    const float d = std::min(cx, cy) * (pressed ? 0.6f : 0.65f);
    return {cx - 0.55f * d, cy - 0.55f * d, 1.1f * d, 1.1f * d};
}

void UpdaterCloseButton::paintButton(juce::Graphics& g, bool mouseOver, bool pressed)
{
    const juce::Colour black(0xFF000000);
    g.setColour(mouseOver ? LightenColour(black, 0.625f) : black);
    g.fillPath(shape, shape.getTransformToScaleToFit(CrossArea(pressed), true));
}

} // namespace Korvane::Updater
