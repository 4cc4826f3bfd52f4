#pragma once
// Where the keyboard goes when a window's own component gets it from the window's focus event.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Korvane::JuceKorvaneLib
{
/// When a window gets the system's focus, the toolkit gives the keyboard back to the component
/// that had it when the window lost the focus; when it knows none (the window's first focus) or
/// that one is hidden, it gives it to the window's own component. The window's focus event can
/// be handled after one of its components took the keyboard already (a click's action opened a
/// popup before the focus event that the click's own press asked for was read), which then loses
/// it. The window's own component calls this from its focusGained: the front open popup that is
/// not modeless takes the keyboard back (ATopLevelComponent::TakeKeyboardBack), else the control
/// below `root` that claims the keyboard (ClaimKeyboard) while it shows and wants it, else `root`
/// takes it when it shows. Message thread only.
void ReturnKeyboard(juce::Component* root);

/// A control that a click gave the keyboard for typing (a text box's editor while its edit is on)
/// claims it: a window's focus event read after that click (the click that brought the window
/// back from another one) gives the keyboard to the control that had it before or to the window;
/// `takeBack` then gives it back to the claimant (run by ReturnKeyboard, or as the desktop tells
/// of the focus change, while the claimant shows). One claim at a time; it ends with
/// ReleaseKeyboardClaim or with the claimant. Message thread only.
void ClaimKeyboard(juce::Component& claimant, std::function<void()> takeBack);
/// Ends the claim of `claimant` (nothing when another control claims the keyboard).
void ReleaseKeyboardClaim(const juce::Component& claimant);
} // namespace Korvane::JuceKorvaneLib
