#pragma once
// The exchange point of processor data between the message thread, the host's audio thread and
// the mixer's slot worker: queues per slot, direct hand-over while the host is not processing,
// and a 20 ms timer that brings the processors' output back to the controller while there is
// any (it rests while the host runs no blocks and nothing waits for it).

#include <AudioBlockRegion.h>
#include "KorvaneProcessor/datamanager/AudioSideCounts.h"
#include "KorvaneProcessor/datamanager/AudioSideStores.h"
#include "KorvaneProcessor/datamanager/EncoderStepCount.h"
#include "KorvaneProcessor/editstamps/ProcessDataEditAcks.h"
#include "KorvaneProcessor/datamanager/ProcessDataMacros.h"
#include "KorvaneProcessor/datamanager/ProcessDataStore.h"
#include "KorvaneProcessor/datamanager/ProcessorOutputDelivery.h"
#include "KorvaneProcessor/datamanager/SupersededHostValues.h"
#include "KorvaneProcessor/hosting/ProcessorParamView.h"
#include "Macros/ParamMappingMgr.h"
#include "Midi/LearningTurnWatch.h"

#include <Processor/IProcessor.h>

#include <chrono>

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Steinberg::Vst
{
class IParameterChanges;
class IParamValueQueue;
class IEventList;
} // namespace Steinberg::Vst

namespace Korvane::JuceKorvaneLib
{
class IMidiAssignmentManager;
}

namespace Korvane::Platform
{
class MessageThread;
}

namespace Korvane::WrapperLib
{
class IProcessingHost;
class ProcessingMidiOutput;
class PlugInHandler;
class PlugInsManager;
struct SlotRunState;
struct ParamDescriptor;
class ParameterDescriptors;

/// One per plug-in instance. Message-thread operations: SetUp, ResetSlot, ClearSlotQueues,
/// PushParamDataFromProcessorNotify, OnTimer. Audio-side operations (the thread that processes
/// the slot): SetUpParams, SetUpMidi, TearDownKorvaneProcessData; they allocate nothing and never block.
/// It starts on a page: the members a block reads, at its start, lie in that page (AudioBlockCode.h).
/// Made in the region of the objects a block reads, beside them (AudioBlockRegion.h).
class alignas(2 * Korvane::kAudioBlockObjectAlignment) ProcessDataManager : public juce::Timer, public Korvane::AudioBlockObject
{
public:
    /// kToolkit holds the module's message thread (and with it the GUI toolkit) and runs the
    /// timer on it; kManual leaves both to the caller (OnTimer is then called by hand).
    enum class TimerMode
    {
        kToolkit,
        kManual
    };
    static constexpr int kTimerPeriodMs = 20;
    static constexpr uint32_t kMaxDeliveriesPerTick = ProcessorOutputDelivery::kMaxDeliveriesPerTick;
    static constexpr uint32_t kSlotIdStride = 1000000;
    static constexpr uint32_t kInternalBit = 0x80000000u;
    /// The host's MIDI-CC helper parameters: 16 channels of 130 controllers.
    static constexpr uint32_t kMidiHelperControllers = 130;
    static constexpr uint32_t kMidiHelperCount = 16 * kMidiHelperControllers;

    explicit ProcessDataManager(TimerMode mode = TimerMode::kToolkit);
    ~ProcessDataManager() override;
    ProcessDataManager(const ProcessDataManager&) = delete;
    ProcessDataManager& operator=(const ProcessDataManager&) = delete;

    /// Takes the controller's "MIDI Channel" setting as it is now (SetMidiInputChannel follows it).
    void SetUp(IProcessingHost* host, PlugInsManager* manager, ProcessingMidiOutput* midiOutput = nullptr,
               ParamMappingMgr* mapping = nullptr);
    /// The input channel the host's MIDI is filtered by (0 every channel, n only channel n - 1),
    /// handed to the audio side whenever the controller's setting changes. Message thread; the
    /// blocks read it as an atomic, never the controller's parameter.
    void SetMidiInputChannel(int32_t setting) { mMidiInputChannel.store(setting, std::memory_order_release); }
    bool IsSetUp() const { return mSetUp.load(std::memory_order_acquire); }
    void ResetSlot(uint32_t slot);
    /// Message thread: the parameters took values no host change brings to the audio side (a
    /// restored state, which the host hands to the controller only). Each slot's mirrors, from
    /// which an assigned controller's pick-up and relative steps start, take a copy of the
    /// controller's values made here, at the slot's next block, before that block's changes.
    void RequestMirrorsFromValues();
    /// Empties a slot's queues, releasing every payload. Never throws: an arena message out of
    /// order is logged and the arena resynchronised.
    void ClearSlotQueues(uint32_t slot, bool includeMidi);

