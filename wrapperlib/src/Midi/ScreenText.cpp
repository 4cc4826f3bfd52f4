#include "Midi/ScreenText.h"

#include <cstdint>

namespace Korvane::WrapperLib
{
namespace
{
/// Base letters of U+00C0 .. U+00FF, one entry per code point ("" for those that have none).
constexpr const char* kLatin1Letters[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",  // C0
    "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "Th", "ss", // D0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  // E0
    "d", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u", "u", "u", "y", "th", "y"}; // F0

/// Decodes one UTF-8 sequence at `at`; answers the code point, or -1 for an invalid sequence
/// (then one byte is consumed).
int32_t DecodeScreenCodePoint(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<uint8_t>(text[at]);
    int32_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size())
    {
        ++at;
        return -1;
    }
    int32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (int32_t k = 1; k < length; ++k)
    {
        const auto next = static_cast<uint8_t>(text[at + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80)
        {
            ++at;
            return -1;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Over-long forms and surrogates are not characters.
    static constexpr int32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kMinimum[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    {
        ++at;
        return -1;
    }
    at += static_cast<std::size_t>(length);
    return code;
}
} // namespace

std::string ToScreenText(std::string_view text, std::size_t maxChars)
{
    std::string result;
    result.reserve(text.size() < maxChars ? text.size() : maxChars);
    std::size_t at = 0;
    while (at < text.size() && result.size() < maxChars)
    {
        const int32_t code = DecodeScreenCodePoint(text, at);
        std::string_view piece = "?";
        char single[2] = {0, 0};
        if (code >= 0 && code < 0x80)
        {
            single[0] = code == '\n' || code == 0 || code >= 0x20 ? static_cast<char>(code) : ' ';
            if (code == 0x7F)
                single[0] = ' ';
            piece = std::string_view(single, 1);
        }
        else if (code >= 0xC0 && code <= 0xFF)
            piece = kLatin1Letters[code - 0xC0];
        else if (code == 0xA0)
            piece = " ";
        // A replacement of two letters may not fit any more: the text ends at the character.
        if (result.size() + piece.size() > maxChars)
            break;
        result.append(piece);
    }
    return result;
}

std::string MaskTo7Bit(std::string_view bytes)
{
    std::string result(bytes);
    for (char& c : result)
        c = static_cast<char>(static_cast<uint8_t>(c) & 0x7F);
    return result;
}
} // namespace Korvane::WrapperLib
