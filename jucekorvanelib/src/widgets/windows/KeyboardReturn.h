#pragma once
// Where the keyboard goes when a window's own component gets it from the window's focus event.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::JuceKorvaneLib
{
/// When a window gets the system's focus, the toolkit gives the keyboard back to the component
/// that had it when the window lost the focus; when it knows none (the window's first focus) or
/// that one is hidden, it gives it to the window's own component. The window's focus event can
/// be handled after one of its components took the keyboard already (a click's action opened a
/// popup before the focus event that the click's own press asked for was read), which then loses
/// it. The window's own component calls this from its focusGained: the front open popup that is
/// not modeless takes the keyboard back (ATopLevelComponent::TakeKeyboardBack), else `root` takes
/// it when it shows. Message thread only.
void ReturnKeyboard(juce::Component* root);
} // namespace Korvane::JuceKorvaneLib
