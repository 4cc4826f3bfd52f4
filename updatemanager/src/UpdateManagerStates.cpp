// The product state machine: one step over every product.
#include "UpdateManager.h"

#include "InstallThread.h"
#include "ProductState.h"

#include "CLog.h"

#include <algorithm>
#include <type_traits>

namespace Korvane::UpdateManager
{

void UpdateManager::UpdateStates()
{
    for (auto& [key, product] : products)
    {
        try
        {
            StepProduct(product);
        }
        catch (const std::exception& exception)
        {
            // One product's failure ends its own step, not the others' nor the caller's timer.
            KLOG("update_manager", kLogError, "Failed to update the state of ", ProductPhrase(product.details), ": ",
                 exception.what());
            int32_t state = product.installer.GetState();
            if (!product.installer.IsLent())
                product.installer.CompareExchangeState(state, kStateError);
        }
    }
}

void UpdateManager::StepProduct(ProductInfo& product)
{
    Installer& installer = product.installer;
    ProductDetails& details = product.details;
    const ProductKey key = details.GetKey();
    const int32_t old = installer.GetState();
    details.UpdateInstalledState();
    if (old < 0 || old > kStateError)
        return;
    // Moves the state on from what this step read; when the install thread changed it meanwhile,
    // the step leaves the product for the next one.
    const auto moveTo = [&](int32_t next) {
        int32_t expected = old;
        return installer.CompareExchangeState(expected, next);
    };
    switch (old)
    {
    case kStateDownloadInProgress:
    {
        const std::shared_ptr<BackgroundDownloader>& downloader = product.downloader;
        if (!downloader)
            break;
        switch (downloader->GetStatus())
        {
        case BackgroundDownloader::Idle:
            break;
        case BackgroundDownloader::Downloading:
            EventSource<DownloadProgressEvent>::Notify({key, downloader->GetOverallProgress(), false, false});
            break;
        case BackgroundDownloader::Interrupted:
            if (!moveTo(kStateDownloadInterrupted))
                return;
            EventSource<DownloadProgressEvent>::Notify({key, downloader->GetOverallProgress(), false, true});
            break;
        case BackgroundDownloader::Paused:
            if (!moveTo(kStateDownloadPaused))
                return;
            EventSource<DownloadProgressEvent>::Notify({key, downloader->GetOverallProgress(), false, false});
            break;
        case BackgroundDownloader::Complete:
            FinishDownload(product);
            break;
        case BackgroundDownloader::Failed:
            if (!moveTo(kStateDownloadError))
                return;
            if (sequentialMode == 1)
                HandOverQueue(key);
            break;
        default:
            return;
        }
        break;
    }
    case kStateDownloadPaused:
    case kStateDownloadInterrupted:
    case kStateInstallerAvailable:
        installer.UpdateState(details.localVersion, details.latestVersion);
        break;
    case kStateInstallerStart:
        if (!moveTo(kStateInstallInProgress))
            return;
        if (!QueueInstallerCommand(installer))
            installer.UpdateState(details.localVersion, details.latestVersion);
        break;
    case kStateInstallComplete:
    case kStateUninstallComplete:
        // Told once the install thread has handed the installer back, and with the version the
        // install put in place: whoever looks at the product then compares with that.
        if (installer.IsLent())
            return;
        if (old == kStateInstallComplete)
            AdoptInstalledVersion(product);
        EventSource<ProductChangedEvent>::Notify({key});
        break;
    case kStateUninstallerStart:
        if (!moveTo(kStateUninstallInProgress))
            return;
        QueueInstallerCommand(installer);
        break;
    default:
        break;
    }
    const int32_t now = installer.GetState();
    if (now != old)
    {
        KLOG("update_manager", kLogInfo, "State for product ", key.identifier, " (", key.type, ") switch from ",
             StateName(static_cast<unsigned>(old)), " to ", StateName(static_cast<unsigned>(now)));
        EventSource<ProductChangedEvent>::Notify({key});
    }
}

void UpdateManager::AdoptInstalledVersion(ProductInfo& product)
{
    ProductDetails& details = product.details;
    std::string source;
    std::string installed = ReadInstalledVersion(details.productFolder, details.identifier, &source);
    if (installed.empty())
    {
        // Nothing on record to read back: what was installed is the version that was asked for.
        installed = product.installer.GetTargetVersion();
        source = "the install";
    }
    if (installed.empty() || installed == details.localVersion)
        return;
    details.localVersion = installed;
    KLOG("update_manager", kLogInfo, "The installed version of ", details.identifier, " is ", installed, " (", source,
         ")");
}

void UpdateManager::FinishDownload(ProductInfo& product)
{
    Installer& installer = product.installer;
    BackgroundDownloader& downloader = *product.downloader;
    const ProductKey key = product.details.GetKey();
    int32_t expected = kStateDownloadInProgress;
    if (!installer.UsesComponentInstallers())
    {
        // The digest was computed on the download thread; none is ever computed here.
        if (downloader.GetChecksum().empty() ||
            !WriteConfirmFile(installer, downloader.GetChecksum(), downloader.GetExtension(), ""))
        {
            KLOG("update_manager", kLogError, "The download of ", ProductPhrase(product.details), " cannot be confirmed");
            installer.CompareExchangeState(expected, kStateDownloadError);
            return;
        }
    }
    else
    {
        std::size_t i = 0;
        for (InstallerComponent& component : installer.GetComponents())
        {
            if (component.shared)
            {
                for (const DownloadQueueEntry& entry : downloadQueue)
                {
                    ProductInfo& other = products[entry.key];
                    if (other.downloader)
                        other.downloader->GetCompleted().push_back(component.requiredVersion);
                    other.installer.AddProvidedVersion(component.requiredVersion);
                }
            }
            if (component.state != kStateUpdateNeeded)
                continue;
            const auto at = [i](const auto& list) { return i < list.size() ? list[i] : typename std::decay_t<decltype(list)>::value_type(); };
            const std::string checksum = at(downloader.GetChecksums());
            const std::string path = i < downloader.GetQueue().size() ? downloader.GetQueue()[i].path : std::string();
            if (checksum.empty() || !WriteConfirmFile(installer, checksum, at(downloader.GetExtensions()), path))
                KLOG("update_manager", kLogError, "The download of component ", component.name, " cannot be confirmed");
            component.state = kStateInstallerAvailable;
            ++i;
        }
    }
    if (!installer.CompareExchangeState(expected, kStateInstallerAvailable))
        return;
    EventSource<DownloadProgressEvent>::Notify({key, 100.0, true, false});
    if (product.details.downloadUrl != installer.GetUrl())
        RefreshProduct(key);
    if (sequentialMode == 1)
        HandOverQueue(key);
}

void UpdateManager::HandOverQueue(const ProductKey& key)
{
    const auto entry = std::find_if(downloadQueue.begin(), downloadQueue.end(),
                                    [&](const DownloadQueueEntry& queued) { return queued.key == key; });
    if (entry == downloadQueue.end())
        return;
    const bool wasFront = entry == downloadQueue.begin();
    downloadQueue.erase(entry);
    if (wasFront && !downloadQueue.empty())
    {
        const DownloadQueueEntry next = downloadQueue.front();
        LaunchDownload(next.key, next.flags, "", "");
    }
}

} // namespace Korvane::UpdateManager
