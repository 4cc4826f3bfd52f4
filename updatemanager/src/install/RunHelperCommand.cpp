// The install helper of the updater's build: the per-user installer, in this process.
#include "InstallHelperClient.h"

#include "installhelper/PerUserInstaller.h"

#include "CLog.h"

namespace Korvane::UpdateManager
{

bool HasInstallHelper()
{
    return true;
}

bool RunHelperCommand(const std::string& request)
{
    const std::string reply = Platform::HandleInstallHelperRequest(request);
    if (reply == "ok")
        return true;
    KLOG("install", kLogError, "Failed to execute ", request, " (", reply, ")");
    return false;
}

} // namespace Korvane::UpdateManager
