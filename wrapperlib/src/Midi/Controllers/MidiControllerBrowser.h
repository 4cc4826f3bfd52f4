#pragma once
// The component of a keyboard's SysEx tree that stands for the whole preset browser the keyboard
// shows on its own screen: a small state machine with a history (so that a back action returns to
// the state before), named signals that the keyboard's screens follow, named slots its buttons
// and encoders reach, and the way out of the tree for the screens' bytes.

#include "Midi/Controllers/SysexComponent.h"

#include <PresetBrowser/controller/PresetBrowserController.h>

#include <deque>
#include <optional>

namespace Korvane::WrapperLib
{
class OutputHWManager;

class MidiControllerBrowser : public SysexComponent
{
public:
    /// Registers itself with the output manager as its keyboard browser.
    MidiControllerBrowser(std::string_view name, OutputHWManager& manager);
    ~MidiControllerBrowser() override;

    /// Fires the controller-bytes signal: the bytes leave for the keyboard (never to the parent).
    void SendSysex(const SysexBytes& bytes) override;

    virtual uint32_t GetState() const = 0;
    virtual void SetState(uint32_t state) = 0;
    virtual uint32_t GetNumStates() const = 0;
    virtual void OnControlledSlotChanged(int32_t slot) { (void)slot; }
    /// ARGB; transparent white here.
    virtual uint32_t GetSlotColour(int32_t slot) const { (void)slot; return 0x00FFFFFFu; }
    virtual void ShowPresetBrowsing() {}
    virtual void ShowSlotHotswap() {}
    virtual void ShowPartRemoval() {}
    virtual void ShowKeyboardSettings() {}
    virtual void ShowPresetEditing() {}
    /// The part is selected as from a hardware button and the browser's target slot cleared.
    virtual void SetHotswappedSlot(int32_t slot);
    /// The output manager removes the part's instrument from the current preset.
    virtual void RemoveInstrumentFromSlot(int32_t slot);
    virtual void OnStateLeft(uint32_t previous, uint32_t next) { (void)previous, (void)next; }
    virtual void OnStateEntered(uint32_t state) { (void)state; }

    /// The common tail of every state change: history, hooks, "StateChanged".
    void ApplyStateChange(uint32_t previous, uint32_t next);
    /// The output manager reports the preset that became current or highlighted.
    void OnPresetChanged(const JuceKorvaneLib::PresetDataId& id);
    /// True while a state change runs its hooks (a change asked for meanwhile waits for its end).
    bool IsChangingState() const { return mChangingState; }
    OutputHWManager& GetManager() const { return mManager; }
    const std::deque<uint64_t>& GetHistory() const { return mHistory; }

    JuceKorvaneLib::DeclarativeUI::SignalOf<JuceKorvaneLib::DeclarativeUI::e_void_int> mStateChangedSignal;
    boost::signals2::signal<void(const SysexBytes&)> mSysexOutSignal;
    JuceKorvaneLib::DeclarativeUI::VoidSignal mPresetChangedSignal;
    boost::signals2::signal<void(const JuceKorvaneLib::FilterInfo&)> mFilterInfoSignal;
    JuceKorvaneLib::DeclarativeUI::IntSignal mLikeSignal;
    JuceKorvaneLib::DeclarativeUI::IntSignal mPartControlsSignal;
    JuceKorvaneLib::DeclarativeUI::IntSignal mControlledSlotSignal;
    JuceKorvaneLib::DeclarativeUI::StringSignal mControlledSlotColourSignal;
    JuceKorvaneLib::DeclarativeUI::StringSignal mPresetNameSignal;
    JuceKorvaneLib::DeclarativeUI::IntSignal mHighlightSignal;
    JuceKorvaneLib::DeclarativeUI::IntSignal mMultiSignal;
    JuceKorvaneLib::DeclarativeUI::StringSignal mAddOrReplaceTextSignal;

protected:
    /// A change asked for while another runs: made once that one ends (derived SetState).
    bool DeferWhileChanging(uint32_t state);

private:
    void UndoState();

    OutputHWManager& mManager;
    bool mRestoring = false;
    std::deque<uint64_t> mHistory;
    bool mChangingState = false;
    std::optional<uint32_t> mDeferredState;
    boost::signals2::scoped_connection mSysexOutConnection;
};
} // namespace Korvane::WrapperLib
