#pragma once
// The Tab stops of a form or a panel: the fields that Tab and Shift+Tab go through, in the
// toolkit's focus order (reading order among siblings: top to bottom, then left to right).

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::JuceKorvaneLib::TabStops
{
/// Makes `container` hold its own Tab order: Tab from its last stop goes back to its first,
/// Shift+Tab from its first to its last; the keyboard never leaves it by Tab. Message thread.
inline void HoldTabOrder(juce::Component& container)
{
    container.setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
}

/// Makes `field` one Tab stop (or none when `on` is false), taken as a whole: what lies inside
/// it (a text box's editor) is no stop of its own, so Tab and Shift+Tab from inside it go on to
/// the stops around it rather than back to the field. A click on the field takes the keyboard
/// only as the field's own click handling does. Null is ignored. Message thread.
inline void SetStop(juce::Component* field, bool on = true)
{
    if (field == nullptr)
        return;
    // The field is a focus container of its own: the toolkit's traversal from its editor finds
    // no stop inside it and goes on from the field itself, in its container's order. Without
    // it, Shift+Tab from the editor would land on the field, which gives the keyboard straight
    // back to its editor.
    field->setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
    field->setWantsKeyboardFocus(on);
    // A click keeps doing what it did: the field's own click handling starts its edit.
    field->setMouseClickGrabsKeyboardFocus(false);
}
} // namespace Korvane::JuceKorvaneLib::TabStops
