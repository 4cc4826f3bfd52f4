// The installer file operations of the updater's build: archives go to the per-user installer.
#include "InstallerFileOperations.h"

#include "Installer.h"

#include "CLog.h"

namespace Korvane::UpdateManager
{
namespace
{
bool SendInstallRequest(const std::string& archive, const InstallRecordRequest& record)
{
    const std::string request = MakeInstallRequest(archive, record);
    if (request.empty())
    {
        KLOG("install", kLogError, "Failed to execute ", "INSTALL ", archive);
        return false;
    }
    return RunHelperCommand(request);
}
} // namespace

bool OpenInstaller(const std::string& installerPath, bool silent, const InstallRecordRequest& record)
{
    KLOG("install", kLogInfo, "Open", silent ? " silent" : "", " installer ", installerPath);
    return SendInstallRequest(installerPath, record);
}

bool ExtractZipInstaller(const Installer& installer, const std::string& zipFile, const InstallRecordRequest& record)
{
    KLOG("install", kLogInfo, "Extract ", zipFile, " into ",
         installer.GetExtractFolder().empty() ? std::string("the default install folder") : installer.GetExtractFolder());
    return SendInstallRequest(zipFile, record);
}

} // namespace Korvane::UpdateManager
