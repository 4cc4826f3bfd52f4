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
        else if (c == "/")
        {
            // Nothing climbs above the root: "/a/../../b" is "/b", never "b".
            pending = 0;
            result = result.empty() ? fs::path("/") : fs::path("/") / result;
        }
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

fs::path MakeAbsolutePath(const fs::path& path)
{
    fs::path existing = path;
    fs::path tail;
    std::error_code ec;
    while (!existing.empty() && !fs::exists(fs::symlink_status(existing, ec)))
    {
        tail = tail.empty() ? existing.filename() : existing.filename() / tail;
        const fs::path parent = existing.parent_path();
        if (parent == existing)
            break;
        existing = parent;
    }
    tail = NormalizePath(tail);
    if (existing.empty() || !fs::exists(fs::symlink_status(existing, ec)))
    {
        if (tail.empty() || tail.has_root_directory())
            return tail;
        const fs::path here = fs::canonical(".", ec);
        return ec ? NormalizePath(fs::absolute(tail, ec)) : here / tail;
    }
    // A link loop or a folder without permission keeps the lexical form instead of failing.
    fs::path base = fs::canonical(existing, ec);
    if (ec)
    {
        ec.clear();
        base = NormalizePath(fs::absolute(existing, ec));
    }
    return tail.empty() || tail == "." ? base : base / tail;
}

std::string MakeAbsolutePathString(const std::string& path)
{
    return MakeAbsolutePath(fs::path(path)).string();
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
