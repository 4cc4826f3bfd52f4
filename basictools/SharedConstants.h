#pragma once
// Read-only constants of the basic tools that every library shares: the characters of names that
// become files, the MIDI note names and the patterns of attribute assignments in raw XML text.

#include <array>
#include <string_view>

namespace Korvane
{

/// Every character a user-given name that becomes a file or folder name may hold (74).
inline constexpr std::string_view NameAllowedCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

/// Characters that free text (never a file name) may hold beside NameAllowedCharacters (13).
inline constexpr std::string_view NameExtraTextCharacters = "+,;:!?=<>#/\\\"";

/// Name of MIDI note 0..127: pitch class (sharps only) and octave n / 12 - 2 ("C-2" .. "G8").
extern const std::array<std::string_view, 128> NoteNames;

/// Separators between an attribute name and its quoted value in raw XML text, in the order
/// they are tried: =", = ", =" after a blank, = " after a blank.
inline constexpr std::array<std::string_view, 4> AttributeAssignPatterns = {"=\"", "= \"", " =\"", " = \""};

/// The quote that ends an attribute value in raw XML text.
inline constexpr std::string_view AttributeQuote = "\"";

/// True when every character of `text` is one of NameAllowedCharacters (so it may become a
/// file or folder name); an empty text passes.
bool HasOnlyNameCharacters(std::string_view text);

/// True when every character of `text` is one of NameAllowedCharacters or
/// NameExtraTextCharacters (text that never becomes a file name).
bool HasOnlyFreeTextCharacters(std::string_view text);

} // namespace Korvane
