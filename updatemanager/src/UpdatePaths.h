#pragma once
// The update manager's folders on this platform and the checks of names and addresses that come
// from the resources server. macOS's "/tmp/Korvane" becomes a private per-user cache folder and its
// "/Library/" folders become the user's XDG data folder.

#include <string>

namespace Korvane::UpdateManager
{

/// $XDG_CACHE_HOME, else ~/.cache; no trailing '/'.
std::string GetUserCacheHome();

/// $XDG_CACHE_HOME/Korvane/Downloads: where installers are downloaded.
std::string DefaultDownloadFolder();

/// $XDG_CACHE_HOME/Korvane/ReleaseNotes: where release-notes pages are written.
std::string ReleaseNotesFolder();

/// The user's data folder with a trailing '/' ($XDG_DATA_HOME/): what "/Library/" and the path
/// macro "<data>" stand for here.
std::string ProgramDataFolder();

/// ProgramDataFolder() + "Korvane/Shared": the shared folder of install records ("Install").
std::string SharedFolder();

/// ProgramDataFolder() + "Korvane/Korvane Software Center".
std::string SoftwareCenterFolder();

/// $HOME/.vst3: where the user's plug-in bundles are installed.
std::string UserPluginFolder();

/// Makes sure `folder` (absolute) is a folder of this user's that nobody else may enter: missing
/// folders on the way are created with mode 0700; the last two levels must be real folders (not
/// links) owned by this user, and lose any group or other permission. False with `error` set
/// otherwise. Never throws.
bool EnsurePrivateFolder(const std::string& folder, std::string& error);

/// True when `name` may name a file in a folder: not empty, not "." or "..", at most 255 bytes,
/// no '/', '\\', NUL or control character.
bool IsPlainFileName(const std::string& name);

/// The URL without its user information (and, with `dropQuery`, without its query and fragment):
/// the form in which addresses are logged.
std::string RedactUrl(const std::string& url, bool dropQuery = false);

/// The path between double quotes, with '&' put before every '"' and '&' inside it.
std::string QuotedPath(const std::string& path);

/// The extension of a file name with its dot: ".tar.gz" and ".tgz" count as one extension,
/// otherwise the text from the last '.' of the name; empty without one.
std::string InstallerExtensionOf(const std::string& path);

} // namespace Korvane::UpdateManager
