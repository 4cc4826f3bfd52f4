#pragma once
// The firmware update's configuration. The resources server, the affinity header's name and the
// trusted certificates are the update manager's settings (UpdateSettings.h: the bundle's
// UpdateManager.json under the machine's and the user's $XDG_CONFIG_HOME/Korvane/UpdateManager.json),
// read afresh by every controller; the rest is a resource file of the product
// ("firmware_update.json"):
//
//   { "marker_file": "NAME.conf",             a resource file whose presence ...
//     "marker_header": "Name", "marker_value": "...",   ... adds this header to every request
//                                                       (the name: else the affinity header's)
//     "check_period_ms": 10100, "restart_wait_ms": 239000, "restart_poll_ms": 250,
//     "download_timeout_ms": 600000, "detection_delay_ms": 5000, "dfu_arrival_ms": 30000 }
//
// Every member is optional. Nothing of it is logged but the server's address.

#include <string>

namespace Korvane::QuartonyxEditor
{
struct FirmwareUpdateSettings
{
    static constexpr const char* kFileName = "firmware_update.json";
    /// When the resources hold it, a version that differs from the expected one is not enforced.
    static constexpr const char* kBypassFile = "bypass_version_check.conf";

    /// The resources server of the update settings; empty: none (nothing is looked up).
    std::string serverUrl;
    std::string markerFile;
    std::string markerHeader;
    std::string markerValue;
    /// Between two questions to the server while the instance is the active one.
    int checkPeriodMs = 10100;
    /// How long the synthesizer may take to come back after a flash.
    int restartWaitMs = 239000;
    int restartPollMs = 250;
    /// A download that takes longer is abandoned.
    int downloadTimeoutMs = 600000;
    /// The wait of the MIDI search after the synthesizer came back.
    int detectionDelayMs = 5000;
    /// How long the synthesizer may take to re-appear in DFU mode (0: the device link's).
    int dfuArrivalMs = 0;
};

/// Reads the update settings and the resource file (found through Resources::FindFile); a missing
/// file gives the defaults, an unreadable one the defaults and a log line.
FirmwareUpdateSettings ReadFirmwareUpdateSettings();
/// The resource file's part from a given file, over the update settings' server and header.
FirmwareUpdateSettings ReadFirmwareUpdateSettings(const std::string& path);
/// Whether the bypass file is among the resources.
bool IsFirmwareVersionCheckBypassed();
} // namespace Korvane::QuartonyxEditor
