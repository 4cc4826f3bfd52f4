#pragma once
// The rule for names that users type into popups and dialogs (bank, playlist, tag, pack and file
// names): the allowed characters, and no name that a file system would read as a folder step.

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The characters a typed name may hold.
inline constexpr const char* kAllowedNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

/// True when `name` is not empty, at most `maximumLength` bytes long, made of the allowed
/// characters, and neither starts nor ends with a dot or a blank nor is a name the system
/// reserves (so ".", ".." and "name." are refused). Otherwise false with the sentence to show.
bool CheckTypedName(const std::string& name, int32_t maximumLength, std::string& message);
} // namespace Korvane::JuceKorvaneLib
