#include "vst3/CompatibilityText.h"

#include <cstdio>
#include <cstring>
#include <locale>

namespace Korvane::Platform
{
namespace
{
void AppendHex(std::string& text, uint64_t value, int digits)
{
    char buffer[17];
    std::snprintf(buffer, sizeof(buffer), "%0*llX", digits, static_cast<unsigned long long>(value));
    text += buffer;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

std::string ClassIdToHex(const Steinberg::TUID classId)
{
    std::string text;
    for (int i = 0; i < 16; ++i)
        AppendHex(text, static_cast<uint8_t>(classId[i]), 2);
    return text;
}

std::string Vst2ReplacementClassId(int32_t vst2UniqueId, const std::string& pluginName)
{
    std::string digits;
    AppendHex(digits, 0x565354, 6);
    AppendHex(digits, static_cast<uint32_t>(vst2UniqueId), 8);
    const std::locale locale;
    for (std::size_t i = 0; i < 9; ++i)
    {
        const char c = i < pluginName.size() ? std::tolower(pluginName[i], locale) : '\0';
        AppendHex(digits, static_cast<uint8_t>(c), 2);
    }
    Steinberg::TUID id {};
    if (digits.size() == 32)
    {
        for (std::size_t i = 0; i < 16; ++i)
        {
            const int high = HexValue(digits[2 * i]);
            const int low = HexValue(digits[2 * i + 1]);
            if (high < 0 || low < 0)
            {
                std::memset(id, 0, sizeof(id));
                break;
            }
            id[i] = static_cast<char>(high * 16 + low);
        }
    }
    return ClassIdToHex(id);
}

std::string CompatibilityJson(const std::string& newId, const std::string& oldId)
{
    return "[{\"New\": \"" + newId + "\",\"Old\": [\"" + oldId + "\"],},]";
}
} // namespace Korvane::Platform
