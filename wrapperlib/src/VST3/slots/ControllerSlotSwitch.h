#pragma once
// The controller's side of the slot switch-over: which instrument's processor each slot plays,
// the preset manager's switch and mute requests, and the block-start and ramp steps of `process`.

#include "Params/InternalParamIds.h"
#include "VST3/slots/SlotSwitchOver.h"

#include <AudioBlockRegion.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{
class BaseParameter;
class ISlotBank;

/// What the slot switches reach of their controller, handed to them at construction (the
/// controller's side implements it; tests give a fake).
class SlotSwitchHost
{
public:
    virtual ~SlotSwitchHost() = default;
    /// The processor manager's slots; null while the processors do not run.
    virtual ISlotBank* GetSlotBank() const = 0;
    virtual bool HasMixer() const = 0;
    /// Whether the host processes (any thread).
    virtual bool IsProcessing() const = 0;
    /// Whether a state of the host is being restored, or a preset state applied.
    virtual bool IsRestoringState() const = 0;
    virtual bool IsPresetLoadingFlag() const = 0;
    /// Runs the completion timer of the switches (every 10 ms) or stops it; nothing without a
    /// message listener.
    virtual void RunSwitchTimer(bool run) = 0;
    /// The instrument of a slot's live record.
    virtual uint32_t GetSlotInstrument(uint32_t slot) const = 0;
    virtual std::string GetInstrumentName(uint32_t instrumentId) const = 0;
    virtual BaseParameter* FindParamInterface(uint32_t id) const = 0;
    /// What the blocks of the audio thread share about the slots.
    virtual SlotRunState& GetRunState() = 0;
};

/// The slot switches of one controller, on top of the switch-over's records (SlotSwitchOver).
///
/// Invariant: a slot's processor instrument (0: none) changes only when a switch to another
/// instrument was placed and requested, and a switch to the instrument a slot already plays
/// does nothing; after a request the standby instances left are released, never one still
/// waiting to play. The slot-active flags (0 to 2 the slots, 3 the loader's processing lock)
/// and the switching flag are atomic: the audio thread reads and sets them at each block.
/// Requests, mutes and the timer on the message thread; ServeBlockStart and AdvanceRamps on
/// the audio thread. Aligned so that it lies in one page (AudioBlockCode.h).
/// Made in the region of the objects a block reads, among those only some blocks read: an idle
/// block reads none of it, a read-back its slot-active flags (AudioBlockRegion.h).
class alignas(Korvane::kAudioBlockObjectAlignment) ControllerSlotSwitch : public Korvane::AudioBlockSideObject
{
public:
    explicit ControllerSlotSwitch(SlotSwitchHost& host) : mHost(host) {}
    ControllerSlotSwitch(const ControllerSlotSwitch&) = delete;
    ControllerSlotSwitch& operator=(const ControllerSlotSwitch&) = delete;

