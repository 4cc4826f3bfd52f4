#pragma once
// The look of the sound-designer pages: flat buttons, a white triangle as the collapse toggle and
// white scroll-bar thumbs on a black track. Stateless; every page owns its own instance.

#include "lookandfeel/BaseLookAndFeel.h"

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
class SDLookAndFeel : public BaseLookAndFeel
{
public:
    SDLookAndFeel() : BaseLookAndFeel("SDLookAndFeel") {}

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
};
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
