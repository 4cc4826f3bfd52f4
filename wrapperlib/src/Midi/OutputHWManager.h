#pragma once
// The output side of an attached controller keyboard of the maker: its screen, screen buttons and
// LEDs while the user browses presets, filters and playlists on it, controls the two parts of a
// two-part preset and turns knobs that control parameters. Nothing is sent from here: everything
// goes out as values of internal parameters of slot 0 ("Hardware Display" for the screen, the LED
// parameters), which the keyboard's MIDI output manager turns into its definition's actions.
// Message thread.

#include "Midi/CXE3Browser.h"
#include "Midi/KeyboardClock.h"
#include "Midi/ScreenMessages.h"

#include <PresetBrowser/controller/IOutputHWManager.h>
#include <Preset/records/PresetData.h>
#include <Undo/IUndoSystem.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class PresetBrowserController;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::WrapperLib
{
class BaseController;
class MidiControllerBrowser;
class SysexComponent;
class SysexShared;

/// The editor's mirror of the controller screen of slot 0 (the parameter readout).
class IEditorHardwareDisplay
{
public:
    virtual ~IEditorHardwareDisplay() = default;
    virtual void SetDisplayText(const std::string& text) = 0;
};

class OutputHWManager : public JuceKorvaneLib::IOutputHWManager, public JuceKorvaneLib::IUndoSystem::Listener
{
public:
    /// Timer ids.
    enum Timer : int32_t
    {
        kReadoutRestoreTimer = 0,
        kReadoutSendTimer = 1,
        kTooltipTimer = 2,
        kUnusedTimer = 3,
        kLikeTimer = 4,
        kScreenSendTimer = 5,
        kLedTimer = 6,
        kAutoLoadTimer = 7,
        kTimerCount = 8
    };
    static constexpr int32_t kReadoutMs = 2000;
    static constexpr int32_t kTooltipMs = 300;
    static constexpr int32_t kLikeMs = 2000;
    static constexpr int32_t kLedRefreshMs = 100;
    static constexpr int32_t kAutoLoadMs = 300;
    static constexpr const char* kNoBrowserText = "The preset Browser Controller hasn't been created yet";

    /// A manager of the controller (null: a manager of its own, which answers no model and sends
    /// nothing), on the clock (null: the system clock).
    explicit OutputHWManager(BaseController* owner = nullptr, KeyboardClock* clock = nullptr);
    explicit OutputHWManager(BaseController& owner) : OutputHWManager(&owner) {}
    ~OutputHWManager() override;
    OutputHWManager(const OutputHWManager&) = delete;
    OutputHWManager& operator=(const OutputHWManager&) = delete;

    // ----- IOutputHWManager --------------------------------------------------------------------
    void OnPresetChanged(const JuceKorvaneLib::PresetData& preset, bool resetToBrowsing) override;
    void ShowFilter(const JuceKorvaneLib::FilterInfo& filter) override;
    void ShowSplitPoint(uint8_t note, bool on) override;
    void ShowLikeChange(bool liked, const std::string& presetName) override;
    void ShowPartRanges() override { ShowPartRanges(mRangeSelection, mRangeEditing); }
    void ShowPartOctavePage(int32_t part) override;
    void ShowPartChannelPage(int32_t part) override;
    void ShowRemovePart2Question() override;
    void ValidateHighlightedPreset(bool pressed) override;
    void StepFilterBrowsing(int32_t steps, float fraction) override;
    void SetHardwareFilterBrowsing(bool on) override;
    void OnControllerTabChanged() override;
    bool SetControlledSlot(int32_t slot) override;
    void SetFilterBrowsing(bool on) override;
    std::string GetLikedMarker() override { return "F "; }
    void BeginPartLoad() override;
    void ResetControlledSlot() override;
    void EnsureHighlightedPreset() override;
    bool IsCXE3Controller() override;
    bool IsPellorn3Controller() override;
    bool IsCX3Controller() override;
    bool CanSelectFilteringMode() override;
    /// The timers' callback (each timer is stopped before it runs).
    virtual void timerCallback(int32_t timerId);
    /// The undo history changed: both lights follow it.
    virtual void UpdateUndoRedoLeds();
    void UndoSystemChanged() override { UpdateUndoRedoLeds(); }

    // ----- Display output ------------------------------------------------------------------------
    /// Sets "Hardware Display" to the bytes (cut to its data size); `remember` keeps the text for
    /// the end of a readout. Nothing without the parameter.
    void SetHardwareDisplay(const std::string& text, bool remember);
    /// The same for bytes of the SysEx tree, without remembering.
    virtual void SendSysexToController(const std::vector<uint8_t>& bytes);
    /// At most one screen set per send interval; the newest waiting one goes when it ends.
    void SendScreenSet(const ScreenSet& set);
    const std::string& GetRememberedText() const { return mRememberedText; }
    const ScreenSet& GetLastScreenSet() const { return mLastScreenSet; }

    // ----- Presets ---------------------------------------------------------------------------------
    void ShowHighlightedPreset();
    /// Moves the browser's highlight and shows that preset; with `autoLoad` it loads 300 ms later.
    void SelectPresetByOffset(int32_t offset, bool autoLoad);
    const JuceKorvaneLib::PresetData& GetShownPreset() const { return mShownPreset; }
    bool IsShownDiffering() const { return mShownDiffers; }
    void SetPresetModified(bool modified) { mPresetModified = modified; }
    bool IsPresetModified() const { return mPresetModified; }
    /// The name line of a preset on the screens: its name, or "Browse to load" (7-bit text).
    std::string GetPresetNameForScreen(const JuceKorvaneLib::PresetData& preset);
    /// The two playlist texts of the preset screens.
    std::pair<std::string, std::string> GetPlaylistTexts(bool shownDiffers);
    std::vector<std::string> GetPlaylistNames();
    /// Whether the preset is a complete two-part preset (multi 1, instrument 60 or 1, both parts).
    static bool IsTwoPartPreset(const JuceKorvaneLib::PresetDataId& id);
    /// The one that stands for the current preset: the preset manager's, else the shown one.
    const JuceKorvaneLib::PresetData& CurrentPresetOrShown() const;

    // ----- Readout of a knob -------------------------------------------------------------------------
    /// A parameter changed because of a control of the keyboard: its name and value on the screen
    /// for two seconds.
    virtual void ShowParameter(uint32_t id, uint8_t control, bool knobTakeover, float value);
    /// The readout message for the current keyboard.
    std::string BuildReadoutMessage(float value);
    const std::string& GetReadoutName() const { return mReadoutName; }
    const std::string& GetReadoutValue() const { return mReadoutValue; }
    const std::string& GetReadoutMessage() const { return mReadoutMessage; }

    // ----- Screens of the compact keyboard and notices ---------------------------------------------------
    virtual void ShowSplitPointSetting();
    virtual void ShowNotice(const std::string& text1, const std::string& text2, int32_t icon);
    void ShowPartRanges(int32_t selection, bool editing);
    virtual void ShowPartValue(int32_t part, const std::string& valueText);
    virtual void ShowPartShift(int32_t part, const std::string& valueText, bool transposition);
    int32_t GetRangeSelection() const { return mRangeSelection; }
    void SetRangeSelection(int32_t selection) { mRangeSelection = selection; }
    bool IsRangeEditing() const { return mRangeEditing; }
    void SetRangeEditing(bool editing) { mRangeEditing = editing; }
    /// The browser's result list for keyboards that show it; the keyboards here do not.
    virtual void ShowResultList(const std::vector<JuceKorvaneLib::BrowserPresetRecord>& results) { (void)results; }

    // ----- Controls of the keyboard ------------------------------------------------------------------------
    virtual void OnScreenButton(int32_t index, bool pressed);
    virtual void OnBrowsePresetTurn(int32_t steps, float fraction);
    virtual void OnValidatePresetPress(bool pressed);
    /// The back control: event kind 4 to the keyboard browser; false when none consumed it.
    virtual bool OnBackPress(bool pressed);
    bool OnFilterValidate();
    void SetFilterCategory(int32_t category);

    // ----- LEDs --------------------------------------------------------------------------------------------------
    /// Sets a screen button's light; a lit button held down shows its pressed light (2), also
    /// when a refresh of the lights comes while it is held.
    void SetHardwareScreenButtonLEDState(int32_t index, int32_t state);
    void UpdatePartLEDState();
    int32_t GetPartLEDState() const { return mPartLedState; }
    virtual void SetHardwareButtonLed(bool pressed);
    virtual void SetUndoRedoLed(int32_t which, bool pressed);
    /// Whether the keyboard's LEDs follow the plug-in (the owner's LED switch).
    bool IsLedEnabled() const { return mLedEnabled; }
    void SetLedEnabled(bool enabled) { mLedEnabled = enabled; }

    // ----- The keyboard's parts: split and part shortcuts and their LEDs ---------------------------------------------
    void SetSplitShortcut(bool pressed);
    void SetPartShortcut(int32_t part, bool pressed);
    void UpdateShortcutLeds();
    void SetShortcutLedColour(const char* valueParameter, const char* ledParameter);
    virtual void SelectSlot(int32_t slot);
    void SelectSlotFromControllerTab();
    void RemoveSlotOnCurrentPreset(uint32_t slot);
    const std::string& GetAddingOrReplacingText() const { return mAddingOrReplacingText; }
    int32_t GetShortcutPart() const { return mShortcutPart; }

    // ----- The SysEx tree -----------------------------------------------------------------------------------------
    /// Builds (or keeps) the SysEx component tree of the controller; true when it has a working tree
    /// or needs none.
    bool BuildSysexBrowser(const std::string& controllerName);
    /// "Pellorn 3" only: "_Q" at shutdown.
    void ReleaseHardwareDisplay();
    MidiControllerBrowser* GetKeyboardBrowser() const { return mKeyboardBrowser; }
    void SetKeyboardBrowser(MidiControllerBrowser* browser) { mKeyboardBrowser = browser; }
    SysexComponent* GetSysexRoot() const { return mSysexRoot.get(); }

    // ----- What the manager stands on ---------------------------------------------------------------------------
    BaseController* GetOwner() const { return mOwner; }
    KeyboardClock& GetClock() const { return *mClock; }
    CXE3Browser& GetStateMachine() { return *mStateMachine; }
    bool IsTimerRunning(int32_t timerId) const;
    void StartTimer(int32_t timerId, int32_t milliseconds);
    void StopTimer(int32_t timerId);
    /// The preset manager of the owner (null without one).
    virtual JuceKorvaneLib::IPresetManager* GetPresetManager() const;
    /// The preset browser controller; null (logged with `where`) when the preset manager has none.
    virtual JuceKorvaneLib::PresetBrowserController* FindBrowserController(const char* where) const;
    /// The id of an internal parameter of slot 0, or -1.
    uint32_t FindParam(const std::string& name) const;
    /// The editor's mirror of slot 0, when an editor shows one.
    void SetEditorHardwareDisplay(IEditorHardwareDisplay* display) { mEditorDisplay = display; }
    IEditorHardwareDisplay* GetEditorHardwareDisplay() const { return mEditorDisplay; }
    const CategoryIcons& GetCategoryIcons() const { return mCategoryIcons; }
    uint8_t GetReadoutNameWidth() const { return mReadoutNameWidth; }

    // ----- IBrowserHardwareOutput: the browse tree's calls, answered by the screens above (message thread) -----------
    void ShowPreset(const JuceKorvaneLib::PresetData& preset, bool flag) override { OnPresetChanged(preset, flag); }
    void ShowBrowseDisplay(const JuceKorvaneLib::BrowseDisplay& display) override;
    void ShowPartsScreen() override { ShowPartRanges(); }
    void RefreshParts() override { OnControllerTabChanged(); }
    void SelectPart() override { SelectSlotFromControllerTab(); }
    std::string GetLikedMark() const override { return "F "; }

private:
    void SendScreenSetNow(const ScreenSet& set);
    void ResendLastScreenSet();
    void RefreshLeds();
    void RefreshReadout(bool fromTooltipTimer);
    void ReadoutRestore();
    void SetLedValue(const char* name, float value);
    bool IsCompactKeyboard();
    ScreenSet BuildPresetScreenSet();
    ScreenSet BuildFilterScreenSet(const JuceKorvaneLib::FilterInfo& filter);
    std::string BuildPresetLineMessage();
    std::string InstrumentNameOfShown() const;
    bool UsesPlaylistTexts(JuceKorvaneLib::PresetBrowserController& browser) const;
    void ForwardEvent(const struct SysexEvent& event, bool& consumed);

    BaseController* mOwner;
    KeyboardClock* mClock;
    std::array<std::unique_ptr<KeyboardTimer>, kTimerCount> mTimers;
    std::string mRememberedText;
    std::string mReadoutMessage;
    ScreenSet mLastScreenSet;
    std::string mReadoutName;
    std::string mReadoutValue;
    uint8_t mControlNumber = 0;
    bool mKnobTakeover = false;
    int32_t mTooltipTextId = -1;
    int32_t mTooltipParamId = -1;
    int32_t mTooltipUpdateId = -1;
    int32_t mTooltipIndex = -1;
    bool mReadoutNameChanged = true;
    KeyboardClock::TimePoint mLastAnnouncement;
    JuceKorvaneLib::PresetData mShownPreset;
    bool mShownDiffers = false;
    bool mScreenResendPending = false;
    bool mLedRefreshPending = false;
    bool mFilterBrowsing = false;
    bool mPresetModified = false;
    std::string mAddingOrReplacingText;
    int32_t mShortcutPart = 0;
    bool mPartShortcutsOn = false;
    std::unique_ptr<SysexComponent> mSysexRoot;
    std::unique_ptr<SysexShared> mSysexShared;
    MidiControllerBrowser* mKeyboardBrowser = nullptr;
    std::unique_ptr<CXE3Browser> mStateMachine;
    int32_t mRangeSelection = 0;
    bool mRangeEditing = false;
    int32_t mPartLedState = 0;
    /// The screen buttons the keyboard holds down (pressed and not yet released).
    std::array<bool, 4> mHeldScreenButtons {};
    uint8_t mReadoutNameWidth = 14;
    uint8_t mSendInterval = 33;
    CategoryIcons mCategoryIcons;
    bool mLedEnabled = false;
    IEditorHardwareDisplay* mEditorDisplay = nullptr;
};
} // namespace Korvane::WrapperLib
