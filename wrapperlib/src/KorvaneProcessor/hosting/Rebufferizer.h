#pragma once
// Cuts the host's processing calls into blocks of the processor's own size.

#include <Processor/IProcessor.h>

#include <MappedBlock.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Korvane::WrapperLib
{
class AudioSideCounts;

/// Turns each host call (a ProcessBlock of any length) into internal blocks of exactly the
/// processor's block size N: gathers input, hands each full block to the block callback, and gives
/// back the previous block's output (one block of latency, none when the host's fixed block size
/// is a multiple of N). Every parameter change point and every MIDI event goes into the internal
/// block that holds its sample, at its own offset there (a point past the call's end at the
/// call's last sample, one before its start at its first; a call without frames hands its points
/// to the block being filled), in the call's order; the transport advances per block, and output
/// events are gathered back. A change or MIDI event that does not fit a block's list is dropped
/// and counted, as is a call refused for its bus counts; the counts go to the hosting's audio-side
/// counts (when given), which the message thread says. Process runs on the thread that processes
/// the slot, allocates nothing, locks nothing and writes nowhere.
class Rebufferizer
{
public:
    static constexpr uint32_t kMaxBlockSize = 4096;
    static constexpr uint32_t kListCapacity = 16384;

    /// Processes one internal block; answers the processor's result.
    using BlockFunction = uint32_t (*)(void* context, Processor::ProcessBlock& block);
    /// Processes a run of `count` internal blocks without parameter changes or MIDI events in one
    /// call, for a processor whose blocks neither read nor write their audio or events (the block
    /// handed over is the run's last).
    using IdleRunFunction = uint32_t (*)(void* context, Processor::ProcessBlock& block, uint32_t count);

    Rebufferizer();
    virtual ~Rebufferizer();
    Rebufferizer(const Rebufferizer&) = delete;
    Rebufferizer& operator=(const Rebufferizer&) = delete;

    /// Takes the processor's description; sizes buffers and lists. Not on the audio path.
    bool Init(const Processor::Info_V5& info, uint32_t idOffset);
    /// Frees the lists made by Init.
    bool Terminate();
    /// One host call. False (with a line on the standard output) when the call's channel counts
    /// do not fit the description.
    /// With `idleRun`, a call whose blocks carry no parameter change and no MIDI event hands all
    /// the blocks it completes to one idleRun call, after them.
    bool Process(Processor::ProcessBlock& call, BlockFunction processBlock, void* blockContext,
                 IdleRunFunction idleRun = nullptr);

    /// Zeroes the output and feedback buffers and resets the block position.
    void ResetBuffers();

    uint32_t GetBlockSize() const { return mInfo.mBlockSize; }
    void SetBlockSize(uint32_t blockSize) { mInfo.mBlockSize = blockSize; }
    uint32_t GetBlockPosition() const { return mBlockPosition; }
    void ResetBlockPosition() { mBlockPosition = 0; }
    void ResetTransport()
    {
        mTransportTempo = 0.0f;
        mTransportPosition = 0.0f;
        mTransportValid = false;
    }
    uint32_t GetIdOffset() const { return mIdOffset; }
    const Processor::Info_V5& GetInfo() const { return mInfo; }
    Processor::Info_V5& GetInfo() { return mInfo; }
    void SetJustInitialised(bool value) { mJustInitialised = value; }
    bool IsJustInitialised() const { return mJustInitialised; }
    void SetFixedBlockSize(uint32_t size, bool engaged)
    {
        mFixedBlockSize = size;
        mFixedBlockSizeEngaged = engaged;
    }
    /// True while the internal block being filled holds parameter changes that the processor has
    /// not been given yet (they go with that block, in a later call): values read from the
    /// processor now predate them.
    bool HasPendingChanges() const { return mSecond.mChangeCount != 0; }
    /// Internal blocks completed during the last call.
    uint32_t GetBlockCounter() const { return mBlockCounter; }
    /// Parameter changes dropped because a block's list was full, since Init.
    uint64_t GetDroppedChangeCount() const { return mDroppedChanges; }
    /// MIDI events dropped because a block's or the call's list was full, since Init.
    uint64_t GetDroppedMidiCount() const { return mDroppedMidi; }
    /// Where the audio side's counts go (null: kept here only). Set before the slot processes.
    void SetAudioSideCounts(AudioSideCounts* counts) { mCounts = counts; }
    AudioSideCounts* GetAudioSideCounts() const { return mCounts; }
    /// Room of the host's third output list (events appended per call).
    void SetCallOutputMidiCapacity(uint32_t capacity) { mCallOutputMidiCapacity = capacity; }
    void SetCallEventListCapacity(uint32_t capacity) { mCallEventListCapacity = capacity; }

private:
    using Buffer = std::unique_ptr<float[]>;
    struct Run
    {
        uint32_t mBegin;
        uint32_t mEnd;
    };

    /// Moves the change points of the call's samples [hostOffset, hostOffset + stretch) into the
    /// block being filled, from its current position.
    void MoveChanges(const Processor::ProcessBlock& call, uint32_t hostOffset, uint32_t stretch);
    void MoveMidi(const Processor::ProcessBlock& call, uint32_t hostOffset, uint32_t stretch);
    /// Where a call's transport starts: the tempo, whether positions are valid, and the position
    /// of its first sample and the beats of one sample.
    struct TransportBase
    {
        float mTempo;
        bool mValid;
        double mBeatsPerSample;
        double mStartPosition;
    };
    /// The transport a call starts with, as the processor's interface version has it.
    TransportBase TransportBaseOf(const Processor::ProcessBlock& call) const;
    /// ProcessCall from the call's transport.
    void ProcessWholeCall(Processor::ProcessBlock& call, BlockFunction processBlock, void* blockContext,
                          bool aligned);
    /// The walk over a call with changes or MIDI, each completed block to `processBlock`.
    void ProcessCall(Processor::ProcessBlock& call, BlockFunction processBlock, void* blockContext, bool aligned,
                     const TransportBase& base);
    /// The walk over a call without changes or MIDI, its completed blocks in one idle run.
    void ProcessIdleCall(Processor::ProcessBlock& call, IdleRunFunction idleRun, void* blockContext, bool aligned,
                         const TransportBase& base);
    /// `frames` of the call's inputs and aux inputs from its frame `from` into the buffers at `to`.
    void CopyInputs(const Processor::ProcessBlock& call, uint32_t from, uint32_t to, uint32_t frames);
    /// An idle call's stretches: the first from `mFrom` of the buffers, `mFirst` samples long,
    /// then whole blocks, then a last part block of `mRest`.
    struct IdleStretches
    {
        uint32_t mFrom;
        uint32_t mFirst;
        uint32_t mWhole;
        uint32_t mRest;
    };
    /// The idle call's output (where `outputs`) and feedback buffers to its channels.
    void HandOutIdle(Processor::ProcessBlock& call, const IdleStretches& stretches, bool outputs);
    /// An idle call's inputs and aux inputs into the buffers, from the block position `start`.
    void GatherIdleInputs(const Processor::ProcessBlock& call, uint32_t start);
    /// Appends the output events of the block just processed to the call's lists at `hostOffset`.
    void AppendBlockEvents(Processor::ProcessBlock& call, uint32_t hostOffset);
    /// The output events of the block's event lists (AppendBlockEvents' part).
    void AppendEventLists(Processor::ProcessBlock& call, uint32_t hostOffset);
    /// Appends `count` events at `hostOffset` to a list of `capacity` holding `toCount`; those
    /// that find no room are counted dropped.
    void AppendEvents(Processor::EngineMidiEvent* to, uint32_t& toCount, uint32_t capacity,
                      const Processor::EngineMidiEvent* from, uint32_t count, uint32_t hostOffset);
    /// After a walk whose blocks went to the processor: how many leading samples of every output
    /// buffer are now known to hold zeros (see mSilentSamples).
    void NoteSilentOutputs(uint32_t blockSize);
    /// Counts a call whose channel counts do not fit the processor's and answers false.
    bool RefuseCounts(const Processor::ProcessBlock& call) const;
    /// Adds the call's dropped changes and MIDI events to the counts.
    void CountDropped();
    static void MakeBuffers(std::vector<Buffer>& buffers, std::vector<float*>& pointers, uint32_t count);

    Processor::Info_V5 mInfo;
    std::vector<Buffer> mOutputBuffers;
    std::vector<Buffer> mInputBuffers;
    std::vector<Buffer> mAuxBuffers;
    std::vector<Buffer> mFeedbackBuffers;
    std::vector<float*> mOutputPointers;
    std::vector<float*> mInputPointers;
    std::vector<float*> mAuxPointers;
    std::vector<float*> mFeedbackPointers;

    Processor::ProcessBlock mFirst;
    Processor::ProcessBlock mSecond;
    // 192-384 KiB each, made at every instance's start: mapped for each alone (MappedBlock.h), so
    // that the instance a host's scan makes and drops leaves the host's heap as it was.
    std::vector<Processor::ParameterPacket, MappedAllocator<Processor::ParameterPacket>> mPackets;
    std::vector<Processor::EngineMidiEvent, MappedAllocator<Processor::EngineMidiEvent>> mMidi;
    std::vector<Processor::DataMessage, MappedAllocator<Processor::DataMessage>> mData;
    std::vector<Processor::EventList> mEventLists;
    std::vector<Processor::EventList*> mEventListPointers;

    uint32_t mBlockPosition = 0;
    /// The leading samples of every output buffer known to be all zero bits: an idle call, whose
    /// blocks write no audio, then hands out zeros without reading the buffers. Set by the
    /// buffers' reset and looked over after each call whose blocks the processor wrote.
    uint32_t mSilentSamples = 0;
    /// The beats of a sample's factor, a member beside those every call reads: the literal was a
    /// line of the library's constant pool, met out of the caches.
    double mSecondsPerMinute = 60.0;
    /// Whether the processor has 256-bit stores, for the idle call's zeros.
    bool mWideStores = false;
    uint32_t mIdOffset = 0;
    uint64_t mDroppedChanges = 0;
    uint32_t mCallDroppedChanges = 0; ///< of the call being processed
    uint64_t mDroppedMidi = 0;
    uint32_t mCallDroppedMidi = 0; ///< of the call being processed
    AudioSideCounts* mCounts = nullptr;
    float mTransportTempo = 0.0f;
    float mTransportPosition = 0.0f;
    bool mTransportValid = false;
    bool mJustInitialised = false;
    uint32_t mFixedBlockSize = 0;
    bool mFixedBlockSizeEngaged = false;
    uint32_t mBlockCounter = 0;
    uint32_t mCallOutputMidiCapacity = 256;
    uint32_t mCallEventListCapacity = 256;
};
} // namespace Korvane::WrapperLib
