#pragma once
// The host's tellings back (setParamNormalized) of the edits the controller performed on it, in
// whatever order they come beside the host's own edits.

#include "Params/InternalParamIds.h"
#include "Params/LastPoints.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{
/// A host may tell the controller back the value of each edit the controller performed, and
/// one that keeps such tellings in a queue of its own tells them late: JUCE's hosting hands an
/// edit performed off its message thread to the controller on a timer, after an edit of its own
/// of the same parameter made meanwhile. That telling is a bare value: by value alone it cannot
/// be told from the host's own edit back to that value. What tells them apart is the host's
/// hand-over to the processor: the host hands its own edit on, a telling back brings the
/// processor nothing after the host's later word.
///
/// - NotePerformed: the controller performs an edit; its telling back is owed.
/// - NoteTell, for each telling of the host: a value that is no owed edit's is the host's word
///   (kApply). An owed edit's value that the controller holds is its telling back, in order
///   (kApply, which changes nothing): it and every older owed edit of the parameter are told.
///   An owed edit's value while the controller holds another is held (kHeld): it is applied once
///   the processor has the host's hand-over of that value after the host's word that made the
///   controller leave it (at once when it has it already), and never when a later telling, a
///   later performed edit or the telling back of a later edit of the parameter comes first.
/// - NoteHandOvers, on the audio side: the host's hand-overs of its parameters to the processor.
/// - TakeHandedOver, on the message thread: the held tellings whose hand-over came.
///
/// A host that never tells back leaves its owed edits until later ones take their places (by
/// count, never by time): its own edit to such a value waits for its hand-over, which it makes
/// with the next block. The one order it cannot see: a block whose values the host took before
/// its own edit and handed on after the controller heard of that edit looks like a hand-over of
/// the edit's time.
/// Slot 0's host parameters with an index below kCapacity are followed; others always kApply.
/// NotePerformed, NoteTell and TakeHandedOver on controller threads (one lock);
/// NoteHandOvers on the audio thread (no lock, no allocation).
class PerformedEchoes
{
public:
    static constexpr uint32_t kCapacity = 8192;
    /// The owed edits remembered at most (the oldest goes first).
    static constexpr std::size_t kOwedCapacity = 256;

    enum class Tell
    {
        kApply, ///< the host's word, or the telling back of what the controller holds
        kHeld,  ///< an owed edit's value: applied when its hand-over comes (TakeHandedOver)
    };

    /// Message thread, before the controller performs `value` of `id` on the host.
    void NotePerformed(uint32_t id, float value)
    {
        if (!Followed(id))
            return;
        const std::lock_guard<std::mutex> lock(mLock);
        mOwed.push_back(Owed {id, Bits(value), Stamp()});
        if (mOwed.size() > kOwedCapacity)
            mOwed.pop_front();
        // The controller's later edit: a telling held before is older than it.
        mHeld.erase(id);
    }

    /// Any controller thread: the host tells `value` of `id` while the controller holds `holds`.
    Tell NoteTell(uint32_t id, double value, double holds)
    {
        if (!Followed(id))
            return Tell::kApply;
        const uint32_t bits = Bits(static_cast<float>(value));
        const std::lock_guard<std::mutex> lock(mLock);
        const uint32_t now = Stamp();
        // A later telling of the parameter, whatever it is, comes after the one held.
        mHeld.erase(id);
        const Owed* owed = nullptr;
        for (const Owed& entry : mOwed)
            if (entry.mId == id && entry.mBits == bits)
                owed = &entry; // the latest
        if (owed == nullptr)
        {
            mWordAt[id] = now;
            return Tell::kApply;
        }
        if (Bits(static_cast<float>(holds)) == bits)
        {
            const uint32_t told = owed->mAt;
            TellBack(id, told);
            return Tell::kApply;
        }
        // The host's word that made the controller leave the value, if one came since the edit;
        // else this telling itself.
        const auto word = mWordAt.find(id);
        const uint32_t after = word != mWordAt.end() && IsAfter(word->second, owed->mAt) ? word->second : now;
        const Held held {bits, owed->mAt, after};
        if (IsHandedOver(id, held))
            return Tell::kApply;
        mHeld[id] = held;
        return Tell::kHeld;
    }

