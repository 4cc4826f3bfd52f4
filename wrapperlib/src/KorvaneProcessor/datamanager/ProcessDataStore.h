#pragma once
// All queues and block list storage of the process data manager, in one preallocated store.

#include <AudioBlockRegion.h>

#include "KorvaneProcessor/datamanager/ArenaMessageQueue.h"
#include "KorvaneProcessor/datamanager/LatestParamEdits.h"
#include "KorvaneProcessor/datamanager/SpscQueue.h"
#include "VST3/host/StreamFifo.h"

#include <Processor/IProcessor.h>

#include <array>
#include <utility>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace Korvane::WrapperLib
{
/// A value read back from a processor, with the processors' output count when it was produced
/// (upper half of the stamp) and the number of the last edit of its parameter that the processor
/// had applied then (lower half; see ParamEditStamps).
struct StampedPacket
{
    Processor::ParameterPacket mPacket;
    uint64_t mStamp;
};

/// A value the controller sends to a processor, with the controller's parameter id and the
/// edit's number, which the audio side acknowledges when it hands the value to the processor.
struct QueuedParamEdit
{
    Processor::ParameterPacket mPacket;
    uint32_t mParamId;
    uint32_t mEdit;
};

/// The same for a data value.
struct QueuedDataEdit
{
    Processor::DataMessage mMessage;
    uint32_t mParamId;
    uint32_t mEdit;
};

/// An acknowledgement waiting for the processor to be handed what the block took: an edit's
/// number, or the host's hand-over of a parameter (mEdit: the pairing's round when the block
/// judged it, see ParamEditStamps::HostHandOverRound).
struct PendingAck
{
    uint32_t mParamId;
    uint32_t mEdit;
    bool mHostHandOver;
};

/// The queues and lists of one processor slot. Each queue has one producer and one consumer
/// thread (see the members); the lists are the storage behind the slot's ProcessBlock.
/// What every block reads or writes of its slot comes first, in the slot's first page (the
/// lists and queues behind it span hundreds of kilobytes): between two blocks the machine's
/// other work takes the processor's caches and its table of pages, and each page a block meets
/// costs it a walk of the page tables.
struct alignas(4096) SlotProcessData
{
    static constexpr std::size_t kParamInputListSize = 16384;
    static constexpr std::size_t kMessageInputListSize = 4096;
    static constexpr std::size_t kMidiInputListSize = 1024;
    static constexpr std::size_t kMidiOutputListSize = 256;
    static constexpr std::size_t kEventListCount = 4;
    static constexpr std::size_t kEventListSize = 256;

    /// `outputPending`: the slot's output flag (mOutputPending), which lies outside the slot,
    /// beside the other slots' in a line every block reads anyway (ProcessDataStore).
    explicit SlotProcessData(std::atomic<bool>& outputPending) : mOutputPending(outputPending) {}
    SlotProcessData(const SlotProcessData&) = delete;
    SlotProcessData& operator=(const SlotProcessData&) = delete;

    /// Raised by every push onto the message, parameter and cross-slot queues below; the block's
    /// set-up pops them only when it finds it raised.
    alignas(64) std::atomic<bool> mParamsPending {false};
    /// The same for the MIDI input queue.
    std::atomic<bool> mMidiPending {false};
    /// Raised by every push onto the three output queues below; the message thread lowers it
    /// before it takes them and raises it again when it leaves entries behind (SlotOutputTake).
    /// A block that finds it lowered owes no delivery for the slot without reading the queues.
    /// A value for display only is queued without it (ProcessDataManager::PushDisplayOutput).
    /// The four slots' flags lie together outside the slots: an idle block's check of them
    /// meets one line, not the first page of each slot.
    std::atomic<bool>& mOutputPending;

    /// The audio side's own, on a line apart from the flags the message thread raises.
    alignas(64) uint32_t mPendingAckCount = 0; ///< entries of mPendingAcks below
    uint32_t mSkippedChangeCount = 0;          ///< entries of mSkippedChanges below
    std::array<Processor::EventList, kEventListCount> mEventLists {};
    std::array<Processor::EventList*, kEventListCount> mEventListPointers {};
    SpscQueue<Processor::EngineMidiEvent, 1024> mDeferredMidiQueue;  ///< audio side → later block
    /// The host's changes of a block that found the slot's word with the message thread (it
    /// handed the slot queued edits): parameter and last point, for the next block that takes
    /// the slot (the host hands none of them again). Audio side only.
    static constexpr std::size_t kSkippedChangesSize = 256;
    std::array<std::pair<uint32_t, float>, kSkippedChangesSize> mSkippedChanges {};

    std::array<Processor::ParameterPacket, kParamInputListSize> mParamInputList {};
    std::array<Processor::DataMessage, kMessageInputListSize> mMessageInputList {};
    std::array<Processor::EngineMidiEvent, kMidiInputListSize> mMidiInputList {};
    std::array<Processor::EngineMidiEvent, kMidiOutputListSize> mMidiOutputList {};
    std::array<std::array<Processor::EngineMidiEvent, kEventListSize>, kEventListCount> mEventStorage {};

    FlaggedSpscQueue<QueuedDataEdit, 4096> mMessageInputQueue {mParamsPending};              ///< message thread → audio side
    /// Message thread → audio side: half the block's list, so that a block that finds it full
    /// also has room for the latest edits that waited beside it (mLatestParamEdits).
    FlaggedSpscQueue<QueuedParamEdit, kParamInputListSize / 2> mParamInputQueue {mParamsPending};
    FlaggedSpscQueue<Processor::ParameterPacket, 1792> mCrossSlotParamQueue {mParamsPending}; ///< another slot's audio side → audio side
    FlaggedSpscQueue<Processor::EngineMidiEvent, 1024> mMidiInputQueue {mMidiPending};       ///< message thread → audio side
    ArenaMessageQueue mMessageOutputQueue {&mOutputPending};                 ///< audio side → message thread
    FlaggedSpscQueue<StampedPacket, 4096> mParamOutputQueue {mOutputPending}; ///< audio side → message thread
    SpscQueue<Processor::DataMessage, 4096> mFreeQueue;                      ///< audio side → message thread
    /// Output of direct hand-overs while the host is not processing: message thread only.
    FlaggedSpscQueue<StampedPacket, 4096> mDirectOutputQueue {mOutputPending};
    /// What the block set-up took from the queues and the host, acknowledged once the processor
    /// has been handed it (audio side only; see ProcessDataManager::ReleaseAcks).
    std::array<PendingAck, kParamInputListSize + kMessageInputListSize> mPendingAcks {};
    /// One per feedback channel of the slot's processor: audio side → GUI readers, which share
    /// their ownership (a stream taken out of the slot lives on until its last reader lets it
    /// go). Resized only while no block is processed.
    std::vector<std::shared_ptr<StreamFifo>> mFeedbackStreams;
    /// Message thread → audio side: each parameter's latest edit that mParamInputQueue had no
    /// room for (and the edits of that parameter after it), merged with the queue by edit number.
    LatestParamEdits mLatestParamEdits {mParamsPending};

    /// Whether any of the three output queues holds an entry (each queue's indices: a page each).
    bool HoldsOutput() const
    {
        return mMessageOutputQueue.Size() != 0 || !mParamOutputQueue.IsEmpty() || !mDirectOutputQueue.IsEmpty();
    }
};

/// Message thread, for the length of one take of a slot's output queues: lowers the slot's
/// mOutputPending as it begins (a push after that raises it again) and raises it again as it
/// ends when entries stay behind (a take bounded per tick, one a fault ended).
class SlotOutputTake
{
public:
    explicit SlotOutputTake(SlotProcessData& data) : mData(data)
    {
        mData.mOutputPending.exchange(false, std::memory_order_acq_rel);
    }
    ~SlotOutputTake()
    {
        if (mData.HoldsOutput())
            mData.mOutputPending.store(true, std::memory_order_release);
    }
    SlotOutputTake(const SlotOutputTake&) = delete;
    SlotOutputTake& operator=(const SlotOutputTake&) = delete;

private:
    SlotProcessData& mData;
};

/// The store of the four processor slots 0 to 3, allocated once by the process data manager; its
/// 7 MiB are a mapped block, not one of the host's heap: the first store of the process right
/// after the region of the objects a block reads, so that slot 0's first page neighbours theirs
/// (AudioBlockRegion.h), any other on pages of its own (MappedBlock.h). The slots' output flags
/// are its owner's, who keeps them among the members every block reads and outlives the store.
struct ProcessDataStore : Korvane::BesideRegionObject
{
    static constexpr std::size_t kSlotCount = 4;
    using OutputFlags = std::array<std::atomic<bool>, kSlotCount>;
    explicit ProcessDataStore(OutputFlags& outputPending)
        : mSlots {{SlotProcessData(outputPending[0]), SlotProcessData(outputPending[1]),
                   SlotProcessData(outputPending[2]), SlotProcessData(outputPending[3])}}
    {
    }
    std::array<SlotProcessData, kSlotCount> mSlots;
};
} // namespace Korvane::WrapperLib
