#pragma once
// Which keys the editor passes on to the host, and as what X key.
//
// A key no part of the editor used goes on to the host's window (the host's own shortcuts: save,
// the transport, undo and redo), unless a text box holds the focus: what is typed there stays
// there, also a key the text box leaves.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace Korvane::WrapperLib
{
/// A key as the host's window receives it: its X keysym and modifier state (Shift 1, Control 4,
/// Mod1 8).
struct HostKey
{
    unsigned long keysym = 0;
    unsigned int state = 0;
    bool operator==(const HostKey& other) const { return keysym == other.keysym && state == other.state; }
};

/// The X key of a key the toolkit reported; none for a key code it has no X key for.
std::optional<HostKey> ToHostKey(const juce::KeyPress& key);

/// Whether a key the editor did not use goes on to the host while `focused` holds the keyboard
/// focus: not when that is a text box or inside one, and never Tab (with or without Shift), which
/// the toolkit then takes to move the focus to the next control.
bool KeyGoesToHost(const juce::KeyPress& key, const juce::Component* focused);
} // namespace Korvane::WrapperLib
