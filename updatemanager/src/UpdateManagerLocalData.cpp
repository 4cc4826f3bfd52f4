// Install records and the local data of products: download paths, components, states.
#include "UpdateManager.h"

#include "ProductState.h"
#include "UpdatePaths.h"

#include "CLog.h"
#include "FileContents.h"
#include "PathFunctions.h"

#include "JsonTreeFile.h"
#include "PropertyTreeJson.h"
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

namespace Korvane::UpdateManager
{
namespace
{
/// Largest install record read: a folder, a version and one line per installed entry.
constexpr std::size_t kMaxRecordBytes = 1u << 20;
/// Most lines of an install record used.
constexpr std::size_t kMaxRecordLines = 1000;

/// The lines of an install record (carriage returns dropped); nothing when it is missing. A
/// record that is there but cannot be used (not a file, too large, a read error) is logged.
std::optional<std::vector<std::string>> ReadRecordLines(const std::string& path)
{
    const FileContents contents = ReadFileContents(path, kMaxRecordBytes);
    if (!contents.Ok())
    {
        if (contents.status != FileContents::Status::CannotOpen)
            KLOG("update_manager", kLogWarning, "Cannot read the install record: ", contents.error);
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::istringstream text(contents.bytes);
    std::string line;
    while (lines.size() < kMaxRecordLines && std::getline(text, line))
    {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        lines.push_back(line);
    }
    return lines;
}

std::string ReadRecordVersion(const std::string& path)
{
    const auto lines = ReadRecordLines(path);
    if (!lines || lines->size() < 2)
        return std::string();
    const std::string& line = (*lines)[1];
    return line.size() > 256 ? std::string() : line;
}

bool ExistsAtAll(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

constexpr const char* kBundleVersionFile = "Contents/Resources/version.json";
constexpr std::uintmax_t kMaxVersionFile = 64 * 1024;

/// The members "version" and "sku" of a bundle's version record; false when it cannot be read.
bool ReadBundleVersion(const std::filesystem::path& bundle, std::string& version, std::string& sku)
{
    const std::filesystem::path file = bundle / kBundleVersionFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kMaxVersionFile || ec)
        return false;
    try
    {
        boost::property_tree::ptree tree;
        ReadJsonFile(file.string(), tree);
        version = tree.get<std::string>("version", "");
        sku = tree.get<std::string>("sku", "");
        return !version.empty();
    }
    catch (const std::exception& exception)
    {
        KLOG("update_manager", kLogWarning, "Cannot read the version record ", file.string(), ": ", exception.what());
        return false;
    }
}
} // namespace

std::string UpdateManager::ReadInstallRecordVersion(const std::string& productFolder, const std::string& recordName,
                                                    bool* shared)
{
    if (shared != nullptr)
        *shared = false;
    const std::string file = recordName + ".info";
    if (!IsPlainFileName(recordName) || !IsPlainFileName(file))
        return std::string();
    const std::string parent = GetParentFolder(productFolder);
    const std::string beside = (parent.empty() ? std::string() : parent + "/") + "Install/" + file;
    const std::string inShared = SharedFolder() + "/Install/" + file;
    if (ExistsAtAll(beside))
        return ReadRecordVersion(beside);
    if (ExistsAtAll(inShared) && shared != nullptr)
        *shared = true;
    return ReadRecordVersion(inShared);
}

std::string UpdateManager::ReadInstalledVersion(const std::string& productFolder, const std::string& identifier,
                                                std::string* source)
{
    namespace fs = std::filesystem;
    const std::string file = identifier + ".info";
    if (!IsPlainFileName(identifier) || !IsPlainFileName(file))
        return std::string();
    const std::string parent = GetParentFolder(productFolder);
    std::string record = (parent.empty() ? std::string() : parent + "/") + "Install/" + file;
    if (!ExistsAtAll(record))
        record = SharedFolder() + "/Install/" + file;
    if (const auto read = ReadRecordLines(record))
    {
        // Line 1 the install folder, line 2 the version, then one installed entry a line.
        const std::vector<std::string>& lines = *read;
        const fs::path folder = lines.empty() ? fs::path() : fs::path(lines[0]);
        for (std::size_t i = 2; i < lines.size() && folder.is_absolute(); ++i)
        {
            std::string version, sku;
            if (IsPlainFileName(lines[i]) && ReadBundleVersion(folder / lines[i], version, sku))
            {
                if (source != nullptr)
                    *source = (folder / lines[i] / kBundleVersionFile).string();
                return version;
            }
        }
        if (lines.size() >= 2 && !lines[1].empty() && lines[1].size() <= 256)
        {
            if (source != nullptr)
                *source = record;
            return lines[1];
        }
        return std::string();
    }
    // Installed by hand: the bundle that says it is this product.
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(UserPluginFolder(), ec))
    {
        std::string version, sku;
        if (ReadBundleVersion(entry.path(), version, sku) && sku == identifier)
        {
            if (source != nullptr)
                *source = (entry.path() / kBundleVersionFile).string();
            return version;
        }
    }
    return std::string();
}

std::string UpdateManager::LocalPathForUrl(const std::string& url) const
{
    if (url.empty())
        return std::string();
    std::string name = url.substr(url.find_last_of('/') == std::string::npos ? 0 : url.find_last_of('/') + 1);
    name = name.substr(0, name.find_first_of("?#"));
    if (!IsPlainFileName(name))
    {
        KLOG("update_manager", kLogError, "No usable file name in the download URL ", RedactUrl(url));
        return std::string();
    }
    return downloadFolder + "/" + name;
}

void UpdateManager::ReadInstallRecords(ProductInfo& product)
{
    Installer& installer = product.installer;
    if (installer.IsLent())
        return;
    installer.RemoveComponents();
    for (const ServerComponent& component : product.details.serverComponents)
    {
        bool shared = false;
        const std::string version = ReadInstallRecordVersion(product.details.productFolder, component.kind, &shared);
        installer.AddComponent(component.url, component.checksum, LocalPathForUrl(component.url), version,
                               component.hash, kStateUnknown, shared, component.kind, component.name, component.version);
    }
}

void UpdateManager::ComputeOneProduct(ProductInfo& product)
{
    Installer& installer = product.installer;
    const ProductDetails& details = product.details;
    // An installer the install thread holds is left alone until it comes back.
    if (installer.IsLent())
        return;
    const std::string localPath = LocalPathForUrl(details.downloadUrl);
    const std::string uninstaller = details.GetFoundPath();
    if (installer.IsInitialised())
    {
        ReadInstallRecords(product);
        const bool outOfDate = installer.GetUrl() != details.downloadUrl ||
                               installer.GetChecksum() != details.installerChecksum ||
                               std::filesystem::path(installer.GetInstallerFile()) != std::filesystem::path(localPath);
        const int32_t state = installer.GetState();
        const bool busy = state == kStateDownloadInProgress || state == kStateDownloadPaused ||
                          state == kStateDownloadInterrupted || state == kStateInstallerStart ||
                          state == kStateInstallInProgress;
        if (outOfDate && !busy)
            installer.SetDownload(details.downloadUrl, details.installerChecksum, localPath);
        installer.UpdateState(details.localVersion, details.latestVersion);
        if (uninstaller != installer.GetUninstallerPath())
            installer.SetUninstallerPath(uninstaller);
        return;
    }
    installer.Init(details.GetKey(), details.downloadUrl, details.installerChecksum, localPath, uninstaller,
                   kStateUnknown, details.localVersion, details.latestVersion);
    installer.SetSilent(defaultSilent);
    ReadInstallRecords(product);
    EventSource<ProductChangedEvent>::Notify(ProductChangedEvent {details.GetKey()});
}

void UpdateManager::ComputeLocalData(ProductMap::iterator first, ProductMap::iterator end)
{
    for (auto it = first; it != end; ++it)
    {
        try
        {
            ComputeOneProduct(it->second);
        }
        catch (const std::exception& exception)
        {
            KLOG("update_manager", kLogError, "Failed to compute the local data of ", ProductPhrase(it->second.details), ": ",
                 exception.what());
            if (!it->second.installer.IsLent())
                it->second.installer.SetState(kStateError);
        }
    }
    if (CLog::GetInstance()->IsEnabled("update_manager", 14, kLogDebug))
    {
        std::ostringstream dump;
        dump << "  Local computed data:";
        for (const auto& [key, product] : products)
        {
            const ProductDetails& details = product.details;
            dump << "Data for " << details.name << ":" << "\n  URL:            " << RedactUrl(details.downloadUrl)
                 << "\n  SKU:            " << details.identifier << "\n  Type:           " << details.type
                 << "\n  Local version:  " << details.localVersion << "\n  Latest Version: " << details.latestVersion
                 << "\n  Installer File: " << product.installer.GetInstallerFile()
                 << "\n  Status:         " << StateName(static_cast<unsigned>(product.installer.GetState()));
        }
        KLOG("update_manager", kLogDebug, dump.str());
    }
    EventSource<ProductListChangedEvent>::Notify(ProductListChangedEvent {});
}

} // namespace Korvane::UpdateManager