    /// The processors started: the timer control, the records in use, slot 0's instrument and
    /// the run state's note (raised).
    void SetUp();
    /// The processors stop: the timer ends and the run state's note is no longer raised.
    void TearDown();
    /// Timer 0 of the message listener: finishes the switches.
    void OnTimer();
    /// Switches every slot in use to its instrument: the standby instances placed in the
    /// processor manager's pending list become the playing ones at the next block start (at once
    /// while the host does not process); the replaced ones are released on the message thread.
    /// Waits for the audio thread at most about 500 ms; false when no slot is in use.
    bool RequestSlotInstruments(const std::array<int32_t, kSlotCount>& instruments, bool alternate);
    /// The same for one slot.
    bool RequestSlotInstrument(uint32_t slot, int32_t instrument, bool alternate);
    /// Releases the standby instances left after a request (never one still waiting to play).
    void ReleaseRetiredHandlers();
    /// Holds a slot's processing (slot 0: every slot) while its values are replaced, or gives it
    /// back; giving slot 0 back also takes the slot-active flag 3 from internal parameter 18.
    void LockSlotProcessing(bool lock, uint32_t slot);
    /// Asks for a slot's mute ramp, or lets it play again.
    void RequestSlotMute(uint32_t slot, bool mute);
    /// Gives the slots the instruments of a loaded preset: every slot of the processor manager
    /// whose instrument changes gets an instance of the instrument's processor (none for
    /// instrument 0) in its standby entry and is switched to it (`loadMode` 1: a background
    /// load, whose alternate records say which slots are in use); the standby instances left
    /// are released. False when no slot was switched.
    bool SwitchInstruments(const std::array<int32_t, kSlotCount>& instruments, int32_t loadMode);
    /// The same for one slot.
    bool SwitchSlotInstrument(uint32_t slot, int32_t instrument, int32_t loadMode);
    /// The instrument whose processor a slot plays since its last switch (0: none).
    int32_t GetSlotProcessorInstrument(uint32_t slot) const
    {
        return slot < kSlotCount ? mSlotProcessorInstruments[slot] : 0;
    }
    /// How long BeginLoadMute waits for slot 0's ramp down.
    static constexpr std::chrono::milliseconds kLoadMuteWait {100};
    /// What BeginLoadMute did: nothing (EndLoadMute is then not due), or muted slot 0, which is
    /// silent, or is still ramping down at the wait's bound (logged).
    enum class LoadMute
    {
        kNotMuted,
        kSilent,
        kStillSounding
    };
    /// Before a load while the host processes and no host state is being applied: mutes slot 0
    /// when it plays and waits, at most kLoadMuteWait, until it is silent.
    [[nodiscard]] LoadMute BeginLoadMute();
    /// After the load: slot 0 plays again (also when a switch ramp left it silent).
    void EndLoadMute();
    /// Audio thread: block start (switches and mutes) and the ramps after the mixer, with the
    /// slots of the host's processor manager and its run state. A block with nothing to serve
    /// (no message-side change since the last served block, the flags the run state copies
    /// unchanged, no ramp or fade running, nothing for the transition kind to undo) leaves both
    /// steps out; it learns that from the run state's lines and the bank's first line alone (the
    /// run state's note, raised with every change here, SetUp on), not from this object.
    void ServeSlotSwitches(ISlotBank& bank, SlotRunState& run);
    void AdvanceSlotRamps(ISlotBank& bank, SlotRunState& run, int32_t frames);
    /// The same with what the host reaches.
    void ServeSlotSwitches();
    void AdvanceSlotRamps(int32_t frames);
    /// Block starts and ramp steps that did their work (the others had none), for inspection.
    uint64_t GetServedBlockStarts() const { return mServedBlockStarts; }
    uint64_t GetServedRampSteps() const { return mServedRampSteps; }
    /// True while a switch served at a block start is under way.
    bool IsSlotSwitching() const { return mSlotSwitching.load(); }
    bool IsSlotActive(uint32_t slot) const
    {
        return slot < mSlotActiveFlags.size() && mSlotActiveFlags[slot].load() != 0;
    }
    /// Audio thread, a block's read-back: whether the slot of `switches` (this class) is active,
    /// the controller's ReadsSecondEngineValueList as a plain function of the object that holds
    /// the flags (IProcessingHost::SecondListQuestion).
    static bool AnswerSecondList(const void* switches, uint32_t slot);
    void SetSlotActiveFlag(uint32_t position, bool active)
    {
        if (position < mSlotActiveFlags.size())
            mSlotActiveFlags[position].store(active ? 1 : 0);
        if (position == 3) // the flag a block start copies
            mSlotSwitch.RaiseWorkNote();
    }
    /// The switch-over's records (states, instruments) for inspection.
    SlotSwitchOver& Records() { return mSlotSwitch; }

private:
    bool SwitchOneSlot(uint32_t slot, int32_t instrument, bool alternate);

    SlotSwitchHost& mHost;
    std::array<std::atomic<uint8_t>, 4> mSlotActiveFlags {};
    /// Written by the audio side only, when it changes (SlotRunState::mSwitchingShown).
    std::atomic<bool> mSlotSwitching {false};
    uint64_t mServedBlockStarts = 0;
    uint64_t mServedRampSteps = 0;
    SlotSwitchOver mSlotSwitch;
    /// Per slot, the instrument of the processor that the last switch made active.
    std::array<int32_t, kSlotCount> mSlotProcessorInstruments {};
};
} // namespace Korvane::WrapperLib
