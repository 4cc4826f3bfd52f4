#pragma once
// The update manager's configuration: the resources server's address, the name of the affinity
// header and the certificates trusted besides the system's. Nothing of it is built into the
// program as a secret; it is read from plain JSON files of one form:
//
//   { "server": "https://...", "affinity_header": "...", "trusted_certificates": ["ca.pem", ...] }
//
// first the program's default, "UpdateManager.json" in its resources folder (the plug-in's bundle
// ships one), then the machine's, Korvane/UpdateManager.json in the folders of $XDG_CONFIG_DIRS
// (default /etc/xdg; the first folder counts most), then the user's settings,
// $XDG_CONFIG_HOME/Korvane/UpdateManager.json. Each file's members replace those read before it
// (its certificates are trusted besides theirs). Every
// member is optional; certificate files are PEM text, relative names are taken from the folder of
// the file that names them. The updater and the plug-in's firmware update read the same files.

#include <string>
#include <vector>

namespace Korvane::UpdateManager
{

struct UpdateSettings
{
    /// The resources server, when neither the command line nor the caller gives one; empty: none
    /// (a settings file may say "server": "" to ask no server).
    std::string serverUrl;
    /// The request header that carries the updater's affinity.
    std::string affinityHeader;
    /// The files of the certificates trusted besides the system's certification authorities.
    std::vector<std::string> certificateFiles;
};

/// The settings file of the name UpdateManager.json.
extern const char* const kUpdateSettingsFileName;

/// Where the user's settings are read from.
std::string UpdateSettingsPath();

/// The program's default settings: UpdateManager.json in its resources folder.
std::string DefaultUpdateSettingsPath();

/// The machine's settings files, the one that counts least first.
std::vector<std::string> SystemUpdateSettingsPaths();

/// Reads the settings file at `path` over `defaults`; a missing file gives the defaults, an
/// unreadable one the defaults and a log line.
UpdateSettings ReadUpdateSettings(const std::string& path, const UpdateSettings& defaults);

/// The same over the built-in defaults.
UpdateSettings ReadUpdateSettings(const std::string& path);

/// The user's settings over the program's default ones (over the built-in ones).
UpdateSettings ReadUpdateSettings();

/// The same without the built-in server: the server is the one a settings file names, or none
/// (the plug-in asks no server that neither its bundle nor its user names).
UpdateSettings ReadUpdateSettingsFromFiles();

/// The PEM text of every certificate file of the settings, one after the other; files that cannot
/// be read are logged and left out.
std::string ReadTrustedCertificates(const UpdateSettings& settings);

} // namespace Korvane::UpdateManager
