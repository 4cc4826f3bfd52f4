#pragma once
// What the reserved reactions do with the presets, the undo history, the preview and the
// editor's window.

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{
class PresetBrowsing;

/// The presets, the undo history, the preset preview and the editor as the reserved reactions
/// switch them (the controller's side answers; tests give a fake). Message thread.
class EditorSwitches
{
public:
    virtual ~EditorSwitches() = default;

    //--- Presets, the undo history, the preview
    /// The presets, or null while the controller has no preset manager.
    virtual PresetBrowsing* GetPresetBrowsing() = 0;
    virtual void Announce(const std::string& text) = 0;
    /// One step back (`undo`) or forward in the undo history, when there is one.
    virtual void StepUndoHistory(bool undo) = 0;
    virtual bool HasPreviewPlayer() const = 0;
    virtual void PlayPresetPreview(bool play) = 0;

    //--- The editor
    /// Whether slot 0's GUI has its builder.
    virtual bool HasMainGui() const = 0;
    /// Slot 0's GUI takes the resolution `value` of the "GUI Size" parameter `id` names, and an
    /// open view sizes the host's window to it.
    virtual void ShowGuiSize(uint32_t id, float value) = 0;
    /// While a GUI root is built, it draws with multisampling `on` or without (its OpenGL pixel
    /// format chosen again); nothing without one.
    virtual void SetGuiAntiAliasing(bool on) = 0;
    /// While a GUI root is built, its frame limiter takes the setting (1 and up); nothing without one.
    virtual void SetGuiFrameLimit(int32_t setting) = 0;
};
} // namespace Korvane::WrapperLib
