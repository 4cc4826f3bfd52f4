// The complete scan: in the updater's build of the library only.
#include "Scanner.h"

#include "CLog.h"

#include <cstring>

namespace Korvane::UpdateManager
{

std::vector<ProductDescription>& Scanner::CompleteScan()
{
    CTiming timing("Complete Scan", kLogNotice, true, "timing", std::strlen("timing"));
    KLOG("update_manager", kLogInfo, "Complete Scan");
    for (ProductDescription& description : descriptions)
    {
        description.localVersion = kNotInstalledVersion;
        const auto set = finderSets.find(description.GetKey());
        if (set != finderSets.end())
        {
            bool itemFound = false;
            set->second.FindVersion(description.localVersion, itemFound);
        }
        description.UpdateInstalledState();
    }
    return descriptions;
}

} // namespace Korvane::UpdateManager
