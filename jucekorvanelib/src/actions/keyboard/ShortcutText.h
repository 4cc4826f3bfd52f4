#pragma once
// Keyboard shortcuts and their texts ("Ctrl+Shift+a"), and the key by which a shortcut is looked up.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// Modifier flags of a shortcut, the values of juce::ModifierKeys.
namespace ShortcutModifiers
{
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kCommand = 8;
constexpr int kAll = kShift | kCtrl | kAlt | kCommand;
} // namespace ShortcutModifiers

/// A shortcut as a lookup key: the modifier flags that matter for shortcuts and the lower-case
/// character of the key. Two texts that name the same keys in another order give the same key.
struct SShortcutKey
{
    int modifiers = 0;
    int keyCode = 0;

    bool operator==(const SShortcutKey& other) const
    {
        return modifiers == other.modifiers && keyCode == other.keyCode;
    }
    bool operator!=(const SShortcutKey& other) const { return !(*this == other); }
    /// A key code of a printable ASCII character: keys outside it have no shortcut.
    bool IsValid() const { return keyCode > 0 && keyCode < 0x80; }
};

struct SShortcutKeyHash
{
    std::size_t operator()(const SShortcutKey& key) const
    {
        return std::hash<int>()((key.modifiers << 8) ^ key.keyCode);
    }
};

/// "Ctrl+" (ctrl), "Shift+" (shift), "Alt+" (alt), then the key's character in lower case; the
/// command flag has no written form. A key code <= 0 logs an error and answers "".
std::string ShortcutToString(int modifiers, int keyCode);
/// The text with its last character in lower case.
std::string NormalizeShortcutString(const std::string& text);
/// Reads "Shift", "Ctrl", "Alt", "Cmd"/"Command" and one one-character key, separated by "+".
/// An unknown (or empty) token logs an error and stops the reading: the modifier flags are then
/// left as they were, while a key read before it stays set. Answers whether every token was read.
bool ParseShortcutString(const std::string& text, int& modifiers, int& keyCode);
/// The lookup key of a key press (modifiers beyond shift, ctrl, alt and command dropped; the
/// character lower-cased).
SShortcutKey ShortcutKeyOf(int modifiers, int keyCode);

} // namespace Korvane::JuceKorvaneLib
