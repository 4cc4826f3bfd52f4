#pragma once
// What the reserved reactions show on the controller keyboard and ask of it: its screen, its
// buttons' lights and its part shortcuts.

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{
/// The controller keyboard's screen as the reserved reactions drive it (the controller's side
/// answers with its hardware output manager, see OutputHWManager; tests give a fake). Message thread.
class KeyboardScreen
{
public:
    virtual ~KeyboardScreen() = default;

    //--- The keyboard's controls, as the screen takes them
    /// Screen button `index` pressed or released.
    virtual void OnScreenButton(int32_t index, bool pressed) = 0;
    /// The browse encoder turned by `steps` whole steps and `fraction` of one.
    virtual void OnBrowsePresetTurn(int32_t steps, float fraction) = 0;
    virtual void OnValidatePresetPress(bool pressed) = 0;
    /// The back control; false when nothing on the screen consumed it.
    virtual bool OnBackPress(bool pressed) = 0;

    //--- What the screen and the lights show
    /// The undo (0) or redo (1) light.
    virtual void SetUndoRedoLed(int32_t which, bool pressed) = 0;
    /// The light of the keyboard's save button.
    virtual void SetHardwareButtonLed(bool pressed) = 0;
    /// The preset the browser highlights.
    virtual void ShowHighlightedPreset() = 0;
    virtual void ShowNotice(const std::string& text1, const std::string& text2, int32_t icon) = 0;
    /// The parts' ranges as last selected and edited.
    virtual void ShowPartRanges() = 0;
    virtual void SelectSlot(int32_t slot) = 0;

    //--- The keyboard's part shortcuts
    /// The part the keyboard's part shortcuts chose (0 or 1).
    virtual int32_t GetShortcutPart() const = 0;
    /// Whether the keyboard shows its keyboard-settings screen.
    virtual bool IsKeyboardSettingsOpen() const = 0;
};
} // namespace Korvane::WrapperLib
