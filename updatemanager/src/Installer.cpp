#include "Installer.h"

#include "BackgroundDownloader.h"
#include "ProductDescription.h"
#include "ProductState.h"
#include "UpdatePaths.h"

#include "AtomicFile.h"
#include "CLog.h"
#include "FileContents.h"

#include "JsonTreeFile.h"
#include "PropertyTreeJson.h"
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Korvane::UpdateManager
{
namespace
{
constexpr const char* kUnusedVersion = "unused";
constexpr std::uintmax_t kMaxConfirmFileBytes = 64 * 1024;

/// Whether `path` exists; a file-system error is logged and counts as absent.
bool ExistsLogged(const std::string& path, bool& failed)
{
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec)
    {
        KLOG("update_manager", kLogWarning, "Failed to check file existence. (", ec.message(), ")");
        failed = true;
        return false;
    }
    return exists;
}

/// The confirm file's JSON; false when it cannot be opened, is too large or does not parse.
bool ReadConfirmTree(const std::string& confirmFile, boost::property_tree::ptree& tree, std::string& error)
{
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(confirmFile, ec);
    if (ec || bytes > kMaxConfirmFileBytes)
    {
        error.clear();
        return false;
    }
    const FileContents contents = ReadFileContents(confirmFile);
    if (!contents.Ok())
    {
        // Gone meanwhile: as if it had never been there; a read error is said.
        error = contents.status == FileContents::Status::ReadFailed ? contents.error : std::string();
        return false;
    }
    try
    {
        std::istringstream text(contents.bytes);
        boost::property_tree::read_json(text, tree);
    }
    catch (const boost::property_tree::json_parser_error& exception)
    {
        error = exception.message();
        return false;
    }
    return true;
}
} // namespace

Installer::Installer() = default;

Installer::Installer(const Installer& other)
    : initialised(other.initialised), key(other.key), url(other.url), checksum(other.checksum),
      installerFile(other.installerFile), uninstallerPath(other.uninstallerPath), size(other.size),
      state(other.state.load()), silent(other.silent), arguments(other.arguments), extractFolder(other.extractFolder),
      components(other.components), selectedComponent(other.selectedComponent),
      providedVersions(other.providedVersions), targetVersion(other.targetVersion), lent(false),
      uninstallCommand(other.uninstallCommand), commandOutcome(other.commandOutcome.load())
{
}

Installer& Installer::operator=(const Installer& other)
{
    if (this != &other)
    {
        initialised = other.initialised;
        key = other.key;
        url = other.url;
        checksum = other.checksum;
        installerFile = other.installerFile;
        uninstallerPath = other.uninstallerPath;
        size = other.size;
        state.store(other.state.load());
        silent = other.silent;
        arguments = other.arguments;
        extractFolder = other.extractFolder;
        components = other.components;
        selectedComponent = other.selectedComponent;
        providedVersions = other.providedVersions;
        targetVersion = other.targetVersion;
        uninstallCommand = other.uninstallCommand;
        commandOutcome.store(other.commandOutcome.load());
    }
    return *this;
}

Installer::~Installer() = default;

void Installer::Init(const ProductKey& productKey, const std::string& downloadUrl, const std::string& expectedChecksum,
                     const std::string& file, const std::string& uninstaller, int32_t initialState,
                     const std::string& installedVersion, const std::string& latestVersion)
{
    key = productKey;
    url = downloadUrl;
    checksum = expectedChecksum;
    installerFile = file;
    uninstallerPath = uninstaller;
    state.store(initialState);
    size = 0;
    UpdateState(installedVersion, latestVersion);
    initialised = true;
}

void Installer::SetDownload(const std::string& downloadUrl, const std::string& expectedChecksum, const std::string& file)
{
    url = downloadUrl;
    checksum = expectedChecksum;
    installerFile = file;
}

