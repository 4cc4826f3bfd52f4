#pragma once
// The update manager's configuration: the resources server's address, the name of the affinity
// header and the certificates trusted besides the system's. Nothing of it is built into the
// program as a secret; it is read from a plain JSON file:
//
//   $XDG_CONFIG_HOME/Korvane/UpdateManager.json
//   { "server": "https://...", "affinity_header": "...", "trusted_certificates": ["ca.pem", ...] }
//
// Every member is optional; certificate files are PEM text, relative names are taken from the
// settings file's folder.

#include <string>
#include <vector>

namespace Korvane::UpdateManager
{

struct UpdateSettings
{
    /// The resources server, when neither the command line nor the caller gives one.
    std::string serverUrl;
    /// The request header that carries the updater's affinity.
    std::string affinityHeader;
    /// The files of the certificates trusted besides the system's certification authorities.
    std::vector<std::string> certificateFiles;
};

/// Where the settings are read from.
std::string UpdateSettingsPath();

/// Reads the settings file at `path`; a missing file gives the defaults, an unreadable one the
/// defaults and a log line.
UpdateSettings ReadUpdateSettings(const std::string& path);

/// ReadUpdateSettings(UpdateSettingsPath()).
UpdateSettings ReadUpdateSettings();

/// The PEM text of every certificate file of the settings, one after the other; files that cannot
/// be read are logged and left out.
std::string ReadTrustedCertificates(const UpdateSettings& settings);

} // namespace Korvane::UpdateManager
