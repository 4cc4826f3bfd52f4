#include "DeclarativeUI/Builder/LayoutColour.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <CException.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
namespace
{
bool ParseHex(const std::string& digits, uint32_t& out)
{
    if (digits.size() != 6 && digits.size() != 8)
        return false;
    uint32_t value = 0;
    for (const char c : digits)
    {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 16u + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                        ? c - '0'
                                                        : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    out = digits.size() == 6 ? (0xFF000000u | value) : value;
    return true;
}
} // namespace

uint32_t ParseLayoutColour(const SShared& shared, const std::string& text)
{
    const auto named = shared.mColourConstants.find(text);
    if (named != shared.mColourConstants.end())
        return named->second;
    uint32_t value = 0;
    if (!text.empty() && text[0] == '#' && ParseHex(text.substr(1), value))
        return value;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && ParseHex(text.substr(2), value))
        return value;
    const auto slash = text.find('/');
    if (slash != std::string::npos)
    {
        const auto base = shared.mColourConstants.find(text.substr(0, slash));
        const std::string alphaText = text.substr(slash + 1);
        char* end = nullptr;
        const double alpha = std::strtod(alphaText.c_str(), &end);
        if (base == shared.mColourConstants.end() || alphaText.empty() || *end != '\0' || !(alpha >= 0.0) ||
            alpha > 1.0)
            KORVANE_THROW("Attribute color malformed " + text +
                          ". Expecting color formated as COLOR_NAME/alpha_value.");
        const auto a = static_cast<uint32_t>(std::lround(alpha * 255.0));
        return (base->second & 0x00FFFFFFu) | (a << 24);
    }
    KORVANE_THROW(text + " is not a valid color constant name.");
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
