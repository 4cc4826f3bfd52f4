#include "actions/keyboard/ShortcutText.h"

#include <CLog.h>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// A to Z become a to z; every other character stays.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

std::string ShortcutToString(int modifiers, int keyCode)
{
    if (keyCode <= 0)
    {
        KLOG("common", kLogError, keyCode, " : Invalid key code, cannot create a shortcut string");
        return {};
    }
    std::string text;
    if ((modifiers & ShortcutModifiers::kCtrl) != 0)
        text += "Ctrl+";
    if ((modifiers & ShortcutModifiers::kShift) != 0)
        text += "Shift+";
    if ((modifiers & ShortcutModifiers::kAlt) != 0)
        text += "Alt+";
    text += LowerAscii(static_cast<char>(static_cast<signed char>(keyCode & 0xFF)));
    return text;
}

std::string NormalizeShortcutString(const std::string& text)
{
    std::string result = text;
    if (!result.empty())
        result.back() = LowerAscii(result.back());
    return result;
}

bool ParseShortcutString(const std::string& text, int& modifiers, int& keyCode)
{
    int collected = 0;
    std::size_t start = 0;
    // Tokens between the "+" signs; nothing follows a final "+".
    while (start < text.size())
    {
        const std::size_t plus = text.find('+', start);
        const std::size_t end = plus == std::string::npos ? text.size() : plus;
        const std::string token = text.substr(start, end - start);
        if (token == "Shift")
            collected |= ShortcutModifiers::kShift;
        else if (token == "Ctrl")
            collected |= ShortcutModifiers::kCtrl;
        else if (token == "Alt")
            collected |= ShortcutModifiers::kAlt;
        else if (token == "Cmd" || token == "Command")
            collected |= ShortcutModifiers::kCommand;
        else if (token.size() == 1)
            keyCode = static_cast<signed char>(LowerAscii(token[0]));
        else
        {
            KLOG("common", kLogError, token, " : invalid token while parsing ", text, " as a shorcut string");
            return false;
        }
        if (plus == std::string::npos)
            break;
        start = plus + 1;
        if (start == text.size())
            break;
    }
    modifiers = collected;
    return true;
}

SShortcutKey ShortcutKeyOf(int modifiers, int keyCode)
{
    SShortcutKey key;
    key.modifiers = modifiers & ShortcutModifiers::kAll;
    key.keyCode = (keyCode >= 'A' && keyCode <= 'Z') ? keyCode - 'A' + 'a' : keyCode;
    return key;
}

} // namespace Korvane::JuceKorvaneLib
