#pragma once
// What a sound-designer tool needs of the mode that runs it: the preset manager, the presets to
// work on, the export folder, the status message and progress it reports through, and the cancel
// request it reads between presets. A tool runs on the mode's worker thread or on the message
// thread; the host's operations may be called from either.

#include "Preset/PresetDataId.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;

namespace SoundDesignManager
{
/// The colour classes of a tool's status message, by their numbers.
namespace ToolStatus
{
inline constexpr int32_t kError = 0;
inline constexpr int32_t kSuccess = 1;
inline constexpr int32_t kWorking = 2;
inline constexpr int32_t kInformation = 3;
} // namespace ToolStatus

/// The mode as its tools see it.
class ISoundDesignToolHost
{
public:
    virtual ~ISoundDesignToolHost() = default;
    virtual IPresetManager& GetToolPresetManager() const = 0;
    /// The presets the tool works on (a pack, or the browser's list or selection); an empty
    /// selection has already been reported by the host.
    virtual std::vector<PresetDataId> GetToolSelection() = 0;
    /// The folder the tool writes its files into.
    virtual std::string GetToolExportFolder() = 0;
    /// The pack chosen in the mode's toolbar.
    virtual std::string GetToolPackName() const = 0;
    virtual void SetToolStatus(const std::string& text, int32_t kind) = 0;
    virtual void SetToolProgress(double progress) = 0;
    virtual double GetToolProgress() const = 0;
    /// True once the user cancelled the task or the mode is being closed.
    virtual bool IsToolCancelRequested() const = 0;

    void AddToolProgress(double step) { SetToolProgress(GetToolProgress() + step); }
};

/// Runs `work` while holding the message thread's lock: at once on the message thread (or where
/// there is no message thread), else as soon as the message thread grants it. Gives up, without
/// running `work`, when `cancelled` answers true while it waits, so that a message thread that
/// waits for the worker (a closing window) is never dead-locked. True when `work` ran.
/// Exceptions of `work` pass, the lock released.
bool RunWithMessageThreadLock(const std::function<bool()>& cancelled, const std::function<void()>& work);

/// RunWithMessageThreadLock with the host's cancel request.
inline bool RunWithMessageThreadLock(const ISoundDesignToolHost& host, const std::function<void()>& work)
{
    return RunWithMessageThreadLock([&host] { return host.IsToolCancelRequested(); }, work);
}
} // namespace SoundDesignManager
} // namespace Korvane::JuceKorvaneLib