    /// Message thread: the single road of a parameter value (float as 4 bytes, or data) to the
    /// processors. Queued while the host processes; handed to the slot's processor directly
    /// otherwise (under the slot's lock word, the processor's output collected for the timer).
    /// `hostEdit`: the host's own edit, logged at debug level only (a host's automation may be
    /// dense).
    bool PushParamDataFromProcessorNotify(uint32_t paramId, const void* data, std::size_t size, bool hostEdit = false);
    /// Message thread, before the controller performs its edit of a host parameter on the host:
    /// the host's hand-over of the parameter to the processor that carries `value` is its copy
    /// of the edit, which the processor has from the queue (PushPerformedEdit). None of that
    /// hand-over's points is applied: beside the host's later edit of another parameter in the
    /// same block (Morph, from which the processor derives this one) it would come as a new
    /// edit. A hand-over of another value is the host's word (see PerformedCopies).
    void ExpectPerformedCopy(uint32_t paramId, float value);
    /// Message thread: the host did not take the performed edit (no copy comes).
    void ForgetPerformedCopy(uint32_t paramId);
    /// Message thread: an edit the controller has performed on a host parameter, handed to the
    /// host before (ExpectPerformedCopy before that): pushed as above, so that the processor has
    /// it whether and whenever the host hands its copy on. Every hand-over of the parameter but
    /// that copy is the host's word, applied as it comes. A push refused leaves the host's copy
    /// the processor's road.
    bool PushPerformedEdit(uint32_t paramId, float value);
    PlugInHandler* GetProcessorHandler(uint32_t slot) const;
    /// Controller threads, for the host's own edit of one of its parameters, which reaches the
    /// processor through the host: the edit takes its number, which the processor acknowledges
    /// with the host's hand-over of the parameter paired with it (see ParamEditStamps; the
    /// controller's own edits go through the queues above and take theirs as they are queued).
    /// Message thread: `value` is the edit's; when the host's hand-over that may have carried it
    /// was taken for its copy of a performed edit, the processor has it through the queue.
    /// `words`: how many of the host's tells the edit stands for (merged while they waited).
    void ExpectHostEdit(uint32_t paramId, float value, uint32_t words = 1);
    /// Controller threads: the host told one of its parameters at the value the controller holds
    /// already (its copy of an edit): the host's hand-over that carried it is paired with no
    /// edit of the host's.
    void NoteHostValueHeld(uint32_t paramId);
    /// Controller threads: the values of one load (a state, a preset) reach the processor one by
    /// one, and what the processor derives from a part of them is not the load's result. From the
    /// first BeginLoad to the matching last EndLoad, the edits handed to the processor directly
    /// are acknowledged together at the end: the processor's values produced meanwhile are
    /// older than the load's edit of their parameter and are dropped, whatever their order.
    void BeginLoad();
    void EndLoad();

    /// Ticks in a row that found no block and nothing to hand over or deliver, after which the
    /// timer stops (kToolkit): an idle host's instance then wakes its message thread for nothing.
    /// A push of the message thread starts it again, and so does the first block after it.
    static constexpr int kIdleTicksBeforeRest = 10;
    /// Message thread: whether the timer has come to rest (kToolkit only; never in kManual).
    bool IsTickResting() const { return mTickResting.load(std::memory_order_acquire); }