    /// Audio thread, at a block's start: the host hands the processor its values in `in` (the
    /// last point of each parameter). No lock, no allocation. Inlined into the call that notes a
    /// block's hand-overs, which lies with the rest of the block code (basictools/AudioBlockCode.h).
    __attribute__((always_inline)) void NoteHandOvers(Steinberg::Vst::IParameterChanges* in)
    {
        ForEachLastPoint(in, [this](uint32_t id, Steinberg::Vst::ParamValue value) {
            if (!Followed(id))
                return;
            const uint32_t at = Stamp();
            mHandOvers[id].store(uint64_t {at} << 32 | Bits(static_cast<float>(value)), std::memory_order_release);
        });
    }

    /// Message thread: each held telling whose hand-over the processor now has, taken out and
    /// given to `apply(id, value)` (outside the lock, in the order of the ids).
    void TakeHandedOver(const std::function<void(uint32_t, float)>& apply)
    {
        std::vector<std::pair<uint32_t, float>> released;
        {
            const std::lock_guard<std::mutex> lock(mLock);
            for (auto held = mHeld.begin(); held != mHeld.end();)
            {
                if (!IsHandedOver(held->first, held->second))
                {
                    ++held;
                    continue;
                }
                float value = 0.0f;
                std::memcpy(&value, &held->second.mBits, sizeof value);
                released.emplace_back(held->first, value);
                held = mHeld.erase(held);
            }
        }
        for (const auto& [id, value] : released)
            apply(id, value);
    }

private:
    struct Owed
    {
        uint32_t mId;
        uint32_t mBits;
        uint32_t mAt; ///< when it was performed
    };
    struct Held
    {
        uint32_t mBits;
        uint32_t mOwedAt; ///< when the owed edit of that value was performed
        uint32_t mAfter;  ///< a hand-over of the value after this is the host's own edit
    };

    static bool Followed(uint32_t id)
    {
        return !InternalParamIds::IsInternalParam(id) && InternalParamIds::GetSlot(id) == 0 && id < kCapacity;
    }
    static uint32_t Bits(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    /// Compared modulo 2^32: `a` came after `b`.
    static bool IsAfter(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }
    uint32_t Stamp() { return mSequence.fetch_add(1, std::memory_order_acq_rel) + 1; }

    /// Under the lock: the edits of `id` owed up to the one performed at `told` are told back,
    /// and a telling held for one of them is its telling back.
    void TellBack(uint32_t id, uint32_t told)
    {
        for (auto entry = mOwed.begin(); entry != mOwed.end();)
            entry = entry->mId == id && !IsAfter(entry->mAt, told) ? mOwed.erase(entry) : std::next(entry);
        if (const auto held = mHeld.find(id); held != mHeld.end() && !IsAfter(held->second.mOwedAt, told))
            mHeld.erase(held);
    }
    bool IsHandedOver(uint32_t id, const Held& held) const
    {
        const uint64_t handOver = mHandOvers[id].load(std::memory_order_acquire);
        return handOver != 0 && static_cast<uint32_t>(handOver) == held.mBits
            && IsAfter(static_cast<uint32_t>(handOver >> 32), held.mAfter);
    }

    mutable std::mutex mLock;
    std::deque<Owed> mOwed;              ///< under mLock, oldest first
    std::map<uint32_t, Held> mHeld;      ///< under mLock
    std::map<uint32_t, uint32_t> mWordAt; ///< under mLock: when the host's last word of a parameter came
    /// One order for tellings, performed edits and hand-overs.
    std::atomic<uint32_t> mSequence {0};
    /// Per parameter: the host's last hand-over, its place in the order in the upper half and the
    /// value's float bits in the lower (0: none). On the heap: made once, never resized.
    std::unique_ptr<std::atomic<uint64_t>[]> mHandOvers = std::make_unique<std::atomic<uint64_t>[]>(kCapacity);
};
} // namespace Korvane::WrapperLib
