#pragma once
// The controller's own edits of parameter values, numbered, so that a value read back from a
// processor can tell whether the controller changed the parameter after the processor produced it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace Korvane::WrapperLib
{
/// A sequence number bumped by each edit the controller makes to a parameter (any change that
/// does not come from the processors), and the number of each parameter's last edit.
///
/// The audio side stamps what it reads back from the processors (output events, output data,
/// engine values) with the sequence number at the start of the block; the message thread drops a
/// read-back value whose parameter was edited after that stamp: the processor had not yet seen
/// the edit when it produced the value, so the value would undo the edit on the controller's side
/// while the processor goes on to take the edit.
class ParamEditStamps
{
public:
    /// Controller threads (the message thread, a preset loader's worker): the controller changed
    /// the parameter's value itself.
    void NoteEdit(uint32_t paramId)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const uint64_t stamp = mSequence.load(std::memory_order_relaxed) + 1;
        mLastEdits[paramId] = stamp;
        mSequence.store(stamp, std::memory_order_release);
    }

    /// Any thread: the sequence number of the latest edit (0 before the first one). Lock-free.
    uint64_t Current() const { return mSequence.load(std::memory_order_acquire); }

    /// Message thread: true when the parameter was edited after a value stamped `stamp` was produced.
    bool IsSuperseded(uint32_t paramId, uint64_t stamp) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mLastEdits.find(paramId);
        return found != mLastEdits.end() && found->second > stamp;
    }

private:
    std::atomic<uint64_t> mSequence {0};
    mutable std::mutex mMutex; ///< guards mLastEdits; never taken on the audio side
    std::unordered_map<uint32_t, uint64_t> mLastEdits;
};
} // namespace Korvane::WrapperLib
