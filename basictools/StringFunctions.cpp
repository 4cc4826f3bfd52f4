#include "StringFunctions.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <locale>
#include <random>
#include <sstream>
#include <sys/random.h>

#include <utf8.h>

namespace Korvane
{
namespace
{
bool IsInSet(char c, const char* set, std::size_t setLength)
{
    for (std::size_t i = 0; i < setLength; ++i)
        if (set[i] == c)
            return true;
    return false;
}

template <typename Piece>
void SplitInto(const char* source, std::size_t length, std::vector<Piece>& out, const char* separator,
               std::size_t separatorLength, bool wholeSeparator, unsigned limit)
{
    if (limit == 0)
        return;
    unsigned count = 0;
    if (!wholeSeparator)
    {
        if (separatorLength == 0)
        {
            if (length > 0)
                out.emplace_back(source, length);
            return;
        }
        std::size_t i = 0;
        while (i < length && count < limit)
        {
            while (i < length && IsInSet(source[i], separator, separatorLength))
                ++i;
            if (i == length)
                break;
            const std::size_t begin = i;
            while (i < length && !IsInSet(source[i], separator, separatorLength))
                ++i;
            out.emplace_back(source + begin, i - begin);
            ++count;
        }
        return;
    }

    // Whole-separator form. An empty separator would never advance: the source is one piece.
    if (separatorLength == 0)
    {
        out.emplace_back(source, length);
        return;
    }
    const std::string_view text(source, length);
    const std::string_view sep(separator, separatorLength);
    std::size_t position = 0;
    if (text.compare(0, sep.size(), sep) == 0 && text.size() >= sep.size())
        position = sep.size();
    while (count < limit)
    {
        const std::size_t found = text.find(sep, position);
        if (found == std::string_view::npos)
        {
            out.emplace_back(source + position, length - position);
            return;
        }
        out.emplace_back(source + position, found - position);
        ++count;
        position = found + sep.size();
    }
}

std::string FormatDouble(double value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

/// Fills `buffer` from the kernel's random source; falls back to std::random_device.
void FillRandom(unsigned char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t got = ::getrandom(buffer + done, size - done, 0);
        if (got > 0)
        {
            done += static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    if (done < size)
    {
        std::random_device device("/dev/urandom");
        for (; done < size; ++done)
            buffer[done] = static_cast<unsigned char>(device() & 0xFF);
    }
}

int DigitRunCompare(const char* a, std::size_t aLength, const char* b, std::size_t bLength)
{
    // Compares two runs of decimal digits by value, whatever their length.
    std::size_t ai = 0, bi = 0;
    while (ai + 1 < aLength && a[ai] == '0')
        ++ai;
    while (bi + 1 < bLength && b[bi] == '0')
        ++bi;
    const std::size_t an = aLength - ai, bn = bLength - bi;
    if (an != bn)
        return an < bn ? -1 : 1;
    const int c = std::memcmp(a + ai, b + bi, an);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
} // namespace

void SplitString(const char* source, std::size_t length, std::vector<std::string>& out, const char* separator,
                 std::size_t separatorLength, bool wholeSeparator, unsigned limit)
{
    SplitInto(source, length, out, separator, separatorLength, wholeSeparator, limit);
}

void SplitStringView(const char* source, std::size_t length, std::vector<std::string_view>& out,
                     const char* separator, std::size_t separatorLength, bool wholeSeparator, unsigned limit)
{
    SplitInto(source, length, out, separator, separatorLength, wholeSeparator, limit);
}

std::vector<std::string> SplitString(std::string_view source, std::string_view separator, bool wholeSeparator,
                                     unsigned limit)
{
    std::vector<std::string> out;
    SplitInto(source.data(), source.size(), out, separator.data(), separator.size(), wholeSeparator, limit);
    return out;
}

bool ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement)
{
    if (pattern.empty())
        return false;
    bool replaced = false;
    std::size_t position = 0;
    while (position <= text.size())
    {
        const std::size_t found = text.find(pattern.data(), position, pattern.size());
        if (found == std::string::npos)
            break;
        text.replace(found, pattern.size(), replacement.data(), replacement.size());
        position = found + replacement.size();
        replaced = true;
    }
    return replaced;
}

std::string ReplaceAllCopy(std::string text, std::string_view pattern, std::string_view replacement, bool& replaced)
{
    replaced = ReplaceAll(text, pattern, replacement);
    return text;
}

std::string LookupOrSubstitute(const std::string& key, const std::map<std::string, std::string>& table)
{
    const auto direct = table.find(key);
    if (direct != table.end())
        return direct->second;
    std::string copy = key;
    bool replaced = false;
    for (const auto& [name, value] : table)
        replaced = ReplaceAll(copy, name, value) || replaced;
    if (!replaced)
        return key;
    const auto again = table.find(copy);
    return again != table.end() ? again->second : copy;
}

std::string SubstituteConstants(const std::string& text, const std::unordered_map<std::string, double>& table,
                                const std::vector<std::string>& excluded)
{
    const auto isNameCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        if (!isNameCharacter(text[i]))
        {
            result.push_back(text[i++]);
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isNameCharacter(text[end]))
            ++end;
        const std::string name = text.substr(i, end - i);
        const auto found = table.find(name);
        if (found != table.end() && std::find(excluded.begin(), excluded.end(), name) == excluded.end())
            result += FormatDouble(found->second);
        else
            result += name;
        i = end;
    }
    return result;
}

std::string MakeValidUtf8(std::string_view text)
{
    if (utf8::find_invalid(text.begin(), text.end()) == text.end())
        return std::string(text);
    std::string valid;
    valid.reserve(text.size() + 8);
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    return valid;
}

std::string TrimChar(std::string_view text, char c)
{
    const std::size_t i = text.find_first_not_of(c);
    if (i == std::string_view::npos)
        return {};
    const std::size_t j = text.find_last_not_of(c);
    return std::string(text.substr(i, j - i + 1));
}

std::string TrimWhitespace(std::string_view text)
{
    std::string result(text);
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        result = TrimChar(result, c);
    return result;
}

bool IsFloatString(const std::string& text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    float value = 0.0f;
    stream >> std::noskipws >> value;
    return !stream.fail() && stream.eof();
}

bool NaturalLess(const char* a, std::size_t aLength, const char* b, std::size_t bLength)
{
    const std::size_t shorter = std::min(aLength, bLength);
    std::size_t i = 0;
    while (i < shorter && a[i] == b[i])
        ++i;
    if (i == shorter)
        return aLength < bLength;
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca >= 128 || cb >= 128 || !IsDigit(ca) || !IsDigit(cb))
        return static_cast<signed char>(ca) < static_cast<signed char>(cb);
    std::size_t ae = i, be = i;
    while (ae < aLength && IsDigit(static_cast<unsigned char>(a[ae])))
        ++ae;
    while (be < bLength && IsDigit(static_cast<unsigned char>(b[be])))
        ++be;
    const int order = DigitRunCompare(a + i, ae - i, b + i, be - i);
    if (order != 0)
        return order < 0;
    return ca < cb;
}

std::string RandomHexFromPattern(std::string pattern)
{
    static const char digits[] = "0123456789abcdef";
    const std::size_t count = static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '%'));
    if (count == 0)
        return pattern;
    // One random byte per digit: the low four bits are uniform, and no digit is derived from
    // another through a seeded generator.
    std::vector<unsigned char> bytes(count);
    FillRandom(bytes.data(), bytes.size());
    std::size_t next = 0;
    for (char& c : pattern)
        if (c == '%')
            c = digits[bytes[next++] & 0x0F];
    return pattern;
}

std::string HexStringToBytes(const std::string& text)
{
    std::string bytes;
    if (text.empty() || text.size() % 2 != 0)
        return bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2)
    {
        std::istringstream stream(text.substr(i, 2));
        stream.imbue(std::locale::classic());
        int value = 0;
        stream >> std::hex >> value;
        if (stream.fail())
            value = 0;
        bytes.push_back(static_cast<char>(value & 0xFF));
    }
    return bytes;
}

} // namespace Korvane
