#include "VersionFinder.h"

#include "ProductDescription.h"
#include "UpdatePaths.h"
#include "InstallHelperClient.h"

#include "CLog.h"
#include "PathFunctions.h"
#include "PlistReader.h"

#include "JsonTreeFile.h"
#include "PropertyTreeJson.h"
#include <boost/property_tree/ptree.hpp>

#include <filesystem>

namespace Korvane::UpdateManager
{

FileVersionFinder::FileVersionFinder(const std::string& itemPath) : path(ExpandPathMacros(itemPath)) {}

bool FileVersionFinder::ItemExists() const
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status);
}

bool FileVersionFinder::FindVersion(std::string& version, bool& itemFound)
{
    itemFound = ItemExists();
    if (!itemFound)
        return false;
    PlistReader plist((std::filesystem::path(path) / "Contents" / "Info.plist").string());
    if (!plist.HasDictionary())
        return false;
    version = ReadBundleVersion(plist);
    if (version.empty())
        return false;
    LogFoundVersion("FileVersion: Found version ", version, path);
    return true;
}

bool JsonVersionFinder::FindVersion(std::string& version, bool& itemFound)
{
    itemFound = ItemExists();
    if (!itemFound)
        return false;
    std::string found;
    try
    {
        std::error_code ec;
        if (std::filesystem::file_size(path, ec) > (1u << 20))
            throw boost::property_tree::ptree_error("file too large");
        boost::property_tree::ptree tree;
        ReadJsonFile(path, tree);
        found = tree.get<std::string>("version");
    }
    catch (const boost::property_tree::ptree_error& error)
    {
        KLOG("update_manager", kLogWarning, "Bad json syntax in file '", path, "': ", error.what());
        return false;
    }
    version = found;
    if (version.empty())
        return false;
    LogFoundVersion("JsonVersion: Found version ", version, path);
    return true;
}

RegKeyVersionFinder::RegKeyVersionFinder(const std::wstring& keyPath, const std::wstring& value, const std::wstring& extra)
    : valueName(value), third(extra)
{
    const std::size_t separator = keyPath.find_last_of(L"/\\");
    if (separator == std::wstring::npos)
    {
        keyRoot = keyPath;
        keyRest = keyPath;
    }
    else
    {
        keyRoot = keyPath.substr(0, separator);
        keyRest = keyPath.substr(separator + 1);
    }
}

bool RegKeyVersionFinder::FindVersion(std::string&, bool& itemFound)
{
    itemFound = false;
    return false;
}

bool VersionFinderSet::FindVersion(std::string& version, bool& itemFound)
{
    itemFound = false;
    version = kUnknownVersion;
    for (const std::unique_ptr<VersionFinder>& finder : finders)
    {
        bool found = false;
        const bool result = finder->FindVersion(version, found);
        if (found)
            itemFound = true;
        if (result)
            return true;
    }
    if (!itemFound)
        version = kNotInstalledVersion;
    KLOG("update_manager", kLogDebug, "VersionFinderSet: Didn't find any version number.");
    return false;
}

std::string ReplaceBracketedNames(const std::string& text,
                                  const std::function<bool(const std::string& name, std::string& value)>& resolve)
{
    std::string result = text;
    std::size_t at = result.find('<');
    while (at != std::string::npos)
    {
        const std::size_t end = result.find('>', at);
        if (end == std::string::npos)
            break;
        std::string value;
        if (resolve(result.substr(at + 1, end - at - 1), value))
        {
            result.replace(at, end - at + 1, value);
            at = result.find('<', at + value.size());
        }
        else
            at = result.find('<', end + 1);
    }
    return result;
}

std::string ExpandPathMacros(const std::string& text)
{
    return ReplaceBracketedNames(text, [](const std::string& name, std::string& folder) {
        if (name == "pf86")
            return GetSpecialFolder(kFolderUnused1, folder);
        if (name == "pf64")
        {
            if (!GetSpecialFolder(kFolderUnused2, folder) && GetSpecialFolder(kFolderRoot, folder))
                folder += "Program Files";
            return true;
        }
        if (name == "data")
        {
            folder = ProgramDataFolder();
            return true;
        }
        if (name == "user")
            return GetSpecialFolder(kFolderHome, folder);
        return false;
    });
}

void LogFoundVersion(const std::string& head, const std::string& version, const std::string& path)
{
    KLOG("update_manager", kLogDebug, head, version, " for item ", path);
}

} // namespace Korvane::UpdateManager
