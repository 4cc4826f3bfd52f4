#include "UpdatePaths.h"

#include "PathFunctions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Korvane::UpdateManager
{

std::string GetUserCacheHome()
{
    const char* value = std::getenv("XDG_CACHE_HOME");
    std::string folder;
    if (value != nullptr && value[0] == '/')
        folder = value;
    else
    {
        std::string home;
        GetSpecialFolder(kFolderHome, home); // ends with '/'
        folder = home + ".cache";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string DefaultDownloadFolder()
{
    return GetUserCacheHome() + "/Korvane/Downloads";
}

std::string ReleaseNotesFolder()
{
    return GetUserCacheHome() + "/Korvane/ReleaseNotes";
}

std::string ProgramDataFolder()
{
    return GetUserDataHome() + "/";
}

std::string SharedFolder()
{
    return ProgramDataFolder() + "Korvane/Shared";
}

std::string SoftwareCenterFolder()
{
    return ProgramDataFolder() + "Korvane/Korvane Software Center";
}

std::string UserPluginFolder()
{
    std::string home;
    GetSpecialFolder(kFolderHome, home); // ends with '/'
    return home + ".vst3";
}

bool EnsurePrivateFolder(const std::string& folder, std::string& error)
{
    if (folder.empty() || folder[0] != '/')
    {
        error = "not an absolute folder";
        return false;
    }
    std::vector<std::string> levels;
    for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1))
    {
        const std::string level = folder.substr(0, at);
        if (!level.empty() && level.back() != '/')
            levels.push_back(level);
        if (at == std::string::npos)
            break;
    }
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        const std::string& level = levels[i];
        struct stat info {};
        if (::lstat(level.c_str(), &info) != 0)
        {
            if (errno != ENOENT || (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) ||
                ::lstat(level.c_str(), &info) != 0)
            {
                error = level + ": " + std::strerror(errno);
                return false;
            }
        }
        const bool own = i + 2 >= levels.size();
        if (!own)
        {
            struct stat followed {};
            if (::stat(level.c_str(), &followed) != 0 || !S_ISDIR(followed.st_mode))
            {
                error = level + " is not a folder";
                return false;
            }
            continue;
        }
        if (!S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode))
        {
            error = level + " is not a folder";
            return false;
        }
        if (info.st_uid != ::geteuid())
        {
            error = level + " belongs to another user";
            return false;
        }
        if ((info.st_mode & 077) != 0 && ::chmod(level.c_str(), 0700) != 0)
        {
            error = level + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

std::string RedactUrl(const std::string& url, bool dropQuery)
{
    std::string result = url;
    const std::size_t scheme = result.find("://");
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t hostEnd = result.find_first_of("/?#", hostStart);
    const std::size_t at = result.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at != std::string::npos && at >= hostStart)
        result.erase(hostStart, at + 1 - hostStart);
    if (dropQuery)
    {
        const std::size_t query = result.find_first_of("?#", hostStart);
        if (query != std::string::npos)
            result.erase(query);
    }
    return result;
}

std::string QuotedPath(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path)
    {
        if (c == '"' || c == '&')
            quoted.push_back('&');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

std::string InstallerExtensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto endsWith = [&](const char* suffix) {
        const std::size_t length = std::strlen(suffix);
        return name.size() > length && name.compare(name.size() - length, length, suffix) == 0;
    };
    if (endsWith(".tar.gz"))
        return ".tar.gz";
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || name == "." || name == "..")
        return std::string();
    return name.substr(dot);
}

} // namespace Korvane::UpdateManager
