#include "LatestVersionLookup.h"

#include "UpdateManager.h"

#include "CLog.h"

namespace Korvane::UpdateManager
{

ProductKey FirmwareProductKey()
{
    return ProductKey("quartonyx", "firmware");
}

std::string LookUpLatestVersion(UpdateManager& manager, const ProductKey& key, const std::string& localVersion)
{
    try
    {
        manager.AddProduct(ProductDescription(key, key.identifier, localVersion, ""));
        return manager.GetProduct(key).details.latestVersion;
    }
    catch (const std::exception& exception)
    {
        KLOG("update_manager", kLogError, "Can't get the latest version of ", key.type, "/", key.identifier, ": ",
             exception.what());
        return std::string();
    }
}

} // namespace Korvane::UpdateManager
