#pragma once
// Which engine values of a slot its next read-back reads: those whose processor parameter the
// processor marked as changed since the last read-back, those the controller asked for, and
// every value of a processor that marks nothing.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace Korvane::WrapperLib
{
class PlugInHandler;

/// The read-back's marks of every slot. A slot's marks are kept under its read-back lock word
/// (the audio thread's read-back, the controller's rebuild); requests are lock-free from any thread.
class EngineValueMarks
{
public:
    /// Parameter indices per slot and kind (host, internal) that requests reach; a value of a
    /// parameter beyond it is read at every read-back.
    static constexpr uint32_t kIndexCapacity = 8192;
    static constexpr uint32_t kSlotCount = 3;

    EngineValueMarks();

    /// Controller thread, the slot's read-back lock word held: the slot's lists were rebuilt for
    /// processor ids below `idCount`, of which the instance marks those below `markedCount`;
    /// the next read-back reads every value.
    void Reset(uint32_t slot, uint32_t idCount, uint32_t markedCount);
    /// Any thread: the value of `paramId` (slot x stride + index, bit 31 for an internal one)
    /// is read at its slot's next read-back that reads its list.
    void Request(uint32_t paramId);

    /// One read-back of a slot, on the audio thread with the slot's read-back lock word held:
    /// takes the processor's marks (all of them when the slot's instance is another one than at
    /// the last read-back), then tells which entries are due.
    class Pass
    {
    public:
        Pass(EngineValueMarks& marks, uint32_t slot, PlugInHandler& handler, bool readSecond);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        /// False when no value of the list can be due (nothing marked, nothing asked for).
        bool AnyDue(bool second) const;
        /// Whether the entry of processor id `processorId` and parameter index `paramIndex`
        /// (bit 31 for an internal one) in the first or second list is to be read now; an entry
        /// found due by a request is no longer asked for.
        bool IsDue(bool second, uint32_t processorId, uint32_t paramIndex);
        /// Whether a request of the slot may be pending (its value is handed on even unchanged).
        bool AnyRequested() const { return mRequested; }

    private:
        EngineValueMarks& mMarks;
        const uint32_t mSlot;
        const bool mReadSecond;
        uint32_t mMarkedIds = 0;   ///< ids below it are marked by the processor
        bool mRequested = false;   ///< some request of the slot may be pending
        std::array<bool, 2> mAnyMarked {};
    };

private:
    /// The words of a slot's two lists of marks, the first list's then the second's, in one block
    /// aligned so that it lies in one page when it fits in one: a read-back writes both.
    class MarkWords
    {
    public:
        void Assign(uint32_t wordsPerList);
        uint32_t PerList() const { return mPerList; }
        uint64_t* List(std::size_t second) { return mWords.get() + (second != 0 ? mPerList : 0); }
        const uint64_t* List(std::size_t second) const { return mWords.get() + (second != 0 ? mPerList : 0); }

    private:
        struct Free
        {
            std::size_t mAlignment;
            void operator()(uint64_t* words) const { ::operator delete[](words, std::align_val_t {mAlignment}); }
        };
        std::unique_ptr<uint64_t[], Free> mWords;
        uint32_t mPerList = 0;
    };
    struct Slot
    {
        /// Per list (first, second): processor ids marked and not yet read into that list.
        MarkWords mChanged;
        uint32_t mIdCount = 0;         ///< ids the lists name lie below it
        uint64_t mHandlerSerial = 0;   ///< the instance whose marks these are
    };
    std::atomic<uint64_t>& RequestWord(uint32_t slot, uint32_t paramIndex, uint64_t& bit) const;

    std::array<Slot, kSlotCount> mSlots;
    std::unique_ptr<std::atomic<uint64_t>[]> mRequests; ///< per slot and kind, one bit per index
    std::array<std::atomic<uint8_t>, kSlotCount> mAnyRequest {};

public:
    /// Where a slot's list of marks lies (tests of its placement).
    const void* GetMarkWords(uint32_t slot, bool second) const { return mSlots[slot].mChanged.List(second ? 1 : 0); }
    uint32_t GetMarkWordCount(uint32_t slot) const { return mSlots[slot].mChanged.PerList(); }
};
} // namespace Korvane::WrapperLib
