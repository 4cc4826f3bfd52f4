#include "UpdateManager.h"

#include "InstallThread.h"
#include "UpdatePaths.h"

#include "CLog.h"

#include <stdexcept>

namespace Korvane::UpdateManager
{

UpdateManager::UpdateManager(const std::string& scannerFile, const std::string& server, const std::string& platformName,
                             int32_t mode)
    : scanner(scannerFile, platformName), serverUrl(server), scannerPath(scannerFile), platform(platformName),
      sequentialMode(mode)
{
    KLOG("update_manager", kLogInfo, " Initialize UpdateManager");
    downloadFolder = DefaultDownloadFolder();
}

UpdateManager::~UpdateManager()
{
    KLOG("update_manager", kLogInfo, " Terminate UpdateManager");
    // The install thread may hold installers of this manager: it goes first.
    InstallThread::DestroyInstance();
}

ProductKey UpdateManager::Resolve(const ProductKey& key) const
{
    const auto alias = aliases.find(key);
    return alias == aliases.end() ? key : alias->second;
}

UpdateManager::ProductMap::iterator UpdateManager::Find(const ProductKey& key)
{
    return products.find(Resolve(key));
}

ProductInfo& UpdateManager::GetProduct(const ProductKey& key)
{
    return products.at(Resolve(key));
}

void UpdateManager::SetRequestHeaders(const std::map<std::string, std::string>& headers)
{
    if (&headers != &requestHeaders)
        requestHeaders = headers;
}

void UpdateManager::LogComponentNotFound(const std::string& text, const std::string& productName)
{
    KLOG("update_manager", kLogError, "Component ", text, " not found for product ", productName);
}

void UpdateManager::LogComponentInstallerNotFound(const std::string& text, const std::string& productName)
{
    KLOG("update_manager", kLogError, "Component ", text, " installer not found for product ", productName);
}

std::string ProductPhrase(const ProductDescription& description)
{
    return description.name + " (" + description.type + "/" + description.identifier + ")";
}

} // namespace Korvane::UpdateManager
