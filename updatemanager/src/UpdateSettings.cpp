#include "UpdateSettings.h"

#include "CLog.h"
#include "PathFunctions.h"

#include "PropertyTreeJson.h"
#include <boost/property_tree/ptree.hpp>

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

std::string UpdateSettingsPath()
{
    return GetUserConfigHome() + "/Korvane/UpdateManager.json";
}

UpdateSettings ReadUpdateSettings(const std::string& path)
{
    UpdateSettings settings;
    settings.serverUrl = kDefaultServer;
    settings.affinityHeader = kDefaultAffinityHeader;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return settings;
    try
    {
        boost::property_tree::ptree tree;
        boost::property_tree::read_json(path, tree);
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
    }
    return settings;
}

UpdateSettings ReadUpdateSettings()
{
    return ReadUpdateSettings(UpdateSettingsPath());
}

std::string ReadTrustedCertificates(const UpdateSettings& settings)
{
    std::string pem;
    for (const std::string& path : settings.certificateFiles)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        if (!file.is_open() || text.str().size() > kMaxCertificateFile)
        {
            KLOG("init", kLogError, "Cannot read the trusted certificates ", path);
            continue;
        }
        pem += text.str();
        pem += "\n";
    }
    return pem;
}

} // namespace Korvane::UpdateManager
