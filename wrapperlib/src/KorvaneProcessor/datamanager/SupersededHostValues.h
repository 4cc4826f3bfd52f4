#pragma once
// The values of slot 0's host parameters that the processor has moved on from on its own, which
// the host may still hold and hand it again.

#include "Params/InternalParamIds.h"

#include <MappedBlock.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>

namespace Korvane::WrapperLib
{
/// Per host parameter of slot 0, in the processor's units: the value the processor holds as far
/// as the audio side knows (the last value handed to it, reported by it, or read from it), and
/// the value it held before it last derived one of its own, until it is handed an edit (a current
/// value a Morph move derived anew from the layers, a layer the morph moved for an edit of a
/// current value).
///
/// A host holds a parameter's value until it edits it or the plug-in gives it another (output
/// changes, a read of the values), and hands what it holds to the processor whether or not it
/// changed (a JUCE host's first block, Ardour's hand-over of its values). Such a hand-over
/// carries no edit: the value is the processor's own, or the one it moved on from, which the host
/// holds until it is told the new one. Applied, the older current value would be an edit at the
/// new Morph, and the morph would write it into the layers: Morph moved back and forth would
/// drift them.
///
/// The hand-over is judged (IsHeldCopy) against the processor's values as the block's set-up
/// takes it, in the one order of the audio side's set-ups and reports, whatever the order of the
/// host's calls, the message thread's ticks and the blocks: the processor's own value (in the
/// block that hands Morph too, before the processor has derived anything from it), or the value
/// it held before its last derivation. Any other value is the host's word. So would be the host's
/// edit back to exactly the value from before the last derivation, before it says any other word
/// on the parameter: it cannot be told from the host's copy of it, and is taken for the copy.
///
/// Written on the audio side: a block's set-up and end, or the message thread's hand-over
/// while no block holds the slot (never both at once: the slot's lock word); ForgetAll from the
/// message thread. Relaxed atomics: each entry is its own word.
class SupersededHostValues
{
public:
    static constexpr uint32_t kCapacity = 8192;

    SupersededHostValues() : mEntries(static_cast<Entry*>(MapBlock(kCapacity * sizeof(Entry))))
    {
        for (uint32_t i = 0; i < kCapacity; ++i)
            new (&mEntries[i]) Entry();
    }

    /// A block's set-up begins (audio side): what is handed from here on is newer than the
    /// processor's own values until the block has run.
    void BeginSetUp() { mSetUp.store(mSetUp.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    /// The processor is handed `value` (its units) of `paramId`: an edit, after which nothing
    /// it held before is superseded.
    void NoteHanded(uint32_t paramId, float value)
    {
        if (Entry* e = Find(paramId))
        {
            e->mKnown.store(kValid | Bits(value), std::memory_order_relaxed);
            e->mBefore.store(0, std::memory_order_relaxed);
            e->mHandedIn.store(mSetUp.load(std::memory_order_relaxed), std::memory_order_relaxed);
        }
    }
    /// The processor holds `value` (its units) of `paramId`, read from it as a block's set-up
    /// judges the host's hand-over: what it holds, unless this set-up handed it a value already
    /// (not applied yet). A value it was given by another road (a state's transfer) is known so.
    void NoteHolds(uint32_t paramId, float value)
    {
        if (Entry* e = Find(paramId);
            e != nullptr && e->mHandedIn.load(std::memory_order_relaxed) != mSetUp.load(std::memory_order_relaxed))
            e->mKnown.store(kValid | Bits(value), std::memory_order_relaxed);
    }
    /// The processor reports `value` (its units) of `paramId`, which it derived: the value it
    /// held before, when known, is superseded (the host, told the value before, may hold it).
    /// `otherwise`: what it held as far as the values' mirror tells, when nothing else does.
    void NoteReported(uint32_t paramId, float value, std::optional<float> otherwise = std::nullopt)
    {
        Entry* e = Find(paramId);
        if (e == nullptr)
            return;
        uint64_t known = e->mKnown.load(std::memory_order_relaxed);
        if (known == 0 && otherwise)
            known = kValid | Bits(*otherwise);
        const uint64_t now = kValid | Bits(value);
        if (known != 0 && !Same(known, now))
            e->mBefore.store(known, std::memory_order_relaxed);
        e->mKnown.store(now, std::memory_order_relaxed);
    }
    /// Whether the host's hand-over of `value` (the processor's units) of `paramId` is the host's
    /// copy of a value the processor holds or moved on from: no edit. The host handing the value
    /// the processor holds has caught up with it, and its next different value is its word.
    bool IsHeldCopy(uint32_t paramId, float value)
    {
        Entry* e = Find(paramId);
        // Handed a value in this set-up already (the controller's queued edit, not applied yet):
        // the host's point comes after it, its word as before.
        if (e == nullptr || e->mHandedIn.load(std::memory_order_relaxed) == mSetUp.load(std::memory_order_relaxed))
            return false;
        const uint64_t word = kValid | Bits(value);
        if (Same(e->mKnown.load(std::memory_order_relaxed), word))
        {
            e->mBefore.store(0, std::memory_order_relaxed);
            return true;
        }
        return Same(e->mBefore.load(std::memory_order_relaxed), word);
    }

    /// Nothing is known any more (the processor is given a preset's or a state's values by their
    /// own road). Any thread.
    void ForgetAll()
    {
        for (uint32_t i = 0; i < kCapacity; ++i)
        {
            mEntries[i].mKnown.store(0, std::memory_order_relaxed);
            mEntries[i].mBefore.store(0, std::memory_order_relaxed);
        }
    }

private:
    static constexpr uint64_t kValid = uint64_t {1} << 32;
    struct Entry
    {
        std::atomic<uint64_t> mKnown {0};  ///< kValid | the float bits; 0: not known
        std::atomic<uint64_t> mBefore {0}; ///< kValid | the float bits; 0: nothing superseded
        std::atomic<uint32_t> mHandedIn {0}; ///< the set-up that handed the known value
    };
    static_assert(std::is_trivially_destructible_v<Entry>, "the entries are dropped with their block");

    static uint64_t Bits(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    /// Both known, and equal within the rounding of the road from the processor's units to the
    /// host's and back (a value read back, then handed on by the host).
    static bool Same(uint64_t a, uint64_t b)
    {
        if ((a & kValid) == 0 || (b & kValid) == 0)
            return false;
        const float x = FloatOf(a);
        const float y = FloatOf(b);
        return x == y || std::fabs(x - y) <= 1e-6f * std::max(1.0f, std::fabs(x));
    }
    static float FloatOf(uint64_t word)
    {
        const auto bits = static_cast<uint32_t>(word);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    Entry* Find(uint32_t paramId) const
    {
        if (InternalParamIds::IsInternalParam(paramId) || InternalParamIds::GetSlot(paramId) != 0 || paramId >= kCapacity)
            return nullptr;
        return &mEntries[paramId];
    }

    struct Unmap
    {
        void operator()(Entry* entries) const noexcept { UnmapBlock(entries, kCapacity * sizeof(Entry)); }
    };
    std::unique_ptr<Entry[], Unmap> mEntries;
    std::atomic<uint32_t> mSetUp {1};
};
} // namespace Korvane::WrapperLib
