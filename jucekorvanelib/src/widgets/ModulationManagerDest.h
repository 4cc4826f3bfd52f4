#pragma once
// A widget that the modulation manager drives as a destination of its modulation sources.

#include <juce_graphics/juce_graphics.h>

namespace Korvane::JuceKorvaneLib
{
/// The destination side of the modulation manager: the manager re-targets the parameter at
/// `GetModAmountParamIdx` to the amount of the current source for this destination, then tells
/// whether that source is assigned here. A modulation drop target drives the same widgets when
/// its editor shows one modulation on them. Message thread only.
class ModulationManagerDest
{
public:
    virtual ~ModulationManagerDest() = default;
    /// Index (in the widget's parameter list) of the amount parameter the manager re-targets.
    virtual int GetModAmountParamIdx() = 0;
    /// Index of a parameter re-targeted to the source's second amount table; −1: none.
    virtual int GetSecondModAmountParamIdx() { return -1; }
    /// Index of the parameter that switches the shown modulation on and off; −1: none.
    virtual int GetModSwitchParamIdx() { return -1; }
    /// Index of a parameter pointed once at the destination's own parameter; −1: none.
    virtual int GetDestParamIdx() { return -1; }
    /// The destination's index, given when the manager or a drop target registers it.
    virtual void SetDestIdx(int index) { (void)index; }
    /// The amount the manager writes when it clears this destination for the other sources.
    virtual float GetClearedModAmount() = 0;
    /// Whether the current source is assigned to this destination.
    virtual void SetModulationAssigned(bool assigned, float value) = 0;
    /// The colour and polarity of the source whose modulation is shown.
    virtual void SetModulationLook(juce::Colour colour, bool bipolar)
    {
        (void)colour;
        (void)bipolar;
    }
    /// Turns the highlight of the shown modulation on or off.
    virtual void SetModulationHighlight(bool on) { (void)on; }
};
} // namespace Korvane::JuceKorvaneLib