void Installer::UpdateState(const std::string& installedVersion, const std::string& latestVersion)
{
    if (IsLent() || state.load() == kStateInstallError)
        return;
    size = 0;
    if (state.load() == kStateDownloadInProgress)
        return;
    targetVersion = latestVersion;
    const uint64_t latest = VersionToNumber(latestVersion);
    if (latest == 0)
    {
        state.store(kStateUnknown);
        return;
    }
    if (latest <= VersionToNumber(installedVersion))
    {
        state.store(kStateUpToDate);
        return;
    }

    bool present = false;
    bool confirmSeen = false;
    int64_t total = 0;
    if (!UsesComponentInstallers())
    {
        bool failed = false;
        present = ExistsLogged(installerFile, failed);
        if (present)
            confirmSeen = ExistsLogged(GetConfirmFile(), failed);
    }
    else
    {
        for (InstallerComponent& component : components)
        {
            UpdateComponentState(component);
            bool failed = false;
            if (component.state == kStateUpdateNeeded && ExistsLogged(component.file, failed))
            {
                present = true;
                total += FileSize(component.file);
                if (ExistsLogged(ConfirmFileOf(component.file), failed))
                    confirmSeen = true;
            }
        }
    }
    if (!present)
    {
        size = 0;
        state.store(kStateUpdateNeeded);
        return;
    }

    const bool byComponents = UsesComponentInstallers();
    if (confirmSeen)
    {
        bool confirmed = true;
        if (!byComponents)
            confirmed = CheckConfirmFile(installerFile, GetConfirmFile());
        else
        {
            for (InstallerComponent& component : components)
            {
                if (component.state != kStateUpdateNeeded)
                    continue;
                if (CheckConfirmFile(component.file, ConfirmFileOf(component.file)))
                    component.state = kStateInstallerAvailable;
                else
                    confirmed = false;
            }
        }
        if (confirmed)
        {
            state.store(kStateInstallerAvailable);
            return;
        }
    }

    bool known = true;
    if (!byComponents)
        size = FileSize(installerFile);
    else
    {
        size = total;
        for (const InstallerComponent& component : components)
            if (component.state != kStateUpToDate && component.state != kStateInstallerAvailable &&
                component.state != kStateUpdateNeeded)
                known = false;
    }
    if (!known)
        state.store(kStateUpdateNeeded);
    else if (state.load() != kStateDownloadInterrupted)
        state.store(kStateDownloadPaused);
}

void Installer::AddComponent(const std::string& componentUrl, const std::string& componentChecksum,
                             const std::string& file, const std::string& installedVersion,
                             const std::string& requiredVersion, int32_t componentState, bool shared,
                             const std::string& name, const std::string& serverName, const std::string& serverVersion)
{
    InstallerComponent component {componentUrl, componentChecksum, file,        componentState, installedVersion,
                                  requiredVersion, shared,          name,        serverName,     serverVersion};
    UpdateComponentState(component);
    components.push_back(std::move(component));
}

void Installer::UpdateComponentState(InstallerComponent& component) const
{
    if (component.requiredVersion == component.installedVersion ||
        std::find(providedVersions.begin(), providedVersions.end(), component.requiredVersion) != providedVersions.end())
        component.state = kStateUpToDate;
    else if (!component.url.empty() && !component.file.empty())
        component.state = kStateUpdateNeeded;
    else
        component.state = kStateUnknown;
}

bool Installer::UsesComponentInstallers() const
{
    if (key.type != "soft" || components.empty())
        return false;
    bool allPending = true;
    for (const InstallerComponent& component : components)
        if ((component.state != kStateUpdateNeeded && component.state != kStateInstallerAvailable) ||
            component.requiredVersion == kUnusedVersion)
            allPending = false;
    for (const InstallerComponent& component : components)
    {
        if (component.url.empty())
        {
            KLOG("install", kLogError, "Some of the components have empty download URL");
            return false;
        }
    }
    return silent && !allPending;
}

bool WriteConfirmFile(const Installer& installer, const std::string& checksum, const std::string& extension,
                      const std::string& file)
{
    const std::string path = file.empty() ? installer.GetInstallerFile() : file;
    boost::property_tree::ptree tree;
    tree.put("size", std::to_string(FileSize(path)));
    tree.put("checksum", checksum.empty() ? FileMd5(path) : checksum);
    tree.put("extension", extension.empty() ? InstallerExtensionOf(path) : extension);
    std::ostringstream text;
    boost::property_tree::write_json(text, tree, true);
    if (!WriteFileAtomically(Installer::ConfirmFileOf(path), text.str()))
    {
        KLOG("update_manager", kLogError, "Cannot write the confirm file of ", path);
        return false;
    }
    return true;
}

bool CheckConfirmFile(const std::string& installerFile, const std::string& confirmFile)
{
    const int64_t size = FileSize(installerFile);
    int64_t recorded = 0;
    boost::property_tree::ptree tree;
    std::string error;
    if (ReadConfirmTree(confirmFile, tree, error))
        recorded = tree.get_optional<int64_t>("size").value_or(0);
    else if (error.empty())
        KLOG("update_manager", kLogError, "Error reading confirm file ", confirmFile);
    else
        KLOG("update_manager", kLogError, "Error reading confirm file ", confirmFile, "(", error, ")");
    if (size != 0 && size == recorded)
        return true;
    std::error_code ec;
    std::filesystem::remove(confirmFile, ec);
    if (ec)
        KLOG("update_manager", kLogError, "Failed to remove ", confirmFile, "(", ec.message(), ")");
    return false;
}

std::string GetInstallerExtension(const std::string& installerFile)
{
    boost::property_tree::ptree tree;
    std::string error;
    if (ReadConfirmTree(Installer::ConfirmFileOf(installerFile), tree, error))
    {
        const std::string extension = tree.get<std::string>("extension", "");
        if (!extension.empty())
            return extension;
    }
    return InstallerExtensionOf(installerFile);
}

} // namespace Korvane::UpdateManager
