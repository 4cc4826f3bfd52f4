#pragma once
// Pointer input of the test host's editor commands through the X server's test extension, kept
// out of JUCE's translation units (Xlib's names clash with JUCE's).

#include <string>

namespace Korvane::Tools
{
/// Presses a button (1 left, 3 right) at (x, y) of the window, moves by (dx, dy) in steps and
/// releases; (0, 0) is a click. With `ctrl` the control key is held from before the press to
/// after the release. False without a display or the test extension.
bool DragInX11Window(unsigned long window, int x, int y, int dx, int dy, unsigned button = 1, bool ctrl = false);
/// Two quick clicks of a button (1 left, 3 right) at (x, y) of the window.
bool DoubleClickInX11Window(unsigned long window, int x, int y, unsigned button = 1);
/// n clicks of the left button at (x, y) of the window with no pause between them.
bool QuickClicksInX11Window(unsigned long window, int x, int y, int count);
/// Turns the wheel at (x, y) of the window by whole notches (positive: up), sent at once.
bool WheelInX11Window(unsigned long window, int x, int y, int notches);
/// Types the text's characters as key presses, to whatever window has the keyboard focus (the
/// one under the pointer on a display without a window manager).
bool TypeInX11(const std::string& text);
/// Presses and releases one key named as X names its keys ("Return", "Escape", "Tab", "a"); the
/// lower-case names "return", "escape", "enter", "tab", "backspace", "delete", "up", "down",
/// "left" and "right" are accepted too; "ctrl+", "shift+" and "alt+" before the name hold those
/// keys, pressed in the order written ("shift+ctrl+b").
bool PressKeyInX11(const std::string& name);
/// Presses (down) or releases one modifier key, "alt", "shift" or "ctrl", which then stays as
/// it is for the following input; false for other names.
/// Moves the pointer to (x, y) of the window (on a display without a window manager the keys
/// then go to that window).
bool PointAtX11Window(unsigned long window, int x, int y);
/// Moves the pointer to (x, y) of the window, then presses (down) or releases the left button
/// there; the button stays as it is for the following input (a drag the message loop follows).
bool PointerButtonInX11Window(unsigned long window, int x, int y, bool down);
bool HoldModifierInX11(const std::string& name, bool down);
} // namespace Korvane::Tools
