#pragma once
// What the editor view asks of the controller that created it.

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IUndoSystem;
}

namespace Korvane::WrapperLib
{
/// The editor view's side of the controller: visibility reports, the host's name, the
/// keyboard-note parameters and the zoom of the GUI. Message thread only.
class IEditorViewOwner
{
public:
    virtual ~IEditorViewOwner() = default;

    /// The host window became visible or hidden; answers the previous visibility.
    virtual bool SetGuiVisible(bool visible) = 0;
    /// The display name of the instrument (names the session's log file).
    virtual std::string GetEditorInstrumentName() const { return "Quartonyx Connect"; }
    /// The host's name as the host reported it.
    virtual std::string GetEditorHostName() const = 0;
    /// Current value of keyboard note `noteIndex` (0..127); a negative answer when the
    /// instrument has no keyboard-note parameters.
    virtual float GetKeyboardNoteValue(int noteIndex) = 0;
    /// Sets keyboard note `noteIndex` inside one edit (begin, value, end) with the controller's
    /// own origin.
    virtual void SetKeyboardNoteValue(int noteIndex, float value) = 0;
    /// Zoom of the GUI by one step; false when the GUI has no zoom.
    virtual bool ZoomGui(bool in) { return false; }
    /// The controller's undo system (undo and redo keys under the standalone host); may be null.
    virtual JuceKorvaneLib::IUndoSystem* GetUndoSystem() { return nullptr; }
    /// Builds the GUI again (the developer's rebuild key); false when it could not be built.
    virtual bool RebuildGuiFromView() { return false; }
    /// The host code of the running host (0: none of the known hosts) and the host program's
    /// full path; the host window is sized differently in some hosts.
    virtual uint32_t GetEditorHostType() const { return 0; }
    virtual std::string GetEditorHostPath() const { return {}; }

    //--- The steps of a GUI rebuild that the view runs, in this order.
    /// Marks the main GUI as reloading unless some GUI already is (or there is no preset
    /// manager); true when this call marked it, and must then end it with EndGuiReload.
    virtual bool BeginGuiReload() { return false; }
    virtual void EndGuiReload() {}
    /// The preset browser's views let go of the old GUI; throws std::runtime_error when the
    /// preset browser's controller does not exist.
    virtual void DetachPresetBrowserViews() {}
    /// The GUIs of the parts are unloaded and their builders deleted.
    virtual void UnloadPartGuis() {}
    /// Builds the main GUI anew into a new root; false when the build failed.
    virtual bool LoadMainGui() { return false; }
};
} // namespace Korvane::WrapperLib
