// Installs: arming an installer and collecting the install thread's results (updater build only).
#include "UpdateManager.h"

#include "InstallThread.h"
#include "ProductState.h"

#include "CLog.h"

namespace Korvane::UpdateManager
{

bool UpdateManager::LaunchInstall(const ProductKey& key, bool silent, const std::string& arguments,
                                  const std::string& extractFolder, const std::string& selectedComponent)
{
    const auto it = Find(key);
    if (it == products.end())
    {
        KLOG("update_manager", kLogWarning, "Could not find product info for ", key.identifier, " while launching install");
        return false;
    }
    ProductInfo& product = it->second;
    Installer& installer = product.installer;
    int32_t state = installer.GetState();
    if (!installer.IsLent() && (state == kStateInstallerAvailable || state == kStateInstallError))
    {
        KLOG("update_manager", kLogInfo, "Launch install for ", product.details.name, " (", product.details.identifier,
             ")");
        installer.SetSilent(silent);
        installer.SetArguments(arguments);
        installer.SetExtractFolder(extractFolder.empty() ? product.details.extractFolder : extractFolder);
        installer.SetSelectedComponent(selectedComponent);
        if (installer.CompareExchangeState(state, kStateInstallerStart))
            return true;
    }
    KLOG("update_manager", kLogWarning, "Attempt to launch installer for ", product.details.name, " (",
         product.details.identifier, ") but installer is not available.");
    return false;
}

void UpdateManager::ProcessInstallResults()
{
    InstallThread* thread = InstallThread::GetInstance();
    while (thread->HasResult())
    {
        Installer* record = thread->PopResult();
        if (record == nullptr)
            continue;
        const ProductKey key = record->GetProductKey();
        const auto it = products.find(key);
        if (it == products.end())
        {
            KLOG("update_manager", kLogError, " Could not find product information for ", key.identifier,
                 " to process completed installer");
            return;
        }
        // What the command came to, whatever the state machine has made of the state since.
        const int32_t finished = record->GetCommandOutcome();
        const bool uninstall = record->IsUninstallCommand();
        if (finished == kStateInstallComplete)
            AdoptInstalledVersion(it->second);
        KLOG("update_manager", kLogInfo, finished == kStateUninstallComplete ? "Uninstallation of" : "Installation of ",
             it->second.details.name, " ",
             finished == kStateUninstallComplete ? record->GetUninstallerPath() : record->GetInstallerFile(),
             " complete with status ", StateName(static_cast<unsigned>(finished)));
        EventSource<ProductChangedEvent>::Notify({key});
        RefreshProduct(key);
        const auto again = Find(key);
        if (again == products.end())
        {
            KLOG("update_manager", kLogError, "Product '", key.identifier, "' disapeared after install.");
            EventSource<InstallFinishedEvent>::Notify({key, false, uninstall});
            continue;
        }
        // Success is what the install thread reported and what the product now reads.
        const bool upToDate = again->second.installer.GetState() == kStateUpToDate;
        const bool succeeded = uninstall ? (finished == kStateUninstallComplete && !upToDate)
                                         : (finished == kStateInstallComplete && upToDate);
        EventSource<InstallFinishedEvent>::Notify({key, succeeded, uninstall});
        KLOG("update_manager", kLogNotice, "Install of product '", key.type, "/", key.identifier, "' ",
             succeeded ? "succeeded" : "failed or was cancelled");
    }
}

} // namespace Korvane::UpdateManager
