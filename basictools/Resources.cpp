#include "Resources.h"
#include "CLog.h"
#include "PathFunctions.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <sys/stat.h>

namespace Korvane
{
namespace
{
constexpr const char* kCategory = "description";

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::string DropTrailingSeparators(std::string path)
{
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

std::string Parent(const std::string& path, int times)
{
    std::string result = path;
    for (int i = 0; i < times; ++i)
        result = GetParentFolder(result);
    return result;
}

/// A file name that stays inside the folder it is looked up in: relative, no ".." component.
bool IsContainedName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '~' || name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

/// The path with every symbolic link resolved; empty when it cannot be resolved.
std::string ResolveLinks(const std::string& path)
{
    if (path.empty())
        return {};
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}
} // namespace

Resources::Resources() : Resources(GetDyLibFullPath()) {}

Resources::Resources(const std::string& libraryPath) : mLibraryPath(libraryPath)
{
    std::string folder;
    GetSpecialFolder(kFolderProgramData, folder);
    KLOG(kCategory, kLogInfo, "[CONF] ProgramData Path : ", folder);
    mProgramDataFolder = DropTrailingSeparators(folder);

    KLOG(kCategory, kLogNotice, "[CONF] GetDyLibFullPath filename:", mLibraryPath);
    if (!mLibraryPath.empty())
    {
        mProductName = RemoveExtension(GetFileName(mLibraryPath));
        if (mProductName == "Tesserine 3")
            mProductName = "Tesserine 4";
        KLOG(kCategory, kLogNotice, "[CONF] productname:", mProductName);
    }
    else
    {
        KLOG(kCategory, kLogNotice, "[CONF] DyLibFullPath not found - Path : ", mLibraryPath);
    }
}

void Resources::InitSearchPaths()
{
    const std::string& d = mLibraryPath;
    const std::string binaryFolder = Parent(d, 1) + "/";
    KLOG(kCategory, kLogNotice, "[CONF] Get Current Binary Folder absolute path:", binaryFolder);
    const std::string bundleHolder = Parent(d, 4) + "/";
    KLOG(kCategory, kLogNotice, "[CONF] Get Current Bundle absolute path:", bundleHolder);
    const std::string bundleResources = Parent(d, 2) + "/Resources/";
    KLOG(kCategory, kLogNotice, "[CONF] Get Current Bundle Resources path:", bundleResources);
    const std::string workingCopy6 = Parent(d, 6) + "/data/resources/";
    KLOG(kCategory, kLogNotice, "[CONF] Get Working copy resources folder:", workingCopy6);
    const std::string workingCopy3 = Parent(d, 3) + "/data/resources/";
    KLOG(kCategory, kLogNotice, "[CONF] Get Working copy resources folder:", workingCopy3);
    const std::string productData = mProgramDataFolder + "/" + "Korvane" + "/" + mProductName + "/";
    KLOG(kCategory, kLogNotice, "[CONF] Get Program Data Product Absolute path:", productData);

    mSearchPaths.push_back(binaryFolder);
    mSearchPaths.push_back(binaryFolder + "resources/");
    mSearchPaths.push_back(bundleHolder);
    mSearchPaths.push_back(bundleHolder + "resources/");
    mSearchPaths.push_back(bundleResources);
    mSearchPaths.push_back(bundleResources + "resources/");
    mSearchPaths.push_back(workingCopy6);
    mSearchPaths.push_back("");
    mSearchPaths.push_back(workingCopy3);
    mSearchPaths.push_back(productData);
    mSearchPaths.push_back(productData + "resources/");

    // Code is loaded only from the bundle, the folder that holds it and the data root: never
    // from the working directory (the empty entry) nor from the working-copy folders above.
    for (const std::string& entry : {binaryFolder, binaryFolder + "resources/", bundleHolder,
                                     bundleHolder + "resources/", bundleResources, bundleResources + "resources/",
                                     productData, productData + "resources/"})
        if (IsAbsolute(entry) && entry != "/")
            mLibrarySearchPaths.push_back(entry);

    // A VST2 host loads the library file by itself, from its own folder: installed there as a
    // link to the bundle's library, it finds the bundle's resources through the link (after
    // everything beside the link).
    const std::string linked = ResolveLinks(d);
    if (!linked.empty() && linked != d)
    {
        KLOG(kCategory, kLogNotice, "[CONF] Library reached through a link to:", linked);
        const std::string linkedBinary = Parent(linked, 1) + "/";
        const std::string linkedResources = Parent(linked, 2) + "/Resources/";
        for (const std::string& entry :
             {linkedBinary, linkedBinary + "resources/", linkedResources, linkedResources + "resources/"})
        {
            if (!IsAbsolute(entry) || entry == "/")
                continue;
            if (std::find(mSearchPaths.begin(), mSearchPaths.end(), entry) == mSearchPaths.end())
                mSearchPaths.push_back(entry);
            if (std::find(mLibrarySearchPaths.begin(), mLibrarySearchPaths.end(), entry) == mLibrarySearchPaths.end())
                mLibrarySearchPaths.push_back(entry);
        }
    }
}

void Resources::EnsureSearchPaths()
{
    if (mSearchPathsBuilt.load())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mSearchPathsBuilt.load())
    {
        InitSearchPaths();
        mSearchPathsBuilt.store(true);
    }
}

const std::vector<std::string>& Resources::GetSearchPaths()
{
    EnsureSearchPaths();
    return mSearchPaths;
}

bool Resources::FindFileInPaths(const std::string& name, std::string& folder, bool warnIfMissing,
                                const std::string& firstFolder, const std::vector<std::string>& searchList, bool quiet)
{
    const int missLevel = warnIfMissing ? kLogWarning : kLogInfo;
    if (!name.empty() && (name[0] == '/' || name[0] == '~'))
    {
        folder.clear();
        if (Exists(name))
            return true;
        if (!quiet)
            KLOG(kCategory, missLevel, "[CONF] File not found: ", name);
        return false;
    }

    const std::string first = firstFolder + name;
    if (Exists(first))
    {
        folder = firstFolder;
        if (!quiet)
            KLOG(kCategory, kLogInfo, "[CONF] File found on ", first);
        return true;
    }

    std::string misses;
    for (const std::string& entry : searchList)
    {
        const std::string candidate = entry + name;
        if (Exists(candidate))
        {
            folder = entry;
            if (!quiet)
                KLOG(kCategory, kLogInfo, "[CONF] File found on ", candidate);
            return true;
        }
        misses += candidate;
        misses += '\n';
    }
    if (!quiet)
        KLOG(kCategory, missLevel, "[CONF] File not found on ", misses);
    return false;
}

bool Resources::FindFile(const std::string& name, std::string& path, bool warnIfMissing, bool quiet)
{
    EnsureSearchPaths();
    std::string folder = path;
    const bool found = FindFileInPaths(name, folder, warnIfMissing, mResourcesFolder, mSearchPaths, quiet);
    if (found)
        path = folder + name;
    else if (!name.empty() && (name[0] == '/' || name[0] == '~'))
        path.clear();
    return found;
}

bool Resources::FindLibraryFile(const std::string& name, std::string& path, bool quiet)
{
    if (!IsContainedName(name))
    {
        if (!quiet)
            KLOG(kCategory, kLogError, "[CONF] Library name refused (absolute or leaving its folder): ", name);
        return false;
    }
    EnsureSearchPaths();
    const std::string first = IsAbsolute(mResourcesFolder) ? mResourcesFolder : std::string();
    std::vector<std::string> list;
    list.reserve(mLibrarySearchPaths.size());
    for (const std::string& entry : mLibrarySearchPaths)
        if (entry != first)
            list.push_back(entry);
    if (first.empty())
    {
        if (list.empty())
            return false;
        const std::string head = list.front();
        list.erase(list.begin());
        std::string folder;
        if (!FindFileInPaths(name, folder, true, head, list, quiet))
            return false;
        path = folder + name;
        return true;
    }
    std::string folder;
    if (!FindFileInPaths(name, folder, true, first, list, quiet))
        return false;
    path = folder + name;
    return true;
}

void Resources::AddNewResourcesPath(const std::string& folder)
{
    KLOG(kCategory, kLogInfo, "AddNewResourcesPath : ", folder);
    EnsureSearchPaths();
    if (folder.empty())
        return;
    std::string entry = folder;
    if (entry.back() != '/')
        entry += '/';
    auto it = std::find(mSearchPaths.begin(), mSearchPaths.end(), entry);
    if (it != mSearchPaths.end())
        mSearchPaths.erase(it);
    mSearchPaths.insert(mSearchPaths.begin(), entry);
    if (IsAbsolute(entry))
    {
        auto lib = std::find(mLibrarySearchPaths.begin(), mLibrarySearchPaths.end(), entry);
        if (lib != mLibrarySearchPaths.end())
            mLibrarySearchPaths.erase(lib);
        mLibrarySearchPaths.insert(mLibrarySearchPaths.begin(), entry);
    }
    mResourcesFolder = entry;
}

void Resources::SetResourcesFolder(const std::string& folder)
{
    std::string value = folder;
    if (!value.empty() && value.back() != '/')
        value += '/';
    // Every instance of the process sets the same folder while others may be reading it: only
    // a change is written.
    if (value != mResourcesFolder)
        mResourcesFolder = std::move(value);
}

std::string Resources::GetResourcesFolder() const
{
    if (mResourcesFolder.empty())
        KLOG(kCategory, kLogError, "Resources Folder not yet defined");
    return mResourcesFolder;
}

std::string Resources::BinaryFolderOutsideBundle() const
{
    return GetBinaryFolderOutsideBundle(mLibraryPath);
}

std::string Resources::GetSharedDataFolder() const
{
    const std::string candidates[] = {
        GetParentFolder(GetResourcesFolder()) + "/Shared/",
        BinaryFolderOutsideBundle() + "/data/Shared/",
        mProgramDataFolder + "/Korvane/Shared/",
    };
    for (const std::string& candidate : candidates)
        if (Exists(candidate))
            return candidate;
    throw std::runtime_error("ERROR : unable to find Shared folder");
}

std::string Resources::FindSharedLibraryFolder(const std::string& name) const
{
    const std::string file = name + ".so";
    if (IsContainedName(file) && file.find('/') == std::string::npos)
    {
        const std::string rf = GetResourcesFolder();
        const std::string root = BinaryFolderOutsideBundle();
        // Only folders of the installation and the data root: not the working directory, and no
        // climbing above the installation root.
        std::vector<std::string> candidates;
        candidates.push_back(rf.empty() ? root + "/data/Shared/" + file : rf + "../Shared/" + file);
        candidates.push_back(root + "/Shared/" + file);
        if (IsAbsolute(rf))
            candidates.push_back(rf + "../../Shared/" + file);
        candidates.push_back(mProgramDataFolder + "/Korvane/Shared/" + file);
        for (const std::string& candidate : candidates)
            if (IsAbsolute(candidate) && Exists(candidate))
                return GetParentFolder(candidate);
    }
    throw std::runtime_error("ERROR : unable to find " + name + " folder");
}

std::string Resources::GetSharedLibraryPath(const std::string& name) const
{
    return FindSharedLibraryFolder(name) + "/" + name + ".so";
}

std::string Resources::GetPackImageFolder() const
{
    const std::string suffix = std::string("Shared") + "/" + "images" + "/" + "cd8_images" + "/" + "packs";
    const std::string candidates[] = {
        BinaryFolderOutsideBundle() + "/" + "data" + "/" + suffix,
        mProgramDataFolder + "/" + "Korvane" + "/" + suffix,
    };
    for (const std::string& candidate : candidates)
        if (Exists(candidate))
            return candidate;
    throw std::runtime_error("ERROR : unable to find pack image folder");
}

std::string Resources::GetUserPackImageFolder()
{
    return GetUserDataHome() + "/" + "Korvane" + "/" + "Shared" + "/" + "images" + "/" + "cd8_images" + "/" + "packs";
}

std::string Resources::FindPackImage(const std::string& bank) const
{
    const std::string file = bank + ".png";
    if (bank.empty() || !IsContainedName(file) || file.find('/') != std::string::npos)
        return {};
    std::vector<std::string> folders {GetUserPackImageFolder()};
    try
    {
        folders.push_back(GetPackImageFolder());
    }
    catch (const std::exception&)
    {
        // No installed bank images.
    }
    for (const std::string& folder : folders)
        if (Exists(folder + "/" + file))
            return folder + "/" + file;
    return {};
}

bool Resources::GetFolderOutsideData(const std::string& path, std::string& folder)
{
    const std::string parent = GetParentFolder(path);
    if (GetFileName(DropTrailingSeparators(parent)) == "data")
    {
        folder = GetParentFolder(parent);
        return true;
    }
    folder = parent;
    return false;
}

} // namespace Korvane
