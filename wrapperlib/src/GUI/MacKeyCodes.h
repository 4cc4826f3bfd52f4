#pragma once
// macOS virtual key codes (the key's position on an ANSI keyboard) of JUCE key presses, so that
// the note keyboard and other position-based key tables work the same on every platform.

namespace juce
{
class KeyPress;
}

namespace Korvane::WrapperLib
{
/// The macOS virtual key code of the key at the position that produces this key press on an ANSI
/// keyboard, or -1 when the key has no such code here.
int MacVirtualKeyCode(const juce::KeyPress& key);
/// The same for a JUCE key code or character alone.
int MacVirtualKeyCodeOfChar(int keyCodeOrChar);
} // namespace Korvane::WrapperLib
