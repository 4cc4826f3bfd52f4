#include "LatestVersionLookup.h"

#include "UpdateManager.h"

#include "CLog.h"

namespace Korvane::UpdateManager
{

ProductKey FirmwareProductKey()
{
    return ProductKey("quartonyx", "firmware");
}

std::string LookUpLatestVersion(UpdateManager& manager, const ProductKey& key, const std::string& localVersion,
                                std::string* failure)
{
    std::string cause;
    std::string latest;
    try
    {
        manager.AddProduct(ProductDescription(key, key.identifier, localVersion, ""));
        latest = manager.GetProduct(key).details.latestVersion;
        // A failed request leaves what an earlier answer said; the failure is told all the same.
        cause = manager.GetLastRequestFailure();
        if (latest.empty() && cause.empty())
            cause = "the server gives no version of it";
    }
    catch (const std::exception& exception)
    {
        KLOG("update_manager", kLogError, "Can't get the latest version of ", key.type, "/", key.identifier, ": ",
             exception.what());
        cause = exception.what();
    }
    if (failure != nullptr)
        *failure = cause;
    return latest;
}

} // namespace Korvane::UpdateManager
