#pragma once
// The hooks through which a product's controller takes part in the base controller's work.

#include <cstdint>

namespace Korvane::JuceKorvaneLib
{
class PresetData;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::WrapperLib
{
class OutputMidiManager;

/// Hooks a product's controller may override. The bodies here are their whole behaviour in the
/// base controller: the hooks do nothing and the queries give the neutral answer shown.
class ControllerProductHooks
{
public:
    virtual ~ControllerProductHooks() = default;

    //--- The controller keyboard (the reserved parameters' reactions, message thread)
    /// An engine-reported keyboard note, the split point's swap and mode.
    virtual void OnKeyboardNote(int32_t note, float value) { (void)note, (void)value; }
    virtual void OnSplitPointSwap() {}
    virtual void OnSplitPointMode() {}
    /// The product's own start-up of the keyboard's screens; nothing by default.
    virtual void StartKeyboardScreens() {}
    virtual bool HasPresetAudioPreview() const { return false; }
    /// How RPN values are read: 1 absolute 14-bit (0 .. 16383 over the whole range), 0 signed
    /// 14-bit in the parameter's shown units (scaled by its RPN scale factor).
    virtual int32_t GetRpnValueMode() const { return 1; }

protected:
    //--- The controller's life
    virtual void OnInitialized() {}
    virtual void OnBeforeTerminate() {}
    virtual void AfterSetState() {}
    /// Adds the product's own entries to a state being saved (message thread).
    virtual void AddProductStateEntries(JuceKorvaneLib::PresetData& state) { (void)state; }
    /// What a product adds in the open editor when the sample-rate warning is shown (the base
    /// shows it in the GUI's "MessagePopup" first).
    virtual void ShowSampleRateWarningInEditor() {}
    /// Whether the product plays preset audio previews (the player is made by initialise).
    virtual bool UsesPresetPreviewPlayer() const { return false; }
    /// The product's MIDI output manager (none by default). Only the controller's MIDI outputs
    /// (KeyboardMidiOutput) ask for it: the processing gets its audio side from them.
    virtual OutputMidiManager* GetOutputMidiManagerForProcessing() { return nullptr; }

    //--- After a preset load (RefreshSlots) and a slot exchange
    /// Called after a preset load of slot 0 (RefreshSlots) and a restored state, once the MIDI
    /// takeover state was reset. The base does nothing.
    virtual void OnMidiControllerStateReset() {}
    /// Called by RefreshSlots after a preset load of part 1 or 2 when the preset manager has no
    /// instrument for the part. The base does nothing.
    virtual void OnPartInstrumentMissing() {}
    /// Called after a part slot was exchanged with its background copy.
    virtual void OnSlotChanged(uint32_t slot) { (void)slot; }
};
} // namespace Korvane::WrapperLib
