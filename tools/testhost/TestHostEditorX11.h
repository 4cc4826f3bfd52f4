#pragma once
// Pointer input of the test host's editor commands through the X server's test extension, kept
// out of JUCE's translation units (Xlib's names clash with JUCE's).

#include <string>

namespace Korvane::Tools
{
/// Presses the left button at (x, y) of the window, moves by (dx, dy) in steps and releases;
/// (0, 0) is a click. False without a display or the test extension.
bool DragInX11Window(unsigned long window, int x, int y, int dx, int dy);
/// Presses and releases keys in the window that has the keyboard focus: each character of `text`
/// (digits, letters, punctuation named as X key symbols), or, with `named`, the one key whose X
/// key symbol name `text` is ("Return", "Down", "Page_Down", ...). False without a display, the test
/// extension or a key for a character.
bool KeysInX11Window(const std::string& text, bool named);
/// Turns the wheel by `notches` (positive: away from the user, up) with the pointer at (x, y) of
/// the window.
bool WheelInX11Window(unsigned long window, int x, int y, int notches);
} // namespace Korvane::Tools
