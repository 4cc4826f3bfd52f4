#pragma once
// The per-user installer: what answers the update manager's install helper requests on this
// platform. It needs no privilege: archives are unpacked beside the user's own install folder and
// swapped in by rename, and an install record says what was installed.

#include <string>
#include <vector>

namespace Korvane::Platform
{

/// One install.
struct InstallArchiveRequest
{
    std::string archive;      ///< the downloaded archive (ZIP or tar.gz)
    std::string checksum;     ///< its MD5 in hexadecimal (required; letter case does not matter)
    std::string targetFolder; ///< where its top-level entries go; empty: DefaultInstallFolder(home)
    std::string home;         ///< the user's home folder; empty: $HOME
    std::string record;       ///< name of the install record, a plain file name without extension
    std::string version;      ///< the version the install record states
};

/// What an install record holds: line 1 the target folder, line 2 the version, then one
/// top-level entry name per line.
struct InstallRecord
{
    std::string targetFolder;
    std::string version;
    std::vector<std::string> entries;
};

/// The version answered to "GETVERSION".
extern const char* const kInstallHelperVersion;

/// $XDG_DATA_HOME/Korvane/Shared/Install: the folder of install records.
std::string InstallRecordFolder();

/// $XDG_DATA_HOME/Korvane/Korvane Software Center: the folder "CREAKSC" makes.
std::string SoftwareCenterFolder();

/// `home`/.vst3 (with `home` empty: $HOME/.vst3): where plug-in bundles go.
std::string DefaultInstallFolder(const std::string& home);

/// Checks the archive against its checksum on the open file, unpacks it into a new staging folder
/// inside the target folder, moves every top-level entry into place by rename (an entry already
/// there is moved aside first and removed once the new one is in place; a failure puts the old
/// entries back), gives every installed bundle folder (one with "Contents") a
/// Contents/Resources/version.json when the archive brought none, and writes the install record
/// `record`.info. Answers false with `error` set, leaving the installed entries as they were.
bool InstallArchive(const InstallArchiveRequest& request, std::string& error);

/// Reads an install record; false when it is missing or malformed.
bool ReadInstallRecord(const std::string& path, InstallRecord& record);

/// Removes what the install record at `recordPath` (a .info file in InstallRecordFolder())
/// lists, then the record itself.
bool UninstallFromRecord(const std::string& recordPath, std::string& error);

/// Handles one request text of the install helper and answers its reply: "GETVERSION" gives
/// kInstallHelperVersion; "CREAKSC" makes SoftwareCenterFolder(); INSTALL and UNINSTA as the
/// update manager writes them (quoted values, see InstallHelperRequest.h). "ok" is the only reply
/// of success; a failure answers "error: " and its reason. Any thread; never throws.
std::string HandleInstallHelperRequest(const std::string& request);

} // namespace Korvane::Platform
