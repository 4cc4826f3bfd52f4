#pragma once
// The update manager's side of the install helper: the requests it sends and the reading of bundle
// versions from property lists. On this platform the helper is the per-user installer in-process
// (platform/installhelper); the plug-in's build of the library has none.

#include <string>

namespace Korvane
{
class PlistReader;
}

namespace Korvane::UpdateManager
{

/// Sends one request to the install helper and answers whether it replied "ok"; a failure logs
/// "Failed to execute " and the request (category "install"). Blocks the calling thread for as
/// long as the helper works. In the build without helper it answers false.
bool RunHelperCommand(const std::string& request);

/// True in the build that carries the install helper (the updater's).
bool HasInstallHelper();

/// What one install puts on record beside the archive it installs.
struct InstallRecordRequest
{
    std::string targetFolder; ///< empty: the helper's default install folder
    std::string record;       ///< the install record's name (a plain file name)
    std::string version;      ///< the version the record states
    std::string checksum;     ///< the archive's expected MD5
};

/// The INSTALL request for `installer`: INSTALL, a blank, the quoted HOME and a blank when HOME is
/// set, a blank, COMMAND and the quoted path, then the record's fields. Empty when a value holds a
/// double quote (such a request is never sent).
std::string MakeInstallRequest(const std::string& installer, const InstallRecordRequest& record);

/// The UNINSTA request: "UNINSTA " and the path in double quotes (unchanged when it already is
/// quoted); empty when the path holds a double quote anywhere else.
std::string MakeUninstallRequest(const std::string& uninstallerPath);

/// The bundle version of a property list's top dictionary ("CFBundleVersion", else
/// "CFBundleShortVersionString"), normalised to three or four decimal numbers; empty when unusable.
std::string ReadBundleVersion(const PlistReader& plist);

/// The string value of `key` in the top dictionary of the property list file, or an empty text.
std::string ReadPlistString(const std::string& path, const std::string& key);

} // namespace Korvane::UpdateManager
