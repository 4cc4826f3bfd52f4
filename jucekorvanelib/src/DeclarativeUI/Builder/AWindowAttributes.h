#pragma once
// The settings of a "window" element before its attributes are read.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// Title bar and close button of a window component. The default constructor gives the values
/// that a "window" element starts from; the window's creator then overrides each field whose
/// attribute the element (or its style) has.
struct AWindowAttributes
{
    /// The defaults: title bar 26 high with a close button, the colours "window-title-bg",
    /// "window-title-text" and "window-title-text-inactive" of the colour table as it is now
    /// (a missing name logs and gives opaque red), no hover colour, title text x -1.
    AWindowAttributes();

    std::string title;
    int32_t titleHeight = 26;
    bool showCloseButton = true;
    juce::Colour titleBgColour;
    juce::Colour titleTextColour;
    juce::Colour closeButtonHoverColour {0x00FFFFFFu};
    juce::Colour titleSeparatorColour;
    float titleTextX = -1.0f;
    int32_t closeButtonSize = 0;
};

} // namespace Korvane::JuceKorvaneLib
