#pragma once
// Byte-string helpers shared by the whole system: splitting, replacing, trimming, lookups with
// substitution of named values, number tests, natural ordering, random identifiers, hex bytes.
// Strings are byte sequences (UTF-8 passes unchanged); every comparison is byte-wise.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Korvane
{

/// "No limit" for the piece limit of the splitters.
constexpr unsigned kSplitNoLimit = ~0u;

/// Splits `source` into at most `limit` pieces appended to `out`.
/// wholeSeparator false: `separator` is a set of characters; runs of them count as one and give
/// no empty piece. wholeSeparator true: `separator` is a string; one leading occurrence is skipped,
/// two in a row give an empty piece, an empty source gives one empty piece. An empty separator
/// string makes the whole source one piece.
void SplitString(const char* source, std::size_t length, std::vector<std::string>& out, const char* separator,
                 std::size_t separatorLength, bool wholeSeparator, unsigned limit = kSplitNoLimit);

/// Same rules as SplitString; the views point into `source` and live as long as it does.
void SplitStringView(const char* source, std::size_t length, std::vector<std::string_view>& out,
                     const char* separator, std::size_t separatorLength, bool wholeSeparator,
                     unsigned limit = kSplitNoLimit);

/// Convenience forms on strings.
std::vector<std::string> SplitString(std::string_view source, std::string_view separator, bool wholeSeparator,
                                     unsigned limit = kSplitNoLimit);

/// Replaces every occurrence of `pattern` from left to right, never searching inserted text again.
/// Answers whether anything was replaced. An empty pattern replaces nothing.
bool ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement);

/// ReplaceAll on a copy; `replaced` tells whether anything changed.
std::string ReplaceAllCopy(std::string text, std::string_view pattern, std::string_view replacement,
                           bool& replaced);

/// The table's value of `key`; otherwise `key` with every table name replaced by its value (in
/// name order), and when that result is itself a name, the value of that name.
std::string LookupOrSubstitute(const std::string& key, const std::map<std::string, std::string>& table);

/// `text` with every whole name of `table` (a run of letters, digits and '_' that is one of its
/// names, except those in `excluded`) replaced by its number in the standard stream form of a
/// double (six significant digits). Parts of longer names stay ("W" is not replaced in "PW"); one
/// pass, so a number is not substituted again.
std::string SubstituteConstants(const std::string& text, const std::unordered_map<std::string, double>& table,
                                const std::vector<std::string>& excluded);

/// `text` as valid UTF-8: every byte sequence that is not UTF-8 becomes U+FFFD; valid text is
/// returned unchanged. For names read from outside that are later written where only UTF-8 may
/// stand (XML, the host's strings).
std::string MakeValidUtf8(std::string_view text);

/// Copy without leading and trailing runs of `c`; empty when the text holds nothing else.
std::string TrimChar(std::string_view text, char c);

/// TrimChar with blank, tab, newline, vertical tab, form feed and carriage return, once each in
/// this order (not a general whitespace trim).
std::string TrimWhitespace(std::string_view text);

/// True when the whole text reads as one single-precision number (no leading blank allowed).
bool IsFloatString(const std::string& text);

/// Natural ordering: digit runs met at the first difference compare by value (file9 < file10).
bool NaturalLess(const char* a, std::size_t aLength, const char* b, std::size_t bLength);
inline bool NaturalLess(std::string_view a, std::string_view b)
{
    return NaturalLess(a.data(), a.size(), b.data(), b.size());
}

/// `pattern` with every '%' replaced by a random lower-case hexadecimal digit drawn from the
/// operating system's random source.
std::string RandomHexFromPattern(std::string pattern);

/// Bytes of a text of hexadecimal digit pairs ("F07E" -> F0 7E); empty for an odd or empty text.
std::string HexStringToBytes(const std::string& text);

} // namespace Korvane
