#pragma once
// Texts for the screens of a controller keyboard: the keyboards show 7-bit characters only, and
// every byte of a screen message travels inside a SysEx frame, where a byte of 0x80 or more
// would end or corrupt the frame.

#include <cstddef>
#include <string>
#include <string_view>

namespace Korvane::WrapperLib
{
/// The text with every character made 7-bit: ASCII stays, a UTF-8 letter of the Latin
/// supplements becomes its base letter ("é" gives "e", "ß" gives "ss"), any other character and
/// every byte that is not valid UTF-8 becomes "?". Control characters other than the line feed
/// become blanks. At most `maxChars` characters are kept (cut at a character, never inside one).
std::string ToScreenText(std::string_view text, std::size_t maxChars = std::string::npos);

/// Every byte of the string with its high bit cleared (a last guard before bytes enter a frame).
std::string MaskTo7Bit(std::string_view bytes);
} // namespace Korvane::WrapperLib
