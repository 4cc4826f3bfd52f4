#pragma once
// The controller keyboard's output as the plug-in controller drives it: button LEDs, the
// display of a parameter change, its screens and its browsing and part-editing states.

#include "PresetBrowser/PresetBrowserController.h"
#include "Undo/IUndoSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
/// What the keyboard output hands back to the plug-in controller when neither its screen nor
/// its browsing state consumed a browse or validate event.
class IHardwareBrowsingOwner
{
public:
    virtual ~IHardwareBrowsingOwner() = default;
    virtual void BrowseHardwarePreset(int32_t step) = 0;
    virtual void ValidateHardwarePreset(bool pressed) = 0;
};

/// The output side of an attached controller keyboard. The plain manager keeps the LED-enable
/// flag, has no screen and no browsing state (so browse and validate events go straight back
/// to its owner) and shows nothing; a keyboard model's manager sends it. It listens to the undo
/// history to keep the undo and redo lights current. Message thread.
class OutputHWManager : public JuceKorvaneLib::IUndoSystem::Listener
{
public:
    virtual ~OutputHWManager() = default;

    /// Brings the redo (0) and undo (1) lights in line with the undo history.
    virtual void UpdateUndoRedoLeds()
    {
        ShowUndoRedoButton(0, false);
        ShowUndoRedoButton(1, false);
    }
    void UndoSystemChanged() override { UpdateUndoRedoLeds(); }

    /// Whether the keyboard's LEDs follow the plug-in.
    bool IsLedEnabled() const { return mLedEnabled; }
    void SetLedEnabled(bool enabled) { mLedEnabled = enabled; }

    /// Brings a button LED up to date with the plug-in's state.
    virtual void SetHardwareButtonLed(int32_t led) { (void)led; }
    /// Shows a parameter change made by a controller of the keyboard (`takeover` when the
    /// controller waits to pick the value up).
    virtual void DisplayParamChange(uint32_t id, int32_t controller, bool takeover, float value)
    {
        (void)id, (void)controller, (void)takeover, (void)value;
    }

    // ----- Browsing -----
    /// The owner that receives unconsumed browse and validate events (may be null).
    void SetBrowsingOwner(IHardwareBrowsingOwner* owner) { mBrowsingOwner = owner; }
    /// A browse step of the keyboard's encoder; unconsumed, the owner browses presets.
    virtual void HandleBrowsePreset(int32_t steps, float fraction)
    {
        (void)fraction;
        if (mBrowsingOwner != nullptr)
            mBrowsingOwner->BrowseHardwarePreset(steps);
    }
    /// The encoder's push button; unconsumed, the owner validates the selection.
    virtual void HandleValidatePreset(bool pressed)
    {
        if (mBrowsingOwner != nullptr)
            mBrowsingOwner->ValidateHardwarePreset(pressed);
    }
    /// One of the eight display buttons (index 0-7).
    virtual void HandleDisplayButton(int32_t index, bool pressed) { (void)index, (void)pressed; }
    /// The back button; false when the keyboard has no screen component to receive it.
    virtual bool HandleBackButton(bool pressed) { (void)pressed; return false; }
    virtual void ShowBrowserRecord(const JuceKorvaneLib::BrowserDisplayRecord& record) { (void)record; }
    virtual void ShowCurrentPreset(int32_t listPosition) { (void)listPosition; }
    virtual void ShowPresetUpdate(const JuceKorvaneLib::BrowserPresetRecord& record) { (void)record; }
    /// Starts the keyboard's own preset browser (its screens and browsing state).
    virtual void StartBrowser() {}
    /// Shows the preset browser's result list on the keyboard's screen.
    virtual void ShowResultList(const std::vector<JuceKorvaneLib::BrowserPresetRecord>& results) { (void)results; }

    // ----- Buttons and lights -----
    /// The save button's light: on, with its light value.
    virtual void SetHardwareButtonLed(bool on, float value) { (void)on, (void)value; }
    /// The undo (button 1) or redo (button 0) light: pressed, else whether a step is possible.
    virtual void ShowUndoRedoButton(int32_t button, bool pressed) { (void)button, (void)pressed; }

    // ----- Parts -----
    /// The part-editing state: screen open, edited part (0 first, 1 second), edited range bound
    /// (0 part 1 low, 1 part 1 high, 2 part 2 low, 3 part 2 high).
    struct PartEditing
    {
        bool mScreenOpen = false;
        int32_t mPart = 0;
        int32_t mBound = 0;
    };
    const PartEditing& GetPartEditing() const { return mPartEditing; }
    void SetPartEditing(const PartEditing& state) { mPartEditing = state; }
    virtual void ShowPartTransposition(int32_t part, const std::string& text, bool transpose)
    {
        (void)part, (void)text, (void)transpose;
    }
    virtual void ShowPartMidiChannel(int32_t part, const std::string& text) { (void)part, (void)text; }
    virtual void RefreshPartScreen() {}
    virtual void ShowMessage(const std::string& title, const std::string& text, bool flag)
    {
        (void)title, (void)text, (void)flag;
    }
    virtual void ShowSplitPointScreen() {}
    virtual void SelectPartSlot(int32_t index) { (void)index; }
    virtual void OpenPartEditing() {}
    /// The kind of the browsing state machine's current state (0 browsing presets, 2 controlling
    /// a part, 3 and 4 further states) and its transitions.
    int32_t GetBrowsingStateKind() const { return mBrowsingState; }
    virtual void EnterBrowsingPresetsState() { mBrowsingState = 0; }
    virtual void EnterControllingPartState() { mBrowsingState = 2; }
    /// The name of the MIDI controller model in use (set by the plug-in controller).
    virtual void SetMidiControllerName(const std::string& name) { mMidiControllerName = name; }
    const std::string& GetMidiControllerName() const { return mMidiControllerName; }

private:
    bool mLedEnabled = false;
    IHardwareBrowsingOwner* mBrowsingOwner = nullptr;
    PartEditing mPartEditing;
    int32_t mBrowsingState = 0;
    std::string mMidiControllerName;
};
} // namespace Korvane::WrapperLib
