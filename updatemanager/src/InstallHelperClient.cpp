#include "InstallHelperClient.h"

#include "PlistReader.h"

#include <cstdlib>
#include <vector>

namespace Korvane::UpdateManager
{
namespace
{
std::string QuotedRequestValue(const std::string& value, bool& usable)
{
    if (value.find('"') != std::string::npos)
        usable = false;
    return "\"" + value + "\"";
}

/// A dot-separated part read as an unsigned decimal number: leading blanks allowed, reading stops
/// at the first other character; false without a digit.
bool BundleVersionPart(const std::string& part, unsigned long& value)
{
    std::size_t at = part.find_first_not_of(' ');
    if (at == std::string::npos || part[at] < '0' || part[at] > '9')
        return false;
    value = 0;
    for (; at < part.size() && part[at] >= '0' && part[at] <= '9'; ++at)
    {
        value = value * 10 + static_cast<unsigned long>(part[at] - '0');
        if (value > 0xffffffffUL)
            return false;
    }
    return true;
}
} // namespace

std::string MakeInstallRequest(const std::string& installer, const InstallRecordRequest& record)
{
    bool usable = true;
    std::string request = "INSTALL ";
    if (const char* home = std::getenv("HOME"))
        request += QuotedRequestValue(home, usable) + " ";
    request += " COMMAND " + QuotedRequestValue(installer, usable);
    if (!record.targetFolder.empty())
        request += " TARGET " + QuotedRequestValue(record.targetFolder, usable);
    request += " RECORD " + QuotedRequestValue(record.record, usable);
    request += " VERSION " + QuotedRequestValue(record.version, usable);
    request += " CHECKSUM " + QuotedRequestValue(record.checksum, usable);
    return usable ? request : std::string();
}

std::string MakeUninstallRequest(const std::string& uninstallerPath)
{
    std::string path = uninstallerPath;
    if (path.empty() || path.front() != '"')
        path.insert(path.begin(), '"');
    if (path.size() < 2 || path.back() != '"')
        path.push_back('"');
    if (path.find('"', 1) != path.size() - 1)
        return std::string();
    return "UNINSTA " + path;
}

std::string ReadBundleVersion(const PlistReader& plist)
{
    std::string text = plist.GetStringOrDefault("CFBundleVersion", "");
    if (text.empty())
        text = plist.GetStringOrDefault("CFBundleShortVersionString", "");
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (parts.size() < 3)
        return std::string();
    std::string result;
    for (std::size_t i = 0; i < 3; ++i)
    {
        unsigned long value = 0;
        if (!BundleVersionPart(parts[i], value))
            return std::string();
        result += (i == 0 ? "" : ".") + std::to_string(value);
    }
    unsigned long fourth = 0;
    if (parts.size() > 3 && BundleVersionPart(parts[3], fourth))
        result += "." + std::to_string(fourth);
    return result;
}

std::string ReadPlistString(const std::string& path, const std::string& key)
{
    return PlistReader(path).GetStringOrDefault(key, "");
}

} // namespace Korvane::UpdateManager
