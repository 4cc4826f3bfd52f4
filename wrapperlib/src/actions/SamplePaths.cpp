#include "actions/SamplePaths.h"

#include <CLog.h>
#include <PathFunctions.h>
#include <Resources.h>

#include <system_error>
#include <vector>

namespace Korvane::WrapperLib
{
namespace fs = std::filesystem;

fs::path NormalizePath(const fs::path& path)
{
    if (path.empty())
        return {};
    const std::vector<fs::path> components(path.begin(), path.end());
    fs::path result;
    int pending = 0; // ".." waiting for a component to remove
    for (auto it = components.rbegin(); it != components.rend(); ++it)
    {
        const std::string c = it->string();
        if (c == "." && components.size() == 1)
            result = ".";
        else if (c == "." || c.empty())
            continue;
        else if (c == "..")
            ++pending;
        else if (pending > 0)
            --pending;
        else
            result = result.empty() ? fs::path(c) : fs::path(c) / result;
    }
    for (; pending > 0; --pending)
        result = result.empty() ? fs::path("..") : fs::path("..") / result;
    return result;
}

std::string NormalizePathString(const std::string& path)
{
    return NormalizePath(fs::path(path)).string();
}

fs::path MakeNumberedFileName(const fs::path& path, int n)
{
    fs::path numbered = path;
    numbered.replace_filename(path.stem().string() + "_" + std::to_string(n) + path.extension().string());
    return numbered;
}

namespace
{
/// Nothing usable there: missing, without any permission bit, or empty.
bool IsUnusable(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        return true;
    if ((status.permissions() & fs::perms::all) == fs::perms::none)
        return true;
    return fs::is_empty(path, ec) || ec;
}
} // namespace

std::string GetSamplesFolder(const std::string& instrumentName)
{
    const std::string suffix = instrumentName.empty() ? std::string() : "/" + instrumentName;
    Resources* resources = Resources::GetInstance();
    std::string folder = resources->GetProgramDataFolder() + "/Korvane/Samples" + suffix;
    std::error_code ec;
    if (IsUnusable(folder))
    {
        const std::string fallback = GetBinaryFolderOutsideBundle(resources->GetLibraryPath()) + "/data/sample" + suffix;
        if (fs::exists(fallback, ec))
            folder = fallback;
    }
    if (!fs::exists(folder, ec))
    {
        KLOG("description", kLogInfo, "[CONF] No samples folder defined.");
        return {};
    }
    KLOG("description", kLogInfo, "[CONF] Samples located on ", folder);
    return folder;
}
} // namespace Korvane::WrapperLib