    void timerCallback() override { OnTimer(); }
    /// Any thread: the processors are kept for a block that never leaves the mixer and this
    /// object with them, never freed. Its ticks stop and it no longer holds the message thread,
    /// so that the toolkit goes with its last other holder (or at the module's exit) rather than
    /// staying up for an object that has nothing left to deliver.
    void LeaveMessageThread();
    /// Message thread: hands queued edits to idle slots (HandOverQueuedEdits), frees consumed
    /// payloads and delivers output messages and values.
    void OnTimer();
    /// Message thread: the tick's hand-over and delivery run now, for a state read: what the
    /// processors derived from the values told so far (an automation parameter's internal twin)
    /// reaches the parameters before they are read, not at the next tick, and all of it, not a
    /// tick's share. The tick's own record of the blocks since it last ran, and its rest, stay
    /// as they were.
    void SettleForStateRead();
    /// Message thread: while the host runs no blocks (none running, none since the previous
    /// tick), the edits queued for the slot's processor are handed to it here, as a block would
    /// take them: under the slot's lock word, which the audio thread also takes (a block that
    /// starts meanwhile skips the slot, one that holds it leaves the edits to its own set-up), the
    /// edits acknowledged once the processor has them. What the processor derives from them goes
    /// back with the host's next block, after the host's own values of that block: derived
    /// without those, it could undo them. True when it handed edits over.
    bool HandOverQueuedEdits(uint32_t slot);
    /// Audio thread: a process call of the mixer starts and ends (audio or parameters only).
    /// The host makes one process call at a time, so the count has one writer (AddBySoleWriter).
    /// The message thread only reads it for a hint; the slot's lock word guards the hand-over.
    /// The first block after the tick came to rest wakes it (Wake).
    /// A block that ended with output for the message thread (values read back, queued output)
    /// wakes it at once, and the block ends once that output is delivered (the delivery also
    /// takes the host's words told before the block, which it follows): the controller answers,
    /// and the block's own output changes tell the host, what the processor derived from the
    /// block, however fast the host runs its blocks and whatever it reads as the call returns (a
    /// host with no loop, an offline render). A block that could not wait (a parameter flush
    /// without samples) is waited for as the next one begins. The wait is bounded by `bound` (a
    /// fraction of the block's own length, DeliveryBoundOf; counted when unmet), never made on
    /// the message thread, made no more while a wait unmet is not answered, and made only while
    /// the module's own thread is the message thread: a host's run loop dispatches on its own
    /// thread, at its own pace, which a block never waits for (the tick delivers there, as the
    /// loop runs).
    void NoteBlockStart(std::chrono::nanoseconds bound = kDeliveryBound)
    {
        AwaitDelivery(bound);
        AddBySoleWriter(mBlocksRunning, 1);
        // Ordered with the tick's own check when it comes to rest (OnTimer): a block that starts
        // meanwhile is seen by one of the two sides, whatever the order.
        mBlockSinceTick.store(true, std::memory_order_seq_cst);
        if (mTickResting.load(std::memory_order_seq_cst))
            Wake();
    }
    /// Any thread, the audio side included: the tick runs again if it rested. Through the wake
    /// descriptor, written once per rest (it never blocks, nor starts a timer, which locks).
    void Wake();
    /// What another thread that may outlive this object wakes the tick through: its Wake does
    /// nothing once this object has gone (or left the message thread). Null in kManual.
    class WakeHandle
    {
    public:
        virtual ~WakeHandle() = default;
        /// Any thread (it may lock, briefly: not for the audio side, which calls Wake).
        virtual void Wake() = 0;
    };
    std::shared_ptr<WakeHandle> GetWakeHandle() const;
    void NoteBlockEnd(std::chrono::nanoseconds bound = kDeliveryBound)
    {
        AddBySoleWriter(mBlocksRunning, -1);
        OweDelivery();
        AwaitDelivery(bound);
    }
    /// The longest wait of a block for the delivery of its output, whatever its length.
    static constexpr std::chrono::milliseconds kDeliveryBound {4};
    /// The wait of a block of `samples` at `rate` for the delivery: half its length, at most
    /// kDeliveryBound, so that the block still meets its deadline (none without samples).
    static std::chrono::nanoseconds DeliveryBoundOf(uint32_t samples, double rate);
    static_assert(std::chrono::nanoseconds(kDeliveryBound).count() <= UINT32_MAX, "a bound fits 32 bits");

