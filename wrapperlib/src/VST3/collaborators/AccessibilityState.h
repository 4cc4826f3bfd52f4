#pragma once
// The accessibility switch of the plug-in: one state for the whole process, remembered between
// sessions in a file of the user's own.

#include <functional>
#include <string>

namespace Korvane::WrapperLib
{
/// The accessibility state and the file that keeps it. Message thread, except IsEnabled (any
/// thread).
class AccessibilityState
{
public:
    /// By default the file is <XDG config>/Korvane/AccessibilityState.txt.
    AccessibilityState();

    /// The file that keeps the state between sessions.
    const std::string& GetStateFile() const { return mStateFile; }
    void SetStateFile(const std::string& path) { mStateFile = path; }
    /// Writes "1" or "0" into the file (its folder made; a failed write is logged and leaves the
    /// file as it was) and makes `enabled` the process-wide state.
    void Store(bool enabled);
    /// At initialise: when the file opens, the state is on exactly when its first line is "1",
    /// becomes the process-wide state and is handed to `setParameter`; without a file, what
    /// `parameterOn` answers is stored.
    void Restore(const std::function<bool()>& parameterOn, const std::function<void(bool enabled)>& setParameter);
    /// The process-wide state.
    static bool IsEnabled();

private:
    std::string mStateFile;
};
} // namespace Korvane::WrapperLib
