#pragma once
// Releases the computer keyboard's notes when a popup menu takes the keyboard focus.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::WrapperLib
{
class ComputerKeyboard;

/// A desktop focus-change listener: when a popup menu's window takes the focus while notes are
/// played from the computer keyboard, their keys will never be seen going up, so every note is
/// released at once.
class GlobalMouseHandler : public juce::FocusChangeListener
{
public:
    explicit GlobalMouseHandler(ComputerKeyboard* keyboard) : mKeyboard(keyboard) {}
    void globalFocusChanged(juce::Component* focusedComponent) override;

private:
    ComputerKeyboard* mKeyboard;
};
} // namespace Korvane::WrapperLib