    // Audio side.
    /// Any thread: the number of the last edit of the parameter that its processor has applied,
    /// which every value read back of it carries.
    uint32_t AppliedEdit(uint32_t paramId) const;
    /// Audio side: whether this block took a value from a controller the host maps to a
    /// parameter of `slot` (the processor's value of it is read back at the block's end, so that
    /// the controller's side has the turn even when no block follows); the answer is used up.
    bool TakeControllerValueRead(uint32_t slot)
    {
        return slot < mControllerValueTaken.size() && std::exchange(mControllerValueTaken[slot], false);
    }
    /// Audio side (the slot's block or the worker that ran it): whether a block of `slot` left
    /// processor output off the slot's full output queue since the last take; the answer is used
    /// up. The processor marks every value it reports, so a read-back of the slot after that block
    /// brings what was dropped to the controller at the next tick.
    bool TakeDroppedOutput(uint32_t slot)
    {
        // Read before it is taken: a block that dropped nothing leaves the line unwritten.
        return slot < mOutputDropped.size() && mOutputDropped[slot].load(std::memory_order_acquire) &&
               mOutputDropped[slot].exchange(false, std::memory_order_acq_rel);
    }
    /// How far into the object the members every block reads reach, in bytes: they lie in the
    /// object's first page (it starts on one) while this is at most 4,096. Any thread.
    std::size_t BlockMembersExtent() const;
    /// Fills the block's message and parameter input lists from the queues and the host's changes
    /// (after those of blocks that skipped the slot, KeepSkippedHostChanges).
    void SetUpParams(Steinberg::Vst::IParameterChanges* changes, Processor::ProcessBlock& block, uint32_t slot);
    /// Audio side: a block could not take the slot (the message thread held its word): the
    /// host's changes in `changes` (each parameter's last point) wait for the slot's next set-up.
    /// Past the room kept, counted. No allocation, no lock.
    void KeepSkippedHostChanges(Steinberg::Vst::IParameterChanges* changes, uint32_t slot);
    /// Fills the block's MIDI input list from the queued notes, the deferred events and the
    /// host's events. `midiState` (0 normal, 1 defer from the first note-on, 2 deferring,
    /// 3 releasing, 4 only note-offs pass) starts as the block set-up's code.
    void SetUpMidi(Steinberg::Vst::IEventList* events, Processor::ProcessBlock& block, uint32_t slot, int& midiState,
                   SlotRunState* runState = nullptr, bool secondInstance = false);
    /// Tracks held notes, turns controllers, pressure and pitch bend into parameter values and
    /// adds the event to the block unless the state holds it back. True for a note-on.
    bool ProcessMidiEventInSlots(uint32_t slot, Processor::ProcessBlock& block,
                                 const Processor::EngineMidiEvent& event, int midiState);
    uint32_t GetHeldNoteCount(uint32_t slot) const { return slot < 4 ? mHeldNoteCounts[slot] : 0; }
    /// Audio side: the value mirrors and the mirrors of mapped targets follow a routed value.
    void PropagateParamValue(uint32_t paramId, float value);
    /// Routes one value of a parameter to the processor of its slot (this block or a later one).
    bool AddParameterPacketOnAudioEngineQueue(Processor::ProcessBlock& block, uint32_t paramId, int32_t sampleOffset,
                                              uint32_t currentSlot, float value);
    /// Carries the processor's output out of the block into the message-thread queues, its MIDI
    /// to the host's output events (when given) and its notes to the note parameters.
    void TearDownKorvaneProcessData(Processor::ProcessBlock& block, uint32_t slot, bool fromSecondList,
                                    Steinberg::Vst::IEventList* hostOutput = nullptr);
    /// Turns the notes of a list into note-table entries and MIDI output entries.
    void UpdateNoteTable(uint32_t instrumentId, uint32_t slot, const Processor::EngineMidiEvent* events, uint32_t count);

    /// Host MIDI output: enabled flag, mode (0 off, 1 input of slot 0 only, 2 per slot, 3 none),
    /// channel override, and per slot {state, channel override}.
    bool mHostMidiOutputEnabled = true;
    int32_t mHostMidiOutputMode = 2;
    std::optional<uint8_t> mHostMidiChannel;
    struct SlotHostOutput
    {
        int32_t mState = 1;
        std::optional<uint8_t> mChannel;
    };
    std::array<SlotHostOutput, 4> mSlotHostOutput;
    /// Resets the block's list counts and points them at the slot's storage.
    void PrepareBlockLists(Processor::ProcessBlock& block, uint32_t slot, uint32_t eventListCount);

    /// Audio side: a packet for the controller; dropped when full.
    bool PushParameterOutput(uint32_t slot, const Processor::ParameterPacket& packet);
    /// Audio side: a value shown and used for nothing else (the mixer's processor load), queued
    /// with the slot's output but without raising its flag: the block owes no delivery for it.
    /// The tick hands it on at its pace (it runs while blocks run, and never rests while a queue
    /// holds an entry). Dropped when full.
    bool PushDisplayOutput(uint32_t slot, const Processor::ParameterPacket& packet);

