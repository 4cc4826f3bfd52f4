// The plug-in's build of the library: no install helper and no installer.
#include "InstallHelperClient.h"
#include "InstallerFileOperations.h"

#include "CLog.h"

namespace Korvane::UpdateManager
{

bool HasInstallHelper()
{
    return false;
}

bool RunHelperCommand(const std::string& request)
{
    KLOG("install", kLogError, "Failed to execute ", request);
    return false;
}

bool OpenInstaller(const std::string& installerPath, bool silent, const InstallRecordRequest&)
{
    KLOG("install", kLogInfo, "Open", silent ? " silent" : "", " installer ", installerPath);
    if (silent)
        KLOG("install", kLogError, "The silent install on Mac is not supported because InstallHelper was not built.");
    KLOG("install", kLogError, "No installer is built into this program: ", installerPath, " stays as it is");
    return false;
}

bool ExtractZipInstaller(const Installer&, const std::string& zipFile, const InstallRecordRequest&)
{
    KLOG("install", kLogError, "No installer is built into this program: ", zipFile, " stays as it is");
    return false;
}

} // namespace Korvane::UpdateManager
