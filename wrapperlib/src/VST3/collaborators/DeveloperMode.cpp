// Developer mode and where a developer's exports go.

#include "VST3/collaborators/DeveloperMode.h"

#include <CLog.h>
#include <PathFunctions.h>
#include <Resources.h>

#include <filesystem>
#include <system_error>

namespace Korvane::WrapperLib
{
bool IsDeveloperMode()
{
    std::error_code ec;
    return std::filesystem::exists(Resources::GetInstance()->GetProgramDataFolder() + "/Korvane/devmode.txt", ec);
}

// Where a developer's export named `fileName` goes on the user's desktop: empty (and said in
// the log, naming `what`) outside developer mode or without a desktop folder.
std::string DeveloperDesktopFile(const std::string& fileName, const char* what)
{
    // Files on the user's desktop are a developer's tool.
    std::string desktop;
    if (IsDeveloperMode() && GetSpecialFolder(kFolderDesktop, desktop))
        return desktop + "/" + fileName;
    KLOG("gui", kLogInfo, "The ", what, " is exported to the desktop in developer mode only.");
    return {};
}
} // namespace Korvane::WrapperLib
