// Starting, stopping and cancelling downloads.
#include "UpdateManager.h"

#include "ProductState.h"
#include "UpdatePaths.h"

#include "CLog.h"

#include <algorithm>
#include <filesystem>

namespace Korvane::UpdateManager
{
namespace
{
/// Removes a file (never a folder); a missing file is no error.
bool RemoveFileOnly(const std::string& path)
{
    if (path.empty())
        return true;
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return true;
    if (std::filesystem::is_directory(status))
        return false;
    return std::filesystem::remove(path, ec) && !ec;
}
} // namespace

bool UpdateManager::LaunchDownload(const ProductKey& key, int32_t flags, const std::string& componentKind,
                                   const std::string& componentName)
{
    const auto it = Find(key);
    if (it == products.end())
    {
        KLOG("update_manager", kLogError, "Could not find product info for ", key.identifier, " while launching download");
        return false;
    }
    ProductInfo& product = it->second;
    Installer& installer = product.installer;
    const ProductDetails& details = product.details;
    const std::string phrase = ProductPhrase(details);
    if (installer.IsLent())
    {
        KLOG("update_manager", kLogWarning, " Attempt to launch download for ", phrase, " but its installer is running");
        return false;
    }
    try
    {
        installer.UpdateState(details.localVersion, details.latestVersion);
        int32_t state = installer.GetState();
        const bool byComponents = installer.UsesComponentInstallers();

        if (sequentialMode == 1 && (flags & kLaunchOutsideQueue) == 0)
        {
            const auto queued = [&]() {
                return std::find_if(downloadQueue.begin(), downloadQueue.end(),
                                    [&](const DownloadQueueEntry& entry) { return entry.key == key; });
            };
            if ((flags & kLaunchToFront) != 0 && !downloadQueue.empty() && downloadQueue.front().key != key)
            {
                StopDownload(downloadQueue.front().key);
                if (queued() != downloadQueue.end())
                    downloadQueue.erase(queued());
                downloadQueue.push_front({key, flags});
            }
            else if (queued() == downloadQueue.end())
                downloadQueue.push_back({key, flags});
            if (downloadQueue.size() > 1 && downloadQueue.front().key != key)
            {
                installer.SetState(kStateWaitingForDownloads);
                return true;
            }
        }

        if (state == kStateDownloadError || (flags & kLaunchRestart) != 0)
        {
            CancelDownload(key);
            state = installer.GetState();
        }
        if ((flags & kLaunchRestart) == 0 && state != kStateUpdateNeeded && state != kStateWaitingForDownloads &&
            state != kStateDownloadPaused && state != kStateDownloadInterrupted && state != kStateDownloadError)
        {
            KLOG("update_manager", kLogWarning, " Attempt to launch download for ", phrase, " but status is ",
                 StateName(static_cast<unsigned>(state)));
            return false;
        }
        const bool single = componentKind.empty() && componentName.empty();
        if (!byComponents && single)
        {
            if (installer.GetInstallerFile().empty())
            {
                KLOG("update_manager", kLogError, " Attempt to launch download for ", phrase,
                     " but its download URL names no file");
                return false;
            }
            if (details.installerChecksum.empty())
            {
                KLOG("update_manager", kLogError, " Attempt to launch download for ", phrase,
                     " but the server gave no checksum");
                return false;
            }
        }

        std::string error;
        if (!EnsurePrivateFolder(downloadFolder, error))
        {
            KLOG("update_manager", kLogError, "Can't create download dir '", QuotedPath(downloadFolder), "': ", error);
            return false;
        }
        KLOG("update_manager", kLogInfo, " Launch download for ", phrase);

        if (byComponents)
        {
            ReadInstallRecords(product);
            int64_t onDisk = installer.GetSize();
            std::vector<BackgroundDownloader::Data> items;
            for (const InstallerComponent& component : installer.GetComponents())
            {
                const auto server = std::find_if(details.serverComponents.begin(), details.serverComponents.end(),
                                                 [&](const ServerComponent& entry) { return entry.url == component.url; });
                if (server == details.serverComponents.end() || component.state == kStateUpToDate)
                    continue;
                const int64_t size = static_cast<int64_t>(server->size);
                items.push_back({component.url, component.file, server->checksum, size, std::min(onDisk, size), server->hash});
                onDisk = std::max<int64_t>(0, onDisk - size);
            }
            if (items.empty())
            {
                KLOG("update_manager", kLogError, "Can't start downloading components for product ", details.name,
                     ": no components to install.'");
                return false;
            }
            product.downloader->StartDownloads(items);
            installer.SetState(kStateDownloadInProgress);
            return true;
        }
        if (single)
        {
            product.downloader->StartDownload({installer.GetUrl(), installer.GetInstallerFile(), details.installerChecksum,
                                               static_cast<int64_t>(details.installerSize), installer.GetSize(), ""},
                                              true);
            installer.SetState(kStateDownloadInProgress);
            return true;
        }
        const std::string wanted = componentName.empty() ? componentKind : componentName;
        const auto server = std::find_if(details.serverComponents.begin(), details.serverComponents.end(),
                                         [&](const ServerComponent& entry) {
                                             return componentName.empty() ? entry.kind == componentKind
                                                                          : entry.name == componentName;
                                         });
        if (server == details.serverComponents.end())
        {
            LogComponentNotFound(wanted, details.name);
            return false;
        }
        const auto& components = installer.GetComponents();
        const auto component = std::find_if(components.begin(), components.end(),
                                            [&](const InstallerComponent& entry) { return entry.url == server->url; });
        if (component == components.end())
        {
            LogComponentInstallerNotFound(wanted, details.name);
            return false;
        }
        product.downloader->StartDownload({component->url, component->file, server->checksum,
                                           static_cast<int64_t>(server->size), installer.GetSize(), ""},
                                          true);
        installer.SetState(kStateDownloadInProgress);
        return true;
    }
    catch (const std::exception& exception)
    {
        KLOG("update_manager", kLogError, "Could not launch the download of ", phrase, ": ", exception.what());
        return false;
    }
}

bool UpdateManager::StopDownload(const ProductKey& key)
{
    const auto it = Find(key);
    if (it == products.end())
    {
        KLOG("update_manager", kLogError, "Could not find product info for ", key.identifier, " while stopping download");
        return false;
    }
    ProductInfo& product = it->second;
    KLOG("update_manager", kLogInfo, "Stop download for ", product.details.name, " (", product.details.identifier, ")");
    int32_t interrupted = kStateDownloadInterrupted;
    product.installer.CompareExchangeState(interrupted, kStateDownloadPaused);
    product.downloader->StopDownload(true);
    return true;
}

bool UpdateManager::CancelDownload(const ProductKey& key)
{
    if (!StopDownload(key))
        return false;
    const auto it = Find(key);
    if (it == products.end())
    {
        KLOG("update_manager", kLogError, "Could not cancel download for ", key.identifier, ": product info not found");
        return false;
    }
    if (sequentialMode == 1)
    {
        const auto entry = std::find_if(downloadQueue.begin(), downloadQueue.end(),
                                        [&](const DownloadQueueEntry& queued) { return queued.key == key; });
        if (entry != downloadQueue.end())
        {
            const bool wasFront = entry == downloadQueue.begin();
            downloadQueue.erase(entry);
            if (wasFront && !downloadQueue.empty())
                LaunchDownload(downloadQueue.front().key, downloadQueue.front().flags, "", "");
        }
    }
    ProductInfo& product = it->second;
    if (!RemoveDownloadedFiles(product))
        return false;
    product.installer.UpdateState(product.details.localVersion, product.details.latestVersion);
    return true;
}

bool UpdateManager::RemoveDownloadedFiles(const ProductInfo& product)
{
    for (const InstallerComponent& component : product.installer.GetComponents())
        if (RemoveFileOnly(component.file))
            RemoveFileOnly(Installer::ConfirmFileOf(component.file));
    const std::string file = product.installer.GetInstallerFile();
    if (!RemoveFileOnly(file))
    {
        KLOG("update_manager", kLogError, "Could not remove the download ", file);
        return false;
    }
    return file.empty() || RemoveFileOnly(Installer::ConfirmFileOf(file));
}

} // namespace Korvane::UpdateManager
