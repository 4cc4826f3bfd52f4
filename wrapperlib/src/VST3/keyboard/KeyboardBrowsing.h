#pragma once
// The controller keyboard's side of the controller: browsing presets and filters from its
// encoders and buttons, the likes it makes, its two parts, the hold and long-press timers of its
// buttons, its start-up check and the result list it receives after filter browsing.

#include "Params/ParamValue.h"
#include "VST3/collaborators/RelativeStep.h"

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{
class BrowsingScreen;
class KeyboardPartMapping;
class PresetBrowsing;
struct ParamDescriptor;
struct ReservedReactionState;

/// What the keyboard browsing reaches of its controller, handed to it at construction (the
/// controller's side implements it; tests give a fake). The controller's own operations keep its
/// names; the presets, the keyboard's screen and the parts are reached only through what the
/// browsing does with them.
class KeyboardBrowsingHost
{
public:
    virtual ~KeyboardBrowsingHost() = default;

    /// The presets, or null while the controller has no preset manager.
    virtual PresetBrowsing* GetPresetBrowsing() = 0;
    /// The keyboard's screen, or null while the controller has no hardware output.
    virtual BrowsingScreen* GetBrowsingScreen() = 0;
    /// The parts under the keyboard's control.
    virtual KeyboardPartMapping& GetPartMapping() = 0;
    /// The id of a reserved name in the active parameter set of slot 0, or -1.
    virtual uint32_t FindReservedId(const std::string& name) const = 0;
    virtual const ParamDescriptor& GetParamDescriptor(uint32_t id) const = 0;
    virtual float GetParamFloatValue(uint32_t id) const = 0;
    virtual bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) = 0;
    bool SetParamValue(uint32_t origin, uint32_t id, float value)
    {
        ParamValue v(value);
        return SetParamValue(origin, id, v);
    }
    virtual void ApplyRelativeParamChange(uint32_t id, const RelativeStep& step) = 0;
    virtual uint64_t GetControllerCapabilities() const = 0;
    virtual std::string GetControllerModelName() const = 0;
    virtual void SetHardwareDisplayText(const std::string& text) = 0;
    virtual void Announce(const std::string& text) = 0;
    /// The message listener's timers (nothing without a listener).
    virtual void StartControllerTimer(int32_t timer, int32_t milliseconds) = 0;
    virtual void StopControllerTimer(int32_t timer) = 0;
    virtual bool IsControllerTimerRunning(int32_t timer) const = 0;
    virtual bool IsReadyForKeyboardBrowser() const = 0;
    virtual void StartKeyboardScreens() = 0;
};

/// The controller keyboard's browsing, parts and button timers of one controller. It keeps its
/// flags in the reserved reactions' state (ReservedReactionState), which the reactions share.
/// Message thread.
class KeyboardBrowsing
{
public:
    KeyboardBrowsing(KeyboardBrowsingHost& host, ReservedReactionState& state) : mHost(host), mState(state) {}
    KeyboardBrowsing(const KeyboardBrowsing&) = delete;
    KeyboardBrowsing& operator=(const KeyboardBrowsing&) = delete;

    //--- Browsing presets and filters
    /// True when the browser shows a modal element or the origin is neither host nor keyboard.
    bool IsHardwareBrowsingBlocked(int32_t origin) const;
    /// Moves the browser's highlight by `step` and announces it; logs without a browser controller.
    void BrowseHardwarePreset(int32_t step);
    /// The keyboard's validate control: press starts the browse hold, release loads the highlight.
    void SetHardwarePresetBrowsing(bool pressed);
    /// Toggles the like of the highlighted preset and shows it on the keyboard.
    void LikeHighlightedPreset(bool fromHardware);
    void BrowseHardwareFilter(int32_t step);
    void SetHardwareFilterBrowsing(bool on);
    void ShowBrowsedPresetOnHardware(int32_t result);
    /// Swaps the preset and filter browse controls by the browser's shift; throws without a browser.
    void RedirectBrowseControl(uint32_t& id) const;
    /// Set by the hold of the validate buttons: the next release of "Validate Preset" loads
    /// nothing.
    bool IsPressHandled() const;
    /// Sends the preset browser's finished result list to the controller keyboard. Throws
    /// std::runtime_error without a browser.
    void SendHardwareFilterResults(bool stopTimer);
    /// Set once the filter results were sent with `stopTimer`.
    bool IsHardwareFilterBrowseDone() const;
    /// A preset step (`steps`, then a load with `autoLoad`) that would find no row because the
    /// start's library pass has not ended: kept (steps add up) for OnLibraryReady, and true;
    /// false when the step can act now. `throughOutput`: the step is the keyboard output's
    /// (OutputHWManager::SelectPresetByOffset), else BrowseHardwarePreset's.
    bool KeepStepUntilLibraryReady(int32_t steps, bool autoLoad, bool throughOutput);
    /// The library is ready, its rows listed: a kept step acts now, once.
    void OnLibraryReady();

    //--- The start-up check
    /// The controller keyboard's start-up check, once per controller, a second after the keyboard
    /// model was chosen.
    void StartKeyboardStartUpCheck();
    void RunKeyboardStartUpCheck();
    /// Runs a pending start-up check at once, before the keyboard's first input.
    void RunKeyboardStartUpCheckBeforeInput();
    bool IsKeyboardStartUpChecked() const;

    //--- Parts of the controller keyboard
    /// Moves a part's octave or transpose by `step` entries, shows and announces it.
    void StepPartOctaveOrTranspose(int32_t part, int32_t step, bool transpose);
    void StepPartMidiChannel(int32_t part, int32_t step);
    /// Moves the note of the range boundary the keyboard edits.
    void StepPartRangeNote(int32_t step);
    /// The keyboard's part button: the controlled part moves on (Live, Part 1, Part 2).
    void CyclePartControl();
    /// While `part` is under hardware control, a change of `name` toggles its part-transfer parameter.
    void ToggleSlotTransfer(int32_t part, const std::string& name, uint32_t id, float& value, bool& toggled);
    /// Toggles the transfer parameter of the parts under hardware control and shows it on the keyboard.
    void ReportSlotTransfers(uint32_t id, const ParamDescriptor& descriptor);
    /// Whether the current preset is a two-part preset edited in multi mode.
    bool IsMultiPartCondition() const;
    bool IsLongPressFired() const;

    //--- Timers of the keyboard's buttons: 1 the hold of the validate buttons, 3 the long press
    //    of the part-tab button (1000 ms each).
    /// A timer fired.
    void OnTimer(int32_t timer);

private:
    void OnValidateHold();
    void OnPartTabLongPress();

    /// A step kept while the start's library pass runs.
    struct KeptStep
    {
        bool mKept = false;
        int32_t mSteps = 0;
        bool mAutoLoad = false;
        bool mThroughOutput = false;
    };

    KeyboardBrowsingHost& mHost;
    ReservedReactionState& mState;
    KeptStep mKeptStep;
};
} // namespace Korvane::WrapperLib
