#include "firmware/FirmwareUpdateSettings.h"

#include <CLog.h>
#include <FileContents.h>
#include <Resources.h>

#include "UpdateSettings.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace Korvane::QuartonyxEditor
{
FirmwareUpdateSettings ReadFirmwareUpdateSettings(const std::string& path)
{
    FirmwareUpdateSettings settings;
    // The same server and header as the update manager's everywhere else: an address inside the
    // bundle would be lost at the next update.
    const UpdateManager::UpdateSettings update = UpdateManager::ReadUpdateSettingsFromFiles();
    settings.serverUrl = update.serverUrl;
    settings.markerHeader = update.affinityHeader;
    if (path.empty())
        return settings;
    const FileContents contents = ReadFileContents(path);
    if (contents.status == FileContents::Status::CannotOpen)
        return settings;
    if (!contents.Ok())
    {
        KLOG("update", kLogWarning, contents.error, ": the firmware update settings are the defaults");
        return settings;
    }
    const nlohmann::json json = nlohmann::json::parse(contents.bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object())
    {
        KLOG("update", kLogWarning, "The firmware update settings ", path, " do not read as JSON: defaults used");
        return settings;
    }
    const auto text = [&](const char* key, std::string& out) {
        if (json.contains(key) && json[key].is_string())
            out = json[key].get<std::string>();
    };
    const auto number = [&](const char* key, int& out) {
        if (json.contains(key) && json[key].is_number_integer() && json[key].get<int>() >= 0)
            out = json[key].get<int>();
    };
    text("marker_file", settings.markerFile);
    text("marker_header", settings.markerHeader);
    text("marker_value", settings.markerValue);
    number("check_period_ms", settings.checkPeriodMs);
    number("restart_wait_ms", settings.restartWaitMs);
    number("restart_poll_ms", settings.restartPollMs);
    number("download_timeout_ms", settings.downloadTimeoutMs);
    number("detection_delay_ms", settings.detectionDelayMs);
    number("dfu_arrival_ms", settings.dfuArrivalMs);
    return settings;
}

FirmwareUpdateSettings ReadFirmwareUpdateSettings()
{
    std::string path;
    if (!Resources::GetInstance()->FindFile(FirmwareUpdateSettings::kFileName, path, false, true))
        path.clear();
    return ReadFirmwareUpdateSettings(path);
}

bool IsFirmwareVersionCheckBypassed()
{
    std::string path;
    return Resources::GetInstance()->FindFile(FirmwareUpdateSettings::kBypassFile, path, false, true);
}
} // namespace Korvane::QuartonyxEditor
