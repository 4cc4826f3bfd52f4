#pragma once
// The updater's appearance: flat rounded buttons, a two-tone progress bar, a title bar with centred
// bold text and a close button drawn as a plain cross.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::Updater
{

/// Each of red, green and blue moves towards white: c becomes 255 - (255 - c) * k, cut to an
/// integer; alpha stays.
juce::Colour LightenColour(juce::Colour colour, float k);

/// The application's default look-and-feel while the updater runs.
class UpdaterLookAndFeel : public juce::LookAndFeel_V3
{
public:
    UpdaterLookAndFeel();

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool pressed) override;
    void drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                         const juce::String& text) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int width, int height,
                                    int titleSpaceX, int titleSpaceWidth, const juce::Image* icon,
                                    bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;
};

/// The close button of document windows: a cross, darker when the mouse is away.
class UpdaterCloseButton : public juce::Button
{
public:
    UpdaterCloseButton();
    void paintButton(juce::Graphics& g, bool mouseOver, bool pressed) override;

    /// The square the cross is fitted into, for a button of this size.
    juce::Rectangle<float> CrossArea(bool pressed) const;

private:
    juce::Path shape;
};

} // namespace Korvane::Updater
