#pragma once
// The look of the tutorial editor's text buttons: square boxes, rounded only on an edge that
// joins another button; every other drawing is the GUI's look and feel.

#include "lookandfeel/BaseLookAndFeel.h"

namespace Korvane::JuceKorvaneLib::TutoEditor
{
/// Each owner of editor buttons keeps its own instance for as long as the buttons; it starts as a
/// copy of the process's look and feel (the GUI's own is one for the whole process). Message
/// thread only.
class TELookAndFeel : public BaseLookAndFeel
{
public:
    TELookAndFeel() : BaseLookAndFeel(std::string(), juce::LookAndFeel::getDefaultLookAndFeel()) {}

    /// The colour a button of that colour is filled with, by focus, enabled state, down and
    /// highlighted flags.
    static juce::Colour BaseColour(const juce::Button& button, juce::Colour background, bool highlighted, bool down);

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool highlighted, bool down) override;
};
} // namespace Korvane::JuceKorvaneLib::TutoEditor
