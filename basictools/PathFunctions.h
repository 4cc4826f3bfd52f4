#pragma once
// Where this code and its host live, path text taken apart, and the machine's well-known folders.
// Paths are UTF-8 byte strings with '/' separators. Nothing here throws or logs; the two failure
// texts go to the standard error stream.

#include <string>

namespace Korvane
{

/// Well-known folders of GetSpecialFolder.
enum SpecialFolder : unsigned
{
    kFolderProgramData = 0, ///< the data root: $QUARTONYX_DATA_ROOT, else /opt
    kFolderUnused1 = 1,     ///< always empty
    kFolderUnused2 = 2,     ///< always empty
    kFolderDesktop = 3,     ///< XDG desktop folder
    kFolderDownloads = 4,   ///< XDG download folder
    kFolderHome = 5,        ///< $HOME
    kFolderRoot = 6,        ///< "/"
    kFolderDocuments = 7    ///< XDG documents folder
};

/// Environment variable that moves the data root (the system-wide program-data folder).
constexpr const char* kDataRootVariable = "QUARTONYX_DATA_ROOT";

/// Absolute path of the library file (or executable) that holds this code, without "/./";
/// empty when the loader cannot tell.
std::string GetDyLibFullPath();

/// Path of the executable of the hosting process (/proc/self/exe); empty on failure.
std::string GetHostFullPath();

/// Folder part of a path without trailing separator; trailing '/' and '\' are ignored.
/// Empty for "/a", "/", "" and "file.txt".
std::string GetParentFolder(const std::string& path);

/// Text after the last '/', or the whole path.
std::string GetFileName(const std::string& path);

/// The path without its extension (the last '.' after the last '/').
std::string RemoveExtension(const std::string& path);

/// The extension with its dot, or empty.
std::string GetExtension(const std::string& path);

/// The name without a leading "lib".
std::string RemoveLibPrefix(const std::string& name);

/// Writes the folder of `index` (see SpecialFolder) to `out`, ending with '/' unless empty.
/// Answers false and leaves `out` untouched for an index above 7.
bool GetSpecialFolder(unsigned index, std::string& out);

/// $XDG_DATA_HOME, else ~/.local/share; no trailing '/'.
std::string GetUserDataHome();
/// $XDG_CONFIG_HOME, else ~/.config; no trailing '/'.
std::string GetUserConfigHome();
/// $XDG_RUNTIME_DIR, else the temporary folder; no trailing '/'.
std::string GetRuntimeFolder();

/// True when `folder` is the code folder of a bundle: it ends with "Contents/x86_64-linux" (or
/// "Contents/MacOS").
bool IsBundleCodeFolder(const std::string& folder);

/// Root of the installation or working copy that holds this library file: the folder above a
/// "data" folder, else two levels above the library's folder (bundles count as one file).
std::string GetBinaryFolderOutsideBundle();
/// Same rule for a given library path (what GetBinaryFolderOutsideBundle applies to its own).
std::string GetBinaryFolderOutsideBundle(const std::string& libraryPath);

/// True inside the GUI library's test executable.
bool IsGuiLibTestBinary();
/// True inside the wrapper library's test executable.
bool IsWrapperLibTestBinary();

/// Name of the hosting application: the file name of its executable.
std::string GetMainBundleName();

} // namespace Korvane
