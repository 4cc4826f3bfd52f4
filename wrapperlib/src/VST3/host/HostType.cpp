#include "VST3/host/HostType.h"

#include <PathFunctions.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <unistd.h>

namespace Korvane::WrapperLib
{
namespace
{
struct HostRule
{
    bool onPath;
    const char* text;
    uint32_t code;
};

constexpr HostRule kRules[] = {
    {true, "Live 6.", 1}, {true, "Live 7.", 2}, {true, "Live 8.", 3}, {false, "Live", 4},
    {false, "Adobe Premiere", 6}, {false, "Logic", 7}, {false, "Pro Tools", 13},
    {false, "Nuendo 3", 28}, {false, "Nuendo 4", 29}, {false, "Nuendo 5", 30}, {false, "Nuendo", 31},
    {false, "Cubase 4", 22}, {false, "Cubase 5", 23}, {false, "Cubase 6", 25}, {false, "Cubase 7", 26},
    {false, "Cubase", 27}, {true, "Wavelab 7", 34}, {true, "Wavelab 8", 35}, {false, "Wavelab", 36},
    {false, "WaveBurner", 41}, {false, "Digital Performer", 14}, {false, "reaper", 21},
    {true, "Studio One", 38}, {true, "Tracktion 3", 39}, {false, "Tracktion", 40}, {false, "FL", 15},
    {false, "Bitwig", 10}, {false, "GarageBand", 16}, {false, "MainStage", 18}, {false, "Mixbus", 43},
    {false, "Reason", 44}, {false, "Komplete Kontrol", 45}, {false, "Maschine", 46}, {false, "Waveform", 47},
    {false, "Quartonyx Connect", 9},
};

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}
} // namespace

uint32_t GetHostTypeOfPath(const std::string& path)
{
    const std::string upperPath = Upper(path);
    const std::string upperName = Upper(GetFileName(path));
    for (const HostRule& rule : kRules)
        if ((rule.onPath ? upperPath : upperName).find(Upper(rule.text)) != std::string::npos)
            return rule.code;
    return 0;
}

std::string GetHostTypeName(uint32_t hostType)
{
    for (const HostRule& rule : kRules)
        if (rule.code == hostType && hostType != 0)
            return rule.text;
    return {};
}

uint32_t GetCurrentHostType()
{
    char buffer[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? GetHostTypeOfPath(std::string(buffer, static_cast<std::size_t>(length))) : 0;
}

int32_t HostCategoryOf(uint32_t hostType)
{
    if (hostType >= 1 && hostType <= 4)
        return 1;
    if (hostType >= 22 && hostType <= 27)
        return 4;
    switch (hostType)
    {
    case 7: return 2;
    case 15: return 3;
    case 11:
    case 12: return 5;
    case 38: return 6;
    case 13: return 7;
    case 18: return 8;
    case 16: return 9;
    case 21: return 10;
    default: return 0;
    }
}
} // namespace Korvane::WrapperLib
