#include "UpdateSettings.h"

#include "CLog.h"
#include "FileContents.h"
#include "PathFunctions.h"
#include "Resources.h"

#include "JsonTreeFile.h"
#include "PropertyTreeJson.h"
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Korvane::UpdateManager
{
namespace
{
constexpr const char* kDefaultServer = "https://resources.korvane.com";
constexpr const char* kDefaultAffinityHeader = "Qnx-Affinity";
constexpr std::size_t kMaxCertificateFile = 1 << 20;
} // namespace

const char* const kUpdateSettingsFileName = "UpdateManager.json";

std::string UpdateSettingsPath()
{
    return GetUserConfigHome() + "/Korvane/" + kUpdateSettingsFileName;
}

std::string DefaultUpdateSettingsPath()
{
    // The updater has no resources folder: it has no default file either.
    Resources* resources = Resources::GetInstance();
    if (!resources->HasResourcesFolder())
        return std::string();
    const std::string folder = resources->GetResourcesFolder();
    return folder + (folder.back() == '/' ? "" : "/") + kUpdateSettingsFileName;
}

std::vector<std::string> SystemUpdateSettingsPaths()
{
    const char* value = std::getenv("XDG_CONFIG_DIRS");
    const std::string dirs = value != nullptr && *value != 0 ? value : "/etc/xdg";
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start <= dirs.size())
    {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        const std::string folder = dirs.substr(start, colon - start);
        // Relative entries are not taken (the XDG rule).
        if (!folder.empty() && folder[0] == '/')
            paths.insert(paths.begin(), folder + "/Korvane/" + kUpdateSettingsFileName);
        start = colon + 1;
    }
    return paths;
}

namespace
{
/// The settings files over `settings`, the one that counts least first: the program's default,
/// the machine's, the user's.
UpdateSettings ReadLayeredSettings(UpdateSettings settings)
{
    settings = ReadUpdateSettings(DefaultUpdateSettingsPath(), settings);
    for (const std::string& path : SystemUpdateSettingsPaths())
        settings = ReadUpdateSettings(path, settings);
    return ReadUpdateSettings(UpdateSettingsPath(), settings);
}
} // namespace

UpdateSettings ReadUpdateSettings(const std::string& path)
{
    UpdateSettings defaults;
    defaults.serverUrl = kDefaultServer;
    defaults.affinityHeader = kDefaultAffinityHeader;
    return ReadUpdateSettings(path, defaults);
}

UpdateSettings ReadUpdateSettingsFromFiles()
{
    UpdateSettings defaults;
    defaults.affinityHeader = kDefaultAffinityHeader;
    return ReadLayeredSettings(defaults);
}

UpdateSettings ReadUpdateSettings(const std::string& path, const UpdateSettings& defaults)
{
    UpdateSettings settings = defaults;
    if (path.empty())
        return settings;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return settings;
    try
    {
        boost::property_tree::ptree tree;
        ReadJsonFile(path, tree);
        settings.serverUrl = tree.get<std::string>("server", settings.serverUrl);
        settings.affinityHeader = tree.get<std::string>("affinity_header", settings.affinityHeader);
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (const auto files = tree.get_child_optional("trusted_certificates"))
        {
            for (const auto& entry : *files)
            {
                const std::filesystem::path file = entry.second.data();
                if (!file.empty())
                    settings.certificateFiles.push_back((file.is_absolute() ? file : folder / file).string());
            }
        }
    }
    catch (const std::exception& exception)
    {
        KLOG("update_manager", kLogError, "Cannot read the update settings ", path, ": ", exception.what());
        settings = defaults;
    }
    return settings;
}

UpdateSettings ReadUpdateSettings()
{
    UpdateSettings defaults;
    defaults.serverUrl = kDefaultServer;
    defaults.affinityHeader = kDefaultAffinityHeader;
    return ReadLayeredSettings(defaults);
}

std::string ReadTrustedCertificates(const UpdateSettings& settings)
{
    std::string pem;
    for (const std::string& path : settings.certificateFiles)
    {
        const FileContents contents = ReadFileContents(path);
        if (!contents.Ok() || contents.bytes.size() > kMaxCertificateFile)
        {
            KLOG("init", kLogError, "Cannot read the trusted certificates ", path,
                 contents.Ok() ? std::string(" (too large)") : ": " + contents.error);
            continue;
        }
        pem += contents.bytes;
        pem += "\n";
    }
    return pem;
}

} // namespace Korvane::UpdateManager