    /// Controller thread, while no block is processed: one feedback stream per feedback channel
    /// of the slot's processor, each holding 0.2 s at `sampleRate`. Streams beyond `count` go.
    void SetUpFeedbackStreams(uint32_t slot, std::size_t count, float sampleRate);
    /// GUI readers: feedback stream `index` of a slot (shared with the slot), or null.
    std::shared_ptr<StreamFifo> GetFeedbackStream(uint32_t slot, std::size_t index);

    SlotProcessData& GetSlotData(uint32_t slot) { return mStore->mSlots[slot]; }
    bool IsOutputOverflowed(uint32_t slot) const { return mOutputOverflow[slot].load() != 0; }
    IProcessingHost* GetHost() const { return mHost; }
    /// What the audio side left undone: the processor manager's, or this object's own without
    /// one. OnTimer says what grew.
    AudioSideCounts& GetAudioSideCounts();
    /// The browse encoders' steps taken from the host's blocks (see EncoderStepCount).
    EncoderStepCount& GetEncoderSteps() { return mEncoderSteps; }
    PlugInsManager* GetPlugInsManager() const { return mManager; }

private:
    /// PushParameterOutput and PushDisplayOutput: `owed` raises the slot's output flag (the
    /// block then owes a delivery).
    bool PushOutput(uint32_t slot, const Processor::ParameterPacket& packet, bool owed);
    /// HandOverQueuedEdits with the slot's word held.
    bool HandOverHoldingWord(uint32_t slot, SlotProcessData& data);
    const ParamDescriptor* FindDescriptor(uint32_t paramId, const ParameterDescriptors** owner) const;
    /// Converts processor output events of a slot to plug-in ids and values and queues them.
    void QueueProcessorOutput(uint32_t slot, PlugInHandler& handler, const Processor::ParameterPacket* events,
                              uint32_t count, bool direct);
    bool CollectDirectOutput(uint32_t slot, PlugInHandler& handler);
    /// Audio side (also the message thread's hand-over): counts what could not be done, for the
    /// timer to say.
    void CountMiss(AudioSideCounts::Kind kind, uint64_t count = 1);
    /// Controller thread, host not processing: runs `hand` on the slot's handler (when it has
    /// one) while holding the slot's word. False, running nothing, when a block holds the word
    /// past its bound: the caller queues the edit instead.
    bool HandToIdleSlot(uint32_t slot, const std::function<void(PlugInHandler&)>& hand);
    void DeliverSlot(uint32_t slot, ProcessorOutputDelivery::Reach reach);
    void DrainFreeQueue(SlotProcessData& data);
    /// Audio side: writes a value into the mirror of its parameter (VST or internal).
    void SetMirror(uint32_t paramId, float value) { mMacros.SetMirror(paramId, value); }
    /// Audio side: the mirrored value of a parameter, 0 when it has none.
    float GetMirror(uint32_t paramId) const { return mMacros.GetMirror(paramId); }
    /// Audio side: the mirror of a parameter takes the last point of the host's queue for it.
    void MirrorLastPoint(uint32_t paramId, Steinberg::Vst::IParamValueQueue& queue);
    /// Audio side, before an assigned controller's value is decided from a mirror: the changes
    /// the block holds for the slot's processor so far are handed to it now, and the values it
    /// derived and has not reported yet (a Morph move's current values) reach the mirrors (see
    /// the definition).
    void TakeDerivedValuesBeforeControllerValue(Processor::ProcessBlock& block, uint32_t slot, uint32_t paramId);
    /// Audio side: turns one host value of a MIDI-CC helper into the value of the assigned
    /// parameter (range, relative stepping, takeover); false when the takeover refuses it.
    bool ResolveControllerValue(JuceKorvaneLib::IMidiAssignmentManager& midi, uint32_t paramId, int32_t controller,
                                int32_t channel, float min, float max, bool relative, int32_t takeover, float& value);
    /// Any thread: what a value read back of `paramId` carries now: the processors' output count
    /// (upper half) and the parameter's last edit the processor applied (see ParamEditStamps).
    uint64_t ReadBackStamp(uint32_t paramId) const { return mAcks.ReadBackStamp(paramId); }
    uint32_t NoteEdit(uint32_t paramId) { return mAcks.NoteEdit(paramId); }
    void AcknowledgeEdit(uint32_t paramId, uint32_t edit) { mAcks.AcknowledgeEdit(paramId, edit); }
    /// Controller threads: the processor was handed edit `edit` directly: acknowledged now, or
    /// at the end of the load that runs (BeginLoad).
    void AcknowledgeHandedEdit(uint32_t paramId, uint32_t edit) { mAcks.AcknowledgeHandedEdit(paramId, edit); }
    /// Audio side: keeps what a block took until the processor has it (ReleaseAcks).
    void HoldAck(SlotProcessData& data, const PendingAck& ack);
    /// Audio side: the processor has been handed what the slot's blocks took: acknowledged.
    void ReleaseAcks(SlotProcessData& data) { mAcks.ReleaseAcks(data); }
    // The rarer steps of a block's set-up and tear-down, apart from the code every block runs
    // (AudioBlockCode.h): each runs only in a block that has such work.
    /// Moves the queued edits, data messages and cross-slot values into the block; false when
    /// some did not fit and wait for the next block.
    bool TakeQueuedEdits(SlotProcessData& data, Processor::ProcessBlock& block);
    /// The host's parameter changes of the block (`queues` of them) to the slot's processor.
    void TakeHostChanges(Steinberg::Vst::IParameterChanges& changes, int32_t queues, Processor::ProcessBlock& block,
                         uint32_t slot);
    /// What a change of a MIDI controller helper is: the host's, or the learning turn of a
    /// controller (see MidiConfigManager::LearningTurnScope) that the slot met before the
    /// assignment existed, to be claimed.
    enum class HelperTurn
    {
        kHost,
        kLearningTurn
    };
    /// One host change (one parameter's queue) to the slot's processor.
    void TakeHostChange(Steinberg::Vst::IParamValueQueue& queue, const ParameterDescriptors& descriptors,
                        Processor::ProcessBlock& block, uint32_t slot, HelperTurn helperTurn);
    /// The learning turns that the slot's helpers hold already, each taken once as the host's
    /// change it was, now that the controller drives a parameter (the controller's side took
    /// them with the assignment).
    void TakeSkippedHostChanges(Processor::ProcessBlock& block, uint32_t slot);
    /// The host's learning turns noted since the last block (`noted` the count now), taken
    /// before the block's own changes (SetUpParams's part).
    void AskLearningTurns(Processor::ProcessBlock& block, uint32_t slot, uint32_t noted);
    void TakeLearningTurns(JuceKorvaneLib::IMidiAssignmentManager& midi, Processor::ProcessBlock& block,
                           uint32_t slot);
    /// Audio side: whether the host's change of a MIDI controller helper of the slot (its index
    /// in the helper block) puts it at a new position; the slot keeps the helper's last value,
    /// 0 (the value the host reads) until the host writes it.
    bool IsNewHelperPosition(uint32_t slot, uint32_t helper, Steinberg::Vst::IParamValueQueue& queue);
    /// The events the message thread queued for the slot and those an earlier block deferred, to
    /// the slot's processor (a note-on met in state 1 is deferred again).
    void TakeQueuedMidi(Processor::ProcessBlock& block, uint32_t slot, int& midiState);
    /// The host's `count` MIDI events of the block to the slot's processor (or deferred).
    void TakeHostMidi(Steinberg::Vst::IEventList& events, int32_t count, Processor::ProcessBlock& block, uint32_t slot,
                      int& midiState);
    /// What the block's MIDI means for the slot's switch-over (`entryState` the MIDI state before
    /// the block's events, `midiState` after): a second instance's promotion or a fade's start.
    /// SetUpMidi's part while a switch-over mode is set.
    void FollowSwitchOverMidi(uint32_t slot, int entryState, int midiState, SlotRunState& run);
    /// The whole of TearDownKorvaneProcessData, for a block that hands something out.
    void TearDownBlock(Processor::ProcessBlock& block, uint32_t slot, bool fromSecondList,
                       Steinberg::Vst::IEventList* hostOutput);
    /// The block's data messages back to the slot's free queue (TearDownKorvaneProcessData's part).
    void ReturnBlockData(Processor::ProcessBlock& block, SlotProcessData& data);
    /// AwaitDelivery's wait, once a delivery is owed that has not come.
    void AwaitOwedDelivery(uint32_t owed, std::chrono::nanoseconds bound);
    /// The block's feedback channels to the slot's streams (TearDownKorvaneProcessData's part).
    void PushFeedback(const Processor::ProcessBlock& block, uint32_t slot);
    /// The MIDI of a block that had some, to the host's events and the note parameters
    /// (TearDownKorvaneProcessData's part).
    void TearDownMidi(const Processor::ProcessBlock& block, uint32_t slot, uint32_t outputMidi, uint32_t inputMidi,
                      bool notesAsParameters, Steinberg::Vst::IEventList* hostOutput);
    /// The processor's data messages of the block to the message thread's queue.
    void QueueOutputMessages(const Processor::ProcessBlock& block, uint32_t slot);
    /// The block's MIDI (the processor's or its input, as the output mode says) to the host's events.
    void SendHostMidi(const Processor::ProcessBlock& block, uint32_t slot, Steinberg::Vst::IEventList& hostOutput);
    /// The notes of the block's MIDI lists to the note parameters.
    void QueueNoteParameters(const Processor::ProcessBlock& block, uint32_t slot, uint32_t outputMidi,
                             uint32_t inputMidi);
    void AcknowledgeAll(const PendingAck* acks, uint32_t count) { mAcks.AcknowledgeAll(acks, count); }
    ParamMappingMgr::ValueMirrors Mirrors() const { return mMacros.Mirrors(); }
    /// Audio side: the targets that a mapping source moves for `value` (ProcessDataMacros).
    void ComputeSlotTargets(uint32_t sourceId, float value, uint32_t slot)
    {
        mMacros.ComputeSlotTargets(sourceId, value, slot);
    }
    void ComputeMappedTargets(uint32_t sourceId, float value) { mMacros.ComputeMappedTargets(sourceId, value); }
    void ClearMappingCaches() { mMacros.ClearMappingCaches(); }
    /// Audio side: the mapped targets of one host change point, written into the part of the
    /// block's list reserved for them at the change's first point.
    void WriteMappedPackets(Processor::ProcessBlock& block, uint32_t slot, uint32_t point, uint32_t points,
                            uint32_t reservedTargets, int32_t sampleOffset);

