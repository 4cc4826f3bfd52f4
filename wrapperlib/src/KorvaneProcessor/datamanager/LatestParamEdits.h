#pragma once
// The latest value of each parameter of one slot that its edit queue had no room for.

#include <Processor/IProcessor.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Korvane::WrapperLib
{
/// One slot's edits beyond its parameter queue: one entry per parameter (host and internal, index
/// below kIndexCapacity), which a newer edit of the parameter replaces. The memory is the
/// parameter count's, however long the host runs no block: the processor is handed the latest
/// value of every parameter, never an older one.
///
/// Edit numbers (ParamEditStamps) come from one sequence in the order the edits are made, so that
/// the consumer merges these entries with the queue's by number: a parameter's values in order,
/// and between parameters the order of their latest edits. An entry's number is its owner: the
/// producer clears it before it rewrites the entry and publishes the new one last; the consumer
/// takes the entry by exchanging the number it read for none, which fails once a newer edit
/// began, so that no torn or repeated value is handed on and no lock is taken.
///
/// Producer: the thread that queues the slot's edits (the message thread). Consumer: whoever
/// holds the slot's lock word (a block's set-up, the message thread's hand-over); its calls
/// allocate nothing and never wait.
class LatestParamEdits
{
public:
    static constexpr uint32_t kIndexCapacity = 8192;
    static constexpr std::size_t kEntryCount = 2 * kIndexCapacity;

    /// One parameter's edit: its packet for the processor and, for a parameter the pre-processor
    /// also takes, that packet's id (-1 without), handed on together.
    struct Edit
    {
        Processor::ParameterPacket mPacket;
        int32_t mSecondId = -1;
        uint32_t mParamId = 0;
        uint32_t mEdit = 0;
    };

    /// `pending`: the slot's flag that every queue push raises; Keep raises it too.
    explicit LatestParamEdits(std::atomic<bool>& pending) : mPending(pending) {}
    LatestParamEdits(const LatestParamEdits&) = delete;
    LatestParamEdits& operator=(const LatestParamEdits&) = delete;

    /// Whether `a` was numbered before `b` (the sequence may wrap).
    static bool IsEarlier(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

    /// Producer: whether an edit of the parameter waits here, so that its next edit must wait here
    /// too (behind the queue's entries it would come before this one).
    bool IsWaiting(uint32_t paramId) const;
    /// Producer: keeps `edit` (its number not 0) as its parameter's latest, in place of one that
    /// waits; false for a parameter with no entry.
    bool Keep(const Edit& edit);

    /// Consumer: gathers the waiting entries, the earliest first; returns their count. Their
    /// edits stay here until Take, and whichever are not taken wait for the next gather.
    uint32_t Gather();
    /// Consumer: whether gathered entry `i` was numbered before edit `edit`.
    bool IsEarlierThan(uint32_t i, uint32_t edit) const { return IsEarlier(mGathered[i].mEdit, edit); }
    /// Consumer: takes gathered entry `i` into `out`; false when a newer edit of its parameter
    /// replaced it meanwhile (that one waits for the next gather).
    bool Take(uint32_t i, Edit& out);
    /// Consumer: gathered entries from `from` on were not taken: they wait again.
    void Leave(uint32_t from, uint32_t count);
    /// Consumer: drops every waiting edit.
    void Clear();

private:
    static constexpr std::size_t kWordBits = 64;
    static constexpr std::size_t kWordCount = kEntryCount / kWordBits;
    /// Entry index of a parameter, or kEntryCount for one with no entry.
    static std::size_t IndexOf(uint32_t paramId);
    void MarkWaiting(std::size_t index);

    /// Each field is an atomic of its own: the producer may rewrite an entry while the consumer
    /// reads it (the number then tells the read apart, see the class).
    struct Entry
    {
        std::atomic<uint32_t> mEdit {0}; ///< 0: nothing waits (or the producer is writing)
        std::atomic<uint32_t> mParamId {0};
        std::atomic<int32_t> mId {-1};
        std::atomic<int32_t> mSampleOffset {0};
        std::atomic<uint32_t> mValueBits {0};
        std::atomic<int32_t> mSecondId {-1};
    };
    struct Gathered
    {
        uint32_t mEdit;
        uint32_t mIndex;
    };

    std::atomic<bool>& mPending;
    /// Raised by Keep after its entry's mark; lowered by Gather before it reads the marks.
    alignas(64) std::atomic<bool> mWaiting {false};
    /// One bit per entry that may wait: a hint for Gather (an entry's number is the truth).
    std::array<std::atomic<uint64_t>, kWordCount> mMarks {};
    std::array<Entry, kEntryCount> mEntries {};
    std::array<Gathered, kEntryCount> mGathered {}; ///< consumer only
};
} // namespace Korvane::WrapperLib
