#pragma once
// What a sound-designer tool needs of the mode that runs it: the preset manager, the presets to
// work on, the export folder, the status message and progress it reports through, the cancel
// request it reads between presets, the message thread's lock and the safe rewrite of a preset.
// A tool runs on the mode's worker thread or on the message thread; the host's operations may be
// called from either.

#include "sounddesign/SoundDesignerModeController.h"

#include "Preset/records/PresetData.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;

namespace SoundDesignManager
{
/// The mode's controller as its tools see it.
class ISoundDesignToolHost
{
public:
    virtual ~ISoundDesignToolHost() = default;
    virtual IPresetManager& GetToolPresetManager() const = 0;
    /// The presets the tool works on (a pack, or the browser's list or selection); an empty
    /// selection has already been reported.
    virtual std::vector<PresetDataId> GetToolSelection() = 0;
    /// The folder the tool writes its files into.
    virtual std::string GetToolExportFolder() = 0;
    /// The pack chosen in the mode's toolbar.
    virtual std::string GetToolPackName() const = 0;
    virtual void SetToolStatus(const std::string& text, StatusKind kind) = 0;
    virtual void SetToolProgress(double progress) = 0;
    virtual double GetToolProgress() const = 0;
    /// True once the user cancelled the task or the mode is being closed.
    virtual bool IsToolCancelRequested() const = 0;
    /// Runs `work` holding the message thread's lock; false, `work` not run, when the task was
    /// cancelled (or the mode closes) first.
    virtual bool RunLocked(const std::function<void()>& work) = 0;
    /// Saves a changed preset where its identity says, the new file first; the old file and its
    /// rows go only after that and when the path changed; another preset's file is never
    /// replaced. The browser's query is not re-run (RefreshToolBrowser does, once).
    virtual bool RewriteToolPreset(const std::string& oldPath, const PresetData& preset, std::string& newPath) = 0;
    virtual void RefreshToolBrowser() = 0;

    void AddToolProgress(double step) { SetToolProgress(GetToolProgress() + step); }
};

/// The host of the mode's own controller.
class ControllerToolHost : public ISoundDesignToolHost
{
public:
    explicit ControllerToolHost(SoundDesignerModeController& controller) : mController(controller) {}

    IPresetManager& GetToolPresetManager() const override;
    std::vector<PresetDataId> GetToolSelection() override { return mController.GetSelectedPresets(); }
    std::string GetToolExportFolder() override { return mController.GetExportFolder(); }
    std::string GetToolPackName() const override { return mController.mPackName; }
    void SetToolStatus(const std::string& text, StatusKind kind) override { mController.SetStatus(kind, text); }
    void SetToolProgress(double progress) override { mController.mProgress = progress; }
    double GetToolProgress() const override { return mController.mProgress.load(); }
    bool IsToolCancelRequested() const override { return mController.IsCancelRequested(); }
    bool RunLocked(const std::function<void()>& work) override { return mController.WithMessageThreadLock(work); }
    bool RewriteToolPreset(const std::string& oldPath, const PresetData& preset, std::string& newPath) override
    {
        return mController.RewritePreset(oldPath, preset, newPath);
    }
    void RefreshToolBrowser() override { mController.RefreshBrowser(); }

private:
    SoundDesignerModeController& mController;
};
} // namespace SoundDesignManager
} // namespace Korvane::JuceKorvaneLib
