#pragma once
// Per-slot tables kept with the controller's state: the current set and the stored set are
// exchanged slot by slot while the state is read or written.

#include <array>
#include <cstdint>

namespace Korvane::WrapperLib
{
struct SlotTables
{
    static constexpr std::size_t kSlots = 3;
    struct OptionalValue
    {
        int32_t mValue = -1;
        bool mSet = false;
        bool operator==(const OptionalValue& o) const { return mValue == o.mValue && mSet == o.mSet; }
    };
    struct Slot
    {
        std::array<int32_t, 67> mFirst;
        std::array<int32_t, 34> mSecond;
        std::array<int32_t, 22> mThird;
        std::array<OptionalValue, 14> mOptional {};
        Slot()
        {
            mFirst.fill(-1);
            mSecond.fill(-1);
            mThird.fill(-1);
        }
    };

    explicit SlotTables(int32_t slotIndex) : mSlotIndex(slotIndex) {}

    std::array<Slot, kSlots> mSlots {};
    int32_t mSlotIndex;
};

/// Exchanges every entry of `slot` between the two sets; a `flag` of 0 (or a slot beyond the
/// tables) changes nothing. An optional value that is set on one side only moves to the other.
void SwapSlotTables(SlotTables& current, SlotTables& stored, uint32_t slot, int32_t flag);
} // namespace Korvane::WrapperLib
