#include "graphics/DrawableParsers.h"

#include "CException.h"
#include "graphics/ADrawable.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
namespace
{
std::string Tail(const std::string& text)
{
    return ": \"" + text + "\".";
}

/// Reads a leading integer with automatic base; answers false when the text starts with none.
bool ReadLeadingInteger(const std::string& text, long long& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(start, &end, 0);
    if (end == start)
        return false;
    if (errno == ERANGE)
        value = 1; // an overflowing number is still a non-zero number
    return true;
}
} // namespace

int32_t GetJustificationFromAttribute(const std::string& text, const std::string& drawableName)
{
    constexpr const char* kWhere = "GetJustificationFromAttribute";
    long long number = 0;
    if (ReadLeadingInteger(text, number))
        return static_cast<int32_t>(number);
    if (text.size() < 1 || text.size() > 2)
        throw CException("Bad justification type for drawable " + drawableName + Tail(text), kWhere, __LINE__);
    int32_t flags = 0;
    int horizontal = 0, vertical = 0;
    for (char c : text)
    {
        switch (std::tolower(static_cast<unsigned char>(c)))
        {
            case 'l': flags |= 1; ++horizontal; break;
            case 'r': flags |= 2; ++horizontal; break;
            case 'j': flags |= 64; ++horizontal; break;
            case 't': flags |= 8; ++vertical; break;
            case 'b': flags |= 16; ++vertical; break;
            case 'c': break;
            default:
                throw CException(std::string("Unknown justification flag '") + c + "' for drawable " + drawableName +
                                     Tail(text),
                                 kWhere, __LINE__);
        }
    }
    if (horizontal > 1)
        throw CException("2 horizontal flags in justification type for drawable " + drawableName + Tail(text), kWhere,
                         __LINE__);
    if (vertical > 1)
        throw CException("2 vertical flags in justification type for drawable " + drawableName + Tail(text), kWhere,
                         __LINE__);
    if (horizontal == 0)
        flags |= 4;
    if (vertical == 0)
        flags |= 32;
    return flags;
}

uint32_t GetSidesFromAttribute(const std::string& text, const std::string& nodeName, uint8_t maxLetters)
{
    constexpr const char* kWhere = "GetSidesFromAttribute";
    long long number = 0;
    if (ReadLeadingInteger(text, number))
        return number == 1 ? ADrawable::All : 0u;
    if (text.empty() || text.size() > maxLetters)
        throw CException("Bad corner flag for drawable " + nodeName + Tail(text), kWhere, __LINE__);
    uint32_t flags = 0;
    for (char c : text)
    {
        switch (std::tolower(static_cast<unsigned char>(c)))
        {
            case 't': flags |= ADrawable::Top; break;
            case 'b': flags |= ADrawable::Bottom; break;
            case 'l': flags |= ADrawable::Left; break;
            case 'r': flags |= ADrawable::Right; break;
            case 'a': flags |= ADrawable::All; break;
            default:
                throw CException(std::string("Unknown Corner flag '") + c + "' for drawable " + nodeName + Tail(text),
                                 kWhere, __LINE__);
        }
    }
    return flags;
}

void SetRelBounds(ADrawable& drawable, int x, int y, int w, int h)
{
    const int W = drawable.GetWidth(), H = drawable.GetHeight();
    if (W == 0 || H == 0)
        throw CException("Parent Bounds should be defined before parsing the line", "SetRelBounds", __LINE__);
    const float previousRelW = drawable.mRelW;
    drawable.mRelX = static_cast<float>(x) / static_cast<float>(W);
    drawable.mRelY = static_cast<float>(y) / static_cast<float>(H);
    drawable.mRelW = w == W ? 1.0f : static_cast<float>(w) / static_cast<float>(W);
    drawable.mRelH = h == H ? 1.0f : static_cast<float>(h) / static_cast<float>(H);
    // A zero height leaves the ratio as it was rather than making it infinite.
    if (h != 0)
        drawable.mFontHeightRatio = GetPointHeight(drawable.mFont) / static_cast<float>(h);
    if (previousRelW > 0.0f)
    {
        if (drawable.mRelW > 0.0f)
        {
            drawable.mCornerSize *= previousRelW / drawable.mRelW;
            if (drawable.mDashLength > 0.0f)
                drawable.mDashLength *= previousRelW / drawable.mRelW;
        }
    }
    else if (w != 0)
    {
        drawable.mCornerSize /= static_cast<float>(w);
        if (drawable.mDashLength > 0.0f)
            drawable.mDashLength /= static_cast<float>(w);
    }
}

void CheckParentBounds(const IDrawable& drawable)
{
    if (drawable.GetWidth() == 0)
        throw CException("Parent Component WIDTH of drawable " + drawable.GetName() + " is null", "CheckParentBounds",
                         __LINE__);
    if (drawable.GetHeight() == 0)
        throw CException("Parent Component HEIGHT of drawable " + drawable.GetName() + " is null", "CheckParentBounds",
                         __LINE__);
}

} // namespace Korvane::JuceKorvaneLib
