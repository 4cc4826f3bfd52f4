#pragma once
// What the install thread does with a downloaded installer file. On this platform installers are
// archives (ZIP or tar.gz) that the per-user installer puts in place; disk images and installer
// packages do not exist here.

#include "InstallHelperClient.h"

#include <string>

namespace Korvane::UpdateManager
{

class Installer;

/// Hands the installer archive to the install helper. Silent or not makes no difference here: the
/// per-user installer needs no user interface. True only when the archive was installed. The
/// plug-in's build has no installer and answers false.
bool OpenInstaller(const std::string& installerPath, bool silent, const InstallRecordRequest& record);

/// Installs a ZIP installer into the installer's extract folder (empty: the per-user installer's
/// default folder, never the download folder): unpacked within bounds, no entry outside the
/// folder, swapped in and put on record. True only when it was installed.
bool ExtractZipInstaller(const Installer& installer, const std::string& zipFile, const InstallRecordRequest& record);

} // namespace Korvane::UpdateManager
