#include "firmware/FirmwareVersion.h"

#include <algorithm>

#include <cctype>
#include <vector>

namespace Korvane::QuartonyxEditor
{
std::string FirmwareVersion::ToString() const
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

FirmwareVersion FirmwareVersion::FromDeviceRelease(uint16_t release)
{
    return {static_cast<uint16_t>(release >> 12), static_cast<uint16_t>((release >> 8) & 0xF),
            static_cast<uint16_t>(release & 0xFF)};
}

std::optional<FirmwareVersion> FirmwareVersion::Parse(const std::string& text, std::string& error)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // Fewer than three parts cannot be read as a version either.
    if (parts.size() < 3 || parts.size() > 4)
    {
        error = "Invalid firmware version format: " + text;
        return std::nullopt;
    }
    uint16_t numbers[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        const std::string& part = parts[static_cast<size_t>(i)];
        if (part.empty() || part.size() > 9 ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        {
            error = "Cannot parse version " + text;
            return std::nullopt;
        }
        const unsigned long value = std::stoul(part);
        if (value > 65535)
        {
            error = "Cannot parse version " + text + " (Input had more than 16bits. Abort.)";
            return std::nullopt;
        }
        numbers[i] = static_cast<uint16_t>(value);
    }
    return FirmwareVersion {numbers[0], numbers[1], numbers[2]};
}
} // namespace Korvane::QuartonyxEditor
