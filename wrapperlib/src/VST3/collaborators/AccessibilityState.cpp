// The accessibility state and the file that keeps it between sessions.

#include "VST3/collaborators/AccessibilityState.h"

#include <AtomicFile.h>
#include <CLog.h>
#include <PathFunctions.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace Korvane::WrapperLib
{
namespace
{
std::atomic<bool> gAccessibilityEnabled {false};
} // namespace

// The user's own setting, in the user's configuration folder (the data root is read only).
AccessibilityState::AccessibilityState() : mStateFile(GetUserConfigHome() + "/Korvane/AccessibilityState.txt") {}

void AccessibilityState::Store(bool enabled)
{
    if (!mStateFile.empty())
    {
        std::error_code made;
        std::filesystem::create_directories(std::filesystem::path(mStateFile).parent_path(), made);
        if (!WriteFileAtomically(mStateFile, enabled ? "1" : "0"))
            KLOG("gui", kLogError, "cannot write the accessibility state file ", mStateFile);
    }
    gAccessibilityEnabled = enabled;
}

void AccessibilityState::Restore(const std::function<bool()>& parameterOn,
                                 const std::function<void(bool enabled)>& setParameter)
{
    std::ifstream in(mStateFile);
    if (in)
    {
        std::string line;
        std::getline(in, line);
        const bool enabled = line == "1";
        gAccessibilityEnabled = enabled;
        setParameter(enabled);
        return;
    }
    // No file yet: the parameter's value decides, and the user's file remembers it.
    Store(parameterOn());
}

bool AccessibilityState::IsEnabled()
{
    return gAccessibilityEnabled.load();
}
} // namespace Korvane::WrapperLib
