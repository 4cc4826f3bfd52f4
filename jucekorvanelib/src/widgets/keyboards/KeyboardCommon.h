#pragma once
// What the on-screen keyboards share: their small interface, the colour of a note, the velocity
// of a click and the strict reading of their whole-number attributes.

#include <CException.h>
#include <rapidxml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The velocity rule of the on-screen keyboards.
class IKeyboard
{
public:
    virtual ~IKeyboard() = default;
    /// 1 … 127 from the height of a click in a key: y / height, the keyboard's own black-key rule
    /// for a black key unless `plainHeight`.
    virtual int GetVelocity(bool isBlackKey, bool plainHeight, const int& y, const int& height) = 0;
};

namespace Keys
{
/// C, D, E, F, G, A and B.
inline bool IsWhite(int note) { return ((0xAB5 >> (((note % 12) + 12) % 12)) & 1) != 0; }

/// (int)(clamp(y / height, 1/127, 1) × 127); a key of no height plays at full velocity.
inline int VelocityFromRatio(float ratio)
{
    if (!(ratio == ratio)) // NaN
        ratio = 1.0f;
    return static_cast<int>(std::clamp(ratio, 1.0f / 127.0f, 1.0f) * 127.0f);
}
inline int VelocityFromHeight(float y, float height) { return VelocityFromRatio(height > 0.0f ? y / height : 1.0f); }

/// The parameter value of a velocity: 127 gives exactly 1.
inline float ValueOfVelocity(int velocity) { return static_cast<float>(velocity) * (1.0f / 127.0f); }

/// A whole decimal number (optional sign); anything else stops the build with an error that names
/// the widget and the attribute instead of reading as 0.
inline int ParseWholeNumber(const std::string& text, const std::string& context, const std::string& attribute)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == nullptr || *end != '\0' || errno == ERANGE || value < -2147483647L - 1 || value > 2147483647L)
        throw CException(context + ": attribute " + attribute + " is not a whole number: " + text, "Keyboard", __LINE__);
    return static_cast<int>(value);
}
/// A decimal number for the same attributes.
inline float ParseDecimalNumber(const std::string& text, const std::string& context, const std::string& attribute)
{
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0' || !(value == value))
        throw CException(context + ": attribute " + attribute + " is not a number: " + text, "Keyboard", __LINE__);
    return value;
}
/// The z-order of keys drawn in perspective (F the lowest note, N the number of notes): parts are
/// brought to the front one after the other so that keys nearer the middle end in front of those
/// nearer the ends. `front(note, lower)` brings the upper or lower part of a note forward (and
/// skips a note or part that does not exist).
template <typename Front>
void BringPerspectiveKeysToFront(int F, int N, Front&& front)
{
    for (int k = 0; k < N / 2; ++k)
    {
        front(F + k + 1, false);
        front(F + N - k - 2, false);
        front(F + k, true);
        front(F + N - k - 1, true);
        if (IsWhite(F + k) && IsWhite(F + k + 1))
            front(F + k + 1, false);
        if (IsWhite(F + N - k - 1) && IsWhite(F + N - k - 2))
            front(F + N - k - 2, false);
    }
    if (IsWhite(F + N / 2))
        front(F + N / 2, true);
}

/// An attribute of the element itself (no style), as written; a missing required one stops the build
/// with "<context>: Attribute (<name>) required not defined".
inline std::string OwnAttribute(const rapidxml::xml_node<char>& node, const char* name, const std::string& context, bool required)
{
    const auto* attribute = node.first_attribute(name);
    if (attribute == nullptr)
    {
        if (required)
            throw CException(context + ": Attribute (" + name + ") required not defined", "Keyboard", __LINE__);
        return {};
    }
    return std::string(attribute->value(), attribute->value_size());
}

/// The pieces of a text between its underscores (a text without one is one piece).
inline std::vector<std::string> SplitAtUnderscores(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;)
    {
        const auto at = text.find('_', start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return pieces;
        start = at + 1;
    }
}

/// The text with every `what` replaced by `with`.
inline std::string ReplaceAll(std::string text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return text;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}
/// A press of an on-screen keyboard, by the note it began on: the note it sounds now and where
/// the pointer was when it last moved to another key.
struct PressedNote
{
    int note = 0;
    int lastX = -1;
    int lastY = -1;
};

/// The key table read from a picture folder must hold `nbKeys` notes from `midiFirst` on;
/// otherwise the build stops with an error naming the `widget`.
template <typename KeyTable>
void CheckKeyTable(const KeyTable& keys, int nbKeys, int midiFirst, const char* widget)
{
    if (static_cast<int>(keys.size()) != nbKeys)
        throw CException("Nb keys in xml (" + std::to_string(nbKeys) + ") is different of nb resources files (" +
                             std::to_string(keys.size()) + ")",
                         widget, __LINE__);
    if (!keys.empty() && static_cast<int>(keys.begin()->first) != midiFirst)
        throw CException("Midi Note found in xml (" + std::to_string(midiFirst) + ") is not in the file (" +
                             std::to_string(keys.begin()->first) + ")",
                         widget, __LINE__);
}

/// The entry of `note` in a key table, or null.
template <typename KeyTable>
typename KeyTable::mapped_type* FindKey(KeyTable& keys, uint32_t note)
{
    const auto found = keys.find(note);
    return found != keys.end() ? &found->second : nullptr;
}

/// Releases every press (`noteOff` with the note each began on), then forgets them all.
template <typename Presses, typename NoteOff>
void ReleaseEachPress(Presses& presses, NoteOff&& noteOff)
{
    const auto held = presses;
    for (const auto& press : held)
        noteOff(press.first);
    presses.clear();
}
} // namespace Keys

} // namespace Korvane::JuceKorvaneLib
