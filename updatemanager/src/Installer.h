#pragma once
// The installation side of one product: its downloaded installer, its components, how it is to be
// installed and the product's state; and the confirm file written beside a finished download.

#include "ProductKey.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::UpdateManager
{

/// One installable part of a component-based product.
struct InstallerComponent
{
    std::string url;
    std::string checksum;
    std::string file;
    int32_t state = 0;
    std::string installedVersion;
    /// The version the product needs; "unused" marks a component that is not used.
    std::string requiredVersion;
    /// Its install record was found only in the shared install folder.
    bool shared = false;
    /// The component's kind; also the name of its install record.
    std::string name;
    std::string serverName;
    std::string serverVersion;
};

/// Where a product's installer lies, what it must hash to, how it is installed, and the product's
/// state. The owner's thread drives it; between being lent to the install thread and handed back
/// (IsLent) only the install thread works on it and the owner only reads its state. The state is
/// read and written whole.
class Installer
{
public:
    Installer();
    Installer(const Installer& other);
    Installer& operator=(const Installer& other);
    virtual ~Installer();

    /// Stores the key and the four texts, the state, size 0, derives the state from the versions
    /// and the files (UpdateState) and marks the installer initialised.
    void Init(const ProductKey& key, const std::string& url, const std::string& checksum, const std::string& file,
              const std::string& uninstallerPath, int32_t state, const std::string& installedVersion,
              const std::string& latestVersion);

    /// Derives size and state from the versions and the files on disk (confirm files included).
    /// "install error" and "download in progress" stay as they are; nothing changes while lent.
    void UpdateState(const std::string& installedVersion, const std::string& latestVersion);

    void AddComponent(const std::string& url, const std::string& checksum, const std::string& file,
                      const std::string& installedVersion, const std::string& requiredVersion, int32_t state,
                      bool shared, const std::string& name, const std::string& serverName,
                      const std::string& serverVersion);
    void RemoveComponents() { components.clear(); }

    /// 1 when the required version is installed or provided, else 2 with a URL and a file, else 0.
    void UpdateComponentState(InstallerComponent& component) const;

    /// True when the next install runs component by component: a silent install of a "soft"
    /// product whose components are not all pending (none may lack its URL).
    bool UsesComponentInstallers() const;

    void AddProvidedVersion(const std::string& version) { providedVersions.push_back(version); }

    bool IsInitialised() const { return initialised; }
    const ProductKey& GetProductKey() const { return key; }
    std::string GetUrl() const { return url; }
    std::string GetChecksum() const { return checksum; }
    std::string GetInstallerFile() const { return installerFile; }
    std::string GetUninstallerPath() const { return uninstallerPath; }
    std::string GetConfirmFile() const { return ConfirmFileOf(installerFile); }
    static std::string ConfirmFileOf(const std::string& path) { return path + ".confirm"; }
    int64_t GetSize() const { return size; }
    int32_t GetState() const { return state.load(); }
    void SetState(int32_t value) { state.store(value); }
    /// Moves the state from `expected` to `desired`; false (and `expected` updated) when another
    /// thread changed it first.
    bool CompareExchangeState(int32_t& expected, int32_t desired) { return state.compare_exchange_strong(expected, desired); }
    bool IsSilent() const { return silent; }
    void SetSilent(bool value) { silent = value; }
    const std::string& GetArguments() const { return arguments; }
    void SetArguments(const std::string& value) { arguments = value; }
    const std::string& GetExtractFolder() const { return extractFolder; }
    void SetExtractFolder(const std::string& value) { extractFolder = value; }
    void SetDownload(const std::string& downloadUrl, const std::string& expectedChecksum, const std::string& file);
    void SetUninstallerPath(const std::string& path) { uninstallerPath = path; }
    const std::string& GetSelectedComponent() const { return selectedComponent; }
    void SetSelectedComponent(const std::string& name) { selectedComponent = name; }
    std::vector<InstallerComponent>& GetComponents() { return components; }
    const std::vector<InstallerComponent>& GetComponents() const { return components; }
    /// The latest version given to the last Init or UpdateState: what an install puts on record.
    const std::string& GetTargetVersion() const { return targetVersion; }

    /// Set while the install thread holds the installer (from its queueing until the thread is done
    /// with it).
    bool IsLent() const { return lent.load(std::memory_order_acquire); }
    void SetLent(bool value) { lent.store(value, std::memory_order_release); }
    /// The command the installer was last queued for was an uninstall.
    bool IsUninstallCommand() const { return uninstallCommand; }
    void SetUninstallCommand(bool value) { uninstallCommand = value; }
    /// The state the install thread ended its last command in (what that install or uninstall
    /// came to, whatever the state machine made of the state since); -1 before any.
    int32_t GetCommandOutcome() const { return commandOutcome.load(); }
    void SetCommandOutcome(int32_t value) { commandOutcome.store(value); }

private:
    bool initialised = false;
    ProductKey key;
    std::string url;
    std::string checksum;
    std::string installerFile;
    std::string uninstallerPath;
    int64_t size = 0;
    std::atomic<int32_t> state {16};
    bool silent = false;
    std::string arguments;
    std::string extractFolder;
    std::vector<InstallerComponent> components;
    std::string selectedComponent;
    std::vector<std::string> providedVersions;
    std::string targetVersion;
    std::atomic<bool> lent {false};
    bool uninstallCommand = false;
    std::atomic<int32_t> commandOutcome {-1};
};

/// Writes the confirm file of `file` (empty: the installer's file): its size, the checksum (empty:
/// the file's MD5) and the extension (empty: the file's own), replacing an earlier one atomically.
/// False (logged) when it cannot be written.
bool WriteConfirmFile(const Installer& installer, const std::string& checksum, const std::string& extension,
                      const std::string& file);

/// True when the confirm file records the installer file's size (not 0); otherwise removes the
/// confirm file and answers false.
bool CheckConfirmFile(const std::string& installerFile, const std::string& confirmFile);

/// The extension by which the installer is handled: the confirm file's "extension" when it has a
/// non-empty one, else the file's own.
std::string GetInstallerExtension(const std::string& installerFile);

} // namespace Korvane::UpdateManager
