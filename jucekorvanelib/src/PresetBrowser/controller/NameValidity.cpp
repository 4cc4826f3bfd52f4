#include "PresetBrowser/controller/NameValidity.h"

#include <algorithm>
#include <cctype>

namespace Korvane::JuceKorvaneLib
{
namespace
{
bool IsReserved(const std::string& name)
{
    std::string upper = name.substr(0, name.find('.'));
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    static const char* const kReserved[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                            "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                            "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    return std::any_of(std::begin(kReserved), std::end(kReserved), [&](const char* r) { return upper == r; });
}
} // namespace

int CheckNameValidity(const std::string& name)
{
    if (name.empty())
        return 1;
    if (std::isspace(static_cast<unsigned char>(name.front())) || std::isspace(static_cast<unsigned char>(name.back())))
        return 2;
    if (name.front() == '.' || name.back() == '.')
        return 3;
    if (IsReserved(name))
        return 4;
    const bool forbidden = std::any_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || std::string("/\\:*?\"<>|").find(c) != std::string::npos;
    });
    return forbidden ? 5 : 0;
}

std::string GetNameValidityMessage(const std::string& kind, int code)
{
    const std::string start = "This " + kind;
    switch (code)
    {
    case 0:
        return {};
    case 1:
        return start + " name cannot be empty.";
    case 2:
        return start + " name cannot start or end with a space.";
    case 3:
        return start + " name cannot start or end with a dot.";
    case 4:
        return start + " name cannot be used because it's reserved by the system.";
    default:
        return start + " name is not allowed.";
    }
}
} // namespace Korvane::JuceKorvaneLib
