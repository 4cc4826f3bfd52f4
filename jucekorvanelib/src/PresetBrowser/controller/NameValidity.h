#pragma once
// Whether a text may name a preset, a bank or a playlist, and the message that says why not.

#include <string>

namespace Korvane::JuceKorvaneLib
{
/// 0 when the name is valid, else the broken rule: 1 empty, 2 starts or ends with a blank,
/// 3 starts or ends with a dot, 4 a name reserved by the system, 5 a character that is not allowed.
int CheckNameValidity(const std::string& name);
/// The user message for a CheckNameValidity code: "This " + kind + the rule's ending.
std::string GetNameValidityMessage(const std::string& kind, int code);
} // namespace Korvane::JuceKorvaneLib