    /// The timer's rest. The audio side never starts a timer (it locks): it writes the wake
    /// descriptor, once per rest, which the message thread's loop watches.
    struct TickWake;
    /// Audio thread, as a block ends: output waits for the message thread, which is woken to
    /// deliver it now (OnReadable).
    void OweDelivery();
    /// OweDelivery's parts: whether the slot's queues hold output (its pending flag set), and
    /// the new delivery owed and the message thread's loop woken for it.
    bool SlotHoldsOutput(uint32_t slot) const;
    void WakeForOwedDelivery();
    /// Audio thread, as a block ends or begins: waits, at most `bound`, for the delivery the
    /// blocks owe.
    void AwaitDelivery(std::chrono::nanoseconds bound);
    /// Message thread, woken: delivers what the blocks owe.
    void DeliverOwed();
    /// Message thread: notes for the blocks whether the module's own thread dispatches.
    void NoteWhoDelivers();
    /// Message thread: an edit or output for the tick: the timer runs again if it rested.
    void WakeTick();
    /// Message thread: whether the tick still has something to do without a further block.
    bool HasWorkForTick() const;
    /// Message thread: the tick's work but its rest: the queued edits handed to idle slots while
    /// no block runs (`blocks` false), then the values and the output delivered (as far as
    /// `reach` goes).
    void HandOverAndDeliver(bool blocks, ProcessorOutputDelivery::Reach reach);
    /// Message thread, end of a tick: counts the idle ticks and stops the timer after enough.
    void RestWhenIdle(bool blocks);
    std::shared_ptr<TickWake> mWake; ///< kToolkit only (no rest without it)
    std::atomic<bool> mTickResting {false};
    int mIdleTicks = 0; ///< message thread only

