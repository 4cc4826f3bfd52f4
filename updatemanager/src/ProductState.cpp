#include "ProductState.h"

namespace Korvane::UpdateManager
{

const char* StateName(unsigned state)
{
    static const char* const kNames[] = {"unknown",
                                         "up-to-date",
                                         "update needed",
                                         "waiting for other downloads",
                                         "download in progress",
                                         "download paused",
                                         "download interrupted",
                                         "download error",
                                         "installer available",
                                         "installer start",
                                         "install in progress",
                                         "install complete",
                                         "install error",
                                         "uninstaller start",
                                         "uninstall in progress",
                                         "uninstall complete",
                                         "error"};
    return state < sizeof kNames / sizeof kNames[0] ? kNames[state] : "<error state unknown>";
}

bool IsDownloadState(int32_t state)
{
    return state >= kStateDownloadInProgress && state <= kStateDownloadError;
}

bool IsInstallState(int32_t state)
{
    return state >= kStateInstallerStart && state <= kStateInstallComplete;
}

bool IsUninstallState(int32_t state)
{
    return state >= kStateUninstallerStart && state <= kStateUninstallComplete;
}

} // namespace Korvane::UpdateManager
