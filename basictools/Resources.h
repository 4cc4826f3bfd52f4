#pragma once
// The process-wide resource locator: the resources folder, the ordered search folders, and the
// shared data, shared-library and pack-image folders.

#include "CSingleton.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane
{

/// Knows where the system's files are. Created on first use and kept until the process ends.
/// Folders are set and added on the message thread while the plug-in initialises and layouts are
/// built; afterwards they are only read. Log lines go to the category "description".
class Resources : public CSingleton<Resources>
{
public:
    /// Locator for the library file that holds this code.
    Resources();
    /// Locator for a given library file path (the path of a plug-in bundle's code file, or of a
    /// plain library); used by the singleton with the real path and by tests.
    explicit Resources(const std::string& libraryPath);
    ~Resources() override = default;

    /// Looks `name` up: absolute (or '~'-prefixed) names are tested as they stand; others in the
    /// resources folder, then in every search folder in order. On success `path` is the full path.
    /// warnIfMissing logs a miss as a warning (else as info); quiet logs nothing.
    bool FindFile(const std::string& name, std::string& path, bool warnIfMissing, bool quiet);

    /// The lookup of FindFile over a given first folder and list; `folder` receives the folder
    /// where the file was found.
    bool FindFileInPaths(const std::string& name, std::string& folder, bool warnIfMissing,
                         const std::string& firstFolder, const std::vector<std::string>& searchList, bool quiet);

    /// Looks a library file up for loading code. Only plain relative names without ".." are
    /// accepted, and only installation folders are searched: the resources folder and the search
    /// folders inside or beside the bundle and in the data root, never the working directory nor
    /// the working-copy folders that lie above the bundle. On success `path` is the full path.
    bool FindLibraryFile(const std::string& name, std::string& path, bool quiet);

    /// Builds the search list; called once through the lazy step of FindFile and AddNewResourcesPath.
    void InitSearchPaths();

    /// Makes `folder` the first search folder and the resources folder.
    void AddNewResourcesPath(const std::string& folder);

    /// Sets the resources folder (a trailing '/' is added); the search list is not touched.
    void SetResourcesFolder(const std::string& folder);

    /// Copy of the resources folder; logs "Resources Folder not yet defined" when it is empty.
    std::string GetResourcesFolder() const;
    /// Whether a resources folder is defined (a program without one asks without a log line).
    bool HasResourcesFolder() const { return !mResourcesFolder.empty(); }

    /// First existing of: sibling "Shared/" of the resources folder, <root>/data/Shared/,
    /// <data root>/Korvane/Shared/. Throws std::runtime_error when none exists.
    std::string GetSharedDataFolder() const;

    /// Folder that holds `name` + ".so" among the installation's shared folders.
    /// Throws std::runtime_error "ERROR : unable to find <name> folder" when none holds it.
    std::string FindSharedLibraryFolder(const std::string& name) const;

    /// Full path of the shared library `name` + ".so"; throws like FindSharedLibraryFolder.
    std::string GetSharedLibraryPath(const std::string& name) const;

    /// The folder of pack images (Shared/images/cd8_images/packs), without trailing '/'.
    /// Throws std::runtime_error when it exists nowhere. Installed with the product and read only:
    /// the user's own bank images live in GetUserPackImageFolder.
    std::string GetPackImageFolder() const;

    /// The user's folder of bank images (imported, renamed, taken from bundles): the same layout
    /// under the user's data folder, <XDG data>/Korvane/Shared/images/cd8_images/packs, without
    /// trailing '/'; not created here.
    static std::string GetUserPackImageFolder();

    /// The image of a bank, `bank` + ".png": the user's folder first, then the installed one;
    /// empty when neither holds it (or `bank` is not a plain name).
    std::string FindPackImage(const std::string& bank) const;

    /// `folder` = the path's folder, or the folder above it when that folder is named "data"
    /// (answer true).
    static bool GetFolderOutsideData(const std::string& path, std::string& folder);

    const std::string& GetProductName() const { return mProductName; }
    const std::string& GetProgramDataFolder() const { return mProgramDataFolder; }
    const std::string& GetLibraryPath() const { return mLibraryPath; }
    /// The search list (built on first use).
    const std::vector<std::string>& GetSearchPaths();

private:
    void EnsureSearchPaths();
    std::string BinaryFolderOutsideBundle() const;

    std::string mProgramDataFolder;
    std::string mProductName;
    std::vector<std::string> mSearchPaths;
    /// The entries of mSearchPaths from which code may be loaded.
    std::vector<std::string> mLibrarySearchPaths;
    std::string mResourcesFolder;
    std::mutex mMutex;
    std::atomic<bool> mSearchPathsBuilt {false};
    std::string mLibraryPath;
};

} // namespace Korvane
