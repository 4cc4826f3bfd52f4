#pragma once
// The 17 product states and their names in log lines.

#include <cstdint>

namespace Korvane::UpdateManager
{

/// A product's state, kept in its installer record.
enum ProductState : int32_t
{
    kStateUnknown = 0,
    kStateUpToDate = 1,
    kStateUpdateNeeded = 2,
    kStateWaitingForDownloads = 3,
    kStateDownloadInProgress = 4,
    kStateDownloadPaused = 5,
    kStateDownloadInterrupted = 6,
    kStateDownloadError = 7,
    kStateInstallerAvailable = 8,
    kStateInstallerStart = 9,
    kStateInstallInProgress = 10,
    kStateInstallComplete = 11,
    kStateInstallError = 12,
    kStateUninstallerStart = 13,
    kStateUninstallInProgress = 14,
    kStateUninstallComplete = 15,
    kStateError = 16
};

/// The state's name ("unknown", "up-to-date", ...); "<error state unknown>" for 17 and above.
const char* StateName(unsigned state);

/// 4 to 7: a download state.
bool IsDownloadState(int32_t state);
/// 9 to 11: an install state.
bool IsInstallState(int32_t state);
/// 13 to 15: an uninstall state.
bool IsUninstallState(int32_t state);

} // namespace Korvane::UpdateManager
