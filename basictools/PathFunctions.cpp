#include "PathFunctions.h"
#include "StringFunctions.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <climits>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace Korvane
{
namespace
{
const char* const kDefaultDataRoot = "/opt";

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string GetEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    // Without HOME the '~' stays as it is.
    const char* home = std::getenv("HOME");
    return home ? std::string(home) : std::string("~");
}

std::string DropTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

/// One of the XDG user folders: the entry `key` of user-dirs.dirs ("$HOME/..." or an absolute
/// path), else ~/<fallback>. Answers the folder with a trailing '/'.
std::string XdgUserFolder(const char* key, const char* fallback)
{
    const std::string home = HomeFolder();
    // The variable set in the environment comes first, then the user's folder file.
    std::string found = GetEnv(key);
    if (!found.empty() && found[0] == '/')
        return DropTrailingSlashes(found) + "/";
    found.clear();
    std::ifstream file(GetUserConfigHome() + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = std::string(key) + "=";
    while (file && std::getline(file, line))
    {
        const std::string trimmed = TrimChar(TrimChar(line, ' '), '\t');
        if (trimmed.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string value = trimmed.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            found = value;
    }
    if (found.empty())
        found = home + "/" + fallback;
    found = DropTrailingSlashes(found);
    return found + "/";
}

bool IsExactlyOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}
} // namespace

std::string GetDyLibFullPath()
{
    Dl_info info {};
    struct link_map* map = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(&GetDyLibFullPath), &info, reinterpret_cast<void**>(&map),
                  RTLD_DL_LINKMAP) == 0)
    {
        std::fputs("dladdr failed\n", stderr);
        return {};
    }
    std::string path;
    // The main program's link map has an empty name: the code is linked into the executable.
    if (map != nullptr && (map->l_name == nullptr || map->l_name[0] == '\0'))
        path = GetHostFullPath();
    else if (info.dli_fname != nullptr)
        path = info.dli_fname;
    if (path.empty())
    {
        std::fputs("dladdr failed\n", stderr);
        return {};
    }
    if (path[0] != '/')
    {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr)
            path = resolved;
    }
    bool replaced = false;
    return ReplaceAllCopy(path, "/./", "/", replaced);
}

std::string GetHostFullPath()
{
    char buffer[8192];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(buffer))
    {
        std::fputs("GetHostFullPath failed\n", stderr);
        return {};
    }
    std::string path(buffer, static_cast<std::size_t>(length));
    // A program whose file was replaced or removed while it runs (a host upgraded by its package
    // manager) is linked as "<path> (deleted)": its path and name stay the path's.
    static constexpr char kDeleted[] = " (deleted)";
    constexpr std::size_t kDeletedLength = sizeof(kDeleted) - 1;
    if (path.size() > kDeletedLength && path.compare(path.size() - kDeletedLength, kDeletedLength, kDeleted) == 0 &&
        ::access(path.c_str(), F_OK) != 0)
        path.resize(path.size() - kDeletedLength);
    return path;
}

std::string GetParentFolder(const std::string& path)
{
    std::size_t end = path.size();
    while (end > 0 && (path[end - 1] == '/' || path[end - 1] == '\\'))
        --end;
    if (end == 0)
        return {};
    const std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash);
}

std::string GetFileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RemoveExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
        return path;
    return path.substr(0, dot);
}

std::string GetExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
        return {};
    return path.substr(dot);
}

std::string RemoveLibPrefix(const std::string& name)
{
    return name.compare(0, 3, "lib") == 0 ? name.substr(3) : name;
}

bool GetSpecialFolder(unsigned index, std::string& out)
{
    switch (index)
    {
    case kFolderProgramData:
    {
        std::string root = GetEnv(kDataRootVariable);
        if (root.empty())
            root = kDefaultDataRoot;
        root = DropTrailingSlashes(root);
        out = root == "/" ? root : root + "/";
        return true;
    }
    case kFolderUnused1:
    case kFolderUnused2:
        out.clear();
        return true;
    case kFolderDesktop:
        out = XdgUserFolder("XDG_DESKTOP_DIR", "Desktop");
        return true;
    case kFolderDownloads:
        out = XdgUserFolder("XDG_DOWNLOAD_DIR", "Downloads");
        return true;
    case kFolderHome:
        out = HomeFolder() + "/";
        return true;
    case kFolderRoot:
        out = "/";
        return true;
    case kFolderDocuments:
        out = XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents");
        return true;
    default:
        return false;
    }
}

std::string GetUserDataHome()
{
    const std::string value = GetEnv("XDG_DATA_HOME");
    if (!value.empty() && value[0] == '/')
        return DropTrailingSlashes(value);
    return HomeFolder() + "/.local/share";
}

std::string GetUserConfigHome()
{
    const std::string value = GetEnv("XDG_CONFIG_HOME");
    if (!value.empty() && value[0] == '/')
        return DropTrailingSlashes(value);
    return HomeFolder() + "/.config";
}

std::string GetRuntimeFolder()
{
    std::string value = GetEnv("XDG_RUNTIME_DIR");
    if (value.empty() || value[0] != '/')
        value = GetEnv("TMPDIR");
    if (value.empty() || value[0] != '/')
        value = "/tmp";
    return DropTrailingSlashes(value);
}

bool IsBundleCodeFolder(const std::string& folder)
{
    return EndsWith(folder, "Contents/x86_64-linux") || (folder.size() >= 15 && EndsWith(folder, "Contents/MacOS"));
}

std::string GetBinaryFolderOutsideBundle(const std::string& libraryPath)
{
    std::string folder = GetParentFolder(libraryPath);
    if (IsBundleCodeFolder(folder))
        folder = GetParentFolder(GetParentFolder(GetParentFolder(folder)));
    std::string trimmed = folder;
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\'))
        trimmed.pop_back();
    if (GetFileName(trimmed) == "data")
        return GetParentFolder(folder);
    return GetParentFolder(GetParentFolder(folder));
}

std::string GetBinaryFolderOutsideBundle()
{
    return GetBinaryFolderOutsideBundle(GetDyLibFullPath());
}

bool IsGuiLibTestBinary()
{
    const std::string name = RemoveExtension(GetFileName(GetDyLibFullPath()));
    return IsExactlyOneOf(name, {"jucekorvanelibtests", "libjucekorvanelibtests", "jucekorvanelib_tests"});
}

bool IsWrapperLibTestBinary()
{
    const std::string name = RemoveExtension(GetFileName(GetDyLibFullPath()));
    return IsExactlyOneOf(name, {"wrapperlibtests", "libwrapperlibtests", "wrapperlib_tests"});
}

std::string GetMainBundleName()
{
    return GetFileName(GetHostFullPath());
}

} // namespace Korvane
