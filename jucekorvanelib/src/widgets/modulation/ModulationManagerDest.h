#pragma once
// A widget that the modulation manager drives as a destination of its modulation sources.

#include <juce_graphics/juce_graphics.h>

namespace Korvane::JuceKorvaneLib
{
/// The destination side of the modulation manager: the manager gives the widget its destination
/// number once, re-targets the entries `GetAmountParamIdx` (and `GetActivatedParamIdx`, when not
/// -1) of the widget's parameter list to the parameters of the current source and this
/// destination, then tells whether that source modulates it (an amount other than
/// `GetNeutralAmount`). With no source selected every destination hears false. A modulation drop
/// target drives the same widgets when its editor shows one modulation on them. Message thread.
class ModulationManagerDest
{
public:
    virtual ~ModulationManagerDest() = default;
    /// Index (in the widget's parameter list) of the entry that shows the current source's amount.
    virtual int GetAmountParamIdx() = 0;
    /// Index of the entry of the activation switch; -1: none.
    virtual int GetActivatedParamIdx() { return -1; }
    /// Index of an "assigned" entry (whether the destination has any modulation); -1: none.
    virtual int GetAssignedParamIdx() { return -1; }
    /// The destination's number, given once when the manager or a drop target registers the widget.
    virtual void SetDestIndex(int index) { (void)index; }
    /// The amount that means no modulation (the one written when a destination is cleared).
    virtual float GetNeutralAmount() = 0;
    /// Whether the selected source modulates this destination.
    virtual void SetModulationAssigned(bool assigned) = 0;
    /// Index of a parameter re-targeted to the source's second amount table; -1: none.
    virtual int GetSecondModAmountParamIdx() { return -1; }
    /// Index of the parameter that switches the shown modulation on and off; -1: none.
    virtual int GetModSwitchParamIdx() { return -1; }
    /// Index of a parameter pointed once at the destination's own parameter; -1: none.
    virtual int GetDestParamIdx() { return -1; }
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
