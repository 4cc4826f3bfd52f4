#include "GUI/HostKeys.h"

namespace Korvane::WrapperLib
{
namespace
{
// The toolkit's key codes on Linux: an X function key's low byte, with this flag for the
// extended ones (arrows, page keys, F keys, number pad); the X keysyms hold 0xff00 then.
constexpr int kExtendedKey = 0x10000000;
constexpr unsigned long kFunctionKeys = 0xff00;
constexpr unsigned long kUnicodeKeys = 0x01000000;
constexpr unsigned int kShiftMask = 1, kControlMask = 4, kMod1Mask = 8;
} // namespace

std::optional<HostKey> ToHostKey(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    HostKey hostKey;
    if ((code & kExtendedKey) != 0)
    {
        if ((code & ~kExtendedKey) > 0xff)
            return std::nullopt;
        hostKey.keysym = kFunctionKeys | static_cast<unsigned long>(code & 0xff);
    }
    else if (code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey
             || code == juce::KeyPress::backspaceKey)
        hostKey.keysym = kFunctionKeys | static_cast<unsigned long>(code);
    else if (code >= 0x20 && code <= 0x7e)
        hostKey.keysym = static_cast<unsigned long>(code >= 'A' && code <= 'Z' && !key.getModifiers().isShiftDown()
                                                        ? code + ('a' - 'A')
                                                        : code);
    else if (code >= 0xa0 && code <= 0xff)
        hostKey.keysym = static_cast<unsigned long>(code);
    else if (code > 0xff && code <= 0x10ffff)
        hostKey.keysym = kUnicodeKeys | static_cast<unsigned long>(code);
    else
        return std::nullopt;
    const juce::ModifierKeys mods = key.getModifiers();
    hostKey.state = (mods.isShiftDown() ? kShiftMask : 0u) | (mods.isCtrlDown() ? kControlMask : 0u)
        | (mods.isAltDown() ? kMod1Mask : 0u);
    return hostKey;
}

bool KeyGoesToHost(const juce::KeyPress& key, const juce::Component* focused)
{
    if (key.getKeyCode() == juce::KeyPress::tabKey)
        return false;
    for (const juce::Component* c = focused; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<const juce::TextEditor*>(c) != nullptr)
            return false;
    return true;
}
} // namespace Korvane::WrapperLib