    std::atomic<bool> mSetUp {false};
    /// Process calls of the mixer running now, and whether one started since the last tick:
    /// the host plays, its blocks take the queued edits.
    std::atomic<int32_t> mBlocksRunning {0};
    std::atomic<bool> mBlockSinceTick {false};
    /// The blocks' output owed to the message thread and delivered, by the number of the block
    /// that owed it last (its writer the audio thread, and the message thread's), and whether a
    /// wait for it went unmet (audio thread only).
    std::atomic<uint32_t> mDeliveryOwed {0};
    std::atomic<uint32_t> mDeliveryDone {0};
    /// Whether the module's own thread is the message thread (no host run loop dispatches):
    /// written on the message thread, read by the blocks to decide whether to wait.
    std::atomic<bool> mOwnThreadDelivers {false};
    uint32_t mDeliveryNumber = 0;
    bool mDeliveryLate = false;
    /// Edit numbers and their acknowledgements.
    ProcessDataEditAcks mAcks;
    // From here to the note bases: what every block reads, in a few lines together.
    IProcessingHost* mHost = nullptr;
    PlugInsManager* mManager = nullptr;
    ProcessingMidiOutput* mMidiOutput = nullptr;
    ParamMappingMgr* mMapping = nullptr;
    /// The mapping manager's reset request (ResetRequestFlag): read by every block without the
    /// manager's own page.
    std::atomic<uint8_t>* mMappingReset = nullptr;
    std::shared_ptr<Platform::MessageThread> mMessageThread; ///< kToolkit, until LeaveMessageThread
    /// The slots' output flags (SlotProcessData::mOutputPending), read together by every block's
    /// end (OweDelivery); declared before the store, which refers to them.
    ProcessDataStore::OutputFlags mOutputPending {};
    std::unique_ptr<ProcessDataStore> mStore;
    std::array<std::atomic<uint8_t>, ProcessDataStore::kSlotCount> mOutputOverflow {};
    /// Audio side, per slot, as the block's set-up began (before it took the queued edits): the
    /// host controllers' values the controller had answered (HostControllerNotes::Answers).
    /// Written by every block's set-up: beside the other members every block reads.
    std::array<uint32_t, ProcessDataStore::kSlotCount> mAnswersAtSetUp {};
    /// Audio side, per slot: the block's set-up left queued edits for the next block.
    std::array<bool, ProcessDataStore::kSlotCount> mEditsLeftBehind {};
    /// The values of slot 0's host parameters the processor holds or moved on from (audio side):
    /// a hand-over of one of them is the host's copy, no edit. Its set-up count is written by
    /// every block's set-up of slot 0 (its table lies apart): beside the set-up's other words.
    SupersededHostValues mSuperseded;
    /// The learning turns the host's assignments noted (watched from SetUp), and the count a
    /// block last saw with no turn left waiting: a block asks the host's assignments only when
    /// they differ. Without a watch (no assignments at SetUp) every block asks. Audio side.
    JuceKorvaneLib::LearningTurnWatch mLearningTurns;
    uint32_t mLearningTurnsSeen = 0;
    bool mLearningTurnsWatched = false; ///< written by SetUp, before mSetUp
    /// Per slot: a block took a host controller's value (TakeControllerValueRead, asked at every
    /// block's end). Audio side.
    std::array<bool, ProcessDataStore::kSlotCount> mControllerValueTaken {};
    /// Per slot: processor output left off the full output queue (TakeDroppedOutput). Audio side.
    std::array<std::atomic<bool>, ProcessDataStore::kSlotCount> mOutputDropped {};
    AudioSideCounts mOwnCounts;
    /// Macro and mapping propagation on the audio side, with the value mirrors.
    ProcessDataMacros mMacros;
    std::array<std::optional<uint32_t>, 4> mSlotNoteBases;
    std::optional<uint32_t> mGlobalNoteBase;
    std::optional<uint32_t> mMidiChannelId;
    std::atomic<int32_t> mMidiInputChannel {0};
    std::optional<uint32_t> mAllSoundsOffId;
    std::optional<uint32_t> mAllNotesOffId;
    std::array<std::array<uint64_t, 2>, 4> mHeldNotes {};
    struct NoteEntry
    {
        Processor::ParameterPacket mPacket;
        uint8_t mChannel = 0;
    };
    std::array<NoteEntry, 128> mNoteTable {};
    bool mNoteOutputReady = false;
    uint32_t mKeyPressureId = 0;
    std::array<uint32_t, 4> mHeldNoteCounts {};
    /// Per slot, the last value the host gave each MIDI controller helper (the slot's audio side).
    /// Last: only blocks with host changes of helpers read it.
    std::array<std::array<float, kMidiHelperCount>, ProcessDataStore::kSlotCount> mHostHelperValues {};
    EncoderStepCount mEncoderSteps;
};
} // namespace Korvane::WrapperLib
