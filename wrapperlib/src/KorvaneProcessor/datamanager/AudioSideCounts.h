#pragma once
// What the audio side could not do, counted where it happens and said by the message thread.

#include <array>
#include <atomic>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// Counts of what the audio side left undone. The audio threads (the host's and the slot worker)
/// only add to a count: no lock, no allocation, no output. The message thread's timer says each
/// count that grew since it last looked (Report), one line per kind.
class AudioSideCounts
{
public:
    enum Kind : uint32_t
    {
        kLateSlotWorker,   ///< blocks whose worker slot had not rendered in time: silence instead
        kRefusedCall,      ///< processor calls refused: buses or a size the processor was not made for
        kDroppedChange,    ///< parameter changes that did not fit a processor block's list
        kDroppedMidiEvent, ///< MIDI events past a full event list
        kBadFrameCount,    ///< host blocks longer than the mixer's buffers: not rendered
        kBadSlot,          ///< a slot the manager does not have
        kInputListFull,    ///< host values or MIDI events past a block's full input list
        kOutputQueueFull,  ///< values or messages for the controller past a full output queue
        kUnreadableEvent,  ///< host events or automation points that could not be read
        kUnboundParam,     ///< values for a parameter not bound to the slot's processor
        kFeedbackMismatch, ///< blocks with more feedback streams than were set up
        kEarlyAcknowledgement, ///< edits acknowledged early: a block's acknowledgement list was full
        kControllerBaseBeforeChanges, ///< controller values decided before the block's earlier changes reached the processor
        kUnknownParam,     ///< host changes of a parameter id the instrument does not have
        kUnknownProcessorValue, ///< processor output of a parameter id bound to no parameter
        kLateDelivery,     ///< blocks that began before the message thread had delivered an earlier block's output
        kKindCount
    };

    /// Audio side: `count` more of `kind`.
    void Add(Kind kind, uint64_t count = 1)
    {
        if (count != 0)
            mCounts[kind].fetch_add(count, std::memory_order_relaxed);
    }
    /// Any thread: all of `kind` since the object was made.
    uint64_t Get(Kind kind) const { return mCounts[kind].load(std::memory_order_relaxed); }
    /// Message thread: logs each count that grew since the last report. Answers the kinds said.
    uint32_t Report();

private:
    std::array<std::atomic<uint64_t>, kKindCount> mCounts {};
    std::array<uint64_t, kKindCount> mReported {}; ///< message thread only
};
} // namespace Korvane::WrapperLib
